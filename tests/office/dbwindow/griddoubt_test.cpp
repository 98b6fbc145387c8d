// A row added on the grid's new-row line whose save the server did not tell about (3720): kept in doubt
// under its table, asked about before the next add, never added twice; on a store on the test server
// (pg.office.dbwindow.…).
#include <gtest/gtest.h>

#include <string>

#include "office/dbwindow/schemaform.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"

namespace {

// A table of the grid window, the field typed on its new-row line and the text, and the name the boxes
// give the row: Product1's code is its key; an A/R transaction's reference is not (a second add would
// store a second payment).
struct Added {
    int16_t table;
    const char* file;
    const char* sql;  // the rows that hold the text
    const char* field;
    const char* typed;
    const char* named;
};
const Added kProduct{0, "PRODUCTS.MDB", "SELECT * FROM [Product1] WHERE [Product Code] = 'GRID1'", "Product Code",
                     "GRID1", "the record GRID1 added to Product 1"};
const Added kPayment{7, "CUSTOMER.MDB", "SELECT * FROM [Receive] WHERE [Reference] = 'CHK 777'", "Reference",
                     "CHK 777", "the record CHK 777 added to A/R Transactions"};

class GridDoubt : public GridTest {
protected:
    int64_t Where(const Added& a) {
        db::Database d = Db(a.file);
        db::Recordset rs = d.OpenRecordset(a.sql, {}, db::dbOpenSnapshot);
        const int64_t n = rs.RecordCount();
        d.Close();
        return n;
    }
    // The grid's rows that show the typed text in its field.
    static int Shown(ui::BoundGrid& g, const Added& a) {
        int n = 0;
        for (int r = 0; r < g.loadedRows(); ++r) n += g.value(r, a.field).text == a.typed ? 1 : 0;
        return n;
    }
    bool Type(ui::BoundGrid& g, const Added& a) { return g.editCell(g.loadedRows(), g.columnOf(a.field), a.typed); }
    // The text typed on the new-row line while the commit's answer is lost (`where`): the box says the
    // save is not known, and the grid does not show the row as added.
    void TypeUnderACut(ui::BoundGrid& g, const Added& a, db::testing::CommitCut where) {
        const int rows = g.loadedRows();
        {
            testsupport::CommitUnasked cut(where);
            prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
            EXPECT_FALSE(Type(g, a));
            prompts.verify();
        }
        const std::string told = prompts.shown().back().text;
        EXPECT_EQ(told.rfind("The connection to the server broke as the changes were saved, and whether the server "
                             "saved them is not known: look for them before entering them again.",
                             0),
                  0u)
            << told;
        EXPECT_EQ(g.loadedRows(), rows);
        EXPECT_EQ(Shown(g, a), 0);
    }
};

// The server saved it: the next add of it, while the server cannot be asked, is told that the save is
// still not known and writes nothing; asked again, it is told saved, not added a second time, and the
// grid shows it. The next row adds at once, and nothing is left to ask.
TEST_F(GridDoubt, ARowSavedWhenTheLinkBrokeIsShownAndNeverAddedTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    for (const Added& a : {kProduct, kPayment}) {
        SCOPED_TRACE(a.named);
        auto w = Open(a.table);
        ui::BoundGrid& g = *w->TDBGrid1;
        const int rows = g.loadedRows();
        TypeUnderACut(g, a, db::testing::CommitCut::AfterCommitSent);
        EXPECT_EQ(Where(a), 1);  // the server had it
        {
            // The server still out of reach.
            testsupport::CommitUnasked cut;
            db::testing::ReachServerThrough("127.0.0.1", "9");
            prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
            EXPECT_FALSE(Type(g, a));
            prompts.verify();
            const std::string told = prompts.shown().back().text;
            EXPECT_EQ(told.rfind("Whether the server saved " + std::string(a.named) +
                                     " when the connection to it broke is still not known: the server cannot be "
                                     "asked now",
                                 0),
                      0u)
                << told;
            EXPECT_NE(told.find(". It is not made again until the server says."), std::string::npos) << told;
        }
        EXPECT_EQ(Where(a), 1);
        prompts.ExpectBox("The server saved " + std::string(a.named) +
                          " when the connection to it broke. It is not made again.")
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly);
        EXPECT_FALSE(Type(g, a));
        prompts.verify();
        EXPECT_EQ(Where(a), 1);
        EXPECT_EQ(g.loadedRows(), rows + 1);
        EXPECT_EQ(Shown(g, a), 1);
        EXPECT_TRUE(g.editCell(g.loadedRows(), g.columnOf(a.field), "NEXT1"));
        EXPECT_EQ(g.loadedRows(), rows + 2);
        EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    }
}

// The COMMIT never reached the server: the box at the cut says the save is not known (the station could
// not ask), the next save of the row is told that the server did not save it and adds it, once.
TEST_F(GridDoubt, ARowTheServerDidNotSaveIsToldAndAddedOnceOnTheNextSave) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    for (const Added& a : {kProduct, kPayment}) {
        SCOPED_TRACE(a.named);
        auto w = Open(a.table);
        ui::BoundGrid& g = *w->TDBGrid1;
        const int rows = g.loadedRows();
        TypeUnderACut(g, a, db::testing::CommitCut::BeforeCommit);
        EXPECT_EQ(Where(a), 0);
        prompts.ExpectBox("The server did not save " + std::string(a.named) +
                          " when the connection to it broke. It is made now.")
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly);
        EXPECT_TRUE(Type(g, a));
        prompts.verify();
        EXPECT_EQ(Where(a), 1);
        EXPECT_EQ(g.loadedRows(), rows + 1);
        EXPECT_EQ(Shown(g, a), 1);
        EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    }
}

// One doubt a table: the grid's row in doubt is asked about by the record form's next Add to the same
// table, which is told that row was saved, and that what it holds was not recorded.
TEST_F(GridDoubt, TheRecordFormsNextAddAsksAboutTheGridsRowFirst) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    ui::test::ModalScript modals;
    auto w = Open(kPayment.table);
    TypeUnderACut(*w->TDBGrid1, kPayment, db::testing::CommitCut::AfterCommitSent);
    modals.Expect("SchemaForm", [&](QDialog& d) {
        auto& f = static_cast<SchemaForm&>(d);
        for (int i = 1; i <= f.FieldCount; ++i)
            if (f.form->Fields()[static_cast<size_t>(i - 1)].name == "Reference") f.SetBoxText(i, "CHK 778");
        prompts.ExpectBox("The server saved the record CHK 777 added to A/R Transactions when the connection to it "
                          "broke. What was entered now was not recorded: enter it again if it is still to be "
                          "recorded.")
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly);
        f.AddButton->click();
        prompts.verify();
        d.reject();
    });
    w->recordsarray[7]->trigger();
    modals.verify();
    EXPECT_EQ(Where(kPayment), 1);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

}  // namespace
