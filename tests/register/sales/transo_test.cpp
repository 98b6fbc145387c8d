// Transaction options and the tax windows: the tax-set rules by tables, then each window driven once
// under the offscreen platform, and the totals that follow from what they store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/money.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/core/totals.h"
#include "register/sales/taxover.h"
#include "register/sales/transdisc.h"
#include "register/sales/transo.h"
#include "tests/register/core/fake_screen.h"

namespace {

// Checks how the exempt set, the nontaxable set and the manual taxes of a sale exclude one
// another, first by calling the rule functions on a bare header, then through the options window
// and the windows it opens. A set is a code from 0 to 7 that stands for a combination of taxes 1
// to 3. Window tests queue a handler for each dialog in the order of opening, then make one Show
// call and read the header and DialogExchange afterwards. The last test carries the stored options
// into ComputeTotals, which has to run again after a change before the totals are read.
Money TransoM(const char* text) { return *Money::parse(text); }

// ---- the tax-set rules ----

TEST(TaxSetRules, BoxesAndSetsMapBothWays) {
    // value -> boxes 1, 2, 3
    const std::vector<std::array<bool, 3>> boxes = {{false, false, false}, {true, true, true},  {true, false, false},
                                                    {false, true, false},  {false, false, true}, {true, true, false},
                                                    {true, false, true},   {false, true, true}};
    // The table index is the set code, and the codes are not a bit mask: 0 is none, 1 is all, 2 to
    // 4 are the single taxes and 5 to 7 the pairs. Code 5, for example, is taxes 1 and 2. The loop
    // checks both directions, so each code must survive the round trip.
    for (int16_t v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(TaxSetMembers(v), boxes[static_cast<size_t>(v)]);
        const auto& b = boxes[static_cast<size_t>(v)];
        EXPECT_EQ(TaxSetOf(b[0], b[1], b[2]), v);
    }
    // A code outside 0 to 7 reads as the empty set, so a bad value exempts nothing.
    EXPECT_EQ(TaxSetMembers(9), (std::array<bool, 3>{false, false, false}));
}

TEST(TaxSetRules, RemovingATax) {
    // set value -> after removing tax 1, tax 2, tax 3
    const int16_t table[8][3] = {{0, 0, 0}, {7, 6, 5}, {0, 2, 2}, {3, 0, 3},
                                 {4, 4, 0}, {3, 2, 5}, {4, 6, 2}, {7, 4, 3}};
    // Rows are set codes and columns the removed tax. Row 1, all taxes, less tax 1 gives 7, which
    // is taxes 2 and 3. Removing a tax that isn't in the set leaves the code alone, as in row 2
    // less tax 3, which stays 2.
    for (int s = 0; s < 8; ++s)
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(std::to_string(s) + " less tax " + std::to_string(k));
            EXPECT_EQ(RemoveTaxFromSet(s, k), table[s][k - 1]);
        }
}

// One row of the exclusion table. The flag picks which set is chosen in the window; the "other"
// fields then refer to the opposite set, before and after.
struct SetCase {
    const char* name;
    bool exempt;        // the exempt window, else the nontaxable window
    int16_t chosen;     // the set chosen in the window
    int16_t other;      // the other set before
    int16_t otherAfter;
    const char* manual1After;
    const char* manual2After;
    const char* manual3After;
};

