// Stations in real processes meeting over the store's locks, on either engine: writes outside a transaction
// waiting for another station's, a station killed inside its transaction, deny-read holds met inside a
// transaction, exclusive opens, and (on a server) a connection that breaks at the commit, a link that is
// slow, silent or cut under a typed query, and a hold whose lock session the server ended. The children
// "hold" and "long_writer" are sharing_test.cpp's.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/db/commit_doubt.h"
#include "platform/db/dbfiles.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"
#include "platform/db/query_bounds.h"
#include "platform/db/read_seam.h"
#include "platform/db/server_testing.h"
#include "platform/db/storefiles.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/forwarder.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;
using testsupport::Child;

class Stations : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        db::Database s = ws.OpenDatabase(data + "Sales.mdb");
        s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (0, 0)");
    }
    static int64_t Count(db::Database& d, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        return d.OpenRecordset(sql, values, db::dbOpenSnapshot).Fields(0).Value().toLong();
    }
    static Money Current(db::Database& s) { return s.OpenRecordset("sales")("Current").toMoney(); }
    // A transaction that adds one History row with the number, its commit meeting the cut: the commit's
    // error (0 when it committed).
    int AddWithCut(db::Database& h, const std::string& number, db::testing::CommitCut cut) {
        ws.BeginTrans();
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES (?)", {number});
        db::testing::CutNextServerCommit(cut);
        return ErrorOf([&] { ws.CommitTrans(); });
    }
};

using Clock = std::chrono::steady_clock;

// A connection of the test's own to a database of the test server.
PGconn* ServerConnection(const std::string& database) {
    const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                      port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                      user = testsupport::ServerSetting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// SQL run on the test's database as it stands, on a connection of the test's own.
void OnServer(const std::string& database, const std::string& sql) {
    PGconn* c = ServerConnection(database);
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
}


TEST_F(Stations, AWriteOutsideATransactionWaitsForTheStoreThenGivesALockNumber) {
    db::SetWaitBounds(std::chrono::milliseconds(300), std::chrono::milliseconds(600));
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset rs = s.OpenRecordset("sales");
    {
        Child w("long_writer", {data});
        ASSERT_EQ(w.readLine(), "holding");
        auto start = Clock::now();
        EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 7"); }), 3260);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
        rs.Edit();
        rs.Fields("Current").setValue(Money::fromWhole(8));
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3186);
        EXPECT_FALSE(ws.InTransaction());
        // The other station lets go within the bound: the same save waits for it and records.
        db::SetWaitBounds(std::chrono::milliseconds(5000), std::chrono::milliseconds(5000));
        w.writeLine("commit");
        rs.Update();
        EXPECT_EQ(w.readLine(), "done");
    }
    EXPECT_EQ(Current(s), Money::fromWhole(8));
    // A transaction begun while another station holds the store begins once it lets go within the bound.
    Child w("long_writer", {data});
    ASSERT_EQ(w.readLine(), "holding");
    w.writeLine("commit");
    ws.BeginTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(5));  // the other station's
    s.Execute("UPDATE [sales] SET [Current] = 9");
    ws.CommitTrans();
    EXPECT_EQ(w.readLine(), "done");
    EXPECT_EQ(Current(s), Money::fromWhole(9));
}

TEST_F(Stations, AStationKilledInsideItsTransactionFreesTheStoreAndLeavesNoneOfItsChanges) {
    {
        Child w("long_writer", {data});
        ASSERT_EQ(w.readLine(), "holding");
        w.kill(9);
        w.wait();
    }
    db::SetWaitBounds(std::chrono::milliseconds(300), std::chrono::milliseconds(3000));
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    EXPECT_EQ(Current(s), Money());
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 2");
    ws.CommitTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(2));
}

// Edit works on the record as it stands: one read before the transaction, or in an earlier one, is read
// again (another station may have changed it since); one read or saved inside the transaction, which
// holds the store's write lock, stands as read. On a server a record sought, edited and saved in a
// transaction is two round trips: the Seek, and the UPDATE that gives the stored row back.
TEST_F(Stations, EditWorksOnTheRecordAsItStandsWhereverItWasRead) {
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset rs = s.OpenRecordset("sales");
    rs.setIndex("Record");
    rs.Seek("=", {0});
    ASSERT_EQ(rs("Current").toMoney(), Money());
    // Another station writes 5; then, in a transaction, the Edit sees it and the record saves `value`.
    auto editAfterAnotherStation = [&](Money value) {
        Child w("long_writer", {data});
        ASSERT_EQ(w.readLine(), "holding");
        w.writeLine("commit");
        ASSERT_EQ(w.readLine(), "done");
        ws.BeginTrans();
        rs.Edit();
        EXPECT_EQ(rs("Current").toMoney(), Money::fromWhole(5));
        rs.Fields("Current").setValue(value);
        rs.Update();
        EXPECT_EQ(rs("Current").toMoney(), value);
    };
    editAfterAnotherStation(Money::fromWhole(6));
    const long long before = db::testing::ServerRoundTrips();
    rs.Seek("=", {0});
    rs.Edit();
    rs.Fields("Current").setValue(rs("Current").toMoney() + Money::fromWhole(1));
    rs.Update();
    if (testsupport::OnServerStore()) {
        EXPECT_EQ(db::testing::ServerRoundTrips() - before, 2);
    }
    ws.CommitTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(7));
    // Read in the transaction that ended: read again in the next.
    editAfterAnotherStation(Money::fromWhole(8));
    ws.CommitTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(8));
}

TEST_F(Stations, ATableHeldDenyReadElsewhereIsRefusedAtOnceInsideATransactionWhichGoesOn) {
    // Bounds long beside the refusal, so that "at once" and "after the wait" tell apart on a loaded machine.
    db::SetWaitBounds(std::chrono::milliseconds(15000), std::chrono::milliseconds(20000));
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    Child holder("hold", {data + "Sales.mdb", "denyread", "sales"});
    ASSERT_EQ(holder.readLine(), "ok");
    ws.BeginTrans();
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('T1')");
    auto start = Clock::now();
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 1"); }), 3262);
    EXPECT_EQ(ErrorOf([&] { Count(s, "SELECT count(*) FROM [sales]"); }), 3262);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(7500));
    EXPECT_TRUE(ws.InTransaction());
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('T2')");
    ws.CommitTrans();
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History]"), 2);
    holder.writeLine("go");
    holder.wait();
    EXPECT_EQ(Current(s), Money());
}

