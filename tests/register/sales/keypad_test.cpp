// The quantity keypad: what OK makes of a typed text in each mode, its prompts, the window driven on its
// own keys, and the carry-along kit that asks it for a component's quantity or a serial number.
#include "register/sales/crqty.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPointer>
#include <string>

#include "common/filenames.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/core/lookup.h"
#include "register/core/opendb.h"
#include "register/sales/entrywindows.h"
#include "register/sales/serial.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/store_fixture.h"

namespace {

// The parse result is dereferenced without a check, so pass only literals that parse as money.
Money KeypadM(const char* text) { return *Money::parse(text); }

// These two values go into KeypadPriceMode and decide whether OK writes the line's quantity or its
// price. The captions also know a mode 2, tested below with a gift certificate.
constexpr int kQty = 0;
constexpr int kPrice = 1;

// Each row types one text on a line whose quantity and price are both 9, so a 9 afterwards means
// nothing was written. Near neighbours mark the edges: "0.00" is stored as zero but "0.000" keeps
// the window open, and letters such as "abcd" store zero. A negative is refused only when the
// setting forbids it and the mode is quantity; a price of -2 passes with the same setting.
TEST(KeypadOK, TypedTextsInEachMode) {
    const Money before = KeypadM("9");
    struct {
        int mode;
        int noNegative;
        const char* typed;
        KeypadOutcome outcome;
        const char* stored;  // the line's quantity (mode 0) or price afterwards
        // Only the rows whose amount is out of range expect a message box. The 15-digit text is
        // erased with no box scripted for it.
        bool rangeBox;
    } cases[] = {
        {kPrice, 0, "$12.50", KeypadOutcome::Stored, "12.50", false},
        {kQty, 0, "0", KeypadOutcome::Stored, "0", false},
        {kQty, 0, "0.00", KeypadOutcome::Stored, "0", false},
        {kQty, 0, "0.000", KeypadOutcome::StayOpen, "9", false},
        {kQty, 0, "abcd", KeypadOutcome::Stored, "0", false},
        {kQty, 0, "2.5", KeypadOutcome::Stored, "2.5", false},
        {kQty, 0, "10000000", KeypadOutcome::StayOpen, "9", true},
        {kPrice, 0, "-1000000", KeypadOutcome::StayOpen, "9", true},
        {kQty, 0, "123456789012345", KeypadOutcome::Erased, "9", false},
        {kQty, 0, "", KeypadOutcome::Ignored, "9", false},
        {kQty, 1, "-2", KeypadOutcome::StayOpen, "9", false},
        {kQty, 0, "-2", KeypadOutcome::Stored, "-2", false},
        {kPrice, 1, "-2", KeypadOutcome::Stored, "-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in mode " + std::to_string(c.mode));
        // A fresh state and prompt script for each row keep a stored amount or a set Confirmed
        // from reaching the next one.
        RegisterState st;
        ui::test::PromptScript prompts;
        if (c.rangeBox) prompts.ExpectBox().title("Illegal Numeric Expression");
        // The current line is 3 rather than 1, so a write to a fixed first line would be noticed.
        st.TransHeader.LineCount = st.TransHeader.CurrentLine = 3;
        st.SaleLine.Quantity[3] = before;
        st.SaleLine.Price[3] = before;
        st.DialogExchange.KeypadPriceMode = static_cast<int16_t>(c.mode);
        st.Settings.Cells[SysDefCell::NoNegativeQty] = static_cast<uint8_t>(c.noNegative);
        // KeypadOK needs a string it can change, because it empties the text itself once the
        // amount is stored or erased.
        std::string text = c.typed;
        EXPECT_EQ(KeypadOK(st, text), c.outcome);
        // The mode picks which of the two fields may differ; the other must still be 9, which
        // catches an amount written to the wrong field.
        const Money& changed = c.mode == kQty ? st.SaleLine.Quantity[3] : st.SaleLine.Price[3];
        const Money& untouched = c.mode == kQty ? st.SaleLine.Price[3] : st.SaleLine.Quantity[3];
        EXPECT_EQ(changed, KeypadM(c.stored));
        EXPECT_EQ(untouched, before);
        const bool stored = c.outcome == KeypadOutcome::Stored;
        // A stored amount leaves -1 here, the value on which EntryBoxRefresh redraws the screen
        // once. Any other outcome must leave 0, or an unchanged line would be redrawn.
        EXPECT_EQ(st.DialogExchange.Confirmed, stored ? -1 : 0);
        // The box keeps a refused text for correction, and is emptied once stored or erased.
        const bool kept = c.outcome == KeypadOutcome::StayOpen || c.outcome == KeypadOutcome::Ignored;
        EXPECT_EQ(text, kept ? std::string(c.typed) : std::string());
    }
}

// The mode is not enough to choose the texts: mode 1 asks for a payment on a payment line but for
// a price on a rental line. Mode 0 asks for a quantity even on a payment line.
TEST(KeypadOK, PromptsByModeAndKindOfLine) {
    struct {
        int mode;
        int16_t kind;
        const char* prompt;
        const char* caption;
    } cases[] = {
        {0, LineType::Payment, "Enter Quantity:", "Quantity is Zero"},
        {1, LineType::Payment, "Enter Payment:", "Amount of Payment"},
        {2, LineType::GiftCertificate, "Gift Certificate Amount:", "Face Value of Gift Certificate"},
        {1, LineType::Rental, "Enter Price:", "Sales Price is Zero"},
    };
    for (const auto& c : cases) {
        const KeypadTexts t = KeypadCaptions(static_cast<int16_t>(c.mode), c.kind);
        EXPECT_EQ(t.prompt, c.prompt);
        EXPECT_EQ(t.caption, c.caption);
    }
}

class KeypadWindow : public ::testing::Test {
protected:
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    QMainWindow owner;

