#include "register/accounts/custrecord.h"

#include <QString>
#include <cctype>
#include <functional>
#include <utility>

#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/moneytext.h"
#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/customer.h"
#include "register/core/dbretry.h"
#include "register/core/totals.h"

namespace {

int16_t Int16Of(const db::Variant& v) { return static_cast<int16_t>(suite::NullToZero(v).toLong()); }
Money MoneyOf(const db::Variant& v) { return suite::NullToZero(v).toMoney(); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// "Last Date" in the medium date form; a text that is no date is shown as stored.
std::string MediumDate(const db::Variant& v) {
    if (v.IsNull()) return "";
    if (v.kind() == db::VarKind::Date) return rt::Format(v.toDate(), "medium date");
    const std::string text = suite::NullToText(v);
    if (auto d = rt::ParseDate(text)) return rt::Format(*d, "medium date");
    return text;
}

// The lock boxes of a procedure, and its other-error box as updatecust shows it.
DbStepRule ProcedureRule(RegisterState& st, const std::string& name) {
    return DbStepRule(st, "  (" + name + ")", "In Sub " + name + ".  ERROR: ");
}

// The most of a transaction number the history shows (the size of its field).
constexpr int kTransactionNumberLimit = 50;

// The fields the window writes, in the order it writes them.
constexpr const char* kWrittenFields[] = {"Customer Code", "Last Name",   "Company",      "Address",     "City",
                                          "State",         "Postal Code", "Phone",        "Message",     "Auto Tax Code",
                                          "Open Text 1",   "Open Text 2", "Sort Code",    "Price Code",  "Tax Code",
                                          "Credit Limit",  "First Name",  "Tax Number"};

// Whether `value` is what `stored` holds, compared as the field's kind: a text exactly (a Null as ""), a
// number or amount by its value (a Null as 0), a Yes/No by its truth.
bool SameAsStored(const db::Variant& stored, const db::Variant& value) {
    switch (value.kind()) {
    case db::VarKind::Text: return suite::NullToText(stored) == value.toText();
    case db::VarKind::Boolean: return (suite::NullToZero(stored).toLong() != 0) == value.toBool();
    case db::VarKind::Currency: return suite::NullToZero(stored).toMoney() == value.toMoney();
    default: return !stored.IsNull() && suite::NullToZero(stored).toLong() == value.toLong();
    }
}

}  // namespace

int CustomerEntryLimit(int box) {
    switch (box) {
        case 1: return 25;
        case 2: return 25;
        case 3: return 30;
        case 4: return 30;
        case 5: return 20;
        case 6: return 5;
        case 7: return 15;
        case 8: return 20;
        case 9: return 30;
        case 10: return 25;
        case 11: return 30;
        case 12: return 30;
        case 15: return 5;
        case 25: return 15;
        default: return 0;
    }
}

std::string CutToLimit(const std::string& text, int limit) {
    const QString q = QString::fromStdString(text);
    return q.size() > limit ? q.left(limit).toStdString() : text;
}

int PricePositionOf(const std::string& stored) {
    const std::string t = stored + '@';
    const int p = std::toupper(static_cast<unsigned char>(t[0])) - 64;
    return p >= 1 && p <= 5 ? p : 0;
}

std::string PriceCodeOf(int position) {
    return position >= 1 && position <= 5 ? std::string(1, static_cast<char>(64 + position)) : std::string("S");
}

CustomerRecord::CustomerRecord(RegisterState& st) : st_(st) {}

void CustomerRecord::closeTable() {
    try {
        if (CustomerTable.isOpen()) {
            if (CustomerTable.EditMode() != db::dbEditNone) CustomerTable.CancelUpdate();
            CustomerTable.Close();
        }
    } catch (...) {
    }
}

bool CustomerRecord::opencustomer() {
    const std::function<void()> steps[] = {
        [this] { CustomerDb = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + "customer.mdb"); },
        [this] { CustomerTable = CustomerDb.OpenRecordset("customer", db::dbOpenTable); },
        [this] { CustomerTable.setIndex("Customer Code"); },
    };
    for (const auto& step : steps) {
        for (;;) {
            try {
                step();
                break;
            } catch (const rt::RuntimeError& e) {
                ui::Beep();
                const int answer = ui::MsgBox(e.description() + "\rError: " + std::to_string(e.number()) +
                                                  " Occurred in Sub OPENCUSTOMER.",
                                              ui::vbRetryCancel + ui::vbCritical, RegisterTitle(st_));
                if (answer != ui::vbRetry) {
                    st_.DialogExchange.PostFailed = 1;
                    return false;
                }
            }
        }
    }
    return true;
}

