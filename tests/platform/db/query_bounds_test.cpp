// A typed statement's bounds: a step past its time stops with 3712, a value longer than its length with
// 3713 before the value is made, the stop check with 3059; a stopped update changes no row, and the
// database goes on as before. Statements of the code run without them. The bounds hold over the whole
// statement (rows that each come at once, many of them: its time, Esc, 3714 past the memory its rows
// may keep) and inside one long function call (a LIKE, a search in a text).
#include <malloc.h>
#include <sys/resource.h>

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
        // A time that a loaded machine meets many times over for the work that must end by itself; the
        // cases that must be stopped by the time set one of their own (TimeBound) that their work, hours
        // of it, cannot meet.
        db::QueryBounds b;
        b.time = 60s;
        b.length = 1'000'000;
        db::SetTypedQueryBounds(b);
    }
    static void TimeBound(std::chrono::milliseconds time) {
        db::QueryBounds b = db::TypedQueryBounds();
        b.time = time;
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
    // Twelve rows joined with themselves five times, each row with a count of 1,728 rows of its own:
    // 248,832 rows, each found in a moment, several seconds in all.
    static std::string ManyQuickRows() {
        return "SELECT a.[Product Code], (SELECT COUNT(*) FROM [product1] AS x, [product1] AS y, [product1] AS z "
               "WHERE x.[Product Code] <> a.[Product Code]) AS n FROM [product1] AS a, [product1] AS b, "
               "[product1] AS c, [product1] AS d, [product1] AS e";
    }
    // The most memory the process has held so far, in bytes.
    static int64_t PeakBytes() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return int64_t(u.ru_maxrss) * 1024;
    }
    // `item` written `count` times, numbered: "Space(99999999) AS a0, Space(99999999) AS a1, …".
    static std::string Values(const std::string& item, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += (i ? ", " : "") + item + " AS a" + std::to_string(i);
        return out;
    }
};

TEST_F(QueryBounds, AStepPastItsTimeStopsAndAnUpdateChangesNoRow) {
    TimeBound(700ms);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(ErrorOf([&] {
                  d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE " + Endless() + " > 0",
                                  db::dbOpenSnapshot, db::dbTypedByUser);
              }),
              db::err::kQueryTooLong);
    EXPECT_EQ(db::ErrorText(db::err::kQueryTooLong), "The query took too long and was stopped.");

    EXPECT_EQ(ErrorOf([&] {
                  d.Execute("UPDATE [product1] SET [Description One] = 'X' WHERE " + Endless() + " > 0",
                            db::dbFailOnError | db::dbTypedByUser);
              }),
              db::err::kQueryTooLong);
    db::Recordset n = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1] WHERE [Description One] = 'X'",
                                      db::dbOpenSnapshot);
    EXPECT_EQ(n("n").toLong(), 0);
    n.Close();

    // The database goes on: a typed query within its bounds, and the code's own statement unbounded.
    TimeBound(60s);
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
        const int64_t before = PeakBytes();
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser); }),
                  db::err::kQueryTooLarge);
        // Refused before it was made: the process never held the value.
        EXPECT_LT(PeakBytes() - before, 64LL * 1024 * 1024);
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
    {
        db::QueryStopCheck stop([&] { return ++asked >= 4; });
        EXPECT_EQ(ErrorOf([&] {
                      d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE " + Endless() + " > 0",
                                      db::dbOpenSnapshot, db::dbTypedByUser);
                  }),
                  db::err::kQueryStopped);
    }
    EXPECT_EQ(asked, 4);
    d.Close();
}

TEST_F(QueryBounds, TheTimeAndTheStopCheckHoldOverAStatementWhoseRowsEachComeAtOnce) {
    TimeBound(200ms);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(ManyQuickRows(), db::dbOpenSnapshot, db::dbTypedByUser); }),
              db::err::kQueryTooLong);

    db::SetTypedQueryBounds(db::QueryBounds{});  // the default time: only the check stops it
    int asked = 0;
    {
        db::QueryStopCheck stop([&] { return ++asked >= 3; });
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(ManyQuickRows(), db::dbOpenSnapshot, db::dbTypedByUser); }),
                  db::err::kQueryStopped);
    }
    EXPECT_EQ(asked, 3);
    d.Close();
}