// Every kind of write on a table another station holds deny-read is refused at once inside a transaction,
// writes nothing and leaves the transaction going; a write that finds the table free, whether it changes a
// row or none, keeps it from being taken by another station until the transaction ends.
TEST_F(Stations, EveryWriteOnATableHeldElsewhereIsRefusedInsideATransactionAndOneOnAFreeTableKeepsItFree) {
    db::SetWaitBounds(std::chrono::milliseconds(15000), std::chrono::milliseconds(20000));
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset table = s.OpenRecordset("sales");
    struct Write {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"an UPDATE of a row", [&] { s.Execute("UPDATE [sales] SET [Current] = 1 WHERE [Record] = 0"); }},
        {"an UPDATE of no row", [&] { s.Execute("UPDATE [sales] SET [Current] = 1 WHERE [Record] = 99"); }},
        {"an UPDATE whose condition has an OR",
         [&] { s.Execute("UPDATE [sales] SET [Current] = 1 WHERE [Record] = 99 OR [Record] = 0"); }},
        {"an INSERT", [&] { s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (?, ?)", {5, 2}); }},
        {"an INSERT of a Null", [&] { s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (6, NULL)"); }},
        {"a DELETE", [&] { s.Execute("DELETE FROM [sales]"); }},
        {"a record added",
         [&] {
             table.AddNew();
             table.Fields("Record").setValue(7);
             table.Update();
         }},
    };
    {
        Child holder("hold", {data + "Sales.mdb", "denyread", "sales"});
        ASSERT_EQ(holder.readLine(), "ok");
        ws.BeginTrans();
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('W1')");
        for (const Write& w : writes) {
            SCOPED_TRACE(w.what);
            EXPECT_EQ(ErrorOf(w.run), 3262);
            if (std::string_view(w.what) == "a record added") table.CancelUpdate();
            EXPECT_TRUE(ws.InTransaction());
        }
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('W2')");
        ws.CommitTrans();
        holder.writeLine("go");
        holder.wait();
    }
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History]"), 2);
    EXPECT_EQ(Count(s, "SELECT count(*) FROM [sales]"), 1);
    EXPECT_EQ(Current(s), Money());
    // Free: each write keeps the table from another station's deny-read until the transaction ends (on a
    // server; a file store's transaction takes no table).
    if (!testsupport::OnServerStore()) return;
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        ws.BeginTrans();
        EXPECT_EQ(ErrorOf(w.run), 0);
        Child during("hold", {data + "Sales.mdb", "denyread", "sales"});
        EXPECT_EQ(during.readLine(), "err 3262");
        ws.Rollback();
        Child after("hold", {data + "Sales.mdb", "denyread", "sales"});
        EXPECT_EQ(after.readLine(), "ok");
        after.writeLine("go");
        after.wait();
    }
    EXPECT_EQ(Count(s, "SELECT count(*) FROM [sales]"), 1);
}

// A sale's transaction sends the server its own statements and the store's: BEGIN with the statement that
// takes the store's writer lock and writes the transaction's mark, the look at the holds of a table first
// read, each read and write (a write's check goes with it), and the COMMIT. What comes back is what the
// sale reads: the row sought, the field it wrote as stored, the new row's id. The marks of transactions
// known to be saved are cleared now and then, so that they never pile up.
TEST_F(Stations, ASaleSendsTheServerOnlyItsOwnStatementsAndItsMarksDoNotPileUp) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset rs = s.OpenRecordset("sales");
    rs.setIndex("Record");
    auto sale = [&](int n) {
        ws.BeginTrans();
        rs.Seek("=", {0});
        rs.Edit();
        rs.Fields("Current").setValue(rs("Current").toMoney() + Money::fromWhole(1));
        rs.Update();
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES (?)", {"S" + std::to_string(n)});
        ws.CommitTrans();
    };
    sale(1);
    sale(2);
    const long long trips = db::testing::ServerRoundTrips(), statements = db::testing::ServerStatements(),
                    values = db::testing::ServerValues();
    sale(3);
    // BEGIN; the lock and mark | the holds of sales; the Seek | the UPDATE | the INSERT | COMMIT.
    EXPECT_EQ(db::testing::ServerStatements() - statements, 7);
    EXPECT_EQ(db::testing::ServerRoundTrips() - trips, 5);
    // The row's id, Record, Current and January | Current | the History row's id.
    EXPECT_EQ(db::testing::ServerValues() - values, 6);
    EXPECT_EQ(Current(s), Money::fromWhole(3));
    for (int n = 4; n <= 80; ++n) sale(n);
    EXPECT_EQ(Current(s), Money::fromWhole(80));
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History]"), 80);
    PGconn* c = ServerConnection(server->database());
    PGresult* r = PQexec(c, "SELECT count(*) FROM pos_meta.commits");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_LE(std::atoi(PQgetvalue(r, 0, 0)), 33);
    PQclear(r);
    PQfinish(c);
}

TEST_F(Stations, AnExclusiveOpenShutsOutOtherStationsAndOtherHandles) {
    {
        Child ex("hold", {data + "products.mdb", "exclusive"});
        ASSERT_EQ(ex.readLine(), "ok");
        EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "products.mdb"); }), 3045);
        db::Database other = ws.OpenDatabase(data + "customer.mdb");  // the rest of the store is free
        ex.writeLine("go");
        ex.wait();
    }
    db::Database mine = ws.OpenDatabase(data + "products.mdb", true);
    db::Workspace second;
    EXPECT_EQ(ErrorOf([&] { second.OpenDatabase(data + "products.mdb"); }), 3045);
    Child sh("hold", {data + "products.mdb", "shared"});
    EXPECT_EQ(sh.readLine(), "err 3045");
    mine.Close();
    db::Database shared = second.OpenDatabase(data + "products.mdb");
    Child ex("hold", {data + "products.mdb", "exclusive"});
    EXPECT_EQ(ex.readLine(), "err 3045");
}

TEST_F(Stations, ALogicalDatabaseIsMeasuredCompactedRepairedAndCopiedInPlace) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    {
        db::Recordset rs = p.OpenRecordset("product1");
        for (int i = 0; i < 300; ++i)
            dbtest::AddProduct(rs, "P" + std::to_string(i), "S", Money::fromCents(100 + i), i % 7);
    }
    p.Execute("DELETE FROM [product1] WHERE [Shelf] > 2");
    EXPECT_GT(db::FileLength(data + "products.mdb"), 0);
    p.Close();
    ws.CompactDatabase(data + "products.mdb");
    ws.RepairDatabase(data + "products.mdb");
    ws.CopyDatabase(data + "products.mdb", data + "copy.mdb");
    p = ws.OpenDatabase(data + "products.mdb");
    const std::string sum = "SELECT count(*), sum([Standard Price]) FROM [product1]";
    db::Recordset live = p.OpenRecordset(sum, db::dbOpenSnapshot);
    EXPECT_EQ(live.Fields(0).Value().toLong(), 129);
    db::Database copy = ws.OpenDatabase(data + "copy.mdb");
    db::Recordset copied = copy.OpenRecordset(sum, db::dbOpenSnapshot);
    EXPECT_EQ(copied.Fields(0).Value().toLong(), 129);
    EXPECT_EQ(copied.Fields(1).Value().toMoney(), live.Fields(1).Value().toMoney());
    // The table walks in index order from the first row to the last, a page at a time on a server.
    db::Recordset rs = p.OpenRecordset("product1");
    rs.setIndex("Shelf Code");
    int walked = 0;
    std::string last;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++walked) {
        const std::string key = std::to_string(rs("Shelf").toLong()) + "/" + rs("Product Code").toText();
        EXPECT_LT(last, key);
        last = key;
    }
    EXPECT_EQ(walked, 129);
}

