// Lock files beside databases: one byte per logical database and per table, locked with
// open-file-description locks so that every open (even two in one process) is its own holder.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/db/dao.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"
#include "platform/files/mounts.h"
#include "platform/runtime/errors.h"

namespace db::detail {

namespace {

// Byte offsets from a stable hash of the lower-case key, spread over 2^40 bytes: no two names of a
// catalogue meet in practice, and every process computes the same offset.
off_t Offset(const std::string& key) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : Lower(key)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<off_t>(1 + (h % (1ull << 40)));
}

std::mutex gHeldMutex;
std::map<std::string, int> gHeld;  // "lockpath\ntable" -> count

std::atomic<int> gExclusiveHeld{0};  // exclusive locks this process holds, over every lock file

static_assert(std::atomic<uint64_t>::is_always_lock_free && sizeof(std::atomic<uint64_t>) == sizeof(uint64_t),
              "the count of exclusive locks is shared between processes through a mapped file");

// The count of exclusive locks in a lock file's first 8 bytes (the locks themselves are at offsets 1 and
// up and hold no data), mapped once per file and process: a file that goes away stays mapped, so its
// device and inode are never another file's while the map holds them. The map is made through an open
// of its own, which holds no lock: a map keeps its open alive, and with it the open's locks.
ExclusiveCount* MapExclusiveCount(int fd, const std::string& path) {
    static std::mutex mutex;
    // Never destroyed, as the maps it holds are never let go: a lock file in use at exit keeps its count.
    static auto* mapped = new std::map<std::pair<dev_t, ino_t>, ExclusiveCount*>;
    struct stat sb;
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return nullptr;
    std::lock_guard<std::mutex> g(mutex);
    auto& m = (*mapped)[{sb.st_dev, sb.st_ino}];
    if (m) return m;
    // A mapped page is shared between the processes of one machine only: over NFS or SMB a station on
    // another machine would never see this count move, so a lock file there keeps every check.
    if (files::OnNetwork(std::filesystem::path(path).parent_path().string())) return nullptr;
    // The same file opened anew through its descriptor, never through its name again.
    const int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (own < 0) return nullptr;
    struct stat ob;
    void* p = MAP_FAILED;
    // Two stations that make the bytes at once both make them zero: a file is never made shorter.
    if (::fstat(own, &ob) == 0 && ob.st_dev == sb.st_dev && ob.st_ino == sb.st_ino &&
        (ob.st_size >= off_t(sizeof(uint64_t)) || ::ftruncate(own, sizeof(uint64_t)) == 0))
        p = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, own, 0);
    ::close(own);
    if (p == MAP_FAILED) return nullptr;
    m = new ExclusiveCount(static_cast<std::atomic<uint64_t>*>(p));
    return m;
}

}  // namespace

void ExclusiveCount::moveOn() {
    std::lock_guard<std::mutex> g(mutex_);
    shared_->fetch_add(1);
    ++own_;
}

uint64_t ExclusiveCount::others() const {
    std::lock_guard<std::mutex> g(mutex_);
    return shared_->load() - own_;
}

std::string DatabaseKey(std::string_view name) { return "d:" + Lower(name); }
std::string TableKey(std::string_view name) { return "t:" + Lower(name); }

LockFile::LockFile(const std::string& path) : path_(path) {
    constexpr std::string_view suffix = "-lock";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        const std::string of = path.substr(0, path.size() - suffix.size());
        if (IsServerFile(of)) {
            server_ = PgLocksOf(of);
            return;
        }
    }
    // Made with the store's mode (owner and group: every station's user opens it to take its locks). The
    // data folder may be one others can write: a link, a FIFO or a folder put at the name is refused
    // (throws), never followed, written through or waited on.
    std::optional<files::Folder> folder;
    try {
        folder.emplace(files::Folder::OfFile(path));
    } catch (const rt::RuntimeError&) {
        // No folder, no lock file: the database beside it cannot be opened either.
    }
    bool writable = false;
    const size_t cut = path.find_last_of('/');
    if (folder) fd_ = files::OpenShared(*folder, cut == std::string::npos ? path : path.substr(cut + 1), files::kFileMode, writable);
    // A folder this user may not write (read-only media) holds no writers and no lock file; any other
    // failure leaves the database beside it unlockable, never unlocked.
    if (folder && fd_ < 0 && errno != ENOENT && errno != EACCES && errno != EPERM && errno != EROFS) failure_ = errno;
    if (fd_ >= 0 && writable) {
        try {
            exclusiveCount_ = MapExclusiveCount(fd_, path);
        } catch (...) {
            // Memory run out: the constructor ends here, and the lock file it opened goes with it.
            ::close(fd_);
            fd_ = -1;
            throw;
        }
    }
    struct stat sb;
    if (fd_ >= 0 && ::fstat(fd_, &sb) == 0) {
        dev_ = sb.st_dev;
        ino_ = sb.st_ino;
    }
}

