// Every window of the label program, opened on a copy of the sample store as a person opens it (the
// splash, the print media window, each editor and every window of its menus, the printing window behind
// Automatic Printing's Print) and left with nothing typed (by OK or Enter, then by each other way out),
// leaves every file and every table as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "labels/selvodata.h"
#include "tests/labels/fixture.h"
#include "tests/support/window_walk.h"

namespace {

class Unchanged : public LabelTest, public ::testing::WithParamInterface<testsupport::Leave> {};

TEST_P(Unchanged, EveryWindowLeftWithNothingTypedWritesNothing) {
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    std::filesystem::remove_all(app);
    testsupport::CopyStore(testsupport::StoreKind::Sample, app);
    testsupport::WindowWalk walk(app, "labels", GetParam());  // the lock folder is the system's
    walk.defaults = {{"", "*-lock", "the store's lock file of a database, laid by its first open"}};
    // The splash ends by its timer, as it does after its seconds.
    walk.walker.inside["barcform"] = [](QDialog& d) { static_cast<barcform&>(d).Timer1_Timer(); };
    std::unique_ptr<startup> backdrop;
    // The window behind stays while the program runs.
    const sweep::Snapshot atStart = walk.snapshot();
    backdrop = std::make_unique<startup>(st, app, locks, 4000);
    ASSERT_TRUE(backdrop->Form_Load());
    walk.walker.note(*backdrop);
    walk.check("start", atStart);
    for (int media = 0; media < 3; ++media) {
        Form9* m = backdrop->PrintMedia();
        ASSERT_NE(m, nullptr);
        walk.walker.note(*m);
        const std::string name = media == 0 ? "30-up editor" : media == 1 ? "80-up editor" : "full page";
        // The editor is left by its Print Media entry, back to the print media window.
        const sweep::Snapshot before = walk.snapshot();
        if (media == 0) m->Command1_Click();
        if (media == 1) m->Command2_Click();
        if (media == 2) m->Command3_Click();
        ui::DoEvents();
        if (media == 2) {
            ASSERT_NE(backdrop->FullPage(), nullptr);
            walk.walker.note(*backdrop->FullPage());
            walk.menus(*backdrop->FullPage(), name, "Print Media");
            ASSERT_NE(backdrop->FullPage(), nullptr);
            backdrop->FullPage()->Page().mnumedia_Click();
            walk.check(name, before);
            continue;
        }
        LabelEditorWindow* e = backdrop->Editor();
        ASSERT_NE(e, nullptr);
        walk.walker.note(*e);
        walk.menus(*e, name, "Print Media");
        ASSERT_EQ(backdrop->Editor(), e);
        walk.step(name + " > Automatic Printing > Print", [&] {
            e->selvodb->actions().at(0)->trigger();
            ui::DoEvents();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "selvodata" && top->isVisible()) {
                    walk.walker.note(*top);
                    static_cast<selvodata*>(top)->Command1->click();
                }
        }, e);
        backdrop->Editor()->Editor().mnumedia_Click();
        walk.check(name, before);
    }
    ui::DoEvents();
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    for (const char* name : {"barcform", "startup", "Form9", "Form1", "Form80", "Form11", "Form2", "selvodata",
                             "selvodmp", "About", "prntform"})
        EXPECT_EQ(walk.walker.classes.count(name), 1u) << name;
}

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged, ::testing::ValuesIn(testsupport::EveryWayOut()), [](const auto& info) {
    const std::string n = testsupport::NameOfWay(info.param);
    return n == "the close box" ? std::string("CloseBox") : n;
});

}  // namespace