bool CustomerRecord::getcustrecs(CustomerBoxes& b, CustomerHistory& history) {
    // A change of code left in doubt that names this code, as the old one or the new, is asked about and
    // told first: once saved, no customer has the old code its doubt is kept under.
    const std::string looked = st_.CurrentCustomer.CustomerCode;
    suite::SettleKept(st_, RegisterTitle(st_), {{"customer code ", {}}}, [&](const suite::WorkInDoubt& d) {
        const size_t cut = d.what.find('\n');
        return SameIgnoringCase(rt::Trim(d.what.substr(0, cut)), rt::Trim(looked)) ||
               (cut != std::string::npos && SameIgnoringCase(rt::Trim(d.what.substr(cut + 1)), rt::Trim(looked)));
    });
    DbStepRule rule = ProcedureRule(st_, "getcustrecs");
    bool found = false;
    if (!rule.Step([&] {
            CustomerTable.Seek("=", {st_.CurrentCustomer.CustomerCode});
            found = !CustomerTable.NoMatch();
        })) {
        st_.DialogExchange.PostFailed = 1;
        closeTable();
        return false;
    }
    NewCustomer = found ? 0 : -1;
    if (found) {
        // Read into copies: a read that fails half-way leaves the window as it was.
        CustomerBoxes r = b;
        CustomerHistory h = history;
        std::map<std::string, db::Variant, std::less<>> kept;
        std::string code;
        Money credit;
        const bool read = rule.Step([&] {
            const db::Recordset& t = CustomerTable;
            auto text = [&](const char* field) { return suite::NullToText(t(field)); };
            code = text("Customer Code");
            r.Code = code;
            r.LastName = text("Last Name");
            r.Company = text("Company");
            r.Address = text("Address");
            r.City = text("City");
            r.State = text("State");
            r.PostalCode = text("Postal Code");
            r.Phone = text("Phone");
            r.Message = text("Message");
            r.AutoTax = Int16Of(t("Auto Tax Code")) != 0;
            r.TaxNumber = text("Tax Number");
            r.OpenText1 = text("Open Text 1");
            r.OpenText2 = text("Open Text 2");
            r.SortCode = text("Sort Code");
            r.PricePosition = PricePositionOf(text("Price Code"));
            if (r.AutoTax) {
                const int16_t tax = Int16Of(t("Tax Code"));
                if (tax < 0 || tax > 9) r.AutoTax = false;
                else r.TaxPosition = tax;
            }
            credit = MoneyOf(t("Credit Limit"));
            r.CreditText = rt::Format(credit, st_.Station.MoneyFormat);
            const std::string& mf = st_.Station.MoneyFormat;
            h[0] = "Date Last Sale:  " + MediumDate(t("Last Date"));
            h[1] = "Last Transaction:  " + CutToLimit(text("Last Transaction"), kTransactionNumberLimit);
            h[2] = "Month-To-Date Sales:  " + rt::Format(MoneyOf(t("Month to Date")), mf);
            h[3] = "Year-To-Date Sales:  " + rt::Format(MoneyOf(t("Year to Date")), mf);
            h[4] = "Life Sales:  " + rt::Format(MoneyOf(t("Life Sales")), mf);
            h[5] = "Year-To-Date Returns:  " + rt::Format(MoneyOf(t("Annual Returns")), mf);
            r.FirstName = text("First Name");
            kept.clear();
            for (const char* field : kWrittenFields) kept[field] = t(field);
        });
        if (!read) {
            st_.DialogExchange.PostFailed = 1;
            closeTable();
            return false;
        }
        b = r;
        history = h;
        stored_ = std::move(kept);
        st_.CurrentCustomer.CustomerCode = code;
        st_.CurrentCustomer.CreditLimit = credit;
        CreditHeld = credit;
    }
    closeTable();
    return true;
}

