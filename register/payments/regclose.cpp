#include "register/payments/regclose.h"

#include <optional>

#include <QCoreApplication>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/keptfigures.h"
#include "common/sysdef.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/files/cells.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "register/core/dbretry.h"
#include "register/core/enums.h"
#include "register/core/lockretry.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/settingsfiles.h"
#include "register/payments/mastersr.h"
#include "register/receipts/devices.h"
#include "register/receipts/printer.h"
#include "register/tender/sales.h"

const char* const kSalesRowsAlteredText =
    "The Sales Database Table format has been altered and can no longer"
    " accurately record data.  The 'RECORD' Field must be consecutively numbered "
    "from 0 to 117.  Either fix the current Sales Database Table or copy a new "
    "SALES.MDB from the CD-ROM \\MDBFiles subdirectory (folder) to the \\POSDATA subdirectory.";

void CloseSysDefs(RegisterState& st, CloseOptionsRecord& options, int16_t mode) {
    namespace F = suite::SysDefFile;
    const std::string path = st.Station.DataPath + std::string(suite::fn::SysDef);
    const files::CellLayout layout{F::Size, F::MarkerPosition, F::Marker};
    try {
        files::CellFile file;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (RegClose: CloseSysDefs)", [&] {
            file = files::CellFile::Open(path, layout, files::Access::ReadWrite, files::Share::Exclusive, true);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            options = {};
            return;
        }
        if (file.damaged()) {
            file.Close();
            options = {};
            suite::ReportDamagedFile(path,
                                     file.state() == files::CellState::Short
                                         ? "it is " + std::to_string(file.bytes().size()) + " bytes long instead of 30000"
                                         : "its marker is missing",
                                     "The registers are closed with every close option off, and the options are not "
                                     "saved.",
                                     RegisterTitle(st));
            return;
        }
        if (mode == 0) {
            options.ReportChoice = file.Int16(F::ReportChoice);
            options.PrintDrawers = file.Int16(F::PrintDrawerTotals);
            options.ClearProducts = file.Int16(F::ClearDailySales);
        } else {
            static_assert(F::PrintDrawerTotals == F::ReportChoice + 2 && F::ClearDailySales == F::ReportChoice + 4);
            // The three choices in one write: a disk that fails it leaves the ones saved before.
            try {
                file.SetInt16s(F::ReportChoice, {options.ReportChoice, options.PrintDrawers, options.ClearProducts});
                file.Close();
            } catch (const rt::RuntimeError& e) {
                // The close goes on with the choices made now; the person is told they were not kept.
                const std::string shown = file.handle().path().empty() ? path : file.handle().path();
                ui::MsgBox("The close choices were not saved in " + suite::ShownPath(shown) + ": " +
                               files::Reason(e, shown) +
                               ".  The registers are closed with the choices made now; the close window shows the "
                               "ones saved before next time.",
                           ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
            }
            return;
        }
        file.Close();
    } catch (const rt::RuntimeError& e) {
        options = {};
        std::string shown = path;
        try {
            shown = files::ResolvePath(path);
        } catch (const rt::RuntimeError&) {
        }
        ui::MsgBox(std::string(mode == 0 ? "The close choices could not be read from " : "The close choices were not saved in ") +
                       suite::ShownPath(shown) + ": " + files::Reason(e, shown) +
                       (mode == 0 ? ".  The close window shows every choice off."
                                  : ".  The registers are closed with every close option off."),
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
    }
}

namespace {

constexpr int kDayRows[][2] = {{1, 12}, {40, 64}, {115, 115}};

using suite::CloseQuietly;

// What a failed close leaves open, let go after its rollback.
void LetGoAfterClose(RegisterState& st) {
    DbHandlesRecord& h = st.DbHandles;
    CloseQuietly(h.Drawers);
    CloseQuietly(h.Sales, h.SalesDb);
    CloseQuietly(h.QBImport, h.QBImportDb);
}

// The lock boxes of the close for a lock that no step met under its own rule: "  (RegClose)", at the
// commit "  (CommitTrans)"; any other such error has no box of its own.
suite::TransactionForm CloseForm(const RegisterState& st) {
    suite::TransactionForm form;
    form.title = RegisterTitle(st);
    form.beginTag = form.stepTag = "  (RegClose)";
    form.commitTag = "  (CommitTrans)";
    // Any other error (a full disk at the commit) is told with its text before "MUST RECLOSE".
    form.other = suite::OtherErrorBox::TextAndTag;
    return form;
}

// Each day row less its copied value: what other stations recorded since the copy stays on the row. Row by
// row under the step's rule: a row the store does not take (a full disk) is told, and the close it belongs
// to is not made; a lock retried runs that row's step alone again, never one written already.
void ZeroSales(RegisterState& st, const CloseSalesArray& copy, suite::PostingNotes& notes) {
    DbHandlesRecord& h = st.DbHandles;
    bool missing = false;
    DbStepRule rule(st, "  (ZeroSales)", "In Sub ZeroSales.  ERROR: ", &notes);
    for (const auto& range : kDayRows) {
        for (int r = range[0]; r <= range[1] && st.DialogExchange.PostFailed == 0; ++r) {
            const bool ok = rule.Step([&] {
                if (h.Sales.EditMode() != db::dbEditNone) h.Sales.CancelUpdate();
                h.Sales.Seek("=", {db::Variant(static_cast<int16_t>(r))});
                if (h.Sales.NoMatch()) {
                    missing = true;
                    return;
                }
                const Money now = h.Sales("Current").moneyOr(Money());
                h.Sales.Edit();
                h.Sales.Fields("Current").setValue(db::Variant(now - copy[static_cast<size_t>(r)]));
                h.Sales.Update();
            });
            if (!ok) st.DialogExchange.PostFailed = 1;
        }
    }
    CloseQuietly(h.Sales, h.SalesDb);
    if (missing && st.DialogExchange.PostFailed == 0)
        notes.Keep({kSalesRowsAlteredText, ui::vbOKOnly + ui::vbCritical, "Error in Database", false, false});
}

// A table whose day figures the close clears: its rows' key, the figures' columns, and the tag and lead-in
// of its boxes.
struct DayTable {
    int16_t database;
    const char* table;
    const char* key;
    std::vector<std::string> columns;
    const char* tag;
    const char* leadIn;
};

const DayTable& ProductDays() {
    static const DayTable t{DbNumber::Products, "product1", "Product Code", {"Day Sales", "Day Qty"},
                            "  (regclose.frm-1)", "In RegClose-1.  ERROR: "};
    return t;
}

const DayTable& EmployeeDays() {
    static const DayTable t{DbNumber::Employee,
                            "employee",
                            "Employee ID",
                            {"Day Com Products", "Day Com Services", "Day Com Rents"},
                            "  (putemployday)",
                            "In Sub putemployday.  ERROR: "};
    return t;
}

// Opens the table's database into `d` (as OPENFILE opens it, with its box) unless it is open already. Only
// the database: the statements need no table handle, so a table another station holds is met by the step's
// own statement and named by its tag. False with PostFailed when it could not be opened.
bool OpenDayDatabase(RegisterState& st, const DayTable& t, db::Database& d, suite::PostingNotes& notes) {
    const std::string path = DbPath(st, t.database);
    if (d.isOpen() && d.Name() == path) return true;
    try {
        d = db::DBEngine::Workspaces(0).OpenDatabase(path);
        return true;
    } catch (const rt::RuntimeError& e) {
        d = db::Database();
        notes.Keep({OpenFailureText(e.description(), e.number()), ui::vbRetryCancel + ui::vbCritical,
                    RegisterTitle(st), true, true});
        st.DialogExchange.PostFailed = 1;
        return false;
    }
}

// The rows of the table with a day figure other than 0, under the step's rule (a failure sets PostFailed).
DayFigureRows ReadDayFigures(RegisterState& st, const DayTable& t, db::Database& d, suite::PostingNotes& notes) {
    std::string sql = "SELECT " + db::SqlName(t.key);
    std::string where;
    for (const std::string& c : t.columns) {
        sql += ", " + db::SqlName(c);
        where += (where.empty() ? " WHERE " : " OR ") + db::SqlName(c) + " <> 0";
    }
    sql += " FROM " + db::SqlName(t.table) + where;
    DayFigureRows rows;
    DbStepRule rule(st, t.tag, t.leadIn, &notes);
    if (!rule.Step([&] {
            rows.clear();
            d.ForEachRow(sql, {}, [&](const db::QueryRow& row) {
                if (row[0].IsNull()) return;
                std::vector<Money>& figures = rows[row[0].toText()];
                for (size_t i = 0; i < t.columns.size(); ++i) figures.push_back(row[i + 1].moneyOr(Money()));
            });
        }))
        st.DialogExchange.PostFailed = 1;
    return rows;
}

// The day figures of the table less what the close read (`read`), inside the close's transaction: the
// figures are read again here, under the store's write lock, and each row keeps what it gained or lost
// since the read (a sale, a return or a void another station recorded after it) while the rest return
// to 0. Each statement is a step of the rule; a lock retried runs that statement alone again, and every
// one of them writes figures, not changes, so running one again changes nothing more. A failure sets
// PostFailed. An empty table is no failure: the statements simply change nothing.
void ClearDayFigures(RegisterState& st, const DayTable& t, db::Database& d, const DayFigureRows& read,
                     suite::PostingNotes& notes) {
    if (!OpenDayDatabase(st, t, d, notes)) return;
    const DayFigureRows now = ReadDayFigures(st, t, d, notes);
    if (st.DialogExchange.PostFailed != 0) return;
    // What each row keeps: its figures now less those read; a row read but 0 (or Null) now keeps the
    // figures read, taken away.
    const DayFigureRows kept = KeptSinceRead(now, read, t.columns.size());

    // Only the rows that hold a figure (an empty one too) are written: most of a store's products sell
    // nothing in a day, and writing every row of a large table back as it was took the close seconds.
    std::string zero = "UPDATE " + db::SqlName(t.table) + " SET ";
    std::string set = zero;
    std::string holding;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const std::string c = db::SqlName(t.columns[i]);
        zero += (i ? ", " : "") + c + " = 0";
        set += (i ? ", " : "") + c + " = ?";
        holding += (i ? " OR " : " WHERE ") + c + " <> 0 OR " + c + " IS NULL";
    }
    zero += holding;
    const std::string byKey = " WHERE ";
    set += byKey + db::SqlName(t.key) + " = ?";
    DbStepRule rule(st, t.tag, t.leadIn, &notes);
    if (!rule.Step([&] { d.Execute(zero, db::dbFailOnError); })) {
        st.DialogExchange.PostFailed = 1;
        return;
    }
    for (const auto& [key, figures] : kept) {
        std::vector<db::Variant> values;
        for (const Money& m : figures) values.emplace_back(m);
        values.emplace_back(key);
        if (!rule.Step([&] { d.Execute(set, values, db::dbFailOnError); })) {
            st.DialogExchange.PostFailed = 1;
            return;
        }
    }
}

// Inside the close's transaction: whether the day was closed since `copy` was read (by another station, or
// by the office's month close). A recording, a return, a void and a paid out move a day row and its month
// row alike; a close zeroes the day rows and leaves the month's, so the month less the day of a row pair
// changes only by a close. False, with its box kept and `elsewhere` set, when it changed; false with
// PostFailed when the rows could not be read.
bool NotClosedSince(RegisterState& st, const CloseSalesArray& copy, suite::PostingNotes& notes, bool& elsewhere) {
    CloseSalesArray now{};
    DbStepRule rule(st, "  (RegClose)", "In RegClose.  ERROR: ", &notes);
    if (!rule.Step([&] {
            now.fill(Money());
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Sales));
            d.ForEachRow("SELECT [Record], [Current] FROM [sales]", {}, [&](const db::QueryRow& row) {
                if (row[0].IsNull()) return;
                const int64_t r = row[0].toInt64();
                if (r >= 0 && r <= SalesRow::Last) now[static_cast<size_t>(r)] = row[1].moneyOr(Money());
            });
            d.Close();
        })) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    auto moved = [&](int day, int month) {
        const auto d = static_cast<size_t>(day), m = static_cast<size_t>(month);
        return now[m] - now[d] != copy[m] - copy[d];
    };
    bool closed = moved(SalesRow::DayFoodStampQualified, SalesRow::DayFoodStampQualified + 1);
    for (int s = 0; s < 12; ++s) closed = closed || moved(SalesRow::DayTenders + s, SalesRow::MonthTenders + s);
    for (int k = 0; k < 25; ++k) closed = closed || moved(SalesRow::DayItems + k, SalesRow::MonthItems + k);
    if (!closed) return true;
    elsewhere = true;
    notes.Keep({"The registers were closed at another station after this station read the day's sales figures.  "
                "They were not closed again here.",
                ui::vbOKOnly + ui::vbInformation, "Close Registers", false, false});
    st.DialogExchange.PostFailed = 1;
    return false;
}

}  // namespace

