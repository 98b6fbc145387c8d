// The food-stamp tender and the food-stamp return: the split of a sale and the change by tables, without
// the windows, then each window driven as a cashier would under the offscreen platform. The sales screen
// is a strict fake: the food-stamp totals run quietly and never draw on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/money.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/core/totals.h"
#include "register/payments/foodstamp.h"
#include "register/payments/foodstampfigures.h"
#include "register/payments/foodstampwindows.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/fixture.h"

namespace {

// The text must be a valid amount, because the parsed result is dereferenced without a check.
Money FoodstampM(const char* text) { return *Money::parse(text); }

// A sale under a 7 percent tax 1 (rounded half up), shown with dollar signs.
struct FoodStampSale : ::testing::Test {
    RegisterState st;
    FakeScreen screen;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;

    FoodStampSale() {
        // A dollar sign and no thousands separator, which is why the labels below read "$10.37"
        // and "$1234.50".
        st.Station.MoneyFormat = "$########0.00";
        st.TaxTable.Rate1 = 7.0f;
        st.TaxTable.Rounding1 = TaxRounding::HalfUp;
        st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    }
    // Adds a line of quantity 1, so the price is also the line's amount. The count is raised
    // first, so lines are numbered from 1 and Price[3] is the third one added. Totals are not
    // refreshed here.
    void Line(const char* price, bool foodStamp, int16_t taxCode = TaxCode::Nontaxable) {
        const auto i = static_cast<size_t>(++st.TransHeader.LineCount);
        st.SaleLine.ProductCode[i] = "P" + std::to_string(i);
        st.SaleLine.Price[i] = FoodstampM(price);
        st.SaleLine.Quantity[i] = Money::fromWhole(1);
        st.SaleLine.TaxCode[i] = taxCode;
        st.SaleLine.LineFlags[i] = foodStamp ? LineFlag::FoodStamp : 0;
    }
    // Food-stamp lines of 10.37 without tax and other lines of 5.00 with 0.35 tax.
    void MixedSale() {
        // 6.00 and 4.37 make the 10.37 that qualifies. The other 5.00 bears 7 percent, 0.35, so
        // 5.35 is left to pay by other means.
        Line("6.00", true);
        Line("4.37", true);
        Line("5.00", false, TaxCode::Tax1);
        ComputeTotals(st, screen, TotalsMode::Quiet);
    }
    // Decides what the window proposes for 10.37: 11.00 when off, 10.37 when on.
    void Exact(bool on) { st.Settings.Cells[SysDefCell::FoodStampsExact] = on ? 1 : 0; }
};

TEST(FoodStampFigures, TheTaxOfFewerStampsIsProratedInMoneyThenRounded) {
    struct Case {
        const char *tax, *taxable, *received, *prorated;
    };
    // The share is tax times received divided by taxable, brought to the cent at the end. In the
    // last row 0.01 x 9.99 / 10.00 is 0.00999 and still gives 0.01, while stamps of 0 carry no tax
    // at all.
    for (const Case& c : std::vector<Case>{{"0.73", "10.37", "8.00", "0.56"},   // 0.5632
                                           {"0.35", "5.00", "2.50", "0.18"},    // 0.175, half away from zero
                                           {"1.00", "3.00", "1.00", "0.33"},    // 0.3333
                                           {"0.73", "10.37", "0", "0.00"},
                                           {"0.01", "10.00", "9.99", "0.01"}}) {
        SCOPED_TRACE(std::string(c.tax) + " x " + c.received + " / " + c.taxable);
        EXPECT_EQ(foodstamps::ProratedTax(FoodstampM(c.tax), FoodstampM(c.taxable), FoodstampM(c.received)), FoodstampM(c.prorated));
    }
}

TEST_F(FoodStampSale, TheSplitAndTheChangeOfEachTender) {
    struct Case {
        const char* what;
        bool exact;
        const char* tendered;
        const char *proposed, *required;           // when the window opens
        const char *returned, *coins, *applied;    // after the stamps are applied
        int16_t mode;
    };
    MixedSale();
    // Whole dollars over the 10.37 go back as stamps, and the coins pay toward the 5.35 that is
    // left. For 20.00 the excess is 9.63: 9.00 returned and 0.63 applied. The 4.72 required is
    // 5.35 less the 0.63 that the proposed 11.00 would bring. Exact stamps leave no coins, so all
    // 5.35 stays due.
    for (const Case& c : std::vector<Case>{
             {"whole dollars up", false, "11.00", "11.00", "4.72", "0", "0", "0.63", 2},
             {"two dollars over", false, "13.00", "11.00", "4.72", "2.00", "0", "0.63", 2},
             {"exact stamps", true, "10.37", "10.37", "5.35", "0", "0", "0", 2},
             {"more coins than the rest", false, "20.00", "11.00", "4.72", "9.00", "0", "0.63", 2}}) {
        SCOPED_TRACE(c.what);
        Exact(c.exact);
        // Run again for each case, because applying stamps writes into the same food-stamp totals;
        // the three checks after it show that every case starts from the same split.
        ASSERT_TRUE(foodstamps::QualifiedTotals(st, screen));
        EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("10.37"));
        EXPECT_EQ(st.FoodStampTotals.NonQualified, FoodstampM("5.00"));
        EXPECT_EQ(st.FoodStampTotals.NonQualifiedTax, FoodstampM("0.35"));
        EXPECT_EQ(foodstamps::DefaultStamps(st), FoodstampM(c.proposed));
        EXPECT_EQ(foodstamps::CurrencyRequired(st), FoodstampM(c.required));
        const foodstamps::StampChange ch = foodstamps::ApplyStamps(st, screen, FoodstampM(c.tendered));
        EXPECT_EQ(ch.returned, FoodstampM(c.returned));
        EXPECT_EQ(ch.coins, FoodstampM(c.coins));
        EXPECT_EQ(ch.applied, FoodstampM(c.applied));
        // The change is also kept in the register state, not only in the returned figures.
        EXPECT_EQ(st.FoodStampTotals.Returned, FoodstampM(c.returned));
        EXPECT_EQ(st.FoodStampTotals.CoinChange, FoodstampM(c.coins));
        // The mode becomes 2 because part of the sale is still to be paid. A sale that stamps
        // cover entirely gives 1, as a window test below shows.
        foodstamps::AcceptStamps(st, ch.applied);
        EXPECT_EQ(st.TransHeader.FoodStampMode, c.mode);
    }

