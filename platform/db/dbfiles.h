// File operations that know about the store. Many procedures treat a database as a file: they copy it
// (backups, the year archive, the grid's table backup and its rollback), measure it, list it in a file
// dialog, delete or rename it. Call these instead of the plain file operations for any path that may be
// a database; on a shared name (a registered file name in a folder holding store.db) they act on that
// logical database, on anything else on the file itself. A copy never changes a live store: putting a
// database back from its copy is a restore, a call of its own.
//
//   db::CopyFile(data + "Sales.mdb", archive)    a consistent standalone copy of the sales database
//   db::RestoreDatabase(data + "backup.MDB", data + "products.mdb")   puts products back from its copy
//   db::FileLength(data + "receipt.mdb")          the receipt database's share of the store, in bytes
//
// Errors as the file statements give them: 53 file not found, 76 path not found, 70 in use, 58 exists,
// 75 for a copy onto the store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dao.h"

namespace files {
class Folder;
}

namespace db {

namespace detail {
class PrivateFolder;
}

// True when the path names a logical database inside a store.
bool IsSharedDatabase(std::string_view path);

// FileCopy. From a shared name: CopyDatabase (consistent while stations work; 70 only while another
// holds the database exclusively). A standalone database file is copied with SQLite's online backup
// (consistent), and replacing one that another holds open gives 70. A file that is no database is refused
// (3049, "Can't open database …"): its copies are the file layer's (files::FileCopy). Onto a shared name, or onto the store file or a file of its own beside it, or onto another of the
// store's own files (its settings, the server and station files: files/access.h), there yet or not:
// refused with 75 and a text that says so; nothing is written. A database copy is built in a private folder
// (inside the data folder, or beside a standalone source whose folder only the store's users can write) and
// written into the destination's folder whole, whatever that folder's mode; a source whose folder others
// can write is refused (75).
// `options.storeFile`: the program's own copy at a name it keeps (the grid window's backup).
void CopyFile(std::string_view source, std::string_view destination, const CopyOptions& options = {});

// Copies of several databases as they stood at one moment (a backup of the whole store) into one folder,
// all or none: the store of a data folder is read once, whole, into a scratch copy, and the shared databases
// are copied out of that, so a recording that commits meanwhile is in every copy or in none. Other files of
// the data folder (its settings files, its logs) are copied byte for byte, as they stand when each is opened
// (a disk without room for one refuses it before it is written: 61; a file saved over or changed while it
// is copied is copied again, and refused, 75 naming it, when it changes again).
//
// The folder the copies go to may be one that other users can write (a shared folder, a USB stick, /tmp):
// it is opened once, and the copies are made in a folder of this user's alone inside it (0700, under a name
// no one can foresee), through its opening, by the one creating helper. Nothing under a name of the folder
// changes until Place: then each copy is put under its name, the file it replaces kept aside until every
// copy is in place; a step that fails puts every name back as it was (a link or anything else but a plain
// file at a name is refused, 58, and nothing is written through it). Without Place, or after a Place that
// failed, the folder holds what it held before and the copies go with the object. The scratch copy of the
// store lies in a folder of this user's alone inside the data folder, where only the store's users can
// reach it (it holds the employees' password hashes).
//
//   db::StoreSnapshot snapshot(dataFolder, backupFolder);
//   for (name : names) snapshot.CopyFile(dataFolder + "/" + name, backupFolder + "/" + name);
//   snapshot.Place();
class StoreSnapshot {
public:
    // Reads the store of `dataFolder` (nothing when the folder holds none) and opens `targetFolder`. A
    // database that another held exclusively at that moment is not copied (70, as CopyFile refuses it).
    // A data folder that cannot take the scratch copy gives 75; the store's own errors pass as they come.
    StoreSnapshot(std::string_view dataFolder, std::string_view targetFolder);
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    // CopyFile into the target folder's private part, to be placed by Place (a destination elsewhere is
    // copied at once, as db::CopyFile copies it), taking a shared database of the data folder from the
    // snapshot. For a file that is no database, returns the path of a copy of what was copied in a folder
    // of this user's alone, for a check of what it holds before it is placed ("" for a database, and for a
    // destination elsewhere).
    std::string CopyFile(std::string_view source, std::string_view destination);
    // Takes back the copy made for `destination` (one its caller refuses to place).
    void Unstage(std::string_view destination);
    // Puts every copy made under its name in the target folder, all or none (see above); throws as
    // files::CreatedFile does, naming the file.
    void Place();

