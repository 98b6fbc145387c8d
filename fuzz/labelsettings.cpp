// The label program's settings file kdata.tvy over any bytes.
//
// Input: the file's bytes.
// What must hold: no exception leaves the reader; the read does not change the file; items 2 and 3 end
// as 0 and 3 and the two colours are never 0; a file that could not be read whole is reported once and
// is not written back at Exit; what a whole read gives, written back, reads again as the same settings.
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "labels/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    fuzzsupport::ThePrompts().Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::DataFolder() + "/kdata.tvy";
    fuzzsupport::WriteBytes(path, bytes);

    LabelState st;
    fuzzsupport::OnTheFolders(st);
    fuzzsupport::Refusal([&] { labels::InLabelSettings(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading kdata.tvy changed it");
    FUZZ_CHECK(st.LabelSettings.BarCodeSize == 0 && st.LabelSettings.BarCodeType == 3, "items 2 and 3 not 0 and 3");
    FUZZ_CHECK(st.LabelSettings.EntryBoxColour != 0 && st.LabelSettings.BarCodeBoxColour != 0, "a colour of 0");
    FUZZ_CHECK(fuzzsupport::ThePrompts().boxes().size() == (st.SettingsFileDamaged ? 1u : 0u),
               "a damaged file was not reported once, or a good one was");
    if (st.SettingsFileDamaged) {
        fuzzsupport::Refusal([&] { labels::SaveSettingsAtExit(st); }, {});
        FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "Exit wrote a damaged file back unchanged by the user");
        return 0;
    }
    fuzzsupport::Refusal([&] { labels::SaveSettingsAtExit(st); }, {});
    LabelState again;
    fuzzsupport::OnTheFolders(again);
    fuzzsupport::Refusal([&] { labels::InLabelSettings(again); }, {});
    FUZZ_CHECK(!again.SettingsFileDamaged && again.LabelSettings == st.LabelSettings,
               "kdata.tvy written back reads as other settings");
    return 0;
}
