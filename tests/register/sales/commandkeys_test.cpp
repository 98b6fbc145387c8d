// The sales screen's command keys on the sample store: moving through and moving lines, the product
// chooser and the information window before a line, and the total key with its checks and the
// transaction number.
#include <gtest/gtest.h>

#include <QAction>

#include "platform/ui/controls.h"
#include "register/accounts/info.h"
#include "register/accounts/lookupp.h"
#include "register/core/numbering.h"
#include "register/receipts/pole.h"
#include "register/sales/prodsel.h"
#include "register/sales/productscrn.h"
#include "register/sales/transdisc.h"
#include "register/sales/transo.h"
#include "tests/register/core/fake_screen.h"
#include "register/accounts/custsel.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;
using till::Till;

// Drives the sales screen by sending keys to its entry box and then reads the result from the
// shared register state, the grid cells and labels, and the numbering file. Boxes and windows are
// scripted through prompts and modals before the key that raises them, because they run inside
// that key's call and one that differs from the script is a failure. Later tests leave the window
// out: they call the total key's and the abort's procedures directly with a bare register state
// and a mock screen, which shows the order of the screen calls.
struct CommandKeys : Till {
    void key(int code, int shift = 0) { ui::SendKey(cr->Text1, code, shift); }
    // Lines 1 to n of 1005, drawn as the entry box draws them.
    void ringUp(int n) {
        // Lines count from 1, so index 0 stays unused. The distinct codes L1, L2 and so on let a
        // test tell the lines apart after a move. The line count and the current line are set
        // before ShowLine, which takes no argument and has only the state to tell it which line to
        // draw.
        for (int i = 1; i <= n; ++i) {
            st.SaleLine.ProductCode[static_cast<size_t>(i)] = "L" + std::to_string(i);
            st.SaleLine.Quantity[static_cast<size_t>(i)] = M("1");
            st.TransHeader.LineCount = st.TransHeader.CurrentLine = static_cast<int16_t>(i);
            cr->ShowLine();
        }
    }
    int current() const { return st.TransHeader.CurrentLine; }
};

// The expected top row is the highlighted line less the 8 shown: 9 gives 1, 17 gives 9 and 20
// gives 12.
TEST_F(CommandKeys, PageDownWithEightLinesShown) {
    for (int16_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        st.TouchSettings.DisplayMode = mode;
        cr->sizeadjust();
        // Each row number below is worked out from 8 shown lines, so the test stops here if the
        // layout gives another count.
        ASSERT_EQ(st.Station.GridShown, 8);
        ringUp(20);
        st.TransHeader.CurrentLine = 3;
        cr->Grid1->setTopRow(1);
        key(ui::vbKeyPageDown);
        EXPECT_EQ(current(), 9);
        EXPECT_EQ(cr->Grid1->topRow(), 1);
        key(ui::vbKeyPageDown);
        EXPECT_EQ(current(), 17);
        EXPECT_EQ(cr->Grid1->topRow(), 9);
        // 17 + 8 would be 25, past the end, so the highlight stops at the last line, 20.
        key(ui::vbKeyPageDown);
        EXPECT_EQ(current(), 20);
        EXPECT_EQ(cr->Grid1->topRow(), 12);
        EXPECT_TRUE(cr->Grid1->isHighlighted(20, 1));
        key(ui::vbKeyPageUp);
        EXPECT_EQ(current(), 12);
        key(ui::vbKeyHome, ui::vbCtrlMask);
        EXPECT_EQ(current(), 1);
        EXPECT_EQ(cr->Grid1->topRow(), 1);
        key(ui::vbKeyEnd, ui::vbCtrlMask);
        EXPECT_EQ(current(), 20);
        EXPECT_EQ(cr->Grid1->topRow(), 12);
    }
}

// Without lines the current line is 0, and Up must leave it there instead of going below it. With
// lines it stays between 1 and the line count, and a Shift move at either end changes neither the
// highlight nor the order.
TEST_F(CommandKeys, ArrowsStopAtTheEndsAndWithShiftMoveTheLine) {
    key(ui::vbKeyUp);  // no lines: nothing
    EXPECT_EQ(current(), 0);
    ringUp(3);
    key(ui::vbKeyDown);
    EXPECT_EQ(current(), 3);
    key(ui::vbKeyDown, ui::vbShiftMask);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(code(3), "L3");
    key(ui::vbKeyUp, ui::vbShiftMask);  // L3 moves up with the highlight
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(code(2), "L3");
    EXPECT_EQ(code(3), "L2");
    // A move swaps the stored lines and must redraw both rows, so the cells are compared as well
    // as the codes.
    EXPECT_EQ(cell(2, 1), "L3");
    EXPECT_EQ(cell(3, 1), "L2");
    key(ui::vbKeyUp);
    key(ui::vbKeyUp);
    EXPECT_EQ(current(), 1);
    key(ui::vbKeyUp, ui::vbShiftMask);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(code(1), "L1");
    // The touch arrows send the same keys.
    cr->Tnumber1_Click(1);
    EXPECT_EQ(current(), 2);
}

