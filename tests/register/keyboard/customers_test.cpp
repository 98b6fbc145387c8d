// The keyboard register's customer selection and customer manager on the sample store (C1001 Jane Smith,
// C1002 Tom Baker), worked from the sales window's keys as a cashier works them: F3 opens the selection,
// a code and Enter the manager; its code box is checked as the focus leaves it, also for a key that
// stands for a button (Esc); the history panel stands open by right; a "%" message is an alert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/custsel.h"
#include "register/accounts/lookup.h"
#include "register/core/enums.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/register/accounts/customer_rows.h"

namespace {

const char* const kTitle = "Selvo\u00ae POS Cash Register";
const char* const kRequired = "A customer code is required!";
const char* const kTaken = "That customer number already exists!";

std::string S(const QString& s) { return s.toStdString(); }

struct SelvoCustomers : customer_rows::Reading<till::Till> {
    SelvoCustomers() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    static void key(int code) { ui::SendKey(QApplication::focusWidget(), code); }
    // Replaces the text of the focused box as the cashier does: all of it selected, then typed over.
    static void retype(QLineEdit* box, const std::string& text) {
        box->selectAll();
        ui::SendKey(box, ui::vbKeyDelete);
        ui::TypeText(box, text);
    }
    // F3 on the sales window, the code typed into the selection and Enter: the manager opens on it.
    void manage(const std::string& code, std::function<void(cstmrMngr&)> act) {
        modals.Expect("CustSel", [code](QDialog&) { ui::SendKeys(code + "~"); });
        modals.Expect("cstmrMngr", [act](QDialog& d) { act(static_cast<cstmrMngr&>(d)); });
        ui::SendKey(cr->Text1, ui::vbKeyF3);
        modals.verify();
    }
    void denyHistory() {
        st.Settings.AuthLevels[0] = 1;
        st.Settings.AuthLevels[AuthFunction::ShowCustomerHistory] = 5;
        st.Cashier.Level = 1;
    }
};

// ---- the customer manager's code box -------------------------------------------------------------------

TEST_F(SelvoCustomers, ACodeBoxLeftEmptyIsRequiredAndShowsTheOldCodeAgain) {
    st.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
    manage("C1001", [this](cstmrMngr& w) {
        // No keys, no History button; the focus starts in the code box.
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.vaBtn10, nullptr);
        EXPECT_EQ(w.Letters1[0], nullptr);
        ASSERT_EQ(QApplication::focusWidget(), w.Text1);
        retype(w.Text1, "  ");
        prompts.ExpectBox(kRequired).title(kTitle).icon(ui::Icon::Information);
        key(ui::vbKeyDown);
        prompts.verify();
        EXPECT_EQ(S(w.Text1->text()), "C1001");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);

        // The credit limit is cleaned and taken over as it is left.
        w.Text18->setFocus();
        retype(w.Text18, "$1,234.5");
        key(ui::vbKeyUp);
        EXPECT_EQ(S(w.Text18->text()), "$1234.50");
        EXPECT_EQ(st.CurrentCustomer.CreditLimit, till::M("1234.50"));
        key(ui::vbKeyF2);
    });
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");
    EXPECT_EQ(field("C1001", "Last Name").toText(), "Smith");
}

TEST_F(SelvoCustomers, EscapeChecksTheEmptiedCodeBoxBeforeItReleasesTheCustomer) {
    manage("C1001", [this](cstmrMngr& w) {
        retype(w.Text1, "");
        prompts.ExpectBox(kRequired).title(kTitle);
        key(ui::vbKeyEscape);
        prompts.verify();
        EXPECT_EQ(S(w.Text1->text()), "C1001");
    });
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_TRUE(stored("C1001"));
    EXPECT_FALSE(stored(""));
    EXPECT_EQ(field("C1001", "Last Name").toText(), "Smith");
}

