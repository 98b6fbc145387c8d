/*
 * Holds the fixed table list of the grid window and derives from a table's number its menu
 * settings and start-up query name. The number is the key throughout: it indexes the list, selects
 * the exceptions in MenusOf and ends the start-up name. The SQL helpers work from the table's name
 * instead, and their results are meant to be joined with further clauses.
 */
#include "office/dbwindow/officetable.h"

#include "common/enums.h"
#include "common/officerules.h"
#include "platform/db/sql_text.h"

namespace office {

namespace {

namespace F = AuthFunction;

// A row's position is its table number, so the order is fixed: "Sales" must stay at 11, the
// archives at 21 and the keys at 23 to agree with the constants and with MenusOf.
const std::array<OfficeTable, kOfficeTableCount> kTables = {{
    {"&Product 1", "PRODUCTS.MDB", "Product1", F::AccessProductDbs},
    {"Product &2", "PRODUCTS.MDB", "Product2", F::AccessProductDbs},
    {"P&urchase Orders", "PO.MDB", "PO", F::AccessPoDb},
    {"&Customer", "CUSTOMER.MDB", "Customer", F::AccessCustomerDb},
    {"Emplo&yee", "EMPLOYEE.MDB", "Employee", F::AccessEmployeeDb},
    {"&Vendor", "VENDOR.MDB", "Vendor", F::AccessVendorDb},
    {"Laya&way", "CUSTOMER.MDB", "Layaway", F::AccessLayawayDb},
    {"&A/R Transactions", "CUSTOMER.MDB", "Receive", F::AccessArDb},
    {"&Rental", "CUSTOMER.MDB", "Rent", F::AccessRentalDb},
    {"Customer &History", "HISTORY.MDB", "History", F::AccessHistoryDb},
    {"&Kits", "KITS.MDB", "Kits", F::AccessKitsDb},
    {"&Sales Totals", "SALES.MDB", "Sales", F::AccessSalesDb},
    {"O&pen Transactions", "OPENTRAN.MDB", "OpenTran", F::AccessOpenTranDb},
    {"&Tax Exempt", "TAXEXMPT.MDB", "Taxexempt", F::AccessTaxExemptDb},
    {"Serial &Numbers", "SERIALNO.MDB", "SerialNo", F::AccessSerialDb},
    {"&Gift Certificates", "GIFT.MDB", "Gift", F::AccessGiftDb},
    {"Pai&d Out", "PAIDOUT.MDB", "PaidOut", F::AccessPaidOutDb},
    {"Company In&fo", "INFO.MDB", "Info", F::AccessInfoDb},
    {"C&onsignor ", "CONSIGN.MDB", "Consign", F::AccessConsignorDb},
    {"Transaction &Log", "TACTION.MDB", "Transaction Log", F::AccessTransLogDb},
    {"Draw&ers", "DRAWERS.MDB", "Drawers", F::AccessDrawersDb},
    {"Arch&ived Data", "", "Sales", F::AccessArchives},
    {"&QuickBooks Import Data", "QBImport.MDB", "QBImport", F::QuickBooksFiles},
    {"Touch Programmable Ke&ys", "", "Programmable Key Matrix", -1},
}};

}  // namespace

// Both ends are tested before indexing, so -1 and 24 give row 0, its access right included.
const OfficeTable& OfficeTableOf(int16_t n) { return kTables[n >= 0 && n < kOfficeTableCount ? n : 0]; }

TableMenus MenusOf(int16_t n) {
    TableMenus m;
    m.mnupo = m.zeroBarCodes = n == 0;
    m.deleteExported = n == 22;
    m.mnupo2 = n == 2;
    m.statusPanels = n == 0 ? 3 : 2;
    // Adding rows stays allowed here; only changing and deleting are switched off.
    if (n == kSalesTable) m.editing = m.deleting = false;
    if (n == kKeysTable) {
        m.deleting = m.addNew = m.queryMenu = m.recordForms = false;
        // Editing stays on for this table, so columns 0 and 1 are locked and typing starts at
        // column 2.
        m.lockedColumns = 2;
    }
    return m;
}

// The closing blank lets a WHERE or ORDER BY part follow directly, since GridQueryRecord::Source
// joins the parts without a separator.
std::string TableSelect(const std::string& table) { return "SELECT * FROM " + db::SqlName(table) + " "; }
std::string TableUpdatePrefix(const std::string& table) { return "UPDATE " + db::SqlName(table) + " SET "; }
std::string StartupQueryName(int16_t n) { return "Startup " + std::to_string(n); }

}  // namespace office
