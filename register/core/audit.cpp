/*
 * Turns a register event into text and appends it to the audit log. AuditLog checks the setting,
 * has AuditBlockText build the block and passes it to the suite's writer with the register's retry
 * limits. AuditBlockText writes the header and takes the event's own line from AuditEventText.
 * Totals, numbers and the cashier are read from the register state during the call, so an event
 * has to be logged before those values are cleared or replaced.
 */
#include "register/core/audit.h"

#include <cstdio>

#include "common/auditlog.h"
#include "platform/files/values.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/core/numbering.h"

namespace {

enum class Header { Transaction, Cashier };

// Decides whether the block names a transaction. A code not listed gets the cashier header without
// a number, so a new event about a sale needs a case here.
Header HeaderOf(int16_t code) {
    switch (code) {
    case AuditEvent::VoidAdjusted:
    case AuditEvent::TenderCanceled:
    case AuditEvent::SaleRecorded:
    case AuditEvent::SalesReturn:
    case AuditEvent::OpenTransactionStored:
    case AuditEvent::VoidNotAdjusted:
        return Header::Transaction;
    default:
        return Header::Cashier;
    }
}

std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

std::string AuditEventText(const RegisterState& st, int16_t code) {
    const std::string voided = TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence);
    const Money grand = st.TransTotals.SaleTotal + st.TransTotals.TaxTotal;
    switch (code) {
    case AuditEvent::ManagerOverride: return "Manager Override of Authorization Level";
    case AuditEvent::CashierIdentified: return "Started Cash Register/Successful Identification";
    case AuditEvent::IdentificationFailed: return "Failed or Canceled Identification Attempt";
    case AuditEvent::NoSale: return "Opened Cash Drawer--NoSale";
    case AuditEvent::AbortedTransaction: return "Aborted Transaction";
    case AuditEvent::VoidAdjusted: return "Voided Transaction: " + voided + " - Drawer Totals were ADJUSTED.";
    case AuditEvent::DeletedAllLines: return "Deleted All Lines From Transaction";
    case AuditEvent::DrawerTotalsChanged: return "Changed or Cleared Drawer Totals";
    case AuditEvent::TenderCanceled: return "Canceled Tender Window";
    case AuditEvent::SaleRecorded: {
        Money total = grand;
        // In any food stamp mode the food stamp tax is taken off again. A sale of 20.00 with 1.60
        // tax, 0.40 of it food stamp tax, is logged as 21.20.
        if (st.TransHeader.FoodStampMode != 0) total -= st.FoodStampTotals.TaxTotal;
        return "Sale Recorded. Transaction Total:  " + total.toString();
    }
    case AuditEvent::SalesReturn:
        // In mode 3 the line reports the qualified food stamp amount instead of sale plus tax.
        if (st.TransHeader.FoodStampMode == 3)
            return "Food Stamp Return. Total Returned:  " + st.FoodStampTotals.Qualified.toString();
        return "Sales Return. Total Returned:  " + grand.toString();
    case AuditEvent::OpenTransactionStored: return "Open Transaction Stored (Work/Repair/Claim Ticket/Order).";
    case AuditEvent::VoidNotAdjusted:
        return "Voided Transaction: " + voided + " - Drawer Totals were NOT ADJUSTED.";
    case AuditEvent::CashPaidOut: return "Cash Paid Out.";
    case AuditEvent::PaidOutDrawerOpened: return "Opened Cash Drawer from Cash Paid Out Window.";
    case AuditEvent::QuickAdjustStart:
        return "Entered the Quick Products Adjustments Window -- Adjustments follow.";
    default: return "";
    }
}

std::string AuditBlockText(const RegisterState& st, int16_t code, rt::Date now) {
    // An adjustment line returns early with no date or cashier; those stand in the
    // QuickAdjustStart block before it. It reads the scratch slot of SaleLine, so the product code
    // and quantity must be there before the call.
    if (code == AuditEvent::QuickAdjustLine) {
        const auto s = static_cast<size_t>(kScratchLine);
        return "Product Code: " + st.SaleLine.ProductCode[s] + "  Adjustment: " +
               files::PrintNumberText(files::Value(st.SaleLine.Quantity[s])) + "\r\n";
    }
    const rt::DateParts p = rt::SplitDate(now);
    // This line of a single space sets the block apart from the one before and counts as the first
    // of its five lines.
    std::string text = " \r\n";
    text += "Date: " + Two(p.month) + "-" + Two(p.day) + "-" + std::to_string(p.year) + "   Time: " + Two(p.hour) +
            ":" + Two(p.minute) + ":" + Two(p.second) + "\r\n";
    if (HeaderOf(code) == Header::Transaction) {
        const bool voidEvent = code == AuditEvent::VoidAdjusted || code == AuditEvent::VoidNotAdjusted;
        // A void is logged under the number of the transaction being voided; the other events use
        // the current transaction's number.
        const std::string number = voidEvent ? TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence)
                                             : st.Numbering.NumberText;
        text += "Transaction #: " + number + "     Cashier ID: " + st.Cashier.EmployeeId + "\r\n";
    } else {
        text += "Cashier ID: " + st.Cashier.EmployeeId + "\r\n";
    }
    text += "Computer:  " + st.Station.ComputerName + "\r\n";
    text += AuditEventText(st, code) + "\r\n";
    return text;
}

void AuditLog(RegisterState& st, int16_t code) {
    // Tested first, so with the log off no text is built and the pointer does not change.
    if (st.Settings.cell(SysDefCell::AuditLogOn) == 0) return;
    ui::SetMousePointer(ui::vbHourglass);
    suite::AppendToAuditLog(st, RegisterRetryLimits(st), AuditBlockText(st, code, rt::Now()));
    // The pointer that stood before the call is not brought back: an adjustment line ends with the
    // default one, other events with the one RegisterPointer chooses.
    ui::SetMousePointer(code == AuditEvent::QuickAdjustLine ? ui::vbDefault : RegisterPointer(st));
}
