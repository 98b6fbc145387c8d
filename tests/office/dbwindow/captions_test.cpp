// The grid window and every window its menus open (the query builder, Load Query, the record form, the
// preferences, the print preview, the purchase-order windows ...), on the products and the purchase-order
// tables: each shows its captions whole. Each box is answered with its way out; the buttons that open
// further windows are pressed (the row colours, the printed purchase order).
#include <gtest/gtest.h>

#include <QLineEdit>

#include <set>
#include <string>
#include <vector>

#include "tests/office/dbwindow/fixture.h"
#include "tests/support/caption_walk.h"
#include "tests/support/office_doors.h"

namespace {

class GridCaptions : public GridTest {};

TEST_F(GridCaptions, TheGridWindowAndEveryWindowOfItsMenusShowTheirCaptionsWhole) {
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    walker.press = testsupport::GridPresses();
    walker.fill["poorder"] = [](QDialog& d) {  // the sample store's purchase order
        d.findChild<QLineEdit*>("Text1")->setText("100");
    };
    for (int16_t table : {0, 2}) {
        auto w = Open(table);
        ASSERT_EQ(w->loadfailed, 0);
        w->show();
        ui::DoEvents();
        testsupport::WalkMenus(walker, *w, "table " + std::to_string(table));
    }
    for (const char* name : {"DBMain", "GridPreview", "POPrint", "POname", "SQLmaker", "SchemaForm", "gridcolor",
                             "gridpref", "loadquery", "merch", "poorder"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.pressed, (std::set<std::string>{"gridpref: &Row Colors", "poorder: &OK"}));
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
