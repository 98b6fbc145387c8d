// The prompt guard of every test program, on a real store.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/testing.h"
#include "tests/register/core/store_fixture.h"

namespace {

// Every test program's main connects the prompt service's guard to the database layer: a box shown
// while this process holds the store's write lock fails the test that shows it.
TEST(StoreLock, ABoxWhileThisProcessHoldsTheStoresWriteLockFailsTheTest) {
    RegisterStore f;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(f.dataFile("employee.mdb"));
    ws.BeginTrans();
    EXPECT_NONFATAL_FAILURE(
        {
            ui::test::PromptScript prompts;
            prompts.ExpectBox("Couldn't save; currently locked.  (putWO)").answer(ui::vbCancel);
            ui::MsgBox("Couldn't save; currently locked.  (putWO)", ui::vbRetryCancel + ui::vbCritical);
        },
        "shown while this process holds the store's write lock");
    ws.Rollback();
    d.Close();
    ui::test::PromptScript prompts;
    prompts.ExpectBox("Couldn't save; currently locked.  (putWO)").answer(ui::vbCancel);
    ui::MsgBox("Couldn't save; currently locked.  (putWO)", ui::vbRetryCancel + ui::vbCritical);
    EXPECT_FALSE(prompts.shown()[0].whileBusy);
}

}  // namespace
