/*
 * Carries out the accounts receivable clean-up on customer.mdb. RunARMaintenance asks the
 * questions, makes the backup and opens the database, then calls the chosen runs one after another
 * on that one connection. Each run first reads its whole work list, then hands
 * RunMaintenanceBatches a function that is called with one item number at a time inside a
 * transaction. A batch can be rolled back and repeated, so these functions read the rows afresh on
 * each call and keep no totals between calls.
 */
#include "office/documents/armaint.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "common/fieldhelpers.h"
#include "common/transactionbatches.h"
#include "platform/db/dbfiles.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

constexpr const char* kMaintenanceTitle = "A/R Maintenance";

// Runs `one` for items 0 to count - 1 in transactions of as many items as 50 ms allow; each item's work
// is whole inside its batch. False when a batch failed (rolled back, its boxes shown).
bool RunMaintenanceBatches(OfficeState& st, const std::string& name, size_t count,
                           const std::function<void(size_t)>& one) {
    // A cursor over the item numbers. mark() notes where a batch begins and first() goes back
    // there, so a batch marked at 40 that fails on item 47 starts again at 40.
    class Items final : public suite::BatchSteps {
    public:
        Items(size_t count, const std::function<void(size_t)>& one) : count_(count), one_(one) {}
        void mark() override { marked_ = cursor_; }
        bool first() override {
            cursor_ = marked_;
            return cursor_ < count_;
        }
        void step() override { one_(cursor_); }
        bool next() override { return ++cursor_ < count_; }
        // Nothing but the cursor is kept in memory, and first() resets that, so there is nothing
        // here to release or undo.
        void release() override {}
        void undo() override {}
        bool between(bool) override { return true; }

    private:
        const size_t count_;
        // Held by reference, so the function must outlive this object; it does, because the object
        // lives only within the call that received it.
        const std::function<void(size_t)>& one_;
        size_t cursor_ = 0, marked_ = 0;
    };
    // An empty work list counts as success without opening a transaction, so a run with nothing to
    // do does not hold back "Completed."
    if (count == 0) return true;
    suite::BatchForm form;
    form.transaction = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (" + name + ")",
                                                      suite::OtherErrorBox::LeadIn, ui::vbOKOnly + ui::vbInformation);
    form.transaction.leadIn = "In Sub " + name + ".  ERROR: ";
    form.transaction.otherBeep = true;
    // A balance forward made twice would carry the balances twice: a batch in doubt is asked about first.
    form.doubt = &suite::KeptDoubt(st, "account maintenance " + name);
    form.doubtTold = "the account maintenance (" + name + ")";
    form.doubtAdvice = "look at the accounts, then run it again if it is still to be done.";
    Items items(count, one);
    return suite::RunBatches(form, items).outcome == suite::BatchOutcome::Finished;
}

struct MaintainedCustomer {
    std::string code, lastName, firstName;
};

// The list is copied to memory before the first batch, so the runs do not walk a recordset while
// they commit. The query names no order, and no run depends on one.
std::vector<MaintainedCustomer> CustomersInTableOrder(db::Database& d) {
    std::vector<MaintainedCustomer> out;
    db::Recordset rs =
        d.OpenRecordset("SELECT [Customer Code], [Last Name], [First Name] FROM [customer]", db::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant code = rs.Fields(0).Value();
        // A null code would match no row in the equality tests of the runs, so such a customer is
        // passed over.
        if (code.IsNull()) continue;
        out.push_back({code.toText(), suite::NullToText(rs.Fields(1).Value()), suite::NullToText(rs.Fields(2).Value())});
    }
    return out;
}

// The payments and the charges of the rows of a query of those two fields, summed exactly.
std::pair<Money, Money> PaymentsAndCharges(db::Recordset& rs) {
    // The query must name the payment first and the charge second. The recordset is read to its
    // end and closed, so callers test for no rows beforehand.
    Money payments, charges;
    for (; !rs.Eof(); rs.MoveNext()) {
        payments += rs.Fields(0).Value().moneyOr(Money());
        charges += rs.Fields(1).Value().moneyOr(Money());
    }
    rs.Close();
    return {payments, charges};
}

// The runs' first error outside a batch (reading the customers): its box, as a batch would show it.
bool ReadForMaintenance(OfficeState& st, const std::string& name, const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const rt::RuntimeError& e) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(e.description(), "In Sub " + name + ".  ERROR: ", e.number(), true),
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        return false;
    }
}

}  // namespace

