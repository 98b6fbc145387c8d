// Which folders hold a live store: a store file, or the server file that names a store on a server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/storefiles.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
