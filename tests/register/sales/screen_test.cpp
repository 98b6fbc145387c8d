/*
 * Checks the sales window against the sample store: how it draws lines, adds them up, lays itself
 * out, colours its keys and passes on button presses. The Screen fixture fills the station
 * settings, makes the window, then runs sizeadjust and placeframes, so a test starts with a
 * finished layout. Tests and window share the one state `st`: a test writes sale lines or settings
 * there, calls the window method that reads them, and looks at the controls or at what the method
 * wrote back. A changed value shows on the controls after such a call, so the order of setting and
 * calling matters. Expected boxes and dialogs are registered before the action that raises them.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "platform/db/dao.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/names.h"
#include "register/core/opendb.h"
#include "register/core/totals.h"
#include "register/sales/recall.h"
#include "register/sales/saleslayout.h"
#include "tests/register/sales/fixture.h"

namespace {

// A fresh state makes the touch form. The pointer MakeSalesLayout returns lives until the end of
// the statement, long enough for the cast to look at the form's real type.
TEST(SalesLayoutOfABuild, EachBuildHasItsOwnForm) {
    RegisterState st;
    EXPECT_NE(dynamic_cast<TouchSalesLayout*>(MakeSalesLayout(st).get()), nullptr);
    SetRegisterBuild(st, RegisterBuild::Keyboard);
    // Never the touch form in the keyboard build's place.
    EXPECT_NE(dynamic_cast<KeyboardSalesLayout*>(MakeSalesLayout(st).get()), nullptr);
    // The touch window has none of the keyboard form's procedures.
    RegisterState touch;
    // A state of its own, since `st` has been switched to the keyboard build by now.
    CR cr(touch, RegisterEnvironment{});
    EXPECT_THROW(cr.toolbaradjust(), std::logic_error);
}

// The sales window laid out on the sample store, without the start-up around it.
struct Screen : SalesStore {
    // Made in the constructor body, after the station values it needs are set. As a member of the
    // derived fixture it is destroyed before the state in the base that it refers to.
    std::unique_ptr<WatchedCR> cr;
    Screen() {
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        st.Station.ScreenHeight = 768;
        // The blank at the end of the format is part of the shown text, which is why cells are
        // compared with "1.23 " below.
        st.Station.QuantityFormat = "########0.00 ";
        st.Station.MoneyFormat = "$########0.00";
        SetPriceLevelNames(st.Settings);
        cr = std::make_unique<WatchedCR>(st, env());
        // Amounts end in two blanks, as in ".62  ", where quantities and prices end in one.
        cr->ExtendedFormat = "#########.00  ";
        OpenDb(st, DbNumber::PKeys);
        cr->sizeadjust();
        cr->placeframes();
    }
    // Writes line i straight into the state without drawing it or making it current. LineCount
    // becomes i, so lines must be added in rising order.
    void addLine(int i, const std::string& code, double qty, double price, const std::string& serial = "") {
        st.SaleLine.ProductCode[i] = code;
        st.SaleLine.DescriptionOne[i] = "Item " + code;
        st.SaleLine.Quantity[i] = Money::fromDouble(qty);
        st.SaleLine.Price[i] = Money::fromDouble(price);
        st.SaleLine.SerialNumber[i] = serial;
        st.TransHeader.LineCount = static_cast<int16_t>(i);
    }
    // Row 0 holds the headings, so sale line n is in row n. Column 0 has the line number, 1 the
    // code, 3 the quantity, 4 the price and 5 the amount.
    std::string cell(int row, int col) const { return cr->Grid1->textMatrix(row, col); }
};

TEST_F(Screen, ALineIsDrawnWithTheQuantityItIsSoldAt) {
    addLine(1, "1001", 1.234, 0.5);
    st.TransHeader.CurrentLine = 1;
    cr->showit();
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(cell(1, 1), "1001");
    EXPECT_EQ(cell(1, 3), "1.23 ");
    EXPECT_EQ(cell(1, 4), ".50 ");
    EXPECT_EQ(cell(1, 5), ".62  ");  // 0.5 x 1.23 = 0.615, shown with two decimals
    // Drawing also writes back: the 1.234 entered is now stored as 1.23, so the line is sold at
    // the quantity the cashier sees.
    EXPECT_EQ(st.SaleLine.Quantity[1], Money::fromDouble(1.23));
    EXPECT_TRUE(cr->Grid1->isHighlighted(1, 5));
    EXPECT_EQ(cr->Grid1->rowHeight(1), cr->GridRowHeight);

    // With a format without decimals the same rule turns 2.4 into 2, both in the grid and in the
    // stored line.
    st.Station.QuantityFormat = "########0 ";
    addLine(2, "1002", 2.4, 0);
    st.TransHeader.CurrentLine = 2;
    cr->showit();
    EXPECT_EQ(cell(2, 3), "2 ");
    EXPECT_EQ(cell(2, 4), ".00 ");
    EXPECT_EQ(st.SaleLine.Quantity[2], Money::fromWhole(2));
}

TEST_F(Screen, TheGridShowsTheAmountsTheSubtotalAddsUp) {
    // Each amount is the exact product rounded once to the cent, in the grid as in the totals.
    struct Row {
        double quantity, price;
        const char* shown;
    };
    const Row rows[] = {
        {1.5, 0.0033, ".00  "},  // 0.00495: not .01
        {3, 0.3333, "1.00  "},   // 0.9999
        {1, 1.2345, "1.23  "},
        {1, 0.005, ".01  "},     // half a cent, away from zero
        {-1.5, 0.0033, ".00  "},
    };
    int count = 0;
    for (const Row& r : rows) {
        ++count;
        addLine(count, std::to_string(1000 + count), r.quantity, r.price);
    }
    // showit draws the current line, so CurrentLine has to be moved along to get every row drawn.
    for (int line = 1; line <= count; ++line) {
        st.TransHeader.CurrentLine = static_cast<int16_t>(line);
        cr->showit();
        EXPECT_EQ(cell(line, 5), rows[line - 1].shown) << "line " << line;
    }
    ASSERT_EQ(ComputeTotals(st, *cr, TotalsMode::Display), 0);
    // The shown amounts add up to this: .00 + 1.00 + 1.23 + .01 + .00 = 2.24.
    EXPECT_EQ(cr->Label2->text(), "$2.24");
}

TEST_F(Screen, DeletingALineClosesUpTheRowsAndEmptiesTheVacatedSlot) {
    for (int i = 1; i <= 5; ++i) addLine(i, std::to_string(1000 + i), 1, i, "SN" + std::to_string(i));
    // addLine does not set the sales unit, so it is given here to prove that the vacated slot
    // loses it as well.
    st.SaleLine.SalesUnit[5] = "BX";
    st.TransHeader.CurrentLine = 3;
    cr->redisplaylines();
    EXPECT_EQ(st.TransHeader.LineCount, 4);
    EXPECT_EQ(st.TransHeader.CurrentLine, 2);
    EXPECT_EQ(st.SaleLine.ProductCode[3], "1004");
    EXPECT_EQ(st.SaleLine.ProductCode[4], "1005");
    EXPECT_EQ(cell(3, 1), "1004");
    EXPECT_EQ(cell(4, 0), "4");
    // Nothing of the old last line stays where the next line goes.
    EXPECT_EQ(st.SaleLine.ProductCode[5], "");
    EXPECT_EQ(st.SaleLine.SerialNumber[5], "");
    EXPECT_EQ(st.SaleLine.SalesUnit[5], "");
    EXPECT_EQ(st.SaleLine.Quantity[5], Money());

    st.TransHeader.CurrentLine = 1;
    cr->redisplaylines();
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    EXPECT_EQ(st.SaleLine.ProductCode[1], "1002");
}

TEST_F(Screen, MovingALineSwapsEveryMember) {
    addLine(1, "1001", 1, 1, "A");
    addLine(2, "1002", 2, 2, "B");
    st.TransHeader.CurrentLine = 1;
    // Exchanges the current line with the one below it, in the state and in the grid: serial "A"
    // ends up in slot 2.
    cr->moveline(0);
    EXPECT_EQ(st.SaleLine.ProductCode[1], "1002");
    EXPECT_EQ(st.SaleLine.SerialNumber[2], "A");
    EXPECT_EQ(cell(2, 1), "1001");
}

TEST_F(Screen, TouchingTheGrid) {
    addLine(1, "1001", 1, 1);
    addLine(2, "1002", 1, 1);
    st.TransHeader.CurrentLine = 1;
    // The header row changes nothing.
    cr->Grid1->setRow(0);
    cr->Grid1_Click();
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    // An empty row below the lines makes the last line current.
    cr->Grid1->setRow(6);
    cr->Grid1_Click();
    EXPECT_EQ(st.TransHeader.CurrentLine, 2);
    EXPECT_TRUE(cr->Grid1->isHighlighted(2, 0));
    // With no lines the highlight goes off.
    st.TransHeader.LineCount = 0;
    cr->Grid1->setRow(4);
    cr->Grid1_Click();
    // With no lines there is no last line to fall back on, and the touched row number is taken as
    // it is.
    EXPECT_EQ(st.TransHeader.CurrentLine, 4);
    EXPECT_FALSE(cr->Grid1->highlight());
}

TEST_F(Screen, TheLineBox) {
    st.TransHeader.Layaway = -1;
    cr->updateproductbox();
    EXPECT_EQ(cr->Label19->text(), "Transaction");
    EXPECT_EQ(cr->Label15->text(), "");
    st.TransHeader.Layaway = 0;
    addLine(1, "1001", 1, 1);
    st.TransHeader.CurrentLine = 1;
    // The transaction's own layaway mark is 0 by now, so the "Item" expected below comes from this
    // line's flag.
    st.SaleLine.LineFlags[1] = LineFlag::Layaway | LineFlag::FoodStamp;
    st.SaleLine.PercentDiscount[1] = 0.15;
    st.SaleLine.PriceLevel[1] = PriceLevel::SalePrice;
    st.SaleLine.TaxCode[1] = 7;
    st.SaleLine.SalesUnit[1] = "EA";
    st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    cr->updateproductbox();
    EXPECT_EQ(cr->Label19->text(), "Item");
    EXPECT_EQ(cr->Label20->text(), "None");  // no dollar discount: the percentage is not shown
    EXPECT_EQ(cr->Label15->text(), "Sale Price");
    EXPECT_EQ(cr->Label17->text(), "7");
    EXPECT_EQ(cr->Label18->text(), "EA");
    EXPECT_EQ(cr->Label26->text(), "FS");
    // The percentage is a fraction, 0.15 for "15.0%", and it is shown once the line has a dollar
    // discount, here ten cents.
    st.SaleLine.DollarDiscount[1] = Money::fromCents(10);
    cr->updateproductbox();
    EXPECT_EQ(cr->Label20->text(), "15.0%");
}

// The two set numbers are codes, not bit masks. In the cases below 4 names tax 3 and 5 names taxes
// 1 and 2, while 1 with taxes 1 and 3 switched on shows as 13.
struct TaxCase {
    int nontaxable, exempt;
    bool manual1;
    bool taxes[3];
    int autoTax;
    const char* shown;
};
class TaxStatus : public Screen, public ::testing::WithParamInterface<TaxCase> {};

TEST_P(TaxStatus, ShowsTheSetsInUse) {
    const TaxCase c = GetParam();
    // All three rates are the same and above zero, so the cases differ by the On switches and not
    // by the rates.
    st.TaxTable.Rate1 = st.TaxTable.Rate2 = st.TaxTable.Rate3 = 5;
    st.TaxTable.On1 = c.taxes[0];
    st.TaxTable.On2 = c.taxes[1];
    st.TaxTable.On3 = c.taxes[2];
    st.TransHeader.NontaxableSet = static_cast<int16_t>(c.nontaxable);
    st.TransHeader.ExemptSet = static_cast<int16_t>(c.exempt);
    if (c.manual1) st.TransHeader.ManualTax1 = Money::fromCents(50);
    st.CurrentCustomer.AutoTaxCode = static_cast<int16_t>(c.autoTax);
    cr->updatetransbox();
    EXPECT_EQ(cr->Label23->text().toStdString(), c.shown);
}
// The parts for nontaxable, exempt and manual taxes are each followed by two blanks when another
// may come, so "NT13  " keeps them at its end. In the last case set 4 names tax 3, which is off,
// and the text falls back to "Default".
INSTANTIATE_TEST_SUITE_P(Cases, TaxStatus,
                         ::testing::Values(TaxCase{0, 0, false, {true, false, false}, 0, "Default"},
                                           TaxCase{0, 0, false, {true, false, false}, 1, "Customer"},
                                           TaxCase{1, 0, false, {true, false, true}, 0, "NT13  "},
                                           TaxCase{5, 4, true, {true, true, true}, 0, "NT12  TE3  MT1"},
                                           TaxCase{4, 0, false, {true, false, false}, 0, "Default"}));

TEST_F(Screen, TheTransactionBox) {
    st.Numbering.NumberText = "004012";
    st.TransHeader.Recalled = 1;
    // Whole percent here, 10 for "10.00%", unlike the fraction kept for a single line's discount.
    st.TransHeader.TransPercentDiscount = 10;
    st.TransHeader.SalesReturn = -1;
    st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = 1;
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.CustomerCode = "C100";
    cr->updatetransbox();
    EXPECT_EQ(cr->Label16->text(), "Open Transaction #:");
    EXPECT_EQ(cr->Label1->text(), "004012");
    EXPECT_EQ(cr->Label22->text(), "10.00%");
    EXPECT_EQ(cr->Label25->text(), "Sales Return Transaction");
    EXPECT_TRUE(cr->mnuoptionarray[7]->isEnabled());
    EXPECT_TRUE(cr->mnuoptionarray[6]->isChecked());
    EXPECT_EQ(cr->Label21->text(), "C100");
    EXPECT_TRUE(cr->menuviewarray[10]->isEnabled());
    // The 10 percent is still set, so this also shows that the dollar discount is the one
    // displayed when both are there.
    st.TransHeader.TransDollarDiscount = Money::fromWhole(5);
    st.TransHeader.SalesReturn = 0;
    st.CurrentCustomer.Identified = 0;
    cr->updatetransbox();
    EXPECT_EQ(cr->Label22->text(), "$5.00");
    EXPECT_FALSE(cr->mnuoptionarray[7]->isEnabled());
    EXPECT_FALSE(cr->menuviewarray[10]->isEnabled());
    EXPECT_EQ(cr->windowTitle().toStdString(), "Selvo\u00ae POS Cash Register    (13 Dec 2026)");
}

TEST_F(Screen, TheLayoutFollowsTheDisplayMode) {
    EXPECT_EQ(st.Station.GridRows, 15);
    EXPECT_EQ(cr->GridRowHeight, 264);
    EXPECT_EQ(cr->Grid1->rows(), 15);
    // Widths in twips, 15 to the pixel; together they make 10600.
    const int widths[6] = {742, 2014, 3710, 1378, 1378, 1378};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(cr->Grid1->colWidth(c), widths[c]) << c;
    EXPECT_EQ(cr->Grid1->textMatrix(0, 2), "Product Description");
    EXPECT_EQ(ui::Top(*cr->SSFrame1), 5460);
    EXPECT_NEAR(ui::Left(*cr->SSFrame3), 7612, 15);  // twips, to the nearest pixel
    EXPECT_NEAR(ui::Height(*cr), 8600, 15);

    // The product-key layout shows eight grid rows of 221 twips instead of fifteen of 264, and
    // Frame5 takes the place of Frame3.
    st.TouchSettings.DisplayMode = 2;
    cr->sizeadjust();
    EXPECT_EQ(st.Station.GridShown, 8);
    EXPECT_EQ(cr->GridRowHeight, 221);
    EXPECT_EQ(ui::Top(*cr->SSFrame2), 3660);
    // isVisibleTo tells whether the frame would show if the window did; the window itself is never
    // shown in this test.
    EXPECT_TRUE(cr->Frame5->isVisibleTo(cr.get()));
    EXPECT_FALSE(cr->Frame3->isVisibleTo(cr.get()));
    EXPECT_TRUE(cr->Tnumber1[8]->isVisibleTo(cr.get()));
    EXPECT_FALSE(cr->Tnumber1[2]->isVisibleTo(cr.get()));
    EXPECT_EQ(cr->PKeyCodes[24], "1001");  // page 0 loaded with the layout
}

TEST_F(Screen, OnAnEightHundredBySixHundredScreenTheWindowIsTallerAndCentredAcross) {
    // The simulated screen and the station's recorded height are separate values, so both are
    // changed before the layout runs again.
    screens->change(Pixels(800, 600));
    st.Station.ScreenHeight = 600;
    cr->sizeadjust();
    // Taller than the 8600 of the larger screen, yet still within the 600 pixels, which are 9000
    // twips.
    EXPECT_NEAR(ui::Height(*cr), 8980, 15);
    EXPECT_EQ(ui::Top(*cr), 0);
    EXPECT_EQ(ui::Left(*cr), 0);
}

TEST_F(Screen, KeysGreyWhileADialogIsUpAndTakeTheirColoursBack) {
    cr->setcolors(0);
    EXPECT_EQ(cr->Letters1[0]->backColor(), 0xFF8080);
    EXPECT_EQ(cr->Letters1[26]->backColor(), 0xFF00FF);
    cr->greykeys(1);
    EXPECT_EQ(cr->Letters1[0]->backColor(), ui::vbButtonFace);
    EXPECT_EQ(cr->Tnumber1[5]->backColor(), ui::vbButtonFace);
    cr->greykeys(0);
    EXPECT_EQ(cr->Letters1[0]->backColor(), 0xFF8080);
    EXPECT_EQ(cr->Tnumber1[5]->backColor(), 0xFF00FF);
    // Mode and page are changed in the state alone, without a new layout; greykeys picks the
    // product keys and the colour of page 3 from there.
    st.TouchSettings.DisplayMode = 2;
    st.TouchSettings.KeyPage = 3;
    cr->greykeys(1);
    EXPECT_EQ(cr->PButton[0]->backColor(), ui::vbButtonFace);
    cr->greykeys(0);
    EXPECT_EQ(cr->PButton[0]->backColor(), 0x8080FF);
}

TEST_F(Screen, TheKeysButtonCyclesThroughTheTouchKeypads) {
    cr->vaBtn10_Click();
    EXPECT_EQ(st.TouchSettings.DisplayMode, 1);
    EXPECT_EQ(ui::Top(*cr->Frame3), 5070);
    cr->vaBtn10_Click();
    EXPECT_EQ(st.TouchSettings.DisplayMode, 2);
    EXPECT_TRUE(cr->Frame5->isVisibleTo(cr.get()));
    // A page other than 0 is set so that the next press can be seen to reset it on leaving the
    // product keys.
    st.TouchSettings.KeyPage = 3;
    cr->vaBtn10_Click();
    EXPECT_EQ(st.TouchSettings.DisplayMode, 0);
    EXPECT_EQ(st.TouchSettings.KeyPage, 0);
    EXPECT_EQ(st.Station.GridRows, 15);
    // Without the product keys in the cycle.
    st.TouchSettings.DisplayCycle = 1;
    // Two presses now go 0, 1, 0; with the full cycle they would end at 2.
    cr->vaBtn10_Click();
    cr->vaBtn10_Click();
    EXPECT_EQ(st.TouchSettings.DisplayMode, 0);
}

TEST_F(Screen, F12InTheEntryBoxCyclesToo) {
    cr->show();
    // Keys sent go to the widget with the focus, so the window must be active and the entry box
    // focused first; the test stops here if it cannot be activated.
    ASSERT_TRUE(ui::ShowActive(*cr));
    cr->Text1->setFocus();
    ui::SendKeys("{F12}");
    EXPECT_EQ(st.TouchSettings.DisplayMode, 1);
    cr->hide();
}

// A display change fits the active window into the new work area.
TEST_F(Screen, ADisplayChangeFitsTheActiveWindowIntoTheWorkArea) {
    cr->show();
    ASSERT_TRUE(ui::ShowActive(*cr));
    // The work area starts 20 pixels down and is 460 high. At 15 twips a pixel the window must
    // begin at 300 and be at most 9600 wide and 6900 high.
    screens->change({{QRect(0, 0, 640, 480), QRect(0, 20, 640, 460), "small"}});
    EXPECT_LE(ui::Width(*cr), 640 * 15);
    EXPECT_LE(ui::Height(*cr), 460 * 15);
    EXPECT_EQ(ui::Top(*cr), 20 * 15);
    cr->hide();
}

TEST_F(Screen, MoreThanEightLinesKeepTheGridAsItIs) {
    // One more than the eight lines the message allows. The count alone is enough; no lines need
    // to be filled in.
    st.TransHeader.LineCount = 9;
    prompts.ExpectBox("You must complete or abort this transaction before the display can be changed. (Maximum 8 items.)")
        .icon(ui::Icon::Critical);
    cr->vaBtn10_Click();
    EXPECT_EQ(st.TouchSettings.DisplayMode, 0);
    // Set directly, because with nine lines the button refuses to leave mode 0. From 1 to 2 it
    // changes without a box.
    st.TouchSettings.DisplayMode = 1;
    cr->vaBtn10_Click();  // letters to product keys in place
    EXPECT_EQ(st.TouchSettings.DisplayMode, 2);
    EXPECT_EQ(cr->PKeyCodes[24], "1001");
}

TEST_F(Screen, APanelButtonRunsItsMenuItemAndHidesThePanel) {
    cr->vaBtn2_Click();  // "Menu": the touch menu panel
    // isHidden looks at the panel's own state; isVisible would be false here in any case, as the
    // window has not been shown.
    ASSERT_FALSE(cr->Frame2->isHidden());
    modals.Expect("PaidOut", [](QDialog& d) { d.reject(); });
    cr->vaBtn12_Click(6);
    EXPECT_TRUE(cr->Frame2->isHidden());
    int command = 0;
    cr->onCommandKey = [&](int key) { command = key; };
    cr->vaBtn_Click(8);
    // Button 8 stands for F8, whose key code is 119.
    EXPECT_EQ(command, 119);
}

// Every command button runs its key through the window's command keys; the buttons have no list of
// their own.
TEST_F(Screen, TheCommandButtonsRunTheirKeys) {
    std::vector<int> keys;
    int enters = 0;
    cr->onCommandKey = [&](int key) { keys.push_back(key); };
    cr->onEnter = [&] { ++enters; };
    // Button b sends key code 111 + b, so buttons 2 to 9 give 113 to 120, F2 to F9.
    for (int b = 2; b <= 9; ++b) cr->vaBtn_Click(b);
    EXPECT_EQ(keys, (std::vector<int>{113, 114, 115, 116, 117, 118, 119, 120}));
    cr->Text1->setText("1001");
    // Button 11 works as Enter: it runs onEnter once, adds no command key and leaves the entry box
    // empty.
    cr->vaBtn_Click(11);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(cr->Text1->text(), "");
    cr->vaBtn_Click(0);
    cr->vaBtn_Click(12);
    // Still the eight keys from the loop: buttons 0 and 12 send none.
    EXPECT_EQ(keys.size(), 8u);
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
