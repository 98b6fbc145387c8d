// Query views in the grid: a view of one table's rows edits them by key, as the table's own grid does;
// a view that is not one table's rows stays read-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "office/dbwindow/sqlmaker.h"
#include "office/purchasing/podialogs.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/support.h"

namespace {

class Views : public GridTest {
protected:
    ui::test::ModalScript modals;

    // The builder's OK on a typed select, where and order.
    void Query(DBMain& w, const std::string& select, const std::string& where, const std::string& order) {
        modals.Expect("SQLmaker", [&](QDialog& d) {
            auto& b = static_cast<SQLmaker&>(d);
            b.SetBoxText(0, select);
            b.SetBoxText(1, where);
            b.SetBoxText(2, order);
            b.Command1->click();
        });
        w.queryarray[4]->trigger();
    }
    std::vector<std::string> Texts(DBMain& w, const std::string& field) {
        w.TDBGrid1->readAll();
        std::vector<std::string> out;
        for (int r = 0; r < w.TDBGrid1->loadedRows(); ++r)
            out.push_back(w.TDBGrid1->cellText(r, w.TDBGrid1->columnOf(field)));
        return out;
    }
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

// A sort by position names the query's own column, also in a view that edits its table's rows by key.
TEST_F(Views, ASortByPositionKeepsItsMeaningInAnEditableView) {
    const struct {
        const char* select;
        const char* order;
        const char* field;
        std::vector<std::string> shown;
    } cases[] = {
        {"SELECT [Customer Code], [Last Name] FROM [Customer]", "ORDER BY 2 DESC", "Last Name", {"Smith", "Baker"}},
        {"SELECT [Customer Code], [Last Name] FROM [Customer]", "ORDER BY 2", "Last Name", {"Baker", "Smith"}},
        {"SELECT [Last Name], [Customer Code] FROM [Customer]", "ORDER BY 2 DESC", "Customer Code", {"C1002", "C1001"}},
        {"SELECT * FROM [Customer]", "ORDER BY 2", "Last Name", {"Baker", "Smith"}},
        {"SELECT c.* FROM [Customer] AS c", "ORDER BY 2 DESC, 1", "Last Name", {"Smith", "Baker"}},
    };
    auto w = Open(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select + std::string(" ") + c.order);
        Query(*w, c.select, "", c.order);
        EXPECT_TRUE(prompts.shown().empty());
        EXPECT_EQ(Texts(*w, c.field), c.shown);
        EXPECT_TRUE(w->Data1.Recordset().Updatable());
    }
    // Still the rows of the table: a typed cell goes to the row it shows.
    Query(*w, "SELECT [Customer Code], [Last Name] FROM [Customer]", "", "ORDER BY 2 DESC");
    ui::BoundGrid& g = *w->TDBGrid1;
    ASSERT_TRUE(g.editCell(1, g.columnOf("Last Name"), "Bakerman"));
    EXPECT_EQ(Value("CUSTOMER.MDB", "SELECT * FROM [Customer] WHERE [Customer Code] = 'C1002'", "Last Name"),
              "Bakerman");
}

// A column that is not a plain column of the one table (a scalar subquery, under a column's own name)
// shows the query's own values, and the view takes no typed value.
TEST_F(Views, AScalarSubqueryColumnShowsItsOwnValueAndTheViewIsReadOnly) {
    auto w = Open(3);
    Query(*w,
          "SELECT [Customer Code], (SELECT x.[Last Name] FROM [Customer] AS x WHERE x.[Customer Code] = 'C1001') "
          "AS [Last Name] FROM [Customer]",
          "", "ORDER BY 1");
    ASSERT_TRUE(prompts.shown().empty());
    EXPECT_EQ(Texts(*w, "Last Name"), (std::vector<std::string>{"Smith", "Smith"}));
    EXPECT_FALSE(w->Data1.Recordset().Updatable());
    ui::BoundGrid& g = *w->TDBGrid1;
    prompts.ExpectBox("Can't update. Database or object is read-only.");
    EXPECT_FALSE(g.editCell(1, g.columnOf("Last Name"), "Jones"));
    EXPECT_EQ(Value("CUSTOMER.MDB", "SELECT * FROM [Customer] WHERE [Customer Code] = 'C1002'", "Last Name"),
              "Baker");
}

// Values of megabytes a statement makes itself: the grid keeps the first 32,767 characters of each (marked
// cut), a cell draws, tips and prints at most 4,096 of them, whatever its script, and its editor opens
// read-only; the window paints them, and the rows' other columns stay as they are.
TEST_F(Views, LongValuesAreKeptAndDrawnByABoundedPartOfEachCell) {
    auto w = Open(3);
    w->show();
    Query(*w, "SELECT [Customer Code], String(4000000, 'W') & 'x' AS v, String(50000, 'é') AS e FROM [Customer] ", "",
          "");
    ui::BoundGrid& g = *w->TDBGrid1;
    ASSERT_EQ(g.colCount(), 3);
    ASSERT_GT(g.loadedRows(), 0);
    for (const char* field : {"v", "e"}) {
        SCOPED_TRACE(field);
        const int col = g.columnOf(field);
        const ui::GridValue& kept = g.row(0).Cells[static_cast<size_t>(g.columnFieldIndex(col))];
        EXPECT_TRUE(kept.cut);
        EXPECT_EQ(QString::fromStdString(kept.text).size(), 32767);
        const QModelIndex at = g.model()->index(0, col);
        EXPECT_EQ(QString::fromStdString(g.cellText(0, col)).size(), 4096);
        EXPECT_EQ(g.model()->data(at, Qt::DisplayRole).toString().size(), 4096);
        EXPECT_EQ(g.model()->data(at, Qt::ToolTipRole).toString().size(), 4096);
        g.setCurrentIndex(at);
        g.edit(at);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isReadOnly());
        EXPECT_EQ(editor->text().size(), 32767);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &esc);
    }
    EXPECT_EQ(g.cellText(0, 0), Value("CUSTOMER.MDB", "SELECT TOP 1 [Customer Code] FROM [Customer]", "Customer Code"));
    // Painted, selected and not (the plain and the standard drawing), without holding the window.
    EXPECT_FALSE(w->grab().isNull());
    g.setCurrentIndex(g.model()->index(1, 1));
    EXPECT_FALSE(w->grab().isNull());
    w->Form_Unload();
}

}  // namespace
