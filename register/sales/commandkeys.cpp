// The sales window's command keys: the key-down handler of the entry box, which every command button,
// product key and "XXYZ" number ends in, and the commands it runs on the lines of the transaction.
#include <algorithm>
#include <cmath>

#include "platform/runtime/errors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/fatal.h"
#include "register/core/lookup.h"
#include "register/core/messages.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/totals.h"
#include "register/receipts/pole.h"
#include "register/sales/prodsel.h"
#include "register/sales/productscrn.h"
#include "register/sales/transo.h"
#include "register/tender/translog.h"
#include "register/sales/cr.h"

namespace {

// Settings cell 8 set while a line is taken back without the question, and put back after.
struct NoDeletePrompt {
    RegisterState& st;
    uint8_t kept;
    explicit NoDeletePrompt(RegisterState& s) : st(s), kept(s.Settings.Cells[SysDefCell::NoDeletePrompt]) {
        st.Settings.Cells[SysDefCell::NoDeletePrompt] = 1;
    }
    ~NoDeletePrompt() { st.Settings.Cells[SysDefCell::NoDeletePrompt] = kept; }
    NoDeletePrompt(const NoDeletePrompt&) = delete;
    NoDeletePrompt& operator=(const NoDeletePrompt&) = delete;
};

constexpr int kCtrlOrAlt = ui::vbCtrlMask | ui::vbAltMask;

}  // namespace


void CR::Text1_KeyDown(int& KeyCode, int Shift) {
    RegisterState& s = st_;
    try {
        switch (KeyCode) {
        case RegisterKey::Up:
            KeyCode = 0;
            lineUp(Shift);
            return;
        case RegisterKey::Down:
            KeyCode = 0;
            lineDown(Shift);
            return;
        case RegisterKey::PageUp:
            pageUp();
            return;
        case RegisterKey::PageDown:
            pageDown();
            return;
        case RegisterKey::Home:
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
            if (s.TransHeader.LineCount >= s.Station.GridRows)
                Grid1->setTopRow(s.TransHeader.LineCount - s.Station.GridShown);
            s.TransHeader.CurrentLine = s.TransHeader.LineCount;
            afterMove();
            return;
        case RegisterKey::Delete:
            if (Shift == 0) return;  // the box deletes a character
            KeyCode = 0;
            if (Shift & kCtrlOrAlt) {
                abortTransaction();
            } else {
                deleteRow();
            }
            return;
        case RegisterKey::F5:
            KeyCode = 0;
            if (Shift & kCtrlOrAlt) {
                abortTransaction();
            } else {
                deleteRow();
            }
            return;
        case RegisterKey::F2:
            KeyCode = 0;
            notBuiltYet("The touch menu");
            return;
        case RegisterKey::F3:
            KeyCode = 0;
            notBuiltYetGreyed(s.CurrentCustomer.Identified == -1 ? "The customer manager" : "The customer selection");
            return;
        case RegisterKey::F4:
            KeyCode = 0;
            greykeys(1);
            ShowTransO(s, this);
            greykeys(0);
            return;
        case RegisterKey::F6:
            KeyCode = 0;
            s.DialogExchange.DialogResult = 0;
            notBuiltYetGreyed("Recalling a transaction");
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
            notBuiltYetGreyed("The card window");
            return;
        case RegisterKey::F12:
            KeyCode = 0;
            vaBtn10_Click();
            return;
        default:
            return;
        }
    } catch (const RegisterStop&) {
        stopRegister();
    } catch (const rt::RuntimeError& e) {
        ErrorBox(s, static_cast<int16_t>(e.number()), e.description());
    }
}

// ---- moving through the lines ---------------------------------------------------------------------------

void CR::afterMove() {
    showit();
    updateproductbox();
}

