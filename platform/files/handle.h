// One open of a file with an access and a sharing request, as the system opened its shared files.
//
// Sharing is kept with open-file-description locks (F_OFD_SETLK) on marker bytes far past any data:
// each open holds a shared lock on one byte for each access it has (read, write) and one for each
// access it denies (read, write). A new open is refused with error 70 when its access meets a denial
// someone holds, or when a denial it asks for meets an access someone holds. The test and the taking
// of the locks run under a short gate lock, so two opens can never both pass. Locks of one description
// do not conflict with each other, but two opens are two descriptions, so the rules hold between two
// opens of one program just as between two programs.
//
// After the locks are taken the path must still name the file that was opened; when a rename has put
// another file in its place meanwhile, the open is let go and made again on the new file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/reading.h"
#include "platform/files/seam.h"

namespace rt {
class RuntimeError;
}

namespace files {

enum class Access { Read, Write, ReadWrite };

// Modes of what the suite makes, whatever the umask (which may have taken bits away that the group
// needs). The stations' users share the data folder through its group: a file is read and written by its
// owner and the group, a folder likewise, and nobody else has any access. A file handed to another
// program run by the same user (a card request) is its owner's alone.
inline constexpr mode_t kFileMode = 0660;
inline constexpr mode_t kFolderMode = 0770;
inline constexpr mode_t kOwnerOnlyMode = 0600;

// Sharing requests: what this open denies to every other open of the file while it lasts.
enum class Share {
    Default,    // no request (the platform's default sharing): denies nothing
    Shared,     // denies nothing
    DenyRead,   // "lock read"
    DenyWrite,  // "lock write"
    Exclusive,  // "lock read write"
};

enum class Create {
    MustExist,  // a missing file throws 53
    IfMissing,  // made empty with kFileMode when missing (needs write access)
    New,        // made empty with kFileMode; a name that is taken, also by a link, throws 58 and is not opened
    // Whatever holds the name (a file, or a link, which is never followed) is removed as a name, then the
    // file is made as New but with kOwnerOnlyMode; 58 when the name cannot be freed.
    Afresh,
};

class FileHandle {
public:
    FileHandle() = default;
    // Throws rt::RuntimeError: 52 bad name, 53 file not found, 76 path not found, 70 held by another
    // open, 75 no permission / a folder, 67 too many files, 61 disk full.
    static FileHandle Open(std::string_view path, Access access, Share share, Create create,
                           seam::Site site = seam::Site::current());
    // The same for a path this layer made itself beside a resolved one (a temporary name), taken as it
    // is spelled: it is not looked for in another case.
    static FileHandle OpenResolved(const std::string& resolvedPath, Access access, Share share, Create create,
                                   seam::Site site = seam::Site::current());
    // A handle on a file this layer made and holds (a CreatedFile), through a duplicate of its descriptor:
    // the name is not opened again, and no sharing locks are taken.
    static FileHandle Over(int fd, const std::string& resolvedPath, Access access,
                           seam::Site site = seam::Site::current());
    ~FileHandle();
    FileHandle(FileHandle&& o) noexcept;
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }  // as resolved
    Access access() const { return access_; }
    Share share() const { return share_; }
    // This open made the file it holds (Create::IfMissing at a name that held nothing, New, Afresh).
    bool made() const { return made_; }

