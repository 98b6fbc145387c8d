/*
 * Checks message boxes, input boxes and common dialogs at three levels: the free functions
 * answered by a PromptScript, a service that only records what reaches it, and the Qt service with
 * real widgets. A scripted test queues its expectations first, then makes the calls in the same
 * order, and may read the prompts back from the script. Real dialogs hold their caller in a nested
 * event loop, so the helper that answers one has to be in place before the call. The tests of the
 * store's lock swap in a process-wide busy check, and for the log Qt's message handler, and put
 * the previous ones back.
 */
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/ui/qtprompts.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

namespace {

using ui::Icon;

ui::FileDialogRequest Titled(const std::string& title, bool overwritePrompt = true) {
    ui::FileDialogRequest r;
    r.title = title;
    // Label and pattern pairs joined by bars: two choices here, text files and all files.
    r.filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
    r.overwritePrompt = overwritePrompt;
    return r;
}

TEST(PromptScript, RetryCancelBoxIsAnsweredAndReadBack) {
    ui::test::PromptScript prompts;
    prompts.ExpectBox("Record is locked.  (Sub: BumpTNum)")
        .title("Selvo® Cash Register")
        .icon(Icon::Exclamation)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);

    // The flags are one sum of button set and icon. No default-button flag is added, so the first
    // button, Retry, is the default, while the script answers with the other one.
    const int answer = ui::MsgBox("Record is locked.  (Sub: BumpTNum)", ui::vbRetryCancel + ui::vbExclamation,
                                  "Selvo® Cash Register");

    EXPECT_EQ(answer, ui::vbCancel);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const ui::ShownPrompt& box = prompts.shown()[0];
    EXPECT_EQ(box.kind, ui::PromptKind::MessageBox);
    EXPECT_EQ(box.text, "Record is locked.  (Sub: BumpTNum)");
    EXPECT_EQ(box.title, "Selvo® Cash Register");
    EXPECT_EQ(box.icon, Icon::Exclamation);
    EXPECT_EQ(box.buttons, ui::vbRetryCancel);
    EXPECT_EQ(box.defaultButton, ui::vbRetry);
    EXPECT_EQ(box.answer, ui::vbCancel);
}

TEST(PromptScript, UnexpectedBoxFailsTheTestAndGetsTheSafeAnswer) {
    // EXPECT_NONFATAL_FAILURE wants exactly one failure, holding this text. The EXPECT_EQ inside
    // is therefore a check as well: a wrong answer from MsgBox would be a second failure and fail
    // the test.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            EXPECT_EQ(ui::MsgBox("Try again?", ui::vbRetryCancel), ui::vbCancel);
        },
        "Unexpected message box \"Try again?\"");
    // Yes is the default button here, yet the answer must be No: the safe answer is not simply the
    // default.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            EXPECT_EQ(ui::MsgBox("Go on?", ui::vbYesNo + ui::vbDefaultButton1), ui::vbNo);
        },
        "Unexpected message box");
    // The wrong kind of prompt next is unexpected too; the expectation stays for the prompt it names.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectInput("Amount:").answer("5");
            ui::MsgBox("Done.");
            EXPECT_EQ(ui::InputBox("Amount:"), "5");
        },
        "the script expected input box \"Amount:\"");
}

TEST(PromptScript, APromptWithNoScriptInPlaceFailsAndNeverWaits) {
    // No PromptScript is alive at this point. The call must still return, with the same safe
    // answers: No for a yes/no box, the empty text for an input box.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui::MsgBox("Void this sale?", ui::vbYesNo), ui::vbNo), "no prompt script");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui::InputBox("Qty"), ""), "no prompt script");
}

// Outside a test a program installs its prompt service in main; one that forgot is stopped at its first
// prompt with the reason, instead of a box that nobody answers or a question quietly dropped.
TEST(ProgramPrompts, APromptWithNoServiceInstalledStopsTheProgramWithTheReason) {
    // The threadsafe style starts the test program afresh for the child process instead of only
    // forking it, so threads already running in this one do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The reporter is taken away inside the statement, which runs only in the child process; the
    // tests that follow keep theirs.
    EXPECT_DEATH(
        {
            ui::SetTestFailureReporter(nullptr);
            ui::MsgBox("Void this sale?", ui::vbYesNo);
        },
        "No prompt service is installed: the program's main installs one");
}