    void SetUp() override {
        st.TransHeader.LineCount = st.TransHeader.CurrentLine = 2;
        st.SaleLine.ProductCode[2] = "PAY";
        st.SaleLine.DescriptionOne[2] = "Payment on account";
        st.SaleLine.TypeCode[2] = LineType::Payment;
        st.SaleLine.Quantity[2] = KeypadM("1");
        // Two different colours show which setting each pad key takes: key 10 has the first, key
        // 11 the second.
        st.TouchSettings.LetterKeyColour = 0x00FF00;
        st.TouchSettings.FunctionKeyColour = 0x0000FF;
    }
};

TEST_F(KeypadWindow, PadKeysTypeAtTheCaretAndEnterStores) {
    st.DialogExchange.KeypadPriceMode = 1;
    // The handler is registered before ShowCRQty, since that call returns only after the window is
    // finished with.
    modals.Expect("CRQty", [](QDialog& d) {
        auto& w = static_cast<CRQty&>(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Amount of Payment");
        EXPECT_EQ(w.Label3->text().toStdString(), "Enter Payment:");
        EXPECT_EQ(w.Label1->text().toStdString(), "PAY");
        EXPECT_EQ(w.Label2->text().toStdString(), "Payment on account");
        EXPECT_EQ(w.Tnumber1[10]->backColor(), 0x00FF00);
        EXPECT_EQ(w.Tnumber1[11]->backColor(), 0x0000FF);
        // The pad builds "12", then "129"; key 11 rubs out the 9, key 10 adds the point and 5
        // completes "12.5".
        for (int k : {1, 2, 9, 11, 10, 5}) ui::Click(w.Tnumber1[static_cast<size_t>(k)]);
        EXPECT_EQ(w.Text1->text().toStdString(), "12.5");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    // True means an amount was stored. In mode 1 it goes to the price, so the quantity of 1 must
    // survive.
    EXPECT_TRUE(ShowCRQty(st, &owner));
    EXPECT_EQ(st.SaleLine.Price[2], KeypadM("12.50"));
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("1"));
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

TEST_F(KeypadWindow, ARefusedAmountStaysForCorrectionAndCancelStoresNothing) {
    st.DialogExchange.KeypadPriceMode = 0;
    // The window is loaded ahead of its first showing. A QPointer turns null when its object is
    // destroyed, which is how the test later sees that the close box ended this window.
    QPointer<CRQty> first = LoadCRQty(st, &owner);
    prompts.ExpectBox().title("Illegal Numeric Expression");
    modals.Expect("CRQty", [](QDialog& d) {
        auto& w = static_cast<CRQty&>(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Quantity is Zero");
        ui::TypeText(w.Text1, "10000000");
        ui::Click(w.command1);
        // A failed assertion here leaves only the handler; the test body carries on after
        // ShowCRQty returns.
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(w.Text1->text().toStdString(), "10000000");
        ui::SendKey(w.Text1, ui::vbKeyF5);  // Erase
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        // A valid amount is typed before Escape, so the unchanged quantity of 1 proves that
        // cancelling discards it.
        ui::TypeText(w.Text1, "4");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    EXPECT_FALSE(ShowCRQty(st, &owner));
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("1"));
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);

    // The keypad is kept between showings and always opens empty; after its close box it is made afresh.
    modals.Expect("CRQty", [](QDialog& d) {
        auto& w = static_cast<CRQty&>(d);
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        ui::TypeText(w.Text1, "3");
        w.close();
    });
    EXPECT_FALSE(ShowCRQty(st, &owner));
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("1"));
    EXPECT_TRUE(first.isNull());
    modals.Expect("CRQty", [&](QDialog& d) {
        EXPECT_NE(&d, static_cast<QDialog*>(first.data()));
        // No widget is named, so the keys arrive only if the newly opened keypad has the focus in
        // its entry box. The tilde stands for Enter.
        ui::SendKeys("3~");
    });
    EXPECT_TRUE(ShowCRQty(st, &owner));
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("3"));
}

// A carry-along kit on a real store: its components open the keypad for a quantity of 0 and the serial
// window for a serial-numbered product, opened as the sales window opens them for the kit.
class KitEntryWindows : public ::testing::Test {
protected:
    RegisterStore f;
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    FakeScreen screen;

    void SetUp() override {
        f.prepare(st);
        AllowDrawing(screen);
        // The screen is a fake, but these two questions open the real windows, so the kit's flow
        // runs through to what is typed in them. WillRepeatedly also permits no call at all.
        EXPECT_CALL(screen, AskQuantity()).WillRepeatedly([this] { ShowCRQty(st); });
        EXPECT_CALL(screen, AskSerial()).WillRepeatedly([this] { ShowSerial(st); });
        const std::string products(suite::fn::Products);
        // Adds a product with a standard sales quantity of 1, which a component falls back on when
        // its keypad is cancelled. The extra columns are appended to the common ones.
        auto product = [&](const std::string& code, std::vector<std::pair<std::string, db::Variant>> more) {
            std::vector<std::pair<std::string, db::Variant>> row = {
                {"Product Code", code}, {"Description One", code + " one"}, {"Standard Sales Qty", Money::fromWhole(1)}};
            row.insert(row.end(), more.begin(), more.end());
            f.AddRow(products, "product1", row);
        };
        // The "C" marks BENCH as a carry-along kit. Its price of 100 differs clearly from the
        // components' prices, so it would show up in a wrong total.
        product("BENCH", {{"Kitted/Carry Along", "C"}, {"Standard Price", KeypadM("100")}});
        product("NUT", {{"Standard Price", KeypadM("0.25")}});
        product("SAW", {{"Standard Price", KeypadM("40")}, {"Serial Number", true}});
        // NUT has a kit quantity of 0 and so asks the keypad; SAW has 1 and asks only for its
        // serial number. Slot 2 is left out, and the components must still land on consecutive
        // lines.
        f.AddRow(std::string(suite::fn::Kits), "Kits",
                 {{"Product Code", "BENCH"},
                  {"Product 1", "NUT"},
                  {"Qty 1", Money()},
                  {"Product 3", "SAW"},
                  {"Qty 3", Money::fromWhole(1)}});
        // The products must be open before getproduct looks up the kit, and the kits before a test
        // explodes it. A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
        // The carry-along line, as the entry box leaves it.
        st.TransHeader.LineCount = st.TransHeader.CurrentLine = 1;
        std::string code = "BENCH";
        getproduct(st, code, 0);
        st.SaleLine.ProductCode[1] = "BENCH";
        ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    }
    // Runs before the members are destroyed, so the state's database handles are cleared while the
    // store still exists.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }
};

TEST_F(KitEntryWindows, AComponentOfQuantityZeroAsksTheKeypadAndOneWithASerialNumberAsksItsNumber) {
    modals.Expect("CRQty", [](QDialog& d) {
        auto& w = static_cast<CRQty&>(d);
        EXPECT_EQ(w.Label1->text().toStdString(), "NUT");
        EXPECT_EQ(w.Label3->text().toStdString(), "Enter Quantity:");
        ui::TypeText(w.Text1, "12");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    modals.Expect("serial", [](QDialog& d) {
        auto& w = static_cast<serial&>(d);
        EXPECT_EQ(w.Label1->text().toStdString(), "SAW");
        EXPECT_EQ(w.windowTitle().toStdString(), "Serial Number Required");
        // The blanks around the number are typed on purpose: the line must hold "sn-77" without
        // them.
        ui::TypeText(w.Text1, " sn-77 ");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    std::string code = "BENCH";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    ASSERT_EQ(st.TransHeader.LineCount, 3);
    EXPECT_EQ(st.SaleLine.ProductCode[2], "NUT");
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("12"));
    EXPECT_EQ(st.SaleLine.Price[2], KeypadM("0.25"));
    EXPECT_EQ(st.SaleLine.ProductCode[3], "SAW");
    EXPECT_EQ(st.SaleLine.SerialNumber[3], "sn-77");
    EXPECT_EQ(st.SaleLine.SerialNumber[2], "");
    // The kit's own price of 100 is not part of this total.
    EXPECT_EQ(st.TransTotals.SaleTotal, KeypadM("43"));  // 12 x 0.25 + 40
}

TEST_F(KitEntryWindows, CancelledWindowsLeaveTheComponentsAsTheyCame) {
    modals.Expect("CRQty", [](QDialog& d) { ui::SendKey(static_cast<CRQty&>(d).Text1, ui::vbKeyEscape); });
    modals.Expect("serial", [](QDialog& d) { ui::SendKey(static_cast<serial&>(d).Text1, ui::vbKeyEscape); });
    std::string code = "BENCH";
    // Cancelling both windows does not undo the kit: the call still succeeds and both component
    // lines stay.
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    ASSERT_EQ(st.TransHeader.LineCount, 3);
    EXPECT_EQ(st.SaleLine.Quantity[2], KeypadM("1"));  // the component's standard quantity
    EXPECT_EQ(st.SaleLine.SerialNumber[3], "");
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
}

}  // namespace
