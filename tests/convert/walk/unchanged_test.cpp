// The conversion program's window, opened on a copy of the sample store and left with nothing typed (by
// OK or Enter, then by each other way out), leaves every file and every table as it was. Its meter shows
// only while a conversion runs, which is work that writes the store: it is met in a run, not compared.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/mainform.h"
#include "platform/runtime/dates.h"
#include "tests/convert/fixture.h"
#include "tests/support/window_walk.h"

namespace {

using namespace converttest;

class Unchanged : public ConvertTest, public ::testing::WithParamInterface<testsupport::Leave> {};

TEST_P(Unchanged, TheWindowLeftWithNothingTypedWritesNothing) {
    std::filesystem::remove_all(app);
    testsupport::CopyStore(testsupport::StoreKind::Sample, app);
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    testsupport::WindowWalk walk(app, "convert", GetParam());  // the lock folder is the system's
    std::unique_ptr<mainform> w;
    walk.step("start", [&] {
        w = std::make_unique<mainform>(st, app, locks);
        ASSERT_TRUE(w->Form_Load());
        w->show();
    });
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    EXPECT_EQ(walk.walker.classes.count("mainform"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged, ::testing::ValuesIn(testsupport::EveryWayOut()), [](const auto& info) {
    const std::string n = testsupport::NameOfWay(info.param);
    return n == "the close box" ? std::string("CloseBox") : n;
});

// The way out, but Yes to the warning before the run.
class ContinueAnyway : public testsupport::WayOut {
protected:
    int doMsgBox(const BoxRequest& box) override {
        return box.text.rfind("WARNING!", 0) == 0 ? ui::vbYes : testsupport::WayOut::doMsgBox(box);
    }
};

class Meter : public ConvertTest {};

TEST_F(Meter, TheMeterIsMetWhileAConversionRuns) {
    write(OldProducts({{"A"}, {"B"}, {"C"}}), "PRODUCTS.DBF");
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    testsupport::WindowWalk walk(tmp.path(), "convert", testsupport::Leave::Ok);
    ContinueAnyway answers;
    ui::ScopedPromptService useAnswers(answers);
    mainform w(st, app, locks);
    ASSERT_TRUE(w.Form_Load());
    w.Text1Box->setText(QString::fromStdString(old));
    w.Text2Box->setText(QString::fromStdString(data));
    for (int box : {0, 2, 3, 4, 5}) w.Check1Box[static_cast<size_t>(box)]->setChecked(false);
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record lets events run
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!w.Meter || !w.Meter->isVisible()) return;
        walk.walker.note(*w.Meter);
        look.stop();
    });
    look.start(0);
    w.Command1_Click();
    look.stop();
    rt::ResetSteadyClock();
    EXPECT_EQ(walk.walker.classes.count("METER"), 1u);
}

}  // namespace
