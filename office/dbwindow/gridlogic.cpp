/*
 * Works out what the grid window stores, shows and asks of the database, apart from the grid
 * itself. A typed cell goes through CellRule, which turns it into plain text to store or refuses
 * it. LoadWidths fills a ColumnWidths, ResizeColumn marks it changed, and SaveWidths goes by its
 * flags to decide whether the file is written, so the three work on one object in that order. On a
 * database with an Employee table, GridData::CheckQuery finds the password columns of the query
 * text, MakeRows makes the masked set from them, and PasswordRows applies that set as values are
 * shown and stored.
 */
#include "office/dbwindow/gridlogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include <QString>

#include "common/damagedfile.h"
#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "office/dbwindow/recordform.h"
#include "office/dbwindow/storedqueries.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/db/query_bounds.h"
#include "platform/db/sql_text.h"
#include "platform/db/sql_translate.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"
#include "store/passwords.h"

namespace office {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) { return rt::UCase(a) == rt::UCase(b); }

// Goes by the enum's numeric values, so a change to their order changes which fields take numbers.
// CellRule deals with Boolean before it asks this.
bool IsNumericType(db::FieldType t) {
    const int n = static_cast<int>(t);
    return n >= 1 && n <= 7;
}

}  // namespace

// ---- cell rules ----

std::optional<bool> ReadYesNo(const std::string& text) {
    // Trimmed and upper-cased first, so " yes " matches "YES" and a cell of blanks counts as
    // empty, which is No. A word outside both lists, such as "maybe", gives no answer at all.
    const std::string u = rt::UCase(rt::Trim(text));
    if (u == "YES" || u == "Y" || u == "TRUE" || u == "T" || u == "ON" || u == "-1" || u == "1") return true;
    if (u.empty() || u == "NO" || u == "N" || u == "FALSE" || u == "F" || u == "OFF" || u == "0") return false;
    return std::nullopt;
}

// `text` is both input and result. It is rewritten only on a path that returns true, so a refused
// text can still be quoted as typed by CellRefusedText. A type with no rule here passes unchanged,
// and so does a Text field whose size is 0.
bool CellRule(db::FieldType type, int size, std::string& text) {
    if (type == db::FieldType::Boolean) {
        const std::optional<bool> yes = ReadYesNo(text);
        if (!yes) return false;
        text = *yes ? "1" : "0";
        return true;
    }
    if (IsNumericType(type)) {
        // A blank cell is settled before the number reader sees it, so clearing a numeric cell
        // stores 0 and is not refused.
        if (rt::Trim(text).empty()) {
            text = "0";
            return true;
        }
        const std::optional<std::string> number = rt::ReadShownNumber(text);
        if (!number) return false;
        text = *number;
        return true;
    }
    if (type == db::FieldType::Text && size > 0) {
        // Characters, not bytes: a cut never splits one.
        const QString q = QString::fromStdString(text);
        // With a size of 5, "Kitchen" becomes "Kitch"; a text that already fits is not touched.
        if (q.size() > size) text = q.left(size).toStdString();
    }
    return true;
}

std::string CellRefusedText(db::FieldType type, const std::string& field, const std::string& typed) {
    QString shown = QString::fromStdString(typed);
    // A typed text of 45 characters shows its first 40 and an ellipsis; one of exactly 40 is shown
    // whole. Cutting the QString, not the UTF-8 bytes, keeps accented letters intact.
    constexpr int kShown = 40;
    if (shown.size() > kShown) shown = shown.left(kShown) + QString::fromUtf8("…");
    return "\"" + shown.toStdString() + "\" " +
           (type == db::FieldType::Boolean ? "is neither Yes nor No" : "is not a number") + ", so " + field +
           " was not changed.";
}

