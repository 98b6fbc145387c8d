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

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view program, const std::string& folder) {
    std::string path = folder + "/pos-" + LockName(program) + ".lock";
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
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, path));
}

}  // namespace dev
