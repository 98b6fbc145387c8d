// The line adjustment window: its checks by tables of cases, then the window itself on a line, driven
// under the offscreen platform as a cashier drives it.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/runtime/money.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/core/lookup.h"
#include "register/core/names.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "register/core/totals.h"
#include "register/sales/productscrn.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/store_fixture.h"

namespace {

// The text must be one that Money::parse accepts, because its result is dereferenced without a
// check. Empty or malformed amounts therefore belong in the typed-text columns of the tables, not
// in the expected amounts.
Money ProductscrnM(const char* text) { return *Money::parse(text); }

const char* const kDiscountExceeds = "Discount can not exceed sale price.  Increase price or decrease discount!";
const char* const kNegativeQuantity =
    "System Options are set to disallow negative quantities--quantity was not changed.";
const char* const kNegativePrice =
    "Negative prices are not allowed.  To enter a negative amount into a transaction, first enter the quantity as "
    "negative, then adjust to the desired price.";

// ---- the checks ----

struct DiscountCase {
    const char* name;
    bool percent;      // the percent box, else the dollar box
    const char* text;  // as typed
    // The sale price before any discount. The discount worked out from the typed text is measured
    // against it.
    const char* price;
    const char* dollar;
    // A fraction of the price, not the figure in the percent box: 0.05 here goes with "5.0000" in
    // percentText.
    double percentValue;
    // The amount as the dollar box shows it, with no zero before the point: half a dollar is ".50"
    // and nothing is ".00".
    const char* dollarText;
    const char* percentText;
    // True where the typed discount is larger than the price, as with 12 on 10.00. A discount
    // equal to the price is accepted, and so is 100 %.
    bool exceeds;
};

// The dollar amount is rounded to cents first and the percent is then worked out again from it, so
// the two boxes agree. 10 % of 9.99 is 0.999, which becomes 1.00, and 1.00 / 9.99 gives
// 10.01001001001 %. 5 % of 0.10 is half a cent, which becomes 0.01, and that is 10 % of the price.
// Unusable input falls back to no discount in both boxes, and in this table just the dollar amount
// above its price raises the flag.
TEST(AdjustChecks, LineDiscounts) {
    const std::vector<DiscountCase> cases = {
        {"10 % of 9.99 rounds to a dollar and back", true, "10", "9.99", "1.00", 1.0 / 9.99, "1.00", "10.01001001001",
         false},
        {"half a cent rounds away from zero", true, "5", "0.10", "0.01", 0.1, ".01", "10.0000", false},
        {"150 % is no discount", true, "150", "10.00", "0", 0, ".00", "0.0000", false},
        {"a negative percent is no discount", true, "-5", "10.00", "0", 0, ".00", "0.0000", false},
        {"a percent on a price of 0", true, "10", "0", "0", 0, ".00", "0.0000", false},
        {"a percent text over 15 characters", true, "10.000000000000001", "10.00", "0", 0, ".00", "0.0000", false},
        {"100 % takes the whole price", true, "100", "4.00", "4.00", 1.0, "4.00", "100.0000", false},
        {"a dollar discount above the price", false, "12", "10.00", "0", 0, ".00", "0.0000", true},
        {"a dollar discount equal to the price", false, "10", "10.00", "10.00", 1.0, "10.00", "100.0000", false},
        {"a negative dollar discount is dropped quietly", false, "-1", "10.00", "0", 0, ".00", "0.0000", false},
        {"a dollar discount typed with $ and a comma", false, "$1,000", "2000", "1000", 0.5, "1000.00", "50.0000",
         false},
        {"a dollar discount gives its percent", false, ".50", "10.00", "0.50", 0.05, ".50", "5.0000", false},
    };
    for (const DiscountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text means different things in the two boxes, so the flag picks the function:
        // "10" is a tenth of the price in one and ten dollars in the other.
        const LineDiscount d = c.percent ? DiscountFromPercent(c.text, ProductscrnM(c.price)) : DiscountFromDollar(c.text, ProductscrnM(c.price));
        EXPECT_EQ(d.dollar, ProductscrnM(c.dollar));
        // The fraction comes from a floating-point division, so it is compared with the few units
        // of tolerance of EXPECT_DOUBLE_EQ. The money amounts are compared exactly.
        EXPECT_DOUBLE_EQ(d.percent, c.percentValue);
        EXPECT_EQ(d.dollarText, c.dollarText);
        EXPECT_EQ(d.percentText, c.percentText);
        EXPECT_EQ(d.exceedsPrice, c.exceeds);
    }
}

// A price is read from the leading number of the text and rounded to cents, so "7abc" is 7.00 and
// 12.345 is 12.35, while an empty box is 0. A quantity is rounded to the decimals of its format
// instead, so 2.5 becomes 3 under a format without decimals.
TEST(AdjustChecks, PricesAndQuantities) {
    struct PriceCase {
        const char* text;
        const char* price;
        const char* shown;
        bool negative;
    };
    for (const PriceCase& c : std::vector<PriceCase>{{"12.5", "12.50", "12.50", false},
                                                     {"$1,250", "1250", "1250.00", false},
                                                     {"", "0", ".00", false},
                                                     {"7abc", "7", "7.00", false},
                                                     {"12.345", "12.35", "12.35", false},
                                                     {"-5", "3.00", "3.00", true}}) {
        SCOPED_TRACE(c.text);
        // The second argument is the price held before the edit. It shows up in the result for
        // "-5" alone, where the negative entry is turned down and 3.00 is handed back with the
        // flag set.
        const AdjustedPrice p = AdjustPrice(c.text, ProductscrnM("3.00"));
        EXPECT_EQ(p.price, ProductscrnM(c.price));
        EXPECT_EQ(p.text, c.shown);
        EXPECT_EQ(p.negative, c.negative);
    }

    struct QuantityCase {
        const char* text;
        const char* format;
        const char* quantity;
        const char* shown;
    };
    // The space at the end of each format comes out in the text as well, so "1.23 " is expected
    // and not "1.23". A negative quantity passes here; whether the store permits it is decided
    // later, in StoreLineEdits.
    for (const QuantityCase& c : std::vector<QuantityCase>{{"1.234", "########0.00 ", "1.23", "1.23 "},
                                                           {"2.5", "########0 ", "3", "3 "},
                                                           {"-3", "########0.00 ", "-3", "-3.00 "},
                                                           {"", "########0.000 ", "0", "0.000 "}}) {
        SCOPED_TRACE(c.text);
        const AdjustedQuantity q = AdjustQuantity(c.text, c.format);
        EXPECT_EQ(q.quantity, ProductscrnM(c.quantity));
        EXPECT_EQ(q.text, c.shown);
    }

    // Out of the transaction limits: the range box, then 0.
    ui::test::PromptScript prompts;
    // ExpectBox has no text here, so the title and the icon identify the box. The quantity that
    // comes back must be zero and not the number cut down to some limit.
    prompts.ExpectBox().title("Illegal Numeric Expression").icon(ui::Icon::Critical);
    EXPECT_EQ(AdjustQuantity("10000000", "########0.00 ").quantity, Money());
}

// The two functions are inverses around one threshold. The window adds the discount back to show
// the whole price, and storing takes it off again. Both must skip the same small discounts, or a
// line would change price each time it was opened and closed with OK.
TEST(AdjustChecks, PriceNetOfTheDollarDiscount) {
    EXPECT_EQ(PriceBeforeDiscount(ProductscrnM("9.50"), ProductscrnM("0.50")), ProductscrnM("10.00"));
    EXPECT_EQ(PriceAfterDiscount(ProductscrnM("10.00"), ProductscrnM("0.50")), ProductscrnM("9.50"));
    // A discount of a cent or less stays on the line without coming off its price.
    EXPECT_EQ(PriceBeforeDiscount(ProductscrnM("10.00"), ProductscrnM("0.01")), ProductscrnM("10.00"));
    EXPECT_EQ(PriceAfterDiscount(ProductscrnM("10.00"), ProductscrnM("0.01")), ProductscrnM("10.00"));
    // Two cents is the smallest whole-cent discount that does come off: 10.00 - 0.02 = 9.98.
    EXPECT_EQ(PriceAfterDiscount(ProductscrnM("10.00"), ProductscrnM("0.02")), ProductscrnM("9.98"));
}

// Stores one set of edits twice, first with negative quantities forbidden and then with them
// allowed. The refusal must hold back the quantity alone, and the return value tells the caller
// about it.
TEST(AdjustChecks, StoringTheEdits) {
    RegisterState st;
    st.TransHeader.LineCount = 1;
    st.SaleLine.Quantity[1] = ProductscrnM("2");
    // Two flags are set at the start so that the store can be seen to change one and leave the
    // other. SerialNumber is not among the edits and has to survive.
    st.SaleLine.LineFlags[1] = LineFlag::SerialNumber | LineFlag::Layaway;
    st.SaleLine.TaxCode[1] = 1;
    LineEdits e;
    e.quantity = ProductscrnM("-1");
    // The edits carry the price before the discount. StoreLineEdits takes the discount off, so the
    // caller must not do so beforehand.
    e.price = ProductscrnM("10.00");
    e.dollarDiscount = ProductscrnM("0.01");
    e.percentDiscount = 0.001;
    e.priceLevel = PriceLevel::OverRide;
    e.taxCode = -1;
    // Thirty characters, of which the line keeps the first 25, so the stored text ends at Y. The
    // serial number below has 29 and is cut to the same length, and the sales unit is cut to two.
    e.descriptionOne = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    e.descriptionTwo = "short";
    e.serialNumber = "12345678901234567890123456789";
    e.salesUnit = "EACH";
    e.layaway = false;
    e.foodStamp = true;

    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    EXPECT_FALSE(StoreLineEdits(st, 1, e));
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("2"));  // refused; the rest is written
    EXPECT_EQ(st.SaleLine.TaxCode[1], 1);         // no list entry chosen: the code stays
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(st.SaleLine.DescriptionTwo[1], "short");
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "1234567890123456789012345");
    EXPECT_EQ(st.SaleLine.SalesUnit[1], "EA");
    // Layaway is cleared because the edit says false, FoodStamp is set because it says true, and
    // SerialNumber is carried over from the line.
    EXPECT_EQ(st.SaleLine.LineFlags[1], LineFlag::SerialNumber | LineFlag::FoodStamp);
    // The discount of one cent is recorded in its own field but does not lower the price, so 10.00
    // is stored unchanged.
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("10.00"));
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], ProductscrnM("0.01"));
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::OverRide);

    st.Settings.Cells[SysDefCell::NoNegativeQty] = 0;
    e.taxCode = 8;
    e.dollarDiscount = ProductscrnM("1.00");
    // The second store starts again from the 10.00 in the edits and not from the price already on
    // the line. Here 10.00 - 1.00 gives 9.00, and the quantity of -1 now goes through.
    EXPECT_TRUE(StoreLineEdits(st, 1, e));
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("-1"));
    EXPECT_EQ(st.SaleLine.TaxCode[1], 8);
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("9.00"));
}

