// Values bound to ? in OpenRecordset, Execute and the Find methods; names and literals put into SQL text;
// the process-wide deny-read test.
#include <algorithm>

#include "platform/db/sql_text.h"
#include "platform/db/sql_translate.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

class Bound : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        d = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
        Add(rs, "O'BRIEN1", "S1", "Widget, Irish", Money::parse("2.50").value(), true,
            rt::MakeDate(2026, 12, 13, 10, 30, 0), 1);
        Add(rs, "A100", db::Variant(), "widget", Money::parse("0.0125").value(), false, rt::MakeDate(2026, 12, 12), 2);
        Add(rs, "b200", "S2", "Gadget 50% off", Money::fromWhole(12), false, rt::MakeDate(2026, 12, 13), 1);
        Add(rs, "C300", "S2", "Gizmo", Money::fromCents(999), true, db::Variant(), 2);
    }

    static void Add(db::Recordset& rs, const char* code, const db::Variant& sku, const char* description, Money price,
                    bool foodStamp, const db::Variant& sold, int shelf) {
        rs.AddNew();
        rs.Fields("Product Code").setValue(code);
        rs.Fields("SKU").setValue(sku);
        rs.Fields("Description One").setValue(description);
        rs.Fields("Standard Price").setValue(price);
        rs.Fields("Food Stamp").setValue(foodStamp);
        rs.Fields("Last Sold").setValue(sold);
        rs.Fields("Shelf").setValue(shelf);
        rs.Update();
    }

    // The codes a recordset holds from where it stands, in its order, joined by spaces.
    static std::string Codes(db::Recordset& rs) {
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) out += (out.empty() ? "" : " ") + rs("Product Code").toText();
        return out;
    }

    db::Database d;
};

struct BoundCase {
    const char* criteria;
    std::vector<db::Variant> values;
    const char* codes;  // the matching rows in code order
};