// The network fails as the changes are saved: what the server says about the transaction is what the
// station is told. The server's session may go on without hearing that the station went (the link died in
// between): a COMMIT it still runs (a check deferred to the commit takes half a second) is waited for, and
// one it never got is ended with its session, so that the store is free at once and Retry records the
// changes once.
TEST_F(Stations, ACommitWhoseConnectionBreaksIsWhatTheServerSaysOfIt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::SetWaitBounds(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    OnServer(server->database(),
             "CREATE FUNCTION public.slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
             "$$BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END$$; "
             "CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON history.\"History\" DEFERRABLE INITIALLY "
             "DEFERRED FOR EACH ROW EXECUTE FUNCTION public.slow_commit()");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    using db::testing::CommitCut;
    struct Case {
        const char* number;
        CommitCut cut;
        int error;  // 0: saved
    };
    const Case cases[] = {{"C1", CommitCut::AfterCommitSent, 0},
                          {"C2", CommitCut::BeforeCommit, 3197},
                          {"C3", CommitCut::AfterCommitSentSessionAlive, 0},
                          {"C4", CommitCut::BeforeCommitSessionAlive, 3197}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(AddWithCut(h, c.number, c.cut), c.error);
        EXPECT_FALSE(ws.InTransaction());
        EXPECT_EQ(Count(h, "SELECT count(*) FROM [History] WHERE [Transaction Number] = ?", {c.number}),
                  c.error == 0 ? 1 : 0);
        // No old session holds the store.
        const auto start = Clock::now();
        EXPECT_EQ(ErrorOf([&] {
                      ws.BeginTrans();
                      ws.CommitTrans();
                  }),
                  0);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
    }
    ws.BeginTrans();
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('C5')");
    ws.CommitTrans();
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History]"), 3);
}

}  // namespace

namespace {

// Ends every session of the test's database but its own, as a restart of the server does, and waits
// until they are gone.
void EndSessions(const std::string& database) {
    PGconn* c = ServerConnection("postgres");
    ASSERT_EQ(PQstatus(c), CONNECTION_OK);
    const char* name[] = {database.c_str()};
    PQclear(PQexecParams(c, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", 1, nullptr,
                         name, nullptr, nullptr, 0));
    for (int i = 0; i < 200; ++i) {
        PGresult* r = PQexecParams(c, "SELECT count(*) FROM pg_stat_activity WHERE datname = $1", 1, nullptr, name,
                                   nullptr, nullptr, 0);
        const bool gone = std::string(PQgetvalue(r, 0, 0)) == "0";
        PQclear(r);
        if (gone) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    PQfinish(c);
}

// The server ends the station's sessions, as a restart does. Outside a transaction the next statement
// runs on a new connection; a transaction whose connection broke fails until the caller ends it, its
// Rollback never fails and leaves nothing open or counted; a BeginTrans on a session the server ended
// begins on a new one.
TEST_F(Stations, ASessionTheServerEndedIsReplacedAndATransactionOnItEndsWithTheCallersRollback) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset rs = s.OpenRecordset("sales");
    rs.setIndex("Record");
    EndSessions(server->database());
    rs.Seek("=", {0});
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(Current(s), Money());

    EndSessions(server->database());
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 4");
    ws.CommitTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(4));

    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 5");
    EndSessions(server->database());
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 6"); }), 3043);
    EXPECT_TRUE(ws.InTransaction());
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3003);
    ws.Rollback();
    EXPECT_FALSE(ws.InTransaction());
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(ErrorOf([&] { ws.Rollback(); }), 3034);
    for (int i = 0; i < 3; ++i) {
        ws.BeginTrans();
        s.Execute("UPDATE [sales] SET [Current] = [Current] + 1");
        ws.CommitTrans();
    }
    EXPECT_EQ(Current(s), Money::fromWhole(7));

    // Its commit: the server did not save it, and nothing stays open.
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 9");
    EndSessions(server->database());
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), 3197);
    EXPECT_FALSE(ws.InTransaction());
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(Current(s), Money::fromWhole(7));

    // A write outside a transaction on a session the server ended never reached it: it runs once, on a
    // new connection.
    EndSessions(server->database());
    s.Execute("UPDATE [sales] SET [Current] = [Current] + 1");
    EXPECT_EQ(Current(s), Money::fromWhole(8));
    // One the server ran and whose answer was lost is never sent again: whether it was saved is not known.
    db::testing::CutNextServerCommit(db::testing::CommitCut::AfterCommitSent);
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = [Current] + 1"); }), 3720);
    EXPECT_EQ(Current(s), Money::fromWhole(9));

    // A transaction rolled back on a sound connection leaves none behind: after a break the next read
    // outside a transaction runs on a new connection.
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 1");
    ws.Rollback();
    EndSessions(server->database());
    EXPECT_FALSE(ws.InTransaction());
    EXPECT_EQ(Current(s), Money::fromWhole(9));
}

// The server ends the station's idle session just as its BeginTrans goes out (after the station looked at
// its connection, before the BEGIN reached the server): nothing began, so the BEGIN runs once more on a
// new connection, and the transaction's write commits once.
std::string gEndAtBegin;  // the database whose sessions the next round trip's hook ends
void EndSessionsAtBegin(const char* what) {
    if (std::string_view(what) != "pipeline" || gEndAtBegin.empty()) return;
    const std::string database = std::move(gEndAtBegin);
    gEndAtBegin.clear();
    EndSessions(database);
}
TEST_F(Stations, ABeginTransOnASessionTheServerEndsAsItGoesOutBeginsOnANewConnection) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    const std::string count = "SELECT count(*) FROM [History] WHERE [Transaction Number] = ?";
    EXPECT_EQ(Count(h, count, {"B1"}), 0);
    gEndAtBegin = server->database();
    db::testing::SetServerCallHook(&EndSessionsAtBegin);
    const int begun = ErrorOf([&] { ws.BeginTrans(); });
    db::testing::SetServerCallHook(nullptr);
    ASSERT_EQ(begun, 0);
    EXPECT_TRUE(gEndAtBegin.empty()) << "the BEGIN went out on no session";
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('B1')");
    ws.CommitTrans();
    EXPECT_EQ(Count(h, count, {"B1"}), 1);
}

// A COMMIT whose connection breaks while the server cannot be reached, however long the station asks:
// whether the server saved the changes is not known (3720), which offers no Retry (they may have been).
TEST_F(Stations, ACommitTheServerCannotBeAskedAboutIsNotKnown) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::SetWaitBounds(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    const std::string count = "SELECT count(*) FROM [History] WHERE [Transaction Number] = ?";
    // The station reaches the server through a link that then refuses every new connection.
    testsupport::Forwarder link("127.0.0.1", std::stoi(testsupport::ServerSetting("POS_PG_PORT", "55474")));
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    struct Direct {  // later connections reach the server directly again
        ~Direct() { db::testing::ReachServerThrough("", ""); }
    } direct;
    db::Workspace through;
    db::Database th = through.OpenDatabase(data + "history.mdb");
    through.BeginTrans();
    th.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('A3')");
    link.refuse();
    db::testing::CutNextServerCommit(db::testing::CommitCut::AfterCommitSent);
    db::CommitDoubt doubt;
    try {
        through.CommitTrans();
        ADD_FAILURE() << "the commit was taken for known";
    } catch (const db::CommitNotKnown& e) {
        EXPECT_EQ(e.number(), 3720);
        const std::string said =
            "The connection to the server broke as the changes were saved, and whether the server saved them is "
            "not known: look for them before entering them again.";
        EXPECT_EQ(e.description().substr(0, said.size()), said);
        doubt = e.doubt();
    }
    EXPECT_FALSE(through.InTransaction());
    EXPECT_EQ(Count(h, count, {"A3"}), 1);  // it was saved: the server had the COMMIT

    // Asked later, the answer stays the same as often as it is asked (a station whose file could not let go
    // of the doubt asks again at its next start), until the doubt is forgotten with its mark.
    link.refuse(false);
    EXPECT_NE(doubt.server.find('/'), std::string::npos) << doubt.server;
    EXPECT_EQ(db::AskCommitFate(doubt), db::CommitFate::Saved);
    EXPECT_EQ(db::AskCommitFate(doubt), db::CommitFate::Saved);
    EXPECT_TRUE(db::ForgetCommit(doubt));
    EXPECT_EQ(db::AskCommitFate(doubt), db::CommitFate::NotSaved);
}

