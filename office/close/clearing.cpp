#include "office/close/clearing.h"

#include <chrono>
#include <thread>

#include "common/boxstyles.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "common/transactionbatches.h"
#include "office/close/openall.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// The rule of every procedure here, by its name.
suite::DbStepRule ClearingRule(OfficeState& st, const std::string& name, suite::PostingNotes* notes) {
    return suite::DbStepRule(st, OfficeRetryLimits(st), "  (" + name + ")", "In Sub " + name + ".  ERROR: ", notes);
}

// The first move, then the statement that zeroes the mode's fields (none: nothing more), then the table
// let go.
ClearResult ClearTotals(OfficeState& st, const std::string& name, const char* zeroing, suite::PostingNotes* notes) {
    suite::DbStepRule rule = ClearingRule(st, name, notes);
    db::Recordset& rs = st.OfficeDb.Table;
    ClearResult result = ClearResult::Done;
    if (!rule.Step([&] { rs.MoveFirst(); })) {
        result = rule.failedError() == db::err::kNoCurrentRecord ? ClearResult::Empty : ClearResult::Failed;
    } else if (zeroing) {
        if (!rule.Step([&] { st.OfficeDb.Database.Execute(zeroing, db::dbFailOnError); })) result = ClearResult::Failed;
    }
    suite::CloseQuietly(rs);
    return result;
}

// The form of the paced runs here: their boxes name the procedure, as its rule's do.
suite::BatchForm ClearingBatchForm(OfficeState& st, const std::string& name) {
    suite::BatchForm form;
    form.transaction = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (" + name + ")",
                                                      suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.transaction.leadIn = "In Sub " + name + ".  ERROR: ";
    form.transaction.otherBeep = true;
    form.doubt = &suite::KeptDoubt(st, "clearing " + name);
    form.doubtTold = "the clearing (" + name + ")";
    form.doubtAdvice = "run the clearing again if it is still to be done.";
    return form;
}

// Receipts or transaction-log rows up to the cut-off, oldest first, 500 rows a statement and as many
// statements a batch as the pacer allows: what a stop leaves is only newer rows. After each batch the
// store is left alone for longer than a waiting station's retry (the layer's are 5 ms at most), so a
// register recording meanwhile gets its turn between two batches instead of after the last.
struct DatedRows {
    const char* name;         // the procedure
    const char* deleteBatch;  // the next rows on or before the cut-off
};

constexpr std::chrono::milliseconds kTurnForOthers{10};

constexpr DatedRows kReceiptRows = {
    "ClearReceipts",
    "DELETE FROM [Receipt] WHERE rowid IN (SELECT TOP 500 rowid FROM [Receipt] WHERE [Date] <= ? ORDER BY [Date])"};
constexpr DatedRows kTransactionRows = {
    "ClearTransactions",
    "DELETE FROM [Transaction Log] WHERE rowid IN (SELECT TOP 500 rowid FROM [Transaction Log] "
    "WHERE [Transaction Date] <= ? ORDER BY [Transaction Date])"};

bool DeleteDatedRows(OfficeState& st, OfficeScreen& screen, const DatedRows& rows) {
    // A "row" of the run is one statement; the run ends at the first that finds nothing left to delete.
    class Deleting final : public suite::BatchSteps {
    public:
        Deleting(db::Database& d, const DatedRows& rows, const db::Variant& cutOff, OfficeScreen& screen)
            : d_(d), rows_(rows), cutOff_(cutOff), screen_(screen) {}
        void mark() override {}
        bool first() override { return true; }
        void step() override {
            d_.Execute(rows_.deleteBatch, {cutOff_}, db::dbFailOnError);
            deleted_ = d_.RecordsAffected();
        }
        bool next() override { return deleted_ > 0; }
        void release() override {}
        bool between(bool more) override {
            if (events_.Due()) screen_.LetEventsRun();
            if (more) std::this_thread::sleep_for(kTurnForOthers);
            return true;
        }

    private:
        db::Database& d_;
        const DatedRows& rows_;
        const db::Variant& cutOff_;
        OfficeScreen& screen_;
        int64_t deleted_ = 0;
        rt::Pacer events_;
    };
    const db::Variant cutOff(st.FormArgs.ClearDate);
    Deleting steps(st.OfficeDb.Database, rows, cutOff, screen);
    const bool ok = suite::RunBatches(ClearingBatchForm(st, rows.name), steps).outcome == suite::BatchOutcome::Finished;
    CloseOfficeDb(st);
    screen.LetEventsRun();
    return ok;
}

}  // namespace

ClearResult ClearProducts(OfficeState& st, int16_t mode, suite::PostingNotes* notes) {
    const char* zeroing = nullptr;
    switch (mode) {
        case 0: zeroing = "UPDATE [product1] SET [Day Sales] = 0, [Day Qty] = 0, [Month Sales] = 0, [Month Qty] = 0"; break;
        case 1:
            zeroing = "UPDATE [product1] SET [Day Sales] = 0, [Day Qty] = 0, [Month Sales] = 0, [Month Qty] = 0, "
                      "[Year Sales] = 0, [Year Qty] = 0";
            break;
        case 2: zeroing = "UPDATE [product1] SET [Life Sales] = 0, [Life Qty] = 0"; break;
        case 3: zeroing = "UPDATE [product1] SET [Consignment Sales] = 0, [Consignment Qty] = 0"; break;
        default: break;
    }
    return ClearTotals(st, "ClearProducts", zeroing, notes);
}