    // Coins beyond what the rest of the sale needs go back: only the rest is applied.
    Exact(false);
    st.SaleLine.Price[3] = FoodstampM("0.10");  // the other line now comes to 0.10 and 0.01 tax
    // The split has to be worked out again after the price change. 7 percent of 0.10 is 0.007,
    // rounded up to 0.01.
    ASSERT_TRUE(foodstamps::QualifiedTotals(st, screen));
    const foodstamps::StampChange ch = foodstamps::ApplyStamps(st, screen, FoodstampM("11.00"));
    // 11.00 leaves 0.63 over, but the rest needs only 0.11; the other 0.52 is given back in coins.
    EXPECT_EQ(ch.applied, FoodstampM("0.11"));
    EXPECT_EQ(ch.coins, FoodstampM("0.52"));
    EXPECT_EQ(foodstamps::CurrencyRequired(st), Money());  // 0.11 less 0.63 shows as 0
}

TEST_F(FoodStampSale, ATaxThatNoFoodStampLineBearsIsLeftAlone) {
    MixedSale();  // tax 1 only on the other line: the food-stamp taxable amount is 0
    ASSERT_TRUE(foodstamps::QualifiedTotals(st, screen));
    // Fewer stamps than the 10.37 that qualifies, so the tax would normally be split by share.
    // Here the taxable amount behind that share is 0, and there is nothing to divide by.
    foodstamps::ApplyStamps(st, screen, FoodstampM("5.00"));
    EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("5.00"));
    EXPECT_EQ(st.FoodStampTotals.Taxable1, Money());
    EXPECT_EQ(st.FoodStampTotals.Tax1, Money());
    // 5.00 of other lines plus the 5.37 the stamps did not cover. That it equals the original
    // qualified total is a coincidence of these amounts.
    EXPECT_EQ(st.FoodStampTotals.NonQualified, FoodstampM("10.37"));
    EXPECT_EQ(st.FoodStampTotals.NonQualifiedTax, FoodstampM("0.35"));
}

// ---- the Foodstamp window ----