// Every case goes through each way in: a dynaset and a snapshot of a query, the Find methods on a table,
// a dynaset and a snapshot over a join (which keeps its rows), and an UPDATE counting the rows it changed.
TEST_F(Bound, ValuesOfEveryKindBindAsThemselves) {
    const rt::Date dec13 = rt::MakeDate(2026, 12, 13);
    const BoundCase cases[] = {
        // An apostrophe is part of the value; text compares ignore case.
        {"[Product Code] = ?", {"o'brien1"}, "O'BRIEN1"},
        {"[Description One] = ? OR [Product Code] = ?", {"Widget, Irish", "c300"}, "C300 O'BRIEN1"},
        // A date compares as the stored dates do: the day itself is its midnight.
        {"[Last Sold] = ?", {dec13}, "b200"},
        {"[Last Sold] >= ?", {dec13}, "b200 O'BRIEN1"},
        {"[Last Sold] >= ? AND [Last Sold] < ?", {rt::MakeDate(2026, 12, 12), dec13}, "A100"},
        {"[Last Sold] = ?", {rt::MakeDate(2026, 12, 13, 10, 30, 0)}, "O'BRIEN1"},
        // Null equals nothing, as the engine has it; Nz and IS NULL see it.
        {"[SKU] = ?", {db::Variant()}, ""},
        {"Nz([SKU], 'none') = Nz(?, 'none')", {db::Variant()}, "A100"},
        {"? IS NULL AND [Shelf] = 2", {db::Variant()}, "A100 C300"},
        // Money to the ten-thousandth; whole amounts too.
        {"[Standard Price] = ?", {Money::parse("0.0125").value()}, "A100"},
        {"[Standard Price] = ?", {Money::fromWhole(12)}, "b200"},
        {"[Standard Price] BETWEEN ? AND ?", {Money::parse("2.50").value(), Money::fromCents(999)}, "C300 O'BRIEN1"},
        // Numbers and Boolean.
        {"[Shelf] = ? AND [Food Stamp] = ?", {2, true}, "C300"},
        {"[Food Stamp] = ?", {false}, "A100 b200"},
        // A LIKE pattern bound as a value, with the dialect's wildcards, ignoring case; its % is no wildcard.
        {"[Description One] LIKE ?", {"wid*"}, "A100 O'BRIEN1"},
        {"[Description One] LIKE ?", {"*50%*"}, "b200"},
        {"[Description One] LIKE ?", {"Gad%"}, ""},
        {"[Product Code] LIKE ?", {"[a-c]#00"}, "A100 b200 C300"},
        // A ? inside a quoted LIKE pattern is the one-character wildcard, not a parameter.
        {"[Product Code] LIKE '?300' AND [Shelf] = ?", {2}, "C300"},
        {"[Product Code] LIKE '?' & ? ", {"200"}, "b200"},
        // An injection attempt is only a code that matches nothing.
        {"[Product Code] = ?", {"x' OR '1' = '1"}, ""},
    };
    db::Recordset table = d.OpenRecordset("product1", db::dbOpenTable);
    table.setIndex("Product Code");
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.criteria);
        const std::string where = std::string(" WHERE ") + c.criteria;
        for (int type : {db::dbOpenDynaset, db::dbOpenSnapshot}) {
            db::Recordset q =
                d.OpenRecordset("SELECT * FROM [product1]" + where + " ORDER BY [Product Code]", c.values, type);
            EXPECT_EQ(Codes(q), c.codes) << type;
        }
        // Find on a table in index order, on a dynaset by row ids, on a snapshot of a join by its rows.
        db::Recordset joined = d.OpenRecordset(
            "SELECT p.* FROM [product1] AS p LEFT JOIN [product2] AS q ON p.[Product Code] = q.[Product Code] "
            "ORDER BY p.[Product Code]",
            db::dbOpenSnapshot);
        db::Recordset all = d.OpenRecordset("SELECT * FROM [product1] ORDER BY [Product Code]", db::dbOpenDynaset);
        for (db::Recordset* rs : {&table, &all, &joined}) {
            std::string found;
            for (rs->FindFirst(c.criteria, c.values); !rs->NoMatch(); rs->FindNext(c.criteria, c.values))
                found += (found.empty() ? "" : " ") + (*rs)("Product Code").toText();
            EXPECT_EQ(found, c.codes) << rs->Type();
            rs->FindLast(c.criteria, c.values);
            EXPECT_EQ(rs->NoMatch(), std::string(c.codes).empty());
        }
        std::vector<db::Variant> withWeight = c.values;
        withWeight.insert(withWeight.begin(), 7.5);
        d.Execute("UPDATE [product1] SET [Weight] = ?" + where, withWeight);
        const std::string codes = c.codes;
        EXPECT_EQ(d.RecordsAffected(), codes.empty() ? 0 : std::count(codes.begin(), codes.end(), ' ') + 1);
        d.Execute("UPDATE [product1] SET [Weight] = Null");
    }
}

// A snapshot of a join finds among the rows it keeps, each bound as its field's type: a first row whose
// fields are Null still compares as a date, a number and text.
TEST_F(Bound, AFindOnASnapshotWhoseFirstRowIsNullComparesAsTheFieldsTypes) {
    d.Execute("UPDATE [product1] SET [Weight] = 7.5 WHERE [Product Code] = 'b200'");
    d.Execute("UPDATE [product1] SET [SKU] = Null WHERE [Product Code] = 'C300'");
    const BoundCase cases[] = {
        {"[Last Sold] >= #12/13/2026#", {}, "b200 O'BRIEN1"},
        {"[Last Sold] >= ?", {rt::MakeDate(2026, 12, 13)}, "b200 O'BRIEN1"},
        {"[Weight] > 5", {}, "b200"},
        {"[SKU] = 's1'", {}, "O'BRIEN1"},
        {"[Last Sold] IS NULL", {}, "C300"},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.criteria);
        // Nulls first: C300 (no date, no weight, no SKU) leads.
        db::Recordset snap = d.OpenRecordset(
            "SELECT p.* FROM [product1] AS p LEFT JOIN [product2] AS q ON p.[Product Code] = q.[Product Code] "
            "ORDER BY p.[Last Sold]",
            db::dbOpenSnapshot);
        ASSERT_EQ(snap("Product Code").toText(), "C300");
        std::string found;
        for (snap.FindFirst(c.criteria, c.values); !snap.NoMatch(); snap.FindNext(c.criteria, c.values))
            found += (found.empty() ? "" : " ") + snap("Product Code").toText();
        EXPECT_EQ(found, c.codes);
    }
}

