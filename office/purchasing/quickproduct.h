// The quick product window's procedures (the window is office/purchasing/qwikprod.h): its sixteen field
// boxes as data, the checks a box gets as it is left, the station's field choice in QwikProd.tvy, the
// layout of the shown fields, and the look-up, save and delete of a product code on the window's own
// handles of product1 and product2.
//
//   QwikProdSession s;
//   if (!openpdb(st, s)) ...;            // the message has been shown
//   ControlProduct(st, s, screen);       // the code box's text looked up, the boxes filled
//   saverecord(st, s, screen);           // the shown boxes written; the window reset
//
// An existing product is saved onto a fresh read of its record, and only the boxes whose text differs
// from what the look-up showed are written (and "Serial Number" only when its check box changed), so a
// sale that another station records while the window shows the product stays. The product and its product2 row
// are written in one transaction, or neither is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/db/dao.h"

namespace office {

inline constexpr int kQuickFieldCount = 16;
// The key of a save's doubt: this and the product's code (a save whose commit the server did not tell about).
inline const std::string kQuickSaveWork = "quick product save ";

enum class QuickKind {
    Text,         // cut to its size when left
    WholeNumber,  // a code 0 to its limit
    Amount,       // a fixed-point amount, two decimals
    Number,       // a count of at most 15 characters
};

struct QuickFieldDef {
    const char* field;   // the product1 field
    const char* label;   // Label2(i)
    const char* select;  // the Select menu entry sarray(i)
    QuickKind kind;
    int size;            // Text: characters; WholeNumber: the largest value
};

// QuickField 0 to 15.
const std::array<QuickFieldDef, kQuickFieldCount>& QuickFields();

// Status panel 1 for a field box: "25 Character Text Field" ... "Numeric Field".
std::string QuickKindText(int field);
// Status panel 2: "Current Length:  12" for a text field, "" for a numeric one.
std::string QuickLengthText(int field, const std::string& text);
// A text field holding more characters than its size (a beep as it is typed).
bool QuickTooLong(int field, const std::string& text);
// The check of a box as it is left: the text it then shows. Beeps where the value is refused; an amount
// outside -999999 to 9999999.99 is told by NumberCheck's box.
std::string QuickLeaveCheck(int field, const std::string& text);

// QwikProd.tvy, the station's choice: 1 hides a field.
struct QwikProdChoice {
    std::array<int16_t, kQuickFieldCount> HiddenFields{};
    int16_t CreateProduct2 = 0;  // Check2
    bool operator==(const QwikProdChoice&) const = default;
};

enum class ChoiceRead {
    Read,
    Missing,  // no file, or an empty one: every field shown, Check2 clear
    Damaged,  // reported once; every field shown, Check2 clear, and the file is not written unless the
              // choice changes in this run
};

ChoiceRead InQwikProd(OfficeState& st, QwikProdChoice& choice);
// Writes the seventeen lines whole; false (and nothing said) when it could not.
bool OutQwikProd(const OfficeState& st, const QwikProdChoice& choice);

// Where arrangefields puts a field's label and box, in twips.
struct QuickPlace {
    bool shown = false;
    int labelLeft = 0, labelTop = 0;
    int boxLeft = 0, boxTop = 0;
};
// Eight shown fields on the left from label1Top + 755 down, 455 apart, the rest on the right.
std::array<QuickPlace, kQuickFieldCount> ArrangeFields(const std::array<int16_t, kQuickFieldCount>& hidden,
                                                       int label1Top);

// The window as the look-up, save and delete see it.
class QwikProdScreen {
public:
    virtual ~QwikProdScreen() = default;
    virtual std::string CodeText() const = 0;                        // Text1
    virtual std::string FieldText(int field) const = 0;              // Text2(i)
    virtual void SetFieldText(int field, const std::string& text) = 0;
    virtual bool FieldShown(int field) const = 0;
    virtual bool SerialTicked() const = 0;                           // Check1
    virtual void SetSerialTicked(bool ticked) = 0;                   // moves no focus
    virtual bool Product2Ticked() const = 0;                         // Check2
    virtual bool InCodeEntry() const = 0;                            // Command1 reads "OK (Enter)"
    // Look-up steps 2 and 3: the code box disabled and white, the fields, labels and check boxes
    // enabled, "Save (F2)", the File and Edit entries enabled.
    virtual void EnterFieldEntry() = 0;
    virtual void FocusFirstField() = 0;
    virtual void FocusCode() = 0;
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    // Cancel and reset (Command2_Click): asks "Do you want to EXIT?" when the code box is empty.
    virtual void Reset() = 0;
};

// The window's hold on products.mdb and what the look-up found.
struct QwikProdSession {
    db::Database PdbDatabase;
    db::Recordset PdbProduct1;
    db::Recordset PdbProduct2;
    int16_t ExistingRecord = 0;
    std::string EnteredCode;
    std::string LastSavedCode;
    int16_t OpenFailed = 0;
    // What the look-up showed, the base that tells a changed box from an untouched one.
    std::array<std::string, kQuickFieldCount> Shown{};
    bool ShownSerial = false;
    // The product's record as the look-up read it, every field: a delete goes only onto it unchanged.
    std::vector<db::Variant> ReadRow;
};

// Opens products.mdb and its two tables on "Product Code". On failure: the description, "Error: ", the
// number and "Error Occurred in Sub OpenPDB." in a box, FormArgs.ModeWord 1, false.
bool openpdb(OfficeState& st, QwikProdSession& s);
// Lets go of the handles (a pending record is discarded).
void closepdb(QwikProdSession& s);
void ControlProduct(OfficeState& st, QwikProdSession& s, QwikProdScreen& screen);
// True when the record was saved (the window has been reset).
bool saverecord(OfficeState& st, QwikProdSession& s, QwikProdScreen& screen);
// Deletes the product looked up from product1 (product2 keeps its record), in one transaction and only as
// the look-up read it: a product another station changed since stays, and a box says so ("Product 6001
// was changed at another station after it was looked up.  It was not deleted."). False when it was not
// deleted.
bool Killit(OfficeState& st, QwikProdSession& s);
// The box of a product Killit left because another station changed it.
std::string ProductChangedNotDeletedText(const std::string& code);

}  // namespace office
