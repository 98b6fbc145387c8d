/*
 * Looks up, adds, edits and deletes one product at a time for the quick product window, and keeps
 * the choice of fields it shows. openpdb opens the tables in the session before ControlProduct,
 * saverecord or Killit may use them, and closepdb lets them go. ControlProduct leaves the code,
 * the raw row and the texts as shown in the session. saverecord compares with those texts to write
 * only what changed, and Killit compares with the raw row to spare a record changed elsewhere.
 * Field numbers throughout are indexes into QuickFields.
 */
#include "office/purchasing/quickproduct.h"

#include "common/damagedfile.h"
#include "common/dbretry.h"
#include "common/transaction.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/moneytext.h"
#include "common/posboth.h"
#include "common/settingsfiles.h"
#include "office/core/helpers.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace office {
namespace {

using K = QuickKind;

constexpr int kRowStep = 455;
constexpr int kBoxAboveLabel = 45;
constexpr int kLeftLabel = 40, kLeftBox = 1710;
constexpr int kRightLabel = 4482, kRightBox = 6150;
// Two columns of eight hold the sixteen fields exactly. Fields past the eighth shown go to the
// right column, however many there are.
constexpr int kRowsPerColumn = 8;

// Standard Price and Current Cost by their index in QuickFields. They are shown with two decimals,
// unlike the quantities, which are Amount fields too.
bool IsMoneyField(int field) { return field == 4 || field == 12; }

std::string ChoicePath(const OfficeState& st) { return suite::StationFilePath(st, suite::fn::QwikProd); }

// Words a read error for the damaged-file message. The 17 values are the sixteen hidden flags and
// the product2 choice after them.
std::string ChoiceProblem(const rt::RuntimeError& e) {
    switch (e.number()) {
        case rt::err::kInputPastEnd: return "it ends before its 17 values";
        case rt::err::kTypeMismatch:
        case rt::err::kOverflow: return "a value is not a whole number";
        default: return rt::WithNumber(e);
    }
}

// A record left pending by a save that failed part-way is dropped before the handle is used again.
void DiscardPending(db::Recordset& rs) {
    // The open test comes first, so a handle that was never opened can be passed, as when openpdb
    // stopped half-way.
    try {
        if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
    } catch (const rt::RuntimeError&) {
    }
}

void DiscardPending(QwikProdSession& s) {
    DiscardPending(s.PdbProduct1);
    DiscardPending(s.PdbProduct2);
}

// The text a box shows for a stored value.
std::string ShownText(int field, const db::Variant& value) {
    // A null shows as empty text in a text field and as zero in a number field, "0.00" for a
    // price. `field` must be 0 to 15, since the index is not checked.
    switch (QuickFields()[static_cast<size_t>(field)].kind) {
        case K::Text: return suite::NullToText(value);
        case K::Amount:
            if (IsMoneyField(field)) return rt::Format(suite::NullToZero(value).toMoney(), "######0.00");
            return suite::NullToZero(value).toText();
        case K::WholeNumber:
        case K::Number: return suite::NullToZero(value).toText();
    }
    return suite::NullToText(value);
}

struct NewDefault {
    int field;
    const char* text;
};
// Every field that is not Text has an entry here. A number field added to QuickFields needs one as
// well, or a new product would start without a number in its box.
constexpr NewDefault kNewDefaults[] = {{2, "0"}, {3, "0"}, {4, "0.00"}, {5, "1"}, {7, "0"}, {12, "0.00"}, {15, "0"}};

}  // namespace