TEST_F(Bound, ACountOfValuesThatDiffersIsRefusedWithTooFewParameters) {
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return "no error";
    };
    db::Recordset table = d.OpenRecordset("product1");
    const std::string two = "SELECT * FROM [product1] WHERE [Product Code] = ? AND [Shelf] = ?";
    EXPECT_EQ(message([&] { d.OpenRecordset(two, {"A100"}); }), "3061 Too few parameters. Expected 2.");
    EXPECT_EQ(message([&] { d.OpenRecordset(two, {"A100", 2, 3}); }), "3061 Too few parameters. Expected 2.");
    EXPECT_EQ(message([&] { d.OpenRecordset(two); }), "3061 Too few parameters. Expected 2.");
    EXPECT_EQ(message([&] { d.OpenRecordset(two, db::dbOpenSnapshot); }), "3061 Too few parameters. Expected 2.");
    // The ? of a quoted LIKE pattern is no parameter, nor is one inside a bracketed name.
    EXPECT_EQ(message([&] { d.OpenRecordset("SELECT * FROM [product1] WHERE [SKU] LIKE 'S?'", {"S1"}); }),
              "3061 Too few parameters. Expected 0.");
    EXPECT_EQ(message([&] { d.OpenRecordset("product1", {"S1"}); }), "3061 Too few parameters. Expected 0.");
    EXPECT_EQ(message([&] { d.Execute("DELETE FROM [product1] WHERE [Shelf] = ? OR [Shelf] = ?", {1}); }),
              "3061 Too few parameters. Expected 2.");
    EXPECT_EQ(message([&] { table.FindFirst("[Shelf] = ?"); }), "3061 Too few parameters. Expected 1.");
    EXPECT_EQ(message([&] { table.FindNext("[Shelf] = 1", {1}); }), "3061 Too few parameters. Expected 0.");
    // Nothing ran.
    EXPECT_EQ(d.OpenRecordset("SELECT count(*) AS n FROM [product1]")("n").toLong(), 4);
}

TEST_F(Bound, StatementsThatRepeatOrMoveTheirPartsBindAsWritten) {
    d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES (?, ?)", {"b200", Money::fromWhole(5)});
    d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES (?, ?)", {"C300", Money::fromWhole(1)});
    // TOP n PERCENT counts the rows of its own query: the value serves both.
    db::Recordset top = d.OpenRecordset(
        "SELECT TOP 50 PERCENT * FROM [product1] WHERE [Standard Price] > ? ORDER BY [Standard Price] DESC",
        {Money::fromCents(1)});
    EXPECT_EQ(Codes(top), "b200 C300");
    // The join's condition comes after the SET in SQLite's text: each value still goes where it was written.
    d.Execute("UPDATE [product1] INNER JOIN [product2] ON [product1].[Product Code] = [product2].[Product Code] "
              "AND [product2].[Qty A] > ? SET [product1].[Shelf] = ? WHERE [product1].[Standard Price] > ?",
              {Money::fromWhole(2), 9, Money::fromWhole(1)});
    EXPECT_EQ(d.RecordsAffected(), 1);
    db::Recordset nine = d.OpenRecordset("SELECT * FROM [product1] WHERE [Shelf] = ?", {9});
    EXPECT_EQ(Codes(nine), "b200");
}