// Every link of the station fails as one whose keepalives ran out (libpq leaves such a connection
// "connected"): outside a transaction the next statement runs on a new connection, whatever it is (a read,
// a write, a BeginTrans, a table opened deny-read, which takes its hold on the lock connection); inside one
// it fails with 3043, the lost connection's number, and the transaction ends with the caller's rollback.
TEST_F(Stations, ALinkThatFailsIsMadeAgainOutsideATransactionAndGives3043InsideOne) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Recordset held = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    held.Close();
    db::testing::FailServerLinks();
    EXPECT_EQ(Current(s), Money());
    db::testing::FailServerLinks();
    s.Execute("UPDATE [sales] SET [Current] = [Current] + 1");
    EXPECT_EQ(Current(s), Money::fromWhole(1));
    db::testing::FailServerLinks();
    ws.BeginTrans();
    db::Recordset rs = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    rs.setIndex("Record");
    rs.Seek("=", {0});
    rs.Edit();
    rs.Fields("Current").setValue(Money::fromWhole(2));
    rs.Update();
    rs.Close();
    ws.CommitTrans();
    EXPECT_EQ(Current(s), Money::fromWhole(2));

    ws.BeginTrans();
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('L1')");
    db::testing::FailServerLinks();
    EXPECT_EQ(ErrorOf([&] { h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('L2')"); }), 3043);
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 3"); }), 3043);
    EXPECT_TRUE(ws.InTransaction());
    ws.Rollback();
    EXPECT_FALSE(ws.InTransaction());
    ws.BeginTrans();
    h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('L3')");
    ws.CommitTrans();
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History]"), 1);
    EXPECT_EQ(Current(s), Money::fromWhole(2));
}

// A read's rows come as its caller steps to them: when the link fails while most of them are still on
// the server, the rows that came are handed over and the step that reaches the failure gives 3043; the
// next statement runs on a new connection. A read let go of part-read leaves its connection to the next.
TEST_F(Stations, ALinkThatFailsWhileAReadsRowsComeGives3043AtTheStepThatReachesIt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    // 64 MB of rows: more than the link and the kernel hold on their way.
    const std::string notes(1 << 20, 'n');
    for (int i = 0; i < 64; ++i)
        p.Execute("INSERT INTO [product1] ([Product Code], [Notes]) VALUES (?, ?)",
                  {db::Variant("P" + std::to_string(i)), db::Variant(notes)});
    const std::string query = "SELECT [Product Code], [Notes] FROM [product1]";
    int read = 0;
    EXPECT_EQ(ErrorOf([&] {
                  p.ForEachRow(query, {}, [&](const db::QueryRow& r) {
                      EXPECT_EQ(r[1].toText().size(), notes.size());
                      if (++read == 1) db::testing::FailServerLinks();
                  });
              }),
              3043);
    EXPECT_GE(read, 1);
    EXPECT_LT(read, 64);
    EXPECT_EQ(Count(p, "SELECT count(*) FROM [product1]"), 64);
    read = 0;
    EXPECT_EQ(ErrorOf([&] {
                  p.ForEachRow(query, {}, [&](const db::QueryRow&) {
                      if (++read == 2) throw rt::RuntimeError(3021, "stop");
                  });
              }),
              3021);
    EXPECT_EQ(read, 2);
    p.Execute("DELETE FROM [product1] WHERE [Product Code] = 'P0'");
    EXPECT_EQ(Count(p, "SELECT count(*) FROM [product1]"), 63);
}

// A station whose link goes silent in the middle of its transaction (a cable pulled): the server ends the
// session once it has idled past its bound inside the transaction, so another station's BeginTrans goes on;
// the stalled station's next statement fails with 3043 once its own TCP gives up on the bytes it sent (the
// probe of its session, which the silent link does not answer either, says nothing), and once the link is
// back it records on a new connection. The test's bounds are short.
TEST_F(Stations, AStalledLinkFailsItsStationWith3043AndTheOthersGoOn) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::testing::SetSilenceBounds({std::chrono::milliseconds(1000), std::chrono::milliseconds(400),
                                   std::chrono::milliseconds(400)});
    struct Bounds {
        ~Bounds() { db::testing::SetSilenceBounds({}); }
    } bounds;
    db::SetWaitBounds(std::chrono::milliseconds(2000), std::chrono::milliseconds(4000));
    testsupport::Forwarder link("127.0.0.1", std::stoi(testsupport::ServerSetting("POS_PG_PORT", "55474")));
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace stalled;
    db::Database hs = stalled.OpenDatabase(data + "history.mdb");
    db::testing::ReachServerThrough("", "");
    struct Resume {  // the link comes back before the stalled station lets go of its connection
        testsupport::Forwarder& link;
        ~Resume() { link.resume(); }
    } resume{link};
    db::Workspace other;
    db::Database ho = other.OpenDatabase(data + "history.mdb");

    stalled.BeginTrans();
    hs.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('S1')");
    link.failStalledAfter(std::chrono::milliseconds(800));
    link.stall();
    auto start = Clock::now();
    ASSERT_EQ(ErrorOf([&] {
                  other.BeginTrans();
                  ho.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('O1')");
                  other.CommitTrans();
              }),
              0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));

    start = Clock::now();
    EXPECT_EQ(ErrorOf([&] { hs.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('S2')"); }), 3043);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_TRUE(stalled.InTransaction());
    stalled.Rollback();
    link.resume();
    stalled.BeginTrans();
    hs.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('S3')");
    stalled.CommitTrans();
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History] WHERE [Transaction Number] IN ('S1', 'S2')"), 0);
    EXPECT_EQ(Count(h, "SELECT count(*) FROM [History] WHERE [Transaction Number] IN ('S3', 'O1')"), 2);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// Typed queries (the back office's) on a station's connection: twelve products, and bounds the tests set.
class TypedStations : public Stations {
protected:
    void SetUp() override {
        Stations::SetUp();
        db::Database d = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
        for (int i = 0; i < 12; ++i) dbtest::AddProduct(rs, "P" + std::to_string(i), std::to_string(i), Money::fromWhole(1));
    }
    void TearDown() override {
        db::SetTypedQueryBounds(db::QueryBounds{});
        db::testing::SetSilenceBounds({});
        db::testing::ReachServerThrough("", "");
        db::testing::SetServerCallHook(nullptr);
        Stations::TearDown();
    }
    // Twelve rows joined with themselves `n` times, counted: 12^n combinations.
    static std::string Combinations(int n) {
        std::string from = "[product1] AS a0";
        for (int i = 1; i < n; ++i) from += ", [product1] AS a" + std::to_string(i);
        return "SELECT COUNT(*) AS n FROM " + from;
    }
    static int Port() { return std::stoi(testsupport::ServerSetting("POS_PG_PORT", "55474")); }
    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }
};

// A window's work that runs while a typed query asks its stop check (a grid painting, a timer) and reaches
// for the same connection is refused at once; the query in flight goes on, and its stop check still
// stops it.
TEST_F(TypedStations, WorkStartedInsideAQuerysStopCheckIsRefusedAndTheQueryStillStops) {
    db::QueryBounds b;
    b.time = 60000ms;  // the stop (3059) ends it long before its time bound (3712) could
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    int asked = 0, inner = -1;
    db::QueryStopCheck stop([&] {
        if (++asked == 1) {
            inner = ErrorOf([&] {
                d.OpenRecordset("SELECT [Product Code] FROM [product1]", db::dbOpenSnapshot, db::dbTypedByUser);
            });
        }
        return asked >= 4;
    });
    const auto start = Clock::now();
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(Combinations(7), db::dbOpenSnapshot, db::dbTypedByUser); }), 3059);
    EXPECT_LT(Seconds(start), 30.0);
    EXPECT_EQ(inner, 3219);
    // The connection is as it was.
    EXPECT_EQ(Count(d, "SELECT count(*) FROM [product1]"), 12);
}

