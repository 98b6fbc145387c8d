/*
 * Tells which mount holds a folder, whether it is a network one, and which of its options keeps
 * file locks on this machine. MountOf resolves the folder's links, picks the deepest mount point
 * above it from the mountinfo text and checks the type against statfs; LocalLockOption then
 * searches the options of the Mount it is given. OnNetwork needs only statfs. A text set by
 * SetMountInfoForTests stands in for both sources; it is the one state shared here, and a mutex
 * guards it.
 */
#include "platform/files/mounts.h"

#include <sys/vfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace files {

namespace {

// The statfs types of the network file systems.
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
// Cast to long as StatfsType casts f_type, so that both sides compare alike even where long has 32
// bits and the value turns negative.
constexpr long kCifsMagic = static_cast<long>(0xFF534D42);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42);

std::mutex g_mountsMutex;
std::optional<std::string> g_testMountInfo;

// Gives a copy, so the lock is held only while copying and a later SetMountInfoForTests cannot
// change the text under a caller parsing it.
std::optional<std::string> TestMountInfo() {
    std::lock_guard<std::mutex> hold(g_mountsMutex);
    return g_testMountInfo;
}

// "\040" and the other octal escapes mountinfo writes for blanks, tabs, newlines and backslashes.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view d = s.substr(i + 1, 3);
            // The first digit stops at 3 because a byte ends at octal 377 (255). "\040" gives 0 *
            // 64 + 4 * 8 + 0 = 32, a blank; a backslash without three such digits is copied as it
            // stands.
            if (d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' &&
                d[2] <= '7') {
                out += static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Whether `point` is the path or one of its parents.
bool Holds(const std::string& point, const std::string& path) {
    // The root already ends in its slash, so the test below would look for a second one and refuse
    // "/home".
    if (point == "/") return !path.empty() && path[0] == '/';
    // The slash after the prefix keeps "/mnt/pos" from holding "/mnt/pos2".
    return path.compare(0, point.size(), point) == 0 && (path.size() == point.size() || path[point.size()] == '/');
}

std::string SystemMountInfo() {
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long StatfsType(const std::string& folder) {
    struct statfs sb;
    // 0 is none of the network types, so a folder that statfs cannot tell about counts as local.
    if (::statfs(folder.c_str(), &sb) != 0) return 0;
    return static_cast<long>(sb.f_type);
}

bool NetworkMagic(long type) {
    return type == kNfsMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}

// Mountinfo lists real paths, so links must be resolved before prefixes are compared. A folder
// that does not resolve is used as given; if relative, it matches no mount point.
std::string Canonical(const std::string& folder) {
    char buffer[PATH_MAX];
    if (::realpath(folder.c_str(), buffer) == nullptr) return folder;
    return buffer;
}

}  // namespace

std::optional<Mount> ParseMountLine(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\r' || line[at] == '\n')) ++at;
        if (at >= line.size()) break;
        size_t end = line.find_first_of(" \r\n", at);
        if (end == std::string_view::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    // id, parent, device, root, mount point, options, optional fields..., "-", type, source, options.
    if (fields.size() < 9) return std::nullopt;
    // Six fields are fixed and any number of optional ones may follow, so the dash has to be
    // searched for. With one optional field, as "shared:1", it is field 7, the type 8 and the
    // source 9.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size() || fields[4].empty() || fields[4][0] != '/') return std::nullopt;
    Mount m;
    m.point = Unescape(fields[4]);
    m.type = std::string(fields[dash + 1]);
    m.source = Unescape(fields[dash + 2]);
    m.options = std::string(fields[5]);
    // Lock options may stand in either list, so both are joined: "rw,relatime" and
    // "rw,vers=4.2,hard" become "rw,relatime,rw,vers=4.2,hard".
    if (dash + 3 < fields.size()) m.options += "," + std::string(fields[dash + 3]);
    return m;
}

std::optional<Mount> MountHolding(std::string_view mountinfo, const std::string& absolutePath) {
    std::optional<Mount> best;
    size_t at = 0;
    while (at < mountinfo.size()) {
        size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) end = mountinfo.size();
        std::optional<Mount> m = ParseMountLine(mountinfo.substr(at, end - at));
        at = end + 1;
        if (!m || !Holds(m->point, absolutePath)) continue;
        // Every mount that gets here is a prefix of the same path, so longer means deeper. The
        // equal sign lets a later line win, as a later mount covers an earlier one at the same
        // point.
        if (!best || m->point.size() >= best->point.size()) best = std::move(m);
    }
    return best;
}

bool IsNetworkType(std::string_view type) {
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs";
}

std::string LocalLockOption(const Mount& mount) {
    const bool nfs = mount.type == "nfs" || mount.type == "nfs4";
    const bool smb = mount.type == "cifs" || mount.type == "smb3" || mount.type == "smbfs";
    if (!nfs && !smb) return "";
    std::string_view options = mount.options;
    size_t at = 0;
    while (at <= options.size()) {
        size_t end = options.find(',', at);
        if (end == std::string_view::npos) end = options.size();
        const std::string_view o = options.substr(at, end - at);
        at = end + 1;
        // Options are compared whole, so "local_lock=none" or "local_lock=flock" does not match.
        // The first match is returned.
        if (nfs && (o == "nolock" || o == "local_lock=all" || o == "local_lock=posix")) return std::string(o);
        if (smb && o == "nobrl") return std::string(o);
    }
    return "";
}

Mount MountOf(const std::string& folder) {
    // Taken once, so that the text parsed and the choice to ask statfs below belong to the same
    // setting.
    const std::optional<std::string> test = TestMountInfo();
    const std::string path = Canonical(folder);
    std::optional<Mount> m = MountHolding(test ? *test : SystemMountInfo(), path);
    Mount mount = m ? *m : Mount{};
    if (!test) {
        // The file system's own word on what it is, should the table and the folder disagree.
        const long type = StatfsType(path);
        // Only a type that is not a network one is replaced. The SMB numbers all become "cifs",
        // which LocalLockOption treats like the other SMB names; point, source and options stay as
        // the table gave them.
        if (NetworkMagic(type) && !IsNetworkType(mount.type)) mount.type = type == kNfsMagic ? "nfs" : "cifs";
    }
    return mount;
}

bool OnNetwork(const std::string& folder) {
    if (const std::optional<std::string> test = TestMountInfo()) {
        std::optional<Mount> m = MountHolding(*test, Canonical(folder));
        return m && IsNetworkType(m->type);
    }
    // statfs follows links itself, so the folder need not be made canonical here.
    return NetworkMagic(StatfsType(folder));
}

void SetMountInfoForTests(std::optional<std::string> mountinfo) {
    std::lock_guard<std::mutex> hold(g_mountsMutex);
    g_testMountInfo = std::move(mountinfo);
}

}  // namespace files
