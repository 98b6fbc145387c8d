/*
 * Keeps one row of thirteen tender amounts per computer in the Drawers table, and changes, clears
 * and prints those rows. TenderState.DrawerTotals is the shared working copy: DrawerSave moves it
 * to and from the station's row, and PrintDrawer prints from it. DrawerChange wraps a load, a
 * change and a write in one transaction and puts the copy back if that is undone. For all stations
 * together, ReadAllDrawers takes a snapshot that PrintAllDrawers prints and DrawersClear
 * subtracts. Slot numbers follow kDrawerColumns throughout, and the stored cash still includes
 * what was paid out.
 */
#include "register/payments/drawers.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>

#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/print/printer.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"
#include "register/core/enums.h"
#include "register/core/lockretry.h"
#include "register/core/opendb.h"
#include "register/receipts/printer.h"

// The position is the slot number in every amounts array here, so the order must agree with
// TenderSlot and with the labels in PrintDrawer.
const std::array<const char*, 13> kDrawerColumns = {
    "Cash",           "Check",          "Visa",           "MasterCard", "AMEX",        "Novus",        "InHouse Credit",
    "User Defined 1", "User Defined 2", "User Defined 3", "Gift Certs", "Food Stamps", "Cash Paid Out",
};

namespace {

using suite::CloseQuietly;

// Only fills the row buffer: the caller must have called AddNew or Edit before and must call
// Update after.
void WriteAmounts(db::Recordset& t, const std::array<Money, 13>& amounts) {
    for (size_t i = 0; i < kDrawerColumns.size(); ++i) t.Fields(kDrawerColumns[i]).setValue(db::Variant(amounts[i]));
}

// The table again on the open drawer database, without reopening the database (which would leave a
// running transaction).
void ReopenTable(RegisterState& st) {
    // A newly opened table has no current index, and the Seek in DrawerSave needs one, so the two
    // lines belong together.
    st.DbHandles.Drawers = st.DbHandles.DrawersDb.OpenRecordset("Drawers", db::dbOpenTable);
    st.DbHandles.Drawers.setIndex("Computer Name");
}

}  // namespace

// Needs the table open with its index set. Load fills DrawerTotals from the station's row, or
// makes the row if there is none; the other mode writes DrawerTotals back. keepOpen matters only
// to a successful load: a write and any failure close the table.
void DrawerSave(RegisterState& st, int16_t mode, suite::PostingNotes* notes, bool keepOpen) {
    db::Recordset& t = st.DbHandles.Drawers;
    auto& totals = st.TenderState.DrawerTotals;
    DbStepRule rule(st, "  (drawersave)", "In Sub DrawerSave.  ERROR: ", notes);
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        CloseQuietly(t);
    };
    if (!rule.Step([&] { t.Seek("=", {db::Variant(st.Station.ComputerName)}); })) return fail();
    if (mode == DrawerMode::Load) {
        if (!t.NoMatch()) {
            for (size_t i = 0; i < kDrawerColumns.size(); ++i) {
                if (!rule.Step([&] { totals[i] = t(kDrawerColumns[i]).toMoney(); })) return fail();
            }
            if (!keepOpen) CloseQuietly(t);
            return;
        }
        // A station without a row starts with the configured drawer cash in slot 0 and zero
        // elsewhere, in memory as well as in the table.
        totals.fill(Money());
        totals[0] = st.MiscText.DrawerCash;
        if (!rule.Step([&] {
                t.AddNew();
                t.Fields("Computer Name").setValue(db::Variant(st.Station.ComputerName));
                WriteAmounts(t, totals);
                t.Update();
            }))
            return fail();
        if (!keepOpen) CloseQuietly(t);
        return;
    }
    // The row the load of the same transaction read or made: no other station can take it away in between.
    if (!rule.Step([&] {
            // A retry after a lock may find the previous attempt's edit still pending, so it is
            // cancelled before Edit is called again.
            if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
            t.Edit();
            WriteAmounts(t, totals);
            t.Update();
        }))
        return fail();
    CloseQuietly(t);
}

