// The database form of the lock-retry rule: quiet retries, the box with the tag, Retry and Cancel, other
// errors, and boxes kept for after the rollback inside a transaction.
#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/dbretry.h"

namespace {

class DbRule : public ::testing::Test {
protected:
    void SetUp() override { st.StationSettings.RetryCount = 3; }
    RegisterState st;
    int waits = 0;
    rt::ScopedWaitHook hook{[this](int64_t) { ++waits; }};
    ui::test::PromptScript prompts;
};

TEST_F(DbRule, LocksAreRetriedQuietlyThenRetryStartsANewSeriesAndCancelGivesUp) {
    DbStepRule rule(st, "  (putWO)", "In Sub putWO.  ERROR: ");
    int tries = 0;
    prompts.ExpectBox("Could not update; currently locked.  (putWO)")
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    prompts.ExpectBox().answer(ui::vbCancel);
    EXPECT_FALSE(rule.Step([&] {
        ++tries;
        throw rt::RuntimeError(3260, "Could not update; currently locked.");
    }));
    EXPECT_EQ(tries, 6);  // two quiet retries after each box: the allowance of 3 counts the first try
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(rule.failedError(), 3260);
}

TEST_F(DbRule, OtherErrorsBeepAndShowTheLeadIn) {
    DbStepRule withBlank(st, "  (putWO)", "In Sub putWO.  ERROR: ");
    prompts.ExpectBox("No current record.\nIn Sub putWO.  ERROR:  3021)").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    EXPECT_FALSE(withBlank.Step([] { throw rt::RuntimeError(3021, "No current record."); }));
    DbStepRule plain(st, "  (getandputnotes)", "In Sub getandputnotes.  ERROR: ", nullptr, false);
    prompts.ExpectBox("No current record.\nIn Sub getandputnotes.  ERROR: 3021)");
    EXPECT_FALSE(plain.Step([] { throw rt::RuntimeError(3021, "No current record."); }));
    EXPECT_EQ(waits, 0);
}

TEST_F(DbRule, InsideATransactionTheBoxesAreKeptForAfterTheRollback) {
    PostingNotes notes;
    DbStepRule rule(st, "  (puttransactionlog)", "In Sub puttransactionlog.  ERROR: ", &notes);
    EXPECT_FALSE(rule.Step([] { throw rt::RuntimeError(3186, "Couldn't save; currently locked."); }));
    EXPECT_EQ(waits, 2);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_TRUE(prompts.shown().empty());
    prompts.ExpectBox("Couldn't save; currently locked.  (puttransactionlog)").answer(ui::vbRetry);
    EXPECT_TRUE(notes.ShowAll());  // Retry: the caller runs its database work again from BeginTrans
}

}  // namespace
