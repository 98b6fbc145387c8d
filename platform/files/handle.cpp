#include "platform/files/handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/create.h"
#include "platform/files/lookup.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

// Marker bytes, far past any data a file of ours can hold.
constexpr off_t kLockBase = off_t(1) << 62;
constexpr off_t kGate = kLockBase;
constexpr off_t kHasRead = kLockBase + 1;
constexpr off_t kHasWrite = kLockBase + 2;
constexpr off_t kDeniesRead = kLockBase + 3;
constexpr off_t kDeniesWrite = kLockBase + 4;
constexpr off_t kAppending = kLockBase + 5;
static_assert(kHasWrite == kHasRead + 1 && kDeniesRead == kHasRead + 2 && kDeniesWrite == kHasRead + 3,
              "the sharing bytes are tested and taken as runs");

bool HasRead(Access a) { return a != Access::Write; }
bool HasWrite(Access a) { return a != Access::Read; }
bool DeniesRead(Share s) { return s == Share::DenyRead || s == Share::Exclusive; }
bool DeniesWrite(Share s) { return s == Share::DenyWrite || s == Share::Exclusive; }

struct flock Range(short type, off_t start, off_t length = 1) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fl;
}

// A file system that keeps no byte-range locks cannot give the sharing the suite relies on: that is an
// access error, not a file in use (which the callers would retry for ever).
[[noreturn]] void NoLocks(int fd) {
    ::close(fd);
    throw rt::RuntimeError(rt::err::kPathFileAccess);
}

// True when another open description holds a lock on a byte of the run.
bool Held(int fd, off_t first, off_t length = 1) {
    struct flock fl = Range(F_WRLCK, first, length);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) NoLocks(fd);
    return fl.l_type != F_UNLCK;
}

// Takes a shared lock on a run of bytes; false when another open holds one of them against us.
bool TakeShared(int fd, off_t first, off_t length = 1) {
    struct flock fl = Range(F_RDLCK, first, length);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    NoLocks(fd);
}

void LockGate(int fd) {
    struct flock fl = Range(F_WRLCK, kGate);
    while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) NoLocks(fd);
    }
}

