// The journal and the store after a station stops between a recording's commit and its journal index:
// the journal entry is laid before the commit and settled at the next start, so that the journal holds
// a sale exactly when the store does, and a number is marked voided exactly when the store holds its
// void. The crash tests kill real stations; these stop one at the named step.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/dao.h"
#include "platform/db/server_testing.h"
#include "platform/files/handle.h"
#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/sales/pastflow.h"
#include "register/tender/recordsale.h"
#include "register/tender/voidsale.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/support.h"

// Another station reading the journal: holds a file exclusively for the milliseconds given, then lets go.
POS_TEST_CHILD(journal_briefly_held) {
    files::FileHandle held =
        files::FileHandle::Open(args.at(0), files::Access::Read, files::Share::Exclusive, files::Create::MustExist);
    testsupport::ChildSay("held");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(args.at(1))));
    held.close();
    return 0;
}

namespace {

class JournalEntries : public SampleSaleTest {
public:
    using SampleSaleTest::st;  // for the steps of the cases below
    // The station starts again: its start-up settles the entries it laid.
    void Restart() {
        RegisterState again;
        again.Station.AppPath = st.Station.AppPath;
        again.Station.DataPath = st.Station.DataPath;
        again.Station.ComputerName = "REG1";
        again.StationSettings.RetryCount = 3;
        ReconcileJournal(again);
    }
    // What transaction 004012 reads back as: -1 not found, -2 voided, else its line count.
    int ReadBack() {
        RegisterState reader;
        reader.Station.DataPath = st.Station.DataPath;
        reader.Station.ComputerName = "REG2";
        reader.Numbering.PastBlock = 4;
        reader.Numbering.PastSequence = 12;
        reader.DialogExchange.DialogResult = 0;
        TFILE(reader, 0);
        return reader.DialogExchange.DialogResult != 0 ? reader.DialogExchange.DialogResult
                                                       : reader.TransHeader.LineCount;
    }
    std::string Notes() {
        const std::string path = data + "/JNOTE-REG1.TVY";
        return std::filesystem::exists(path) ? testsupport::ReadBytes(path) : std::string();
    }
    // The sale recorded and journalled, then the state set for its void (now 004013).
    void Sold() {
        ASSERT_TRUE(Post());
        TFILE(st, 1);
        VoidState(1);
    }
    // The void's database part, committed or rolled back, without the mark that follows the commit.
    void VoidPosting(bool commit) {
        PostingRun run;
        bool posted = false;
        const suite::TransactionOutcome outcome = suite::RunTransaction(
            RecordingForm(st, suite::box::kFailure, false), run.notes, [&] { return PrepareRecording(st); },
            [&] {
                controlreturning(st, run);
                posted = st.DialogExchange.PostFailed == 0;
                return posted && commit;
            },
            [&] { RollbackRecording(st); });
        ASSERT_TRUE(posted);
        ASSERT_EQ(outcome == suite::TransactionOutcome::Succeeded, commit);
    }
    ::testing::NiceMock<MockSalesScreen> screen;
};

// Mended: a station stopped between the sale's commit and its journal left a sale that could never be
// voided or returned by number.
struct Stop {
    const char* name;
    std::function<void(JournalEntries&)> until;  // what the station did before it stopped
    int readBack;                                // what 004012 reads back as after the restart
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class StoppedStation : public JournalEntries, public ::testing::WithParamInterface<Stop> {};

TEST_P(StoppedStation, TheJournalAgreesWithTheStoreAfterTheRestart) {
    GetParam().until(*this);
    Restart();
    EXPECT_EQ(ReadBack(), GetParam().readBack);
    EXPECT_EQ(Notes(), "") << "every entry settled";
    // A second start changes nothing.
    Restart();
    EXPECT_EQ(ReadBack(), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, StoppedStation,
    ::testing::Values(
        Stop{"SaleLaidNotCommitted",
             [](JournalEntries& t) {
                 t.st.LaidJournal = LayJournal(t.st, JournalEntryRecord::Recorded, "004012");
             },
             -1},
        Stop{"SaleCommittedNotJournalled", [](JournalEntries& t) { ASSERT_TRUE(t.Post()); }, 11},
        Stop{"SaleJournalled",
             [](JournalEntries& t) {
                 ASSERT_TRUE(t.Post());
                 TFILE(t.st, 1);
             },
             11},
        Stop{"VoidLaidNotCommitted",
             [](JournalEntries& t) {
                 t.Sold();
                 (void)LayVoidMark(t.st, 4, 12, "004012 (Void)");
             },
             11},
        Stop{"VoidRolledBack",
             [](JournalEntries& t) {
                 t.Sold();
                 (void)LayVoidMark(t.st, 4, 12, "004012 (Void)");
                 t.VoidPosting(false);
             },
             11},
        Stop{"VoidCommittedNotMarked",
             [](JournalEntries& t) {
                 t.Sold();
                 (void)LayVoidMark(t.st, 4, 12, "004012 (Void)");
                 t.VoidPosting(true);
             },
             -2}),
    [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// A note appended and cut short by a stop before its line end is no entry, though what it holds reads as one
// (a day cut short is still a day): the index keeps the record it points at.
TEST_F(JournalEntries, ANoteCutShortBeforeItsLineEndIsNoEntry) {
    ASSERT_TRUE(Post());
    TFILE(st, 1);
    const int32_t sale = IndexRecord(12);
    testsupport::WriteBytes(data + "/JNOTE-REG1.TVY", "1,4,12," + std::to_string(sale) + ",1,\"004012\",2026-12-1");
    Restart();
    EXPECT_EQ(IndexRecord(12), sale);
    EXPECT_EQ(ReadBack(), 11);
}

// A sale's entry left noted (a stop before its note went) does not undo a later void of the number.
TEST_F(JournalEntries, AnEntryLeftNotedDoesNotUndoALaterVoid) {
    Sold();
    const int32_t sale = IndexRecord(12);
    prompts.ExpectBox("Transaction 004012 Voided");
    ASSERT_TRUE(VoidTransaction(st, screen));
    // The sale's note as a stop before its removal would have left it.
    testsupport::WriteBytes(data + "/JNOTE-REG1.TVY", "1,4,12,0," + std::to_string(sale) + ",\"004012\",2026-12-13\r\n");
    Restart();
    EXPECT_EQ(ReadBack(), -2);
    EXPECT_EQ(Notes(), "");
}

// Mended: the void read the journal index without waiting, so another station reading the journal at that
// moment made it refuse ("could not be marked voided ... nothing was voided").
TEST_F(JournalEntries, AVoidWaitsForAStationReadingTheJournalIndex) {
    Sold();
    testsupport::Child reader("journal_briefly_held", {data + "/TF4.NDX", "300"});
    ASSERT_EQ(reader.readLine(), "held");
    prompts.ExpectBox("Transaction 004012 Voided");
    EXPECT_TRUE(VoidTransaction(st, screen));
    EXPECT_EQ(reader.wait(), 0);
    EXPECT_EQ(IndexRecord(12), -1);
    for (const ui::ShownPrompt& p : prompts.shown()) EXPECT_FALSE(p.whileBusy) << p.text;
}

// A void whose save is not known keeps its mark noted; voided again, the server is asked first, and as it
// had saved the void, the index is marked then and nothing is posted twice.
TEST_F(JournalEntries, AVoidWhoseSaveIsNotKnownIsMarkedOnceTheServerSaysAndNeverPostedTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    Sold();
    const int logged = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    testsupport::CommitUnasked cut;
    prompts.ExpectBox();  // the save is not known (3720)
    EXPECT_FALSE(VoidTransaction(st, screen));
    prompts.verify();
    cut.reach();
    const int voided = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    EXPECT_GT(voided, logged);  // the server had it
    EXPECT_NE(Notes(), "");     // its mark stays noted

    prompts.ExpectBox("Transaction 004012 Voided");
    EXPECT_TRUE(VoidTransaction(st, screen));
    prompts.verify();
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), voided);
    EXPECT_EQ(IndexRecord(12), -1);
    EXPECT_EQ(Notes(), "");
}

// A transaction holding a payment on account and a layaway payment, whose save is not known (the server
// saved it), and the register stopped before it was asked about: started again, the register asks the
// server and tells the cashier what became of it; nothing is left to ask.
TEST_F(JournalEntries, ARecordingWhoseSaveIsNotKnownIsToldWhenTheRegisterStartsAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox();  // the save is not known (3720)
        EXPECT_FALSE(Post());
        prompts.verify();
    }
    EXPECT_NE(prompts.shown().back().text.find("whether the server saved them is not known"), std::string::npos);
    EXPECT_NE(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");  // kept beyond this run

    RegisterState again;
    again.Station.AppPath = st.Station.AppPath;
    again.Station.DataPath = st.Station.DataPath;
    again.Station.ComputerName = "REG1";
    again.StationSettings.RetryCount = 3;
    prompts.ExpectBox("The server saved transaction 004012 when the connection to it broke.")
        .title("Selvo\u00ae Cash Register")
        .buttons(ui::vbOKOnly);
    suite::SettleKept(again, "Selvo\u00ae Cash Register", {RecordingInDoubt()});
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// The recall menu's windows: the past number typed is 004012.
struct PastNumber004012 : PastWindows {
    explicit PastNumber004012(RegisterState& s) : st(s) {}
    void Recall() override {}
    void TPast() override {
        st.Numbering.PastBlock = 4;
        st.Numbering.PastSequence = 12;
    }
    std::string OpenTransactionList() override { return {}; }
    int16_t PastReceipt() override { return 0; }
    void ReprintLast() override {}
    RegisterState& st;
};

// A void whose save is not known, entered again from the recall menu once the server is back: the server
// is asked before the transaction is read back (which reads as voided once the void was saved), so the
// cashier is told that it was voided, not that it cannot be voided again; the index is marked and nothing
// is posted twice.
TEST_F(JournalEntries, AVoidInDoubtEnteredAgainFromTheRecallMenuIsSettledBeforeTheTransactionIsRead) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    Sold();
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox();  // the save is not known (3720)
        EXPECT_FALSE(VoidTransaction(st, screen));
        prompts.verify();
    }
    const int voided = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    NewTransaction(st, screen, 0);
    PastNumber004012 windows(st);
    st.DialogExchange.DialogResult = RecallChoice::VoidPast;
    prompts.ExpectBox("Transaction 004012 Voided").title("Selvo\u00ae Cash Register").icon(ui::Icon::Information);
    AfterRecall(st, screen, windows, RecallChoice::VoidPast);
    prompts.verify();
    EXPECT_FALSE(st.VoidDoubt.open());
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), voided);
    EXPECT_EQ(IndexRecord(12), -1);
    EXPECT_EQ(Notes(), "");
}