// Resets each row to the starting cash but keeps what was added after `read` was taken, so sales
// made while the reports print are not lost. With starting cash 100.00, 350.00 in the snapshot and
// 370.00 in the table now, the row becomes 100.00 + 370.00 - 350.00 = 120.00.
void DrawersClear(RegisterState& st, suite::PostingNotes* notes, const DrawerRows& read) {
    db::Recordset& t = st.DbHandles.Drawers;
    DbStepRule rule(st, "  (DrawersClear)", "In Sub DrawersClear.  ERROR: ", notes);
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        CloseQuietly(t);
    };
    bool empty = false;
    if (!rule.Step([&] {
            t.setIndex("Computer Name");
            // Tested before MoveFirst, which raises an error on an empty table.
            empty = t.RecordCount() == 0;
            if (!empty) t.MoveFirst();
        }))
        return fail();
    if (empty) {
        CloseQuietly(t);
        return;
    }
    std::array<Money, 13> cleared{};
    cleared[0] = st.MiscText.DrawerCash;
    while (!t.Eof()) {
        if (!rule.Step([&] {
                if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
                // Built afresh inside the step, so a retry does not add the difference a second
                // time.
                std::array<Money, 13> amounts = cleared;
                const auto before = read.find(t("Computer Name").textOr(""));
                if (before != read.end())
                    for (size_t i = 0; i < amounts.size(); ++i)
                        amounts[i] += t(kDrawerColumns[i]).moneyOr(Money()) - before->second[i];
                t.Edit();
                WriteAmounts(t, amounts);
                t.Update();
            }))
            return fail();
        // A step of its own: a retried move does not write the row again, and a retried write does
        // not skip a row.
        if (!rule.Step([&] { t.MoveNext(); })) return fail();
    }
    CloseQuietly(t);
}

bool DrawerChange(RegisterState& st, const suite::Work& work, const std::function<void(std::array<Money, 13>&)>& change) {
    return DrawerChange(st, work, [](suite::PostingNotes&) {}, change);
}

// Runs `alongside` first, then loads the station's row, applies `change` to the figures just read
// and writes them, all in one transaction. A false result comes with PostFailed set to 1, and a
// failure in `alongside` must be signalled through PostFailed as well, since that is what stops
// the drawer steps.
bool DrawerChange(RegisterState& st, const suite::Work& work, const std::function<void(suite::PostingNotes&)>& alongside,
                  const std::function<void(std::array<Money, 13>&)>& change) {
    // Taken before anything is loaded, so that an undone transaction can restore the totals the
    // caller had.
    const std::array<Money, 13> before = st.TenderState.DrawerTotals;
    // Whatever no step trapped, at any place: its text and "  (drawersave)", Retry and Cancel (Retry
    // honoured for a lock).
    const auto form = suite::TransactionForm::Tagged(RegisterTitle(st), "  (drawersave)",
                                                     suite::OtherErrorBox::TextAndTag, suite::box::kLock);
    suite::PostingNotes notes;
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "drawer totals");
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        // The database opened once an earlier change in doubt has been asked about (the server waited for
        // while it restarts), before anything is held.
        [&] {
            st.DialogExchange.PostFailed = 0;
            if (OpenDb(st, DbNumber::Drawers)) return true;
            st.DialogExchange.PostFailed = 1;
            return false;
        },
        [&] {
            alongside(notes);
            if (!st.DialogExchange.PostFailed) {
                // The rollback step below closes the table, so a further run may find it shut
                // although the database is open.
                if (!st.DbHandles.Drawers.isOpen()) ReopenTable(st);
                DrawerSave(st, DrawerMode::Load, &notes);
            }
            if (!st.DialogExchange.PostFailed) {
                change(st.TenderState.DrawerTotals);
                // The write seeks the row again and needs an open, indexed table whatever state
                // the load left it in.
                ReopenTable(st);
                DrawerSave(st, DrawerMode::Write, &notes);
            }
            return !st.DialogExchange.PostFailed;
        },
        [&] {
            suite::CloseQuietly(st.DbHandles.Drawers);
            // What was rolled back is not kept in memory either.
            st.TenderState.DrawerTotals = before;
        });
    if (outcome == suite::TransactionOutcome::Succeeded) return true;
    // An earlier change in doubt that turned out to be saved counts as success only if it is
    // accepted as this same piece of work; otherwise the caller is told of a failure.
    if (outcome == suite::TransactionOutcome::SavedBefore && suite::SavedBeforeIsThis(doubt, work.what, RegisterTitle(st)))
        return true;
    st.DialogExchange.PostFailed = 1;
    return false;
}