// Another customer's code, the box left by Down, by Esc (Cancel) and by F3 (Notes): refused, the old code
// back, the other record untouched.
TEST_F(SelvoCustomers, AnotherCustomersCodeIsRefusedHoweverTheBoxIsLeft) {
    for (int leaving : {ui::vbKeyDown, ui::vbKeyEscape, ui::vbKeyF3}) {
        SCOPED_TRACE(leaving);
        manage("C1001", [&](cstmrMngr& w) {
            retype(w.Text1, "C1002");
            if (leaving == ui::vbKeyF3) modals.Expect("Notes", [](QDialog& d) { d.reject(); });
            prompts.ExpectBox(kTaken).title(kTitle).icon(ui::Icon::Information);
            key(leaving);
            prompts.verify();
            if (w.isVisible()) {
                EXPECT_EQ(S(w.Text1->text()), "C1001");
                key(ui::vbKeyEscape);
            }
        });
        EXPECT_EQ(field("C1002", "Last Name").toText(), "Baker");
        EXPECT_EQ(field("C1002", "First Name").toText(), "Tom");
        EXPECT_EQ(field("C1001", "Last Name").toText(), "Smith");
    }
}

TEST_F(SelvoCustomers, ALetterCaseChangeAsksAndWritesNothingAndANewCodeIsWrittenAtOnce) {
    st.StationSettings.FocusColour = 0x00FFFF;  // yellow
    manage("C1001", [this](cstmrMngr& w) {
        retype(w.Text1, "c1001");
        key(ui::vbKeyDown);
        EXPECT_TRUE(prompts.shown().empty());
        EXPECT_EQ(field("C1001", "Customer Code").toText(), "C1001");
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);

        // A new code, confirmed: the record is rekeyed before OK and the last name is highlighted.
        w.Text1->setFocus();
        retype(w.Text1, "C3000");
        prompts.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
        key(ui::vbKeyDown);
        prompts.verify();
        EXPECT_FALSE(stored("C1001"));
        EXPECT_EQ(field("C3000", "Last Name").toText(), "Smith");
        EXPECT_EQ(S(w.Text2->styleSheet()), "background-color: #ffff00; color: #000000;");
        key(ui::vbKeyF2);
    });
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C3000");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

// ---- the history panel, the alert ----------------------------------------------------------------------

TEST_F(SelvoCustomers, TheHistoryPanelStandsOpenWithTheRightAndNeverWithout) {
    setField("C1001", "Last Transaction", "000042");
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_TRUE(w.SSFrame1->isVisible());
        EXPECT_EQ(ui::Left(*w.SSFrame1), 5040);
        EXPECT_EQ(ui::Top(*w.SSFrame1), 2790);
        EXPECT_EQ(S(w.Label9[1]->text()), "Last Transaction:  000042");
        // Moving through the boxes and F10 leave it open.
        for (int k : {ui::vbKeyDown, ui::vbKeyDown, ui::vbKeyF10, ui::vbKeyUp}) key(k);
        EXPECT_TRUE(w.SSFrame1->isVisible());
        key(ui::vbKeyEscape);
    });
    denyHistory();
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_FALSE(w.SSFrame1->isVisible());
        for (int k : {ui::vbKeyF10, ui::vbKeyDown}) key(k);
        EXPECT_FALSE(w.SSFrame1->isVisible());
        key(ui::vbKeyF2);
    });
    EXPECT_TRUE(prompts.shown().empty()) << "the right is asked quietly";
}

TEST_F(SelvoCustomers, APercentMessageBeepsAndShowsTheAlert) {
    setField("C1001", "Message", "%Overdue");
    const int beeps = prompts.beeps();
    prompts.ExpectBox("Overdue").title("Alert Message").icon(ui::Icon::Critical);
    manage("C1001", [](cstmrMngr&) { key(ui::vbKeyF2); });
    EXPECT_EQ(prompts.beeps(), beeps + 1);
}

