#include "office/close/periodclose.h"

#include <functional>
#include <optional>
#include <string>

#include "common/damagedfile.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "office/close/clearing.h"
#include "office/close/openall.h"
#include "office/close/salescolumn.h"
#include "office/core/settings.h"
#include "platform/db/dbfiles.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// OpenAll, then the procedure, for products, customers and employees with one mode. An empty table is
// no failure (its box is kept all the same).
bool ClearPeriodTotals(OfficeState& st, int16_t mode, suite::PostingNotes& notes) {
    using Clear = ClearResult (*)(OfficeState&, int16_t, suite::PostingNotes*, const TotalsRead*);
    const std::pair<int16_t, Clear> passes[] = {
        {OpenMode::Products, ClearProducts}, {OpenMode::Customers, ClearCustomers}, {OpenMode::Employees, ClearEmployees}};
    for (const auto& [openMode, clear] : passes) {
        st.FormArgs.ModeWord = 0;
        OpenAll(st, openMode, &notes);
        if (st.FormArgs.ModeWord != 0) return false;
        if (clear(st, mode, &notes, nullptr) == ClearResult::Failed) return false;
    }
    return true;
}

// The key of a month or year close's doubt.
constexpr const char* kPeriodCloseWork = "period close";

// The day a close runs, as its work names it: a close of another day is another period's.
std::string CloseDay() { return rt::Format(rt::Now(), "mm-dd-yyyy"); }

suite::Work MonthClose(const std::string& month) {
    const std::string day = CloseDay();
    return {"month " + month + "\n" + day,
            (month.empty() ? "the close of the month without archiving" : "the close of the month archived as " + month) +
                " on " + day};
}

suite::Work YearClose() {
    const std::string day = CloseDay();
    return {"year\n" + day, "the close of the year on " + day};
}

void DeleteIfThere(const std::string& path);

// What a year close does after its commit: the year's master sales report and audit log go.
void ClearYearFiles(OfficeState& st) {
    DeleteIfThere(st.Station.DataPath + std::string(suite::fn::MasterSalesReport));
    DeleteIfThere(st.Station.DataPath + std::string(suite::fn::AuditLog));
}

// An earlier close whose save was not known is asked about before anything is asked or done: one the
// server saved is told as what it was, and when it was this same close (the same period, the same day)
// it is finished (a year's files cleared) and nothing runs (no question about an archive it will not
// write, no "Cleared" for totals it does not clear); another period's close goes on to its questions.
// One it did not save is told, and this close goes on.
bool EarlierCloseLetsThisRun(OfficeState& st, const suite::Work& work, const char* title) {
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kPeriodCloseWork);
    if (!doubt.open()) return true;
    switch (suite::SettleDoubt(doubt, suite::BoxTitle(st))) {
    case db::CommitFate::NotKnown:
    case db::CommitFate::Moved: return false;
    case db::CommitFate::Saved:
        if (doubt.what != work.what) {
            ui::MsgBox(suite::SettledText(doubt, db::CommitFate::Saved), ui::vbOKOnly + ui::vbInformation, title);
            return true;
        }
        if (work.what.rfind("year\n", 0) == 0) ClearYearFiles(st);
        suite::SavedBeforeIsThis(doubt, work.what, title);
        return false;
    case db::CommitFate::NotSaved: break;
    }
    ui::MsgBox(suite::SettledText(doubt, db::CommitFate::NotSaved) + " Nothing of it was closed.",
               ui::vbOKOnly + ui::vbInformation, title);
    return true;
}

// What became of a close's transaction.
enum class Closing { Committed, NotCommitted, NotKnown };

// The close's one transaction: `post` runs inside it with the sales database held open from before
// BeginTrans. A close whose commit the server did not tell about is kept as the office's `work` in doubt
// (NotKnown, its box shown); the same close again asks the server first, and one it saved is Committed
// without running twice.
Closing RunClose(OfficeState& st, const std::string& sub, const suite::Work& work, suite::PostingNotes& notes,
                 const std::function<bool()>& post) {
    suite::TransactionForm form;
    form.title = suite::BoxTitle(st);
    form.beginTag = "  (BeginTrans)";
    form.stepTag = "  (" + sub + ")";
    form.commitTag = "  (CommitTrans)";
    form.other = suite::OtherErrorBox::LeadIn;
    form.leadIn = "In Sub " + sub + ".  ERROR: ";
    form.otherBeep = true;
    db::Database keeper;
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kPeriodCloseWork);
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] {
            keeper = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Sales));
            return true;
        },
        [&] { return post(); },
        [&] {
            CloseOfficeDb(st);
            if (keeper.isOpen()) keeper.Close();
        });
    CloseOfficeDb(st);
    if (keeper.isOpen()) keeper.Close();
    switch (outcome) {
    case suite::TransactionOutcome::Succeeded: return Closing::Committed;
    case suite::TransactionOutcome::NotKnown: return Closing::NotKnown;
    case suite::TransactionOutcome::SavedBefore:
        return suite::SavedBeforeIsThis(doubt, work.what, form.title) ? Closing::Committed : Closing::NotCommitted;
    default: return Closing::NotCommitted;
    }
}