TEST(TaxSetRules, AChosenSetClearsTheOtherAndItsManualTaxes) {
    // One shared tax is enough to clear the whole other set: exempt {1} over nontaxable {1,2}
    // leaves none, not {2}. Sets without a common tax both stand. Separately, the manual amount of
    // each chosen tax goes to zero, whether or not the sets overlap.
    const std::vector<SetCase> cases = {
        {"exempt {1} over nontaxable {1,2}: none, not {2}", true, TaxSet::Tax1, TaxSet::Tax1And2, TaxSet::None, "0",
         "2.00", "3.00"},
        {"exempt {1,2} leaves nontaxable {3}", true, TaxSet::Tax1And2, TaxSet::Tax3, TaxSet::Tax3, "0", "0", "3.00"},
        {"exempt none changes nothing", true, TaxSet::None, TaxSet::All, TaxSet::All, "1.00", "2.00", "3.00"},
        {"exempt all clears any nontaxable set", true, TaxSet::All, TaxSet::Tax3, TaxSet::None, "0", "0", "0"},
        {"exempt {2} over nontaxable {1,3}", true, TaxSet::Tax2, TaxSet::Tax1And3, TaxSet::Tax1And3, "1.00", "0",
         "3.00"},
        {"exempt {2,3} over nontaxable {2}", true, TaxSet::Tax2And3, TaxSet::Tax2, TaxSet::None, "1.00", "0", "0"},
        {"nontaxable {3} over exempt {1,3}", false, TaxSet::Tax3, TaxSet::Tax1And3, TaxSet::None, "1.00", "2.00", "0"},
        {"nontaxable {1,3} leaves exempt {2}", false, TaxSet::Tax1And3, TaxSet::Tax2, TaxSet::Tax2, "0", "2.00", "0"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransHeaderRecord h;
        // Three different amounts, so that clearing or moving the wrong tax shows up in the checks
        // below.
        h.ManualTax1 = TransoM("1.00");
        h.ManualTax2 = TransoM("2.00");
        h.ManualTax3 = TransoM("3.00");
        if (c.exempt) {
            h.NontaxableSet = c.other;
            ApplyExemptSet(h, c.chosen);
            EXPECT_EQ(h.ExemptSet, c.chosen);
            EXPECT_EQ(h.NontaxableSet, c.otherAfter);
        } else {
            h.ExemptSet = c.other;
            ApplyNontaxableSet(h, c.chosen);
            EXPECT_EQ(h.NontaxableSet, c.chosen);
            EXPECT_EQ(h.ExemptSet, c.otherAfter);
        }
        EXPECT_EQ(h.ManualTax1, TransoM(c.manual1After));
        EXPECT_EQ(h.ManualTax2, TransoM(c.manual2After));
        EXPECT_EQ(h.ManualTax3, TransoM(c.manual3After));
    }
}

TEST(TaxSetRules, AManualTaxTakesItsTaxOutOfBothSets) {
    TransHeaderRecord h;
    h.NontaxableSet = TaxSet::All;
    h.ExemptSet = TaxSet::Tax2;
    // A manual tax takes out only its own tax and leaves the rest of the set, unlike a chosen set,
    // which clears the other one entirely. All less tax 2 is {1,3}, and {2} less tax 2 is none.
    ApplyManualTaxes(h, Money(), TransoM("1.50"), Money());
    EXPECT_EQ(h.NontaxableSet, TaxSet::Tax1And3);
    EXPECT_EQ(h.ExemptSet, TaxSet::None);
    EXPECT_EQ(h.ManualTax2, TransoM("1.50"));

    h.NontaxableSet = TaxSet::All;
    // Nonzero is what counts, so -0.20 removes tax 3 just as 0.10 removes tax 1, leaving {2}. The
    // zero for tax 2 removes nothing from the set, but it does overwrite the 1.50 stored above.
    ApplyManualTaxes(h, TransoM("0.10"), Money(), TransoM("-0.20"));
    EXPECT_EQ(h.NontaxableSet, TaxSet::Tax2);
    EXPECT_EQ(h.ManualTax2, Money());
}

TEST(TaxSetRules, ManualTaxEntries) {
    struct Case {
        const char* text;
        bool noNegative;
        const char* amount;
        const char* shown;
    };
    // The same "-2" is kept or turned into 0 depending on the flag; it is not made positive.
    // Amounts round to cents, 1234.567 to 1234.57, and empty or unreadable text counts as 0.
    for (const Case& c : std::vector<Case>{{"1.5", false, "1.50", "1.50"},
                                           {"$1,234.567", false, "1234.57", "1234.57"},
                                           {"-2", false, "-2.00", "-2.00"},
                                           {"-2", true, "0", "0.00"},
                                           {"", false, "0", "0.00"},
                                           {"x", false, "0", "0.00"}}) {
        SCOPED_TRACE(c.text);
        const ManualTaxEntry e = CheckManualTax(c.text, c.noNegative);
        EXPECT_EQ(e.amount, TransoM(c.amount));
        EXPECT_EQ(e.text, c.shown);
    }
    ui::test::PromptScript prompts;
    // An amount of ten million is too large: it raises this box and falls back to 0.00.
    prompts.ExpectBox().title("Illegal Numeric Expression");
    EXPECT_EQ(CheckManualTax("10000000", false).text, "0.00");
}

// ---- the windows ----

struct TransOptions : ::testing::Test {
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    FakeScreen screen;

    // Two taxes are in use: 6 percent applies to both lines, 15.00 in all, and 1.5 percent only to
    // the first, 10.00. Tax 3 has no rate here, so tests that need one set it themselves.
    TransOptions() {
        AllowDrawing(screen);
        st.TaxTable.Rate1 = 6.0f;
        st.TaxTable.On1 = 1;
        st.TaxTable.Rate2 = 1.5f;
        st.TaxTable.On2 = 1;
        st.TaxTable.Rounding1 = TaxRounding::HalfUp;
        st.TaxTable.Rounding2 = TaxRounding::HalfUp;
        Line(1, "10.00", TaxCode::Tax1And2);
        Line(2, "5.00", TaxCode::Tax1);
    }
    // Fills the line at a given index, counted from 1. LineCount only grows, so rewriting a lower
    // line does not shorten the sale.
    void Line(int i, const char* price, int16_t taxCode, int16_t type = LineType::Product) {
        const auto l = static_cast<size_t>(i);
        st.SaleLine.ProductCode[l] = "P" + std::to_string(i);
        st.SaleLine.Price[l] = TransoM(price);
        st.SaleLine.Quantity[l] = TransoM("1");
        st.SaleLine.TaxCode[l] = taxCode;
        st.SaleLine.TypeCode[l] = type;
        st.TransHeader.LineCount = static_cast<int16_t>(std::max<int>(st.TransHeader.LineCount, i));
    }
    // Queues a typed handler for the next dialog of that name. The cast is unchecked, so the name
    // and W must belong to the same window.
    template <class W>
    void Expect(const char* name, std::function<void(W&)> drive) {
        // The handler is captured by value because it runs later, when the dialog opens, after
        // this function's parameter is gone.
        modals.Expect(name, [drive](QDialog& d) { drive(static_cast<W&>(d)); });
    }
};

TEST_F(TransOptions, AReturnSwitchedOnStaysOnAfterCancel) {
    Expect<TransO>("TransO", [](TransO& w) {
        EXPECT_EQ(w.Check1->value(), 0);
        EXPECT_TRUE(w.Check1->isEnabled());
        // F3 flips the return switch, and the flip outlasts leaving by command2. Confirmed is -1
        // afterwards as well, so it doesn't separate Enter from cancel here.
        ui::SendKeys("{F3}");
        EXPECT_EQ(w.Check1->value(), 1);
        ui::Click(w.command2);
    });
    ShowTransO(st);
    EXPECT_EQ(st.TransHeader.SalesReturn, 1);
    EXPECT_EQ(st.TransHeader.Layaway, 0);
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);

    // The next opening shows it, and Esc switches nothing back either.
    Expect<TransO>("TransO", [](TransO& w) {
        EXPECT_EQ(w.Check1->value(), 1);
        ui::SendKeys("{F6}{ESC}");
    });
    ShowTransO(st);
    // The switches are stored with different "on" values, 1 for this return and -1 for the
    // layaway. Code that reads them should test for nonzero, as the totals test at the end does.
    EXPECT_EQ(st.TransHeader.SalesReturn, 1);
    EXPECT_EQ(st.TransHeader.Layaway, -1);
}