TEST(PromptScript, DifferencesAndUnmetExpectationsFail) {
    // Both the text and the icon differ here, and only one failure is allowed, so the differences
    // of one box have to come in a single message.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Saved.").title("Office").icon(Icon::Information).buttons(ui::vbOKOnly);
            ui::MsgBox("Saved!", ui::vbOKOnly + ui::vbExclamation, "Office");
        },
        "text: expected \"Saved.\", shown \"Saved!\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Saved.").icon(Icon::Information);
            ui::MsgBox("Saved.", ui::vbExclamation);
        },
        "icon: expected Information, shown Exclamation");
    // Nothing is shown, so the complaint comes when the script is destroyed at the end of the
    // inner block. The script has to live inside the statement for that failure to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Delete?");
        },
        "Expected message box \"Delete?\" was never shown");
    // An answer the box does not offer.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Saved.").answer(ui::vbRetry);
            EXPECT_EQ(ui::MsgBox("Saved."), ui::vbOK);
        },
        "which has no such button");
}

TEST(PromptScript, BoxWhileTheStoreIsLockedFails) {
    bool locked = true;
    // setBusyCheck returns the check it replaces. The new one refers to the local `locked`, so the
    // old one must be back before this test returns, or a later prompt would read a dead variable.
    auto previous = ui::PromptService::setBusyCheck([&] { return locked; });
    // The box is just what the script expects, so the lock is the one thing left to fail on.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Disk full.");
            ui::MsgBox("Disk full.");
        },
        "while this process holds the store's write lock");
    // The check is asked again at each prompt, so changing the variable is enough; nothing is
    // installed anew.
    locked = false;
    {
        ui::test::PromptScript prompts;
        prompts.ExpectBox("Disk full.");
        ui::MsgBox("Disk full.");
        EXPECT_FALSE(prompts.shown()[0].whileBusy);
    }
    ui::PromptService::setBusyCheck(previous);
}

// The program's rule for a prompt while the store is locked (the real service's): a programming error,
// logged with its caller; nothing waits under the lock. A box is put off until the lock is let go and its
// call gets the box's safe answer; other prompts are cancelled. A debug build aborts instead.
class RecordingPrompts : public ui::PromptService {
public:
    // The boxes that got as far as being displayed, as "title: text" in their order. One that is
    // put off must not appear here until the lock is gone.
    std::vector<std::string> boxes;
    int inputs = 0;

protected:
    // Answers with the default button so that a displayed box can be told from one put off: a
    // Retry/Cancel box gives Retry from here, but its safe answer is Cancel.
    int doMsgBox(const BoxRequest& box) override {
        boxes.push_back(box.title + ": " + box.text);
        return box.style.defaultButton;
    }
    // Gives a text, never a cancel, so an input box that slipped past the lock would return
    // "typed" instead of the empty string.
    std::optional<std::string> doInputBox(const std::string&, const std::string&, const std::string&) override {
        ++inputs;
        return "typed";
    }
    void doBeep() override {}
    // A path, not an empty optional, for the same reason: had the lock let the dialog through,
    // ShowOpen would return instead of throwing the cancel error.
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override { return "/tmp/x"; }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return "/tmp/x"; }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice& c) override { return c; }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice& c) override { return c; }
    std::optional<long> doColor(long c) override { return c; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override { return "/tmp"; }
};

#ifdef NDEBUG
// qInstallMessageHandler takes a plain function, which can't capture a local, so the test's log is
// reached through this pointer. It is null except while a test is recording.
std::vector<std::string>* gLog = nullptr;
// Does not pass the message on to the handler it replaced, so while it is installed nothing is
// printed.
void KeepLog(QtMsgType, const QMessageLogContext&, const QString& m) {
    if (gLog) gLog->push_back(m.toStdString());
}
#endif