// Needs both a field name and a cell, since it joins the first of each; with either list empty the
// sentence begins "The record was changed". The cell is the value the grid holds, not one read
// again from the database.
std::string ChangedRowNotDeletedText(const std::vector<std::string>& fields, const ui::GridRow& shown) {
    std::string name = "The record";
    if (!fields.empty() && !shown.Cells.empty()) {
        const ui::GridValue& v = shown.Cells.front();
        std::string value;
        switch (v.kind) {
            case ui::GridValue::Kind::Null: value = "(blank)"; break;
            case ui::GridValue::Kind::Text: value = v.text.empty() ? "(blank)" : v.text; break;
            // The cell's own text comes first, so the message matches what the grid displays; the
            // bare number is used only when there is no such text.
            case ui::GridValue::Kind::Number: value = v.text.empty() ? v.number.toString() : v.text; break;
            case ui::GridValue::Kind::Date: value = rt::CStr(v.date); break;
        }
        name = fields.front() + " " + value;
    }
    return name + " was changed at another station after the grid showed it.  It was not deleted.";
}

// ---- column widths ----

std::string WidthFilePath(const OfficeState& st, int16_t table) {
    return st.Station.AppPath + "\\" + std::string(suite::fn::Reports) + "\\width" + std::to_string(table) + ".wdt";
}

void LoadWidths(const OfficeState& st, int16_t table, const std::vector<std::string>& fields, ColumnWidths& w) {
    // Starts from a clean object, so flags of an earlier opening do not linger. When widths are
    // not remembered it stays at loaded = false, and SaveWidths then writes nothing.
    w = ColumnWidths{};
    if (st.GridPrefs.RememberWidths == 0) return;
    // The arrays have 61 entries, so a table of 70 fields keeps widths for its first 61 and
    // lastcol is 60. With no fields lastcol is -1, and the loops up to it do not run.
    const int count = std::min<int>(static_cast<int>(fields.size()), kWidthEntries);
    w.lastcol = static_cast<int16_t>(count - 1);
    for (int i = 0; i < count; ++i) w.colnames[static_cast<size_t>(i)] = fields[static_cast<size_t>(i)];
    // Set before the file is read, because a table whose file is missing must still have its
    // widths written by SaveWidths.
    w.loaded = true;
    // Read into a separate array, so a file that fails halfway never leaves some columns with read
    // widths and others without.
    std::array<int16_t, kWidthEntries> read{};
    files::FileTable t;
    const std::string path = WidthFilePath(st, table);
    try {
        t.Open(path, files::Mode::Input, 1);
        for (int i = 0; i < count; ++i) read[static_cast<size_t>(i)] = t.InputInt16(1);
        t.Close(1);
        w.colwidths = read;
        return;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        for (int i = 0; i < count; ++i) w.colwidths[static_cast<size_t>(i)] = kDefaultWidth;
        const int n = e.number();
        // No file yet is the ordinary first opening: the defaults stand, nothing is reported and
        // `damaged` stays false, so the next save creates the file.
        if (n == rt::err::kFileNotFound || n == rt::err::kPathNotFound) return;
        // Input past the end of an empty file is a file not yet written, not a damaged one.
        if (n == 62 && files::FileLen(path) == 0) return;
        // From here the file exists but cannot be used. The flag makes SaveWidths leave it alone
        // unless a column is resized.
        w.damaged = true;
        suite::ReportDamagedFile(path, n == 62 ? "it holds fewer widths than the table has columns" : e.description(),
                                 "The columns take the width of 2000 twips.", suite::BoxTitle(st));
    }
}

int WidthOf(const ColumnWidths& w, const std::string& field) {
    // Stays -1 when no name matches, and also for a ColumnWidths that was not loaded, whose
    // lastcol is -1. A column dragged to nothing gives 0, so the two cases can be told apart.
    int width = -1;
    for (int i = 0; i <= w.lastcol; ++i)
        if (SameNoCase(w.colnames[static_cast<size_t>(i)], field)) width = w.colwidths[static_cast<size_t>(i)];
    return width;
}

void ResizeColumn(ColumnWidths& w, const std::string& field, int twips) {
    for (int i = 0; i <= w.lastcol; ++i) {
        if (SameNoCase(w.colnames[static_cast<size_t>(i)], field)) {
            // Clamped before the cast, because the array holds 16-bit values: 40000 becomes 32767
            // where the bare cast would not keep it, and a negative width becomes 0.
            w.colwidths[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(twips, 0, 32767));
            w.changed = true;
            return;
        }
    }
}

