// A table replaced whole through a copy beside it: other stations keep the old rows until the switch and
// the new ones from then on, through the handles they hold; the definitions, the checks and the AutoNumber
// counter stay the table's; a copy never switched in goes, and so does one a killed run left.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/replacement_testing.h"
#include "platform/runtime/errors.h"
#include "tests/platform/db/fixture.h"

// A replacement of product1 in the data folder args[0] by the codes after it, stopped between the two
// renames of its switch: it says "between" there and waits to be killed.
POS_TEST_CHILD(switch_stopped) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(args.at(0) + "products.mdb");
    db::TableReplacement r(d, "product1");
    db::Recordset rs = r.OpenRecordset();
    ws.BeginTrans();
    for (size_t i = 1; i < args.size(); ++i) {
        rs.AddNew();
        rs.Fields("Product Code").setValue(args[i]);
        rs.Update();
    }
    ws.CommitTrans();
    rs.Close();
    db::testing::SetBetweenSwitchRenames([] {
        testsupport::ChildSay("between");
        testsupport::ChildHear();
    });
    r.Switch();
    return 0;
}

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
    // The table's rows replaced by the codes, switched in.
    void replace(db::Database& d, const std::vector<std::string>& rows) {
        db::TableReplacement r(d, "product1");
        db::Recordset rs = r.OpenRecordset();
        ws.BeginTrans();
        for (const std::string& code : rows) add(rs, code);
        ws.CommitTrans();
        rs.Close();
        r.Switch();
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

// The replaced rows are cleared whether they are dropped whole at once or deleted in steps first (a
// bound of one page): the table holds only the new rows, and nothing of the old table or the copy is left.
TEST_F(TableReplacementTest, TheReplacedRowsAreClearedWholeOrInStepsLeavingOnlyTheNewOnes) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    for (const int64_t pages : {int64_t(0), int64_t(1)}) {
        SCOPED_TRACE(pages);
        db::testing::SetDropWholePages(pages);
        std::vector<std::string> many;
        for (int i = 0; i < 3000; ++i) many.push_back("OLD" + std::to_string(100000 + i));
        replace(d, many);
        ASSERT_EQ(codes(d).size(), 3000u);
        replace(d, {"N1", "N2"});
        EXPECT_EQ(codes(d), (std::vector<std::string>{"N1", "N2"}));
        EXPECT_EQ(d.TableDefs().size(), 2u);
        db::TableReplacement next(d, "product1");
        EXPECT_EQ(next.CopyName(), "product1~new~1");
    }
    db::testing::SetDropWholePages(0);
    d.Close();
}

// The table stands under its name with exactly its old rows after a switch that fails between its two
// renames, and after one whose process is killed there; the next replacement clears what they left.
TEST_F(TableReplacementTest, ASwitchFailingOrKilledBetweenItsRenamesLeavesExactlyTheOldRows) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    const std::vector<std::string> old{"A", "B"};
    replace(d, old);
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    {
        db::TableReplacement r(d, "product1");
        db::Recordset rs = r.OpenRecordset();
        ws.BeginTrans();
        add(rs, "X");
        ws.CommitTrans();
        rs.Close();
        db::testing::SetBetweenSwitchRenames([] { throw rt::RuntimeError(3035, "Disk full."); });
        EXPECT_EQ(ErrorOf([&] { r.Switch(); }), 3035);
        db::testing::SetBetweenSwitchRenames(nullptr);
        EXPECT_FALSE(ws.InTransaction());
        EXPECT_EQ(codes(d), old);
        EXPECT_EQ(codes(theirs), old);
    }
    {
        testsupport::Child replacing("switch_stopped", {data, "X", "Y", "Z"});
        ASSERT_EQ(replacing.readLine(), "between");
        replacing.kill(9);
        replacing.wait();
    }
    EXPECT_EQ(codes(d), old);
    EXPECT_EQ(codes(theirs), old);
    replace(d, {"N"});
    EXPECT_EQ(codes(d), std::vector<std::string>{"N"});
    EXPECT_EQ(codes(theirs), std::vector<std::string>{"N"});
    EXPECT_EQ(d.TableDefs().size(), 2u);  // product1 and product2: no copy and no old table left
    theirs.Close();
    d.Close();
}

