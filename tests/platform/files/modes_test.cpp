// The modes of what the file layer makes: owner and group, never others, whatever the umask; a replacement
// keeps the mode and group of the file it replaces; a file made afresh is never opened through what held
// its name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <sys/xattr.h>

#include "platform/files/access.h"
#include "platform/files/cells.h"
#include "platform/files/create.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "tests/support/acl.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using files::Access;
using files::Create;
using files::FileHandle;
using files::Mode;
using files::Share;

// The permission bits and the set-group-ID bit of a path (not followed when it is a link).
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

gid_t GroupOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_gid;
}

int ModesErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

struct UmaskScope {
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

void WriteThroughTable(const std::string& path, Mode mode, const files::OpenOptions& options = {}) {
    files::FileTable t;
    t.Open(path, mode, 1, options);
    if (mode == Mode::Random || mode == Mode::Binary) t.PutBytes(1, 1, "x");
    else t.Print(1, {"x"});
    t.Close(1);
}

TEST(FileModes, WhatTheLayerMakesHasNoAccessForOthersWhateverTheUmask) {
    struct Case {
        const char* name;
        unsigned mode;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"output.txt", 0660, [](const std::string& p) { WriteThroughTable(p, Mode::Output); }},
        {"append.txt", 0660, [](const std::string& p) { WriteThroughTable(p, Mode::Append); }},
        {"random.dat", 0660, [](const std::string& p) { WriteThroughTable(p, Mode::Random); }},
        {"whole.txt", 0660, [](const std::string& p) { WriteThroughTable(p, Mode::Output, {.replaceWhole = true}); }},
        {"replaced.txt", 0660, [](const std::string& p) { files::ReplaceFile(p, "x"); }},
        {"updated.txt", 0660, [](const std::string& p) { files::UpdateFile(p, [](const std::string&) { return "x"; }); }},
        {"copy.txt", 0660,
         [](const std::string& p) {
             testsupport::WriteBytes(p + ".src", "x");
             files::FileCopy(p + ".src", p);
         }},
        {"cells.tvy", 0660,
         [](const std::string& p) {
             EXPECT_EQ(files::CellFile::Open(p, {64, 63}, Access::ReadWrite, Share::Exclusive, true).state(),
                       files::CellState::Created);
         }},
        {"handle.lck", 0660, [](const std::string& p) { FileHandle::Open(p, Access::ReadWrite, Share::Shared, Create::IfMissing); }},
        {"new.tmp", 0660, [](const std::string& p) { files::WriteNewFile(p, "x"); }},
        {"request.inp", 0600, [](const std::string& p) { WriteThroughTable(p, Mode::Random, {.afresh = true}); }},
        {"folder", 0770, [](const std::string& p) { files::MkDir(p); }},
        {"made/above/below", 0770, [](const std::string& p) { files::MakeFolders(p); }},
    };
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        testsupport::TempDir dir;
        const UmaskScope scope(mask);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under umask " + std::to_string(mask));
            const std::string path = dir / c.name;
            c.make(path);
            EXPECT_EQ(ModeOf(path), c.mode);
        }
        EXPECT_EQ(ModeOf(dir / "made"), 0770u);
        EXPECT_EQ(ModeOf(dir / "made/above"), 0770u);
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().string().find(".tmp~"), std::string::npos) << e.path();
    }
}

// A replacement is renamed over the old file: it takes the old file's mode and group, less any access for
// others, so that a file an owner narrowed stays narrow and one a loose umask left open is closed.
TEST(FileModes, AReplacementKeepsTheModeAndGroupOfTheFileItReplaces) {
    struct Case {
        const char* how;
        unsigned before, after;
        std::function<void(const std::string&)> replace;
    };
    const Case cases[] = {
        {"ReplaceFile", 0640, 0640, [](const std::string& p) { files::ReplaceFile(p, "new"); }},
        {"ReplaceFile", 0666, 0660, [](const std::string& p) { files::ReplaceFile(p, "new"); }},
        {"whole output", 0600, 0600, [](const std::string& p) { WriteThroughTable(p, Mode::Output, {.replaceWhole = true}); }},
        {"FileCopy", 0646, 0640,
         [](const std::string& p) {
             testsupport::WriteBytes(p + ".src", "new");
             files::FileCopy(p + ".src", p);
         }},
    };
    testsupport::TempDir dir;
    const UmaskScope scope(022);
    // A group the file is handed to (the test runs as root, which may give any): the store's, as the files
    // of a data folder given to the store's group have it.
    const gid_t group = ::getegid() == 0 ? 4321 : ::getegid();
    files::SetStoreGroup(group);
    struct Restore {
        ~Restore() { files::SetStoreGroup(::getegid()); }
    } restore;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " over " + std::to_string(c.before));
        const std::string path = dir / ("file" + std::to_string(n++));
        testsupport::WriteBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
        c.replace(path);
        EXPECT_NE(testsupport::ReadBytes(path), "old");
        EXPECT_EQ(ModeOf(path), c.after);
        EXPECT_EQ(GroupOf(path), group);
    }
}