TEST(ProgramPrompts, ABoxUnderTheStoreLockIsLoggedAndShownOnlyOnceTheLockIsLetGo) {
    bool locked = true;
    auto previous = ui::PromptService::setBusyCheck([&] { return locked; });
    RecordingPrompts svc;
#ifndef NDEBUG
    // The child process runs this test from its start, so it reaches the statement with the lock
    // check installed and `locked` true.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(svc.MsgBox("Disk full.", ui::vbOKOnly, "Selvo"), "Programming error: message box shown while");
#else
    std::vector<std::string> log;
    gLog = &log;
    QtMessageHandler before = qInstallMessageHandler(&KeepLog);
    // The log must name the line of the call, and this takes it to be the very next one. Keep the
    // two lines together: even a comment or a blank line between them makes the check of log[0]
    // fail.
    const int line = __LINE__ + 1;
    EXPECT_EQ(svc.MsgBox("Couldn't update.  (putWO)", ui::vbRetryCancel + ui::vbCritical, "Selvo"), ui::vbCancel);
    EXPECT_EQ(svc.MsgBox("Record the sale anyway?", ui::vbYesNo, "Selvo"), ui::vbNo);
    EXPECT_EQ(svc.InputBox("Amount:", "Selvo", "0"), "");
    // The failure is reached only if ShowOpen returns; the cancel has to arrive as an exception.
    try {
        svc.ShowOpen(Titled("Open"));
        ADD_FAILURE() << "the open dialog was not cancelled";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::kCancel);
    }
    qInstallMessageHandler(before);
    // Cleared because `log` is a local: a message coming after the test must not be written to it.
    gLog = nullptr;
    EXPECT_TRUE(svc.boxes.empty());
    EXPECT_EQ(svc.inputs, 0);
    // Only the two message boxes wait. The input box and the open dialog were cancelled and are
    // not kept.
    EXPECT_EQ(svc.putOffCount(), 2u);
    // One message for each prompt in the order of the calls: the boxes at 0 and 1, the input box
    // at 2, the open dialog at 3. An assert, since the checks below index up to 3.
    ASSERT_EQ(log.size(), 4u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(log[0].rfind("Programming error: message box shown while this process holds the store's write lock, "
                           "from ", 0), 0u);
    EXPECT_NE(log[0].find("prompts_test.cpp:" + std::to_string(line) + " ("), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("\"Selvo\" \"Couldn't update.  (putWO)\"; put off until the lock is let go"),
              std::string::npos) << log[0];
    EXPECT_NE(log[2].find("input box shown while"), std::string::npos);
    EXPECT_NE(log[2].find("; cancelled"), std::string::npos);
    EXPECT_NE(log[3].find("open dialog shown while"), std::string::npos);

    // Let go: they show from the event loop, in their order, once.
    locked = false;
    // The boxes come up during this call, displayed by the recorder, which returns at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(svc.boxes, (std::vector<std::string>{"Selvo: Couldn't update.  (putWO)", "Selvo: Record the sale anyway?"}));
    EXPECT_EQ(svc.putOffCount(), 0u);
    // A second turn of the event loop would show them again if they had stayed in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(svc.boxes.size(), 2u);

    // While the lock stays, the event loop keeps them; a box put off comes before the next one shown
    // after the lock.
    locked = true;
    // Putting a box off logs a message again, so it is caught here too; its text is not checked
    // this time.
    gLog = &log;
    before = qInstallMessageHandler(&KeepLog);
    svc.MsgBox("First.", ui::vbOKOnly, "Selvo");
    qInstallMessageHandler(before);
    gLog = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(svc.boxes.size(), 2u);
    locked = false;
    // The event loop gets no turn between letting go and this call, so MsgBox itself has to bring
    // out "First." before its own box.
    svc.MsgBox("Second.", ui::vbOKOnly, "Selvo");
    EXPECT_EQ(svc.boxes, (std::vector<std::string>{"Selvo: Couldn't update.  (putWO)", "Selvo: Record the sale anyway?",
                                                   "Selvo: First.", "Selvo: Second."}));
#endif
    ui::PromptService::setBusyCheck(previous);
}

