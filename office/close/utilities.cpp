#include "office/close/utilities.h"

#include <initializer_list>
#include <optional>

#include "common/filenames.h"
#include "office/close/clearing.h"
#include "office/close/openall.h"
#include "office/close/periodclose.h"
#include "office/close/qbexport.h"
#include "platform/db/dao.h"
#include "platform/db/dbfiles.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// What the item still has to say at the end, when a step failed.
void NotCompleted(const char* title) {
    ui::MsgBox(kNotCompletedText, ui::vbOKOnly + ui::vbInformation, title);
}

// The end of an item whose clearings ended so: the done box when all were done; nothing more when none
// failed but the server did not say whether it saved one (its box told that, and to look before doing it
// again: the clearing may be whole); otherwise the box to repeat it.
void Ended(std::initializer_list<ClearResult> results, const char* title, const char* doneText) {
    bool failed = false, notKnown = false;
    for (const ClearResult r : results) {
        failed = failed || r == ClearResult::Failed;
        notKnown = notKnown || r == ClearResult::NotKnown;
    }
    if (failed) return NotCompleted(title);
    if (notKnown) return;
    ui::MsgBox(doneText, ui::vbOKOnly + ui::vbInformation, title);
}

// The panel and the pointer of a clearing run.
void StartClearing(OfficeScreen& screen) {
    ui::SetMousePointer(ui::vbHourglass);
    screen.ShowClearingData(true);
    screen.LetEventsRun();
}
void EndClearing(OfficeScreen& screen) {
    screen.ShowClearingData(false);
    ui::SetMousePointer(ui::vbDefault);
}

// Item 3. The totals are those of the store as it stood when the question showed (read under it): a sale
// a register records while it is open keeps its figures.
void ZeroLifeTotals(OfficeState& st, OfficeScreen& screen) {
    TotalsReading reading(st, 2);
    if (!reading.Begin({TotalsOf::Products, TotalsOf::Customers})) return NotCompleted("Zero Life Sales");
    if (ui::MsgBox("All life sales totals will be returned to zero.   Are you sure?", ui::vbYesNoCancel + ui::vbQuestion,
                   "Zero Life Totals") != ui::vbYes)
        return;
    StartClearing(screen);
    if (!reading.Finish()) {
        EndClearing(screen);
        return NotCompleted("Zero Life Sales");
    }
    // The products' and the customers' in one transaction: never the one cleared without the other.
    const ClearResult cleared = ClearTotalsSince(
        st, {{TotalsOf::Products, &reading.of(TotalsOf::Products)}, {TotalsOf::Customers, &reading.of(TotalsOf::Customers)}},
        2);
    EndClearing(screen);
    Ended({cleared}, "Zero Life Sales", "Life Sales Totals Cleared.");
}

std::string SizeText(const std::string& path, const char* missing) {
    try {
        return std::to_string(db::FileLength(path));
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kFileNotFound) throw;
        return missing;
    }
}

// Items 4 and 5: the cut-off asked, confirmed, the rows deleted and the database compacted.
struct DatedClearing {
    const char* heading;      // the prompt's first line
    const char* ask;          // its last
    const char* title;
    const char* confirmLead;  // before the long date
    int16_t openMode;
    ClearResult (*clear)(OfficeState&, OfficeScreen&);
    std::string_view database;
    const char* doneText;
    const char* doneTitle;
};

constexpr DatedClearing kReceiptClearing = {
    "CLEAR PAST RECEIPTS", "Clear all receipts dated on or before (mm/dd/yyyy):", "Clear Past Receipts",
    "All transaction receipts dated on or before ", OpenMode::Receipts, ClearReceipts, suite::fn::Receipt,
    "Receipts Cleared.", "Clear Past Receipts"};
constexpr DatedClearing kLogClearing = {
    "CLEAR TRANSACTION LOG", "Clear all Transaction Log entries dated on or before (mm/dd/yyyy):",
    "Clear Transaction Log", "All transaction log entries dated on or before ", OpenMode::TransactionLog,
    ClearTransactions, suite::fn::TransactionLog, "Transactions Cleared.", "Clear Transactions Log"};

void ClearDated(OfficeState& st, OfficeScreen& screen, const DatedClearing& c) {
    const std::string receipts = SizeText(st.Station.DataPath + std::string(suite::fn::Receipt), "");
    const std::string log = SizeText(st.Station.DataPath + std::string(suite::fn::TransactionLog), "0");
    const std::string prompt = std::string(c.heading) + "\n\r\rRECEIPT.MDB = " + receipts + " bytes.\n\rTACTION.MDB = " +
                               log + " bytes.\r\r" + c.ask;
    const std::string answer = rt::UCase(rt::Trim(ui::InputBox(prompt, c.title, "")));
    if (answer.empty()) return;
    const std::optional<rt::Date> day = rt::ParseDate(answer);
    if (!day) {
        ui::MsgBox("Invalid date format!", ui::vbOKOnly + ui::vbCritical, c.title);
        return;
    }
    st.FormArgs.ClearDate = rt::DateValue(*day);
    if (ui::MsgBox(c.confirmLead + rt::Format(st.FormArgs.ClearDate, "Long Date") + " will be cleared.",
                   ui::vbOKCancel, c.title) != ui::vbOK)
        return;
    StartClearing(screen);
    st.FormArgs.ModeWord = 0;
    ClearResult cleared = ClearResult::Failed;
    {
        OfficeDbHeld held(st);
        OpenAll(st, c.openMode);
        if (st.FormArgs.ModeWord == 0) cleared = c.clear(st, screen);
    }
    if (cleared == ClearResult::Done) CompactCleared(st, st.Station.DataPath + std::string(c.database));
    EndClearing(screen);
    if (cleared == ClearResult::Failed) return NotCompleted(c.title);
    if (cleared == ClearResult::NotKnown) return;  // told, its batch kept in doubt: the next clearing asks first
    ui::MsgBox(c.doneText, ui::vbOKOnly + ui::vbInformation, c.doneTitle);
}

