// Moving a store to a database server and back: every row arrives (counts and checksums of every table),
// a failure before the switch leaves the old store in use as it was, and a station still working refuses
// the move. The cases that move run on the test server (pg.store.Move.…, tools/pgtest.sh).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "store/maker.h"
#include "store/move.h"
#include "tests/store/serverdb.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using db::Variant;

// Drives the move in two ways: by running makestore as a program for its exit codes and messages,
// and by calling store::MoveToServer and store::MoveToFile in this process. Each test records the
// store's bytes, folder names or table sums first, and compares them again after a move or a
// refusal. The Move fixture gives a test its own temporary folder and its own empty database, and
// both go with the fixture. The hook set by SetBeforeSwitch outlives a test, so the fixture clears
// it. The child process named here holds one database open, at the path in its first argument, to
// play a working station.
POS_TEST_CHILD(move_holder) { return testsupport::HoldDatabaseOpen(args.at(0)); }

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // A directory iterator gives entries in no set order, so two listings can be compared with ==
    // only once sorted.
    std::sort(out.begin(), out.end());
    return out;
}

// Finds an entry whose name ends in a time the test cannot know, such as "store.db.moved-…". Gives
// nullopt when no name begins with the prefix; if several do, which one comes back is not fixed.
std::optional<fs::path> Starting(const fs::path& folder, const std::string& prefix) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path();
    return std::nullopt;
}

// The pointer is into `sums`, so it holds only while that vector lives unchanged. Only the table's
// name is compared, not its database; nullptr when no name matches.
const store::TableSum* Find(const std::vector<store::TableSum>& sums, const std::string& table) {
    for (const auto& s : sums)
        if (s.table == table) return &s;
    return nullptr;
}