TEST(PromptScript, InputBoxGivesTheTypedTextOrEmptyOnCancel) {
    ui::test::PromptScript prompts;
    prompts.ExpectInput("Enter Employee ID:").title("Selvo").answer("42");
    prompts.ExpectInput("Enter Employee ID:").cancel();
    prompts.ExpectInput("Quantity:");  // no answer: OK on the text it opened with
    // The typed answer wins over the opening text "7".
    EXPECT_EQ(ui::InputBox("Enter Employee ID:", "Selvo", "7"), "42");
    EXPECT_EQ(ui::InputBox("Enter Employee ID:", "Selvo", "7"), "");
    EXPECT_EQ(ui::InputBox("Quantity:", "", "1"), "1");
    // A cancel and an empty text both reach the caller as "", so the script's record is where the
    // two can be told apart.
    EXPECT_TRUE(prompts.shown()[1].cancelled);
    EXPECT_EQ(prompts.shown()[0].defaultText, "7");
    ui::Beep();
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST(PromptScript, DefaultTitleAndDefaultButtons) {
    // The MsgBox call below passes no title; the application's name stands in for it.
    QCoreApplication::setApplicationName("Selvo Office");
    ui::test::PromptScript prompts;
    // The script gives no answer. Cancel comes back, which is both the third, default button and
    // the safe answer of this set.
    prompts.ExpectBox("Abandon?").title("Selvo Office").buttons(ui::vbYesNoCancel).defaultButton(ui::vbCancel);
    EXPECT_EQ(ui::MsgBox("Abandon?", ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton3), ui::vbCancel);
    EXPECT_EQ(prompts.shown()[0].icon, Icon::Question);
}

// The flags as the boxes read them.
TEST(PromptFlags, DecodeButtonSetsIconsAndDefaults) {
    struct Case {
        int flags;
        std::vector<int> buttons;
        Icon icon;
        int defaultButton;
        // What a box gives when nobody can answer it: Cancel where the set has one, No for Yes/No,
        // Abort for Abort/Retry/Ignore, and OK when that is the only button. It does not follow
        // the default: the row with Retry as default still has Abort here.
        int safe;
    };
    const Case cases[] = {
        {ui::vbOKOnly, {ui::vbOK}, Icon::None, ui::vbOK, ui::vbOK},
        {ui::vbOKCancel + ui::vbCritical, {ui::vbOK, ui::vbCancel}, Icon::Critical, ui::vbOK, ui::vbCancel},
        {ui::vbAbortRetryIgnore + ui::vbDefaultButton2, {ui::vbAbort, ui::vbRetry, ui::vbIgnore}, Icon::None,
         ui::vbRetry, ui::vbAbort},
        {ui::vbYesNoCancel + ui::vbDefaultButton3 + ui::vbInformation, {ui::vbYes, ui::vbNo, ui::vbCancel},
         Icon::Information, ui::vbCancel, ui::vbCancel},
        {ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, {ui::vbYes, ui::vbNo}, Icon::Question, ui::vbNo,
         ui::vbNo},
        {ui::vbRetryCancel + ui::vbExclamation, {ui::vbRetry, ui::vbCancel}, Icon::Exclamation, ui::vbRetry,
         ui::vbCancel},
        // A third default on a two-button box falls back to the first button.
        {ui::vbYesNo + ui::vbDefaultButton3, {ui::vbYes, ui::vbNo}, Icon::None, ui::vbYes, ui::vbNo},
    };
    for (const auto& c : cases) {
        // Prints the sum of the flags with a failure, which tells the rows apart.
        SCOPED_TRACE(c.flags);
        const ui::BoxStyle s = ui::DecodeFlags(c.flags);
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.icon, c.icon);
        EXPECT_EQ(s.defaultButton, c.defaultButton);
        EXPECT_EQ(s.safeAnswer, c.safe);
    }
}

