#include "common/sharedfolder.h"

#include "common/filenames.h"
#include "platform/db/storefiles.h"
#include "platform/devices/devicemap.h"
#include "platform/files/access.h"
#include "platform/files/mounts.h"
#include "platform/files/paths.h"
#include "platform/files/reading.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace suite {

namespace {


// The station's platform.ini, read as the file layer reads a settings file (a plain file only, never
// waiting on a FIFO, bounded): its bytes, none when there is no such file, or why it cannot be read.
struct DeviceFile {
    std::string path;
    std::string bytes;
    std::string unreadable;
};

DeviceFile ReadDeviceFile(const SuiteState& st) {
    DeviceFile f;
    try {
        f.path = files::ResolvePath(StationFilePath(st, fn::DeviceMap));
        f.bytes = files::ReadWholeFile(f.path);
    } catch (const rt::RuntimeError& e) {
        f.bytes.clear();
        if (e.number() != rt::err::kFileNotFound && e.number() != rt::err::kPathNotFound && !f.path.empty())
            f.unreadable = rt::WithNumber(e);
    }
    // Saved by an editor as Unicode: no line of it reads as one of the file's.
    if (f.bytes.starts_with("\xFF\xFE") || f.bytes.starts_with("\xFE\xFF")) {
        f.bytes.clear();
        f.unreadable = "it is Unicode (UTF-16) text, which is not read";
    }
    return f;
}

// A line of the file as a box shows it: no control character, and no longer than a line of the box.
std::string ShownLine(std::string_view line) {
    constexpr size_t kShown = 60;
    std::string out;
    for (const char c : line.substr(0, kShown)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return line.size() > kShown ? out + "..." : out;
}

bool SingleMachine(const std::string& bytes) {
    bool inStore = false;
    // An editor's byte-order mark before the first line is no part of it.
    for (size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = rt::Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[') {
            inStore = t.back() == ']' && rt::UCase(rt::Trim(t.substr(1, t.size() - 2))) == "STORE";
            continue;
        }
        const size_t eq = t.find('=');
        if (!inStore || eq == std::string::npos) continue;
        if (rt::UCase(rt::Trim(t.substr(0, eq))) == "STORE_OVER_NETWORK" &&
            rt::UCase(rt::Trim(t.substr(eq + 1))) == "SINGLE-MACHINE")
            return true;
    }
    return false;
}

}  // namespace

bool StoreOverNetworkSingleMachine(const SuiteState& st) { return SingleMachine(ReadDeviceFile(st).bytes); }

std::string DeviceFileUnreadableText(const std::string& path, const std::string& why) {
    return "The station's device file " + path + " cannot be read: " + why +
           ".\r\rThe program goes on without what it says (its ports, printers and [store] settings). Replace it "
           "with a plain text file, or remove it.";
}

std::string DeviceFileLinesText(const std::string& path, const std::vector<std::string>& lines) {
    constexpr size_t kListed = 8;
    std::string text = "The station's device file " + path + " has " +
                       (lines.size() == 1 ? std::string("a line") : std::to_string(lines.size()) + " lines") +
                       " that cannot be read:\r";
    for (size_t i = 0; i < lines.size() && i < kListed; ++i) text += "\r" + ShownLine(lines[i]);
    if (lines.size() > kListed) text += "\r... and " + std::to_string(lines.size() - kListed) + " more";
    return text + "\r\rThe program goes on without " + (lines.size() == 1 ? "it" : "them") +
           ". Correct the file as \"Receipt printers and ports\" in the README shows.";
}

std::string LocalLocksText(const std::string& dataFolder, std::string_view option) {
    const std::string o(option);
    return "The data folder " + dataFolder + " is mounted with \"" + o +
           "\": its file locks stay on this machine, so two stations could take the same transaction number "
           "or write over each other's records.\r\rMount it without \"" + o +
           "\" (see \"A store with several machines\" in the README) and start the program again.";
}

bool CheckDataFolderMount(SuiteState& st) {
    const DeviceFile device = ReadDeviceFile(st);
    if (!device.unreadable.empty())
        ui::MsgBox(DeviceFileUnreadableText(device.path, device.unreadable), ui::vbExclamation, BoxTitle(st));
    else if (const dev::DeviceMap map = dev::DeviceMap::Parse(device.bytes); !map.problems().empty())
        ui::MsgBox(DeviceFileLinesText(device.path, map.problems()), ui::vbExclamation, BoxTitle(st));
    db::SetStoreOverNetwork(SingleMachine(device.bytes));
    std::string folder;
    try {
        folder = files::ResolvePath(st.Station.DataPath);
    } catch (const rt::RuntimeError&) {
        return true;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A folder other users can write hands them the store: a journal, a lock, a snapshot planted or swapped.
    if (const std::string why = files::DataFolderRefusal(folder); !why.empty()) {
        ui::MsgBox(files::DataFolderRefusalText(folder, why), ui::vbCritical, BoxTitle(st));
        return false;
    }
    files::TakeStoreGroupOf(folder);
    const std::string option = files::LocalLockOption(files::MountOf(folder));
    if (option.empty()) return true;
    ui::MsgBox(LocalLocksText(folder, option), ui::vbCritical, BoxTitle(st));
    return false;
}

}  // namespace suite
