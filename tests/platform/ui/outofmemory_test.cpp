// Memory that runs out in a window's work (a click, a key, a menu's accelerator, a timer, a dialog's
// showing) ends that work with the box "Out of memory (error 7)." titled with the window's title, and the
// program goes on: the next piece of work runs.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "tests/support/failing_new.h"

namespace {

// A window whose every piece of work makes something on the heap (the allocation the tests fail) and then
// counts itself done.
class Till : public ui::Window {
public:
    Till() {
        setWindowTitle("Till 3");
        auto* l = new QVBoxLayout(this);
        Text1 = new QLineEdit(this);
        Total = new QPushButton("&Total", this);
        l->addWidget(Text1);
        l->addWidget(Total);
        auto* sum = new QAction(this);
        sum->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        addAction(sum);
        connect(Total, &QPushButton::clicked, this, [this] { work(); });
        connect(sum, &QAction::triggered, this, [this] { work(); });
        KeyPreview = true;
    }
    void Form_KeyDown(int& KeyCode, int) override {
        if (KeyCode == ui::vbKeyF5) {
            KeyCode = 0;
            work();
        }
    }
    // The work: the hourglass, a line made on the heap, the count. `fail` makes the line's allocation run
    // out of memory: through operator new (std::bad_alloc), as Qt's own checks throw it (qBadAlloc), or as
    // the file layer passes it on (the platform's error 7).
    enum class Fail { None, New, Qt, Error7 };
    Fail fail = Fail::None;
    void work() {
        ui::SetMousePointer(ui::vbHourglass);
        const Fail f = std::exchange(fail, Fail::None);
        if (f == Fail::New) testsupport::FailNthAllocation(1);
        if (f == Fail::Qt) qBadAlloc();
        if (f == Fail::Error7) throw rt::RuntimeError(rt::err::kOutOfMemory);
        lines.push_back(std::make_unique<std::string>(Text1->text().toStdString()));
        ++done;
        ui::SetMousePointer(ui::vbDefault);
    }

    QLineEdit* Text1;
    QPushButton* Total;
    std::vector<std::unique_ptr<std::string>> lines;
    int done = 0;
};

struct OutOfMemory : ::testing::Test {
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    Till till;

    OutOfMemory() {
        // The programs' application object is the one the test programs' main makes.
        EXPECT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
        ui::ShowActive(till);
        till.Text1->setText("coffee");
        till.Text1->setFocus();
    }
    void expectBox() {
        prompts.ExpectBox("Out of memory (error 7).").title("Till 3").buttons(ui::vbOKOnly).answer(ui::vbOK);
    }
};

TEST_F(OutOfMemory, EachDoorOfAWindowsWorkEndsThatWorkWithTheBoxAndTheNextWorkRuns) {
    struct Door {
        const char* name;
        std::function<void(Till&)> start;
    } doors[] = {
        {"ui::Click", [](Till& t) { ui::Click(t.Total); }},
        {"the mouse", [](Till& t) { QTest::mouseClick(t.Total, Qt::LeftButton); }},
        {"a key", [](Till&) { ui::SendKeys("{F5}"); }},
        {"a menu accelerator", [](Till&) { ui::SendKeys("^t"); }},
        {"a timer", [](Till& t) {
             QTimer::singleShot(0, &t, [&t] { t.work(); });
             ui::DoEvents();
         }},
    };
    for (const Door& door : doors) {
        for (const Till::Fail fail : {Till::Fail::New, Till::Fail::Qt, Till::Fail::Error7}) {
            SCOPED_TRACE(std::string(door.name) + ", way " + std::to_string(static_cast<int>(fail)));
            const int before = till.done;
            prompts.ExpectBox("Out of memory (error 7).").title("Till 3").buttons(ui::vbOKOnly).answer(ui::vbOK);
            till.fail = fail;
            door.start(till);
            prompts.verify();
            EXPECT_EQ(till.done, before);
            EXPECT_EQ(till.lines.size(), static_cast<std::size_t>(before));
            EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
            // The program goes on: the same work again runs to its end, with no box.
            door.start(till);
            EXPECT_EQ(till.done, before + 1);
            EXPECT_EQ(till.lines.back() ? *till.lines.back() : std::string(), "coffee");
            EXPECT_TRUE(till.isVisible());
        }
    }
}

// A dialog whose showing runs out of memory is closed after the box, never left up half made; the window
// that opened it goes on. Any other failure of a window's work is not this door's: it passes on as before.
class Report : public ui::Dialog {
public:
    explicit Report(QWidget* parent) : ui::Dialog(parent) { setWindowTitle("Sales by Day"); }
    void Form_Activate() override {
        testsupport::FailNthAllocation(1);
        body = std::make_unique<std::string>("the report's lines");
    }
    std::unique_ptr<std::string> body;
};

TEST_F(OutOfMemory, ADialogWhoseShowingRanOutIsClosedAndOtherFailuresPassOn) {
    prompts.ExpectBox("Out of memory (error 7).").title("Sales by Day").answer(ui::vbOK);
    Report report(&till);
    // No script acts on it: it never came up.
    EXPECT_EQ(ui::RunModal(report), QDialog::Rejected);
    EXPECT_TRUE(ui::OpeningFailed(report));
    EXPECT_FALSE(report.isVisible());
    EXPECT_EQ(report.body, nullptr);
    prompts.verify();

    QObject::connect(till.Total, &QPushButton::clicked, &till, [] { throw rt::RuntimeError(53); });
    EXPECT_THROW(ui::Click(till.Total), rt::RuntimeError);
}

}  // namespace
