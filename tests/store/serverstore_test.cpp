// A store laid on a database server: the server file written from a connection text, and the store laid
// into an empty database of the test server (tools/pgtest.sh; the cases that need it run as pg.store.…).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"
#include "store/serverstore.h"
#include "tests/store/olderstore.h"
#include "tests/store/serverdb.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

const std::string kPasswordRefused =
    "Not a valid account name or password. The connection text names '|': it may name only host, port, dbname, "
    "user and sslmode (a password never goes in a shared file).";

std::string Refusal(const std::string& key) {
    std::string text = kPasswordRefused;
    return text.replace(text.find('|'), 1, key);
}

// What is left in the folder, by name.
std::vector<std::string> ServerStoreNames(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ServerFile, HoldsTheFiveKeysOfTheConnectionTextOrRefusesIt) {
    struct Case {
        const char* text;
        int number;           // 0: written
        std::string result;   // the file's bytes, or the error's text (empty: not checked)
    };
    const std::vector<Case> cases = {
        {"host=10.0.0.5 port=5432 dbname=selvo_store user=selvo",
         0, "host=10.0.0.5\r\nport=5432\r\ndbname=selvo_store\r\nuser=selvo\r\n"},
        {"user=selvo sslmode=require dbname=selvo_store host=srv", 0,
         "host=srv\r\ndbname=selvo_store\r\nuser=selvo\r\nsslmode=require\r\n"},
        {"dbname='the store'", 0, "dbname=the store\r\n"},
        {"postgresql://selvo@srv:5433/selvo_store", 0, "host=srv\r\nport=5433\r\ndbname=selvo_store\r\nuser=selvo\r\n"},
        {"host=srv dbname=s user=selvo password=secret", 3029, Refusal("password")},
        {"host=srv dbname=s passfile=/home/selvo/.pgpass", 3029, Refusal("passfile")},
        {"service=store", 3029, Refusal("service")},
        {"host=srv dbname=s options='-c search_path=x'", 3029, Refusal("options")},
        {"postgresql://selvo:secret@srv/s", 3029, Refusal("password")},
        {"host=srv dbname=s colour=red", 3001, ""},
        {"host=srv user=selvo", 3001, "The connection text \"host=srv user=selvo\" names no database (dbname=)."},
        {"host=srv dbname='s\npassword=x'", 3001, ""},
        {"host=srv dbname=' s'", 3001, ""},
        {"host=srv dbname=s port", 3001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::TempDir dir;
        if (c.number == 0) {
            store::WriteServerFile(dir.str(), c.text);
            EXPECT_EQ(testsupport::ReadBytes(dir.path() / "storeserver.ini"), c.result);
            EXPECT_EQ(ServerStoreNames(dir.path()), std::vector<std::string>{"storeserver.ini"});
            // The store's users' only, whatever the umask: it names the server and the user.
            EXPECT_EQ(fs::status(dir.path() / "storeserver.ini").permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
            continue;
        }
        try {
            store::WriteServerFile(dir.str(), c.text);
            ADD_FAILURE() << "written";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            if (!c.result.empty()) {
                EXPECT_EQ(e.description(), c.result);
            }
        }
        EXPECT_TRUE(ServerStoreNames(dir.path()).empty());
    }
}

TEST(ServerFile, AFolderHoldingAStoreIsRefusedBeforeAnythingConnects) {
    // Nothing listens on port 1: a connection would have failed with 3043.
    for (const char* held : {"store.db", "storeserver.ini", "StoreServer.INI"}) {
        SCOPED_TRACE(held);
        testsupport::TempDir dir;
        testsupport::WriteBytes(dir.path() / held, "x");
        try {
            store::LayServerStore("host=127.0.0.1 port=1 dbname=s user=u", dir.str());
            ADD_FAILURE() << "laid";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 58);
        }
        EXPECT_EQ(ServerStoreNames(dir.path()), std::vector<std::string>{held});
        EXPECT_EQ(testsupport::ReadBytes(dir.path() / held), "x");
    }
}

// makestore with `args`: its exit code, a blank and what it wrote.
std::string MakeStore(const std::string& args) {
    std::string output;
    FILE* p = ::popen((std::string(MAKESTORE_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = ::pclose(p);
    return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " " + output;
}

TEST(ServerFile, MakestoreRefusesATextWithAPasswordAndAServerItCannotReachLeavingNoServerFile) {
    auto makestore = MakeStore;
    testsupport::TempDir root;
    const std::string data = root / "posdata";
    EXPECT_EQ(makestore("--server 'host=127.0.0.1 port=1 dbname=s user=u password=secret' '" + data + "'"),
              "3 The store could not be laid: " + Refusal("password") + " (error 3029)\n");
    EXPECT_FALSE(fs::exists(data));
    // Nothing listens on port 1.
    const std::string unreachable = makestore("--server 'host=127.0.0.1 port=1 dbname=s user=u' '" + data + "'");
    EXPECT_EQ(unreachable.substr(0, 60), "3 The store could not be laid: Disk or network error. connec") << unreachable;
    EXPECT_NE(unreachable.find("(error 3043)"), std::string::npos) << unreachable;
    EXPECT_FALSE(store::holds_store(data));
    EXPECT_FALSE(fs::exists(fs::path(data) / "storeserver.ini"));
    EXPECT_EQ(makestore("--server '" + data + "'").substr(0, 2), "2 ");
}

class ServerStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on the test server (pg.store.…)";
    }
    int StoreSchemas(const testsupport::EmptyServerDatabase& server) {
        return std::stoi(server.Value(
            "SELECT count(*) FROM pg_namespace WHERE nspname IN ('pos_meta', 'pos_fn', 'products', 'sales')"));
    }
};

TEST_F(ServerStore, LaidIntoAnEmptyDatabaseAndNamedByTheServerFileLast) {
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir dir;
    bool filesDuringFill = true;
    store::LayServerStore(server.conninfo(), dir.str(), [&](const std::string& work) {
        // The data folder names no store until the store is whole.
        filesDuringFill = store::holds_store(dir.str());
        db::Workspace ws;
        db::Database d = ws.OpenDatabase(work + "/" + std::string(suite::fn::Products));
        d.Execute("INSERT INTO [product1] ([Product Code], [Description One]) VALUES ('P1', 'Soap')");
    });
    EXPECT_FALSE(filesDuringFill);
    EXPECT_EQ(ServerStoreNames(dir.path()), std::vector<std::string>{"storeserver.ini"});
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "storeserver.ini"),
              "host=" + server.Host() + "\r\nport=" + server.Port() + "\r\ndbname=" + server.name() + "\r\nuser=" +
                  server.User() + "\r\n");
    EXPECT_EQ(StoreSchemas(server), 4);
    EXPECT_EQ(server.Value("SELECT \"Description One\" FROM products.product1"), "Soap");
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(dir.str() + "/" + std::string(suite::fn::Products));
    EXPECT_EQ(d.OpenRecordset("SELECT count(*) AS n FROM [product1]", db::dbOpenSnapshot)("n").toLong(), 1);
}

