// The quick inventory apply at each place of its one database transaction: another station holding the
// store at the begin, the product's write refused, a commit that cannot finish. The box once, after the
// rollback, with "  (getinventory2)" on what no step trapped; Cancel writes nothing and holds nothing;
// Retry once the other station let go writes once.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/waits.h"
#include "register/core/enums.h"
#include "register/sales/invqwik_apply.h"
#include "tests/register/accounts/products_fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/store_faults.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(quickruns_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(quickruns_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

namespace {

constexpr const char* kRunsTitle = "Selvo\u00ae Cash Register";

Money InvqwikRunsM(const char* s) { return *Money::parse(s); }

enum class Way { StoreHeld, WriteRefused, StoreRead };

struct QuickRuns : ProductStore, OtherStation {
    rt::ScopedWaitHook quiet{[](int64_t) {}};

    void SetUp() override {
        open();
        st.Station.QuantityFormat = "########0.00 ";
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        addProduct("P100", {{"Description One", "Widget"}, {"Inventory Qty", InvqwikRunsM("10")}, {"Average Cost", InvqwikRunsM("4")},
                            {"Current Cost", InvqwikRunsM("4")}});
    }
    void TearDown() override {
        if (other) LetGo();
        db::ResetWaitBounds();
        st.DbHandles = DbHandlesRecord{};
    }
    void LetGo() {
        OtherStation::LetGo();
        db::ResetWaitBounds();
    }
    void Arrange(Way way) {
        if (way == Way::StoreHeld) Hold("quickruns_store_writer", data, suite::fn::Products);
        // A long read of another station: the update goes in, the commit cannot finish.
        if (way == Way::StoreRead) Hold("quickruns_store_reader", data, "store.db");
        if (way == Way::WriteRefused) testsupport::RefuseWrites(data + "/store.db", "product1", true);
    }
    Money Stored(const char* field) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [product1] WHERE [Product Code] = ?", {"P100"},
                                           db::dbOpenSnapshot);
        const Money m = rs(field).toMoney();
        d.Close();
        return m;
    }
    std::string AuditLog() {
        std::ifstream in(data + "/auditlog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(QuickRuns, AFailureAtEachPlaceShowsItsBoxOnceAfterTheRollbackAndWritesNothing) {
    struct Case {
        const char* name;
        Way way;
        std::string box;  // whole text; for the refused write, the line after the error's text
        bool lock;
    };
    const Case cases[] = {
        {"at the begin", Way::StoreHeld, kStoreLockedText + "  (getinventory2)", true},
        {"the product's write", Way::WriteRefused, "In Sub getinventory2.  ERROR: ", false},
        {"at the commit", Way::StoreRead, kCommitBlockedText + "  (getinventory2)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuickLookup shown = getinventory2(st, "P100");
        Arrange(c.way);
        auto& box = c.lock ? prompts.ExpectBox(c.box) : prompts.ExpectBox();
        box.title(kRunsTitle);
        if (c.lock) box.buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
        else box.buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        const size_t from = prompts.shown().size();
        const QuickApplyResult r = QuickApply(st, {"P100", "10", "5.00", shown.cost, shown.average, true});
        prompts.verify();
        ASSERT_EQ(prompts.shown().size(), from + 1);
        EXPECT_FALSE(prompts.shown()[from].whileBusy);
        if (!c.lock) {
            EXPECT_NE(prompts.shown()[from].text.find("\n" + c.box), std::string::npos) << prompts.shown()[from].text;
        }
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.summary, "");
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        EXPECT_EQ(st.DbHandles.Product1.EditMode(), db::dbEditNone);
        if (other) LetGo();
        if (c.way == Way::WriteRefused) testsupport::RefuseWrites(data + "/store.db", "product1", false);
        EXPECT_EQ(Stored("Inventory Qty"), InvqwikRunsM("10"));
        EXPECT_EQ(Stored("Current Cost"), InvqwikRunsM("4"));
        EXPECT_EQ(AuditLog(), "");
    }
}

TEST_F(QuickRuns, RetryAfterALockAtTheBeginOrTheCommitWritesOnce) {
    for (Way way : {Way::StoreHeld, Way::StoreRead}) {
        SCOPED_TRACE(way == Way::StoreHeld ? "at the begin" : "at the commit");
        const Money before = Stored("Inventory Qty");
        const QuickLookup shown = getinventory2(st, "P100");
        Arrange(way);
        RetryOnceLetGo script;
        script.beforeRetry = [this] { LetGo(); };
        script.ExpectBox((way == Way::StoreHeld ? kStoreLockedText : kCommitBlockedText) + "  (getinventory2)")
            .answer(ui::vbRetry);
        const QuickApplyResult r = QuickApply(st, {"P100", "10", "5.00", shown.cost, shown.average, true});
        script.verify();
        EXPECT_TRUE(r.written);
        EXPECT_EQ(Stored("Inventory Qty"), before + InvqwikRunsM("10"));
        EXPECT_FALSE(db::HoldsStoreFromOthers());
    }
    EXPECT_EQ(AuditLog(), "Product Code: P100  Adjustment:  10 \r\nProduct Code: P100  Adjustment:  10 \r\n");
}

// An adjustment whose save is not known (the server saved it): its box offers no Retry, which could
// make it twice; entered again, the server is asked first, the box says the earlier one (named by when it
// was entered) was saved, and the quantity is not adjusted on a guess: the one entered now may be another
// of the same item and quantity (stock that came later), never taken for the one in doubt. Entered once
// more, it is made.
TEST_F(QuickRuns, AnAdjustmentWhoseSaveIsNotKnownOffersNoRetryAndIsNotMadeTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    const QuickLookup shown = getinventory2(st, "P100");
    const QuickApplyInput adjustment{"P100", "10", "5.00", shown.cost, shown.average, true};
    rt::SetClock(rt::MakeDate(2026, 12, 16, 9, 15, 3));
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().title(kRunsTitle).buttons(ui::vbOKOnly);  // not known (3720)
        EXPECT_FALSE(QuickApply(st, adjustment).written);
        prompts.verify();
    }
    EXPECT_EQ(prompts.shown().back().text.substr(0, 60), "The connection to the server broke as the changes were saved");
    EXPECT_EQ(Stored("Inventory Qty"), InvqwikRunsM("20"));

    rt::SetClock(rt::MakeDate(2026, 12, 17, 8, 0, 0));
    prompts.ExpectBox("The server saved the adjustment of P100 by 10 entered on 12-16-2026 at 09:15:03 when the "
                      "connection to it broke. What was entered now was not recorded: enter it again if it is still to "
                      "be recorded.")
        .title(kRunsTitle)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(QuickApply(st, adjustment).written);
    prompts.verify();
    EXPECT_EQ(Stored("Inventory Qty"), InvqwikRunsM("20"));
    EXPECT_TRUE(QuickApply(st, adjustment).written);
    rt::ResetClock();
    EXPECT_EQ(Stored("Inventory Qty"), InvqwikRunsM("30"));
}

}  // namespace