void UnlockGate(int fd) {
    struct flock fl = Range(F_UNLCK, kGate);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

std::function<void()>& BeforeLockHook() {
    static std::function<void()> hook;
    return hook;
}

WriteHook g_writeHook = nullptr;
ReadHook g_readHook = nullptr;
std::atomic<int64_t> g_writeRoom{-1};  // for tests: bytes the disk still takes (below 0: no limit)

bool ParentExists(const std::string& path) {
    size_t cut = path.find_last_of('/');
    std::string parent = cut == std::string::npos || cut == 0 ? std::string("/") : path.substr(0, cut);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int ErrorNumberFor(int error, const std::string& path) {
    switch (error) {
        case ENOENT: return ParentExists(path) ? rt::err::kFileNotFound : rt::err::kPathNotFound;
        case ENOTDIR: return rt::err::kPathNotFound;
        case ENAMETOOLONG:
        case EINVAL: return rt::err::kBadFileNameOrNumber;
        case EMFILE:
        case ENFILE: return rt::err::kTooManyFiles;
        case ENOSPC:
        case EDQUOT: return rt::err::kDiskFull;
        case EIO: return 57;
        case EEXIST: return rt::err::kFileAlreadyExists;
        case EAGAIN:
        case EBUSY:
        case ETXTBSY: return rt::err::kPermissionDenied;
        default: return rt::err::kPathFileAccess;  // EACCES, EPERM, EROFS, EISDIR ...
    }
}

void ThrowForErrno(int error, const std::string& path) {
    const int number = ErrorNumberFor(error, path);
    // A disk that fails the file (full, or failing) is told with the file and the system's reason; what is
    // wrong with a name (missing, taken, in use, no access) keeps the number's own words.
    if (number == rt::err::kDiskFull || number == 57)
        throw rt::RuntimeError(number, path + ": " + std::strerror(error));
    throw rt::RuntimeError(number);
}

std::string Reason(const rt::RuntimeError& e, const std::string& path) {
    const std::string& text = e.description();
    if (!path.empty() && text.size() > path.size() + 2 && text.compare(0, path.size(), path) == 0 &&
        text.compare(path.size(), 2, ": ") == 0)
        return text.substr(path.size() + 2);
    return text;
}

void CheckFileName(std::string_view path) {
    if (path.empty()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    // A drive letter is the resolver's to refuse (76); past it no colon or wildcard may stand.
    size_t from = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (size_t i = from; i < path.size(); ++i) {
        char c = path[i];
        if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"' || c == ':' || c == '\0')
            throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    }
}

namespace {

// Takes the locks of one open. With a writable description the test and the taking run under the
// gate, so exactly one of two conflicting opens passes. A description that cannot be written (a
// read-only file) cannot hold the gate: it takes its locks first and then tests, so two conflicting
// opens that meet at the same moment may both fail (and retry), but never both pass.
bool TakeLocks(int fd, bool writable, Access access, Share share) {
    // The marker bytes, kHasRead to kDeniesWrite, in order: those whose holders this open meets, and
    // those it holds itself.
    const bool meets[4] = {DeniesRead(share), DeniesWrite(share), HasRead(access), HasWrite(access)};
    const bool holds[4] = {HasRead(access), HasWrite(access), DeniesRead(share), DeniesWrite(share)};
    auto conflict = [&] {
        // One test over the run from the first byte met to the last answers "none held", the common
        // case; only a lock found in it (maybe on a byte between that this open does not meet) is
        // looked at byte by byte.
        int first = 0, last = 3;
        while (first < 4 && !meets[first]) ++first;
        while (last >= first && !meets[last]) --last;
        if (first > last || !Held(fd, kHasRead + first, last - first + 1)) return false;
        for (int i = first; i <= last; ++i)
            if (meets[i] && Held(fd, kHasRead + i)) return true;
        return false;
    };
    auto take = [&] {
        // Neighbouring bytes are taken as one run (a description's locks all go at its close).
        for (int i = 0; i < 4;) {
            if (!holds[i]) {
                ++i;
                continue;
            }
            int end = i;
            while (end + 1 < 4 && holds[end + 1]) ++end;
            if (!TakeShared(fd, kHasRead + i, end - i + 1)) return false;
            i = end + 1;
        }
        return true;
    };
    if (writable) {
        LockGate(fd);
        bool ok = !conflict() && take();
        UnlockGate(fd);
        return ok;
    }
    return take() && !conflict();
}

}  // namespace

namespace {

// A link (or, on some systems, another kind of name) where an existing file was to be opened.
[[noreturn]] void RefuseLinkAtName(const std::string& path) {
    throw rt::RuntimeError(rt::err::kPathFileAccess,
                           path + " is not a plain file (a link or another kind of name holds it); it is not opened.");
}

// Frees a name for a new file: whatever holds it (a file, or a link, which is never followed) is removed
// as a name, and so is any other spelling of it the resolver would find. Gives the path to make; 58 when
// the name cannot be freed (a folder holds it, or this user may not remove it).
std::string FreeName(std::string_view given, std::string resolved) {
    for (int round = 0; round < 16; ++round) {
        if (::unlink(resolved.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            throw rt::RuntimeError(rt::err::kFileAlreadyExists);
        if (given.empty()) return resolved;
        Lookup met;
        std::string again = ResolvePath(given, &met);
        if (met.what == Lookup::Missing) return again;
        resolved = std::move(again);
    }
    throw rt::RuntimeError(rt::err::kFileAlreadyExists);
}

// Opens a description for reading and writing as `create` asks; -1 with errno set when it cannot. A file
// this open makes gets its mode exactly, whatever the umask.
// An existing file is opened never through a link at its name (another user's link in a shared folder would
// send the writes into a file of his choosing), never waiting on what holds the name (a FIFO, a device that
// waits for a line), and never as a terminal; the type is checked on the description (OpenAndLock), and the
// waiting put back for a plain file.
constexpr int kExisting = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

int OpenForWriting(const std::string& path, Create create, bool& made) {
    auto make = [&](mode_t mode) {
        const int fd = CreateExclusive(AT_FDCWD, path, O_RDWR, mode);
        made = fd >= 0;
        return fd;
    };
    made = false;
    switch (create) {
        case Create::MustExist: return ::open(path.c_str(), O_RDWR | kExisting);
        case Create::New: return make(kFileMode);
        case Create::Afresh: return make(kOwnerOnlyMode);
        case Create::IfMissing: break;
    }
    for (int round = 0; round < 16; ++round) {
        int fd = ::open(path.c_str(), O_RDWR | kExisting);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = make(kFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
        // Made by another open meanwhile (opened as it is, next round), or a link to a missing file, which
        // is never followed to make the file where the link points.
    }
    errno = EEXIST;
    return -1;
}

// Opens the file `resolved` names and takes its locks; gives the description. `path` as given, to be
// resolved again when a rename replaced the file meanwhile; empty when `resolved` is to be kept as
// spelled. `opened`: a description already opened for reading and writing on `resolved`, or -1.
int OpenAndLock(std::string_view path, std::string& resolved, Access access, Share share, Create create,
                int opened, bool& made) {
    if (resolved.empty() || resolved.back() == '/') {
        if (opened >= 0) ::close(opened);
        throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    }

    // The description is opened for reading and writing where the file allows it (locks need it);
    // the access asked for is what the handle lets through and what the lock bytes announce.
    const bool fresh = create == Create::New || create == Create::Afresh;
    if (create == Create::Afresh) resolved = FreeName(path, resolved);
    const int asked = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;

    // A rename may replace the file between the open and the locks; then the open is made again.
    for (int attempt = 0;; ++attempt) {
        // The rename may have changed the spelling too (a path this layer made itself keeps its own).
        if (attempt > 0 && !path.empty()) resolved = ResolvePath(path);
        bool writable = true;
        made = false;
        int fd = attempt == 0 && opened >= 0 ? opened : OpenForWriting(resolved, create, made);
        if (fd < 0 && !fresh && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY) &&
            asked == O_RDONLY) {
            writable = false;
            // Never a wait for a writer: a FIFO is refused below.
            fd = ::open(resolved.c_str(), O_RDONLY | kExisting);
        }
        if (fd < 0 && errno == ELOOP) RefuseLinkAtName(resolved);
        if (fd < 0) ThrowForErrno(errno, resolved);

        if (BeforeLockHook()) BeforeLockHook()();

        // What the description is does not change: one look serves the folder test and the check below.
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            ThrowForErrno(error, resolved);
        }
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw rt::RuntimeError(rt::err::kPathFileAccess);
        }
        if (!S_ISREG(st.st_mode)) {
            // A FIFO, a socket or a device (a name that leads to /dev/zero reads for ever): never a file.
            ::close(fd);
            throw rt::RuntimeError(rt::err::kPathFileAccess,
                                   resolved + " is not a plain file (a FIFO, a device or a socket): only a plain "
                                              "file is opened.");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!TakeLocks(fd, writable, access, share)) {
            ::close(fd);
            throw rt::RuntimeError(rt::err::kPermissionDenied);
        }

        // The path must still name the file we hold.
        struct stat now;
        bool same = ::stat(resolved.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
        if (same || !S_ISREG(st.st_mode)) return fd;
        ::close(fd);
        // A file made here that another put something in the place of: the name is taken.
        if (fresh) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
        if (attempt >= 1000) throw rt::RuntimeError(rt::err::kPermissionDenied);
    }
}

}  // namespace

FileHandle FileHandle::Open(std::string_view path, Access access, Share share, Create create, seam::Site site) {
    const seam::ScopedSite scope(site);
    CheckFileName(path);
    // A name spelled as it is on disk needs no look-up before its open: the open is the look-up. Only
    // when it does not open as spelled is the path resolved (and then opened as it always was). A file to
    // be made is never opened as it is. A test that watches the layer's events is asked about the open
    // first (OpenAt), with the path resolved.
    const bool fresh = create == Create::New || create == Create::Afresh;
    if (std::string spelled = fresh || seam::Watching() ? std::string() : SpelledPath(path); !spelled.empty()) {
        if (const int fd = ::open(spelled.c_str(), O_RDWR | kExisting); fd >= 0)
            return OpenAt(path, std::move(spelled), access, share, create, fd);
    }
    return OpenAt(path, ResolvePath(path), access, share, create, -1);
}

FileHandle FileHandle::OpenResolved(const std::string& resolvedPath, Access access, Share share, Create create,
                                    seam::Site site) {
    const seam::ScopedSite scope(site);
    CheckFileName(resolvedPath);
    return OpenAt({}, resolvedPath, access, share, create, -1);
}

FileHandle FileHandle::Over(int fd, const std::string& resolvedPath, Access access, seam::Site site) {
    FileHandle h;
    h.site_ = seam::SiteOr(site);
    h.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (h.fd_ < 0) ThrowForErrno(errno, resolvedPath);
    h.path_ = resolvedPath;
    h.access_ = access;
    h.share_ = Share::Exclusive;
    return h;
}

FileHandle FileHandle::OpenAt(std::string_view path, std::string resolved, Access access, Share share,
                              Create create, int opened) {
    FileHandle h;
    h.site_ = seam::detail::CurrentSite();
    // Before the open: a test may fail it, or put something else at the name (seam.h).
    if (seam::Watching()) {
        // An open that reads a file that is there is an open for reading; one that makes or only writes
        // it, a creation.
        struct stat there;
        const bool reads = access == Access::Read ||
                           (access == Access::ReadWrite && ::lstat(resolved.c_str(), &there) == 0);
        const seam::Event event = reads ? seam::Event::Open : seam::Event::Create;
        if (const int error = seam::At(event, resolved); error != 0) {
            if (opened >= 0) ::close(opened);
            ThrowForErrno(error, resolved);
        }
    }
    h.fd_ = OpenAndLock(path, resolved, access, share, create, opened, h.made_);
    h.path_ = std::move(resolved);
    h.access_ = access;
    h.share_ = share;
    return h;
}

FileHandle OpenIfThere(std::string_view path, Access access, Share share, seam::Site site) {
    // A name that holds nothing in a folder that is there is told by the look-up itself, as it is met: no
    // error is raised to be caught (a station's file that is mostly missing is looked for at every sale).
    // A test that watches the layer's events sees the open as Open makes it.
    if (!seam::Watching()) {
        const seam::ScopedSite scope(site);
        CheckFileName(path);
        const std::string spelled = SpelledPath(path);
        struct stat there;
        if (spelled.empty() || ::lstat(spelled.c_str(), &there) != 0) {
            Lookup met;
            const std::string resolved = ResolvePath(path, &met);
            if (met.what == Lookup::Missing && !resolved.empty() && resolved.back() != '/' && ParentExists(resolved))
                return FileHandle();
        }
    }
    try {
        return FileHandle::Open(path, access, share, Create::MustExist, site);
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kFileNotFound) throw;
        return FileHandle();
    }
}

FileHandle::~FileHandle() { close(); }

FileHandle::FileHandle(FileHandle&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)), access_(o.access_), share_(o.share_),
      made_(std::exchange(o.made_, false)), site_(o.site_) {}

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = std::exchange(o.fd_, -1);
        path_ = std::move(o.path_);
        access_ = o.access_;
        share_ = o.share_;
        made_ = std::exchange(o.made_, false);
        site_ = o.site_;
    }
    return *this;
}

