/*
 * Runs the label page editor: its boxes, label buttons, Add, print, clear and exit steps. Typed
 * text passes from the screen's boxes through store into page_.Labels, and Command2_Click does
 * this for AddQuantity labels from CurrentLabel on, then moves there and loads the next label.
 * Printing and saving use page_.Labels, so text that is only in the boxes is not part of them. The
 * preview on the screen and barcode1_, the control handed to PrintSheet, are kept on the same code
 * and size. Form_Load has to run before the other steps, since it sets the starting quantity and
 * captions.
 */
#include "labels/pageeditor.h"

#include <algorithm>

#include "common/printsetup.h"
#include "labels/labeldb.h"
#include "labels/settings.h"
#include "labels/sheetprint.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

constexpr int kEnter = 13;
constexpr const char* kNotFoundText = "Product was not found in database.";
constexpr const char* kClearQuestion = " Do You Want To Clear All Labels?";
constexpr const char* kClearTitle = "Clear Label Page";

// Number 2 of the bar-code controls from the stored size: 0, below 10, 10 or more.
int SizeSetting(int16_t size) { return size == 0 ? 0 : size < 10 ? 1 : 2; }

}  // namespace

// Screen, printer and state are held by reference and have to outlive the editor.
PageEditor::PageEditor(LabelState& st, EditorScreen& screen, prn::Printer& printer, Sheet sheet)
    : st_(st), screen_(screen), printer_(printer), page_(sheet) {}

void PageEditor::showQuantity() { screen_.SetText(Box::Quantity, std::to_string(page_.AddQuantity)); }

// Bold marks the labels the next Add would fill, so this has to run again after CurrentLabel or
// AddQuantity changes.
void PageEditor::showrange() {
    for (int i = 0; i < Layout().labels; ++i) screen_.SetBold(i, InAddRange(page_, i));
}

void PageEditor::setcolors() {
    screen_.PaintColours(st_.LabelSettings.EntryBoxColour, st_.LabelSettings.BarCodeBoxColour);
    screen_.Preview().BackColor = static_cast<uint32_t>(st_.LabelSettings.BarCodeBoxColour);
    screen_.RefreshPreview();
}

// Gives labels that lost their text the plain caption again. A label holding only spaces is not
// Blank and keeps its number; captions that are already plain are not written again.
void PageEditor::blankCaptions() {
    for (int i = 0; i < Layout().labels; ++i)
        if (page_.Blank(i) && screen_.Caption(i) != kBlankCaption) screen_.SetCaption(i, kBlankCaption);
}

void PageEditor::Form_Load() {
    page_.CurrentLabel = 0;
    page_.PageOpen = false;
    page_.Changed = false;
    for (int i = 0; i < Layout().labels; ++i) {
        page_.Labels[static_cast<size_t>(i)] = PageLabel{};
        screen_.SetCaption(i, kBlankCaption);
    }
    screen_.SetText(Box::Code, "");
    Barcod& preview = screen_.Preview();
    preview.Visible = false;
    // Both controls get the same start, so that the printed code matches the preview; the code box
    // was emptied above, which makes the caption empty.
    for (Barcod* c : {&preview, &barcode1_}) {
        c->SetNumber(2, 0);
        c->SetNumber(3, 0);
        c->Caption = screen_.Text(Box::Code);
    }
    screen_.RefreshPreview();
    screen_.SetReadableLine(preview.ReadableText());
    screen_.SetLabelNumber("1");
    // Set before showrange, which takes the bold range from it.
    page_.AddQuantity = st_.LabelSettings.DefaultQuantity;
    showQuantity();
    setcolors();
    showrange();
    // The dollar-sign entry is checked at every load.
    if (Layout().hasPrice) page_.PriceMask = kPriceMaskDollar;
}

// Hands the stored size and type to the bar-code controls. The size is read first; the type is
// handed over after DefaultBarCode has set it back, so the control gets the default type.
// showReadPage calls this too, right after a file was read.
void PageEditor::activationStep() {
    const int size = SizeSetting(st_.LabelSettings.BarCodeSize);
    screen_.Preview().SetNumber(2, size);
    barcode1_.SetNumber(2, size);
    DefaultBarCode(st_);
    if (!Layout().hasPrice) screen_.SetCodeNameText(st_.BarCodeName + " (Code 39)");
    barcode1_.SetNumber(11, st_.LabelSettings.BarCodeType);
}

