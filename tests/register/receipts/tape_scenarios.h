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
    };
    void AddProduct(const Product& p) {
        f.AddRow(std::string(suite::fn::Products), "product1",
                 {{"Product Code", p.code}, {"Description One", p.description}, {"Description Two", p.description2},
                  {"Sales Unit", p.unit}, {"Standard Price", M(p.price)}, {"List Price", M(p.listPrice)},
                  {"Tax Code", p.taxCode}, {"Type Code", p.type}, {"Kitted/Carry Along", p.kit},
                  {"Standard Sales Qty", M("1")}, {"Inventory Qty", M("100")}});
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

    // The last-receipt file's bytes.
    std::string LastReceipt() const { return testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"); }
    // The text filed under a transaction number ("<none>" when none is).
    std::string Filed(const std::string& number) const {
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

// Every scenario with its golden file.
inline const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        {"sale_format_a", SaleFormatA, "sale_format_a.txt"},
        {"invoice_on_account", InvoiceOnAccount, "invoice_on_account.txt"},
        {"return_format_g", ReturnFormatG, "return_format_g.txt"},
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
