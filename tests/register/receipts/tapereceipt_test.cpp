// The tape receipt composed into the last-receipt file and filed, against golden files typed by hand
// from the layout (tests/fixtures/tape), on a real store and the recording printer.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/enums.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "register/core/enums.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"
#include "tests/register/core/store_fixture.h"
#include "tests/register/receipts/station_fixture.h"
#include "tests/support/support.h"

namespace {

Money M(const char* text) { return *Money::parse(text); }

class TapeReceipt : public ::testing::Test {
protected:
    void SetUp() override {
        f.prepare(st);
        std::filesystem::create_directories(f.app + "/POSDATA");
        rt::SetClock(rt::MakeDate(2026, 12, 13, 10, 30, 0));
        st.TransHeader.RecordTime = "10:30:00";
    }
    void TearDown() override {
        rt::ResetClock();
        st.DbHandles = DbHandlesRecord{};
    }
    void Line(int i, const char* desc, const char* qty, const char* unit, const char* price, int16_t taxCode) {
        const size_t k = static_cast<size_t>(i);
        st.SaleLine.DescriptionOne[k] = desc;
        st.SaleLine.ProductCode[k] = desc;
        st.SaleLine.Quantity[k] = M(qty);
        st.SaleLine.SalesUnit[k] = unit;
        st.SaleLine.Price[k] = M(price);
        st.SaleLine.TaxCode[k] = taxCode;
        st.TransHeader.LineCount = static_cast<int16_t>(std::max<int>(st.TransHeader.LineCount, i));
    }
    std::string Golden(const std::string& name) {
        return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/tape/" + name);
    }
    std::string LastReceipt() { return testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"); }
    std::string Filed(const std::string& number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(f.dataFile("Receipt.mdb"));
        db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
        rs.setIndex("Transaction");
        rs.Seek("=", {number});
        std::string text = rs.NoMatch() ? "<none>" : rs.Fields("Receipt").Value().toText();
        d.Close();
        return text;
    }
    // The line of the receipt that holds `text`.
    static std::string LineWith(const std::string& receipt, const std::string& text) {
        size_t at = receipt.find(text);
        if (at == std::string::npos) return "<none>";
        const size_t begin = receipt.rfind("\r\n", at);
        const size_t from = begin == std::string::npos ? 0 : begin + 2;
        return receipt.substr(from, receipt.find("\r\n", at) - from);
    }

    RegisterStore f;
    receipts_test::ReceiptStation station;
    RegisterState& st = station.st;
    ui::test::PromptScript& prompts = station.prompts;
};

TEST_F(TapeReceipt, ASaleInFormatAKeepsEveryDigitOfItsWideAmounts) {
    st.Settings.Captions[1] = "MY STORE";
    st.Settings.Captions[2] = "1 MAIN ST";
    station.cell(SysDefCell::TapeTaxMark, 1);
    Line(1, "WIDGET", "2", "EA", "3.50", 1);
    Line(2, "SAFE", "1", "EA", "1000000.00", 0);
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    st.TransTotals.SaleTotal = M("1000007.00");
    st.TransTotals.Tax1 = M("10000000.00");
    st.TransTotals.TaxTotal = M("10000000.00");
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = M("11000010.00");
    st.TenderState.Tendered = M("11000010.00");
    st.TenderState.ChangeDue = M("3.00");
    st.Numbering.NumberText = "003012";
    st.DialogExchange.DialogResult = 5;
    File40(st, station.devices);
    const std::string receipt = LastReceipt();
    EXPECT_EQ(receipt, Golden("sale_format_a.txt"));
    EXPECT_EQ(Filed("003012"), receipt);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
    EXPECT_EQ(st.TaxTable.Name1, "SALES TAX");
    // The defining lines: a price that follows "@" directly, a tax that follows its name.
    EXPECT_EQ(LineWith(receipt, "SAFE\r\n     1.00"), "SAFE");
    EXPECT_EQ(LineWith(receipt, "@1000000.00"), "     1.00 EA @1000000.00 N    1000000.00");
    EXPECT_EQ(LineWith(receipt, "SALES TAX"), std::string(21, ' ') + "SALES TAX10000000.00");
    EXPECT_EQ(receipt.find("TOTAL TENDERED"), std::string::npos);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(TapeReceipt, AnInvoiceOnAccountWithCommentsAndAWiderLine) {
    station.cell(SysDefCell::TapeWidth42, 1);
    station.cell(SysDefCell::TapeInvoiceDefault, 1);
    station.cell(SysDefCell::TapeOnAccount, 1);
    station.cell(SysDefCell::TapeFormat, 3);
    station.cell(SysDefCell::TapeSalesperson, 1);
    station.cell(SysDefCell::TapeSignCards, 1);
    station.cell(SysDefCell::TapeStatementFile, 3);
    st.Cashier.ReceiptName = "PAT";
    Line(1, "HAMMER", "1", "EA", "12.00", 1);
    st.TransTotals.SaleTotal = M("12.00");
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
    File40(st, station.devices);
    const std::string receipt = LastReceipt();
    EXPECT_EQ(receipt, Golden("invoice_on_account.txt"));
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Invoice);
    EXPECT_TRUE(receipt.starts_with("\r\n\r\n\r\n\r\n\r\n\r\n   #000777"));
    const std::string onAccount = LineWith(receipt, "ON ACCOUNT");
    EXPECT_EQ(onAccount.find("ON ACCOUNT"), 20u);  // column 21
    EXPECT_EQ(onAccount.size(), 42u);              // the amount ends at 40 + w
    EXPECT_EQ(receipt.find("IN-HOUSE"), std::string::npos);
    EXPECT_EQ(receipt.find("TOTAL TENDERED"), std::string::npos);
    // A missing statement file is left behind empty and adds nothing.
    EXPECT_TRUE(std::filesystem::exists(f.dataFile("RCPT40C.TXT")));
    EXPECT_EQ(std::filesystem::file_size(f.dataFile("RCPT40C.TXT")), 0u);
    EXPECT_EQ(Filed("000777"), receipt);
}

TEST_F(TapeReceipt, AStatementFileThatCannotBeOpenedEndsTheCompositionUnfiled) {
    station.cell(SysDefCell::TapeStatementFile, 3);
    std::filesystem::create_directories(f.dataFile("RCPT40C.TXT"));
    Line(1, "HAMMER", "1", "EA", "12.00", 1);
    st.Numbering.NumberText = "000778";
    st.DialogExchange.DialogResult = 5;
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    File40(st, station.devices);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    EXPECT_NE(text.find(" in file40. (ERROR:  "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(")")) << text;
    EXPECT_EQ(st.DialogExchange.DialogResult, 5);
    EXPECT_EQ(Filed("000778"), "<none>");
    EXPECT_NE(LastReceipt().find("HAMMER"), std::string::npos);  // the lines written so far stay
    // The next composition files.
    std::filesystem::remove(f.dataFile("RCPT40C.TXT"));
    File40(st, station.devices);
    EXPECT_EQ(Filed("000778"), LastReceipt());
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
}

}  // namespace

namespace {

TEST_F(TapeReceipt, AReturnInFormatGIsWrittenAsFormatAOn46Columns) {
    st.Settings.Captions[1] = "SHOP";
    station.cell(SysDefCell::TapeFormat, 6);
    station.cell(SysDefCell::TapeListVsYour, 1);
    station.cell(SysDefCell::TapeWidth42, 1);
    station.cell(SysDefCell::PrinterDriver, 2);
    station.cell(SysDefCell::StarTsp, 1);
    station.cell(SysDefCell::TapeStandardHeadingFont, 1);
    station.cell(SysDefCell::TapeTaxMark, 2);
    station.cell(SysDefCell::TapeSignCards, 1);
    st.TransHeader.SalesReturn = -1;
    Line(1, "DRILL", "-1", "EA", "50.00", 1);
    Line(2, "SEEDS", "-2", "EA", "1.25", 0);
    st.TransTotals.SaleTotal = M("-52.50");
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = M("52.50");
    st.TenderState.Tendered = M("52.50");
    st.Numbering.NumberText = "000900";
    File40(st, station.devices);
    const std::string receipt = LastReceipt();
    EXPECT_EQ(receipt, Golden("return_format_g.txt"));
    // Marks 170 and 171 are single bytes on disk.
    EXPECT_NE(receipt.find("  \xab" + std::string(11, ' ') + "   -50.00\r\n"), std::string::npos);
    EXPECT_NE(receipt.find("  \xaa" + std::string(11, ' ')), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "TOTAL RETURNED").find("TOTAL RETURNED"), 16u);  // column 17
    EXPECT_EQ(receipt.find("LIST PRICE"), std::string::npos);
    EXPECT_EQ(receipt.find("CHANGE"), std::string::npos);
    EXPECT_EQ(receipt.find("Authorization"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(TapeReceipt, AStationWithoutAPrinterStillComposesAndFiles) {
    station.devices.Printer.reset();
    Line(1, "HAMMER", "1", "EA", "12.00", 1);
    st.Numbering.NumberText = "000779";
    File40(st, station.devices);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_NE(LastReceipt().find("HAMMER"), std::string::npos);
    EXPECT_EQ(Filed("000779"), LastReceipt());
}

}  // namespace