void PageEditor::Form_Activate() {
    activationStep();
    if (st_.PreparedLabels.HandedOver) resetafterselvo();
}

// Takes over the labels prepared by automatic printing. The page's labels are not emptied first,
// so those past the last prepared slot keep their text and get their captions back below.
void PageEditor::resetafterselvo() {
    startOver(false);
    // The hand-over is taken once: a later activation leaves the user's edits alone.
    PreparedLabelsRecord& prepared = st_.PreparedLabels;
    prepared.HandedOver = false;
    // Limits the hand-over to this sheet: a LastIndex of 40 on a 30-label page copies slots 0 to
    // 29. The loop also stops at the end of Slots, should that be shorter.
    const int last = std::min<int>(prepared.LastIndex, Layout().labels - 1);
    for (int i = 0; i <= last && i < static_cast<int>(prepared.Slots.size()); ++i) {
        PageLabel& l = page_.Labels[static_cast<size_t>(i)];
        const PageLabel& slot = prepared.Slots[static_cast<size_t>(i)];
        l = slot;
        // The 30-label sheet keeps no price, so one that came with the slot is dropped.
        if (!Layout().hasPrice) l.Price.clear();
    }
    for (int i = 0; i < Layout().labels; ++i)
        if (!page_.BlankTrimmed(i)) screen_.SetCaption(i, NumberedCaption(i));
    const PageLabel& first = page_.Labels[0];
    screen_.SetText(Box::Code, first.Code);
    screen_.SetReadableLine(first.Code);
    screen_.SetText(Box::TopLine, first.TopLine);
    if (Layout().hasPrice) screen_.SetText(Box::Price, first.Price);
    screen_.SetFocus(Box::Code);
}

// Follows each change of the code box: the preview and barcode1_ take the new text, and
// CodeChanges counts the changes since the box was last empty, which Text1_LostFocus uses to
// decide on a look-up.
void PageEditor::Text1_Change() {
    const std::string text = screen_.Text(Box::Code);
    Barcod& preview = screen_.Preview();
    if (!text.empty()) {
        ++page_.CodeChanges;
        preview.Visible = true;
    } else {
        preview.Caption.clear();
        preview.Visible = false;
        page_.CodeChanges = 0;
        screen_.SetReadableLine("");
    }
    preview.Caption = text;
    barcode1_.Caption = text;
    screen_.RefreshPreview();
    // Read after the caption is set, because the control derives its readable text from the
    // caption.
    screen_.SetReadableLine(preview.ReadableText());
    screen_.SetFocus(Box::Code);
}

// Turns a to z into capitals. On Enter it moves on to the quantity box and, with the product
// database connected and AutoEnter on, adds the label at once. Enter in a blank box does nothing.
void PageEditor::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 'a' - 'A';
    if (KeyAscii != kEnter) return;
    if (rt::Trim(screen_.Text(Box::Code)).empty()) return;
    KeyAscii = 0;
    // Leaving the box looks the code up; the events run before the automatic Add looks at the boxes.
    screen_.SetFocus(Box::Quantity);
    screen_.LetEventsRun();
    // The box is read again because the look-up empties it when the product is not found, and then
    // nothing may be added.
    if (!screen_.Text(Box::Code).empty() && st_.LabelSettings.ProductDbConnected != 0 &&
        st_.LabelSettings.AutoEnter != 0)
        Command2_Click();
}

