#include "office/close/clearing.h"

#include <chrono>
#include <thread>

#include "common/boxstyles.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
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

// Receipts or transaction-log rows up to the cut-off, oldest first, 500 rows a statement: no statement
// holds the store for more than a moment, and what a stop leaves is only newer rows. After each statement
// the store is left alone for longer than a waiting station's retry (the layer's are 5 ms at most), so a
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
    suite::DbStepRule rule = ClearingRule(st, rows.name, nullptr);
    db::Database& d = st.OfficeDb.Database;
    const db::Variant cutOff(st.FormArgs.ClearDate);
    rt::Pacer pacer;
    bool ok = true;
    for (int64_t deleted = 1; ok && deleted > 0;) {
        ok = rule.Step([&] {
            d.Execute(rows.deleteBatch, {cutOff}, db::dbFailOnError);
            deleted = d.RecordsAffected();
        });
        if (pacer.Due()) screen.LetEventsRun();
        if (ok && deleted > 0) std::this_thread::sleep_for(kTurnForOthers);
    }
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
    int64_t added = 0;
    int64_t seen = 0;
    bool ok = rule.Step([&] { h.Table.MoveFirst(); });
    while (ok && !h.Table.Eof()) {
        ok = rule.Step([&] {
            const std::string code = suite::NullToText(h.Table("Product Code"));
            h.Table2.Seek("=", {db::Variant(code)});
            if (h.Table2.NoMatch() && !code.empty()) {
                h.Table2.AddNew();
                h.Table2.Fields("Product Code").setValue(db::Variant(code));
                h.Table2.Update();
                ++added;
            }
        });
        if (!ok) break;
        ++seen;
        ok = rule.Step([&] { h.Table.MoveNext(); });
    }
    suite::CloseQuietly(h.Table);
    suite::CloseQuietly(h.Table2);
    ui::SetMousePointer(ui::vbDefault);
    if (!ok) return;
    ui::MsgBox(std::to_string(added) +
                   " records have been added to the Product2 database table.  The Product1 database table and "
                   "Product2 database table each contain " +
                   std::to_string(seen) + " matching records.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

}  // namespace office
