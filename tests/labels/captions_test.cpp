// The label program's windows show their captions whole: the splash, the window behind, the print media
// window and each editor (30 and 80 labels a page, the full page). Each box is answered with its way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "labels/selvodata.h"
#include "tests/labels/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

// The splash ends by its timer, as it does after its seconds; the printing window is looked at as it
// opens (its run may end it before the walk's look).
class SplashWalker : public testsupport::Walker {
public:
    void opened(QDialog& d) override {
        if (testsupport::NameOf(d) == "prntform") testsupport::Look(d, entry, cut, seen);
        if (testsupport::NameOf(d) != "barcform") return testsupport::Walker::opened(d);
        testsupport::Look(d, "start", cut, seen);
        static_cast<barcform&>(d).Timer1_Timer();
    }
};

// The program started on a copy of the store, each box answered with its way out, up to the print media
// window.
class Captions : public LabelTest {
protected:
    testsupport::WayOut answers;
    ui::ScopedPromptService useAnswers{answers};
    SplashWalker walker;
    ui::ScopedModalDriver useWalker{walker};
    std::unique_ptr<startup> backdrop;

    void start() {
        const std::string locks = (tmp.path() / "locks").string();
        std::filesystem::create_directories(locks);
        copyStore();
        backdrop = std::make_unique<startup>(st, app, locks, 4000);
        ASSERT_TRUE(backdrop->Form_Load());
    }
};

TEST_F(Captions, EveryWindowOfTheLabelProgramShowsItsCaptionsWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    walker.entry = "start";
    testsupport::Look(*backdrop, walker.entry, walker.cut, walker.seen);
    for (int media = 0; media < 3; ++media) {
        Form9* m = backdrop->PrintMedia();
        ASSERT_NE(m, nullptr);
        walker.entry = "print media";
        testsupport::Look(*m, walker.entry, walker.cut, walker.seen);
        if (media == 0) m->Command1_Click();
        if (media == 1) m->Command2_Click();
        if (media == 2) m->Command3_Click();
        ui::DoEvents();
        if (media < 2) {
            ASSERT_NE(backdrop->Editor(), nullptr);
            testsupport::Look(*backdrop->Editor(), "editor", walker.cut, walker.seen);
            backdrop->Editor()->Editor().mnumedia_Click();
        } else {
            ASSERT_NE(backdrop->FullPage(), nullptr);
            testsupport::Look(*backdrop->FullPage(), "full page", walker.cut, walker.seen);
            backdrop->FullPage()->Page().mnumedia_Click();
        }
    }
    if (backdrop->PrintMedia()) backdrop->PrintMedia()->Unload();
    for (const char* name : {"barcform", "startup", "Form9", "Form1", "Form80", "Form11"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

// Every menu entry of each editor (30 and 80 labels a page, the full page) run but Exit, each window it
// opens looked at and closed: the printer offsets, both database connections, About; the printing window
// behind the automatic connection's Print; and the label buttons as a page fills.
TEST_F(Captions, EveryMenuOfEachEditorAndTheWindowsBehindThemShowTheirCaptionsWhole) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::set<std::string> pages;  // the label buttons' captions met while the pages filled
    for (int media = 0; media < 3; ++media) {
        Form9* m = backdrop->PrintMedia();
        ASSERT_NE(m, nullptr);
        if (media == 0) m->Command1_Click();
        if (media == 1) m->Command2_Click();
        if (media == 2) m->Command3_Click();
        ui::DoEvents();
        if (media == 2) {
            ASSERT_NE(backdrop->FullPage(), nullptr);
            // Print Media lets the window go for the print media window: walked last, by the loop.
            testsupport::WalkMenus(walker, *backdrop->FullPage(), "full page", "Print Media");
            ASSERT_NE(backdrop->FullPage(), nullptr);
            backdrop->FullPage()->Page().mnumedia_Click();
            continue;
        }
        LabelEditorWindow* e = backdrop->Editor();
        ASSERT_NE(e, nullptr);
        const std::string name = media == 0 ? "30-up editor" : "80-up editor";
        testsupport::WalkMenus(walker, *e, name);
        ASSERT_EQ(backdrop->Editor(), e);

        // The printing window, looked at as its run starts.
        walker.entry = name + " > Selvo 2000 Automatic Printing > Print";
        e->selvodb->actions().at(0)->trigger();
        ui::DoEvents();
        selvodata* automatic = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "selvodata" && top->isVisible()) automatic = static_cast<selvodata*>(top);
        ASSERT_NE(automatic, nullptr);
        automatic->Command1->click();
        ui::DoEvents();

        // The page filled in three runs: twelve labels, the rest of the page, then each label chosen.
        walker.entry = name + " filling";
        const int labels = media == 0 ? 30 : 80;
        auto add = [&](const char* code, const std::string& quantity) {
            e->Text1->setText(code);
            e->Text3->setText("BLUE MUG");
            if (e->Text4) e->Text4->setText("8.99");
            e->Text2->setText(QString::fromStdString(quantity));
            e->Editor().Text2_LostFocus();
            e->Command2->click();
            ui::DoEvents();
            for (QPushButton* b : e->Command1) pages.insert(b->text().toStdString());
            testsupport::Look(*e, walker.entry + " " + code, walker.cut, walker.seen);
        };
        add("AB-1", "12");
        add("AB-2", std::to_string(labels - 12));
        for (int i = 0; i < labels; ++i) {
            e->Command1[static_cast<size_t>(i)]->click();
            ui::DoEvents();
            testsupport::Look(*e, walker.entry + " chosen " + std::to_string(i + 1), walker.cut, walker.seen);
        }
        backdrop->Editor()->Editor().mnumedia_Click();
    }
    if (backdrop->PrintMedia()) backdrop->PrintMedia()->Unload();
    for (const char* name : {"Form1", "Form80", "Form11", "Form2", "selvodata", "selvodmp", "About", "prntform"})
        EXPECT_EQ(walker.seen.count(name), 1u) << name;
    for (const char* caption : {"Label  10", "Label  79", "Label 30", "Label 80"})
        EXPECT_EQ(pages.count(caption), 1u) << caption;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