void CR::lineUp(int Shift) {
    auto& h = st_.TransHeader;
    if (h.LineCount == 0) return;
    h.CurrentLine = static_cast<int16_t>(h.CurrentLine - 1);
    if (Shift > 0 && h.CurrentLine >= 1) moveline(0);
    if (h.CurrentLine < 1) h.CurrentLine = 1;
    if (h.CurrentLine < Grid1->topRow() + 1) Grid1->setTopRow(h.CurrentLine);
    afterMove();
}

void CR::lineDown(int Shift) {
    auto& h = st_.TransHeader;
    if (h.LineCount == 0) return;
    h.CurrentLine = static_cast<int16_t>(h.CurrentLine + 1);
    if (Shift > 0 && h.CurrentLine <= h.LineCount) moveline(1);
    if (h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
    if (Grid1->topRow() + st_.Station.GridShown < h.CurrentLine)
        Grid1->setTopRow(h.CurrentLine - st_.Station.GridShown);
    afterMove();
}

void CR::pageUp() {
    auto& h = st_.TransHeader;
    const auto& g = st_.Station;
    if (h.LineCount == 0) return;
    if (h.LineCount > g.GridLastRow) {
        if (h.CurrentLine > g.GridShown) {
            Grid1->setTopRow(h.CurrentLine - g.GridShown);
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

// ---- the product chooser --------------------------------------------------------------------------------

void CR::productLookup() {
    greykeys(1);
    ShowProdSel(st_, Text1, this);
    greykeys(0);
    // Each code runs through the entry box's Enter, in order, before the next is put in.
    EnterHandedBackCodes(st_, Text1, [this] { EnterLine(); });
}

// ---- the total key --------------------------------------------------------------------------------------

std::string CustomerReason(const RegisterState& s) {
    const auto& h = s.TransHeader;
    const auto& t = s.TransTotals;
    if (s.CurrentCustomer.Identified != 0) return {};
    std::string reason;
    if (h.Layaway == -1) reason = "(Layaway)";
    // A tax-3 exemption counts from a whole unit, rounded half to even.
    const bool exempt3 = std::nearbyint(t.Exempt3.toDouble()) != 0;
    if ((!t.Exempt1.isZero() || !t.Exempt2.isZero() || exempt3 || h.ExemptSet != 0) &&
        s.Settings.cell(SysDefCell::NoIdWhenExempt) == 0)
        reason = "(Tax Exempt)";
    if (!reason.empty()) return reason;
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
        const std::string line1 = s.MiscText.PoleLine1, line2 = s.MiscText.PoleLine2;
        s.MiscText.PoleLine1 = "    ID  Required";
        s.MiscText.PoleLine2.clear();
        screen.ShowOnPole(PoleKind::Clear, Money());
        screen.ShowOnPole(PoleKind::Idle, Money());
        s.MiscText.PoleLine1 = line1;
        s.MiscText.PoleLine2 = line2;
        RegisterMessage(s, screen, RegisterMessageCode::IdRequired);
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
        if (answer != ui::vbNo) return;
    }
    // 4.
    for (int i = 1; i <= h.LineCount && i < kLineSlots; ++i) {
        const auto l = static_cast<size_t>(i);
        const int16_t type = s.SaleLine.TypeCode[l];
        if ((type == LineType::Rental || type == LineType::Payment || type == LineType::GiftCertificate) &&
            s.SaleLine.Quantity[l] <= Money()) {
            ui::MsgBox("A rental, payment, or gift certificate quantitity is zero or less.   Please process returns of "
                       "these items as 'Sales Returns'.",
                       ui::vbInformation, RegisterTitle(s));
            return;
        }
    }
    // 5.
    s.TenderState.Amount.fill(Money());
    s.TenderState.GiftCertCount = 0;
    // 6.
    s.DialogExchange.BulkInfoText = CustomerReason(s);
    // 7, 8, 9.
    const bool identified = s.CurrentCustomer.Identified != 0;
    const int rule = s.Settings.cell(SysDefCell::IdentifyCustomer);
    screen.greykeys(1);
    try {
        if (!identified && (rule == 1 || !s.DialogExchange.BulkInfoText.empty())) {
            RegisterMessage(s, screen, RegisterMessageCode::CustomerRequired);
        } else if (!identified && rule == 2 &&
                   ui::MsgBox("Customer has not been identified.  Do you want to identify the customer?", ui::vbYesNo,
                              RegisterTitle(s)) == ui::vbYes) {
            NotBuiltYet(s, "The customer selection");
        } else {
            const bool take = h.Recalled == 0;
            if (take) BumpTNum(s, BumpMode::Take, nullptr);
            screen.OpenTender();
        }
    } catch (...) {
        screen.greykeys(0);
        throw;
    }
    screen.greykeys(0);
}

void CR::totalKey() { TotalKey(st_, *this); }

void CR::OpenTender() {
    // Until the tender window comes, the sale goes back as a cancelled tender leaves it.
    notBuiltYet("The tender window");
    if (st_.TransHeader.Recalled == 0) BumpTNum(st_, BumpMode::GiveBack, TransactionLogRows());
}

// ---- deleting lines and the transaction ----------------------------------------------------------------

void CR::deleteRow() {
    RegisterState& s = st_;
    auto& h = s.TransHeader;
    const auto& g = s.Station;
    // 1.
    if (h.LineCount == 0) {
        RegisterMessage(s, *this, RegisterMessageCode::NothingToDelete);
        return;
    }
    // 2.
    if (s.Settings.cell(SysDefCell::NoDeletePrompt) == 0 &&
        ui::MsgBox("Delete highlighted Item?", ui::vbYesNo + ui::vbQuestion, RegisterTitle(st_)) != ui::vbYes)
        return;
    if (h.CurrentLine < 1 || h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
    if (h.LineCount == 1) {
        // 3. The last line: the lines start afresh; the customer and the options stay.
        if (Grid1->rows() > 1) Grid1->removeItem(1);
        if (g.GridRows > 0) Grid1->setRows(g.GridRows);
        Grid1->setHighlight(false);
        NewTransaction(s, *this, 1);
        AuditLog(s, AuditEvent::DeletedAllLines);
    } else {
        // 4.
        const int T = Grid1->topRow();
        while (Grid1->rows() <= h.LineCount) Grid1->addItem("", -1);
        Grid1->setRow(h.CurrentLine);
        Grid1->removeItem(h.CurrentLine);
        const int R = std::max(Grid1->rows(), static_cast<int>(g.GridRows));
        Grid1->setRows(h.LineCount == g.GridRows ? g.GridRowsPlusOne : R);
        redisplaylines();
        Grid1->setTopRow(T >= 2 ? T - 1 : 1);
        Grid1->setRows(R);
        ComputeTotals(s, *this, TotalsMode::Display);
    }
    // 5.
    if (h.CurrentLine < g.GridRows) {
        for (int r = h.CurrentLine + 1; r <= g.GridLastRow && r < Grid1->rows(); ++r) Grid1->setRowHeight(r, GridRowHeight);
    }
    // 6.
    updateproductbox();
}

void CR::removeLine(int line) {
    auto& h = st_.TransHeader;
    if (line < 1 || line > h.LineCount) return;
    h.CurrentLine = static_cast<int16_t>(line);
    NoDeletePrompt quiet(st_);
    deleteRow();
}

void AbortTransaction(RegisterState& s, SalesScreen& screen) {
    if (ui::MsgBox("Delete/Abort current Transaction?", ui::vbYesNo + ui::vbQuestion, RegisterTitle(s)) != ui::vbYes)
        return;
    FromDisk(s);
    NewTransaction(s, screen, 0);
    AuditLog(s, AuditEvent::AbortedTransaction);
}

void CR::abortTransaction() { AbortTransaction(st_, *this); }

void CR::stopRegister() {
    Form_Unload();
    close();
}
