// The full-page window's steps (Form11): bar codes placed one by one anywhere on a sheet of paper, at a
// distance from the top and from the left in tenths of an inch (0 to 140) and in one of four directions,
// then the page sent to the printer. The window forwards its handlers here and shows what the steps set
// through FullPageScreen.
//
//   labels::FullPage page(st, screen, printer);
//   page.Form_Load();  page.Form_Activate();
//   screen.SetData("ABC");                 // the window runs Text1_Change
//   page.Command3_Click();                 // Place On Page: the bars on the printer's open page
//   page.Command2_Click();                 // Print Page: the document ends
//
// The printer's document stays open from the first placement until Print Page. When the window goes
// with bar codes placed but not printed (Exit, Print Media, any unload), it ends the document: the
// placed codes print on a page of their own instead of being glued onto the next label sheet.
#pragma once

#include <string>

#include "labels/barcode.h"
#include "labels/state.h"
#include "platform/print/printer.h"

namespace labels {

enum class Distance { FromTop, FromLeft };  // VScroll1 with Text2, HScroll1 with Text3

// A distance's box text for a scroll bar's value in tenths: "0.0" for 0, else the shortest decimal
// text of the inches (15 "1.5", 10 "1", 140 "14").
std::string DistanceBoxText(int tenths);

// Leaving a distance box: the box's text afterwards (unchanged, "0.0" or "14.0") and the scroll bar's
// value (tenths, the box's number times 10 rounded half to even).
struct DistanceEntry {
    std::string boxText;
    int tenths;
};
DistanceEntry DistanceLeaveRule(const std::string& text);

// Place On Page's left (number 7) and top (number 9) in twips: distance x 144 + offset, in 16-bit
// arithmetic (rt::RuntimeError 6 beyond it).
int16_t PlacedEdge(int16_t tenths, int16_t offset);

// What the full-page steps ask of the window.
class FullPageScreen {
public:
    virtual ~FullPageScreen() = default;
    // Text1, the bar-code data; setting it runs Text1_Change.
    virtual std::string Data() const = 0;
    virtual void SetData(const std::string& text) = 0;
    virtual void FocusData() = 0;
    // The preview control (Barcode2), shown as its values say after RefreshPreview.
    virtual Barcod& Preview() = 0;
    virtual void RefreshPreview() = 0;
    virtual void SetReadableText(const std::string& text) = 0;  // Label1
    virtual void SetCodeName(const std::string& text) = 0;      // Label7
    // The distance boxes and their scroll bars; setting a bar to another value runs its change step.
    virtual std::string DistanceText(Distance d) const = 0;
    virtual void SetDistanceText(Distance d, const std::string& text) = 0;
    virtual void SetBar(Distance d, int tenths) = 0;
    // Selects the direction's option (0 to 3) without running its click.
    virtual void ShowDirection(int direction) = 0;
    // The entry boxes and Label5, Label7, Label8 with the first colour, the preview with the second.
    virtual void PaintColours(long entryBoxColour, long barCodeBoxColour) = 0;
    // The print-media window shown, then this window unloaded.
    virtual void ShowPrintMediaAndUnload() = 0;
    // The program ends (the settings are written by then).
    virtual void EndProgram() = 0;
};

class FullPage {
public:
    FullPage(LabelState& st, FullPageScreen& screen, prn::Printer& printer);

    // 1 once a bar code is placed on the printer's open page, 0 after Print Page and at load.
    int PagePending() const { return pagePending_; }
    // The control that draws on the printer (Barcode1, never visible).
    Barcod& PrintControl() { return barcode1_; }

    void Form_Load();
    void Form_Activate();
    // The window goes (any way): a page with bar codes placed is ended, so it prints by itself.
    void Form_Unload();

    void Text1_Change();
    void Text1_KeyPress(int& KeyAscii);
    void VScroll1_Change(int value);
    void HScroll1_Change(int value);
    void Text2_LostFocus();
    void Text3_LostFocus();
    // A direction option clicked: `selected` is the first of Option3D1 to Option3D4 that is selected.
    void Option3D_Click(int selected);

    void Command3_Click();  // Place On Page
    void Command2_Click();  // Print Page (also "&Print" and the toolbar's first button)
    void Command1_Click();  // Clear (also the toolbar's second button)
    void Command5_Click();  // Exit (also "E&xit" and the close box)
    void mnumedia_Click();  // Print Media (select labels)
    void Qty_Click();       // Default Quantity: 1 to 30
    void mnuColors_Click(int index);
    void printsetup_Click();

private:
    void barChanged(Distance d, int value);
    void leaveDistance(Distance d);
    void setcolors();
    // The placed codes printed before the window goes.
    void endPendingPage();

    LabelState& st_;
    FullPageScreen& screen_;
    prn::Printer& printer_;
    Barcod barcode1_;
    std::string readable_;  // what Label1 shows
    int pagePending_ = 0;
};

}  // namespace labels
