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
#include "platform/runtime/waits.h"
#include "tests/support/file_holder.h"
#include "tests/support/support.h"

// Another station reading the statement file, exclusively, until told to let go.
POS_TEST_CHILD(statement_holder) { return testsupport::HoldFileExclusively(args.at(0)); }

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
    // A receipt of one line with the statement file C, which holds one line.
    void WithStatementFile() {
        station.cell(SysDefCell::TapeStatementFile, 3);
        testsupport::WriteBytes(f.dataFile("RCPT40C.TXT"), "NO REFUNDS AFTER 30 DAYS\r\n");
        Line(1, "HAMMER", "1", "EA", "12.00", 1);
        st.TransTotals.SaleTotal = tape_test::M("12.00");
        st.StationSettings.RetryCount = 3;
        st.Numbering.NumberText = "000780";
        st.DialogExchange.DialogResult = 5;
    }
    void ExpectHeldBox(int answer) {
        prompts.ExpectBox("Permission denied  (Sub: File40)")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(answer);
    }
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

// The statement of a sale is read once, as its tenders are accepted: the receipts composed after it end
// with that text whatever becomes of the file meanwhile; one that holds no text is refused in a box naming
// it, before anything of the sale is done.
TEST_F(TapeReceipt, TheSalesStatementIsReadOnceAndOneOfBytesNoTextHoldsIsRefused) {
    WithStatementFile();
    {
        SaleStatement statement(st);
        ASSERT_TRUE(statement.Read(0));
        testsupport::WriteBytes(f.dataFile("RCPT40C.TXT"), "SAVED OVER\r\n");
        File40(st, station.devices);
        EXPECT_NE(LastReceipt().find("NO REFUNDS AFTER 30 DAYS\r\n"), std::string::npos) << LastReceipt();
        EXPECT_EQ(LastReceipt().find("SAVED OVER"), std::string::npos);
    }
    EXPECT_TRUE(st.SaleStatement.path.empty());  // held for that sale only
    testsupport::WriteBytes(f.dataFile("RCPT40C.TXT"), std::string("NO REFUNDS\0\x13\r\n", 14));
    prompts.ExpectBox("The receipt's statement text could not be read: " + f.dataFile("RCPT40C.TXT") +
                      " is not a text file: it holds the byte 00 (hex) at byte 11, which no text holds.  It is "
                      "damaged, or not the file its name says.\n\nThe transaction was not recorded.  Mend the "
                      "statement file, or choose another statement or none (Modify Receipt), then accept the "
                      "tenders again.")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    SaleStatement statement(st);
    EXPECT_FALSE(statement.Read(0));
    EXPECT_EQ(prompts.shown().size(), 1u);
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
    EXPECT_TRUE(text.starts_with("The receipt was not filed: ")) << text;
    EXPECT_NE(text.find(f.dataFile("RCPT40C.TXT") + ". (ERROR:  75)"), std::string::npos) << text;
    EXPECT_EQ(st.DialogExchange.DialogResult, 5);
    EXPECT_EQ(Filed("000778"), "<none>");
    EXPECT_EQ(LastReceipt(), "<none>");  // nothing of the receipt reaches the last-receipt file
    // The next composition files.
    std::filesystem::remove(f.dataFile("RCPT40C.TXT"));
    st.LastReceiptLayout = 2;
    File40(st, station.devices);
    EXPECT_EQ(Filed("000778"), LastReceipt());
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.LastReceiptLayout, 0) << "Print Last Receipt prints it as a tape";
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