void FileHandle::removeIfMadeEmpty() noexcept {
    if (fd_ < 0 || !made_) return;
    struct stat own, named;
    if (::fstat(fd_, &own) != 0 || own.st_size != 0) return;
    if (::lstat(path_.c_str(), &named) != 0 || named.st_dev != own.st_dev || named.st_ino != own.st_ino) return;
    ::unlink(path_.c_str());
}

void FileHandle::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases every lock of this description
        fd_ = -1;
    }
}

int64_t FileHandle::size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowForErrno(errno, path_);
    return st.st_size;
}

size_t FileHandle::readAt(int64_t offset, char* out, size_t n) const {
    if (fd_ < 0) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (!HasRead(access_)) throw rt::RuntimeError(rt::err::kBadFileMode);
    if (g_readHook) g_readHook(path_, offset);
    if (const int error = seam::AtSite(seam::Event::Read, path_, offset, site_); error != 0)
        ThrowForErrno(error, path_);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, out + done, n - done, offset + static_cast<int64_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) throw rt::RuntimeError(rt::err::kBadFileMode);
            ThrowForErrno(errno, path_);
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

std::string FileHandle::readAll(int64_t limit) const {
    const int64_t length = size();
    if (length > limit) FileTooLarge(path_, length, limit);
    std::string out(static_cast<size_t>(length), '\0');
    out.resize(readAt(0, out.data(), out.size()));
    return out;
}

