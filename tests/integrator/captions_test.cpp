// The integrator's main window and every window its menus open show their captions whole; each box is
// answered with its way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integrator/comparewin.h"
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

// Export Addresses: the save dialog answered with a file in the temporary folder, the export window looked
// at as it opens (its run may end it before the walk's look). The comparison's Report Options window,
// behind its button.
class LookAsItOpens : public testsupport::Walker {
public:
    void opened(QDialog& d) override {
        if (testsupport::NameOf(d) == "expfrm") testsupport::Look(d, entry, cut, seen);
        testsupport::Walker::opened(d);
    }
};

class SaveTo : public testsupport::WayOut {
public:
    std::string path;

protected:
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return path; }
};

TEST_F(Captions, TheExportWindowAndTheReportOptionsShowTheirCaptionsWhole) {
    SaveTo answers;
    answers.path = (tmp.path() / "an export folder with a long name" / "customer addresses.txt").string();
    std::filesystem::create_directories(tmp.path() / "an export folder with a long name");
    ui::ScopedPromptService useAnswers(answers);
    LookAsItOpens walker;
    ui::ScopedModalDriver useWalker(walker);
    Main m(st, app, locks, std::chrono::milliseconds(0));
    m.show();
    ui::DoEvents();
    walker.entry = "main > Export Addresses";
    m.mexport->trigger();
    EXPECT_TRUE(std::filesystem::exists(answers.path));
    walker.entry = "main > Compare Inventory Quantities > Report Options";
    compareInv compare(st, [](const std::string&) { return true; }, &m);
    compare.show();
    ui::DoEvents();
    compare.Command1_Click(3);
    compare.close();
    for (const char* name : {"expfrm", "reportoptions"}) EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