// The order is fixed: IsMoneyField, kNewDefaults, the test for field 3 in QuickLeaveCheck and the
// flags stored by OutQwikProd all go by index. `size` changes its meaning with the kind: the most
// characters for Text, the highest value for WholeNumber, the longest text for Number, and nothing
// for Amount.
const std::array<QuickFieldDef, kQuickFieldCount>& QuickFields() {
    static const std::array<QuickFieldDef, kQuickFieldCount> fields = {{
        {"Description One", "Description One:", "Description &One", K::Text, 25},
        {"Description Two", "Description Two:", "Description &Two", K::Text, 25},
        {"Tax Code", "Tax Code:", "&Tax Code", K::WholeNumber, 8},
        {"Inventory Qty", "Inventory Qty:", "&Inventory Qty", K::Amount, 0},
        {"Standard Price", "Standard Price:", "&Standard Price", K::Amount, 0},
        {"Standard Sales Qty", "Sales Qty:", "Sta&ndard Sales Qty", K::Amount, 0},
        {"Sales Unit", "Sales Unit:", "Sales &Unit", K::Text, 2},
        {"Type Code", "Type Code:", "T&ype Code", K::WholeNumber, 5},
        {"Department", "Department:", "Depa&rtment", K::Text, 16},
        {"Vendor Code", "Vendor Code:", "&Vendor Code", K::Text, 16},
        {"SKU", "SKU:", "S&KU", K::Text, 16},
        {"Open Indexed", "Open Indexed:", "Open &Indexed", K::Text, 16},
        {"Current Cost", "Current Cost:", "&Current Cost", K::Amount, 0},
        {"Location", "Location:", "&Location", K::Text, 25},
        {"Open Text 1", "Open Text 1:", "Open Text &1", K::Text, 25},
        {"Bar Code Labels", "Bar Code Labels:", "Bar Code Labels", K::Number, 15},
    }};
    return fields;
}

std::string QuickKindText(int field) {
    const QuickFieldDef& f = QuickFields()[static_cast<size_t>(field)];
    if (f.kind != K::Text) return "Numeric Field";
    return std::to_string(f.size) + " Character Text Field";
}

std::string QuickLengthText(int field, const std::string& text) {
    if (QuickFields()[static_cast<size_t>(field)].kind != K::Text) return "";
    return "Current Length: " + rt::Str(rt::Len(text));
}

// Only text fields can be too long here. The length of a Number field is judged in QuickLeaveCheck
// instead.
bool QuickTooLong(int field, const std::string& text) {
    const QuickFieldDef& f = QuickFields()[static_cast<size_t>(field)];
    return f.kind == K::Text && rt::Len(text) > f.size;
}

// Returns the text the box should hold once the user leaves it: cut, rounded, reset to zero or
// unchanged. A text that is no number comes back as typed after the message, so the caller cannot
// take the result for a valid number.
std::string QuickLeaveCheck(int field, const std::string& text) {
    const QuickFieldDef& f = QuickFields()[static_cast<size_t>(field)];
    if (f.kind != K::Text && !rt::Trim(text).empty()) {
        // A number in any form a window shows one is read as that number; a text that is none is said and
        // left as typed (a save then refuses it with its error), never taken as 0.
        const std::optional<std::string> number = rt::ReadShownNumber(text);
        if (!number) {
            ui::MsgBox("\"" + text + "\" is not a number.", ui::vbOKOnly + ui::vbExclamation, "Illegal Numeric Expression");
            return text;
        }
        // A number typed in another form is checked again in its plain form. This ends only
        // because ReadShownNumber gives its own result back unchanged, which any change to that
        // function must keep.
        if (*number != rt::Trim(text)) return QuickLeaveCheck(field, *number);
    }
    switch (f.kind) {
        case K::Text:
            return rt::Len(text) > f.size ? rt::Left(text, f.size) : text;
        // For Tax Code, whose limit is 8: 8 stays, 9 and 10 beep and become 0, and 11 or a
        // negative number becomes 0 without a beep.
        case K::WholeNumber: {
            std::string cleaned = text;
            suite::CleanMoneyText(cleaned);
            Money value = suite::MoneyOfText(cleaned);
            // Far out of range is taken as a slip, quietly; just out of range is refused with a beep.
            if (value > Money::fromWhole(10) || value.isNegative()) value = Money();
            int64_t whole = value.wholePart();
            if (whole > f.size || whole < 0) {
                ui::Beep();
                whole = 0;
            }
            return rt::CStrWhole(whole);
        }
        case K::Amount: {
            std::string cleaned = text;
            suite::CleanMoneyText(cleaned);
            // Rounding goes through text and back, so every Amount keeps at most two decimals, the
            // quantities included: 1.239 becomes 1.24.
            const std::string rounded = rt::Format(suite::MoneyOfText(cleaned), "#########.00");
            Money amount = NumberCheck(suite::MoneyOfText(rounded));
            // Field 3 is Inventory Qty, the one amount that may be negative. Any other negative
            // amount beeps and becomes zero.
            if (amount.isNegative() && field != 3) {
                ui::Beep();
                amount = Money();
            }
            // A typed 5 comes back as "5.00" in a price and as "5" in a quantity.
            return IsMoneyField(field) ? rt::Format(amount, "########0.00") : rt::CStr(amount);
        }
        case K::Number:
            // The limit here is on the length of the text, not on the value, and a text that
            // breaks it is replaced by "0" rather than cut.
            if (rt::Len(text) > f.size) return "0";
            return rt::IsNumeric(text) ? text : "0";
    }
    return text;
}

