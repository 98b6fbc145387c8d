// The grid window's procedures that need no window: the typed-cell rules, the remembered column widths
// and their files, the display preferences as the grid's look, the start-up query, the select list of
// the visible columns, and the rows of the employee table with its passwords masked and hashed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datacontrol.h"
#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/db/sql_translate.h"
#include "platform/ui/gridsource.h"

namespace office {

// ---- cell rules ----

// Before a typed value is stored in a field of `type` and `size`: a Yes/No field reads every way a Yes or
// a No is shown or typed ("Yes", "Y", "True", "On", "-1", "1"; "No", "N", "False", "Off", "0", and a blank
// cell) as 1 or 0; a numeric field reads a number in every form a window shows one (rt::ReadShownNumber:
// currency signs, thousands, parentheses, percent) as its plain text, and a blank cell as 0; a text field
// keeps the first `size` characters. False when the text is no Yes/No or no number: it is then left as
// typed, and nothing is to be stored (never 0 in its place).
bool CellRule(db::FieldType type, int size, std::string& text);
// Whether a text reads as Yes or No (nothing when neither), as CellRule reads it.
std::optional<bool> ReadYesNo(const std::string& text);
// The box for a typed text CellRule refused: "<typed>" is not a number (or: is neither Yes nor No), so
// <field> was not changed. A long text is shown by its beginning.
std::string CellRefusedText(db::FieldType type, const std::string& field, const std::string& typed);
// The box for a marked row that another station changed after the grid read it, named by its first field
// as the grid read it: <field> <value> was changed at another station after the grid showed it.  It was
// not deleted.
std::string ChangedRowNotDeletedText(const std::vector<std::string>& fields, const ui::GridRow& shown);

// ---- column widths ----

inline constexpr int kWidthEntries = 61;
inline constexpr int16_t kDefaultWidth = 2000;

// DBMain.colwidths, colnames and lastcol, with what this opening did to them.
struct ColumnWidths {
    std::array<int16_t, kWidthEntries> colwidths{};
    std::array<std::string, kWidthEntries> colnames;
    int16_t lastcol = -1;
    bool loaded = false;   // loaded or defaulted in this opening: the only case that writes the file
    bool damaged = false;  // the file was there but unusable (reported): kept unless widths change
    bool changed = false;  // a column was resized in this opening
};

// <program folder>\reports\width<n>.wdt
std::string WidthFilePath(const OfficeState& st, int16_t table);

// DBMain.getwidths without the grid: the field names of the table as opened, then its width file. A
// missing file (or folder) gives 2000 for every column; a file that is there but short or holds a number
// outside 16 bits is reported once, its widths are the defaults, and it is kept as it is.
void LoadWidths(const OfficeState& st, int16_t table, const std::vector<std::string>& fields, ColumnWidths& w);
// The remembered width of a field (the last entry of that name), or -1 when the table as opened had no
// such field.
int WidthOf(const ColumnWidths& w, const std::string& field);
// TDBGrid1_ColResize: the first entry of the field's name takes the new width.
void ResizeColumn(ColumnWidths& w, const std::string& field, int twips);
// DBMain.putwidths: only when widths are remembered and this opening loaded them, and a damaged file
// only when a width changed. The file is rewritten whole; a failure is silent.
void SaveWidths(const OfficeState& st, int16_t table, const ColumnWidths& w);

// ---- display preferences ----

// DBMain.Screensettings: the look of the grid under the screen members of `g`.
ui::GridLook ScreenLook(const GridPrefsRecord& g);

// ---- queries ----

// DBMain.putquery in its load mode: the stored parts of query `name` into `q`; FormArgs.ModeWord 1 when
// there is no such query. Errors are reported here ("  (PutQuery)" for a lock, "In Sub PutQuery.  ERROR: "
// for the rest) and leave `q` as it was.
void LoadStoredQuery(OfficeState& st, GridQueryRecord& q, const std::string& name);

// Whether an error is a typed statement stopped by its bounds or by Esc (3059, 3712, 3713, 3714), or
// refused by its length (3715).
bool IsStoppedQuery(int number);
// The word of a start-up query so stopped, above the whole table the window opens with instead:
// "The start-up query was stopped, so the whole table is shown." and the reason.
std::string StartupStoppedText(const std::string& reason);

// One grid column for DBMain.buildselect, in the grid's collection order.
struct GridColumnInfo {
    std::string field;
    int order = 0;  // display position
    bool visible = true;
};
// DBMain.buildselect: SelectPart from the visible columns in display order, or the table's plain select
// when nothing was moved or hidden. False when no column is visible (the caller says so and resets).
bool BuildSelect(GridQueryRecord& q, const std::vector<GridColumnInfo>& cols, int recordsetFields,
                 int16_t fieldcount, int16_t layoutchanged, const std::string& tableselect);

// ---- the employee table's passwords ----

// The text a password cell shows: nothing when empty, else "********" (never the stored hash).
inline constexpr const char* kMaskedPassword = "********";

// On the employee table, a typed statement that writes the Password column (an UPDATE's SET, an
// INSERT) or uses it anywhere but as itself in the outermost select of one part (where the grid shows it
// masked) is refused with 3219 and a message saying so, decided on the parsed statement: a * or t.* over
// the table counts as a use of the column wherever else it stands (a part of a UNION, a subquery), and
// so does a sort or grouping by its position. Gives the positions (from 0) of the result's columns that
// show it, counting what a * brings from `tables` (the database's tables and their columns). Text that
// does not parse throws the engine's error.
std::vector<int> CheckPasswordUse(const std::string& statement, const db::TableColumns& tables = {});
inline constexpr const char* kPasswordWrittenText = "A password is stored only as typed into its box, never by a query.";
inline constexpr const char* kPasswordReadText =
    "A query may show the Password column only as itself, where it is masked; it may not use it otherwise.";
// A criteria or sort text (a search, a filter, a quick sort) that names the Password column: a search
// would tell the hash a character at a time, and a sort orders the rows by it.
bool NamesPassword(const std::string& expression);
inline constexpr const char* kPasswordSearchText =
    "The Password column cannot be searched: a password is kept only as a hash.";
inline constexpr const char* kPasswordSortText = "The Password column cannot be sorted: a password is kept only as a hash.";

// The tables of a database with their columns in order.
db::TableColumns TableColumnsOf(db::Database& d);

// Whether a database holds the employee table: the passwords' guard and mask hold on it whatever file
// was opened and by whatever name (the store's own file, a copy of it, an archive).
bool HoldsEmployeeTable(db::Database& d);
// Archived Data shows the Sales table of an archive: a file of its own, as the year close writes one. It
// refuses, by what the engine opened and never by the name chosen, a database the engine maps onto a store
// (a name of the store's databases, such as Sales.mdb, in a folder that holds one: the live rows), a file
// that holds the employee table (the store's own file, or a copy of it, under any name) and a file without
// a Sales table. Throws kArchiveRefused with the text that says which, naming `d`'s file.
inline constexpr int kArchiveRefused = 30021;
void CheckArchive(db::Database& d);
inline constexpr const char* kArchiveRefusedText =
    "Archived Data opens only an archive of sales. This file holds the store's employees (it is the store "
    "itself or a copy of it), so it is not opened.";
// "Archived Data opens only an archive of sales. <name> is a database of the store itself, not an archive,
// so it is not opened."
std::string ArchiveIsStoreText(const std::string& name);
// "<name> holds no Sales table: it is not an archive of sales, so Archived Data does not open it."
std::string ArchiveWithoutSalesText(const std::string& name);
// A chosen archive that could not be opened: "Archived Data could not open <name>: <reason>".
std::string ArchiveNotOpenedText(const std::string& name, const std::string& reason);
// On a database that holds the employee table, CheckPasswordUse of a typed statement (else nothing).
void CheckTypedStatement(db::Database& d, const std::string& statement);

// The grid's data control: on a database that holds the employee table every column that shows the
// Password column (decided on the statement's parse: where the values come from, not the column's name;
// and besides, any column the engine reports as read from the Password column) shows masked, a value
// typed into it is stored as the hash of its trimmed, upper-cased text, and query text is checked as
// above.
class GridData : public DataControl {
public:
    // A row added on the grid whose save the server did not tell about (3720) is kept in doubt in the
    // station's file under its table, as a record form's Add to that table is (RecordAddInDoubt): the
    // next add to the table, on the grid or on a record form, and the office's next start ask the server
    // about it first. It is named as a record form's is: "the record 1001 added to Products".
    explicit GridData(OfficeState& st) : adds_(st, *this) {}
    // Set for Archived Data: a database it opens is first checked by CheckArchive.
    bool archive = false;
    // Whether the rows in use are guarded: their database holds the employee table.
    bool maskPasswords() const { return guarded_; }
    // Whether field i of the rows shows a password, and the same for the first field of a name (as a
    // recordset finds a field by name).
    bool Masked(int field) const;
    bool Masked(const std::string& field);

protected:
    std::unique_ptr<RecordsetRows> MakeRows(db::Recordset& rs) override;
    AddsInDoubt& Adds() override { return adds_; }
    void CheckDatabase(db::Database& d) override {
        if (archive) CheckArchive(d);
    }
    void CheckQuery(db::Database& d, const std::string& source) override {
        checked_.clear();
        if (HoldsEmployeeTable(d)) checked_ = CheckPasswordUse(source, TableColumnsOf(d));
    }

private:
    class RecordAdds final : public AddsInDoubt {
    public:
        RecordAdds(OfficeState& st, GridData& data) : st_(st), data_(data) {}
        suite::WorkInDoubt& Doubt(const std::string& table) override;
        suite::Work Row(const std::string& table, const std::string& field, const std::string& typed) override;

    private:
        OfficeState& st_;
        GridData& data_;
    };
    RecordAdds adds_;
    bool guarded_ = false;
    std::vector<int> checked_;  // the masked fields of the query text checked last
    std::vector<int> masked_;   // the masked fields of the rows in use
};

// "Row:   " and the position plus one.
std::string RowPanelText(int64_t position);

}  // namespace office
