/*
 * Carries out the sales screen's commands on the open transaction: the way to tender, deleting,
 * moving through the lines and entering chosen products. The data sits in RegisterState, while
 * drawing, the pole display and the windows are reached through SalesScreen. Lines occupy slots 1
 * to LineCount of SaleLine, and TransHeader.CurrentLine names the one a command works on, so code
 * that shifts slots must keep both numbers and the drawn rows in step. RemoveLine deletes through
 * DeleteRow, which closes the gap with CloseUpCurrentLine, and LineUp and LineDown share MoveLine.
 */
#include "register/sales/salesflows.h"

#include <cmath>

#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/messages.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/totals.h"
#include "register/receipts/pole.h"

namespace {

// Settings cell 8 set while a line is taken back without the question, and put back after.
struct NoDeletePrompt {
    RegisterState& st;
    uint8_t kept;
    // The old value is taken in the initialiser list, before the body overwrites the cell. The
    // destructor puts it back on every way out of the scope, an exception included.
    explicit NoDeletePrompt(RegisterState& s) : st(s), kept(s.Settings.Cells[SysDefCell::NoDeletePrompt]) {
        st.Settings.Cells[SysDefCell::NoDeletePrompt] = 1;
    }
    ~NoDeletePrompt() { st.Settings.Cells[SysDefCell::NoDeletePrompt] = kept; }
    // A copy would write the kept value back a second time, at the end of its own life.
    NoDeletePrompt(const NoDeletePrompt&) = delete;
    NoDeletePrompt& operator=(const NoDeletePrompt&) = delete;
};

}  // namespace

// ---- the total key --------------------------------------------------------------------------------------

std::string CustomerReason(const RegisterState& s) {
    const auto& h = s.TransHeader;
    const auto& t = s.TransTotals;
    // An empty result means that nothing about the transaction calls for a customer; an identified
    // customer settles it at once.
    if (s.CurrentCustomer.Identified != 0) return {};
    std::string reason;
    if (h.Layaway == -1) reason = "(Layaway)";
    // A tax-3 exemption counts from a whole unit, rounded half to even.
    const bool exempt3 = std::nearbyint(t.Exempt3.toDouble()) != 0;
    // Replaces "(Layaway)" when both apply. The whole-unit rule for the third tax means that 0.5
    // rounds to 0 and does not count, while 0.6 rounds to 1 and does.
    if ((!t.Exempt1.isZero() || !t.Exempt2.isZero() || exempt3 || h.ExemptSet != 0) &&
        s.Settings.cell(SysDefCell::NoIdWhenExempt) == 0)
        reason = "(Tax Exempt)";
    if (!reason.empty()) return reason;
    // Reached only when the header gave no reason. The first line with a reason decides, and
    // within a line the order of the tests does: a serial-numbered rental is reported as "(Serial
    // Number)".
    for (int i = 1; i <= h.LineCount && i < kLineSlots; ++i) {
        const auto l = static_cast<size_t>(i);
        const int16_t flags = s.SaleLine.LineFlags[l];
        const int16_t type = s.SaleLine.TypeCode[l];
        if (flags & LineFlag::Layaway) return "(Layaway)";
        if (flags & LineFlag::SerialNumber) return "(Serial Number)";
        if (type == LineType::Rental) return "(Rental)";
        if (type == LineType::Payment) return "(Payment)";
    }
    return {};
}

