/*
 * Checks the boxes the register shows by message code and the way a transaction is reset. Message
 * tests script the expected box first, call RegisterMessage and then look at the state it leaves,
 * such as line flags or the answer in BulkInfoText. Reset tests start from a transaction in
 * progress and record each screen call as text, so that the order of the calls can be compared
 * too. In both, the register state is the only link between the calls, so a test that goes on to a
 * second case has to change or clear what the first one left.
 */
#include "register/core/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "register/core/newtrans.h"
#include "register/core/settingsfiles.h"
#include "tests/register/core/fake_screen.h"

namespace {

// The sign is written as an escape, so the comparison does not depend on the encoding of the
// source.
const std::string kTitle = "Selvo\u00ae Cash Register";

// Focus and clear calls are counted instead of being fixed per test, because nearly every message
// makes them and only some tests care how many there were.
class RegisterMessages : public ::testing::Test {
protected:
    RegisterFolders folders;
    RegisterState st;
    ui::test::PromptScript prompts;
    FakeScreen screen;
    int focused = 0;
    int cleared = 0;

    void SetUp() override {
        folders.prepare(st);
        EXPECT_CALL(screen, FocusEntryBox()).WillRepeatedly([this] { ++focused; });
        EXPECT_CALL(screen, ClearEntryBox()).WillRepeatedly([this] { ++cleared; });
        st.TransHeader.LineCount = 1;
        st.TransHeader.CurrentLine = 1;
        // The trailing spaces are deliberate: the texts below expect "WIDGET is ...", so the
        // messages have to trim the code.
        st.SaleLine.ProductCode[1] = "WIDGET   ";
    }
};

struct PlainMessage {
    int16_t code;
    std::string text;
    ui::Icon icon;
};

TEST_F(RegisterMessages, StandardMessages) {
    // Message 7 takes the reason from this field and shows it on a second line.
    st.DialogExchange.BulkInfoText = "(Layaway)";
    // Block and number are each padded to three digits and joined: 4 and 12 become 004012 in
    // message 11.
    st.Numbering.PastBlock = 4;
    st.Numbering.PastSequence = 12;
    const PlainMessage cases[] = {
        {1, "Transactions are limited to 250 line items.", ui::Icon::Information},
        {2, "A Product must first be entered into the transaction!", ui::Icon::Exclamation},
        {3, "Nothing to Delete!", ui::Icon::Exclamation},
        {4,
         "A negative quantity (trade-in/exchange/return) and a Transaction Discount may not be used in the same "
         "transaction.  The Transaction Discount has been deleted.",
         ui::Icon::Exclamation},
        {5,
         "This Gift Certificate has been sold.  It cannot be resold until it has been removed/deleted from the "
         "GIFT.MDB database.",
         ui::Icon::Exclamation},
        {6, "Unable to Find/Open GIFT.MDB", ui::Icon::Exclamation},
        {7, "This transaction requires that the customer be identified.  \r(Layaway)", ui::Icon::Critical},
        {8, "Exceeded System Limits -- This Transaction will be aborted.", ui::Icon::Critical},
        {11, "Could not Find Past Transaction: 004012", ui::Icon::Exclamation},
    };
    for (const PlainMessage& m : cases) {
        prompts.ExpectBox(m.text).title(kTitle).icon(m.icon).buttons(ui::vbOKOnly);
        RegisterMessage(st, screen, m.code);
    }
    prompts.ExpectBox("THIS PURCHASE REQUIRES THAT YOU CHECK THE CUSTOMER'S IDENTIFICATION!")
        .title("ID REQUIRED")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    RegisterMessage(st, screen, RegisterMessageCode::IdRequired);
    // Nine messages from the table and the identification box, each giving the focus back once.
    EXPECT_EQ(focused, 10);
    EXPECT_EQ(cleared, 1);  // only the line limit empties the entry box
}

TEST_F(RegisterMessages, UnknownCodeShowsNothingButFocusesTheEntryBox) {
    RegisterMessage(st, screen, 13);
    RegisterMessage(st, screen, 0);
    // An unknown code is ignored without an error, but the focus still returns to the entry box.
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(focused, 2);
}

TEST_F(RegisterMessages, EntryBoxThatCannotTakeTheFocusIsIgnored) {
    // A later expectation takes precedence over the one in SetUp, so here the focus call throws.
    // The error must not leave RegisterMessage, since the message itself was already shown.
    EXPECT_CALL(screen, FocusEntryBox()).WillRepeatedly([] { throw rt::RuntimeError(5); });
    prompts.ExpectBox("Nothing to Delete!");
    RegisterMessage(st, screen, RegisterMessageCode::NothingToDelete);
}

TEST_F(RegisterMessages, NotAvailableIsShownOnceALine) {
    st.DialogExchange.BulkInfoText = " 38";
    prompts.ExpectBox("WIDGET is not available in this quantity. \rCurrent Inventory:  38")
        .icon(ui::Icon::Exclamation)
        .title(kTitle);
    RegisterMessage(st, screen, RegisterMessageCode::NotAvailable);
    // The flag belongs to the line, so the one-time warning is remembered per line, not per
    // product.
    EXPECT_TRUE(st.SaleLine.LineFlags[1] & LineFlag::AvailabilityWarned);
    // A larger quantity does not bring the warning back.
    st.SaleLine.Quantity[1] = Money::fromWhole(50);
    RegisterMessage(st, screen, RegisterMessageCode::NotAvailable);  // not again for the same line
    EXPECT_EQ(prompts.shown().size(), 1u);

    // A second line: a rental, and a cashier who may not see inventory.
    st.TransHeader.LineCount = 2;
    st.TransHeader.CurrentLine = 2;
    st.SaleLine.ProductCode[2] = "TUX";
    st.SaleLine.TypeCode[2] = LineType::Rental;
    prompts.ExpectBox("TUX is rented.");
    RegisterMessage(st, screen, RegisterMessageCode::NotAvailable);
    st.SaleLine.TypeCode[2] = LineType::Product;
    // Clears the warned flag set by the rental message; otherwise the next call would show
    // nothing.
    st.SaleLine.LineFlags[2] = 0;
    // With protection on, showing inventory needs level 5 and the cashier has 2. The box then ends
    // after the first sentence, its trailing space included, and no stock figure is given away.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ShowInventoryCost] = 5;
    st.Cashier.Level = 2;
    prompts.ExpectBox("TUX is not available in this quantity. ");
    RegisterMessage(st, screen, RegisterMessageCode::NotAvailable);
}

TEST_F(RegisterMessages, RentedOut) {
    const std::string ask =
        "WIDGET is recorded as being already rented out.  Press OK to update records and rent the item in this "
        "transaction.  Press Cancel to cancel rental of this item.";
    prompts.ExpectBox(ask).icon(ui::Icon::Exclamation).buttons(ui::vbOKCancel).answer(ui::vbOK);
    RegisterMessage(st, screen, RegisterMessageCode::RentedOut);
    // The answer goes back through BulkInfoText: empty for OK, "Cancel" for a refusal. The caller
    // has to read it before another message or stock check overwrites it.
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "");
    prompts.ExpectBox(ask).answer(ui::vbCancel);
    RegisterMessage(st, screen, RegisterMessageCode::RentedOut);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "Cancel");

    // Without the right the cashier is told, not asked.
    st.DialogExchange.BulkInfoText = "x";
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::RentOut] = 3;
    prompts
        .ExpectBox(
            "Item is recorded as rented.  Current authorization level will not allow renting this item until "
            "it has been turned in.")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    RegisterMessage(st, screen, RegisterMessageCode::RentedOut);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "Cancel");
}