// Another station holds positions on the old rows (a Seek, a bookmark of the table or of a query that
// leaves out the key, an edit begun, its bookmark of the last row written, a query's list of rows, a
// record it stands on) while the table is replaced by the same codes in another order, or by others, or a
// row is deleted there: its write goes to the row of the same code, or fails as deleted, never to another
// row and never twice to one, and a walk through the query's list ends.
TEST_F(TableReplacementTest, AWriteThroughAPositionTakenBeforeTheSwitchFindsItsRowByItsKeyOrFailsAsDeleted) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    auto rows = [&] {
        std::vector<std::string> out;
        db::Recordset rs = d.OpenRecordset("SELECT [Product Code], [SKU] FROM [product1] ORDER BY [Product Code]");
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs("Product Code").toText() + ":" + rs("SKU").textOr(""));
        return out;
    };
    // Each write adds a "+" to the row's SKU as it stands: a row written twice shows two.
    auto write = [](db::Recordset& rs) {
        rs.Edit();
        rs.Fields("SKU").setValue(rs("SKU").textOr("") + "+");
        rs.Update();
    };
    enum class Path {
        SeekThenEdit,         // the table's record found by Seek before, written after
        TableBookmark,        // the table's bookmark taken before, gone to and written after
        QueryBookmark,        // the query's bookmark (its rows leave out the key) taken before
        EditBegunBefore,      // Edit and the new value before, Update after
        Delete,               // the table's record found before, deleted after
        DeleteRead,           // the table's record found and read before (a grid's row), deleted after
        QueryMovedOnto,       // the query's list taken before; after, a move onto its last record and a write
        QueryDeleteMovedOnto,  // as above, with a Delete
        QueryMarkToTable,     // after, the query's last record's bookmark gone to in the table and written there
        QueryLoop,            // the query on its first record before; after, a write and a move on to the end
        QueryLoopPassingOver,  // as above, passing over each record that fails as deleted
        FailedMarkInTrans,    // inside a transaction a bookmark fails as deleted; the record before is written
        LastModified,         // the bookmark of the row last written, taken before, gone to and written after
        LastModifiedOfAdded,  // the same for a row added before
        QueryWriteAwayAndBack,  // the query on its first record before; after, a write, MoveLast, MoveFirst, a write
    };
    struct Case {
        Path path;
        std::vector<std::string> next;  // the replacing rows; one starting with "-": that code deleted instead
        int error;
        std::vector<std::string> after;
    } cases[] = {
        {Path::SeekThenEdit, {"B", "A"}, 0, {"A:", "B:+"}},
        {Path::SeekThenEdit, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::TableBookmark, {"B", "A"}, 0, {"A:", "B:+"}},
        {Path::TableBookmark, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::QueryBookmark, {"B", "A"}, 0, {"A:", "B:+"}},
        {Path::QueryBookmark, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::EditBegunBefore, {"B", "A"}, 0, {"A:", "B:+"}},
        {Path::EditBegunBefore, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::Delete, {"B", "A"}, 0, {"A:"}},
        {Path::Delete, {"A", "C"}, 3167, {"A:", "C:"}},
        // Read before: B's row id names A after the switch, and only B is deleted.
        {Path::DeleteRead, {"B", "A"}, 0, {"A:"}},
        {Path::DeleteRead, {"A", "C"}, 3167, {"A:", "C:"}},
        // The list holds B's old place, where A stands now: B is found again by its code; C is no B.
        {Path::QueryMovedOnto, {"B", "A"}, 0, {"A:", "B:+"}},
        {Path::QueryMovedOnto, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::QueryMovedOnto, {"A", "B"}, 0, {"A:", "B:+"}},
        {Path::QueryMovedOnto, {"X", "B", "A"}, 0, {"A:", "B:+", "X:"}},
        {Path::QueryDeleteMovedOnto, {"B", "A"}, 0, {"A:"}},
        {Path::QueryDeleteMovedOnto, {"A", "C"}, 3167, {"A:", "C:"}},
        {Path::QueryMarkToTable, {"B", "A"}, 0, {"A:", "B:+"}},
        // Each record is found again by its code: every row still there is written once.
        {Path::QueryLoop, {"B", "A"}, 0, {"A:+", "B:+"}},
        {Path::QueryLoop, {"X", "Y", "B", "A"}, 0, {"A:+", "B:+", "X:", "Y:"}},
        {Path::QueryWriteAwayAndBack, {"B", "A"}, 0, {"A:++", "B:"}},
        {Path::QueryWriteAwayAndBack, {"X", "Y", "B", "A"}, 0, {"A:++", "B:", "X:", "Y:"}},
        {Path::QueryLoopPassingOver, {"B", "C"}, 0, {"B:+", "C:"}},
        {Path::QueryLoopPassingOver, {"-B"}, 0, {"A:+"}},
        {Path::FailedMarkInTrans, {"X", "Y"}, 3167, {"X:", "Y:"}},
        {Path::LastModified, {"B", "A"}, 0, {"A:+", "B:"}},
        {Path::LastModified, {"C", "D"}, 3167, {"C:", "D:"}},
        {Path::LastModifiedOfAdded, {"C", "A", "B"}, 0, {"A:", "B:", "C:+"}},
    };
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.path)) + " " + c.next[0] + c.next.back());
        replace(d, {"A", "B"});
        db::Recordset t = theirs.OpenRecordset("product1", db::dbOpenTable);
        t.setIndex("Product Code");
        db::Recordset q = theirs.OpenRecordset("SELECT [SKU] FROM [product1] ORDER BY [Product Code]",
                                               db::dbOpenDynaset);
        std::string mark;
        ASSERT_TRUE(found(t, "B"));
        if (c.path == Path::TableBookmark) {
            mark = t.Bookmark();
            t.MoveFirst();
        } else if (c.path == Path::QueryBookmark) {
            q.MoveNext();
            mark = q.Bookmark();
            q.MoveFirst();
        } else if (c.path == Path::DeleteRead) {
            EXPECT_EQ(t("SKU").textOr(""), "");
        } else if (c.path == Path::EditBegunBefore) {
            t.Edit();
            t.Fields("SKU").setValue(std::string("+"));
        } else if (c.path == Path::FailedMarkInTrans) {
            mark = t.Bookmark();
            ASSERT_TRUE(found(t, "A"));
        } else if (c.path == Path::LastModified) {
            ASSERT_TRUE(found(t, "A"));
            t.Edit();
            t.Update();
            mark = t.LastModified();
            t.MoveLast();
        } else if (c.path == Path::LastModifiedOfAdded) {
            add(t, "C");
            mark = t.LastModified();
            t.MoveFirst();
        }
        if (c.next[0][0] == '-') {
            d.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {c.next[0].substr(1)});
        } else {
            replace(d, c.next);
        }
        const int error = ErrorOf([&] {
            switch (c.path) {
                case Path::QueryBookmark: q.setBookmark(mark); return write(q);
                case Path::EditBegunBefore: return t.Update();
                case Path::Delete:
                case Path::DeleteRead: return t.Delete();
                case Path::QueryMovedOnto: q.MoveLast(); return write(q);
                case Path::QueryDeleteMovedOnto: q.MoveLast(); return q.Delete();
                case Path::QueryWriteAwayAndBack:
                    write(q);
                    q.MoveLast();
                    q.MoveFirst();
                    return write(q);
                case Path::QueryMarkToTable: q.MoveLast(); t.setBookmark(q.Bookmark()); return write(t);
                case Path::QueryLoop:
                case Path::QueryLoopPassingOver:
                    for (int visits = 0; !q.Eof(); q.MoveNext()) {
                        if (++visits > 4) {
                            ADD_FAILURE() << "the walk through the list does not end";
                            return;
                        }
                        if (c.path == Path::QueryLoop) {
                            write(q);
                        } else if (const int e = ErrorOf([&] { write(q); }); e != 0) {
                            EXPECT_EQ(e, 3167);
                        }
                    }
                    return;
                case Path::FailedMarkInTrans: {
                    station.BeginTrans();
                    EXPECT_EQ(ErrorOf([&] { t.setBookmark(mark); }), 3167);
                    const int e = ErrorOf([&] { write(t); });
                    station.CommitTrans();
                    if (e) throw rt::RuntimeError(e, "");
                    return;
                }
                default:
                    if (!mark.empty()) t.setBookmark(mark);
                    return write(t);
            }
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(rows(), c.after);
        q.Close();
        t.Close();
    }
    theirs.Close();
    d.Close();
}