TEST_F(TransOptions, AGiftCertificateBlocksTheReturn) {
    // The type of this third line is what disables the return box; the fixture's two product lines
    // leave it enabled.
    Line(3, "25.00", TaxCode::Nontaxable, LineType::GiftCertificate);
    prompts.ExpectBox(kGiftCertificateReturnText).title("Selvo\u00ae Cash Register").icon(ui::Icon::Critical);
    Expect<TransO>("TransO", [](TransO& w) {
        EXPECT_FALSE(w.Check1->isEnabled());
        // The key still reaches the window while its box is disabled, so the value is checked
        // again to show that it didn't flip.
        ui::SendKeys("{F3}");
        EXPECT_EQ(w.Check1->value(), 0);
        ui::SendKeys("~");
    });
    ShowTransO(st);
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
}

TEST_F(TransOptions, ChoosingAWindowDropsTheSwitchesOfThisOpening) {
    Expect<TransO>("TransO", [](TransO& w) {
        ui::SendKeys("{F6}");
        EXPECT_EQ(w.Check2->value(), 1);
        ui::Click(w.vaBtn5);  // Transaction Discount
    });
    // Both handlers are queued before the one ShowTransO call, because choosing the discount
    // closes the options window and opens the next within that call.
    Expect<Tdiscount>("Tdiscount", [](Tdiscount&) { ui::SendKeys("{ESC}"); });
    ShowTransO(st);
    EXPECT_EQ(st.TransHeader.Layaway, 0);
    // Confirmed reflects the discount window, which was cancelled. The history of two shows that
    // the options window did not open again afterwards.
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
    EXPECT_EQ(modals.history().size(), 2u);
}

