/*
 * Reads the look-up list a page at a time and deletes an open transaction picked from it. The mode
 * selects one row of a fixed table, and that row supplies the table, fields and captions that the
 * queries are built from. Page, Before and From differ just in the edge and direction they hand to
 * Read, which builds a single SELECT with bound values. Boxes reads the whole selected row and
 * keeps a copy, which Shown hands out. DeleteOpenTransaction takes such a copy and deletes the row
 * while its fields still hold the same values, under one database transaction.
 */
#include "register/accounts/lookuprows.h"

#include <algorithm>
#include <utility>

#include "common/filenames.h"
#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/journal.h"
#include "register/core/opendb.h"
#include "register/tender/openTran.h"
#include "register/tender/translog.h"

namespace fn = suite::fn;

namespace {

// The first row must stay the customer-code mode, because LookupFormOf falls back on it. The three
// customer rows differ only in mode number and list field. Where list field and key field are the
// same, Read selects and sorts by one column.
const LookupModeForm kForms[] = {
    {-1, "Customer LookUp", fn::Customer, "Customer", "Customer Code", "Customer Code",
     {"Customer Code", "Last Name", "First Name", "Company", "Open Text 1"},
     {"Customer Code:", "Last Name:", "First Name:", "Company:", nullptr}},
    {-2, "Customer LookUp", fn::Customer, "Customer", "Last Name", "Customer Code",
     {"Customer Code", "Last Name", "First Name", "Company", "Open Text 1"},
     {"Customer Code:", "Last Name:", "First Name:", "Company:", nullptr}},
    {1, "Customer LookUp", fn::Customer, "Customer", "Company", "Customer Code",
     {"Customer Code", "Last Name", "First Name", "Company", "Open Text 1"},
     {"Customer Code:", "Last Name:", "First Name:", "Company:", nullptr}},
    {-7, "Gift Certificate LookUp", fn::Gift, "Gift", "Certificate SN", "Certificate SN",
     {"Face Value", "Sold Last Name", "Sold First Name", "Sold Date", nullptr},
     {"Face Value:", "Sold To (Last Name):", "Sold To (First Name):", "Date Sold:", nullptr}},
    {-8, "Open Transactions", fn::OpenTran, "OpenTran", "Transaction Number", "Transaction Number",
     {"Date Opened", "Last Name", "First Name", "Customer Code", nullptr},
     {"Date Opened:", "Last Name:", "First Name:", "Customer Code:", nullptr}},
};

}  // namespace

const LookupModeForm& LookupFormOf(int16_t mode) {
    for (const LookupModeForm& s : kForms)
        if (s.Mode == mode) return s;
    return kForms[0];
}

bool IsCustomerLookup(int16_t mode) { return mode == -1 || mode == -2 || mode == 1; }

// For "SMi" the bounds are "smi" and "smj". An empty prefix gives two empty texts, so Read tests
// for an empty search before it calls this.
std::pair<std::string, std::string> PrefixBounds(const std::string& prefix) {
    // The index folds ASCII letters to small ones: the texts that begin with the prefix, in any case,
    // lie from the folded prefix up to the folded prefix with its last byte raised by one.
    std::string low = prefix;
    for (char& c : low)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A byte of 0xFF cannot be raised, so it is dropped and the byte before it is raised instead:
    // "a" followed by 0xFF gives "b". If nothing is left, the upper bound is empty, which Read
    // takes as no upper limit.
    std::string high = low;
    while (!high.empty() && static_cast<unsigned char>(high.back()) == 0xFF) high.pop_back();
    if (!high.empty()) high.back() = static_cast<char>(static_cast<unsigned char>(high.back()) + 1);
    return {low, high};
}

// form_ refers to an entry of the static table, so it stays valid for the life of the object; st
// is held by reference and must outlive it.
LookupRows::LookupRows(RegisterState& st, int16_t mode, std::string searchText)
    : st_(st), form_(LookupFormOf(mode)), search_(std::move(searchText)) {
    db_ = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + std::string(form_.File));
}

std::vector<ui::BoundRow> LookupRows::Page(const ui::BoundRow* after, int count) {
    return Read(after, nullptr, false, count);
}