// ---- the customer selection ----------------------------------------------------------------------------

TEST_F(SelvoCustomers, TheSelectionGrowsForASearchAndStartsShortAgain) {
    // "Van " finds Van Dyke alone; trimmed it would find Vance too.
    addRow("customer.mdb", "customer", {{"Customer Code", "C1003"}, {"Last Name", "Van Dyke"}});
    addRow("customer.mdb", "customer", {{"Customer Code", "C1004"}, {"Last Name", "Vance"}});
    modals.Expect("CustSel", [this](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command6, nullptr);
        EXPECT_NEAR(ui::Height(w), CustSel::kShortHeight, 15);
        EXPECT_EQ(st.DialogExchange.LookupMode, 0);
        key(ui::vbKeyF7);
        EXPECT_NEAR(ui::Height(w), CustSel::kTallHeight, 15);
        EXPECT_EQ(st.DialogExchange.LookupMode, -2);
        EXPECT_EQ(S(w.Label4->text()), "Lookup by Customer Name");
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        ui::TypeText(w.Text2, "Van ");
        key(ui::vbKeyF5);  // no erase key
        EXPECT_EQ(S(w.Text2->text()), "Van ");
        key(ui::vbKeyReturn);
    });
    modals.Expect("LookUp", [this](QDialog& d) {
        EXPECT_EQ(st.DialogExchange.LookupResult, "Van ");
        EXPECT_EQ(st.CurrentCustomer.CustomerCode, "Van ");
        EXPECT_EQ(static_cast<LookUp&>(d).DBList1->loadedRows(), 1);
        d.reject();
    });
    ui::SendKey(cr->Text1, ui::vbKeyF3);
    modals.verify();

    // The next showing: short, code entry, both boxes empty. An empty code is Cancel.
    modals.Expect("CustSel", [this](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        EXPECT_NEAR(ui::Height(w), CustSel::kShortHeight, 15);
        EXPECT_EQ(st.DialogExchange.LookupMode, 0);
        EXPECT_EQ(S(w.Text1->text()), "");
        EXPECT_EQ(S(w.Text2->text()), "");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        ui::SendKeys("   ~");
    });
    ui::SendKey(cr->Text1, ui::vbKeyF3);
    modals.verify();
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
}

TEST_F(SelvoCustomers, TheTotalKeysYesOpensTheSelectionAndDoesNotTender) {
    enter("1001");
    st.Settings.Cells[SysDefCell::IdentifyCustomer] = 2;
    const std::string numbering = read("Ndata.tvy");
    int tenders = 0;
    cr->onTender = [&] { ++tenders; };
    prompts.ExpectBox("Customer has not been identified.  Do you want to identify the customer?")
        .buttons(ui::vbYesNo)
        .answer(ui::vbYes);
    modals.Expect("CustSel", [](QDialog& d) {
        EXPECT_EQ(touch::FindTouchPads(&d), nullptr);
        key(ui::vbKeyEscape);
    });
    ui::SendKey(cr->Text1, ui::vbKeyF8);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(tenders, 0);
    EXPECT_EQ(read("Ndata.tvy"), numbering);
}

// ---- a 640 by 480 screen -------------------------------------------------------------------------------

struct SelvoCustomersSmallScreen : till::OnScreenOf<SelvoCustomers> {};

TEST_F(SelvoCustomersSmallScreen, BothWindowsFitAndAreCentred) {
    modals.Expect("CustSel", [](QDialog& d) {
        till::ExpectFitsAndCentred(d, 640, 480);
        key(ui::vbKeyF8);
        till::ExpectFitsAndCentred(d, 640, 480);
        key(ui::vbKeyEscape);
    });
    ui::SendKey(cr->Text1, ui::vbKeyF3);
    modals.verify();
    manage("C1001", [](cstmrMngr& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        key(ui::vbKeyEscape);
    });
}

}  // namespace
