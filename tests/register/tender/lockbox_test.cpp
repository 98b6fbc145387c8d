// The tender's database procedures while another station holds the store's write lock: the lock box
// with the procedure's own tag, and Cancel fails the posting without writing anything.
#include <gtest/gtest.h>

#include <optional>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/tender/openTran.h"
#include "register/tender/translog.h"
#include "tests/register/tender/fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// Another station in the middle of its recording: it holds the store's write lock until told to let go.
POS_TEST_CHILD(tender_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

class TenderLocked : public TenderStoreTest {
protected:
    void TearDown() override {
        db::ResetWaitBounds();
        TenderStoreTest::TearDown();
    }

    // Starts the other station and shortens the layer's own wait for the lock.
    void HoldTheStore() {
        other.emplace("tender_store_writer", std::vector<std::string>{data + "/TACTION.mdb"});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    void LetGo() {
        other->writeLine("go");
        EXPECT_EQ(other->wait(), 0);
        db::ResetWaitBounds();
    }
    int Rows(const std::string& file, const std::string& table) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file);
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [" + table + "]", db::dbOpenSnapshot);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        d.Close();
        return n;
    }

    std::optional<testsupport::Child> other;
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

TEST_F(TenderLocked, TransactionLogRowShowsItsTagAndCancelFailsThePosting) {
    st.Numbering.NumberText = "000125";
    HoldTheStore();
    prompts.ExpectBox("Couldn't save; currently locked by user 'Admin' on machine 'another station'."
                      "  (puttransactionlog)")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    puttransactionlog(st, TransLogKind::NotUsed);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_FALSE(st.DbHandles.TransactionLog.isOpen());
    EXPECT_EQ(prompts.shown().size(), 1u);
    LetGo();
    EXPECT_EQ(Rows("TACTION.mdb", "Transaction Log"), 0);
}

TEST_F(TenderLocked, OpenTransactionRowShowsItsTagAndCancelFailsThePosting) {
    st.Numbering.NumberText = "000200";
    st.CurrentCustomer.CustomerCode = "C1";
    ASSERT_TRUE(OpenDb(st, DbNumber::OpenTran));
    HoldTheStore();
    prompts.ExpectBox("Couldn't save; currently locked by user 'Admin' on machine 'another station'."
                      "  (putWO)")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    putWO(st, OpenTranMode::Store, nullptr, SeenPlace(st));
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_FALSE(st.DbHandles.OpenTran.isOpen());
    EXPECT_EQ(prompts.shown().size(), 1u);
    LetGo();
    EXPECT_EQ(Rows("OPENTRAN.mdb", "OpenTran"), 0);
}

}  // namespace