TEST_F(TransOptions, WithoutRatesTheTaxButtonsBeepAndRightsAreAsked) {
    // An empty tax table means no tax is in use, which disables the three tax buttons whatever the
    // cashier's rights are.
    st.TaxTable = TaxTableRecord{};
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    // Level 2 is below both the 3 needed for returns and the 4 needed for discounts. The two are
    // refused differently: the return box is disabled on opening, while the discount is refused
    // with a box when it is chosen.
    st.Cashier.Level = 2;
    st.Settings.AuthLevels[AuthFunction::SalesReturn] = 3;
    st.Settings.AuthLevels[AuthFunction::ApplyDiscounts] = 4;
    prompts.ExpectBox("Required Authorization Level = 4").title("Access Denied");
    Expect<TransO>("TransO", [this](TransO& w) {
        EXPECT_FALSE(w.vaBtn2->isEnabled());
        EXPECT_FALSE(w.vaBtn4->isEnabled());
        EXPECT_FALSE(w.vaBtn6->isEnabled());
        EXPECT_FALSE(w.Check1->isEnabled());  // no right to returns
        EXPECT_TRUE(w.Check2->isEnabled());
        // Each of the three keys belongs to a disabled tax button and beeps once, hence the count
        // of 3.
        ui::SendKeys("{F4}{F7}{F8}");
        EXPECT_EQ(prompts.beeps(), 3);
        ui::SendKeys("{F9}");  // the discount right is refused with its box
        EXPECT_TRUE(w.isVisible());
        ui::SendKeys("~");
    });
    ShowTransO(st);
}