// Looks the typed code up and fills the top line, and on 80-label sheets the price. A trimmed copy
// is searched for; the code box itself keeps what was typed.
void PageEditor::Text1_LostFocus() {
    // A count of 1 means that the text came in a single change, a whole text put in at once or one
    // character, and it is not looked up.
    if (st_.LabelSettings.ProductDbConnected == 0 || page_.CodeChanges == 1) return;
    std::string code = rt::Trim(screen_.Text(Box::Code));
    if (code.empty()) return;
    try {
        GetLabelProduct(st_, code);
    } catch (const rt::RuntimeError& e) {
        // The products could not be read (moved, damaged, held by another program): the boxes stay.
        ui::MsgBox(OpenErrorText(e.description(), e.number()), ui::vbCritical, kOpenDatabaseError);
        return;
    }
    // GetLabelProduct overwrites its argument, so from here on code holds either the not-found
    // text or the label's first line.
    if (code == kNotFound) {
        ui::MsgBox(kNotFoundText, ui::vbInformation, st_.Station.MessageTitle);
        screen_.SetText(Box::Code, "");
        screen_.SetText(Box::TopLine, "");
        if (Layout().hasPrice) screen_.SetText(Box::Price, "");
        screen_.SetFocus(Box::Code);
        return;
    }
    screen_.SetText(Box::TopLine, rt::Trim(code));
    if (Layout().hasPrice) screen_.SetText(Box::Price, st_.LabelDb.LabelSecondLine);
}

void PageEditor::Text2_KeyPress(int& KeyAscii) {
    if (KeyAscii != kEnter) return;
    KeyAscii = 0;
    screen_.SetFocus(Box::TopLine);
}

// Corrects the quantity when its box is left: on a 30-label sheet "50" becomes "30". The box is
// written only if its text differs, and the bold range follows the new quantity.
void PageEditor::Text2_LostFocus() {
    const QuantityEntry q = QuantityBoxRule(screen_.Text(Box::Quantity), Layout().labels);
    if (q.boxText != screen_.Text(Box::Quantity)) screen_.SetText(Box::Quantity, q.boxText);
    page_.AddQuantity = q.quantity;
    showrange();
}

void PageEditor::Text3_Change() {
    const std::string text = screen_.Text(Box::TopLine);
    screen_.SetTopLinePreview(TopLinePreviewText(text), TopLinePreviewPoints(text));
}

// Enter leads from the top line to the price on 80-label sheets and straight back to the code on
// 30-label ones, which have no price box.
void PageEditor::text3_KeyPress(int& KeyAscii) {
    if (KeyAscii != kEnter) return;
    KeyAscii = 0;
    screen_.SetFocus(Layout().hasPrice ? Box::Price : Box::Code);
}

void PageEditor::Text4_Change() { screen_.SetPriceLine(PricePreview(screen_.Text(Box::Price), page_.PriceMask)); }

void PageEditor::Text4_KeyPress(int& KeyAscii) {
    if (KeyAscii != kEnter) return;
    KeyAscii = 0;
    screen_.SetFocus(Box::Code);
}

// Text that is neither empty nor a readable price is removed, and the focus goes back to the price
// box.
void PageEditor::Text4_LostFocus() {
    if (PriceAccepted(screen_.Text(Box::Price))) return;
    ui::MsgBox("A NonNumeric character is in the Price--Please Remove.", ui::vbCritical, "Illegal Character in Price");
    screen_.SetText(Box::Price, "");
    screen_.SetFocus(Box::Price);
}

void PageEditor::dollarsign_Click(bool checked) {
    page_.PriceMask = checked ? kPriceMaskDollar : kPriceMaskPlain;
    // The price text has not changed, so its preview line is redrawn here with the new mask.
    Text4_Change();
}

// Copies the boxes into label i and tells whether it now has a code or a top line. A price alone
// does not count, so such a label gets no number and does not mark the page as changed.
bool PageEditor::store(int i) {
    PageLabel& l = page_.Labels.at(static_cast<size_t>(i));
    l.Code = screen_.Text(Box::Code);
    l.ReadableText = screen_.Preview().ReadableText();
    l.TopLine = screen_.Text(Box::TopLine);
    if (Layout().hasPrice) l.Price = screen_.Text(Box::Price);
    return !l.Code.empty() || !l.TopLine.empty();
}

