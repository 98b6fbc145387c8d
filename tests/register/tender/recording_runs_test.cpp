// The recording, the void and the stored transaction at each place of their one database transaction:
// another station holding the store at the begin, a step's write refused, a commit that cannot finish.
// The box once, after the rollback, with its tag; Cancel leaves every table as it was and nothing held;
// Retry once the other station let go records once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/sales/pastflow.h"
#include "register/tender/recordsale.h"
#include "register/tender/voidsale.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/holding_station.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/store_faults.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

POS_TEST_CHILD(runs_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(runs_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

namespace {

constexpr const char* kTitle = "Selvo\u00ae Cash Register";

enum class Way { StoreHeld, WriteRefused, StoreRead };

struct Place {
    const char* name;
    Way way;
    const char* table;   // WriteRefused: the table whose writes fail
    std::string box;     // the box's whole text, or (WriteRefused) the line that follows the error's text
    bool lock;           // Retry and Cancel; otherwise OK
};

// Where a recording or a void can fail, and the box each place shows.
const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {"at the begin", Way::StoreHeld, "", kStoreLockedText + "  (BeginTrans)", true},
        {"the transaction log", Way::WriteRefused, "Transaction Log", "In Sub puttransactionlog.  ERROR: ", false},
        {"the sales figures", Way::WriteRefused, "sales", "In Sub savesales.  ERROR: ", false},
        {"the drawer row", Way::WriteRefused, "Drawers", "In Sub DrawerSave.  ERROR: ", false},
        {"at the commit", Way::StoreRead, "", kCommitBlockedText + "  (CommitTrans)", true},
    };
    return places;
}

class RecordingRuns : public SampleSaleTest, public OtherStation {
protected:
    void TearDown() override {
        db::ResetWaitBounds();
        SampleSaleTest::TearDown();
    }
    void Arrange(const Place& p) {
        if (p.way == Way::StoreHeld) Hold("runs_store_writer", data, suite::fn::Products);
        if (p.way == Way::StoreRead) Hold("runs_store_reader", data, "store.db");
        if (p.way == Way::WriteRefused) testsupport::RefuseWrites(data + "/store.db", p.table, true);
    }
    void Undo(const Place& p) {
        if (other) LetGo();
        db::ResetWaitBounds();
        if (p.way == Way::WriteRefused) testsupport::RefuseWrites(data + "/store.db", p.table, false);
    }
    // The one box of a place, answered Cancel (OK where it has no Cancel).
    void ExpectCancelled(ui::test::PromptScript& script, const Place& p) {
        auto& box = p.lock ? script.ExpectBox(p.box) : script.ExpectBox();
        box.title(kTitle).icon(p.lock ? ui::Icon::Critical : ui::Icon::Information);
        if (p.lock) box.buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    }
    void ExpectOneBoxOfThePlace(const ui::test::PromptScript& script, size_t from, const Place& p) {
        ASSERT_EQ(script.shown().size(), from + 1);
        const ui::ShownPrompt& shown = script.shown()[from];
        EXPECT_FALSE(shown.whileBusy);
        if (!p.lock) {
            EXPECT_NE(shown.text.find("\n" + p.box), std::string::npos) << shown.text;
        }
    }
    void ExpectNothingHeld() {
        EXPECT_FALSE(db::InAnyTransaction());
        EXPECT_FALSE(db::HoldsStoreFromOthers());
    }
    int Logged(const char* number) {
        return Count(suite::fn::TransactionLog,
                     "SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?", {std::string(number)});
    }
    // The lock of a place answered Retry once the other station let go: the sale recorded once.
    void RetryRecordsOnce(const Place& p) {
        Arrange(p);
        RetryOnceLetGo script;
        script.beforeRetry = [this] {
            LetGo();
            db::ResetWaitBounds();
        };
        script.ExpectBox(p.box).title(kTitle).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        EXPECT_TRUE(Post());
        script.verify();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].whileBusy);
        EXPECT_EQ(Logged("004012"), 1);
        EXPECT_NE(AuditText(), "");
        ExpectNothingHeld();
    }
    int OpenRows() { return Count(suite::fn::OpenTran, "SELECT COUNT(*) AS n FROM [OpenTran]"); }
    ::testing::NiceMock<MockSalesScreen> screen;
};

TEST_F(RecordingRuns, ASaleFailingAtEachPlaceShowsItsBoxOnceAfterTheRollbackAndLeavesNothing) {
    for (const Place& p : Places()) {
        SCOPED_TRACE(p.name);
        const std::string before = Dump();
        const std::string audit = AuditText();
        Arrange(p);
        ExpectCancelled(prompts, p);
        const size_t from = prompts.shown().size();
        EXPECT_FALSE(Post());
        prompts.verify();
        ExpectOneBoxOfThePlace(prompts, from, p);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_EQ(st.LaidJournal.Kind, JournalEntryRecord::None);
        ExpectNothingHeld();
        Undo(p);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(AuditText(), audit);
    }
}

// An open of the products whose box was answered Cancel (the server was away) leaves the database open
// without its tables: the next sale opens them again and records.
TEST_F(RecordingRuns, ProductTablesLeftUnopenedByAnEarlierFailureAreOpenedAgainForTheSale) {
    st.DbHandles.Product1 = db::Recordset();
    st.DbHandles.Product2 = db::Recordset();
    ASSERT_TRUE(st.DbHandles.ProductsDb.isOpen());
    EXPECT_TRUE(Post());
    EXPECT_EQ(prompts.shown().size(), 0u);
    EXPECT_EQ(Logged("004012"), 1);
    EXPECT_TRUE(st.DbHandles.Product1.isOpen());
}