// A row of a table without a key of its own is named by its row id alone, which another row takes once
// the row is deleted and a row added (SQLite gives the greatest row id again): a write through a position
// taken before another station deleted, added or changed rows writes the row only where it still holds
// the values this recordset read or last wrote for it, and fails as deleted otherwise, writing nothing.
TEST_F(TableReplacementTest, AWriteThroughAPositionOfARowWithoutAKeyWritesItOnlyWhereItStillHoldsTheValuesRead) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    auto rows = [&] {
        std::vector<std::string> out;
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [product2] ORDER BY [Product Code], [Qty A]");
        for (; !rs.Eof(); rs.MoveNext())
            out.push_back(rs("Product Code").toText() + ":" + rs("Qty A").toMoney().toString());
        return out;
    };
    // Each write adds 10 to the row's quantity as it stands.
    auto write = [](db::Recordset& rs) {
        rs.Edit();
        rs.Fields("Qty A").setValue(rs("Qty A").toMoney() + Money::fromWhole(10));
        rs.Update();
    };
    enum class Path {
        Seek,             // the table's record found by Seek (its quantity read) before, written after
        Bookmark,         // the table's bookmark taken before, gone to and written after
        GridRow,          // a query's row read and its bookmark kept (a grid's row): gone to and written after
        QueryRecord,      // the query on the record before, written after
        EditBegunBefore,  // Edit and the new value before, Update after
        InTransaction,    // read before, written inside a transaction after
        Delete,           // the table's record read before, deleted after
        QueryDelete,      // the query's record read before, deleted after
        WrittenBefore,    // written here before (the values last written held), written again after
    };
    enum class Then { Nothing, Replaced, Changed, Added };
    struct Case {
        Path path;
        Then then;
        int error;
        std::vector<std::string> after;
    } cases[] = {
        {Path::Seek, Then::Nothing, 0, {"A:1", "B:12"}},
        {Path::Seek, Then::Added, 0, {"A:1", "B:12", "D:4"}},
        {Path::Seek, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::Seek, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::Bookmark, Then::Nothing, 0, {"A:1", "B:12"}},
        {Path::Bookmark, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::Bookmark, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::GridRow, Then::Added, 0, {"A:1", "B:12", "D:4"}},
        {Path::GridRow, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::GridRow, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::QueryRecord, Then::Nothing, 0, {"A:1", "B:12"}},
        {Path::QueryRecord, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::QueryRecord, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::EditBegunBefore, Then::Nothing, 0, {"A:1", "B:12"}},
        {Path::EditBegunBefore, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::EditBegunBefore, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::InTransaction, Then::Nothing, 0, {"A:1", "B:12"}},
        {Path::InTransaction, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::InTransaction, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::Delete, Then::Added, 0, {"A:1", "D:4"}},
        {Path::Delete, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::Delete, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::QueryDelete, Then::Nothing, 0, {"A:1"}},
        {Path::QueryDelete, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::QueryDelete, Then::Changed, 3167, {"A:1", "B:5"}},
        {Path::WrittenBefore, Then::Nothing, 0, {"A:1", "B:22"}},
        {Path::WrittenBefore, Then::Replaced, 3167, {"A:1", "C:3"}},
        {Path::WrittenBefore, Then::Changed, 3167, {"A:1", "B:5"}},
    };
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.path)) + " " + std::to_string(static_cast<int>(c.then)));
        d.Execute("DELETE FROM [product2]");
        d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES ('A', 1)");
        d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES ('B', 2)");
        db::Recordset t = theirs.OpenRecordset("product2", db::dbOpenTable);
        t.setIndex("Product Code");
        db::Recordset q = theirs.OpenRecordset("SELECT * FROM [product2] ORDER BY [Product Code]", db::dbOpenDynaset);
        t.Seek("=", {std::string("B")});
        ASSERT_FALSE(t.NoMatch());
        EXPECT_EQ(t("Qty A").toMoney(), Money::fromWhole(2));
        q.MoveLast();
        EXPECT_EQ(q("Product Code").toText(), "B");
        std::string mark;
        if (c.path == Path::Bookmark) {
            mark = t.Bookmark();
            t.MoveFirst();
        } else if (c.path == Path::GridRow) {
            mark = q.Bookmark();
            q.MoveFirst();
        } else if (c.path == Path::EditBegunBefore) {
            t.Edit();
            t.Fields("Qty A").setValue(Money::fromWhole(12));
        } else if (c.path == Path::WrittenBefore) {
            write(t);
        }
        switch (c.then) {
            case Then::Nothing: break;
            case Then::Added: d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES ('D', 4)"); break;
            case Then::Replaced:
                d.Execute("DELETE FROM [product2] WHERE [Product Code] = 'B'");
                d.Execute("INSERT INTO [product2] ([Product Code], [Qty A]) VALUES ('C', 3)");
                break;
            case Then::Changed: d.Execute("UPDATE [product2] SET [Qty A] = 5 WHERE [Product Code] = 'B'"); break;
        }
        const int error = ErrorOf([&] {
            switch (c.path) {
                case Path::GridRow: q.setBookmark(mark); return write(q);
                case Path::QueryRecord: return write(q);
                case Path::EditBegunBefore: return t.Update();
                case Path::InTransaction: {
                    station.BeginTrans();
                    const int e = ErrorOf([&] { write(t); });
                    station.CommitTrans();
                    if (e) throw rt::RuntimeError(e, "");
                    return;
                }
                case Path::Delete: return t.Delete();
                case Path::QueryDelete: return q.Delete();
                default:
                    if (!mark.empty()) t.setBookmark(mark);
                    return write(t);
            }
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(rows(), c.after);
        q.Close();
        t.Close();
    }
    theirs.Close();
    d.Close();
}

