// The recall menu and the past-number window as the cashier meets them: F6 and the File menu's past
// receipts on the signed-on register.
#include <gtest/gtest.h>

#include "common/enums.h"
#include "platform/print/recording.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "register/accounts/lookup.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/recall.h"
#include "register/sales/tpast.h"
#include "tests/register/sales/till.h"

namespace {

using till::Till;

const char* const kRecallWindowsTitle = "Selvo\u00ae Cash Register";

// Adds nothing to Till; it gives the tests below a suite name of their own.
struct RecallWindowsTest : Till {};

TEST_F(RecallWindowsTest, WithoutALastTransactionItsVoidsAreGreyedAndTheirKeysDoNothing) {
    // A LastSequence of -1 stands for no last transaction, which greys choices 3 and 4 and leaves
    // choice 5 usable.
    st.Numbering.LastSequence = -1;
    modals.Expect("Recall", [this](QDialog& d) {
        auto& w = static_cast<Recall&>(d);
        EXPECT_EQ(w.windowTitle(), "ReCall Past Transactions");
        EXPECT_EQ(w.Label1[3]->text(), "Void, Then Restore The Last Transaction  (F5)");
        EXPECT_FALSE(w.vaBtn1[3]->isEnabled());
        EXPECT_FALSE(w.vaBtn1[4]->isEnabled());
        EXPECT_TRUE(w.vaBtn1[5]->isEnabled());
        // Form_KeyDown takes the key by reference and sets it to 0 when the window has swallowed
        // it, so each pass hands over a copy that can be changed. The window must stay open after
        // all four keys.
        for (int key : {ui::vbKeyF5, ui::vbKeyF7, ui::vbKeyF6, ui::vbKeyF10}) {
            int code = key;
            w.Form_KeyDown(code, 0);
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(w.isVisible());
        }
        // None of the four keys has made a choice, so the result is still 0; the Escape that
        // follows turns it into -1.
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        ui::SendKey(&w, ui::vbKeyEscape);
    });
    // The handler above has to be registered first, because this click opens the window and the
    // handler runs while it is up.
    cr->vaBtn_Click(6);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    EXPECT_TRUE(prompts.shown().empty());
}

// Choice 3 prints the last receipt again, in the station's receipt type.
TEST_F(RecallWindowsTest, ReprintingTheLastReceiptPrintsItAgain) {
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 1;
    st.Settings.Cells[SysDefCell::TractorReverse] = 0;
    st.Settings.Cells[SysDefCell::TractorAdvance] = 0;
    // The reprint takes its text from this file: its two lines come back below as the two printed
    // texts.
    write("Temprcpt.tvy", "Sample Store\r\nThank you\r\n");
    // Jobs recorded before this point would upset the count of exactly one job below.
    recording->jobs.clear();
    modals.Expect("Recall", [](QDialog& d) { ui::SendKey(&d, ui::vbKeyF3); });
    cr->vaBtn_Click(6);
    ASSERT_EQ(recording->jobs.size(), 1u);
    std::vector<std::string> texts;
    // A page's items are variants; get_if gives null for the kinds that are not text, and those
    // are passed over.
    for (const prn::RecordedItem& item : recording->jobs[0].pages.at(0).items)
        if (const auto* t = std::get_if<prn::RecordedText>(&item)) texts.push_back(t->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Sample Store", "Thank you"}));
    EXPECT_FALSE(cr->Frame1->isVisible());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(RecallWindowsTest, WithLinesNoAtTheQuestionIsCancel) {
    enter("1001");
    // Sequence 7 in block 0 counts as a last transaction, so choice 3 is enabled here, unlike with
    // the -1 of the first test.
    st.Numbering.LastBlock = 0;
    st.Numbering.LastSequence = 7;
    modals.Expect("Recall", [](QDialog& d) {
        auto& w = static_cast<Recall&>(d);
        EXPECT_TRUE(w.vaBtn1[3]->isEnabled());
        ui::SendKey(&w, ui::vbKeyF8);
    });
    // The line entered above is what brings up the question. Answering No ends with -1, as Escape
    // does, and the sale keeps its one line.
    prompts.ExpectBox("Current Transaction will be Lost.  Proceed Anyway?").title(kRecallWindowsTitle).answer(ui::vbNo);
    cr->Text1->setFocus();
    int f6 = ui::vbKeyF6;
    cr->Text1_KeyDown(f6, 0);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    EXPECT_EQ(lines(), 1);
}

TEST_F(RecallWindowsTest, RecallingAnOpenTransactionOpensTheListOfOpenTransactions) {
    modals.Expect("Recall", [](QDialog& d) { static_cast<Recall&>(d).vaBtn1_Click(0); });
    // The sample store has no open transaction: the list says so and hands back nothing.
    prompts.ExpectBox("No matching data found!").title("Empty Record Set");
    // The mode is read while the list is up: -8 asks it for open transactions.
    modals.Expect("LookUp", [&](QDialog&) { EXPECT_EQ(st.DialogExchange.LookupMode, -8); });
    cr->vaBtn_Click(6);
    EXPECT_EQ(st.DialogExchange.LookupResult, "");
    EXPECT_EQ(st.TransHeader.Recalled, 0);
    EXPECT_EQ(lines(), 0);
}

// The File menu's past receipts: the number is checked in the window, which stays until it is right;
// then the receipt window for that number (the sample store files no receipt under 001000).
TEST_F(RecallWindowsTest, PastReceiptsTakeAValidNumberOnly) {
    modals.Expect("TPast", [this](QDialog& d) {
        auto& w = static_cast<TPast&>(d);
        EXPECT_EQ(w.windowTitle(), "Past Transaction Number");
        // One negative number, one of seven digits and one of nine; each is refused and leaves the
        // window open for another try.
        for (const char* typed : {"-5", "1000000", "123456789"}) {
            w.Text1->setText(typed);
            prompts.ExpectBox("Invalid Transaction Number").title(kRecallWindowsTitle).icon(ui::Icon::Critical);
            ui::SendKey(w.Text1, ui::vbKeyReturn);
            // Checked on each pass, so that every wrong number has to bring up its own box.
            prompts.verify();
            EXPECT_TRUE(w.isVisible());
        }
        w.Command3_Click();  // Erase
        EXPECT_EQ(w.Text1->text(), "");
        // The point adds nothing to the number. The text goes "1", "10", still "10" after the
        // point, "100", back to "10" with "<<", then "100" and "1000".
        for (int key : {1, 0, 10, 0, 11, 0, 0}) w.Tnumber1_Click(key);  // "1", "0", ".", "0", "<<", "0", "0"
        EXPECT_EQ(w.Text1->text(), "1000");
        prompts.ExpectBox("Could not Find Past Transaction: 001000").title(kRecallWindowsTitle).icon(ui::Icon::Exclamation);
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    cr->menufilearray_Click(2);
    // The typed 1000 is split into block 1 and sequence 0, and the message shows the same number
    // filled up to six digits, 001000.
    EXPECT_EQ(st.Numbering.PastBlock, 1);
    EXPECT_EQ(st.Numbering.PastSequence, 0);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
}

TEST_F(RecallWindowsTest, APastReceiptOfTheSampleStoreOpensInTheReceiptWindow) {
    modals.Expect("TPast", [](QDialog& d) {
        auto& w = static_cast<TPast&>(d);
        ui::TypeText(w.Text1, "3012");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    // The second window follows from the Return in the first, so both are registered before the
    // menu click. The typed 3012 appears as 003012 in the caption and in the receipt text.
    modals.Expect("receipt", [](QDialog& d) {
        auto& w = static_cast<receipt&>(d);
        EXPECT_EQ(w.Data1Caption->text(), "003012");
        EXPECT_NE(w.Text1->toPlainText().indexOf("#003012"), -1);
        ui::SendKey(&w, ui::vbKeyEscape);
    });
    cr->menufilearray_Click(2);
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(RecallWindowsTest, CancellingThePastNumberStops) {
    modals.Expect("TPast", [](QDialog& d) {
        auto& w = static_cast<TPast&>(d);
        ui::TypeText(w.Text1, "12");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    cr->menufilearray_Click(2);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    // The close box cancels too.
    modals.Expect("TPast", [](QDialog& d) { d.reject(); });
    // The first cancel left -1 here; without this reset the last check would pass even if the
    // close box set nothing.
    st.DialogExchange.DialogResult = 0;
    cr->menufilearray_Click(2);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    EXPECT_TRUE(prompts.shown().empty());
}

// Every control of the past-number window lies wholly inside it, in both builds; the buttons do not
// overlap.
TEST_F(RecallWindowsTest, ThePastNumberWindowShowsEveryControlWhole) {
    for (RegisterBuild build : {RegisterBuild::Touch, RegisterBuild::Keyboard}) {
        SCOPED_TRACE(static_cast<int>(build));
        // The build is set before the window is made, since the constructor decides which controls
        // exist.
        st.Build = build;
        TPast w(st);
        w.show();
        ui::DoEvents();
        std::vector<QRect> buttons;
        // Direct children only, because geometry() is relative to the parent and can be compared
        // with the window's own rectangle just for these.
        for (QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!c->isVisibleTo(&w)) continue;
            EXPECT_TRUE(w.rect().contains(c->geometry())) << c->objectName().toStdString() << " "
                                                          << c->metaObject()->className();
        }
        // Command3 is null in the keyboard build, so the null test below leaves two buttons there
        // and three in the touch build.
        for (QWidget* b : {static_cast<QWidget*>(w.Command1), static_cast<QWidget*>(w.Command2),
                           static_cast<QWidget*>(w.Command3)})
            if (b) buttons.push_back(b->geometry());
        EXPECT_EQ(buttons.size(), build == RegisterBuild::Touch ? 3u : 2u);
        for (size_t i = 1; i < buttons.size(); ++i) EXPECT_FALSE(buttons[i - 1].intersects(buttons[i])) << i;
    }
    st.Build = RegisterBuild::Touch;
}

// The keyboard build's window has no keypad and no Erase button; F5 erases nothing there.
TEST_F(RecallWindowsTest, TheKeyboardBuildsPastNumberWindowHasNoKeypad) {
    st.Build = RegisterBuild::Keyboard;
    TPast w(st);
    EXPECT_EQ(w.Tnumber1[0], nullptr);
    EXPECT_EQ(w.Command3, nullptr);
    w.Text1->setText("12");
    int f5 = ui::vbKeyF5;
    w.Text1_KeyDown(f5, 0);
    EXPECT_EQ(w.Text1->text(), "12");
    st.Build = RegisterBuild::Touch;
    TPast touch(st);
    touch.Text1->setText("12");
    // Set again because the earlier call took the variable by reference and may have changed it.
    f5 = ui::vbKeyF5;
    touch.Text1_KeyDown(f5, 0);
    EXPECT_EQ(touch.Text1->text(), "");
}

}  // namespace

namespace {

TEST_F(RecallWindowsTest, ThePastNumberWindowOpensOverGreyedKeys) {
    modals.Expect("Recall", [](QDialog& d) { ui::SendKey(&d, ui::vbKeyF8); });
    // Declared outside the handler so that the colour seen while the window was up can be checked
    // after it has closed.
    long colour = 0;
    modals.Expect("TPast", [&](QDialog& d) {
        colour = cr->Letters1[0]->backColor();
        static_cast<TPast&>(d).Command2_Click();
    });
    // F8 in the recall window leads on to the past-number window. No line has been entered, so no
    // question comes between them, and closing the second window gives the keys their colours
    // back.
    cr->vaBtn_Click(6);
    EXPECT_EQ(colour, ui::vbButtonFace);
    EXPECT_NE(cr->Letters1[0]->backColor(), ui::vbButtonFace);
}

}  // namespace