TEST_F(Bound, ABoundDynasetIsEditedAndRequeriedWithItsValues) {
    db::Recordset dy = d.OpenRecordset(
        "SELECT * FROM [product1] WHERE [Standard Price] >= ? AND [Last Sold] >= ? ORDER BY [Product Code]",
        {Money::parse("2.50").value(), rt::MakeDate(2026, 12, 13)}, db::dbOpenDynaset);
    ASSERT_TRUE(dy.Updatable());
    EXPECT_EQ(dy.RecordCount(), 2);
    EXPECT_EQ(dy("Product Code").toText(), "b200");
    dy.Edit();
    dy.Fields("Standard Price").setValue(Money::fromWhole(1));  // no longer in the query's range
    dy.Update();
    EXPECT_EQ(dy("Standard Price").toMoney(), Money::fromWhole(1));
    db::Recordset copy = dy.Clone();
    // Another writer adds a row that the values take in.
    d.Execute("INSERT INTO [product1] ([Product Code], [Standard Price], [Last Sold]) VALUES (?, ?, ?)",
              {"D400", Money::fromWhole(3), rt::MakeDate(2026, 12, 14)});
    dy.Requery();
    EXPECT_EQ(Codes(dy), "D400 O'BRIEN1");
    copy.Requery();
    EXPECT_EQ(Codes(copy), "D400 O'BRIEN1");
    // A snapshot keeps its values too.
    db::Recordset snap = d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE [Shelf] = ? ORDER BY 1", {2},
                                         db::dbOpenSnapshot);
    d.Execute("UPDATE [product1] SET [Shelf] = ? WHERE [Product Code] = ?", {2, "D400"});
    snap.Requery();
    EXPECT_EQ(Codes(snap), "A100 C300 D400");
}

TEST(SqlText, NamesAreBracketedAndLiteralsReadBackAsTheirValues) {
    EXPECT_EQ(db::SqlName("Transaction Log"), "[Transaction Log]");
    EXPECT_EQ(db::SqlName("Qty. A"), "[Qty. A]");
    EXPECT_EQ(ErrorOf([] { db::SqlName("a]b"); }), 3125);
    EXPECT_EQ(ErrorOf([] { db::SqlName(""); }), 3125);

    struct Case {
        db::Variant value;
        const char* literal;
        const char* sqlite;  // the literal as the translator reads it
    } cases[] = {
        {"O'Brien", "'O''Brien'", "'O''Brien'"},
        {"a?*#", "'a?*#'", "'a?*#'"},
        {db::Variant(), "Null", "NULL"},
        {true, "True", "-1"},
        {42, "42", "42"},
        {-3.25, "-3.25", "-3.25"},
        {Money::parse("12.3456").value(), "12.3456", "12.3456"},
        {rt::MakeDate(2026, 12, 13), "#12/13/2026#", "'2026-12-13'"},
        {rt::MakeDate(2026, 12, 13, 22, 30, 5), "#12/13/2026 10:30:05 PM#", "'2026-12-13 22:30:05'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db::SqlLiteral(c.value), c.literal);
        EXPECT_EQ(db::TranslateCriteria("[x] = " + db::SqlLiteral(c.value)).substr(6), c.sqlite) << c.literal;
    }
    EXPECT_EQ(ErrorOf([] { db::SqlLiteral(db::Variant(db::Bytes{"\x01"})); }), 13);
}

TEST_F(StoreTest, InAnyDenyReadWhileATableOrADatabaseIsHeldFromOthers) {
    EXPECT_FALSE(db::InAnyDenyRead());
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset shared = p.OpenRecordset("product1", db::dbOpenTable);
        EXPECT_FALSE(db::InAnyDenyRead());
        db::Recordset held = p.OpenRecordset("product1", db::dbOpenTable, db::dbDenyRead);
        EXPECT_TRUE(db::InAnyDenyRead());
        db::Recordset copy = held.Clone();
        held.Close();
        EXPECT_FALSE(db::InAnyDenyRead());
        held = p.OpenRecordset("product2", db::dbOpenTable, db::dbDenyRead);
        EXPECT_TRUE(db::InAnyDenyRead());
    }  // the database's handle goes, and the table with it
    EXPECT_FALSE(db::InAnyDenyRead());
    db::Database c = ws.OpenDatabase(data + "customer.mdb", true);
    EXPECT_TRUE(db::InAnyDenyRead());
    c.Close();
    EXPECT_FALSE(db::InAnyDenyRead());
    db::Database shared = ws.OpenDatabase(data + "customer.mdb");
    EXPECT_FALSE(db::InAnyDenyRead());
}

}  // namespace
