// The back office's text settings files over any bytes: misc32.tvy and sptdata.tvy read at start-up and
// written back through the writers that re-read the file under its hold.
//
// Input: the file's bytes, used as misc32.tvy and as sptdata.tvy in turn.
// What must hold: no exception leaves a reader or a writer; reading changes neither file; a writer that
// refuses the file (damaged) leaves it byte for byte; one that writes leaves a file whose next read gives
// the value this office changed.
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "office/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string misc = fuzzsupport::DataFolder() + "/misc32.tvy";
    const std::string spt = fuzzsupport::DataFolder() + "/sptdata.tvy";
    fuzzsupport::WriteBytes(misc, bytes);
    fuzzsupport::WriteBytes(spt, bytes);

    OfficeState st;
    fuzzsupport::OnTheFolders(st);
    fuzzsupport::Refusal([&] { office::InMiscInfo(st); }, {});
    fuzzsupport::Refusal([&] { office::InSptOnlyFile(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(misc) == bytes, "reading misc32.tvy changed it");
    FUZZ_CHECK(fuzzsupport::ReadBytes(spt) == bytes, "reading sptdata.tvy changed it");

    st.MiscText.PoleLine1 = "Changed here";
    st.SptOnlyData.LabelTop = static_cast<int16_t>(st.SptOnlyData.LabelTop == 77 ? 78 : 77);
    const int16_t labelTop = st.SptOnlyData.LabelTop;
    bool miscWritten = false, sptWritten = false;
    fuzzsupport::Refusal([&] { miscWritten = office::OutMiscInfo(st); }, {});
    fuzzsupport::Refusal([&] { sptWritten = office::OutSptOnlyFile(st); }, {});
    if (!miscWritten) FUZZ_CHECK(fuzzsupport::ReadBytes(misc) == bytes, "a refused misc32.tvy was changed");
    if (!sptWritten) FUZZ_CHECK(fuzzsupport::ReadBytes(spt) == bytes, "a refused sptdata.tvy was changed");

    OfficeState again;
    fuzzsupport::OnTheFolders(again);
    fuzzsupport::Refusal([&] { office::InMiscInfo(again); }, {});
    fuzzsupport::Refusal([&] { office::InSptOnlyFile(again); }, {});
    if (miscWritten) FUZZ_CHECK(again.MiscText.PoleLine1 == "Changed here", "misc32.tvy lost this office's change");
    if (sptWritten) FUZZ_CHECK(again.SptOnlyData.LabelTop == labelTop, "sptdata.tvy lost this office's change");
    return 0;
}