TEST_F(QueryBounds, RowsPastTheMemoryAViewMayKeepStopTheQueryAndAViewReadAgainKeepsItsBounds) {
    db::QueryBounds b = db::TypedQueryBounds();
    b.memory = 64 * 1024;
    db::SetTypedQueryBounds(b);
    EXPECT_EQ(db::ErrorText(db::err::kQueryTooManyRows),
              "The query returned more rows than the window can hold and was stopped.");
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    // 1,728 rows of three columns pass 64 KB; 144 rows of one do not.
    EXPECT_EQ(ErrorOf([&] {
                  d.OpenRecordset("SELECT a.[Product Code], b.[Product Code], c.[Description One] FROM [product1] AS "
                                  "a, [product1] AS b, [product1] AS c",
                                  db::dbOpenSnapshot, db::dbTypedByUser);
              }),
              db::err::kQueryTooManyRows);
    db::Recordset rs = d.OpenRecordset("SELECT a.[Product Code] FROM [product1] AS a, [product1] AS b",
                                       db::dbOpenSnapshot, db::dbTypedByUser);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 144);
    // The row keys one table's view keeps count as well.
    b.memory = 64;
    db::SetTypedQueryBounds(b);
    EXPECT_EQ(ErrorOf([&] {
                  d.OpenRecordset("SELECT [Product Code] FROM [product1] ORDER BY [Product Code]", db::dbOpenDynaset,
                                  db::dbTypedByUser);
              }),
              db::err::kQueryTooManyRows);
    // Read again (after the record form), the typed view is still the typed query.
    EXPECT_EQ(ErrorOf([&] { rs.Requery(); }), db::err::kQueryTooManyRows);
    d.Close();
}

// A view's clone (the record form's, the export's) shares the view's rows: it keeps no second copy of long
// values, and a clone read again keeps the rows it had apart from the view's.
TEST_F(QueryBounds, AViewsCloneKeepsNoSecondCopyOfItsRows) {
    db::QueryBounds b = db::TypedQueryBounds();
    b.length = 4'000'000;
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    // Twelve rows of 2 MB each: 24 MB held.
    db::Recordset rs = d.OpenRecordset("SELECT [Product Code], String(2000000, 'x') AS v FROM [product1]",
                                       db::dbOpenSnapshot, db::dbTypedByUser);
    rs.MoveLast();
    ASSERT_EQ(rs.RecordCount(), 12);
    const std::string last = rs("Product Code").toText();
    const auto inUse = [] { return int64_t(mallinfo2().uordblks); };
    const int64_t before = inUse();
    db::Recordset clone = rs.Clone();
    clone.MoveFirst();
    // The clone's own current row, not the twelve.
    EXPECT_LT(inUse() - before, 5'000'000);
    EXPECT_EQ(clone("v").toText().size(), 2000000u);
    EXPECT_NE(clone("Product Code").toText(), last);
    clone.Requery();
    clone.MoveLast();
    EXPECT_EQ(clone.RecordCount(), 12);
    EXPECT_EQ(rs("Product Code").toText(), last);
    clone.Close();
    rs.Close();
    d.Close();
}

// A view's rows come from a server as the view reads them, one at a time: only its copy counts against the
// memory bound, as on SQLite. 144 rows of a thousand characters fit in 256 KB once; in 96 KB they do not.
TEST_F(QueryBounds, AViewsRowsCountOnceAgainstItsMemoryBound) {
    const struct {
        int64_t memory;
        int error;
    } cases[] = {{256 * 1024, 0}, {96 * 1024, db::err::kQueryTooManyRows}};
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    for (const auto& c : cases) {
        db::QueryBounds b = db::TypedQueryBounds();
        b.memory = c.memory;
        db::SetTypedQueryBounds(b);
        const int error = ErrorOf([&] {
            db::Recordset rs = d.OpenRecordset("SELECT a.[Product Code], String(1000, 'x') AS pad FROM [product1] AS a, "
                                               "[product1] AS b",
                                               db::dbOpenSnapshot, db::dbTypedByUser);
            rs.MoveLast();
            EXPECT_EQ(rs.RecordCount(), 144);
        });
        EXPECT_EQ(error, c.error) << c.memory;
        // The database goes on either way.
        EXPECT_EQ(d.OpenRecordset("SELECT count(*) FROM [product1]").Fields(0).Value().toText(), "12");
    }
    d.Close();
}

