// The edges of the field types, as every engine behind the layer must keep them: text keys that differ only
// in case collide, accented capitals do not; sizes and ranges refused with the layer's numbers; Currency to
// four decimals; Null dates; an index walked and sought with Nulls first; a unique key left empty names no
// row.
#include <string>
#include <vector>

#include "tests/platform/db/fixture.h"

namespace {

using dbtest::AddProduct;
using dbtest::ErrorOf;
using dbtest::StoreTest;

// Each test opens its own databases through the fixture's workspace, writes rows by SQL or by
// AddNew and Update, then reads them back through a recordset and compares value, kind or error
// number. Refusals are caught as numbers by ErrorOf, where 0 means the write went through. Inside
// a test the steps build on one another, since rows kept by one step are the ones later seeks,
// walks and counts rely on. The last test adds a second workspace to play another station on the
// same store.
class TypeEdges : public StoreTest {};

TEST_F(TypeEdges, WritesAreRefusedOrKeptAsTheTypesSay) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    const std::string insert = "INSERT INTO [product1] ([Product Code], [Shelf], [Standard Price]) VALUES (?, ?, ?)";
    struct Case {
        const char* what;
        // Variants let one table of cases carry Null, text, and numbers outside a field's range
        // through the same parameters.
        db::Variant code, shelf, price;
        int error;
    };
    // The order matters: a case refused with 3022 collides with a row that an earlier case left in
    // the table, so "ABC" fails only because "abc" went in first.
    const Case cases[] = {
        {"a first key", "abc", 1, 1.5, 0},
        {"the same key in capitals", "ABC", 1, 1.5, 3022},
        {"an accented key", "\xC3\xA9", 1, 1.5, 0},            // é
        {"its capital, another key", "\xC3\x89", 1, 1.5, 0},    // É
        {"the accented key again", "\xC3\xA9", 1, 1.5, 3022},
        {"20 characters", std::string(20, 'x'), 1, 1.5, 0},
        {"21 characters", std::string(21, 'y'), 1, 1.5, 3163},
        {"Byte 255", "B255", 255, 1.5, 0},
        {"Byte 256", "B256", 256, 1.5, 3421},
        {"Byte -1", "Bneg", -1, 1.5, 3421},
        {"Currency of five decimals", "C5", 1, 1.23456, 0},
        {"a missing required key", db::Variant(), 1, 1.5, 3314},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { p.Execute(insert, {c.code, c.shelf, c.price}); }), c.error) << c.what;

    // Seek works on the current index, so one is chosen before the first key is sought.
    rs.setIndex("Product Code");
    rs.Seek("=", {"C5"});
    ASSERT_FALSE(rs.NoMatch());
    // 1.23456 is rounded to 1.2346, which as a count of ten-thousandths is 12346.
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::fromRaw(12346));
    EXPECT_EQ(rs("Standard Price").kind(), db::VarKind::Currency);
    EXPECT_TRUE(rs("Last Sold").IsNull());
    EXPECT_EQ(rs("Shelf").kind(), db::VarKind::Byte);
    // Seeking the capital must land on its own row; finding the small letter's row would mean the
    // index folds accents' case as it does for ASCII letters.
    rs.Seek("=", {"\xC3\x89"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "\xC3\x89");
    rs.Seek("=", {"AbC"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "abc");
    // Six of the twelve inserts are accepted: abc, both accented keys, the 20 characters, B255 and
    // C5. A refused insert that left a row behind would show here.
    EXPECT_EQ(rs.RecordCount(), 6);
}

TEST_F(TypeEdges, DatesAndNullsReadBackAsWritten) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    rs.AddNew();
    rs.Fields("Product Code").setValue("D1");
    rs.Fields("Last Sold").setValue(rt::MakeDate(2026, 12, 13, 10, 30, 15));
    rs.Fields("Food Stamp").setValue(true);
    rs.Fields("Notes").setValue(std::string(5000, 'm'));
    rs.Update();
    rs.AddNew();
    rs.Fields("Product Code").setValue("D2");
    // Null is assigned outright here, while D1's SKU and D2's Food Stamp are never assigned; both
    // ways must read back as Null.
    rs.Fields("Last Sold").setValue(db::Variant());
    rs.Fields("SKU").setValue("");
    rs.Update();
    rs.setIndex("Product Code");
    rs.Seek("=", {"D1"});
    ASSERT_FALSE(rs.NoMatch());
    // Comparing the whole serial checks the time of day too, not just the day.
    EXPECT_EQ(rs("Last Sold").toDate().serial, rt::MakeDate(2026, 12, 13, 10, 30, 15).serial);
    EXPECT_EQ(rs("Food Stamp").toInt(), -1);
    EXPECT_EQ(rs("Notes").toText().size(), 5000u);
    EXPECT_TRUE(rs("SKU").IsNull());
    rs.Seek("=", {"D2"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_TRUE(rs("Last Sold").IsNull());
    EXPECT_TRUE(rs("Food Stamp").IsNull());
    EXPECT_EQ(rs("SKU").toText(), "");  // the empty text stays distinct from Null
    EXPECT_FALSE(rs("SKU").IsNull());
}

TEST_F(TypeEdges, AnIndexWithNullsIsWalkedAndSoughtNullsFirst) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    // Rows go in as P3, P1, P2, P4, so a walk in the table's own order could not pass for one by
    // SKU.
    AddProduct(rs, "P3", "b", Money::fromWhole(3));
    rs.AddNew();
    rs.Fields("Product Code").setValue("P1");
    rs.Update();  // no SKU
    AddProduct(rs, "P2", "A", Money::fromWhole(2));
    AddProduct(rs, "P4", "c", Money::fromWhole(4));
    rs.setIndex("SKU");
    std::vector<std::string> order;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) order.push_back(rs("Product Code").toText());
    EXPECT_EQ(order, (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
    order.clear();
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) order.push_back(rs("Product Code").toText());
    EXPECT_EQ(order, (std::vector<std::string>{"P4", "P3", "P2", "P1"}));

    struct Case {
        const char* op;
        const char* key;
        const char* found;  // nullptr: no match
    };
    // With the order Null, A, b, c, "<" "a" steps back to the Null row P1, while ">=" "" gives P2,
    // because empty text sorts after Null. Letter case is ignored: ">" "a" passes over "A" and
    // reaches P3.
    const Case cases[] = {
        {">=", "a", "P2"}, {">=", "B", "P3"}, {">", "a", "P3"}, {"<", "a", "P1"},
        {"<=", "B", "P3"}, {">", "c", nullptr}, {"=", "C", "P4"}, {">=", "", "P2"},
    };
    for (const Case& c : cases) {
        rs.Seek(c.op, {c.key});
        if (!c.found) {
            EXPECT_TRUE(rs.NoMatch()) << c.op << " " << c.key;
            continue;
        }
        ASSERT_FALSE(rs.NoMatch()) << c.op << " " << c.key;
        EXPECT_EQ(rs("Product Code").toText(), c.found) << c.op << " " << c.key;
    }
}

// Rows whose unique key is empty (two may be) are named by their row alone: once another station deleted
// the row a station stands on, its edit, its bookmark and its query's write fail as deleted and never go to
// the other row without a key.
TEST_F(TypeEdges, ARowWhoseKeyIsEmptyIsNeverFoundAgainAsAnotherRowWithoutAKey) {
    db::Database d = ws.OpenDatabase(data + "tags.mdb");
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "tags.mdb");
    // Reads through the first station's database, so it shows what the store holds rather than
    // what the other station's recordset remembers.
    auto names = [&] {
        std::vector<std::string> out;
        db::Recordset rs = d.OpenRecordset("SELECT [Name] FROM [tag] ORDER BY [Name]");
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs("Name").toText());
        return out;
    };
    enum class Path { TableEdit, TableBookmark, QueryEdit };
    for (Path path : {Path::TableEdit, Path::TableBookmark, Path::QueryEdit}) {
        SCOPED_TRACE(static_cast<int>(path));
        // Clears the row "two" left by the previous path, so each path starts from the same two
        // rows.
        d.Execute("DELETE FROM [tag]");
        d.Execute("INSERT INTO [tag] ([Name]) VALUES ('one')");
        d.Execute("INSERT INTO [tag] ([Name]) VALUES ('two')");
        // The query selects Name alone, so its rows must be told apart without the key being among
        // its columns.
        db::Recordset rs = path == Path::QueryEdit
                               ? theirs.OpenRecordset("SELECT [Name] FROM [tag] ORDER BY [Name]", db::dbOpenDynaset)
                               : theirs.OpenRecordset("tag", db::dbOpenTable);
        ASSERT_EQ(rs("Name").toText(), "one");
        const std::string mark = rs.Bookmark();
        // The edit paths leave the row and come back to it, while the bookmark path stays on
        // "two", so that setBookmark has to travel to a row already deleted.
        rs.MoveLast();
        if (path != Path::TableBookmark) rs.MoveFirst();
        d.Execute("DELETE FROM [tag] WHERE [Name] = 'one'");
        // Any step inside may raise the error; the test asks only that the sequence ends in 3167.
        EXPECT_EQ(ErrorOf([&] {
                      if (path == Path::TableBookmark) rs.setBookmark(mark);
                      rs.Edit();
                      rs.Fields("Name").setValue(std::string("edited"));
                      rs.Update();
                  }),
                  3167);
        // Had the write matched on the empty key, "two" would now read "edited".
        EXPECT_EQ(names(), std::vector<std::string>{"two"});
        rs.Close();
    }
    theirs.Close();
    d.Close();
}

}  // namespace
