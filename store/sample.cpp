/*
 * Writes the first rows of a store's databases: the zeroed sales table of a new store, a sample
 * catalogue with customers, staff, papers and orders, a sample trading day, and the programmable
 * key matrix. The rows come from constant tables tied together by product, customer, vendor and
 * heading codes, so a code changed in one place has to change in the others. Each entry point
 * opens its databases, runs its fill steps inside one transaction and then closes them. Order
 * matters twice: the sample day edits sales rows that must have been laid before, and the label
 * samples edit products added earlier in the same transaction.
 */
#include "store/sample.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"
#include "store/catalogue.h"
#include "store/passwords.h"

namespace store::detail {

namespace {

namespace fn = suite::fn;

using Values = std::vector<std::pair<const char*, db::Variant>>;

std::string In(const std::string& folder, std::string_view file) { return folder + "/" + std::string(file); }

// Adds one row with the given fields; every other field takes its default.
void Add(db::Recordset& rs, const Values& values) {
    // The row exists once Update has saved it; a field that fails to take its value throws before
    // that, and the caller's transaction is rolled back.
    rs.AddNew();
    for (const auto& [name, value] : values) rs.Fields(name).setValue(value);
    rs.Update();
}

// Amounts are written as text and parsed, so "4.49" goes in as exactly that decimal and not as a
// rounded binary number. The parse result is dereferenced unchecked, so the text must be a
// well-formed amount; the callers pass literals from the tables here.
db::Variant Amount(const char* text) { return db::Variant(*Money::parse(text)); }
// Narrows to 16 bits so that the variant carries a 16-bit integer; n must lie within -32768 to
// 32767. Yes/no flags held in such fields are passed as -1 and 0.
db::Variant Short(int n) { return db::Variant(static_cast<int16_t>(n)); }
db::Variant Yes(bool on) { return db::Variant(on); }

// One row of the sample catalogue. The members from `serial` on have defaults, so an ordinary
// product stops after its inventory; a row that needs a later member has to spell out the ones
// before it, in this order.
struct Product {
    const char* code;
    const char* description1;
    const char* description2;
    const char* unit;
    const char* department;
    const char* sku;
    int taxCode;
    // 0 marks stock. FillProducts gives a vendor and reorder levels to those rows alone.
    int typeCode;
    // Goes into both the standard and the list price, so a sample product starts with no
    // difference between the two.
    const char* price;
    const char* cost;
    const char* inventory;
    // Also sets the product's commission code to 1 in FillProducts.
    bool serial = false;
    bool foodStamp = false;
    const char* kit = "";          // "K" kitted, "C" carry-along
    // The product this one is broken out of, with `bulkQty` units in each: the can 2001 names the
    // pack 2002 and 12.
    const char* bulkCode = "";
    const char* bulkQty = "0";
    // Stored whether or not `promo` is set; the flag is a field of its own.
    const char* promoPrice = "0";
    bool promo = false;
};

// Departments are numbers, as the management reports group them.
const Product kProducts[] = {
    {"1001", "Coffee Mug", "Stoneware, 12 oz", "EA", "1", "", 1, 0, "8.99", "3.50", "24"},
    {"1002", "Notebook", "College ruled, 100 sheets", "EA", "1", "012345678905", 1, 0, "3.49", "1.20", "60"},
    {"1003", "Ballpoint Pens", "Blue, box of 10", "BX", "1", "", 1, 0, "4.99", "1.75", "40"},
    {"1004", "Desk Lamp", "LED, adjustable arm", "EA", "1", "", 1, 0, "24.99", "11.00", "12", false, false, "", "",
     "0", "19.99", true},
    {"1005", "Batteries AA", "Alkaline, 4-pack", "PK", "1", "", 1, 0, "5.49", "2.10", "36"},
    {"2001", "Cola, 12 oz Can", "", "EA", "2", "", 1, 0, "0.75", "0.30", "6", false, true, "", "2002", "12"},
    {"2002", "Cola, 12-Pack", "", "PK", "2", "", 1, 0, "6.99", "3.20", "10", false, true},
    {"2003", "Bread, Whole Wheat", "24 oz loaf", "EA", "2", "", 0, 0, "2.79", "1.10", "15", false, true},
    {"2004", "Bananas", "", "LB", "2", "", 0, 0, "0.59", "0.22", "50", false, true},
    {"3001", "Camp Stove", "Two-burner, propane", "EA", "3", "", 1, 0, "49.99", "24.00", "6", false, false, "C"},
    {"3002", "Fuel Canister", "Propane, 16 oz", "EA", "3", "", 1, 0, "5.99", "2.40", "30"},
    {"3003", "Lighter", "Long reach", "EA", "3", "", 1, 0, "1.99", "0.60", "40"},
    {"3004", "Tent, 2 Person", "Dome, with fly", "EA", "3", "", 1, 0, "89.99", "42.00", "5"},
    {"3005", "Sleeping Bag", "Rated 20 F", "EA", "3", "", 1, 0, "39.99", "17.50", "8"},
    {"3010", "Camping Bundle", "Tent and sleeping bag", "EA", "3", "", 1, 0, "119.99", "59.50", "0", false, false,
     "K"},
    {"4001", "Carpet Cleaner", "Rental, per day", "DY", "4", "", 1, 2, "29.99", "0", "1"},
    {"5001", "Gift Certificate", "", "EA", "5", "", 0, 4, "25.00", "0", "0"},
    {"6001", "Cordless Drill", "18 V, with charger", "EA", "6", "", 1, 0, "79.99", "38.00", "4", true},
    {"7001", "Gift Wrapping", "Per package", "EA", "7", "", 0, 1, "3.00", "0", "0"},
    {"8001", "Payment on Account", "", "", "8", "", 0, 3, "0", "0", "0"},
    {"9001", "Delivery Charge", "Local delivery", "", "9", "", 0, 5, "10.00", "0", "0"},
};

// The groceries come from a second vendor, in packs; the rest of the stock from ACME, one at a time.
struct Reorder {
    // Must equal a code in kProducts, otherwise the entry is never matched and has no effect.
    const char* code;
    const char* point;
    const char* upTo;
    // Units per pack, against 1 for the products that fall back to ACME.
    int pack;
};
// Against the stock in kProducts, three of the four are below their reorder point (6 under 24, 10
// under 12, 15 under 18), while 2004 with 50 is above its 20, so the sample has both cases.
const Reorder kFreshReorders[] = {
    {"2001", "24", "48", 24}, {"2002", "12", "24", 4}, {"2003", "18", "30", 6}, {"2004", "20", "60", 10}};

// Writes the catalogue into two tables in step: product1 takes the main record and product2 the
// price levels, both under the same product code.
void FillProducts(db::Database& products) {
    db::Recordset p1 = products.OpenRecordset("product1", db::dbOpenTable);
    db::Recordset p2 = products.OpenRecordset("product2", db::dbOpenTable);
    for (const Product& p : kProducts) {
        Values v = {
            {"Product Code", p.code},
            {"Description One", p.description1},
            {"Description Two", p.description2},
            {"Sales Unit", p.unit},
            {"Department", p.department},
            {"SKU", p.sku},
            {"Tax Code", Short(p.taxCode)},
            {"Type Code", Short(p.typeCode)},
            {"Standard Price", Amount(p.price)},
            {"List Price", Amount(p.price)},
            {"Promotional Price", Amount(p.promoPrice)},
            {"Promotional O/R", Yes(p.promo)},
            {"Current Cost", Amount(p.cost)},
            {"Average Cost", Amount(p.cost)},
            {"Standard Sales Qty", Amount("1")},
            {"Inventory Qty", Amount(p.inventory)},
            {"Serial Number", Yes(p.serial)},
            {"Food Stamp", Yes(p.foodStamp)},
            {"Kitted/Carry Along", p.kit},
            {"Bulk Product Code", p.bulkCode},
            {"Bulk Brkdwn Qty", Amount(p.bulkQty)},
            {"Commission Code", Short(p.serial ? 1 : 0)},
        };
        // Services, rentals and the other lines that are not stock have no vendor.
        if (p.typeCode == 0) {
            // Stays null when the code has no entry among the fresh goods; the four fields below
            // then take the ACME defaults: point 2, up to 12, one at a time.
            const Reorder* fresh = nullptr;
            // One side is made a std::string so that the texts are compared and not the pointers.
            // For 2002 this finds point 12, up to 24 and packs of 4.
            for (const Reorder& r : kFreshReorders)
                if (std::string(r.code) == p.code) fresh = &r;
            v.push_back({"Vendor Code", fresh ? "FRESH" : "ACME"});
            v.push_back({"Reorder Point", Amount(fresh ? fresh->point : "2")});
            v.push_back({"Reorder Up To", Amount(fresh ? fresh->upTo : "12")});
            v.push_back({"Order In Qty Of", db::Variant(fresh ? fresh->pack : 1)});
        }
        Add(p1, v);
        Values levels = {{"Product Code", p.code}};
        // The one product with price levels. Its standard price is 4.99, so each level below is
        // visibly lower.
        if (std::string(p.code) == "1003") {
            // Quantity breaks at 5 and 10, and a price for each customer price code.
            levels.push_back({"Qty A", Amount("5")});
            levels.push_back({"Qty A Price", Amount("4.49")});
            levels.push_back({"Qty B", Amount("10")});
            levels.push_back({"Qty B Price", Amount("3.99")});
            // The five customer prices fall by 0.25 a step, from 4.50 for A to 3.50 for E. Tom
            // Baker in FillCustomers has price code A.
            levels.push_back({"Customer A Price", Amount("4.50")});
            levels.push_back({"Customer B Price", Amount("4.25")});
            levels.push_back({"Customer C Price", Amount("4.00")});
            levels.push_back({"Customer D Price", Amount("3.75")});
            levels.push_back({"Customer E Price", Amount("3.50")});
        }
        // Added for each product, with or without levels, so that a product1 row has its product2
        // partner.
        Add(p2, levels);
    }
}

// The codes here must agree with kProducts: 3001 is marked "C" and 3010 "K" there, and the
// components are products of their own.
void FillKits(db::Database& kits) {
    db::Recordset rs = kits.OpenRecordset("Kits", db::dbOpenTable);
    // A carry-along product brings its components onto the sale; a kitted product is sold as one line
    // and takes its components out of inventory.
    Add(rs, {{"Product Code", "3001"}, {"Show Kit", Short(0)}, {"Product 1", "3002"}, {"Qty 1", Amount("2")},
             {"Product 2", "3003"}, {"Qty 2", Amount("1")}});
    // The bundle's figures in kProducts follow from these parts: the costs 42.00 and 17.50 make
    // its 59.50, and the prices 89.99 and 39.99 make 129.98 against a bundle price of 119.99. Its
    // own inventory is 0 because the stock is counted on the parts.
    Add(rs, {{"Product Code", "3010"}, {"Show Kit", Short(-1)}, {"Product 1", "3004"}, {"Qty 1", Amount("1")},
             {"Product 2", "3005"}, {"Qty 2", Amount("1")}});
}

// Adds two customers and their receivable entries. An entry is tied to its customer by the
// customer code and repeats the name, so both have to be changed together.
void FillCustomers(db::Database& customers) {
    db::Recordset rs = customers.OpenRecordset("customer", db::dbOpenTable);
    Add(rs, {{"Customer Code", "C1001"}, {"Last Name", "Smith"}, {"First Name", "Jane"},
             {"Address", "12 Elm Street"}, {"City", "Springfield"}, {"State", "IL"}, {"Postal Code", "62701"},
             {"Phone", "217-555-0142"}, {"Heading Code", "MAIN"}, {"Auto Tax Code", Yes(false)},
             {"Tax Code", Short(9)}, {"Price Code", "S"}, {"Credit Limit", Amount("500.00")}});
    Add(rs, {{"Customer Code", "C1002"}, {"Last Name", "Baker"}, {"First Name", "Tom"},
             {"Company", "Baker's Hardware"}, {"Address", "400 Mill Road"}, {"City", "Springfield"},
             {"State", "IL"}, {"Postal Code", "62704"}, {"Phone", "217-555-0187"}, {"Heading Code", "MAIN"},
             {"Auto Tax Code", Yes(false)}, {"Tax Code", Short(9)}, {"Price Code", "A"},
             {"Credit Limit", Amount("0")}});

    // Jane Smith's account: a balance brought forward and a payment, 125.00 owing.
    db::Recordset ar = customers.OpenRecordset("receive", db::dbOpenTable);
    // Read once, so that the entries of both accounts are counted back from the same day even if
    // midnight passes during the fill.
    rt::Date today = rt::Today();
    Add(ar, {{"Customer Code", "C1001"}, {"Last Name", "Smith"}, {"First Name", "Jane"},
             {"Transaction Date", db::Variant(rt::DateAdd("d", -30, today))}, {"Payment", Amount("0")},
             {"Charge", Amount("150.00")}, {"Reference", "Balance Forward"}, {"Transaction", ""}});
    Add(ar, {{"Customer Code", "C1001"}, {"Last Name", "Smith"}, {"First Name", "Jane"},
             {"Transaction Date", db::Variant(rt::DateAdd("d", -10, today))}, {"Payment", Amount("25.00")},
             {"Charge", Amount("0")}, {"Reference", "Payment"}, {"Transaction", ""}});
    // Tom Baker's account: a charge, a payment, and a charge voided the same day (the pair the A/R
    // maintenance removes), 140.00 owing.
    const struct {
        // Counted back from today and negated for DateAdd, so the account looks recent whenever
        // the store is made.
        int daysAgo;
        const char* payment;
        // Negative for a void: the charge is cancelled by an opposite charge, not by a payment.
        const char* charge;
        const char* reference;
        // The voided pair shares its number as well as its date; a change to one of the two rows
        // must be made to the other.
        const char* transaction;
    } baker[] = {
        {45, "0", "240.00", "", "000101"},
        {20, "100.00", "0", "Payment", "000115"},
        {12, "0", "35.00", "", "000120"},
        {12, "0", "-35.00", "Voided", "000120"},
    };
    // The balance works out as 240.00 - 100.00 + 35.00 - 35.00 = 140.00.
    for (const auto& r : baker) {
        Add(ar, {{"Customer Code", "C1002"}, {"Last Name", "Baker"}, {"First Name", "Tom"},
                 {"Transaction Date", db::Variant(rt::DateAdd("d", -r.daysAgo, today))},
                 {"Payment", Amount(r.payment)}, {"Charge", Amount(r.charge)}, {"Reference", r.reference},
                 {"Transaction", r.transaction}});
    }
}

// Passwords go in as hashes made at the default, interactive cost, so these two rows take
// noticeably longer than the others. HashPassword throws when it runs out of memory, which rolls
// back the whole sample.
void FillEmployees(db::Database& employees) {
    db::Recordset rs = employees.OpenRecordset("employee", db::dbOpenTable);
    // Both commission rates are 0, so the 480.00 of sales earns the manager nothing.
    Add(rs, {{"Employee ID", kManagerId}, {"Password", HashPassword(kManagerPassword)},
             {"Receipt Name", "Manager"}, {"Level", Short(99)}, {"Last Name", "Manager"},
             {"Product Com Percent", db::Variant(0.0)}, {"Service Com Percent", db::Variant(0.0)},
             {"Period Com Products", Amount("480.00")}});
    // The commission is 2 % of 1250.00, which is 25.00, and 1 % of 300.00, which is 3.00.
    Add(rs, {{"Employee ID", kCashierId}, {"Password", HashPassword(kCashierPassword)},
             {"Receipt Name", "Cashier"}, {"Level", Short(1)}, {"Last Name", "Cashier"},
             {"Product Com Percent", db::Variant(2.0)}, {"Service Com Percent", db::Variant(1.0)},
             // This pay period's commissionable sales: 25.00 and 3.00 of commission.
             {"Period Com Products", Amount("1250.00")}, {"Period Com Services", Amount("300.00")}});
}

// Lays the heading MAIN, which the customers, vendors and the consignor name as their heading
// code, and the two vendors that FillProducts puts on stock products.
void FillDocuments(db::Database& info, db::Database& vendors) {
    db::Recordset rs = info.OpenRecordset("info", db::dbOpenTable);
    Add(rs, {{"Heading Code", "MAIN"}, {"Line 1", "Selvo Sample Store"}, {"Line 2", "100 Main Street"},
             {"Line 3", "Springfield, IL 62701"}, {"Line 4", "(217) 555-0100"}});
    db::Recordset v = vendors.OpenRecordset("vendor", db::dbOpenTable);
    Add(v, {{"Vendor Code", "ACME"}, {"Heading Code", "MAIN"}, {"Company Name", "Acme Supply Co."},
            {"Contact", "Order Desk"}, {"Address 1", "9 Industrial Park"}, {"City", "Peoria"}, {"State", "IL"},
            {"Postal Code", "61602"}});
    Add(v, {{"Vendor Code", "FRESH"}, {"Heading Code", "MAIN"}, {"Company Name", "Fresh Foods Co."},
            {"Contact", "Orders"}, {"Address 1", "200 Market Street"}, {"City", "Springfield"}, {"State", "IL"},
            {"Postal Code", "62703"}});
}

// Two filed receipts a person can open by number in the receipt window: a tape sale and a laser invoice,
// line by line (each filed with CR LF after it, as the register files a receipt).
const char* const kTapeReceipt[] = {
    "",
    "               MY STORE",
    "               1 MAIN ST",
    "",
    "",
    "",
    "   #003012          ",
    "   DATE: 13-Dec-26     TIME: 10:30 AM",
    "",
    "WIDGET",
    "     2.00 EA @     3.50  T          7.00",
    "SAFE",
    "     1.00 EA @1000000.00 N    1000000.00",
    "",
    "                      SUBTOTAL1000007.00",
    "                     SALES TAX10000000.00",
    "",
    "                         TOTAL11000007.00",
    "",
    "                          CASH11000010.00",
    "                        CHANGE      3.00",
    "",
};
const char* const kLaserInvoice[] = {
    "                                  HARDWARE PLUS",
    "                                 12 MAIN STREET",
    "                                         ",
    "                                         ",
    " ",
    " ",
    " ",
    " ",
    "                                                 ** I N V O I C E **",
    " ",
    "    JANE DOE                                     No.: 000777",
    "    SPRINGFIELD, IL  62701                       CUST-000000012345",
    "                                                 Salesperson: PAT",
    "                                                 Date: 13-Dec-26",
    "    ",
    " ",
    "",
    "TERMS: NET 30 DAYS",
    "-------------------------------------------------------------------------------",
    "                                                               List     Your",
    " Product Code    Description                       Qty Unit    Price    Price",
    "-------------------------------------------------------------------------------",
    "2001            HAMMER                             1.00 EA     15.00    12.00",
    " ",
    " ",
    "                                                              TOTAL     12.00",
    " ",
    "                                                               CASH      2.00",
    "ACCT 99                                                  AMOUNT DUE     10.00",
    " ",
    "                   *****************************************",
    "                             * * *  SUMMARY  * * *",
    "                   *****************************************",
    "                        LIST PRICE               15.00",
    "                        YOUR PRICE               12.00",
    "                        YOU SAVED                 3.00",
    "                   *****************************************",
    " ",
    " ",
    " ",
    "                    ________________________________________",
    " ",
    "                    ________________________________________",
    " ",
    "                    Authorization Signature:",
    " ",
    "                      X____________________________________",
    " ",
    " ",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA",
    " ",
    "NO REFUNDS",
    " ",
};

// The number of lines is deduced from the array, so lines can be added to a receipt without
// keeping a count. An empty line still gives its CR LF.
template <size_t N>
std::string ReceiptText(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// The Date field takes today's date while the date printed inside each text stays fixed, so the
// two differ.
void FillReceipts(db::Database& receipts) {
    db::Recordset rs = receipts.OpenRecordset("Receipt", db::dbOpenTable);
    const db::Variant today(rt::Today());
    Add(rs, {{"Transaction", kSampleTapeReceipt}, {"Date", today}, {"Receipt", ReceiptText(kTapeReceipt)}});
    Add(rs, {{"Transaction", kSampleLaserReceipt}, {"Date", today}, {"Receipt", ReceiptText(kLaserInvoice)}});
}

// A day of two sales on the sales table: 70.00 of products taxable by tax 1 with 5.60 of tax, paid 21.60
// in cash and 54.00 by Visa, in the day's, the month's and the year's rows alike; so that a new user can
// close a day at the register and then a month in the back office and see the figures move.
void FillSalesDay(db::Database& sales) {
    // Pairs of an offset within a period's block and the amount to put there. The two lists must
    // balance: 70.00 and 5.60 of tax make 75.60, as do the tenders 21.60 and 54.00.
    const std::pair<int, const char*> items[] = {{0, "70.00"}, {10, "2"}, {11, "5.60"}, {14, "70.00"}};
    const std::pair<int, const char*> tenders[] = {{0, "21.60"}, {2, "54.00"}};
    db::Recordset rs = sales.OpenRecordset("sales", db::dbOpenTable);
    // Seek looks up by the current index, so this has to come before the first call of `set`.
    rs.setIndex("Record");
    // Overwrites the amount of an existing row and does not add to it, so filling the day twice
    // leaves the same figures. The row must have been laid by FillNewStore.
    auto set = [&](int row, const char* amount) {
        rs.Seek("=", {Short(row)});
        rs.Edit();
        rs.Fields("Current").setValue(Amount(amount));
        rs.Update();
    };
    // Periods 0, 1 and 2 are the day, the month and the year. Tenders lie in blocks of 12 rows
    // from row 1, the other figures in blocks of 25 from row 40. So the 54.00 goes to rows 3, 15
    // and 27, and the tax of 5.60 to rows 51, 76 and 101. The highest row written is 104, which
    // kSalesRows must cover.
    for (int period = 0; period < 3; ++period) {
        for (const auto& [slot, amount] : tenders) set(1 + slot + 12 * period, amount);
        for (const auto& [item, amount] : items) set(40 + 25 * period + item, amount);
    }
    rs.Close();
}

// Two closes of the registers not yet written to the accounting export, as the registers record them
// (income and tax negative, tenders positive).
void FillQBImport(db::Database& qb) {
    // Each close must add up to zero across its columns. The first does: -42.50 - 3.40 + 25.90 +
    // 20.00.
    db::Recordset rs = qb.OpenRecordset("QBImport", db::dbOpenTable);
    const rt::Date today = rt::Today();
    Add(rs, {{"Date", db::Variant(rt::DateAdd("d", -2, today))}, {"Exported", ""}, {"Sales", Amount("-42.50")},
             {"Sales Tax1", Amount("-3.40")}, {"Cash", Amount("25.90")}, {"Checks", Amount("20.00")}});
    // Balances as well: -118.00 - 25.00 - 11.44 against 54.44 + 100.00.
    Add(rs, {{"Date", db::Variant(rt::DateAdd("d", -1, today))}, {"Exported", ""}, {"Sales", Amount("-118.00")},
             {"Services Income", Amount("-25.00")}, {"Sales Tax1", Amount("-11.44")}, {"Cash", Amount("54.44")},
             {"Visa", Amount("100.00")}});
    rs.Close();
}

// One page of programmable keys for the sample: its label and the products on it.
struct KeyPage {
    // Also the number of the key on page 0 that leads to the page, so it must be from 1 to 24.
    int page;
    const char* label;
    // Placed from the page's first key on, in this order. A page has 24 keys; a longer list would
    // run into the next page's rows.
    std::vector<const char*> codes;
};

const KeyPage kPages[] = {
    {1, "Office", {"1001", "1002", "1003", "1004", "1005"}},
    {2, "Grocery", {"2001", "2002", "2003", "2004"}},
    {3, "Camping", {"3001", "3010", "3002", "3003", "3004", "3005"}},
    {4, "Services", {"4001", "5001", "6001", "7001", "8001", "9001"}},
};

// Gives the first description of the product, or an empty text when the catalogue has no such
// code. The pointer is to a constant of kProducts and stays valid.
const char* LabelOf(const std::string& code) {
    for (const Product& p : kProducts) {
        if (code == p.code) return p.description1;
    }
    return "";
}

}  // namespace

// Turns a row number of the key matrix, counted from 1, into the words for its place: 1 to 24 are
// the page keys and 25 to 27 the product keys of page 0, and from 28 on each page takes 24 rows.
std::string KeyPosition(int number) {
    if (number >= 1 && number <= 24) return "Page 0, key for page " + std::to_string(number);
    if (number >= 25 && number <= 27) return "Page 0, product key " + std::to_string(number - 24);
    // Taking off 4 makes row 28 come out as 24, the start of page 1. Row 28 is page 1, key 1; row
    // 51 is page 1, key 24; row 52 is page 2, key 1. FillProductKeys uses the inverse of this.
    int page = (number - 4) / 24;
    int key = (number - 4) % 24 + 1;
    return "Page " + std::to_string(page) + ", key " + std::to_string(key);
}

// Every database is opened before the transaction begins, so that all of them are in it.
// Automatic label printing: purchase order "100" of four products (31 units ordered: a full 30-up sheet
// and one label over), and "Bar Code Labels" counts on three products (7 labels).
void FillLabelSamples(db::Database& products, db::Database& po) {
    struct Line {
        const char* code;
        const char* description;
        const char* unit;
        const char* ordered;
        const char* cost;
    };
    // Descriptions, units and costs repeat those of kProducts, so a change there has to be made
    // here too.
    const Line lines[] = {{"1001", "Coffee Mug", "EA", "12", "3.50"},
                          {"1002", "Notebook", "EA", "10", "1.20"},
                          {"1003", "Ballpoint Pens", "BX", "6", "1.75"},
                          {"1005", "Batteries AA", "PK", "3", "2.10"}};
    db::Recordset rows = po.OpenRecordset("PO", db::dbOpenTable);
    for (const Line& l : lines) {
        Add(rows, {{"PO Number", "100"}, {"Product Code", l.code}, {"Vendor Code", "ACME"},
                   {"Quantity Ordered", Amount(l.ordered)}, {"Quantity Received", Amount("0")},
                   {"Cost Per Item", Amount(l.cost)}, {"Description One", l.description}, {"Sales Unit", l.unit}});
    }
    // The products sought below must be in the table already, so FillProducts has to run first.
    db::Recordset p1 = products.OpenRecordset("product1", db::dbOpenTable);
    p1.setIndex("Product Code");
    for (const auto& [code, labels] : {std::pair{"1001", 2}, std::pair{"1004", 1}, std::pair{"3002", 4}}) {
        p1.Seek("=", {code});
        p1.Edit();
        p1.Fields("Bar Code Labels").setValue(labels);
        p1.Update();
    }
}

// A consignor whose two sold pieces a person can settle from Utilities > "&Consignment Report" (code
// SMITH): 20 % below 500.00 of sales, 15 % from it on, and a flat fee of 5.00. The products are the ones
// whose department is the consignor's code; the third has sold nothing yet.
void FillConsignment(db::Database& consign, db::Database& products) {
    db::Recordset c = consign.OpenRecordset("consign", db::dbOpenTable);
    // The pieces below bring 90.00 + 45.50 = 135.50 of sales, well under the break of 500, so the
    // 20 % rate applies: 27.10, besides the flat fee.
    Add(c, {{"Consignor Code", "SMITH"}, {"Heading Code", "MAIN"}, {"Percent", db::Variant(20.0)},
            {"Percent If Break Reached", db::Variant(15.0)}, {"Percent Break Amount", Amount("500")},
            {"Flat Fee", Amount("5")}, {"Flat Fee If Break Reached", Amount("0")},
            {"Flat Fee Break Amount", Amount("0")}, {"First Name", "Jane"}, {"Last Name", "Smith"},
            {"Address 1", "42 Craft Lane"}, {"City", "Springfield"}, {"State", "IL"}, {"Postal Code", "62704"}});
    struct Piece {
        const char* code;
        const char* description;
        const char* price;
        const char* sold;
        // Price times `sold`, entered by hand: 45.00 twice is 90.00. Keep the three in step.
        const char* sales;
    };
    const Piece pieces[] = {{"8101", "Hand-thrown Vase", "45.00", "2", "90.00"},
                            {"8102", "Woven Basket", "45.50", "1", "45.50"},
                            {"8103", "Quilted Throw", "120.00", "0", "0"}};
    db::Recordset p1 = products.OpenRecordset("product1", db::dbOpenTable);
    db::Recordset p2 = products.OpenRecordset("product2", db::dbOpenTable);
    for (const Piece& p : pieces) {
        // The department holds the consignor's code, which is what ties the piece to the row added
        // above; it must match that row exactly.
        Add(p1, {{"Product Code", p.code}, {"Description One", p.description}, {"Sales Unit", "EA"},
                 {"Department", "SMITH"}, {"Tax Code", Short(1)}, {"Type Code", Short(0)},
                 {"Standard Price", Amount(p.price)}, {"List Price", Amount(p.price)},
                 {"Standard Sales Qty", Amount("1")}, {"Inventory Qty", Amount("1")},
                 {"Consignment Qty", Amount(p.sold)}, {"Consignment Sales", Amount(p.sales)}});
        // No price levels, but the partner row is added as FillProducts does for its products.
        Add(p2, {{"Product Code", p.code}});
    }
}

namespace {

// Runs `fill` in one transaction of `ws`: committed once it is done, rolled back when a step of it fails
// (a full disk), so that the failure goes on to the maker's caller with nothing left open.
template <class Fill>
void InOneTransaction(db::Workspace& ws, Fill&& fill) {
    // Outside the try: if the transaction cannot begin there is nothing to roll back.
    ws.BeginTrans();
    try {
        fill();
        // Inside the try, so that a failing commit is handled like a failing step.
        ws.CommitTrans();
    } catch (...) {
        // The transaction may have ended already, for instance in the commit; Rollback is called
        // only while one is open.
        if (ws.InTransaction()) {
            // A failure of the rollback itself is dropped, so that the caller gets the error that
            // caused it.
            try {
                ws.Rollback();
            } catch (const rt::RuntimeError&) {
            }
        }
        // Passes on the first exception with its own type, whether from the layer or from
        // elsewhere, such as a password that could not be hashed.
        throw;
    }
}

}  // namespace

// Lays the sales table with rows numbered from 0 to kSalesRows - 1, each at zero. Amounts are
// later put in by seeking the row number, as FillSalesDay does, so a missing row could not be
// filled.
void FillNewStore(db::Workspace& ws, const std::string& folder) {
    db::Database sales = ws.OpenDatabase(In(folder, fn::Sales));
    InOneTransaction(ws, [&] {
        db::Recordset rs = sales.OpenRecordset("sales", db::dbOpenTable);
        for (int row = 0; row < kSalesRows; ++row) Add(rs, {{"Record", Short(row)}, {"Current", Amount("0")}});
        rs.Close();
    });
    sales.Close();
}

// Fills nine databases in a single transaction, so a failure in one leaves no sample rows in the
// others.
void FillSampleStore(db::Workspace& ws, const std::string& folder) {
    db::Database products = ws.OpenDatabase(In(folder, fn::Products));
    db::Database kits = ws.OpenDatabase(In(folder, fn::Kits));
    db::Database customers = ws.OpenDatabase(In(folder, fn::Customer));
    db::Database employees = ws.OpenDatabase(In(folder, fn::Employee));
    db::Database info = ws.OpenDatabase(In(folder, fn::Info));
    db::Database vendors = ws.OpenDatabase(In(folder, fn::Vendor));
    db::Database receipts = ws.OpenDatabase(In(folder, fn::Receipt));
    db::Database orders = ws.OpenDatabase(In(folder, fn::PO));
    db::Database consign = ws.OpenDatabase(In(folder, fn::Consign));
    InOneTransaction(ws, [&] {
        FillProducts(products);
        FillKits(kits);
        FillCustomers(customers);
        FillEmployees(employees);
        FillDocuments(info, vendors);
        FillReceipts(receipts);
        // Must stay after FillProducts: it seeks product1 rows added there, which are visible
        // within the same transaction.
        FillLabelSamples(products, orders);
        FillConsignment(consign, products);
    });
    for (db::Database* d : {&products, &kits, &customers, &employees, &info, &vendors, &receipts, &consign}) d->Close();
    orders.Close();
}

// Needs a store whose sales rows FillNewStore has laid already. It takes the engine's workspace 0
// instead of one from the caller; both databases are opened in it, so the sales figures and the
// export rows are committed together.
void FillSampleDay(const std::string& folder) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database sales = ws.OpenDatabase(In(folder, fn::Sales));
    db::Database qb = ws.OpenDatabase(In(folder, fn::QBImport));
    InOneTransaction(ws, [&] {
        FillSalesDay(sales);
        FillQBImport(qb);
    });
    qb.Close();
    sales.Close();
}

// Writes one row for each key from 1 to kProductKeyRows. Without `sample` the rows are still made,
// with empty labels and product codes.
void FillProductKeys(db::Workspace& ws, const std::string& path, bool sample) {
    // One element more than there are rows, so that the key number is the index; element 0 is not
    // used.
    std::vector<std::string> label(kProductKeyRows + 1), code(kProductKeyRows + 1);
    if (sample) {
        const char* mainKeys[] = {"1001", "2001", "7001"};
        // Rows 25 to 27, the three product keys of page 0.
        for (int k = 0; k < 3; ++k) code[25 + k] = mainKeys[k];
        for (const KeyPage& p : kPages) {
            // The label goes on the page's key on page 0, for instance row 2 for "Grocery".
            label[p.page] = p.label;
            // The row of the page's first key, the inverse of KeyPosition: 28 for page 1, 52 for
            // page 2, 100 for page 4. Six products on page 4 reach row 105, so kProductKeyRows
            // must be at least that.
            int first = 24 * p.page + 4;
            for (size_t k = 0; k < p.codes.size(); ++k) code[first + static_cast<int>(k)] = p.codes[k];
        }
        // Starts after the page keys, whose labels were set above. Row 28 holds 1001 and so gets
        // "Coffee Mug"; a key without a product keeps an empty label.
        for (int n = 25; n <= kProductKeyRows; ++n) {
            if (!code[n].empty()) label[n] = LabelOf(code[n]);
        }
    }
    db::Database keys = ws.OpenDatabase(path);
    InOneTransaction(ws, [&] {
        db::Recordset rs = keys.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
        for (int n = 1; n <= kProductKeyRows; ++n) {
            Add(rs, {{"Number", db::Variant(n)}, {"Position", KeyPosition(n)}, {"Key Label", label[n]},
                     {"icon", ""}, {"Product Code", code[n]}});
        }
        rs.Close();
    });
    keys.Close();
}

}  // namespace store::detail
