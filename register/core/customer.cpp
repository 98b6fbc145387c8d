/*
 * Reads the current customer's record, account balance and notes, and writes edited notes back.
 * Rows are found through the "Customer Code" index, mostly by the code in CurrentCustomer.
 * getcustomer, getnotes and putnotes share the recordset DbHandles.Customer and close it when they
 * finish, so none of them can rely on a position left by another. Only getbalance calls OpenDb;
 * the others need CustomerDb open already. The notes text a caller has read goes back into
 * putnotes as `asRead`, which is how a change made at another station is noticed.
 */
#include "register/core/customer.h"

#include <cctype>

#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/dbretry.h"
#include "register/core/lockretry.h"
#include "register/core/opendb.h"

namespace {

// A Null field counts as 0, here and in ToMoney, so an unfilled column does not stop the record
// from loading.
int16_t ToInt16(const db::Variant& v) { return static_cast<int16_t>(suite::NullToZero(v).toLong()); }
Money ToMoney(const db::Variant& v) { return suite::NullToZero(v).toMoney(); }

using suite::CloseQuietly;

// Compares without regard to case, so "ab12" and "AB12" are one customer. The unsigned char casts
// are needed because tolower is undefined for negative values, which accented letters give where
// char is signed.
bool SameCode(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void getcustomer(RegisterState& st) {
    CurrentCustomerRecord& c = st.CurrentCustomer;
    db::Recordset& rs = st.DbHandles.Customer;
    try {
        rs = st.DbHandles.CustomerDb.OpenRecordset("customer", db::dbOpenTable);
        rs.setIndex("Customer Code");
        rs.SeekRow("=", {c.CustomerCode});
        // Only Identified and CustomerCode are reset. The name, address and tax fields keep what
        // they held, so those two tell whether there is a customer.
        if (rs.NoMatch()) {
            c.Identified = 0;
            c.CustomerCode = "";
            CloseQuietly(rs);
            return;
        }
        c.FirstName = suite::NullToText(rs("First Name"));
        c.LastName = suite::NullToText(rs("Last Name"));
        c.Company = suite::NullToText(rs("Company"));
        c.Address = suite::NullToText(rs("Address"));
        c.City = suite::NullToText(rs("City"));
        c.State = suite::NullToText(rs("State"));
        c.PostalCode = suite::NullToText(rs("Postal Code"));
        c.Phone = suite::NullToText(rs("Phone"));
        c.AutoTaxCode = ToInt16(rs("Auto Tax Code"));
        c.TaxNumber = suite::NullToText(rs("Tax Number"));
        c.PriceCode = suite::NullToText(rs("Price Code"));
        c.TaxCode = ToInt16(rs("Tax Code"));
        c.CreditLimit = ToMoney(rs("Credit Limit"));
    } catch (const rt::RuntimeError& e) {
        // The customer cannot be read: the transaction goes on without one rather than with a half-read
        // record.
        CloseQuietly(rs);
        ui::MsgBox("The customer's record could not be read:\n" + e.description(), ui::vbOKOnly + ui::vbExclamation,
                   RegisterTitle(st));
        c.Identified = 0;
        c.CustomerCode = "";
        return;
    }
    CloseQuietly(rs);
    // With the credit limit setting at another value the balance is not read, and Balance keeps
    // its earlier value.
    if (st.Settings.cell(SysDefCell::UseCreditLimit) == 1) c.Balance = getbalance(st);
}

Money AccountBalance(RegisterState& st, const std::string& code) {
    Money balance;
    db::Recordset rows;
    try {
        // Found through the index: the code never becomes part of an SQL text.
        rows = st.DbHandles.CustomerDb.OpenRecordset("receive", db::dbOpenTable, db::dbReadOnly);
        // The index also sets the order of the rows: the seek lands on the first row of the code
        // and its other rows follow directly. In another order the loop below would stop too
        // early.
        rows.setIndex("Customer Code");
        rows.SeekRow("=", {code});
        if (!rows.NoMatch()) {
            // Ends at the first row of another code or at the end of the table. Charges of 50.00
            // and 20.00 and then a payment of 30.00 run through 50.00 and 70.00 to 40.00.
            for (; !rows.Eof() && SameCode(suite::NullToText(rows("Customer Code")), code); rows.MoveNext())
                balance = AddAccountRow(balance, ToMoney(rows("Charge")), ToMoney(rows("Payment")));
        }
    } catch (...) {
        CloseQuietly(rows);
        throw;
    }
    CloseQuietly(rows);
    return balance;
}

Money AddAccountRow(Money balance, Money charge, Money payment) {
    int64_t sum = 0;
    // Charge is added first, then payment subtracted, both on the raw 64-bit amounts. A step that
    // does not fit raises the overflow error instead of wrapping round to a false balance.
    if (__builtin_add_overflow(balance.raw(), charge.raw(), &sum) || __builtin_sub_overflow(sum, payment.raw(), &sum))
        throw rt::RuntimeError(rt::err::kOverflow);
    return Money::fromRaw(sum);
}

// Zero can mean a settled account, a database that did not open or a read that failed; the result
// alone does not tell them apart.
Money getbalance(RegisterState& st) {
    if (!OpenDb(st, DbNumber::Customer)) return Money();
    try {
        return AccountBalance(st, st.CurrentCustomer.CustomerCode);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox("The customer's account balance could not be read:\n" + e.description(),
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
        return Money();
    }
}

void getnotes(RegisterState& st, std::string& notes) {
    db::Recordset& rs = st.DbHandles.Customer;
    DbStepRule rule(st, "  (getandputnotes)", "In Sub getandputnotes.  ERROR: ", nullptr, false);
    auto wayOut = [&] {
        st.DialogExchange.PostFailed = 1;
        CloseQuietly(rs);
    };
    bool found = false;
    // Opening, index and seek form one step, so a repeated attempt starts from a fresh recordset
    // and sets `found` anew.
    if (!rule.Step([&] {
            rs = st.DbHandles.CustomerDb.OpenRecordset("customer", db::dbOpenTable);
            rs.setIndex("Customer Code");
            rs.SeekRow("=", {st.CurrentCustomer.CustomerCode});
            found = !rs.NoMatch();
        }))
        return wayOut();
    // A customer that is not found is no failure: `notes` keeps the caller's text and PostFailed
    // is not set here.
    if (found && !rule.Step([&] { notes = suite::NullToText(rs("Notes")); })) return wayOut();
    CloseQuietly(rs);
}

std::string NotesChangedText(const std::string& code) {
    return "The notes of customer " + code +
           " were changed at another station.  Your changes were not saved; the notes are shown as they stand now.";
}

std::string NotesDeletedText(const std::string& code) {
    return "Customer " + code + " was deleted at another station.  The notes were not saved.";
}

// Writes only when the stored text still equals `asRead`. If "A" was read and another station has
// since saved "B", the new text is not written and the result is ChangedElsewhere.
NotesWrite putnotes(RegisterState& st, const std::string& asRead, const std::string& notes) {
    const std::string code = st.CurrentCustomer.CustomerCode;
    suite::TransactionForm form;
    form.title = RegisterTitle(st);
    form.beginTag = form.stepTag = form.commitTag = "  (getandputnotes)";
    form.other = suite::OtherErrorBox::LeadIn;
    form.leadIn = "In Sub getandputnotes.  ERROR: ";
    suite::PostingNotes kept;
    db::Recordset& rs = st.DbHandles.Customer;
    NotesWrite elsewhere = NotesWrite::Written;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, kept, [&] {
            // Reset at the start of the transaction, so that a repeated run does not carry over
            // the verdict of the run before.
            elsewhere = NotesWrite::Written;
            return true;
        },
        [&] {
            DbStepRule rule(st, "  (getandputnotes)", "In Sub getandputnotes.  ERROR: ", &kept, false);
            bool found = false;
            std::string stored;
            if (!rule.Step([&] {
                    rs = st.DbHandles.CustomerDb.OpenRecordset("customer", db::dbOpenTable);
                    rs.setIndex("Customer Code");
                    rs.SeekRow("=", {code});
                    found = !rs.NoMatch();
                    if (found) stored = suite::NullToText(rs("Notes"));
                }))
                return false;
            if (!found || stored != asRead) {
                elsewhere = found ? NotesWrite::ChangedElsewhere : NotesWrite::DeletedElsewhere;
                // The message is kept in `kept` and not shown at once, so no box waits for the
                // cashier while the transaction is open. Returning false then leaves the notes
                // unwritten.
                kept.Keep({found ? NotesChangedText(code) : NotesDeletedText(code), ui::vbOKOnly + ui::vbExclamation,
                           RegisterTitle(st), false, false});
                return false;
            }
            return rule.Step([&] {
                rs.Edit();
                rs.Fields("Notes").setValue(notes);
                rs.Update();
            });
        },
        [&] {
            try {
                // An edit that was begun is cancelled before the recordset closes. An error while
                // cancelling is dropped, because the recordset is closed next anyway and the
                // step's own failure is the one that matters.
                if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            } catch (const rt::RuntimeError&) {
            }
            CloseQuietly(rs);
        });
    CloseQuietly(rs);
    if (outcome == suite::TransactionOutcome::Succeeded) return NotesWrite::Written;
    // Tested before PostFailed is set: a change or deletion at another station has its own result
    // and is not marked here as a failed posting.
    if (elsewhere != NotesWrite::Written) return elsewhere;
    st.DialogExchange.PostFailed = 1;
    return NotesWrite::Failed;
}