// A void entered while the server is away: reading the transaction back meets the lost link (3043), whose
// box offers Retry and Cancel; Retry reads it again (the server still away: the box again), Cancel leaves
// nothing of it on the screen and nothing voided.
TEST_F(JournalEntries, AVoidEnteredWhileTheServerIsAwayOffersRetry) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    Sold();
    NewTransaction(st, screen, 0);
    const int logged = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    const int32_t index = IndexRecord(12);
    db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
    db::testing::FailServerLinks();
    struct Back {
        ~Back() { db::testing::ReachServerThrough("", ""); }
    } back;
    PastNumber004012 windows(st);
    st.DialogExchange.DialogResult = RecallChoice::VoidPast;
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    AfterRecall(st, screen, windows, RecallChoice::VoidPast);
    prompts.verify();
    for (const ui::ShownPrompt& p : prompts.shown()) {
        EXPECT_EQ(p.text.substr(0, 34), "Error 3043: Disk or network error.") << p.text;
        EXPECT_EQ(p.text.substr(p.text.size() - 30), "\r\rThe entry was not completed.") << p.text;
    }
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    db::testing::ReachServerThrough("", "");
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), logged);
    EXPECT_EQ(IndexRecord(12), index);
}

// A store whose save is not known keeps its journal entry with the doubt; asked about before the
// transaction is stored or recorded again, the server says it stored it: it goes on as stored, once.
TEST_F(JournalEntries, AStoreWhoseSaveIsNotKnownIsAskedAboutAndNeverStoredTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    const std::string openRows = "SELECT COUNT(*) AS n FROM [OpenTran]";
    const int before = Count(suite::fn::OpenTran, openRows);
    st.LaidJournal = LayJournal(st, JournalEntryRecord::Stored, "004012");
    testsupport::CommitUnasked cut;
    prompts.ExpectBox();  // the save is not known (3720)
    EXPECT_FALSE(PostStored(st));
    prompts.verify();
    cut.reach();
    EXPECT_TRUE(st.RecordingDoubt.open());
    EXPECT_NE(Notes(), "");  // its entry stays noted
    EXPECT_EQ(Count(suite::fn::OpenTran, openRows), before + 1);

    EXPECT_EQ(SettleRecordingDoubt(st), RecordingDoubtOutcome::Stored);
    EXPECT_FALSE(st.RecordingDoubt.open());
    EXPECT_EQ(st.LaidJournal.Kind, JournalEntryRecord::Stored);
    EXPECT_EQ(Count(suite::fn::OpenTran, openRows), before + 1);
}

}  // namespace
