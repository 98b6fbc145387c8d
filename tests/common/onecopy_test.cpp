// One copy of each small program per machine: a second copy is refused, in the program's own words,
// while another process holds the program's lock.
#include <gtest/gtest.h>

#include "common/onecopy.h"
#include "platform/ui/testing.h"
#include "tests/support/lock_holder.h"
#include "tests/support/support.h"

POS_TEST_CHILD(hold_program_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

namespace {

TEST(OneCopy, ASecondCopyOfEachSmallProgramIsRefusedInItsOwnWords) {
    testsupport::TempDir locks;
    ui::test::PromptScript prompts;
    const struct {
        const char* program;
        const char* refusal;
    } cases[] = {
        {"lanfix", "Selvo 2000 Network Setup is already running."},
        {"pellum", "Code Name: Vixel is already running."},
        {"mervane", "Selvo 2000 Data Integrator is already running."},
        {"convert", "Selvo 2000 Conversion Routines is already running."},
    };
    for (const auto& c : cases) {
        {
            testsupport::Child first("hold_program_lock", {locks.str(), c.program});
            ASSERT_EQ(first.readLine(), "held");
            prompts.ExpectBox(c.refusal).icon(ui::Icon::Information).buttons(ui::vbOKOnly).title("Selvo 2000");
            EXPECT_EQ(suite::TakeProgramLock(c.program, locks.str()), nullptr) << c.program;
            prompts.verify();
            first.writeLine("done");
            EXPECT_EQ(first.wait(), 0);
        }
        // Once the first copy has ended, the next one runs, and holds the lock in its turn.
        auto lock = suite::TakeProgramLock(c.program, locks.str());
        ASSERT_NE(lock, nullptr) << c.program;
        testsupport::Child second("hold_program_lock", {locks.str(), c.program});
        EXPECT_EQ(second.readLine(), "refused") << c.program;
        second.writeLine("done");
        EXPECT_EQ(second.wait(), 0);
    }
    EXPECT_EQ(prompts.shown().size(), 4u);
}

}  // namespace
