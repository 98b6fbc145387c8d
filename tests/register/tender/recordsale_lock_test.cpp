// Posting a whole sale while other stations work: a database held exclusively, the store's write lock
// held past the bound, and two stations posting at once. Real processes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/tender/records.h"
#include "register/tender/recordsale.h"
#include "register/tender/voidsale.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/holding_station.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// Posts and voids whole sales while child processes, started by the names given to POS_TEST_CHILD,
// get in the way. Three of the children hold a lock until told to let go; the fourth sells on its
// own and reports in lines that the test reads. In the lock tests the order is to take the lock,
// post, answer the Retry or Cancel box by script and release the lock, then compare the store with
// its state before or count the rows. The two-station tests start two sellers on one folder and
// check the totals.
POS_TEST_CHILD(posting2_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station's window with the customer database open exclusively until told to let go.
POS_TEST_CHILD(posting2_customer_holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

// Another station reading the store in a long read transaction: a commit cannot finish until it lets go.
POS_TEST_CHILD(posting2_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

namespace {

// A station of its own on the data folder args[0]: posts args[2] one-unit sales of product args[1], each
// under its own number from args[3] on; with args[4], each sale tenders that certificate. Says "done",
// then every box it was shown, one a line.
int PostSales(const std::vector<std::string>& args) {
    // A child is a process of its own and shares no memory with the test, so it registers the
    // store layer and builds its own prompts and state.
    store::RegisterWithLayer();
    std::vector<std::string> boxes;
    // An unexpected box does not stop the child; it is kept and printed at the end, where the
    // parent can see it.
    ui::ScriptedPrompts prompts([&](const std::string& m) { boxes.push_back("unexpected: " + m); });
    ui::ScopedPromptService scope(prompts);
    const bool tendersCertificate = args.size() > 4;
    // Both certificate sellers expect this box though only the refused one gets it, which is why
    // the parent does not check the further lines of the seller that posted.
    if (tendersCertificate) prompts.ExpectBox(kGiftRedeemedText);
    RegisterState st;
    SampleSaleTest::SellingStation(st, args.at(0), args.at(3));
    // Leaves without saying "done", so the parent fails both on the missing line and on the exit
    // code, which it expects to be 0.
    if (!OpenDb(st, DbNumber::Products)) return 2;
    const int count = std::stoi(args.at(2));
    int posted = 0;
    for (int i = 0; i < count; ++i) {
        SampleSaleTest::OneUnitSale(st, args.at(1));
        st.TenderState.Amount = {};
        st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("3.49");
        PostingRun run;
        if (tendersCertificate) {
            // Wipes the cash set above, so the certificate alone covers the 3.49. The amount and
            // count go in the state, the certificate's number in the run.
            st.TenderState.Amount = {};
            st.TenderState.Amount[TenderSlot::GiftCertificate] = *Money::parse("3.49");
            st.TenderState.GiftCertCount = 1;
            run.giftCertNumbers = {args.at(4)};
        }
        // Built from the seller's own block, args[3], and the running index, so sellers started
        // with blocks 5 and 6 cannot use the same number.
        st.Numbering.NumberText = TransNumber(std::stoi(args.at(3)), i);
        // A refused sale leaves this at 1; it is cleared so that each sale starts without the
        // failure of the one before.
        st.DialogExchange.PostFailed = 0;
        if (PostRecording(st, run)) ++posted;
    }
    // The parent relies on this order: the count first, then the boxes, then "end" as the mark to
    // stop reading. A sale that was refused is not in the count.
    testsupport::ChildSay("done " + std::to_string(posted));
    for (const ui::ShownPrompt& p : prompts.shown())
        testsupport::ChildSay((p.whileBusy ? "busy: " : "") + p.text + " | " + p.title);
    for (const std::string& b : boxes) testsupport::ChildSay(b);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(posting2_seller) { return PostSales(args); }

namespace {

class RecordingLocked : public SampleSaleTest, public OtherStation {
public:
    // The wait bounds belong to the whole process, not to the fixture. Resetting them here also
    // covers a test that an ASSERT ended early, which would otherwise leave its 50 ms bounds to
    // the next one.
    void TearDown() override {
        db::ResetWaitBounds();
        SampleSaleTest::TearDown();
    }
};

TEST_F(RecordingLocked, ACustomerDatabaseHeldExclusivelyShowsItsBoxAfterTheRollbackAndRetryPostsTheSaleOnce) {
    Hold("posting2_customer_holder", data, suite::fn::Customer);
    db::ResetWaitBounds();
    RetryOnceLetGo script;
    // The holder lets go between the box and its Retry answer, so the first attempt is certain to
    // meet the lock and the second to find the database free.
    script.beforeRetry = [this] { LetGo(); };
    script.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbRetry);
    ASSERT_TRUE(Post());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_FALSE(script.shown()[0].whileBusy);
    EXPECT_NE(script.shown()[0].text.find("Occurred in Sub OPENFILE."), std::string::npos) << script.shown()[0].text;
    // One log row, and 11 history rows below, show that the first attempt left nothing behind;
    // anything it had kept would raise these counts.
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?",
                    {"004012"}),
              1);
    EXPECT_EQ(Count(suite::fn::History, "SELECT COUNT(*) AS n FROM [History] WHERE [Transaction] = ?", {"004012"}), 11);
}

TEST_F(RecordingLocked, ABeginTransPastTheBoundShowsItsBoxAndCancelWritesNothing) {
    for (bool databaseOpen : {true, false}) {
        SCOPED_TRACE(databaseOpen ? "products open" : "no database open");
        // Dropping the handles makes the second round start with no database open, so BeginTrans
        // has to fail with the same box in both states.
        if (!databaseOpen) st.DbHandles = DbHandlesRecord{};
        const std::string before = Dump();
        Hold("posting2_store_writer", data, suite::fn::Products);
        prompts.ExpectBox(std::string("Couldn't update; currently locked by user 'Admin' on machine 'another station'.") +
                          "  (BeginTrans)")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(ui::vbCancel);
        EXPECT_FALSE(Post());
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        LetGo();
        db::ResetWaitBounds();
        EXPECT_EQ(Dump(), before);
        // A transaction left open would pass unnoticed in the dump, and the next round would begin
        // inside it.
        EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
    }
}

// A commit that cannot finish is an error no step traps: the recording is rolled back before its box, and
// Retry once the reader let go records the sale once; Cancel leaves everything as before.
TEST_F(RecordingLocked, ACommitThatCannotFinishRollsBackBeforeItsBox) {
    // Cancel has to come first: it leaves the store and the audit text as they were, whereas Retry
    // records 004012 for good.
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer);
        const std::string before = Dump();
        other.emplace("posting2_store_reader", std::vector<std::string>{data + "/store.db"});
        ASSERT_EQ(other->readLine(), "held");
        // The reader holds on until it is told to let go, so waiting longer gains nothing; 50 ms
        // makes the commit give up quickly.
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        RetryOnceLetGo script;
        // Runs before the Retry answer. The lock goes first and the bounds second, so the repeated
        // commit has its usual wait again. The Cancel branch does both for itself further down.
        script.beforeRetry = [this] {
            LetGo();
            db::ResetWaitBounds();
        };
        script.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(answer);
        const bool posted = Post();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].whileBusy);
        const std::string& text = script.shown()[0].text;
        EXPECT_EQ(text.substr(text.size() - std::string("  (CommitTrans)").size()), "  (CommitTrans)");
        if (answer == ui::vbCancel) {
            EXPECT_FALSE(posted);
            LetGo();
            db::ResetWaitBounds();
            EXPECT_EQ(Dump(), before);
            // The audit text is checked apart from the dump: it must still be empty after a commit
            // that failed, and is filled only in the Retry round.
            EXPECT_EQ(AuditText(), "");
        } else {
            EXPECT_TRUE(posted);
            EXPECT_EQ(Count(suite::fn::TransactionLog,
                            "SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?", {"004012"}),
                      1);
            EXPECT_NE(AuditText(), "");
        }
    }
}