TEST_F(FoodStampSale, TheWindowProposesWholeDollarsAndAppliesTheCoinsToTheRest) {
    MixedSale();
    // An earlier tender, put in to show that accepting the stamps clears it.
    st.TenderState.Amount[TenderSlot::Check] = FoodstampM("3.00");
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        EXPECT_EQ(w.windowTitle(), "Food Stamps ");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        EXPECT_EQ(w.Text1->text(), "11.00");
        // From here down: the other lines, their tax, the sum of both, the qualified total, and
        // what is due in currency once the coins of the proposed 11.00 are counted.
        EXPECT_EQ(w.Label10->text(), "$5.00");
        EXPECT_EQ(w.Label11->text(), "$0.35");
        EXPECT_EQ(w.Label12->text(), "$5.35");
        EXPECT_EQ(w.Label13->text(), "$10.37");
        EXPECT_EQ(w.Label17->text(), "$4.72");
        // The change stays a prompt until it is worked out; F2 then fills in stamps returned,
        // coins returned and coins applied.
        EXPECT_EQ(w.Label14->text(), "Press F2");
        ui::SendKeys("{F2}");
        EXPECT_EQ(w.Label14->text(), "0.00");
        EXPECT_EQ(w.Label15->text(), "0.00");
        EXPECT_EQ(w.Label16->text(), "0.63");
        ui::SendKeys("~");
    });
    ShowFoodstamp(st, screen, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
    // The slot holds only the 0.63 that pays toward the other lines. The 11.00 handed over is kept
    // apart as the amount received.
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], FoodstampM("0.63"));
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], Money());  // every other slot starts again
    EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM("11.00"));
    EXPECT_EQ(st.FoodStampTotals.Returned, Money());
    EXPECT_EQ(st.FoodStampTotals.CoinChange, Money());
}

TEST_F(FoodStampSale, StampsForTheWholeSaleGiveBackWholeDollarsAndCoins) {
    // The totals are not computed beforehand here; the window works out the split when it opens.
    Line("10.37", true);
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        EXPECT_EQ(w.Label17->text(), "$0.00");
        w.vaBtn1_Click();  // Erase
        EXPECT_EQ(w.Text1->text(), "");
        // Enter alone is enough, without F2 first. 15.00 is 4.63 over, and with no other line to
        // pay the 0.63 goes back as coins.
        ui::SendKeys("15~");
    });
    ShowFoodstamp(st, screen, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 1);
    EXPECT_EQ(st.FoodStampTotals.Returned, FoodstampM("4.00"));
    EXPECT_EQ(st.FoodStampTotals.CoinChange, FoodstampM("0.63"));
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], Money());
}

TEST_F(FoodStampSale, FewerStampsThanTheQualifiedTotalExemptTheirShareOfTheTax) {
    Line("10.37", true, TaxCode::Tax1);  // 0.73 tax
    Line("1.00", false);
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        w.vaBtn1_Click();
        // 8.00 leaves 2.37 of the food uncovered, which joins the 1.00 of the other line as 3.37.
        // Of the 0.73 tax the stamps exempt 0.73 x 8.00 / 10.37 = 0.56, and 0.17 stays due.
        ui::SendKeys("8{F2}");
        EXPECT_EQ(w.Text1->text(), "8.00");
        EXPECT_EQ(w.Label13->text(), "$8.00");
        EXPECT_EQ(w.Label10->text(), "$3.37");
        EXPECT_EQ(w.Label11->text(), "$0.17");
        ui::SendKeys("~");
    });
    ShowFoodstamp(st, screen, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
    EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("8.00"));
    EXPECT_EQ(st.FoodStampTotals.Taxable1, FoodstampM("8.00"));
    EXPECT_EQ(st.FoodStampTotals.Tax1, FoodstampM("0.56"));
    EXPECT_EQ(st.FoodStampTotals.TaxTotal, FoodstampM("0.56"));
    // 10.37 plus 1.00. Working on the food-stamp part must not leave its partial total behind as
    // the total of the sale.
    EXPECT_EQ(st.TransTotals.SaleTotal, FoodstampM("11.37"));  // the whole sale again
}

TEST_F(FoodStampSale, ExactStampsProposeTheQualifiedTotal) {
    MixedSale();
    Exact(true);
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        EXPECT_EQ(w.Text1->text(), "10.37");
        // With no coins to apply, the currency due is the full 5.00 plus 0.35.
        EXPECT_EQ(w.Label17->text(), "$5.35");
        ui::SendKeys("~");
    });
    ShowFoodstamp(st, screen, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
    // The slot is empty because no coins were applied, although the stamps were accepted.
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], Money());
}