// A Seek for a key reads no more of the row it finds than its key: its values are read when first used,
// as the row stands then, whether another station wrote it, deleted it or replaced the table (its row id
// now another row's) meanwhile; a move, a bookmark and a write from it start at that row. (On a server
// the row comes with the seek.)
class RowFoundBySeek : public TableReplacementTest {
protected:
    // The table replaced by these codes, each with its SKU.
    void Fill(db::Database& d, const std::vector<std::pair<std::string, std::string>>& rows) {
        db::TableReplacement r(d, "product1");
        db::Recordset rs = r.OpenRecordset();
        ws.BeginTrans();
        for (const auto& [code, sku] : rows) {
            rs.AddNew();
            rs.Fields("Product Code").setValue(code);
            rs.Fields("SKU").setValue(sku);
            rs.Update();
        }
        ws.CommitTrans();
        rs.Close();
        r.Switch();
    }
    static std::string SkuOf(db::Database& d, const std::string& code) {
        db::Recordset rs = d.OpenRecordset("SELECT [SKU] FROM [product1] WHERE [Product Code] = ?", {code});
        return rs.Eof() ? std::string("none") : rs("SKU").textOr("");
    }
};

TEST_F(RowFoundBySeek, IsReadAsItStandsWhenItsValuesAreFirstUsedAndEveryMoveStartsFromIt) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    auto fill = [&](const std::vector<std::pair<std::string, std::string>>& rows) { Fill(d, rows); };
    auto skuOf = [&](const std::string& code) { return SkuOf(d, code); };
    enum class Then { Read, WrittenElsewhere, DeletedElsewhere, Replaced, Next, Previous, Bookmark, Written, Deleted };
    struct Case {
        Then then;
        int error;
        std::string seen;  // B's SKU as read, or the code moved to
        std::string stored;  // B's SKU in the table after
    } cases[] = {
        {Then::Read, 0, "b", "b"},
        {Then::WrittenElsewhere, 0, "b2", "b2"},
        {Then::DeletedElsewhere, 3167, "", "none"},
        {Then::Replaced, 0, "new b", "new b"},
        {Then::Next, 0, "C", "b"},
        {Then::Previous, 0, "A", "b"},
        {Then::Bookmark, 0, "B", "b"},
        {Then::Written, 0, "b+", "b+"},
        {Then::Deleted, 0, "", "none"},
    };
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.then));
        fill({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        db::Recordset t = theirs.OpenRecordset("product1", db::dbOpenTable);
        t.setIndex("Product Code");
        t.Seek("=", {std::string("B")});
        ASSERT_FALSE(t.NoMatch());
        std::string seen;
        const int error = ErrorOf([&] {
            switch (c.then) {
                case Then::Read: break;
                case Then::WrittenElsewhere: d.Execute("UPDATE [product1] SET [SKU] = 'b2' WHERE [Product Code] = 'B'"); break;
                case Then::DeletedElsewhere: d.Execute("DELETE FROM [product1] WHERE [Product Code] = 'B'"); break;
                case Then::Replaced: fill({{"X", "new x"}, {"C", "new c"}, {"B", "new b"}, {"A", "new a"}}); break;
                case Then::Next: t.MoveNext(); seen = t("Product Code").toText(); return;
                case Then::Previous: t.MovePrevious(); seen = t("Product Code").toText(); return;
                case Then::Bookmark: {
                    const std::string mark = t.Bookmark();
                    t.MoveFirst();
                    t.setBookmark(mark);
                    seen = t("Product Code").toText();
                    return;
                }
                case Then::Written:
                    t.Edit();
                    t.Fields("SKU").setValue(t("SKU").textOr("") + "+");
                    t.Update();
                    break;
                case Then::Deleted: return t.Delete();
            }
            seen = t("SKU").textOr("");
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(skuOf("B"), c.stored);
        t.Close();
    }
    theirs.Close();
    d.Close();
}

// A SeekRow has the row it finds read with the seek: its values are there without another read of the
// store, even while another station holds the store whole; an Edit from it outside a transaction still
// works on the row as it stands, found again by its key when the table was replaced meanwhile.
TEST_F(RowFoundBySeek, WithItsRowNeedsNoOtherReadOfTheStoreAndAnEditFromItWorksOnTheRowAsItStands) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    auto fill = [&](const std::vector<std::pair<std::string, std::string>>& rows) { Fill(d, rows); };
    auto skuOf = [&](const std::string& code) { return SkuOf(d, code); };
    enum class Then { Read, StoreHeldElsewhere, WrittenElsewhere, DeletedElsewhere, Replaced };
    struct Case {
        Then then;
        bool edit;  // B's SKU written with a "+" after it
        int error;
        std::string seen;    // B's SKU as read
        std::string stored;  // B's SKU in the table after
    } cases[] = {
        {Then::Read, false, 0, "b", "b"},
        {Then::StoreHeldElsewhere, false, 0, "b", "b"},
        {Then::Read, true, 0, "b+", "b+"},
        {Then::WrittenElsewhere, true, 0, "b2+", "b2+"},
        {Then::DeletedElsewhere, true, 3167, "", "none"},
        {Then::Replaced, true, 0, "new b+", "new b+"},
    };
    db::Workspace station;
    db::Database theirs = station.OpenDatabase(data + "products.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.then)) + (c.edit ? " edit" : ""));
        if (c.then == Then::StoreHeldElsewhere && server) continue;  // one SQLite file's lock
        fill({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        db::Recordset t = theirs.OpenRecordset("product1", db::dbOpenTable);
        t.setIndex("Product Code");
        t.SeekRow("=", {std::string("B")});
        ASSERT_FALSE(t.NoMatch());
        sqlite3* holder = nullptr;
        switch (c.then) {
            case Then::Read: break;
            case Then::StoreHeldElsewhere:
                ASSERT_EQ(sqlite3_open((data + "store.db").c_str(), &holder), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                // A read of the store held longer than a statement waits gives its lock's error soon.
                db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
                break;
            case Then::WrittenElsewhere: d.Execute("UPDATE [product1] SET [SKU] = 'b2' WHERE [Product Code] = 'B'"); break;
            case Then::DeletedElsewhere: d.Execute("DELETE FROM [product1] WHERE [Product Code] = 'B'"); break;
            case Then::Replaced: fill({{"X", "new x"}, {"C", "new c"}, {"B", "new b"}, {"A", "new a"}}); break;
        }
        std::string seen;
        const int error = ErrorOf([&] {
            if (c.edit) {
                t.Edit();
                t.Fields("SKU").setValue(t("SKU").textOr("") + "+");
                t.Update();
            }
            seen = t("SKU").textOr("");
        });
        if (holder) {
            db::ResetWaitBounds();
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(skuOf("B"), c.stored);
        t.Close();
    }
    theirs.Close();
    d.Close();
}

}  // namespace
