// The serial-number window: the number it stores, its caption, and its letter and number keys.
#include "register/sales/serial.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/keys.h"
#include "platform/ui/testing.h"

namespace {

// Pins the order of cutting and trimming: twenty blanks and ten letters are cut to 25 characters,
// twenty blanks and ABCDE, and the trim then leaves five letters. The last case shows that
// characters count, not bytes: the accented letter takes two bytes in UTF-8, so it and 24 digits
// are 25 characters in 26 bytes.
TEST(SerialNumber, FirstTwentyFiveCharactersWithoutOuterBlanks) {
    struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"  AB 12  ", "AB 12"},
        {"                    ABCDEFGHIJ", "ABCDE"},  // cut first, then trimmed
        {"", ""},
        {"\xc3\xa9" "123456789012345678901234567", "\xc3\xa9" "123456789012345678901234"},
    };
    for (const auto& c : cases) EXPECT_EQ(SerialNumberOf(c.typed), c.stored) << c.typed;
    EXPECT_EQ(SerialCaption(LineType::GiftCertificate), "Gift Certificate Serial Number Required");
    EXPECT_EQ(SerialCaption(LineType::Product), "Serial Number Required");
}

// Gives each test a sale of one gift-certificate line that already has a serial number, so a test
// can tell a stored number from an untouched one.
class SerialWindow : public ::testing::Test {
protected:
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;

    void SetUp() override {
        // The sale arrays are filled at index 1, so the current line must be 1 for the window to
        // work on that line.
        st.TransHeader.LineCount = st.TransHeader.CurrentLine = 1;
        st.SaleLine.ProductCode[1] = "GC25";
        st.SaleLine.DescriptionOne[1] = "Gift certificate";
        st.SaleLine.TypeCode[1] = LineType::GiftCertificate;
        st.SaleLine.SerialNumber[1] = "OLD";
        // Two different colours, so the colour checks can tell which setting a key took.
        st.TouchSettings.LetterKeyColour = 0x00FF00;
        st.TouchSettings.FunctionKeyColour = 0x0000FF;
    }
};

TEST_F(SerialWindow, KeysTypeCapitalsAtTheCaretAndOKStores) {
    // The script is queued first because ShowSerial does not return until the window has been
    // answered.
    modals.Expect("serial", [](QDialog& d) {
        auto& w = static_cast<serial&>(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Gift Certificate Serial Number Required");
        EXPECT_EQ(w.Label1->text().toStdString(), "GC25");
        EXPECT_EQ(w.Label2->text().toStdString(), "Gift certificate");
        // The box opens empty although the line holds OLD.
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        // Letters1 holds the letters at 0 to 25, so 25 is the last key in the letter colour and 26
        // the first in the function colour.
        EXPECT_EQ(w.Letters1[25]->backColor(), 0x00FF00);
        EXPECT_EQ(w.Letters1[26]->backColor(), 0x0000FF);
        EXPECT_EQ(w.Tnumber1[10]->backColor(), 0x00FF00);
        EXPECT_EQ(w.Tnumber1[11]->backColor(), 0x0000FF);
        ui::Click(w.Letters1[6]);   // G
        ui::Click(w.Letters1[2]);   // C
        ui::Click(w.Letters1[26]);  // blank
        ui::Click(w.Tnumber1[1]);
        ui::Click(w.Tnumber1[0]);
        // The box holds "GC 10" here. With the caret before the 0 the dash makes "GC 1-0", which
        // shows that keys insert at the caret instead of appending.
        ui::Click(w.Tnumber1[12]);  // cursor left: before the 0
        ui::Click(w.Tnumber1[11]);  // "-"
        ui::Click(w.Tnumber1[13]);  // cursor right: past the 0
        ui::Click(w.Tnumber1[10]);  // "."
        ui::Click(w.Letters1[27]);  // backspace takes the "." back
        EXPECT_EQ(w.Text1->text().toStdString(), "GC 1-0");
        ui::Click(w.vaBtn1);
    });
    EXPECT_TRUE(ShowSerial(st));
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "GC 1-0");
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);  // the serial window never confirms
}

// Runs three windows on the same sale in turn; OLD must outlive the first two, and the third
// replaces it.
TEST_F(SerialWindow, CancelEraseAndTheCloseBoxKeepTheNumberItHad) {
    st.SaleLine.TypeCode[1] = LineType::Product;
    modals.Expect("serial", [](QDialog& d) {
        auto& w = static_cast<serial&>(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Serial Number Required");
        ui::TypeText(w.Text1, "NEW");
        ui::Click(w.vaBtn3);  // Erase
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        // Typed again after Erase so that there is text for Cancel to throw away.
        ui::TypeText(w.Text1, "NEW");
        ui::Click(w.vaBtn2);
    });
    EXPECT_FALSE(ShowSerial(st));
    modals.Expect("serial", [](QDialog& d) {
        ui::TypeText(static_cast<serial&>(d).Text1, "NEW");
        d.close();
    });
    EXPECT_FALSE(ShowSerial(st));
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "OLD");

    // An empty box stores an empty number.
    modals.Expect("serial", [](QDialog& d) { ui::SendKey(static_cast<serial&>(d).Text1, ui::vbKeyReturn); });
    // Return in the box confirms as the OK button does, so here OLD is replaced, unlike after the
    // two cancelled windows.
    EXPECT_TRUE(ShowSerial(st));
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "");
}

}  // namespace