// Item 8. The commissions are those of the store as it stood when the question showed: a sale a register
// records while it is open keeps its commission.
void ZeroPayPeriod(OfficeState& st, OfficeScreen& screen) {
    const char* title = "Zero Pay Period Commissions";
    TotalsReading reading(st, 2);
    if (!reading.Begin({TotalsOf::Employees})) return NotCompleted(title);
    if (ui::MsgBox("Employee Pay Period commission totals will be returned to zero.   Are you sure?",
                   ui::vbYesNoCancel + ui::vbQuestion, title) != ui::vbYes)
        return;
    StartClearing(screen);
    if (!reading.Finish()) {
        EndClearing(screen);
        return NotCompleted(title);
    }
    const ClearResult cleared = ClearTotalsSince(st, TotalsOf::Employees, 2, reading.of(TotalsOf::Employees));
    EndClearing(screen);
    Ended({cleared}, title, "Pay Period Commission Totals Cleared.");
}

// Item 11. Every product's consignment totals are those of the store as it stood when the consignor was
// asked (read under the question): a sale a register records while it is open keeps its figures.
void ZeroConsignment(OfficeState& st, OfficeScreen& screen) {
    const char* title = "Clear Consignment Sales";
    TotalsReading reading(st, 3);
    if (!reading.Begin({TotalsOf::Products})) return NotCompleted(title);
    const std::string code = rt::UCase(rt::Trim(
        ui::InputBox("Select Consignor\n\nEnter the Consignor Code to clear (zero).  Enter 'ALL' to clear all "
                     "consignments.",
                     "Select Consignor", "")));
    if (code.empty()) return;
    StartClearing(screen);
    if (!reading.Finish()) {
        EndClearing(screen);
        return NotCompleted(title);
    }
    const TotalsRead& read = reading.of(TotalsOf::Products);
    if (code != "ALL") {
        ClearSelectedConsign(st, screen, code, read);
        return;
    }
    const ClearResult cleared = ClearTotalsSince(st, TotalsOf::Products, 3, read);
    EndClearing(screen);
    Ended({cleared}, title, "All Consignment Totals Cleared.");
}

// Item 14.
void MatchProductRecords(OfficeState& st) {
    if (ui::MsgBox("A matching record will be created in the Product2 database table for each existing record in "
                   "the Product1 database table.",
                   ui::vbOKCancel + ui::vbQuestion, suite::BoxTitle(st)) != ui::vbOK)
        return;
    OfficeDbHeld held(st);
    OpenAll(st, OpenMode::ProductMatch);
    MatchProd1withProd2(st);
}

// Item 18. The accounting program's own folder is a Windows path that no station here reaches: the
// dialog starts in the data folder.
void CreateQBFile(OfficeState& st) {
    ui::FileDialogRequest request;
    request.initDir = files::ResolvePath(st.Station.RootPath + "\\" + std::string(suite::fn::DataFolder));
    request.fileName = QBFileName(rt::Today());
    request.filter = "QuickBooks Import Files (*.IIF)|*.iif";
    request.overwritePrompt = true;
    st.FormArgs.QBFilePath = ui::Prompts().ShowSave(request);  // Cancel: 32755, a silent end
    QBCreate(st);
}


// False for an item whose window is not built yet.
bool RunItem(OfficeState& st, OfficeScreen& screen, int16_t index) {
    switch (index) {
        case 1: CloseYear(st, screen); return true;
        case 3: ZeroLifeTotals(st, screen); return true;
        case 4: ClearDated(st, screen, kReceiptClearing); return true;
        case 5: ClearDated(st, screen, kLogClearing); return true;
        case 7: return screen.OpenWindow("PageShowCommissions");
        case 10: {
            const std::string code = rt::UCase(rt::Trim(ui::InputBox("Select Consignor\n\nEnter the Consignor Code.",
                                                                     "Select Consignor", "")));
            st.FormArgs.Pick2 = code;
            if (code.empty()) return true;
            return screen.OpenWindow("Consign");
        }
        case 16: return screen.OpenWindow("mail");
        case 8: ZeroPayPeriod(st, screen); return true;
        case 11: ZeroConsignment(st, screen); return true;
        case 13: screen.ShowQwikProd(); return true;
        case 14: MatchProductRecords(st); return true;
        case 15:
            ui::MsgBox("A New improved product import feature has been included in the Selvo Data Integrator.   Go to "
                       "Window's START | Programs | Selvo POS | Selvo Data Integrator, and select IMPORT.",
                       ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
            return true;
        case 18: CreateQBFile(st); return true;
        default: return true;
    }
}

}  // namespace

void CompactCleared(OfficeState& /*st*/, const std::string& database) {
    db::DBEngine::CompactDatabase(database);
}

std::string QBFileName(rt::Date day) { return "qb" + rt::Format(day, "mmddyy") + ".iif"; }

bool utilarray_Click(OfficeState& st, OfficeScreen& screen, int16_t index) {
    bool built = true;
    try {
        built = RunItem(st, screen, index);
    } catch (const rt::RuntimeError& e) {
        CloseOfficeDb(st);
        EndClearing(screen);
        if (e.number() != rt::err::kCancel)
            ui::MsgBox("error: " + std::to_string(e.number()) + "  " + e.description(), ui::vbOKOnly, "");
        return true;
    }
    EndClearing(screen);
    return built;
}

}  // namespace office