void SaveWidths(const OfficeState& st, int16_t table, const ColumnWidths& w) {
    if (st.GridPrefs.RememberWidths == 0 || !w.loaded) return;
    // Widths of a damaged file are only defaults. Writing them back without a resize would replace
    // the user's file with numbers nobody chose.
    if (w.damaged && !w.changed) return;
    try {
        suite::ReplaceFile(WidthFilePath(st, table), files::Share::Default, [&](files::FileTable& t, int n) {
            // Writes one number for each entry, in field order and without names. LoadWidths
            // matches them to columns by position alone, so the order here must stay the order it
            // reads.
            for (int i = 0; i <= w.lastcol; ++i) t.Print(n, {files::PrintItem(int{w.colwidths[static_cast<size_t>(i)]})});
        });
    } catch (const rt::RuntimeError& e) {
        // A failed write ends here with a report, so the caller does not have to catch a file
        // error.
        suite::ReportUnsavedFile(WidthFilePath(st, table), e.number(), e.description(),
                                 "The column widths of this table were not kept.", suite::BoxTitle(st));
    }
}

// ---- display preferences ----

ui::GridLook ScreenLook(const GridPrefsRecord& g) {
    ui::GridLook look;
    look.NormalBold = true;
    look.SelectedBack = 0x400000;
    look.SelectedFore = 0xFFFFFF;
    look.CellTips = 2;
    look.EvenFore = g.EvenRowTextColour;
    look.OddFore = g.OddRowTextColour;
    // Mode 0 takes the even and odd row backgrounds from the preferences; other modes make all
    // rows white and turn alternation off. The text colours set above apply in each mode.
    if (g.ScreenColourMode == 0) {
        look.BackColor = ui::vbButtonFace;
        look.EvenBack = g.EvenRowBackColour;
        look.OddBack = g.OddRowBackColour;
        look.AlternatingRows = true;
    } else {
        // DBMain.printcolors: white everywhere, every row in "Normal".
        look.BackColor = 0xFFFFFF;
        look.EvenBack = look.OddBack = 0xFFFFFF;
        look.AlternatingRows = false;
        // Mode 1 keeps the white background behind the rows; another nonzero value puts the
        // system's button colour there, while the rows stay white.
        if (g.ScreenColourMode != 1) look.BackColor = ui::vbButtonFace;
    }
    look.Dividers = g.ShowGridlines == 1;
    look.FontSize = g.ScreenFontSize;
    look.HeadBack = g.HeadingBackColour;
    look.HeadFore = g.HeadingTextColour;
    return look;
}

// ---- queries ----

void LoadStoredQuery(OfficeState& st, GridQueryRecord& q, const std::string& name) {
    putquery(st, q, name, kLoadQuery);
}

bool IsStoppedQuery(int number) {
    return number == db::err::kQueryStopped || number == db::err::kQueryTooLong ||
           number == db::err::kQueryTooLarge || number == db::err::kQueryTooManyRows ||
           number == db::err::kStatementTooLong;
}

std::string StartupStoppedText(const std::string& reason) {
    return "The start-up query was stopped, so the whole table is shown.\r\r" + reason;
}

bool BuildSelect(GridQueryRecord& q, const std::vector<GridColumnInfo>& cols, int recordsetFields,
                 int16_t fieldcount, int16_t layoutchanged, const std::string& tableselect) {
    // The plain select is good enough only if the field count is the original one, no layout
    // change was flagged, each column stands at its own index and none is hidden. Both loops stop
    // at the first difference.
    bool changed = recordsetFields != fieldcount || layoutchanged == 1;
    for (size_t i = 0; !changed && i < cols.size(); ++i) changed = cols[i].order != static_cast<int>(i);
    for (size_t i = 0; !changed && i < cols.size(); ++i) changed = !cols[i].visible;
    if (!changed) {
        q.SelectPart = tableselect;
        return true;
    }
    // Turns the list around, from collection order to display position. A position outside the
    // list is skipped, and a slot nobody claims stays null, which the loop below passes over.
    std::vector<const GridColumnInfo*> byPosition(cols.size(), nullptr);
    for (const GridColumnInfo& c : cols)
        if (c.order >= 0 && c.order < static_cast<int>(cols.size())) byPosition[static_cast<size_t>(c.order)] = &c;
    std::string text = "SELECT";
    for (const GridColumnInfo* c : byPosition)
        if (c && c->visible) text += " " + db::SqlName(c->field) + ",";
    // Must come before pop_back, which would otherwise cut the T of SELECT where it should cut the
    // last comma. q.SelectPart is still untouched when this returns false.
    if (text == "SELECT") return false;
    text.pop_back();
    // For example, columns A, B and C at positions 1, 0 and 2 with C hidden give the fields B, A,
    // each written through SqlName, then FROM and the table.
    q.SelectPart = text + " FROM " + db::SqlName(q.TableName) + " ";
    return true;
}

