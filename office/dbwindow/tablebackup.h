// The grid window's one safety copy of the database behind the table shown ("&Backup Database Table"
// and "Rollback &Database Table" of the File menu): backup.MDB in the data folder, shared by every table
// and station, replaced by each backup.
//
// A backup is a consistent copy made while stations work (db::CopyFile). A rollback puts the database
// back from it atomically (db::RestoreDatabase), the window's own handles closed first: it is refused
// while another station has the database open ("Database In Use"), and a copy of another database is
// refused with the layer's text naming both files, nothing replaced. The standalone files (an archive,
// the station's product keys) take the same calls.
//
//   office::backuptable(st, screen, w.databasefile);
#pragma once

#include <string>

#include "office/core/state.h"

namespace office {

// What the backup and the rollback ask of the grid window.
class TableFilesScreen {
public:
    virtual ~TableFilesScreen() = default;
    // The current query shows no rows.
    virtual bool QueryIsEmpty() = 0;
    virtual void resetquery() = 0;
    // Lets go of the grid's recordset and database (the grid shows nothing meanwhile).
    virtual void CloseData() = 0;
    // Opens the database again with the current query (Data1 refreshed, the columns formatted).
    virtual void ReopenData() = 0;
    // The rollback permission: "Rollback &Database Table" enabled.
    virtual void SetRollbackAllowed(bool on) = 0;
};

// Station.DataPath + "backup.MDB".
std::string BackupPath(const OfficeState& st);

// DBMain.backuptable. True when the copy was made.
bool backuptable(OfficeState& st, TableFilesScreen& screen, const std::string& databasefile);
// DBMain.rollbacktable. True when the database was put back.
bool rollbacktable(OfficeState& st, TableFilesScreen& screen, const std::string& databasefile);

}  // namespace office