// Each row gives one state and the reason expected from it, with an empty reason meaning that no
// customer is needed. The exemption is rounded to a whole unit before it counts: 0.40 gives 0,
// 0.60 gives 1 and 1.50 gives 2. Where two reasons apply, the row fixes which is named: the
// exemption before the layaway, the serial number before the rental.
TEST(CustomerReason, WhatMakesTheTotalKeyAskForACustomer) {
    struct {
        const char* exempt3;
        int16_t exemptSet;
        int16_t layaway;
        // At 1 this setting takes the exemption out of the reasons and lets the next one through:
        // the two rows with exemptSet 3 and layaway -1 differ only here, and the answer goes from
        // "(Tax Exempt)" to "(Layaway)".
        int noIdWhenExempt;
        int16_t flags;
        int16_t type;
        // -1 means that the customer is known, which silences the reason: the two payment rows
        // differ only in this.
        int16_t identified;
        const char* reason;
    } cases[] = {
        {"0.40", 0, 0, 0, 0, LineType::Product, 0, ""},
        {"0.60", 0, 0, 0, 0, LineType::Product, 0, "(Tax Exempt)"},
        {"1.50", 0, 0, 0, 0, LineType::Product, 0, "(Tax Exempt)"},
        {"0.50", 0, 0, 0, 0, LineType::Product, 0, ""},  // half to even: 0
        {"0", 3, -1, 0, 0, LineType::Product, 0, "(Tax Exempt)"},
        {"0", 3, -1, 1, 0, LineType::Product, 0, "(Layaway)"},
        {"0", 0, 0, 0, LineFlag::SerialNumber, LineType::Rental, 0, "(Serial Number)"},
        {"0", 0, 0, 0, 0, LineType::Rental, 0, "(Rental)"},
        {"0", 0, 0, 0, 0, LineType::Payment, 0, "(Payment)"},
        {"0", 0, 0, 0, 0, LineType::Payment, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exempt3) + " " + c.reason);
        // A fresh state for each row keeps one row's flags and totals from reaching the next.
        RegisterState st;
        st.TransTotals.Exempt3 = M(c.exempt3);
        st.TransHeader.ExemptSet = c.exemptSet;
        st.TransHeader.Layaway = c.layaway;
        st.Settings.Cells[SysDefCell::NoIdWhenExempt] = static_cast<uint8_t>(c.noIdWhenExempt);
        // The flags and type go on the second of two lines, so a check that looked at the first
        // line alone would miss them.
        st.TransHeader.LineCount = 2;
        st.SaleLine.LineFlags[2] = c.flags;
        st.SaleLine.TypeCode[2] = c.type;
        st.CurrentCustomer.Identified = c.identified;
        EXPECT_EQ(CustomerReason(st), c.reason);
    }
}

// Three ways through the total key: a sale that takes a new number, one held back for its
// customer, and a recalled one that keeps its number and leaves the numbering file as it was.
TEST_F(CommandKeys, TheTotalKeyTakesTheNextNumberUnlessTheSaleWasRecalled) {
    prompts.ExpectBox("A Product must first be entered into the transaction!");
    key(ui::vbKeyF8);
    enter("1001");
    const std::string before = st.Numbering.NumberText;
    std::string atTender;
    int tenders = 0;
    // The number is copied at the moment the tender would open, since that is the number the sale
    // is tendered under. The count shows whether a key press got that far.
    cr->onTender = [&] {
        atTender = st.Numbering.NumberText;
        ++tenders;
    };
    // A tax-3 exemption under half a unit needs no customer.
    st.TransTotals.Exempt3 = M("0.40");
    key(ui::vbKeyF8);
    ASSERT_EQ(tenders, 1);
    EXPECT_NE(atTender, before);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "");

    st.TransTotals.Exempt3 = M("0.60");
    prompts.ExpectBox("This transaction requires that the customer be identified.  \r(Tax Exempt)");
    key(ui::vbKeyF8);
    EXPECT_EQ(tenders, 1);

    // With the exemption gone, nothing asks for a customer any more, so the recalled sale can
    // reach the tender.
    st.TransTotals.Exempt3 = Money();
    st.TransHeader.Recalled = 1;
    const std::string ndata = read("Ndata.tvy");
    const std::string number = st.Numbering.NumberText;
    // This entry reaches the tender just as F8 does, which takes the count from 1 to 2.
    enter("XXYZ119");
    ASSERT_EQ(tenders, 2);
    EXPECT_EQ(atTender, number);
    EXPECT_EQ(read("Ndata.tvy"), ndata);
}

