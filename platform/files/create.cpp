#include "platform/files/create.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>

#include "platform/files/access.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

constexpr mode_t kRunBits = S_IXUSR | S_IXGRP | S_IXOTH;

CreateStepHook& StepHook() {
    static CreateStepHook hook;
    return hook;
}

seam::Event EventOf(CreateStep step) {
    switch (step) {
        case CreateStep::Open: return seam::Event::Create;
        case CreateStep::Write: return seam::Event::Write;
        case CreateStep::SyncFile:
        case CreateStep::SyncFolder: return seam::Event::Sync;
        case CreateStep::Close: return seam::Event::Close;
        case CreateStep::Rename: return seam::Event::Rename;
    }
    return seam::Event::Write;
}

// 0 to run the step, or the errno a test gives it: the step hook's, else the file layer's watcher's
// (seam.h), asked with the step's path in full and the site in effect.
int Injected(CreateStep step, const std::string& name, const std::string& path, int64_t offset = -1) {
    if (StepHook())
        if (const int error = StepHook()(step, name)) return error;
    return seam::At(EventOf(step), path, offset);
}

std::string Digits() {
    static std::mutex m;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> g(m);
    char digits[48];
    std::snprintf(digits, sizeof digits, "%d-%012llu", int(::getpid()),
                  static_cast<unsigned long long>(random() % 1000000000000ull));
    return digits;
}

[[noreturn]] void NotAPlainFile(const std::string& path) {
    throw rt::RuntimeError(rt::err::kFileAlreadyExists,
                           path + " is not a plain file (a link or another kind of name holds it); nothing was written "
                                  "there.");
}

bool SameFile(const struct stat& a, dev_t dev, ino_t ino) { return a.st_dev == dev && a.st_ino == ino; }

}  // namespace

void SetCreateStepHook(CreateStepHook hook) { StepHook() = std::move(hook); }

void ThrowWithReason(int error, const std::string& path) {
    throw rt::RuntimeError(ErrorNumberFor(error, path), path + ": " + std::strerror(error));
}

// ---------------------------------------------------------------------------------------------- Folder

Folder Folder::Open(const std::string& path) {
    Folder f;
    f.fd_ = ::open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.fd_ < 0) {
        const int error = errno;
        if (error == ENOTDIR) throw rt::RuntimeError(rt::err::kPathFileAccess, path + " is not a folder.");
        if (error == ENOENT) throw rt::RuntimeError(rt::err::kPathNotFound, path + ": " + std::strerror(error));
        ThrowWithReason(error, path);
    }
    f.path_ = path;
    while (f.path_.size() > 1 && f.path_.back() == '/') f.path_.pop_back();
    return f;
}

Folder Folder::OfFile(const std::string& filePath) {
    const size_t cut = filePath.find_last_of('/');
    return Open(cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : filePath.substr(0, cut));
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& o) noexcept : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)) {}

Folder& Folder::operator=(Folder&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        path_ = std::move(o.path_);
    }
    return *this;
}

Folder Folder::again() const {
    Folder f;
    f.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (f.fd_ < 0) ThrowWithReason(errno, path_);
    f.path_ = path_;
    return f;
}

std::string Folder::pathOf(std::string_view name) const {
    return (path_ == "/" ? std::string("/") : path_ + "/") + std::string(name);
}

bool Folder::othersMayWrite() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return true;
    return !OthersWriteReason(fd_, st).empty();
}

bool Folder::othersMayRename() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return true;
    return !(st.st_mode & S_ISVTX) && !OthersWriteReason(fd_, st).empty();
}

void Folder::sync(seam::Site site) const {
    const seam::ScopedSite scope(site);
    int error = Injected(CreateStep::SyncFolder, path_, path_);
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (error != 0 && error != EINVAL) ThrowWithReason(error, path_);
}

void SyncDescriptor(int fd, const std::string& path, seam::Site site) {
    const seam::ScopedSite scope(site);
    if (const int error = seam::At(seam::Event::Sync, path); error != 0) ThrowWithReason(error, path);
    if (::fsync(fd) != 0 && errno != EINVAL) ThrowWithReason(errno, path);
}

void SyncFolderOf(const std::string& path, seam::Site site) { Folder::OfFile(path).sync(site); }