namespace {

// Every row outside the customer table that carries a customer's code, by database, table and field.
struct CodeColumn {
    std::string_view file;
    const char* table;
    const char* field;
};
constexpr CodeColumn kCodeColumns[] = {
    {suite::fn::Customer, "receive", "Customer Code"},
    {suite::fn::Customer, "layaway", "Customer Code"},
    {suite::fn::Customer, "Rent", "Customer Code"},
    {suite::fn::History, "History", "Customer Code"},
    {suite::fn::SerialNo, "serialno", "Customer Code"},
    {suite::fn::TaxExempt, "taxexempt", "Customer Code"},
    {suite::fn::OpenTran, "OpenTran", "Customer Code"},
    {suite::fn::Gift, "Gift", "Sold Customer Code"},
    {suite::fn::Gift, "Gift", "Redeem Customer Code"},
    {suite::fn::TransactionLog, "Transaction Log", "Customer Code"},
};

}  // namespace

bool CustomerRecord::writecust(CustomerBoxes& b, const std::string& oldCode, const std::string& newCode,
                               suite::PostingNotes* notes) {
    DbStepRule rule(st_, "  (updatecust)", "In Sub updatecust.  ERROR: ", notes);
    // One step from the seek to the update, so that Retry seeks the record again under the code it is
    // stored with.
    std::map<std::string, db::Variant, std::less<>> written;
    bool deleted = false;
    const bool ok = rule.Step([&] {
        db::Recordset& t = CustomerTable;
        written.clear();
        deleted = false;
        try {
            if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
            t.Seek("=", {oldCode});
            // The stored record the window read, deleted at another station since: not laid again.
            if (t.NoMatch() && !oldCode.empty() && !stored_.empty()) {
                deleted = true;
                return;
            }
            // A new record is written whole; a stored one, read again as it stands, gets only the fields
            // whose value the cashier changed from what was stored when the window read it.
            const bool adding = t.NoMatch();
            if (adding) t.AddNew();
            else t.Edit();
            const bool whole = adding || stored_.empty();
            auto set = [&](const char* field, const db::Variant& value) {
                written[field] = value;
                const auto was = stored_.find(std::string_view(field));
                if (whole || was == stored_.end() || !SameAsStored(was->second, value)) t.Fields(field).setValue(value);
            };
            // A box takes no more than its limit: a stored text past it (laid by another program) that
            // the box still shows the beginning of was left alone, and keeps the rest.
            auto put = [&](const char* field, const std::string& text, int box) {
                const std::string value = CutToLimit(text, CustomerEntryLimit(box));
                const auto was = stored_.find(std::string_view(field));
                if (!whole && was != stored_.end() && !was->second.IsNull() && was->second.kind() == db::VarKind::Text &&
                    was->second.toText() != value &&
                    CutToLimit(was->second.toText(), CustomerEntryLimit(box)) == value) {
                    written[field] = was->second;
                    return;
                }
                set(field, db::Variant(value));
            };
            put("Customer Code", newCode, 1);
            put("Last Name", b.LastName, 2);
            put("Company", b.Company, 3);
            put("Address", b.Address, 4);
            put("City", b.City, 5);
            put("State", b.State, 6);
            put("Postal Code", b.PostalCode, 7);
            put("Phone", b.Phone, 8);
            put("Message", b.Message, 9);
            set("Auto Tax Code", db::Variant(b.AutoTax));
            put("Open Text 1", b.OpenText1, 11);
            put("Open Text 2", b.OpenText2, 12);
            put("Sort Code", b.SortCode, 15);
            set("Price Code", db::Variant(PriceCodeOf(b.PricePosition)));
            set("Tax Code", db::Variant(static_cast<int16_t>(b.TaxPosition < 0 ? 9 : b.TaxPosition)));
            set("Credit Limit", db::Variant(creditOf(b.CreditText)));
            put("First Name", b.FirstName, 25);
            put("Tax Number", b.TaxNumber, 10);
            t.Update();
        } catch (...) {
            try {
                if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
            } catch (...) {
            }
            throw;
        }
    });
    // What is stored once the write holds is what the next write compares with (updatecust takes it
    // over then: a rolled-back transaction runs the write again against what was stored before).
    if (ok && deleted) {
        const std::string text = "Customer " + oldCode + " was deleted at another station.  The changes were not saved.";
        if (notes) notes->Keep({text, ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_), false, false});
        else ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
        return false;
    }
    if (ok) pending_ = std::move(written);
    return ok;
}