// ---- the window ----

struct LineAdjust : ::testing::Test {
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    FakeScreen screen;

    LineAdjust() {
        // Two decimals and a closing space, which is why the quantity box is expected to read
        // "2.00 " in the tests below.
        st.Station.QuantityFormat = "########0.00 ";
        SetPriceLevelNames(st.Settings);
        st.StationSettings.TextColour = 0x800000;
        st.StationSettings.FocusColour = 0x00FFFF;
    }
    // Line 1, the current line: a product at a price net of its dollar discount.
    void Line(const char* price, const char* dollar = "0", const char* quantity = "1",
              int16_t level = PriceLevel::Standard, int16_t type = LineType::Product) {
        // Flags, serial number and percent discount are not written here, so a test that needs
        // them sets them after this call. The product code is overwritten each time, so a test
        // with a product of its own must set that afterwards too.
        st.TransHeader.LineCount = 1;
        st.TransHeader.CurrentLine = 1;
        st.SaleLine.ProductCode[1] = "1001";
        st.SaleLine.DescriptionOne[1] = "Garden hose";
        st.SaleLine.Price[1] = ProductscrnM(price);
        st.SaleLine.DollarDiscount[1] = ProductscrnM(dollar);
        st.SaleLine.Quantity[1] = ProductscrnM(quantity);
        st.SaleLine.PriceLevel[1] = level;
        st.SaleLine.TypeCode[1] = type;
        st.SaleLine.TaxCode[1] = TaxCode::Tax1;
    }
    // Opens the window and runs `drive` on it; true when it closed with OK.
    bool Open(std::function<void(productscrn&)> drive) {
        // The script has to be in place before the window is shown, because ShowProductscrn does
        // not return until the window closes. For the same reason `drive` must end by closing the
        // window with a key. The cast relies on the name "productscrn" matching the window that
        // opens.
        modals.Expect("productscrn", [drive](QDialog& d) { drive(static_cast<productscrn&>(d)); });
        return ShowProductscrn(st, nullptr);
    }
    static void Focus(QWidget* w) {
        // Leaving a box is what checks its text and updates the others. The events are run at once
        // so that a test can read the results on its next line.
        w->setFocus();
        ui::DoEvents();
    }
    // Protection on, the cashier at level 1, and these functions above it.
    void Refuse(std::initializer_list<int> functions) {
        // Sets the needed level to 5 for the functions listed and leaves those not listed as they
        // were. The 5 is the level that the "Access Denied" box names.
        st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
        st.Cashier.Level = 1;
        for (int f : functions) st.Settings.AuthLevels[static_cast<size_t>(f)] = 5;
    }
};

