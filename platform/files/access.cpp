#include "platform/files/access.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/files/create.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

std::atomic<bool> g_groupSet{false};
std::atomic<gid_t> g_storeGroup{0};

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool InOwnGroups(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid) return true;
    return false;
}

std::string UserName(uid_t uid) {
    std::vector<char> buf(16384);
    struct passwd pw {}, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    std::vector<char> buf(16384);
    struct group gr {}, *found = nullptr;
    if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

bool OwnedByUsOrSystem(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// False for a user this system knows who is not in `group`: one of the others, who as a folder's owner may
// give it to anyone or rename what lies in it. A user it does not know (a number a share brings, with no
// account here) is taken as its group's.
bool MayBeInGroup(uid_t uid, gid_t group) {
    std::vector<char> buf(16384);
    struct passwd pw {}, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return true;
    if (found->pw_gid == group) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == group) return true;
    return false;
}

// True for this user's own private group: a group this system knows that this user is in, whose member
// list names no other user and that is no other user's own group. Nobody else can write through it.
bool OwnGroupAlone(gid_t gid) {
    if (!InOwnGroups(gid)) return false;
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    const std::string me = UserName(::geteuid());
    std::vector<char> buf(65536);
    struct group gr {}, *found = nullptr;
    if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &found) != 0 || !found) return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (me != *member) return false;
    bool alone = true;
    ::setpwent();
    struct passwd pw {}, *user = nullptr;
    std::vector<char> pwbuf(16384);
    while (alone && ::getpwent_r(&pw, pwbuf.data(), pwbuf.size(), &user) == 0 && user)
        if (user->pw_gid == gid && user->pw_uid != ::geteuid()) alone = false;
    ::endpwent();
    return alone;
}

// A folder's owner who is not one of the store's users: not this user, not the system, not a user of the
// store's group.
bool OwnedByAnother(const struct stat& st, gid_t storeGroup) {
    return !OwnedByUsOrSystem(st) && !MayBeInGroup(st.st_uid, storeGroup);
}

// An access list as the kernel keeps it in its extended attribute: a version (2), then entries of a tag,
// the permissions and the user or group number, little-endian.
struct AclEntry {
    uint16_t tag = 0;
    uint16_t perm = 0;
    uint32_t id = 0;
};
constexpr uint16_t kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08, kAclMask = 0x10;
constexpr uint16_t kAclWrite = 0x02;

std::vector<AclEntry> ReadAcl(int fd, const char* which) {
    std::vector<AclEntry> out;
    const ssize_t size = ::fgetxattr(fd, which, nullptr, 0);
    if (size < 4 || size > 65536) return out;  // none (or a file system that keeps none)
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    const ssize_t n = ::fgetxattr(fd, which, bytes.data(), bytes.size());
    if (n < 4) return out;
    auto le16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    for (size_t at = 4; at + 8 <= static_cast<size_t>(n); at += 8) out.push_back({le16(at), le16(at + 2), le32(at + 4)});
    return out;
}

uint16_t MaskOf(const std::vector<AclEntry>& acl) {
    for (const AclEntry& e : acl)
        if (e.tag == kAclMask) return e.perm;
    return 7;
}

// Who besides the store's users may write a folder, and a name for him.
struct Writer {
    enum Kind { None, Everyone, GroupNotIn, GroupOther, AclUser, AclGroup, DefaultUser, DefaultGroup } kind = None;
    std::string name;
};

Writer OthersWriting(int fd, const struct stat& st, gid_t storeGroup, bool withDefault) {
    if (st.st_mode & S_IWOTH) return {Writer::Everyone, ""};
    const auto groupWriter = [&] {
        return InOwnGroups(st.st_gid) ? Writer{Writer::GroupOther, GroupName(st.st_gid)} : Writer{Writer::GroupNotIn, ""};
    };
    const std::vector<AclEntry> acl = fd >= 0 ? ReadAcl(fd, "system.posix_acl_access") : std::vector<AclEntry>{};
    // A group of this user alone (a user's private group) lets nobody else in.
    const auto othersGroup = [&] { return st.st_gid != storeGroup && !OwnGroupAlone(st.st_gid); };
    if (acl.empty()) {
        if ((st.st_mode & S_IWGRP) && othersGroup()) return groupWriter();
    } else {
        // With an access list the mode's group digit is its mask; the owning group's own entry says what
        // that group may do.
        const uint16_t mask = MaskOf(acl);
        for (const AclEntry& e : acl) {
            if (!(e.perm & mask & kAclWrite)) continue;
            if (e.tag == kAclUser && e.id != ::geteuid() && e.id != st.st_uid) return {Writer::AclUser, UserName(e.id)};
            if (e.tag == kAclGroupObj && othersGroup()) return groupWriter();
            if (e.tag == kAclGroup && e.id != storeGroup) return {Writer::AclGroup, GroupName(e.id)};
        }
    }
    if (withDefault && fd >= 0) {
        // What every file made in the folder takes: a named user or group with write there writes the
        // store's own files (the suite's mode 0660 leaves the list's mask at read and write).
        const std::vector<AclEntry> def = ReadAcl(fd, "system.posix_acl_default");
        const uint16_t mask = MaskOf(def);
        for (const AclEntry& e : def) {
            if (!(e.perm & mask & kAclWrite)) continue;
            if (e.tag == kAclUser && e.id != ::geteuid()) return {Writer::DefaultUser, UserName(e.id)};
            if (e.tag == kAclGroup && e.id != storeGroup) return {Writer::DefaultGroup, GroupName(e.id)};
        }
    }
    return {};
}