// A view read again past its memory bound stays the view it was: its rows, its fields, its record, its
// bookmarks, and (a view of one table's rows) its writes by the rows' keys.
TEST_F(QueryBounds, AViewReadAgainThatFailsKeepsWhatItHeld) {
    db::QueryBounds b = db::TypedQueryBounds();
    b.memory = 4000;
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    struct Case {
        const char* sql;
        int type;
    } cases[] = {
        {"SELECT [SKU] FROM [product1] ORDER BY [Product Code]", db::dbOpenDynaset},
        {"SELECT DISTINCT [SKU] FROM [product1] ORDER BY [SKU]", db::dbOpenSnapshot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        d.Execute("DELETE FROM [product1] WHERE [Product Code] LIKE 'N*'");
        d.Execute("UPDATE [product1] SET [SKU] = '1' WHERE [Product Code] = 'P1'");
        db::Recordset rs = d.OpenRecordset(c.sql, c.type, db::dbTypedByUser);
        rs.MoveNext();
        ASSERT_EQ(rs("SKU").toText(), "1");
        const std::string mark = rs.Bookmark();
        ws.BeginTrans();
        for (int i = 0; i < 600; ++i) d.Execute("INSERT INTO [product1] ([Product Code], [SKU]) VALUES (?, ?)",
                                                {"N" + std::to_string(i), "N" + std::to_string(i)});
        ws.CommitTrans();
        EXPECT_EQ(ErrorOf([&] { rs.Requery(); }), db::err::kQueryTooManyRows);
        EXPECT_EQ(rs.RecordCount(), 12);
        EXPECT_EQ(rs("SKU").toText(), "1");
        rs.MoveFirst();
        rs.setBookmark(mark);
        EXPECT_EQ(rs("SKU").toText(), "1");
        if (c.type == db::dbOpenDynaset) {
            rs.Edit();
            rs.Fields("SKU").setValue(std::string("1+"));
            rs.Update();
            db::Recordset p1 = d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE [SKU] = '1+'");
            EXPECT_EQ(p1("Product Code").toText(), "P1");
            p1.MoveNext();
            EXPECT_TRUE(p1.Eof());
        }
        rs.Close();
    }
    d.Close();
}

// One long call: a LIKE of a text of 100 million A's against a * and 600 A's and a B (a match that tries
// every place takes minutes), the searches of InStr and Replace, and a run of 40,000 ?s inside a pattern,
// which the layer's matcher carries along every character of the text (a word of bits for each 64 of
// them), ended inside the call by its statement's time and stop check (the server's matcher, a regular
// expression's automaton, ends a run of 600 at once). The calls that must end by themselves have a time
// bound a loaded machine meets many times over (a second or so of work under a minute); the one that
// must be stopped has one that no machine meets (minutes of work under a third of a second).
TEST_F(QueryBounds, ALongFunctionCallEndsWithinTheBoundsOfItsStatement) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    const std::string as(600, 'A');
    struct Case {
        std::string sql;
        int error;  // 0: the rows come
        std::string value;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) AS n FROM [product1] WHERE String(99999999, 'A') LIKE '*" + as + "B'", 0, "0"},
        {"SELECT COUNT(*) AS n FROM [product1] WHERE String(20000000, 'A') LIKE '*" + as + "B*" + as + "'", 0, "0"},
        {"SELECT InStr(String(20000000, 'A'), '" + as + "B') AS n FROM [product1]", 0, "0"},
        {"SELECT Len(Replace(String(20000000, 'A'), '" + as + "B', 'x')) AS n FROM [product1]", 0, "20000000"},
        {"SELECT COUNT(*) AS n FROM [product1] WHERE String(20000000, 'A') LIKE '*" +
             std::string(testsupport::OnServerStore() ? 600 : 40'000, '?') + "B*'",
         testsupport::OnServerStore() ? 0 : db::err::kQueryTooLong, testsupport::OnServerStore() ? "0" : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.substr(0, 90));
        db::QueryBounds b;
        b.time = c.error ? 300ms : 60s;
        db::SetTypedQueryBounds(b);
        std::string value;
        const int error = ErrorOf([&] {
            db::Recordset rs = d.OpenRecordset(c.sql, db::dbOpenSnapshot, db::dbTypedByUser);
            value = rs("n").toText();
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(value, c.value);
    }

    if (!testsupport::OnServerStore()) {
        db::SetTypedQueryBounds(db::QueryBounds{});
        int asked = 0;
        {
            db::QueryStopCheck stop([&] { return ++asked >= 3; });
            EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(cases[4].sql, db::dbOpenSnapshot, db::dbTypedByUser); }),
                      db::err::kQueryStopped);
        }
        EXPECT_EQ(asked, 3);
    }
    d.Close();
}

}  // namespace

