// The database form of the lock-retry rule: quiet retries, the box with the tag, Retry and Cancel, other
// errors, and boxes kept for after the rollback inside a transaction.
#include <gtest/gtest.h>

#include "common/boxstyles.h"
#include "common/dbretry.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

class DbRule : public ::testing::Test {
protected:
    void SetUp() override {
        st.StationSettings.RetryCount = 3;
        st.ProgramTitle = "Selvo\u00ae Cash Register";
    }
    suite::SuiteState st;
    int waits = 0;
    rt::ScopedWaitHook hook{[this](int64_t) { ++waits; }};
    ui::test::PromptScript prompts;
};

TEST_F(DbRule, ATableHeldDenyReadIsRetriedQuietlyThenRetryStartsANewSeriesAndCancelGivesUp) {
    suite::DbStepRule rule(st, StationLimits(st), "  (putWO)", "In Sub putWO.  ERROR: ");
    int tries = 0;
    prompts.ExpectBox("Couldn't lock table 'OpenTran'.  (putWO)")
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    prompts.ExpectBox().answer(ui::vbCancel);
    EXPECT_FALSE(rule.Step([&] {
        ++tries;
        throw rt::RuntimeError(3262, "Couldn't lock table 'OpenTran'.");
    }));
    EXPECT_EQ(tries, 6);  // two quiet retries after each box: the allowance of 3 counts the first try
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(rule.failedError(), 3262);
}

// The layer gives these only after waiting out the store's lock up to its bound: a quiet retry would
// wait that long again, so each goes straight to the box, whatever the allowance.
TEST_F(DbRule, LockNumbersTheLayerWaitedOutGoStraightToTheBox) {
    st.StationSettings.RetryCount = 10;
    for (int number : {3260, 3186, 3197}) {
        SCOPED_TRACE(number);
        suite::DbStepRule rule(st, StationLimits(st), "  (putWO)", "In Sub putWO.  ERROR: ");
        int tries = 0;
        prompts.ExpectBox("Locked.  (putWO)").buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbRetry);
        prompts.ExpectBox("Locked.  (putWO)").answer(ui::vbCancel);
        EXPECT_FALSE(rule.Step([&] {
            ++tries;
            throw rt::RuntimeError(number, "Locked.");
        }));
        EXPECT_EQ(tries, 2);  // the first try, then the one that Retry asked for
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(rule.failedError(), number);
        int after = 0;
        prompts.ExpectBox("Locked.  (putWO)").answer(ui::vbRetry);
        EXPECT_TRUE(rule.Step([&] {
            if (++after == 1) throw rt::RuntimeError(number, "Locked.");
        }));
        EXPECT_EQ(after, 2);
    }
}

TEST_F(DbRule, OtherErrorsBeepAndShowTheLeadIn) {
    suite::DbStepRule withBlank(st, StationLimits(st), "  (putWO)", "In Sub putWO.  ERROR: ");
    prompts.ExpectBox("No current record.\nIn Sub putWO.  ERROR:  3021)").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    EXPECT_FALSE(withBlank.Step([] { throw rt::RuntimeError(3021, "No current record."); }));
    suite::DbStepRule plain(st, StationLimits(st), "  (getandputnotes)", "In Sub getandputnotes.  ERROR: ", nullptr,
                            false);
    prompts.ExpectBox("No current record.\nIn Sub getandputnotes.  ERROR: 3021)");
    EXPECT_FALSE(plain.Step([] { throw rt::RuntimeError(3021, "No current record."); }));
    EXPECT_EQ(waits, 0);
}

// A procedure whose boxes differ: only a table held deny-read counts as a lock, the lock box beeps, and the
// other-error box has its own text and buttons without a beep.
TEST_F(DbRule, AProceduresOwnFormShapesItsBoxes) {
    suite::DbStepRule rule(st, StationLimits(st), "", "");
    suite::DbStepRule::Form form;
    form.lockBeep = true;
    form.otherBeep = false;
    form.tableLockOnly = true;
    form.otherFlags = ui::vbOKOnly;
    form.otherText = [](const std::string& text, int number) { return text + "|" + std::to_string(number); };
    rule.setForm(form);
    prompts.ExpectBox("Locked.|3260").buttons(ui::vbOKOnly).icon(ui::Icon::None);
    EXPECT_FALSE(rule.Step([] { throw rt::RuntimeError(3260, "Locked."); }));
    EXPECT_EQ(prompts.beeps(), 0);
    prompts.ExpectBox("Held.").buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    EXPECT_FALSE(rule.Step([] { throw rt::RuntimeError(3262, "Held."); }));
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(prompts.beeps(), 1);
}

