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
#include "tests/register/receipts/tape_scenarios.h"
#include "tests/support/support.h"

namespace {

using tape_test::LineWith;

class TapeReceipt : public ::testing::Test {
protected:
    // Sets up the scenario of that name, files its receipt and gives the last-receipt file, which
    // must match the scenario's golden file.
    std::string FileScenario(std::string_view name) {
        const tape_test::Scenario& s = tape_test::ScenarioNamed(name);
        s.setUp(t);
        File40(st, station.devices);
        const std::string receipt = t.LastReceipt();
        EXPECT_EQ(receipt, tape_test::Golden(s.golden)) << s.name;
        return receipt;
    }
    // Lays sale line i by hand (for the tests that file no scenario).
    void Line(int i, const char* desc, const char* qty, const char* unit, const char* price, int16_t taxCode) {
        const size_t k = static_cast<size_t>(i);
        st.SaleLine.DescriptionOne[k] = desc;
        st.SaleLine.ProductCode[k] = desc;
        st.SaleLine.Quantity[k] = tape_test::M(qty);
        st.SaleLine.SalesUnit[k] = unit;
        st.SaleLine.Price[k] = tape_test::M(price);
        st.SaleLine.TaxCode[k] = taxCode;
        st.TransHeader.LineCount = static_cast<int16_t>(std::max<int>(st.TransHeader.LineCount, i));
    }
    std::string LastReceipt() { return t.LastReceipt(); }
    std::string Filed(const std::string& number) { return t.Filed(number); }

    tape_test::TapeStation t;
    RegisterStore& f = t.f;
    receipts_test::ReceiptStation& station = t.station;
    RegisterState& st = t.st;
    ui::test::PromptScript& prompts = t.prompts;
};

TEST_F(TapeReceipt, ASaleInFormatAKeepsEveryDigitOfItsWideAmounts) {
    const std::string receipt = FileScenario("sale_format_a");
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
    const std::string receipt = FileScenario("invoice_on_account");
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
    const std::string receipt = FileScenario("return_format_g");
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