TEST_F(ServerStore, AStoreMadeBeforeTheNewerIndexesGetsThemOnceAndKeepsItsOwn) {
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.path() / "storeserver.ini", "host=" + server.Host() + "\r\nport=" + server.Port() +
                                                                "\r\ndbname=" + server.name() + "\r\nuser=" +
                                                                server.User() + "\r\n");
    testsupport::LayOlderStore(dir.str());
    testsupport::ExpectOlderStoreBroughtUpToDate(dir.str());
    // The server's own index, as the planner sees it.
    EXPECT_EQ(server.Value("SELECT count(*) FROM pg_indexes WHERE schemaname = 'taction' AND tablename = "
                           "'Transaction Log' AND indexdef LIKE '%\"Transaction Number\"%'"),
              "1");
}

TEST_F(ServerStore, ADatabaseHoldingAStoreIsRefusedAndKeptWhole) {
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir first, second;
    store::LayServerStore(server.conninfo(), first.str(), [](const std::string& work) {
        db::Workspace ws;
        ws.OpenDatabase(work + "/" + std::string(suite::fn::Products))
            .Execute("INSERT INTO [product1] ([Product Code], [Description One]) VALUES ('P1', 'Soap')");
    });
    bool filled = false;
    try {
        store::LayServerStore(server.conninfo(), second.str(), [&](const std::string&) { filled = true; });
        ADD_FAILURE() << "laid twice";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 58);
    }
    EXPECT_FALSE(filled);
    EXPECT_TRUE(ServerStoreNames(second.path()).empty());
    EXPECT_EQ(StoreSchemas(server), 4);
    EXPECT_EQ(server.Value("SELECT \"Description One\" FROM products.product1"), "Soap");
}