// The transaction-number file says whether a register is open; false (the close stops) when it says one
// is, or cannot be read.
bool RegistersClosed(OfficeState& st, const char* period) {
    const std::string what = std::string("the ") + period;
    if (!FromDisk(st, "The " + std::string(period) + " was not closed.")) return false;
    if (st.FormArgs.ModeWord == 0) return true;
    ui::MsgBox("The register must be closed before " + what + " can be closed.  Close the register from Cash "
               "Register's File Menu.",
               ui::vbOKOnly + ui::vbCritical, "Must Close Register");
    return false;
}

// Inside the close's transaction, where no box may wait: the transaction-number file read again, so that a
// register opened after the question (which may have recorded a sale since) stops the close. The box is kept
// for after the rollback; a file that cannot be read now stops it as well.
bool StillClosed(OfficeState& st, const char* period, suite::PostingNotes& notes) {
    std::string why;
    const std::optional<int16_t> open = RegisterOpenNow(st, why);
    if (open && *open == 0) return true;
    if (open) {
        notes.Keep({"The register must be closed before the " + std::string(period) +
                        " can be closed.  Close the register from Cash Register's File Menu.",
                    ui::vbOKOnly + ui::vbCritical, "Must Close Register", false, false});
    } else {
        notes.Keep({"The transaction number file " + suite::ShownPath(suite::DataFilePath(st, suite::fn::Numbers)) +
                        " could not be read (" + why + "): whether a register is open is not known.",
                    ui::vbOKOnly + ui::vbCritical, "Must Close Register", false, false});
    }
    return false;
}

void DeleteIfThere(const std::string& path) {
    try {
        db::DeleteFile(path);
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kFileNotFound) throw;
    }
}

}  // namespace

suite::DoubtKind PeriodCloseInDoubt(OfficeState& st) {
    return {kPeriodCloseWork, [&st](const suite::WorkInDoubt& d, db::CommitFate fate) -> std::string {
        if (fate == db::CommitFate::NotSaved) return "Nothing of it was closed.";
        if (d.what.rfind("year\n", 0) != 0) return "";
        // A year close the server saved on another day: what was written since stays.
        if (d.what != YearClose().what)
            return "The master sales report and the audit log (" + std::string(suite::fn::MasterSalesReport) + ", " +
                   std::string(suite::fn::AuditLog) + ") were kept as they are now.";
        try {
            ClearYearFiles(st);
        } catch (const rt::RuntimeError& e) {
            return "The master sales report and the audit log could not be cleared (" + e.description() + ").";
        }
        return "";
    }};
}

void months_Click(OfficeState& st, OfficeScreen& /*screen*/, int16_t index) {
    if (index < 0 || index > 13 || index == 12) return;
    st.FormArgs.SalesColumn = index < 12 ? MonthColumnName(index) : "";
    if (!RegistersClosed(st, "month")) return;
    const std::string month = st.FormArgs.SalesColumn;
    const suite::Work work = MonthClose(month);
    if (!EarlierCloseLetsThisRun(st, work, "Close Month")) {
        st.FormArgs.ModeWord = 1;
        return;
    }
    if (ui::MsgBox("All month totals will be returned to zero.   Are you sure you want to close the month?",
                   ui::vbYesNoCancel + ui::vbQuestion, "Close Month") != ui::vbYes)
        return;

    // The archive's questions come first: nothing is held while they wait. A register posting holds the
    // sales table for a moment: its lock box offers Retry, any other error its own box.
    bool archivedBefore = false;
    if (!month.empty()) {
        suite::DbStepRule rule(st, OfficeRetryLimits(st), "  (months_Click)", "");
        suite::DbStepRule::Form form;
        form.tableLockOnly = true;
        form.otherBeep = false;
        form.otherFlags = ui::vbOKOnly + ui::vbCritical;
        form.otherText = [](const std::string& description, int) { return description; };
        rule.setForm(form);
        if (!rule.Step([&] { archivedBefore = ArchiveMarker(st, month) != Money(); })) {
            ui::MsgBox(kNotCompletedText, ui::vbOKOnly + ui::vbInformation, "Close Month");
            return;
        }
        if (archivedBefore && !ConfirmReplaceArchive(st, month)) {
            st.FormArgs.ModeWord = 1;
            return;
        }
    }

    std::optional<ui::Hourglass> busy(std::in_place);
    suite::PostingNotes notes;
    const Closing closed = RunClose(st, "months_Click", work, notes, [&] {
        st.FormArgs.ModeWord = 0;
        OpenAll(st, OpenMode::Sales, &notes);
        if (st.FormArgs.ModeWord != 0) return false;
        if (!StillClosed(st, "month", notes)) return false;
        // A month another office archived since the question goes through the questions again.
        if (!month.empty() && !archivedBefore) {
            db::Recordset& rs = st.OfficeDb.Table;
            rs.Seek("=", {db::Variant(int16_t{0})});
            if (!rs.NoMatch() && suite::NullToZero(rs(month)).toMoney() != Money()) return false;
        }
        if (!ArchiveMonth(st, notes)) return false;
        return ClearPeriodTotals(st, 0, notes);
    });
    busy.reset();
    if (closed != Closing::Committed) {
        st.FormArgs.ModeWord = 1;
        // Not known: its box said so (closed again, the server is asked first).
        if (closed == Closing::NotCommitted) ui::MsgBox(kNotCompletedText, ui::vbOKOnly + ui::vbInformation, "Close Month");
        return;
    }
    notes.ShowAll();
    ui::MsgBox("Monthly Sales Totals Cleared.", ui::vbOKOnly + ui::vbInformation, "Close Month");
}