bool CustomerRecord::movecode(const std::string& oldCode, const std::string& newCode, suite::PostingNotes& notes) {
    DbStepRule rule(st_, "  (updatecust)", "In Sub updatecust.  ERROR: ", &notes);
    for (const CodeColumn& c : kCodeColumns) {
        const bool moved = rule.Step([&] {
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + std::string(c.file));
            try {
                d.Execute("UPDATE " + db::SqlName(c.table) + " SET " + db::SqlName(c.field) + " = ? WHERE " +
                              db::SqlName(c.field) + " = ?",
                          {newCode, oldCode}, db::dbFailOnError);
            } catch (...) {
                d.Close();
                throw;
            }
            d.Close();
        });
        if (!moved) return false;
    }
    return true;
}

bool CustomerRecord::updatecust(CustomerBoxes& b) {
    // A customer without a tax code never has its tax applied automatically.
    if (b.TaxPosition < 0 || b.TaxPosition == 9) b.AutoTax = false;
    const std::string newCode = rt::Trim(b.Code);
    if (newCode.empty()) {
        // A record under an empty code would leave the customer's account rows behind.
        ui::MsgBox("A customer code is required!  The customer's record was not written.",
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        st_.DialogExchange.PostFailed = 1;
        closeTable();
        return false;
    }
    const std::string oldCode = st_.CurrentCustomer.CustomerCode;
    if (oldCode.empty() || SameIgnoringCase(oldCode, newCode)) {
        const bool written = writecust(b, oldCode, newCode, nullptr);
        closeTable();
        if (!written) {
            st_.DialogExchange.PostFailed = 1;
            return false;
        }
        stored_ = std::move(pending_);
        st_.CurrentCustomer.CustomerCode = newCode;
        return true;
    }
    // A new code: the record and every row that carries the old code (account, layaways, rentals, history
    // and the other records of the customer's sales) move together or not at all.
    // The store's lock at the begin or the commit, past the layer's wait: its text and "  (updatecust)";
    // any other error no step traps as the rule's other-error box.
    auto form = suite::TransactionForm::Tagged(RegisterTitle(st_), "  (updatecust)", suite::OtherErrorBox::LeadIn,
                                               suite::box::kNotice);
    form.leadIn = "In Sub updatecust.  ERROR: ";
    form.otherBeep = true;
    suite::PostingNotes notes;
    bool again = false;
    // Entered again after a save that was not known, the same change of code is asked about first.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st_, "customer code " + oldCode);
    const std::string what = oldCode + "\n" + newCode;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, suite::Work{what, "the change of customer code " + oldCode + " to " + newCode},
        // Retry after a lock: the whole write again, on the table opened anew.
        [&] { return !std::exchange(again, true) || opencustomer(); },
        [&] { return writecust(b, oldCode, newCode, &notes) && movecode(oldCode, newCode, notes); },
        [&] { closeTable(); });
    const bool savedBefore =
        outcome == suite::TransactionOutcome::SavedBefore && suite::SavedBeforeIsThis(doubt, what, RegisterTitle(st_));
    if (outcome != suite::TransactionOutcome::Succeeded && !savedBefore) {
        st_.DialogExchange.PostFailed = 1;
        return false;
    }
    closeTable();
    // Saved earlier (a doubt settled), the record stands as that write left it: every field is written next.
    if (outcome == suite::TransactionOutcome::Succeeded) stored_ = std::move(pending_);
    else stored_.clear();
    st_.CurrentCustomer.CustomerCode = newCode;
    return true;
}

