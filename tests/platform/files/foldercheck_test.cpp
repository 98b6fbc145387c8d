// The checks of the folders that hold what other users must not reach (the data folder, whose check the
// lock folder's is too, and the card folder): real folder trees, built as root with other users' numbers.
// A sound setup is accepted; a link another user owns anywhere on the path is refused, whatever folder it
// leads to.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/access.h"
#include "tests/support/acl.h"
#include "tests/support/support.h"

namespace foldercheck {

namespace fs = std::filesystem;

// The store's group: a group this user is put in for the test; no account has it.
constexpr gid_t kStoreGroup = 54322;

class FolderChecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the folders of other users are made as root";
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no account of another user (nobody) on this machine";
        other = nobody->pw_uid;
        saved.resize(static_cast<size_t>(::getgroups(0, nullptr)));
        saved.resize(static_cast<size_t>(::getgroups(static_cast<int>(saved.size()), saved.data())));
        std::vector<gid_t> groups = saved;
        groups.push_back(kStoreGroup);
        ASSERT_EQ(::setgroups(groups.size(), groups.data()), 0);
        files::SetStoreGroup(kStoreGroup);
    }
    void TearDown() override {
        if (::geteuid() != 0 || other == 0) return;
        (void)::setgroups(saved.size(), saved.data());
        files::SetStoreGroup(::getegid());
    }
    // A folder of `uid` and `gid` with `mode`, made with its parents.
    std::string folder(const std::string& relative, uid_t uid, gid_t gid, mode_t mode) {
        const fs::path p = root.path() / relative;
        fs::create_directories(p);
        EXPECT_EQ(::chown(p.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(p.c_str(), mode), 0);
        return p.string();
    }
    // A link of `uid` at `relative` to `target`.
    std::string link(const std::string& relative, const std::string& target, uid_t uid) {
        const fs::path p = root.path() / relative;
        fs::create_symlink(target, p);
        EXPECT_EQ(::lchown(p.c_str(), uid, static_cast<gid_t>(-1)), 0);
        return p.string();
    }

    testsupport::TempDir root;
    uid_t other = 0;
    std::vector<gid_t> saved;
};

TEST_F(FolderChecks, ASoundSetupIsAcceptedAndAnotherUsersLinkOnThePathIsRefused) {
    // A colleague: a user of the store's group (a number no account of this machine has is taken as one).
    const uid_t colleague = testsupport::kOtherUser;
    struct Case {
        const char* what;
        std::function<std::string()> lay;  // the folder's path as a station is given it
        std::string refusal;               // the data folder's refusal ("" accepted), after the root's path
    };
    const std::string at = root.str();
    const std::vector<Case> cases = {
        {"a colleague's 2770 folder of the store's group inside a sticky folder",
         [&] {
             folder("shared", 0, 0, 01777);
             return folder("shared/posdata", colleague, kStoreGroup, 02770);
         },
         ""},
        {"a folder above that only the user's own private group can write",
         [&] {
             folder("home", 0, 0, 02775);
             return folder("home/posdata", 0, kStoreGroup, 02770);
         },
         ""},
        {"the store user's own link on the path",
         [&] {
             folder("real/posdata", 0, kStoreGroup, 02770);
             link("mine", at + "/real", 0);
             return at + "/mine/posdata";
         },
         ""},
        {"another user's link in a sticky folder, to a sound folder",
         [&] {
             folder("shared", 0, 0, 01777);
             folder("real", 0, kStoreGroup, 02770);
             return link("shared/posdata", at + "/real", other);
         },
         "other users can replace it: the link " + at + "/shared/posdata on its path belongs to the user nobody"},
        {"another user's link higher up the path, in a sticky folder",
         [&] {
             folder("shared", 0, 0, 01777);
             folder("realtop/posdata", 0, kStoreGroup, 02770);
             link("shared/top", at + "/realtop", other);
             return at + "/shared/top/posdata";
         },
         "other users can replace it: the link " + at + "/shared/top on its path belongs to the user nobody"},
        {"another user's link in a folder only the store's user can write",
         [&] {
             folder("private", 0, 0, 0755);
             folder("real", 0, kStoreGroup, 02770);
             return link("private/posdata", at + "/real", other);
         },
         "other users can replace it: the link " + at + "/private/posdata on its path belongs to the user nobody"},
        {"another user's folder above, in a sticky folder",
         [&] {
             folder("shared", 0, 0, 01777);
             folder("shared/his", other, 0, 0755);
             return folder("shared/his/posdata", 0, kStoreGroup, 02770);
         },
         "other users can replace it: the folder " + at + "/shared/his above it belongs to the user nobody"},
        {"a folder above that a group of other users can write",
         [&] {
             folder("theirs", 0, testsupport::kOtherGroup, 0775);
             return folder("theirs/posdata", 0, kStoreGroup, 02770);
         },
         "other users can replace it: a group the store's user is not in can write the folder " + at +
             "/theirs above it (mode 0775)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root.path());
        fs::create_directories(root.path());
        const std::string path = c.lay();
        // The data folder's check, which the lock folder's is too.
        EXPECT_EQ(files::DataFolderRefusal(path), c.refusal);
        // The card folder's: no link at its own name either.
        const std::string card = files::FolderRefusal(path, {.refuseLink = true, .whose = "the register's user"});
        if (c.refusal.empty()) {
            EXPECT_EQ(card, "");
        } else {
            EXPECT_NE(card, "");
        }
    }
}

}  // namespace foldercheck