TEST_F(FoodStampSale, NothingOrLessOrTooMuchTenderedBeepsAndPaysNothing) {
    struct Case {
        const char* typed;
        bool tooLarge;
    };
    Line("10.37", true, TaxCode::Tax1);
    Line("5.00", false, TaxCode::Tax1);
    // Zero, a negative amount and one out of range all end the same way, as nothing received. Only
    // the last also brings up a message box.
    for (const Case& c : std::vector<Case>{{"0", false}, {"-5", false}, {"12,000,000", true}}) {
        SCOPED_TRACE(c.typed);
        if (c.tooLarge) prompts.ExpectBox().title("Illegal Numeric Expression").icon(ui::Icon::Critical);
        // The counter runs on through the loop, so each case compares with its own starting value.
        const int beeps = prompts.beeps();
        modals.Expect("Foodstamp", [&](QDialog& d) {
            auto& w = static_cast<Foodstamp&>(d);
            w.vaBtn1_Click();
            ui::TypeText(nullptr, c.typed);
            ui::SendKeys("~");
        });
        ShowFoodstamp(st, screen, nullptr);
        EXPECT_EQ(prompts.beeps(), beeps + 1);
        EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
        EXPECT_EQ(st.FoodStampTotals.Received, Money());
        EXPECT_EQ(st.FoodStampTotals.Qualified, Money());
        EXPECT_EQ(st.FoodStampTotals.TaxTotal, Money());
        // Both lines are taxed: 7 percent of 15.37 is 1.0759, rounded to 1.08. With no stamps
        // received nothing is exempt.
        EXPECT_EQ(st.FoodStampTotals.NonQualifiedTax, FoodstampM("1.08"));  // every tax stays due
    }
    // The message quotes the number without its commas and with a space in front.
    EXPECT_EQ(prompts.shown()[0].text, " 12000000\nThis number is too large or too small.\nPlease check the number "
                                       "and enter again.");
}

TEST_F(FoodStampSale, CancelAfterCalculateLeavesNoStampsAndTheOtherSlots) {
    MixedSale();
    st.TenderState.Amount[TenderSlot::Cash] = FoodstampM("2.00");
    // A food-stamp amount from before the window opened. Cancelling clears this slot as well,
    // while the cash slot keeps its 2.00.
    st.TenderState.Amount[TenderSlot::FoodStamps] = FoodstampM("0.40");
    for (const char* how : {"escape", "button"}) {
        SCOPED_TRACE(how);
        modals.Expect("Foodstamp", [how](QDialog& d) {
            auto& w = static_cast<Foodstamp&>(d);
            // Calculating first matters: it puts figures into the state that cancelling then has
            // to undo.
            w.command3_Click();
            EXPECT_EQ(w.Label16->text(), "0.63");
            if (std::string(how) == "escape")
                ui::SendKeys("{ESC}");
            else
                ui::Click(w.command2);
        });
        ShowFoodstamp(st, screen, nullptr);
        EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], Money());
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], FoodstampM("2.00"));
    }
}

TEST_F(FoodStampSale, TheKeypadTypesIntoTheTenderedBox) {
    MixedSale();
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        // Starts in front of "11.00", so each of the next keys shows where the caret stands.
        w.Text1->setCursorPosition(0);
        w.Tnumber1_Click(13);  // caret right, past "1"
        w.Tnumber1_Click(2);   // "121.00"
        EXPECT_EQ(w.Text1->text(), "121.00");
        w.Tnumber1_Click(12);  // caret left, before "2"
        w.Tnumber1_Click(11);  // "<<" takes the "1" before it
        EXPECT_EQ(w.Text1->text(), "21.00");
        w.Text1->end(false);
        // Key 10 types the decimal point, and the box takes a second one; the text is not checked
        // while typing.
        w.Tnumber1_Click(10);
        EXPECT_EQ(w.Text1->text(), "21.00.");
        w.vaBtn1_Click();
        for (int k : {1, 2, 10, 5}) w.Tnumber1_Click(k);
        EXPECT_EQ(w.Text1->text(), "12.5");
        ui::SendKeys("~");
    });
    ShowFoodstamp(st, screen, nullptr);
    // 12.50 is 2.13 over the 10.37: 2.00 goes back as stamps and 0.13 is applied to the other
    // lines.
    EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM("12.50"));
    EXPECT_EQ(st.FoodStampTotals.Returned, FoodstampM("2.00"));
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], FoodstampM("0.13"));
}

