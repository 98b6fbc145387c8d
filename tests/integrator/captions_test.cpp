// The integrator's main window and every window its menus open show their captions whole; each box is
// answered with its way out.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "integrator/mainwin.h"
#include "tests/integrator/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

class Captions : public IntegratorTest {};

TEST_F(Captions, TheMainWindowAndEveryWindowOfItsMenusShowTheirCaptionsWhole) {
    testsupport::WayOut answers;
    ui::ScopedPromptService useAnswers(answers);
    testsupport::Walker walker;
    ui::ScopedModalDriver useWalker(walker);
    Main m(st, app, locks, std::chrono::milliseconds(0));
    m.show();
    ui::DoEvents();
    walker.entry = "main";
    testsupport::Look(m, walker.entry, walker.cut, walker.seen);
    for (QAction* a : m.findChildren<QAction*>()) {
        const std::string text = a->text().toStdString();
        if (a->menu() || a->isSeparator() || text.empty() || text.find("Exit") != std::string::npos) continue;
        if (!a->isEnabled()) continue;
        walker.entry = text;
        testsupport::LookAtNewWindows(walker, &m, [&] { a->trigger(); });
    }
    for (const char* name : {"About", "AddInv", "Main", "asciitest", "combnqty", "compareInv", "costprice", "import",
                             "makeqty", "replaceInv"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
