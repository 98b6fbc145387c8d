// Rows added in bulk (Recordset::AddInBulk): each row stands as the file's own putting right of values
// would have left it, whether the transaction commits or rolls back the triggers work again afterwards,
// and a transaction that writes anything else in bulk is never committed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/server_store.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

// Values as SQL writes them, some out of their stored form: rounded to four decimals, to whole numbers,
// -1 for any Yes, a date of another form made ISO.
struct Case {
    const char* field;
    db::Variant written;
    const char* stored;  // as the layer reads it back
    bool fileOnly = false;  // a server's SQL takes no text for a date
};
const Case kCases[] = {
    {"Standard Price", 1.23456, "1.2346"},
    {"Standard Price", 7, "7"},
    {"Tax Code", 2.6, "3"},
    {"Food Stamp", 5, "True"},
    {"Food Stamp", 0, "False"},
    {"Last Sold", "12-13-2026", "12/13/2026", true},
    {"Shelf", 4.4, "4"},
};
bool Written(const Case& c) { return !c.fileOnly || !testsupport::OnServerStore(); }

class Bulk : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        p = ws.OpenDatabase(data + "products.mdb");
        rs = p.OpenRecordset("product1", db::dbOpenTable);
    }
    void TearDown() override {
        rs.Close();
        p.Close();
        StoreTest::TearDown();
    }
    // Each case as a row of its own written by SQL, codes prefix0, prefix1 ...
    void insertCases(const std::string& prefix) {
        int n = 0;
        for (const Case& c : kCases) {
            const std::string code = prefix + std::to_string(n++);
            if (Written(c))
                p.Execute("INSERT INTO [product1] ([Product Code], [" + std::string(c.field) + "]) VALUES (?, ?)",
                          {code, c.written});
        }
    }
    void addRow(const std::string& code) {
        rs.AddNew();
        rs.Fields("Product Code").setValue(code);
        rs.Fields("Standard Price").setValue(Money::fromRaw(12345));
        rs.Update();
    }
    std::string value(const std::string& code, const std::string& field) {
        db::Recordset r = p.OpenRecordset("SELECT [" + field + "] FROM [product1] WHERE [Product Code] = ?", {code},
                                          db::dbOpenSnapshot);
        return r.Eof() ? "<none>" : r.Fields(0).Value().toText();
    }
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        db::Recordset r = p.OpenRecordset("SELECT [Product Code] FROM [product1] ORDER BY [Product Code]",
                                          db::dbOpenSnapshot);
        for (; !r.Eof(); r.MoveNext()) out.push_back(r.Fields(0).Value().toText());
        return out;
    }
    db::Database p;
    db::Recordset rs;
};

TEST_F(Bulk, RowsAddedInBulkStandAsTheFileWouldHavePutThemEachAtItsWrite) {
    ws.BeginTrans();
    rs.AddInBulk();
    addRow("A0");
    insertCases("B");
    ws.CommitTrans();
    // The same writes again, each row put right by the file as it is written.
    ws.BeginTrans();
    insertCases("C");
    ws.CommitTrans();
    int n = 0;
    for (const Case& c : kCases) {
        const std::string at = std::to_string(n++);
        if (!Written(c)) continue;
        EXPECT_EQ(value("B" + at, c.field), c.stored) << c.field << " " << c.written.toText();
        EXPECT_EQ(value("C" + at, c.field), c.stored) << c.field << " " << c.written.toText();
    }
    EXPECT_EQ(value("A0", "Standard Price"), "1.2345");
    if (!testsupport::OnServerStore()) {
        // Stored as the file's own writes store them, each value of the same kind.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2((data + "store.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h,
                                     "SELECT count(*) FROM product1 b JOIN product1 c ON substr(c.\"Product Code\", 2) "
                                     "= substr(b.\"Product Code\", 2) WHERE b.\"Product Code\" LIKE 'B%' AND "
                                     "c.\"Product Code\" LIKE 'C%' AND typeof(b.\"Standard Price\") = "
                                     "typeof(c.\"Standard Price\") AND b.\"Standard Price\" IS c.\"Standard Price\" "
                                     "AND typeof(b.\"Tax Code\") = typeof(c.\"Tax Code\") AND b.\"Tax Code\" IS "
                                     "c.\"Tax Code\" AND b.\"Food Stamp\" IS c.\"Food Stamp\" AND b.\"Last Sold\" IS "
                                     "c.\"Last Sold\" AND typeof(b.\"Shelf\") = typeof(c.\"Shelf\") AND b.\"Shelf\" "
                                     "IS c.\"Shelf\"",
                                     -1, &q, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(q, 0), 7);
        sqlite3_finalize(q);
        sqlite3_close(h);
    }
}

