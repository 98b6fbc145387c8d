/*
 * Carries out the sales window's menu items on the register state and shows the result through the
 * SalesScreen. The menu handlers wrap most items in RunMenuItem, which catches a run-time error,
 * repairs the current line and the totals and, on Retry, runs the item again. Items that need a
 * right ask for it before they change anything. Line work goes through TransHeader.CurrentLine, a
 * shared 1-based cursor, so code that moves it has to put it back.
 */
#include "register/sales/menuitems.h"

#include <algorithm>

#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/fatal.h"
#include "register/core/lookup.h"
#include "register/core/messages.h"
#include "register/core/numbering.h"
#include "register/core/pricing.h"
#include "register/core/rights.h"
#include "register/core/settingsfiles.h"
#include "register/core/totals.h"
#include "register/receipts/drawer.h"
#include "register/receipts/printer.h"
#include "register/sales/salesflows.h"

namespace {


// CheckAuthorization gives 0 for allowed, so a nonzero result is a refusal.
bool Refused(RegisterState& st, int16_t function) { return CheckAuthorization(st, function, 0) != 0; }

void RefreshBoxes(SalesScreen& screen) {
    screen.updateproductbox();
    screen.updatetransbox();
}

}  // namespace

void RunMenuItem(RegisterState& st, SalesScreen& screen, const std::function<void()>& item) {
    // Remembered before the item runs, because an item such as UpdatePrices moves CurrentLine and
    // an error can leave it in the middle of the list.
    const int16_t current = st.TransHeader.CurrentLine;
    // A lost link to the store offers Retry, which runs the item again.
    for (;;) {
        try {
            item();
            return;
        } catch (const rt::RuntimeError& e) {
            const bool again = ErrorBoxOrRetry(st, static_cast<int16_t>(e.number()), e.description());
            auto& h = st.TransHeader;
            // The failed item may have deleted lines, so the old line is restored only if it still
            // exists: with current at 5 and 4 lines left, CurrentLine stays where the item left
            // it.
            if (h.LineCount > 0 && current >= 1 && current <= h.LineCount) {
                h.CurrentLine = current;
                screen.showit();
            }
            ComputeTotals(st, screen, TotalsMode::Display);
            screen.updateproductbox();
            if (!again) return;
        }
    }
}

void UpdatePrices(RegisterState& st, SalesScreen& screen, PriceReset reset) {
    auto& h = st.TransHeader;
    auto& lines = st.SaleLine;
    if (h.LineCount <= 0) return;
    const int16_t current = h.CurrentLine;
    for (int16_t i = 1; i <= h.LineCount; ++i) {
        // Determineprice and showit take no line number, so the cursor itself walks the lines.
        h.CurrentLine = i;
        // Cleared before Determineprice runs, so the old level and discounts do not enter the new
        // price.
        if (reset == PriceReset::Reset) {
            lines.PriceLevel[At(i)] = 0;
            lines.DollarDiscount[At(i)] = Money();
            lines.PercentDiscount[At(i)] = 0;
        }
        Determineprice(st);
        screen.showit();
    }
    h.CurrentLine = current;
    screen.showit();
    ComputeTotals(st, screen, TotalsMode::Display);
    screen.updateproductbox();
}

void ResetDefaultTaxes(RegisterState& st, SalesScreen& screen) {
    putdefaulttax(st);
    RefreshBoxes(screen);
    ComputeTotals(st, screen, TotalsMode::Display);
}

bool ToggleSalesReturn(RegisterState& st, SalesScreen& screen) {
    if (Refused(st, AuthFunction::SalesReturn)) return false;
    auto& h = st.TransHeader;
    for (int i = 1; i <= h.LineCount; ++i) {
        if (st.SaleLine.TypeCode[At(i)] == LineType::GiftCertificate) {
            ui::MsgBox("Must delete gift certificate from the transacton before Sales Return status can be changed.  "
                       "The Gift Certificate can then be reentered. ",
                       ui::vbCritical, RegisterTitle(st));
            return false;
        }
    }
    // The mode is kept as -1 for on and 0 for off; a nonzero value turns to 0.
    h.SalesReturn = static_cast<int16_t>(h.SalesReturn == 0 ? -1 : 0);
    RefreshBoxes(screen);
    return true;
}