// ---- the drawer totals window's amounts ----

namespace {
constexpr size_t kCashSlot = TenderSlot::Cash;
constexpr size_t kPaidOutSlot = TenderSlot::CashPaidOut;
}  // namespace

// The window shows cash net of payouts: 500.00 stored with 40.00 paid out appears as 460.00, while
// `loaded` keeps the 500.00 for later comparison.
void DrawerEdits::Load(const std::array<Money, 13>& totals) {
    loaded = totals;
    amounts = totals;
    amounts[kCashSlot] = totals[kCashSlot] - totals[kPaidOutSlot];
    zeroed = false;
}

void DrawerEdits::ZeroAll(const Money& drawerCash) {
    amounts.fill(Money());
    amounts[kCashSlot] = drawerCash;
    zeroed = true;
}

// Adds the payouts back before comparing, so an untouched 460.00 + 40.00 matches the stored
// 500.00. The payout slot has no comparison of its own.
bool DrawerEdits::Adjusted() const {
    if (amounts[kCashSlot] + amounts[kPaidOutSlot] != loaded[kCashSlot]) return true;
    for (size_t i = 1; i <= 11; ++i)
        if (amounts[i] != loaded[i]) return true;
    return false;
}

// After ZeroAll every slot counts as changed, even one whose amount happens to match. Otherwise
// the payout slot never does, and cash is compared in its net form.
bool DrawerEdits::Changed(size_t slot) const {
    if (zeroed) return true;
    if (slot == kPaidOutSlot) return false;
    if (slot == kCashSlot)
        return amounts[kCashSlot] != loaded[kCashSlot] - loaded[kPaidOutSlot];
    return amounts[slot] != loaded[slot];
}

bool DrawerEdits::AnyChanged() const {
    for (size_t i = 0; i < amounts.size(); ++i)
        if (Changed(i)) return true;
    return false;
}

// Overwrites only the changed slots of a freshly read row, so other figures that moved since Load
// survive. Cash comes last because it needs the final payout: net cash edited to 470.00 with
// payouts now at 60.00 is stored as 530.00, while after ZeroAll the payout is already zero and the
// starting cash is stored as it is.
void DrawerEdits::ApplyTo(std::array<Money, 13>& fresh) const {
    for (size_t i = 1; i < amounts.size(); ++i)
        if (Changed(i)) fresh[i] = amounts[i];
    if (Changed(kCashSlot)) fresh[kCashSlot] = amounts[kCashSlot] + fresh[kPaidOutSlot];
}

// ---- the drawer reports ----

namespace {

constexpr int kAmountColumn = 22;
constexpr size_t kAmountWidth = 13;

// An amount right-aligned in its field; a wider one keeps every digit and starts further left.
void PrintAmount(prn::Printer& printer, const std::string& text) {
    // The right edge stays at column 34: a 15-character amount has 2 extra, starts at column 20
    // and still ends there. The lower bound of 1 keeps the tab valid for extremely long text.
    const int extra = text.size() > kAmountWidth ? static_cast<int>(text.size() - kAmountWidth) : 0;
    printer.Tab(std::max(1, kAmountColumn - extra));
    printer.Print(text.size() < kAmountWidth ? std::string(kAmountWidth - text.size(), ' ') + text : text);
}

}  // namespace