namespace {

// The text filed from the last-receipt file: its Windows-1252 bytes as UTF-8 (the scenarios use no byte
// of 0x80 to 0x9F, where the code page and Latin-1 part).
std::string AnsiAsUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Every scenario files its golden file, byte for byte, without a box.
TEST(TapeScenarios, EachFilesItsGoldenFile) {
    for (const tape_test::Scenario& s : tape_test::Scenarios()) {
        SCOPED_TRACE(s.name);
        tape_test::TapeStation t;
        s.setUp(t);
        File40(t.st, t.station.devices);
        const std::string receipt = t.LastReceipt();
        EXPECT_EQ(receipt, tape_test::Golden(s.golden));
        EXPECT_EQ(t.Filed(t.st.Numbering.NumberText), AnsiAsUtf8(receipt));
        EXPECT_EQ(t.st.DialogExchange.DialogResult, 0);
        EXPECT_TRUE(t.prompts.shown().empty());
    }
}

// The lines that define each scenario, whole (so their columns too), and the texts it must not hold.
struct DefiningLines {
    const char* scenario;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
};

void PrintTo(const DefiningLines& d, std::ostream* os) { *os << d.scenario; }

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

const DefiningLines kDefiningLines[] = {
    // The kit's components under its quantity line (quantity per kit at 1, description at 11); two taxes,
    // each name ending at column 30.
    {"kit_two_taxes",
     {"     1.00 EA @    25.00  T         25.00\r\n     1.00 SCREWDRIVER\r\n     2.00 PLIERS",
      Blanks(21) + "STATE TAX      1.86", Blanks(22) + "CITY TAX      0.50"},
     {"TOTAL TENDERED"}},
    // The in-house slot as "AMOUNT DUE" at 21 after its comment; no credit tender line, no change.
    {"invoice_amount_due",
     {"HOUSE ACCT NO 4411  AMOUNT DUE     15.00"},
     {"IN-HOUSE", "ON ACCOUNT", "TOTAL TENDERED", "CHANGE"}},
    // Caption 7 centred on 42 (column 17) where caption 1 of the same length stands at 16; two tenders
    // without a total; signed for by cell 57; the footer centred on 42.
    {"open_transaction",
     {Blanks(15) + "ACME TOOLS", Blanks(16) + "WORK ORDER", "BENCH LABOR LABOR-HOUR-00",
      Blanks(25) + "CHECK      5.00", "Authorization Signature:", Blanks(17) + "THANK YOU"},
     {"TOTAL TENDERED", "CHANGE", "AMOUNT DUE", "ON ACCOUNT"}},
    // Mode 1: no tender lines; "F" on every line.
    {"food_stamps_all",
     {"     1.00 EA @     3.19  F          3.19", Blanks(8) + "FOOD STAMP ITEMS TOTAL      8.17",
      Blanks(10) + "FOOD STAMPS RECEIVED     10.00", Blanks(10) + "FOOD STAMPS RETURNED      1.00",
      Blanks(24) + "CHANGE      0.83"},
     {"CASH", "SUBTOTAL", "TOTAL TENDERED"}},
    // Mode 2: the tax less its food-stamp part; "F" also on the item that does not qualify.
    {"food_stamps_mixed",
     {"     1.00 EA @     3.00  F          3.00", Blanks(10) + "NON-FOOD STAMP ITEMS      3.00",
      Blanks(21) + "SALES TAX      0.18", Blanks(14) + "FOOD STAMP ITEMS      4.98", Blanks(25) + "TOTAL      8.16",
      Blanks(26) + "CASH      5.00\r\n" + Blanks(10) + "FOOD STAMPS RECEIVED      5.00"},
     {"SUBTOTAL", "FOOD STAMPS RETURNED"}},
    // Mode 3: stamps to, stamps from and cash from the customer; no tender lines, no change.
    {"food_stamps_return",
     {Blanks(7) + "FOOD STAMPS TO CUSTOMER      9.00", Blanks(5) + "FOOD STAMPS FROM CUSTOMER      0.00",
      Blanks(12) + "CASH FROM CUSTOMER      0.83"},
     {"CHANGE", "TOTAL RETURNED", "CASH TO CUSTOMER"}},
    // The rental's single line without its prefix; the rental signature and the due date still follow.
    {"rental_single_line",
     {"CARPET CLEANER" + Blanks(21) + "29.99", "BRUSH" + Blanks(31) + "4.00", "Signature:",
      Blanks(9) + "DUE DATE: 16-Dec-26", Blanks(9) + "DUE TIME: 05:00 PM"},
     {"RENTAL-", "Authorization"}},
    // In-house credit last: the signature of cell 59.
    {"in_house_last",
     {Blanks(22) + "IN-HOUSE     20.00", Blanks(16) + "TOTAL TENDERED     30.00", "Authorization Signature:"},
     {}},
    // A user tender after in-house credit decides by cell 58 (off): no signature block.
    {"user_tender_after_in_house",
     {Blanks(27) + "T       30.00", Blanks(20) + "STORE CARD     10.00"},
     {"Authorization", "LADDER", "LAD-8FT"}},
    // Format G: the percent transaction discount taken off (a minus), the price notes, the summary.
    {"sale_format_g",
     {"   10.00% TRANSACTION DISCOUNT    -27.80", "   ** Item Discounted 10.0% **",
      Blanks(5) + "YOU SAVED" + Blanks(15) + "85.80"},
     {"TOTAL TENDERED"}},
    // Driver 3: every empty line is two blanks, the six of the heading too.
    {"text_only_driver",
     {"  \r\n  \r\n  \r\n  \r\n  \r\n  \r\n   #008001" + Blanks(10), "     1.00 BX @     3.00             3.00"},
     {"\r\n\r\n"}},
};

class TapeDefiningLines : public ::testing::TestWithParam<DefiningLines> {};

TEST_P(TapeDefiningLines, AreOnTheReceipt) {
    const DefiningLines& d = GetParam();
    tape_test::TapeStation t;
    tape_test::ScenarioNamed(d.scenario).setUp(t);
    File40(t.st, t.station.devices);
    const std::string receipt = t.LastReceipt();
    for (const std::string& line : d.lines)
        EXPECT_NE(("\r\n" + receipt).find("\r\n" + line + "\r\n"), std::string::npos) << line;
    for (const std::string& text : d.absent) EXPECT_EQ(receipt.find(text), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TapeDefiningLines, ::testing::ValuesIn(kDefiningLines),
                         [](const auto& info) { return std::string(info.param.scenario); });

}  // namespace

namespace {

// The statement file held by another station: 1,003 quiet retries (allowance 3), then the composition's
// box; Retry after the other station let go files the whole receipt, statement and all.
TEST_F(TapeReceipt, AHeldStatementFileIsRetriedThenAskedAboutAndRetryAfterTheReleaseFiles) {
    WithStatementFile();
    testsupport::Child other("statement_holder", {f.dataFile("RCPT40C.TXT")});
    ASSERT_EQ(other.readLine(), "held");
    int quiet = 0;
    bool released = false;
    rt::ScopedWaitHook hook([&](int64_t) {
        if (prompts.shown().empty()) {
            ++quiet;
        } else if (!released) {
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
            released = true;
        }
    });
    ExpectHeldBox(ui::vbRetry);
    File40(st, station.devices);
    EXPECT_EQ(quiet, 1003);
    EXPECT_TRUE(released);
    EXPECT_EQ(prompts.shown().size(), 1u);
    const std::string receipt = LastReceipt();
    EXPECT_NE(receipt.find("CHANGE      0.00\r\n\r\nNO REFUNDS AFTER 30 DAYS\r\n\r\n\r\n"), std::string::npos) << receipt;
    EXPECT_EQ(Filed("000780"), receipt);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
}

// Cancel ends the composition where it stood: nothing is filed and nothing of it reaches the last-receipt
// file, DialogResult keeps its value; once the other station let go, the next composition files.
TEST_F(TapeReceipt, CancelOfAHeldStatementFileFilesNothingAndTheNextCompositionFiles) {
    WithStatementFile();
    testsupport::Child other("statement_holder", {f.dataFile("RCPT40C.TXT")});
    ASSERT_EQ(other.readLine(), "held");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    ExpectHeldBox(ui::vbCancel);
    File40(st, station.devices);
    EXPECT_EQ(waits, 1003);
    EXPECT_EQ(LastReceipt(), "<none>");
    EXPECT_EQ(Filed("000780"), "<none>");
    EXPECT_EQ(st.DialogExchange.DialogResult, 5);

    other.writeLine("go");
    ASSERT_EQ(other.readLine(), "released");
    File40(st, station.devices);
    const std::string whole = LastReceipt();
    EXPECT_EQ(Filed("000780"), whole);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_NE(whole.find("CHANGE      0.00\r\n\r\nNO REFUNDS AFTER 30 DAYS\r\n"), std::string::npos) << whole;
}

}  // namespace

namespace {

// An open transaction's receipt is of kind 5 and consumes its marker: composed again, the same
// transaction is an invoice-type receipt (cell 72), without caption 7 and without the signature that
// cell 57 gives open transactions only.
TEST(TapeScenarios, AnOpenTransactionConsumesItsMarker) {
    tape_test::TapeStation t;
    tape_test::ScenarioNamed("open_transaction").setUp(t);
    File40(t.st, t.station.devices);
    EXPECT_EQ(t.st.ReceiptKind, ReceiptKinds::OpenTransaction);
    EXPECT_EQ(t.st.OpenTransactionReceipt, 0);
    File40(t.st, t.station.devices);
    const std::string again = t.LastReceipt();
    EXPECT_EQ(t.st.ReceiptKind, ReceiptKinds::Invoice);
    EXPECT_EQ(again.find("WORK ORDER"), std::string::npos);
    EXPECT_EQ(again.find("Authorization"), std::string::npos);
    EXPECT_EQ(tape_test::LineWith(again, "AMOUNT DUE"), std::string(20, ' ') + "AMOUNT DUE      0.00");
}

}  // namespace