// Reads the stored choice into a local copy and hands it over only when all of it was read. In
// every other case `choice` gets its defaults, so a file that breaks off half-way never leaves a
// mixture.
ChoiceRead InQwikProd(OfficeState& st, QwikProdChoice& choice) {
    const std::string path = ChoicePath(st);
    files::FileTable t;
    const int n = 1;
    QwikProdChoice read;
    try {
        t.Open(path, files::Mode::Input, n);
        // An empty file is treated like a missing one: defaults and no message.
        if (t.Lof(n) == 0) {
            t.Close(n);
            choice = QwikProdChoice{};
            return ChoiceRead::Missing;
        }
        // The order must match what OutQwikProd writes, as the values carry no names.
        for (int16_t& hidden : read.HiddenFields) hidden = t.InputInt16(n);
        read.CreateProduct2 = t.InputInt16(n);
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        // The error may have come with the file still open, so it is closed before any message is
        // shown.
        t.CloseAll();
        choice = QwikProdChoice{};
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) return ChoiceRead::Missing;
        suite::ReportUnusableFile(path, e.number(), ChoiceProblem(e),
                                  "The quick product window shows every field.  The file is written again only "
                                  "when you change the fields shown or the product2 choice.",
                                  suite::BoxTitle(st));
        return ChoiceRead::Damaged;
    }
    choice = read;
    return ChoiceRead::Read;
}

// Stores the sixteen flags and then the product2 choice, in the order InQwikProd reads them. False
// means the user has already been told that nothing was kept.
bool OutQwikProd(const OfficeState& st, const QwikProdChoice& choice) {
    // Into the station folder, which holds the station file the office found its data by: it stands while
    // the office runs (one taken away meanwhile is told as the file not saved, 76).
    try {
        suite::ReplaceFile(ChoicePath(st), files::Share::Exclusive, [&](files::FileTable& t, int n) {
            for (int16_t hidden : choice.HiddenFields) t.Print(n, {files::PrintItem(hidden)});
            t.Print(n, {files::PrintItem(choice.CreateProduct2)});
        });
        return true;
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnsavedFile(ChoicePath(st), e.number(), e.description(),
                                 "The fields shown and the product2 choice were not kept.", suite::BoxTitle(st));
        return false;
    }
}

// Gives each shown field its place, filling the left column first and then the right. With
// label1Top 0 the first label is at 755 and its box at 710, the second label at 1210, and the
// ninth shown field starts again at 755 on the right.
std::array<QuickPlace, kQuickFieldCount> ArrangeFields(const std::array<int16_t, kQuickFieldCount>& hidden,
                                                       int label1Top) {
    std::array<QuickPlace, kQuickFieldCount> places{};
    int a = label1Top + 300;
    int b = a;
    int shown = 0;
    for (int i = 0; i < kQuickFieldCount; ++i) {
        QuickPlace& p = places[static_cast<size_t>(i)];
        // A hidden field is not counted, so the fields after it move up and leave no gap.
        if (hidden[static_cast<size_t>(i)] != 0) continue;
        ++shown;
        const bool left = shown <= kRowsPerColumn;
        int& row = left ? a : b;
        row += kRowStep;
        p.shown = true;
        p.labelTop = row;
        p.boxTop = row - kBoxAboveLabel;
        p.labelLeft = left ? kLeftLabel : kRightLabel;
        p.boxLeft = left ? kLeftBox : kRightBox;
    }
    return places;
}

