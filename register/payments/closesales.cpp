/*
 * Takes the sales figures from the open sales table into an array and later turns that array into
 * one export row. GetCloseSales reads what OpenCloseSales opened and shuts it again, so the two
 * run as a pair, and PutQBImport then works from the array alone. QBImportValue maps an export
 * column's position to sales rows. Failures of the export are reported through
 * DialogExchange.PostFailed, which is set here but not reset.
 */
#include "register/payments/closesales.h"

#include "common/filenames.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"
#include "register/core/dbretry.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/tender/sales.h"

namespace {

std::string CloseOpenFailureText(const std::string& description, int number) {
    return description + "\rError: " + std::to_string(number) + " Error Occurred in Sub OPENSALES.";
}

}  // namespace

void OpenCloseSales(RegisterState& st, suite::PostingNotes* notes) {
    OpenSalesTable(st, notes, CloseOpenFailureText);
}

void GetCloseSales(RegisterState& st, CloseSalesArray& totals) {
    DbHandlesRecord& h = st.DbHandles;
    try {
        // Bof and Eof together mean an empty table, where MoveFirst would raise an error.
        if (h.Sales.isOpen() && !(h.Sales.Bof() && h.Sales.Eof())) {
            // By each row's own number: a missing row moves no other figure.
            for (h.Sales.MoveFirst(); !h.Sales.Eof(); h.Sales.MoveNext()) {
                const db::Variant record = h.Sales("Record");
                if (record.IsNull()) continue;
                const int64_t n = record.toInt64();
                // A row number outside the copied range is skipped, which keeps the write inside
                // the array and the report's working cells untouched.
                if (n < 0 || n > SalesRow::Last) continue;
                totals[static_cast<size_t>(n)] = suite::NullToZero(h.Sales("Current")).toMoney();
            }
        }
    } catch (const rt::RuntimeError&) {
    }
    // Outside the try, so the table is closed whether the reading finished, stopped on an error or
    // found no rows.
    CloseSales(st);
}

// The order is tied to the case numbers in QBImportValue: a name moved or inserted here needs its
// case moved too.
const std::array<const char*, 19> kQBImportFields = {
    "Sales", "Services Income", "Rental Income", "Special Charges", "Sales Tax1", "Sales Tax2", "Sales Tax3",
    "Cash",  "Checks",          "Visa",          "MasterCard",      "Amex",       "Novus",      "User Defined1",
    "User Defined2", "User Defined3", "Accounts Receivable", "Gift Certificates", "Food Stamps"};

Money QBImportValue(const CloseSalesArray& t, size_t field) {
    auto day = [&](int item) { return t[static_cast<size_t>(SalesRow::DayItems + item)]; };
    auto tender = [&](int slot) { return t[static_cast<size_t>(SalesRow::DayTenders + slot)]; };
    switch (field) {
        case 0: return -day(SalesItem::ProductSales);
        case 1: return -day(SalesItem::ServiceSales);
        case 2: return -day(SalesItem::Rentals);
        case 3: return -day(SalesItem::SpecialCharges);
        case 4: return -day(SalesItem::TaxCollected1);
        case 5: return -day(SalesItem::TaxCollected2);
        case 6: return -day(SalesItem::TaxCollected3);
        case 7: return tender(TenderSlot::Cash);
        case 8: return tender(TenderSlot::Check);
        case 9: return tender(2);
        case 10: return tender(3);
        case 11: return tender(4);
        case 12: return tender(5);
        case 13: return tender(7);
        case 14: return tender(8);
        case 15: return tender(9);
        // Slot 6 is left out of the plain tender columns because it is netted here: 120.00 in the
        // slot and 50.00 of account payments give 70.00, and the result goes negative when
        // payments are larger.
        case 16: return tender(6) - day(SalesItem::AccountPayments);
        case 17: return tender(TenderSlot::GiftCertificate) - day(SalesItem::GiftCertsSold);
        case 18: return tender(TenderSlot::FoodStamps);
        default: return Money();
    }
}

void PutQBImport(RegisterState& st, const CloseSalesArray& totals, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    if (!OpenDb(st, DbNumber::QBImport, notes)) {
        st.DialogExchange.PostFailed = 1;
        suite::CloseQuietly(h.QBImport, h.QBImportDb);
        return;
    }
    // A row the store does not take (a full disk) is told, and the close it belongs to is not made.
    DbStepRule rule(st, "  (PutQBImport)", "In Sub PutQBImport.  ERROR: ", notes);
    const bool added = rule.Step([&] {
        // The step can run again after a lock, so a row begun by the previous attempt is dropped
        // before a new one is added.
        if (h.QBImport.EditMode() != db::dbEditNone) h.QBImport.CancelUpdate();
        h.QBImport.AddNew();
        h.QBImport.Fields("Date").setValue(db::Variant(rt::Format(rt::Now(), "mm-dd-yyyy")));
        h.QBImport.Fields("Exported").setValue(db::Variant(std::string()));
        for (size_t i = 0; i < kQBImportFields.size(); ++i)
            h.QBImport.Fields(kQBImportFields[i]).setValue(db::Variant(QBImportValue(totals, i)));
        h.QBImport.Update();
    });
    if (!added) {
        st.DialogExchange.PostFailed = 1;
        // Cancelling can itself raise an error; trapping it here lets the closing below still run.
        try {
            if (h.QBImport.EditMode() != db::dbEditNone) h.QBImport.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
    }
    suite::CloseQuietly(h.QBImport, h.QBImportDb);
}
