// A drawer change at each place of its one database transaction: another station holding the store at the
// begin, a step failing (the row's write refused, the work beside it failing or throwing), a commit that
// cannot finish. The boxes in their order after the rollback, "  (drawersave)" on what no step trapped;
// Cancel leaves the row and the totals in memory as they were, nothing held; Retry writes once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/boxstyles.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "register/payments/drawers.h"
#include "store/maker.h"
#include "tests/support/store_faults.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

POS_TEST_CHILD(drawerruns_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(drawerruns_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

namespace {

constexpr const char* kTitle = "Selvo\u00ae Cash Register";
const std::string kBeginLocked = "Couldn't update; currently locked by user 'Admin' on machine 'another station'.";
const std::string kCommitLocked =
    "The database engine stopped the process because you and another user are attempting to change the same "
    "data at the same time.";

// The cashier; before a Retry the other station lets go.
class Cashier : public ui::test::PromptScript {
public:
    std::function<void()> beforeRetry;

protected:
    int doMsgBox(const BoxRequest& box) override {
        const int answer = ui::test::PromptScript::doMsgBox(box);
        if (answer == ui::vbRetry && beforeRetry) std::exchange(beforeRetry, nullptr)();
        return answer;
    }
};

enum class Way { None, StoreHeld, RowRefused, AlongsideFails, AlongsideThrows, StoreRead };

struct DrawerRuns : ::testing::Test {
    testsupport::TempDir tmp;
    std::string data;
    RegisterState st;
    Cashier prompts;
    std::optional<testsupport::Child> other;

    DrawerRuns() {
        store::RegisterWithLayer();
        data = (tmp.path() / "app" / "posdata").string();
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        st.Station.ComputerName = "TILL1";
        st.MiscText.DrawerCash = Money::fromWhole(100);
    }
    ~DrawerRuns() override {
        if (other) LetGo();
        db::ResetWaitBounds();
    }
    void Hold(const char* child, const std::string& path) {
        other.emplace(child, std::vector<std::string>{path});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    void LetGo() {
        other->writeLine("go");
        EXPECT_EQ(other->wait(), 0);
        other.reset();
        db::ResetWaitBounds();
    }
    Money Cash() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/Drawers.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT [Cash] FROM [Drawers] WHERE [Computer Name] = ?", {"TILL1"},
                                           db::dbOpenSnapshot);
        const Money m = rs.Eof() ? Money::fromWhole(-1) : rs("Cash").toMoney();
        d.Close();
        return m;
    }
    // Adds 5 to the cash; the work beside it fails or throws when `way` says so.
    bool Change(Way way) {
        int besides = 0;
        return DrawerChange(
            st,
            [&, way](suite::PostingNotes& notes) {
                ++besides;
                if (way == Way::StoreRead && besides == 1) Hold("drawerruns_store_reader", data + "/store.db");
                if (way == Way::AlongsideFails) {
                    notes.Keep({"The paid out was not written.", suite::box::kNotice, kTitle, true, false});
                    notes.Keep({"Couldn't lock table 'sales'.  (savesales)", suite::box::kLock, kTitle, false, true});
                    st.DialogExchange.PostFailed = 1;
                }
                if (way == Way::AlongsideThrows) throw rt::RuntimeError(3035, "Disk full.");
            },
            [](std::array<Money, 13>& t) { t[0] += Money::fromWhole(5); });
    }
};

TEST_F(DrawerRuns, AFailureAtEachPlaceShowsItsBoxesInOrderAfterTheRollbackAndCancelLeavesTheRow) {
    ASSERT_TRUE(Change(Way::None));  // the row, with 105
    struct Case {
        const char* name;
        Way way;
        std::vector<std::string> boxes;  // whole texts; for the refused row, the line after the error's text
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"at the begin", Way::StoreHeld, {kBeginLocked + "  (drawersave)"}, {suite::box::kLock}},
        {"the row's write", Way::RowRefused, {"In Sub DrawerSave.  ERROR: "}, {suite::box::kNotice}},
        {"the work beside it",
         Way::AlongsideFails,
         {"The paid out was not written.", "Couldn't lock table 'sales'.  (savesales)"},
         {suite::box::kNotice, suite::box::kLock}},
        {"an error no step trapped", Way::AlongsideThrows, {"Disk full.  (drawersave)"}, {suite::box::kLock}},
        {"at the commit", Way::StoreRead, {kCommitLocked + "  (drawersave)"}, {suite::box::kLock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.way == Way::StoreHeld) Hold("drawerruns_store_writer", data + "/Drawers.mdb");
        if (c.way == Way::RowRefused) testsupport::RefuseWrites(data + "/store.db", "Drawers", true);
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            auto& box = c.way == Way::RowRefused ? prompts.ExpectBox() : prompts.ExpectBox(c.boxes[i]);
            box.title(kTitle);
            if (c.flags[i] == suite::box::kLock) box.buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
            else box.buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        }
        st.TenderState.DrawerTotals[0] = Money::fromWhole(7);
        const size_t from = prompts.shown().size();
        EXPECT_FALSE(Change(c.way));
        prompts.verify();
        ASSERT_EQ(prompts.shown().size(), from + c.boxes.size());
        for (size_t i = from; i < prompts.shown().size(); ++i) EXPECT_FALSE(prompts.shown()[i].whileBusy);
        if (c.way == Way::RowRefused) {
            EXPECT_NE(prompts.shown()[from].text.find("\n" + c.boxes[0]), std::string::npos) << prompts.shown()[from].text;
        }
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(7));  // what was rolled back is not kept
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
        if (other) LetGo();
        if (c.way == Way::RowRefused) testsupport::RefuseWrites(data + "/store.db", "Drawers", false);
        EXPECT_EQ(Cash(), Money::fromWhole(105));
    }
}

TEST_F(DrawerRuns, RetryAfterALockRunsTheChangeAgainFromAFreshLoad) {
    ASSERT_TRUE(Change(Way::None));
    for (Way way : {Way::StoreHeld, Way::StoreRead}) {
        SCOPED_TRACE(way == Way::StoreHeld ? "at the begin" : "at the commit");
        if (way == Way::StoreHeld) Hold("drawerruns_store_writer", data + "/Drawers.mdb");
        prompts.beforeRetry = [this] { LetGo(); };
        prompts.ExpectBox((way == Way::StoreHeld ? kBeginLocked : kCommitLocked) + "  (drawersave)").answer(ui::vbRetry);
        const Money before = Cash();
        EXPECT_TRUE(Change(way));
        prompts.verify();
        EXPECT_EQ(Cash(), before + Money::fromWhole(5));
        EXPECT_EQ(st.TenderState.DrawerTotals[0], before + Money::fromWhole(5));
        EXPECT_FALSE(db::HoldsStoreFromOthers());
    }
}

// Another error no step trapped shows Retry and Cancel, as the drawer's boxes always did, but Retry
// there runs nothing again: it is no lock.
TEST_F(DrawerRuns, RetryOnAnErrorThatIsNoLockEndsTheChange) {
    prompts.ExpectBox("Disk full.  (drawersave)").buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    EXPECT_FALSE(Change(Way::AlongsideThrows));
    prompts.verify();
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(Cash(), Money::fromWhole(-1));  // no row was written
}

}  // namespace
