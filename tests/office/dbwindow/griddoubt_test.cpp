// A row added on the grid's new-row line whose save the server did not tell about (3720): kept in doubt
// under its table, asked about before the next add, never added twice; on a store on the test server
// (pg.office.dbwindow.…).
#include <gtest/gtest.h>

#include <string>

#include "tests/office/dbwindow/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"

namespace {

class GridDoubt : public GridTest {
protected:
    const std::string added = "SELECT * FROM [Product1] WHERE [Product Code] = 'GRID1'";

    int64_t Where(const std::string& sql) {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset(sql, {}, db::dbOpenSnapshot);
        const int64_t n = rs.RecordCount();
        d.Close();
        return n;
    }
    // The grid's rows that show `code` as their product code.
    static int Shown(ui::BoundGrid& g, const std::string& code) {
        int n = 0;
        for (int r = 0; r < g.loadedRows(); ++r) n += g.value(r, "Product Code").text == code ? 1 : 0;
        return n;
    }
    // GRID1 typed on the new-row line while the commit's answer is lost (`where`): the box says the save
    // is not known, and the grid does not show the row as added.
    void TypeUnderACut(ui::BoundGrid& g, db::testing::CommitCut where) {
        const int rows = g.loadedRows();
        {
            testsupport::CommitUnasked cut(where);
            prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
            EXPECT_FALSE(g.editCell(rows, g.columnOf("Product Code"), "GRID1"));
            prompts.verify();
        }
        const std::string told = prompts.shown().back().text;
        EXPECT_EQ(told.rfind("The connection to the server broke as the changes were saved, and whether the server "
                             "saved them is not known: look for them before entering them again.",
                             0),
                  0u)
            << told;
        EXPECT_EQ(g.loadedRows(), rows);
        EXPECT_EQ(Shown(g, "GRID1"), 0);
    }
};

// The server saved it: the next add of it, while the server cannot be asked, is told that the save is
// still not known and writes nothing; asked again, it is told saved, not added a second time, and the
// grid shows it. The next row adds at once, and nothing is left to ask.
TEST_F(GridDoubt, ARowSavedWhenTheLinkBrokeIsShownAndNeverAddedTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    auto w = Open(0);
    ui::BoundGrid& g = *w->TDBGrid1;
    const int col = g.columnOf("Product Code");
    const int rows = g.loadedRows();
    TypeUnderACut(g, db::testing::CommitCut::AfterCommitSent);
    EXPECT_EQ(Where(added), 1);  // the server had it
    {
        // The server still out of reach.
        testsupport::CommitUnasked cut;
        db::testing::ReachServerThrough("127.0.0.1", "9");
        prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
        EXPECT_FALSE(g.editCell(g.loadedRows(), col, "GRID1"));
        prompts.verify();
        const std::string told = prompts.shown().back().text;
        EXPECT_EQ(told.rfind("Whether the server saved the record GRID1 added to Product 1 when the connection to it "
                             "broke is still not known: the server cannot be asked now",
                             0),
                  0u)
            << told;
        EXPECT_NE(told.find(". It is not made again until the server says."), std::string::npos) << told;
    }
    EXPECT_EQ(Where(added), 1);
    prompts.ExpectBox("The server saved the record GRID1 added to Product 1 when the connection to it broke. It is "
                      "not made again.")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(g.editCell(g.loadedRows(), col, "GRID1"));
    prompts.verify();
    EXPECT_EQ(Where(added), 1);
    EXPECT_EQ(g.loadedRows(), rows + 1);
    EXPECT_EQ(Shown(g, "GRID1"), 1);
    EXPECT_TRUE(g.editCell(g.loadedRows(), col, "GRID2"));
    EXPECT_EQ(Where("SELECT * FROM [Product1] WHERE [Product Code] = 'GRID2'"), 1);
    EXPECT_EQ(Shown(g, "GRID2"), 1);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// The COMMIT never reached the server: the box at the cut says the save is not known (the station could
// not ask), the next save of the row is told that the server did not save it and adds it, once.
TEST_F(GridDoubt, ARowTheServerDidNotSaveIsToldAndAddedOnceOnTheNextSave) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    auto w = Open(0);
    ui::BoundGrid& g = *w->TDBGrid1;
    const int rows = g.loadedRows();
    TypeUnderACut(g, db::testing::CommitCut::BeforeCommit);
    EXPECT_EQ(Where(added), 0);
    prompts.ExpectBox("The server did not save the record GRID1 added to Product 1 when the connection to it broke. "
                      "It is made now.")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly);
    EXPECT_TRUE(g.editCell(g.loadedRows(), g.columnOf("Product Code"), "GRID1"));
    prompts.verify();
    EXPECT_EQ(Where(added), 1);
    EXPECT_EQ(g.loadedRows(), rows + 1);
    EXPECT_EQ(Shown(g, "GRID1"), 1);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

}  // namespace