// A large value sent over a slow link: the server waits for the rest of it, which is still arriving, and
// nothing comes back for longer than the silence bound. The link is slow, not silent: the write goes
// through. (The probe's bound is long enough that the links' own TCP bound, silence and probe together,
// outlasts the pauses of a loopback link's window, also on a loaded machine, while the upload takes twice
// the silence bound, and the probe itself may wait behind the throttled upload. The forwarder takes the
// station's bytes a hundredth of a second's worth at a time, so the station hears an acknowledgement only
// once its window has opened by enough, which can be most of a second apart and longer on a loaded
// machine: the silence bound is kept long beside that. The server's own bound on a transaction left idle,
// which counts while the server waits for the rest of a message, is long beside the upload however slowly
// a loaded forwarder passes it.)
TEST_F(TypedStations, ASlowButLiveUploadIsNotTakenForASilentLink) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::testing::SetSilenceBounds({15000ms, 2000ms, 15000ms});
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace slow;
    db::Database d = slow.OpenDatabase(data + "products.mdb");
    link.throttle(100000);
    const std::string notes(400000, 'n');
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE [product1] SET [Notes] = ? WHERE [Product Code] = 'P3'", {notes}); }), 0);
    link.throttle(0);
    db::Database mine = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(mine.OpenRecordset("SELECT [Notes] FROM [product1] WHERE [Product Code] = 'P3'", db::dbOpenSnapshot)
                  .Fields(0)
                  .Value()
                  .toText()
                  .size(),
              notes.size());
}

// The server ends the session that keeps the process's holds (a restart, an administrator), and another
// station then takes the table the holder had: the holder's next statement on it is refused, never run
// as if the table were still its own.
TEST_F(Stations, AHoldWhoseLockSessionWasLostIsNotBelievedHeld) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset held = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    held.setIndex("Record");
    held.Seek("=", {0});
    EXPECT_FALSE(held.NoMatch());
    OnServer("postgres",
             "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND classid = " +
                 std::to_string(0x504f54) + " AND database = (SELECT oid FROM pg_database WHERE datname = '" +
                 server->database() + "')");
    for (int i = 0; i < 200; ++i) {
        Child probe("hold", {data + "Sales.mdb", "denyread", "sales"});
        const std::string said = probe.readLine();
        if (said == "ok") {
            probe.writeLine("go");
            probe.wait();
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    Child other("hold", {data + "Sales.mdb", "denyread", "sales"});
    ASSERT_EQ(other.readLine(), "ok");
    EXPECT_EQ(ErrorOf([&] { held.Seek("=", {0}); }), 3262);
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 1"); }), 3262);
    other.writeLine("go");
    other.wait();
}

// The session that keeps the holds is lost, and the first connection made again for them cannot be made (the
// server away a moment): the next one made takes the holds again all the same, so another station is
// refused the table as before, never let in while the holder takes it for its own.
TEST_F(Stations, HoldsAreTakenAgainWhenTheFirstLockConnectionMadeAgainFailed) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Recordset held = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    held.setIndex("Record");
    held.Seek("=", {0});
    OnServer("postgres",
             "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND classid = " +
                 std::to_string(0x504f54) + " AND database = (SELECT oid FROM pg_database WHERE datname = '" +
                 server->database() + "')");
    std::this_thread::sleep_for(200ms);  // the session's end reaches the station
    db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
    EXPECT_EQ(ErrorOf([&] { held.Seek("=", {0}); }), 3043);
    db::testing::ReachServerThrough("", "");
    EXPECT_EQ(ErrorOf([&] { held.Seek("=", {0}); }), 0);
    Child other("hold", {data + "Sales.mdb", "denyread", "sales"});
    EXPECT_EQ(other.readLine(), "err 3262");
    other.wait();
}

// The same inside a transaction, the session ended after the transaction's first statement: whether the
// write itself or the COMMIT is refused, it is refused as the table's, and nothing of the transaction is
// saved.
TEST_F(Stations, AHoldLostInsideATransactionLetsNothingOfItBeSaved) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Recordset held = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    held.setIndex("Record");
    ws.BeginTrans();
    held.Seek("=", {0});
    ASSERT_FALSE(held.NoMatch());
    OnServer("postgres",
             "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND classid = " +
                 std::to_string(0x504f54) + " AND database = (SELECT oid FROM pg_database WHERE datname = '" +
                 server->database() + "')");
    std::optional<Child> other;
    for (int i = 0; i < 200 && !other; ++i) {
        other.emplace("hold", std::vector<std::string>{data + "Sales.mdb", "denyread", "sales"});
        if (other->readLine() != "ok") {
            other.reset();
            std::this_thread::sleep_for(20ms);
        }
    }
    ASSERT_TRUE(other);
    const int written = ErrorOf([&] {
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('L1')");
        held.Edit();
        held.Fields("Current").setValue(Money::fromWhole(7));
        held.Update();
    });
    const int committed = ErrorOf([&] { ws.CommitTrans(); });
    EXPECT_EQ(written == 0 ? committed : written, 3262);
    if (written != 0) ws.Rollback();
    other->writeLine("go");
    other->wait();
    held.Close();
    db::Workspace fresh;
    db::Database hf = fresh.OpenDatabase(data + "history.mdb");
    EXPECT_EQ(Count(hf, "SELECT count(*) FROM [History] WHERE [Transaction Number] = 'L1'"), 0);
    db::Database sf = fresh.OpenDatabase(data + "Sales.mdb");
    EXPECT_EQ(Current(sf), Money::fromWhole(0));
}

