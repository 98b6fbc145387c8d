// The grid window and every window its menus open (the query builder, Load Query, the record form, the
// preferences, the print preview, the purchase-order windows ...), on the products and the purchase-order
// tables: each shows its captions whole. Each box is answered with its way out.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "tests/office/dbwindow/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

class GridCaptions : public GridTest {};

TEST_F(GridCaptions, TheGridWindowAndEveryWindowOfItsMenusShowTheirCaptionsWhole) {
    testsupport::WayOut answers;
    ui::ScopedPromptService useAnswers(answers);
    testsupport::Walker walker;
    ui::ScopedModalDriver useWalker(walker);
    for (int16_t table : {0, 2}) {
        auto w = Open(table);
        ASSERT_EQ(w->loadfailed, 0);
        w->show();
        ui::DoEvents();
        walker.entry = "table " + std::to_string(table);
        testsupport::Look(*w, walker.entry, walker.cut, walker.seen);
        for (QAction* a : w->findChildren<QAction*>()) {
            const std::string text = a->text().toStdString();
            if (a->menu() || a->isSeparator() || text.empty() || text.find("Exit") != std::string::npos) continue;
            if (!a->isEnabled()) continue;
            walker.entry = "table " + std::to_string(table) + " > " + text;
            testsupport::LookAtNewWindows(walker, w.get(), [&] { a->trigger(); });
            if (!w->isVisible()) break;
        }
    }
    for (const char* name : {"DBMain", "GridPreview", "POname", "SQLmaker", "SchemaForm", "gridpref", "loadquery",
                             "merch", "poorder"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
