#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/qtprompts.h"
#include "platform/ui/testing.h"

namespace {

// What the entry window hands back, as a program's shared state would hold it.
struct Exchange {
    std::string amount;
    int result = 0;
};

class EntryDialog : public ui::Dialog {
public:
    EntryDialog(Exchange& x, QWidget* parent = nullptr) : ui::Dialog(parent), x_(x) {
        auto* l = new QVBoxLayout(this);
        Text1 = new QLineEdit(this);
        OK = new QPushButton("&OK", this);
        Cancel = new QPushButton("Cancel", this);
        l->addWidget(Text1);
        l->addWidget(OK);
        l->addWidget(Cancel);
        OK->setDefault(true);
        connect(OK, &QPushButton::clicked, this, [this] {
            x_.amount = Text1->text().toStdString();
            x_.result = 1;
            accept();
        });
        connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
        Text1->setFocus();
    }
    void Form_Activate() override { Text1->selectAll(); }

    QLineEdit* Text1;
    QPushButton* OK;
    QPushButton* Cancel;

private:
    Exchange& x_;
};

// Counts the window system's activations of a window.
class ActivateCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) ++count;
        return false;
    }
};

// Enter anywhere acts as OK and is consumed.
class EnterIsOk : public EntryDialog {
public:
    using EntryDialog::EntryDialog;
    void Form_KeyDown(int& KeyCode, int) override {
        if (KeyCode != 13) return;
        KeyCode = 0;
        ++enters;
        ui::Click(OK);
    }
    int enters = 0;
};

class MainForm : public ui::Window {
public:
    void Form_Activate() override { ++activated; }
    int activated = 0;
};

// Answers the real message box that is about to show with its first button.
void PressWhenBoxShows() {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && ++*tries < 200) return;
        poll->stop();
        poll->deleteLater();
        if (box) box->buttons().front()->click();
    });
    poll->start(10);
}

TEST(ModalRunner, DrivesADialogAndReadsTheStateAfter) {
    Exchange x;
    EntryDialog dlg(x);
    ui::test::ModalScript modals;
    modals.Expect("EntryDialog", [](QDialog&) {
        ui::TypeText(nullptr, "12.50");  // into the focused box
        ui::SendKeys("~");               // Enter: the default button
    });

    const int r = ui::RunModal(dlg);

    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(x.amount, "12.50");
    EXPECT_EQ(x.result, 1);
    EXPECT_EQ(modals.history().front(), "EntryDialog");
}

TEST(ModalRunner, ASwallowedEnterDoesNotAlsoPressTheDefaultButton) {
    Exchange x;
    EnterIsOk dlg(x);
    dlg.KeyPreview = true;
    int oks = 0;
    QObject::connect(dlg.OK, &QPushButton::clicked, [&] { ++oks; });
    ui::test::ModalScript modals;
    modals.Expect("EnterIsOk", [](QDialog&) { ui::SendKeys("5~"); });
    EXPECT_EQ(ui::RunModal(dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.enters, 1);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(x.amount, "5");
}

TEST(ModalRunner, UnexpectedOrStuckWindowsFailAndAreClosed) {
    Exchange x;
    EXPECT_NONFATAL_FAILURE(
        {
            Exchange y;
            EntryDialog d(y);
            ui::test::ModalScript modals;
            EXPECT_EQ(ui::RunModal(d), QDialog::Rejected);
        },
        "Unexpected modal window \"EntryDialog\"");
    EXPECT_NONFATAL_FAILURE(
        {
            Exchange y;
            EntryDialog d(y);
            ui::test::ModalScript modals;
            modals.Expect("EntryDialog", [](QDialog&) { ui::TypeText(nullptr, "1"); });
            EXPECT_EQ(ui::RunModal(d), QDialog::Rejected);
        },
        "still open after its scripted action");
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::ModalScript modals;
            modals.Expect("Tender", nullptr);
        },
        "\"Tender\" was never opened");
    EXPECT_NONFATAL_FAILURE(
        {
            Exchange y;
            EntryDialog d(y);
            EXPECT_EQ(ui::RunModal(d), QDialog::Rejected);  // no script at all
        },
        "opened with no modal script in place");
}

// A window that lets events run in its activation (a report that draws as it is shown) is acted on once
// its own loop waits: closed by the script, it is not left hidden with exec still waiting for it.
class LetsEventsRunWhenShown : public EntryDialog {
public:
    using EntryDialog::EntryDialog;
    void Form_Activate() override { ui::DoEvents(); }
};

TEST(ModalRunner, AWindowThatLetsEventsRunWhileShownIsActedOnInItsOwnLoop) {
    Exchange x;
    LetsEventsRunWhenShown dlg(x);
    ui::test::ModalScript modals;
    modals.Expect("LetsEventsRunWhenShown", [](QDialog& d) { ui::Click(static_cast<EntryDialog&>(d).Cancel); });
    bool ended = false;
    QTimer::singleShot(5000, &dlg, [&] {
        if (ended) return;
        dlg.show();  // the loop that never ended ends here, failing the test
        dlg.done(QDialog::Accepted);
    });
    EXPECT_EQ(ui::RunModal(dlg), QDialog::Rejected);
    ended = true;
}

// Activation: when shown and when a modal window it opened closes; never for a box.
TEST(ModalRunner, ActivationRunsOnShowAndAfterAModalWindowNotAfterABox) {
    MainForm main;
    ui::ShowActive(main);
    EXPECT_EQ(main.activated, 1);

    ui::QtPromptService real;
    Exchange x;
    EntryDialog dlg(x, &main);
    ui::test::ModalScript modals;
    int dialogActivationsAfterBox = -1;
    ActivateCounter systemActivations;
    dlg.installEventFilter(&systemActivations);
    modals.Expect("EntryDialog", [&](QDialog& d) {
        auto& entry = static_cast<EntryDialog&>(d);
        EXPECT_EQ(entry.activations(), 1);
        const int before = systemActivations.count;
        ui::TypeText(nullptr, "7");
        PressWhenBoxShows();
        real.MsgBox("Amount too large.", ui::vbOKOnly + ui::vbExclamation, "Selvo");  // a real box
        for (int i = 0; i < 50 && systemActivations.count == before; ++i) {
            QThread::msleep(5);
            ui::DoEvents();
        }
        dialogActivationsAfterBox = entry.activations();
        EXPECT_GT(systemActivations.count, before);  // the window system did hand the activation back
        EXPECT_EQ(entry.Text1->text(), "7");  // not reset by an activation
        ui::Click(entry.OK);
    });

    ui::RunModal(dlg);

    EXPECT_EQ(dialogActivationsAfterBox, 1);
    EXPECT_EQ(x.amount, "7");
    EXPECT_EQ(main.activated, 2);  // the modal window it opened closed

    PressWhenBoxShows();
    real.MsgBox("Done.");
    ui::DoEvents();
    EXPECT_EQ(main.activated, 2);
}

}  // namespace