TEST_F(RegisterMessages, ErrorBoxAndChangedRecord) {
    prompts.ExpectBox("Error 3021: No current record.\r\rThe entry was not completed.")
        .icon(ui::Icon::Critical)
        .title(kTitle);
    ErrorBox(st, 3021, "No current record.");
    prompts.ExpectBox("A record within this transaction has been deleted or changed by another user!")
        .icon(ui::Icon::Exclamation)
        .title(kTitle);
    // Only the first of these two calls shows a box. With the error box that makes the two counted
    // below.
    RecordChanged(st, 1);
    RecordChanged(st, 2);
    EXPECT_EQ(prompts.shown().size(), 2u);
}

// SetUp makes every part of the transaction dirty, so a field that a reset forgets shows up as a
// leftover value. The screen calls go into one list, which lets a test compare their order across
// different methods.
class NewTransactionReset : public ::testing::Test {
protected:
    RegisterFolders folders;
    RegisterState st;
    ui::test::PromptScript prompts;
    std::vector<std::string> calls;
    FakeScreen screen;

    void SetUp() override {
        folders.prepare(st);
        // The formats decide the texts recorded by ShowTotals: "0.00" for amounts and "0" inside
        // the quantity total.
        st.Station.MoneyFormat = "0.00";
        st.Station.QuantityFormat = "0";
        st.TouchSettings.MousePointer = 2;
        using ::testing::_;
        EXPECT_CALL(screen, ClearLines(_)).WillRepeatedly([this](int old) {
            calls.push_back("ClearLines " + std::to_string(old));
        });
        EXPECT_CALL(screen, ShowTotals(_)).WillRepeatedly([this](const TotalTexts& t) {
            calls.push_back("ShowTotals " + t.SubTotal + " " + t.Tax + " " + t.Total + " " + t.QuantityTotal);
        });
        EXPECT_CALL(screen, updateproductbox()).WillRepeatedly([this] { calls.push_back("UpdateProductBox"); });
        EXPECT_CALL(screen, updatetransbox()).WillRepeatedly([this] { calls.push_back("UpdateTransBox"); });
        EXPECT_CALL(screen, ShowOnPole(_, _)).WillRepeatedly([this](int mode, Money) {
            calls.push_back("PoleDisplay " + std::to_string(mode));
        });
        EXPECT_CALL(screen, SetMousePointer(_)).WillRepeatedly([this](int p) {
            calls.push_back("SetMousePointer " + std::to_string(p));
        });
        EXPECT_CALL(screen, HideProductInformation()).WillRepeatedly([this] {
            calls.push_back("HideProductInformation");
        });

        // A transaction in progress: two lines, a customer, options, a tender amount.
        st.TransHeader.LineCount = 2;
        st.TransHeader.CurrentLine = 2;
        st.SaleLine.ProductCode[2] = "A";
        st.SaleLine.SerialNumber[2] = "SN-1";
        // One slot beyond the 250 lines a transaction may have. LineCount never covers it, so
        // clearing only the used lines would leave it behind.
        st.SaleLine.ProductCode[251] = "SCRATCH";
        st.TransTotals.SaleTotal = Money::fromWhole(12);
        st.TenderState.Amount[0] = Money::fromWhole(5);
        st.CurrentCustomer.CustomerCode = "C1";
        st.CurrentCustomer.Identified = -1;
        st.CurrentCustomer.AutoTaxCode = -1;
        st.CurrentCustomer.Balance = Money::fromWhole(3);
        st.CurrentCustomer.PriceCode = "B";
        st.TransHeader.SalesReturn = -1;
        st.TransHeader.Layaway = -1;
        st.TransHeader.TransPercentDiscount = 10;
        st.TransHeader.ManualTax2 = Money::fromWhole(1);
        st.CurrentProduct.CommissionCode = 1;
        st.Cashier.OverrideLevel = 9;
    }
};