// Rows the recordset adds in bulk, each field of every type given a value, are stored exactly (type and
// value) as the same rows added one by one with the triggers running, whether or not the transaction
// also adds a row by SQL.
TEST_F(Bulk, RowsTheRecordsetAddsInBulkAreStoredExactlyAsRowsAddedOneByOne) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the server's store keeps its own types";
    const auto addRows = [&](const std::string& prefix) {
        const std::vector<std::vector<std::pair<const char*, db::Variant>>> rows = {
            {{"Standard Price", Money::fromRaw(12345)}, {"Tax Code", 2}, {"Food Stamp", true},
             {"Last Sold", rt::Date{46000.5}}, {"Weight", 2.5}, {"Shelf", 4}},
            {{"Standard Price", Money::fromWhole(7)}, {"Food Stamp", false}, {"Weight", 3.0}},
            {{"Standard Price", Money::fromRaw(-5)}, {"Last Sold", db::Variant()}, {"SKU", "S1"}},
            {},
        };
        int n = 0;
        for (const auto& row : rows) {
            rs.AddNew();
            rs.Fields("Product Code").setValue(prefix + std::to_string(n++));
            for (const auto& [field, value] : row) rs.Fields(field).setValue(value);
            rs.Update();
        }
    };
    for (const bool alsoBySql : {false, true}) {
        const std::string b = alsoBySql ? "E" : "B", c = alsoBySql ? "F" : "C";
        ws.BeginTrans();
        rs.AddInBulk();
        addRows(b);
        if (alsoBySql) p.Execute("INSERT INTO [product1] ([Product Code], [Tax Code]) VALUES ('G0', 2.6)");
        ws.CommitTrans();
        ws.BeginTrans();
        addRows(c);
        ws.CommitTrans();
    }
    EXPECT_EQ(value("G0", "Tax Code"), "3");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data + "store.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string same;
    for (const char* f : {"Standard Price", "Tax Code", "Food Stamp", "Last Sold", "Weight", "Shelf", "SKU"})
        same += std::string(" AND typeof(b.\"") + f + "\") = typeof(c.\"" + f + "\") AND b.\"" + f + "\" IS c.\"" + f + "\"";
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h,
                                 ("SELECT count(*) FROM product1 b JOIN product1 c ON substr(c.\"Product Code\", 2) = "
                                  "substr(b.\"Product Code\", 2) AND ((b.\"Product Code\" LIKE 'B%' AND c.\"Product "
                                  "Code\" LIKE 'C%') OR (b.\"Product Code\" LIKE 'E%' AND c.\"Product Code\" LIKE 'F%'))" +
                                  same)
                                     .c_str(),
                                 -1, &q, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 8);
    sqlite3_finalize(q);
    sqlite3_close(h);
    EXPECT_EQ(value("B0", "Standard Price"), "1.2345");
    EXPECT_EQ(value("B2", "Standard Price"), "-0.0005");
    EXPECT_EQ(value("B0", "Food Stamp"), "True");
}

TEST_F(Bulk, AfterTheCommitOrARollbackTheFilePutsEachWriteRightAgain) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const std::string prefix = commit ? "K" : "R";
        ws.BeginTrans();
        rs.AddInBulk();
        addRow(prefix + "bulk");
        if (commit)
            ws.CommitTrans();
        else
            ws.Rollback();
        // A write in a transaction of its own and one outside any.
        ws.BeginTrans();
        insertCases(prefix + "T");
        ws.CommitTrans();
        insertCases(prefix + "A");
        int n = 0;
        for (const Case& c : kCases) {
            const std::string at = std::to_string(n++);
            if (!Written(c)) continue;
            EXPECT_EQ(value(prefix + "T" + at, c.field), c.stored) << c.field;
            EXPECT_EQ(value(prefix + "A" + at, c.field), c.stored) << c.field;
        }
        EXPECT_EQ(value(prefix + "bulk", "Standard Price"), commit ? "1.2345" : "<none>");
    }
}

TEST_F(Bulk, ATransactionThatWritesAnythingElseInBulkIsNeverCommitted) {
    dbtest::AddProduct(rs, "OLD", "S1", Money::fromWhole(2));
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the server puts each row right as it is written";
    const char* others[] = {
        "UPDATE [product1] SET [Shelf] = ? WHERE [Product Code] = 'OLD'",
        "DELETE FROM [product1] WHERE [Product Code] = 'OLD' AND [Shelf] <> ?",
        "INSERT INTO [product2] ([Product Code], [Qty A]) VALUES ('OLD', ?)",
    };
    for (const char* other : others) {
        SCOPED_TRACE(other);
        ws.BeginTrans();
        rs.AddInBulk();
        addRow("NEW");
        p.Execute(other, {db::Variant(2.6)});
        EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), 3219);
        ASSERT_TRUE(ws.InTransaction());
        ws.Rollback();
        EXPECT_EQ(codes(), (std::vector<std::string>{"OLD"}));
        EXPECT_EQ(value("OLD", "Shelf"), "1");
        // The file puts writes right again.
        p.Execute("UPDATE [product1] SET [Shelf] = ? WHERE [Product Code] = 'OLD'", {db::Variant(2.6)});
        EXPECT_EQ(value("OLD", "Shelf"), "3");
        p.Execute("UPDATE [product1] SET [Shelf] = 1 WHERE [Product Code] = 'OLD'");
    }
    // Outside a transaction there is no bulk.
    EXPECT_EQ(ErrorOf([&] { rs.AddInBulk(); }), 3219);
}

}  // namespace