    int64_t size() const;
    // Reads up to n bytes at a 0-based offset; fewer at the end of the file.
    size_t readAt(int64_t offset, char* out, size_t n) const;
    // The whole file, when it is no longer than `limit` bytes (files::kFileTooLarge, naming the file and
    // its length, when it is: nothing is read then).
    std::string readAll(int64_t limit = kWholeFileLimit) const;
    // Writes every byte at a 0-based offset (61 when the disk is full).
    void writeAt(int64_t offset, std::string_view bytes);
    void truncate(int64_t length);
    void sync();
    // Gives this file (a replacement about to be renamed over the file `resolvedPath` names) that file's
    // mode and group, less any access for others, as far as this user may; nothing when there is none.
    void takeModeOf(const std::string& resolvedPath);
    // Appends every byte at the end of the file and syncs it, all under the file's append lock, which
    // every append of every open takes: processes appending to one file, on this machine or on others
    // sharing it (where the system's own appending mode can lose lines), never overwrite each other's
    // bytes. Waits while another append runs. Gives the file's length after the append. An append that
    // fails part way (a full disk) is cut back to where it began before its error passes on: the file
    // never keeps part of it, and the next append does not follow a cut line.
    int64_t append(std::string_view bytes);
    void close();
    // For an open that made the file it holds (Create::IfMissing, the lock of a replacement): removes it again
    // while its name still holds it, empty. A replacement that did not take its place so leaves nothing
    // under a name that held nothing. No error.
    void removeIfMadeEmpty() noexcept;

private:
    // `path` as given, to be resolved again when a rename replaced the file meanwhile; empty when
    // `resolved` is to be kept as spelled. `opened`: a description already opened for reading and
    // writing on `resolved`, or -1.
    static FileHandle OpenAt(std::string_view path, std::string resolved, Access access, Share share,
                             Create create, int opened);
    // writeAt without its event (append's own write, told as the append).
    void writeBytes(int64_t offset, std::string_view bytes);

    int fd_ = -1;
    std::string path_;
    Access access_ = Access::Read;
    Share share_ = Share::Default;
    bool made_ = false;  // this open made the file
    seam::Site site_{};  // the call that opened it, for the file layer's events (seam.h)
};

// The file a name holds, opened as FileHandle::Open opens it with Create::MustExist; a handle that is not
// open where the name holds nothing (53). For a writer that holds the file it replaces with its sharing
// request while the replacement is written, and makes nothing at a name that holds nothing meanwhile: an
// empty file standing in for the replacement would be read as the file, and left when the write fails.
FileHandle OpenIfThere(std::string_view path, Access access, Share share, seam::Site site = seam::Site::current());

// For tests: a function run in every open between opening the file and taking its locks, where another
// station's rename can fall. Empty to remove.
void SetBeforeLockHook(std::function<void()> hook);

// For tests: a function run before every write of writeAt, given the file's resolved path (a crash test
// counts the writes and stops the process at one of them). Null to remove; unset, it costs one test.
using WriteHook = void (*)(const std::string& resolvedPath);
void SetWriteHook(WriteHook hook);
// The hook set, for the layer's other writers (CreatedFile), which run it as writeAt does.
WriteHook CurrentWriteHook();

// For tests: the bytes the disk still takes for writeAt's writes, shared by every file; a write past them
// puts what fits and then fails as a full disk's does (61). Below 0: no limit (the default).
void SetWriteRoom(int64_t bytes);

// For tests: a function run before every read of readAt, given the file's resolved path and the 0-based
// offset read from; it may throw rt::RuntimeError as a failing disk does. Null to remove.
using ReadHook = void (*)(const std::string& resolvedPath, int64_t offset);
void SetReadHook(ReadHook hook);

// True when some open of the file (in this program or another) holds it; the file must exist.
bool FileInUse(std::string_view resolvedPath);

// The error for a failed system call on a path, as the platform numbered it. A failure of the disk (61 for
// a full disk or quota, 57 for an I/O error) carries the file and the system's reason, as CreatedFile's
// errors do ("/data/TF1.TVY: No space left on device"), so that a box showing it names the file; the
// other numbers (a name missing, taken, in use or refused) carry the number's own text ("File not found").
[[noreturn]] void ThrowForErrno(int error, const std::string& resolvedPath);
// What an error of this layer says without the file it names first: the reason alone, for a box that names
// the file itself ("<file> was not saved: No space left on device"). The whole text when it does not begin
// with that file.
std::string Reason(const rt::RuntimeError& e, const std::string& resolvedPath);
int ErrorNumberFor(int error, const std::string& resolvedPath);

// Names the platform refused ("*", "?", "<", ">", "|", '"', ":" in a name) throw 52.
void CheckFileName(std::string_view path);

}  // namespace files
