// The posting steps while another station holds what they need: the store's write lock (a recording under
// way elsewhere) or the sales table deny-read (another station's sales writer). Two real processes.
#include <gtest/gtest.h>

#include <functional>

#include "common/boxstyles.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/tender/commission.h"
#include "register/tender/custtotals.h"
#include "register/tender/inventory.h"
#include "register/tender/prodstats.h"
#include "register/tender/recordsale.h"
#include "register/tender/sales.h"
#include "tests/register/tender/holding_station.h"
#include "tests/register/tender/posting_fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// Another station in the middle of its recording.
POS_TEST_CHILD(posting_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station's sales writer: the sales table held deny-read until told to let go.
POS_TEST_CHILD(posting_sales_holder) { return testsupport::HoldTableDenyRead(args.at(0), "sales"); }

namespace {

class PostingLocked : public PostingStoreTest, public OtherStation {
protected:
    void TearDown() override {
        db::ResetWaitBounds();
        PostingStoreTest::TearDown();
    }

    int waits = 0;
    rt::ScopedWaitHook countWaits{[this](int64_t) { ++waits; }};
};

const char* const kSaveLocked = "Couldn't save; currently locked by user 'Admin' on machine 'another station'.";

// A step written outside a transaction (a void from the recall menu): the layer waited its bound already,
// so the box comes without quiet retries of its own; Cancel fails the posting, Retry once the other station
// let go writes.
TEST_F(PostingLocked, AWritingStepMeetsTheBoxWithItsTagAndRetryWritesOnceTheHolderLetsGo) {
    addProduct("P1", {{"Day Qty", M("1")}, {"Inventory Qty", M("10")}});
    addRow(suite::fn::Customer, "customer", {{"Customer Code", "C1"}});
    addRow(suite::fn::Employee, "employee", {{"Employee ID", "CASH"}});
    st.TransHeader.CurrentLine = 1;
    st.SaleLine.ProductCode[1] = "P1";
    st.SaleLine.Quantity[1] = M("1");
    st.SaleLine.Price[1] = M("2.00");
    st.CurrentCustomer.CustomerCode = "C1";
    st.TransTotals.SaleTotal = M("8.00");
    st.Numbering.NumberText = "000042";
    struct Case {
        const char* tag;
        std::function<void(RegisterState&)> step;
        std::function<Money()> written;
    } cases[] = {
        {"  (putproductshort)",
         [](RegisterState& s) {
             ProductSalesRecord ps;
             getproductshort(s, "P1", ps);
             ps.DayQty += M("2");
             putproductshort(s, ps);
         },
         [this] { return product("P1", "Day Qty"); }},
        {"  (getandputcust)",
         [](RegisterState& s) {
             ASSERT_TRUE(OpenDb(s, DbNumber::Customer));
             getandputcust(s);
         },
         [this] {
             return stored(suite::fn::Customer, "customer", "Customer Code", "C1", "Month to Date").moneyOr(Money());
         }},
        {"  (inventoryupdate)", [](RegisterState& s) { inventoryupdate(s); },
         [this] { return product("P1", "Inventory Qty"); }},
        {"  (getandputemloy)",
         [](RegisterState& s) {
             ASSERT_TRUE(OpenDb(s, DbNumber::Employee));
             ProductSalesRecord ps;
             ps.CommissionCode = 1;
             getandputemploy(s, ps);
         },
         [this] {
             return stored(suite::fn::Employee, "employee", "Employee ID", "CASH", "Day Com Products")
                 .moneyOr(Money());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const Money before = c.written();
        for (int answer : {ui::vbCancel, ui::vbRetry}) {
            Hold("posting_store_writer", data, suite::fn::Products);
            RetryOnceLetGo script;
            script.beforeRetry = [this] { LetGo(); };
            script.ExpectBox(std::string(kSaveLocked) + c.tag)
                .title("Selvo\u00ae Cash Register")
                .icon(ui::Icon::Critical)
                .buttons(ui::vbRetryCancel)
                .answer(answer);
            waits = 0;
            st.DialogExchange.PostFailed = 0;
            c.step(st);
            EXPECT_EQ(waits, 0);
            EXPECT_EQ(script.beeps(), 0);
            EXPECT_FALSE(st.DbHandles.Customer.isOpen());
            EXPECT_FALSE(st.DbHandles.Employee.isOpen());
            if (answer == ui::vbCancel) {
                EXPECT_EQ(st.DialogExchange.PostFailed, 1);
                LetGo();
                EXPECT_EQ(c.written(), before);
            } else {
                EXPECT_EQ(st.DialogExchange.PostFailed, 0);
                EXPECT_NE(c.written(), before);
            }
        }
    }
}

// The sales table held deny-read while a sale is recorded: two quiet retries (an allowance of 3 counts the
// first try), then, once the recording's transaction is rolled back and the table let go, the error's text
// alone with Retry and Cancel; Retry records the sale again and writes the figures once.
TEST_F(PostingLocked, TheSalesTableHeldElsewhereIsRetriedQuietlyThenOffersRetry) {
    st.TransTotals.SaleTotal = M("10.00");
    st.TenderState.Amount[TenderSlot::Cash] = M("10.00");
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer);
        Hold("posting_sales_holder", data, suite::fn::Sales);
        RetryOnceLetGo script;
        script.beforeRetry = [this] { LetGo(); };
        script.ExpectBox("Couldn't lock table 'sales'; currently in use by user 'Admin' on machine 'another station'.")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(answer);
        waits = 0;
        suite::PostingNotes notes;
        suite::RunTransaction(
            RecordingForm(st, suite::box::kNotice, true), notes,
            [&] {
                st.DialogExchange.PostFailed = 0;
                return true;
            },
            [&] {
                putsales(st, notes);
                return st.DialogExchange.PostFailed != 1;
            },
            [&] { CloseSales(st); });
        EXPECT_EQ(waits, 2);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].whileBusy);
        EXPECT_FALSE(st.DbHandles.Sales.isOpen());
        EXPECT_FALSE(st.DbHandles.SalesDb.isOpen());
        if (answer == ui::vbCancel) {
            EXPECT_EQ(st.DialogExchange.PostFailed, 1);
            LetGo();
            EXPECT_EQ(salesRows()[SalesRow::DayItems + SalesItem::TransactionCount], Money());
        } else {
            EXPECT_EQ(st.DialogExchange.PostFailed, 0);
            EXPECT_EQ(salesRows()[SalesRow::DayItems + SalesItem::TransactionCount], Money::fromWhole(1));
        }
    }
}

}  // namespace
