/*
 * Builds the ASCII test window and runs one test at a time, passing the window itself as the
 * screen the test reports to. A click on Cancel, Esc or the close box reaches the window while the
 * test lets pending events run. Two flags carry this: testing_ marks a run under way, and cancel_
 * is the request to stop, which the test reads through LetEventsRunAndCancelled. During a run
 * closing is only noted; dotest closes the window once the run has returned.
 */
#include "integrator/asciitest.h"

#include <QCloseEvent>
#include <QPalette>

#include "platform/runtime/errors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

asciitest::asciitest(IntegratorState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("asciitest");
    setWindowTitle(integrator::kAsciiTestTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 7200, 3300);
    Label2 = new QLabel(
        "Enter the path and file name of the ASCII file to test.  Select Browse  to find the file with the Windows "
        "Dialog box.",
        this);
    Label2->setWordWrap(true);
    ui::Move(*Label2, 240, 180, 6720, 480);
    Label1 = new QLabel("Path\\File Name:", this);
    ui::Move(*Label1, 240, 840, 1500, 300);
    Text1 = new QLineEdit(this);
    ui::Move(*Text1, 1800, 800, 5160, 330);
    const QColor green(0, 128, 0);
    Label3 = new QLabel("Records Tested:", this);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = new QLabel("0", this);
    for (QLabel* l : {Label3, Label4}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, green);
        l->setPalette(p);
    }
    ui::Move(*Label3, 1800, 1440, 1800, 300);
    ui::Move(*Label4, 3720, 1440, 1500, 300);
    Command1 = new QPushButton("&Begin Test", this);
    Command2 = new QPushButton("&Cancel", this);
    Command4 = new QPushButton("&Browse", this);
    ui::Move(*Command1, 1080, 2280, 1500, 480);
    ui::Move(*Command4, 2850, 2280, 1500, 480);
    ui::Move(*Command2, 4620, 2280, 1500, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
}

void asciitest::dotest() {
    if (testing_) return;  // a second click while a test runs
    testing_ = true;
    // Cleared for each run, so that a request left from before cannot end this one.
    cancel_ = false;
    Command1->setEnabled(false);
    Command4->setEnabled(false);
    integrator::dotest(st_, Text1->text().toStdString(), fieldCount_, *this);
    // Must be cleared before reject(), which otherwise only notes the request and leaves the
    // window open. Reading cancel_ afterwards also honours a request that came after the test's
    // last look.
    testing_ = false;
    if (cancel_) {
        reject();
        return;
    }
    Command1->setEnabled(true);
    Command4->setEnabled(true);
}

void asciitest::Command1_Click() { dotest(); }

void asciitest::Command2_Click() {
    cancel_ = true;
    if (!testing_) reject();  // a running test sees the flag at its next look and ends first
}

void asciitest::Command4_Click() {
    ui::FileDialogRequest r;
    r.filter = "All Files (*.*)|*.*";
    try {
        Text1->setText(QString::fromStdString(ui::Prompts().ShowOpen(r)));
    } catch (const rt::RuntimeError& e) {
        // Cancel in the file dialog arrives as this error and leaves Text1 as it was, with no test
        // run; any other error goes on to the caller.
        if (e.number() != rt::err::kCancel) throw;
        return;
    }
    dotest();
}

void asciitest::ShowRecordNumber(const std::string& number) { Label4->setText(QString::fromStdString(number)); }

bool asciitest::LetEventsRunAndCancelled() {
    ui::DoEvents();
    return cancel_;
}

void asciitest::closeEvent(QCloseEvent* e) {
    if (testing_) {
        cancel_ = true;
        // Keeps the window open while the running test still uses it as its screen.
        e->ignore();
        return;
    }
    ui::Dialog::closeEvent(e);
}

void asciitest::reject() {
    if (testing_) {
        cancel_ = true;  // Esc while a test runs: it ends at its next look, then the window closes
        return;
    }
    ui::Dialog::reject();
}
