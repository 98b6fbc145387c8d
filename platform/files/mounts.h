// Where a folder is mounted, as far as the suite's file locks care. The data folder of a store with
// several machines is shared over NFS or SMB; the locks that keep two stations from taking one number or
// writing over each other's lines reach the server there, unless a mount option keeps them on the
// client (NFS "nolock" or "local_lock=all"/"posix", cifs "nobrl").
//
//   files::Mount m = files::MountOf(dataFolder);
//   if (std::string o = files::LocalLockOption(m); !o.empty()) ...   // refuse to work on it
//   if (files::OnNetwork(storeFolder)) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// One mount, as a line of /proc/self/mountinfo gives it.
struct Mount {
    std::string point;    // where it is mounted
    std::string type;     // "ext4", "nfs4", "cifs" ...
    std::string source;   // "server:/export", "//server/share" ...
    std::string options;  // the mount's own options, then the file system's, comma-separated
};

// A mountinfo line ("36 25 0:32 / /mnt/pos rw,relatime shared:1 - nfs4 server:/pos rw,vers=4.2,hard");
// nullopt for a line that is not one. Escaped characters of paths ("\040" for a blank) are decoded.
std::optional<Mount> ParseMountLine(std::string_view line);

// The mount holding an absolute path among the lines of a mountinfo text: the longest mount point that is
// the path or one of its parents, the last mounted when several have the same point. nullopt when no line
// holds it.
std::optional<Mount> MountHolding(std::string_view mountinfo, const std::string& absolutePath);

// True for the network file systems a data folder is shared with: NFS ("nfs", "nfs4") and SMB ("cifs",
// "smb3", "smbfs").
bool IsNetworkType(std::string_view type);

// The option of a network mount that keeps file locks on this machine, as it is written among the
// options ("nolock", "local_lock=all", "local_lock=posix", "nobrl"); "" when the locks reach the server
// or the mount is no network one. "local_lock=flock" keeps only flock(2) locks, which the shared files
// do not use.
std::string LocalLockOption(const Mount& mount);

// The mount of a folder of this machine (the folder itself when it is a mount point); its type is the
// one the file system gives for the folder (statfs). An empty Mount when it cannot be told.
Mount MountOf(const std::string& folder);

// True when the folder lies on a network file system (statfs); false when it cannot be told.
bool OnNetwork(const std::string& folder);

// For tests: a mountinfo text read in place of the system's, whose types are then taken as they are
// written (no statfs), so that a temporary folder can be said to lie on NFS. nullopt reads the system's.
void SetMountInfoForTests(std::optional<std::string> mountinfo);

}  // namespace files
