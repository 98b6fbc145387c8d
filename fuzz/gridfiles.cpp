// The grid window's files over any bytes: griddefs.tvy (read at start-up, written at a close) and a
// column-width file reports/width0.wdt (read at an opening, written at its close).
//
// Input: the file's bytes, used as griddefs.tvy and as width0.wdt.
// What must hold: no exception leaves a reader or a writer; reading changes neither file; a file read as
// damaged is left byte for byte by a close that changed nothing; one read whole is written back with the
// values it gave.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support.h"
#include "office/dbwindow/gridlogic.h"
#include "office/core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string defs = fuzzsupport::AppFolder() + "/griddefs.tvy";
    const std::string widths = fuzzsupport::AppFolder() + "/reports/width0.wdt";
    std::filesystem::create_directories(fuzzsupport::AppFolder() + "/reports");
    fuzzsupport::WriteBytes(defs, bytes);
    fuzzsupport::WriteBytes(widths, bytes);

    OfficeState st;
    fuzzsupport::OnTheFolders(st);
    fuzzsupport::Refusal([&] { office::InGridDefs(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(defs) == bytes, "reading griddefs.tvy changed it");
    const GridPrefsRecord read = st.GridPrefs;
    fuzzsupport::Refusal([&] { office::OutGridDefs(st); }, {});
    if (st.GridDefsDamaged) FUZZ_CHECK(fuzzsupport::ReadBytes(defs) == bytes, "a damaged griddefs.tvy was changed");
    OfficeState again;
    fuzzsupport::OnTheFolders(again);
    fuzzsupport::Refusal([&] { office::InGridDefs(again); }, {});
    if (!st.GridDefsDamaged) FUZZ_CHECK(again.GridPrefs.PrintFontSize == read.PrintFontSize, "griddefs.tvy lost a value");

    st.GridPrefs.RememberWidths = 1;
    const std::vector<std::string> fields = {"Product Code", "Description One", "SKU"};
    office::ColumnWidths w;
    fuzzsupport::Refusal([&] { office::LoadWidths(st, 0, fields, w); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(widths) == bytes, "reading width0.wdt changed it");
    fuzzsupport::Refusal([&] { office::SaveWidths(st, 0, w); }, {});
    if (w.damaged) FUZZ_CHECK(fuzzsupport::ReadBytes(widths) == bytes, "a damaged width0.wdt was changed");
    office::ColumnWidths back;
    fuzzsupport::Refusal([&] { office::LoadWidths(st, 0, fields, back); }, {});
    if (!w.damaged) FUZZ_CHECK(back.colwidths == w.colwidths, "width0.wdt lost a width");
    return 0;
}
