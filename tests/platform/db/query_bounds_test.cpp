// A typed statement's bounds: a step past its time stops with 3712, a value longer than its length with
// 3713 before the value is made, the stop check with 3059; a stopped update changes no row, and the
// database goes on as before. Statements of the code run without them.
#include <chrono>

#include "platform/db/query_bounds.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/server_store.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;
using namespace std::chrono_literals;

class QueryBounds : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        db::Database d = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
        for (int i = 0; i < 12; ++i)
            dbtest::AddProduct(rs, "P" + std::to_string(i), std::to_string(i), Money::parse("1.00").value());
        rs.Close();
        d.Close();
        db::QueryBounds b;
        b.time = 700ms;
        b.length = 1'000'000;
        db::SetTypedQueryBounds(b);
    }
    void TearDown() override {
        db::SetTypedQueryBounds(db::QueryBounds{});
        StoreTest::TearDown();
    }
    // Twelve rows joined with themselves nine times: 12^9 combinations, hours of work.
    static std::string Endless() {
        std::string from = "[product1] AS a0";
        for (int i = 1; i < 9; ++i) from += ", [product1] AS a" + std::to_string(i);
        return "(SELECT COUNT(*) FROM " + from + ")";
    }
    static double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
};

TEST_F(QueryBounds, AStepPastItsTimeStopsAndAnUpdateChangesNoRow) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] {
                  d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE " + Endless() + " > 0",
                                  db::dbOpenSnapshot, db::dbTypedByUser);
              }),
              db::err::kQueryTooLong);
    EXPECT_LT(Seconds(start), 5.0);
    EXPECT_EQ(db::ErrorText(db::err::kQueryTooLong), "The query took too long and was stopped.");

    start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] {
                  d.Execute("UPDATE [product1] SET [Description One] = 'X' WHERE " + Endless() + " > 0",
                            db::dbFailOnError | db::dbTypedByUser);
              }),
              db::err::kQueryTooLong);
    EXPECT_LT(Seconds(start), 5.0);
    db::Recordset n = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1] WHERE [Description One] = 'X'",
                                      db::dbOpenSnapshot);
    EXPECT_EQ(n("n").toLong(), 0);
    n.Close();

    // The database goes on: a typed query within its bounds, and the code's own statement unbounded.
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1]", db::dbOpenSnapshot, db::dbTypedByUser);
    EXPECT_EQ(rs("n").toLong(), 12);
    rs.Close();
    db::QueryBounds tight;
    tight.time = 0ms;
    db::SetTypedQueryBounds(tight);
    db::Recordset code = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1] AS a, [product1] AS b, [product1] AS c",
                                         db::dbOpenSnapshot);
    EXPECT_EQ(code("n").toLong(), 12 * 12 * 12);
    code.Close();
    d.Close();
}

TEST_F(QueryBounds, AValueLongerThanItsLengthIsRefusedBeforeItIsMade) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    for (const char* sql : {"SELECT Space(900000000) AS s FROM [product1]",
                            "SELECT String(900000000, 'x') AS s FROM [product1]",
                            "SELECT Replace(Space(900000), ' ', Space(100)) AS s FROM [product1]",
                            "SELECT Space(600000) & Space(600000) AS s FROM [product1]"}) {
        SCOPED_TRACE(sql);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser); }),
                  db::err::kQueryTooLarge);
        EXPECT_LT(Seconds(start), 2.0);
    }
    db::Recordset rs = d.OpenRecordset("SELECT Len(Space(900000)) AS n FROM [product1]", db::dbOpenSnapshot,
                                       db::dbTypedByUser);
    EXPECT_EQ(rs("n").toLong(), 900000);
    rs.Close();
    d.Close();
}

TEST_F(QueryBounds, TheStopCheckStopsATypedStatement) {
    db::QueryBounds b;  // the default time: only the check stops it
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        db::QueryStopCheck stop([&] { return ++asked >= 4; });
        EXPECT_EQ(ErrorOf([&] {
                      d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE " + Endless() + " > 0",
                                      db::dbOpenSnapshot, db::dbTypedByUser);
                  }),
                  db::err::kQueryStopped);
    }
    EXPECT_EQ(asked, 4);
    EXPECT_LT(Seconds(start), 5.0);
    d.Close();
}

}  // namespace
