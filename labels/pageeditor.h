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
    // The window's caption, which follows the page files.
    virtual void SetWindowCaption(const std::string& caption) = 0;
};

// The Options menu's colours, as the editors and the full-page window share them: 1 and 2 open the
// colour dialog on the entry-box or bar-code box colour and take the colour chosen, 3 sets blue and
// yellow. A cancelled dialog changes nothing.
void ChooseColours(LabelState& st, int index);
// Print Setup: the printer chosen becomes the program's printer; cancelling or a failure changes nothing.
void ChoosePrinter(prn::Printer& printer);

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

    // The page file commands (pagefiles.cpp): 1 New, 2 Open, 3 Save, 4 Save As, 5 Close. The dialogs open
    // in the program folder's "barcode" folder, made when missing; the process's current folder is never
    // changed. True when the command went through: for Save and Save As, when the page was written (a
    // cancelled dialog or a failed write gives false).
    bool mfileoption_click(int index);
    // Writes the page to `path`; the caption and FileName follow it. Gives the failure flag, after the
    // error's box.
    bool writepage(const std::string& path);
    // Reads the page from `path` and shows it. Gives the failure flag: true only for an error other than
    // a file cut short (after its box); the refusal of a 30-up file by the 80-up editor is no failure.
    // After any read the bar-code size is 0 and the type 3.
    bool readpage(const std::string& path);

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
    // Activation's first three steps: the bar-code size to the controls, the default bar code.
    void activationStep();
    // The page just read shown: captions, label 1 in the boxes, the file's path in the caption.
    void showReadPage(const std::string& path);
    // Where the page files' dialogs start: the program folder's "barcode" folder, or the program folder
    // where there is none (a dialog makes nothing); "" (after writepage's box) when neither is found.
    std::string pageFolder();
    bool saveAs();

    LabelState& st_;
    EditorScreen& screen_;
    prn::Printer& printer_;
    LabelPage page_;
    Barcod barcode1_;
};

}  // namespace labels
