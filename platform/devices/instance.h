// One copy of each program per machine: a program holds an advisory lock on a lock file of its own
// for as long as it runs, and a second copy that cannot take the lock is refused. The two registers
// share one lock, so only one register runs on a station; the lock file names the program that holds
// it, so that a refused copy can tell which one runs. The lock goes with the process, also when it is
// killed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dev {

class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of `program` ("tamber", "Selvo", "office", "pellum", "mervane", "lanfix" ...) in
    // `folder` (default: LockFolder()). nullptr when another copy holds it. Throws rt::RuntimeError 75
    // when the lock file cannot be made at all.
    static std::unique_ptr<InstanceLock> TryAcquire(std::string_view program, const std::string& folder = LockFolder());

    // The program that last took the lock of `program` in `folder`, as it named itself ("Selvo" for the
    // keyboard register while it holds the registers' lock); "" when the lock file names none.
    static std::string Holder(std::string_view program, const std::string& folder = LockFolder());

    // The lock's name for a program: "register" for both registers, else the program's name in lower case.
    static std::string LockName(std::string_view program);
    // The machine-wide folder for the lock files: /run/lock when usable, else /tmp.
    static std::string LockFolder();

    const std::string& path() const { return path_; }

private:
    InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

}  // namespace dev