bool ToggleLayaway(RegisterState& st, SalesScreen& screen) {
    if (Refused(st, AuthFunction::AcceptLayaways)) return false;
    auto& h = st.TransHeader;
    h.Layaway = static_cast<int16_t>(h.Layaway == 0 ? -1 : 0);
    RefreshBoxes(screen);
    return true;
}

void RefreshTransactionNumber(RegisterState& st, SalesScreen& screen) {
    const auto& h = st.TransHeader;
    if (h.Stored != 0 || h.Recalled != 0) return;
    FromDisk(st);
    screen.updatetransbox();
}

void ShowCurrentCashier(const RegisterState& st) {
    const auto& c = st.Cashier;
    std::string text = "Cashier not Identified";
    if (!c.EmployeeId.empty()) {
        // The higher level counts: level 2 with an override of 5 shows 5. A level that is not
        // negative gets an extra space where the minus sign would stand.
        const int level = std::max<int>(c.Level, c.OverrideLevel);
        text = "Cashier's Receipt Name:  " + c.ReceiptName + "\nCashier's ID:  " + c.EmployeeId +
               "\nAuthorization Level:  " + (level < 0 ? "" : " ") + std::to_string(level);
    }
    ui::MsgBox(text, ui::vbInformation, "Current Cashier");
}

void ShowProductLocation(RegisterState& st) {
    const auto& h = st.TransHeader;
    if (h.LineCount <= 0) return;
    std::string code = st.SaleLine.ProductCode[At(h.CurrentLine)];
    getproduct(st, code, 1);
    ui::MsgBox("Location:  " + st.CurrentProduct.Location, ui::vbInformation, RegisterTitle(st));
}

void ShowInventoryQuantity(RegisterState& st) {
    if (st.TransHeader.LineCount <= 0) return;
    if (Refused(st, AuthFunction::ShowInventoryCost)) return;
    // BulkInfo leaves its text in DialogExchange.BulkInfoText, which is emptied again once the box
    // has been closed.
    BulkInfo(st);
    ui::MsgBox("Inventory Quantity:  " + st.DialogExchange.BulkInfoText, ui::vbInformation, RegisterTitle(st));
    st.DialogExchange.BulkInfoText.clear();
}

void OpenDrawerNoSale(RegisterState& st, StationDevices& devices) {
    if (Refused(st, AuthFunction::OpenDrawerNoSale)) return;
    if (st.Settings.cell(SysDefCell::DrawerType) != DrawerMethod::NoSaleReceipt) {
        OpenDrawer(st, devices);
    } else {
        // The printer that cannot be made counts as one that is offline.
        prn::Printer& printer = StationPrinter(devices);
        // Set up ahead of the first print call, so that an error in any of them, EndDoc included,
        // passes through the guard.
        prn::AbortOnFailure guard(printer);
        printer.Tab(17);
        printer.Print("NO SALE");
        printer.Print(" ");
        printer.EndDoc();
    }
    // A printer error leaves the procedure before this line, so a slip that failed is not audited.
    AuditLog(st, AuditEvent::NoSale);
}

bool ChooseColour(int32_t& colour) {
    try {
        // Cancel arrives as a run-time error, so the assignment is not reached and the old colour
        // stays.
        colour = static_cast<int32_t>(ui::Prompts().ShowColor(colour));
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

void DefaultColorsItem(RegisterState& st, TouchFileHealth& health) {
    DefaultColors(st);
    // A freshly built record carries the defaults. Only the four key colours are copied from it;
    // the other touch settings stay as they are.
    const TouchSettingsRecord defaults;
    auto& t = st.TouchSettings;
    t.LetterKeyColour = defaults.LetterKeyColour;
    t.FunctionKeyColour = defaults.FunctionKeyColour;
    t.PageZeroKeyColour = defaults.PageZeroKeyColour;
    t.PageKeyColour = defaults.PageKeyColour;
    health.SavedThisRun = true;
}

bool DisplayPictureThere(const RegisterState& st, const std::string& name) {
    const std::string path = st.Station.AppPath + "\\images\\" + name;
    if (files::FileExists(path)) return true;
    ui::MsgBox(path + "  does not exist.", ui::vbExclamation, RegisterTitle(st));
    return false;
}
