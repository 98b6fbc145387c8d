// What the register's procedures ask of the sales window: its entry box, line grid, information and total
// boxes, the pole display, and the windows and keys a procedure opens or runs. The sales window CR
// implements it; a test of the procedures alone hands them a fake. Every method must be implemented: a
// window part forgotten in a new path is a compile error, never a call that quietly does nothing.
//
//   CR cr(st, env);                          // the window is the screen the procedures draw on
//   ComputeTotals(st, cr, TotalsMode::Display);
//   EnterText(st, cr, "1001");               // the register's flows too (register/sales)
#pragma once

#include <string>

#include "platform/runtime/money.h"

// The texts of the three total boxes and the quantity total, formatted as the window shows them.
struct TotalTexts {
    std::string SubTotal;       // Label2
    std::string Tax;            // Label6
    std::string Total;          // Label7
    std::string QuantityTotal;  // Label30: "(Quantity Total: n)"
};

class SalesScreen {
public:
    virtual ~SalesScreen() = default;

    // The entry box Text1: take the focus (a failure to do so may throw; callers that can bear it catch),
    // empty its text, and put a text into it.
    virtual void FocusEntryBox() = 0;
    virtual void ClearEntryBox() = 0;
    virtual void SetEntryText(const std::string& text) = 0;
    // Runs the entry box's Enter processing on what the box holds (Text1_Click).
    virtual void EnterLine() = 0;
    // Runs a command key (its key code, no modifier), as the command buttons do (Text1_KeyDown).
    virtual void CommandKey(int keyCode) = 0;

    // The totals in Label2, Label6, Label7 and Label30.
    virtual void ShowTotals(const TotalTexts& texts) = 0;
    // A new transaction: rows 1 to oldLineCount of Grid1 emptied, the grid back to its standard row count
    // with the highlight off, and the product information labels (15, 17 to 20) emptied.
    virtual void ClearLines(int oldLineCount) = 0;
    // The View menu's two product-information checks cleared and the product picture hidden.
    virtual void HideProductInformation() = 0;
    // The screen's mouse pointer: the hourglass, or the register's pointer (RegisterPointer: the default
    // arrow, or 2 the touch settings' cross).
    static constexpr int HourglassPointer = 11;
    static constexpr int DefaultPointer = 0;
    virtual void SetMousePointer(int pointer) = 0;
    // The touch keys greyed (1) while a modal window is up, and back (0).
    virtual void greykeys(int grey) = 0;

    // CR.updateproductbox and CR.updatetransbox.
    virtual void updateproductbox() = 0;
    virtual void updatetransbox() = 0;
    // The current line drawn in its grid row and highlighted (CR.showit); ShowLine makes the row first
    // where it has none yet.
    virtual void showit() = 0;
    virtual void ShowLine() = 0;
    // A grid row for a line that has none yet, scrolled into view as the entry box does for a new line.
    virtual void EnsureGridRow(int line) = 0;
    // The delete-row command on a line, without its question: the line taken back whole (grid, arrays,
    // totals). The window runs the RemoveLine procedure on itself; it is here for the procedures below
    // the sales folder (a kit's components that do not fit).
    virtual void removeLine(int line) = 0;

    // PoleDisplay(mode, amount) of the customer pole display.
    virtual void ShowOnPole(int mode, Money amount) = 0;
    // The "ID Required" label of the customer display on the second monitor shown or hidden (nothing
    // while that display is not loaded).
    virtual void ShowIdRequired(bool shown) = 0;

    // The modal windows a carry-along kit opens for a component: the quantity keypad CRQty (with
    // DialogExchange.KeypadPriceMode set) for the current line, and the serial-number window.
    virtual void AskQuantity() = 0;
    virtual void AskSerial() = 0;
    // The tender window for a transaction that has its number; a tender that does not finish gives the
    // number back when the transaction took it (TransHeader.Recalled 0).
    virtual void OpenTender() = 0;
    // The customer selection, shown modally; it identifies the customer of the transaction (through the
    // customer manager) and hands nothing back.
    virtual void OpenCustomerSelection() = 0;
    // The look-up list, modal, on DialogExchange.LookupMode and LookupResult; afterwards LookupResult holds
    // the chosen key ("" when cancelled) and, for a gift certificate, LookupAmount its face value.
    virtual void OpenLookUp() = 0;
    // The close of the registers, modal (its effect lies in the databases and files).
    virtual void OpenCloseRegisters() = 0;