bool VoidRemove(OfficeState& st, db::Database& d) {
    // Every (customer, transaction) pair that a "VOIDED" row names, read once.
    std::vector<std::pair<std::string, std::string>> pairs;
    const bool read = ReadForMaintenance(st, "VoidRemove", [&] {
        // The set compares in capitals while the list keeps the spelling as read: "smith01" and
        // "SMITH01" with transaction 1001 give one pair, and one delete.
        std::set<std::pair<std::string, std::string>> seen;
        db::Recordset rs = d.OpenRecordset(
            "SELECT [Customer Code], [Transaction], [Reference] FROM [receive] WHERE [Reference] LIKE ?", {"*VOIDED*"},
            db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            // The LIKE pattern only narrows the rows; this is the exact test. "Voided" passes,
            // while "UNVOIDED" or "VOIDED 12" does not.
            if (rt::UCase(suite::NullToText(rs.Fields(2).Value())) != "VOIDED") continue;
            const std::string code = suite::NullToText(rs.Fields(0).Value());
            const std::string transaction = suite::NullToText(rs.Fields(1).Value());
            if (transaction.empty()) continue;
            if (seen.insert({rt::UCase(code), rt::UCase(transaction)}).second) pairs.emplace_back(code, transaction);
        }
    });
    if (!read) return false;
    return RunMaintenanceBatches(st, "VoidRemove", pairs.size(), [&](size_t i) {
        // Repeating this after a rollback is harmless, since a pair whose rows are already gone
        // simply matches nothing.
        d.Execute("DELETE FROM [receive] WHERE [Customer Code] = ? AND [Transaction] = ?",
                  {pairs[i].first, pairs[i].second}, db::dbFailOnError);
    });
}

// Works from the customer table, so rows whose code belongs to no customer there are never looked
// at. The whole history counts, whatever its dates.
bool ByeByeZeros(OfficeState& st, db::Database& d) {
    std::vector<MaintainedCustomer> customers;
    if (!ReadForMaintenance(st, "ByeByeZeros", [&] { customers = CustomersInTableOrder(d); })) return false;
    return RunMaintenanceBatches(st, "ByeByeZeros", customers.size(), [&](size_t i) {
        const std::string& code = customers[i].code;
        db::Recordset rs =
            d.OpenRecordset("SELECT [Payment], [Charge] FROM [receive] WHERE [Customer Code] = ?", {code},
                            db::dbOpenSnapshot);
        if (rs.Eof()) return;
        const auto [payments, charges] = PaymentsAndCharges(rs);
        // The sums must agree exactly. Charges of 80.00 and 20.00 against a payment of 100.00
        // delete all three rows; a payment of 99.99 keeps them all.
        if (payments != charges) return;
        d.Execute("DELETE FROM [receive] WHERE [Customer Code] = ?", {code}, db::dbFailOnError);
    });
}

bool BalForward(OfficeState& st, db::Database& d, rt::Date cutoff) {
    std::vector<MaintainedCustomer> customers;
    if (!ReadForMaintenance(st, "BalForward", [&] { customers = CustomersInTableOrder(d); })) return false;
    // Rows dated on the cut-off day at any time of it are folded.
    const rt::Date day = rt::DateValue(cutoff);
    // The limit is the start of the next day, tested with "less than". For a cut-off of March 31
    // it is April 1 at midnight: a row of March 31 at 17:45 is folded, one of April 1 at 00:00
    // stays.
    const db::Variant before(rt::DateAdd("d", 1, day));
    return RunMaintenanceBatches(st, "BalForward", customers.size(), [&](size_t i) {
        const MaintainedCustomer& c = customers[i];
        db::Recordset rs = d.OpenRecordset(
            "SELECT [Payment], [Charge] FROM [receive] WHERE [Customer Code] = ? AND [Transaction Date] < ?",
            {c.code, before}, db::dbOpenSnapshot);
        if (rs.Eof()) return;
        const auto [payments, charges] = PaymentsAndCharges(rs);
        // The condition must stay the same as in the query above, or rows would be deleted that
        // were not summed, or summed and left standing.
        d.Execute("DELETE FROM [receive] WHERE [Customer Code] = ? AND [Transaction Date] < ?", {c.code, before},
                  db::dbFailOnError);
        // Old rows that cancel out leave nothing to carry, so they go without a new row in their
        // place.
        if (charges == payments) return;
        // The difference is written as a positive amount in one column. Charges of 150.00 and
        // payments of 40.00 give a charge of 110.00; the other way round gives a payment of
        // 110.00. Either way, charges less payments stay as they were.
        if (charges > payments) {
            // The new row is dated on the cut-off day, so a later run with a later date folds it
            // in again. It gets no transaction number here.
            d.Execute("INSERT INTO [receive] ([Customer Code], [Last Name], [First Name], [Transaction Date], "
                      "[Reference], [Charge]) VALUES (?, ?, ?, ?, ?, ?)",
                      {c.code, c.lastName, c.firstName, db::Variant(day), "Balance Forward", charges - payments},
                      db::dbFailOnError);
        } else {
            d.Execute("INSERT INTO [receive] ([Customer Code], [Last Name], [First Name], [Transaction Date], "
                      "[Reference], [Payment]) VALUES (?, ?, ?, ?, ?, ?)",
                      {c.code, c.lastName, c.firstName, db::Variant(day), "Balance Forward", payments - charges},
                      db::dbFailOnError);
        }
    });
}