// The line holds 9.50, already net of 0.50, and the window shows 9.50 + 0.50 = 10.00. OK takes the
// 0.50 off again and arrives back at 9.50. If the box showed the net price, each visit would take
// the discount off once more.
TEST_F(LineAdjust, APriceNetOfItsDiscountShowsWholeAndRoundTrips) {
    Line("9.50", "0.50");
    EXPECT_TRUE(Open([](productscrn& w) {
        EXPECT_EQ(w.Text2->text(), "10.00");
        EXPECT_EQ(w.Text6->text(), ".50");
        // Opening the window does not work out a percent from the dollar discount. 0.50 on 10.00
        // would be 5 %, but the line has no percent stored, so the box shows none.
        EXPECT_EQ(w.Text5->text(), "0.0000");
        EXPECT_EQ(w.Label1->text(), "ITEM:  1001");
        EXPECT_EQ(w.ActiveBox, 2);  // the price box has the focus
        EXPECT_TRUE(w.Label13->isVisible());
        EXPECT_EQ(w.Label13->text(), "Discounted Price:  $9.50");
        // "~" is the Enter key and closes the window with OK; {ESC} is the way out without
        // storing.
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("9.50"));
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], ProductscrnM("0.50"));
    // The focus was in the price box, yet the price was not changed, so the line must not turn
    // into a price override.
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::Standard);
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

