/*
 * Copies the database behind the grid to a single backup file and puts it back on request. Both
 * operations follow the same course: close the grid's data, copy, tell the user the result, and
 * reopen the data whether or not the copy succeeded. The grid window is reached only through
 * TableFilesScreen, which also carries the permission to roll back.
 */
#include "office/dbwindow/tablebackup.h"
#include "common/filenames.h"

#include "platform/db/dbfiles.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

constexpr const char* kInUseTitle = "Database In Use";
constexpr const char* kCloseAndRestart =
    "If you cannot determine which application is using the database, then close all applications and restart "
    "Selvo Office.";

// A refused or failed copy: what the user reads. The window opens the database again afterwards.
void ShowCopyFailure(const OfficeState& st, const rt::RuntimeError& e, const std::string& inUseText) {
    // 70 is the runtime's "Permission denied" number, taken here to mean the file is in use. It
    // gets the caller's longer advice; other errors show their own description.
    if (e.number() == 70) {
        ui::MsgBox(inUseText, ui::vbOKOnly + ui::vbExclamation, kInUseTitle);
        return;
    }
    // Nothing was copied (another database's copy, a damaged or missing file, a full disk): said, not hidden.
    ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, st.Station.MessageTitle);
}

}  // namespace

// The two parts are joined without a separator, so DataPath must already end with one.
std::string BackupPath(const OfficeState& st) { return st.Station.DataPath + std::string(suite::fn::GridBackup); }

bool backuptable(OfficeState& st, TableFilesScreen& screen, const std::string& databasefile) {
    ui::SetMousePointer(ui::vbHourglass);
    // An empty grid may only mean that the current query matches nothing, so the query is reset
    // and the test made again. A filter with no hits on a table of 500 rows thus goes on to the
    // backup, with the query left reset. The refusal returns before CloseData, so it needs no
    // reopening.
    if (screen.QueryIsEmpty()) {
        screen.resetquery();
        if (screen.QueryIsEmpty()) {
            ui::SetMousePointer(ui::vbDefault);
            ui::MsgBox("Database is Empty!", ui::vbOKOnly + ui::vbExclamation, st.Station.MessageTitle);
            return false;
        }
    }
    screen.CloseData();
    bool copied = false;
    try {
        db::CopyFile(databasefile, BackupPath(st), {.storeFile = true});  // the window's own backup, a name it keeps
        // Set as soon as the file is copied, so the result speaks of the copy alone and not of the
        // steps after it.
        copied = true;
        screen.SetRollbackAllowed(true);
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("Backup Successful.", ui::vbOKOnly + ui::vbInformation, st.Station.MessageTitle);
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ShowCopyFailure(st, e,
                        std::string("Permission Denied Error!  The system is unable to backup the database because "
                                    "another application is using it.  ") +
                            kCloseAndRestart);
    }
    // Reached after success and after a caught runtime error alike; without it the grid would stay
    // without data.
    screen.ReopenData();
    ui::SetMousePointer(ui::vbDefault);
    return copied;
}

bool rollbacktable(OfficeState& st, TableFilesScreen& screen, const std::string& databasefile) {
    ui::SetMousePointer(ui::vbHourglass);
    screen.CloseData();
    bool restored = false;
    try {
        db::RestoreDatabase(BackupPath(st), databasefile);
        restored = true;
        // Permission is withdrawn only after a successful rollback. A failed one skips this line,
        // so the user can close the other application and try again.
        screen.SetRollbackAllowed(false);
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("Rollback Successful.", ui::vbOKOnly + ui::vbInformation, st.Station.MessageTitle);
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ShowCopyFailure(st, e,
                        std::string("Permission Denied Error!  The system is unable to rollback the database because "
                                    "another application is using it.  ") +
                            kCloseAndRestart + "  If you must recover the previous backed up database, it is at: " +
                            st.Station.DataPath + "BACKUP.MDB");
    }
    screen.ReopenData();
    ui::SetMousePointer(ui::vbDefault);
    return restored;
}

}  // namespace office