// On an error the box is shown, ModeWord is set to 1 and false returned. Handles opened before the
// error stay in the session until closepdb closes them.
bool openpdb(OfficeState& st, QwikProdSession& s) {
    try {
        s.PdbDatabase = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::Products));
        s.PdbProduct1 = s.PdbDatabase.OpenRecordset("product1", db::dbOpenTable);
        s.PdbProduct2 = s.PdbDatabase.OpenRecordset("product2", db::dbOpenTable);
        // The look-ups elsewhere seek by product code, and a seek on a table recordset needs its
        // index chosen first.
        s.PdbProduct1.setIndex("Product Code");
        s.PdbProduct2.setIndex("Product Code");
        return true;
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + "\rError: " + std::to_string(e.number()) + "Error Occurred in Sub OpenPDB.",
                   ui::vbOKOnly, suite::BoxTitle(st));
        st.FormArgs.ModeWord = 1;
        return false;
    }
}

// Pending edits go first, then the tables, then the database they belong to. Each close has its
// own try, so one that fails does not stop the rest, and the open tests allow a session that was
// only partly opened.
void closepdb(QwikProdSession& s) {
    DiscardPending(s);
    for (db::Recordset* rs : {&s.PdbProduct1, &s.PdbProduct2}) {
        try {
            if (rs->isOpen()) rs->Close();
        } catch (const rt::RuntimeError&) {
        }
    }
    try {
        if (s.PdbDatabase.isOpen()) s.PdbDatabase.Close();
    } catch (const rt::RuntimeError&) {
    }
}

// Takes the typed code, looks it up and turns the window to field entry, for editing if the
// product exists and for adding if not. An empty code only beeps and leaves the session's earlier
// look-up data in place.
void ControlProduct(OfficeState& st, QwikProdSession& s, QwikProdScreen& screen) {
    s.EnteredCode = rt::Trim(screen.CodeText());
    if (s.EnteredCode.empty()) {
        ui::Beep();
        return;
    }
    DiscardPending(s);
    screen.EnterFieldEntry();
    // The defaults go in before the look-up. A product that is found overwrites all sixteen boxes,
    // while a new one keeps them.
    for (const NewDefault& d : kNewDefaults) screen.SetFieldText(d.field, d.text);

    suite::DbStepRule rule(st, OfficeRetryLimits(st), "  (ControlProduct)", "In Sub ControlProduct.  ERROR: ");
    bool found = false;
    std::array<std::string, kQuickFieldCount> stored{};
    bool serial = false;
    // The step may be run again after a lock, so it sets `found` and clears ReadRow each time and
    // writes only to locals and the session. The window is filled after it has succeeded.
    const bool ran = rule.Step([&] {
        s.PdbProduct1.SeekRow("=", {db::Variant(s.EnteredCode)});
        found = !s.PdbProduct1.NoMatch();
        s.ReadRow.clear();
        if (!found) return;
        // Every column is kept as a raw value, not just the sixteen shown, so that Killit notices
        // a change in any of them.
        for (int i = 0; i < s.PdbProduct1.FieldCount(); ++i) s.ReadRow.push_back(s.PdbProduct1.Fields(i).Value());
        for (int i = 0; i < kQuickFieldCount; ++i)
            stored[static_cast<size_t>(i)] = ShownText(i, s.PdbProduct1(QuickFields()[static_cast<size_t>(i)].field));
        serial = suite::NullToZero(s.PdbProduct1("Serial Number")).toLong() != 0;
    });
    if (!ran) {
        screen.Reset();
        return;
    }
    if (found) {
        s.ExistingRecord = 1;
        for (int i = 0; i < kQuickFieldCount; ++i) screen.SetFieldText(i, stored[static_cast<size_t>(i)]);
        screen.SetSerialTicked(serial);
        screen.SetStatusPanel(3, "Editing Existing Record");
    } else {
        s.ExistingRecord = 0;
        screen.SetSerialTicked(false);
        screen.SetStatusPanel(3, "Adding New Record");
    }
    // The texts are read back from the boxes instead of copied from `stored`. If a box alters what
    // it is given, saverecord will not mistake that for an edit by the user.
    for (int i = 0; i < kQuickFieldCount; ++i) s.Shown[static_cast<size_t>(i)] = screen.FieldText(i);
    s.ShownSerial = screen.SerialTicked();
    screen.FocusFirstField();
}