TEST(CommonDialogs, CancelReachesTheCallerAsError32755) {
    ui::test::PromptScript prompts;
    // Queued in the order of the calls below; a prompt of another kind than the next expectation
    // would count as unexpected.
    prompts.ExpectOpen().cancel();
    prompts.ExpectPrinter().cancel();
    prompts.ExpectFont().cancel();
    prompts.ExpectColor().cancel();
    prompts.ExpectFolder().cancel();
    prompts.ExpectSave().cancel();
    // True only for the cancel error. A call that returns, or a runtime error with another number,
    // gives false; an exception of another type passes through and fails the test.
    auto cancelled = [](auto fn) {
        try {
            fn();
        } catch (const rt::RuntimeError& e) {
            return e.number() == rt::err::kCancel;
        }
        return false;
    };
    ui::PromptService& p = ui::Prompts();
    EXPECT_TRUE(cancelled([&] { p.ShowOpen(Titled("Open")); }));
    EXPECT_TRUE(cancelled([&] { p.ShowPrinter({}); }));
    EXPECT_TRUE(cancelled([&] { p.ShowFont({}); }));
    EXPECT_TRUE(cancelled([&] { p.ShowColor(0); }));
    EXPECT_TRUE(cancelled([&] { p.ShowFolder("Backup to", "/tmp"); }));
    EXPECT_TRUE(cancelled([&] { p.ShowSave({}); }));
    // Cancelled prompts are recorded as well. The cancelled save dialog adds no question about
    // replacing a file, or there would be seven.
    EXPECT_EQ(prompts.shown().size(), 6u);
}

TEST(CommonDialogs, AnswersComeBack) {
    ui::test::PromptScript prompts;
    prompts.ExpectOpen().title("Import").answer("/data/items.csv");
    prompts.ExpectPrinter().answer(ui::PrinterChoice{"Receipt", 2, 2});
    ui::FontChoice bold;
    bold.name = "Courier New";
    bold.bold = true;
    prompts.ExpectFont().answer(bold);
    prompts.ExpectColor().answerColor(255);
    ui::PromptService& p = ui::Prompts();
    EXPECT_EQ(p.ShowOpen(Titled("Import")), "/data/items.csv");
    // The request is empty, so the values checked here can only come from the script.
    const ui::PrinterChoice pc = p.ShowPrinter({});
    EXPECT_EQ(pc.printerName, "Receipt");
    EXPECT_EQ(pc.copies, 2);
    EXPECT_EQ(pc.orientation, 2);
    EXPECT_EQ(p.ShowFont({}).name, "Courier New");
    EXPECT_EQ(p.ShowColor(0), 255);
}

TEST(CommonDialogs, SaveOverAnExistingFileAsksFirst) {
    testsupport::TempDir dir;
    const std::string existing = dir / "report.txt";
    // The question depends on what is on the disk, so this file is really written, while
    // report2.txt is never made.
    testsupport::WriteBytes(existing, "old");
    const std::string fresh = dir / "report2.txt";

    ui::test::PromptScript prompts;
    // The first ShowSave uses up three expectations: the existing file is chosen, the question is
    // answered No, and the dialog opens again for the new name. The second uses two: the existing
    // file, then Yes.
    prompts.ExpectSave().answer(existing);
    prompts.ExpectBox(existing + " already exists.\nDo you want to replace it?")
        .title("Export")
        .buttons(ui::vbYesNo)
        .icon(Icon::Exclamation)
        .answer(ui::vbNo);
    prompts.ExpectSave().answer(fresh);  // No asks again
    prompts.ExpectSave().answer(existing);
    // No text is named, so this expectation takes the question whatever it says.
    prompts.ExpectBox().answer(ui::vbYes);

    ui::PromptService& p = ui::Prompts();
    EXPECT_EQ(p.ShowSave(Titled("Export")), fresh);
    EXPECT_EQ(p.ShowSave(Titled("Export")), existing);
    // Without the question the file is taken as chosen.
    prompts.ExpectSave().answer(existing);
    // Only a save dialog is queued, so a question about replacing the file would be an unexpected
    // box and fail the test.
    EXPECT_EQ(p.ShowSave(Titled("Export", false)), existing);
}

