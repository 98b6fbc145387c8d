// The integrator's main window and every window its menus open show their captions whole; each box is
// answered with its way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integrator/mainwin.h"
#include "tests/integrator/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

class Captions : public IntegratorTest {};

TEST_F(Captions, TheMainWindowAndEveryWindowOfItsMenusShowTheirCaptionsWhole) {
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    Main m(st, app, locks, std::chrono::milliseconds(0));
    m.show();
    ui::DoEvents();
    testsupport::WalkMenus(walker, m, "main");
    for (const char* name : {"About", "AddInv", "Main", "asciitest", "combnqty", "compareInv", "costprice", "import",
                             "makeqty", "replaceInv"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