std::string Say(const Writer& w, const struct stat& st, std::string_view whose, const std::string& it) {
    const std::string mode = " (mode " + ModeText(st.st_mode) + ")";
    switch (w.kind) {
        case Writer::None: return "";
        case Writer::Everyone: return "every user of this machine can write " + it + mode;
        case Writer::GroupNotIn: return "a group " + std::string(whose) + " is not in can write " + it + mode;
        case Writer::GroupOther: return "the group " + w.name + ", which is not the store's, can write " + it + mode;
        case Writer::AclUser: return "an access list entry lets the user " + w.name + " write " + it;
        case Writer::AclGroup: return "an access list entry lets the group " + w.name + " write " + it;
        case Writer::DefaultUser:
            return "a default access list entry gives the user " + w.name + " write on every file made in " + it;
        case Writer::DefaultGroup:
            return "a default access list entry gives the group " + w.name + " write on every file made in " + it;
    }
    return "";
}

// A folder above, through the folder it names: others who can write it can put a folder of their own in
// place of the name below, unless the sticky bit keeps them to their own names and the name below (as it
// stands in it: a link's own owner, not its target's) is a store user's.
std::string AboveRefusal(const std::string& above, const struct stat& below, gid_t storeGroup, std::string_view whose) {
    struct stat st {};
    if (::stat(above.c_str(), &st) != 0) return "";
    // Its owner may rename what lies in it whatever its mode (the sticky bit included).
    if (OwnedByAnother(st, storeGroup))
        return "other users can replace it: the folder " + above + " above it belongs to the user " +
               UserName(st.st_uid);
    const int fd = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    const Writer w = OthersWriting(fd, st, storeGroup, false);
    if (fd >= 0) ::close(fd);
    if (w.kind == Writer::None || ((st.st_mode & S_ISVTX) && !OwnedByAnother(below, storeGroup))) return "";
    if (w.kind == Writer::Everyone)
        return "other users can replace it: they can write the folder " + above + " above it (mode " +
               ModeText(st.st_mode) + ")";
    return "other users can replace it: " + Say(w, st, whose, "the folder " + above + " above it");
}

// Every name on `path` (a path without a separator at its end) and the folder above it, from the nearest:
// a link another user owns (he may put another in its place, in a sticky folder above all, whatever the
// folder it leads to), and what AboveRefusal refuses of the folder above, for the name as it stands there
// (the link itself, where it is one).
std::string ChainRefusal(const std::string& path, gid_t storeGroup, std::string_view whose) {
    std::string below = path;
    while (below.size() > 1) {
        struct stat belowSt {};
        if (::lstat(below.c_str(), &belowSt) != 0) break;
        if (S_ISLNK(belowSt.st_mode) && OwnedByAnother(belowSt, storeGroup))
            return "other users can replace it: the link " + below + " on its path belongs to the user " +
                   UserName(belowSt.st_uid);
        const size_t cut = below.find_last_of('/');
        if (cut == std::string::npos) break;
        const std::string above = cut == 0 ? std::string("/") : below.substr(0, cut);
        std::string why = AboveRefusal(above, belowSt, storeGroup, whose);
        if (!why.empty()) return why;
        below = above;
    }
    return "";
}

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Refusal(const std::string& given, const FolderRule& rule, bool dataFolder) {
    const std::string path = Trimmed(given);
    struct stat lst {};
    if (path.empty() || ::lstat(path.c_str(), &lst) != 0) return "";
    if (S_ISLNK(lst.st_mode) && rule.refuseLink) return "it is a link";
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return "";  // no folder: the work's own error tells that
    }
    // The data folder's own group is the store's, when this user is in it.
    const gid_t storeGroup = dataFolder && InOwnGroups(st.st_gid) ? st.st_gid : StoreGroup();
    std::string why;
    // Another of the store's users may have made it for the store's group; anyone else may give it away.
    if (!OwnedByUsOrSystem(st) &&
        (!(st.st_gid == storeGroup && InOwnGroups(st.st_gid)) || OwnedByAnother(st, storeGroup)))
        why = "it belongs to another user";
    if (why.empty()) why = Say(OthersWriting(fd, st, storeGroup, true), st, rule.whose, "it");
    ::close(fd);
    if (!why.empty()) return why;
    // The names and folders above as the path goes, and those its links lead to.
    why = ChainRefusal(path, storeGroup, rule.whose);
    if (!why.empty()) return why;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) && path != real) why = ChainRefusal(real, storeGroup, rule.whose);
    return why;
}

std::mutex& KindsMutex() {
    static std::mutex m;
    return m;
}