// Saves the product in the boxes. True means it is stored and the window reset; false means
// nothing more was saved by this call, and an error has been told.
bool saverecord(OfficeState& st, QwikProdSession& s, QwikProdScreen& screen) {
    // While the code is still being entered, a save means the look-up. The result is false because
    // no record has been written.
    if (screen.InCodeEntry()) {
        if (rt::Trim(screen.CodeText()).empty()) {
            ui::Beep();
            screen.FocusCode();
        } else {
            ControlProduct(st, s, screen);
        }
        return false;
    }
    // The boxes are read once, before the transaction, so that a repeated attempt writes the same
    // values that `work` describes.
    std::array<std::string, kQuickFieldCount> texts{};
    std::array<bool, kQuickFieldCount> shown{};
    for (int i = 0; i < kQuickFieldCount; ++i) {
        texts[static_cast<size_t>(i)] = screen.FieldText(i);
        shown[static_cast<size_t>(i)] = screen.FieldShown(i);
    }
    const bool serial = screen.SerialTicked();
    // True is stored as -1, the value a Yes/No column uses for it.
    const db::Variant serialValue = db::Variant(static_cast<int16_t>(serial ? -1 : 0));

    // The product and, ticked, its product2 row are written together in one transaction, or neither is.
    const std::string tag = "  (SaveRecord)";
    const std::string leadIn = "In Sub saverecord.  ERROR: ";
    // An error at the begin or the commit reads as a step's would (the lead-in, the information icon, a beep).
    suite::TransactionForm form = suite::TransactionForm::Tagged(suite::BoxTitle(st), tag, suite::OtherErrorBox::LeadIn,
                                                                 ui::vbOKOnly + ui::vbInformation);
    form.leadIn = leadIn;
    form.otherBeep = true;
    const bool adding = s.ExistingRecord == 0;
    const bool product2 = screen.Product2Ticked();
    // A save the server did not tell about (3720) is kept in doubt under its product: the next save of it
    // asks the server first, and a new product it saved is never added a second time.
    suite::Work work{std::string(adding ? "add" : "edit") + (product2 ? " with product2" : ""),
                     adding ? "the product " + s.EnteredCode + " added in Quick Product"
                            : "the changes to product " + s.EnteredCode + " in Quick Product"};
    // The values become part of the work's description, which is later compared to tell this save
    // from an earlier one of the same product. Hidden fields are left out, as they are not
    // written.
    for (int i = 0; i < kQuickFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (shown[k]) work.what += "\n" + std::string(QuickFields()[k].field) + "=" + texts[k];
    }
    work.what += std::string("\nSerial Number=") + (serial ? "1" : "0");
    // The doubt is kept under the product code, so an unsettled save of one product does not hold
    // up another.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kQuickSaveWork + s.EnteredCode);
    suite::PostingNotes notes;
    db::Recordset& p1 = s.PdbProduct1;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work, [] { return true; },
        [&] {
            suite::DbStepRule rule(st, OfficeRetryLimits(st), tag, leadIn, &notes);
            const bool written = rule.Step([&] {
                // An earlier run of this step may have left an edit open, and AddNew or Edit has
                // to start without one.
                DiscardPending(s);
                if (adding) {
                    p1.AddNew();
                    p1.Fields("Product Code").setValue(s.EnteredCode);
                    // Hidden fields are not written to a new row, not even the defaults
                    // ControlProduct put in their boxes. The table's own defaults apply to them.
                    for (int i = 0; i < kQuickFieldCount; ++i) {
                        if (shown[static_cast<size_t>(i)])
                            p1.Fields(QuickFields()[static_cast<size_t>(i)].field).setValue(texts[static_cast<size_t>(i)]);
                    }
                    p1.Fields("Serial Number").setValue(serialValue);
                } else {
                    // Onto the record as it stands now: only what the user changed goes over it.
                    p1.SeekRow("=", {db::Variant(s.EnteredCode)});
                    // The product was found at the look-up but is gone now. Failing here takes the
                    // error path instead of silently adding it again.
                    if (p1.NoMatch()) db::Fail(db::err::kNoCurrentRecord);
                    p1.Edit();
                    for (int i = 0; i < kQuickFieldCount; ++i) {
                        const size_t k = static_cast<size_t>(i);
                        // If another station raised the price from 5.00 to 6.00 while the user
                        // changed only the description, the price box still equals its shown text,
                        // so the 6.00 stays.
                        if (shown[k] && texts[k] != s.Shown[k]) p1.Fields(QuickFields()[k].field).setValue(texts[k]);
                    }
                    if (serial != s.ShownSerial) p1.Fields("Serial Number").setValue(serialValue);
                }
                p1.Update();
            });
            // Without product2 the first step's result decides. After a failed first step the
            // second is not tried, and the false makes the whole transaction fail.
            if (!written || !product2) return written;
            db::Recordset& p2 = s.PdbProduct2;
            return rule.Step([&] {
                DiscardPending(p2);
                p2.Seek("=", {db::Variant(s.EnteredCode)});
                // A product2 row that already exists is left as it is; only a missing one is
                // added, with nothing but its code.
                if (!p2.NoMatch()) return;
                p2.AddNew();
                p2.Fields("Product Code").setValue(s.EnteredCode);
                p2.Update();
            });
        },
        [&] { DiscardPending(s); });
    if (outcome == suite::TransactionOutcome::SavedBefore) {
        // That earlier save was stored: the same one is not made again; another stays in the boxes.
        if (!suite::SavedBeforeIsThis(doubt, work.what, suite::BoxTitle(st))) return false;
    } else if (outcome != suite::TransactionOutcome::Succeeded) {
        return false;
    }
    // The record is stored: a save again changes it, never adds it twice.
    s.ExistingRecord = 1;
    // What was just stored becomes the new basis for comparison. Hidden fields keep their old
    // texts, since they were not written.
    for (int i = 0; i < kQuickFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (shown[k]) s.Shown[k] = texts[k];
    }
    s.ShownSerial = serial;
    s.LastSavedCode = s.EnteredCode;
    screen.Reset();
    return true;
}

