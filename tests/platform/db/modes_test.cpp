// The modes of the database files the layer makes, under a umask that takes nothing away: the store, its
// journal and lock file, standalone files, copies and compacted copies are the owner's and the group's
// only; a snapshot of the store is this process's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/db/dbfiles.h"
#include "platform/files/folders.h"
#include "tests/platform/db/fixture.h"

namespace {

namespace fs = std::filesystem;

// The permission bits in octal ("660"); "missing" when there is nothing at the path.
std::string PermissionsOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char bits[8];
    std::snprintf(bits, sizeof bits, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return bits;
}

TEST(StoreFileModes, EveryDatabaseFileTheLayerMakesIsTheOwnersAndTheGroupsOnly) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the store file's own modes";
    // A umask that takes nothing away (the modes must not let others in), and one that takes the group's
    // access away (the modes must give it back: the other stations' accounts open these files).
    for (const mode_t mask : {mode_t(0), mode_t(077)}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const mode_t before = ::umask(mask);
        struct Restore {
            mode_t mask;
            ~Restore() { ::umask(mask); }
        } restore{before};
        testsupport::TempDir dir;
        const fs::path data = dir.path() / "posdata";
        fs::create_directories(data);
        // The data folder is the store's users' alone, whatever the umask made of it: in one every user can
        // write, no copy is made (the copies' own tests).
        fs::permissions(data, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
        db::RegisterSharedDatabases(dbtest::Catalogue());
        db::CreateStore(data.string());
        EXPECT_EQ(PermissionsOf(data / "store.db"), "660");

        db::Workspace ws;
        db::Database products = ws.OpenDatabase((data / "products.mdb").string());
        ws.BeginTrans();
        db::Recordset rs = products.OpenRecordset("product1");
        dbtest::AddProduct(rs, "1001", "S1", Money::fromCents(199));
        // SQLite's journal takes its database's mode.
        EXPECT_EQ(PermissionsOf(data / "store.db-journal"), "660");
        ws.CommitTrans();
        rs.Close();
        products.Close();

        db::CreateDatabaseFile((data / "scratch.mdb").string(), dbtest::Scratch());
        ws.CopyDatabase((data / "products.mdb").string(), (dir.path() / "products-copy.mdb").string());
        ws.CopyDatabase((data / "scratch.mdb").string(), (dir.path() / "scratch-copy.mdb").string());
        // Compacted in place: the compacted copy under its name, the file as it was kept as temp.bak.
        db::CompactFileInPlace((data / "scratch.mdb").string(), "temp.mdb", "temp.bak", data.string());
        testsupport::WriteBytes(data / "notes.txt", "notes");
        ::chmod((data / "notes.txt").c_str(), 0644);
        files::FileCopy((data / "notes.txt").string(), (dir.path() / "notes-copy.txt").string());
        // A file that is no database is no database's copy.
        EXPECT_EQ(dbtest::ErrorOf([&] {
                      db::CopyFile((data / "notes.txt").string(), (dir.path() / "notes-db.txt").string());
                  }),
                  3049);
        EXPECT_FALSE(fs::exists(dir.path() / "notes-db.txt"));
        for (const char* made : {"posdata/store.db-lock", "posdata/scratch.mdb", "products-copy.mdb",
                                 "scratch-copy.mdb", "posdata/temp.bak", "notes-copy.txt"})
            EXPECT_EQ(PermissionsOf(dir.path() / made), "660") << made;

        const fs::path backup = dir.path() / "backup";
        fs::create_directories(backup);
        db::StoreSnapshot snapshot(data.string(), backup.string());
        const fs::path scratch = snapshot.scratchFolder();
        EXPECT_EQ(scratch.parent_path(), data);
        EXPECT_EQ(PermissionsOf(scratch), "700");
        EXPECT_EQ(PermissionsOf(scratch / "store.db"), "660");
        snapshot.CopyFile((data / "products.mdb").string(), (backup / "products.mdb").string());
        snapshot.Place();
        EXPECT_EQ(PermissionsOf(backup / "products.mdb"), "660");
    }
}

}  // namespace