// Follows the rounding of the DiscountFromPercent table through the window and onto the line. The
// typed 10 % becomes 1.00, the percent box is rewritten from that amount, and the line gets 9.99 -
// 1.00 = 8.99.
TEST_F(LineAdjust, TenPercentOfNineNinetyNine) {
    Line("9.99");
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text5);
        EXPECT_EQ(w.Text5->text(), "");  // "0.0000" is emptied for typing
        ui::TypeText(w.Text5, "10");
        Focus(w.Text6);  // leaving the percent box
        EXPECT_EQ(w.Text6->text(), "1.00");
        EXPECT_EQ(w.Text5->text(), "10.01001001001");
        EXPECT_EQ(w.Label13->text(), "Discounted Price:  $8.99");
        // This label rounds the recomputed 10.01... % to one decimal, so the cashier sees the
        // figure that was typed although the percent box shows the longer one.
        EXPECT_EQ(w.Label14->text(), "Rounded Percent Discount: 10.0%");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("8.99"));
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], ProductscrnM("1.00"));
    // The line stores the exact fraction behind the rounded dollar, about 0.1001, and neither the
    // typed 10 nor 0.1.
    EXPECT_DOUBLE_EQ(st.SaleLine.PercentDiscount[1], 1.0 / 9.99);
}

TEST_F(LineAdjust, ADollarDiscountAboveThePriceIsRefused) {
    Line("10.00", "0", "1", PriceLevel::OverRide);
    // Boxes are scripted before the window opens, since they come up while Open is still running.
    prompts.ExpectBox(kDiscountExceeds).title("Discount Exceeds Price").icon(ui::Icon::Critical);
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text3);
        w.Text3->selectAll();
        ui::TypeText(w.Text3, "Red hose");
        Focus(w.Text6);
        ui::TypeText(w.Text6, "12");
        Focus(w.Text4);  // the message box comes and goes: the window is not opened anew
        EXPECT_EQ(w.activations(), 1);
        // A refused discount is reset to none and not cut down to the price, so the line later
        // stores a zero discount at the full 10.00.
        EXPECT_EQ(w.Text6->text(), ".00");
        EXPECT_EQ(w.Text3->text(), "Red hose");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], Money());
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("10.00"));
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "Red hose");
}

