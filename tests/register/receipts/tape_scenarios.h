// The tape receipt's scenarios: each sets up a transaction and its station, and names the golden file
// (tests/fixtures/tape) its receipt must match byte for byte. A test runs a scenario on a fresh
// TapeStation and sends the receipt to any sink (the last-receipt file, the printer):
//
//   for (const tape_test::Scenario& s : tape_test::Scenarios()) {
//       tape_test::TapeStation t;
//       s.setUp(t);
//       File40(t.st, t.station.devices);
//       EXPECT_EQ(t.LastReceipt(), tape_test::Golden(s.golden)) << s.name;
//   }
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/payments/foodstampfigures.h"
#include "register/receipts/receiptstore.h"
#include "register/sales/entertext.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/store_fixture.h"
#include "tests/register/receipts/station_fixture.h"
#include "tests/support/support.h"

namespace tape_test {

inline Money M(const char* text) { return *Money::parse(text); }

// A register station on a fresh empty store, its data folder made, the clock at 13-Dec-26 10:30 AM
// (kept until the station goes).
class TapeStation {
public:
    RegisterStore f;
    receipts_test::ReceiptStation station;
    RegisterState& st = station.st;
    ui::test::PromptScript& prompts = station.prompts;
    // The sales screen the lines are rung up on: it draws nothing and asks nothing (a quantity or price
    // keypad left unanswered keeps the line as it is).
    ::testing::NiceMock<MockSalesScreen> screen;

    TapeStation() {
        f.prepare(st);
        std::filesystem::create_directories(f.app + "/POSDATA");
        rt::SetClock(rt::MakeDate(2026, 12, 13, 10, 30, 0));
        st.TransHeader.RecordTime = "10:30:00";
    }
    ~TapeStation() {
        rt::ResetClock();
        st.DbHandles = DbHandlesRecord{};
    }
    TapeStation(const TapeStation&) = delete;
    TapeStation& operator=(const TapeStation&) = delete;

    void cell(int n, int value) { station.cell(n, value); }

    // A product of the store (inventory 100, standard sales quantity 1).
    struct Product {
        const char* code;
        const char* description;
        const char* unit;
        const char* price;
        int16_t taxCode;
        int16_t type = LineType::Product;
        const char* kit = "";  // "K" a kit
        const char* listPrice = "0";
        const char* description2 = "";
        bool foodStamp = false;
    };
    void AddProduct(const Product& p) {
        f.AddRow(std::string(suite::fn::Products), "product1",
                 {{"Product Code", p.code}, {"Description One", p.description}, {"Description Two", p.description2},
                  {"Sales Unit", p.unit}, {"Standard Price", M(p.price)}, {"List Price", M(p.listPrice)},
                  {"Tax Code", p.taxCode}, {"Type Code", p.type}, {"Kitted/Carry Along", p.kit},
                  {"Food Stamp", p.foodStamp}, {"Standard Sales Qty", M("1")}, {"Inventory Qty", M("100")}});
    }
    // The components of kit `code`, listed on receipts: (component code, quantity) pairs.
    void AddKit(const char* code, const std::vector<std::pair<const char*, const char*>>& components) {
        RegisterStore::Fields row = {{"Product Code", code}, {"Show Kit", int16_t{-1}}};
        int n = 0;
        for (const auto& [component, qty] : components) {
            ++n;
            row.push_back({"Product " + std::to_string(n), component});
            row.push_back({"Qty " + std::to_string(n), M(qty)});
        }
        f.AddRow(std::string(suite::fn::Kits), "Kits", row);
    }
    // Rings `code` up as the cashier does: the code and Enter, then, for another quantity, "=" and the
    // quantity and Enter. A box on the way (an unknown code) fails the test through the prompt script.
    void Ring(const char* code, const char* qty = nullptr) {
        if (!st.DbHandles.Product1.isOpen()) {
            ASSERT_TRUE(OpenDb(st, DbNumber::Products));
        }
        EnterText(st, screen, code);
        if (qty != nullptr) EnterText(st, screen, std::string("=") + qty);
    }