// F3 without a customer and the total key's Yes to the reminder open the customer selection (kept from
// the start-up); No goes on to the tender.
TEST_F(CommandKeys, F3AndTheTotalKeysReminderOpenTheCustomerSelection) {
    // The address of the window loaded beforehand is kept to show that F3 brings up that same
    // window and does not build another.
    const CustSel* loaded = LoadCustSel(st, cr.get());
    modals.Expect("CustSel", [&](QDialog& d) {
        EXPECT_EQ(&d, loaded);
        ui::SendKeys("{ESC}");
    });
    key(ui::vbKeyF3);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");

    enter("1001");
    // With 2 in this cell the total key only reminds: the cashier may decline, unlike with the
    // required identification, whose box leads to no tender.
    st.Settings.Cells[SysDefCell::IdentifyCustomer] = 2;
    int tenders = 0;
    cr->onTender = [&] { ++tenders; };
    prompts.ExpectBox("Customer has not been identified.  Do you want to identify the customer?")
        .buttons(ui::vbYesNo)
        .answer(ui::vbYes);
    modals.Expect("CustSel", [](QDialog&) { ui::SendKeys("{ESC}"); });
    key(ui::vbKeyF8);
    // After Yes the key press ends with the selection, even when that is left by Esc. The cashier
    // has to press the total key again to reach the tender.
    EXPECT_EQ(tenders, 0);
    prompts.ExpectBox("Customer has not been identified.  Do you want to identify the customer?").answer(ui::vbNo);
    key(ui::vbKeyF8);
    EXPECT_EQ(tenders, 1);
}

TEST_F(CommandKeys, TheTenderWindowsCancelGivesTheNumberBack) {
    enter("1001");
    const std::string ndata = read("Ndata.tvy");
    // An amount is planted so that its clearing can be seen: it is zero after the first F8 and
    // still 5 after the second, which stops earlier.
    st.TenderState.Amount[TenderSlot::Cash] = M("5");
    modals.Expect("Tender", [&](QDialog&) {
        // The new number is already in the file while the window is up, so Esc has to put the
        // former content back.
        EXPECT_NE(read("Ndata.tvy"), ndata);
        ui::SendKeys("{ESC}");
    });
    key(ui::vbKeyF8);
    EXPECT_EQ(read("Ndata.tvy"), ndata);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], Money());
    // A payment of nothing stops before the tender amounts are cleared.
    modals.Expect("CRQty", [](QDialog& d) { ui::SendKey(static_cast<CRQty&>(d).Text1, ui::vbKeyEscape); });
    enter("8001");  // its amount asked on the keypad, left at 0
    st.SaleLine.Quantity[2] = Money();
    st.TenderState.Amount[TenderSlot::Cash] = M("5");
    prompts.ExpectBox(
        "A rental, payment, or gift certificate quantitity is zero or less.   Please process returns of these items "
        "as 'Sales Returns'.");
    key(ui::vbKeyF8);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("5"));
}

// The codes come back with the tagged ones first and the picked one last, and each is rung up as
// if it had been entered.
TEST_F(CommandKeys, TheChooserHandsBackCodesThatAreRungUpInOrder) {
    modals.Expect("ProdSel", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyReturn); });
    modals.Expect("lookupP", [](QDialog&) {
        ui::SendKey(nullptr, ui::vbKeyF2);  // 3001 tagged
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyF2);  // 3003 tagged
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyReturn);  // 3004 picked
    });
    ui::TypeText(cr->Text1, "3001");
    key(ui::vbKeyF9);
    // 3001 is a carry-along: its two components follow it.
    ASSERT_EQ(lines(), 5);
    // 3003 stands twice: once as a component of 3001, then once as the product tagged in the list.
    // Three codes handed back and two components make the five lines.
    const char* codes[] = {"3001", "3002", "3003", "3003", "3004"};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(code(i), codes[i - 1]);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
    // An empty Enter opens the chooser too; leaving it enters nothing.
    modals.Expect("ProdSel", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyEscape); });
    enter("");
    EXPECT_EQ(lines(), 5);
}

