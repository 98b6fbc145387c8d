/*
 * Checks how key strokes, sent by ui::SendKeys or as real Qt key events, pass through a window's
 * key preview, the focused control's handlers, menu items and buttons. The test windows append
 * what their handlers see to a log, and the tests compare that log with an exact list, so order
 * matters as much as content. The log is cleared between steps to keep the entries of one step out
 * of the next. A handler changes or swallows a key by writing to the code it gets by reference,
 * where zero means swallowed. The tests need a window that can become active, since sent keys go
 * to the focus.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtprompts.h"
#include "platform/ui/testing.h"

namespace {

// A window with two boxes and a button; every handler writes what it saw to a log.
class Sheet : public ui::Window {
public:
    Sheet() {
        auto* l = new QVBoxLayout(this);
        Text1 = new QLineEdit(this);
        Text2 = new QLineEdit(this);
        Command1 = new QPushButton("Go", this);
        l->addWidget(Text1);
        l->addWidget(Text2);
        l->addWidget(Command1);
        KeyPreview = true;
        ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) {
            log.push_back("Text1_KeyDown " + std::to_string(KeyCode) + " " + std::to_string(Shift));
        };
        // The code is logged before it is changed, so the log shows what arrived and the box's
        // text shows what was let through. Subtracting 32 turns a small letter into its capital:
        // 'a' is 97 and becomes 65, 'A'.
        ui::On(Text1).KeyPress = [this](int& KeyAscii) {
            log.push_back("Text1_KeyPress " + std::to_string(KeyAscii));
            if (upperCase && KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
            if (KeyAscii == '#') KeyAscii = 0;
        };
        ui::On(Text1).GotFocus = [this] { log.push_back("Text1_GotFocus"); };
        ui::On(Text1).LostFocus = [this] { log.push_back("Text1_LostFocus"); };
        ui::On(Text2).GotFocus = [this] { log.push_back("Text2_GotFocus"); };
        ui::On(Text2).LostFocus = [this] { log.push_back("Text2_LostFocus"); };
        connect(Command1, &QPushButton::clicked, this, [this] { log.push_back("Command1_Click"); });
        // The window is not shown yet, so Qt only remembers Text1 as the box to focus once the
        // window becomes active. SetUp relies on this.
        Text1->setFocus();
    }
    void Form_KeyDown(int& KeyCode, int Shift) override {
        log.push_back("Form_KeyDown " + std::to_string(KeyCode) + " " + std::to_string(Shift));
        // Zeroing the code here keeps the key from Text1's KeyDown, but the window still gets its
        // KeyUp with the original code.
        if (KeyCode == ui::vbKeyF8 && swallowF8) KeyCode = 0;
        if ((KeyCode == ui::vbKeyDown || KeyCode == ui::vbKeyUp) && arrowsMoveFocus) {
            ui::SendKeys(KeyCode == ui::vbKeyDown ? "{TAB}" : "+{TAB}");  // next / previous control
            KeyCode = 0;
        }
        // vbKeyA + 23 is 65 + 23 = 88, the code of the X key. Key codes name the key and not the
        // character, so a small x arrives as 88 with Shift 0.
        if (KeyCode == ui::vbKeyA + 23 && Shift == 0 && swallowX) KeyCode = 0;
    }
    void Form_KeyPress(int& KeyAscii) override { log.push_back("Form_KeyPress " + std::to_string(KeyAscii)); }
    void Form_KeyUp(int& KeyCode, int Shift) override {
        log.push_back("Form_KeyUp " + std::to_string(KeyCode) + " " + std::to_string(Shift));
    }

    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command1;
    std::vector<std::string> log;
    // These switches start off, so a test that sets none of them sees keys pass unchanged. Each
    // test gets its own Sheet from the fixture.
    bool swallowF8 = false;
    bool swallowX = false;
    bool arrowsMoveFocus = false;
    bool upperCase = false;
};

using Log = std::vector<std::string>;

class Keys : public ::testing::Test {
protected:
    // The ASSERTs stop a test early if the window did not become active with Text1 focused, as the
    // expected logs would then mean nothing. Clearing the log last drops whatever showing the
    // window wrote.
    void SetUp() override {
        ASSERT_TRUE(ui::ShowActive(sheet));
        ui::DoEvents();
        ASSERT_EQ(QApplication::focusWidget(), sheet.Text1);
        sheet.log.clear();
    }
    Sheet sheet;
};

TEST_F(Keys, PreviewGetsF8AndShiftF5AsCodesBeforeTheControl) {
    ui::SendKeys("{F8}");
    ui::SendKeys("+{F5}");
    EXPECT_EQ(sheet.log, (Log{"Form_KeyDown 119 0", "Text1_KeyDown 119 0", "Form_KeyUp 119 0",
                              "Form_KeyDown 116 1", "Text1_KeyDown 116 1", "Form_KeyUp 116 1"}));

    // A real key event goes the same way (the modifier keys have their own codes); the window
    // swallows F8 from the control.
    sheet.log.clear();
    sheet.swallowF8 = true;
    // Unlike SendKeys, QTest::keyClick also presses and releases the modifier keys themselves.
    // Shift counts 1, Ctrl 2 and Alt 4, so Ctrl+Alt+PageUp builds up as 17 with 2, then 18 with 2
    // + 4 = 6, then 33 with 6. On the way up the mask is the state after the release: 18 with 2,
    // then 17 with 0.
    QTest::keyClick(sheet.Text1, Qt::Key_F8);
    QTest::keyClick(sheet.Text1, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(sheet.Text1, Qt::Key_PageUp, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(sheet.log, (Log{"Form_KeyDown 119 0", "Form_KeyUp 119 0",
                              "Form_KeyDown 16 1", "Text1_KeyDown 16 1",
                              "Form_KeyDown 116 1", "Text1_KeyDown 116 1", "Form_KeyUp 116 1",
                              "Form_KeyUp 16 0",
                              "Form_KeyDown 17 2", "Text1_KeyDown 17 2", "Form_KeyDown 18 6", "Text1_KeyDown 18 6",
                              "Form_KeyDown 33 6", "Text1_KeyDown 33 6", "Form_KeyUp 33 6",
                              "Form_KeyUp 18 2", "Form_KeyUp 17 0"}));
}

// Keys that reach a box while the application has no focus widget (a message box closed and nothing
// gave the activation back, as under an X session without a window manager): Qt hands each key to the
// window's focus box, often in an event at the same address as the one before. Every key is one key
// for the box's handlers, not a key travelling up from itself.
TEST_F(Keys, EachKeyReachesTheBoxsHandlersWhenTheBoxIsNotTheFocusWidget) {
    int enters = 0;
    ui::On(sheet.Text2).KeyPress = [&enters](int& KeyAscii) {
        if (KeyAscii == ui::vbKeyReturn) ++enters;
    };
    ASSERT_NE(QApplication::focusWidget(), sheet.Text2);
    // One event object is sent three times, which gives the repeated address on purpose. Code that
    // told keys apart by address alone would count fewer than three.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    for (int i = 0; i < 3; ++i) QCoreApplication::sendEvent(sheet.Text2, &press);
    EXPECT_EQ(enters, 3);
}

TEST_F(Keys, CodesOfQtKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
        int shift;
    };
    // A shifted character maps back to its key, so Key_Exclam gives 49, the code of the 1 key. The
    // keypad flag moves a digit or the period to codes of their own (5 gives 101, not 53) but
    // leaves Home and Enter alone, and it adds nothing to the shift mask.
    const Case cases[] = {
        {Qt::Key_F1, {}, 112, 0},
        {Qt::Key_F12, Qt::ControlModifier, 123, 2},
        {Qt::Key_PageDown, {}, 34, 0},
        {Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, 46, 3},
        {Qt::Key_A, Qt::ShiftModifier, 65, 1},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49, 1},
        {Qt::Key_5, Qt::KeypadModifier, 101, 0},
        {Qt::Key_Period, Qt::KeypadModifier, 110, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 36, 0},
        {Qt::Key_Escape, Qt::AltModifier, 27, 4},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(ui::KeyCodeOf(e), c.code) << c.key;
        EXPECT_EQ(ui::ShiftOf(c.mods), c.shift) << c.key;
    }
}

TEST_F(Keys, KeypadDigitLandsAtTheCaretOverTheSelection) {
    sheet.Text1->setText("12345");
    sheet.Text1->setSelection(1, 2);  // "23"
    // The selection covers "23", so the 7 replaces it: "1" + "7" + "45", with the caret after the
    // 7 at position 2. The key code is 103, while KeyPress gets the character code 55.
    ui::SendKey(nullptr, ui::vbKeyNumpad7);
    EXPECT_EQ(sheet.Text1->text(), "1745");
    EXPECT_EQ(sheet.Text1->cursorPosition(), 2);
    EXPECT_EQ(sheet.log, (Log{"Form_KeyDown 103 0", "Text1_KeyDown 103 0", "Form_KeyPress 55",
                              "Text1_KeyPress 55", "Form_KeyUp 103 0"}));
}

TEST_F(Keys, TypingKeepsTheBoxLimitAndTheHandlersCanChangeOrSwallowACharacter) {
    sheet.Text1->setMaxLength(6);
    sheet.upperCase = true;
    ui::SendKeys("ab#c");
    EXPECT_EQ(sheet.Text1->text(), "ABC");  // # swallowed by KeyPress
    // Backspace makes "ABC" into "AB" and Left puts the caret between the two letters. X, 1, 2 and
    // 3 then fill the box to its six characters, and the 4 and 5 are dropped.
    ui::SendKeys("{BS}{LEFT}x12345");
    EXPECT_EQ(sheet.Text1->text(), "AX123B");  // at the caret, up to MaxLength
    sheet.Text1->setCursorPosition(0);
    ui::SendKeys("{DEL}");
    EXPECT_EQ(sheet.Text1->text(), "X123B");
    // A key swallowed on key-down types nothing and reaches no KeyPress.
    sheet.Text1->clear();
    sheet.swallowX = true;
    sheet.log.clear();
    ui::SendKeys("x");
    EXPECT_EQ(sheet.Text1->text(), "");
    EXPECT_EQ(sheet.log, (Log{"Form_KeyDown 88 0", "Form_KeyUp 88 0"}));
}

// Tab leaves no Form_KeyDown entry in the log: it moves the focus instead of reaching the key
// handlers, and the box being left logs before the box being entered.
TEST_F(Keys, TabMovesTheFocusAndRunsTheLeaveCheckButABoxDoesNot) {
    ui::SendKeys("{TAB}");
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text2);
    EXPECT_EQ(sheet.log, (Log{"Text1_LostFocus", "Text2_GotFocus"}));

    // A real message box takes the focus and gives it back: neither handler runs.
    sheet.log.clear();
    // MsgBox does not return until the box is answered, so the timer must be running beforehand to
    // press the button from inside the box's own event loop. It stops and deletes itself once it
    // has found the box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            box->buttons().front()->click();
        }
    });
    poll->start(10);
    ui::QtPromptService().MsgBox("Out of range.");
    // The focus may come back only after some more events, so the wait is bounded at 100 rounds
    // and the check that follows decides.
    for (int i = 0; i < 100 && QApplication::focusWidget() != sheet.Text2; ++i) ui::DoEvents();
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text2);
    EXPECT_EQ(sheet.log, Log{});

    ui::SendKeys("+{TAB}");
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text1);
    EXPECT_EQ(sheet.log, (Log{"Text2_LostFocus", "Text1_GotFocus"}));
}

// The preview handler sends Tab while the arrow key is still being handled, so the focus entries
// fall between that key's KeyDown and KeyUp. Text1_KeyDown is missing because the handler zeroed
// the arrow's code.
TEST_F(Keys, ArrowKeysMoveTheFocusFromTheKeyPreview) {
    sheet.arrowsMoveFocus = true;
    ui::SendKeys("{DOWN}");
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text2);
    ui::SendKeys("{UP}");
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text1);
    EXPECT_EQ(sheet.log, (Log{"Form_KeyDown 40 0", "Text1_LostFocus", "Text2_GotFocus", "Form_KeyUp 40 0",
                              "Form_KeyDown 38 0", "Text2_LostFocus", "Text1_GotFocus", "Form_KeyUp 38 0"}));
    QTest::keyClick(sheet.Text1, Qt::Key_Down);  // a real key does the same
    EXPECT_EQ(QApplication::focusWidget(), sheet.Text2);
}

TEST_F(Keys, LeaveCheckRunsBeforeAButtonsClick) {
    ui::Click(sheet.Command1);
    EXPECT_EQ(sheet.log, (Log{"Text1_LostFocus", "Command1_Click"}));
    sheet.Command1->setEnabled(false);
    // Cleared after the button is disabled, because Qt moves the focus away from a focused widget
    // that is disabled, and that could add entries of its own.
    sheet.log.clear();
    ui::Click(sheet.Command1);
    EXPECT_EQ(sheet.log, Log{});
}

// A window with menu shortcuts. A key taken by a menu item logs the item's word, and one that gets
// through to the window logs a "key" entry, so the log tells which of the two had it.
class Register : public ui::MainWindow {
public:
    Register() {
        Text1 = new QLineEdit(this);
        setCentralWidget(Text1);
        QMenu* m = menuBar()->addMenu("&Edit");
        del = ui::AddMenuItem(m, "&Delete Line", "F5", [this] { log.push_back("delete"); });
        abort = ui::AddMenuItem(m, "&Abort", "Ctrl+F5", [this] { log.push_back("abort"); });
        KeyPreview = true;
        Text1->setFocus();
    }
    void Form_KeyDown(int& KeyCode, int Shift) override {
        log.push_back("key " + std::to_string(KeyCode) + " " + std::to_string(Shift));
    }
    QLineEdit* Text1;
    QAction* del;
    QAction* abort;
    std::vector<std::string> log;
};

TEST(SentKeys, MenuAcceleratorsTakeTheirKeys) {
    Register r;
    ASSERT_TRUE(ui::ShowActive(r));
    ui::SendKeys("{F5}^{F5}{F6}");
    EXPECT_EQ(r.log, (Log{"delete", "abort", "key 117 0"}));
    r.log.clear();
    r.del->setEnabled(false);  // a disabled item leaves the key to the window
    ui::SendKeys("{F5}");
    EXPECT_EQ(r.log, Log{"key 116 0"});
}

TEST(SentKeys, TheBoxKeepsItsOwnKeysAndButtonsTakeTheirAccessKeys) {
    Register r;
    QMenu* tools = r.menuBar()->addMenu("&Tools");
    ui::AddMenuItem(tools, "&Copy", "Ctrl+C", [&] { r.log.push_back("copy item"); });
    ui::AddMenuItem(tools, "&Look up", "Ctrl+F9", [&] {
        r.log.push_back("look-up item");
        ui::SendKeys("^{F9}");  // on to the window, as the item does; not the item again
    });
    // Created before the window is shown: Qt keeps a child added later hidden, and a hidden button
    // does not answer its access key.
    auto* ok = new QPushButton("&OK", &r);
    QObject::connect(ok, &QPushButton::clicked, [&] { r.log.push_back("ok"); });
    ASSERT_TRUE(ui::ShowActive(r));
    r.Text1->setText("abc");
    r.Text1->selectAll();
    ui::SendKeys("^c");  // the box claims Ctrl+C for itself
    EXPECT_EQ(ui::ClipboardText(), "abc");
    ui::SendKeys("^{F9}");
    ui::SendKeys("%o");
    EXPECT_EQ(r.log, (Log{"key 67 2", "look-up item", "key 120 2", "ok"}));
}

TEST(SentKeys, MalformedKeyTextsAreRefused) {
    // In turn: an unknown key name, a brace never closed, a closing brace with no opening one, a
    // group never closed, and a repeat count that is not a number. Each must raise error 5.
    for (const char* bad : {"{NOPE}", "{F5", "a}", "(ab", "{TAB x}"}) {
        try {
            ui::SendKeys(bad);
            ADD_FAILURE() << bad;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 5) << bad;
        }
    }
}

TEST(SentKeys, GroupsRepeatsAndBracedCharacters) {
    QLineEdit box;
    ASSERT_TRUE(ui::ShowActive(box));
    // Shift holds for the whole group, giving "AB". Braces make #, + and the braces themselves
    // plain characters, {x 3} types three x's, and the closing ~ is Enter, which adds no text.
    ui::SendKeys("+(ab){#}{+}{x 3}{{}{}}~");
    EXPECT_EQ(box.text(), "AB#+xxx{}");
}

}  // namespace