bool ReadCloseFigures(RegisterState& st, const CloseOptionsRecord& options, CloseSalesArray& copy, DrawerRows& drawers,
                      CloseDayFigures& day) {
    DbHandlesRecord& h = st.DbHandles;
    // Nothing is written: the transaction only makes the reads one, so that a sale another station commits
    // meanwhile is in all of them or in none.
    suite::TransactionForm form = CloseForm(st);
    form.readOnly = true;
    suite::PostingNotes notes;
    db::Database products, employees;
    auto letGo = [&] {
        CloseQuietly(h.Sales, h.SalesDb);
        CloseQuietly(h.Drawers);
        for (db::Database* d : {&products, &employees})
            if (d->isOpen()) d->Close();
    };
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes,
        [&] {
            st.DialogExchange.PostFailed = 0;
            // The drawer database first: the transaction needs a database open when it begins.
            if (OpenDb(st, DbNumber::Drawers)) return true;
            st.DialogExchange.PostFailed = 1;
            return false;
        },
        [&] {
            OpenCloseSales(st, &notes);
            if (st.DialogExchange.PostFailed != 0) return false;
            copy = CloseSalesArray{};
            GetCloseSales(st, copy);
            drawers = ReadAllDrawers(st);
            day = CloseDayFigures{};
            if (options.ClearProducts != 0 && OpenDayDatabase(st, ProductDays(), products, notes))
                day.products = ReadDayFigures(st, ProductDays(), products, notes);
            if (st.DialogExchange.PostFailed == 0 && OpenDayDatabase(st, EmployeeDays(), employees, notes))
                day.employees = ReadDayFigures(st, EmployeeDays(), employees, notes);
            return st.DialogExchange.PostFailed == 0;
        },
        letGo);
    if (outcome == suite::TransactionOutcome::Succeeded) {
        letGo();
        return true;
    }
    st.DialogExchange.PostFailed = 1;
    return false;
}

