// Whole-database operations of the workspace and of the file facade (internal).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace files {
class Folder;
}

namespace db::detail {

void Compact(std::string_view source);
void Repair(std::string_view path);
// A consistent standalone copy of a logical or standalone database at destination. A destination that
// is part of a store (a shared name, the store file or a file of its own beside it, or another of the
// store's own files: files/access.h) is refused with 3204: a copy never changes a live store. `heldHere`:
// the caller holds the source exclusively (an exclusive open of this process), so the copy takes no shared
// lock of its own.
// Whatever the destination's folder, the copy is built in a private folder (PrivateFolder) and written into
// the destination's folder, opened once, through the one creating helper (replacing a plain file of that
// name whole; a link or anything else at the name is refused, 58): nothing in the destination's folder is
// ever opened or made by name, so no other user who can write it can swap or plant a name there.
// `storeFile`: the program's own copy at a name it keeps (the grid's backup, the products' copy), which every
// other output is refused; the live store's own names are refused to it all the same.
void CopyOut(std::string_view source, std::string_view destination, bool heldHere = false, bool storeFile = false);
// The same copy into `name` in a folder opened once.
void CopyOutInto(std::string_view source, const files::Folder& folder, const std::string& name, bool heldHere = false);
// Writes the finished file `from` into `name` in `folder` through the one creating helper, replacing a
// plain file of that name whole.
void WriteCopyInto(const std::string& from, const files::Folder& folder, const std::string& name,
                   bool storeFile = false);
// A new folder of this user's alone ("~copy-<digits>", mode 0700), opened once, and removed with all it
// holds when the object goes, made in the first of `parents` that only the store's users can write, the
// folders above it included (files::FolderRefusal), and that takes a folder: SQLite opens the names in it
// by their paths. None such: refused with 75 and a text that names the first folder others can write and
// why (or the error of the last that took no folder). Its maker holds a lock on a file in it
// while it lives; making one clears this user's private folders in the same parent that no process holds
// (left by a process killed meanwhile).
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& parent);
    explicit PrivateFolder(const std::vector<std::string>& parents);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const files::Folder& folder() const { return *folder_; }
    std::string pathOf(std::string_view name) const;

private:
    void make(const std::string& parent);
    std::unique_ptr<files::Folder> folder_;
    int held_ = -1;
};
// The compacted copy of a standalone database file, which the caller holds exclusively, into a new file
// `to` that SQLite makes by its path (a name in a PrivateFolder), synced.
void CompactInto(std::string_view source, const std::string& to);
// The whole store file as it stands at one moment (SQLite's online backup in one step) into a new file.
void SnapshotStore(const std::string& store, const std::string& to);
// A store on a server as it stands at one moment (one read transaction): each logical database but those
// named in `leave` (lower-case file names) into a standalone file of its file name in `folder`.
void SnapshotServerStore(const std::string& serverFile, const std::string& folder, const std::set<std::string>& leave);
// Restores: puts a copy back as a logical or standalone database, after checking it is a copy of it.
void CopyIn(std::string_view copy, std::string_view destination);

// Digits no other process here or elsewhere is likely to use at the same time: this process's number and
// random digits.
std::string UniqueDigits();
// Takes the lock by which a writer holds the temporary files it writes (false when another holds it).
bool LockWriterByte(int fd);
// A temporary file of its own beside `base`, "<base>.new-<digits>", made and held while it is written (the
// file `held` names after it is made and held in its place; its own path is left free). fd is -1 when no
// file could be made there.
struct HeldTemp {
    std::string path;
    int fd = -1;
    HeldTemp() = default;
    HeldTemp(const HeldTemp&) = delete;
    HeldTemp& operator=(const HeldTemp&) = delete;
    HeldTemp(HeldTemp&& o) noexcept : path(std::move(o.path)), fd(o.fd) { o.fd = -1; }
    ~HeldTemp();
};
HeldTemp MakeHeldTemp(const std::string& base, std::string_view held = {});

}  // namespace db::detail
