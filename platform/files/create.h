// The one way the suite creates a file for writing, and the one way it opens a file it did not make for
// reading. Every writer goes through here, so none can forget a step.
//
// What CreatedFile promises, whatever the folder (one that other users can write included):
// - The name is never followed. A link at the name, dangling or not, is never written through; a name
//   held by anything but a regular file (a link, a FIFO, a folder) is refused with 58 and the text "… is
//   not a plain file" and stays as it was.
// - The file is made new, exclusively (O_CREAT|O_EXCL|O_NOFOLLOW): by this open, never an old file
//   opened again. Three ways:
//     New           made at the name itself; a name that is taken is refused (58).
//     NewWhole      made under a temporary name of its own in the same folder ("<name>.<pid>-<digits>.tmp~")
//                   and renamed onto the name, without replacing, at Commit: nothing stands under the name
//                   until the file is whole; a name taken meanwhile is refused (58).
//     ReplaceWhole  made under a temporary name the same way and renamed over the name at Commit: a reader
//                   sees the old file or the new one, whole.
//   The temporary name may be one the caller gives (a claim other programs know, a print job's ".part").
//   A name settled only at the end goes through commitAs: never replacing anything at the name but the
//   one file the caller names (the file a user agreed to replace, unchanged since), and leaving anything
//   else there as it was.
// - Its mode is the suite's (kFileMode, 0660) or the one asked, whatever the umask; ReplaceWhole may keep
//   the mode and group of the file it replaces instead (less any access for others). Never a run bit:
//   what the suite writes is no program, whatever it replaces. An output (any
//   creation but the store's own writer's) is the store's users' alone whatever its folder hands on
//   (files::KeepToStoreUsers): no access list taken from the folder's default list, and the store's group
//   in place of another group a set-group-ID folder gives (or no access for that group); it keeps the
//   group of a file it replaces only where that is the store's group.
// - It is written through its own descriptor only: the name is never opened again. A caller that writes
//   through another layer takes the descriptor (fd()) or a QIODevice on it (files::CreatedDevice, for a
//   Qt painter, a QPdfWriter or a QTextStream), never the name.
// - Every write, sync, close and rename is checked. Commit syncs the file, closes it, checks that the
//   temporary name still holds this very file (another user may have renamed it aside), renames it into
//   place (renameat2 with RENAME_NOREPLACE for NewWhole, with one fallback where the file system has no
//   such rename: a hard link at the name and the temporary name removed), checks that the name then holds
//   a plain file (a link another user put in the temporary name's place between the look and the rename
//   is taken away again, and nothing is written) and syncs the folder.
// - A file that did not reach Commit whole leaves nothing under the name and no temporary name: a failed
//   step, or an object that goes without Commit, removes what it made (only while the name still holds
//   this very file). ReplaceWhole leaves the old file as it was; only when the folder's sync fails after
//   the rename replaced a file does the new file stay (the old one is gone by then), and Commit still
//   throws. Where the name held nothing, a failed sync of the folder takes the new file away again, as
//   NewWhole's.
// - A name of the store's own files (its databases, journals and locks, settings, server and station files:
//   files/access.h) is refused (75, "… is one of the store's own files …") before anything is made, there
//   yet or not, at the name given and at a name settled by commitAs, unless the creation is the store's
//   own writer of that file (CreateOptions::storeFile): an output at a name a user chose never takes it.
// - Errors are rt::RuntimeError with the file layer's number (61 disk full, 75 access, 58 exists ...) and
//   a text that names the file and the system's reason ("… sales.csv: No space left on device").
//
// A folder is opened once (files::Folder) and every name in it is reached through that descriptor: a
// folder renamed aside and replaced by a link meanwhile is not followed to the link's target.
//
// OpenForReading opens an existing regular file without following a link at its name and without ever
// blocking (a FIFO planted at the name is refused, not waited on): O_NOFOLLOW|O_NONBLOCK, then fstat and
// S_ISREG, then O_NONBLOCK cleared for the reads.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/handle.h"
#include "platform/files/seam.h"

namespace files {

// A folder opened once, by its path; names in it are reached through its descriptor.
class Folder {
public:
    Folder() = default;
    // Opens the folder a resolved path names (a link to a folder is followed here, once). 76 when it does
    // not exist, 75 when it is no folder or cannot be opened; the text gives the reason.
    static Folder Open(const std::string& path);
    // The folder a file's resolved path lies in.
    static Folder OfFile(const std::string& filePath);
    ~Folder();
    Folder(Folder&& o) noexcept;
    Folder& operator=(Folder&& o) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // The same folder (not what its path names now) through a descriptor of its own.
    Folder again() const;
    // The path of a name in the folder, for messages and for layers that open by path.
    std::string pathOf(std::string_view name) const;
    // True when users other than the store's may add names in it (files/access.h counts them: write for
    // every user, for a group other than the store's, or by an access list entry).
    bool othersMayWrite() const;
    // True when they may also rename names in it that are not theirs: othersMayWrite without the sticky
    // bit (in a sticky folder only a name's owner may rename it).
    bool othersMayRename() const;
    // Syncs the folder's names to the disk; throws as CreatedFile does.
    void sync(seam::Site site = seam::Site::current()) const;

private:
    int fd_ = -1;
    std::string path_;
};

enum class Way { New, NewWhole, ReplaceWhole };

// A file as it was when seen: what a user agreed to replace.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modified = 0;  // the time of its last change, in nanoseconds
    bool operator==(const FileKey&) const = default;
};

