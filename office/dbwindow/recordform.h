// The record form's procedures (the window is office/dbwindow/schemaform.h): the grid's table as a
// column of boxes, one a field, in three modes. Add writes a new record of the grid's table; Update
// writes onto the record as it stands in the store at that moment only the fields whose boxes changed
// since the record was shown, in one edit, all or nothing (a sale another station records meanwhile
// keeps its stock); Find turns the boxes into the grid's WHERE part, each value written as a literal
// (quotes doubled), so that no typed value changes what the query does. On the employee table the
// Password box is masked, shows nothing of what is stored, stores only the salted hash of a value typed
// into it, and cannot be searched.
//
//   office::RecordForm form(st, grid, screen, st.FormArgs.ModeWord);
//   form.Clear();  ...  form.Add();
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/workdoubt.h"
#include "office/dbwindow/queryscreen.h"
#include "office/core/state.h"
#include "platform/db/dao.h"

namespace office {

inline constexpr int16_t kAddMode = 0;
inline constexpr int16_t kUpdateMode = 1;
inline constexpr int16_t kFindMode = 2;
inline constexpr int16_t kUnsupportedField = 99;
inline constexpr int kCopySlots = 50;
// The characters a box holds: a longer value shows its beginning, and Update refuses a change to it.
inline constexpr int kBoxHeldCharacters = 32767;

// One find entry into the comparison that follows "[field] ": the operator (">=", "<>", "<=", "=", ">",
// "<"; "=" when none leads) and the value as a literal of the field's type. A type the find cannot
// compare (binary), or a value its type cannot hold, sets FieldType to 99 and Criterion to "".
void FindCriteria(int16_t& FieldType, std::string& Criterion);

// A box as it is left in add and update modes: trimmed; a Yes/No "Yes" or "No" from every way one is shown
// or typed; a number in any form a window shows one as its plain text (rt::ReadShownNumber); a text cut
// to the field's size. A text that is no Yes/No or no number is left as typed: storing it is refused with
// a box, never stored as 0 or No.
std::string LeaveText(db::FieldType type, int size, const std::string& text);
// "Yes" or "No" for every way one is shown or typed (office::ReadYesNo: Yes, Y, True, On, -1, 1 and their
// opposites, a blank box No); any other text as it is.
std::string YesNoText(const std::string& text);
// The reason a box's text is not stored in its field: "<typed>" is not a number for <field>. (or: is
// neither Yes nor No for <field>.)
std::string NotStorableText(db::FieldType type, const std::string& field, const std::string& typed);

// The layout's arithmetic, in twips: rows 1.33 template heights apart; the scroll bar's maximum.
double RowPitchOf(int templateHeight);
int ScrollMaxOf(int fieldCount, int innerHeight, double rowPitch);
// Rounding as the window rounds: halves to even.
int RoundEven(double value);

inline const std::string kRecordAddWork = "record form add ";
// The record forms' Adds kept in doubt, as the office's start-up asks about them (suite::SettleKept).
suite::DoubtKind RecordAddInDoubt();

struct FormField {
    std::string name;  // the label: the field the grid column shows
    db::FieldType type = db::FieldType::Text;
    int size = 0;
    bool password = false;  // shows a password (QueryScreen::MaskedField): the Password column or a column of it
};

// The boxes as the procedures see them (1 to FieldCount).
class RecordFormScreen {
public:
    virtual ~RecordFormScreen() = default;
    virtual std::string BoxText(int i) const = 0;
    virtual void SetBoxText(int i, const std::string& text) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void FocusBox(int i) = 0;
};

class RecordForm {
public:
    // The fields from the grid's columns; in update mode the form's record is the grid's current row.
    RecordForm(OfficeState& st, QueryScreen& grid, RecordFormScreen& screen, int16_t mode);

    int16_t Mode = 0;
    int16_t FieldCount = 0;
    const std::vector<FormField>& Fields() const { return fields_; }
    std::array<std::string, kCopySlots + 1> CopiedTexts;

    void Clear();
    void CopyAll();
    void PasteAll();
    // Box i left (add and update modes).
    void LeaveBox(int i);
    void showyesno();
    // The current record into the boxes; false (boxes unchanged) without a current record.
    bool getrecord();
    // True when the record was added (the boxes are cleared), or updated. An Add whose save the server did
    // not tell about (3720) is kept in doubt under the grid's table (RecordAddInDoubt): the next Add on the
    // table asks the server first; one it saved is told, and the same record is not added again.
    bool Add();
    bool UpdateRecord();
    // First, Last, Prev, Next (0 to 3); beeps when it ends before the first or after the last record.
    void Navigate(int k);
    // Find (" AND ") and Find Also (" OR ").
    void Find(const std::string& joiner);

private:
    bool storeBox(db::Recordset& rs, int i, const std::string& text, bool forUpdate);
    // The form's record in a table-type recordset of the grid's table, sought by its key.
    db::Recordset tableRecord();
    OfficeState& st_;
    QueryScreen& grid_;
    RecordFormScreen& screen_;
    std::vector<FormField> fields_;
    db::Recordset rs_;                // the form's own position over the grid's rows
    std::vector<std::string> shown_;  // the boxes as getrecord filled them: what Update compares with
    std::vector<char> cut_;            // a box showing only the beginning of a longer value
};

}  // namespace office
