// The batch runner on a real database file: ten rows in batches of three (the steady clock moves 20 ms at
// every look), a lock in the middle of a batch answered Retry or Cancel, a failing row whose batch keeps
// the rows before it, and a stop between two batches.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/transactionbatches.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

constexpr const char* kBatchesTitle = "Selvo\u00ae Cash Register";

class BatchRunner : public ::testing::Test {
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
    }

    // Each row's Amount goes up by one; the row `failAt` fails once with `failWith` before its write.
    class Adding final : public suite::RecordsetBatch<int> {
    public:
        Adding(BatchRunner& t) : RecordsetBatch(t.table, t.added), t_(t) {}
        void step() override {
            if (rows_("Key").toLong() == t_.failAt && t_.failWith) {
                const int number = *std::exchange(t_.failWith, std::nullopt);
                throw rt::RuntimeError(number, "Row " + std::to_string(t_.failAt) + " failed.");
            }
            rows_.Edit();
            rows_.Fields("Amount").setValue(db::Variant(int32_t(rows_("Amount").toLong() + 1)));
            rows_.Update();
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

    std::vector<int32_t> Amounts() {
        std::vector<int32_t> out;
        db::Recordset rs = d.OpenRecordset("SELECT [Amount] FROM [rows] ORDER BY [Key]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(static_cast<int32_t>(rs.Fields(0).Value().toLong()));
        rs.Close();
        return out;
    }

    SuiteFolders folders;
    ui::test::PromptScript prompts;
    db::Database d;
    db::Recordset table;
    suite::BatchForm form;
    double now = 0;
    int added = 0, released = 0;
    int failAt = 0;
    std::optional<int> failWith;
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

TEST_F(BatchRunner, ALockRunsItsBatchAgainFromItsFirstRowOnRetryAndCancelKeepsTheBatchesBefore) {
    struct Case {
        int answer;
        suite::BatchOutcome outcome;
        std::vector<int> batches;
        std::vector<int32_t> amounts;
    } cases[] = {
        {ui::vbRetry, suite::BatchOutcome::Finished, {3, 6, 9, 10}, std::vector<int32_t>(10, 1)},
        {ui::vbCancel, suite::BatchOutcome::Failed, {3}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        d.Execute("UPDATE [rows] SET [Amount] = 0");
        table.MoveFirst();
        added = released = 0;
        batches.clear();
        failAt = 5;
        failWith = 3260;
        prompts.ExpectBox("Row 5 failed.  (Adding)").title(kBatchesTitle).buttons(ui::vbRetryCancel).answer(c.answer);
        Adding steps(*this);
        EXPECT_EQ(suite::RunBatches(form, steps).outcome, c.outcome);
        prompts.verify();
        EXPECT_EQ(batches, c.batches);  // the counts of the batch rolled back are put back
        EXPECT_EQ(released, 1);
        EXPECT_EQ(Amounts(), c.amounts);
        EXPECT_FALSE(db::InAnyTransaction());
    }
}

TEST_F(BatchRunner, AFailingRowKeepsTheRowsBeforeItOrRollsItsBatchBack) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        d.Execute("UPDATE [rows] SET [Amount] = 0");
        table.MoveFirst();
        added = released = 0;
        batches.clear();
        failAt = 5;
        failWith = 6;
        form.keepRowsBeforeAFailure = keep;
        if (!keep) prompts.ExpectBox("Row 5 failed.").title(kBatchesTitle).buttons(ui::vbOKOnly);
        Adding steps(*this);
        const suite::BatchResult result = suite::RunBatches(form, steps);
        prompts.verify();
        EXPECT_EQ(result.outcome, suite::BatchOutcome::Failed);
        EXPECT_EQ(result.failure.has_value(), keep);
        if (keep) {
            EXPECT_EQ(result.failure->number(), 6);
        }
        const std::vector<int32_t> kept{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, rolledBack{1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Amounts(), keep ? kept : rolledBack);
        EXPECT_EQ(batches, (std::vector<int>{3}));
    }
}

TEST_F(BatchRunner, AStopBetweenTwoBatchesKeepsWhatWasDone) {
    stopAfter = 2;
    Adding steps(*this);
    EXPECT_EQ(suite::RunBatches(form, steps).outcome, suite::BatchOutcome::Stopped);
    EXPECT_EQ(Amounts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

}  // namespace