// Stores the boxes in AddQuantity labels from CurrentLabel on, then moves to the label after them.
// On a 30-label page, index 4 with quantity 3 fills 4, 5 and 6 and moves to 7. Index 28 with
// quantity 5 stores 28, meets the last label at 29, asks its question and stops.
void PageEditor::Command2_Click() {
    const int last = Layout().labels - 1;
    const int from = page_.CurrentLabel;
    const int count = page_.AddQuantity;
    for (int pos = from; pos < from + count; ++pos) {
        if (pos == last) {
            // The end of the page: the last label is stored, the rest of the quantity dropped, and the
            // editor stays where it was.
            const int answer =
                ui::MsgBox(Layout().endOfPageQuestion, ui::vbYesNo + ui::vbQuestion, "Print Labels");
            // Stored whatever the answer was, and before any printing, so that the sheet includes
            // this label.
            if (store(pos)) {
                screen_.SetCaption(pos, Layout().lastCaption);
                page_.Changed = true;
            }
            page_.AddQuantity = st_.LabelSettings.DefaultQuantity;
            showQuantity();
            if (answer == ui::vbYes) {
                Command3_Click();
            } else {
                screen_.SetFocus(Box::Code);
            }
            return;
        }
        if (store(pos)) {
            screen_.SetCaption(pos, NumberedCaption(pos));
            page_.Changed = true;
        }
    }
    // Stays on the page: had the range touched the last label, the loop would have returned.
    page_.CurrentLabel = static_cast<int16_t>(from + count);
    screen_.SetLabelNumber(rt::CStr(page_.CurrentLabel + 1));
    const PageLabel& next = page_.Labels.at(static_cast<size_t>(page_.CurrentLabel));
    screen_.SetText(Box::Code, next.Code);
    screen_.SetText(Box::TopLine, next.TopLine);
    if (Layout().hasPrice) screen_.SetText(Box::Price, next.Price);
    page_.AddQuantity = st_.LabelSettings.DefaultQuantity;
    showQuantity();
    showrange();
    // Storing empty boxes may have blanked labels that had a number.
    blankCaptions();
    screen_.SetFocus(Box::Code);
}

// Moves to the label whose button was clicked, after storing the boxes if their code or top line
// differs from the current label. That store is a full Add, so it covers the whole quantity and
// may reach the end-of-page question.
void PageEditor::command1_Click(int index) {
    const std::string code = screen_.Text(Box::Code);
    const std::string top = screen_.Text(Box::TopLine);
    const PageLabel& current = page_.Labels.at(static_cast<size_t>(page_.CurrentLabel));
    const bool boxesEmpty = code.empty() && top.empty();
    // Empty boxes are stored too: they blank the current label and those the quantity covers.
    if (boxesEmpty || code != current.Code || top != current.TopLine) Command2_Click();
    // Replaces the position Command2_Click moved to.
    page_.CurrentLabel = static_cast<int16_t>(index);
    // Taken after the Add, which may have overwritten or cleared this very label.
    const PageLabel& chosen = page_.Labels.at(static_cast<size_t>(index));
    screen_.SetText(Box::Code, chosen.Code);
    screen_.SetReadableLine(screen_.Preview().ReadableText());
    screen_.SetText(Box::TopLine, chosen.TopLine);
    if (Layout().hasPrice) screen_.SetText(Box::Price, chosen.Price);
    screen_.SetLabelNumber(rt::CStr(index + 1));
    showrange();
    blankCaptions();
    screen_.SetFocus(Box::Code);
}

// Returns to the first label with empty boxes, blank captions and the default quantity. With false
// the stored labels stay, and the caller has to give them their captions again.
void PageEditor::startOver(bool emptyLabels) {
    page_.CurrentLabel = 0;
    for (int i = 0; i < Layout().labels; ++i) {
        if (emptyLabels) page_.Labels[static_cast<size_t>(i)] = PageLabel{};
        screen_.SetCaption(i, kBlankCaption);
    }
    screen_.SetLabelNumber("1");
    screen_.SetText(Box::Code, "");
    screen_.SetText(Box::TopLine, "");
    if (Layout().hasPrice) screen_.SetText(Box::Price, "");
    page_.AddQuantity = st_.LabelSettings.DefaultQuantity;
    showQuantity();
    showrange();
}

void PageEditor::clearpage() {
    startOver(true);
    screen_.SetFocus(Box::Code);
}

void PageEditor::Command4_Click() {
    if (ui::MsgBox(kClearQuestion, ui::vbYesNo + ui::vbQuestion, kClearTitle) == ui::vbYes) {
        clearpage();
    } else {
        screen_.SetFocus(Box::Code);
    }
}