TEST_F(FoodStampSale, FoodStampTotalsBeyondTheLimitsAbortTheSaleAndTheWindowStaysShut) {
    RegisterFolders folders;
    folders.prepare(st);
    // The screen fake is strict. Aborting the sale draws on it, unlike the quiet totals, so
    // drawing has to be allowed here.
    AllowDrawing(screen);
    // With 7 percent tax this line alone is 10,165,000.00. The negative line brings the whole sale
    // to 9,165,001.00, so the first computation passes and only the food-stamp part goes over.
    Line("9500000.00", true, TaxCode::Tax1);  // with its tax beyond the limits on its own
    Line("-999999.00", false);                // the whole sale is not
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    prompts.ExpectBox("Exceeded System Limits -- This Transaction will be aborted.");
    ShowFoodstamp(st, screen, nullptr);  // no window opens
    // The abort empties the sale, and no stamp mode or amount is left behind.
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], Money());
}

TEST(FoodStampReturnFigures, WhatChangesHandsSettlesTheReturn) {
    struct Case {
        const char *cashIn, *stampsIn, *cashOut, *stampsOut;
        const char *cash;  // the cash slot: net cash to the customer
    };
    // What goes out less what comes in must be 12.00 in each row, for example 13.00 in stamps out
    // less 1.00 cash in, or 15.00 cash out less 3.00 in stamps in. The cash slot is cash out less
    // cash in, so it turns negative when the customer pays in.
    for (const Case& c : std::vector<Case>{{"0", "0", "0", "12.00", "0"},
                                           {"0", "0", "2.00", "10.00", "2.00"},
                                           {"1.00", "0", "0", "13.00", "-1.00"},
                                           {"0", "3.00", "15.00", "0", "15.00"}}) {
        SCOPED_TRACE(std::string(c.cashIn) + " " + c.stampsIn + " " + c.cashOut + " " + c.stampsOut);
        // A new state for each case, so that no slot or total carries over from the one before.
        RegisterState st;
        st.TransTotals.SaleTotal = FoodstampM("12.00");
        st.TransTotals.Taxable1 = FoodstampM("12.00");
        st.TransTotals.Tax1 = FoodstampM("0.84");
        st.TransTotals.TaxTotal = FoodstampM("0.84");
        st.TenderState.Amount[TenderSlot::GiftCertificate] = FoodstampM("5.00");
        const foodstamps::ReturnAmounts a = {FoodstampM(c.cashIn), FoodstampM(c.stampsIn), FoodstampM(c.cashOut), FoodstampM(c.stampsOut)};
        EXPECT_EQ(foodstamps::ReturnBalance(a), FoodstampM("12.00"));
        ASSERT_TRUE(foodstamps::AcceptReturn(st, a));
        EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], FoodstampM(c.cash));
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], Money());
        // For a return the names run the other way: Received holds the stamps handed out to the
        // customer, Returned those the customer gives in.
        EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM(c.stampsOut));
        EXPECT_EQ(st.FoodStampTotals.Returned, FoodstampM(c.stampsIn));
        // These figures are taken from the totals of the whole transaction, tax included, since
        // all of it is being returned.
        EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("12.00"));
        EXPECT_EQ(st.FoodStampTotals.Taxable1, FoodstampM("12.00"));
        EXPECT_EQ(st.FoodStampTotals.Tax1, FoodstampM("0.84"));
        EXPECT_EQ(st.FoodStampTotals.TaxTotal, FoodstampM("0.84"));
    }
}

// ---- the FSReturn window ----

struct FoodStampReturn : FoodStampSale {
    FoodStampReturn() {
        // Marks the sale as a return before its totals are computed. The price stays positive, and
        // the window shows the total as $12.00.
        st.TransHeader.SalesReturn = -1;
        Line("12.00", true);
        ComputeTotals(st, screen, TotalsMode::Quiet);
    }
};