    // The receipt the composition left, filed as the transaction's recording files it: inside a transaction,
    // committed unless the filing failed (its boxes then shown).
    void FileAsRecorded() {
        if (st.ReceiptToFile == 0) return;
        const int16_t failedBefore = st.DialogExchange.PostFailed;
        st.DialogExchange.PostFailed = 0;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = ws.OpenDatabase(f.dataFile("Receipt.mdb"));
        suite::PostingNotes notes;
        ws.BeginTrans();
        FileComposedReceipt(st, notes);
        if (st.DialogExchange.PostFailed != 0) ws.Rollback();
        else ws.CommitTrans();
        d.Close();
        st.ReceiptToFile = 0;
        st.DialogExchange.PostFailed = failedBefore;
        notes.ShowAll();
    }
    // The last-receipt file's bytes once the transaction is recorded (the tender then keeps its receipt).
    std::string LastReceipt() {
        FileAsRecorded();
        KeepLastReceipt(st);
        const std::string path = f.app + "/POSDATA/Temprcpt.tvy";
        return std::filesystem::exists(path) ? testsupport::ReadBytes(path) : std::string("<none>");
    }
    // The text filed under a transaction number once the transaction is recorded ("<none>" when none is).
    std::string Filed(const std::string& number) {
        FileAsRecorded();
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(f.dataFile("Receipt.mdb"));
        db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
        rs.setIndex("Transaction");
        rs.Seek("=", {number});
        std::string text = rs.NoMatch() ? "<none>" : rs.Fields("Receipt").Value().toText();
        d.Close();
        return text;
    }
};

// A golden file's bytes.
inline std::string Golden(const std::string& name) {
    return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/tape/" + name);
}

// The line of a receipt that holds `text` ("<none>" when none does).
inline std::string LineWith(const std::string& receipt, const std::string& text) {
    const size_t at = receipt.find(text);
    if (at == std::string::npos) return "<none>";
    const size_t begin = receipt.rfind("\r\n", at);
    const size_t from = begin == std::string::npos ? 0 : begin + 2;
    return receipt.substr(from, receipt.find("\r\n", at) - from);
}

struct Scenario {
    const char* name;
    void (*setUp)(TapeStation& t);
    const char* golden;  // under tests/fixtures/tape
};

// A sale in format A: a unit price of 1,000,000.00 and a tax of 10,000,000.00 at width 40, marks N/T.
inline void SaleFormatA(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "MY STORE";
    st.Settings.Captions[2] = "1 MAIN ST";
    t.cell(SysDefCell::TapeTaxMark, 1);
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    t.AddProduct({"1001", "WIDGET", "EA", "3.50", 1});
    t.AddProduct({"1002", "SAFE", "EA", "1000000.00", 0});
    t.Ring("1001", "2");
    t.Ring("1002");
    // The register's limits refuse a total of 10,000,000.00 or more, so no rate can ring this tax up: it
    // is laid by hand, to show a 10-character tax kept whole.
    st.TransTotals.Tax1 = M("10000000.00");
    st.TransTotals.TaxTotal = M("10000000.00");
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = M("11000010.00");
    st.TenderState.Tendered = M("11000010.00");
    st.TenderState.ChangeDue = M("3.00");
    st.Numbering.NumberText = "003012";
    st.DialogExchange.DialogResult = 5;
}

// An invoice on account at width 42 in format 3, with tender comments and a missing statement file.
inline void InvoiceOnAccount(TapeStation& t) {
    RegisterState& st = t.st;
    t.cell(SysDefCell::TapeWidth42, 1);
    t.cell(SysDefCell::TapeInvoiceDefault, 1);
    t.cell(SysDefCell::TapeOnAccount, 1);
    t.cell(SysDefCell::TapeFormat, 3);
    t.cell(SysDefCell::TapeSalesperson, 1);
    t.cell(SysDefCell::TapeSignCards, 1);
    t.cell(SysDefCell::TapeStatementFile, 3);
    st.Cashier.ReceiptName = "PAT";
    t.AddProduct({"2001", "HAMMER", "EA", "12.00", 1});
    t.Ring("2001");
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Names[6] = "IN-HOUSE";
    st.TenderState.Names[7] = "GIFT VOUCHERS";
    st.TenderState.Amount[0] = M("3.00");
    st.TenderState.Amount[6] = M("7.00");
    st.TenderState.Amount[7] = M("2.00");
    st.TenderState.Tendered = M("12.00");
    st.TenderState.Comments[0] = "THANKS";
    st.TenderState.Comments[6] = "ACCT 99";
    st.TenderState.Comments[7] = "PAID BY VOUCHER NO";
    st.Numbering.NumberText = "000777";
}

// A return in format G on 46 columns (driver 2, the star printer's heading font), marks 170/171.
inline void ReturnFormatG(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "SHOP";
    t.cell(SysDefCell::TapeFormat, 6);
    t.cell(SysDefCell::TapeListVsYour, 1);
    t.cell(SysDefCell::TapeWidth42, 1);
    t.cell(SysDefCell::PrinterDriver, 2);
    t.cell(SysDefCell::StarTsp, 1);
    t.cell(SysDefCell::TapeStandardHeadingFont, 1);
    t.cell(SysDefCell::TapeTaxMark, 2);
    t.cell(SysDefCell::TapeSignCards, 1);
    st.TransHeader.SalesReturn = -1;
    t.AddProduct({"3001", "DRILL", "EA", "50.00", 1, LineType::Product, "", "60.00"});
    t.AddProduct({"3002", "SEEDS", "EA", "1.25", 0});
    t.Ring("3001", "-1");
    t.Ring("3002", "-2");
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = M("52.50");
    st.TenderState.Tendered = M("52.50");
    st.Numbering.NumberText = "000900";
}

// A tax in use, rounded half up.
inline void Tax(RegisterState& st, int k, const char* name, float rate) {
    TaxTableRecord& t = st.TaxTable;
    (k == 1 ? t.On1 : k == 2 ? t.On2 : t.On3) = 1;
    (k == 1 ? t.Name1 : k == 2 ? t.Name2 : t.Name3) = name;
    (k == 1 ? t.Rate1 : k == 2 ? t.Rate2 : t.Rate3) = rate;
    (k == 1 ? t.Rounding1 : k == 2 ? t.Rounding2 : t.Rounding3) = TaxRounding::HalfUp;
}
// Tender slot `slot` named `name` holding `amount`.
inline void Tender(RegisterState& st, int slot, const char* name, const char* amount) {
    st.TenderState.Names[static_cast<size_t>(slot)] = name;
    st.TenderState.Amount[static_cast<size_t>(slot)] = M(amount);
}

// A sale in format A of a kit (its components listed, its second description written) and a line
// under two taxes of their own.
inline void KitTwoTaxes(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "HARDWARE & CO";
    t.cell(SysDefCell::TapeTaxMark, 1);
    Tax(st, 1, "state tax", 6.0f);
    Tax(st, 2, "city tax", 2.0f);
    t.AddProduct({.code = "4001", .description = "TOOL KIT", .unit = "EA", .price = "25.00",
                  .taxCode = TaxCode::Tax1And2, .kit = "K", .description2 = "10 PIECES"});
    t.AddProduct({"4002", "SCREWDRIVER", "EA", "4.00", 1});
    t.AddProduct({"4003", "PLIERS", "EA", "6.00", 1});
    t.AddProduct({"4004", "GLUE", "EA", "1.99", TaxCode::Tax1});
    t.AddKit("4001", {{"4002", "1"}, {"4003", "2"}});
    t.Ring("4001");
    t.Ring("4004", "3");
    Tender(st, 0, "CASH", "40.00");
    st.TenderState.Tendered = M("40.00");
    st.TenderState.ChangeDue = M("6.67");
    st.Numbering.NumberText = "004001";
}

// An invoice-type sale in format B, the rest on in-house credit as "AMOUNT DUE" with its comment.
inline void InvoiceAmountDue(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "PAINT SHOP";
    t.cell(SysDefCell::TapeFormat, 1);
    t.cell(SysDefCell::TapeInvoiceDefault, 1);
    Tax(st, 1, "sales tax", 5.0f);
    t.AddProduct({"2101", "PAINT", "EA", "9.50", TaxCode::Tax1});
    t.Ring("2101", "2");
    Tender(st, 0, "CASH", "4.95");
    Tender(st, 6, "IN-HOUSE", "15.00");
    st.TenderState.Comments[6] = "HOUSE ACCT NO 4411";
    st.TenderState.Tendered = M("19.95");
    st.Numbering.NumberText = "002002";
}

// A stored open transaction in format C under caption 7, signed for by cell 57, with a footer.
inline void OpenTransaction(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "ACME TOOLS";
    st.Settings.Captions[7] = "WORK ORDER";
    st.Settings.Captions[8] = "THANK YOU";
    t.cell(SysDefCell::TapeFormat, 2);
    t.cell(SysDefCell::TapeSignOrders, 1);
    t.cell(SysDefCell::TapeInvoiceDefault, 1);
    t.AddProduct({"LABOR-HOUR-0001", "BENCH LABOR", "HR", "45.00", TaxCode::Nontaxable});
    t.Ring("LABOR-HOUR-0001", "2");
    Tender(st, 0, "CASH", "10.00");
    Tender(st, 1, "CHECK", "5.00");
    st.TenderState.Tendered = M("15.00");
    st.OpenTransactionReceipt = 1;
    st.Numbering.NumberText = "003003";
}

// Food-stamp items of a grocery, marked "F" on every line (cell 66).
inline void Grocery(TapeStation& t, bool soap) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "FRESH MARKET";
    t.cell(SysDefCell::TapeTaxMark, 1);
    t.cell(SysDefCell::TapeFoodStampMark, 1);
    t.AddProduct({.code = "5001", .description = "BREAD", .unit = "EA", .price = "2.49", .taxCode = TaxCode::Tax1,
                  .foodStamp = true});
    t.AddProduct({.code = "5002", .description = "MILK", .unit = "EA", .price = "3.19", .taxCode = TaxCode::Tax1,
                  .foodStamp = true});
    t.AddProduct({"5003", "SOAP", "EA", "3.00", TaxCode::Tax1});
    t.Ring("5001", "2");
    t.Ring(soap ? "5003" : "5002");
}

