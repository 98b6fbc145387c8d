/*
 * Sets up the data folder and quantity format, backs up the product database and words the failure
 * boxes that the runs share. SetDataPath has to come first, because InQtyFormat and backupproducts
 * build their file names from Station.DataPath. A run that could not save its output takes its
 * description from NotSavedText and passes it to ShowRunErrorBox, which adds the record's details
 * and ends in ShowErrorBox.
 */
#include "integrator/startup.h"

#include "common/damagedfile.h"
#include "common/enums.h"
#include "common/filenames.h"
#include "common/sysdef.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace integrator {

// "C:\Shop" and "C:\Shop\" both give "C:\Shop\posdata\". The closing separator matters, since file
// names are appended to DataPath directly. The empty test comes first because back() may not be
// called on an empty string.
void SetDataPath(IntegratorState& st, std::string programFolder) {
    if (!programFolder.empty() && (programFolder.back() == '\\' || programFolder.back() == '/')) programFolder.pop_back();
    st.Station.AppPath = programFolder;
    st.Station.DataPath = programFolder + "\\posdata\\";
}

void InQtyFormat(IntegratorState& st) {
    // Set before anything can fail, so a missing, short or unmarked file leaves 0, which
    // QtyFormatFor turns into the two-decimal mask.
    st.QtyDecimals = 0;
    const std::string path = st.Station.DataPath + std::string(suite::fn::SysDef);
    std::string problem;
    int error = 0;
    try {
        files::FileTable t;
        t.Open(path, files::Mode::Binary, 1, {.access = files::Access::Read});
        const int64_t length = t.Lof(1);
        // The marker takes two bytes, so the file must reach MarkerPosition + 1; testing the
        // length first keeps the read inside the file. Size only chooses the wording once the
        // marker test has failed.
        const bool marked = length >= suite::SysDefFile::MarkerPosition + 1 &&
                            t.GetInt16(1, suite::SysDefFile::MarkerPosition) == suite::SysDefFile::Marker;
        if (marked) st.QtyDecimals = t.GetByte(1, SysDefCell::QtyDecimals);
        else
            problem = length < suite::SysDefFile::Size ? "it is " + std::to_string(length) + " bytes long instead of 30000"
                                                       : "its marker is missing";
        t.Close(1);
    } catch (const rt::RuntimeError& e) {
        // None yet (a store whose settings were never saved): the usual format, nothing to tell.
        if (e.number() == rt::err::kFileNotFound) return;
        // A failure in Close comes after the byte was stored, so the value is put back to 0 to
        // agree with the two decimals the message announces.
        st.QtyDecimals = 0;
        problem = rt::WithNumber(e);
        error = e.number();
    }
    // error is still 0 for a file that was read but found short or unmarked; only a runtime error
    // supplies a number.
    if (!problem.empty())
        suite::ReportUnusableFile(path, error, problem,
                                  "The store's quantity format is not known: quantities are shown with two decimals.",
                                  kBoxTitle);
}

// The value is a code, not a count of decimals: 1 shows none, 2 shows one and 3 shows three. A
// quantity of 12.5 appears as 12.500 under 3 and as 12.50 under 0 or an unlisted value.
std::string QtyFormatFor(int16_t qtyDecimals) {
    switch (qtyDecimals) {
        case 1: return "########0";
        case 2: return "######0.0";
        case 3: return "####0.000";
        default: return "#####0.00";
    }
}

std::string BackupQuestion() {
    return "BACKUP\r\r"
           "The Selvo Data Integrator makes changes to your Product Database.  For this reason, it is a good "
           "idea to save a copy of the current database prior to using the Integrator.\r\r"
           "You must Exit the Selvo 2000 Cash Register before you can backup the Product Database.\r\r\r"
           "Select 'Yes' to proceed with the backup or 'No' to skip the backup.";
}

// `more` follows the number directly, so a caller starts it with its own carriage returns, as
// ShowRunErrorBox does.
void ShowErrorBox(int number, const std::string& description, const std::string& more) {
    ui::MsgBox(description + "\rError - " + rt::Str(number) + more, ui::vbOKOnly + ui::vbExclamation, "Error");
}

std::string NotSavedText(const std::string& path, const rt::RuntimeError& e) {
    const std::string whole = files::ResolvePath(path);
    // A sentence of the file layer's that names the file is shown as it is; a reason after the file's name
    // is shown after this one's.
    const std::string reason = files::Reason(e, whole);
    // Both tests are needed: a reason that Reason changed, or one without the full path, gets the
    // path put in front, so the text names the file either way.
    if (reason == e.description() && reason.find(whole) != std::string::npos) return reason;
    return whole + " was not saved: " + reason;
}

// Callers pass the number of records done plus one: a failure after 4 finished records shows 5.
// The code is empty when the run failed before reading one.
void ShowRunErrorBox(int number, const std::string& description, const std::string& codeCaption,
                     const std::string& code, int64_t recordNumber) {
    ShowErrorBox(number, description, "\r\r" + codeCaption + code + "\rRecord Number: " + std::to_string(recordNumber));
}

void backupproducts(IntegratorState& st) {
    const std::string source = st.Station.DataPath + std::string(suite::fn::Products);
    const std::string copy = st.Station.DataPath + std::string(suite::fn::ProductsCopy);
    int failure = 0;
    std::string description;
    {
        // The block ends the hourglass before a box opens; failure and description carry the
        // result out of it, with 0 meaning success.
        ui::Hourglass busy;
        try {
            // A register or the back office with the database open keeps the backup out, as the question
            // told the user; the copy itself is consistent either way.
            db::Workspace ws = db::DBEngine::Workspaces(0);
            // Opened exclusively and closed at once, purely as a test: if it throws, CopyDatabase
            // is not reached and the earlier copy stays as it was.
            ws.OpenDatabase(source, true).Close();
            ws.CopyDatabase(source, copy, {.storeFile = true});  // the integrator's own copy, a name it keeps
        } catch (const rt::RuntimeError& e) {
            failure = e.number();
            description = e.description();
        }
    }
    if (failure == 0) {
        ui::MsgBox("Backup Successful. The path\\name of the duplicate product database is: " + files::ResolvePath(copy),
                   ui::vbOKOnly + ui::vbInformation, st.Station.MessageTitle);
    } else if (failure == db::err::kFileInUse || failure == rt::err::kPermissionDenied) {
        ui::MsgBox("Permission Denied Error!  The system is unable to backup the database because another application "
                   "is using it.  If you cannot determine which application is using the database, then close all "
                   "applications and restart Selvo Office.",
                   ui::vbOKOnly + ui::vbExclamation, "Database In Use");
    } else {
        ShowErrorBox(failure, description);
    }
}

}  // namespace integrator
