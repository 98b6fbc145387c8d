// What the purchase-order menu copies of the grid window as the user saw it when he chose an item: a grid of
// orders within the most copied is copied whole; a grid with no orders in it (the products) or of more rows
// (the whole order table of a large store) is not read for it.
#include <gtest/gtest.h>

#include <string>

#include "office/purchasing/pomenuwindow.h"
#include "tests/office/dbwindow/fixture.h"

namespace {

// The order table emptied and given `rows` lines of order "L".
void LayOrderLines(const std::string& data, int rows) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(data + "/PO.mdb");
    ws.BeginTrans();
    d.Execute("DELETE FROM [PO]", db::dbFailOnError);
    for (int i = 0; i < rows; ++i)
        d.Execute("INSERT INTO [PO] ([PO Number], [Product Code]) VALUES ('L', ?)",
                  {db::Variant("P" + std::to_string(i))}, db::dbFailOnError);
    ws.CommitTrans();
    d.Close();
}

TEST_F(GridTest, ThePurchaseOrderMenuCopiesAGridOfOrdersWithinTheMostAndNoLargerOrOtherGrid) {
    const struct {
        const char* name;
        int16_t table;
        int orderLines;
        size_t copied;
        bool whole;
    } cases[] = {
        {"the products", 0, 3, 0, true},
        {"three order lines", 2, 3, 3, true},
        {"as many lines as the most copied", 2, 5000, 5000, true},
        {"one line more", 2, 5001, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayOrderLines(data, c.orderLines);
        auto w = Open(c.table);
        ASSERT_EQ(w->loadfailed, 0);
        DBMainPurchaseOrders screen(st, *w);
        const office::ShownGrid shown = screen.Shown();
        EXPECT_EQ(shown.rows.size(), c.copied);
        EXPECT_EQ(shown.whole, c.whole);
        EXPECT_FALSE(shown.fields.empty());
        w->Form_Unload();
    }
}

}  // namespace
