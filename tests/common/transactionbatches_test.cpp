// The batch runner on a real database file: ten rows in batches of three (the steady clock moves 20 ms at
// every look), a lock in the middle of a batch answered Retry or Cancel, a failing row whose batch keeps
// the rows before it, and a stop between two batches; the records of a delimited file as the rows, read
// again after a lock at a step or at the commit (another station's long read, a child process).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/transactionbatches.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/files/filetable.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

namespace {

constexpr const char* kBatchesTitle = "Selvo\u00ae Cash Register";

// Another station reading the file in a long read: a commit cannot finish until the test writes a line.
POS_TEST_CHILD(batches_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

class BatchRunner : public ::testing::Test, public OtherStation {
protected:
    void SetUp() override {
        const std::string path = folders.dataFile("runs.mdb");
        db::TableDef rows;
        rows.name = "rows";
        rows.fields.resize(2);
        rows.fields[0].name = "Key";
        rows.fields[0].type = db::FieldType::Long;
        rows.fields[1].name = "Amount";
        rows.fields[1].type = db::FieldType::Long;
        rows.indexes.push_back({"PrimaryKey", {{"Key"}}, true, true});
        db::CreateDatabaseFile(path, {"runs.mdb", false, db::Place::Anywhere, {rows}});
        d = db::DBEngine::Workspaces(0).OpenDatabase(path);
        for (int key = 1; key <= 10; ++key)
            d.Execute("INSERT INTO [rows] ([Key], [Amount]) VALUES (?, 0)", {db::Variant(int32_t{key})});
        table = d.OpenRecordset("rows", db::dbOpenTable);
        table.setIndex("PrimaryKey");
        table.MoveFirst();
        form.transaction = suite::TransactionForm::Tagged(kBatchesTitle, "  (Adding)", suite::OtherErrorBox::Text,
                                                          suite::box::kNotice);
        rt::SetSteadyClock([this] { return now += 0.020; });
    }
    void TearDown() override {
        rt::ResetSteadyClock();
        suite::CloseQuietly(table, d);
        if (other) LetGo();
    }

    // Each row's Amount goes up by one; the row `failAt` fails with `failWith` before its write (or after
    // it, `failAfterWrite`), once or (`failEveryTime`) whenever it comes.
    class Adding final : public suite::RecordsetBatch<int> {
    public:
        Adding(BatchRunner& t) : RecordsetBatch(t.table, t.added), t_(t) {}
        void step() override {
            t_.stepped = rows_("Key").toLong();
            const bool failing = t_.stepped == t_.failAt && t_.failWith;
            if (failing && !t_.failAfterWrite) t_.fail();
            rows_.Edit();
            rows_.Fields("Amount").setValue(db::Variant(int32_t(rows_("Amount").toLong() + 1)));
            rows_.Update();
            if (failing) t_.fail();
            ++t_.added;
        }
        void release() override { ++t_.released; }
        bool between(bool more) override {
            EXPECT_FALSE(db::InAnyTransaction());
            t_.batches.push_back(t_.added);
            return !more || t_.batches.size() != t_.stopAfter;
        }

    private:
        BatchRunner& t_;
    };

    void fail() {
        const int number = failEveryTime ? *failWith : *std::exchange(failWith, std::nullopt);
        throw rt::RuntimeError(number, "Row " + std::to_string(failAt) + " failed.");
    }

    // The records of a delimited file of two items, each read into `records` as "item|item" and counted
    // on the row of its number in the table (the record `failAt` fails once with `failWith` once its items
    // are read, before its write); after the first batch `between` may have another station start a long
    // read that the next commit meets.
    struct Read {
        std::vector<std::string> records;
    };
    class Tallying final : public suite::FileBatch<Read> {
    public:
        Tallying(BatchRunner& t, files::FileTable& files, int fileNo) : FileBatch(files, fileNo, 2, t.read), t_(t) {}
        void step() override {
            const std::string first = files_.InputText(fileNo_);
            const std::string second = files_.InputText(fileNo_);
            t_.read.records.push_back(first + "|" + second);
            const int number = static_cast<int>(t_.read.records.size());
            if (number == t_.failAt && t_.failWith) t_.fail();
            t_.table.Seek("=", {db::Variant(int32_t{number})});
            t_.table.Edit();
            t_.table.Fields("Amount").setValue(db::Variant(int32_t(t_.table("Amount").toLong() + 1)));
            t_.table.Update();
        }
        void release() override { suite::DropEditQuietly(t_.table); }
        bool between(bool) override {
            t_.batches.push_back(static_cast<int>(t_.read.records.size()));
            if (t_.batches.size() == 1 && t_.readerAfterFirstBatch) t_.Hold("batches_reader", t_.folders.data, "runs.mdb");
            return true;
        }

    private:
        BatchRunner& t_;
    };
    // A file run over `bytes` (items as spreadsheets write them): its records as read.
    suite::BatchOutcome RunFile(const std::string& bytes) {
        folders.write("records.csv", bytes);
        files::FileTable files;
        files.Open(folders.dataFile("records.csv"), files::Mode::Input, 1,
                   {.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited});
        read = {};
        batches.clear();
        d.Execute("UPDATE [rows] SET [Amount] = 0");
        Tallying steps(*this, files, 1);
        return suite::RunBatches(form, steps).outcome;
    }

    std::vector<int32_t> Amounts() {
        std::vector<int32_t> out;
        db::Recordset rs = d.OpenRecordset("SELECT [Amount] FROM [rows] ORDER BY [Key]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(static_cast<int32_t>(rs.Fields(0).Value().toLong()));
        rs.Close();
        return out;
    }

    SuiteFolders folders;
    RetryOnceLetGo prompts;
    db::Database d;
    db::Recordset table;
    suite::BatchForm form;
    double now = 0;
    int added = 0, released = 0;
    int failAt = 0;
    std::optional<int> failWith;
    bool failAfterWrite = false;
    bool failEveryTime = false;
    int stepped = 0;  // the row of the last step begun
    Read read;
    bool readerAfterFirstBatch = false;
    size_t stopAfter = 0;
    std::vector<int> batches;  // the count after each batch
};

TEST_F(BatchRunner, EveryRowOnceInBatchesOfThePacersLength) {
    Adding steps(*this);
    EXPECT_EQ(suite::RunBatches(form, steps).outcome, suite::BatchOutcome::Finished);
    EXPECT_EQ(batches, (std::vector<int>{3, 6, 9, 10}));
    EXPECT_EQ(Amounts(), std::vector<int32_t>(10, 1));
    EXPECT_TRUE(prompts.shown().empty());
}

// Whether the run keeps the rows before a failing one or not: a lock is no such failure.
TEST_F(BatchRunner, ALockRunsItsBatchAgainFromItsFirstRowOnRetryAndCancelKeepsTheBatchesBefore) {
    struct Case {
        bool keep;
        int answer;
        suite::BatchOutcome outcome;
        std::vector<int> batches;
        std::vector<int32_t> amounts;
        int counted;  // the run's count once it ended: of the rows the store holds
    } cases[] = {
        {false, ui::vbRetry, suite::BatchOutcome::Finished, {3, 6, 9, 10}, std::vector<int32_t>(10, 1), 10},
        {false, ui::vbCancel, suite::BatchOutcome::Failed, {3}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 3},
        {true, ui::vbRetry, suite::BatchOutcome::Finished, {3, 6, 9, 10}, std::vector<int32_t>(10, 1), 10},
        {true, ui::vbCancel, suite::BatchOutcome::Failed, {3}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.answer));
        form.keepRowsBeforeAFailure = c.keep;
        d.Execute("UPDATE [rows] SET [Amount] = 0");
        table.MoveFirst();
        added = released = 0;
        batches.clear();
        failAt = 5;
        failWith = 3260;
        prompts.ExpectBox("Row 5 failed.  (Adding)").title(kBatchesTitle).buttons(ui::vbRetryCancel).answer(c.answer);
        Adding steps(*this);
        const suite::BatchResult result = suite::RunBatches(form, steps);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_FALSE(result.failure.has_value());
        prompts.verify();
        EXPECT_EQ(batches, c.batches);  // the counts of the batch rolled back are put back
        EXPECT_EQ(released, 1);
        EXPECT_EQ(Amounts(), c.amounts);
        EXPECT_EQ(added, c.counted);
        EXPECT_FALSE(db::InAnyTransaction());
    }
}

// Nothing of the failing row stays, whether it failed before its write or after it; keeping the rows
// before it, the run ends on the failing row (its error, and the steps on that row) or, a failure that
// does not come again, goes on.
TEST_F(BatchRunner, AFailingRowKeepsTheRowsBeforeItOrRollsItsBatchBack) {
    const std::vector<int32_t> kept{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, rolledBack{1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        all(10, 1);
    struct Case {
        bool keep, afterWrite, everyTime;
        suite::BatchOutcome outcome;
        bool failure;
        std::vector<int32_t> amounts;
        std::vector<int> batches;
    } cases[] = {
        {true, false, true, suite::BatchOutcome::Failed, true, kept, {3, 4}},
        {true, true, true, suite::BatchOutcome::Failed, true, kept, {3, 4}},
        {true, true, false, suite::BatchOutcome::Finished, false, all, {3, 4, 7, 10}},
        {false, false, true, suite::BatchOutcome::Failed, false, rolledBack, {3}},
        {false, true, true, suite::BatchOutcome::Failed, false, rolledBack, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.afterWrite) + " " + std::to_string(c.everyTime));
        failAfterWrite = c.afterWrite;
        failEveryTime = c.everyTime;
        d.Execute("UPDATE [rows] SET [Amount] = 0");
        table.MoveFirst();
        added = released = 0;
        batches.clear();
        failAt = 5;
        failWith = 6;
        form.keepRowsBeforeAFailure = c.keep;
        if (!c.keep) prompts.ExpectBox("Row 5 failed.").title(kBatchesTitle).buttons(ui::vbOKOnly);
        Adding steps(*this);
        const suite::BatchResult result = suite::RunBatches(form, steps);
        prompts.verify();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.failure.has_value(), c.failure);
        if (c.failure) {
            EXPECT_EQ(result.failure->number(), 6);
            EXPECT_EQ(stepped, 5);
            EXPECT_EQ(added, 4);  // the counts of the rows kept
        }
        EXPECT_EQ(Amounts(), c.amounts);
        EXPECT_EQ(batches, c.batches);
        EXPECT_FALSE(db::InAnyTransaction());
    }
}

// A lock met once the batch has read records from the file, at a step or at the commit: Retry reads them
// again from the batch's first record, and every record counts once.
TEST_F(BatchRunner, AFileRunReadsEveryRecordOnceAfterALockAtAStepOrAtTheCommit) {
    std::string bytes;
    for (int i = 1; i <= 10; ++i) bytes += std::to_string(i) + ",x\r\n";
    const std::vector<std::string> records{"1|x", "2|x", "3|x", "4|x", "5|x", "6|x", "7|x", "8|x", "9|x", "10|x"};
    const std::string stepText = "Row 5 failed.  (Adding)", commitText = kCommitBlockedText + "  (Adding)";
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit);
        failAt = atCommit ? 0 : 5;
        failWith = atCommit ? std::nullopt : std::optional<int>(3260);
        readerAfterFirstBatch = atCommit;
        prompts.beforeRetry = [this] {
            if (other) LetGo();
        };
        prompts.ExpectBox(atCommit ? commitText : stepText)
            .title(kBatchesTitle)
            .buttons(ui::vbRetryCancel)
            .answer(ui::vbRetry);
        EXPECT_EQ(RunFile(bytes), suite::BatchOutcome::Finished);
        prompts.verify();
        EXPECT_EQ(read.records, records);
        EXPECT_EQ(batches, (std::vector<int>{3, 6, 9, 10}));
        EXPECT_EQ(Amounts(), std::vector<int32_t>(10, 1));
    }
}