// A lost connection to the store's server (3043) goes straight to the procedure's own box, with Retry and
// Cancel: Retry runs the step again (the layer makes the connection again), or, kept inside a transaction,
// the work from BeginTrans. A save whose fate is not known (3720) gets the plain box: it may have been
// saved.
TEST_F(DbRule, ALostConnectionOffersRetryInTheProceduresOwnWordsAndAnUnknownSaveDoesNot) {
    const std::string lost = "Disk or network error. server closed the connection unexpectedly";
    suite::DbStepRule rule(st, StationLimits(st), "  (DrawerSave)", "In Sub DrawerSave.  ERROR: ");
    int tries = 0;
    prompts.ExpectBox(lost + "\nIn Sub DrawerSave.  ERROR:  3043)")
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    EXPECT_TRUE(rule.Step([&] {
        if (++tries == 1) throw rt::RuntimeError(3043, lost);
    }));
    EXPECT_EQ(tries, 2);
    prompts.ExpectBox(lost + "\nIn Sub DrawerSave.  ERROR:  3043)").answer(ui::vbCancel);
    EXPECT_FALSE(rule.Step([&] { throw rt::RuntimeError(3043, lost); }));
    EXPECT_EQ(rule.failedError(), 3043);
    EXPECT_EQ(waits, 0);

    // A procedure whose only lock is a table held deny-read, with its own text (the sales table's open).
    suite::DbStepRule open(st, StationLimits(st), "", "");
    suite::DbStepRule::Form form;
    form.otherBeep = false;
    form.tableLockOnly = true;
    form.otherFlags = ui::vbOKOnly;
    form.otherText = [](const std::string& text, int number) {
        return text + "\rError: " + std::to_string(number) + "Error Occurred in Sub OPENSALES.";
    };
    open.setForm(form);
    prompts.ExpectBox(lost + "\rError: 3043Error Occurred in Sub OPENSALES.")
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    EXPECT_FALSE(open.Step([&] { throw rt::RuntimeError(3043, lost); }));

    suite::PostingNotes notes;
    suite::DbStepRule kept(st, StationLimits(st), "  (putWO)", "In Sub putWO.  ERROR: ", &notes);
    EXPECT_FALSE(kept.Step([&] { throw rt::RuntimeError(3043, lost); }));
    EXPECT_FALSE(kept.Step([&] { throw rt::RuntimeError(3720, "Not known."); }));
    ASSERT_EQ(notes.boxes.size(), 2u);
    EXPECT_TRUE(notes.boxes[0].offersRetry);
    EXPECT_EQ(notes.boxes[0].flags, suite::box::kLock);
    EXPECT_FALSE(notes.boxes[1].offersRetry);
    EXPECT_EQ(notes.boxes[1].text, "Not known.\nIn Sub putWO.  ERROR:  3720)");
    EXPECT_EQ(notes.boxes[1].flags, suite::box::kNotice);
}

TEST_F(DbRule, InsideATransactionTheBoxesAreKeptForAfterTheRollback) {
    suite::PostingNotes notes;
    suite::DbStepRule rule(st, StationLimits(st), "  (puttransactionlog)", "In Sub puttransactionlog.  ERROR: ",
                           &notes);
    EXPECT_FALSE(rule.Step([] { throw rt::RuntimeError(3186, "Couldn't save; currently locked."); }));
    EXPECT_EQ(waits, 0);  // the layer waited already
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_TRUE(prompts.shown().empty());
    prompts.ExpectBox("Couldn't save; currently locked.  (puttransactionlog)").answer(ui::vbRetry);
    EXPECT_TRUE(notes.ShowAll());  // Retry: the caller runs its database work again from BeginTrans
}

}  // namespace