TEST_F(RecordingRuns, RetryAfterALockAtTheBeginRecordsTheSaleOnce) { RetryRecordsOnce(Places().front()); }

TEST_F(RecordingRuns, RetryAfterACommitThatCouldNotFinishRecordsTheSaleOnce) { RetryRecordsOnce(Places().back()); }

TEST_F(RecordingRuns, AVoidFailingAtEachPlaceShowsItsBoxOnceAfterTheRollbackAndLeavesTheIndex) {
    ASSERT_TRUE(Post());
    TFILE(st, 1);
    VoidState(1);
    const int32_t index = IndexRecord(12);
    for (const Place& p : Places()) {
        SCOPED_TRACE(p.name);
        const std::string before = Dump();
        Arrange(p);
        ExpectCancelled(prompts, p);
        const size_t from = prompts.shown().size();
        st.DialogExchange.PostFailed = 0;
        EXPECT_FALSE(VoidTransaction(st, screen));
        prompts.verify();
        ExpectOneBoxOfThePlace(prompts, from, p);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        ExpectNothingHeld();
        Undo(p);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(IndexRecord(12), index);
    }
    // Retry after a lock at the commit: voided once.
    const Place& commit = Places().back();
    Arrange(commit);
    RetryOnceLetGo script;
    script.beforeRetry = [this] {
        LetGo();
        db::ResetWaitBounds();
    };
    script.ExpectBox(commit.box).answer(ui::vbRetry);
    script.ExpectBox("Transaction 004012 Voided");
    const int logRows = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    st.DialogExchange.PostFailed = 0;
    EXPECT_TRUE(VoidTransaction(st, screen));
    script.verify();
    EXPECT_NE(IndexRecord(12), index);
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), logRows + 1);
    ExpectNothingHeld();
}

// A recalled open transaction stored again points the journal index at its record inside the storing's
// transaction. A commit that cannot finish, answered Cancel, points it back where the recall found it, the
// transaction stored as it was; Retry stores it once, the index at its record.
TEST_F(RecordingRuns, ARecalledOpenTransactionWhoseStoringCannotCommitLeavesTheJournalWhereItsRecallFoundIt) {
    // The tender window's Store: the entry laid, the rows stored, then journalled (or the entry dropped).
    auto store = [&] {
        st.DialogExchange.PostFailed = 0;
        st.LaidJournal = LayJournal(st, JournalEntryRecord::Stored, "004020");
        if (!PostStored(st)) {
            DropJournal(st, st.LaidJournal);
            st.LaidJournal = JournalEntryRecord{};
            return false;
        }
        st.TransHeader.Stored = 1;
        TFILE(st, 1);
        return true;
    };
    auto recall = [&] {
        RecallOpenTransaction(st, screen, "004020");
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    };
    st.CurrentCustomer = CurrentCustomerRecord{};
    st.TenderState.Amount.fill(Money());
    for (int i = 1; i <= st.TransHeader.LineCount; ++i) st.SaleLine.clearSlot(i);
    OneUnitSale(st, "1002");
    st.Numbering.Block = 4;
    st.Numbering.Sequence = 20;
    st.Numbering.NumberText = "004020";
    ASSERT_TRUE(store());
    const int openRows = OpenRows();
    recall();
    const int32_t recalled = IndexRecord(20);
    ASSERT_GT(recalled, 0);
    line(2, "1001", 0, "1", "8.99");
    st.TransHeader.LineCount = 2;

    const Place commit{"at the commit", Way::StoreRead, "", kCommitBlockedText, true};
    Arrange(commit);
    ExpectCancelled(prompts, commit);
    EXPECT_FALSE(store());
    prompts.verify();
    ExpectNothingHeld();
    Undo(commit);
    EXPECT_EQ(IndexRecord(20), recalled);

    Arrange(commit);
    {
        RetryOnceLetGo script;
        script.beforeRetry = [this] {
            LetGo();
            db::ResetWaitBounds();
        };
        script.ExpectBox(commit.box).answer(ui::vbRetry);
        EXPECT_TRUE(store());
        script.verify();
    }
    ExpectNothingHeld();
    EXPECT_NE(IndexRecord(20), recalled);
    EXPECT_EQ(OpenRows(), openRows);
    recall();
    EXPECT_EQ(st.TransHeader.LineCount, 2);
    EXPECT_EQ(st.SaleLine.ProductCode[2], "1001");
}

// The tender window's Store: the open-transaction row in a transaction of its own, its lock box reading the
// error's text alone.
TEST_F(RecordingRuns, StoringFailingAtEachPlaceLeavesNoOpenTransaction) {
    const std::vector<Place> places = {
        {"at the begin", Way::StoreHeld, "", kStoreLockedText + "  (BeginTrans)", true},
        {"the open transaction", Way::WriteRefused, "OpenTran", "In Sub putWO.  ERROR: ", false},
        {"at the commit", Way::StoreRead, "", kCommitBlockedText, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const int before = OpenRows();
        Arrange(p);
        auto& box = p.lock ? prompts.ExpectBox(p.box) : prompts.ExpectBox();
        box.title(kTitle).icon(p.lock ? ui::Icon::Critical : ui::Icon::Information);
        if (p.lock) box.buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        const size_t from = prompts.shown().size();
        EXPECT_FALSE(PostStored(st));
        prompts.verify();
        ExpectOneBoxOfThePlace(prompts, from, p);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        ExpectNothingHeld();
        Undo(p);
        EXPECT_EQ(OpenRows(), before);
    }
}

}  // namespace