// A typed write outside a transaction whose link breaks just before its COMMIT's answer, while the run's
// stop check says stop and the server is slow to answer the new connection (another session holds a table
// it reads, for a moment): the server is still asked what became of the write, and says it was saved.
std::atomic<int> gCommitStage{0};
std::string gSlowDatabase;
std::thread gSlowHolder;
void SlowOnceReconnecting(const char* what) {
    if (std::string_view(what) == "commit sent") {
        gCommitStage = 1;
    } else if (std::string_view(what) == "connect" && gCommitStage == 1) {
        gCommitStage = 2;
        PGconn* c = ServerConnection(gSlowDatabase);
        PQclear(PQexec(c, "BEGIN; LOCK TABLE pos_meta.functions IN ACCESS EXCLUSIVE MODE"));
        gSlowHolder = std::thread([c] {
            std::this_thread::sleep_for(300ms);
            PQclear(PQexec(c, "COMMIT"));
            PQfinish(c);
        });
    }
}
TEST_F(TypedStations, ATypedWritesCommitIsAskedAboutWhateverTheRunsStopSays) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::SetWaitBounds(2000ms, 2000ms);
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace through;
    db::Database h = through.OpenDatabase(data + "history.mdb");
    db::testing::ReachServerThrough("", "");
    gCommitStage = 0;
    gSlowDatabase = server->database();
    db::testing::SetServerCallHook(&SlowOnceReconnecting);
    db::QueryStopCheck stop([] { return gCommitStage == 2; });
    link.cutBefore(std::string("C\0\0\0\x0b" "COMMIT\0", 12));  // the COMMIT's CommandComplete
    EXPECT_EQ(ErrorOf([&] {
                  h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('T9')",
                            db::dbFailOnError | db::dbTypedByUser);
              }),
              0);
    db::testing::SetServerCallHook(nullptr);
    if (gSlowHolder.joinable()) gSlowHolder.join();
    EXPECT_EQ(gCommitStage, 2);
    db::Database mine = ws.OpenDatabase(data + "history.mdb");
    EXPECT_EQ(Count(mine, "SELECT count(*) FROM [History] WHERE [Transaction Number] = 'T9'"), 1);
}

// The link frozen from begin() until end() (the test's), or for `most` at the longest.
class Outage {
public:
    Outage(testsupport::Forwarder& link, std::chrono::milliseconds most) : link_(link), most_(most) {}
    ~Outage() { end(); }
    Outage(const Outage&) = delete;
    Outage& operator=(const Outage&) = delete;
    void begin() {
        link_.stall();
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> l(mutex_);
            cv_.wait_for(l, most_, [this] { return ended_; });
            over_ = true;
            link_.resume();
        });
    }
    void end() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            ended_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool over() const { return over_; }

private:
    testsupport::Forwarder& link_;
    std::chrono::milliseconds most_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool ended_ = false;
    std::atomic<bool> over_{false};
    std::thread thread_;
};

// A typed query's run says stop (Esc, or its own time bound) while its link is frozen: the cancel cannot
// reach the server, nor its answer come back, and the window is not held for them past the silence bound:
// the query ends with the lost connection's 3043 while the link is still frozen (the outage lasts half a
// minute), and the next statement runs on a new connection once the link is back.
TEST_F(TypedStations, AStopOnAFrozenLinkDoesNotHoldTheWindowForTheOutage) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::testing::SetSilenceBounds({10000ms, 300ms, 300ms});
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace through;
    db::Database d = through.OpenDatabase(data + "products.mdb");
    struct Case {
        const char* stop;
        std::chrono::milliseconds time;  // the run's time bound
        bool esc;                        // Esc at the run's second stop check
    };
    for (const Case& c : {Case{"Esc", 60000ms, true}, Case{"time bound", 1000ms, false}}) {
        SCOPED_TRACE(c.stop);
        db::QueryBounds b;
        b.time = c.time;
        db::SetTypedQueryBounds(b);
        Outage outage(link, 30000ms);
        int asked = 0;
        db::QueryStopCheck stop([&] {
            if (++asked == 1) outage.begin();
            return c.esc && asked >= 2;
        });
        const auto start = Clock::now();
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(Combinations(9), db::dbOpenSnapshot, db::dbTypedByUser); }), 3043);
        const double took = Seconds(start);
        EXPECT_FALSE(outage.over()) << "held " << took << " s, for the outage";
        EXPECT_LT(took, 5.0);  // the silence bound with generous slack
        outage.end();
        EXPECT_EQ(Count(d, "SELECT count(*) FROM [product1]"), 12);
    }
}

// The same with the station's own bounds (silence 5 s, probe 5 s), which the test's short ones above cannot
// show: the stop is answered within the silence bound from Esc or from the run's time bound, never held for
// the probe of the silent link as well (the probe over the frozen link gets no answer either).
// The outage a test begins as the next statement is prepared, and when it began.
Outage* gFreezeAtPrepare = nullptr;
Clock::time_point gFrozeAt;
void FreezeAtPrepare(const char* what) {
    if (!gFreezeAtPrepare || std::string_view(what) != "prepare") return;
    gFreezeAtPrepare->begin();
    gFrozeAt = Clock::now();
    gFreezeAtPrepare = nullptr;
}

TEST_F(TypedStations, AStopOnAFrozenLinkIsAnsweredWithinTheStationsOwnSilenceBound) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace through;
    db::Database d = through.OpenDatabase(data + "products.mdb");
    struct Case {
        const char* stop;
        std::chrono::milliseconds time;  // the run's time bound
        bool esc;                        // Esc at the run's second stop check (its first, frozen at the prepare)
        std::chrono::milliseconds every;  // between two looks of the run (its first look freezes the link)
        bool atPrepare;                   // the link frozen as the statement is prepared instead
    };
    // The time bound once before the silence bound and once after it (the probe already under way); and
    // the link frozen at the run's very first look, before the statement's bounds reach the server (as on
    // a loaded station, whose first look comes late), or as the statement is prepared.
    for (const Case& c : {Case{"Esc", 60000ms, true, 50ms, false}, Case{"time bound", 1000ms, false, 50ms, false},
                          Case{"time bound during the probe", 6000ms, false, 50ms, false},
                          Case{"Esc at the first look", 60000ms, true, 0ms, false},
                          Case{"time bound from the first look", 6000ms, false, 0ms, false},
                          Case{"Esc at the prepare", 60000ms, true, 50ms, true},
                          Case{"time bound at the prepare", 6000ms, false, 50ms, true}}) {
        SCOPED_TRACE(c.stop);
        db::QueryBounds b;
        b.time = c.time;
        db::SetTypedQueryBounds(b);
        const auto every = db::testing::SetStopCheckEvery(c.every);
        Outage outage(link, 40000ms);
        int asked = 0;
        Clock::time_point stalled{};
        if (c.atPrepare) {
            gFreezeAtPrepare = &outage;
            db::testing::SetServerCallHook(&FreezeAtPrepare);
        }
        db::QueryStopCheck stop([&] {
            if (++asked == 1 && !c.atPrepare) {
                outage.begin();
                stalled = Clock::now();
            }
            return c.esc && asked >= (c.atPrepare ? 1 : 2);
        });
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(Combinations(9), db::dbOpenSnapshot, db::dbTypedByUser); }), 3043);
        db::testing::SetServerCallHook(nullptr);
        if (c.atPrepare) {
            EXPECT_EQ(gFreezeAtPrepare, nullptr) << "no prepare of the statement";
            gFreezeAtPrepare = nullptr;
            stalled = gFrozeAt;
        }
        // From the stop: Esc at once, the time bound once it has passed.
        const double afterStop = Seconds(stalled) - (c.esc ? 0.0 : std::chrono::duration<double>(c.time).count());
        EXPECT_FALSE(outage.over());
        EXPECT_LT(afterStop, 5.0 + 2.5) << "the silence bound with generous slack";
        db::testing::SetStopCheckEvery(every);
        outage.end();
        EXPECT_EQ(Count(d, "SELECT count(*) FROM [product1]"), 12);
    }
}

