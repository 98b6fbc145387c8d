/*
 * Collects bar codes one at a time on a single open printer page, and ends that page on request or
 * when the window goes. Typed data feeds two controls: the preview on the screen and barcode1_,
 * which draws on the printer. Distances and direction are kept in the settings, and Command3_Click
 * reads them there, not from the boxes. pagePending_ ties the steps together: a successful
 * placement sets it to 1, and printing, leaving or a failed placement puts it back to 0.
 */
#include "labels/fullpage.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "labels/labelpage.h"
#include "labels/pageeditor.h"
#include "labels/settings.h"
#include "labels/sheetprint.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

constexpr int kFullPageMaxTenths = 140;
constexpr int kFullPageSheetLabels = 30;  // the default quantity's range here
constexpr double kReadableGap = 60;       // twips between the bars and the readable text

// A 16-bit result, as the placement's arithmetic gives it.
int16_t FullPageWord(int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX) throw rt::RuntimeError(rt::err::kOverflow);
    return static_cast<int16_t>(value);
}

}  // namespace

// Expects zero or more, as the bars give. For 5 the quotient is 0 and the remainder 5, so the text
// is "0.5".
std::string DistanceBoxText(int tenths) {
    if (tenths == 0) return "0.0";
    const std::string whole = std::to_string(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + "." + std::to_string(tenths % 10);
}

// Text inside the range is left as typed and only the tenths are rounded: "3.27" keeps its text
// and gives 33. Zero or less becomes "0.0", and 14 or more becomes "14.0" with 140 tenths.
DistanceEntry DistanceLeaveRule(const std::string& text) {
    DistanceEntry e{text, 0};
    double v = 0;
    try {
        v = rt::Val(text);
    } catch (const std::exception&) {
        // Compared as inches below, so 140 falls in the branch for 14 and more.
        v = kFullPageMaxTenths;  // a number beyond any range is past the page
    }
    if (v <= 0) {
        e.boxText = "0.0";
        v = 0;
    } else if (v >= 14) {
        e.boxText = "14.0";
        v = 14;
    }
    e.tenths = static_cast<int>(std::nearbyint(v * 10));
    return e;
}

// Product and sum are checked separately. 140 tenths with an offset of 2880 give 20160 + 2880 =
// 23040; 228 tenths give 32832 and are refused even when a negative offset would bring the sum
// back into range.
int16_t PlacedEdge(int16_t tenths, int16_t offset) {
    return FullPageWord(FullPageWord(int32_t{tenths} * 144) + int32_t{offset});
}

FullPage::FullPage(LabelState& st, FullPageScreen& screen, prn::Printer& printer)
    : st_(st), screen_(screen), printer_(printer) {}

void FullPage::setcolors() {
    screen_.PaintColours(st_.LabelSettings.EntryBoxColour, st_.LabelSettings.BarCodeBoxColour);
    screen_.Preview().BackColor = static_cast<uint32_t>(st_.LabelSettings.BarCodeBoxColour);
    screen_.RefreshPreview();
}

void FullPage::Form_Load() {
    st_.PrintMedia = 3;
    pagePending_ = 0;
    screen_.SetData("");
    Barcod& preview = screen_.Preview();
    preview.Visible = false;
    for (Barcod* c : {&preview, &barcode1_}) {
        c->SetNumber(2, 0);
        c->SetNumber(3, 0);
        c->Caption.clear();
    }
    screen_.RefreshPreview();
    readable_ = preview.ReadableText();
    screen_.SetReadableText(readable_);
    // A bar holds 0 to 140: a settings file beyond that is pulled in.
    LabelSettingsRecord& s = st_.LabelSettings;
    for (int16_t* tenths : {&s.DistanceFromTop, &s.DistanceFromLeft})
        *tenths = static_cast<int16_t>(std::clamp<int>(*tenths, 0, kFullPageMaxTenths));
    // The settings are already clamped, so if a bar moves here, barChanged finds an equal value
    // and does not flag a user change.
    screen_.SetBar(Distance::FromTop, s.DistanceFromTop);
    screen_.SetBar(Distance::FromLeft, s.DistanceFromLeft);
    // A bar already at its value runs no change step, so the box texts are written here as well.
    screen_.SetDistanceText(Distance::FromTop, DistanceBoxText(s.DistanceFromTop));
    screen_.SetDistanceText(Distance::FromLeft, DistanceBoxText(s.DistanceFromLeft));
    setcolors();
    screen_.ShowDirection(s.BarCodeDirection);
}

void FullPage::Form_Activate() {
    screen_.Preview().SetNumber(2, 0);
    barcode1_.SetNumber(2, 0);
    DefaultBarCode(st_);
    screen_.SetCodeName(st_.BarCodeName);
    // Within this class the type reaches barcode1_ only here, so activation has to come before the
    // first placement.
    barcode1_.SetNumber(11, st_.LabelSettings.BarCodeType);
}

void FullPage::endPendingPage() {
    if (pagePending_ != 1) return;
    // Cleared before EndDoc, so the page is ended once: Exit and Print Media call this first, and
    // the Form_Unload that follows finds nothing pending.
    pagePending_ = 0;
    try {
        prn::AbortOnFailure abort(printer_);
        printer_.EndDoc();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, kPrintErrorTitle);
    }
}

