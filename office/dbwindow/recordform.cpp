/*
 * Moves records between a recordset and numbered text boxes, and turns the same boxes into a
 * search condition for the grid. The free functions convert one text by its field type; the form's
 * methods apply them box by box. getrecord fills the boxes from rs_ and notes in shown_ and cut_
 * what UpdateRecord later compares with, so it has to run before an update. Add and UpdateRecord
 * both write through storeBox, which throws on a text it cannot store, and they then drop the
 * whole edit. Boxes count from 1 and fields_ from 0, hence the i - 1 throughout.
 */
#include "office/dbwindow/recordform.h"

#include <cmath>
#include <regex>

#include <QString>

#include "common/suitestate.h"
#include "common/transaction.h"
#include "common/workdoubt.h"
#include "office/dbwindow/gridlogic.h"
#include "office/dbwindow/officetable.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "store/passwords.h"

namespace office {

namespace {

// A number as the find writes it bare into the condition: a sign, digits, one point, an exponent.
bool IsPlainNumber(const std::string& value) {
    // regex_match needs the whole text to fit: "-.5e3" and "5." pass, "5 OR 1" and "1,000" do not.
    // FindCriteria relies on this, since it writes the value into the condition without quotes.
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return std::regex_match(value, number);
}

// Relies on the numeric types lying together at 2 to 7 in the enumeration, the same range as the
// number cases of FindCriteria.
bool IsNumberField(db::FieldType t) {
    const int n = static_cast<int>(t);
    return n >= 2 && n <= 7;
}

// Thrown and caught within Find only, to choose its wording about the field value. It must differ
// from the error numbers the database raises.
constexpr int kFindUnsupported = 30000;

}  // namespace

// Both arguments are read and then overwritten. For type 4, " >= 10 " comes back as ">=10"; for
// type 1, "yes" comes back as "=-1".
void FindCriteria(int16_t& FieldType, std::string& Criterion) {
    const std::string c = rt::Trim(Criterion);
    std::string op = "=";
    std::string value = c;
    // The two-character operators are tried first: otherwise ">=5" would split into ">" and "=5",
    // and "=5" is no number.
    const std::string two = rt::Left(c, 2);
    if (two == ">=" || two == "<>" || two == "<=") {
        op = two;
        value = rt::LTrim(rt::Mid(c, 3));
    } else if (!c.empty() && (c[0] == '=' || c[0] == '>' || c[0] == '<')) {
        op = c.substr(0, 1);
        value = rt::LTrim(rt::Mid(c, 2));
    }
    const auto unsupported = [&] {
        FieldType = kUnsupportedField;
        Criterion.clear();
    };
    switch (FieldType) {
        case 1: {
            const std::string u = rt::UCase(value);
            const bool yes = u == "TRUE" || u == "T" || u == "YES" || u == "Y" || u == "-1" || u == "1";
            Criterion = op + (yes ? "-1" : "0");
            return;
        }
        case 10:
        // All that follows the operator becomes one literal, so a word such as OR within a typed
        // text is searched for and not obeyed.
        case 12: Criterion = op + db::SqlLiteral(value); return;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            if (!IsPlainNumber(value)) return unsupported();
            Criterion = op + value;
            return;
        case 8: {
            const std::optional<rt::Date> d = rt::ParseDate(value);
            if (!d) return unsupported();
            Criterion = op + db::SqlLiteral(*d);
            return;
        }
        default: return unsupported();
    }
}

// Running it on its own result changes nothing, so showyesno may be called any number of times.
std::string YesNoText(const std::string& text) {
    const std::optional<bool> yes = ReadYesNo(text);
    if (!yes) return text;
    return *yes ? "Yes" : "No";
}

std::string NotStorableText(db::FieldType type, const std::string& field, const std::string& typed) {
    QString shown = QString::fromStdString(typed);
    constexpr int kShown = 40;
    // The length is taken on the QString and not on the UTF-8 bytes, so that an accented letter at
    // the limit is not cut in half. A text of 45 letters shows its first 40 and the ellipsis.
    if (shown.size() > kShown) shown = shown.left(kShown) + QString::fromUtf8("…");
    return "\"" + shown.toStdString() + "\" " +
           (type == db::FieldType::Boolean ? "is neither Yes nor No" : "is not a number") + " for " + field + ".";
}

std::string LeaveText(db::FieldType type, int size, const std::string& text) {
    std::string t = rt::Trim(text);
    if (type == db::FieldType::Boolean) return YesNoText(t);
    if (IsNumberField(type)) {
        // A number box left blank then holds "0", so Add, which skips empty boxes, stores a 0 for
        // it.
        if (t.empty()) return "0";
        return rt::ReadShownNumber(t).value_or(t);
    }
    // A size of 0 sets no limit. With size 5, "ABCDEFG" becomes "ABCDE"; other types, memo among
    // them, are not cut here.
    if (type == db::FieldType::Text && size > 0) {
        const QString q = QString::fromStdString(t);
        if (q.size() > size) t = q.left(size).toStdString();
    }
    return t;
}

// nearbyint follows the current rounding mode, which by default takes halves to even: 2.5 gives 2
// and 3.5 gives 4.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

double RowPitchOf(int templateHeight) { return 1.33 * templateHeight; }

// The rows that do not fit, plus one: 20 fields in a height of 3990 at a pitch of 399 show 10 rows
// and give 11. Where all fields fit the sum can fall to 1 or below, and 2 is returned. rowPitch
// must not be 0.
int ScrollMaxOf(int fieldCount, int innerHeight, double rowPitch) {
    const int m = RoundEven(fieldCount - innerHeight / rowPitch + 1);
    return m <= 1 ? 2 : m;
}

// ---- the form ----

RecordForm::RecordForm(OfficeState& st, QueryScreen& grid, RecordFormScreen& screen, int16_t mode)
    : st_(st), grid_(grid), screen_(screen) {
    Mode = mode;
    db::Recordset& rs = grid_.GridRecordset();
    const std::vector<std::string> names = grid_.GridFields();
    for (size_t i = 0; i < names.size(); ++i) {
        FormField f;
        f.name = names[i];
        // Column i of the grid is taken to be field i of its recordset. getrecord reads by that
        // position too, while storeBox finds its field by name.
        const db::Field field = rs.Fields(static_cast<int>(i));
        f.type = field.Type();
        f.size = field.Size();
        f.password = grid_.MaskedField(static_cast<int>(i));
        fields_.push_back(f);
    }
    FieldCount = static_cast<int16_t>(fields_.size());
    // One entry more than there are fields, so that a box number indexes directly; entry 0 stays
    // unused.
    shown_.assign(fields_.size() + 1, std::string());
    cut_.assign(fields_.size() + 1, 0);
    // A clone has its own current record: Navigate can move it without moving the grid, which
    // follows only through ShowPosition.
    rs_ = rs.Clone();
    if (Mode == kUpdateMode) {
        // A position that cannot be set must not keep the form from opening.
        try {
            const int64_t p = grid_.CurrentPosition();
            if (p >= 0) rs_.setAbsolutePosition(p);
        } catch (const rt::RuntimeError&) {
        }
    }
}

void RecordForm::Clear() {
    for (int i = 1; i <= FieldCount; ++i) screen_.SetBoxText(i, "");
    // Preset only when adding with table number 0; the two fields are matched by their exact
    // names.
    if (Mode == kAddMode && st_.FormArgs.TableNumber == 0) {
        for (int i = 1; i <= FieldCount; ++i) {
            const std::string& n = fields_[static_cast<size_t>(i - 1)].name;
            if (n == "Order In Qty Of" || n == "Standard Sales Qty") screen_.SetBoxText(i, "1");
        }
    }
    screen_.FocusBox(1);
}

// Texts are kept by box number, not by field name, and boxes beyond kCopySlots are left out.
void RecordForm::CopyAll() {
    for (int i = 1; i <= FieldCount && i <= kCopySlots; ++i) CopiedTexts[static_cast<size_t>(i)] = screen_.BoxText(i);
    screen_.FocusBox(1);
}

// Overwrites every box it covers, also with an empty text where nothing was copied.
void RecordForm::PasteAll() {
    for (int i = 1; i <= FieldCount && i <= kCopySlots; ++i) screen_.SetBoxText(i, CopiedTexts[static_cast<size_t>(i)]);
    screen_.FocusBox(1);
}

void RecordForm::LeaveBox(int i) {
    // In find mode a box may start with an operator, as in ">=5", which LeaveText does not know;
    // the text has to reach FindCriteria as typed.
    if (Mode == kFindMode || i < 1 || i > FieldCount) return;
    const FormField& f = fields_[static_cast<size_t>(i - 1)];
    const std::string before = screen_.BoxText(i);
    const std::string after = LeaveText(f.type, f.size, before);
    if (after != before) screen_.SetBoxText(i, after);
}

void RecordForm::showyesno() {
    for (int i = 1; i <= FieldCount; ++i)
        if (fields_[static_cast<size_t>(i - 1)].type == db::FieldType::Boolean)
            screen_.SetBoxText(i, YesNoText(screen_.BoxText(i)));
}

// Every field is read into local lists first, and the screen is touched only once all reads have
// succeeded. An error halfway therefore cannot leave the boxes showing parts of two records.
bool RecordForm::getrecord() {
    std::vector<std::string> texts(fields_.size() + 1);
    std::vector<char> cut(fields_.size() + 1, 0);
    try {
        for (int i = 1; i <= FieldCount; ++i) {
            const FormField& f = fields_[static_cast<size_t>(i - 1)];
            const db::Variant v = rs_.Fields(i - 1).Value();
            std::string& t = texts[static_cast<size_t>(i)];
            // A password box starts empty and is noted as empty in shown_, so UpdateRecord writes
            // that field only when something was typed.
            if (v.IsNull() || f.password) {
                t.clear();
            } else if (f.type == db::FieldType::Boolean) {
                t = v.toBool() ? "Yes" : "No";
            } else {
                // The size in bytes is compared first because a text never has more characters
                // than bytes; the characters are counted only for long values.
                t = v.toText();
                // A box holds no more: the rest of a long value is kept out of it, and of any write.
                if (t.size() > static_cast<size_t>(kBoxHeldCharacters) && rt::Len(t) > kBoxHeldCharacters) {
                    t = rt::Left(t, kBoxHeldCharacters);
                    cut[static_cast<size_t>(i)] = 1;
                }
            }
        }
    } catch (const rt::RuntimeError&) {
        return false;
    }
    cut_ = cut;
    for (int i = 1; i <= FieldCount; ++i) screen_.SetBoxText(i, texts[static_cast<size_t>(i)]);
    showyesno();
    // Read back from the screen after showyesno, so that shown_ holds exactly what the box
    // returns. Otherwise an untouched box could count as changed.
    for (int i = 1; i <= FieldCount; ++i) shown_[static_cast<size_t>(i)] = screen_.BoxText(i);
    return true;
}

// The caller must have begun AddNew or Edit on rs and calls Update itself. The order of the
// branches matters: Yes/No and password fields are settled before the test for a blank text.
bool RecordForm::storeBox(db::Recordset& rs, int i, const std::string& text, bool forUpdate) {
    const FormField& f = fields_[static_cast<size_t>(i - 1)];
    db::Field field = rs.Fields(f.name);
    const std::string trimmed = rt::Trim(text);
    // Always throws, so the values dereferenced after it are present.
    const auto refuse = [&] { throw rt::RuntimeError(db::err::kConversion, NotStorableText(f.type, f.name, text)); };
    if (f.type == db::FieldType::Boolean) {
        const std::optional<bool> yes = ReadYesNo(text);
        if (!yes) refuse();
        field.setValue(*yes);
    } else if (f.password) {
        std::string hash;
        try {
            hash = store::HashPassword(text);
        } catch (const std::exception&) {
            // Turned into a RuntimeError because that is the only kind Add and UpdateRecord catch
            // around their writes.
            throw rt::RuntimeError(7, "Out of memory");
        }
        field.setValue(hash);
    } else if (forUpdate && static_cast<int>(f.type) < 8 && trimmed.empty()) {
        // Yes/No was handled above, so this means the number types: a box emptied in an update
        // stores 0.
        field.setValue(0);
    } else if (f.type == db::FieldType::Date) {
        // An emptied date box clears the field to Null in an update. Any text under five bytes
        // takes this path; longer ones must parse as a date.
        if (forUpdate && text.size() < 5) {
            field.setValue(db::Variant());
        } else {
            const std::optional<rt::Date> d = rt::ParseDate(trimmed);
            if (!d) throw rt::RuntimeError(3421, "Data type conversion error.");
            field.setValue(*d);
        }
    } else if (IsNumberField(f.type)) {
        // A number in any form a window shows one; anything else is refused, never stored as 0.
        const std::optional<std::string> number = rt::ReadShownNumber(trimmed);
        if (!number) refuse();
        field.setValue(*number);
    } else {
        field.setValue(text);
    }
    return true;
}

// The prefix must be the one Add puts before the table name when it keeps a doubt, or start-up
// would not find it.
suite::DoubtKind RecordAddInDoubt() { return {kRecordAddWork, {}}; }

bool RecordForm::Add() {
    ui::SetMousePointer(ui::vbHourglass);
    const std::string table = grid_.Query().TableName;
    for (int i = 1; i <= FieldCount; ++i) {
        if (fields_[static_cast<size_t>(i - 1)].type == db::FieldType::Boolean) {
            // storeBox reads "1" and "0" just as it reads Yes and No. A text that is neither stays
            // as typed, for storeBox to refuse.
            const std::optional<bool> yes = ReadYesNo(screen_.BoxText(i));
            if (yes) screen_.SetBoxText(i, *yes ? "1" : "0");
        }
    }
    // The record as its doubt names it: the table and every box as typed (a password's box only as typed,
    // never kept: its field is named without its text).
    // Named as the menu names the table the window opened (A/R Transactions), else by the table itself.
    std::string named = table;
    if (const OfficeTable& opened = OfficeTableOf(st_.FormArgs.TableNumber); rt::UCase(opened.table) == rt::UCase(table))
        named = rt::Trim(rt::Replace(opened.caption, "&", ""));
    suite::Work work{table, "the record " + rt::Trim(screen_.BoxText(1)) + " added to " + named};
    for (int i = 1; i <= FieldCount; ++i) {
        const FormField& f = fields_[static_cast<size_t>(i - 1)];
        // SavedBeforeIsThis gets this text to tell one record from another, so every box belongs
        // in it. Records that differ only in the password typed read the same.
        work.what += "\n" + f.name + "=" + (f.password ? std::string(screen_.BoxText(i).empty() ? "" : "*") : screen_.BoxText(i));
    }
    // An Add whose save the server did not tell about (3720) is kept in doubt under its table: the next Add
    // on the table asks the server first, and a record it saved is never added a second time.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st_, kRecordAddWork + table);
    suite::TransactionForm form =
        suite::TransactionForm::Tagged(suite::BoxTitle(st_), "", suite::OtherErrorBox::Text, ui::vbOKOnly + ui::vbExclamation);
    suite::PostingNotes notes;
    // Carries the error out of the transaction step, which returns false instead of throwing; the
    // message after the run is chosen by it.
    std::optional<rt::RuntimeError> failed;
    db::Recordset t;
    // Runs within RunTransaction's hands and again after it; the isOpen test makes a second call
    // do nothing. Its own errors are swallowed so that they do not hide the one that mattered.
    const auto close = [&] {
        try {
            if (t.isOpen()) {
                if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
                t.Close();
            }
        } catch (const rt::RuntimeError&) {
        }
    };
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work, [&] { return true; },
        [&] {
            // Cleared at each start of the step, so that an error from an earlier run is not
            // reported after a later one.
            failed.reset();
            try {
                t = grid_.GridDatabase().OpenRecordset(table, db::dbOpenTable);
                t.AddNew();
                for (int i = 1; i <= FieldCount; ++i) {
                    const std::string text = screen_.BoxText(i);
                    // An empty box is not written at all: the field keeps what AddNew gave it.
                    if (!text.empty()) storeBox(t, i, text, false);
                }
                t.Update();
                t.Close();
            } catch (const rt::RuntimeError& e) {
                failed = e;
                return false;
            }
            return true;
        },
        close);
    close();
    ui::SetMousePointer(ui::vbDefault);
    // If the earlier save was this very record, control goes on to the success steps below, as
    // after a fresh add.
    if (outcome == suite::TransactionOutcome::SavedBefore) {
        // That earlier Add was saved: the same record is not added again; another stays in the boxes.
        if (!suite::SavedBeforeIsThis(doubt, work.what, suite::BoxTitle(st_))) return false;
    } else if (outcome != suite::TransactionOutcome::Succeeded) {
        // 3022 is the engine's error for a duplicate key. When the step itself caught no error, no
        // box is shown here.
        if (failed && failed->number() == 3022) {
            ui::Beep();
            ui::MsgBox("That Item is already in the database!", ui::vbOKOnly + ui::vbExclamation,
                       "Duplicate Primary Key");
        } else if (failed) {
            ui::MsgBox("Add Error: " + failed->description(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        }
        return false;
    }
    // Must come before Clear, which empties box 1.
    screen_.SetCaption("Added:  " + screen_.BoxText(1));
    Clear();
    showyesno();
    screen_.FocusBox(1);
    try {
        // The record is saved by now, so a grid that cannot be repositioned does not turn the
        // result into a failure.
        grid_.ShowPosition(grid_.CurrentPosition());
    } catch (const rt::RuntimeError&) {
    }
    return true;
}

bool RecordForm::UpdateRecord() {
    ui::SetMousePointer(ui::vbHourglass);
    std::vector<int> changed;
    for (int i = 1; i <= FieldCount; ++i) {
        const FormField& f = fields_[static_cast<size_t>(i - 1)];
        std::string text = screen_.BoxText(i);
        // shown_ holds Yes/No in this form, so "y" typed over "Yes" is no change.
        if (f.type == db::FieldType::Boolean) text = YesNoText(text);
        if (text != shown_[static_cast<size_t>(i)]) changed.push_back(i);
    }
    db::Recordset target = rs_;
    try {
        // Checked before Edit: writing the box of a 40,000-character value would store its first
        // 32,767 and lose the rest.
        for (int i : changed)
            if (cut_[static_cast<size_t>(i)])
                throw rt::RuntimeError(db::err::kConversion,
                                       fields_[static_cast<size_t>(i - 1)].name + " holds more than " +
                                           rt::FormatWhole(kBoxHeldCharacters, "#,##0") +
                                           " characters, more than its box shows: it is changed by an Update Query.");
        // A query's rows are read-only: the record is written through its table, found by its key.
        if (!rs_.Updatable()) target = tableRecord();
        // The record as it stands now; only the changed fields go over it, in one write.
        target.Edit();
        // storeBox throws at the first text it cannot store, before Update is reached, and the
        // handler cancels the edit; the good fields before it are not written either.
        for (int i : changed) storeBox(target, i, screen_.BoxText(i), true);
        target.Update();
    } catch (const rt::RuntimeError& e) {
        // A try of its own, so that a failing cancel does not replace the first error, which is
        // still to be shown.
        try {
            if (target.isOpen() && target.EditMode() != db::dbEditNone) target.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("Update Error: " + e.description(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        return false;
    }
    showyesno();
    // A password's entry stays empty. If it took the typed text, clearing the box afterwards would
    // count as a change and store the hash of an empty password.
    for (int i : changed)
        if (!fields_[static_cast<size_t>(i - 1)].password) shown_[static_cast<size_t>(i)] = screen_.BoxText(i);
    screen_.SetCaption("Updated:  " + screen_.BoxText(1));
    ui::SetMousePointer(ui::vbDefault);
    try {
        grid_.ShowPosition(rs_.AbsolutePosition());
    } catch (const rt::RuntimeError&) {
    }
    return true;
}

db::Recordset RecordForm::tableRecord() {
    const std::string table = grid_.Query().TableName;
    const db::TableDef def = grid_.GridDatabase().TableDef(table);
    const db::IndexDef* key = nullptr;
    // The primary index wins wherever it stands; without one, the first unique index is used. With
    // unique A, primary B, unique C the result is B.
    for (const db::IndexDef& ix : def.indexes)
        if (ix.primary || (!key && ix.unique)) key = &ix;
    if (!key) throw rt::RuntimeError(db::err::kNotUpdatableQuery, "Operation must use an updatable query.");
    std::vector<db::Variant> values;
    // Seek matches values by position, so they follow the index's field order, and the query has
    // to carry each of those fields. They come from rs_ and not from the boxes, so a key changed
    // in its box still finds the old record.
    for (const db::IndexField& f : key->fields) values.push_back(rs_.Fields(f.name).Value());
    db::Recordset t = grid_.GridDatabase().OpenRecordset(table, db::dbOpenTable);
    // Seek works on the current index of a table-type recordset, so the index is set first.
    t.setIndex(key->name);
    t.Seek("=", values);
    // The record may have been deleted or given another key since the query read it; the update
    // then stops here and writes to no other row.
    if (t.NoMatch()) throw rt::RuntimeError(db::err::kNoCurrentRecord, "No current record.");
    return t;
}

void RecordForm::Navigate(int k) {
    try {
        switch (k) {
            case 0: rs_.MoveFirst(); break;
            case 1: rs_.MoveLast(); break;
            case 2:
                // Moving back from before the first record would raise an error; Next is guarded
                // likewise at the other end.
                if (!rs_.Bof()) rs_.MovePrevious();
                break;
            case 3:
                if (!rs_.Eof()) rs_.MoveNext();
                break;
        }
    } catch (const rt::RuntimeError&) {
    }
    // Past either end this returns false and leaves the boxes as they were. Next on the last
    // record thus keeps showing it, with a beep, and Prev returns to it.
    getrecord();
    // Starts as true so that a recordset that cannot answer counts as outside, and the grid is not
    // moved.
    bool outside = true;
    try {
        outside = rs_.Bof() || rs_.Eof();
    } catch (const rt::RuntimeError&) {
    }
    if (outside) {
        ui::Beep();
        return;
    }
    try {
        grid_.ShowPosition(rs_.AbsolutePosition());
    } catch (const rt::RuntimeError&) {
    }
}

// The joiner stands between the terms of the filled boxes. With " AND ", ">=5" in Qty and "Yes" in
// a Yes/No field Active give " WHERE [Qty] >=5 AND [Active] =-1 ".
void RecordForm::Find(const std::string& joiner) {
    GridQueryRecord& q = grid_.Query();
    const std::string saved = q.WherePart;
    ui::SetMousePointer(ui::vbHourglass);
    try {
        std::string condition;
        bool first = true;
        for (int i = 1; i <= FieldCount; ++i) {
            const std::string text = screen_.BoxText(i);
            if (text.empty()) continue;
            const FormField& f = fields_[static_cast<size_t>(i - 1)];
            // A password field is marked unsupported before its text reaches FindCriteria, so a
            // search on it ends in the error box.
            int16_t type = f.password ? kUnsupportedField : static_cast<int16_t>(f.type);
            std::string criterion = text;
            if (type != kUnsupportedField) FindCriteria(type, criterion);
            if (type == kUnsupportedField) throw rt::RuntimeError(kFindUnsupported, "");
            condition += (first ? "" : joiner) + db::SqlName(f.name) + " " + criterion;
            first = false;
        }
        // Every term is a bracketed name, an operator and a literal (SqlLiteral, a checked number or -1/0).
        std::string where = " WHERE ";
        where += condition;
        where += " ";
        // Set only after every box has been converted; runquery builds its source from this same
        // query record.
        q.WherePart = where;
        grid_.runquery();
        ui::SetMousePointer(ui::vbDefault);
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.number() == kFindUnsupported ? std::string("SQL Error:  Your Field Value is incorrect")
                                                   : "SQL Error:  " + rt::Str(e.number()) + " " + e.description(),
                   ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        // The grid's former condition is put back and run again. A failure of that second run
        // stays silent, as the user has already been told of the first.
        q.WherePart = saved;
        try {
            grid_.runquery();
        } catch (const rt::RuntimeError&) {
        }
    }
}

}  // namespace office
