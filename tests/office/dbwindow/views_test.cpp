// Query views in the grid: a view of one table's rows edits them by key, as the table's own grid does;
// a view that is not one table's rows stays read-only.
#include <gtest/gtest.h>

#include "office/dbwindow/sqlmaker.h"
#include "office/purchasing/podialogs.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/support.h"

namespace {

class Views : public GridTest {
protected:
    ui::test::ModalScript modals;

    std::string Value(const std::string& file, const std::string& sql, const std::string& field) {
        db::Database d = Db(file);
        db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
        const std::string v = rs.Eof() ? "(none)" : rs(field).toText();
        rs.Close();
        d.Close();
        return v;
    }
};

const char* kSelect = "Select Purchase Order\n\nEnter the Purchase Order Number to Select.  Enter 'ALL' for all "
                      "Purchase Orders.";

TEST_F(Views, ASelectedOrderIsCorrectedInTheGridAndReceivedWithTheCorrections) {
    db::Database p = Db("products.mdb");
    p.Execute("INSERT INTO [Product1] ([Product Code], [Description One], [Due In], [Inventory Qty], [Current Cost], "
              "[Average Cost]) VALUES ('P1', 'Item', 0, 10, 1, 1)",
              db::dbFailOnError);
    p.Close();
    db::Database o = Db("PO.mdb");
    o.Execute("DELETE FROM [PO]", db::dbFailOnError);
    for (const char* line : {"'A1', 'P1', 2, 2, 1.5", "'B2', 'P1', 6, 6, 1"})
        o.Execute(std::string("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], "
                              "[Quantity Received], [Cost Per Item]) VALUES (") + line + ")",
                  db::dbFailOnError);
    o.Close();

    auto w = Open(2);
    prompts.ExpectInput(kSelect).answer("A1");
    w->po2[0]->trigger();
    ui::BoundGrid& g = *w->TDBGrid1;
    ASSERT_EQ(g.loadedRows(), 1);
    ASSERT_NE(w->Data1.RecordSource.find("WHERE"), std::string::npos) << w->Data1.RecordSource;
    ASSERT_TRUE(g.editCell(0, g.columnOf("Quantity Received"), "5"));
    ASSERT_TRUE(g.editCell(0, g.columnOf("Cost Per Item"), "3.25"));
    EXPECT_EQ(prompts.shown().size(), 1u);  // the number asked for, nothing refused
    EXPECT_EQ(Value("PO.mdb", "SELECT * FROM [PO] WHERE [PO Number] = 'A1'", "Quantity Received"), "5");
    EXPECT_EQ(Value("PO.mdb", "SELECT * FROM [PO] WHERE [PO Number] = 'B2'", "Quantity Received"), "6");

    modals.Expect("merch", [](QDialog& d) {
        auto& m = static_cast<merch&>(d);
        EXPECT_EQ(m.Text1->text().toStdString(), "A1");
        m.Option1[1]->setValue(true);  // the PO's cost becomes the current cost
        m.Command1[0]->click();
    });
    prompts.ExpectBox("Inventory Updating Completed.\rNumber of Items Updated:  1");
    w->po2[7]->trigger();
    EXPECT_EQ(Value("products.mdb", "SELECT * FROM [Product1] WHERE [Product Code] = 'P1'", "Inventory Qty"), "15");
    EXPECT_EQ(Value("products.mdb", "SELECT * FROM [Product1] WHERE [Product Code] = 'P1'", "Current Cost"), "3.25");
}

TEST_F(Views, AViewThatIsNotOneTablesRowsStaysReadOnly) {
    auto w = Open(0);
    modals.Expect("SQLmaker", [](QDialog& d) {
        auto& b = static_cast<SQLmaker&>(d);
        b.SetBoxText(0, "SELECT DISTINCT [Vendor Code] FROM [Product1]");
        b.Command1->click();
    });
    w->queryarray[4]->trigger();
    ui::BoundGrid& g = *w->TDBGrid1;
    ASSERT_GT(g.loadedRows(), 0);
    const std::string before = g.cellText(0, 0);
    prompts.ExpectBox("Can't update. Database or object is read-only.");
    EXPECT_FALSE(g.editCell(0, 0, "ZZZ"));
    EXPECT_EQ(g.cellText(0, 0), before);
}

}  // namespace