// Runs its checks in order and returns at the first that stops the sale, before any tender amounts
// are cleared or a number is taken. Only the last branch opens the tender window.
void TotalKey(RegisterState& s, SalesScreen& screen) {
    auto& h = s.TransHeader;
    // 1.
    s.DialogExchange.DialogMessage.clear();
    if (h.LineCount == 0) {
        RegisterMessage(s, screen, RegisterMessageCode::NoProduct);
        return;
    }
    // 2. The first line that needs the buyer's identification is announced.
    for (int i = 1; i <= h.LineCount && i < kLineSlots; ++i) {
        if (!(s.SaleLine.LineFlags[static_cast<size_t>(i)] & LineFlag::IdRequired)) continue;
        const bool onMonitor = s.Station.CustomerDisplayOn == 1;
        if (onMonitor) screen.ShowIdRequired(true);
        // The pole's idle text is borrowed for the notice. Both lines are put back as soon as it
        // has been shown, before the message box, so the notice stays on the pole while the
        // cashier reads the message, and the pole is cleared afterwards.
        const std::string line1 = s.MiscText.PoleLine1, line2 = s.MiscText.PoleLine2;
        s.MiscText.PoleLine1 = "    ID  Required";
        s.MiscText.PoleLine2.clear();
        screen.ShowOnPole(PoleKind::Clear, Money());
        screen.ShowOnPole(PoleKind::Idle, Money());
        s.MiscText.PoleLine1 = line1;
        s.MiscText.PoleLine2 = line2;
        RegisterMessage(s, screen, RegisterMessageCode::IdRequired);
        if (onMonitor) screen.ShowIdRequired(false);
        screen.ShowOnPole(PoleKind::Clear, Money());
        break;
    }
    // 3. A return that would take back a type 1 commission.
    if (s.Settings.cell(SysDefCell::ReturnsOffCommissions) == 1 && h.SalesReturn != 0 && h.CommissionId.empty() &&
        s.CurrentProduct.CommissionCode == 1) {
        const int answer = ui::MsgBox(
            "This sales return needs an employee ID to adjust a Type 1 Commission granted on the original sale.  "
            "Select 'Yes' to cancel Tender, or 'No' to ignor Type 1 commissions for this return.",
            ui::vbYesNoCancel + ui::vbInformation, RegisterTitle(s));
        // Only No goes on to tender; Yes and Cancel both stop here.
        if (answer != ui::vbNo) return;
    }
    // 4.
    for (int i = 1; i <= h.LineCount && i < kLineSlots; ++i) {
        const auto l = static_cast<size_t>(i);
        const int16_t type = s.SaleLine.TypeCode[l];
        // Ordinary products pass with a negative quantity; a rental with quantity 0 or -1 ends the
        // command.
        if ((type == LineType::Rental || type == LineType::Payment || type == LineType::GiftCertificate) &&
            s.SaleLine.Quantity[l] <= Money()) {
            ui::MsgBox("A rental, payment, or gift certificate quantitity is zero or less.   Please process returns of "
                       "these items as 'Sales Returns'.",
                       ui::vbInformation, RegisterTitle(s));
            return;
        }
    }
    // 5. The change of the last tender goes with its amounts: OK works it out anew from this tender's.
    s.TenderState.clearAmountsAndComments();
    s.TenderState.ChangeDue = Money();
    s.TenderState.GiftCertCount = 0;
    // 6.
    s.DialogExchange.BulkInfoText = CustomerReason(s);
    // 7, 8, 9.
    const bool identified = s.CurrentCustomer.Identified != 0;
    const int rule = s.Settings.cell(SysDefCell::IdentifyCustomer);
    screen.greykeys(1);
    // The keys must come back even when one of the windows throws, so they are released here as
    // well before the exception goes on.
    try {
        // Rule 1 demands a customer for every sale, and a reason from CustomerReason demands one
        // under any rule. Rule 2 only asks: Yes opens the customer selection and ends the command
        // without tender, while No falls through to the tender branch.
        if (!identified && (rule == 1 || !s.DialogExchange.BulkInfoText.empty())) {
            RegisterMessage(s, screen, RegisterMessageCode::CustomerRequired);
        } else if (!identified && rule == 2 &&
                   ui::MsgBox("Customer has not been identified.  Do you want to identify the customer?", ui::vbYesNo,
                              RegisterTitle(s)) == ui::vbYes) {
            screen.OpenCustomerSelection();
        } else {
            // The number is taken before the tender window opens, and not again for a transaction
            // that keeps the one it has.
            if (!KeepsItsNumber(s)) BumpTNum(s, BumpMode::Take, nullptr);
            screen.OpenTender();
        }
    } catch (...) {
        screen.greykeys(0);
        throw;
    }
    screen.greykeys(0);
}

// ---- deleting lines and the transaction ----------------------------------------------------------------

void CloseUpCurrentLine(RegisterState& s) {
    auto& h = s.TransHeader;
    for (int i = h.CurrentLine; i <= h.LineCount - 1; ++i) s.SaleLine.copySlot(i + 1, i);
    // The vacated slot is emptied whole, so that nothing of the deleted line (its serial number, a kit
    // component's unit) can come back on the next line entered there.
    if (h.LineCount >= 1 && h.LineCount < kLineSlots) s.SaleLine.clearSlot(h.LineCount);
    h.LineCount = static_cast<int16_t>(h.LineCount - 1);
    // The highlight goes to the line before the deleted one; after deleting the first line it
    // stays at 1.
    if (h.CurrentLine > 1) h.CurrentLine = static_cast<int16_t>(h.CurrentLine - 1);
}