// Food-stamp mode 1: stamps pay every item; a whole dollar of stamps back, the coins as change.
inline void FoodStampsAll(TapeStation& t) {
    Grocery(t, false);
    RegisterState& st = t.st;
    ASSERT_TRUE(foodstamps::QualifiedTotals(st, t.screen));
    const foodstamps::StampChange c = foodstamps::ApplyStamps(st, t.screen, M("10.00"));
    foodstamps::AcceptStamps(st, c.applied);
    st.TenderState.ChangeDue = c.coins;
    st.Numbering.NumberText = "005001";
}

// Food-stamp mode 2: stamps pay the food items, cash the rest and its tax.
inline void FoodStampsMixed(TapeStation& t) {
    Tax(t.st, 1, "sales tax", 6.0f);
    Grocery(t, true);
    RegisterState& st = t.st;
    ASSERT_TRUE(foodstamps::QualifiedTotals(st, t.screen));
    const foodstamps::StampChange c = foodstamps::ApplyStamps(st, t.screen, M("5.00"));
    foodstamps::AcceptStamps(st, c.applied);
    Tender(st, 0, "CASH", "5.00");
    st.TenderState.Tendered = M("5.00");
    st.TenderState.ChangeDue = M("1.84");
    st.Numbering.NumberText = "005002";
}