bool LockFile::stillAtPath() const {
    // The file is held open here, so its inode is no other file's meanwhile.
    struct stat sb;
    return fd_ >= 0 && ino_ != 0 && ::lstat(path_.c_str(), &sb) == 0 && sb.st_dev == dev_ && sb.st_ino == ino_;
}

LockFile::~LockFile() {
    gExclusiveHeld -= int(exclusive_.size());
    if (server_) {
        for (const std::string& key : held_) {
            try {
                server_->set(this, key, 0);
            } catch (const rt::RuntimeError&) {
                // A lock connection that broke has let go of its locks with it.
            }
        }
    }
    if (fd_ >= 0) ::close(fd_);
}

void LockFile::noteExclusive(const std::string& key, bool held) {
    if (held ? exclusive_.insert(key).second : exclusive_.erase(key) > 0) gExclusiveHeld += held ? 1 : -1;
}

bool LockFile::set(const std::string& key, short type) {
    if (server_) {
        if (!server_->set(this, key, type == F_UNLCK ? 0 : type == F_RDLCK ? 1 : 2)) return false;
        if (type == F_UNLCK) held_.erase(key);
        else held_.insert(key);
        return true;
    }
    if (fd_ < 0) {
        if (failure_ != 0 && type != F_UNLCK) files::ThrowWithReason(failure_, path_);
        return true;
    }
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset(key);
    fl.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        // A lock file opened read-only cannot take write locks: such a folder holds no writers either.
        if (errno == EBADF) break;
        return false;
    }
    if (type == F_UNLCK) keys_.erase(key);
    else keys_.insert(key);
    return true;
}

bool LockFile::lockShared(const std::string& key) {
    if (!set(key, F_RDLCK)) return false;
    noteExclusive(key, false);
    return true;
}
bool LockFile::lockExclusive(const std::string& key) {
    if (!set(key, F_WRLCK)) return false;
    noteExclusive(key, true);
    // Moved on once the lock is held: a check that still finds the count it cleared a statement at
    // read it before this lock was taken.
    if (exclusiveCount_) exclusiveCount_->moveOn();
    return true;
}
void LockFile::unlock(const std::string& key) {
    set(key, F_UNLCK);
    noteExclusive(key, false);
}

bool LockFile::heldExclusivelyElsewhere(const std::string& key) {
    if (server_) return server_->heldElsewhere(this, key, true);
    if (fd_ < 0) return false;
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset(key);
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool LockFile::heldElsewhere(const std::string& key) {
    if (server_) return server_->heldElsewhere(this, key, false);
    if (fd_ < 0) return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset(key);
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

void NoteDenyRead(const std::string& lockPath, const std::string& table, int delta) {
    std::lock_guard<std::mutex> g(gHeldMutex);
    std::string k = lockPath + "\n" + Lower(table);
    int& n = gHeld[k];
    n += delta;
    if (n <= 0) gHeld.erase(k);
}

bool HeldDenyReadHere(const std::string& lockPath, const std::string& table) {
    std::lock_guard<std::mutex> g(gHeldMutex);
    if (gHeld.empty()) return false;  // the common case, asked at every statement
    return gHeld.count(lockPath + "\n" + Lower(table)) > 0;
}

}  // namespace db::detail

namespace db {

bool InAnyDenyRead() { return detail::gExclusiveHeld.load() > 0; }

}  // namespace db