// Prints the stored labels and, once they are printed, offers to clear the page through
// Command4_Click.
void PageEditor::Command3_Click() {
    // The 30-label sheet has no price, so its format is passed empty.
    const std::string priceFormat = Layout().hasPrice ? page_.PriceMask : std::string();
    const SheetResult r =
        PrintSheet(st_, printer_, barcode1_, page_.Labels, Layout().sheet, PrintRoute::Editor, priceFormat);
    if (r == SheetResult::Blank) return;
    // A failed sheet keeps the page (its message is shown); a printed one offers to clear it.
    if (r == SheetResult::Printed) Command4_Click();
    ui::SetMousePointer(ui::vbDefault);
    screen_.SetFocus(Box::Code);
}

// Ends the program, offering to save first if a page begun with New or Open has changes. The
// settings are written only after that, so a cancelled exit does not save them.
void PageEditor::Command5_Click() {
    if (page_.PageOpen && page_.Changed) {
        const int answer = ui::MsgBox(" Do You Want To Save Changes During Exit?", ui::vbYesNoCancel + ui::vbQuestion,
                                      "Save on Exit?");
        if (answer == ui::vbCancel) return;
        // A save that was cancelled or failed keeps the editor and its page: nothing is written.
        if (answer == ui::vbYes && !mfileoption_click(3)) return;
    }
    SaveSettingsAtExit(st_);
    screen_.EndProgram();
}

void PageEditor::mnumedia_Click() {
    if (ui::MsgBox("This will clear any unsaved labels.  To save labels, click Cancel, then File, Save.", ui::vbOKCancel,
                   "Exiting") != ui::vbOK)
        return;
    screen_.ShowPrintMediaAndUnload();
}

// The default quantity and the current one change together. An answer that is refused, an empty
// one included, leaves both as they were.
void PageEditor::Qty_Click() {
    const std::string answer = ui::InputBox(Layout().defaultQuantityPrompt, "Default Quantity", "");
    if (const std::optional<int16_t> q = DefaultQuantityAnswer(answer, Layout().labels)) {
        screen_.SetText(Box::Quantity, std::to_string(*q));
        st_.LabelSettings.DefaultQuantity = *q;
        st_.SettingsChangedByUser = true;
        page_.AddQuantity = *q;
    }
    showrange();
}

// Passes the printer's copies and orientation to the setup dialog; of the choice it returns, only
// the orientation is set here.
void ChoosePrinter(prn::Printer& printer) {
    try {
        const ui::PrinterChoice chosen =
            suite::PrintSetup(printer, ui::PrinterChoice{"", printer.Copies(), printer.Orientation()});
        printer.SetOrientation(chosen.orientation);
    } catch (const rt::RuntimeError&) {
        // Cancelled, or the printer could not be reached: the current printer stays.
    }
}

// Index 1 picks the entry boxes' colour, 2 the bar code box's, and 3 restores both defaults. A
// cancelled dialog throws before the assignment, so neither the colour nor the changed flag is
// touched.
void ChooseColours(LabelState& st, int index) {
    LabelSettingsRecord& s = st.LabelSettings;
    try {
        if (index == 1) {
            s.EntryBoxColour = static_cast<int32_t>(ui::Prompts().ShowColor(s.EntryBoxColour));
        } else if (index == 2) {
            s.BarCodeBoxColour = static_cast<int32_t>(ui::Prompts().ShowColor(s.BarCodeBoxColour));
        } else if (index == 3) {
            s.EntryBoxColour = kDefaultEntryBoxColour;
            s.BarCodeBoxColour = kDefaultBarCodeBoxColour;
        }
        if (index >= 1 && index <= 3) st.SettingsChangedByUser = true;
    } catch (const rt::RuntimeError&) {
        // A cancelled colour dialog changes nothing.
    }
}

void PageEditor::printsetup_Click() { ChoosePrinter(printer_); }

void PageEditor::mnuColors_Click(int index) {
    ChooseColours(st_, index);
    setcolors();
    screen_.SetFocus(Box::Code);
}

}  // namespace labels
