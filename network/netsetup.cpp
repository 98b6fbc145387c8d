/*
 * Reads the station file into NetworkState, takes a server folder out of a chosen file name and
 * writes the result back. LoadStation comes first: it sets the program folder that the file's path
 * depends on and keeps a second copy of the settings as read. TakeChosenFile changes only the path
 * in memory. SaveStation works on a copy of the settings and passes it to the file layer together
 * with those read; the state follows only after a successful write.
 */
#include "network/netsetup.h"

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/stationname.h"
#include "platform/files/access.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace net {
namespace {

// What an older setup stored as the server path of a station whose path was never identified.
constexpr const char* kOldPlaceholder = "Path To Server is Not Identified";

void ShowWriteFailure(const std::string& path, const rt::RuntimeError& e) {
    ui::MsgBox("The station settings could not be saved in " + suite::ShownPath(path) + ":\n\n" + e.description() + " (error " +
                   std::to_string(e.number()) +
                   ")\n\nThe file keeps what it had. Correct the problem and press OK again, or press Cancel.",
               ui::vbExclamation, kTitle);
}

}  // namespace

StationSettingsRecord DefaultStationSettings(const prn::PrinterInfo& printer) {
    StationSettingsRecord s;
    s.ServerMode = 1;
    s.RetryCount = 3;
    suite::DefaultColors(s, suite::kNetworkSetupItem13);
    s.PrinterDevice = printer.deviceName;
    s.PrinterPort = printer.port;
    return s;
}

void LoadStation(NetworkState& st, const std::string& programFolder, const suite::CurrentPrinterFn& currentPrinter) {
    suite::GetStationName(st.Station);
    std::string folder = programFolder;
    // SaveStation puts its own separator behind AppPath: "C:\SELVO\" is kept as "C:\SELVO" and
    // leads to "C:\SELVO\POSDATA".
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    st.Station.AppPath = folder;
    st.Station.MessageTitle = kTitle;
    st.ProgramTitle = kTitle;

    const std::string path = suite::StationFilePath(st, suite::fn::StationSettings);
    // The defaults go in first and the read replaces those that the file gives; the printer stays
    // blank until it is known to be needed.
    StationSettingsRecord s = DefaultStationSettings({});
    const suite::StationFileRead read = suite::ReadStationFile(path, s);
    // Items 16 and 17: the current printer is asked only when the file does not give them.
    constexpr int kPrinterDeviceItem = 16, kPrinterPortItem = 17;
    // With 17 items read, no printer is asked. With 16 the file's device stays and only the port
    // comes from the current printer; with 15 or fewer both do. An empty callback gives a blank
    // printer.
    if (read.Items < kPrinterPortItem) {
        const prn::PrinterInfo printer = currentPrinter ? currentPrinter() : prn::PrinterInfo{};
        if (read.Items < kPrinterDeviceItem) s.PrinterDevice = printer.deviceName;
        s.PrinterPort = printer.port;
    }
    st.StationSettings = s;
    st.StationSettingsAsRead = s;
    if (!read.Complete() && read.HadContent) {
        suite::ReportDamagedFile(path, suite::StationFileProblem(read),
                                 "The settings read before the damage are shown, the others have their defaults; "
                                 "OK writes the whole file with them.",
                                 kTitle);
    }
}

bool PathIsMissing(const std::string& serverPath) {
    const std::string trimmed = rt::Trim(serverPath);
    return trimmed.empty() || trimmed == kOldPlaceholder;
}

std::string PathCaption(const std::string& serverPath) {
    // The old placeholder is shown as it stands, although PathIsMissing counts it as no path.
    return rt::Trim(serverPath).empty() ? std::string(kPathNotIdentified) : serverPath;
}

ui::FileDialogRequest NetIdDialog() {
    ui::FileDialogRequest r;
    r.filter = "NetWork ID (net.id)|net.id";
    r.fileMustExist = false;
    return r;
}

std::string NetIdExplanation() {
    return std::string("   Open the NET.ID file using the Open Dialog Box that will appear after this message.  The ") +
           "NET.ID file is located on the same computer and in the same directory as your Selvo 2000 data files.  "
           "If the default " +
           "installation was used, the file will be located in the \\DORVAN32\\POSDATA directory. ";
}

bool RefuseChosenDataFolder(const std::string& chosen) {
    const std::string name = rt::Trim(chosen);
    // The size is cast to a signed type so that a short name gives a negative count instead of
    // wrapping: 4 characters give -2 and are turned away below.
    const int64_t kept = rt::Len(name) - static_cast<int64_t>(suite::fn::NetId.size());
    if (kept <= 0) return false;
    std::string folder;
    try {
        folder = files::ResolvePath(rt::Left(name, kept));
    } catch (const rt::RuntimeError&) {
        return false;  // not reachable from here: the programs' own start tells
    }
    const std::string why = files::DataFolderRefusal(folder);
    if (why.empty()) return false;
    ui::MsgBox(files::DataFolderRefusalText(folder, why), ui::vbCritical, kTitle);
    return true;
}

bool TakeChosenFile(NetworkState& st, const std::string& chosen) {
    const std::string name = rt::Trim(chosen);
    const int64_t kept = rt::Len(name) - static_cast<int64_t>(suite::fn::NetId.size());
    if (kept <= 0) return false;
    // The ending is cut by length, not compared, so NET.ID in capitals works too.
    // "S:\POSDATA\net.id" has 17 characters; 11 are kept, the last one being the separator.
    st.StationSettings.ServerPath = rt::Left(name, kept);
    return true;
}

SaveOutcome SaveStation(NetworkState& st, bool serverSelected) {
    // A copy, so that a missing path or a failed write leaves the state alone: after a failed save
    // as SERVER, the path is still there when STATION is selected again.
    StationSettingsRecord s = st.StationSettings;
    if (serverSelected) s.ServerPath.clear();
    s.ServerMode = serverSelected ? 1 : 0;
    // A station that names no server would stop every program of the station at start-up.
    if (!serverSelected && PathIsMissing(s.ServerPath)) {
        ui::MsgBox(kPathNotIdentified, ui::vbExclamation, kTitle);
        return SaveOutcome::NoPath;
    }
    const std::string path = suite::StationFilePath(st, suite::fn::StationSettings);
    try {
        // A fresh station has no station folder yet.
        const std::string folder = st.Station.AppPath + "\\" + std::string(suite::fn::StationFolder);
        // Done inside the try, so that a runtime error from making the folder is shown like a
        // failed write.
        if (!files::FolderExists(folder)) files::MkDir(folder);
        // The data mode and path over the file as it stands: a register of this station may have saved
        // its own items since the window read the file.
        suite::UpdateStationFile(path, st.StationSettingsAsRead, s);
    } catch (const rt::RuntimeError& e) {
        ShowWriteFailure(path, e);
        return SaveOutcome::Failed;
    }
    // Reached only after a successful write; both records move together so that a further save
    // starts from the values just saved.
    st.StationSettings = s;
    st.StationSettingsAsRead = s;
    return SaveOutcome::Written;
}

}  // namespace net