// Prints whatever TenderState.DrawerTotals holds at the moment; `name` is only a heading and
// selects no row. The paper is cut only for mode 1 with default receipt type 0.
void PrintDrawer(RegisterState& st, StationDevices& devices, const std::string& name, int16_t mode) {
    const auto& totals = st.TenderState.DrawerTotals;
    const std::string& mask = st.Station.MoneyFormat;
    // The report and its cut as one job; within a print held already (the close's reports), in that one.
    prn::OneJob report(devices.Printer && !devices.Printer->Holding() ? devices.Printer.get() : nullptr);
    try {
        prn::Printer& printer = StationPrinter(devices);
        prn::AbortOnFailure guard(printer);
        const int driver = st.Settings.Cells[SysDefCell::PrinterDriver];
        int16_t kind = driver == 2 || driver == 5 ? PrinterFontKind::Device : PrinterFontKind::Receipt;
        PrinterFont(st, devices, kind);
        printer.Tab(11);
        printer.Print("Drawer Totals");
        printer.Print();
        printer.Print("Computer Name: " + name);
        const rt::Date now = rt::Now();
        printer.Print("Date: " + rt::Format(now, "mm-dd-yyyy"));
        printer.Print("Time: " + rt::Format(now, "hh:mm:ss"));
        printer.Print();
        printer.Print("Cash:", prn::PrintEnd::Continue);
        PrintAmount(printer, rt::Format(totals[kCashSlot] - totals[kPaidOutSlot], mask));
        const std::array<std::string, 11> labels = {
            "Check:", "VISA:", "MasterCard:", "AMEX:", "Novus:", "In-House Credit:", st.MiscText.UserTender1,
            st.MiscText.UserTender2, st.MiscText.UserTender3, "Gift Certificates:", "Food Stamps:"};
        for (size_t slot = 1; slot <= 11; ++slot) {
            const std::string& label = labels[slot - 1];
            printer.Print(label, prn::PrintEnd::Continue);
            // A label of 22 characters or more reaches into the amount column, so its amount goes
            // on the next line. The user-defined tender names can be that long.
            if (label.size() >= kAmountColumn) printer.Print();
            PrintAmount(printer, rt::Format(totals[slot], mask));
        }
        printer.Print();
        printer.Print("  (Cash Paid Out:  " + rt::Format(totals[kPaidOutSlot], mask) + ") ");
        for (int i = 0; i < 7; ++i) printer.Print(" ");
        printer.EndDoc();
    } catch (const rt::RuntimeError& e) {
        // Returning here skips both the cut and the Send.
        NotePrintFailure(st, e.description());
        return;
    }
    QCoreApplication::processEvents();
    if (mode == 1 && st.Settings.Cells[SysDefCell::DefaultReceiptType] == 0) CutPaper(st, devices);
    try {
        report.Send();
    } catch (const rt::RuntimeError& e) {
        NotePrintFailure(st, e.description());
    }
}

// Names differing only in case compare as equal, neither being less than the other. The cast
// matters because tolower is undefined for negative char values.
bool ComputerNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Expects the table to be open already and leaves it closed, so it must be opened again before
// DrawersClear. Null amounts are read as zero.
DrawerRows ReadAllDrawers(RegisterState& st) {
    db::Recordset& t = st.DbHandles.Drawers;
    DrawerRows rows;
    try {
        if (t.RecordCount() > 0) {
            for (t.MoveFirst(); !t.Eof(); t.MoveNext()) {
                std::array<Money, 13>& row = rows[t("Computer Name").textOr("")];
                for (size_t i = 0; i < kDrawerColumns.size(); ++i) row[i] = t(kDrawerColumns[i]).moneyOr(Money());
            }
        }
    } catch (const rt::RuntimeError&) {
    }
    CloseQuietly(t);
    return rows;
}

void PrintAllDrawers(RegisterState& st, StationDevices& devices, const DrawerRows& rows) {
    auto& totals = st.TenderState.DrawerTotals;
    bool printed = false;
    for (const auto& [name, amounts] : rows) {
        // PrintDrawer reads the shared totals, so each row is copied there first. Afterwards they
        // hold the last row visited, not necessarily this station's, so load them again before
        // relying on them.
        totals = amounts;
        // A drawer holding exactly the starting cash and zero in every other slot, payouts
        // included, is skipped.
        bool activity = totals[kCashSlot] != st.MiscText.DrawerCash;
        for (size_t i = 1; i < totals.size(); ++i) activity = activity || totals[i] != Money();
        if (!activity) continue;
        PrintDrawer(st, devices, name, 0);
        printed = true;
    }
    if (!printed)
        ui::MsgBox("All Drawers Were Empty--No Drawer Reports Printed", ui::vbOKOnly + ui::vbInformation,
                   "No Drawer Activity to Print");
}