// The text is a type letter, the length in bytes, a colon and the value. "é" is two bytes in
// UTF-8, hence A2, and -123456 is seven characters, hence C7. Null ("N;") stays apart from an
// empty text ("A0:"), and 7 as int16_t, int and uint8_t gives three different texts, so a value
// that changed its type on the way would not pass as equal. The bytes case gives its lengths
// outright because a C string would end at the zero byte.
TEST(MoveText, EachValueHasOneCanonicalText) {
    struct Case {
        Variant value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Variant(), "N;"},
        {Variant(""), "A0:"},
        {Variant("é"), "A2:é"},
        {Variant(Money::fromRaw(1)), "C1:1"},
        {Variant(Money::fromRaw(-123456)), "C7:-123456"},
        {Variant(rt::MakeDate(2026, 3, 1)), "T19:2026-03-01 00:00:00"},
        {Variant(rt::MakeDate(2026, 12, 31, 23, 59, 59)), "T19:2026-12-31 23:59:59"},
        {Variant(true), "B2:-1"},
        {Variant(int16_t(7)), "i1:7"},
        {Variant(7), "l1:7"},
        {Variant(uint8_t(7)), "b1:7"},
        {Variant(0.1), "D19:0.10000000000000001"},
        {Variant(db::Bytes{std::string("\0x", 2)}), std::string("X2:\0x", 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(store::CanonicalText(c.value), c.text) << c.text;
}

// Needs no test server, so it stands outside the Move fixture. Exit code 3 is a move refused with
// its reason, 2 a command line that makes no sense.
TEST(MoveProgram, RefusesWhatItCannotMoveAndChangesNothing) {
    testsupport::TempDir root;
    testsupport::CopyFileStore(testsupport::StoreKind::Empty, root.path());
    const std::string data = root.str() + "/posdata";
    const std::string storeBytes = testsupport::ReadBytes(data + "/store.db");
    store::StoreSums(data);  // opened once, as any station does: its lock file is there
    // Taken after the sums above have opened the store; a list from before would lack the lock
    // file and differ in every case below.
    const std::vector<std::string> names = Names(data);
    struct Case {
        std::string args;
        int code;
        std::string said;  // a part of what it wrote to stderr
    };
    // The first two are refused for a key in the connection text, and the message names that key
    // rather than a failed connection. The third asks for the kind of store the folder already
    // has. The last three have no arguments, an option that does not go with a move, and both
    // moves at once.
    const std::vector<Case> cases = {
        {"--move-to-server 'host=127.0.0.1 port=1 dbname=s user=u password=secret' '" + data + "'", 3,
         "The store was not moved: The store could not be laid on the server: Not a valid account name or "
         "password. The connection text names 'password': it may name only host, port, dbname, user and sslmode "
         "(a password never goes in a shared file). (error 3029). Nothing was changed.\n"},
        {"--move-to-server 'host=127.0.0.1 port=1 dbname=s user=u passfile=/tmp/p' '" + data + "'", 3,
         "The connection text names 'passfile'"},
        {"--move-to-file '" + data + "'", 3,
         "The store was not moved: The store in " + data + " is in its store file already (store.db); nothing "
         "was changed.\n"},
        {"--move-to-server", 2, "usage:"},
        {"--move-to-file --sample '" + data + "'", 2, "usage:"},
        {"--move-to-file --move-to-server 'dbname=s' '" + data + "'", 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Kept in the root, beside the data folder and not in it, or the file itself would change
        // Names(data).
        const std::string err = root.str() + "/stderr.txt";
        const std::string command = std::string(MAKESTORE_PROGRAM) + " " + c.args + " >/dev/null 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. Anything but a normal exit becomes
        // -1, which no case expects.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
        EXPECT_NE(testsupport::ReadBytes(err).find(c.said), std::string::npos) << testsupport::ReadBytes(err);
        EXPECT_EQ(testsupport::ReadBytes(data + "/store.db"), storeBytes);
        EXPECT_EQ(Names(data), names);
    }
    // Both kinds at once, as a move stopped between the two steps of its switch leaves them: neither move
    // guesses which to keep.
    testsupport::WriteBytes(data + "/storeserver.ini", "host=127.0.0.1\r\ndbname=s\r\n");
    // The server file just written makes the earlier list of names out of date, so from here only
    // the message, the exit code and the bytes of store.db are compared.
    for (const char* move : {"--move-to-file", "--move-to-server 'dbname=s'"}) {
        const std::string err = root.str() + "/stderr.txt";
        const std::string command =
            std::string(MAKESTORE_PROGRAM) + " " + move + " '" + data + "' >/dev/null 2>'" + err + "'";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3) << move;
        EXPECT_EQ(testsupport::ReadBytes(err),
                  "The store was not moved: The folder " + data +
                      " holds both store.db and storeserver.ini, as a move stopped at its switch leaves it (each "
                      "then holds the whole store, as it was checked). The stations refuse the folder until one of "
                      "them goes: rename store.db aside to keep the store on the server, or storeserver.ini aside "
                      "to keep the store file. Nothing was changed.\n");
    }
    EXPECT_EQ(testsupport::ReadBytes(data + "/store.db"), storeBytes);
}

// A sample store in <root>/posdata with 10,000 paid-outs more: Nulls, texts with é and empty ones, amounts
// in steps of 0.0001 on both sides of zero, dates at midnight and with a time.
class Move : public ::testing::Test {
protected:
    // A skip returns before the database is made, so `server` is an optional: without a test
    // server no connection is tried. TearDown still runs after a skip and must not count on
    // `server`.
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "needs the test server (tools/pgtest.sh)";
        store::RegisterWithLayer();
        server.emplace();
        testsupport::CopyFileStore(testsupport::StoreKind::SampleData, root.path());
    }
    // The hooks set below hold references to a test's locals; left in place, one could be called
    // by a later test's move after those locals are gone.
    void TearDown() override { store::testing::SetBeforeSwitch(nullptr); }

    // Each column has its own divisor for Null, so Nulls fall in differing combinations; row 0 is
    // divisible by all of them and has five Nulls. Row 5 gets 2026-06-06 13:05:59 and row 9 gets
    // 2025-10-10 at midnight. Days stop at 28, so each date is valid in its month.
    void AddPaidOuts(int count) {
        db::Workspace ws;
        db::Database d = ws.OpenDatabase(data + "/paidout.mdb");
        db::Recordset rs = d.OpenRecordset("PaidOut", db::dbOpenTable);
        // One transaction around all the rows; they are part of the store only after CommitTrans,
        // which must come before the sums are taken.
        ws.BeginTrans();
        for (int i = 0; i < count; ++i) {
            rs.AddNew();
            rs.Fields("Date").setValue(i % 7 == 0   ? Variant()
                                       : i % 5 == 0 ? Variant(rt::MakeDate(2026, 1 + i % 12, 1 + i % 28, 13, 5, 59))
                                                    : Variant(rt::MakeDate(2025, 1 + i % 12, 1 + i % 28)));
            // Null, an empty text and a real time take turns, as a move that turned an empty text
            // into Null, or the reverse, has to show in the sums.
            rs.Fields("Time").setValue(i % 3 == 0 ? Variant() : i % 3 == 1 ? Variant("") : Variant("10:15"));
            rs.Fields("Employee ID").setValue(i % 11 == 0 ? Variant() : Variant("Renée" + std::to_string(i % 50)));
            rs.Fields("Explanation").setValue(i % 13 == 0 ? Variant() : Variant("Café n° " + std::to_string(i)));
            // Odd rows are positive and even ones negative, each with its own size: row 2 is raw
            // -2, that is -0.0002, and no other row has that amount.
            rs.Fields("Amount").setValue(i % 17 == 0 ? Variant() : Variant(Money::fromRaw(i % 2 ? i : -i)));
            rs.Update();
        }
        ws.CommitTrans();
        rs.Close();
        d.Close();
    }

    // The tables as the move compared them; what it said in `said`.
    std::vector<store::TableSum> ToServer() {
        std::ostringstream out;
        std::vector<store::TableSum> sums = store::MoveToServer(data, server->conninfo(), out);
        // Reached only when the move returns; after one that throws, `said` still has the words of
        // the move before.
        said = out.str();
        return sums;
    }
    std::vector<store::TableSum> ToFile() {
        std::ostringstream out;
        std::vector<store::TableSum> sums = store::MoveToFile(data, out);
        said = out.str();
        return sums;
    }
    // Whether the server's database holds a store (its definitions' schema).
    bool ServerHoldsStore() const { return server->Value("SELECT to_regnamespace('pos_meta') IS NOT NULL") == "t"; }

    testsupport::TempDir root;
    // Built from `root`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string data = root.str() + "/posdata";
    std::string said;
    std::optional<testsupport::EmptyServerDatabase> server;
};

TEST_F(Move, EveryRowGoesToTheServerAndBackWithTheSameChecksums) {
    AddPaidOuts(10000);
    const std::string storeBytes = testsupport::ReadBytes(data + "/store.db");
    // The reference for the whole test, taken once the extra rows are in; both moves and the last
    // reading must give this same list, in the same order.
    const std::vector<store::TableSum> first = store::StoreSums(data);
    // Stops the test here if the table is missing, since the next line follows the pointer.
    ASSERT_NE(Find(first, "PaidOut"), nullptr);
    EXPECT_EQ(Find(first, "PaidOut")->rows, 10000);
    EXPECT_EQ(Find(first, "product1")->rows, 24);

    // The move reads both stores through the layer: its sums of the new store are the first ones.
    EXPECT_EQ(ToServer(), first);
    EXPECT_NE(said.find("  paidout.mdb PaidOut: 10000 rows, SHA-256 " + Find(first, "PaidOut")->sha256 + ", equal\n"),
              std::string::npos)
        << said;
    // The server file names the database; the store file is kept, as it was, under its moved name.
    EXPECT_EQ(testsupport::ReadBytes(data + "/storeserver.ini"),
              "host=" + server->Host() + "\r\nport=" + server->Port() + "\r\ndbname=" + server->name() +
                  "\r\nuser=" + server->User() + "\r\n");
    EXPECT_FALSE(fs::exists(data + "/store.db"));
    const std::optional<fs::path> moved = Starting(data, "store.db.moved-");
    ASSERT_TRUE(moved);
    // The time itself is unknown, so only the length is checked: 15 characters of prefix and 15 of
    // date and time.
    EXPECT_EQ(moved->filename().string().size(), std::string("store.db.moved-yyyymmdd-hhmmss").size());
    EXPECT_EQ(testsupport::ReadBytes(*moved), storeBytes);
    EXPECT_FALSE(Starting(data, "~move-"));
    // Finds row 2 of AddPaidOuts by its amount, asking the server directly and not through the
    // layer: the sign and the fourth decimal arrived.
    EXPECT_EQ(server->Value("SELECT count(*) FROM paidout.\"PaidOut\" WHERE \"Amount\" = -0.0002"), "1");

    // The sums made while coming back must equal those taken before the store ever left its file.
    EXPECT_EQ(ToFile(), first);
    EXPECT_TRUE(fs::exists(data + "/store.db"));
    EXPECT_FALSE(fs::exists(data + "/storeserver.ini"));
    EXPECT_TRUE(Starting(data, "storeserver.ini.moved-"));
    EXPECT_FALSE(Starting(data, "~move-"));
    EXPECT_EQ(store::StoreSums(data), first);  // the store file now in use
    // The server's database is kept as it was.
    EXPECT_EQ(server->Value("SELECT count(*) FROM paidout.\"PaidOut\""), "10000");
}

TEST_F(Move, AFailureBeforeTheSwitchLeavesTheOldStoreInUse) {
    AddPaidOuts(50);
    const std::string storeBytes = testsupport::ReadBytes(data + "/store.db");
    const std::vector<std::string> names = Names(data);
    const std::vector<store::TableSum> first = store::StoreSums(data);
    bool called = false;
    // The move calls this once the new store is filled and before the folder changes over, so
    // throwing here stands for a failure at the last moment the old store can still be kept.
    store::testing::SetBeforeSwitch([&] {
        called = true;
        EXPECT_TRUE(ServerHoldsStore());  // laid and filled, not yet in use
        throw std::runtime_error("The power went.");
    });
    try {
        ToServer();
        // Reached only if the move did not throw. It records the failure without ending the test,
        // so the checks below still tell what state was left.
        ADD_FAILURE() << "moved";
    } catch (const store::MoveFailed& e) {
        EXPECT_STREQ(e.what(), "The power went.");
    }
    // Without this, a move that failed earlier for another reason could seem to have been tested
    // at the switch.
    EXPECT_TRUE(called);
    EXPECT_EQ(testsupport::ReadBytes(data + "/store.db"), storeBytes);
    EXPECT_EQ(Names(data), names);
    // The failed move also took away what it had laid on the server, which lets the next move use
    // the same database.
    EXPECT_FALSE(ServerHoldsStore());
    EXPECT_EQ(store::StoreSums(data), first);

    // Once on the server, a failed move back leaves the server store in use.
    store::testing::SetBeforeSwitch(nullptr);
    // Has to succeed with the hook cleared, to give the second half a store in use on the server.
    ToServer();
    const std::string serverFile = testsupport::ReadBytes(data + "/storeserver.ini");
    const std::vector<std::string> onServer = Names(data);
    store::testing::SetBeforeSwitch([] { throw std::runtime_error("The disk is full."); });
    EXPECT_THROW(ToFile(), store::MoveFailed);
    EXPECT_EQ(testsupport::ReadBytes(data + "/storeserver.ini"), serverFile);
    EXPECT_EQ(Names(data), onServer);
    // With the names and the server file unchanged, these sums are read from the server's store,
    // which the failed move back left whole.
    EXPECT_EQ(store::StoreSums(data), first);
}

TEST_F(Move, AStationWithADatabaseOpenRefusesTheMove) {
    const std::string storeBytes = testsupport::ReadBytes(data + "/store.db");
    {
        testsupport::Child station("move_holder", {data + "/products.mdb"});
        // Waits until the child says it has the database open. Without this the move could run
        // first and find nobody at work.
        ASSERT_EQ(station.readLine(), "held");
        try {
            ToServer();
            ADD_FAILURE() << "moved";
        } catch (const store::MoveFailed& e) {
            EXPECT_EQ(e.number(), 3045);
            EXPECT_STREQ(e.what(), "The store is in use: products.mdb is open at a station or in another program "
                                   "(error 3045). Close the programs on every station, then move the store again. "
                                   "Nothing was changed.");
        }
        // The child holds the database until it gets this line; waiting for its end makes sure the
        // move further down does not meet it.
        station.writeLine("go");
        EXPECT_EQ(station.wait(), 0);
    }
    EXPECT_EQ(testsupport::ReadBytes(data + "/store.db"), storeBytes);
    EXPECT_FALSE(fs::exists(data + "/storeserver.ini"));
    EXPECT_FALSE(ServerHoldsStore());

    // On the server the station is named: its machine's name, as its session on the server gives it.
    ToServer();
    testsupport::Child station("move_holder", {data + "/Sales.mdb"});
    ASSERT_EQ(station.readLine(), "held");
    // The buffer starts as zeros and gethostname is given one byte less, so the name is ended even
    // if it was cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string machine;
    // The name as the message gives it: up to the first dot, at most 15 characters, in capitals. A
    // host "till-2.shop" gives "TILL-2".
    for (char* p = host; *p && *p != '.' && machine.size() < 15; ++p) machine += char(std::toupper(*p));
    try {
        ToFile();
        ADD_FAILURE() << "moved";
    } catch (const store::MoveFailed& e) {
        EXPECT_EQ(e.number(), 3045);
        EXPECT_EQ(std::string(e.what()),
                  "The store is in use: Sales.mdb is open at a station or in another program (error 3045); "
                  "connected to the store's server: " + machine +
                      ". Close the programs on every station, then move the store again. Nothing was changed.");
    }
    // Let go only after the refusal has been checked, so the station was connected for the whole
    // attempt.
    station.writeLine("go");
    EXPECT_EQ(station.wait(), 0);
    EXPECT_TRUE(fs::exists(data + "/storeserver.ini"));
    EXPECT_FALSE(fs::exists(data + "/store.db"));
}

}  // namespace