namespace {

// The values a function makes inside one row count against the memory bound as they are made, beside
// what the engine holds for the statement (values it keeps between rows, the row's other values): a
// long value, many values of one row, a chain of long terms, Format's work over a long mask, Replace and
// & end the run with 3714 before they are made, however long the run may take. The process never holds
// much more than the bound. A value made and let go again, row after row, counts only while it lives.
TEST_F(QueryBounds, TheValuesFunctionsMakeCountAgainstTheMemoryBoundAsTheyAreMade) {
    constexpr int64_t kBound = 32LL * 1024 * 1024;
    db::QueryBounds b;  // the default length, and a time long beside what a sanitizer's build takes to make
    b.memory = kBound;   // the 576 MB below on a loaded machine: only the memory stops these
    b.time = 10min;
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    std::string chain = "Switch(";
    for (int i = 0; i < 12; ++i) chain += (i ? ", " : "") + std::string("Len(Space(99999999)) = ") + std::to_string(i) + ", 'x'";
    chain += ")";
    const std::string stopped[] = {
        "SELECT * FROM [product1] WHERE Len(Format(1, String(99999999, '0'))) > 0",
        "SELECT " + Values("Space(99999999)", 8),
        "SELECT * FROM [product1] WHERE " + chain + " <> ''",
        "SELECT " + Values("Space(9000000)", 10),
        "SELECT Format(1, String(1000000, '0')) AS f FROM [product1]",
        "SELECT Len(Replace(Space(5000000), ' ', 'abcdefgh')) AS n FROM [product1]",
        "SELECT Len(Space(9000000) & Space(9000000) & Space(9000000) & Space(9000000)) AS n FROM [product1]",
        "SELECT Len(UCase(Space(9000000) + Space(9000000))) AS n FROM [product1]",
    };
    const int64_t before = PeakBytes();
    for (const std::string& sql : stopped) {
        SCOPED_TRACE(sql.substr(0, 90));
        EXPECT_EQ(ErrorOf([&] {
                      db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser);
                      rs.MoveLast();
                  }),
                  db::err::kQueryTooManyRows);
    }
    // An update's values are bounded as a view's are, and it changes no row.
    EXPECT_EQ(ErrorOf([&] {
                  d.Execute("UPDATE [product1] SET [Notes] = 'x' WHERE " + chain + " <> ''",
                            db::dbFailOnError | db::dbTypedByUser);
              }),
              db::err::kQueryTooManyRows);
    EXPECT_LT(PeakBytes() - before, 10 * kBound);
    db::Recordset notes = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1] WHERE [Notes] = 'x'", db::dbOpenSnapshot);
    EXPECT_EQ(notes("n").toLong(), 0);
    notes.Close();

    struct Finished {
        std::string sql, value;
    } finished[] = {
        {"SELECT Len(Space(1000) & 'x') AS n FROM [product1]", "1001"},
        // 144 rows, each making 4 MB and letting it go: 576 MB made in all, 8 MB at most at once.
        {"SELECT Len(Space(4000000 + Len(a.[Product Code]) * 0)) AS n FROM [product1] AS a, [product1] AS c", "4000000"},
    };
    for (const Finished& f : finished) {
        SCOPED_TRACE(f.sql);
        std::string value;
        EXPECT_EQ(ErrorOf([&] {
                      db::Recordset rs = d.OpenRecordset(f.sql, db::dbOpenSnapshot, db::dbTypedByUser);
                      value = rs("n").toText();
                  }),
                  0);
        EXPECT_EQ(value, f.value);
    }
    d.Close();
}

// What the engine holds itself for a typed statement counts against the memory bound as well: a sort
// whose records are long values of the rows sorted (two records of 20 MB, under a condition no row meets,
// so that the statement keeps no row and makes no value of its own: only the engine holds memory) ends
// with 3714 under a bound of 1 MB, SQLite's heap being limited while the step runs; the same statement of
// the code runs to its end. On a server the server sorts, under its own work_mem.
TEST_F(QueryBounds, WhatTheEngineHoldsForASortCountsAgainstTheMemoryBound) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the server sorts under its own work_mem";
    db::QueryBounds b;
    b.time = 60s;
    b.memory = 1024 * 1024;
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    d.Execute("UPDATE [product1] SET [Notes] = ? WHERE [Product Code] IN ('P1', 'P2')", {std::string(4'000'000, 'n')});
    std::string from = "[product1] AS a0", where = "a0.[Product Code] IN ('P1', 'P2')", order = "a0.[Notes]";
    for (int i = 1; i < 5; ++i) {
        const std::string t = "a" + std::to_string(i);
        from += ", [product1] AS " + t;
        where += " AND " + t + ".[Product Code] = 'P1'";
        order += ", " + t + ".[Notes]";
    }
    const std::string sql = "SELECT c FROM (SELECT TOP 10 a0.[Product Code] AS c FROM " + from + " WHERE " + where +
                            " ORDER BY " + order + ") AS s WHERE c = 'none'";
    EXPECT_EQ(ErrorOf([&] {
                  db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser);
                  rs.MoveLast();
              }),
              db::err::kQueryTooManyRows);
    // The code's own statement is not bounded.
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    d.Close();
}