TEST_F(ServerStore, AStoreThatCannotBeFilledIsDroppedAndNoServerFileIsLeft) {
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir dir;
    EXPECT_THROW(store::LayServerStore(server.conninfo(), dir.str(),
                                       [](const std::string&) { throw std::runtime_error("filling failed"); }),
                 std::runtime_error);
    EXPECT_TRUE(ServerStoreNames(dir.path()).empty());
    EXPECT_EQ(StoreSchemas(server), 0);
    // Nothing of it is in the way of laying it again.
    store::LayServerStore(server.conninfo(), dir.str());
    EXPECT_EQ(StoreSchemas(server), 4);
}

// A makestore --server that stops after it laid the files beside the store (here: the server file's name
// is taken by a folder) takes them away again, drops the store it laid and says why; the folder as it
// was is then laid as any other. Files such a run left before are no store either.
TEST_F(ServerStore, MakestoreThatStopsPartwayLeavesTheFolderAsItWas) {
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir root;
    const fs::path data = root.path() / "app" / "posdata";
    fs::create_directories(data / "storeserver.ini");
    const std::string args = "--server '" + server.conninfo() + "' '" + data.string() + "'";
    EXPECT_EQ(MakeStore(args), "3 The store could not be laid: Cannot write " + data.string() +
                                   "/storeserver.ini: something that is not a file has that name. (error 75)\n");
    EXPECT_EQ(ServerStoreNames(data), std::vector<std::string>{"storeserver.ini"});
    EXPECT_EQ(ServerStoreNames(root.path() / "app"), std::vector<std::string>{"posdata"});
    EXPECT_EQ(StoreSchemas(server), 0);
    EXPECT_FALSE(store::holds_store(data.string()));

    // What an earlier run left beside no store is not taken for one.
    fs::remove(data / "storeserver.ini");
    for (const char* name : {"net.id", "server.ini"}) testsupport::WriteBytes(data / name, "left\r\n");
    EXPECT_FALSE(store::holds_store(data.string()));
    EXPECT_EQ(MakeStore(args), "0 Empty store laid on the server, named by " + data.string() + "/storeserver.ini.\n");
    EXPECT_EQ(StoreSchemas(server), 4);
    EXPECT_EQ(ServerStoreNames(data),
              (std::vector<std::string>{"invdata.mdb", "net.id", "pkeys.mdb", "server.ini", "storeserver.ini"}));
}

TEST_F(ServerStore, ADatabaseThatIsNotThereLeavesNothing) {
    testsupport::TempDir dir;
    const std::string conninfo = "host=" + testsupport::EmptyServerDatabase::Host() +
                                 " port=" + testsupport::EmptyServerDatabase::Port() +
                                 " dbname=pos_no_such_database user=" + testsupport::EmptyServerDatabase::User();
    EXPECT_THROW(store::LayServerStore(conninfo, dir.str()), rt::RuntimeError);
    EXPECT_TRUE(ServerStoreNames(dir.path()).empty());
}

}  // namespace
