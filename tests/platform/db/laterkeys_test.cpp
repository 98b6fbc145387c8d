// A query opened with dbKeysOnLaterTurns: its first rows at once, the keys of the rest read on later
// (ReadKeysAWhile, or a use that needs them), and its rows the query's rows as of its opening, in the same
// order, whatever another station or this one writes meanwhile.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/query_bounds.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;
using namespace std::chrono_literals;
using testsupport::Child;
using testsupport::ChildHear;
using testsupport::ChildSay;

// Deletes customer C0500 and adds C9999 with statements that wait at most 100 ms for the store; says the
// error number the first try met (0: written), then tries again when told and says that one's.
POS_TEST_CHILD(later_keys_writer) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::SetWaitBounds(100ms, 100ms);
    db::Workspace ws;
    db::Database c = ws.OpenDatabase(args[0] + "customer.mdb");
    const auto write = [&] {
        return ErrorOf([&] {
            ws.BeginTrans();
            try {
                c.Execute("DELETE FROM [customer] WHERE [Customer Code] = ?", {"C0500"});
                c.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES (?, ?)", {"C9999", "Zed"});
                ws.CommitTrans();
            } catch (...) {
                if (ws.InTransaction()) ws.Rollback();
                throw;
            }
        });
    };
    ChildSay("first " + std::to_string(write()));
    ChildHear();
    ChildSay("again " + std::to_string(write()));
    return 0;
}

class LaterKeys : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Only the first page of keys at the opening: the rest is under way on any machine.
        keysAtOpening = db::testing::SetKeysAtOpening(0ms);
        d = ws.OpenDatabase(data + "customer.mdb");
        // 1,000 customers, their last names repeating every 7 (a sort with ties), their balances 0 to 9.
        db::Recordset rs = d.OpenRecordset("customer", db::dbOpenTable);
        ws.BeginTrans();
        for (int i = 0; i < 1000; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "C%04d", i);
            rs.AddNew();
            rs.Fields("Customer Code").setValue(code);
            rs.Fields("Last Name").setValue("Name" + std::to_string(i * 3 % 7));
            rs.Fields("Balance").setValue(i % 10);
            rs.Update();
        }
        ws.CommitTrans();
        rs.Close();
    }
    void TearDown() override {
        if (d.isOpen()) d.Close();
        db::testing::SetKeysAtOpening(keysAtOpening);
        db::SetTypedQueryBounds(db::QueryBounds{});
        StoreTest::TearDown();
    }
    // The customer codes of the recordset's rows, first to last.
    static std::vector<std::string> Codes(db::Recordset& rs) {
        std::vector<std::string> codes;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) codes.push_back(rs("Customer Code").toText());
        return codes;
    }
    std::chrono::milliseconds keysAtOpening{};
    db::Database d;
};

TEST_F(LaterKeys, TheRowsComeInTheOrderOfAReadAtTheOpeningWithOrWithoutASort) {
    const char* queries[] = {
        "SELECT [Customer Code], [Last Name] FROM [customer] ORDER BY [Last Name]",
        "SELECT [Customer Code], [Last Name] FROM [customer] ORDER BY [Last Name] DESC, [Balance]",
        "SELECT [Customer Code], [Balance] FROM [customer] WHERE [Balance] >= ?",
        "SELECT * FROM [customer] WHERE [Balance] >= ? ORDER BY [Customer Code] DESC",
        // (the first keys by the index's walk, the rest by a sort of the table's keys)
        "SELECT [Customer Code], [Last Name] FROM [customer] WHERE [Balance] >= ? ORDER BY [Customer Code]",
    };
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        const std::vector<db::Variant> values = std::string(sql).find('?') == std::string::npos
                                                    ? std::vector<db::Variant>{}
                                                    : std::vector<db::Variant>{3};
        db::Recordset whole = d.OpenRecordset(sql, values, db::dbOpenDynaset);
        db::Recordset later = d.OpenRecordset(sql, values, db::dbOpenDynaset, db::dbKeysOnLaterTurns);
        EXPECT_FALSE(whole.KeysUnderWay());
        EXPECT_TRUE(later.KeysUnderWay());
        // Walked past the first keys a step at a time, then counted.
        EXPECT_EQ(Codes(later), Codes(whole));
        EXPECT_FALSE(later.KeysUnderWay());
        EXPECT_EQ(later.RecordCount(), whole.RecordCount());
    }
    // The first and last rows by hand, as the sort has them.
    db::Recordset rs = d.OpenRecordset("SELECT [Customer Code] FROM [customer] ORDER BY [Last Name], [Customer Code]",
                                       {}, db::dbOpenSnapshot, db::dbKeysOnLaterTurns);
    EXPECT_EQ(rs("Customer Code").toText(), "C0000");
    rs.MoveNext();
    EXPECT_EQ(rs("Customer Code").toText(), "C0007");
    EXPECT_TRUE(rs.KeysUnderWay());
    rs.MoveLast();
    EXPECT_EQ(rs("Customer Code").toText(), "C0996");
    EXPECT_EQ(rs.AbsolutePosition(), 999);
}

