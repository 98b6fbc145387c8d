// A table replaced whole through a copy beside it: other stations keep the old rows until the switch and
// the new ones from then on, through the handles they hold; the definitions, the checks and the AutoNumber
// counter stay the table's; a copy never switched in goes, and so does one a killed run left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

class TableReplacementTest : public StoreTest {
protected:
    void add(db::Recordset& rs, const std::string& code, db::Variant foodStamp = 0) {
        rs.AddNew();
        rs.Fields("Product Code").setValue(code);
        rs.Fields("Food Stamp").setValue(foodStamp);
        rs.Update();
    }
    std::vector<std::string> codes(db::Database& d) {
        std::vector<std::string> out;
        db::Recordset rs = d.OpenRecordset("SELECT [Product Code] FROM [product1] ORDER BY [Product Code]");
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs("Product Code").toText());
        return out;
    }
    bool found(db::Recordset& rs, const std::string& code) {
        rs.Seek("=", {code});
        return !rs.NoMatch();
    }
};

TEST_F(TableReplacementTest, OthersKeepTheOldRowsUntilTheSwitchAndTheNewOnesThroughTheHandlesTheyHold) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    db::Recordset old = d.OpenRecordset("product1", db::dbOpenTable);
    add(old, "A");
    add(old, "B");
    old.Close();
    d.Execute("INSERT INTO [product2] ([Product Code]) VALUES ('P2')");
    const db::TableDef before = d.TableDef("product1");

    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    db::Recordset seen = theirs.OpenRecordset("product1", db::dbOpenTable);
    seen.setIndex("Product Code");

    for (const std::vector<std::string>& next : {std::vector<std::string>{"X", "Y"}, std::vector<std::string>{"Z"}}) {
        db::TableReplacement r(d, "product1");
        db::Recordset rs = r.OpenRecordset();
        rs.setIndex("Product Code");
        ws.BeginTrans();
        for (const std::string& code : next) add(rs, code, 5);  // a Yes/No of 5 is kept as -1
        ws.CommitTrans();
        // A key the copy holds is refused in it, as in the table.
        EXPECT_EQ(ErrorOf([&] { add(rs, next[0]); }), 3022);
        rs.CancelUpdate();
        rs.Close();
        EXPECT_FALSE(found(seen, next[0]));
        r.Switch();
        EXPECT_TRUE(found(seen, next[0]));
        seen.Edit();
        seen.Fields("SKU").setValue(std::string("edited"));
        seen.Update();
        EXPECT_EQ(codes(d), next);
    }
    EXPECT_FALSE(found(seen, "A"));
    EXPECT_TRUE(found(seen, "Z"));
    EXPECT_EQ(seen("Food Stamp").toText(), "True");
    EXPECT_EQ(seen("SKU").toText(), "edited");
    const db::TableDef after = d.TableDef("product1");
    ASSERT_EQ(after.fields.size(), before.fields.size());
    for (size_t i = 0; i < after.fields.size(); ++i) EXPECT_EQ(after.fields[i].name, before.fields[i].name);
    ASSERT_EQ(after.indexes.size(), before.indexes.size());
    for (size_t i = 0; i < after.indexes.size(); ++i) EXPECT_EQ(after.indexes[i].name, before.indexes[i].name);
    EXPECT_EQ(d.TableDefs().size(), 2u);
    db::Recordset p2 = d.OpenRecordset("SELECT [Product Code] FROM [product2]");
    EXPECT_EQ(p2("Product Code").toText(), "P2");
    seen.Close();
    theirs.Close();
    d.Close();
}

TEST_F(TableReplacementTest, AnAutoNumberGoesOnFromTheTablesCounter) {
    db::Database d = ws.OpenDatabase(data + "history.mdb");
    for (int i = 0; i < 3; ++i) d.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('old')");
    {
        db::TableReplacement r(d, "History");
        db::Recordset rs = r.OpenRecordset();
        ws.BeginTrans();
        for (int i = 0; i < 2; ++i) {
            rs.AddNew();
            rs.Fields("Transaction Number").setValue(std::string("new"));
            rs.Update();
        }
        ws.CommitTrans();
        rs.Close();
        r.Switch();
    }
    db::Recordset rs = d.OpenRecordset("SELECT [ID], [Transaction Number] FROM [History] ORDER BY [ID]");
    std::vector<std::string> got;
    for (; !rs.Eof(); rs.MoveNext()) got.push_back(rs("ID").toText() + " " + rs("Transaction Number").toText());
    EXPECT_EQ(got, (std::vector<std::string>{"4 new", "5 new"}));
    rs.Close();
    d.Close();
}

TEST_F(TableReplacementTest, ACopyNeverSwitchedInGoesAndTheTableStaysAsItWas) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
    add(t, "KEEP");
    t.Close();
    EXPECT_EQ(ErrorOf([&] { db::TableReplacement r(d, "nosuch"); }), 3078);
    ws.BeginTrans();
    EXPECT_EQ(ErrorOf([&] { db::TableReplacement r(d, "product1"); }), 3003);
    ws.Rollback();
    {
        db::TableReplacement r(d, "product1");
        EXPECT_EQ(r.CopyName(), "product1~new~1");
        db::Recordset rs = r.OpenRecordset();
        ws.BeginTrans();
        add(rs, "GONE");
        ws.CommitTrans();
        rs.Close();
        // Another run beside it takes a copy of its own.
        db::Workspace other;
        db::Database theirs = other.OpenDatabase(data + "products.mdb");
        db::TableReplacement beside(theirs, "product1");
        EXPECT_EQ(beside.CopyName(), "product1~new~2");
    }
    EXPECT_EQ(codes(d), std::vector<std::string>{"KEEP"});
    db::TableReplacement again(d, "product1");
    EXPECT_EQ(again.CopyName(), "product1~new~1");
    d.Close();
}

}  // namespace
