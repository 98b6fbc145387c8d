// The mount of a data folder: which lines of the system's mount table keep file locks on this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/mounts.h"
#include "tests/support/support.h"

namespace {

using files::LocalLockOption;
using files::ParseMountLine;

// Each row is parsed, then judged by its type and its options together. An option counts only as a
// whole entry between commas, so nolockd is not nolock, and only on a network type: rw,nolock is
// reported on nfs but not on tmpfs. Of the local_lock values, all and posix are reported, none and
// flock are not.
TEST(Mounts, TheOptionsThatKeepLocksOnThisMachineAreFoundInTheMountTable) {
    struct Case {
        const char* what;
        const char* line;
        const char* type;
        bool network;
        const char* option;  // what LocalLockOption names
    };
    const std::vector<Case> cases = {
        {"NFSv4, hard", "36 25 0:32 / /mnt/pos rw,relatime shared:1 - nfs4 server:/pos rw,vers=4.2,rsize=1048576,"
         "wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,clientaddr=192.168.1.20,"
         "local_lock=none,addr=192.168.1.10", "nfs4", true, ""},
        {"NFSv3 with the lock daemon", "37 25 0:33 / /mnt/pos rw,relatime - nfs server:/pos rw,vers=3,hard,"
         "proto=tcp,timeo=600,retrans=2,sec=sys,mountaddr=192.168.1.10,local_lock=none,addr=192.168.1.10",
         "nfs", true, ""},
        {"NFSv3, nolock", "37 25 0:33 / /mnt/pos rw,relatime - nfs server:/pos rw,vers=3,hard,nolock,proto=tcp,"
         "timeo=600,retrans=2,sec=sys,local_lock=all,addr=192.168.1.10", "nfs", true, "nolock"},
        {"NFSv4, local_lock=all", "38 25 0:34 / /mnt/pos rw,relatime - nfs4 server:/pos rw,vers=4.1,hard,"
         "local_lock=all,addr=192.168.1.10", "nfs4", true, "local_lock=all"},
        {"NFSv4, local_lock=posix", "38 25 0:34 / /mnt/pos rw - nfs4 server:/pos rw,vers=4.1,local_lock=posix",
         "nfs4", true, "local_lock=posix"},
        {"NFSv4, local_lock=flock: the shared files take no flock locks",
         "38 25 0:34 / /mnt/pos rw - nfs4 server:/pos rw,vers=4.1,local_lock=flock", "nfs4", true, ""},
        {"cifs on SMB3", "39 25 0:35 / /mnt/pos rw,relatime - cifs //server/pos rw,vers=3.1.1,cache=strict,"
         "username=selvo,uid=1000,noforceuid,gid=1000,noforcegid,addr=192.168.1.10,file_mode=0755,dir_mode=0755,"
         "soft,nounix,serverino,mapposix,rsize=4194304,wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1",
         "cifs", true, ""},
        {"cifs, nobrl", "39 25 0:35 / /mnt/pos rw,relatime - cifs //server/pos rw,vers=3.1.1,nobrl,"
         "addr=192.168.1.10", "cifs", true, "nobrl"},
        {"smb3, nobrl", "39 25 0:35 / /mnt/pos rw - smb3 //server/pos rw,vers=3.0,nobrl", "smb3", true, "nobrl"},
        {"nolock written on the mount's own options", "40 25 0:36 / /mnt/pos rw,nolock - nfs server:/pos rw,vers=3",
         "nfs", true, "nolock"},
        {"a local disk", "29 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro", "ext4", false,
         ""},
        {"an option of that name on a local file system", "41 25 0:37 / /mnt/pos rw - tmpfs tmpfs rw,nolock",
         "tmpfs", false, ""},
        {"an option that only starts like one", "38 25 0:34 / /mnt/pos rw - nfs4 server:/pos rw,nolockd,"
         "local_lock=none", "nfs4", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<files::Mount> m = ParseMountLine(c.line);
        // ASSERT leaves the test when it fails, which keeps the lines below from reading an empty
        // optional.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->type, c.type);
        EXPECT_EQ(files::IsNetworkType(m->type), c.network);
        // The option comes back as the table spells it, value included: local_lock=posix, not just
        // local_lock.
        EXPECT_EQ(LocalLockOption(*m), c.option);
    }
}

// The fields between the mount's own options and the lone dash vary in number: two here, one or
// none in the table of the test above. The dash has to be found to reach the type, the source and
// the second option list; counting fields from the left would miss them.
TEST(Mounts, ALineIsReadWithItsOptionalFieldsAndEscapes) {
    std::optional<files::Mount> m = ParseMountLine(
        "52 25 0:40 /export /srv/pos\\040data rw,nosuid shared:7 master:2 - nfs4 server:/export rw,vers=4.2,hard");
    ASSERT_TRUE(m);
    // The point is the fifth field, not /export before it. The four characters \040 are octal for
    // 32, a space, escaped in the table because spaces part its fields.
    EXPECT_EQ(m->point, "/srv/pos data");
    EXPECT_EQ(m->type, "nfs4");
    EXPECT_EQ(m->source, "server:/export");
    // Both option lists, the mount's own first, joined by a comma, which is why rw stands twice. A
    // nolock in either list can then be found in one place.
    EXPECT_EQ(m->options, "rw,nosuid,rw,vers=4.2,hard");
    // In order: an empty line, too few fields, no dash, nothing after the dash, and a mount point
    // that is not absolute.
    for (const char* bad : {"", "garbage", "36 25 0:32 / /mnt/pos rw,relatime shared:1 nfs4 server:/pos rw",
                            "36 25 0:32 / /mnt/pos rw -", "36 25 0:32 / relative rw - nfs4 server:/pos rw"}) {
        EXPECT_FALSE(ParseMountLine(bad)) << bad;
    }
}

TEST(Mounts, TheMountHoldingAPathIsTheLongestPointAboveItAndTheLastMounted) {
    const std::string table =
        "29 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "36 29 0:32 / /mnt/pos rw - nfs4 server:/pos rw,hard\n"
        "37 29 0:33 / /mnt/posdata rw - cifs //server/posdata rw,nobrl\n"
        "38 36 0:34 / /mnt/pos/local rw - ext4 /dev/sdb1 rw\n"
        "39 29 0:35 / /mnt/pos rw - nfs server:/pos rw,nolock\n";
    // Type and options in one string show which row was chosen, since rows 36 and 39 have the same
    // point.
    auto typeAt = [&](const std::string& path) {
        std::optional<files::Mount> m = files::MountHolding(table, path);
        return m ? m->type + " " + m->options : std::string("none");
    };
    EXPECT_EQ(typeAt("/home/selvo"), "ext4 rw,rw");
    EXPECT_EQ(typeAt("/mnt/pos"), "nfs rw,rw,nolock");  // mounted over the first
    EXPECT_EQ(typeAt("/mnt/pos/posdata"), "nfs rw,rw,nolock");
    // The text of this path also begins with /mnt/pos, but the 12 characters of row 37 beat the 8
    // of row 39, although 39 comes later.
    EXPECT_EQ(typeAt("/mnt/posdata"), "cifs rw,rw,nobrl");
    // Length goes before order: row 38 is chosen although row 39 was mounted after it on the
    // folder above.
    EXPECT_EQ(typeAt("/mnt/pos/local/posdata"), "ext4 rw,rw");
    // This table has no row for /, so nothing holds /srv.
    EXPECT_EQ(files::MountHolding("36 29 0:32 / /mnt/pos rw - nfs4 server:/pos rw\n", "/srv"), std::nullopt);
}

TEST(Mounts, AFolderOfThisMachineIsReadFromTheSystemUnlessATestSaysOtherwise) {
    testsupport::TempDir temp;
    // Links are resolved first, because this path is written into a mount table below and must
    // equal the one looked up.
    const std::string dir = std::filesystem::canonical(temp.path()).string();
    EXPECT_EQ(files::MountOf("/proc").type, "proc");
    EXPECT_EQ(files::MountOf("/proc/self").point, "/proc");
    // The temporary folder may itself lie on a network mount, so the real answer is kept for the
    // last comparison instead of assuming false.
    const bool tmpOnNetwork = files::OnNetwork(dir);
    files::SetMountInfoForTests("29 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 29 0:36 / " + dir +
                                " rw - nfs server:/pos rw,vers=3,nolock\n");
    EXPECT_TRUE(files::OnNetwork(dir));
    EXPECT_TRUE(files::OnNetwork(dir + "/posdata"));
    EXPECT_EQ(LocalLockOption(files::MountOf(dir)), "nolock");
    // The table set above has no row for /proc, so it falls to the ext4 row of /.
    EXPECT_FALSE(files::OnNetwork("/proc"));
    // The table that was set outlives this test's variables, so it must be dropped here or later
    // look-ups would still read it.
    files::SetMountInfoForTests(std::nullopt);
    EXPECT_EQ(files::OnNetwork(dir), tmpOnNetwork);
    EXPECT_EQ(files::MountOf("/proc").type, "proc");
}

}  // namespace