    // Lets the window's pending events run (a window that just closed is painted away).
    virtual void DoEvents() = 0;

    // ---- a new line ----
    // The View menu's product information before a line: when its Next or Always check is set, Next is
    // cleared, the information indicator shows whether Always stays, and true is returned.
    virtual bool ProductInformationFirst() = 0;
    // The product information window for the code typed (its "Enter Product" leaves
    // DialogExchange.DialogResult 0).
    virtual void ShowProductInformation(const std::string& code) = 0;
    // The window that makes the product of CurrentProduct.ProductCode on the fly; true when it was made.
    virtual bool MakeProductOnTheFly() = 0;
    // The product chooser; the codes chosen come back in DialogExchange.ProdSelCodes.
    virtual void ChooseProducts() = 0;

    // ---- taking a line back (the arrays are the procedure's) ----
    // The only line's grid row emptied, the grid back to its standard row count, the highlight off.
    virtual void RemoveOnlyGridRow() = 0;
    // Grid row `line` taken out while more lines stay, the grid scrolled up by one row.
    virtual void RemoveGridRow(int line) = 0;
    // Grid rows `from` to TransHeader.LineCount drawn again, the current line highlighted.
    virtual void RedrawLinesFrom(int from) = 0;
    // Rows after `row` up to the grid's last standard row back to the line height.
    virtual void RestoreRowHeights(int row) = 0;

    // ---- moving through the lines ----
    // Grid row `line` drawn from its line again.
    virtual void DrawRow(int line) = 0;
    // The grid scrolled up to make `line` its top row when it lies above the top row; or down to make it
    // the last row shown when it lies below the rows shown.
    virtual void ScrollUpTo(int line) = 0;
    virtual void ScrollDownTo(int line) = 0;

    // ---- start-up and stop ----
    // The window in its normal state (neither minimised nor maximised).
    virtual void RestoreWindow() = 0;
    // The printing notice hidden and the touch keys given their colours.
    virtual void ColourWindow() = 0;
    // The height of the screen the window is on (pixels).
    virtual int ScreenHeight() = 0;
    // The window sized and placed for the screen and the touch display mode, centred, its entry box
    // emptied. The keyboard build: laid out and placed by its layout (not centred), its entry box emptied.
    virtual void LayOutWindow() = 0;
    // The layout's pass alone (CR.sizeadjust): the keyboard build lays the shown window out again.
    virtual void sizeadjust() = 0;
    // The format of the lines' amounts in the grid (CR.RowMoneyFormat).
    virtual void SetRowMoneyFormat(const std::string& format) = 0;
    // The quantity keypad, loaded once for the whole run.
    virtual void LoadQuantityKeypad() = 0;
    // The customer selection, loaded once for the whole run.
    virtual void LoadCustomerSelection() = 0;
    // The window shown, its entry box given the focus and the pointer the station's.
    virtual void ShowWindow() = 0;
    // The splash window taken away (once the ports are open).
    virtual void CloseSplash() = 0;
    // The cashier's sign-on window at start-up; true when a cashier signed on.
    virtual bool SignOn() = 0;
    // The window's shutdown (CR.Form_Unload): station and touch settings written, ports closed, every
    // window unloaded and the program's end asked for. Runs once.
    virtual void Unload() = 0;
    // A procedure reported that the register must not go on (its message has been shown): the window
    // unloads and closes, and the program ends.
    virtual void StopRegister() = 0;

    // ---- the keyboard build's preferences at start-up ----
    // Preferences item 6 "&Mouse Contolled Toolbar" checked, and the toolbar put in place of the button
    // bar (CR.toolbaradjust).
    virtual void RestoreMouseToolbar() = 0;
    // Preferences item 8 "&Customer Display Screen" checked or not (the next layout follows it).
    virtual void CheckCustomerDisplay(bool checked) = 0;
};
