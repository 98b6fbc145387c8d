// The entry box of the sales screen, driven as a cashier drives it on the sample store: codes typed,
// scanned or sent by product keys, "=" quantities, "$" prices, "XXYZ" command numbers, the line limit,
// gift certificates, serial numbers, carry-along kits, products made on the fly, and deleting lines.
#include <gtest/gtest.h>


#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/accounts/onthefly.h"
#include "tests/register/sales/build_param.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;
using till::Till;

// The entry box as both registers have it: the keyboard register rings up through the same procedure
// with its own forms of the windows it opens. The cases that press a touch key stay with the touch
// register (Till).
class EntryBox : public Till, public ::testing::WithParamInterface<RegisterBuild> {
protected:
    // GetParam is already valid in a fixture's constructor. The build is set once Till's own
    // constructor has finished and before the case's body makes its first entry.
    EntryBox() { SetRegisterBuild(st, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Builds, EntryBox, ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                         [](const ::testing::TestParamInfo<RegisterBuild>& info) {
                             // The returned text becomes the last part of the test's name, so it
                             // has to be unique for each value and made of letters, digits or
                             // underscores.
                             return std::string(info.param == RegisterBuild::Touch ? "tamber" : "Selvo");
                         });

TEST_F(Till, ACodeASkuAndAProductKeyEachRingUpALineWithTheTotalsAndBoxes) {
    enter("1001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1001");
    EXPECT_EQ(price(1), M("8.99"));
    EXPECT_EQ(cell(1, 2), "Coffee Mug");
    // An entry that has been dealt with leaves the box empty, ready for the next code.
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
    EXPECT_EQ(cr->Label15->text().toStdString(), st.Settings.PriceLevelNames[0]);
    EXPECT_EQ(cr->Label18->text().toStdString(), "EA");
    // A product found by its SKU is sold under its own code.
    enter("012345678905");
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(code(2), "1002");
    EXPECT_EQ(st.TransHeader.CurrentLine, 2);
    // Product key 24 of page 0 carries 1001.
    st.TouchSettings.DisplayMode = 2;
    // DisplayMode is only a stored setting; sizeadjust is called after the change and before the
    // key is pressed.
    cr->sizeadjust();
    cr->PButton_Click(24);
    ASSERT_EQ(lines(), 3);
    EXPECT_EQ(code(3), cr->PKeyCodes[24]);
    // 8.99 + 3.49 + 8.99 = 21.47, tax 7.25 % = 1.56
    EXPECT_EQ(cr->Label2->text().toStdString(), "$21.47");
    EXPECT_EQ(cr->label7->text().toStdString(), "$23.03");
}

TEST_P(EntryBox, AScannedCodeIsCutToSixteenCharacters) {
    prompts.ExpectBox("ABCDEFGHIJKLMNOP does not exist.\nWould you like to create it?")
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    // Twenty characters go in, A to T, and the box names only the first sixteen, A to P. The cut
    // therefore comes before the product is looked up.
    enter("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(st.TransHeader.CurrentLine, 0);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
}

TEST_P(EntryBox, QuantitiesAfterTheEqualsSign) {
    struct {
        const char* typed;
        int noNegative;
        const char* quantity;  // afterwards; the line starts at 3
        bool rangeBox;
    } cases[] = {
        {"=2.345", 0, "2.35", false},
        {"=-1", 1, "3", false},
        {"=-1", 0, "-1", false},
        {"=123456789012345", 0, "3", false},  // 15 characters after "="
        {"=99999999", 0, "3", true},          // refused by the range check: the line keeps its quantity
    };
    enter("1003");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round starts again from 3, so a refused entry is seen as 3 and not as what the
        // round before left.
        st.SaleLine.Quantity[1] = M("3");
        st.Settings.Cells[SysDefCell::NoNegativeQty] = static_cast<uint8_t>(c.noNegative);
        if (c.rangeBox) prompts.ExpectBox().title("Illegal Numeric Expression");
        enter(c.typed);
        EXPECT_EQ(qty(1), M(c.quantity));
        EXPECT_EQ(cr->Text1->text().toStdString(), "");
    }
    // Six of 1003 pass its first quantity break (5).
    enter("=6");
    EXPECT_EQ(price(1), M("4.49"));
    EXPECT_EQ(cell(1, 3), "6.00 ");
}

TEST_P(EntryBox, EqualsWithoutLinesDoesNothingAndAloneOpensTheKeypadWhoseAnswerIsShownOnReturn) {
    // With no line to change, "=" opens no keypad; none has been queued here.
    enter("=");
    EXPECT_EQ(lines(), 0);
    enter("1001");
    // The answer is queued first, because the keypad opens and closes inside the enter call that
    // follows.
    keypad("4");
    enter("=");
    EXPECT_EQ(qty(1), M("4"));
    // The window's OK asked for the refresh: the grid row and the totals follow the new quantity.
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
    EXPECT_EQ(cell(1, 3), "4.00 ");
    EXPECT_EQ(cr->Label2->text().toStdString(), "$35.96");
}

TEST_P(EntryBox, PricesAfterTheDollarSign) {
    // Protection on, with price changes above the cashier's level.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ChangePrices] = 50;
    // A payment on account takes its amount on the keypad and "$" without the right.
    keypad("20");
    enter("8001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(price(1), M("20"));
    // An amount keyed in by hand marks the line as OverRide, the same mark a "$" price leaves.
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::OverRide);
    enter("$5");
    EXPECT_EQ(price(1), M("5"));
    // A product line asks for the right.
    enter("1001");
    prompts.ExpectBox().title("Access Denied");
    enter("$5");
    EXPECT_EQ(price(2), M("8.99"));

    // Protection off: "$0" and "$-5" change nothing; a range error keeps the price and its level.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    enter("$0");
    enter("$-5");
    EXPECT_EQ(price(2), M("8.99"));
    EXPECT_EQ(st.SaleLine.PriceLevel[2], PriceLevel::Standard);
    prompts.ExpectBox().title("Illegal Numeric Expression");
    enter("$99999999");
    EXPECT_EQ(price(2), M("8.99"));
    EXPECT_EQ(st.SaleLine.PriceLevel[2], PriceLevel::Standard);
    // A dollar discount is put on the line first to show that a new price removes it.
    st.SaleLine.DollarDiscount[2] = M("1");
    // Rounded like a quantity: 2.555 becomes 2.56.
    enter("$2.555");
    EXPECT_EQ(price(2), M("2.56"));
    EXPECT_EQ(st.SaleLine.PriceLevel[2], PriceLevel::OverRide);
    EXPECT_EQ(st.SaleLine.DollarDiscount[2], Money());
}

TEST_P(EntryBox, CommandNumbersReachTheDispatcherAndLowerCaseIsAProductCode) {
    // The recorder has to be in place before the first command number, so that the numbers are
    // collected in commands.
    recordCommands();
    enter("XXYZ119");
    // The number is taken from the last three characters. "XXYZ38" gives "Z38", which does not
    // start with a digit and counts as 0, and that 0 is still passed on; "XXYZ038" gives 38.
    enter("XXYZ38");  // "Z38" reads as 0
    enter("XXYZ038");
    EXPECT_EQ(commands, (std::vector<int>{119, 0, 38}));
    prompts.ExpectBox("xxyz119 does not exist.\nWould you like to create it?").answer(ui::vbNo);
    enter("xxyz119");
    // The lower-case text went to the product lookup, so no fourth command was recorded.
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_EQ(lines(), 0);
}

TEST_P(EntryBox, TheTwoHundredAndFiftyFirstLineIsRefused) {
    // The lines are written straight into the arrays, which count from 1, instead of being entered
    // one by one. LineCount and CurrentLine must then be set to match, as the next entry goes in
    // after them.
    for (int i = 1; i <= 249; ++i) {
        st.SaleLine.ProductCode[static_cast<size_t>(i)] = "1005";
        st.SaleLine.Quantity[static_cast<size_t>(i)] = M("1");
    }
    st.TransHeader.LineCount = st.TransHeader.CurrentLine = 249;
    enter("1005");
    EXPECT_EQ(lines(), 250);
    EXPECT_EQ(code(250), "1005");
    prompts.ExpectBox("Transactions are limited to 250 line items.");
    enter("1001");
    EXPECT_EQ(lines(), 250);
    // The refused entry must not move the current line either, or a following "=" or "$" would
    // work on a line that does not exist.
    EXPECT_EQ(st.TransHeader.CurrentLine, 250);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
}

TEST_P(EntryBox, ACarryAlongThatWouldPassTheLimitIsTakenBackWhole) {
    for (int i = 1; i <= 248; ++i) {
        st.SaleLine.ProductCode[static_cast<size_t>(i)] = "1005";
        st.SaleLine.Quantity[static_cast<size_t>(i)] = M("1");
        st.SaleLine.Price[static_cast<size_t>(i)] = M("1");
    }
    st.TransHeader.LineCount = st.TransHeader.CurrentLine = 248;
    // 3001 and its two components would make 251 lines.
    prompts.ExpectBox("Transactions are limited to 250 line items.");
    // The kit's own line would be 249 and its first component 250; the second component finds no
    // room. The limit is thus met halfway through the kit, and the two lines that did fit have to
    // go as well.
    enter("3001");
    EXPECT_EQ(lines(), 248);
    // The count alone would not show leftovers, so the freed places are checked too.
    EXPECT_EQ(code(249), "");
    EXPECT_EQ(code(250), "");
}

TEST_P(EntryBox, ARentalRecordedAsOutIsTakenBackWhenTheCashierCancels) {
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        // A stock of 0 is what makes the rental product count as already out.
        d.Execute("UPDATE product1 SET [Inventory Qty] = 0 WHERE [Product Code] = '4001'");
        d.Close();
    }
    enter("1001");
    prompts.ExpectBox(
                "4001 is recorded as being already rented out.  Press OK to update records and rent the item in this "
                "transaction.  Press Cancel to cancel rental of this item.")
        .answer(ui::vbCancel);
    enter("4001");
    EXPECT_EQ(lines(), 1);
    prompts.ExpectBox(
                "4001 is recorded as being already rented out.  Press OK to update records and rent the item in this "
                "transaction.  Press Cancel to cancel rental of this item.")
        .answer(ui::vbOK);
    enter("4001");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(code(2), "4001");
    // Its recording rents it again without asking whether another station rented it out meanwhile.
    EXPECT_NE(st.SaleLine.LineFlags[2] & LineFlag::RentOutAgreed, 0);
    EXPECT_EQ(st.SaleLine.LineFlags[1] & LineFlag::RentOutAgreed, 0);
}

TEST_P(EntryBox, AGiftCertificateTakenBackInAReturnWaitsForItsList) {
    {
        db::Database gift = db::DBEngine::Workspaces(0).OpenDatabase(data + "/gift.mdb");
        gift.Execute("INSERT INTO Gift ([Certificate SN], Redeemed, [Face Value]) VALUES (?, 0, ?)",
                     {"GC7", M("40")});
        gift.Close();
    }
    // In a return, the certificate is picked from the list of certificates instead of having its
    // number typed, so a LookUp window is expected and no serial window.
    st.TransHeader.SalesReturn = -1;
    // Cancelled: no line.
    modals.Expect("LookUp", [](QDialog&) { ui::SendKeys("{ESC}"); });
    enter("5001");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(st.DialogExchange.LookupMode, -7);
    // Chosen: the certificate's number and face value.
    modals.Expect("LookUp", [](QDialog&) { ui::SendKeys("~"); });
    enter("5001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "GC7");
    EXPECT_EQ(price(1), M("40"));
}

TEST_P(EntryBox, AGiftCertificateNumberIsTakenOnce) {
    serialNumber("gc100");
    enter("5001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "gc100");
    EXPECT_EQ(price(1), M("25"));
    serialNumber("gc100");
    prompts.ExpectBox("That Gift Certificate has already been selected.").icon(ui::Icon::Information);
    enter("5001");
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    EXPECT_EQ(cell(2, 1), "");
    // Without a number the certificate is not sold.
    modals.Expect("serial", [](QDialog& d) { ui::SendKey(static_cast<serial&>(d).Text1, ui::vbKeyEscape); });
    enter("5001");
    EXPECT_EQ(lines(), 1);
}

TEST_P(EntryBox, ACertificateSoldBeforeTakesTheOnlyLineBackAndKeepsTheCustomer) {
    addRow(suite::fn::Gift, "Gift", {{"Certificate SN", "GC9"}, {"Face Value", M("25")}});
    // These values are set so that the end of the case can tell removing the line from aborting
    // the sale: a full abort would reset the customer.
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.CustomerCode = "C1001";
    st.TransHeader.Layaway = -1;
    // The log as it stands now, so that only what this entry adds is searched further down.
    const std::string before = read("auditlog.txt");
    // Typed in lower case against the stored "GC9": the search for a sold certificate does not
    // depend on case.
    serialNumber("gc9");
    prompts.ExpectBox(
        "This Gift Certificate has been sold.  It cannot be resold until it has been removed/deleted from the "
        "GIFT.MDB database.");
    enter("5001");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(st.TransHeader.Layaway, -1);
    const std::string after = read("auditlog.txt");
    // The log must have grown. This also keeps the start position of substr within the text.
    ASSERT_GT(after.size(), before.size());
    // Taking back the only line is logged as deleting all lines, although customer and layaway
    // stay as they were.
    EXPECT_NE(after.substr(before.size()).find("Deleted All Lines From Transaction"), std::string::npos);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_P(EntryBox, ASerialNumberedProductAsksItsNumberAndKeepsAnEmptyOne) {
    serialNumber("DR-1");
    enter("6001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "DR-1");
    // Unlike a gift certificate, a product keeps its line when the number is left out; the serial
    // number is just stored empty.
    modals.Expect("serial", [](QDialog& d) { ui::SendKey(static_cast<serial&>(d).Text1, ui::vbKeyEscape); });
    enter("6001");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(st.SaleLine.SerialNumber[2], "");
}

TEST_P(EntryBox, ACarryAlongKitBringsItsComponentsAskingAQuantityAndASerialNumber) {
    enter("3001");
    ASSERT_EQ(lines(), 3);
    EXPECT_EQ(code(2), "3002");
    // The kit's record sets the quantity of this component, so no keypad opens for it.
    EXPECT_EQ(qty(2), M("2"));
    EXPECT_EQ(code(3), "3003");
    EXPECT_EQ(cell(3, 1), "3003");
    EXPECT_EQ(st.TransHeader.CurrentLine, 3);

    // A kit of its own: a component without a quantity and one with a serial number.
    addWorkshopKit();
    keypad("3");
    serialNumber("SN-5");
    enter("3020");
    ASSERT_EQ(lines(), 6);
    EXPECT_EQ(code(5), "1005");
    EXPECT_EQ(qty(5), M("3"));
    EXPECT_EQ(code(6), "6001");
    EXPECT_EQ(st.SaleLine.SerialNumber[6], "SN-5");
}

TEST_P(EntryBox, ALineThatFailsHalfWayIsTakenBackWhole) {
    // A standard sales quantity of zero makes the entry open the keypad, and that pause is what
    // this case uses to change the database in the middle of a line.
    addRow(suite::fn::Products, "product1",
           {{"Product Code", "ZQ1"}, {"Description One", "Loose nails"}, {"Standard Price", M("1")},
            {"Standard Sales Qty", Money()}, {"Inventory Qty", M("50")}});
    enter("1001");
    // While the keypad asks for the quantity another station deletes the product: pricing it fails.
    modals.Expect("CRQty", [this](QDialog& d) {
        db::Database db = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        db.Execute("DELETE FROM product1 WHERE [Product Code] = 'ZQ1'");
        db.Close();
        auto& w = static_cast<CRQty&>(d);
        ui::TypeText(w.Text1, "2");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    // The expected box is given no text, so the case rests on the state left behind and not on the
    // wording.
    prompts.ExpectBox();
    enter("ZQ1");
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    // Every trace of the half-made line is checked: the counters, the code, the quantity, the grid
    // row and the total, which again covers only the mug.
    EXPECT_EQ(code(2), "");
    EXPECT_EQ(qty(2), Money());
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(cr->Label2->text().toStdString(), "$8.99");
}

TEST_P(EntryBox, AnUnknownCodeAnsweredYesMakesTheProductAndTheLine) {
    // Two windows follow each other in this single entry, first the question and then the form for
    // the price, and both are queued beforehand.
    prompts.ExpectBox("NEW7 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    modals.Expect("Onthefly", [](QDialog& d) {
        auto& w = static_cast<Onthefly&>(d);
        ui::TypeText(w.Text1, "2.50");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    enter("NEW7");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "NEW7");
    EXPECT_EQ(price(1), M("2.50"));
    EXPECT_EQ(cell(1, 1), "NEW7");
    // It is a product now: the next entry finds it (with nothing in stock).
    prompts.ExpectBox("NEW7 is not available in this quantity. \rCurrent Inventory:  0");
    enter("NEW7");
    // The stock message only informs; the line is added all the same.
    EXPECT_EQ(lines(), 2);

    prompts.ExpectBox("NEW8 does not exist.\nWould you like to create it?").answer(ui::vbNo);
    enter("NEW8");
    EXPECT_EQ(lines(), 2);
    prompts.ExpectBox("NEW9 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    // Answering Yes and then leaving the form with Escape ends like a No: no line, and the current
    // line stays at 2.
    modals.Expect("Onthefly", [](QDialog& d) { ui::SendKey(static_cast<Onthefly&>(d).Text1, ui::vbKeyEscape); });
    enter("NEW9");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(st.TransHeader.CurrentLine, 2);
    EXPECT_EQ(code(3), "");
}

TEST_P(EntryBox, DeletingLineThreeOfFiveRenumbersTheLines) {
    for (const char* c : {"1001", "1002", "1003", "1004", "1005"}) enter(c);
    cr->Grid1->setRow(3);
    cr->Grid1_Click();
    prompts.ExpectBox("Delete highlighted Item?").answer(ui::vbNo);
    ui::SendKey(cr->Text1, ui::vbKeyF5);
    EXPECT_EQ(lines(), 5);
    // The No above left the highlight where it was, so the second F5 asks about the same line.
    prompts.ExpectBox("Delete highlighted Item?").answer(ui::vbYes);
    ui::SendKey(cr->Text1, ui::vbKeyF5);
    ASSERT_EQ(lines(), 4);
    const char* left[] = {"1001", "1002", "1004", "1005"};
    // Row numbers, grid codes and stored codes are compared separately, because the lines after
    // the gap have to move up in both the grid and the arrays.
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(cell(r, 0), std::to_string(r));
        EXPECT_EQ(cell(r, 1), left[r - 1]);
        EXPECT_EQ(code(r), left[r - 1]);
    }
    EXPECT_EQ(cell(5, 1), "");
    // 8.99 + 3.49 + 24.99 promotional 19.99 + 5.49
    EXPECT_EQ(cr->Label2->text().toStdString(), "$37.96");
    // Shift+Delete deletes too; plain Delete belongs to the box.
    st.Settings.Cells[SysDefCell::NoDeletePrompt] = 1;
    ui::SendKey(cr->Text1, ui::vbKeyDelete);
    EXPECT_EQ(lines(), 4);
    ui::SendKey(cr->Text1, ui::vbKeyDelete, ui::vbShiftMask);
    EXPECT_EQ(lines(), 3);
}

TEST_P(EntryBox, NothingToDeleteAndAbort) {
    prompts.ExpectBox("Nothing to Delete!");
    ui::SendKey(cr->Text1, ui::vbKeyF5);
    enter("1001");
    // Marks a customer as identified, to show that Ctrl+F5 clears the customer together with the
    // lines; plain F5 would only ask about one line.
    st.CurrentCustomer.Identified = -1;
    prompts.ExpectBox("Delete/Abort current Transaction?").answer(ui::vbYes);
    ui::SendKey(cr->Text1, ui::vbKeyF5, ui::vbCtrlMask);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(Till, TheTouchKeysPlusAndMinusOneChangeTheQuantity) {
    enter("1001");
    // Key 8 adds one and key 9 takes one away, so the quantity goes from 1 to 2, 3 and back to 2.
    cr->Tnumber1_Click(8);
    cr->Tnumber1_Click(8);
    EXPECT_EQ(qty(1), M("3"));
    cr->Tnumber1_Click(9);
    EXPECT_EQ(qty(1), M("2"));
    EXPECT_EQ(cell(1, 3), "2.00 ");
}

TEST_P(EntryBox, AClickIntoTheBoxEntersWhatItHolds) {
    ui::TypeText(cr->Text1, "1002");
    // Clicking a filled box works like Enter on its text; the click on the empty box further down
    // has no text to use and opens the chooser instead.
    ui::test::MouseClick(cr->Text1);
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1002");
    // An empty box: the product chooser.
    modals.Expect("ProdSel", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyEscape); });
    ui::test::MouseClick(cr->Text1);
    EXPECT_EQ(lines(), 1);
}

// Escape has two stages: text in the box is cleared without a question, and only an empty box
// leads to the exit question. A No keeps the window open, so the question can come again.
TEST_P(EntryBox, EscapeEmptiesTheBoxAndOnAnEmptyBoxAsksToExit) {
    ui::TypeText(cr->Text1, "12");
    ui::SendKey(cr->Text1, ui::vbKeyEscape);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
    prompts.ExpectBox("Exit Cash Register?").answer(ui::vbNo);
    ui::SendKey(cr->Text1, ui::vbKeyEscape);
    EXPECT_FALSE(cr->unloaded());
    prompts.ExpectBox("Exit Cash Register?").answer(ui::vbYes);
    ui::SendKey(cr->Text1, ui::vbKeyEscape);
    EXPECT_TRUE(cr->unloaded());
}

}  // namespace

namespace {

// A return line takes the transaction discount off: the transaction box stops showing it with the totals.
TEST_P(EntryBox, AReturnLineDropsTheTransactionDiscountFromTheTransactionBoxToo) {
    enter("1001");
    for (bool dollars : {false, true}) {
        SCOPED_TRACE(dollars ? "dollars" : "percent");
        // The round before ended with "=-1", so the quantity must be positive again before a
        // discount is set. That round also removed its own discount, so only one kind is active at
        // a time.
        st.SaleLine.Quantity[1] = M("1");
        if (dollars)
            st.TransHeader.TransDollarDiscount = M("5");
        else
            st.TransHeader.TransPercentDiscount = 10;
        // The discount was written straight into the header, so the box has to be refreshed by
        // hand here. After "=-1" no such call is made: the entry itself must bring the box up to
        // date.
        cr->updatetransbox();
        // Proves that the discount was on show, so that the "None" below is a real change.
        ASSERT_EQ(cr->Label22->text().toStdString(), dollars ? "$5.00" : "10.00%");
        prompts.ExpectBox("A negative quantity (trade-in/exchange/return) and a Transaction Discount may not be used "
                          "in the same transaction.  The Transaction Discount has been deleted.");
        enter("=-1");
        EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0);
        EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());
        EXPECT_EQ(cr->Label22->text().toStdString(), "None");
    }
}

}  // namespace
