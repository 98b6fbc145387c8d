#include "register/payments/backup.h"

#include <filesystem>
#include <system_error>

#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "platform/db/db_errors.h"
#include "platform/db/dbfiles.h"
#include "platform/db/storefiles.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/files/reading.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace backup {

namespace fn = suite::fn;

const std::array<std::string_view, 22> kDatabases = {
    fn::Products, fn::Consign, fn::Customer, fn::Drawers,  fn::Employee, fn::Gift,     fn::History, fn::Info,
    fn::InvData,  fn::Kits,    fn::OpenTran, fn::PaidOut,  fn::PO,       fn::POSQuery, fn::QBImport, fn::Receipt,
    fn::Sales,    fn::SerialNo, fn::TransactionLog, fn::TaxExempt, fn::Vendor, fn::PKeys,
};

const std::array<std::string_view, 17> kSettingsFiles = {
    fn::AuditLog, fn::MasterSalesReport, fn::Captions, fn::Charge, fn::EData,   fn::Fonts,
    fn::LocalDef, fn::Misc,              fn::Monitor,  fn::Numbers, fn::QBVendor, fn::QwikProd,
    fn::StationSettings, fn::SptData,    fn::SysDef,   fn::Tax,     fn::LabelSettings,
};

namespace {

bool EndsInSeparator(const std::string& path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

std::string WithoutSeparator(std::string path) {
    if (EndsInSeparator(path)) path.pop_back();
    return path;
}

// The same folder on disk, however each path was written; false when either cannot be reached.
bool SameFolder(const std::string& a, const std::string& b) {
    try {
        std::error_code ec;
        const bool same = std::filesystem::equivalent(files::ResolvePath(a), files::ResolvePath(b), ec);
        return !ec && same;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

// Errors of a file held elsewhere.
bool InUse(int number) {
    return number == rt::err::kPermissionDenied || number == db::err::kFileInUse ||
           number == db::err::kCouldNotLockFile || db::IsLockError(number);
}

// Errors that pass a file over: in use, not there, refused by the folder (no access to its name: another
// user's file there in a sticky folder, the temporary file replaced), or a settings file grown past any the
// suite writes.
bool PassedOver(int number) {
    return InUse(number) || number == rt::err::kFileNotFound || number == rt::err::kPathFileAccess ||
           number == db::err::kFileNotFound || number == files::kFileTooLarge;
}

// The settings files and logs of the data folder are small, the logs grown over years included: one longer
// than this (a 64 GB sparse file at the name) is damaged, or not the file its name says, and is not copied.
constexpr int64_t kLargestSettingsFile = int64_t(1) << 30;

// Why a file was passed over, in words.
std::string ReasonOf(const rt::RuntimeError& e) {
    if (InUse(e.number())) return "in use by another station, user, or application";
    if (e.number() == rt::err::kFileNotFound || e.number() == db::err::kFileNotFound) return "not found in the data folder";
    return e.description();
}

void Restore(const RegisterState& st) { ui::SetMousePointer(RegisterPointer(st)); }

}  // namespace

bool Refused(const RegisterState& st, const std::string& folder) {
    const std::string app = WithoutSeparator(st.Station.AppPath);
    const std::string typed = rt::UCase(WithoutSeparator(folder));
    if (typed == rt::UCase(app) || typed == rt::UCase(app + "\\POSDATA") || typed == rt::UCase(app + "/POSDATA"))
        return true;
    if (SameFolder(folder, app) || SameFolder(folder, app + "\\POSDATA") || SameFolder(folder, st.Station.DataPath))
        return true;
    // A live store, in a file or on a database server: stations work on it.
    return db::HoldsStore(WithoutSeparator(folder));
}

std::vector<NotCopied> CopyAll(const RegisterState& st, const std::string& folder,
                               const std::function<void(const std::string&)>& progress) {
    const std::string source = WithoutSeparator(st.Station.DataPath);
    const std::string target = WithoutSeparator(folder);
    const bool bare = EndsInSeparator(folder);
    std::vector<NotCopied> notCopied;
    auto note = [&](std::string_view name, const rt::RuntimeError& e) {
        notCopied.push_back({(bare ? "" : "\\") + std::string(name), ReasonOf(e), InUse(e.number())});
    };
    // One read of the whole store before the first copy: a sale recorded while the copies are made is in
    // none of them, rather than in the sales totals and not in the stock.
    db::StoreSnapshot snapshot(source, target);
    for (std::string_view name : kDatabases) {
        progress(std::string(name));
        try {
            snapshot.CopyFile(source + "\\" + std::string(name), target + "\\" + std::string(name));
        } catch (const rt::RuntimeError& e) {
            if (!PassedOver(e.number())) throw;
            note(name, e);
        }
    }
    progress("Configuration Files");
    for (std::string_view name : kSettingsFiles) {
        const std::string from = source + "\\" + std::string(name);
        if (!files::FileExists(from)) continue;
        const std::string to = target + "\\" + std::string(name);
        try {
            if (const int64_t length = files::FileLen(from); length > kLargestSettingsFile)
                files::FileTooLarge(files::ResolvePath(from), length, kLargestSettingsFile);
            // The copy is judged, not the file: what it holds is what the backup keeps.
            const std::string copy = snapshot.CopyFile(from, to);
            if (const std::string problem = suite::SettingsFileProblem(name, copy); !copy.empty() && !problem.empty()) {
                snapshot.Unstage(to);
                notCopied.push_back({(bare ? "" : "\\") + std::string(name),
                                     "damaged (" + problem + "): repair it or set it up again before it is backed up",
                                     false});
            }
        } catch (const rt::RuntimeError& e) {
            if (!PassedOver(e.number())) throw;
            // A file that is there but could not be copied is named like a database.
            note(name, e);
        }
    }
    // Every copy made is put in place at once: a failure before or while they are placed leaves the
    // folder as it was.
    snapshot.Place();
    return notCopied;
}

Outcome Run(RegisterState& st, const std::string& path, const std::function<void(const std::string&)>& progress) {
    ui::SetMousePointer(ui::vbHourglass);
    const std::string typed = rt::Trim(path);
    if (typed.empty()) {
        Restore(st);
        ui::MsgBox("Either type the path into the text box, or double click the path to place it in the text box.",
                   ui::vbOKOnly + ui::vbCritical, "Backup");
        return Outcome::Stays;
    }
    auto backupError = [&](const rt::RuntimeError& e) {
        Restore(st);
        ui::MsgBox("Error:  " + e.description() + " " + std::to_string(e.number()), ui::vbOKOnly + ui::vbInformation,
                   "Backup Error");
        return Outcome::Stays;
    };
    // The folder as the folder list shows it: found on disk, without a final separator but at the root.
    std::string folder;
    try {
        if (!files::FolderExists(typed)) throw rt::RuntimeError(rt::err::kPathNotFound);
        folder = files::ResolvePath(typed);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    } catch (const rt::RuntimeError& e) {
        return backupError(e);
    }
    if (Refused(st, folder)) {
        Restore(st);
        ui::MsgBox("Cannot backup to the Application Directory -- Select another Path.", ui::vbOKOnly + ui::vbCritical,
                   "Incorrect Backup Path");
        return Outcome::Stays;
    }
    const char* question =
        st.Build == RegisterBuild::Keyboard ? "Backup Selvo POS data files to:  " : "Backup Selvo data files to:  ";
    if (ui::MsgBox(question + folder + "?", ui::vbOKCancel + ui::vbQuestion,
                   "Backup Selvo Data") != ui::vbOK) {
        Restore(st);
        return Outcome::Stays;
    }
    std::vector<NotCopied> notCopied;
    try {
        notCopied = CopyAll(st, folder, progress);
    } catch (const rt::RuntimeError& e) {
        progress("");
        return backupError(e);
    }
    progress("");
    if (notCopied.empty()) {
        ui::MsgBox("Backup Successful.", ui::vbOKOnly + ui::vbInformation, "Backup Successful");
    } else {
        ui::MsgBox(NotCopiedText(notCopied), ui::vbOKOnly + ui::vbInformation, "List of Files Not Copied");
    }
    Restore(st);
    return Outcome::Closes;
}

std::string NotCopiedText(const std::vector<NotCopied>& files) {
    const char* const exitOthers =
        "all other instances of the Selvo Cash Register (all other stations) must be Exited prior to backing up.";
    bool allInUse = true, anyInUse = false;
    for (const NotCopied& f : files) {
        allInUse = allInUse && f.inUse;
        anyInUse = anyInUse || f.inUse;
    }
    if (allInUse) {
        std::string names;
        for (const NotCopied& f : files) names += (names.empty() ? "" : ", ") + f.name;
        return std::string("The following files could not be copied because they were in use by") +
               " another station, user, or application.  If this is a network system, " + " " + exitOthers +
               "\r\rFiles not Backed Up: " + names;
    }
    std::string text = "The following files could not be copied:\r";
    for (const NotCopied& f : files) text += "\r" + f.name + ": " + f.reason;
    if (anyInUse) text += std::string("\r\rFor a file in use: if this is a network system, ") + exitOthers;
    return text;
}

std::string StartFolder(const RegisterState& st) {
    const std::string folder = WithoutSeparator(st.Station.AppPath) + "\\Backup";
    if (!files::FolderExists(folder)) {
        try {
            files::MkDir(folder);
        } catch (const rt::RuntimeError& e) {
            // The window opens on the program folder instead; the person chooses where the backup goes.
            const std::string shown = files::ResolvePath(folder);
            ui::MsgBox("The backup folder " + shown + " could not be made: " + files::Reason(e, shown) +
                           ".  Choose the folder for the backup in the list.",
                       ui::vbOKOnly + ui::vbExclamation, "Backup");
            return files::ResolvePath(WithoutSeparator(st.Station.AppPath));
        }
    }
    return files::ResolvePath(folder);
}

}  // namespace backup
