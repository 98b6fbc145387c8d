// What the register's procedures ask of the sales window: its entry box, line grid, information and total
// boxes, the pole display, and the windows and keys a procedure opens or runs. The sales window CR
// implements it; a test of the procedures alone hands them a fake. Every method must be implemented: a
// window part forgotten in a new path is a compile error, never a call that quietly does nothing.
//
//   CR cr(st, env);                          // the window is the screen the procedures draw on
//   ComputeTotals(st, cr, TotalsMode::Display);
//   NewTransaction(st, cr, 0);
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

    // The entry box Text1: take the focus (a failure to do so may throw; callers that can bear it catch)
    // and empty its text.
    virtual void FocusEntryBox() = 0;
    virtual void ClearEntryBox() = 0;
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
    // The screen's mouse pointer.
    virtual void SetMousePointer(int pointer) = 0;
    // The touch keys greyed (1) while a modal window is up, and back (0).
    virtual void greykeys(int grey) = 0;

    // CR.updateproductbox and CR.updatetransbox.
    virtual void updateproductbox() = 0;
    virtual void updatetransbox() = 0;
    // The current line drawn in its grid row (CR.showit), the row made first where it has none yet.
    virtual void ShowLine() = 0;
    // A grid row for a line that has none yet, scrolled into view as the entry box does for a new line.
    virtual void EnsureGridRow(int line) = 0;
    // The delete-row command on a line, without its question: the line taken back whole (grid, arrays,
    // totals).
    virtual void removeLine(int line) = 0;

    // PoleDisplay(mode, amount) of the customer pole display.
    virtual void ShowOnPole(int mode, Money amount) = 0;

    // The modal windows a carry-along kit opens for a component: the quantity keypad CRQty (with
    // DialogExchange.KeypadPriceMode set) for the current line, and the serial-number window.
    virtual void AskQuantity() = 0;
    virtual void AskSerial() = 0;
    // The tender window for a transaction that has its number; a tender that does not finish gives the
    // number back when the transaction took it (TransHeader.Recalled 0).
    virtual void OpenTender() = 0;
};