void FileHandle::writeAt(int64_t offset, std::string_view bytes) {
    if (fd_ < 0) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (!HasWrite(access_)) throw rt::RuntimeError(rt::err::kBadFileMode);
    if (const int error = seam::AtSite(seam::Event::Write, path_, offset, site_); error != 0)
        ThrowForErrno(error, path_);
    writeBytes(offset, bytes);
}

void FileHandle::writeBytes(int64_t offset, std::string_view bytes) {
    if (g_writeHook) g_writeHook(path_);
    size_t done = 0;
    while (done < bytes.size()) {
        size_t want = bytes.size() - done;
        const int64_t room = g_writeRoom.load();
        if (room >= 0 && static_cast<int64_t>(want) > room) want = static_cast<size_t>(room);
        if (want == 0) ThrowForErrno(ENOSPC, path_);
        ssize_t r = ::pwrite(fd_, bytes.data() + done, want, offset + static_cast<int64_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) throw rt::RuntimeError(rt::err::kBadFileMode);
            ThrowForErrno(errno, path_);
        }
        if (room >= 0) g_writeRoom -= r;
        done += static_cast<size_t>(r);
    }
}

int64_t FileHandle::append(std::string_view bytes) {
    if (fd_ < 0) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (!HasWrite(access_)) throw rt::RuntimeError(rt::err::kBadFileMode);
    struct flock fl = Range(F_WRLCK, kAppending);
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) throw rt::RuntimeError(rt::err::kPathFileAccess);
    }
    // Taking the lock makes a network client read the file's length afresh; the end is found after it.
    struct Release {
        int fd;
        ~Release() {
            struct flock un = Range(F_UNLCK, kAppending);
            ::fcntl(fd, F_OFD_SETLK, &un);
        }
    } release{fd_};
    const int64_t end = size();
    try {
        if (const int error = seam::AtSite(seam::Event::Append, path_, end, site_); error != 0)
            ThrowForErrno(error, path_);
        writeBytes(end, bytes);
        sync();
    } catch (...) {
        // Whatever part of the bytes reached the file goes again: the file ends where it ended.
        if (::ftruncate(fd_, end) == 0) (void)::fsync(fd_);
        throw;
    }
    return end + static_cast<int64_t>(bytes.size());
}