struct CreateOptions {
    Way way = Way::New;
    mode_t mode = kFileMode;
    // ReplaceWhole: the new file takes the mode and group of the file it replaces (less any access for
    // others), as far as this user may; `mode` when there is none.
    bool keepReplacedMode = false;
    // NewWhole, ReplaceWhole: the temporary name to make the file under until Commit, in place of one of
    // the helper's own (a name other programs know as a claim on the name, as a print job's "<name>.part").
    // A temporary name that is taken is refused (58), as New refuses a name.
    std::string temporaryName{};
    // The store's own writer of one of its files (a settings file, its state) under the name it is kept by.
    // Every other creation, an output at a name a user chose above all, is refused (75, with the text of
    // files::StoreFileRefusal) where the name, or the name settled at commitAs, is one of the store's own
    // files (files/access.h), before anything is made.
    bool storeFile = false;
    // ReplaceWhole: the file the name holds is an empty one the caller made only to hold the name with its
    // sharing request while the new file is written (UpdateFile's, where the name held nothing): replacing
    // it is replacing nothing, so that a failed sync of the folder after the rename takes the new file away
    // again, as where the name held nothing. Its device and inode are compared.
    std::optional<FileKey> holdingEmpty{};
};

// The key of the regular file a name of a folder holds (never through a link); none for anything else.
std::optional<FileKey> KeyOf(const Folder& folder, std::string_view name);

class CreatedFile {
public:
    CreatedFile() = default;
    // Creates `name` in a folder opened once.
    static CreatedFile In(const Folder& folder, std::string_view name, CreateOptions options = {},
                          seam::Site site = seam::Site::current());
    // Creates the file a resolved path names (its folder opened here).
    static CreatedFile At(const std::string& path, CreateOptions options = {},
                          seam::Site site = seam::Site::current());
    ~CreatedFile();  // without Commit: removes what it made
    CreatedFile(CreatedFile&& o) noexcept;
    CreatedFile& operator=(CreatedFile&& o) noexcept;
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The descriptor, open for writing (and reading), until Commit.
    int fd() const { return fd_; }
    // The path of the name the file is to have, for messages.
    const std::string& path() const { return path_; }
    // The path it is written under until Commit: its temporary name (the name itself for New).
    std::string temporaryPath() const { return folder_.pathOf(made_); }

    // Writes every byte at the end of what was written so far / at a 0-based offset. A failure throws,
    // and is kept: Commit then throws it again.
    void write(std::string_view bytes);
    void writeAt(int64_t offset, std::string_view bytes);
    // The bytes written so far (the end of the furthest write).
    int64_t size() const { return end_; }
    // Notes a failure of a layer that wrote through fd() (a Qt device): Commit throws it.
    void fail(int error, std::string_view what);

    // Puts the file under its name whole (see the contract above); throws, leaving nothing, when any step
    // fails or a write failed before.
    void commit();
    // Commit for a file whose name is settled at the end (NewWhole or ReplaceWhole, a print job numbered when
    // its name is taken meanwhile): puts the file under `name` of its folder in place of the name given at
    // creation. Nothing at the name: the file is renamed there without replacing. With `replacing`, the
    // one file the name may hold and be replaced by it: the file is exchanged with what the name holds
    // (renameat2 RENAME_EXCHANGE), and what comes out is removed only when it is that very file, unchanged;
    // anything else (a file, link or FIFO put there meanwhile) is put back as it was. False when the name
    // holds anything else: the file stays, synced and closed, under its temporary name for another try.
    // Other failures throw and leave nothing, as Commit does.
    bool commitAs(std::string_view name, const std::optional<FileKey>& replacing = std::nullopt);
    // Removes what was made; no error.
    void abandon();

private:
    [[noreturn]] void failStep(int error, std::string_view step);
    // Sync and close, once; then checks that the temporary name still holds this very file.
    void finish();
    void checkTemporary();
    // After the rename: the name holds a plain file, or what stands there goes and Commit throws.
    void checkPlaced();
    void syncFolderAfterRename(bool replaced);
    void removeMade();

    Folder folder_;
    std::string name_;  // the name to have
    std::string made_;  // the name made (the temporary name, or the name itself for New)
    std::string path_;
    Way way_ = Way::New;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int64_t end_ = 0;
    int failed_ = 0;  // errno of a failed write, 0 while none failed
    std::string failedText_;
    bool storeFile_ = false;
    std::optional<FileKey> holdingEmpty_;
    seam::Site site_{};  // the call that made it, for the file layer's events (seam.h)
};