int CreateExclusive(int folder, const std::string& name, int accessFlags, mode_t mode) {
    const int fd = ::openat(folder, name.c_str(), accessFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    // Its mode alone, whatever access list the folder hands on (a lock file beside a database in a folder
    // that gives another user an entry would be his to write).
    DropAccessList(fd);
    if (::fchmod(fd, mode) != 0 && errno != EPERM && errno != ENOTSUP && errno != EROFS) {
        const int error = errno;
        ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int OpenShared(const Folder& folder, std::string_view name, mode_t mode, bool& writable, seam::Site site) {
    const std::string n(name);
    const seam::ScopedSite scope(site);
    if (const int error = seam::At(seam::Event::Create, folder.pathOf(n)); error != 0) {
        errno = error;
        return -1;
    }
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    for (int attempt = 0; attempt < 100; ++attempt) {
        writable = true;
        int fd = ::openat(folder.fd(), n.c_str(), O_RDWR | kOpen);
        if (fd < 0 && errno == ENOENT) {
            fd = CreateExclusive(folder.fd(), n, O_RDWR, mode);
            if (fd < 0 && errno == EEXIST) continue;  // made meanwhile (or a link put there): look again
        }
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            writable = false;
            fd = ::openat(folder.fd(), n.c_str(), O_RDONLY | kOpen);
        }
        if (fd < 0) {
            const int error = errno;
            if (error == ELOOP || error == EISDIR || error == ENXIO) NotAPlainFile(folder.pathOf(n));
            errno = error;
            return -1;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            NotAPlainFile(folder.pathOf(n));
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: the link fails where the new name is taken.
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        ::unlinkat(fromFolder, from.c_str(), 0);
        return 0;
    }
    return errno;
}

// ----------------------------------------------------------------------------------------- CreatedFile

CreatedFile CreatedFile::At(const std::string& path, CreateOptions options, seam::Site site) {
    const seam::ScopedSite scope(site);
    Folder folder = Folder::OfFile(path);
    const size_t cut = path.find_last_of('/');
    return In(folder, cut == std::string::npos ? path : path.substr(cut + 1), options, site);
}

CreatedFile CreatedFile::In(const Folder& folder, std::string_view name, CreateOptions options, seam::Site site) {
    const seam::ScopedSite scope(site);
    CreatedFile f;
    f.site_ = seam::SiteOr(site);
    f.folder_ = folder.again();
    f.name_ = std::string(name);
    f.path_ = folder.pathOf(name);
    f.way_ = options.way;
    f.storeFile_ = options.storeFile;
    f.holdingEmpty_ = options.holdingEmpty;
    if (f.name_.empty() || f.name_.find('/') != std::string::npos || options.temporaryName.find('/') != std::string::npos)
        throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, f.path_ + " is not a file name.");
    // An output never takes a name of the store's own files, there yet or not.
    if (!options.storeFile) RefuseStoreFile(f.folder_, f.name_);

    // What holds the name now: only a plain file may be replaced.
    struct stat old;
    const bool held = ::fstatat(f.folder_.fd(), f.name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (held && !S_ISREG(old.st_mode)) NotAPlainFile(f.path_);
    if (held && options.way != Way::ReplaceWhole) ThrowWithReason(EEXIST, f.path_);

    for (int attempt = 0;; ++attempt) {
        const bool ownName = options.way == Way::New || !options.temporaryName.empty();
        f.made_ = options.way == Way::New ? f.name_ : ownName ? options.temporaryName : f.name_ + "." + Digits() + ".tmp~";
        int error = Injected(CreateStep::Open, f.made_, f.folder_.pathOf(f.made_));
        if (error == 0) {
            f.fd_ = CreateExclusive(f.folder_.fd(), f.made_, O_RDWR, options.mode & ~kRunBits);
            if (f.fd_ < 0) error = errno;
        }
        if (error == 0) break;
        if (error == EEXIST && !ownName && attempt < 100) continue;
        f.made_.clear();
        if (error == EEXIST) {
            struct stat now;
            if (::fstatat(f.folder_.fd(), f.name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
                NotAPlainFile(f.path_);
        }
        ThrowWithReason(error, f.path_);
    }
    struct stat own;
    if (::fstat(f.fd_, &own) != 0) {
        const int error = errno;
        f.removeMade();
        ThrowWithReason(error, f.path_);
    }
    f.dev_ = own.st_dev;
    f.ino_ = own.st_ino;
    // Nothing the suite writes is a program: no run bits, whatever was asked or the replaced file had (a
    // page or a report saved over a program is no program that runs what a clerk typed).
    mode_t mode = options.mode & ~kRunBits;
    if (options.keepReplacedMode && held) {
        mode = old.st_mode & 0770 & ~kRunBits;
        // An output keeps the group of the file it replaces only where that is the store's: any other group
        // (one another user gave the file he put at the name, one a set-group-ID folder handed on) would
        // keep the store's data open to its users.
        if (own.st_gid != old.st_gid && (options.storeFile || old.st_gid == StoreGroup()))
            (void)::fchown(f.fd_, static_cast<uid_t>(-1), old.st_gid);
        // A share that keeps modes of its own refuses the change: no matter.
        (void)::fchmod(f.fd_, mode);
    }
    // An output is the store's users' alone, whatever the folder it is made in hands on.
    if (!options.storeFile) KeepToStoreUsers(f.fd_, mode);
    return f;
}

CreatedFile::~CreatedFile() { abandon(); }

CreatedFile::CreatedFile(CreatedFile&& o) noexcept
    : folder_(std::move(o.folder_)),
      name_(std::move(o.name_)),
      made_(std::exchange(o.made_, std::string())),
      path_(std::move(o.path_)),
      way_(o.way_),
      fd_(std::exchange(o.fd_, -1)),
      dev_(o.dev_),
      ino_(o.ino_),
      end_(o.end_),
      failed_(o.failed_),
      failedText_(std::move(o.failedText_)),
      storeFile_(o.storeFile_),
      holdingEmpty_(std::move(o.holdingEmpty_)),
      site_(o.site_) {}

CreatedFile& CreatedFile::operator=(CreatedFile&& o) noexcept {
    if (this != &o) {
        abandon();
        folder_ = std::move(o.folder_);
        name_ = std::move(o.name_);
        made_ = std::exchange(o.made_, std::string());
        path_ = std::move(o.path_);
        way_ = o.way_;
        fd_ = std::exchange(o.fd_, -1);
        dev_ = o.dev_;
        ino_ = o.ino_;
        end_ = o.end_;
        failed_ = o.failed_;
        failedText_ = std::move(o.failedText_);
        storeFile_ = o.storeFile_;
        holdingEmpty_ = std::move(o.holdingEmpty_);
        site_ = o.site_;
    }
    return *this;
}

void CreatedFile::removeMade() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (made_.empty() || folder_.fd() < 0) return;
    // Only while the name still holds this very file: another's file that took its place stays.
    struct stat st;
    if (::fstatat(folder_.fd(), made_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, dev_, ino_))
        ::unlinkat(folder_.fd(), made_.c_str(), 0);
    made_.clear();
}

void CreatedFile::abandon() { removeMade(); }

void CreatedFile::failStep(int error, std::string_view step) {
    removeMade();
    if (error == EEXIST) ThrowWithReason(EEXIST, path_);
    throw rt::RuntimeError(ErrorNumberFor(error, path_),
                           path_ + ": " + std::strerror(error) + (step.empty() ? "" : " (" + std::string(step) + ")"));
}

void CreatedFile::fail(int error, std::string_view what) {
    if (failed_ != 0) return;
    failed_ = error ? error : EIO;
    failedText_ = std::string(what);
}

void CreatedFile::write(std::string_view bytes) { writeAt(end_, bytes); }

void CreatedFile::writeAt(int64_t offset, std::string_view bytes) {
    if (fd_ < 0) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, path_ + " is not open for writing.");
    const seam::ScopedSite scope(site_);
    if (const WriteHook hook = CurrentWriteHook()) hook(folder_.pathOf(made_));
    size_t done = 0;
    while (done < bytes.size()) {
        int error = Injected(CreateStep::Write, made_, folder_.pathOf(made_), offset + static_cast<int64_t>(done));
        if (error == 0) {
            const ssize_t r =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
            if (r >= 0) {
                done += static_cast<size_t>(r);
                continue;
            }
            error = errno;
            if (error == EINTR) continue;
        }
        fail(error, "write");
        ThrowWithReason(error, path_);
    }
    if (offset + static_cast<int64_t>(bytes.size()) > end_) end_ = offset + static_cast<int64_t>(bytes.size());
}

void CreatedFile::finish() {
    if (fd_ < 0 && !made_.empty() && failed_ == 0) return;  // synced and closed already (commitAs tried a name)
    if (fd_ < 0) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, path_ + " is not open for writing.");
    if (failed_ != 0) failStep(failed_, failedText_);
    const seam::ScopedSite scope(site_);
    const std::string made = folder_.pathOf(made_);
    if (int error = Injected(CreateStep::SyncFile, made_, made);
        error != 0 || (::fsync(fd_) != 0 && (error = errno) != EINVAL))
        failStep(error, "sync");
    int error = Injected(CreateStep::Close, made_, made);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) failStep(error, "close");
}

void CreatedFile::checkTemporary() {
    // The temporary name must still hold this very file: another user may have renamed it aside and put
    // something of his own in its place.
    struct stat st;
    if (::fstatat(folder_.fd(), made_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, dev_, ino_)) {
        removeMade();
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               path_ + " was not written: its temporary file was moved or replaced while it was "
                                       "written.");
    }
}