// Food-stamp mode 3: a return settled in stamps to the customer and cash from the customer.
inline void FoodStampsReturn(TapeStation& t) {
    RegisterState& st = t.st;
    st.TransHeader.SalesReturn = -1;
    Grocery(t, false);
    foodstamps::ReturnAmounts a{};
    a[foodstamps::ReturnBox::CashFromCustomer] = M("0.83");
    a[foodstamps::ReturnBox::StampsToCustomer] = M("9.00");
    ASSERT_TRUE(foodstamps::AcceptReturn(st, a));
    st.Numbering.NumberText = "005003";
}

// A rental under cells 149, 68, 69 and 70: single lines for quantities of 1 (the rental's without its
// prefix), the rental signature and the due date after the tenders.
inline void RentalSingleLine(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "RENT-ALL";
    t.cell(SysDefCell::TapeQtyLineOnlyMulti, 1);
    t.cell(SysDefCell::TapeDueDate, 1);
    t.cell(SysDefCell::TapeRentalPrefix, 1);
    t.cell(SysDefCell::TapeRentalSignature, 1);
    st.StationSettings.RentalTime = 3;
    st.StationSettings.RentalKeep = 0;
    st.StationSettings.RentalDue = rt::MakeDate(1899, 12, 30, 17, 0, 0);
    t.AddProduct({"7001", "CARPET CLEANER", "EA", "29.99", TaxCode::Nontaxable, LineType::Rental});
    t.AddProduct({"7002", "SHAMPOO", "EA", "6.50", TaxCode::Nontaxable});
    t.AddProduct({"7003", "BRUSH", "EA", "4.00", TaxCode::Nontaxable});
    t.Ring("7001");
    t.Ring("7002", "2");
    t.Ring("7003");
    Tender(st, 0, "CASH", "50.00");
    st.TenderState.Tendered = M("50.00");
    st.TenderState.ChangeDue = M("3.01");
    st.Numbering.NumberText = "006001";
}