TEST_F(TransOptions, ExemptWindowClearsASharedNontaxableSet) {
    // Shares tax 1 with the set chosen below, so the whole nontaxable set is cleared and tax 2
    // becomes taxable again.
    st.TransHeader.NontaxableSet = TaxSet::Tax1And2;
    st.TransHeader.ManualTax1 = TransoM("0.40");
    st.TaxTable.Rate3 = 2.0f;  // tax 3 has a rate but is switched off: not in use
    Expect<TransO>("TransO", [](TransO&) { ui::SendKeys("{F7}"); });
    Expect<TaxX>("TaxX", [](TaxX& w) {
        EXPECT_EQ(w.windowTitle(), "Tax Exempt Transaction");
        EXPECT_EQ(w.Check1->text(), "Tax &1 Tax Exempt  (F1)");
        EXPECT_FALSE(w.Check3->isEnabled());
        EXPECT_EQ(w.Check3->value(), 0);
        ui::SendKeys("1");  // the digit key flips box 1
        EXPECT_EQ(w.Check1->value(), 1);
        ui::SendKeys("{F3}");  // a disabled box beeps
        ui::SendKeys("~");
    });
    ShowTransO(st);
    // The beep comes from F3 on the disabled third box. Flipping box 1 with its digit key adds
    // none.
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(st.TransHeader.ExemptSet, TaxSet::Tax1);
    EXPECT_EQ(st.TransHeader.NontaxableSet, TaxSet::None);
    // The 0.40 entered by hand for tax 1 is dropped, because that tax is now exempt.
    EXPECT_EQ(st.TransHeader.ManualTax1, Money());
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

TEST_F(TransOptions, NontaxableWindowShowsTaxesNotInUseAsNontaxable) {
    st.TransHeader.ExemptSet = TaxSet::Tax1;
    Expect<TaxNon>("TaxNon", [](TaxNon& w) {
        EXPECT_EQ(w.Label1->text(), "Check the boxes for taxes that are to be Nontaxable.");
        EXPECT_TRUE(w.Check3->value() != 0);
        EXPECT_FALSE(w.Check3->isEnabled());
        // Only box 2 is flipped, but box 3 is already shown as checked, so the stored set is {2,3}
        // and not {2}.
        ui::SendKeys("{F2}~");
    });
    EXPECT_TRUE(ShowTaxNon(st));
    EXPECT_EQ(st.TransHeader.NontaxableSet, TaxSet::Tax2And3);
    EXPECT_EQ(st.TransHeader.ExemptSet, TaxSet::Tax1);  // no tax in common

    // Cancel changes nothing.
    Expect<TaxNon>("TaxNon", [](TaxNon&) { ui::SendKeys("{F1}{ESC}"); });
    // F1 had flipped box 1 before Esc, so an accepted window would have stored all three taxes.
    EXPECT_FALSE(ShowTaxNon(st));
    EXPECT_EQ(st.TransHeader.NontaxableSet, TaxSet::Tax2And3);
}

TEST_F(TransOptions, AManualTaxTwoTakesItOutOfTheNontaxableSet) {
    st.TransHeader.NontaxableSet = TaxSet::All;
    st.TaxTable.On3 = 0;
    st.TransHeader.ManualTax3 = TransoM("0.75");  // carried through while its box is off
    Expect<TransO>("TransO", [](TransO&) { ui::SendKeys("{F8}"); });
    Expect<Taxmanl>("Taxmanl", [](Taxmanl& w) {
        EXPECT_FALSE(w.Text3->isEnabled());
        EXPECT_EQ(w.Text3->text(), "0.75");
        EXPECT_EQ(w.ActiveBox, 1);
        EXPECT_EQ(w.Text1->text(), "");  // "0.00" is emptied for typing
        // Leaving the tax 1 box formats its empty text back to "0.00", so an untouched box is
        // stored as zero.
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(w.ActiveBox, 2);
        EXPECT_EQ(w.Text1->text(), "0.00");
        // Key 10 is the decimal point, so the three clicks type "1.5", which is stored as 1.50.
        w.Tnumber1_Click(1);
        w.Tnumber1_Click(10);
        w.Tnumber1_Click(5);
        ui::SendKeys("~");
    });
    ShowTransO(st);
    EXPECT_EQ(st.TransHeader.ManualTax2, TransoM("1.50"));
    EXPECT_EQ(st.TransHeader.ManualTax3, TransoM("0.75"));
    // From all taxes, removing tax 2 gives {1,3}, and the carried 0.75 for tax 3 then leaves {1}.
    // A manual amount counts even when its box is disabled.
    EXPECT_EQ(st.TransHeader.NontaxableSet, TaxSet::Tax1);  // 2 for the manual tax, 3 for its own
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

TEST_F(TransOptions, ANegativeManualTaxFollowsSettingsCellFour) {
    // This settings cell also governs manual taxes: when it is on, "-1" becomes 0.00 on leaving
    // the box, before Enter is pressed.
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    Expect<Taxmanl>("Taxmanl", [](Taxmanl& w) {
        ui::TypeText(w.Text1, "-1");
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(w.Text1->text(), "0.00");
        ui::SendKeys("~");
    });
    EXPECT_TRUE(ShowTaxmanl(st));
    EXPECT_EQ(st.TransHeader.ManualTax1, Money());
}

// A return of the whole sale, exempt from tax 2, with 10 % off: the totals take each in turn.
TEST_F(TransOptions, TheTotalsFollowTheOptions) {
    // Sets the baseline before any option is chosen, so the later totals can be read as
    // differences from 15.00 and 1.05.
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, TransoM("15.00"));
    EXPECT_EQ(st.TransTotals.TaxTotal, TransoM("1.05"));  // 6 % of 15 + 1.5 % of 10

    Expect<TransO>("TransO", [](TransO&) { ui::SendKeys("{F3}~"); });
    ShowTransO(st);
    EXPECT_NE(st.TransHeader.SalesReturn, 0);

    Expect<TransO>("TransO", [](TransO&) { ui::SendKeys("{F7}"); });
    Expect<TaxX>("TaxX", [](TaxX&) { ui::SendKeys("{F2}~"); });
    ShowTransO(st);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // Exempting tax 2 takes off 1.5 percent of 10.00, which is 0.15, and leaves the 6 percent of
    // 15.00. Exempt2 records the goods amount that was exempted, 10.00, and not the tax saved.
    EXPECT_EQ(st.TransTotals.TaxTotal, TransoM("0.90"));
    EXPECT_EQ(st.TransTotals.Exempt2, TransoM("10.00"));

    Expect<TransO>("TransO", [](TransO&) { ui::SendKeys("{F9}"); });
    Expect<Tdiscount>("Tdiscount", [](Tdiscount&) { ui::SendKeys("10~"); });
    ShowTransO(st);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // 10 percent of the 15.00 in goods is 1.50. SaleTotal is net of the discount and excludes tax,
    // and it stays positive although the sale is a return.
    EXPECT_EQ(st.TransTotals.DiscountAmount, TransoM("1.50"));
    EXPECT_EQ(st.TransTotals.SaleTotal, TransoM("13.50"));
}

}  // namespace