void FileHandle::truncate(int64_t length) {
    if (::ftruncate(fd_, length) != 0) ThrowForErrno(errno, path_);
}

void FileHandle::takeModeOf(const std::string& resolvedPath) {
    struct stat theirs, own;
    if (fd_ < 0 || ::stat(resolvedPath.c_str(), &theirs) != 0 || ::fstat(fd_, &own) != 0) return;
    if (own.st_gid != theirs.st_gid) (void)::fchown(fd_, static_cast<uid_t>(-1), theirs.st_gid);
    ::fchmod(fd_, theirs.st_mode & 0770);
}

void FileHandle::sync() {
    if (const int error = seam::AtSite(seam::Event::Sync, path_, -1, site_); error != 0) ThrowForErrno(error, path_);
    if (::fsync(fd_) != 0 && errno != EINVAL) ThrowForErrno(errno, path_);
}

void SetWriteHook(WriteHook hook) { g_writeHook = hook; }
void SetWriteRoom(int64_t bytes) { g_writeRoom = bytes; }
WriteHook CurrentWriteHook() { return g_writeHook; }
void SetReadHook(ReadHook hook) { g_readHook = hook; }

void SetBeforeLockHook(std::function<void()> hook) { BeforeLockHook() = std::move(hook); }

bool FileInUse(std::string_view resolvedPath) {
    // Only a regular file can be in use, and the look never waits: a FIFO opened to be looked at would hold
    // the program until someone writes to it; a link is a name of its own.
    int fd = ::open(std::string(resolvedPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool held = Held(fd, kHasRead, kDeniesWrite - kHasRead + 1);
    ::close(fd);
    return held;
}

}  // namespace files
