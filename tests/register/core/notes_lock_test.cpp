// The customer's notes written while another station holds the store's write lock: the lock box with
// the procedure's tag, and Cancel fails the write and leaves the notes as they were.
#include <gtest/gtest.h>

#include <optional>

#include "platform/db/dao.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/customer.h"
#include "tests/register/core/store_fixture.h"
#include "tests/support/store_holder.h"

// Another station in the middle of its recording: it holds the store's write lock until told to let go.
POS_TEST_CHILD(core_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

TEST(NotesLocked, TheBoxShowsItsTagAndCancelFailsTheWrite) {
    RegisterStore f;
    RegisterState st;
    f.prepare(st);
    f.AddRow("customer.mdb", "customer", {{"Customer Code", "C1"}, {"Last Name", "Doe"}, {"Notes", "old"}});
    st.CurrentCustomer.CustomerCode = "C1";
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    rt::ScopedWaitHook quiet([](int64_t) {});
    ui::test::PromptScript prompts;
    {
        testsupport::Child other("core_store_writer", {f.dataFile("customer.mdb")});
        ASSERT_EQ(other.readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        prompts.ExpectBox("Couldn't update; currently locked by user 'Admin' on machine 'another station'."
                          "  (getandputnotes)")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(ui::vbCancel);
        EXPECT_EQ(putnotes(st, "old", "new"), NotesWrite::Failed);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_FALSE(st.DbHandles.Customer.isOpen());
        EXPECT_EQ(prompts.shown().size(), 1u);
        other.writeLine("go");
        EXPECT_EQ(other.wait(), 0);
        db::ResetWaitBounds();
    }
    st.DialogExchange.PostFailed = 0;
    std::string read;
    getnotes(st, read);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    st.DbHandles = DbHandlesRecord{};
}

}  // namespace
