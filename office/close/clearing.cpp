#include "office/close/clearing.h"

#include <algorithm>
#include <vector>

#include "common/boxstyles.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "office/close/openall.h"
#include "office/shell/settings.h"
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

// Receipts or transaction-log rows up to the cut-off, a few days at a time.
struct DatedRows {
    const char* name;         // the procedure
    const char* daysSql;      // each day on or before the cut-off with its count of rows, in date order
    const char* deleteSql;    // every row on or before a day
};

constexpr DatedRows kReceiptRows = {
    "ClearReceipts",
    "SELECT [Date] AS Day, Count(*) AS n FROM [Receipt] WHERE [Date] <= ? GROUP BY [Date] ORDER BY [Date]",
    "DELETE FROM [Receipt] WHERE [Date] <= ?"};
constexpr DatedRows kTransactionRows = {
    "ClearTransactions",
    "SELECT [Transaction Date] AS Day, Count(*) AS n FROM [Transaction Log] WHERE [Transaction Date] <= ? "
    "GROUP BY [Transaction Date] ORDER BY [Transaction Date]",
    "DELETE FROM [Transaction Log] WHERE [Transaction Date] <= ?"};

// Rows a batch deletes at most (whole days: a day that holds more goes alone). The size adapts so that
// each batch keeps the store for some tens of milliseconds.
constexpr int64_t kFirstBatchRows = 2000;
constexpr int64_t kLeastBatchRows = 200;
constexpr int64_t kMostBatchRows = 50000;
constexpr double kBatchSeconds = 0.040;

bool DeleteDatedRows(OfficeState& st, OfficeScreen& screen, const DatedRows& rows) {
    suite::DbStepRule rule = ClearingRule(st, rows.name, nullptr);
    OfficeDbRecord& h = st.OfficeDb;
    const db::Variant cutOff(st.FormArgs.ClearDate);
    struct Day {
        db::Variant date;
        int64_t rows;
    };
    std::vector<Day> days;
    bool ok = rule.Step([&] {
        days.clear();
        db::Recordset q = h.Database.OpenRecordset(rows.daysSql, {cutOff}, db::dbOpenSnapshot);
        for (; !q.Eof(); q.MoveNext()) days.push_back({q("Day"), q("n").toInt64()});
        q.Close();
    });
    int64_t batchRows = kFirstBatchRows;
    rt::Pacer pacer;
    for (size_t next = 0; ok && next < days.size();) {
        size_t last = next;
        int64_t count = days[next].rows;
        while (last + 1 < days.size() && count + days[last + 1].rows <= batchRows) count += days[++last].rows;
        const double start = rt::SteadySeconds();
        ok = rule.Step([&] { h.Database.Execute(rows.deleteSql, {days[last].date}, db::dbFailOnError); });
        const double took = rt::SteadySeconds() - start;
        if (took < kBatchSeconds / 2)
            batchRows = std::min(batchRows * 2, kMostBatchRows);
        else if (took > kBatchSeconds * 2)
            batchRows = std::max(batchRows / 2, kLeastBatchRows);
        next = last + 1;
        if (pacer.Due()) screen.LetEventsRun();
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