// A server slow to take a new session (a slow name lookup or sign-on, a loaded server) while a statement
// computes for longer than the silence bound and the probe's together: the probe of the silent link gets
// no answer, which says nothing of the link (its own socket is sound), and the statement is waited for to
// its end.
TEST_F(TypedStations, AServerSlowToTakeASessionDoesNotCutALongStatement) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::testing::SetSilenceBounds({10000ms, 300ms, 300ms});
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    std::shared_ptr<db::detail::Conn> c = db::detail::PgBackend().connect(data + db::kServerFileName);
    link.holdNew();
    EXPECT_EQ(ErrorOf([&] { c->exec("SELECT pg_sleep(3)"); }), 0);
    link.holdNew(false);
    EXPECT_EQ(ErrorOf([&] { c->exec("SELECT 1"); }), 0);
}

// The calls to the server made while the test records them (its hook).
std::vector<std::string> gCalls;
std::atomic<bool> gRecordingCalls{false};
void RecordCall(const char* what) {
    if (gRecordingCalls) gCalls.emplace_back(what);
}

// A station's link goes dead (a cable pulled: its own TCP gives up on the bytes it sent) as it holds the
// sales table for itself inside its transaction, and as it begins a transaction. The failing statement is
// told with 3043, and nothing is sent or waited for again over that link before the box: not the lock
// connection's letting go of the table (once its transaction is rolled back and the table closed), not a
// connection made again for the BeginTrans (which would wait out the connect timeout). Once the link is
// back, the next transaction records on new connections and the table is held again.
TEST_F(TypedStations, ALinkFoundDeadIsNotUsedOrWaitedForAgainBeforeTheBox) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::testing::SetSilenceBounds({10000ms, 300ms, 300ms});
    testsupport::Forwarder link("127.0.0.1", Port());
    link.failStalledAfter(1500ms);
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace through;
    db::Database s = through.OpenDatabase(data + "Sales.mdb");
    db::testing::SetServerCallHook(&RecordCall);
    struct Recording {
        ~Recording() { gRecordingCalls = false; }
    } recording;

    through.BeginTrans();
    db::Recordset held = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    held.setIndex("Record");
    held.Seek("=", {0});
    link.stall();
    auto start = Clock::now();
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 1"); }), 3043);
    gCalls.clear();
    gRecordingCalls = true;
    through.Rollback();
    held.Close();
    gRecordingCalls = false;
    EXPECT_EQ(gCalls, std::vector<std::string>{}) << "the dead link was used again";
    EXPECT_LT(Seconds(start), 1.5 + 5.0);
    link.resume();

    through.BeginTrans();
    through.Rollback();
    link.stall();
    start = Clock::now();
    gCalls.clear();
    gRecordingCalls = true;
    EXPECT_EQ(ErrorOf([&] { through.BeginTrans(); }), 3043);
    gRecordingCalls = false;
    EXPECT_EQ(gCalls, std::vector<std::string>{"pipeline"}) << "the dead link was waited for again";
    EXPECT_LT(Seconds(start), 1.5 + 5.0);
    EXPECT_FALSE(through.InTransaction());
    link.resume();

    through.BeginTrans();
    db::Recordset again = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    again.setIndex("Record");
    again.Seek("=", {0});
    again.Edit();
    again.Fields("Current").setValue(Money::fromWhole(2));
    again.Update();
    again.Close();
    through.CommitTrans();
    db::Database mine = ws.OpenDatabase(data + "Sales.mdb");
    EXPECT_EQ(Current(mine), Money::fromWhole(2));
}

// A typed read whose rows passed the memory bound, and whose link then failed before the server's answer
// to the cancel came: the connection was lost (3043, Retry), not the rows too many; the next statement
// runs on a new connection at once.
TEST_F(TypedStations, ALinkLostAfterATypedReadPassedItsMemoryIsALostConnection) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    testsupport::Forwarder link("127.0.0.1", Port());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    db::Workspace through;
    db::Database d = through.OpenDatabase(data + "products.mdb");
    db::QueryBounds b;
    b.memory = 16 * 1024;
    db::SetTypedQueryBounds(b);
    link.cutAfter(256 * 1024);
    // The cancel sent at the bound goes through the link too: refused, so that the link fails in the rows
    // the server goes on sending, however soon a loaded machine would have let the cancel through.
    link.refuse();
    const std::string rows = "SELECT a.[Product Code], b.[Product Code], c.[Product Code], d.[Product Code] FROM "
                             "[product1] AS a, [product1] AS b, [product1] AS c, [product1] AS d, [product1] AS e";
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(rows, db::dbOpenSnapshot, db::dbTypedByUser); }), 3043);
    link.refuse(false);
    link.cutAfter(0);
    const auto start = Clock::now();
    EXPECT_EQ(Count(d, "SELECT count(*) FROM [product1]"), 12);
    EXPECT_LT(Seconds(start), 5.0);  // at once, not after a silence or connect bound (10 s)
}

}  // namespace

namespace {

// A typed read stopped at its memory bound, asked for its rows again: it runs again (and stops again), and
// never hands the rows read before the stop over as the whole answer.
TEST_F(TypedStations, ATypedReadStoppedAtItsMemoryKeepsNoPartOfItsRows) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    db::QueryBounds b;
    b.memory = 2048;
    db::SetTypedQueryBounds(b);
    std::shared_ptr<db::detail::Conn> c = db::detail::PgBackend().connect(data + db::kServerFileName);
    db::detail::Scope scope;
    scope.mode = db::detail::Scope::Mode::User;
    scope.schema = "products";
    std::unique_ptr<db::detail::Stmt> st =
        c->prepareStatement("SELECT a.\"Product Code\", b.\"SKU\" FROM \"product1\" AS a, \"product1\" AS b", scope);
    EXPECT_EQ(ErrorOf([&] { st->step(); }), 3714);
    EXPECT_EQ(ErrorOf([&] { st->step(); }), 3714);
}

}  // namespace

