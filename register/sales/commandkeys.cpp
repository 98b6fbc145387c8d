// The sales window's command keys: the key-down handler of the entry box, which every command button,
// product key and "XXYZ" number ends in; the procedures of salesflows.h it runs on this window, and the
// window's part in them (the grid's rows and scrolling).
#include <algorithm>

#include "platform/runtime/errors.h"
#include "platform/ui/keys.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/custsel.h"
#include "register/accounts/lookup.h"
#include "register/core/fatal.h"
#include "register/core/messages.h"
#include "register/core/numbering.h"
#include "register/payments/cardwindow.h"
#include "register/sales/pastflow.h"
#include "register/sales/prodsel.h"
#include "register/sales/productscrn.h"
#include "register/sales/recall.h"
#include "register/sales/transo.h"
#include "register/tender/tender.h"
#include "register/sales/cr.h"

namespace {

// Either modifier turns the line-deleting keys into the abort of the whole transaction; Shift
// alone does not.
constexpr int kCtrlOrAlt = ui::vbCtrlMask | ui::vbAltMask;

}  // namespace

void CR::Text1_KeyDown(int& KeyCode, int Shift) {
    // A lost link to the store offers Retry, which runs the key again.
    const int key = KeyCode;
    for (;;) {
        try {
            // runKey zeroes KeyCode before most actions, so each retry must put the saved key
            // back; otherwise the second pass would match no case and do nothing.
            KeyCode = key;
            runKey(KeyCode, Shift);
            return;
        } catch (const RegisterStop&) {
            StopRegister();
            return;
        } catch (const rt::RuntimeError& e) {
            // When the box does not ask for a retry the handler ends here, with KeyCode as runKey
            // left it.
            if (!ErrorBoxOrRetry(st_, static_cast<int16_t>(e.number()), e.description())) return;
        }
    }
}

// Setting KeyCode to 0 consumes the key, so the entry box does not act on it as well. It happens
// before the action, while the early returns that leave a key to the box come before the zeroing.
// Shift is the mask of modifier keys held, so a test against 0 accepts any of them.
void CR::runKey(int& KeyCode, int Shift) {
    RegisterState& s = st_;
    switch (KeyCode) {
    case RegisterKey::Up:
        KeyCode = 0;
        LineUp(s, *this, Shift);
        return;
    case RegisterKey::Down:
        KeyCode = 0;
        LineDown(s, *this, Shift);
        return;
    case RegisterKey::PageUp:
        pageUp();
        return;
    case RegisterKey::PageDown:
        pageDown();
        return;
    case RegisterKey::Home:
        // Without a modifier, Home keeps its KeyCode and moves the caret within the entry box; End
        // below works the same way.
        if (Shift == 0) return;
        KeyCode = 0;
        if (s.TransHeader.LineCount == 0) return;
        Grid1->setTopRow(1);
        s.TransHeader.CurrentLine = 1;
        afterMove();
        return;
    case RegisterKey::End:
        if (Shift == 0) return;
        KeyCode = 0;
        if (s.TransHeader.LineCount == 0) return;
        // Puts the last line at the bottom of the view: GridShown is the distance from the top row
        // to the bottom one, so with 40 lines and GridShown 9 the top row becomes 31.
        if (s.TransHeader.LineCount >= s.Station.GridRows)
            Grid1->setTopRow(s.TransHeader.LineCount - s.Station.GridShown);
        s.TransHeader.CurrentLine = s.TransHeader.LineCount;
        afterMove();
        return;
    case RegisterKey::Delete:
        if (Shift == 0) return;  // the box deletes a character
        [[fallthrough]];
    case RegisterKey::F5:
        KeyCode = 0;
        // Shift+Delete arrives here too and deletes the line, while Ctrl or Alt with Delete or F5
        // aborts the transaction.
        if (Shift & kCtrlOrAlt) {
            abortTransaction();
        } else {
            deleteRow();
        }
        return;
    case RegisterKey::F2:
        if (s.Build == RegisterBuild::Keyboard) return;  // no key of the keyboard build
        KeyCode = 0;
        vaBtn2_Click();
        return;
    case RegisterKey::F3:
        KeyCode = 0;
        greyedAround([&] {
            // An Identified value of -1 opens the manager for the current customer; any other
            // value goes to the selection first.
            if (s.CurrentCustomer.Identified == -1) {
                ShowCstmrMngr(s, this);
            } else {
                OpenCustomerSelection();
            }
        });
        return;
    case RegisterKey::F4:
        KeyCode = 0;
        greykeys(1);
        ShowTransO(s, this);
        greykeys(0);
        return;
    case RegisterKey::F6:
        KeyCode = 0;
        {
            // The block ends the life of the recall windows before the handler returns.
            RecallWindows windows(s, this);
            RecallKey(s, *this, windows);
        }
        return;
    case RegisterKey::F7:
        KeyCode = 0;
        AdjustHighlightedLine(s, *this, this);
        return;
    case RegisterKey::F8:
        KeyCode = 0;
        totalKey();
        return;
    case RegisterKey::F9:
        KeyCode = 0;
        productLookup();
        return;
    case RegisterKey::F11:
        KeyCode = 0;
        s.DialogExchange.DialogResult = 1;
        ShowCardWindow(s, devices(), this);
        return;
    case RegisterKey::F12:
        if (s.Build == RegisterBuild::Keyboard) return;  // no key of the keyboard build
        KeyCode = 0;
        vaBtn10_Click();
        return;
    default:
        return;
    }
}