void DeleteRow(RegisterState& s, SalesScreen& screen) {
    auto& h = s.TransHeader;
    const auto& g = s.Station;
    // 1.
    if (h.LineCount == 0) {
        RegisterMessage(s, screen, RegisterMessageCode::NothingToDelete);
        return;
    }
    // 2.
    if (s.Settings.cell(SysDefCell::NoDeletePrompt) == 0 &&
        ui::MsgBox("Delete highlighted Item?", ui::vbYesNo + ui::vbQuestion, RegisterTitle(s)) != ui::vbYes)
        return;
    // A highlight outside the lines falls back to the last line, so the slot and row work below
    // gets a valid index.
    if (h.CurrentLine < 1 || h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
    if (h.LineCount == 1) {
        // 3. The last line: the lines start afresh; the customer and the options stay.
        screen.RemoveOnlyGridRow();
        NewTransaction(s, screen, 1);
        AuditLog(s, AuditEvent::DeletedAllLines);
    } else {
        // 4. The row goes, the lines after it move up and are drawn again, the pole cleared.
        const int from = h.CurrentLine;
        // The row number is kept in `from` because CloseUpCurrentLine lowers CurrentLine, while
        // redrawing has to begin at the gap.
        screen.RemoveGridRow(from);
        CloseUpCurrentLine(s);
        screen.RedrawLinesFrom(from);
        screen.ShowOnPole(PoleKind::Clear, Money());
        ComputeTotals(s, screen, TotalsMode::Display);
    }
    // 5.
    if (h.CurrentLine < g.GridRows) screen.RestoreRowHeights(h.CurrentLine);
    // 6.
    screen.updateproductbox();
}

// Points CurrentLine at the wanted line, because DeleteRow works on the highlighted one. A number
// outside the lines is ignored and leaves the highlight alone.
void RemoveLine(RegisterState& s, SalesScreen& screen, int line) {
    auto& h = s.TransHeader;
    if (line < 1 || line > h.LineCount) return;
    h.CurrentLine = static_cast<int16_t>(line);
    NoDeletePrompt quiet(s);
    DeleteRow(s, screen);
}

void AbortTransaction(RegisterState& s, SalesScreen& screen) {
    if (ui::MsgBox("Delete/Abort current Transaction?", ui::vbYesNo + ui::vbQuestion, RegisterTitle(s)) != ui::vbYes)
        return;
    FromDisk(s);
    NewTransaction(s, screen, 0);
    AuditLog(s, AuditEvent::AbortedTransaction);
}

// ---- moving through the lines ----------------------------------------------------------------------------

void MoveLine(RegisterState& s, SalesScreen& screen, int direction) {
    const int L = s.TransHeader.CurrentLine;
    const int M = direction == 0 ? L + 1 : L - 1;
    s.SaleLine.swapSlots(L, M);
    screen.DrawRow(M);
}

void LineUp(RegisterState& s, SalesScreen& screen, int shift) {
    auto& h = s.TransHeader;
    if (h.LineCount == 0) return;
    h.CurrentLine = static_cast<int16_t>(h.CurrentLine - 1);
    if (shift > 0 && h.CurrentLine >= 1) MoveLine(s, screen, 0);
    if (h.CurrentLine < 1) h.CurrentLine = 1;
    screen.ScrollUpTo(h.CurrentLine);
    screen.showit();
    screen.updateproductbox();
}

void LineDown(RegisterState& s, SalesScreen& screen, int shift) {
    auto& h = s.TransHeader;
    if (h.LineCount == 0) return;
    // The mirror of LineUp: on the last line the number passes LineCount, so no swap is made with
    // the unused slot behind it, and it is then brought back.
    h.CurrentLine = static_cast<int16_t>(h.CurrentLine + 1);
    if (shift > 0 && h.CurrentLine <= h.LineCount) MoveLine(s, screen, 1);
    if (h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
    screen.ScrollDownTo(h.CurrentLine);
    screen.showit();
    screen.updateproductbox();
}

// ---- the product chooser --------------------------------------------------------------------------------

void ProductLookup(RegisterState& s, SalesScreen& screen) {
    screen.greykeys(1);
    screen.ChooseProducts();
    screen.greykeys(0);
    // The codes are entered only after the chooser has returned and the keys are released.
    EnterHandedBackCodes(s, screen);
}

int EnterHandedBackCodes(RegisterState& s, SalesScreen& screen) {
    // Taken first: entering a line may open windows that use the slots again.
    const auto codes = s.DialogExchange.ProdSelCodes;
    int entered = 0;
    for (const std::string& code : codes) {
        // Unused slots are skipped and not counted: "A", "", "B" returns 2. The result counts
        // codes handed to EnterLine, not lines it accepted.
        if (code.empty()) continue;
        screen.SetEntryText(code);
        screen.EnterLine();
        screen.DoEvents();
        ++entered;
    }
    return entered;
}
