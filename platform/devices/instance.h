// One copy of each program per station: a program holds an advisory lock on a lock file of its own
// for as long as it runs, and a second copy that cannot take the lock is refused. The two registers
// share one lock, so only one register runs on a station; the lock file names the program that holds
// it, so that a refused copy can tell which one runs. The lock goes with the process, also when it is
// killed.
//
// The lock files lie where no one but the store's users can make, hold or block them: the station's own
// folder (POSDATA under the program folder), so that one copy runs on the station whichever of the store's
// users starts it, or, where a program folder has none, the user's own runtime folder.
// A lock that cannot be taken for any reason but another copy holding it (a folder others can write, a
// folder or a FIFO at the lock's name, a file that cannot be opened) throws with that reason.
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
    // `folder` (default: LockFolder()). nullptr when another copy holds it. Throws rt::RuntimeError 75,
    // with a text that gives the reason, when the lock cannot be taken for another reason: a folder that
    // users other than its owner and group can write, a name held by anything but a plain file, a lock
    // file that cannot be made or opened, no folder at all ("": LockFolder found none).
    static std::unique_ptr<InstanceLock> TryAcquire(std::string_view program, const std::string& folder = LockFolder());

    // The program that last took the lock of `program` in `folder`, as it named itself ("Selvo" for the
    // keyboard register while it holds the registers' lock); "" when the lock file names none.
    static std::string Holder(std::string_view program, const std::string& folder = LockFolder());

    // The lock's name for a program: "register" for both registers, else the program's name in lower case.
    static std::string LockName(std::string_view program);
    // The folder for the lock files: the user's runtime folder ($XDG_RUNTIME_DIR, else /run/user/<user id>)
    // when it is the user's own and nobody else's; "" when there is none (never a fixed name in a folder
    // every user writes, which another could take first), and TryAcquire then refuses with what to set.
    static std::string LockFolder();
    // The folder for the lock files of the programs in `programFolder`: the station's own folder (POSDATA
    // under it, spelled in any case), so that one copy runs on the station whichever of the store's users
    // starts it; LockFolder() while the program folder has no station folder.
    static std::string StationLockFolder(const std::string& programFolder);

    const std::string& path() const { return path_; }

private:
    InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

}  // namespace dev
