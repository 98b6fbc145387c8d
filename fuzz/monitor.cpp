// The customer display's settings file Monitor.tvy over any bytes.
//
// Input: the file's bytes.
// What must hold: no exception leaves the reader; the read does not change the file; a read that fails
// leaves every setting at its default and is told (the file is there); a read that holds shows no box; the message read is UTF-8 without a line end; what was read,
// written back, reads again as the same settings.
#include <cstdint>
#include <string>

#include "common/monitorfile.h"
#include "fuzz/support.h"
#include "platform/runtime/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::DataFolder() + "/Monitor.tvy";
    fuzzsupport::WriteBytes(path, bytes);

    suite::MonitorFile m;
    bool read = false;
    fuzzsupport::ThePrompts().Clear();
    fuzzsupport::Refusal([&] { read = suite::ReadMonitorFile(path, m); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading Monitor.tvy changed it");
    if (!read) {
        FUZZ_CHECK(m == suite::MonitorFile{}, "a failed read left settings other than the defaults");
        FUZZ_CHECK(fuzzsupport::ThePrompts().Shown("Monitor.tvy"), "a failed read was not told");
        return 0;
    }
    FUZZ_CHECK(fuzzsupport::ThePrompts().boxes().empty(), "a good read showed a box");
    FUZZ_CHECK(rt::IsValidUtf8(m.MessageText), "the message is not UTF-8");
    FUZZ_CHECK(m.MessageText.find_first_of("\r\n") == std::string::npos, "the message holds a line end");

    fuzzsupport::Refusal([&] { suite::WriteMonitorFile(path, m); }, {});
    suite::MonitorFile again;
    bool readAgain = false;
    fuzzsupport::Refusal([&] { readAgain = suite::ReadMonitorFile(path, again); }, {});
    FUZZ_CHECK(readAgain && again == m, "Monitor.tvy written back reads as other settings");
    return 0;
}
