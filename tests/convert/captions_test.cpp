// The conversion program's window and its meter show their captions whole: the window as it opens, and
// the meter while a table converts (the warning answered Yes, every other box its way out).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/mainform.h"
#include "platform/runtime/dates.h"
#include "tests/convert/fixture.h"
#include "tests/support/caption_walk.h"

namespace {

using namespace converttest;

// The way out, but Yes to the warning before the run.
class ContinueAnyway : public testsupport::WayOut {
protected:
    int doMsgBox(const BoxRequest& box) override {
        return box.text.rfind("WARNING!", 0) == 0 ? ui::vbYes : testsupport::WayOut::doMsgBox(box);
    }
};

class ConvertCaptions : public ConvertTest {};

TEST_F(ConvertCaptions, TheWindowAndItsMeterShowTheirCaptionsWhole) {
    write(OldProducts({{"A"}, {"B"}, {"C"}}), "PRODUCTS.DBF");
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    ContinueAnyway answers;
    ui::ScopedPromptService useAnswers(answers);
    testsupport::Walker walker;
    ui::ScopedModalDriver useWalker(walker);
    mainform w(st, app, locks);
    ASSERT_TRUE(w.Form_Load());
    testsupport::Look(w, "start", walker.cut, walker.seen);
    w.Text1Box->setText(QString::fromStdString(old));
    w.Text2Box->setText(QString::fromStdString(data));
    for (int box : {0, 2, 3, 4, 5}) w.Check1Box[static_cast<size_t>(box)]->setChecked(false);
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record lets events run
    QTimer look;  // at each run of events until the meter is up
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!w.Meter || !w.Meter->isVisible()) return;
        testsupport::Look(*w.Meter, "products", walker.cut, walker.seen);
        look.stop();
    });
    look.start(0);
    w.Command1_Click();
    look.stop();
    rt::ResetSteadyClock();
    for (const char* name : {"mainform", "METER"}) EXPECT_EQ(walker.seen.count(name), 1u) << name;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
