// The invoice lines window on caption lines 5 and 6, with captions.tvy in a temporary data folder: what OK,
// Cancel and "&Default Lines" leave in Settings.Captions, the on-screen keys and their shared letter case,
// and the keyboard build without keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <ostream>
#include <string>

#include "common/settingsfiles.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/receipts/invoice.h"
#include "tests/support/support.h"

namespace {

class InvoiceLines : public ::testing::Test {
protected:
    void SetUp() override {
        st.Station.DataPath = tmp.path().string() + "/";
        st.StationSettings.RetryCount = 3;
        for (size_t i = 1; i <= 9; ++i) stored[i] = "Stored line " + std::to_string(i);
        suite::WriteCaptionsFile(st.Station.DataPath + "captions.tvy", stored);
        st.Settings.Captions = stored;
        st.Settings.Captions[2] = "Edited in memory";
        st.Settings.Captions[5] = "Terms: net 30";
        st.Settings.Captions[6] = "PO 4471";
    }
    // Opens the window; `inside` acts on it, and Cancel closes it unless `inside` did.
    void open(const std::function<void(Invoice&)>& inside) {
        // The script must know of the window before ShowInvoice runs. The cast is unchecked and
        // holds only while the name "Invoice" belongs to that class.
        modals.Expect("Invoice", [inside](QDialog& d) {
            auto& w = static_cast<Invoice&>(d);
            inside(w);
            if (w.isVisible()) w.vaBtn1_Click(1);
        });
        ShowInvoice(st, nullptr);
    }
    static std::string text(const QLineEdit* box) { return box->text().toStdString(); }

    testsupport::TempDir tmp;
    RegisterState st;
    std::array<std::string, 10> stored{};
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
};

TEST_F(InvoiceLines, OpensOnLinesFiveAndSixWithItsExplanation) {
    open([&](Invoice& w) {
        EXPECT_EQ(w.windowTitle(), "Edit Invoice Lines ");
        EXPECT_EQ(w.Label1->text().toStdString(),
                  "When an invoice style receipt is selected, two additional lines are provided on the invoice "
                  "for items such as Terms, PO Number,  Shipping Details, etc.");
        EXPECT_EQ(text(w.Text1[0]), "Terms: net 30");
        EXPECT_EQ(text(w.Text1[1]), "PO 4471");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[0]);
        EXPECT_EQ(w.Letters1[29]->caption(), "Caps On");
    });
}

struct OkCase {
    const char* name;
    std::string one, two;            // typed over the boxes
    std::string line5, line6;        // what OK stores
};
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class InvoiceOk : public InvoiceLines, public ::testing::WithParamInterface<OkCase> {};