void PostClose(RegisterState& st, const CloseSalesArray& copy, const CloseDayFigures& day,
               const CloseOptionsRecord& options, suite::PostingNotes& notes) {
    DbHandlesRecord& h = st.DbHandles;
    st.DialogExchange.PostFailed = 0;
    if (st.Settings.Cells[SysDefCell::RecordQuickBooks] == 1) PutQBImport(st, copy, &notes);
    if (st.DialogExchange.PostFailed == 0) {
        OpenCloseSales(st, &notes);
        if (st.DialogExchange.PostFailed == 0) ZeroSales(st, copy, notes);
    }
    if (options.ClearProducts != 0) {
        const int16_t before = st.DialogExchange.PostFailed;
        st.DialogExchange.PostFailed = 0;
        ClearDayFigures(st, ProductDays(), h.ProductsDb, day.products, notes);
        CloseQuietly(h.Product1);
        CloseQuietly(h.Product2);
        if (before) st.DialogExchange.PostFailed = 1;
    }
    const int16_t before = st.DialogExchange.PostFailed;
    st.DialogExchange.PostFailed = 0;
    ClearDayFigures(st, EmployeeDays(), h.EmployeeDb, day.employees, notes);
    CloseQuietly(h.Employee);
    if (before) st.DialogExchange.PostFailed = 1;
}