TEST_F(NewTransactionReset, LinesOnlyKeepsTheCustomerAndOptions) {
    // Mode 1 empties lines, totals and tenders but keeps what was chosen for the whole sale:
    // customer, return, discount and the override level.
    NewTransaction(st, screen, 1);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(st.TransHeader.CurrentLine, 0);
    EXPECT_EQ(st.SaleLine.SerialNumber[2], "");  // nothing reaches the next line in this slot
    EXPECT_EQ(st.SaleLine.ProductCode[251], "");
    EXPECT_EQ(st.TransTotals.SaleTotal, Money());
    EXPECT_EQ(st.TenderState.Amount[0], Money());
    EXPECT_EQ(st.CurrentProduct.CommissionCode, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1");
    EXPECT_EQ(st.TransHeader.SalesReturn, -1);
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 10);
    EXPECT_EQ(st.Cashier.OverrideLevel, 9);
    // ClearLines is given the old count of 2, so the reset has to note it before LineCount becomes
    // 0. The pointer is restored last, to the style from the touch settings.
    const std::vector<std::string> expected = {"ClearLines 2",     "ShowTotals 0.00 0.00 0.00 (Quantity Total: 0)",
                                               "UpdateProductBox", "UpdateTransBox",
                                               "PoleDisplay 8",    "PoleDisplay 7",
                                               "SetMousePointer 2"};
    EXPECT_EQ(calls, expected);
}

TEST_F(NewTransactionReset, FullResetDropsCustomerOptionsAndOverride) {
    // Mode 0 also drops the customer, the options and the override, so the next sale cannot
    // inherit a discount or a higher level.
    NewTransaction(st, screen, 0);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
    EXPECT_EQ(st.CurrentCustomer.Balance, Money());
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    EXPECT_EQ(st.TransHeader.Layaway, 0);
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0);
    EXPECT_EQ(st.TransHeader.ManualTax2, Money());
    EXPECT_EQ(st.Cashier.OverrideLevel, 0);
    EXPECT_EQ(calls.front(), "ClearLines 2");  // the product information stays: protection is off
}

TEST_F(NewTransactionReset, ProductInformationEndsWithTheOverride) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ProductInfo] = 5;
    st.Cashier.Level = 5;
    NewTransaction(st, screen, 0);
    EXPECT_EQ(calls.front(), "ClearLines 2");  // the cashier's own level allows it
    calls.clear();
    st.Cashier.Level = 2;
    // The override of 9 was what allowed the information to be seen. The reset takes it away, and
    // the cashier's own 2 is below the required 5, so the information is hidden before the lines
    // are cleared.
    st.Cashier.OverrideLevel = 9;
    NewTransaction(st, screen, 0);
    EXPECT_EQ(calls.front(), "HideProductInformation");
}

TEST_F(NewTransactionReset, SettingsOfOneTransactionAreReloadedUnlessKept) {
    ASSERT_TRUE(GetSystemDefaults(st, 0));  // makes the settings files: every cell 0
    // Changed in memory only; the files still say 0. The value after the reset therefore tells
    // whether they were read again.
    st.Settings.Cells[100] = 7;
    NewTransaction(st, screen, 0);
    EXPECT_EQ(st.Settings.Cells[100], 0);
    st.Settings.Cells[100] = 7;
    // Also set in memory only. It must be looked at before any reload, which would put it back to
    // 0 along with the rest.
    st.Settings.Cells[SysDefCell::KeepReceiptChanges] = 1;
    NewTransaction(st, screen, 0);
    EXPECT_EQ(st.Settings.Cells[100], 7);
    st.Settings.Cells[SysDefCell::KeepReceiptChanges] = 0;
    NewTransaction(st, screen, 1);  // lines only: no reload
    EXPECT_EQ(st.Settings.Cells[100], 7);
}

}  // namespace