// A card and then in-house credit, in format E: the in-house slot, used last, asks for the signature
// of cell 59.
inline void InHouseLast(TapeStation& t) {
    RegisterState& st = t.st;
    t.cell(SysDefCell::TapeFormat, 4);
    t.cell(SysDefCell::TapeTaxMark, 1);
    t.cell(SysDefCell::TapeSignInHouse, 1);
    t.AddProduct({"LAD-8FT", "LADDER", "EA", "30.00", TaxCode::Tax1});
    t.Ring("LAD-8FT");
    Tender(st, 2, "VISA", "10.00");
    Tender(st, 6, "IN-HOUSE", "20.00");
    st.TenderState.Tendered = M("30.00");
    st.Numbering.NumberText = "007001";
}

// In-house credit and then a user tender, in format F, under the same cells: the user tender decides,
// by cell 58 (off), and no signature block follows.
inline void UserTenderAfterInHouse(TapeStation& t) {
    RegisterState& st = t.st;
    t.cell(SysDefCell::TapeFormat, 5);
    t.cell(SysDefCell::TapeTaxMark, 1);
    t.cell(SysDefCell::TapeSignInHouse, 1);
    t.AddProduct({"LAD-8FT", "LADDER", "EA", "30.00", TaxCode::Tax1});
    t.Ring("LAD-8FT");
    Tender(st, 6, "IN-HOUSE", "20.00");
    Tender(st, 8, "STORE CARD", "10.00");
    st.TenderState.Tendered = M("30.00");
    st.Numbering.NumberText = "007002";
}