TEST_F(FoodStampReturn, StampsOutAndCashInComeToTheTotal) {
    st.TenderState.Amount[TenderSlot::Check] = FoodstampM("4.00");
    modals.Expect("FSReturn", [](QDialog& d) {
        auto& w = static_cast<FSReturn&>(d);
        EXPECT_EQ(w.windowTitle(), "Food Stamp Return");
        EXPECT_EQ(w.Label1->text(), "Food Stamp Qualified Total: $12.00");
        EXPECT_EQ(w.Label2->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[0]);
        // Only the box with the focus is emptied; the others keep their formatted zero.
        EXPECT_EQ(w.Text1[0]->text(), "");  // "$0.00" emptied for typing
        EXPECT_EQ(w.Text1[1]->text(), "$0.00");
        // The boxes are cash in, stamps in, cash out and stamps out. Leaving the first commits its
        // 1.00, and as money coming in it makes the balance negative.
        ui::SendKeys("1{DOWN}");
        EXPECT_EQ(w.Text1[0]->text(), "$1.00");
        EXPECT_EQ(w.Label2->text(), "Balance Returning To Customer: -$1.00");
        // Two more steps reach stamps out, where 13.00 less the 1.00 paid in settles the 12.00.
        ui::SendKeys("{DOWN}{DOWN}13~");
    });
    EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
    ShowFSReturn(st, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
    // Negative because the customer paid 1.00 in and got no cash out.
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], FoodstampM("-1.00"));
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], Money());
    EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM("13.00"));
    EXPECT_EQ(st.FoodStampTotals.Returned, Money());
    EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("12.00"));
}

TEST_F(FoodStampReturn, ABalanceOffByACentIsRefusedAndTheWindowStays) {
    const std::string refusal = "The balance returning to customer must equal the food stamp qualified total.";
    prompts.ExpectBox(refusal).title("Selvo® Cash Register").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    // The second refusal is for 11.99, one cent short of the total.
    prompts.ExpectBox(refusal);
    modals.Expect("FSReturn", [](QDialog& d) {
        auto& w = static_cast<FSReturn&>(d);
        ui::SendKeys("~");  // nothing typed: a balance of 0 for a total of 12.00
        EXPECT_TRUE(w.isVisible());
        w.Text1[2]->setFocus();  // the cashier touches the third box
        // Lets the focus change take effect before any key is sent, so the typing lands in the
        // third box.
        ui::DoEvents();
        ui::SendKeys("2{DOWN}9.99~");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Label2->text(), "Balance Returning To Customer: $11.99");
        // A refusal leaves the cashier in the box last used, so Erase clears the wrong amount at
        // once.
        EXPECT_EQ(w.CurrentBox, 3);
        w.command3_Click();  // Erase the current box
        EXPECT_EQ(w.Text1[3]->text(), "");
        // Together with the 2.00 cash out already entered this makes 12.00, and the window closes.
        ui::SendKeys("10~");
    });
    ShowFSReturn(st, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], FoodstampM("2.00"));
    EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM("10.00"));
}

TEST_F(FoodStampReturn, BadEntriesCountAsNothing) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // One box only: the amount out of range is announced, while the negative and the unreadable
    // entry become zero silently.
    prompts.ExpectBox().title("Illegal Numeric Expression");
    modals.Expect("FSReturn", [](QDialog& d) {
        auto& w = static_cast<FSReturn&>(d);
        for (const Case& c : std::vector<Case>{{"-5", "$0.00"},
                                               {"abc", "$0.00"},
                                               {"$1,234.5", "$1234.50"},
                                               {"12,000,000", "$0.00"},
                                               {"2.345", "$2.35"}}) {
            SCOPED_TRACE(c.typed);
            w.command3_Click();
            ui::TypeText(nullptr, c.typed);
            // Leaving the box commits the entry, and coming back shows what was made of it.
            ui::SendKeys("{DOWN}{UP}");
            // A zero is emptied again when the box gets the focus, so the expected text is blank
            // there; any other amount stays formatted.
            EXPECT_EQ(w.Text1[0]->text(), c.shown == std::string("$0.00") ? "" : c.shown);
            // Drops the dollar sign of the expected text to compare it with the amount itself.
            // 2.345 is kept as 2.35, rounded and not only displayed so.
            EXPECT_EQ(w.Amounts[0], FoodstampM(std::string(c.shown).substr(1).c_str()));
        }
        ui::SendKeys("{ESC}");
    });
    ShowFSReturn(st, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
    EXPECT_EQ(st.FoodStampTotals.Received, Money());
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], Money());
}