namespace {

// A write's hold check folded into its server text: the rows it writes pass the check; any other shape
// is left to the check in a savepoint.
TEST(HoldFold, AWritesCheckGoesIntoItsConditionAndOtherShapesAreLeftAlone) {
    const std::string g2 = "(SELECT bool_and(pg_try_advisory_xact_lock_shared($2::int4, k)) FROM unnest($3::int4[]) AS k)";
    const std::string g0 = "(SELECT bool_and(pg_try_advisory_xact_lock_shared($1::int4, k)) FROM unnest($2::int4[]) AS k)";
    const std::string one2 = "pg_try_advisory_xact_lock_shared($2::int4, $3::int4)";
    struct Case {
        const char* sql;
        int parameters;
        std::string folded;  // empty: left alone
        bool oneKey = false;
    };
    const Case cases[] = {
        {"INSERT INTO \"s\".\"t\" (\"a\", \"b\") VALUES ($1) RETURNING \"~rowid\"", 1,
         "INSERT INTO \"s\".\"t\" (\"a\", \"b\") SELECT $1 WHERE " + g2 + " RETURNING \"~rowid\""},
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES (pos_fn.f($1, (2)))", 1,
         "INSERT INTO \"s\".\"t\" (\"a\") SELECT pos_fn.f($1, (2)) WHERE " + g2},
        {"UPDATE \"s\".\"t\" SET \"a\" = 1", 0, "UPDATE \"s\".\"t\" SET \"a\" = 1 WHERE " + g0},
        {"UPDATE \"s\".\"t\" SET \"a\" = $1 WHERE \"b\" = 2 OR \"c\" = 3 RETURNING \"a\"", 1,
         "UPDATE \"s\".\"t\" SET \"a\" = $1 WHERE " + g2 + " AND (\"b\" = 2 OR \"c\" = 3) RETURNING \"a\""},
        {"UPDATE \"s\".\"t\" SET \"a\" = (SELECT max(\"x\") FROM \"s\".\"u\" WHERE \"y\" = 1)", 0,
         "UPDATE \"s\".\"t\" SET \"a\" = (SELECT max(\"x\") FROM \"s\".\"u\" WHERE \"y\" = 1) WHERE " + g0},
        {"DELETE FROM \"s\".\"t\" WHERE \"where\" = $1", 1, "DELETE FROM \"s\".\"t\" WHERE " + g2 + " AND (\"where\" = $1)"},
        {"DELETE FROM \"s\".\"t\"", 0, "DELETE FROM \"s\".\"t\" WHERE " + g0},
        // One key: the lock function itself in a one-row INSERT; an UPDATE or DELETE keeps the array's check.
        {"INSERT INTO \"s\".\"t\" (\"a\", \"b\") VALUES ($1) RETURNING \"~rowid\"", 1,
         "INSERT INTO \"s\".\"t\" (\"a\", \"b\") SELECT $1 WHERE " + one2 + " RETURNING \"~rowid\"", true},
        {"UPDATE \"s\".\"t\" SET \"a\" = $1 WHERE \"b\" = 2", 1, "", true},
        {"DELETE FROM \"s\".\"t\"", 0, "", true},
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES ($1), ($2)", 1, "", true},
        // Left alone: values read as text in a SELECT, several rows, another statement, a text it does not read.
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES ('x')", 0, ""},
        {"INSERT INTO \"s\".\"t\" (\"a\", \"b\") VALUES ($1, NULL)", 1, ""},
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES (DEFAULT)", 0, ""},
        {"INSERT INTO \"s\".\"t\" DEFAULT VALUES", 0, ""},
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES ($1), ($2)", 2, ""},
        {"INSERT INTO \"s\".\"t\" (\"a\") SELECT \"a\" FROM \"s\".\"u\"", 0, ""},
        {"INSERT INTO \"s\".\"t\" (\"a\") VALUES ($1) ON CONFLICT DO NOTHING", 1, ""},
        {"WITH x AS (SELECT 1) DELETE FROM \"s\".\"t\"", 0, ""},
        {"UPDATE \"s\".\"t\" SET \"a\" = 1; DELETE FROM \"s\".\"t\"", 0, ""},
        {"UPDATE \"s\".\"t\" SET \"a\" = 1 -- WHERE", 0, ""},
        {"UPDATE \"s\".\"t\" SET \"a\" = $$x$$", 0, ""},
        {"UPDATE \"s\".\"t\" SET \"a\" = E'x'", 0, ""},
        {"UPDATE \"s\".\"t\" SET \"a\" = (1", 0, ""},
        {"SELECT 1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::detail::FoldHoldCheck(c.sql, c.parameters, c.oneKey), c.folded);
    }
}

// What a station has read by the time a person answers a box, on a store on a server: each row a statement
// gives back reaches the read watcher as it is stepped to, with its table's row id where the statement read
// it (a table's recordset) and else the values it read; the store's own catalogue never; nothing once the
// watcher is gone.
std::vector<db::seam::ReadRow> gReads;

TEST_F(Stations, TheReadWatcherIsToldEachRowAServerGivesBack) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store file's rows read are SQLite's own trace's";
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    c.Execute("INSERT INTO [customer] ([Customer Code], [Last Name], [Balance]) VALUES ('C1', 'Moss', 12.5)");
    c.Execute("INSERT INTO [customer] ([Customer Code], [Last Name], [Balance]) VALUES ('C2', 'Reed', 3)");
    gReads.clear();
    db::seam::SetReadWatcher([](const db::seam::ReadRow& r) { gReads.push_back(r); });
    struct Off {
        ~Off() { db::seam::SetReadWatcher(nullptr); }
    } off;
    std::vector<int64_t> rowids;
    {
        db::Recordset rs = c.OpenRecordset("customer");
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        }
        for (const db::seam::ReadRow& r : gReads) {
            EXPECT_EQ(r.table, "customer");
            EXPECT_TRUE(r.values.empty());
            if (r.rowid >= 0 && std::find(rowids.begin(), rowids.end(), r.rowid) == rowids.end()) rowids.push_back(r.rowid);
        }
    }
    EXPECT_EQ(rowids.size(), 2u);
    // A query's row: by its row id, which the query reads with it.
    gReads.clear();
    EXPECT_EQ(Count(c, "SELECT [Balance] FROM [customer] WHERE [Customer Code] = 'C1'"), 12);
    ASSERT_FALSE(gReads.empty());
    for (const db::seam::ReadRow& r : gReads) {
        EXPECT_EQ(r.table, "customer");
        EXPECT_EQ(r.rowid, rowids[0]);
    }
    // One without a row id: by the values it read.
    gReads.clear();
    {
        db::Recordset rs = c.OpenRecordset("SELECT DISTINCT [Balance] FROM [customer] WHERE [Customer Code] = 'C1'", {},
                                           db::dbOpenSnapshot);
        EXPECT_EQ(rs.Fields(0).Value().toLong(), 12);
    }
    ASSERT_EQ(gReads.size(), 1u);
    EXPECT_EQ(gReads[0].table, "customer");
    EXPECT_EQ(gReads[0].rowid, -1);
    ASSERT_EQ(gReads[0].values.size(), 1u);
    EXPECT_EQ(gReads[0].values[0].column, "Balance");
    EXPECT_FALSE(gReads[0].values[0].null);
    EXPECT_EQ(std::strtod(gReads[0].values[0].text.c_str(), nullptr), 12.5);
    for (const db::seam::ReadRow& r : gReads) EXPECT_NE(r.table.substr(0, 1), "~");
    db::seam::SetReadWatcher(nullptr);
    gReads.clear();
    EXPECT_EQ(Count(c, "SELECT count(*) FROM [customer]"), 2);
    EXPECT_TRUE(gReads.empty());
}

}  // namespace