// A function that works long on what it builds asks the run at the bytes it makes: Format over a mask
// of 300,000 characters in each of 144 rows (most of a minute of work, which the engine's own check between
// its steps never sees) ends at the run's time and at the stop check's word.
TEST_F(QueryBounds, AFunctionBuildingLongValuesAsksTheTimeAndTheStopCheck) {
    const std::string sql = "SELECT Len(Format(1, String(300000 + Len(a.[Product Code]) * 0, '0'))) AS n FROM "
                            "[product1] AS a, [product1] AS c";
    db::QueryBounds b;
    b.time = 200ms;
    db::SetTypedQueryBounds(b);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser); }), db::err::kQueryTooLong);

    db::SetTypedQueryBounds(db::QueryBounds{});  // the default time: only the check stops it
    int asked = 0;
    {
        db::QueryStopCheck stop([&] { return ++asked >= 3; });
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser); }),
                  db::err::kQueryStopped);
    }
    EXPECT_EQ(asked, 3);
    d.Close();
}

// A statement, an update or typed criteria longer than a typed statement may be (a pasted list of a
// million items) is refused before anything reads it, with its own message, and changes nothing; one
// just within the bound runs, and the code's own statements are not bounded.
TEST_F(QueryBounds, AStatementLongerThanATypedStatementMayBeIsRefusedBeforeItIsRead) {
    db::SetTypedQueryBounds(db::QueryBounds{});
    EXPECT_EQ(db::TypedQueryBounds().statement, 65536);
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    const auto inList = [](size_t length) {
        std::string list = "'P1'";
        while (list.size() + 6 < length) list += ", 'P1'";
        return list;
    };
    const std::string select = "SELECT [Product Code] FROM [product1] WHERE [Product Code] IN (";
    const std::string update = "UPDATE [product1] SET [SKU] = 'X' WHERE [Product Code] IN (";
    const std::string over = inList(70000) + ")";
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(select + over, db::dbOpenSnapshot, db::dbTypedByUser); }),
              db::err::kStatementTooLong);
    EXPECT_EQ(db::ErrorText(db::err::kStatementTooLong, "65,536"),
              "The query is longer than 65,536 characters, the most a query may be, and was not run.");
    std::string text;
    try {
        d.Execute(update + over, db::dbFailOnError | db::dbTypedByUser);
    } catch (const rt::RuntimeError& e) {
        text = e.description();
    }
    EXPECT_EQ(text, "The query is longer than 65,536 characters, the most a query may be, and was not run.");
    db::Recordset rs = d.OpenRecordset("SELECT [Product Code] FROM [product1]", db::dbOpenDynaset, db::dbTypedByUser);
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("[Product Code] IN (" + over, {}, db::dbTypedByUser); }),
              db::err::kStatementTooLong);
    db::Recordset x = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1] WHERE [SKU] = 'X'", db::dbOpenSnapshot);
    EXPECT_EQ(x("n").toLong(), 0);
    x.Close();

    // Within the bound, and the code's own statement past it.
    const std::string within = select + inList(65536 - select.size() - 1) + ")";
    ASSERT_LE(within.size(), 65536u);
    db::Recordset ok = d.OpenRecordset(within, db::dbOpenSnapshot, db::dbTypedByUser);
    EXPECT_EQ(ok("Product Code").toText(), "P1");
    ok.Close();
    rs.FindFirst("[Product Code] IN (" + inList(65000) + ")", {}, db::dbTypedByUser);
    EXPECT_FALSE(rs.NoMatch());
    rs.Close();
    db::Recordset code = d.OpenRecordset(select + over, db::dbOpenSnapshot);
    EXPECT_EQ(code("Product Code").toText(), "P1");
    code.Close();
    d.Close();
}

}  // namespace