TEST_F(LineAdjust, ACentOfDiscountIsKeptButNotTakenOff) {
    Line("10.00", "0", "1", PriceLevel::OverRide);
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text6);
        // One cent is the largest discount that does not come off the price, so the discount and
        // the price can be seen to be stored independently.
        ui::TypeText(w.Text6, "0.01");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], ProductscrnM("0.01"));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("10.00"));
    // And it reads back the same way: the price box shows the line's price.
    EXPECT_FALSE(Open([](productscrn& w) {
        EXPECT_EQ(w.Text2->text(), "10.00");
        EXPECT_EQ(w.Text6->text(), ".01");
        ui::SendKeys("{ESC}");
    }));
}

// The refusal comes from the store's setting and concerns the quantity alone. The description and
// the layaway flag typed in the same visit must still reach the line, and the window still counts
// as closed with OK.
TEST_F(LineAdjust, ARefusedNegativeQuantityKeepsTheOtherEdits) {
    Line("4.00", "0", "2", PriceLevel::OverRide);
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    prompts.ExpectBox(kNegativeQuantity).title("Negative Quantity").icon(ui::Icon::Information);
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text1);
        EXPECT_EQ(w.Text1->text(), "2.00 ");
        w.Text1->selectAll();
        ui::TypeText(w.Text1, "-3");
        Focus(w.Text3);
        w.Text3->selectAll();
        ui::TypeText(w.Text3, "Blue hose");
        ui::SendKeys("{F6}");  // on layaway
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("2"));
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "Blue hose");
    EXPECT_EQ(st.SaleLine.LineFlags[1] & LineFlag::Layaway, LineFlag::Layaway);
    // -1 stands for OK even though one edit was refused; Escape leaves 0 here.
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

// The window edits working values and writes to the line on OK. Price, level, quantity, discount
// and layaway are all changed before Escape, so a value written too early would show up in one of
// the comparisons below.
TEST_F(LineAdjust, CancelLeavesTheLineAsItWas) {
    Line("9.50", "0.50", "2");
    // A copy taken before the window opens, so that the fields are compared with what the line
    // really held.
    const SaleLineRecord before = st.SaleLine;
    EXPECT_FALSE(Open([](productscrn& w) {
        w.Text2->selectAll();
        ui::TypeText(w.Text2, "3");
        Focus(w.Text1);  // the price is left: a new price, level OverRide
        EXPECT_EQ(w.WorkPriceLevel, PriceLevel::OverRide);
        EXPECT_EQ(w.Label10->text(), "Price selected using OverRide option.");
        EXPECT_EQ(w.WorkDollarDiscount, Money());  // a typed price drops the discounts
        EXPECT_EQ(w.Text6->text(), ".00");
        ui::TypeText(w.Text1, "5");
        ui::SendKeys("{F6}{ESC}");
    }));
    EXPECT_EQ(st.SaleLine.Price[1], before.Price[1]);
    EXPECT_EQ(st.SaleLine.Quantity[1], before.Quantity[1]);
    EXPECT_EQ(st.SaleLine.DollarDiscount[1], before.DollarDiscount[1]);
    EXPECT_EQ(st.SaleLine.PriceLevel[1], before.PriceLevel[1]);
    EXPECT_EQ(st.SaleLine.LineFlags[1], before.LineFlags[1]);
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
}