// An output made in a folder that hands what is made in it to others: a set-group-ID folder of a group
// other than the store's (its users read a file of mode 0660), and a default access list entry for another
// user (which every file made there takes). Each output (a new file, a whole replacement, a copy over a
// file that has that group, a finished file moved in) is the store's users' alone: the store's group, no
// access list entry, the suite's mode.
TEST(FileModes, AnOutputInAFolderThatHandsOnAGroupOrAnAccessListIsTheStoresUsersAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a group of another user to give the folder";
    testsupport::TempDir dir;
    const UmaskScope scope(022);
    const std::string shared = dir / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), testsupport::kOtherGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    ASSERT_TRUE(testsupport::GiveWriteByAcl(shared, testsupport::kOtherUser, true));
    // The store's group: this user's own (no data folder of another group was taken).
    files::SetStoreGroup(::getegid());
    // A folder of this program's own where a finished file is made before it is moved in, in such a folder.
    const std::string work = shared + "/work";
    fs::create_directories(work);
    ASSERT_EQ(::chmod(work.c_str(), 02700), 0);
    testsupport::WriteBytes(dir / "source", "copied");
    const struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"new.txt", [](const std::string& p) { files::WriteNewFile(p, "x"); }},
        {"export.csv", [](const std::string& p) { WriteThroughTable(p, Mode::Output, {.replaceWhole = true}); }},
        {"copy.mdb",
         [&](const std::string& p) {
             // Over a file of that group, which a copy would otherwise keep.
             testsupport::WriteBytes(p, "old");
             EXPECT_EQ(::chown(p.c_str(), static_cast<uid_t>(-1), testsupport::kOtherGroup), 0);
             files::FileCopy(dir / "source", p);
         }},
        {"placed.mdb",
         [&](const std::string& p) {
             const int fd = files::CreateExclusive(AT_FDCWD, work + "/placed.mdb", O_WRONLY, files::kFileMode);
             ASSERT_GE(fd, 0);
             ::close(fd);
             EXPECT_TRUE(files::PlaceNew(files::Folder::Open(work), "placed.mdb", files::Folder::Open(shared),
                                         fs::path(p).filename()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = shared + "/" + c.name;
        c.make(path);
        EXPECT_EQ(GroupOf(path), ::getegid());
        EXPECT_EQ(ModeOf(path), 0660u);
        EXPECT_LT(::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), 0) << "it has an access list";
    }
}

// The stations' users share the data folder through a group: a folder set to hand its group on (the
// set-group-ID bit) hands it to what is made in it, and a folder made there keeps the bit.
TEST(FileModes, AFolderMadeInAGroupFolderKeepsTheGroupAndHandsItOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a group to give the folder";
    testsupport::TempDir dir;
    const UmaskScope scope(022);
    const std::string data = dir / "posdata";
    fs::create_directories(data);
    ASSERT_EQ(::chown(data.c_str(), static_cast<uid_t>(-1), 4321), 0);
    ASSERT_EQ(::chmod(data.c_str(), 02770), 0);
    files::MkDir(data + "/Backup");
    files::MakeFolders(data + "/reports/daily");
    files::ReplaceFile(data + "/Backup/sysdef.tvy", "x");
    for (const char* made : {"/Backup", "/reports", "/reports/daily"}) {
        EXPECT_EQ(ModeOf(data + made), 02770u) << made;
        EXPECT_EQ(GroupOf(data + made), 4321u) << made;
    }
    EXPECT_EQ(ModeOf(data + "/Backup/sysdef.tvy"), 0660u);
    EXPECT_EQ(GroupOf(data + "/Backup/sysdef.tvy"), 4321u);
}

// Made afresh: whatever holds the name goes as a name (a link goes, what it points to stays as it was or
// stays missing), then the file is made new for its owner. A name that cannot be freed throws 58; a new
// file never opens a name that is taken.
TEST(FileModes, AfreshFreesTheNameWithoutFollowingWhatHeldIt) {
    testsupport::TempDir dir;
    const std::string kept = dir / "kept";
    const std::string missing = dir / "missing";
    testsupport::WriteBytes(kept, "kept");
    fs::create_directories(dir.path() / "card");
    struct Case {
        const char* held;  // what holds the name
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a dangling link", [&](const std::string& p) { fs::create_symlink(missing, p); }},
        {"a link to a file", [&](const std::string& p) { fs::create_symlink(kept, p); }},
        {"a link in another case", [&](const std::string& p) { fs::create_symlink(kept, dir / "card/pos1.inp"); (void)p; }},
        {"an old request", [&](const std::string& p) { testsupport::WriteBytes(p, std::string(300, 'o')); }},
    };
    const std::string request = dir / "card/POS1.INP";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        c.plant(request);
        WriteThroughTable(request, Mode::Random, {.recordLength = 4, .afresh = true});
        EXPECT_EQ(std::vector<std::string>(1, "POS1.INP"), [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.path() / "card")) names.push_back(e.path().filename());
            return names;
        }());
        EXPECT_EQ(ModeOf(request), 0600u);
        EXPECT_EQ(testsupport::ReadBytes(request), "x");
        EXPECT_EQ(testsupport::ReadBytes(kept), "kept");
        EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
        fs::remove(request);
    }
    // A folder holds the name.
    fs::create_directories(request + "/inside");
    EXPECT_EQ(ModesErrorOf([&] { WriteThroughTable(request, Mode::Output, {.afresh = true}); }), rt::err::kFileAlreadyExists);
    fs::remove_all(request);
    // A new file: a taken name, also a dangling link, is refused and not followed.
    fs::create_symlink(missing, request);
    EXPECT_EQ(ModesErrorOf([&] { files::WriteNewFile(request, "x"); }), rt::err::kFileAlreadyExists);
    EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
}

}  // namespace