// Finds the modal box once it shows and hands it to `act`; the box is closed whatever happens.
void WhenBoxShows(std::function<void(QMessageBox&)> act) {
    // The caller goes on to block inside the box's own event loop, and the timer fires there. It
    // has no parent and deletes itself when done.
    auto* poll = new QTimer;
    // Shared because the lambda holds its captures as constants; the count has to live outside it.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Gives up on the 200th empty tick, about two seconds at 10 ms each. A box found earlier
        // goes straight on without counting.
        if (!box && ++*tries < 200) return;
        // Stopped before `act` runs, because `act` may let events run and a further tick would
        // then act a second time.
        poll->stop();
        poll->deleteLater();
        if (!box) {
            // Any message box left at the top level is rejected, so the blocked caller returns and
            // the test fails instead of hanging.
            ADD_FAILURE() << "no message box showed";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMessageBox*>(w)) m->reject();
            return;
        }
        act(*box);
        // `act` normally closes the box with a click. This is for one that did not, for example
        // because an ASSERT inside it returned early.
        if (box->isVisible()) box->reject();
    });
    poll->start(10);
}

// Acts on every file dialog as it shows, then closes it (Cancel): no dialog waits for a person.
class WhenFileDialogShows : public QObject {
public:
    explicit WhenFileDialogShows(std::function<void(QFileDialog&)> act) : act_(std::move(act)) {
        // A filter on the application sees the events of every object in its thread, so it also
        // meets dialogs that Qt creates itself and the test has no pointer to.
        QApplication::instance()->installEventFilter(this);
    }
    ~WhenFileDialogShows() override { QApplication::instance()->removeEventFilter(this); }
    // Lets the test prove that the checks in `act` really ran.
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog && e->type() == QEvent::Show) {
            ++shown;
            // Queued so that `act` and the reject run from the event loop, after the show event
            // has been dealt with. With the dialog as context the call is dropped if the dialog is
            // destroyed first; this object must outlive the call.
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    act_(*dialog);
                    dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(QFileDialog&)> act_;
};

// Every file dialog renames, deletes and makes nothing: the service's open, save and folder dialogs, and one
// Qt makes itself (the print dialog's choice of its output file), are Qt's own (a desktop's would not keep
// to it) and read-only, their Rename, Delete and New Folder off.
TEST(QtPrompts, EveryFileDialogIsReadOnly) {
    testsupport::TempDir tmp;
    // A file in the folder the dialogs open on, there to be found untouched at the end.
    testsupport::WriteBytes(tmp.path() / "pkeys.mdb", "keys");
    ui::QtPromptService real;
    WhenFileDialogShows check([](QFileDialog& d) {
        SCOPED_TRACE(d.windowTitle().toStdString());
        EXPECT_TRUE(d.testOption(QFileDialog::ReadOnly));
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        // These are object names inside Qt's own dialog, not part of its documented interface. If
        // Qt renames one, the assert ends `act` early, and the filter still closes the dialog.
        for (const char* name : {"qt_rename_action", "qt_delete_action", "qt_new_folder_action"}) {
            auto* action = d.findChild<QAction*>(name);
            ASSERT_NE(action, nullptr) << name;
            EXPECT_FALSE(action->isEnabled()) << name;
        }
        // The button is a widget apart from the action, so it is checked on its own.
        auto* newFolder = d.findChild<QWidget*>("newFolderButton");
        ASSERT_NE(newFolder, nullptr);
        EXPECT_FALSE(newFolder->isEnabled());
    });
    ui::FileDialogRequest r = Titled("Archived Data");
    r.initDir = tmp.path().string();
    const auto cancelled = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return e.number() == rt::err::kCancel;
        }
        return false;
    };
    EXPECT_TRUE(cancelled([&] { real.ShowOpen(r); }));
    EXPECT_TRUE(cancelled([&] { real.ShowSave(r); }));
    EXPECT_TRUE(cancelled([&] { real.ShowFolder("Backup to", tmp.path().string()); }));
    // Goes past the service and does not ask for a read-only dialog, yet the same checks have to
    // hold for it.
    QFileDialog::getSaveFileName(nullptr, "Print To File ...", QString::fromStdString(tmp.path().string()), QString(), nullptr,
                                 QFileDialog::DontConfirmOverwrite);
    // Open, save, folder and the direct call make four. Without this count a dialog that never
    // showed would leave its checks unrun and the test green.
    EXPECT_EQ(check.shown, 4);
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "pkeys.mdb"));
}

