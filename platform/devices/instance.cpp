#include "platform/devices/instance.h"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/runtime/errors.h"

namespace dev {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InstanceLock::LockName(std::string_view program) {
    std::string name;
    for (char c : program) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) name += static_cast<char>(std::tolower(u));
    }
    if (name == "tamber" || name == "selvo") return "register";
    return name.empty() ? "program" : name;
}

namespace {

// A folder of this user's alone: not a link, owned by this user, no access for anyone else.
bool UsersOwnFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceLock::LockFolder() {
    // Never a name of its own in a folder every user writes (/tmp): another user could make it first and
    // keep the program from starting. The user's runtime folder, as the session names it or as the system
    // keeps it; none such, and the lock cannot be taken (TryAcquire says what to set).
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && UsersOwnFolder(runtime)) return runtime;
    if (const std::string system = "/run/user/" + std::to_string(::geteuid()); UsersOwnFolder(system)) return system;
    return "";
}

std::string InstanceLock::StationLockFolder(const std::string& programFolder) {
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty()) {
        if (DIR* d = ::opendir(folder.c_str())) {
            // Closed on every way out (memory run out while a path is made among them).
            const std::unique_ptr<DIR, int (*)(DIR*)> open(d, &::closedir);
            std::string found;
            while (const dirent* e = ::readdir(d)) {
                if (::strcasecmp(e->d_name, "posdata") != 0) continue;
                struct stat st {};
                const std::string path = (folder == "/" ? "" : folder) + "/" + e->d_name;
                if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    found = path;
                    break;
                }
            }
            if (!found.empty()) return found;
        }
    }
    return LockFolder();
}

namespace {

std::string LockPath(std::string_view program, const std::string& folder) {
    return folder + "/pos-" + InstanceLock::LockName(program) + ".lock";
}

// The holder's name in its lock file, in place of the last holder's. A lock file this user may only
// read keeps what it names.
void RecordHolder(int fd, std::string_view program) {
    const std::string line = std::string(program) + "\n";
    if (::ftruncate(fd, 0) != 0) return;
    if (::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) (void)::ftruncate(fd, 0);
}

}  // namespace

std::string InstanceLock::Holder(std::string_view program, const std::string& folder) {
    const std::string path = LockPath(program, folder);
    int fd = -1;
    try {
        fd = files::OpenForReading(path);
    } catch (const rt::RuntimeError&) {
        return "";
    }
    char buf[64];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    if (n <= 0) return "";
    std::string name(buf, static_cast<size_t>(n));
    const size_t end = name.find('\n');
    if (end == std::string::npos) return "";  // cut short: not a whole name
    name.resize(end);
    return name;
}

namespace {

[[noreturn]] void CannotLock(const std::string& path, const std::string& reason) {
    throw rt::RuntimeError(rt::err::kPathFileAccess, "The lock " + path + " cannot be taken: " + reason + ".");
}

// A folder another user made for a group this user is in (a station folder the store's users share), in
// a folder where no one outside its own owner and group can make names: not one planted by a stranger.
bool SharedByTheGroup(const files::Folder& opened, const struct stat& st) {
    bool ours = st.st_gid == ::getegid();
    if (!ours) {
        const int n = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
        if (n > 0 && ::getgroups(n, groups.data()) == n)
            for (gid_t g : groups) ours = ours || g == st.st_gid;
    }
    struct stat parent {};
    return ours && ::fstatat(opened.fd(), "..", &parent, 0) == 0 && !(parent.st_mode & S_IWOTH);
}

// The lock folder, opened once: this user's or root's, and not a folder where others may make names.
files::Folder LockFolderOpened(const std::string& folder, const std::string& path) {
    files::Folder opened;
    try {
        opened = files::Folder::Open(folder);
    } catch (const rt::RuntimeError& e) {
        CannotLock(path, e.description());
    }
    struct stat st {};
    if (::fstat(opened.fd(), &st) != 0) CannotLock(path, std::strerror(errno));
    if (st.st_mode & S_IWOTH)
        CannotLock(path, "its folder " + folder + " can be written by other users (it needs mode 0700 or 0770)");
    if (st.st_uid != ::geteuid() && st.st_uid != 0 && !SharedByTheGroup(opened, st))
        CannotLock(path, "its folder " + folder + " belongs to another user");
    // Every other user counted, as for the data folder: a group other than the folder's own, an access list
    // entry, a folder above it that others can write.
    if (const std::string why = files::DataFolderRefusal(folder); !why.empty())
        CannotLock(path, "its folder " + folder + " can be written by other users: " + why +
                             " (it needs mode 0700 or 0770)");
    return opened;
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view program, const std::string& folder) {
    if (folder.empty())
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "No folder of this user's alone can hold its lock: there is no POSDATA folder beside "
                               "the program, and XDG_RUNTIME_DIR names no folder of this user's (mode 0700). Set "
                               "XDG_RUNTIME_DIR to such a folder, or start the program from its own folder beside "
                               "its POSDATA folder.");
    const std::string path = LockPath(program, folder);
    const files::Folder opened = LockFolderOpened(folder, path);
    const std::string name = "pos-" + LockName(program) + ".lock";
    // Never through a link, never blocking on a FIFO, never a folder: a plain file, made here or opened.
    // Not inherited by programs started later (a viewer outliving us must not keep the lock).
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        fd = ::openat(opened.fd(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // One another of the store's users made that this one may only read locks all the same.
        if (fd < 0 && errno == EACCES)
            fd = ::openat(opened.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) fd = files::CreateExclusive(opened.fd(), name, O_RDWR, files::kFileMode);
        if (fd < 0 && errno != EEXIST) {
            if (errno == ELOOP) CannotLock(path, "a link stands at its name");
            CannotLock(path, std::strerror(errno));
        }
    }
    if (fd < 0) CannotLock(path, "its name keeps changing");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        CannotLock(path, "something other than a plain file stands at its name");
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return nullptr;
        CannotLock(path, std::strerror(e));
    }
    RecordHolder(fd, program);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

}  // namespace dev