bool RunARMaintenance(OfficeState& st, ARFormScreen& screen, const MaintenanceChoice& choice) {
    // With no box ticked it ends silently, before any question is asked.
    if (!choice.voids && !choice.zeros && !choice.balanceForward) return false;
    const int answer = ui::MsgBox(
        "You are about to make major changes to your customer's A/R transaction data.  It would be a good idea to "
        "make a BACKUP copy of your customer database just in case you do not like the results.\r\r"
        "Select 'Yes' to save a backup copy.",
        ui::vbYesNoCancel + ui::vbQuestion, suite::BoxTitle(st));
    if (answer == ui::vbCancel) return false;
    const std::string customerFile = st.Station.DataPath + "customer.mdb";
    if (answer == ui::vbYes) {
        ui::FileDialogRequest request;
        // The dialog needs the folder as this machine names it.
        request.initDir = st.Station.RootPath + "\\posbakup";
        // The folder is only where the dialog starts, so if it cannot be resolved the plain path
        // is used instead.
        try {
            request.initDir = files::ResolvePath(request.initDir);
        } catch (const rt::RuntimeError&) {
        }
        request.filter = "Saved DB Files (*.mdb)|customer.mdb";
        request.overwritePrompt = true;
        std::string chosen;
        try {
            chosen = ui::Prompts().ShowSave(request);
        } catch (const rt::RuntimeError& e) {
            // Cancelling the dialog arrives as an error with this number and stops the whole
            // maintenance, not just the backup. Other errors go on to the caller.
            if (e.number() != rt::err::kCancel) throw;
            ui::SetMousePointer(ui::vbDefault);
            return false;
        }
        ui::SetMousePointer(ui::vbHourglass);
        // From here until BindLists the window has no customer lists. Both ways out of the copy
        // bind them again, and a new early return in between must do so too.
        screen.ReleaseLists();
        screen.LetEventsRun();
        try {
            db::CopyFile(customerFile, chosen);
        } catch (const rt::RuntimeError& e) {
            // The user asked for a copy before the changes: without it nothing is changed.
            screen.BindLists();
            ui::SetMousePointer(ui::vbDefault);
            ui::MsgBox("The backup copy could not be made: " + e.description() +
                           "\r\rThe A/R maintenance has not been run; nothing was changed.",
                       ui::vbOKOnly + ui::vbCritical, kMaintenanceTitle);
            return false;
        }
        screen.BindLists();
        screen.LetEventsRun();
        ui::SetMousePointer(ui::vbDefault);
    }

    rt::Date cutoff;
    if (choice.balanceForward) {
        // The date is checked after the backup, so a bad one can leave a finished copy behind, but
        // no row has changed yet. It also stops the other chosen runs.
        const std::optional<rt::Date> typed = rt::ParseDate(rt::Trim(choice.dateText));
        if (!typed) {
            ui::MsgBox("Invalid date format!", ui::vbOKOnly + ui::vbCritical, kMaintenanceTitle);
            return false;
        }
        cutoff = *typed;
        const int ok = ui::MsgBox("All A/R Transaction records dated on or before " +
                                      rt::Format(cutoff, "Long Date") + " will be combined into a single Balance Forward.",
                                  ui::vbOKCancel, kMaintenanceTitle);
        if (ok != ui::vbOK) return false;
    }

    ui::Hourglass busy;
    db::Database d;
    try {
        d = db::DBEngine::Workspaces(0).OpenDatabase(customerFile);
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbCritical, kMaintenanceTitle);
        return false;
    }
    bool all = true;
    // Left out when a balance forward is chosen, because that branch makes the same run itself.
    if (choice.voids && !choice.balanceForward) all = VoidRemove(st, d) && all;
    // The call stands to the left of && on purpose: the run takes place even when an earlier one
    // failed, and the failure is still remembered.
    if (choice.zeros) all = ByeByeZeros(st, d) && all;
    if (choice.balanceForward) {
        // A balance forward removes voided transactions first, chosen or not.
        all = VoidRemove(st, d) && all;
        all = BalForward(st, d, cutoff) && all;
    }
    try {
        // The runs have committed their work by now, so an error on closing does not change the
        // result.
        d.Close();
    } catch (const rt::RuntimeError&) {
    }
    if (!all) return false;
    ui::MsgBox("Completed.", ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
    return true;
}

bool StatementRangeAllowed(const std::string& first, const std::string& last) {
    // Equal codes pass, giving a range of one customer. Capitals matter to the order: "adams" to
    // "BAKER" is allowed, though a plain comparison puts small letters after capitals. An empty
    // last code is refused unless the first is empty too.
    if (rt::UCase(first) > rt::UCase(last)) {
        ui::MsgBox("Starting customer must be lower on the list than the ending customer.",
                   ui::vbOKOnly + ui::vbCritical, "Print Error");
        return false;
    }
    return true;
}

}  // namespace office