TEST_F(CommandKeys, TheInformationWindowComesFirstWhenTheViewAsksForIt) {
    cr->menuviewarray[4]->setChecked(true);
    modals.Expect("info", [](QDialog& d) { ui::Click(static_cast<info&>(d).vaBtn1[0]); });
    enter("1003");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1003");
    // "(Next)" served one line.
    EXPECT_FALSE(cr->menuviewarray[4]->isChecked());
    // No window is scripted for this entry, so one opening again would be reported as a failure.
    enter("1001");
    EXPECT_EQ(lines(), 2);
    cr->menuviewarray[5]->setChecked(true);
    modals.Expect("info", [](QDialog& d) { ui::Click(static_cast<info&>(d).vaBtn1[1]); });
    enter("1004");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
    EXPECT_FALSE(cr->Image1->isHidden());
}

TEST_F(CommandKeys, F7AdjustsTheHighlightedLineAndTheScreenFollows) {
    prompts.ExpectBox("A Product must first be entered into the transaction!");
    key(ui::vbKeyF7);
    enter("1003");
    modals.Expect("productscrn", [](QDialog& d) {
        auto& w = static_cast<productscrn&>(d);
        w.Text1->setFocus();
        // Selecting the whole text makes the 6 replace the quantity that stands there instead of
        // being typed beside it.
        w.Text1->selectAll();
        ui::TypeText(w.Text1, "6");
        w.Text3->setFocus();
        ui::SendKeys("~");
    });
    key(ui::vbKeyF7);
    EXPECT_EQ(qty(1), M("6"));
    EXPECT_EQ(price(1), M("4.49"));
    // The window's OK asked for the refresh, which ran when the focus came back.
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
    EXPECT_EQ(cell(1, 3), "6.00 ");
    // 6 at 4.49 is 26.94, and the total label must show the same amount because this is the only
    // line.
    EXPECT_EQ(cell(1, 5), "26.94  ");
    EXPECT_EQ(cr->Label2->text().toStdString(), "$26.94");
}

TEST_F(CommandKeys, F4SwitchesTheTransactionAndItsDiscountAndTheScreenFollows) {
    enter("1001");
    enter("1002");
    // F9 in the options window leads on to the discount window, so both are scripted, in that
    // order, before the one F4.
    modals.Expect("TransO", [](QDialog&) { ui::SendKeys("{F9}"); });
    modals.Expect("Tdiscount", [](QDialog&) { ui::SendKeys("10~"); });
    key(ui::vbKeyF4);
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 10.0f);
    EXPECT_EQ(cr->Label22->text().toStdString(), "10.00%");
    // 12.48 less 10 % is 11.23 (1.25 off)
    EXPECT_EQ(cr->Label2->text().toStdString(), "$11.23");
    modals.Expect("TransO", [](QDialog&) { ui::SendKeys("{F3}~"); });
    // The screen's button 4 opens the same options window as F4.
    cr->vaBtn_Click(4);
    EXPECT_NE(st.TransHeader.SalesReturn, 0);
    EXPECT_EQ(cr->Label25->text().toStdString(), "Sales Return Transaction");
}


// The total key as a procedure on a screen that expects exactly what it is told, without the window.
struct TotalKeyOnAScreen : ::testing::Test {
    RegisterState st;
    ui::test::PromptScript prompts;
    // The InSequence member below spans the whole test, so the screen calls must come in the order
    // in which they are written. The boxes are scripted separately and are not part of that
    // sequence.
    FakeScreen screen;
    ::testing::InSequence inOrder;

    // Puts a line straight into the state, without the entry box, prices or totals. The count is
    // raised first, so the first line gets index 1.
    void line(int16_t type, const char* quantity, int16_t flags = 0) {
        const int i = ++st.TransHeader.LineCount;
        st.TransHeader.CurrentLine = static_cast<int16_t>(i);
        st.SaleLine.ProductCode[static_cast<size_t>(i)] = "L" + std::to_string(i);
        st.SaleLine.TypeCode[static_cast<size_t>(i)] = type;
        st.SaleLine.Quantity[static_cast<size_t>(i)] = M(quantity);
        st.SaleLine.LineFlags[static_cast<size_t>(i)] = flags;
    }
};