std::vector<ui::BoundRow> LookupRows::Before(const ui::BoundRow* before, int count) {
    return Read(before, nullptr, true, count);
}

std::vector<ui::BoundRow> LookupRows::From(const std::string& shown, int count) {
    return Read(nullptr, &shown, false, count);
}

// TOP `count` rows of the mode's range in the list's order (backwards: the other way, handed back in the
// list's order), past `edge` when given, from the text `from` on when given: keyed reads on the list's
// index however far into the list they start.
std::vector<ui::BoundRow> LookupRows::Read(const ui::BoundRow* edge, const std::string* from, bool backwards,
                                           int count) {
    const std::string list = db::SqlName(form_.ListField), key = db::SqlName(form_.KeyField);
    // Mode -1 lists the customer code, which is also the key, so one column serves both. Mode -2
    // lists the last name and needs the code as a second column to tell customers of the same name
    // apart.
    const bool oneField = list == key;
    // The values are bound by position: each one must be added in the same order as its question
    // mark in the WHERE parts.
    std::vector<db::Variant> values;
    std::vector<std::string> where;
    if (IsCustomerLookup(form_.Mode)) {
        // Without a search text null names have to be shut out by a test of their own; with one,
        // the comparison with the lower bound already drops them.
        if (search_.empty()) {
            where.push_back(list + " IS NOT NULL");
        } else {
            auto [low, high] = PrefixBounds(search_);
            where.push_back(list + " >= ?");
            values.emplace_back(low);
            if (!high.empty()) {
                where.push_back(list + " < ?");
                values.emplace_back(high);
            }
        }
    } else if (form_.Mode == -7) {
        where.push_back("[Redeemed] = 0");
    }
    if (edge) {
        const char* past = backwards ? " < ?" : " > ?";
        if (oneField) {
            where.push_back(key + past);
            values.emplace_back(edge->Key);
        } else {
            where.push_back(list + (backwards ? " <= ?" : " >= ?") + " AND (" + list + past + " OR " + key + past + ")");
            values.emplace_back(edge->Shown);
            values.emplace_back(edge->Shown);
            values.emplace_back(edge->Key);
        }
    }
    if (from) {
        where.push_back(list + " >= ?");
        values.emplace_back(*from);
    }
    const char* order = backwards ? " DESC" : "";
    std::string sql = "SELECT TOP " + db::SqlLiteral(db::Variant(count)) + " " + key +
                      (oneField ? "" : ", " + list) + " FROM " + db::SqlName(form_.Table);
    for (size_t i = 0; i < where.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + where[i];
    // Both columns must run in the same direction, or the edge test above would skip or repeat
    // rows that share a list value.
    sql += " ORDER BY " + list + order + (oneField ? "" : ", " + key + order);
    db::Recordset rs = db_.OpenRecordset(sql, values, db::dbOpenSnapshot);
    std::vector<ui::BoundRow> rows;
    while (!rs.Eof()) {
        ui::BoundRow r;
        r.Key = rs.Fields(0).Value().textOr("");
        r.Shown = oneField ? r.Key : rs.Fields(1).Value().textOr("");
        rows.push_back(std::move(r));
        rs.MoveNext();
    }
    rs.Close();
    // Descending order makes TOP take the rows nearest the edge. Two rows before E are read as D,
    // C and handed back as C, D.
    if (backwards) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::optional<LookupBoxes> LookupRows::Boxes(const std::string& key) {
    db::Recordset rs = db_.OpenRecordset(
        "SELECT * FROM " + db::SqlName(form_.Table) + " WHERE " + db::SqlName(form_.KeyField) + " = ?", {key},
        db::dbOpenSnapshot);
    // The key is noted and the old copy dropped before the row is looked for, so that Shown cannot
    // hand out an earlier row when this key has none.
    shownKey_ = key;
    shown_.reset();
    if (rs.Eof()) return std::nullopt;
    ShownFields row;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const db::Field f = rs.Fields(i);
        row.emplace_back(f.Name(), f.Value());
    }
    shown_ = std::move(row);
    LookupBoxes boxes;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!form_.BoxFields[i]) continue;
        const db::Variant v = rs(form_.BoxFields[i]);
        // A null face value leaves the box empty instead of showing a formatted zero.
        if (form_.Mode == -7 && i == 0) {
            boxes[i] = v.IsNull() ? std::string() : rt::Format(v.toMoney(), st_.Station.MoneyFormat);
        } else {
            boxes[i] = v.textOr("");
        }
    }
    rs.Close();
    return boxes;
}