void FullPage::Form_Unload() { endPendingPage(); }

// Both controls get the same text, so the printed bars match the preview. The caption must be set
// before ReadableText is asked for; the result is kept in readable_ because Command3_Click prints
// it under the bars.
void FullPage::Text1_Change() {
    const std::string text = screen_.Data();
    Barcod& preview = screen_.Preview();
    preview.Caption = text;
    barcode1_.Caption = text;
    preview.Visible = !text.empty();
    screen_.RefreshPreview();
    readable_ = preview.ReadableText();
    screen_.SetReadableText(readable_);
    screen_.FocusData();
}

// The key is changed through the reference: for Code 39, 'a' (97) becomes 'A' (65).
void FullPage::Text1_KeyPress(int& KeyAscii) {
    if (st_.LabelSettings.BarCodeType == kCode39 && KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 'a' - 'A';
}

// Both bars end here. The setting is compared before it is stored, or a change would never be
// flagged.
void FullPage::barChanged(Distance d, int value) {
    screen_.SetDistanceText(d, DistanceBoxText(value));
    int16_t& setting = d == Distance::FromTop ? st_.LabelSettings.DistanceFromTop : st_.LabelSettings.DistanceFromLeft;
    if (setting != value) st_.SettingsChangedByUser = true;
    setting = static_cast<int16_t>(value);
}

void FullPage::VScroll1_Change(int value) { barChanged(Distance::FromTop, value); }
void FullPage::HScroll1_Change(int value) { barChanged(Distance::FromLeft, value); }

// A typed distance reaches the settings only through the bar's change step. Typing "3.27" moves
// the bar to 33, and barChanged then rewrites the box as "3.3"; if the bar was already at 33, the
// box keeps "3.27".
void FullPage::leaveDistance(Distance d) {
    const std::string text = screen_.DistanceText(d);
    const DistanceEntry e = DistanceLeaveRule(text);
    if (e.boxText != text) screen_.SetDistanceText(d, e.boxText);
    // The bar shows its value in the box only when it moves.
    screen_.SetBar(d, e.tenths);
}

void FullPage::Text2_LostFocus() { leaveDistance(Distance::FromTop); }
void FullPage::Text3_LostFocus() { leaveDistance(Distance::FromLeft); }

void FullPage::Option3D_Click(int selected) {
    // A selection outside 0 to 3 leaves the stored direction alone.
    if (selected >= 0 && selected <= 3) {
        if (st_.LabelSettings.BarCodeDirection != selected) st_.SettingsChangedByUser = true;
        st_.LabelSettings.BarCodeDirection = static_cast<int16_t>(selected);
    }
    screen_.FocusData();
}

void FullPage::Command3_Click() {
    const double savedSize = std::nearbyint(printer_.FontSize());
    // Blank data counts as Clear; pagePending_ is untouched, so codes placed earlier still wait
    // for printing.
    if (rt::Trim(screen_.Data()).empty()) {
        Command1_Click();
        return;
    }
    const LabelSettingsRecord& s = st_.LabelSettings;
    const int direction = s.BarCodeDirection;
    const bool horizontal = direction == 0 || direction == 1;
    int16_t left = 0;
    int16_t top = 0;
    try {
        // Worked out before the printer is touched: a settings file holding values beyond the windows'
        // ranges is refused without harming the codes already on the page.
        left = PlacedEdge(s.DistanceFromLeft, s.HorizontalOffset);
        top = PlacedEdge(s.DistanceFromTop, s.VerticalOffset);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, kPrintErrorTitle);
        screen_.FocusData();
        return;
    }
    try {
        prn::AbortOnFailure abort(printer_);
        // Size and direction are set for each placement, because Form_Activate resets the size to
        // 0 and the end of a placement resets the direction.
        barcode1_.SetNumber(2, s.BarCodeSize);
        barcode1_.SetNumber(3, direction);
        printer_.SetScaleMode(1);
        barcode1_.SetNumber(8, printer_.ScaleMode());
        ui::SetMousePointer(ui::vbHourglass);
        // An empty line at the corner begins the page when none is open.
        printer_.SetCurrentX(0);
        printer_.SetCurrentY(0);
        printer_.Print("");
        barcode1_.SetNumber(7, left);
        barcode1_.SetNumber(9, top);
        // Number 10 is the width and number 6 the height: 3 inches by half an inch for directions
        // 0 and 1, swapped for the other two.
        barcode1_.SetNumber(10, horizontal ? 4320 : 720);
        barcode1_.SetNumber(6, horizontal ? 720 : 4320);
        barcode1_.Draw(printer_);  // number 5
        if (horizontal) {
            // The readable text starts at the bars' left edge, just below them: with a top of 1440
            // it prints at 1440 + 720 + 60 = 2220. Directions 2 and 3 get no text.
            printer_.SetCurrentX(barcode1_.Number(7));
            printer_.SetCurrentY(FullPageWord(barcode1_.Number(6) + barcode1_.Number(9)) + kReadableGap);
            printer_.Print(readable_);
        }
    } catch (const rt::RuntimeError& e) {
        // The page is aborted with what it held (never glued onto the next job).
        pagePending_ = 0;
        barcode1_.SetNumber(3, 0);
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, kPrintErrorTitle);
        screen_.FocusData();
        return;
    }
    // Clearing has to wait until the drawing is done, since it empties barcode1_'s caption and
    // readable_. After a failure it is not reached, so the typed data stays for another try.
    Command1_Click();
    pagePending_ = 1;
    ui::SetMousePointer(ui::vbDefault);
    barcode1_.SetNumber(3, 0);
    printer_.SetFontSize(savedSize);
}