TEST_F(TotalKeyOnAScreen, WithoutLinesOnlyTheMessage) {
    prompts.ExpectBox("A Product must first be entered into the transaction!");
    EXPECT_CALL(screen, FocusEntryBox());
    TotalKey(st, screen);
}

// No screen call is scripted, not even the return to the entry box. The cash amount still being 5
// shows that the stop also comes before the tender amounts are cleared.
TEST_F(TotalKeyOnAScreen, ARentalOfNothingStopsBeforeTheKeysAreGreyed) {
    line(LineType::Rental, "0");
    st.TenderState.Amount[TenderSlot::Cash] = M("5");
    prompts.ExpectBox(
        "A rental, payment, or gift certificate quantitity is zero or less.   Please process returns of these items "
        "as 'Sales Returns'.");
    TotalKey(st, screen);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("5"));
}

TEST_F(TotalKeyOnAScreen, ACustomerRequiredIsAskedForOverGreyedKeysAndNoTenderOpens) {
    line(LineType::Product, "1", LineFlag::SerialNumber);
    EXPECT_CALL(screen, greykeys(1));
    prompts.ExpectBox("This transaction requires that the customer be identified.  \r(Serial Number)");
    EXPECT_CALL(screen, FocusEntryBox());
    // The keys must be released on this path too, or the cashier would be left with greyed keys
    // and no tender window.
    EXPECT_CALL(screen, greykeys(0));
    TotalKey(st, screen);
}

// A recalled sale keeps its number: the tender opens without the numbering file.
TEST_F(TotalKeyOnAScreen, AnIdentificationLineIsAnnouncedOnThePoleThenTheTenderOpens) {
    line(LineType::Product, "1", LineFlag::IdRequired);
    st.TransHeader.Recalled = 1;
    st.MiscText.PoleLine1 = "Welcome";
    std::string poleText;
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Clear, Money()));
    // The pole text has to be read during the call: the announcement borrows PoleLine1, and
    // "Welcome" is back in it by the time TotalKey returns.
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Idle, Money())).WillOnce([&](int, Money) {
        poleText = st.MiscText.PoleLine1;
    });
    prompts.ExpectBox("THIS PURCHASE REQUIRES THAT YOU CHECK THE CUSTOMER'S IDENTIFICATION!").title("ID REQUIRED");
    EXPECT_CALL(screen, FocusEntryBox());
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Clear, Money()));
    EXPECT_CALL(screen, greykeys(1));
    EXPECT_CALL(screen, OpenTender());
    EXPECT_CALL(screen, greykeys(0));
    TotalKey(st, screen);
    EXPECT_EQ(poleText, "    ID  Required");
    EXPECT_EQ(st.MiscText.PoleLine1, "Welcome");
}

// With the customer display on, its "ID Required" label stands while the pole and the box announce it.
TEST_F(TotalKeyOnAScreen, WithTheCustomerDisplayOnItsLabelShowsAroundTheAnnouncement) {
    line(LineType::Product, "1", LineFlag::IdRequired);
    st.TransHeader.Recalled = 1;
    st.Station.CustomerDisplayOn = 1;
    EXPECT_CALL(screen, ShowIdRequired(true));
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Clear, Money()));
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Idle, Money()));
    prompts.ExpectBox("THIS PURCHASE REQUIRES THAT YOU CHECK THE CUSTOMER'S IDENTIFICATION!").title("ID REQUIRED");
    EXPECT_CALL(screen, FocusEntryBox());
    // The label goes down after the box is answered and before the keys are greyed, so it no
    // longer stands when the tender opens.
    EXPECT_CALL(screen, ShowIdRequired(false));
    EXPECT_CALL(screen, ShowOnPole(PoleKind::Clear, Money()));
    EXPECT_CALL(screen, greykeys(1));
    EXPECT_CALL(screen, OpenTender());
    EXPECT_CALL(screen, greykeys(0));
    TotalKey(st, screen);
}

// The abort, on the same screen: only Yes touches the sale or the window.
struct AbortOnAScreen : TotalKeyOnAScreen {};

// No screen call is scripted here, and the line count of 1 shows that the sale is still there.
TEST_F(AbortOnAScreen, AnsweredNoLeavesTheSaleAndTheScreen) {
    line(LineType::Product, "1");
    prompts.ExpectBox("Delete/Abort current Transaction?").answer(ui::vbNo);
    AbortTransaction(st, screen);
    EXPECT_EQ(st.TransHeader.LineCount, 1);
}

}  // namespace
