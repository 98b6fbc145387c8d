// A table's rows counted apart and given up while the count is still under way, on either engine.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/db/rowcount.h"
#include "platform/db/sql_translate.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/server_store.h"

namespace {

using namespace std::chrono_literals;
using namespace dbtest;

class RowCountTest : public StoreTest {};

// One value a query on the test's own connection gives ("" when none).
std::string ValueOf(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// Sessions of this test's database waiting for a lock (the count, behind the table held); the cluster's
// other databases belong to tests running beside this one.
int CountsWaiting(PGconn* c) {
    return std::stoi(ValueOf(c, "SELECT count(DISTINCT l.pid) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = "
                                "l.pid WHERE NOT l.granted AND a.datname = current_database()"));
}

// The store is held by another connection, so the count waits for it: giving the count up returns while
// the store is still held.
TEST_F(RowCountTest, ACountGivenUpWhileItWaitsForTheStoreReturnsAtOnce) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a store file held by another connection";
    db::SetWaitBounds(60000ms, 60000ms);
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (0, 0)");
    db::Recordset rs = s.OpenRecordset("sales", db::dbOpenTable);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((data + "store.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto count = std::make_unique<db::RowCount>(rs, [] {});
    // A moment for the count to reach the held store (given up before it, it ends at once as well).
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(count->ready());
    auto gone = std::async(std::launch::async, [&] { count.reset(); });
    const bool returned = gone.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the give-up waited for the held store";
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    gone.wait();
}

// The table is held by another session of the server, so the count waits there: giving the count up
// returns while the table is still held, and the server's count is cancelled, not left waiting.
TEST_F(RowCountTest, ACountGivenUpWhileTheServerRunsItReturnsAtOnceAndTheServerStopsIt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a count that waits on the server";
    // The count would wait for the held table a minute before it gave up by itself.
    db::SetWaitBounds(60000ms, 60000ms);
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (0, 0)");
    db::Recordset rs = s.OpenRecordset("sales", db::dbOpenTable);

    const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                      port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                      user = testsupport::ServerSetting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), server->database().c_str(), nullptr};
    PGconn* holder = PQconnectdbParams(keys, values, 0);
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    const std::string tables = ValueOf(
        holder, "SELECT string_agg(quote_ident(schemaname) || '.' || quote_ident(tablename), ', ') FROM pg_tables "
                "WHERE lower(tablename) = 'sales'");
    ASSERT_FALSE(tables.empty());
    PGresult* locked = PQexec(holder, ("BEGIN; LOCK TABLE " + tables + " IN ACCESS EXCLUSIVE MODE").c_str());
    const bool held = PQresultStatus(locked) == PGRES_COMMAND_OK;
    PQclear(locked);
    ASSERT_TRUE(held) << PQerrorMessage(holder);

    auto count = std::make_unique<db::RowCount>(rs, [] {});
    // Up to two minutes for the count to reach the held table: a loaded machine may be slow to start it.
    for (int i = 0; i < 1200 && CountsWaiting(holder) == 0 && !count->ready(); ++i) std::this_thread::sleep_for(100ms);
    if (count->ready()) {
        // Ended without waiting: what it said is the fault to look into.
        std::string said;
        try {
            said = "counted " + std::to_string(count->result()) + " rows";
        } catch (const std::exception& e) {
            said = e.what();
        }
        PQclear(PQexec(holder, "ROLLBACK"));
        PQfinish(holder);
        FAIL() << "the count ended while the table was held: " << said;
    }
    ASSERT_EQ(CountsWaiting(holder), 1) << "no count waiting within 2 minutes";
    EXPECT_FALSE(count->ready());

    // Given up on a thread of its own, so that a give-up that waits for the table cannot hold the test.
    auto gone = std::async(std::launch::async, [&] { count.reset(); });
    const bool returned = gone.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the give-up waited for the held table";
    int waiting = CountsWaiting(holder);
    for (int i = 0; i < 300 && waiting != 0; ++i) {
        std::this_thread::sleep_for(100ms);
        waiting = CountsWaiting(holder);
    }
    EXPECT_EQ(waiting, 0) << "the server still runs the count";
    PQclear(PQexec(holder, "ROLLBACK"));
    PQfinish(holder);
    gone.wait();
}

// The reads in a table's own order that a table window, a count's position marks and a walk send: on the
// server each is walked along the row key's index from its first row. Asked for a place of Nulls that index
// does not hold, the server sorted the whole table for every page and every mark.
TEST_F(RowCountTest, TheServerReadsATableInItsOwnOrderAlongTheRowKeysIndex) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "the plans of the server";
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    for (const char* record : {"0", "1", "2"})
        s.Execute(std::string("INSERT INTO [sales] ([Record], [Current]) VALUES (") + record + ", 0)");
    const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                      port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                      user = testsupport::ServerSetting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), server->database().c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    ASSERT_EQ(PQstatus(c), CONNECTION_OK);
    db::ServerNames names;
    names.schema = ValueOf(c, "SELECT schemaname FROM pg_tables WHERE lower(tablename) = 'sales'");
    names.tables = {ValueOf(c, "SELECT tablename FROM pg_tables WHERE lower(tablename) = 'sales'")};
    ASSERT_FALSE(names.schema.empty());
    // No plan that sorts is taken where an index gives the order.
    PQclear(PQexec(c, "SET enable_sort = off"));
    const char* const reads[] = {
        "SELECT rowid, * FROM [sales] ORDER BY rowid LIMIT 32",
        "SELECT rowid, * FROM [sales] ORDER BY rowid DESC LIMIT 32",
        "SELECT rowid FROM [sales] WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET 8191",
        "SELECT * FROM [sales] WHERE [Record] = ?",
    };
    for (const char* read : reads) {
        const db::ServerSql sql = db::TranslateSql(read, db::Dialect::Postgres, names);
        PQclear(PQexec(c, "DEALLOCATE ALL"));
        PGresult* prepared = PQprepare(c, "q", sql.text.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        ASSERT_TRUE(ok) << sql.text << ": " << PQerrorMessage(c);
        PGresult* r = PQexec(c, sql.parameters ? "EXPLAIN EXECUTE q(0)" : "EXPLAIN EXECUTE q");
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
        std::string plan;
        for (int i = 0; i < PQntuples(r); ++i) plan += std::string(PQgetvalue(r, i, 0)) + "\n";
        PQclear(r);
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << sql.text << "\n" << plan;
        EXPECT_NE(plan.find("Index"), std::string::npos) << sql.text << "\n" << plan;
    }
    PQfinish(c);
}

}  // namespace
