// The label page editor's steps, for both sheet sizes (Form1: 30 labels, Form80: 80 labels with a price
// per label): the code, quantity, top-line and price boxes with their key, change and leave rules, Add,
// selecting a label, Clear, the default quantity, the colours, Print Labels and the ways out. The window
// forwards its handlers here and shows what the steps set through EditorScreen.
//
//   class Form80 : public LabelEditorWindow, ...   // implements labels::EditorScreen
//   labels::PageEditor editor(st, screen, printer, Sheet::Up80);
//   editor.Form_Load();  editor.Form_Activate();
//   editor.Text1_Change();                          // after every change of the code box's text
//
// The order of the code box's rules matters: setting the box's text runs Text1_Change (CodeChanges
// counts the changes since the box was last empty); leaving the box looks the code up unless the
// products are not connected or the code came into an empty box in one step (CodeChanges exactly 1, as
// when a stored label is selected); Enter moves the focus on and lets pending events run, so the
// look-up comes before the automatic Add.
#pragma once

#include <string>

#include "labels/barcode.h"
#include "labels/labelpage.h"
#include "labels/state.h"
#include "platform/print/printer.h"

namespace labels {

// The editor's entry boxes: Text1 code, Text2 quantity, Text3 top line, Text4 price (80-up sheets).
enum class Box { Code, Quantity, TopLine, Price };

// What the editor's steps ask of its window.
class EditorScreen {
public:
    virtual ~EditorScreen() = default;
    virtual std::string Text(Box box) const = 0;
    // Sets a box's text; a change of the code, top-line or price box runs its change step.
    virtual void SetText(Box box, const std::string& text) = 0;
    virtual void SetFocus(Box box) = 0;
    // The label buttons (0-based): caption and bold mark.
    virtual std::string Caption(int index) const = 0;
    virtual void SetCaption(int index, const std::string& caption) = 0;
    virtual void SetBold(int index, bool bold) = 0;
    // "Editing Label Number" (Label9).
    virtual void SetLabelNumber(const std::string& text) = 0;
    // The preview: its bar-code control (Barcode2), shown as its values say after RefreshPreview.
    virtual Barcod& Preview() = 0;
    virtual void RefreshPreview() = 0;
    virtual void SetReadableLine(const std::string& text) = 0;                  // Label1
    virtual void SetTopLinePreview(const std::string& text, double points) = 0;  // Label5
    virtual void SetPriceLine(const std::string& text) = 0;                      // Label7 (80-up)
    virtual void SetCodeNameText(const std::string& text) = 0;                   // Label7 (30-up)
    // Paints the entry boxes and the label number with the first colour, the preview with the second.
    virtual void PaintColours(long entryBoxColour, long barCodeBoxColour) = 0;
    // Lets pending window events run.
    virtual void LetEventsRun() = 0;
    // The print-media window shown, then this window unloaded.
    virtual void ShowPrintMediaAndUnload() = 0;
    // The program ends (the settings are written by then).
    virtual void EndProgram() = 0;
    // The manual connection window, shown not modal.
    virtual void ShowManualConnection() = 0;
};

class PageEditor {
public:
    PageEditor(LabelState& st, EditorScreen& screen, prn::Printer& printer, Sheet sheet);

    LabelPage& Page() { return page_; }
    const LabelPage& Page() const { return page_; }
    const SheetLayout& Layout() const { return page_.Layout(); }
    // The hidden control the sheet is printed with (Barcode1).
    Barcod& PrintControl() { return barcode1_; }
    // The program's printer, which automatic printing started here prints on as well.
    prn::Printer& Printer() { return printer_; }

    void Form_Load();
    // Also refills the page while automatic printing's hand-over is pending.
    void Form_Activate();
    // Refills the page from the prepared labels: slots 0 to LastIndex, the rest of the page as it was;
    // the hand-over is then taken, so it happens once.
    void resetafterselvo();

    void Text1_Change();
    void Text1_KeyPress(int& KeyAscii);
    void Text1_LostFocus();
    void Text2_KeyPress(int& KeyAscii);
    void Text2_LostFocus();
    void Text3_Change();
    void text3_KeyPress(int& KeyAscii);
    void Text4_Change();
    void Text4_KeyPress(int& KeyAscii);
    void Text4_LostFocus();
    // The Configure menu's dollar-sign entry, checked or not after the click.
    void dollarsign_Click(bool checked);

    void command1_Click(int index);  // a label button
    void Command2_Click();           // Add Label(s) to Page
    void Command3_Click();           // Print Labels
    void Command4_Click();           // Clear  All Labels
    void Command5_Click();           // Exit
    void mnumedia_Click();           // Print Media (select labels)
    void Qty_Click();                // Default Quantity
    void mnuColors_Click(int index); // 1 entry boxes, 2 bar-code box, 3 the default colours
    // Print Setup: the printer chosen becomes the program's printer; cancelling or a failure changes
    // nothing.
    void printsetup_Click();

private:
    void showrange();
    void setcolors();
    void clearpage();
    // Label 1 current, every button "Label", the boxes empty, the default quantity; the labels
    // themselves emptied too when asked.
    void startOver(bool emptyLabels);
    void showQuantity();
    // Stores the boxes into label i; true when the label is not blank.
    bool store(int i);
    void blankCaptions();

    LabelState& st_;
    EditorScreen& screen_;
    prn::Printer& printer_;
    LabelPage page_;
    Barcod barcode1_;
};

}  // namespace labels