namespace {

// The key of the close's doubt (RegisterState::Doubts).
constexpr const char* kCloseWork = "close registers";

// The close about to run, as its doubt keeps it: the last transaction number this station took (Ndata.tvy,
// read now) and the day it runs. A close after a later sale here, or on another day (another station's
// sales since, none here), is another close and runs as new work; another station's sale the same day is
// cleared by the day's next close.
suite::Work ThisClose(RegisterState& st) {
    FromDisk(st);
    const std::string number = TransNumber(st.Numbering.Block, st.Numbering.Sequence);
    const std::string day = rt::Format(rt::Now(), "mm-dd-yyyy");
    return {std::string(kCloseWork) + " after " + number + " on " + day,
            "the close of the registers after transaction " + number + " on " + day};
}

// Whether this station took no transaction number since the close `d` (whatever day it ran): the day it
// closed is still the last one here.
bool NoSaleHereSince(RegisterState& st, const suite::WorkInDoubt& d) {
    FromDisk(st);
    const std::string after =
        std::string(kCloseWork) + " after " + TransNumber(st.Numbering.Block, st.Numbering.Sequence);
    return d.what == after || d.what.rfind(after + " on ", 0) == 0;
}

// After the commit (now, or an earlier one the server saved): the day closed in the numbering file. An
// earlier close is told as what it is: nothing was cleared now.
CloseOutcome Closed(RegisterState& st, suite::PostingNotes& notes, const suite::WorkInDoubt* earlier = nullptr) {
    BumpTNum(st, BumpMode::CloseDay, nullptr);
    notes.ShowAll();
    if (earlier)
        ui::MsgBox(suite::SettledText(*earlier, db::CommitFate::Saved) + " The registers are not closed again.",
                   ui::vbOKOnly + ui::vbInformation, "Close Registers");
    else
        ui::MsgBox("Register Closed - Daily Sales Totals Cleared.", ui::vbOKOnly + ui::vbInformation, "Close Register");
    return CloseOutcome::Closed;
}

// Whether the close was saved is not known (the box of 3720 said so): neither closed nor "NOT Closed".
CloseOutcome NotKnownClose() {
    ui::MsgBox("Whether the registers were closed is not known. Close Registers again once the server can be "
               "reached: it first asks the server about this close, and never closes twice.",
               ui::vbOKOnly + ui::vbInformation, "Close Registers");
    return CloseOutcome::NotKnown;
}

}  // namespace

