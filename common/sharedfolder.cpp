#include "common/sharedfolder.h"

#include <fstream>
#include <sstream>

#include "common/filenames.h"
#include "platform/db/storefiles.h"
#include "platform/files/access.h"
#include "platform/files/mounts.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace suite {

bool StoreOverNetworkSingleMachine(const SuiteState& st) {
    std::string path;
    try {
        path = files::ResolvePath(StationFilePath(st, fn::DeviceMap));
    } catch (const rt::RuntimeError&) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bool inStore = false;
    for (std::string line; std::getline(in, line);) {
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

std::string LocalLocksText(const std::string& dataFolder, std::string_view option) {
    const std::string o(option);
    return "The data folder " + dataFolder + " is mounted with \"" + o +
           "\": its file locks stay on this machine, so two stations could take the same transaction number "
           "or write over each other's records.\r\rMount it without \"" + o +
           "\" (see \"A store with several machines\" in the README) and start the program again.";
}

bool CheckDataFolderMount(SuiteState& st) {
    db::SetStoreOverNetwork(StoreOverNetworkSingleMachine(st));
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
