#include "platform/devices/instance.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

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

std::string InstanceLock::LockFolder() {
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/run/lock", W_OK) == 0) return "/run/lock";
    return "/tmp";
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return "";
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

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view program, const std::string& folder) {
    std::string path = LockPath(program, folder);
    // Not inherited by programs started later (a viewer outliving us must not keep the lock), and never
    // through a symbolic link planted in a shared folder.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        // Another user's copy must be able to open the same file to test the lock.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) ::fchmod(fd, 0666);
    } else if (errno == EACCES) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) throw rt::RuntimeError(rt::err::kPathFileAccess, "The lock file " + path + " cannot be opened: " + std::strerror(errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return nullptr;
        throw rt::RuntimeError(rt::err::kPathFileAccess, "The lock file " + path + " cannot be locked: " + std::strerror(e));
    }
    RecordHolder(fd, program);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

}  // namespace dev
