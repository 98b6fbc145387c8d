// The label program's windows show their captions whole: the splash, the window behind, the print media
// window and each editor (30 and 80 labels a page, the full page). Each box is answered with its way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "tests/labels/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

// The splash ends by its timer, as it does after its seconds.
class SplashWalker : public testsupport::Walker {
public:
    void opened(QDialog& d) override {
        if (testsupport::NameOf(d) != "barcform") return testsupport::Walker::opened(d);
        testsupport::Look(d, "start", cut, seen);
        static_cast<barcform&>(d).Timer1_Timer();
    }
};

class Captions : public LabelTest {};

TEST_F(Captions, EveryWindowOfTheLabelProgramShowsItsCaptionsWhole) {
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    copyStore();
    testsupport::WayOut answers;
    ui::ScopedPromptService useAnswers(answers);
    SplashWalker walker;
    ui::ScopedModalDriver useWalker(walker);
    auto backdrop = std::make_unique<startup>(st, app, locks, 4000);
    ASSERT_TRUE(backdrop->Form_Load());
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

}  // namespace
