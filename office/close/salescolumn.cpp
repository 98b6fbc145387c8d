/*
 * Loads, zeroes and archives columns of the sales-totals table, finding rows by their Record
 * number and not by position. Most procedures share the already open OfficeDb.Table and move its
 * current row, while ArchiveMarker opens and closes a connection of its own. A month is archived
 * in steps: ArchiveMarker tells whether the column is in use, ConfirmReplaceArchive asks about
 * overwriting it, and ArchiveMonth copies Current into it, calling ZeroSalesCurrent before and
 * after the copy.
 */
#include "office/close/salescolumn.h"

#include <array>
#include <utility>

#include "common/boxstyles.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

const char* const kMonthColumns[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

using RowRange = std::pair<int, int>;
// Both ends of a range are included. The day list holds tender rows 1 to 12 and item rows 40 to
// 64; the month list adds row 0, the month's tenders 13 to 24, its items 65 to 89, and row 116.
// The year's rows, 25 to 36 and 90 to 114, are in neither, so zeroing a day or a month keeps the
// year's figures.
constexpr std::array<RowRange, 3> kDaySalesRows = {{{1, 12}, {40, 64}, {115, 115}}};
constexpr std::array<RowRange, 3> kMonthSalesRows = {{{0, 24}, {40, 89}, {115, 116}}};
constexpr std::array<RowRange, 1> kAllSalesRows = {{{0, kLastSalesRow}}};

db::Variant RowKey(int row) { return db::Variant(static_cast<int16_t>(row)); }

// Seeks a row that must be there: a missing one is the engine's "no current record".
void SeekSalesRow(db::Recordset& rs, int row) {
    rs.Seek("=", {RowKey(row)});
    if (rs.NoMatch()) db::Fail(db::err::kNoCurrentRecord);
}

template <size_t N>
void ZeroRows(OfficeState& st, const std::array<RowRange, N>& ranges, bool months, suite::PostingNotes* notes) {
    db::Recordset& rs = st.OfficeDb.Table;
    for (const RowRange& range : ranges) {
        for (int r = range.first; r <= range.second; ++r) {
            rs.Seek("=", {RowKey(r)});
            if (rs.NoMatch()) {
                suite::PostingNotes::Box box{SalesFormatAlteredText(), ui::vbOKOnly + ui::vbCritical,
                                             "Error in Database", false, false};
                // With `notes` the box is only stored, so the loop does not stop to wait for an
                // answer while the table is held.
                if (notes)
                    notes->Keep(std::move(box));
                else
                    ui::MsgBox(box.text, box.flags, box.title);
                // Without a match there is no row to edit, so the row is passed over and the next
                // number is sought.
                continue;
            }
            rs.Edit();
            rs.Fields("Current").setValue(Money());
            if (months)
                for (int m = 0; m < 12; ++m) rs.Fields(MonthColumnName(m)).setValue(Money());
            rs.Update();
        }
    }
}

}  // namespace

// The index is not checked: the caller must keep it within 0 to 11. The result is used as a field
// name, so the spelling must match the table's.
const char* MonthColumnName(int index) { return kMonthColumns[index]; }

std::string SalesFormatAlteredText() {
    return std::string("The Sales Database Table format has been altered and can no longer") +
           " accurately record data.  The 'RECORD' Field must be consecutively numbered " +
           "from 0 to 117.  Either fix the current Sales Database Table or copy a new " +
           "SALES.MDB from the \\DBSHELLS subdirectory (folder) to the \\POSDATA subdirectory.";
}

void LoadSalesColumn(OfficeState& st) {
    db::Recordset& rs = st.OfficeDb.Table;
    // Stays ahead of the clearing loop, because its error on an empty table is what keeps the old
    // totals.
    rs.MoveFirst();
    for (int i = 0; i <= kLastSalesRow; ++i) st.SalesColumnTotals[static_cast<size_t>(i)] = Money();
    // By each row's own number: a missing row moves no other figure.
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant record = rs("Record");
        if (record.IsNull()) continue;
        const int64_t n = record.toInt64();
        // Guards the array index: a Record outside 0 to 117 would otherwise write over the
        // reports' work slots or beyond.
        if (n < 0 || n > kLastSalesRow) continue;
        st.SalesColumnTotals[static_cast<size_t>(n)] = suite::NullToZero(rs(st.FormArgs.SalesColumn)).toMoney();
    }
    rs.Close();
}