suite::DoubtKind CloseInDoubt(RegisterState& st) {
    return {kCloseWork, [&st](const suite::WorkInDoubt& d, db::CommitFate fate) -> std::string {
        if (fate == db::CommitFate::NotSaved) return "The registers are still open.";
        // Saved, and no sale here since (on whatever day): the day is marked closed now, as the close would
        // have done.
        if (!NoSaleHereSince(st, d)) return "";
        BumpTNum(st, BumpMode::CloseDay, nullptr);
        return "The registers are closed.";
    }};
}

CloseOutcome CloseRegisters(RegisterState& st, StationDevices& devices, const CloseChoices& choices) {
    suite::PostingNotes notes;
    // An earlier close whose save was not known is asked about before anything is asked, read or printed:
    // one the server saved is finished now and told, and the registers are never closed twice; one it did
    // not save is told, and this close goes on.
    // One the server saved after a sale since (another day's close) is told, and this close goes on.
    const suite::Work work = ThisClose(st);
    suite::WorkInDoubt& earlier = suite::KeptDoubt(st, kCloseWork);
    if (earlier.open()) {
        switch (suite::SettleDoubt(earlier, RegisterTitle(st))) {
        case db::CommitFate::NotKnown: return NotKnownClose();
        case db::CommitFate::Moved: return CloseOutcome::NotKnown;  // its box said what to do
        case db::CommitFate::Saved:
            if (earlier.what == work.what) return Closed(st, notes, &earlier);
            // Another day's: marked closed here as it would have been, when no sale came here since; this
            // close goes on.
            if (NoSaleHereSince(st, earlier)) BumpTNum(st, BumpMode::CloseDay, nullptr);
            ui::MsgBox(suite::SettledText(earlier, db::CommitFate::Saved), ui::vbOKOnly + ui::vbInformation,
                       "Close Registers");
            break;
        case db::CommitFate::NotSaved:
            ui::MsgBox(suite::SettledText(earlier, db::CommitFate::NotSaved) + " The registers are still open.",
                       ui::vbOKOnly + ui::vbInformation, "Close Registers");
            break;
        }
    }
    // The close puts the drawer's starting cash of misc32.tvy in every drawer: a file found damaged is
    // read again (it may have been repaired since), and while it stays so the registers stay open.
    if (!StartingCashKnown(st)) {
        ui::MsgBox("Registers Were NOT Closed: " + suite::DataFilePath(st, suite::fn::Misc) +
                       " does not read whole, and the drawer's starting cash it holds, which the close puts in "
                       "every drawer, is not known.  Repair it, then close the registers again.",
                   ui::vbOKOnly + ui::vbExclamation, "Close Registers");
        return CloseOutcome::NotClosed;
    }
    if (ui::MsgBox("Closing the register will clear (return to zero) the daily sales totals.  ",
                   ui::vbOKCancel + ui::vbExclamation, "Closing Register") != ui::vbOK)
        return CloseOutcome::NotAsked;
    std::optional<ui::Hourglass> busy(std::in_place);

    // The choices stay saved whatever happens later; a damaged settings file leaves them all off.
    CloseOptionsRecord options = choices.options;
    if (options.ReportChoice < 0 || options.ReportChoice > 2) options.ReportChoice = 0;
    CloseSysDefs(st, options, 1);

    CloseSalesArray copy{};
    DrawerRows drawersRead;
    CloseDayFigures dayRead;
    if (!ReadCloseFigures(st, options, copy, drawersRead, dayRead)) {
        ui::Beep();
        ui::MsgBox("Registers Were NOT Closed.", ui::vbOKOnly + ui::vbInformation, "Close Registers");
        return CloseOutcome::NotClosed;
    }

    st.DialogExchange.DialogResult = 0;
    st.DialogExchange.PrintError.clear();
    // The reports on the tape printer and the cut after them leave as one job.
    std::optional<prn::OneJob> reports(std::in_place, devices.Printer.get());
    const SavedReport saved = SaveMasterSR(st, copy);
    if (options.ReportChoice == 1 && choices.report40Enabled) {
        MasterSR(st, devices, copy, st.Settings.Cells[SysDefCell::MonthTotalsOnReport] != 0 ? 1 : 0);
    } else if (options.ReportChoice == 2 && choices.report80Enabled) {
        MasterSR(st, devices, copy, suite::msr::Mode::Printer80);
    }
    // The drawer reports show the rows as they were read with the sales figures.
    if (choices.drawersEnabled && options.PrintDrawers != 0) PrintAllDrawers(st, devices, drawersRead);
    if (options.ReportChoice == 1 && st.Settings.Cells[SysDefCell::CutCommand] != 0) {
        try {
            prn::Printer& printer = StationPrinter(devices);
            if (printer.DocumentOpen()) printer.EndDoc();
        } catch (const rt::RuntimeError&) {
        }
        QCoreApplication::processEvents();
        CutPaper(st, devices);
    }
    try {
        reports->Send();
    } catch (const rt::RuntimeError& e) {
        NotePrintFailure(st, e.description());
    }
    reports.reset();
    if (!saved.failure.empty()) {
        busy.reset();
        if (ui::MsgBox("The master sales report of this close was not saved in " + saved.path + ":\n\n" +
                           saved.failure + "\n\nThe file keeps the reports of the earlier closes as they were.  Do "
                           "you want to close the registers anyway?",
                       ui::vbYesNo + ui::vbQuestion, RegisterTitle(st)) != ui::vbYes)
            return CloseOutcome::PrinterDeclined;
    }
    if (st.DialogExchange.DialogResult != 0) {
        busy.reset();
        if (ui::MsgBox(WithPrintFailure(st, "A printer error occurred which may have prevented your sales reports from "
                                            "being printed.  Do you want to close the registers anyway?"),
                       ui::vbYesNo + ui::vbQuestion, RegisterTitle(st)) != ui::vbYes)
            return CloseOutcome::PrinterDeclined;
    }

    bool closedElsewhere = false;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        CloseForm(st), notes, earlier, work,
        [&] {
            if (OpenDb(st, DbNumber::Drawers)) return true;
            st.DialogExchange.PostFailed = 1;
            return false;
        },
        [&] {
            st.DialogExchange.PostFailed = 0;
            closedElsewhere = false;
            if (!NotClosedSince(st, copy, notes, closedElsewhere)) return false;
            DrawersClear(st, &notes, drawersRead);
            if (st.DialogExchange.PostFailed == 0) PostClose(st, copy, dayRead, options, notes);
            return st.DialogExchange.PostFailed == 0;
        },
        [&] { LetGoAfterClose(st); });
    if (outcome == suite::TransactionOutcome::Succeeded) return Closed(st, notes);
    if (outcome == suite::TransactionOutcome::SavedBefore) return Closed(st, notes, &earlier);
    if (outcome == suite::TransactionOutcome::NotKnown) return NotKnownClose();
    st.DialogExchange.PostFailed = 1;
    // Not closed: the report of this close does not stay to be added again by the next one.
    TakeBackMasterSR(st, saved);
    if (closedElsewhere) return CloseOutcome::ClosedElsewhere;
    ui::Beep();
    ui::MsgBox("MUST RECLOSE REGISTERS--Registers Were NOT Closed.", ui::vbOKOnly + ui::vbInformation,
               "Close Registers");
    return outcome == suite::TransactionOutcome::Untrapped ? CloseOutcome::Failed : CloseOutcome::MustReclose;
}