std::optional<ShownFields> LookupRows::Shown(const std::string& key) const {
    if (key != shownKey_) return std::nullopt;
    return shown_;
}

bool DeleteOpenTransaction(RegisterState& st, const std::string& key, const ShownFields& shown) {
    // 1, 2.
    if (key.empty()) return false;
    // Where the open transaction stands in the journal as it is chosen: another station that stores it again
    // while the question is up moves it, and the deletion is refused (putWO).
    const std::string number = rt::Trim(key);
    std::string failure;
    // The first and last three characters give the two numbers of the journal place: "004-127"
    // asks for 4 and 127. No result means the journal could not be read, and then nothing is
    // deleted.
    const std::optional<int32_t> seen =
        JournalPlace(st, static_cast<int>(rt::Val(rt::Left(number, 3))), static_cast<int>(rt::Val(rt::Right(number, 3))), failure);
    if (!seen) {
        ui::MsgBox("Transaction " + number + " was not deleted: the past-transaction journal could not be read.\n" + failure,
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
        return false;
    }
    if (ui::MsgBox("Are you sure you want to close/delete tranaction: " + key, ui::vbYesNoCancel,
                   RegisterTitle(st)) != ui::vbYes)
        return false;
    // 3. The number is lent to the steps and always given back.
    struct KeepNumber {
        // Holds a reference to the number and a copy of its old text; the destructor writes the
        // copy back on each way out of the function.
        std::string& number;
        std::string kept;
        ~KeepNumber() { number = kept; }
    } keep{st.Numbering.NumberText, st.Numbering.NumberText};
    st.Numbering.NumberText = key;
    // 4-7. OPENFILE 9; the row goes (one already gone counts) and is logged, in one transaction, unless it
    // no longer holds what the list showed: the journal place is asked again once the row is deleted.
    suite::PostingNotes notes;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        suite::TransactionForm::Tagged(RegisterTitle(st), "  (putWO)", suite::OtherErrorBox::Text, suite::box::kFailure),
        notes,
        [&] {
            // Cleared first, so that the tests after putWO and puttransactionlog see just the
            // failures of this run.
            st.DialogExchange.PostFailed = 0;
            return OpenDb(st, DbNumber::OpenTran);
        },
        [&] {
            db::Recordset& rs = st.DbHandles.OpenTran;
            DbStepRule rule(st, "  (putWO)", "In Sub putWO.  ERROR: ", &notes);
            // Stays true when the row is not found, which lets a row already gone pass on to
            // putWO. One differing field is enough to turn it false.
            bool same = true;
            if (!rule.Step([&] {
                    rs.Seek("=", {key});
                    if (rs.NoMatch()) return;
                    for (const auto& [field, value] : shown) same = same && rs(field) == value;
                }))
                return false;
            if (!same) {
                notes.Keep({"Open transaction " + key + " was changed at another station.  It was not deleted.",
                            ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
                return false;
            }
            // putWO and puttransactionlog report failure through PostFailed, so it is tested after
            // each; the log is not written for a deletion that failed.
            putWO(st, OpenTranMode::Delete, &notes, seen);
            if (st.DialogExchange.PostFailed != 0) return false;
            puttransactionlog(st, TransLogKind::OpenClose, &notes);
            return st.DialogExchange.PostFailed == 0;
        },
        [&] {
            suite::CloseQuietly(st.DbHandles.OpenTran);
            suite::CloseQuietly(st.DbHandles.TransactionLog);
        });
    if (outcome != suite::TransactionOutcome::Succeeded) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    // Messages gathered during the work are shown after RunTransaction has returned, so that no
    // box waits for an answer while the transaction is open.
    notes.ShowAll();
    return true;
}
