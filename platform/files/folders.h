// Files and folders by name: length, copy, delete, rename, existence, folders, listing by pattern,
// and replacing a whole file through a temporary file beside it. Every name goes through ResolvePath.
//
// Not for a database file this program has open: SQLite keeps process-wide POSIX locks, and closing
// any descriptor of the file (as a copy or an in-use test does) would drop them. Database files go
// through the database layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/handle.h"

namespace files {

// Length in bytes; 53 when the file does not exist.
int64_t FileLen(std::string_view path);
// Copies a file; the copy lands whole (through a temporary file and a rename) or not at all: a name that
// held nothing holds nothing until the copy is whole.
// 53 when the source is missing, 70 when another open denies reading the source or writing the target.
void FileCopy(std::string_view source, std::string_view target, seam::Site site = seam::Site::current());
// Deletes a file, or every file a pattern ("*.tmp") matches; 53 when none exists, 70 when a file is open.
void Kill(std::string_view pathOrPattern, seam::Site site = seam::Site::current());
// Renames a file or folder (also into another folder); 53 when it does not exist, 58 when the new name
// does, 70 when the file is open.
void Name(std::string_view oldPath, std::string_view newPath, seam::Site site = seam::Site::current());
bool FileExists(std::string_view path);
bool FolderExists(std::string_view path);
// Folders are made with kFolderMode (a set-group-ID bit taken from the parent stays).
// 75 when it exists already, 76 when its parent does not.
void MkDir(std::string_view path, seam::Site site = seam::Site::current());
// The folder and every missing folder above it; one that is there is kept as it is. 75 when a file holds
// one of the names.
void MakeFolders(std::string_view path, seam::Site site = seam::Site::current());
// 76 when it does not exist, 75 when it is not empty.
void RmDir(std::string_view path, seam::Site site = seam::Site::current());

enum class DirKind { Files, Folders, Both };
// Names (not paths) in a folder that match the pattern's last component ("\POSDATA\*.tvy",
// "c:\data\TF?.NDX"), ignoring case, sorted. A pattern naming a folder with a trailing separator lists
// it all. A folder that does not exist lists nothing.
std::vector<std::string> DirList(std::string_view pattern, DirKind kind = DirKind::Files);
// The first name DirList gives, or "".
std::string Dir(std::string_view pattern, DirKind kind = DirKind::Files);

// Replaces a file's contents whole: the bytes are written to a temporary file beside it, synced and
// renamed over it, so a reader sees the old file or the new one and a crash leaves one of them. The file
// is held with the sharing request while this runs (70 when another open denies writing); a name that held
// nothing holds nothing until the new file is whole, and nothing when the replacement fails.
// ReplaceFile, UpdateFile and ReplaceThrough are the store's own writers of its files (its settings and
// state, files/access.h): never for an output at a name a user chose.
void ReplaceFile(std::string_view path, std::string_view bytes, Share share = Share::Exclusive,
                 seam::Site site = seam::Site::current());

// Reads a file and replaces it whole with what `edit` makes of its bytes, holding it (read and write
// access, with the sharing request) from the read until the new file is in place; a missing file reads
// as empty. Another station that opened the old file while it was held finds, once it gets its locks,
// that the path names the new file, and opens that one (FileHandle::Open). A missing file is held as an
// empty file made for the purpose, so that two stations' updates of it follow each other; a failed
// update takes it away again.
void UpdateFile(std::string_view path, const std::function<std::string(const std::string&)>& edit,
                Share share = Share::Exclusive, seam::Site site = seam::Site::current());

// Writes the bytes to a temporary file beside a resolved path and puts it in place; the new file keeps the
// old one's mode and group (less any access for others).
void ReplaceThrough(const std::string& resolvedPath, std::string_view bytes, seam::Site site = seam::Site::current());
// Makes a new file (Create::New) at a resolved path, writes the bytes and syncs them; 58 when the name is
// taken. `storeFile`: the store's own maker of the file (a picture of the program folder's "images"); any
// other is refused at a name of the store's files (75).
void WriteNewFile(const std::string& resolvedPath, std::string_view bytes, bool storeFile = false,
                  seam::Site site = seam::Site::current());

}  // namespace files