    // For tests: the scratch folder ("" when none).
    const std::string& scratchFolder() const { return folder_; }

private:
    void ReadStore(const std::string& dataFolder);
    // Removes the copies' folder and whatever is left in it.
    void DropStaging();
    // The name in the target folder a destination there gives, "" for one elsewhere.
    std::string NameIn(std::string_view destination) const;

    std::string store_;           // the store file read, "" when the data folder holds none
    std::unique_ptr<detail::PrivateFolder> scratch_;
    std::string folder_;          // the scratch folder holding the copy of the store
    std::unique_ptr<detail::PrivateFolder> judging_;  // beside it: the copies of other files, to be judged
    std::unique_ptr<files::Folder> target_;
    std::unique_ptr<files::Folder> staging_;  // this user's own folder inside the target, for the copies
    std::string stagingName_;                 // its name there
    std::vector<std::string> staged_;         // the copies in it, in order
    std::set<std::string> held_;  // lower-case names of the databases held exclusively elsewhere
};

// Puts a database back from a standalone copy of it. Onto a shared name: that logical database's tables
// are replaced, atomically, after checking the copy holds its tables with their fields (3049 otherwise,
// nothing replaced); 70 while any other handle or station has the database open. Onto a standalone
// database file the same, for the whole file; onto a missing file it writes the copy there. Onto the
// store file or a file of its own beside it: refused with 3204.
void RestoreDatabase(std::string_view copy, std::string_view destination);

// FileLen: a shared name gives the pages its tables and indexes take in the store (read from the store
// file's pointer maps: a few hundred pages read, not every page of its tables).
int64_t FileLength(std::string_view path);

bool FileExists(std::string_view path);

// The names in a folder matching a pattern with * and ? (case ignored), the shared names of a store
// among them as if they were files; the store's own files are not listed. Sorted, names only.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view pattern = "*");

// Compacts a standalone database file in its own folder, keeping the file as it was under `keptName`
// beside it: `workName` and `keptName` there are removed first (a missing one is skipped), the compacted
// copy is made, the file is renamed to `keptName`, and the compacted copy put under the file's name. The
// file is held exclusively throughout (70 while another has it open). The store file, and any other of the
// store's own files, is refused (75): the store's databases are compacted by their names.
//
// The file's folder may be one that other users can write: it is opened once and every name in it is
// reached through that opening. The compacted copy is made in a folder of this user's alone (0700, made
// afresh) beside the file where only the store's users can write its folder (files::FolderRefusal), else in
// `privateParent` (the data folder; 75 when others may write that one too), and is put under the file's
// name by a rename that never replaces anything (or, from another file system, written afresh there
// through the one creating helper); nothing is ever made or opened by name in the file's folder. A compaction that fails says what failed; it leaves the file as it was
// under its name, or, when the last step fails and the file cannot go back under its name, the file as
// `keptName` and the compacted copy as `workName` where it could be kept there (the text names both); a
// copy that could not be kept there (its name taken, or its writing failed) is gone, and the text says
// why and that the file, whole, is to be put back under its name by hand and compacted again.
void CompactFileInPlace(std::string_view path, std::string_view workName, std::string_view keptName,
                        std::string_view privateParent);
// For tests: a function run before each step of CompactFileInPlace (another user's moves between the
// program's steps). Empty to remove.
enum class CompactStep { ClearWork, Compact, ClearKept, Keep, PutInPlace };
void SetCompactStepHook(std::function<void(CompactStep)> hook);

// Kill and Name: refused with 70 for a shared name, and for a database file another has open.
void DeleteFile(std::string_view path);
void RenameFile(std::string_view from, std::string_view to);

}  // namespace db