CustomerRecord::CodeCheck CustomerRecord::checkcode(CustomerBoxes& b) {
    const std::string title = RegisterTitle(st_);
    // Cut to the code's limit.
    b.Code = CutToLimit(b.Code, 25);
    // Required.
    const std::string code = rt::Trim(b.Code);
    if (code.empty()) {
        ui::MsgBox("A customer code is required!", ui::vbOKOnly + ui::vbInformation, title);
        b.Code = st_.CurrentCustomer.CustomerCode;
        return CodeCheck::Restored;
    }
    // The same code in another letter case is no change (the next write stores the case).
    if (SameIgnoringCase(code, st_.CurrentCustomer.CustomerCode)) return CodeCheck::Unchanged;
    // A connection of its own for the seek.
    if (!opencustomer()) return CodeCheck::Failed;
    // Not another customer's code.
    DbStepRule rule = ProcedureRule(st_, "checkcode");
    bool taken = false;
    if (!rule.Step([&] {
            CustomerTable.Seek("=", {code});
            taken = !CustomerTable.NoMatch();
        })) {
        st_.DialogExchange.PostFailed = 1;
        closeTable();
        return CodeCheck::Failed;
    }
    if (taken) {
        ui::MsgBox("That customer number already exists!", ui::vbOKOnly + ui::vbInformation, title);
        closeTable();
        b.Code = st_.CurrentCustomer.CustomerCode;
        return CodeCheck::Restored;
    }
    // Confirmed.
    const int answer = ui::MsgBox(std::string("You have changed the customer 's code number.  ") +
                                      "Is this what you wanted to do?  Select 'Yes' to keep the new " +
                                      "number or 'No' to replace the old number.",
                                  ui::vbYesNo + ui::vbQuestion, title);
    if (answer != ui::vbYes) {
        b.Code = st_.CurrentCustomer.CustomerCode;
        closeTable();
        return CodeCheck::Restored;
    }
    // Written at once under the new code.
    return updatecust(b) ? CodeCheck::Rekeyed : CodeCheck::Failed;
}

void CustomerRecord::leavecredit(std::string& creditText) {
    const std::string held = rt::Format(CreditHeld, st_.Station.MoneyFormat);
    if (creditText != held) {
        if (const std::optional<Money> value = suite::ShownAmountOf(creditText)) {
            CreditHeld = *value;
            creditText = rt::Format(CreditHeld, st_.Station.MoneyFormat);
        } else {
            const std::string typed = creditText;
            creditText = held;
            ui::MsgBox("\"" + typed + "\" is not an amount, so the credit limit stays " + held + ".",
                       ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
        }
    }
    st_.CurrentCustomer.CreditLimit = CreditHeld;
}

Money CustomerRecord::creditOf(const std::string& creditText) const {
    if (creditText == rt::Format(CreditHeld, st_.Station.MoneyFormat)) return CreditHeld;
    return suite::ShownAmountOf(creditText).value_or(CreditHeld);
}

void CustomerRecord::rollbackexit() {
    st_.CurrentCustomer.Identified = 0;
    st_.CurrentCustomer.AutoTaxCode = 0;
    if (EntryAutoTax == -1) putdefaulttax(st_);
}

bool CustomerRecord::IdentifyCustomer(CustomerBoxes& b) {
    // Write the record.
    if (!opencustomer() || !updatecust(b)) {
        rollbackexit();
        return false;
    }
    // Hand the customer to the transaction.
    CurrentCustomerRecord& c = st_.CurrentCustomer;
    c.Identified = -1;
    c.LastName = rt::Trim(b.LastName);
    c.FirstName = rt::Trim(b.FirstName);
    c.Company = rt::Trim(b.Company);
    c.Address = rt::Trim(b.Address);
    c.City = rt::Trim(b.City);
    c.State = rt::Trim(b.State);
    c.PostalCode = rt::Trim(b.PostalCode);
    c.Phone = rt::Trim(b.Phone);
    c.TaxNumber = rt::Trim(b.TaxNumber);
    c.AutoTaxCode = b.AutoTax ? -1 : 0;
    c.TaxCode = static_cast<int16_t>(b.TaxPosition < 0 ? 9 : b.TaxPosition);
    c.PriceCode = PriceCodeOf(b.PricePosition);
    c.CreditLimit = creditOf(b.CreditText);
    // The account balance, when credit limits are kept.
    if (st_.Settings.cell(SysDefCell::UseCreditLimit) == 1) c.Balance = getbalance(st_);
    // The lines' tax codes follow the customer's auto tax.
    if (c.AutoTaxCode == -1) putcusttax(st_);
    else if (EntryAutoTax == -1) putdefaulttax(st_);
    return true;
}

void CustomerRecord::release() {
    CurrentCustomerRecord& c = st_.CurrentCustomer;
    c.Identified = 0;
    c.AutoTaxCode = 0;
    c.CustomerCode = "";
    c.LastName = "";
    c.FirstName = "";
}

void CustomerRecord::ReleaseCustomer(CustomerBoxes& b) {
    if (!opencustomer() || !updatecust(b)) {
        rollbackexit();
        release();
        return;
    }
    release();
    if (EntryAutoTax == -1) putdefaulttax(st_);
}
