// The customer selection: code entry to the customer manager, the three searches to the look-up list,
// and what each way out leaves in CurrentCustomer, on a copy of the sample store.
#include "register/accounts/custsel.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/lookup.h"
#include "tests/register/accounts/products_fixture.h"

namespace {

class Selection : public ProductStore {
protected:
    void SetUp() override { open(); }
    QWidget owner;
};

TEST_F(Selection, ABlankCodeActsAsCancelAndATrimmedCodeOpensTheManager) {
    st.CurrentCustomer.CustomerCode = "old";
    modals.Expect("CustSel", [](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Select or Add Customer");
        EXPECT_EQ(w.activeBox(), 1);
        ui::TypeText(w.Text1, "   ");
        ui::SendKeys("~");
    });
    ShowCustSel(st, &owner);  // nothing opens
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");

    // A scanned code ending in Enter: the manager at once, on the trimmed code.
    modals.Expect("CustSel", [](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        EXPECT_EQ(w.Text1->text(), "");  // every showing starts afresh
        ui::TypeText(w.Text1, " C1001 ");
        ui::SendKeys("~");
    });
    modals.Expect("cstmrMngr", [](QDialog& d) {
        auto& m = static_cast<cstmrMngr&>(d);
        EXPECT_EQ(m.Text1->text().toStdString(), "C1001");
        ui::Click(m.command1);  // OK - Identify Customer
    });
    ShowCustSel(st, &owner);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(LoadCustSel(st, &owner), LoadCustSel(st, &owner));  // kept, not made again
}

TEST_F(Selection, ASearchTypedOnTheKeysContinuesInTheListWithItsCharacters) {
    modals.Expect("CustSel", [this](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        ui::SendKeys("{F6}");
        EXPECT_EQ(st.DialogExchange.LookupMode, -1);
        ui::SendKeys("{F7}");  // another search changes only the mode and caption
        EXPECT_EQ(st.DialogExchange.LookupMode, -2);
        EXPECT_EQ(w.Label4->text().toStdString(), "Lookup by Customer Name");
        EXPECT_EQ(w.activeBox(), 2);
        EXPECT_FALSE(w.Text1->isEnabled());
        for (int letter : {18, 12, 8}) w.Letters1_Click(letter);  // S M I
        w.Letters1_Click(26);                                     // a blank, passed on untrimmed
        EXPECT_EQ(w.Text2->text().toStdString(), "SMI ");
        w.Letters1_Click(27);
        ui::SendKeys("~");
    });
    modals.Expect("LookUp", [this](QDialog& d) {
        auto& l = static_cast<LookUp&>(d);
        EXPECT_EQ(st.DialogExchange.LookupResult, "SMI");
        EXPECT_EQ(l.DBList1->BoundText(), "C1001");
        ui::SendKeys("{ESC}");
    });
    ShowCustSel(st, &owner);
    // Cancelling the list leaves the search characters.
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "SMI");
    EXPECT_EQ(st.DialogExchange.LookupResult, "");

    // The next showing is code entry again; Cancel after a search started leaves the code empty.
    modals.Expect("CustSel", [this](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        EXPECT_EQ(st.DialogExchange.LookupMode, 0);
        EXPECT_EQ(w.activeBox(), 1);
        EXPECT_TRUE(w.Text1->isEnabled());
        EXPECT_EQ(w.Label4->text().toStdString(), "Lookup by Customer Name");
        ui::SendKeys("{F8}");
        EXPECT_EQ(st.DialogExchange.LookupMode, 1);
        ui::SendKeys("{ESC}");
    });
    ShowCustSel(st, &owner);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
}

TEST_F(Selection, AChosenCustomerOpensTheManager) {
    modals.Expect("CustSel", [](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        ui::Click(w.command5);
        ui::TypeText(w.Text2, "baker");
        ui::Click(w.command1);
    });
    modals.Expect("LookUp", [](QDialog&) { ui::SendKeys("~"); });
    modals.Expect("cstmrMngr", [](QDialog& d) {
        auto& m = static_cast<cstmrMngr&>(d);
        EXPECT_EQ(m.Text1->text().toStdString(), "C1002");
        ui::Click(m.command1);  // OK - Identify Customer
    });
    ShowCustSel(st, &owner);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1002");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

}  // namespace