std::vector<StoreFolderNames>& Kinds() {
    static std::vector<StoreFolderNames> kinds;
    return kinds;
}

// True when the folder open as `folderFd` holds one of the names, in any case (a file, a folder or a link
// alike).
bool HoldsAt(int folderFd, const std::vector<std::string>& marks) {
    for (const std::string& m : marks) {
        struct stat st;
        if (::fstatat(folderFd, m.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    }
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        for (const std::string& m : marks) found = found || SameName(e->d_name, m);
    }
    ::closedir(d);
    return found;
}

bool Holds(const Folder& folder, const std::vector<std::string>& marks) { return HoldsAt(folder.fd(), marks); }

// True when the folder above the open folder (its "..", whatever path reached it) holds one of the names.
bool AboveHolds(const Folder& folder, const std::vector<std::string>& marks) {
    const int fd = ::openat(folder.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool found = HoldsAt(fd, marks);
    ::close(fd);
    return found;
}

// The folder's own name, as the system has it for the open folder (whatever path reached it).
std::string OwnName(const Folder& folder) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder.fd());
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link, path.data(), path.size());
    if (n <= 0) path = folder.path();
    else path.resize(static_cast<size_t>(n));
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void SetStoreGroup(gid_t group) {
    g_storeGroup = group;
    g_groupSet = true;
}

gid_t StoreGroup() { return g_groupSet ? g_storeGroup.load() : ::getegid(); }

bool OwnedByStoreUser(const struct stat& st) { return !OwnedByAnother(st, StoreGroup()); }

std::string OthersWriteReason(int fd, const struct stat& st, std::string_view whose) {
    return Say(OthersWriting(fd, st, StoreGroup(), true), st, whose, "it");
}

std::string FolderRefusal(const std::string& path, const FolderRule& rule) { return Refusal(path, rule, false); }

std::string DataFolderRefusal(const std::string& path) { return Refusal(path, {}, true); }

std::string DataFolderRefusalText(const std::string& path, const std::string& why) {
    const std::string folder = Trimmed(path);
    return "The data folder " + folder + " is not used: " + why +
           ". It holds the store, its journal and its locks, so no user but the store's may write it: give it to "
           "the store's user and group with mode 2770 (chmod 2770 " + folder +
           "), with no access list entry for another user, inside folders other users cannot write.";
}

void TakeStoreGroupOf(const std::string& dataFolder) {
    struct stat st {};
    if (::stat(Trimmed(dataFolder).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && InOwnGroups(st.st_gid))
        SetStoreGroup(st.st_gid);
}

void DropAccessList(int fd) {
    // None there, or a file system that keeps none: nothing to take away.
    (void)::fremovexattr(fd, "system.posix_acl_access");
}

mode_t KeepToStoreUsers(int fd, mode_t mode) {
    DropAccessList(fd);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (mode & 070) && st.st_gid != StoreGroup() &&
        ::fchown(fd, static_cast<uid_t>(-1), StoreGroup()) != 0)
        mode &= ~static_cast<mode_t>(070);
    // A share that keeps modes of its own refuses the change: no matter.
    (void)::fchmod(fd, mode);
    return mode;
}

void SetStoreFiles(std::vector<StoreFolderNames> kinds) {
    std::lock_guard<std::mutex> g(KindsMutex());
    Kinds() = std::move(kinds);
}

std::string StoreFileRefusal(const Folder& folder, std::string_view name) {
    std::vector<StoreFolderNames> kinds;
    {
        std::lock_guard<std::mutex> g(KindsMutex());
        kinds = Kinds();
    }
    for (const StoreFolderNames& kind : kinds) {
        bool named = false;
        for (const std::string& pattern : kind.names) named = named || MatchesPattern(name, pattern);
        if (named && (kind.folderName.empty() || SameName(OwnName(folder), kind.folderName)) &&
            (kind.marks.empty() || Holds(folder, kind.marks)) &&
            (kind.aboveMarks.empty() || AboveHolds(folder, kind.aboveMarks)))
            return folder.pathOf(name) +
                   " is one of the store's own files: no output is written under its name. Choose another name.";
    }
    return "";
}

std::string StoreFileRefusalAt(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut + 1 == path.size()) return "";
    try {
        return StoreFileRefusal(Folder::OfFile(path), path.substr(cut + 1));
    } catch (const rt::RuntimeError&) {
        return "";
    }
}

std::string OutputRefusal(std::string_view chosen) {
    std::string path;
    try {
        path = Trimmed(ResolvePath(chosen));
    } catch (const rt::RuntimeError&) {
        return "";  // a path this machine cannot reach: the output's own error tells that
    }
    if (std::string why = StoreFileRefusalAt(path); !why.empty()) return why;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) && path != real) return StoreFileRefusalAt(real);
    return "";
}

void RefuseStoreFile(const Folder& folder, std::string_view name) {
    const std::string why = StoreFileRefusal(folder, name);
    if (!why.empty()) throw rt::RuntimeError(rt::err::kPathFileAccess, why);
}

}  // namespace files