TEST_F(LaterKeys, AnotherStationsWriteWaitsForTheReadAndTheRowsStayThoseOfTheOpening) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server reads every key at the opening";
    db::Recordset rs = d.OpenRecordset("SELECT [Customer Code] FROM [customer] ORDER BY [Customer Code]", {},
                                       db::dbOpenDynaset, db::dbKeysOnLaterTurns);
    ASSERT_TRUE(rs.KeysUnderWay());
    int told = 0;
    rs.WhenKeysRead([&] { ++told; });
    // While the read is under way the store is read as it stood at the opening: the other station's write
    // cannot be saved (its commit past its wait: a lock number, nothing of it kept).
    Child writer("later_keys_writer", {data});
    EXPECT_EQ(writer.readLine(), "first 3197");
    while (db::ReadKeysAWhile(1ms)) {
    }
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(rs.KeysUnderWay());
    // Once read, the store is let go: the same write is saved now.
    writer.writeLine("again");
    EXPECT_EQ(writer.readLine(), "again 0");
    // The rows are still those of the opening: C0500 is a record (deleted since), C9999 none of them.
    EXPECT_EQ(rs.RecordCount(), 1000);
    rs.setAbsolutePosition(500);
    EXPECT_EQ(ErrorOf([&] { (void)rs("Customer Code"); }), 3167);
    rs.MoveLast();
    EXPECT_EQ(rs("Customer Code").toText(), "C0999");
    // Read again, the query holds the store as it stands.
    rs.Requery();
    rs.MoveLast();
    EXPECT_EQ(rs("Customer Code").toText(), "C9999");
    EXPECT_EQ(rs.RecordCount(), 1000);
    rs.setAbsolutePosition(500);
    EXPECT_EQ(rs("Customer Code").toText(), "C0501");
}

TEST_F(LaterKeys, AWriteOrATransactionOfThisStationReadsTheKeysFirst) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server reads every key at the opening";
    const std::string sql = "SELECT [Customer Code], [Last Name] FROM [customer] WHERE [Balance] < ?";
    // A transaction begun: the rows of the query are those before it.
    {
        db::Recordset rs = d.OpenRecordset(sql, {5}, db::dbOpenDynaset, db::dbKeysOnLaterTurns);
        db::Recordset clone = rs.Clone();
        ASSERT_TRUE(rs.KeysUnderWay());
        ws.BeginTrans();
        EXPECT_FALSE(db::KeyReadsUnderWay());
        d.Execute("INSERT INTO [customer] ([Customer Code], [Last Name], [Balance]) VALUES (?, ?, ?)", {"N1", "New", 1});
        d.Execute("DELETE FROM [customer] WHERE [Customer Code] = ?", {"C0001"});
        ws.CommitTrans();
        EXPECT_EQ(rs.RecordCount(), 500);
        EXPECT_EQ(clone.RecordCount(), 500);
        EXPECT_FALSE(clone.KeysUnderWay());
    }
    // A write of another database handle, outside a transaction, and an edit through the recordset.
    {
        db::Recordset rs = d.OpenRecordset(sql, {5}, db::dbOpenDynaset, db::dbKeysOnLaterTurns);
        ASSERT_TRUE(rs.KeysUnderWay());
        db::Database other = ws.OpenDatabase(data + "customer.mdb");
        other.Execute("INSERT INTO [customer] ([Customer Code], [Last Name], [Balance]) VALUES (?, ?, ?)", {"N2", "New", 2});
        EXPECT_FALSE(rs.KeysUnderWay());
        EXPECT_EQ(rs.RecordCount(), 500);  // C0001 gone, N1 added before the opening; N2 after it
        other.Close();
    }
    {
        db::Recordset rs = d.OpenRecordset(sql, {5}, db::dbOpenDynaset, db::dbKeysOnLaterTurns);
        ASSERT_TRUE(rs.KeysUnderWay());
        rs.Edit();
        rs.Fields("Last Name").setValue("Edited");
        rs.Update();
        EXPECT_FALSE(rs.KeysUnderWay());
        EXPECT_EQ(rs("Last Name").toText(), "Edited");
        rs.AddNew();
        rs.Fields("Customer Code").setValue("N3");
        rs.Fields("Last Name").setValue("Added");
        rs.Update();
        EXPECT_EQ(rs.RecordCount(), 502);  // the one added here comes after the rows of the opening
        rs.MoveLast();
        EXPECT_EQ(rs("Customer Code").toText(), "N3");
    }
}

TEST_F(LaterKeys, ATypedQuerysBoundsHoldUntilItsLastKeyAndAStoppedReadFailsEveryUseThatNeedsIt) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server reads every key at the opening";
    const std::string sql = "SELECT [Customer Code] FROM [customer]";
    // Esc while a use waits for the keys: the read stops (3059), and so does every use that needs them;
    // the rows already read still show, and the store is let go.
    {
        const auto every = db::testing::SetStopCheckEvery(0ms);
        db::Recordset rs = d.OpenRecordset(sql, {}, db::dbOpenDynaset, db::dbTypedByUser | db::dbKeysOnLaterTurns);
        ASSERT_TRUE(rs.KeysUnderWay());
        {
            db::QueryStopCheck esc([] { return true; });
            EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), 3059);
        }
        db::testing::SetStopCheckEvery(every);
        EXPECT_FALSE(rs.KeysUnderWay());
        EXPECT_EQ(ErrorOf([&] { rs.RecordCount(); }), 3059);
        EXPECT_EQ(ErrorOf([&] { rs.FindFirst("[Customer Code] = ?", {"C0999"}); }), 3059);
        rs.MoveFirst();
        EXPECT_EQ(rs("Customer Code").toText(), "C0000");
    }
    // The time counts from the opening over every later turn (3712 once past it, however short the turn).
    {
        db::QueryBounds bounds = db::TypedQueryBounds();
        bounds.time = 2s;
        db::SetTypedQueryBounds(bounds);
        db::Recordset rs = d.OpenRecordset(sql, {}, db::dbOpenDynaset, db::dbTypedByUser | db::dbKeysOnLaterTurns);
        ASSERT_TRUE(rs.KeysUnderWay());
        std::this_thread::sleep_for(2100ms);  // (the bound passed: no figure of the machine's speed)
        EXPECT_FALSE(db::ReadKeysAWhile(1ms));
        EXPECT_EQ(ErrorOf([&] { rs.RecordCount(); }), 3712);
    }
}

}  // namespace