// ---- moving through the lines ---------------------------------------------------------------------------

void CR::afterMove() {
    showit();
    updateproductbox();
}

void CR::DrawRow(int line) { drawRow(line, false); }

// Scrolls only when the line is at or above the top row, and makes it the top row.
void CR::ScrollUpTo(int line) {
    if (line < Grid1->topRow() + 1) Grid1->setTopRow(line);
}

void CR::ScrollDownTo(int line) {
    if (Grid1->topRow() + st_.Station.GridShown < line) Grid1->setTopRow(line - st_.Station.GridShown);
}

void CR::pageUp() {
    auto& h = st_.TransHeader;
    const auto& g = st_.Station;
    if (h.LineCount == 0) return;
    if (h.LineCount > g.GridLastRow) {
        if (h.CurrentLine > g.GridShown) {
            Grid1->setTopRow(h.CurrentLine - g.GridShown);
            // The line is taken from the row the grid actually reports, so the two stay in step.
            h.CurrentLine = static_cast<int16_t>(Grid1->topRow());
        } else {
            Grid1->setTopRow(1);
            h.CurrentLine = 1;
        }
    } else {
        h.CurrentLine = 1;
    }
    afterMove();
}

void CR::pageDown() {
    auto& h = st_.TransHeader;
    const auto& g = st_.Station;
    if (h.LineCount == 0) return;
    if (h.LineCount <= g.GridLastRow) {
        h.CurrentLine = h.LineCount;
    } else {
        const int T = Grid1->topRow();
        if (h.CurrentLine < T + g.GridShown) {
            h.CurrentLine = static_cast<int16_t>(std::min<int>(T + g.GridShown, h.LineCount));
        } else if (T + g.GridShown > h.LineCount) {
            h.CurrentLine = h.LineCount;
        } else if (h.CurrentLine + g.GridShown > h.LineCount) {
            Grid1->setTopRow(h.LineCount - g.GridShown);
            h.CurrentLine = h.LineCount;
        } else {
            Grid1->setTopRow(T + g.GridShown);
            h.CurrentLine = static_cast<int16_t>(Grid1->topRow() + g.GridShown);
        }
    }
    afterMove();
}

// ---- the command keys' procedures on this window -------------------------------------------------------

void CR::productLookup() { ProductLookup(st_, *this); }

void CR::ChooseProducts() {
    ShowProdSel(st_, Text1, this);
}

void CR::totalKey() { TotalKey(st_, *this); }

void CR::OpenTender() { ShowTender(st_, *this, devices(), this); }

void CR::OpenCustomerSelection() {
    ShowCustSel(st_, this);
}

void CR::LoadCustomerSelection() { LoadCustSel(st_, this); }

void CR::OpenLookUp() { ShowLookUp(st_, this); }

void CR::deleteRow() { DeleteRow(st_, *this); }

void CR::removeLine(int line) { RemoveLine(st_, *this, line); }

void CR::abortTransaction() { AbortTransaction(st_, *this); }

// ---- the grid's part in taking a line back --------------------------------------------------------------

void CR::RemoveOnlyGridRow() {
    // Row 0 is the heading, so the only line stands in row 1. Removing it shortens the grid, and
    // setRows then restores the full count of blank rows.
    if (Grid1->rows() > 1) Grid1->removeItem(1);
    if (st_.Station.GridRows > 0) Grid1->setRows(st_.Station.GridRows);
    Grid1->setHighlight(false);
}

void CR::RemoveGridRow(int line) {
    const auto& h = st_.TransHeader;
    const auto& g = st_.Station;
    const int T = Grid1->topRow();
    while (Grid1->rows() <= h.LineCount) Grid1->addItem("", -1);
    // The loop above first makes sure that a row exists for each line up to LineCount, counting
    // the heading row.
    Grid1->setRow(line);
    Grid1->removeItem(line);
    const int R = std::max(Grid1->rows(), static_cast<int>(g.GridRows));
    // The row count is set before the top row and settled at R after it; when LineCount equals
    // GridRows, the grid has GridRowsPlusOne rows while it scrolls.
    Grid1->setRows(h.LineCount == g.GridRows ? g.GridRowsPlusOne : R);
    // The view follows the lines up by one, from top row 4 to 3 for example, but never above row
    // 1.
    Grid1->setTopRow(T >= 2 ? T - 1 : 1);
    Grid1->setRows(R);
}

// Redraws `from` itself and everything after it. When `from` is past the last line nothing is
// drawn, but the current line is still highlighted across columns 0 to 5.
void CR::RedrawLinesFrom(int from) {
    const auto& h = st_.TransHeader;
    for (int i = from; i <= h.LineCount; ++i) drawRow(i, false);
    Grid1->setSelection(h.CurrentLine, 0, h.CurrentLine, 5);
    Grid1->setHighlight(true);
}

// Starts at the row after `row` and stops at GridLastRow or the grid's own last row, whichever
// comes first, so no missing row is addressed.
void CR::RestoreRowHeights(int row) {
    for (int r = row + 1; r <= st_.Station.GridLastRow && r < Grid1->rows(); ++r) Grid1->setRowHeight(r, GridRowHeight);
}

void CR::StopRegister() {
    Form_Unload();
    close();
}