TEST(QtPrompts, RealMessageBoxShowsIconButtonsAndDefault) {
    ui::QtPromptService real;
    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.windowTitle(), "Selvo® Cash Register");
        EXPECT_EQ(box.text(), "Printer not ready.");
        ASSERT_EQ(box.buttons().size(), 2);
        EXPECT_TRUE(box.button(QMessageBox::Retry));
        EXPECT_TRUE(box.button(QMessageBox::Cancel));
        // The second-button flag on Retry/Cancel makes Cancel the default. Retry is clicked next,
        // so the returned Retry proves that the click counts and not the default.
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
        box.button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(real.MsgBox("Printer not ready.", ui::vbRetryCancel + ui::vbExclamation + ui::vbDefaultButton2,
                          "Selvo® Cash Register"),
              ui::vbRetry);

    // Closed without a button (Esc): the box's cancel answer.
    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        // The default is Yes, so the Cancel that comes back can't be the default button's answer.
        box.reject();
    });
    EXPECT_EQ(real.MsgBox("Post it?", ui::vbYesNoCancel + ui::vbQuestion, "T"), ui::vbCancel);
}

// A box's work runs from the real box's events once the box is up, letting them run (the box is answered
// meanwhile); a scripted box runs it before it answers; only the first box takes it, and what it threw
// comes to every Finish.
TEST(QtPrompts, WorkUnderABoxRunsWhileItIsUpAndItsErrorComesToFinish) {
    ui::QtPromptService real;
    std::string seen;
    int turns = 0;
    // Made before the box, which picks the work up when it shows; MsgBox is not told of it
    // directly.
    ui::WorkUnderBox work([&](const std::function<void()>& letEventsRun) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = box && box->isVisible() ? box->text().toStdString() : "no box";
        // The box is answered during these turns, but the work is not cut short: the count still
        // reaches 3, and the error thrown afterwards does not disturb the Yes that MsgBox returns.
        for (; turns < 3; ++turns) letEventsRun();  // the box's answer comes in one of these
        throw rt::RuntimeError(3049, "damaged");
    });
    WhenBoxShows([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(real.MsgBox("Sure?", ui::vbYesNo + ui::vbQuestion, "T"), ui::vbYes);
    EXPECT_EQ(seen, "Sure?");
    EXPECT_EQ(turns, 3);
    EXPECT_TRUE(work.Ran());
    // Asked twice, because the error is kept and thrown again by each Finish, not used up by the
    // first.
    for (int i = 0; i < 2; ++i) {
        try {
            work.Finish();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3049);
        }
    }
    // Nothing is left waiting for a later box to take.
    EXPECT_EQ(ui::WorkUnderBox::Take(), nullptr);

    ui::test::PromptScript prompts;
    int runs = 0;
    bool ranFirst = false;
    ui::WorkUnderBox read([&](const std::function<void()>&) { ++runs; });
    // `meanwhile` is called while the prompt is being answered; finding `runs` at 1 there shows
    // that the work came before it.
    prompts.ExpectInput("Code?").answer("ALL").meanwhile([&] { ranFirst = runs == 1; });
    prompts.ExpectBox("Done.");
    EXPECT_EQ(ui::InputBox("Code?"), "ALL");
    ui::MsgBox("Done.");
    // The work has already run under the input box, so neither the second box nor this Finish may
    // run it again: `runs` stays at 1.
    read.Finish();
    prompts.verify();
    EXPECT_TRUE(ranFirst);
    EXPECT_EQ(runs, 1);
}

}  // namespace