// ---- the employee table's passwords ----

namespace {

// The rows of a guarded database: fields in the masked set are handled here, and the others go to
// RecordsetRows unchanged.
class PasswordRows : public RecordsetRows {
public:
    PasswordRows(db::Recordset& rs, AddsInDoubt& adds, const std::vector<int>& masked)
        : RecordsetRows(rs, adds), passwords_(masked.begin(), masked.end()) {}
    bool Masked(int field) override { return passwords_.count(field) != 0; }

protected:
    // A null or empty password comes back as a default GridValue, so a cell without a password can
    // be told from one that has it. Otherwise the mask has the same length whatever is stored.
    ui::GridValue Shown(int field, const db::Variant& value) const override {
        if (!passwords_.count(field)) return RecordsetRows::Shown(field, value);
        ui::GridValue g;
        if (value.kind() != db::VarKind::Null && !value.toText().empty()) {
            g.kind = ui::GridValue::Kind::Text;
            g.text = kMaskedPassword;
        }
        return g;
    }
    void Store(int field, const std::string& text) override {
        if (!passwords_.count(field)) return RecordsetRows::Store(field, text);
        // The mask, or nothing typed, is no new password: the stored one stays.
        if (text == kMaskedPassword || rt::Trim(text).empty()) return;
        std::string hash;
        // A failure while hashing becomes a run-time error, the kind this code's callers handle,
        // and it is raised before setValue, so the stored password is unchanged.
        try {
            hash = store::HashPassword(text);
        } catch (const std::exception&) {
            throw rt::RuntimeError(7, "Out of memory");
        }
        rs_.Fields(field).setValue(hash);
    }

private:
    std::set<int> passwords_;  // every field that shows the Password column (a select may list it twice)
};

}  // namespace

std::vector<int> CheckPasswordUse(const std::string& statement, const db::TableColumns& tables) {
    const db::ColumnUse use = db::FindColumnUse(statement, "Employee", "Password", tables);
    // Writing is tested first, so a statement that both writes and reads the column gets the
    // message about writing.
    if (use.written) throw rt::RuntimeError(db::err::kInvalidOperation, kPasswordWrittenText);
    // Shown where no position can be told, it could not be masked.
    if (use.otherwise > 0 || !use.positionsKnown) throw rt::RuntimeError(db::err::kInvalidOperation, kPasswordReadText);
    return use.shownAt;
}

bool NamesPassword(const std::string& expression) {
    return db::FindColumnUseInCriteria(expression, "Password").otherwise > 0;
}

db::TableColumns TableColumnsOf(db::Database& d) {
    db::TableColumns out;
    for (const db::TableDef& t : d.TableDefs()) {
        // The reference points into the entry just added, so it must be used up before the next
        // emplace_back, which may move the entries.
        std::vector<std::string>& columns = out.emplace_back(t.name, std::vector<std::string>()).second;
        for (const db::FieldDef& f : t.fields) columns.push_back(f.name);
    }
    return out;
}

bool HoldsEmployeeTable(db::Database& d) {
    for (const db::TableDef& t : d.TableDefs())
        if (SameNoCase(t.name, "Employee")) return true;
    return false;
}

// Returns quietly for an acceptable archive and throws otherwise. The order picks the message: a
// store's database is named as such before its tables are looked at, and the employee table is
// tested before the missing Sales table.
void CheckArchive(db::Database& d) {
    const std::string name = d.Name();
    // Mapped onto a store, the name reaches its live rows (whatever the file it stands for holds).
    if (d.isShared()) throw rt::RuntimeError(kArchiveRefused, ArchiveIsStoreText(name));
    if (HoldsEmployeeTable(d)) throw rt::RuntimeError(kArchiveRefused, kArchiveRefusedText);
    bool sales = false;
    for (const db::TableDef& t : d.TableDefs()) sales = sales || SameNoCase(t.name, "Sales");
    if (!sales) throw rt::RuntimeError(kArchiveRefused, ArchiveWithoutSalesText(name));
}

