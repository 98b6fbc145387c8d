// Which folders hold a live store: a store file, or the server file that names a store on a server.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/db/dbfiles.h"
#include "platform/db/storefiles.h"
#include "platform/files/mounts.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using dbtest::StoreTest;

TEST(HoldsStore, AStoreFileOrAServerFileInAnyCaseMakesALiveStore) {
    struct Case {
        const char* what;
        std::vector<std::string> files;    // laid in the folder, empty
        std::vector<std::string> folders;  // laid in the folder
        bool holds;
    };
    const std::vector<Case> cases = {
        {"an empty folder", {}, {}, false},
        {"the store file", {"store.db"}, {}, true},
        {"the store file in capitals", {"STORE.DB"}, {}, true},
        {"the server file", {"storeserver.ini"}, {}, true},
        {"the server file in mixed case", {"StoreServer.INI"}, {}, true},
        {"both", {"store.db", "storeserver.ini"}, {}, true},
        {"a store's lock file and a moved store", {"store.db-lock", "store.db.moved-20261214-223000"}, {}, false},
        {"other files of a data folder", {"server.ini", "net.id", "products.mdb"}, {}, false},
        {"folders under the names", {}, {"store.db", "storeserver.ini"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        for (const std::string& f : c.files) testsupport::WriteBytes(dir.path() / f, "");
        for (const std::string& f : c.folders) fs::create_directory(dir.path() / f);
        EXPECT_EQ(db::HoldsStore(dir.path().string()), c.holds);
        EXPECT_EQ(db::HoldsStore(dir.path().string() + "/"), c.holds);
    }
}

TEST(HoldsStore, AFolderThatCannotBeReachedHoldsNone) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.path() / "store.db", "");
    EXPECT_TRUE(db::HoldsStore(dir.path().string()));
    EXPECT_FALSE(db::HoldsStore((dir.path() / "missing").string()));
    EXPECT_FALSE(db::HoldsStore((dir.path() / "store.db").string()));  // a file, not a folder
    EXPECT_FALSE(db::HoldsStore("c:\\posdata"));
    EXPECT_FALSE(db::HoldsStore("\\\\server\\share\\posdata"));
}

// The data folder of a store said to lie on NFS (the mount table a test gives in place of the system's).
class StoreOverNetwork : public dbtest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        std::error_code ec;
        const std::string folder = fs::canonical(dir.path(), ec).string();
        files::SetMountInfoForTests("29 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                    "40 29 0:36 / " + folder + " rw,relatime - nfs4 server:/pos rw,vers=4.2,hard\n");
        db::Database s = ws.OpenDatabase(data + "Sales.mdb", false, true);
        s.Close();
    }
    void TearDown() override {
        files::SetMountInfoForTests(std::nullopt);
        db::SetStoreOverNetwork(false);
        StoreTest::TearDown();
    }
    static std::string MessageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return "opened";
    }
};

TEST_F(StoreOverNetwork, TheStoreFileIsNotOpenedForWritingUnlessThisMachineAloneWritesIt) {
    const std::string refused =
        "3043 Disk or network error. The store '" + (fs::canonical(dir.path()) / "store.db").string() +
        "' lies on a network file system, where its locks do not hold between machines: it is not opened for "
        "writing. Put the store on a database server, or, when this machine alone ever writes it, add "
        "store_over_network=single-machine under [store] in this station's platform.ini. See \"A store with "
        "several machines\" in the README.";
    EXPECT_EQ(MessageOf([&] { ws.OpenDatabase(data + "Sales.mdb"); }), refused);
    EXPECT_EQ(MessageOf([&] { ws.OpenDatabase(data + "products.mdb", true); }), refused);
    // Reading stays open, so a station can still look; a standalone file beside the store is no store.
    db::Database read = ws.OpenDatabase(data + "products.mdb", false, true);
    EXPECT_EQ(read.OpenRecordset("product1", db::dbOpenTable).RecordCount(), 0);
    read.Close();
    db::CopyFile(data + "Sales.mdb", data + "sales-copy.mdb");
    ws.OpenDatabase(data + "sales-copy.mdb").Close();
    // Nor is it written through a restore or a compaction.
    EXPECT_EQ(MessageOf([&] { db::RestoreDatabase(data + "sales-copy.mdb", data + "Sales.mdb"); }), refused);
    EXPECT_EQ(MessageOf([&] { ws.CompactDatabase(data + "Sales.mdb"); }), refused);

    db::SetStoreOverNetwork(true);
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (1, 2.5)");
    s.Close();
    db::RestoreDatabase(data + "sales-copy.mdb", data + "Sales.mdb");

    // A store on this machine's own disk was never refused.
    db::SetStoreOverNetwork(false);
    files::SetMountInfoForTests(std::nullopt);
    if (!files::OnNetwork(dir.str())) ws.OpenDatabase(data + "Sales.mdb").Close();
}

// The store's file system is looked at again once another file stands at the store's name: only the same
// file, held open by the connection kept since it was found on this machine, is known to lie there still.
TEST_F(StoreTest, AStoreFileInTheKeptOnesPlaceIsCheckedForANetworkAgain) {
    if (server) GTEST_SKIP() << "a store on a server";
    const std::string folder = fs::canonical(dir.path()).string();
    if (files::OnNetwork(folder)) GTEST_SKIP() << "the test folder lies on a network";
    ws.OpenDatabase(data + "Sales.mdb").Close();
    struct Unmount {
        ~Unmount() { files::SetMountInfoForTests(std::nullopt); }
    } unmount;
    files::SetMountInfoForTests("29 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "40 29 0:36 / " + folder + " rw,relatime - nfs4 server:/pos rw,vers=4.2,hard\n");
    ws.OpenDatabase(data + "Sales.mdb").Close();
    fs::copy_file(folder + "/store.db", folder + "/store.db.new");
    fs::rename(folder + "/store.db.new", folder + "/store.db");
    try {
        ws.OpenDatabase(data + "Sales.mdb");
        ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3043);
    }
}

// A server file on the network names a store whose locks the server keeps: it is written as on any disk.
TEST_F(StoreOverNetwork, AStoreOnAServerIsWrittenWhereverItsServerFileLies) {
    if (!server) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (1, 2.5)");
    s.Close();
    db::CopyFile(data + "Sales.mdb", data + "sales-copy.mdb");
    s = ws.OpenDatabase(data + "Sales.mdb", true);
    s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (2, 4)");
    s.Close();
    db::RestoreDatabase(data + "sales-copy.mdb", data + "Sales.mdb");
    ws.CompactDatabase(data + "Sales.mdb");
    db::Database read = ws.OpenDatabase(data + "Sales.mdb", false, true);
    EXPECT_EQ(read.OpenRecordset("sales", db::dbOpenTable).RecordCount(), 1);
    read.Close();
}

}  // namespace