// Writes every byte of an open file (from its start) into a created one, after what it holds: the bytes it
// holds as it is opened, no more. A disk that has less room than that is refused (61, naming both files)
// before anything is written; a file cut short while it is read gives 75 and the text that says so.
void WriteAllOf(const FileHandle& in, CreatedFile& out);

// Refuses a name held by anything but a plain file (a link, dangling or not, a FIFO, a folder) with 58 and
// the text CreatedFile gives; nothing when the name is free or holds a plain file. For a layer that takes
// a lock on a file (opening it) before it replaces the file through CreatedFile.
void RefuseUnlessPlainFile(const std::string& path);

// Opens an existing regular file for reading: never through a link at its name, never blocking, never
// anything but a regular file (58 with "… is not a plain file"). 53 when it is missing. The descriptor is
// the caller's to close; it blocks as a plain file's does.
int OpenForReading(const std::string& path, seam::Site site = seam::Site::current());
int OpenForReadingIn(const Folder& folder, std::string_view name, seam::Site site = seam::Site::current());

// The one exclusive create under every file the suite makes: O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC with the
// access flags given (O_RDWR, O_WRONLY), and the mode set on the descriptor whatever the umask and whatever
// access list the folder's default list hands on (none is kept: files::DropAccessList; a share that keeps
// modes of its own may refuse that: no matter). The descriptor, or -1 with errno set. For a file kept
// open rather than written and committed (a lock file, a database SQLite opens next); anything written
// goes through CreatedFile.
int CreateExclusive(int folder, const std::string& name, int accessFlags, mode_t mode);

// Opens a plain file that several processes keep open together (a lock file beside a database), made with
// `mode` (through CreateExclusive) when it is missing. Never through a link at its name, never blocking on
// what holds it, never anything but a regular file: a link (dangling or not), a FIFO, a folder or a device
// at the name is refused with 58 and the text "… is not a plain file", and is left as it was. Opened for
// reading and writing where this user may, else for reading only (`writable` says which). The descriptor
// (blocking as a plain file's does), or -1 with errno set where the file can be neither opened nor made (a
// read-only folder without it).
int OpenShared(const Folder& folder, std::string_view name, mode_t mode, bool& writable,
               seam::Site site = seam::Site::current());

// Renames a name in one folder to a name in another without replacing what may stand there: renameat2
// with RENAME_NOREPLACE, or where the file system has none, a hard link at the new name and the old name
// removed (a folder, which takes no hard link, is then not renamed). 0 or the errno (EEXIST when the new
// name is taken).
int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Puts a finished file under a new name in a folder opened once: `name` in `from`, a folder only this
// program writes in (one of this user's alone, or a work folder of its own), becomes `to` in `folder`,
// without replacing anything there. The file is synced, renamed into place (RenameNoReplace), and
// `folder` synced; where the two folders lie on different file systems, it is written afresh under `to`
// through CreatedFile (NewWhole) instead, and the file in `from` is left for its folder's owner. False
// when `to` is taken (by anything, a link included): nothing was put there. Other failures throw as
// CreatedFile does, leaving `to` free (a failed sync of `folder` after the rename puts the file back under
// `name` in `from`). A `to` that is one of the store's own files is refused (75) unless `storeFile` (the
// store's own maker puts it there), as CreatedFile refuses it; unless `storeFile`, the file is the store's
// users' alone before it is renamed (files::KeepToStoreUsers), as an output CreatedFile makes.
bool PlaceNew(const Folder& from, const std::string& name, const Folder& folder, const std::string& to,
              bool storeFile = false, seam::Site site = seam::Site::current());

// Syncs a file, or the folder of a path, to the disk; throws as CreatedFile does. A file system that
// cannot sync a folder (EINVAL) is let be.
void SyncDescriptor(int fd, const std::string& pathForMessages, seam::Site site = seam::Site::current());
void SyncFolderOf(const std::string& path, seam::Site site = seam::Site::current());
// Syncs a finished regular file another layer wrote by its name (a database SQLite made), opened as
// OpenForReading opens it.
void SyncFile(const std::string& path, seam::Site site = seam::Site::current());

// The layer's error for a failed system call, with a text that names the file and the system's reason.
[[noreturn]] void ThrowWithReason(int error, const std::string& path);

// For tests: the steps of a creation, in order, and a function run before each, given the step and the
// name in the folder it acts on. It returns 0 to let the step run, or an errno the step then fails with
// (a full disk at Write, a failed rename ...). Empty to remove.
enum class CreateStep { Open, Write, SyncFile, Close, Rename, SyncFolder };
using CreateStepHook = std::function<int(CreateStep, const std::string& name)>;
void SetCreateStepHook(CreateStepHook hook);

}  // namespace files