TEST_P(InvoiceOk, StoresTheFirst78CharactersOfEachBox) {
    const OkCase& c = GetParam();
    open([&](Invoice& w) {
        w.Text1[0]->setText(QString::fromStdString(c.one));
        w.Text1[1]->setText(QString::fromStdString(c.two));
        // Return in the second box acts as OK, so the window is gone before the captions are
        // checked.
        ui::SendKey(w.Text1[1], ui::vbKeyReturn);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(st.Settings.Captions[5], c.line5);
    EXPECT_EQ(st.Settings.Captions[6], c.line6);
    EXPECT_EQ(st.Settings.Captions[2], "Edited in memory");  // nothing else changes, nothing is read
    EXPECT_EQ(testsupport::ReadBytes(st.Station.DataPath + "captions.tvy").find("Terms"), std::string::npos);
}

// The limit is tried from both sides: 78 characters stay whole, 79 lose one and 100 lose 22. An
// empty box stores an empty string, not a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceOk,
    ::testing::Values(OkCase{"AHundredCharactersKeep78", std::string(100, 'x'), "Ship by truck", std::string(78, 'x'),
                             "Ship by truck"},
                      OkCase{"SeventyEightStayWhole", std::string(78, 'y'), std::string(79, 'z'), std::string(78, 'y'),
                             std::string(78, 'z')},
                      OkCase{"TwoEmptyBoxesEmptyTheLines", "", "", "", ""}),
    [](const ::testing::TestParamInfo<OkCase>& i) { return std::string(i.param.name); });

TEST_F(InvoiceLines, CapsOffThenMTypesASmallMAndTheCaseOutlivesTheWindow) {
    open([&](Invoice& w) {
        // The first box has the focus on opening, so Erase clears "Terms: net 30" and the letter
        // typed next stands alone.
        w.Letters1[28]->click();  // Erase
        w.Letters1[29]->click();
        EXPECT_EQ(w.Letters1[29]->caption(), "Caps Off");
        EXPECT_EQ(w.Letters1[29]->backColor(), 192);  // red
        w.Letters1[12]->click();  // M
        EXPECT_EQ(text(w.Text1[0]), "m");
        w.vaBtn1[0]->click();
    });
    EXPECT_EQ(st.Settings.Captions[5], "m");
    // 32 is the distance from a capital to its small letter in ASCII: 'M' is 77 and 'm' is 109.
    EXPECT_EQ(st.DialogExchange.LetterCase, 32);
    // The next on-screen keyboard opens in small letters, and the case key turns capitals back on.
    open([&](Invoice& w) {
        EXPECT_EQ(w.Letters1[29]->caption(), "Caps Off");
        w.Letters1[28]->click();
        w.Letters1[12]->click();
        w.Letters1[29]->click();
        EXPECT_EQ(w.Letters1[29]->caption(), "Caps On");
        // Colours keep red in the lowest byte and green in the next, so 192 is a red and 256 * 192
        // a green of the same strength.
        EXPECT_EQ(w.Letters1[29]->backColor(), 256 * 192);  // green
        w.Letters1[12]->click();
        EXPECT_EQ(text(w.Text1[0]), "mM");
    });
    // This window was closed by Cancel, so the case key itself changes the shared value and does
    // not wait for OK.
    EXPECT_EQ(st.DialogExchange.LetterCase, 0);
}

TEST_F(InvoiceLines, DefaultLinesThenCancelKeepsLinesFiveAndSixAsOpenedAndTheOthersAsTheFileHoldsThem) {
    open([&](Invoice& w) {
        w.Text1[0]->setText("typed");
        // F3 reads the stored lines into memory and leaves the window open; the typed text is
        // lost.
        ui::SendKey(w.Text1[0], ui::vbKeyF3);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(text(w.Text1[0]), "Stored line 5");
        EXPECT_EQ(text(w.Text1[1]), "Stored line 6");
        ui::SendKey(w.Text1[0], ui::vbKeyEscape);
        EXPECT_FALSE(w.isVisible());
    });
    std::array<std::string, 10> expected = stored;
    expected[5] = "Terms: net 30";
    expected[6] = "PO 4471";
    EXPECT_EQ(st.Settings.Captions, expected);
}

TEST_F(InvoiceLines, TheKeysTypeIntoTheBoxThatLastHadTheFocus) {
    open([&](Invoice& w) {
        const int32_t focus = 0x00FFFF;
        // The colour is set with the window already open, so it has to be picked up when the focus
        // moves.
        st.StationSettings.FocusColour = focus;
        w.Tnumber1[13]->click();  // next line
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[1]);
        EXPECT_EQ(w.CurrentBox, 1);
        EXPECT_NE(w.Text1[1]->styleSheet().indexOf("#ffff00"), -1);  // the focus colour (blue 0, green 255, red 255)
        EXPECT_NE(w.Text1[0]->styleSheet().indexOf("#ffffff"), -1);  // back on white
        w.Letters1[28]->click();  // Erase
        // A digit's index is the digit itself. With the keys below, the box goes from "#42.7" over
        // "#42.7 A" back to "#42.7 ", then to "#42.7B " and, with the cursor behind the blank,
        // "#42.7B C".
        for (int key : {11, 4, 2, 10, 7})  // # 4 2 . 7
            w.Tnumber1[static_cast<size_t>(key)]->click();
        w.Letters1[26]->click();  // SPACE
        w.Letters1[0]->click();   // A
        w.Letters1[27]->click();  // <<
        w.Tnumber1[14]->click();  // cursor left
        w.Letters1[1]->click();   // B before the blank
        w.vaBtn1[2]->setFocus();  // the keys go back to the line box that had the focus
        w.Tnumber1[15]->click();  // cursor right
        w.Letters1[2]->click();
        EXPECT_EQ(text(w.Text1[1]), "#42.7B C");
        w.Tnumber1[12]->click();  // previous line
        EXPECT_EQ(w.CurrentBox, 0);
        w.vaBtn1[0]->click();
    });
    EXPECT_EQ(st.Settings.Captions[6], "#42.7B C");
}

TEST_F(InvoiceLines, TheKeyboardBuildHasNoKeysAndStillStoresTheLines) {
    // The build must be set before the window is made. Its key arrays then hold null pointers, so
    // code that touches a key has to allow for that.
    st.Build = RegisterBuild::Keyboard;
    open([&](Invoice& w) {
        for (ui::ColorButton* key : w.Tnumber1) EXPECT_EQ(key, nullptr);
        for (ui::ColorButton* key : w.Letters1) EXPECT_EQ(key, nullptr);
        // DOWN moves to the second box, END puts the cursor behind "PO 4471", and the tilde is
        // Enter, which closes with OK.
        ui::SendKeys("{DOWN}{END} by air~");
    });
    EXPECT_EQ(st.Settings.Captions[6], "PO 4471 by air");
}

}  // namespace