// A void whose commit cannot finish leaves the journal index as it was (the number can still be voided);
// Retry once the reader let go marks it voided.
TEST_F(RecordingLocked, AVoidWhoseCommitCannotFinishLeavesTheJournalIndexAsItWas) {
    ASSERT_TRUE(Post());
    TFILE(st, 1);
    // The index entry for 12, the sequence in 004012. It is above zero while the sale stands and
    // -1 once it is voided.
    const int32_t sale = IndexRecord(12);
    ASSERT_GT(sale, 0);
    VoidState(1);
    testing::NiceMock<MockSalesScreen> screen;
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer);
        const std::string before = Dump();
        Hold("posting2_store_reader", data, suite::fn::Store);
        RetryOnceLetGo script;
        // Looks at the index between the failed commit and the second attempt, the one moment when
        // a mark set too early would show; after a successful Retry it is -1 either way.
        script.beforeRetry = [this, sale] {
            EXPECT_EQ(IndexRecord(12), sale) << "marked while the void was not recorded";
            LetGo();
            db::ResetWaitBounds();
        };
        script.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(answer);
        // Only the Retry round ends with this second box, so shown()[0] below is the commit's box
        // in both rounds.
        if (answer == ui::vbRetry) script.ExpectBox("Transaction 004012 Voided");
        const bool voided = VoidTransaction(st, screen);
        EXPECT_FALSE(script.shown()[0].whileBusy);
        if (answer == ui::vbCancel) {
            EXPECT_FALSE(voided);
            LetGo();
            db::ResetWaitBounds();
            EXPECT_EQ(Dump(), before);
            EXPECT_EQ(IndexRecord(12), sale);
        } else {
            EXPECT_TRUE(voided);
            EXPECT_EQ(IndexRecord(12), -1);
        }
    }
}