TEST_F(FoodStampReturn, TheFocusGoesRoundTheBoxesAndButtonsAndTheKeypadTypesIntoTheCurrentBox) {
    st.TenderState.Amount[TenderSlot::Check] = FoodstampM("4.00");
    st.FoodStampTotals.Qualified = FoodstampM("1.00");
    modals.Expect("FSReturn", [](QDialog& d) {
        auto& w = static_cast<FSReturn&>(d);
        // The ring runs through the four boxes, then the three buttons, and back to the first box.
        const std::vector<QWidget*> order = {w.Text1[0], w.Text1[1], w.Text1[2], w.Text1[3],
                                             w.command1, w.command2, w.command3, w.Text1[0]};
        for (size_t i = 1; i < order.size(); ++i) {
            ui::SendKeys("{DOWN}");
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
        }
        ui::SendKeys("{UP}");
        EXPECT_EQ(QApplication::focusWidget(), w.command3);
        // The focus is on the Erase button here, but the keypad goes by the current box. From box
        // 0 it moves to box 1, not to the control after the button.
        w.Tnumber1_Click(13);  // next control from the current box 0
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[1]);
        // Key 11 deletes the last character, so 1, 2, delete, 2 leaves "12".
        for (int k : {1, 2, 11, 2}) w.Tnumber1_Click(k);
        EXPECT_EQ(w.Text1[1]->text(), "12");
        ui::SendKeys("{F5}");
        EXPECT_EQ(w.Text1[1]->text(), "");
        // Moving up commits just as moving down does. The 12.00 is stamps in, so the balance is
        // negative.
        ui::SendKeys("12{UP}");
        EXPECT_EQ(w.Amounts[1], FoodstampM("12.00"));
        EXPECT_EQ(w.Label2->text(), "Balance Returning To Customer: -$12.00");
        ui::SendKeys("{ESC}");
    });
    ShowFSReturn(st, nullptr);
    // Cancel hands nothing back.
    EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
    // Tenders and food-stamp totals from before the window are as they were; they would be
    // replaced only by an accepted return.
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], FoodstampM("4.00"));
    EXPECT_EQ(st.FoodStampTotals.Qualified, FoodstampM("1.00"));
    EXPECT_EQ(st.FoodStampTotals.Returned, Money());
}

TEST_F(FoodStampReturn, AReturnOfNothingIsSettledAtOnce) {
    st.SaleLine.Price[1] = Money();
    // The fixture has already computed 12.00, so the totals have to be refreshed after the price
    // change.
    ComputeTotals(st, screen, TotalsMode::Quiet);
    // Empty boxes give a balance of 0, which equals the total of 0 and is accepted at the first
    // Enter.
    modals.Expect("FSReturn", [](QDialog&) { ui::SendKeys("~"); });
    ShowFSReturn(st, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
}

// The keyboard build has no keypad and no Erase button; the keys do the rest.
TEST_F(FoodStampReturn, TheKeyboardBuildSettlesWithTheKeys) {
    // Set before the window opens, as the build decides which controls are created and which title
    // the messages carry.
    SetRegisterBuild(st, RegisterBuild::Keyboard);
    prompts.ExpectBox("The balance returning to customer must equal the food stamp qualified total.")
        .title("Selvo® POS Cash Register");
    modals.Expect("FSReturn", [](QDialog& d) {
        auto& w = static_cast<FSReturn&>(d);
        // Controls left out are null pointers, so a script for this build may use only the keys
        // and the remaining controls.
        EXPECT_EQ(w.command3, nullptr);
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        // F5 has no button to act for, and Enter on empty boxes meets the refusal expected above:
        // 0 against 12.00.
        ui::SendKeys("{F5}~");
        w.Text1[3]->setFocus();
        ui::DoEvents();
        ui::SendKeys("12~");
    });
    ShowFSReturn(st, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
    EXPECT_EQ(st.FoodStampTotals.Received, FoodstampM("12.00"));
}

TEST_F(FoodStampSale, TheKeyboardBuildTendersWithTheKeys) {
    SetRegisterBuild(st, RegisterBuild::Keyboard);
    MixedSale();
    modals.Expect("Foodstamp", [](QDialog& d) {
        auto& w = static_cast<Foodstamp&>(d);
        EXPECT_EQ(w.vaBtn1, nullptr);
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        // The proposed amount stays, so the tender goes through with 11.00 and applies the same
        // 0.63 as in the build with a keypad.
        ui::SendKeys("{F5}");  // nothing to erase with
        EXPECT_EQ(w.Text1->text(), "11.00");
        ui::SendKeys("{F2}~");
    });
    ShowFoodstamp(st, screen, nullptr);
    EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], FoodstampM("0.63"));
}

}  // namespace