// The text-only driver (row 3) writes its blank lines as two blanks; no captions at all.
inline void TextOnlyDriver(TapeStation& t) {
    RegisterState& st = t.st;
    t.cell(SysDefCell::PrinterDriver, 3);
    t.AddProduct({"8001", "NAILS", "BX", "3.00", TaxCode::Nontaxable});
    t.Ring("8001");
    Tender(st, 0, "CASH", "5.00");
    st.TenderState.Tendered = M("5.00");
    st.TenderState.ChangeDue = M("2.00");
    st.Numbering.NumberText = "008001";
}

// A sale in format G: the list-price heads and column, a serial-number line, a layaway note, the price
// notes of a discounted and a sale-priced line, a percent transaction discount and the savings summary.
inline void SaleFormatG(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "GARDEN CENTER";
    t.cell(SysDefCell::TapeFormat, 6);
    t.cell(SysDefCell::TapeListVsYour, 1);
    t.cell(SysDefCell::TapePriceMethod, 1);
    t.cell(SysDefCell::TapeTaxMark, 1);
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    t.AddProduct({"9001", "LAWN MOWER", "EA", "250.00", 1, LineType::Product, "", "300.00", "SELF PROPELLED"});
    t.AddProduct({"9002", "RAKE", "EA", "20.00", 1, LineType::Product, "", "24.00"});
    t.AddProduct({"9003", "SEED MIX", "EA", "5.00", 0, LineType::Product, "", "6.00"});
    t.Ring("9001");
    t.Ring("9002");
    t.Ring("9003", "2");
    auto& line = st.SaleLine;
    line.LineFlags[1] |= LineFlag::SerialNumber;
    line.SerialNumber[1] = "SN-4471";
    line.LineFlags[2] |= LineFlag::Layaway;
    line.PercentDiscount[2] = 0.1;
    line.Price[2] = M("18.00");
    line.PriceLevel[3] = PriceLevel::SalePrice;
    // 278.00 of lines less 10 percent.
    st.TransHeader.TransPercentDiscount = 10;
    st.TransTotals.DiscountAmount = M("27.80");
    st.TransTotals.SaleTotal = M("250.20");
    st.TransTotals.Tax1 = M("14.47");
    st.TransTotals.TaxTotal = M("14.47");
    Tender(st, 0, "CASH", "270.00");
    st.TenderState.Tendered = M("270.00");
    st.TenderState.ChangeDue = M("5.33");
    st.Numbering.NumberText = "009001";
}

// Every scenario with its golden file.
inline const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        {"sale_format_a", SaleFormatA, "sale_format_a.txt"},
        {"invoice_on_account", InvoiceOnAccount, "invoice_on_account.txt"},
        {"return_format_g", ReturnFormatG, "return_format_g.txt"},
        {"kit_two_taxes", KitTwoTaxes, "kit_two_taxes.txt"},
        {"invoice_amount_due", InvoiceAmountDue, "invoice_amount_due.txt"},
        {"open_transaction", OpenTransaction, "open_transaction.txt"},
        {"food_stamps_all", FoodStampsAll, "food_stamps_all.txt"},
        {"food_stamps_mixed", FoodStampsMixed, "food_stamps_mixed.txt"},
        {"food_stamps_return", FoodStampsReturn, "food_stamps_return.txt"},
        {"rental_single_line", RentalSingleLine, "rental_single_line.txt"},
        {"in_house_last", InHouseLast, "in_house_last.txt"},
        {"user_tender_after_in_house", UserTenderAfterInHouse, "user_tender_after_in_house.txt"},
        {"text_only_driver", TextOnlyDriver, "text_only_driver.txt"},
        {"sale_format_g", SaleFormatG, "sale_format_g.txt"},
    };
    return all;
}

// The scenario of that name (fails the test when there is none).
inline const Scenario& ScenarioNamed(std::string_view name) {
    for (const Scenario& s : Scenarios())
        if (name == s.name) return s;
    ADD_FAILURE() << "no scenario " << name;
    return Scenarios().front();
}

}  // namespace tape_test