TEST_F(RecordingLocked, TwoStationsPostingAtOnceBothRecordEverySaleWithoutABox) {
    // Reads the figure in record 50 of the sales table, which is expected to grow by one for each
    // sale posted.
    auto transactions = [this] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
        db::Recordset rs = d.OpenRecordset("SELECT [Current] FROM [sales] WHERE [Record] = ?", {50}, db::dbOpenSnapshot);
        const Money m = rs("Current").moneyOr(Money());
        rs.Close();
        d.Close();
        return m;
    };
    const Money counted = transactions();
    const int stock =
        Count(suite::fn::Products, "SELECT [Inventory Qty] AS n FROM [product1] WHERE [Product Code] = ?", {"1002"});
    db::ResetWaitBounds();
    // Each seller posts 50 sales of one unit of 1002, one under block 5 and the other under block
    // 6. Together that is 100 units, 100 log rows and 100 on the counter.
    const std::vector<std::string> a{data, "1002", "50", "5"}, b{data, "1002", "50", "6"};
    testsupport::Child one("posting2_seller", a), two("posting2_seller", b);
    for (testsupport::Child* c : {&one, &two}) {
        EXPECT_EQ(c->readLine(120000), "done 50");
        // "end" right after the count means that the seller was shown no box, since any would be
        // printed between the two.
        EXPECT_EQ(c->readLine(), "end");
        EXPECT_EQ(c->wait(), 0);
    }
    // Both sellers change the same stock row; if one overwrote the other's figure, the drop would
    // be less than 100.
    EXPECT_EQ(Count(suite::fn::Products, "SELECT [Inventory Qty] AS n FROM [product1] WHERE [Product Code] = ?",
                    {"1002"}),
              stock - 100);
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), 100);
    EXPECT_EQ(transactions(), counted + Money::fromWhole(100));
}

TEST_F(RecordingLocked, TwoStationsRedeemingOneCertificateRecordExactlyOneSale) {
    db::ResetWaitBounds();
    const std::vector<std::string> a{data, "1002", "1", "5", "GC100"}, b{data, "1002", "1", "6", "GC100"};
    testsupport::Child one("posting2_seller", a), two("posting2_seller", b);
    std::vector<std::string> said[2];
    int posted = 0;
    for (int i = 0; i < 2; ++i) {
        testsupport::Child& c = i == 0 ? one : two;
        // Also stops on a timeout or an empty line, so a child that hangs or dies cannot keep the
        // test here. The first read waits longer, as nothing is said until the posting is done.
        for (std::string line = c.readLine(120000); line != "end" && line != "<timeout>" && !line.empty();
             line = c.readLine())
            said[i].push_back(line);
        EXPECT_EQ(c.wait(), 0);
        posted += said[i].at(0) == "done 1" ? 1 : 0;
    }
    // Which seller wins is left open; just the sum is fixed, and the loop below finds the refused
    // one by its "done 0".
    EXPECT_EQ(posted, 1);
    for (int i = 0; i < 2; ++i) {
        const bool refused = said[i].at(0) == "done 0";
        SCOPED_TRACE(i);
        if (refused) {
            // The whole list is compared, so the refused seller must show exactly one box, and not
            // while busy, as that would put "busy: " in front.
            EXPECT_EQ(said[i], (std::vector<std::string>{"done 0", std::string(kGiftRedeemedText) + " | " + kGiftRedeemedTitle}));
        } else {
            // The other station's box was expected but never came: the script names it.
            ASSERT_GE(said[i].size(), 1u);
        }
    }
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), 1);
}

}  // namespace
