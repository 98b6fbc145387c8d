// For tests of folders other users can write: an access list entry given to another user, written as the
// kernel keeps it (no tool needed), and another user's and group's number.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A user and a group no account of this machine has: "another user".
inline constexpr uid_t kOtherUser = 54321;
inline constexpr gid_t kOtherGroup = 54321;

// Gives `uid` read, write and search on `path` by an entry of its access list (`which`: the folder's own
// list, or the default list every file made in it takes), the mode's owner and group digits kept. False
// when the file system keeps no access lists.
inline bool GiveWriteByAcl(const std::string& path, uid_t uid, bool defaultList = false) {
    std::vector<unsigned char> bytes;
    auto le16 = [&](uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    le32(2);
    const uint32_t none = 0xFFFFFFFF;
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {{0x01, 7, none}, {0x02, 7, static_cast<uint32_t>(uid)}, {0x04, 7, none}, {0x10, 7, none}, {0x20, 0, none}};
    for (const auto& e : entries) {
        le16(e.tag);
        le16(e.perm);
        le32(e.id);
    }
    return ::setxattr(path.c_str(), defaultList ? "system.posix_acl_default" : "system.posix_acl_access", bytes.data(),
                      bytes.size(), 0) == 0;
}

}  // namespace testsupport
