#include "common/datafolder.h"

#include <exception>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/sharedfolder.h"
#include "common/stationfile.h"
#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace suite {
namespace {

bool Exists(const std::string& path) {
    try {
        return files::FileExists(path);
    } catch (const std::exception&) {
        return false;
    }
}

std::string LocalDataFolder(const SuiteState& st) {
    return st.Station.AppPath + "\\" + std::string(fn::DataFolder) + "\\";
}

// The report of a station file that is there but gave no server path, put before the network setup's
// sentence in the box of a station without one; nothing when there is none.
std::string StationFileUnread(const SuiteState& st) { return st.SettingsHealth.StationFileUnread; }

bool FindByServerMarker(SuiteState& st, const std::string& boxTitle) {
    // A server marker with content makes this machine the one that holds the data.
    int64_t n = 0;
    try {
        n = files::FileLen(LocalDataFolder(st) + std::string(fn::ServerMarker));
    } catch (const std::exception& e) {
        // No marker to read is no marker; memory run out is no answer at all, and ends the work with its box.
        if (rt::NumberOf(e) == rt::err::kOutOfMemory) throw;
    }
    st.StationSettings.ServerMode = n != 0 ? 1 : 0;
    if (st.StationSettings.ServerMode == 1) {
        st.Station.DataPath = LocalDataFolder(st);
    } else {
        st.Station.DataPath = st.StationSettings.ServerPath;
        if (rt::Trim(st.Station.DataPath).empty()) {
            ui::Beep();
            ui::MsgBox(StationFileUnread(st) +
                           "\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.",
                       ui::vbCritical, boxTitle);
            return false;
        }
    }
    return true;
}

bool FindByNetworkSetup(SuiteState& st) {
    const bool installed = Exists(st.Station.AppPath + "\\" + std::string(fn::NetworkSetupProgram));
    const bool stationFile = Exists(StationFilePath(st, fn::StationSettings));
    st.SettingsHealth.StationFileUnread.clear();
    if (stationFile) InStationFileItems(st);
    if (!installed) {
        // The station file is not used even when it was read.
        st.Station.DataPath = LocalDataFolder(st);
        return true;
    }
    if (stationFile && st.StationSettings.ServerMode != 0) {
        st.Station.DataPath = LocalDataFolder(st);
        return true;
    }
    if (stationFile && !rt::Trim(st.StationSettings.ServerPath).empty()) {
        st.Station.DataPath = st.StationSettings.ServerPath;
        return true;
    }
    ui::Beep();
    ui::MsgBox(StationFileUnread(st) +
                   "\n\nUse Selvo 2000's Network Setup Program to establish the Path to the Server/Data Files.",
               ui::vbCritical, "");
    return false;
}

// Station.RootPath is the data folder without its last 9 characters; then the folder's mount is checked.
bool SetRootPath(SuiteState& st, bool found) {
    if (!found) return false;
    st.Station.RootPath = st.Station.DataPath.size() > 9
                              ? st.Station.DataPath.substr(0, st.Station.DataPath.size() - 9)
                              : std::string();
    return CheckDataFolderMount(st);
}

}  // namespace

void NoteStationFileRead(SuiteState& st, const std::string& path, const StationFileRead& read) {
    // Items 1 and 2 are what a station needs of the file here.
    constexpr int kServerPathItem = 2;
    st.SettingsHealth.StationFileUnread.clear();
    if (read.Items < kServerPathItem && read.HadContent)
        st.SettingsHealth.StationFileUnread =
            UnusableFileText(path, read.Error, StationFileProblem(read),
                             "The path to the server's data folder could not be read from it.");
}

void InStationFileItems(SuiteState& st) {
    const std::string path = StationFilePath(st, fn::StationSettings);
    StationSettingsRecord s;  // item 1 = 0 and an empty item 2 where the file gives none
    const StationFileRead read = ReadStationFile(path, s);
    st.StationSettings.ServerMode = s.ServerMode;
    st.StationSettings.ServerPath = s.ServerPath;
    NoteStationFileRead(st, path, read);
}

bool FindDataFolder(SuiteState& st, DataFolderRule rule) {
    return SetRootPath(st, rule == DataFolderRule::ServerMarker ? FindByServerMarker(st, BoxTitle(st))
                                                                : FindByNetworkSetup(st));
}

bool FindDataFolder(SuiteState& st, const std::string& boxTitle) {
    return SetRootPath(st, FindByServerMarker(st, boxTitle));
}

}  // namespace suite
