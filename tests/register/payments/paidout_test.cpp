// Cash paid out: the window driven as a cashier would (offscreen), the PaidOut row, the sales totals and
// the drawer row recorded together or not at all, and another station holding paidout.mdb.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/filenames.h"
#include "platform/runtime/format.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/payments/paidout.h"
#include "register/payments/paidoutwin.h"
#include "register/tender/sales.h"
#include "tests/register/payments/paidout_rows.h"
#include "tests/register/payments/station.h"
#include "tests/register/tender/holding_station.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(paidout_holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

namespace {

using namespace payments_test;

struct PaidOutWindow : Station {
    PaidOutWindow() { drawerRow("TILL1", "350.00", "0", "20.00"); }
    void show(std::function<void(PaidOut&)> cashier) {
        modals.Expect("PaidOut", [cashier](QDialog& d) { cashier(static_cast<PaidOut&>(d)); });
        ShowPaidOut(st, devices, nullptr);
        modals.verify();
    }
    std::vector<paidout_rows::Row> rows() { return paidout_rows::Rows(data); }
    std::array<Money, 3> salesPaidOut() { return paidout_rows::SalesPaidOut(data); }
    void expectNothingRecorded() {
        EXPECT_TRUE(rows().empty());
        for (const Money& m : salesPaidOut()) EXPECT_EQ(m, Money());
        EXPECT_EQ(drawer()[12], M("20.00"));
        EXPECT_EQ(auditEvents("Cash Paid Out."), 0);
    }
    static constexpr const char* kForty = "0123456789012345678901234567890123456789";
};

TEST_F(PaidOutWindow, AnAmountAndExplanationAreRecordedInAllThreePlacesAtOnce) {
    show([](PaidOut& w) {
        EXPECT_EQ(w.windowTitle(), "Cash Paid Out");
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        ui::SendKeys("25{DOWN}");
        EXPECT_EQ(w.Text2->text(), "25.00");
        EXPECT_EQ(w.Amount, M("25.00"));
        ui::SendKeys("Stamps~");
    });
    const auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].date, "12-13-2026");
    EXPECT_EQ(all[0].time, "09:30:00");
    EXPECT_EQ(all[0].employee, "E7");
    EXPECT_EQ(all[0].explanation, "Stamps");
    EXPECT_EQ(all[0].amount, M("25.00"));
    for (const Money& m : salesPaidOut()) EXPECT_EQ(m, M("25.00"));
    EXPECT_EQ(drawer()[12], M("45.00"));
    EXPECT_EQ(drawer()[0], M("350.00"));
    EXPECT_EQ(auditEvents("Cash Paid Out."), 1);
    EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
}

TEST_F(PaidOutWindow, WhatIsTypedDecidesWhatIsRecorded) {
    struct Case {
        const char* what;
        std::function<void(PaidOut&)> cashier;
        const char* explanation;  // nullptr: nothing recorded
        const char* amount;
    };
    const std::string fifty = std::string(kForty) + "ABCDEFGHIJ";
    const Case cases[] = {
        {"both empty", [](PaidOut&) { ui::SendKeys("~"); }, nullptr, nullptr},
        {"fifty characters",
         [&](PaidOut& w) {
             w.Text1->setFocus();
             ui::DoEvents();
             ui::TypeText(nullptr, fifty);
             ui::SendKeys("~");
         },
         kForty, "0.00"},
        {"amount typed and OK at once, no explanation", [](PaidOut&) { ui::SendKeys("7.5~"); }, "", "7.50"},
        {"the keypad's minus and letters",
         [](PaidOut& w) {
             for (int k : {11, 3, 10, 2, 5}) w.Tnumber1_Click(k);  // -3.25
             w.Letters1_Click(0);                                  // in the amount box: nothing
             ui::SendKeys("{DOWN}");
             for (int k : {1, 20, 18, 26, 27, 18}) w.Letters1_Click(k);  // "BUS", space, rubbed out, "S"
             ui::SendKeys("~");
         },
         "BUSS", "-3.25"},
    };
    size_t recorded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.cashier);
        ASSERT_NO_FATAL_FAILURE(paidout_rows::ExpectCase(rows(), recorded, c.explanation, c.amount));
    }
    EXPECT_EQ(drawer()[12], M("24.25"));
    for (const Money& m : salesPaidOut()) EXPECT_EQ(m, M("4.25"));
    EXPECT_EQ(auditEvents("Cash Paid Out."), 3);
}