void CloseYear(OfficeState& st, OfficeScreen& screen) {
    if (!RegistersClosed(st, "year")) return;
    const suite::Work work = YearClose();
    if (!EarlierCloseLetsThisRun(st, work, "Close Year")) return;
    if (ui::MsgBox("All annual totals will be returned to zero.  Are you sure you want to close the year?",
                   ui::vbYesNoCancel + ui::vbQuestion, "Close Year") != ui::vbYes)
        return;
    if (ui::MsgBox("To archive (save) the last month of the year, the month should be closed prior to closing the "
                   "Year.  Select 'OK' to continue closing the year, or 'Cancel' to abort function.",
                   ui::vbOKCancel + ui::vbInformation, "Closing Year") != ui::vbOK)
        return;

    const std::string archives = st.Station.RootPath + "\\" + std::string(suite::fn::Archives);
    if (!suite::FolderReachable(archives)) throw rt::RuntimeError(rt::err::kPathNotFound);
    ui::FileDialogRequest request;
    request.initDir = files::ResolvePath(archives);
    request.filter = "Archived DB Files (*.mdb)|*.mdb";
    request.overwritePrompt = true;
    const std::string archive = ui::Prompts().ShowSave(request);  // Cancel: 32755, a silent end

    std::optional<ui::Hourglass> busy(std::in_place);
    screen.ShowClearingData(true);
    suite::PostingNotes notes;
    std::optional<rt::RuntimeError> copyFailed;
    // The archive of a year that was not closed is no archive of it: a name that was free before is freed
    // again when the close does not commit (a close whose commit is not known keeps it with its doubt).
    bool archiveWasThere = true;
    try {
        archiveWasThere = db::FileExists(archive);
    } catch (const rt::RuntimeError&) {
    }
    bool archived = false;
    const Closing closed = RunClose(st, "utilarray_Click", work, notes, [&] {
        st.FormArgs.ModeWord = 0;
        OpenAll(st, OpenMode::Sales, &notes);
        if (st.FormArgs.ModeWord != 0) return false;
        if (!StillClosed(st, "year", notes)) return false;
        // The archive is copied inside the transaction, before anything is zeroed: the transaction holds
        // the store's write lock and the sales table, so the copy holds exactly what the zeroing takes
        // away, and a sale recorded meanwhile waits and lands in the new year. The copy is whole on disk
        // before the commit: a stop anywhere leaves the year either closed with its archive or not closed.
        try {
            db::CopyFile(st.Station.DataPath + std::string(suite::fn::Sales), archive);
            archived = true;
        } catch (const rt::RuntimeError& e) {
            copyFailed = e;
            return false;
        }
        ZeroSalesCurrent(st, 2, &notes);
        return ClearPeriodTotals(st, 1, notes);
    });
    screen.ShowClearingData(false);
    busy.reset();
    if (copyFailed) throw *copyFailed;  // the store as it was; the trap tells why
    if (closed == Closing::NotCommitted && archived && !archiveWasThere) {
        try {
            db::DeleteFile(archive);
        } catch (const rt::RuntimeError& e) {
            ui::MsgBox("The year was not closed, and its archive " + archive + " could not be taken away: " +
                           e.description() + "\r\rIt holds the totals of a year that is still open.",
                       ui::vbOKOnly + ui::vbExclamation, "Close Year");
        }
    }
    if (closed != Closing::Committed) {
        if (closed == Closing::NotCommitted) ui::MsgBox(kNotCompletedText, ui::vbOKOnly + ui::vbInformation, "Close Year");
        return;
    }
    ClearYearFiles(st);
    notes.ShowAll();
    ui::MsgBox("Month and Annual Sales Totals Cleared.", ui::vbOKOnly + ui::vbInformation, "Close Year");
}

}  // namespace office
