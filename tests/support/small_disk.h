// A small file system of its own (a tmpfs) mounted at a folder for the life of the object, where the test
// may mount one (as root): a disk that fills up for real.
//
//   testsupport::SmallDisk disk(dir.path() / "disk");
//   if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at, const std::string& size = "64k") : at_(at.string()) {
        std::filesystem::create_directories(at);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

}  // namespace testsupport