// The amount is reset when the window comes up, not when a box closes over it.
TEST_F(PaidOutWindow, ABoxClosingOverTheWindowKeepsTheAmountShown) {
    prompts.ExpectBox("Any box");
    show([](PaidOut& w) {
        ui::SendKeys("12{DOWN}Ice");
        ui::MsgBox("Any box", ui::vbOKOnly, "");
        EXPECT_EQ(w.Amount, M("12.00"));
        ui::SendKeys("~");
    });
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].amount, M("12.00"));
}

TEST_F(PaidOutWindow, OpenDrawerWritesItsAuditEventEvenWhenCancelled) {
    show([](PaidOut&) { ui::SendKeys("{F2}{ESC}"); });
    EXPECT_EQ(auditEvents("Opened Cash Drawer from Cash Paid Out Window."), 1);
    expectNothingRecorded();
}

TEST_F(PaidOutWindow, ASalesTableWithoutItsLastRowRollsEverythingBackBeforeItsMessage) {
    {
        db::Database d = open(suite::fn::Sales);
        d.Execute("DELETE FROM [sales] WHERE [Record] = ?", {db::Variant(int16_t{117})});
        d.Close();
    }
    prompts.ExpectBox();
    EXPECT_FALSE(RecordPaidOut(st, M("25.00"), "Stamps"));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text.rfind(kSalesStructureMessage, 0), 0u) << prompts.shown()[0].text;
    EXPECT_FALSE(prompts.shown()[0].whileBusy);
    expectNothingRecorded();
}

// A drawer row that cannot be read fails the drawer step: the paid out is rolled back with it, so the
// PaidOut table, the sales figures and the drawer never disagree.
TEST_F(PaidOutWindow, ADrawerRowThatCannotBeReadRollsThePaidOutBack) {
    {
        db::Database d = open(suite::fn::Drawers);
        d.Execute("UPDATE [Drawers] SET [Food Stamps] = NULL WHERE [Computer Name] = ?", {db::Variant("TILL1")});
        d.Close();
    }
    prompts.ExpectBox().icon(ui::Icon::Information);
    EXPECT_FALSE(RecordPaidOut(st, M("25.00"), "Stamps"));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("In Sub DrawerSave.  ERROR: "), std::string::npos) << prompts.shown()[0].text;
    EXPECT_FALSE(prompts.shown()[0].whileBusy);
    EXPECT_TRUE(rows().empty());
    for (const Money& m : salesPaidOut()) EXPECT_EQ(m, Money());
    EXPECT_EQ(auditEvents("Cash Paid Out."), 0);
}

struct PaidOutLocked : PaidOutWindow, OtherStation {};

TEST_F(PaidOutLocked, PaidOutHeldByAnotherStationAsksAfterTheRollbackAndRetryRecordsOnce) {
    Hold("paidout_holder", data, suite::fn::PaidOut);
    RetryOnceLetGo script;
    script.beforeRetry = [this] { LetGo(); };
    script.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbRetry);
    EXPECT_TRUE(RecordPaidOut(st, M("25.00"), "Stamps"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_FALSE(script.shown()[0].whileBusy);
    EXPECT_NE(script.shown()[0].text.find("  (openpaidout)"), std::string::npos) << script.shown()[0].text;
    EXPECT_EQ(rows().size(), 1u);
    for (const Money& m : salesPaidOut()) EXPECT_EQ(m, M("25.00"));
    EXPECT_EQ(drawer()[12], M("45.00"));
}

}  // namespace