void ZeroSalesCurrent(OfficeState& st, int16_t mode, suite::PostingNotes* notes) {
    if (mode == 0) {
        ZeroRows(st, kDaySalesRows, false, notes);
    } else if (mode == 1) {
        ZeroRows(st, kMonthSalesRows, false, notes);
    } else {
        // Only these modes close the table. Modes 0 and 1 leave it open because ArchiveMonth goes
        // on using it after them.
        ZeroRows(st, kAllSalesRows, mode == 2, notes);
        st.OfficeDb.Table.Close();
    }
}

Money ArchiveMarker(OfficeState& st, const std::string& month) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Sales));
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [sales] WHERE [Record] = 0", db::dbOpenSnapshot);
    // A missing row 0 counts as zero, just as a Null does, and so reads as a month not yet
    // archived.
    const Money marker = rs.Eof() ? Money() : suite::NullToZero(rs(month)).toMoney();
    rs.Close();
    d.Close();
    return marker;
}

bool ConfirmReplaceArchive(const OfficeState& st, const std::string& month) {
    // Cancel is the default button, so pressing Enter without reading keeps the archive; a Cancel
    // at the first question skips the second.
    const int flags = ui::vbOKCancel + ui::vbQuestion + ui::vbDefaultButton2;
    ui::Beep();
    if (ui::MsgBox(month + " is already archived.  Select OK to Replace " + month +
                       " with current totals, or 'Cancel' to quit.",
                   flags, suite::BoxTitle(st)) != ui::vbOK)
        return false;
    ui::Beep();
    return ui::MsgBox("LAST CHANCE! " + month +
                          " is already archived. If you proceed you will permanently overwrite previously archived "
                          "data." +
                          "  Select OK to Replace " + month + " with current totals, or 'Cancel' to quit.",
                      flags, suite::BoxTitle(st)) == ui::vbOK;
}

bool ArchiveMonth(OfficeState& st, suite::PostingNotes& notes) {
    db::Recordset& rs = st.OfficeDb.Table;
    const std::string& month = st.FormArgs.SalesColumn;
    try {
        if (month.empty()) {
            ZeroSalesCurrent(st, 1, &notes);
        } else {
            SeekSalesRow(rs, 0);
            rs.Edit();
            // Row 0 lies outside the day ranges, so this 1 outlives ZeroSalesCurrent(0), is copied
            // into row 0 of the month column as its marker, and is put back to 0 in Current by
            // ZeroSalesCurrent(1).
            rs.Fields("Current").setValue(Money::fromWhole(1));
            rs.Update();
            // Zeroed before the copy, so the archived column holds zeros in the day rows and not
            // the last day's figures.
            ZeroSalesCurrent(st, 0, &notes);
            for (int r = 0; r <= kLastSalesRow; ++r) {
                // Stricter than the zeroing: a missing row raises an error here, so the archive
                // ends with false instead of leaving a gap in the month column.
                SeekSalesRow(rs, r);
                rs.Edit();
                rs.Fields(month).setValue(suite::NullToZero(rs("Current")).toMoney());
                rs.Update();
            }
            ZeroSalesCurrent(st, 1, &notes);
        }
    } catch (const rt::RuntimeError& e) {
        notes.Keep(suite::ErrorBox(suite::DbErrorText(e.description(), "In Sub ArchiveMonth.  ERROR: ", e.number(), true),
                                   suite::box::kNotice, suite::BoxTitle(st), true, e.number()));
        suite::CloseQuietly(rs);
        return false;
    }
    suite::CloseQuietly(rs);
    return true;
}

}  // namespace office
