/*
 * Runs the tax file and settings readers against a file that a child process holds locked, to
 * check the quiet retries, the box that follows them and what Retry and Cancel do. The child
 * reports "held", waits for a line from the test, then reports "released". A wait hook counts the
 * reader's waits and can let the child go in the middle of them, so a count, not a clock, sets the
 * moment of release.
 */
#include <gtest/gtest.h>

#include "common/settingsfiles.h"
#include "common/sysdef.h"
#include "platform/files/handle.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"
#include "tests/support/file_holder.h"

// Holds a file exclusively, as another station reading it would, until told to let go.
POS_TEST_CHILD(HoldFile) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

// The file holds a rate of 7.25 and a tax switched on, so a test can tell values read from it from
// cleared ones.
class HeldFile : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        TaxTableRecord t = suite::DefaultTaxTable();
        t.Rate1 = 7.25f;
        t.On1 = 1;
        suite::WriteTaxFile(folders.dataFile("tax.tvy"), t);
    }
};

TEST_F(HeldFile, ReaderWaitsAndRetriesUntilReleased) {
    testsupport::Child other("HoldFile", {folders.dataFile("tax.tvy")});
    // Without this line the reader could reach the file before the child has locked it, and no
    // wait would occur.
    ASSERT_EQ(other.readLine(), "held");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t micros) {
        EXPECT_GE(micros, 1001);
        EXPECT_LE(micros, 21000);
        if (++waits == 2) {
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
        }
    });
    suite::InTaxFile(st, StationLimits(st));
    EXPECT_GE(waits, 2);
    EXPECT_FLOAT_EQ(st.TaxTable.Rate1, 7.25f);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(HeldFile, BoxAfterTheQuietRetriesThenCancel) {
    testsupport::Child other("HoldFile", {folders.dataFile("tax.tvy")});
    ASSERT_EQ(other.readLine(), "held");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    prompts.ExpectBox("Permission denied  (Sub: InTaxFile)")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    suite::InTaxFile(st, StationLimits(st));
    // StationLimits gives 3 + 1001 = 1004 as its first limit, and the box comes after one wait
    // fewer.
    EXPECT_EQ(waits, 1003);  // allowance 3: 1,003 quiet retries
    // Cancel goes on without the file: nothing read, every tax off.
    EXPECT_EQ(st.TaxTable.On1, 0);
    other.writeLine("go");
    EXPECT_EQ(other.readLine(), "released");
}

TEST_F(HeldFile, RetryStartsANewSeries) {
    testsupport::Child other("HoldFile", {folders.dataFile("tax.tvy")});
    ASSERT_EQ(other.readLine(), "held");
    st.StationSettings.RetryCount = 0;
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) {
        // With an allowance of 0 the first series has 1000 waits, then the box; Retry starts a
        // second series, whose tenth wait frees the file, hence 1010 waits and one box.
        if (++waits == 1000 + 10) {
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
        }
    });
    prompts.ExpectBox("Permission denied  (Sub: TestTaxFile)").answer(ui::vbRetry);
    suite::TestTaxFile(st, StationLimits(st));
    EXPECT_EQ(waits, 1010);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(HeldFile, SettingsCellsHeldAtStartUpAndOnReload) {
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    // These values are set in memory only, so they outlast the cancelled reload only if it leaves
    // the cells alone.
    st.Settings.Cells[SysDefCell::TrySku] = 1;
    st.Settings.Cells[100] = 2;
    testsupport::Child other("HoldFile", {folders.dataFile("sysdef.tvy")});
    ASSERT_EQ(other.readLine(), "held");
    rt::ScopedWaitHook hook([](int64_t) {});
    prompts.ExpectBox("Permission denied  (Get System Defaults)").answer(ui::vbCancel);
    EXPECT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));  // a reload cancelled keeps the cells
    EXPECT_EQ(st.Settings.cell(SysDefCell::TrySku), 1);
    EXPECT_EQ(st.Settings.cell(100), 2);
    prompts.ExpectBox("Permission denied  (Get System Defaults)").answer(ui::vbCancel);
    EXPECT_FALSE(suite::GetSystemDefaults(st, StationLimits(st), 0));  // at start-up Cancel ends the program
    other.writeLine("go");
    EXPECT_EQ(other.readLine(), "released");
}

}  // namespace
