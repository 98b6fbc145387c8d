// The grid window and every window its menus open (the query builder, Load Query, the record form, the
// preferences, the print preview, the purchase-order windows ...), on the products and the purchase-order
// tables: each shows its captions whole. Each box is answered with its way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/office/dbwindow/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

class GridCaptions : public GridTest {};

TEST_F(GridCaptions, TheGridWindowAndEveryWindowOfItsMenusShowTheirCaptionsWhole) {
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    for (int16_t table : {0, 2}) {
        auto w = Open(table);
        ASSERT_EQ(w->loadfailed, 0);
        w->show();
        ui::DoEvents();
        testsupport::WalkMenus(walker, *w, "table " + std::to_string(table));
    }
    for (const char* name : {"DBMain", "GridPreview", "POname", "SQLmaker", "SchemaForm", "gridpref", "loadquery",
                             "merch", "poorder"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