ClearResult ClearCustomers(OfficeState& st, int16_t mode, suite::PostingNotes* notes) {
    const char* zeroing = nullptr;
    switch (mode) {
        case 0: zeroing = "UPDATE [customer] SET [Month to Date] = 0"; break;
        case 1: zeroing = "UPDATE [customer] SET [Month to Date] = 0, [Year to Date] = 0, [Annual Returns] = 0"; break;
        case 2: zeroing = "UPDATE [customer] SET [Life Sales] = 0"; break;
        default: break;
    }
    return ClearTotals(st, "ClearCustomers", zeroing, notes);
}

ClearResult ClearEmployees(OfficeState& st, int16_t mode, suite::PostingNotes* notes) {
    const char* zeroing = nullptr;
    switch (mode) {
        case 0:
            zeroing = "UPDATE [employee] SET [Day Com Products] = 0, [Day Com Services] = 0, [Day Com Rents] = 0, "
                      "[Month Com Products] = 0, [Month Com Services] = 0, [Month Com Rents] = 0";
            break;
        case 1:
            zeroing = "UPDATE [employee] SET [Day Com Products] = 0, [Day Com Services] = 0, [Day Com Rents] = 0, "
                      "[Month Com Products] = 0, [Month Com Services] = 0, [Month Com Rents] = 0, "
                      "[Year Com Products] = 0, [Year Com Services] = 0, [Year Com Rents] = 0";
            break;
        case 2:
            zeroing = "UPDATE [employee] SET [Period Com Products] = 0, [Period Com Services] = 0, "
                      "[Period Com Rents] = 0";
            break;
        default: break;
    }
    return ClearTotals(st, "ClearEmployees", zeroing, notes);
}

bool ClearSelectedConsign(OfficeState& st, OfficeScreen& screen, const std::string& code) {
    suite::DbStepRule rule = ClearingRule(st, "ClearSelectedConsign", nullptr);
    int64_t count = 0;
    // The table must be the one OpenAll opened; the statement zeroes and counts in one go.
    const bool ok = rule.Step([&] {
        (void)st.OfficeDb.Table.Name();
        st.OfficeDb.Database.Execute(
            "UPDATE [product1] SET [Consignment Sales] = 0, [Consignment Qty] = 0 "
            "WHERE UCase(Trim([Department])) = ?",
            {db::Variant(code)}, db::dbFailOnError);
        count = st.OfficeDb.Database.RecordsAffected();
    });
    suite::CloseQuietly(st.OfficeDb.Table);
    if (!ok) return false;
    ui::SetMousePointer(ui::vbDefault);
    screen.ShowClearingData(false);
    ui::MsgBox(" " + std::to_string(count) + " Consignment records found and cleared for: " + code,
               ui::vbOKOnly + ui::vbInformation, "Clear Consignment Sales");
    return true;
}

bool ClearReceipts(OfficeState& st, OfficeScreen& screen) { return DeleteDatedRows(st, screen, kReceiptRows); }

bool ClearTransactions(OfficeState& st, OfficeScreen& screen) {
    if (DeleteDatedRows(st, screen, kTransactionRows)) return true;
    st.FormArgs.ModeWord = 1;
    return false;
}

void MatchProd1withProd2(OfficeState& st) {
    suite::DbStepRule rule = ClearingRule(st, "MatchProd1withProd2", nullptr);
    OfficeDbRecord& h = st.OfficeDb;
    ui::SetMousePointer(ui::vbHourglass);
    struct Counts {
        int64_t added = 0, seen = 0;
    };
    // Each product1 row's code sought in product2 inside the batch that adds it there.
    class Matching final : public suite::RecordsetBatch<Counts> {
    public:
        Matching(db::Recordset& table, db::Recordset& table2, Counts& counts)
            : RecordsetBatch(table, counts), table2_(table2), counts_(counts) {}
        void step() override {
            const std::string code = suite::NullToText(rows_("Product Code"));
            table2_.Seek("=", {db::Variant(code)});
            if (table2_.NoMatch() && !code.empty()) {
                table2_.AddNew();
                table2_.Fields("Product Code").setValue(db::Variant(code));
                table2_.Update();
                ++counts_.added;
            }
            ++counts_.seen;
        }
        void release() override { suite::DropEditQuietly(table2_); }
        bool between(bool) override { return true; }

    private:
        db::Recordset& table2_;
        Counts& counts_;
    };
    Counts counts;
    bool ok = rule.Step([&] { h.Table.MoveFirst(); });
    if (ok && !h.Table.Eof()) {
        Matching steps(h.Table, h.Table2, counts);
        ok = suite::RunBatches(ClearingBatchForm(st, "MatchProd1withProd2"), steps).outcome ==
             suite::BatchOutcome::Finished;
    }
    suite::CloseQuietly(h.Table);
    suite::CloseQuietly(h.Table2);
    ui::SetMousePointer(ui::vbDefault);
    if (!ok) return;
    ui::MsgBox(std::to_string(counts.added) +
                   " records have been added to the Product2 database table.  The Product1 database table and "
                   "Product2 database table each contain " +
                   std::to_string(counts.seen) + " matching records.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

}  // namespace office