void CreatedFile::checkPlaced() {
    // What the rename put under the name is this very file, or a plain file another writer of the same
    // name put there since (a station replacing the numbers file right after this one): never a link or
    // anything else, which another user put in the temporary name's place between the look at it and the
    // rename. That is taken away again (where the folder lets this user), and the file is not written.
    struct stat st;
    if (::fstatat(folder_.fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) return;
    if (!S_ISDIR(st.st_mode)) ::unlinkat(folder_.fd(), name_.c_str(), 0);
    made_.clear();
    removeMade();
    throw rt::RuntimeError(rt::err::kPathFileAccess,
                           path_ + " was not written: its temporary file was moved or replaced while it was written.");
}

void CreatedFile::syncFolderAfterRename(bool replaced) {
    const seam::ScopedSite scope(site_);
    int error = Injected(CreateStep::SyncFolder, made_, folder_.path());
    if (error == 0 && ::fsync(folder_.fd()) != 0) error = errno;
    if (error != 0 && error != EINVAL) {
        // A name not known to be on the disk: a new file's goes too; a replacement stays, as the file it
        // replaced is gone.
        if (replaced) made_.clear();
        failStep(error, "sync of its folder");
    }
    made_.clear();
}

std::optional<FileKey> KeyOf(const Folder& folder, std::string_view name) {
    struct stat st;
    if (::fstatat(folder.fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileKey{st.st_dev, st.st_ino,
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

bool CreatedFile::commitAs(std::string_view name, const std::optional<FileKey>& replacing) {
    if (way_ == Way::New) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, path_ + " has no temporary name.");
    if (name.empty() || name.find('/') != std::string_view::npos)
        throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, folder_.pathOf(name) + " is not a file name.");
    if (!storeFile_) {
        const std::string why = StoreFileRefusal(folder_, name);
        if (!why.empty()) {
            removeMade();
            throw rt::RuntimeError(rt::err::kPathFileAccess, why);
        }
    }
    finish();
    name_ = std::string(name);
    path_ = folder_.pathOf(name);
    checkTemporary();
    const seam::ScopedSite scope(site_);
    int error = Injected(CreateStep::Rename, made_, path_);
    bool replaced = false;
    if (error == 0 && replacing) {
        if (::renameat2(folder_.fd(), made_.c_str(), folder_.fd(), name_.c_str(), RENAME_EXCHANGE) == 0) {
            // What came out must be the file agreed to, unchanged; anything else goes back where it was.
            if (KeyOf(folder_, made_) == replacing) {
                ::unlinkat(folder_.fd(), made_.c_str(), 0);
                replaced = true;
            } else if (::renameat2(folder_.fd(), made_.c_str(), folder_.fd(), name_.c_str(), RENAME_EXCHANGE) == 0) {
                return false;
            } else {
                // This file stands under the name and the other under the temporary name: say so, remove neither.
                const int back = errno;
                const std::string aside = folder_.pathOf(made_);
                made_.clear();
                throw rt::RuntimeError(ErrorNumberFor(back, path_), path_ + ": " + std::strerror(back) +
                                                                        " (what was there stands under " + aside + ")");
            }
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the exchange: the name is looked at just before it is replaced.
            if (KeyOf(folder_, name_) == replacing) {
                if (::renameat(folder_.fd(), made_.c_str(), folder_.fd(), name_.c_str()) != 0) error = errno;
                replaced = error == 0;
            }
        } else if (errno != ENOENT) {
            error = errno;
        }
    }
    if (error == 0 && !replaced) {
        error = RenameNoReplace(folder_.fd(), made_, folder_.fd(), name_);
        if (error == EEXIST) return false;
    }
    if (error != 0) failStep(error, "rename");
    made_ = name_;
    checkPlaced();
    syncFolderAfterRename(replaced);
    return true;
}

void CreatedFile::commit() {
    finish();
    bool replaced = false;
    if (way_ != Way::New) {
        checkTemporary();
        const seam::ScopedSite scope(site_);
        int error = Injected(CreateStep::Rename, made_, path_);
        if (way_ == Way::NewWhole) {
            if (error == EINVAL || error == ENOSYS) {
                // The fallback alone, as on a file system without the no-replace rename.
                error = ::linkat(folder_.fd(), made_.c_str(), folder_.fd(), name_.c_str(), 0) == 0 ? 0 : errno;
                if (error == 0) ::unlinkat(folder_.fd(), made_.c_str(), 0);
            } else if (error == 0) {
                error = RenameNoReplace(folder_.fd(), made_, folder_.fd(), name_);
            }
        } else if (error == 0) {
            // Onto a name that holds nothing without replacing, so that what it replaced is known: a new file
            // whose folder's sync then fails goes again, as NewWhole's does.
            error = RenameNoReplace(folder_.fd(), made_, folder_.fd(), name_);
            if (error == EEXIST) {
                const std::optional<FileKey> there = KeyOf(folder_, name_);
                const bool holding = holdingEmpty_ && there && there->device == holdingEmpty_->device &&
                                     there->inode == holdingEmpty_->inode;
                error = ::renameat(folder_.fd(), made_.c_str(), folder_.fd(), name_.c_str()) == 0 ? 0 : errno;
                replaced = error == 0 && !holding;
            }
        }
        if (error != 0) {
            if (error == EEXIST) {
                struct stat now;
                if (::fstatat(folder_.fd(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
                    removeMade();
                    NotAPlainFile(path_);
                }
            }
            failStep(error, "rename");
        }
        made_ = name_;
        checkPlaced();
    }
    syncFolderAfterRename(replaced);
}

void WriteAllOf(const FileHandle& in, CreatedFile& out) {
    // The bytes the file holds as it is opened, and no more: a file that grows while it is read (another
    // program writing on) never makes the copy endless.
    const int64_t length = in.size();
    // Room for them where the copy goes, before the first byte is written: a file far larger than the disk
    // holds (a huge or sparse one put at the name) is told as a full disk, never written until it fills.
    struct statvfs room {};
    if (out.fd() >= 0 && ::fstatvfs(out.fd(), &room) == 0 && room.f_frsize > 0 &&
        static_cast<uint64_t>(length) > static_cast<uint64_t>(room.f_bavail) * room.f_frsize) {
        const std::string why = "No space left on device: " + in.path() + " holds " + std::to_string(length) +
                                " bytes and the disk takes " +
                                std::to_string(static_cast<uint64_t>(room.f_bavail) * room.f_frsize) + " more";
        throw rt::RuntimeError(rt::err::kDiskFull, out.path() + ": " + why);
    }
    std::string buf(1 << 20, '\0');
    for (int64_t at = 0; at < length;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(length - at, static_cast<int64_t>(buf.size())));
        const size_t n = in.readAt(at, buf.data(), want);
        // Cut short while it was read: not the file that was opened, and no copy of it.
        if (n == 0)
            throw rt::RuntimeError(rt::err::kPathFileAccess, in.path() + " was cut short while it was copied (" +
                                                                 std::to_string(at) + " of " +
                                                                 std::to_string(length) + " bytes).");
        out.write(std::string_view(buf.data(), n));
        at += static_cast<int64_t>(n);
    }
}

namespace {
int OpenRegular(int folder, const std::string& name, const std::string& path, bool read = true);
}  // namespace

bool PlaceNew(const Folder& from, const std::string& name, const Folder& folder, const std::string& to,
              bool storeFile, seam::Site site) {
    const seam::ScopedSite scope(site);
    if (!storeFile) RefuseStoreFile(folder, to);
    // The file this program finished in its own folder: opened to be synced and placed, not read.
    const int fd = OpenRegular(from.fd(), name, from.pathOf(name), false);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closing{fd};
    // Made where only this program writes, perhaps in a folder that hands its group or access list on: the
    // store's users' alone before it is put where it goes.
    if (!storeFile) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) KeepToStoreUsers(fd, st.st_mode & 0770);
    }
    // Its failures name the file it is to be (the work file is the program's own business).
    int error = Injected(CreateStep::SyncFile, name, from.pathOf(name));
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (error != 0) ThrowWithReason(error, folder.pathOf(to));
    error = Injected(CreateStep::Rename, name, folder.pathOf(to));
    if (error == 0) error = RenameNoReplace(from.fd(), name, folder.fd(), to);
    if (error == EEXIST) return false;
    if (error == EXDEV) {
        // Another file system: the bytes, into a file made afresh there.
        struct stat there;
        if (::fstatat(folder.fd(), to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return false;
        CreatedFile out = CreatedFile::In(folder, to, {.way = Way::NewWhole, .storeFile = storeFile});
        std::string buf(1 << 20, '\0');
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ThrowWithReason(errno, from.pathOf(name));
            if (n == 0) break;
            out.write(std::string_view(buf.data(), static_cast<size_t>(n)));
            at += n;
        }
        try {
            out.commit();
        } catch (const rt::RuntimeError& e) {
            // Taken while it was written.
            if (::fstatat(folder.fd(), to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                e.number() == rt::err::kFileAlreadyExists)
                return false;
            throw;
        }
        return true;
    }
    if (error != 0) ThrowWithReason(error, folder.pathOf(to));
    error = Injected(CreateStep::SyncFolder, to, folder.path());
    if (error == 0 && ::fsync(folder.fd()) != 0) error = errno;
    if (error != 0 && error != EINVAL) {
        // A name not known to be on the disk: the file goes back where it was made, as a new file that
        // CreatedFile could not put in place leaves nothing under its name.
        (void)RenameNoReplace(folder.fd(), to, from.fd(), name);
        throw rt::RuntimeError(ErrorNumberFor(error, folder.pathOf(to)),
                               folder.pathOf(to) + ": " + std::strerror(error) + " (sync of its folder)");
    }
    return true;
}

void RefuseUnlessPlainFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) NotAPlainFile(path);
}

// ---------------------------------------------------------------------------------------- reading

namespace {

[[noreturn]] void NotReadAsAPlainFile(const std::string& path) {
    throw rt::RuntimeError(rt::err::kFileAlreadyExists,
                           path + " is not a plain file (a link, a FIFO, a folder or a device holds the name); it is "
                                  "not read.");
}

// `read`: an open for reading of a file the program did not just make, an event of the seam (a test may
// put something else at the name before it); not so for a file a layer of the program just wrote.
int OpenRegular(int folder, const std::string& name, const std::string& path, bool read) {
    if (read)
        if (const int error = seam::At(seam::Event::Open, path); error != 0) ThrowWithReason(error, path);
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) NotReadAsAPlainFile(path);
        ThrowWithReason(error, path);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        NotReadAsAPlainFile(path);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowWithReason(error, path);
    }
    return fd;
}

}  // namespace

int OpenForReading(const std::string& path, seam::Site site) {
    const seam::ScopedSite scope(site);
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return OpenRegular(AT_FDCWD, path, path);
    Folder folder = Folder::OfFile(path);
    return OpenRegular(folder.fd(), path.substr(cut + 1), path);
}

int OpenForReadingIn(const Folder& folder, std::string_view name, seam::Site site) {
    const seam::ScopedSite scope(site);
    return OpenRegular(folder.fd(), std::string(name), folder.pathOf(name));
}

void SyncFile(const std::string& path, seam::Site site) {
    const seam::ScopedSite scope(site);
    // The file another layer of the program just wrote: opened to be synced, not read.
    const size_t cut = path.find_last_of('/');
    const Folder folder = Folder::OfFile(path);
    const int fd = OpenRegular(folder.fd(), cut == std::string::npos ? path : path.substr(cut + 1), path, false);
    int error = seam::At(seam::Event::Sync, path);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    ::close(fd);
    if (error != 0) ThrowWithReason(error, path);
}

}  // namespace files