std::string ProductChangedNotDeletedText(const std::string& code) {
    return "Product " + code + " was changed at another station after it was looked up.  It was not deleted.";
}

// Deletes the looked-up product from product1 unless its row has changed since the look-up. True
// also covers a product that was already gone; false means a failure or a changed record, both
// told to the user.
bool Killit(OfficeState& st, QwikProdSession& s) {
    const std::string tag = "  (Killit)";
    const std::string leadIn = "In Sub Killit.  ERROR: ";
    suite::TransactionForm form =
        suite::TransactionForm::Tagged(suite::BoxTitle(st), tag, suite::OtherErrorBox::LeadIn, ui::vbOKOnly);
    form.leadIn = leadIn;
    suite::PostingNotes notes;
    bool changed = false;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, [] { return true; },
        [&] {
            suite::DbStepRule rule(st, OfficeRetryLimits(st), tag, leadIn, &notes);
            return rule.Step([&] {
                // Cleared on every run of the step, so a change seen in an attempt that was rolled
                // back does not decide the result of the next.
                changed = false;
                DiscardPending(s);
                s.PdbProduct1.Seek("=", {db::Variant(s.EnteredCode)});
                // Another station may have deleted it already: then there is nothing left to delete.
                if (s.PdbProduct1.NoMatch()) return;
                // The record as it stands now, under the store's write lock, against what the look-up read.
                bool same = s.PdbProduct1.FieldCount() == static_cast<int>(s.ReadRow.size());
                // Stops at the first column that differs. A look-up that found nothing left
                // ReadRow empty, so a product added under that code since then fails the size test
                // and counts as changed.
                for (int i = 0; same && i < s.PdbProduct1.FieldCount(); ++i)
                    same = s.PdbProduct1.Fields(i).Value() == s.ReadRow[static_cast<size_t>(i)];
                if (!same) {
                    // The step still succeeds, with nothing deleted. The flag carries the reason
                    // out, so that the message waits until the transaction is over and its lock
                    // released.
                    changed = true;
                    return;
                }
                s.PdbProduct1.Delete();
            });
        },
        [] {});
    if (outcome != suite::TransactionOutcome::Succeeded) return false;
    if (changed) {
        ui::MsgBox(ProductChangedNotDeletedText(s.EnteredCode), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
        return false;
    }
    return true;
}

}  // namespace office