// A record that ends in a comma leaves one more item pending, which the next record reads first; a batch
// that starts there and runs again after Retry reads it as the first try did.
TEST_F(BatchRunner, ARetryReadsItsFirstRecordWithThePendingItemOfTheRecordBefore) {
    const std::string bytes = "1,x\r\n2,x\r\n3,x,\r\n4\r\n5,x\r\n6,x\r\n";
    const std::vector<std::string> records{"1|x", "2|x", "3|x", "|4", "5|x", "6|x"};
    EXPECT_EQ(RunFile(bytes), suite::BatchOutcome::Finished);
    EXPECT_EQ(read.records, records);
    failAt = 5;
    failWith = 3260;
    prompts.ExpectBox("Row 5 failed.  (Adding)").buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    EXPECT_EQ(RunFile(bytes), suite::BatchOutcome::Finished);
    prompts.verify();
    EXPECT_EQ(read.records, records);
    EXPECT_EQ(batches, (std::vector<int>{3, 6}));
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

// A run of a kind whose earlier batch was left in doubt asks about it before it writes anything (the runs
// that rely on RunBatches for it: the conversion, the product import's Merge, the clearings, Round Column,
// account maintenance, ordering, purchase orders): here its store moved away, the box names the batch,
// and nothing runs whatever the answer; ended, the next run goes on.
TEST_F(BatchRunner, AnEarlierBatchInDoubtIsAskedAboutBeforeAnythingRuns) {
    suite::WorkInDoubt doubt;
    doubt.commit.store = folders.dataFile("moved/storeserver.ini");
    doubt.commit.mark = "0f0e0d0c-0b0a-4908-8706-050403020100";
    doubt.what = "the rounding of Price";
    doubt.told = "the batch of the rounding of Price with the records 1 to 3";
    form.doubt = &doubt;
    form.doubtTold = "the rounding of Price";
    form.doubtAdvice = "look at the column, then round it again if it is still to be done.";
    const std::string asked =
        "Whether the server saved the batch of the rounding of Price with the records 1 to 3 when the connection to "
        "it broke is not known, and the store has moved since (the store's server file " +
        folders.dataFile("moved/storeserver.ini") +
        " is no longer there): no server can say any more. Look in the store whether it was made, then end its "
        "doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No keeps it, and it is asked about again.";
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        prompts.ExpectBox(asked).title(kBatchesTitle).buttons(ui::vbYesNo).answer(answer);
        Adding steps(*this);
        const suite::BatchResult result = suite::RunBatches(form, steps);
        prompts.verify();
        EXPECT_EQ(result.outcome, suite::BatchOutcome::Failed);
        EXPECT_TRUE(result.earlierTold);
        EXPECT_EQ(Amounts(), std::vector<int32_t>(10, 0));
        EXPECT_EQ(doubt.open(), answer == ui::vbNo);
    }
    Adding steps(*this);
    EXPECT_EQ(suite::RunBatches(form, steps).outcome, suite::BatchOutcome::Finished);
    EXPECT_EQ(Amounts(), std::vector<int32_t>(10, 1));
}

TEST_F(BatchRunner, AStopBetweenTwoBatchesKeepsWhatWasDone) {
    stopAfter = 2;
    Adding steps(*this);
    EXPECT_EQ(suite::RunBatches(form, steps).outcome, suite::BatchOutcome::Stopped);
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

}  // namespace
