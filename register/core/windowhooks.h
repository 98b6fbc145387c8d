// What the register's procedures ask of the sales window, its devices and its modal windows. The sales
// window fills these when it is built; a state without a window (start-up before the window, a test of
// the procedures alone) leaves them empty, and an empty hook is simply not called.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/money.h"

// The texts of the three total boxes and the quantity total, formatted as the window shows them.
struct TotalTexts {
    std::string SubTotal;       // Label2
    std::string Tax;            // Label6
    std::string Total;          // Label7
    std::string QuantityTotal;  // Label30: "(Quantity Total: n)"
};

struct RegisterWindowHooks {
    // The entry box Text1: take the focus (a failure to do so is ignored) and empty its text.
    std::function<void()> FocusEntryBox;
    std::function<void()> ClearEntryBox;

    // The totals in Label2, Label6, Label7 and Label30.
    std::function<void(const TotalTexts&)> ShowTotals;
    // A new transaction: rows 1 to oldLineCount of Grid1 emptied, the grid back to its standard row
    // count with the highlight off, and the product information labels (15, 17 to 20) emptied.
    std::function<void(int oldLineCount)> ClearLines;
    // The View menu's two product-information checks cleared and the product picture hidden.
    std::function<void()> HideProductInformation;
    // The screen's mouse pointer.
    std::function<void(int pointer)> SetMousePointer;

    // CR.updateproductbox, CR.updatetransbox and CR.showit (the current line drawn in its grid row).
    std::function<void()> UpdateProductBox;
    std::function<void()> UpdateTransBox;
    std::function<void()> ShowLine;
    // A grid row for a line that has none yet, scrolled into view as the entry box does for a new line.
    std::function<void(int line)> EnsureGridRow;
    // The delete-row command on a line, without its question: the window takes the line back whole
    // (grid, arrays, totals). Without a window the line is taken back from the arrays alone.
    std::function<void(int line)> DeleteRow;

    // PoleDisplay(mode, amount) of the customer pole display.
    std::function<void(int mode, Money amount)> PoleDisplay;

    // The modal windows a carry-along kit opens for a component: the quantity keypad CRQty (with
    // DialogExchange.KeypadPriceMode set) for the current line, and the serial-number window.
    std::function<void()> AskQuantity;
    std::function<void()> AskSerial;
};