TEST_F(LineAdjust, ANegativePriceKeepsThePriceBefore) {
    Line("6.00", "0", "1", PriceLevel::Standard);
    prompts.ExpectBox(kNegativePrice).title("Negative Price").icon(ui::Icon::Information);
    EXPECT_TRUE(Open([](productscrn& w) {
        w.Text2->selectAll();
        ui::TypeText(w.Text2, "-2");
        Focus(w.Text3);
        // The rejected entry is replaced by the price held before it, as AdjustPrice does with its
        // second argument.
        EXPECT_EQ(w.Text2->text(), "6.00");
        EXPECT_EQ(w.WorkPriceLevel, PriceLevel::Standard);  // the price box shows what it showed
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("6.00"));
}

// The right to change prices is refused here and the amount box still has to be open, because a
// payment line's amount is not treated as a product price. Compare the product line in the next
// test, where the same refusal closes the box.
TEST_F(LineAdjust, APaymentLineHasNoDiscountsAndItsAmountIsAlwaysOpen) {
    Line("25.00", "0", "1", PriceLevel::OverRide, LineType::Payment);
    Refuse({AuthFunction::ChangePrices, AuthFunction::ChangeDefaultTax, AuthFunction::ApplyDiscounts,
            AuthFunction::AcceptLayaways});
    EXPECT_TRUE(Open([](productscrn& w) {
        EXPECT_EQ(w.windowTitle(), "Payment");
        EXPECT_EQ(w.LabelPrice->text(), "Payment:");
        EXPECT_FALSE(w.Text5->isVisible());
        EXPECT_FALSE(w.Text6->isVisible());
        EXPECT_FALSE(w.SSCheck1->isVisible());
        EXPECT_FALSE(w.Label10->isVisible());
        EXPECT_TRUE(w.Text2->isEnabled());
        EXPECT_FALSE(w.Combo1->isEnabled());
        w.Text2->selectAll();
        ui::TypeText(w.Text2, "30");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("30.00"));
}

// Three rights are refused and the one for the tax code is left alone, so the tax list has to stay
// enabled while the price, discount and layaway controls are closed.
TEST_F(LineAdjust, RightsDisableTheirBoxesAndF6AsksForLayaway) {
    Line("5.00");
    st.SaleLine.LineFlags[1] = LineFlag::SerialNumber;
    st.SaleLine.SerialNumber[1] = "SN-1";
    Refuse({AuthFunction::ChangePrices, AuthFunction::ApplyDiscounts, AuthFunction::AcceptLayaways});
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
    EXPECT_FALSE(Open([](productscrn& w) {
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Selvo\u00ae Cash Register"));
        EXPECT_FALSE(w.Text2->isEnabled());
        EXPECT_FALSE(w.Text5->isEnabled());
        EXPECT_FALSE(w.Text6->isEnabled());
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        EXPECT_TRUE(w.Combo1->isEnabled());
        // The serial number box is shown because the line carries the SerialNumber flag set above.
        EXPECT_TRUE(w.Text8->isVisible());
        EXPECT_FALSE(w.SSCheck2->isVisible());  // food stamps are not in use
        EXPECT_EQ(w.ActiveBox, 1);               // the first box open to the cashier
        ui::SendKeys("{F6}");
        // F6 is a second way to the layaway box and must meet the same right as the box itself.
        // After the denial the check stays clear.
        EXPECT_EQ(w.SSCheck1->value(), 0);
        ui::SendKeys("{ESC}");
    }));
}

// A zero price is emptied on entry, so leaving the box reads an empty text, which counts as 0. The
// amount is the same as before but the visit still makes it an override, unlike the unchanged
// 10.00 in the first window test.
TEST_F(LineAdjust, APriceOfZeroVisitedCountsAsANewPrice) {
    Line("0");
    EXPECT_TRUE(Open([](productscrn& w) {
        EXPECT_EQ(w.Text2->text(), "");  // ".00" is emptied for typing
        Focus(w.Text3);
        EXPECT_EQ(w.Text2->text(), ".00");
        EXPECT_EQ(w.WorkPriceLevel, PriceLevel::OverRide);
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::OverRide);
}

// The line starts with FoodStamp and Kit. F9 clears the first and the click adds Layaway. Kit has
// no control in the window, so it must come through the store untouched.
TEST_F(LineAdjust, FoodStampsWhenTheStoreTakesThem) {
    Line("3.00", "0", "1", PriceLevel::OverRide);
    st.SaleLine.LineFlags[1] = LineFlag::FoodStamp | LineFlag::Kit;
    st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    EXPECT_TRUE(Open([](productscrn& w) {
        EXPECT_TRUE(w.SSCheck2->isVisible());
        EXPECT_EQ(w.SSCheck2->value(), 1);
        ui::SendKeys("{F9}");
        EXPECT_EQ(w.SSCheck2->value(), 0);
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);  // the focus is back in the box
        ui::Click(w.SSCheck1);
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.LineFlags[1], LineFlag::Layaway | LineFlag::Kit);
}

TEST_F(LineAdjust, TheTaxListShowsItsLegendAndSetsTheCode) {
    Line("5.00", "0", "1", PriceLevel::OverRide);
    EXPECT_TRUE(Open([](productscrn& w) {
        EXPECT_FALSE(w.SSPanel1->isVisible());
        Focus(w.Combo1);
        EXPECT_TRUE(w.SSPanel1->isVisible());
        // The position in the list is what becomes the line's tax code: entry 8, counted from 0,
        // is stored as Exempt.
        w.Combo1->setCurrentIndex(8);
        Focus(w.Text3);
        EXPECT_FALSE(w.SSPanel1->isVisible());
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.TaxCode[1], TaxCode::Exempt);
}

// The touch keys type into whichever box was last active, so the focus decides where a key goes
// and whether a letter is accepted.
TEST_F(LineAdjust, TouchKeysTypeIntoTheActiveBox) {
    Line("5.00", "0", "1", PriceLevel::OverRide);
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text3);
        w.command3_Click();  // Erase
        EXPECT_EQ(w.Text3->text(), "");
        for (int i : {7, 14, 0})  // H, O, A
            w.Letters1_Click(i);
        // At this point the box reads "HOA". The rub-out leaves "HO", the space key gives "HO "
        // and Z completes "HO Z".
        w.Letters1_Click(27);  // "<<"
        w.Letters1_Click(26);  // SPACE
        w.Letters1_Click(25);  // Z
        EXPECT_EQ(w.Text3->text(), "HO Z");
        w.Tnumber1_Click(13);  // next box: description 2
        EXPECT_EQ(w.ActiveBox, 4);
        Focus(w.Text1);
        ui::SendKeys("{F5}");  // Erase
        w.Tnumber1_Click(3);
        w.Letters1_Click(0);  // letters do not type into a number box
        EXPECT_EQ(w.Text1->text(), "3");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "HO Z");
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("3"));
}

// Without a line the command shows its message, returns the focus to the entry box and touches
// neither the keys nor the pole. With a line it greys the keys, opens the window, restores the
// keys and then shows the line's amount.
TEST_F(LineAdjust, TheF7CommandAsksForALineAndShowsTheLineOnThePole) {
    std::vector<std::pair<int, Money>> pole;
    std::vector<int> grey;
    using ::testing::_;
    EXPECT_CALL(screen, ShowOnPole(_, _)).WillRepeatedly([&](int mode, Money amount) {
        pole.emplace_back(mode, amount);
    });
    EXPECT_CALL(screen, greykeys(_)).WillRepeatedly([&](int g) { grey.push_back(g); });
    // Expected once for the whole test, so the two later calls, which do have a line, must not
    // make it.
    EXPECT_CALL(screen, FocusEntryBox());  // after the message
    prompts.ExpectBox("A Product must first be entered into the transaction!");
    AdjustHighlightedLine(st, screen);
    EXPECT_TRUE(pole.empty());
    EXPECT_TRUE(grey.empty());

    Line("2.50", "0", "3", PriceLevel::OverRide);
    modals.Expect("productscrn", [](QDialog&) { ui::SendKeys("{ESC}"); });
    AdjustHighlightedLine(st, screen);
    // 1 greys the keys before the window and 0 restores them after it. The restore has to happen
    // although the window was left with Escape.
    EXPECT_EQ(grey, (std::vector<int>{1, 0}));
    ASSERT_EQ(pole.size(), 1u);
    EXPECT_EQ(pole[0].first, 1);
    // Price times quantity, 2.50 x 3, and not the unit price. It is shown after a cancelled window
    // as well.
    EXPECT_EQ(pole[0].second, ProductscrnM("7.50"));

    // The pole shows the line's amount as the grid and the totals count it: 0.0033 x 1.5 is 0.00.
    Line("0.0033", "0", "1.5", PriceLevel::OverRide);
    modals.Expect("productscrn", [](QDialog&) { ui::SendKeys("{ESC}"); });
    AdjustHighlightedLine(st, screen);
    ASSERT_EQ(pole.size(), 2u);
    // 0.0033 x 1.5 is 0.00495, less than half a cent. Rounding to four decimals first would give
    // 0.0050 and then a whole cent, so the product has to be rounded to cents in one step.
    EXPECT_EQ(pole[1].second, Money());
}

// A quantity change re-prices the line through the price decision: here a quantity break.
struct LineAdjustStore : LineAdjust {
    RegisterStore f;
    LineAdjustStore() {
        f.prepare(st);
        // The standard price and the quantity prices of one product lie in two tables joined by
        // the product code. HOSE costs 10.00 each, and 8.00 each once the quantity reaches the
        // break of 5.
        f.AddRow(std::string(suite::fn::Products), "product1",
                 {{"Product Code", std::string("HOSE")},
                  {"Standard Price", ProductscrnM("10.00")},
                  {"Standard Sales Qty", Money::fromWhole(1)}});
        f.AddRow(std::string(suite::fn::Products), "product2",
                 {{"Product Code", std::string("HOSE")}, {"Qty A", ProductscrnM("5")}, {"Qty A Price", ProductscrnM("8.00")}});
        EXPECT_TRUE(OpenDb(st, DbNumber::Products));
    }
    // `st` belongs to the base class and outlives `f`. The database handles that it holds are let
    // go here, while the store they were opened on still exists.
    ~LineAdjustStore() override { st.DbHandles = DbHandlesRecord{}; }
};

// Six pieces pass the break of 5, so the price drops from 10.00 to 8.00 and the total becomes 6 x
// 8.00 = 48.00. The second half checks that a dollar discount holds this pricing back until the
// discount is removed.
TEST_F(LineAdjustStore, AQuantityChangeRepricesTheLineAndTheTotalsFollow) {
    Line("10.00", "0", "1", PriceLevel::Standard);
    // Set after Line(), which has just written its own product code.
    st.SaleLine.ProductCode[1] = "HOSE";
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, ProductscrnM("10.00"));
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text1);
        w.Text1->selectAll();
        ui::TypeText(w.Text1, "6");
        Focus(w.Text3);  // leaving the quantity box prices the line
        EXPECT_EQ(w.Text2->text(), "8.00");
        EXPECT_EQ(w.WorkPriceLevel, PriceLevel::QuantityA);
        EXPECT_EQ(w.Label10->text(), "Price selected using Quantity A option.");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("6"));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("8.00"));
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::QuantityA);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, ProductscrnM("48.00"));

    // With a dollar discount on the line the price stays; the preview never touches the line itself.
    Line("9.00", "1.00", "1", PriceLevel::Standard);
    st.SaleLine.ProductCode[1] = "HOSE";
    EXPECT_FALSE(Open([this](productscrn& w) {
        Focus(w.Text1);
        w.Text1->selectAll();
        ui::TypeText(w.Text1, "6");
        Focus(w.Text3);
        // 9.00 net plus the 1.00 discount. The quantity is already 6, so without the discount this
        // box would read 8.00.
        EXPECT_EQ(w.Text2->text(), "10.00");
        // Without the discount the price decision runs, on the working values only.
        Focus(w.Text6);
        w.Text6->selectAll();
        ui::TypeText(w.Text6, "0");
        // Leaving the dollar box with nothing in it runs the price decision again, now with the
        // quantity of 6 typed earlier.
        Focus(w.Text3);
        EXPECT_EQ(w.Text2->text(), "8.00");
        EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("9.00"));
        EXPECT_EQ(st.SaleLine.DollarDiscount[1], ProductscrnM("1.00"));
        EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("1"));
        ui::SendKeys("{ESC}");
    }));
}

// Enter is pressed while the focus is still in the quantity box. The line keeps its quantity of 6,
// so it must also keep the price and level that belong to 6, not ones worked out for the -6 that
// was refused.
TEST_F(LineAdjustStore, ARefusedQuantityKeepsThePriceOfTheQuantityKept) {
    Line("8.00", "0", "6", PriceLevel::QuantityA);
    st.SaleLine.ProductCode[1] = "HOSE";
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    prompts.ExpectBox(kNegativeQuantity);
    EXPECT_TRUE(Open([](productscrn& w) {
        Focus(w.Text1);
        w.Text1->selectAll();
        ui::TypeText(w.Text1, "-6");
        ui::SendKeys("~");
    }));
    EXPECT_EQ(st.SaleLine.Quantity[1], ProductscrnM("6"));
    EXPECT_EQ(st.SaleLine.Price[1], ProductscrnM("8.00"));
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::QuantityA);
}

}  // namespace
