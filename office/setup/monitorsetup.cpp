/*
 * Loads the second monitor's settings into a MonitorSetup and writes them back, turning file
 * trouble into defaults or a reported false. The file packs two options into FoodStampTitle:
 * InMonitorFile takes them apart and OutMonitorFile joins them again. The colour helpers convert
 * between the stored signed number and the value the colour dialog takes.
 */
#include "office/setup/monitorsetup.h"

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace office {

std::string DefaultMonitorMessage() { return rt::Space(18) + suite::kMonitorWelcome; }

const std::array<const char*, 11>& IntervalCaptions() {
    static const std::array<const char*, 11> rows = {"2 Seconds",  "3 Seconds",  "4 Seconds",  "5 Seconds",
                                                     "10 Seconds", "15 Seconds", "20 Seconds", "25 Seconds",
                                                     "30 Seconds", "45 Seconds", "60 Seconds"};
    return rows;
}

std::string MonitorFilePath(const OfficeState& st) { return suite::StationFilePath(st, suite::fn::Monitor); }

MonitorSetup InMonitorFile(const OfficeState& st) {
    MonitorSetup m;
    if (!suite::ReadMonitorFile(MonitorFilePath(st), m.Values,
                                "The window shows the usual settings: OK saves them over it, Cancel leaves it as it is.",
                                suite::BoxTitle(st))) {
        m.Values = suite::MonitorFile{};
        m.Values.MessageText = DefaultMonitorMessage();
        return m;
    }
    // A stored 11 becomes 1 with TitleBar set, a stored 10 becomes 0 with it set, and 0 to 9 stay
    // as they are with it clear.
    if (m.Values.FoodStampTitle > 9) {
        m.Values.FoodStampTitle = static_cast<int16_t>(m.Values.FoodStampTitle - 10);
        m.TitleBar = true;
    }
    return m;
}

bool OutMonitorFile(const OfficeState& st, const MonitorSetup& m) {
    // The 10 is added to a copy, so the caller's values stay split and a second try after a failed
    // write does not add it twice.
    suite::MonitorFile out = m.Values;
    out.FoodStampTitle = static_cast<int16_t>(out.FoodStampTitle + (m.TitleBar ? 10 : 0));
    const std::string path = MonitorFilePath(st);
    try {
        suite::WriteMonitorFile(path, out);
        return true;
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnsavedFile(path, e.number(), e.description(), "The second monitor settings were not saved.",
                                 suite::BoxTitle(st));
        return false;
    }
}

// Going through the unsigned type keeps a system colour such as 0x8000000F positive where long has
// 64 bits, instead of extending its sign.
long ColourValue(int32_t stored) { return static_cast<long>(static_cast<uint32_t>(stored)); }

int32_t StoredColour(long value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace office