std::string ArchiveIsStoreText(const std::string& name) {
    return "Archived Data opens only an archive of sales. " + name +
           " is a database of the store itself, not an archive, so it is not opened.";
}

std::string ArchiveWithoutSalesText(const std::string& name) {
    return name + " holds no Sales table: it is not an archive of sales, so Archived Data does not open it.";
}

std::string ArchiveNotOpenedText(const std::string& name, const std::string& reason) {
    return "Archived Data could not open " + name + ": " + reason;
}

void CheckTypedStatement(db::Database& d, const std::string& statement) {
    if (HoldsEmployeeTable(d)) CheckPasswordUse(statement, TableColumnsOf(d));
}

// For a query this relies on CheckQuery having filled checked_ for the same text first.
std::unique_ptr<RecordsetRows> GridData::MakeRows(db::Recordset& rs) {
    // Cleared before the early return, so columns masked for the previous rows do not stay masked
    // in a database without employees.
    masked_.clear();
    guarded_ = HoldsEmployeeTable(Database());
    if (!guarded_) return DataControl::MakeRows(rs);
    if (rs.Type() == db::dbOpenTable) {
        // The table itself: its own Password column.
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (SameNoCase(rs.Fields(i).Name(), "Password")) masked_.push_back(i);
    } else {
        masked_ = checked_;
        // Behind the check: every column the engine reports as read from the Password column itself.
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (SameNoCase(rs.Fields(i).SourceTable(), "Employee") &&
                SameNoCase(rs.Fields(i).SourceField(), "Password") && !Masked(i))
                masked_.push_back(i);
    }
    // The rows take their own copy of the positions, so a later call that rebuilds masked_ does
    // not alter rows already made.
    return std::make_unique<PasswordRows>(rs, Adds(), masked_);
}

suite::WorkInDoubt& GridData::RecordAdds::Doubt(const std::string& table) {
    // The doubt a record form's Add to the same table keeps (it names the table as the menu opened it).
    const OfficeTable& opened = OfficeTableOf(st_.FormArgs.TableNumber);
    // The key uses the menu's spelling when the names differ only in case, so "PRODUCTS" from a
    // query and "Products" from a form reach the same doubt.
    return suite::KeptDoubt(st_, kRecordAddWork + (SameNoCase(opened.table, table) ? std::string(opened.table) : table));
}

// The first part identifies the row, the second is the wording for people. Typing 1001 into Code
// of Products gives "Products", a line break and "Code=1001", then "the record 1001 added to
// Products" if the menu's caption is "&Products".
suite::Work GridData::RecordAdds::Row(const std::string& table, const std::string& field, const std::string& typed) {
    // Named as the menu names the table the window opened (A/R Transactions), else by the table itself;
    // a password typed is named by its field alone, never kept.
    std::string named = table;
    if (const OfficeTable& opened = OfficeTableOf(st_.FormArgs.TableNumber); SameNoCase(opened.table, table))
        named = rt::Trim(rt::Replace(opened.caption, "&", ""));
    if (data_.Masked(field))
        return {table + "\n" + field + "=" + (rt::Trim(typed).empty() ? "" : "*"), "a record added to " + named};
    return {table + "\n" + field + "=" + typed, "the record " + rt::Trim(typed) + " added to " + named};
}

bool GridData::Masked(int field) const {
    return std::find(masked_.begin(), masked_.end(), field) != masked_.end();
}

// Stops at the first field of that name, even when a later one of the same name is masked; an
// unknown name gives false.
bool GridData::Masked(const std::string& field) {
    db::Recordset& rs = Recordset();
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (SameNoCase(rs.Fields(i).Name(), field)) return Masked(i);
    return false;
}

// Positions count from 0, so the first row reads "Row:   1".
std::string RowPanelText(int64_t position) { return "Row:   " + std::to_string(position + 1); }

}  // namespace office