void FullPage::Command2_Click() {
    if (pagePending_ == 0 &&
        ui::MsgBox("There are no Bar Codes Placed on Page!\rPress OK to Print anyway. ", ui::vbOKCancel + ui::vbExclamation,
                   "Print") == ui::vbCancel) {
        screen_.FocusData();
        return;
    }
    try {
        prn::AbortOnFailure abort(printer_);
        printer_.EndDoc();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, kPrintErrorTitle);
    }
    // Cleared after a failed EndDoc too, so leaving the window does not try to end the same page
    // again.
    pagePending_ = 0;
    screen_.FocusData();
}

// Clears the entry only; codes already on the printer's page stay there and pagePending_ keeps its
// value.
void FullPage::Command1_Click() {
    screen_.SetData("");
    barcode1_.Caption.clear();
    barcode1_.Visible = false;
    readable_ = screen_.Preview().ReadableText();
    screen_.SetReadableText(readable_);
    screen_.FocusData();
}

// The order matters: EndProgram expects the settings to be written already, and the pending page
// has to be ended while the program still runs.
void FullPage::Command5_Click() {
    endPendingPage();
    SaveSettingsAtExit(st_);
    screen_.EndProgram();
}

void FullPage::mnumedia_Click() {
    endPendingPage();
    screen_.ShowPrintMediaAndUnload();
}

void FullPage::Qty_Click() {
    const std::string answer =
        ui::InputBox("Enter Default Label Quantity (30 or Less):", "Default Quantity", "");
    // Without an accepted answer neither the quantity nor the changed flag is touched.
    if (const std::optional<int16_t> q = DefaultQuantityAnswer(answer, kFullPageSheetLabels)) {
        st_.LabelSettings.DefaultQuantity = *q;
        st_.SettingsChangedByUser = true;
    }
}

void FullPage::mnuColors_Click(int index) {
    ChooseColours(st_, index);
    setcolors();
    screen_.FocusData();
}

void FullPage::printsetup_Click() { ChoosePrinter(printer_); }

}  // namespace labels
