// The laser receipt and invoice: File80's text against golden files typed by hand from the layout
// (tests/fixtures/laser), and Print80 on the recording printer: its pages, page heads and page checks,
// the ruled column heads, the heading in its two forms with the logo, the copies and the failure exit.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <map>

#include "common/enums.h"
#include "platform/print/font.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/strings.h"
#include "register/core/enums.h"
#include "register/receipts/laser.h"
#include "register/receipts/printer.h"
#include "register/receipts/printselect.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/reprint.h"
#include "register/tender/tender.h"
#include "tests/register/receipts/tape_scenarios.h"
#include "platform/ui/modal.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/support.h"

namespace {

using tape_test::LineWith;
using tape_test::M;
using tape_test::TapeStation;
namespace C = SysDefCell;

// The file is read as raw bytes, so line ends and trailing blanks count when a receipt is compared
// with it.
std::string Golden(const std::string& name) {
    return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/laser/" + name);
}

// The lines of a text with CR LF line ends.
std::vector<std::string> Lines(const std::string& text) {
    // Text after the last CR LF is dropped and empty lines are kept: "A", CR LF, CR LF, "B" gives
    // "A" and "".
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

// ---- the scenarios ---------------------------------------------------------------------------------------

// A sale in format A with every heading caption empty, no customer, marks, a 10-character tender name
// under an 18-character comment, and a footer.
void SalePlain(TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[8] = "THANK YOU";
    t.cell(C::LaserTaxMark, 1);
    t.AddProduct({.code = "1001", .description = "WIDGET", .unit = "EA", .price = "3.50", .taxCode = 1,
                  .description2 = "BLUE"});
    t.AddProduct({"1002", "SEEDS", "EA", "1.25", 0});
    t.Ring("1001", "2");
    t.Ring("1002");
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    // The totals are set by hand and have to agree with the items: 2 x 3.50 + 1.25 = 8.25, with
    // 0.42 tax 8.67, and 9.00 tendered leaves 0.33 change.
    st.TransTotals.SaleTotal = M("8.25");
    st.TransTotals.Tax1 = M("0.42");
    st.TransTotals.TaxTotal = M("0.42");
    tape_test::Tender(st, 0, "CASH", "5.00");
    tape_test::Tender(st, 7, "GIFT CARDS", "4.00");
    st.TenderState.Comments[7] = "PAID BY VOUCHER 18";
    st.TenderState.Tendered = M("9.00");
    st.TenderState.ChangeDue = M("0.33");
    st.Numbering.NumberText = "003012";
}

// An invoice in format C to an identified customer (a 17-character code, no phone), with the invoice
// lines (the first empty), the savings summary, the in-house signature block and a statement file of a
// 100-character line and an empty one.
void InvoiceCustomer(TapeStation& t) {
    RegisterState& st = t.st;
    auto& cap = st.Settings.Captions;
    cap[1] = "HARDWARE PLUS";
    cap[2] = "12 MAIN STREET";
    cap[6] = "TERMS: NET 30 DAYS";
    // Formats count from 0, so 2 is format C, while the statement file RCPT80C.TXT goes with the
    // value 3. The same letter has different numbers in the two cells.
    for (auto [c, v] : std::initializer_list<std::pair<int, int>>{{C::LaserInvoiceDefault, 1}, {C::LaserFormat, 2},
                                                                  {C::LaserNameAddress, 1}, {C::LaserCustomerCode, 1},
                                                                  {C::LaserPhone, 1}, {C::LaserSalesperson, 1},
                                                                  {C::LaserListVsYour, 1}, {C::LaserSignInHouse, 1},
                                                                  {C::LaserStatementFile, 3}})
        t.cell(c, v);
    st.Cashier.ReceiptName = "PAT";
    CurrentCustomerRecord& cu = st.CurrentCustomer;
    cu.Identified = -1;
    cu.FirstName = "JANE ";
    cu.LastName = "DOE";
    cu.City = "SPRINGFIELD";
    cu.State = "IL";
    cu.PostalCode = "62701";
    cu.CustomerCode = "CUST-000000012345";
    std::string line100;
    // The alphabet runs through three times and then on to V (3 x 26 + 22 = 100), so a cut or a
    // wrap shows exactly where it fell.
    for (int i = 0; i < 100; ++i) line100.push_back(static_cast<char>('A' + i % 26));
    testsupport::WriteBytes(t.f.dataFile("RCPT80C.TXT"), line100 + "\r\n\r\nNO REFUNDS\r\n");
    // The list price of 15.00 against the price of 12.00 gives the savings summary a difference of
    // 3.00 to report.
    t.AddProduct({"2001", "HAMMER", "EA", "12.00", 1, LineType::Product, "", "15.00"});
    t.Ring("2001");
    st.TransTotals.SaleTotal = M("12.00");
    tape_test::Tender(st, 0, "CASH", "2.00");
    // Index 6 is the in-house tender. With the 2.00 in cash it covers the 12.00 exactly, so no
    // change is due; change would make this a receipt instead of an invoice.
    tape_test::Tender(st, 6, "IN-HOUSE", "10.00");
    st.TenderState.Comments[6] = "ACCT 99";
    st.TenderState.Tendered = M("12.00");
    st.Numbering.NumberText = "000777";
}

// The name is both the golden file's name and the trace label. setUp expects a fresh station,
// because it only adds to what is there.
struct Scenario {
    const char* name;
    void (*setUp)(TapeStation& t);
};
const Scenario kScenarios[] = {{"sale_plain.txt", SalePlain}, {"invoice_customer.txt", InvoiceCustomer}};

// ---- File80 ----------------------------------------------------------------------------------------------

class LaserFile : public ::testing::Test {
protected:
    // File80 leaves its text as the station's last receipt; the tests read it back from there.
    std::string File() {
        File80(st, t.station.devices);
        return t.LastReceipt();
    }
    // One item line and a cash tender, no captions.
    void OneLine() {
        t.AddProduct({"9001", "BOLT", "EA", "1.00", 0});
        t.Ring("9001");
        tape_test::Tender(st, 0, "CASH", "1.00");
        st.TenderState.Tendered = M("1.00");
        st.Numbering.NumberText = "000100";
    }

    TapeStation t;
    // This refers into t, so t has to stay declared above it.
    RegisterState& st = t.st;
};

TEST_F(LaserFile, EveryScenarioMatchesItsGoldenFileAndIsFiled) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        // A new station for each scenario keeps the items, tenders and captions of one out of the
        // receipt of the next.
        TapeStation fresh;
        s.setUp(fresh);
        // A value other than 0 beforehand proves that a successful File80 sets the result itself
        // and does not merely leave it alone.
        fresh.st.DialogExchange.DialogResult = 5;
        File80(fresh.st, fresh.station.devices);
        const std::string receipt = fresh.LastReceipt();
        EXPECT_EQ(receipt, Golden(s.name));
        // The copy filed under the receipt number must match the last receipt byte for byte.
        EXPECT_EQ(fresh.Filed(fresh.st.Numbering.NumberText), receipt);
        EXPECT_EQ(fresh.st.DialogExchange.DialogResult, 0);
        EXPECT_EQ(fresh.st.LastReceiptLayout, 2) << "Print Last Receipt prints it as a page";
        EXPECT_TRUE(fresh.prompts.shown().empty());
    }
}

// The register ends after a laser receipt on a station whose own type is the tape, and starts again: Print
// Last Receipt prints the kept receipt as the page it was printed as, the store's name line first.
TEST_F(LaserFile, AfterARestartTheLastReceiptKeepsTheLayoutItWasPrintedIn) {
    SalePlain(t);
    // Type 0 is the tape, so a layout of 2 can only come from what was kept with the receipt, not
    // from the station's default.
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 0;
    st.Settings.Captions[1] = "Corner Hardware";
    File();
    ASSERT_EQ(st.LastReceiptLayout, 2);

    TapeStation restarted;
    // Only the station's paths pass to the second station. What it knows of the receipt therefore
    // has to come from the files of the first.
    restarted.st.Station = st.Station;
    restarted.st.Settings.Cells[SysDefCell::DefaultReceiptType] = 0;
    restarted.st.Settings.Captions[1] = "Corner Hardware";
    int16_t layout = LastReceiptLayout(restarted.st);
    EXPECT_EQ(layout, 2);
    const std::string pdf = (std::filesystem::path(st.Station.AppPath) / "again.pdf").string();
    // The printer is built with no installed printers and then pointed at a PDF file, so the
    // reprinted page can be read back as text.
    GiveStationPrinter(restarted.station.devices,
                       std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
    restarted.station.devices.Printer->SetCurrent(prn::PdfFilePrinter(pdf, false));
    PrintTempReceipt(restarted.st, restarted.station.devices, layout);
    EXPECT_TRUE(restarted.prompts.shown().empty());
    const std::vector<std::string> lines = testsupport::PdfLines(pdf);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Corner Hardware");
}

TEST_F(LaserFile, EmptyCaptionsBecomeOneBlankInMemoryAndEveryBlankLineIsOneBlank) {
    SalePlain(t);
    const std::string receipt = File();
    // File80 changes the captions in the settings themselves, so whatever uses them later sees a
    // blank where there was an empty string.
    for (size_t c = 1; c <= 4; ++c) EXPECT_EQ(st.Settings.Captions[c], " ") << c;
    const std::vector<std::string> lines = Lines(receipt);
    ASSERT_GE(lines.size(), 8u);
    // Heading lines are centred on 80 columns. A caption of one blank gets 40 blanks before it,
    // which makes 41; the separating lines after it are not centred and stay at one.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i], std::string(41, ' ')) << i;
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(lines[i], " ") << i;
    for (const std::string& l : lines) EXPECT_FALSE(l.empty());
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
}

TEST_F(LaserFile, TheRightColumnWithoutACustomerHasNoCustomerLine) {
    OneLine();
    const std::vector<std::string> lines = Lines(File());
    // The right column starts after 49 characters. Without a customer it has four lines, rows 8 to
    // 11, and the blank line follows at once; an identified customer adds a fifth line and moves
    // the rest down.
    const std::string pad(49, ' ');
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[8], pad + "No.: 000100");
    EXPECT_EQ(lines[9], pad + "Salesperson: N/A");
    EXPECT_EQ(lines[10], pad + "Date: 13-Dec-26");
    EXPECT_EQ(lines[11], pad + "Time: 10:30 AM");
    EXPECT_EQ(lines[12], " ");
}

TEST_F(LaserFile, AnIdentifiedCustomerWithoutTheAddressCellShowsNoNumber) {
    OneLine();
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.FirstName = "JANE";
    st.CurrentCustomer.CustomerCode = "C1";
    t.cell(C::LaserCustomerCode, 1);  // without cell 109 the code is not shown
    const std::vector<std::string> lines = Lines(File());
    // Being identified is enough to bring in the customer line; the missing address cell only
    // turns its value into N/A.
    EXPECT_EQ(lines[9], std::string(49, ' ') + "Customer No.: N/A");
    EXPECT_EQ(lines[8], std::string(49, ' ') + "No.: 000100");  // no name on the left
}

TEST_F(LaserFile, ACompanyAndATaxNumberTakeTheNextFreeAddressLines) {
    OneLine();
    t.cell(C::LaserNameAddress, 1);
    t.cell(C::LaserTaxNumber, 1);
    t.cell(C::LaserCustomerCode, 1);
    st.TransHeader.ExemptSet = 1;
    CurrentCustomerRecord& cu = st.CurrentCustomer;
    cu.Identified = -1;
    cu.FirstName = "JO";
    cu.LastName = "ROE";
    // The outer blanks are there to be trimmed: the receipt shows "ROE & SONS" directly at the
    // left margin of the address.
    cu.Company = " ROE & SONS ";
    cu.Address = "1 ELM ST";
    cu.City = "AVON";
    cu.State = "OH";
    cu.PostalCode = "44011";
    cu.TaxNumber = "TX-9";
    cu.CustomerCode = "C42";
    const std::vector<std::string> lines = Lines(File());
    // Builds an expected row: four blanks, the left text, then the right text after 49 characters.
    // "JO ROE" makes 10 characters and gets 39 blanks. A left text over 45 characters must not be
    // given together with a right one, since the unsigned subtraction would wrap.
    auto row = [](const std::string& left, const std::string& right) {
        std::string s = "    " + left;
        return right.empty() ? s : s + std::string(49 - s.size(), ' ') + right;
    };
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[8], row("JO ROE", "No.: 000100"));
    EXPECT_EQ(lines[9], row("ROE & SONS", "Customer No.: C42"));
    EXPECT_EQ(lines[10], row("1 ELM ST", "Salesperson: N/A"));
    EXPECT_EQ(lines[11], row("AVON, OH  44011", "Date: 13-Dec-26"));
    EXPECT_EQ(lines[12], row("Tax No.: TX-9", "Time: 10:30 AM"));
    // Five address lines stand beside five lines on the right, so the block ends evenly and the
    // blank line comes at row 13.
    EXPECT_EQ(lines[13], " ");
}

TEST_F(LaserFile, AnEmptyPhoneStillTakesItsAddressLine) {
    OneLine();
    t.cell(C::LaserNameAddress, 1);
    t.cell(C::LaserPhone, 1);
    t.cell(C::LaserTaxNumber, 1);
    st.TransHeader.ExemptSet = 1;
    CurrentCustomerRecord& cu = st.CurrentCustomer;
    cu.Identified = -1;
    // Company and street are empty and take no row, unlike the phone: the name is in row 8, the
    // city in row 9, the phone in row 10 and the tax number in row 11.
    cu.FirstName = "JO";
    cu.City = "AVON";
    cu.TaxNumber = "TX-9";
    const std::vector<std::string> lines = Lines(File());
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[10], std::string(49, ' ') + "Salesperson: N/A");  // the empty phone on the left
    EXPECT_EQ(lines[11], "    Tax No.: TX-9" + std::string(32, ' ') + "Date: 13-Dec-26");
}

TEST_F(LaserFile, AReceiptWithChangeDueIsNoInvoiceButCarriesTheInvoiceLines) {
    OneLine();
    t.cell(C::LaserInvoiceDefault, 1);
    st.Settings.Captions[5] = "PO 1234";
    // The 1.00 in cash from OneLine is overwritten with 5.00, which leaves 4.00 change. That
    // change outweighs the invoice default set above.
    st.TenderState.Amount[0] = M("5.00");
    st.TenderState.Tendered = M("5.00");
    st.TenderState.ChangeDue = M("4.00");
    const std::string receipt = File();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
    EXPECT_EQ(receipt.find("I N V O I C E"), std::string::npos);
    EXPECT_NE(receipt.find("Time: 10:30 AM"), std::string::npos);
    // Labels in the totals end at column 67 and the amount is set to the right in the ten columns
    // after it: 61 blanks and "CHANGE" make 67, then "4.00" behind six blanks.
    EXPECT_EQ(LineWith(receipt, "CHANGE"), std::string(61, ' ') + "CHANGE      4.00");
    // Caption 5, then the empty caption 6 as an empty line, then the column heads.
    EXPECT_NE(receipt.find(" \r\nPO 1234\r\n\r\n---"), std::string::npos) << receipt;
}

TEST_F(LaserFile, AnInvoiceOnAccountHasNoTimeAndNoInHouseTenderLine) {
    OneLine();
    t.cell(C::LaserInvoiceDefault, 1);
    t.cell(C::LaserOnAccount, 1);
    // With the 1.00 in cash from OneLine this makes the 4.00 tendered. The in-house part is then
    // shown as "ON ACCOUNT" instead of under its tender name.
    tape_test::Tender(st, 6, "IN-HOUSE", "3.00");
    st.TenderState.Tendered = M("4.00");
    const std::string receipt = File();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Invoice);
    EXPECT_EQ(LineWith(receipt, "I N V O I C E"), std::string(49, ' ') + "** I N V O I C E **");
    EXPECT_EQ(receipt.find("Time:"), std::string::npos);
    EXPECT_EQ(receipt.find("IN-HOUSE"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "ON ACCOUNT"), std::string(57, ' ') + "ON ACCOUNT      3.00");
}

TEST_F(LaserFile, WideAmountsKeepEveryDigitAndLongCodesTakeANewLine) {
    OneLine();
    // The second item is written straight into the sale arrays, which count from 1. LineCount has
    // to be raised with it, or the receipt would stop after the first item.
    st.SaleLine.ProductCode[2] = "ABCDEFGHIJKLMNOPQ";
    st.SaleLine.DescriptionOne[2] = "LONG CODE";
    st.SaleLine.Quantity[2] = M("1");
    st.SaleLine.Price[2] = M("2.00");
    st.TransHeader.LineCount = 2;
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    // This amount has 11 characters, one more than its field. It grows to the right, so the line
    // ends at column 78 instead of 77 and no digit is lost.
    st.TransTotals.Tax1 = M("10000000.00");
    const std::string receipt = File();
    // The tax fills columns 68 to 78, directly after its name.
    EXPECT_EQ(LineWith(receipt, "SALES TAX"), std::string(58, ' ') + "SALES TAX10000000.00");
    // A 17-character code pushes the description to column 17 of a new line.
    EXPECT_EQ(LineWith(receipt, "ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(LineWith(receipt, "LONG CODE").substr(0, 25), std::string(16, ' ') + "LONG CODE");
}

// The transaction discount at column 17, its text ending in a blank, the amount taken off (a minus) in
// the 10-character field at 68: with a percentage, and without one.
TEST_F(LaserFile, ATransactionDiscountIsTakenOffWithOrWithoutItsPercentage) {
    struct Case {
        float percent;
        const char* text;
    };
    OneLine();
    for (const Case& c : {Case{10, "10.00% TRANSACTION DISCOUNT "}, Case{0, "TRANSACTION DISCOUNT "}}) {
        SCOPED_TRACE(c.text);
        st.TransHeader.TransPercentDiscount = c.percent;
        // The two kinds of discount exclude each other here: the percentage case has no dollar
        // amount, and the other has no percentage. Both take 0.10 off 1.00.
        st.TransHeader.TransDollarDiscount = c.percent > 0 ? Money() : M("0.10");
        st.TransTotals.DiscountAmount = M("0.10");
        st.TransTotals.SaleTotal = M("0.90");
        const std::string line = LineWith(File(), "TRANSACTION DISCOUNT");
        const std::string label = std::string(16, ' ') + c.text;
        // The amount field starts after 67 characters. With the percentage the label has 16 + 28 =
        // 44, so 23 blanks follow; without it 16 + 21 = 37, so 30 follow.
        EXPECT_EQ(line, label + std::string(67 - label.size(), ' ') + "     -0.10");
    }
}

TEST_F(LaserFile, AReturnInFormatDIsWrittenInFormatBWithoutListAmounts) {
    t.cell(C::LaserFormat, 3);
    t.cell(C::LaserListVsYour, 1);
    // The flag is set with -1. For a return it overrides both cells above: format 3, which is D,
    // falls back to B, and the list prices are left out.
    st.TransHeader.SalesReturn = -1;
    t.AddProduct({"3001", "DRILL", "EA", "50.00", 0, LineType::Product, "", "60.00", "CORDLESS"});
    t.Ring("3001", "-1");
    tape_test::Tender(st, 0, "CASH", "50.00");
    st.TenderState.Tendered = M("50.00");
    st.Numbering.NumberText = "000200";
    const std::string receipt = File();
    EXPECT_EQ(LineWith(receipt, "SALES RETURN"), std::string(24, ' ') + "******** SALES RETURN ********");
    EXPECT_NE(receipt.find("Price  Extended"), std::string::npos);
    EXPECT_EQ(receipt.find("List"), std::string::npos);
    EXPECT_EQ(receipt.find("CORDLESS"), std::string::npos);  // format B: no second description
    EXPECT_EQ(receipt.find("SUMMARY"), std::string::npos);
    // The item line carries the sign of the quantity, -1 x 50.00 = -50.00, while the total line
    // below states the same sum without a minus.
    EXPECT_NE(LineWith(receipt, "DRILL").find("    -1.00 EA     50.00   -50.00"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "TOTAL RETURNED"), std::string(53, ' ') + "TOTAL RETURNED     50.00");
}

TEST_F(LaserFile, AFormatAboveDWritesTheHeadsOfAAndNoItemLines) {
    // Format D is 3, so 4 is the first value without a format of its own. The receipt still gets
    // its column heads, but no line for the item.
    t.cell(C::LaserFormat, 4);
    t.cell(C::LaserPriceMethod, 1);
    OneLine();
    // The remark on the price level is written apart from the item line, so it appears although
    // "BOLT" does not.
    st.SaleLine.PriceLevel[1] = 1;
    const std::string receipt = File();
    EXPECT_NE(receipt.find("Price  Extended"), std::string::npos);
    EXPECT_EQ(receipt.find("BOLT"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "Sale Priced"), std::string(16, ' ') + "** Above Item Sale Priced **");
}

// ---- Print80 ---------------------------------------------------------------------------------------------

// The texts of a page as lines: each text at its row (its y in line heights) and column (its x in column
// widths of the receipt font), trailing blanks dropped.
std::vector<std::string> PageLines(const prn::RecordedPage& page, double lineHeight, double columnWidth) {
    // The map sorts by row, so the lines come out from top to bottom whatever the order in which
    // the texts were printed.
    std::map<long, std::string> rows;
    for (const prn::RecordedItem& item : page.items) {
        const auto* t = std::get_if<prn::RecordedText>(&item);
        if (t == nullptr) continue;
        // Positions are fractions of a twip apart from whole rows and columns, so they are
        // rounded; cutting them off could put a text one row too high.
        std::string& row = rows[std::lround(t->y / lineHeight)];
        const size_t col = static_cast<size_t>(std::lround(t->x / columnWidth));
        if (row.size() < col) row.append(col - row.size(), ' ');
        // A text lying over an earlier one replaces it and may run past its end: "CD" at column 1
        // of "AB" gives "ACD". The padding above guarantees that the column is never beyond the
        // end of the row, which replace would answer with an exception.
        row.replace(col, std::min(t->text.size(), row.size() - col), t->text);
    }
    std::vector<std::string> lines;
    long next = 0;
    for (const auto& [r, text] : rows) {
        // Rows without any text become empty lines, so rows 0 and 3 have two of them in between. A
        // printed blank is trimmed to the same empty line.
        for (; next < r; ++next) lines.push_back("");
        lines.push_back(rt::RTrim(text));
        next = r + 1;
    }
    return lines;
}
std::vector<std::string> TrimmedLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // PageLines drops trailing blanks, so the golden text has to lose them too before the two are
    // compared.
    for (std::string& l : lines) l = rt::RTrim(l);
    return lines;
}

class LaserPrint : public ::testing::Test {
protected:
    LaserPrint() {
        // The font is taken from the same settings as the receipt's. Rows and columns are worked
        // out from its measures, so another font here would put every text in the wrong place.
        font = prn::Font{st.FontSettings.FontName, static_cast<double>(st.FontSettings.FontSize)};
        const prn::FontMeasure m = prn::Measure(font);
        lineHeight = m.lineHeight;
        columnWidth = m.columnWidth;
    }
    // The printed page height (letter paper) made `rows` line heights less `less` twips.
    void PageRows(double rows, double less = 0) {
        // 15840 twips are the 11 inches of letter paper. What the rows do not need is split
        // between the top and bottom margins, so the printed height is rows x lineHeight - less.
        const double margin = (15840 - rows * lineHeight + less) / 2;
        // The printer is replaced but the recording is shared, so earlier jobs stay in it. A test
        // that prints more than once clears them, or it would look at the old job.
        t.station.devices.Printer = std::make_unique<prn::Printer>(
            std::make_unique<prn::RecordingBackend>(t.station.recording, margin),
            prn::PrinterInfo{receipts_test::kQueue, "LPT1:", "Local Raw Printer", true});
    }
    std::vector<prn::RecordedJob>& jobs() { return t.station.recording->jobs; }
    // at() throws for a job or page that was not printed, so a missing page ends the test instead
    // of reading past the vector.
    std::vector<std::string> Page(size_t job, size_t page) {
        return PageLines(jobs().at(job).pages.at(page), lineHeight, columnWidth);
    }
    // `n` items of one line each.
    void Items(int n) {
        // The items are written to fixed places from 1 upward, so calling this again replaces
        // them. Each costs 1.00, which makes the total equal to n; the 100.00 tendered gives no
        // change line, because ChangeDue is not set.
        for (int i = 1; i <= n; ++i) {
            const size_t k = static_cast<size_t>(i);
            st.SaleLine.ProductCode[k] = "P" + std::to_string(i);
            st.SaleLine.DescriptionOne[k] = "ITEM " + std::to_string(i);
            st.SaleLine.Quantity[k] = M("1");
            st.SaleLine.Price[k] = M("1.00");
        }
        st.TransHeader.LineCount = static_cast<int16_t>(n);
        st.TransTotals.SaleTotal = Money::fromWhole(n);
        tape_test::Tender(st, 0, "CASH", "100.00");
        st.TenderState.Tendered = M("100.00");
        st.Numbering.NumberText = "003012";
    }
    void Print() { Print80(st, t.station.devices); }

    TapeStation t;
    RegisterState& st = t.st;
    ui::test::PromptScript& prompts = t.prompts;
    prn::Font font;
    double lineHeight = 0, columnWidth = 0;
};

TEST_F(LaserPrint, EveryScenarioPrintsItsFiledTextOnOnePage) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        TapeStation fresh;
        s.setUp(fresh);
        Print80(fresh.st, fresh.station.devices);
        EXPECT_EQ(fresh.st.DialogExchange.DialogResult, 0);
        const prn::RecordedJob* job = fresh.station.onlyJob();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->state, prn::RecordedJob::State::Ended);
        ASSERT_EQ(job->pages.size(), 1u);
        // The printed page is held against the golden text of File80, so paper and file cannot
        // drift apart in their layout.
        EXPECT_EQ(PageLines(job->pages[0], lineHeight, columnWidth), TrimmedLines(Golden(s.name)));
    }
}

TEST_F(LaserPrint, ExactlyTwoLineHeightsOfRoomDoNotBreakLessDoes) {
    // The first page check follows line 17: four heading lines, four blank lines, four lines of the
    // customer block and a blank line, the three lines of the column heads, then the first item.
    for (double less : {0.0, 2.0}) {
        SCOPED_TRACE(less);
        t.station.recording->jobs.clear();
        // After 17 lines, 19 rows leave exactly two line heights and P2 still fits. Two twips
        // less, and the check breaks the page after P1.
        PageRows(17 + 2, less);
        Items(3);
        Print();
        ASSERT_EQ(jobs().size(), 1u);
        const std::vector<std::string> first = Page(0, 0);
        // With exact room the item after the check still prints on the first page.
        const std::string last = less == 0 ? "P2" : "P1";
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.back().substr(0, 2), last);
    }
}

TEST_F(LaserPrint, LaterPagesCarryThePageHeadAndTheColumnHeadsWhileItemsRemain) {
    PageRows(22);
    t.cell(C::LaserInvoiceDefault, 1);  // an invoice: no time on the first page, "TIME: " on the others
    Items(12);
    // Items tendered cash; it is taken out so that the in-house amount alone covers the sale.
    st.TenderState.Amount[0] = Money();
    tape_test::Tender(st, 6, "IN-HOUSE", "12.00");
    st.TenderState.Tendered = M("12.00");
    Print();
    ASSERT_EQ(jobs().size(), 1u);
    const prn::RecordedJob& job = jobs()[0];
    ASSERT_GE(job.pages.size(), 3u);
    const std::vector<std::string> first = Page(0, 0);
    for (const std::string& l : first) EXPECT_EQ(l.find("TIME"), std::string::npos) << l;
    const std::vector<std::string> second = Page(0, 1);
    // A later page has the heading in rows 0 to 3, blanks in 4 to 6, the page head in 7 and 8 and
    // the column heads in 9 to 11, so the items go on in row 12.
    ASSERT_GE(second.size(), 13u);
    EXPECT_EQ(second[4], "");  // three blank lines under the heading
    EXPECT_EQ(second[7], "   #003012 -- Page: 2");
    // "DATE: 13-Dec-26" ends at column 18, and 42 blanks put the time at column 61.
    EXPECT_EQ(second[8], "   DATE: 13-Dec-26" + std::string(42, ' ') + "TIME: 10:30 AM");
    EXPECT_EQ(second[9], std::string(79, '-'));
    EXPECT_EQ(second[10], " Product Code    Description                       Qty Unit    Price  Extended");
    EXPECT_EQ(second[11], std::string(79, '-'));
    // The first page's 22 lines: 20 above the items (the invoice marker, its blank line and the two
    // invoice lines among them), the first item, and the room for one more, which the check refuses.
    EXPECT_EQ(second[12].substr(0, 3), "P2 ");
    EXPECT_EQ(Page(0, 2)[7], "   #003012 -- Page: 3");
}

TEST_F(LaserPrint, ABreakAfterTheLastItemRepeatsTheHeadsALaterOneGivesOneRule) {
    // The check after the last item line (line 19) breaks: the heads repeat.
    PageRows(20);
    Items(3);
    Print();
    std::vector<std::string> second = Page(0, 1);
    ASSERT_GE(second.size(), 13u);
    EXPECT_EQ(second[10], " Product Code    Description                       Qty Unit    Price  Extended");
    EXPECT_EQ(second[12], "");  // the blank line after the items
    // The check after the blank line that follows the items breaks: one rule and a blank line.
    t.station.recording->jobs.clear();
    PageRows(21);
    // The items from above are still in place; only the page height has changed.
    Print();
    second = Page(0, 1);
    ASSERT_GE(second.size(), 12u);
    EXPECT_EQ(second[9], std::string(79, '-'));
    EXPECT_EQ(second[10], "");
    EXPECT_EQ(second[11], "");  // the first line of the totals is the blank before "TOTAL"
    for (const std::string& l : second) EXPECT_EQ(l.find("Product Code"), std::string::npos);
}

TEST_F(LaserPrint, Cell102DrawsTheRulesAsLines) {
    t.cell(C::LaserLineFormat, 1);
    Items(1);
    Print();
    const prn::RecordedJob* job = t.station.onlyJob();
    ASSERT_NE(job, nullptr);
    // The two rules are the ones above and below the column heads. Each is a level, black line
    // from the left edge, and the dashes are gone from the text.
    int lines = 0;
    for (const prn::RecordedItem& item : job->pages[0].items)
        if (const auto* l = std::get_if<prn::RecordedLine>(&item)) {
            ++lines;
            EXPECT_EQ(l->x1, 0);
            EXPECT_EQ(l->y1, l->y2);
            EXPECT_EQ(l->color, 0u);
        }
    EXPECT_EQ(lines, 2);
    EXPECT_NE(prn::DescribePage(job->pages[0]).find("line 0,"), std::string::npos);
    for (const std::string& l : Page(0, 0)) EXPECT_EQ(l.find("-----"), std::string::npos) << l;
}

TEST_F(LaserPrint, CopiesAndTheQuestionBetweenThem) {
    struct Case {
        int copies, pause;
        std::vector<int> answers;
        size_t jobs;
    };
    // No copies still means one, and a single copy never asks. The question comes between copies,
    // so three copies ask twice; a No after the first ends the printing and still counts as
    // success.
    const Case cases[] = {{0, 0, {}, 1}, {1, 1, {}, 1}, {3, 0, {}, 3}, {3, 1, {ui::vbYes, ui::vbYes}, 3},
                          {3, 1, {ui::vbNo}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.copies << " copies, pause " << c.pause);
        TapeStation s;
        s.cell(C::LaserCopies, c.copies);
        s.cell(C::LaserPause, c.pause);
        s.st.Numbering.NumberText = "000001";
        for (int answer : c.answers)
            s.prompts.ExpectBox("Print Another Receipt?")
                .title("Mutiple Receipts")
                .icon(ui::Icon::None)
                .buttons(ui::vbYesNo)
                .answer(answer);
        s.st.DialogExchange.DialogResult = 0;
        Print80(s.st, s.station.devices);
        EXPECT_EQ(s.st.DialogExchange.DialogResult, 0);
        ASSERT_EQ(s.station.recording->jobs.size(), c.jobs);
        for (const prn::RecordedJob& j : s.station.recording->jobs) {
            // Each copy is a document of its own, so one that fails later cannot take back those
            // already printed.
            EXPECT_EQ(j.state, prn::RecordedJob::State::Ended);
            EXPECT_EQ(j.pages.size(), 1u);
        }
    }
}

TEST_F(LaserPrint, AFailingProportionalHeadingGivesTheStandardOneFromThenOn) {
    st.Settings.Captions[1] = "HARDWARE PLUS";
    t.cell(C::LaserHeadingFont, 1);
    PageRows(24);
    Items(12);
    // Operation 1 is the document's start. The failure aborts that job, and the receipt starts
    // over in a second one, which has to be complete.
    t.station.recording->FailAt(2);  // the blank line that opens the proportional heading
    Print();
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    // The cell is cleared in the settings, and that is what keeps the later pages and receipts
    // from trying the proportional heading again.
    EXPECT_EQ(st.Settings.cell(C::LaserHeadingFont), 0);
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
    const prn::RecordedJob& job = jobs()[1];
    EXPECT_EQ(job.state, prn::RecordedJob::State::Ended);
    ASSERT_GE(job.pages.size(), 2u);
    for (size_t p = 0; p < job.pages.size(); ++p) {
        const std::vector<std::string> lines = Page(1, p);
        ASSERT_FALSE(lines.empty());
        // Centred on 80 columns, the 13 characters get 34 blanks. A bold text anywhere would mean
        // that a page had gone back to the proportional heading.
        EXPECT_EQ(lines[0], std::string(34, ' ') + "HARDWARE PLUS") << p;
        for (const prn::RecordedItem& item : job.pages[p].items)
            if (const auto* text = std::get_if<prn::RecordedText>(&item)) {
                EXPECT_FALSE(text->font.bold);
            }
    }
}

TEST_F(LaserPrint, TheProportionalHeadingAndTheLogoOnEveryPage) {
    st.Settings.Captions[1] = "HARDWARE PLUS";
    st.Settings.Captions[2] = "12 MAIN STREET";
    t.cell(C::LaserHeadingFont, 1);
    t.cell(C::LaserLogo, 1);
    // The picture is put in place by hand and marked as loaded, so the test needs no logo file.
    st.ReceiptLogos.Loaded = true;
    st.ReceiptLogos.Picture1 = QImage(96, 48, QImage::Format_RGB32);
    st.ReceiptLogos.Picture1.fill(Qt::black);
    // At this resolution 96 pixels are one inch, or 1440 twips, and 48 pixels are 720, which is
    // the size expected in the page description.
    st.ReceiptLogos.Picture1.setDotsPerMeterX(3780);  // 96 to the inch
    st.ReceiptLogos.Picture1.setDotsPerMeterY(3780);
    PageRows(30);
    Items(20);
    Print();
    const prn::RecordedJob* job = t.station.onlyJob();
    ASSERT_NE(job, nullptr);
    ASSERT_GE(job->pages.size(), 2u);
    for (const prn::RecordedPage& page : job->pages) {
        const std::string described = prn::DescribePage(page);
        EXPECT_TRUE(described.starts_with("picture 0,0 1440x720 (96x48 px)")) << described;
        // The proportional heading is known by its bold type in sizes 16 and 12; the standard one
        // has no bold text at all.
        EXPECT_NE(described.find("16 bold"), std::string::npos) << described;
        EXPECT_NE(described.find(": HARDWARE PLUS"), std::string::npos);
        EXPECT_NE(described.find("12 bold"), std::string::npos);
    }
    // The cell keeps its value when nothing fails.
    EXPECT_EQ(st.Settings.cell(C::LaserHeadingFont), 1);
}

TEST_F(LaserPrint, AFailingLogoIsPassedOverAndAFailingStandardHeadingIsPrintedOnceMore) {
    // Operations: the document's start (1), the logo (2) when it is on, then the heading lines.
    struct Case {
        bool logo;
        int failAt;
        bool pictureOnReceipt;
    };
    // The first case fails in the first heading line, the second at the logo, the third in the
    // second heading line after the logo was printed. All three start a second job, and it leaves
    // the logo out even when the logo was not what failed. The last case has no failure and keeps
    // the logo.
    for (const Case& c : {Case{false, 2, false}, Case{true, 2, false}, Case{true, 4, false}, Case{true, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << "logo " << c.logo << ", failure at " << c.failAt);
        TapeStation s;
        s.st.Settings.Captions[1] = "HARDWARE PLUS";
        s.cell(C::LaserLogo, c.logo ? 1 : 0);
        s.st.ReceiptLogos.Loaded = true;
        s.st.ReceiptLogos.Picture1 = QImage(96, 48, QImage::Format_RGB32);
        s.st.Numbering.NumberText = "000001";
        if (c.failAt > 0) s.station.recording->FailAt(c.failAt);
        Print80(s.st, s.station.devices);
        EXPECT_EQ(s.st.DialogExchange.DialogResult, 0);
        const std::vector<prn::RecordedJob>& all = s.station.recording->jobs;
        // The failure hits one operation only, so the second job runs through; a printer failing
        // for good would not end this way.
        ASSERT_EQ(all.size(), c.failAt > 0 ? 2u : 1u);
        if (c.failAt > 0) {
            EXPECT_EQ(all[0].state, prn::RecordedJob::State::Aborted);
        }
        const prn::RecordedJob& receipt = all.back();
        EXPECT_EQ(receipt.state, prn::RecordedJob::State::Ended);
        const std::string described = prn::DescribePage(receipt.pages.at(0));
        EXPECT_EQ(described.find("picture") != std::string::npos, c.pictureOnReceipt) << described;
        EXPECT_NE(described.find(": HARDWARE PLUS"), std::string::npos) << described;
    }
}

// A printer failing in the heading of the second page has aborted the job that held the first: no
// fall-back heading may start a new job without it, and the tender window must hear of the failure.
TEST_F(LaserPrint, APrinterFailingInALaterPagesHeadingReportsTheFailure) {
    enum class Heading { Standard, Proportional, Logo };
    st.Settings.Captions[1] = "HARDWARE PLUS";
    st.ReceiptLogos.Loaded = true;
    st.ReceiptLogos.Picture1 = QImage(96, 48, QImage::Format_RGB32);
    Items(12);
    for (Heading h : {Heading::Standard, Heading::Proportional, Heading::Logo}) {
        SCOPED_TRACE(static_cast<int>(h));
        auto print = [&](int failAt) {
            // Both cells are set anew on each call, because a failed heading can change them and
            // the next print would then test another heading.
            t.cell(C::LaserHeadingFont, h == Heading::Proportional ? 1 : 0);
            t.cell(C::LaserLogo, h == Heading::Logo ? 1 : 0);
            // The page height must be the same in both prints, since the place of the failure is
            // worked out from the first one.
            PageRows(24);
            jobs().clear();
            if (failAt > 0) t.station.recording->FailAt(failAt);
            st.DialogExchange.DialogResult = 0;
            Print();
        };
        // A clean print shows where the second page starts: the document's start, the first page's
        // items and the new page are the operations before its heading.
        print(0);
        ASSERT_GE(jobs().at(0).pages.size(), 2u);
        // Each recorded item is one operation. With 40 items on the first page the heading of the
        // second begins at 1 + 40 + 1 + 1 = 43.
        const int secondHeading = 1 + static_cast<int>(jobs()[0].pages[0].items.size()) + 1 + 1;

        print(secondHeading);
        EXPECT_EQ(st.DialogExchange.DialogResult, 1);
        ASSERT_EQ(jobs().size(), 1u);
        EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
        // The job broke off on its second page. A single job shows that no new one was started
        // without the first page.
        EXPECT_EQ(jobs()[0].pages.size(), 2u);
        EXPECT_TRUE(prompts.shown().empty());
    }
}

TEST_F(LaserPrint, CaptionSevenNeverPrints) {
    st.Settings.Captions[7] = "WORK ORDER";
    // Print80 neither looks at this flag nor resets it. The filing step of the tender window is
    // what turns it into an open transaction and sets it back to 0.
    st.OpenTransactionReceipt = 1;
    Items(1);
    Print();
    for (const std::string& l : Page(0, 0)) EXPECT_EQ(l.find("WORK ORDER"), std::string::npos);
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
    EXPECT_EQ(st.OpenTransactionReceipt, 1);
}

TEST_F(LaserPrint, AStatementFileThatCannotBeReadAbortsTheCopysJobWithoutABox) {
    t.cell(C::LaserStatementFile, 3);
    t.cell(C::LaserCopies, 2);
    // A folder with the name of the statement file exists but cannot be read as a file, which
    // brings about the failure without touching access rights.
    std::filesystem::create_directories(t.f.dataFile("RCPT80C.TXT"));
    Items(1);
    st.DialogExchange.DialogResult = 0;
    Print();
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    ASSERT_EQ(jobs().size(), 1u);  // no second copy
    EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
    // The document has to be closed after the failure as well, or the next receipt would find one
    // still open.
    EXPECT_FALSE(t.station.devices.Printer->DocumentOpen());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LaserPrint, APrinterFailureMidCopyAbortsItsJobWithoutABox) {
    t.cell(C::LaserCopies, 2);
    Items(3);
    // Operation 20 lies behind the heading of the first page, so there is no second attempt as
    // with a failing heading: the copy is aborted, and the second one is not begun.
    t.station.recording->FailAt(20);
    st.DialogExchange.DialogResult = 0;
    Print();
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace

namespace {

// The tender window's print and file steps, as its OK and its F7 call them.
class StepsTender : public Tender {
public:
    using Tender::fileReceipt;
    using Tender::printReceipt;
    using Tender::Tender;
};

// StepsTender makes the print and file steps callable from outside, so they run here without the
// window being shown.
TEST_F(LaserPrint, TheTenderWindowPrintsTheLaserReceiptForEveryTypeAboveOne) {
    Items(1);
    StepsTender w(st, t.screen, t.station.devices, nullptr);
    for (int type : {2, 3, 9}) {
        SCOPED_TRACE(type);
        // Cleared for each type, so the one delivered job is known to come from this call.
        t.station.recording->jobs.clear();
        st.DialogExchange.DialogResult = 0;
        w.printReceipt(type);
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        ASSERT_EQ(t.station.recording->Delivered().size(), 1u);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LaserPrint, TheTenderWindowFilesTheLaserReceiptForTypeTwoAndAnOpenTransactionAsKindFive) {
    Items(1);
    st.Settings.Captions[7] = "WORK ORDER";
    StepsTender w(st, t.screen, t.station.devices, nullptr);
    // The second argument marks an open transaction. This brings in caption 7 and drops the change
    // line, and the flag is back at 0 afterwards, so the next receipt is an ordinary one.
    w.fileReceipt(2, true);
    const std::string receipt = t.LastReceipt();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::OpenTransaction);
    EXPECT_EQ(st.OpenTransactionReceipt, 0);
    // Ten characters centred on 80 columns have 35 blanks before them.
    EXPECT_EQ(LineWith(receipt, "WORK ORDER"), std::string(35, ' ') + "WORK ORDER");
    EXPECT_EQ(receipt.find("CHANGE"), std::string::npos);
    EXPECT_EQ(t.Filed("003012"), receipt);
    EXPECT_TRUE(prompts.shown().empty());
}

// A station without a printer: "Print to File (PDF)" in the printer selection asks for the file, and the
// laser receipts then land in it, each in a file of its own beside any file already there.
TEST_F(LaserPrint, ThePdfFileChosenInThePrinterSelectionTakesEachReceiptWithoutReplacingAFile) {
    t.station.devices.Printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    SalePlain(t);
    const std::string pdf = t.f.app + "/receipts.pdf";
    testsupport::WriteBytes(pdf, "yesterday's");
    ui::test::ModalScript modals;
    modals.Expect("printselect", [](QDialog& d) {
        auto& w = static_cast<printselect&>(d);
        // A failed ASSERT leaves only this function, not the test, so the dialog would stay
        // without a choice and the checks after it would fail too.
        ASSERT_EQ(w.List1->count(), 2);
        EXPECT_EQ(w.List1->item(1)->text(), "Print to File (PDF)");
        w.List1->setCurrentRow(1);
        w.command1->click();
    });
    // The file question is raised from within the selection window, so its answer has to be ready
    // before the window is shown.
    prompts.ExpectSave().title("Print to File (PDF)").answer(pdf);
    ShowPrintSelect(st, t.station.devices.Printer.get(), nullptr);
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Print to File (PDF)");
    EXPECT_EQ(st.StationSettings.PrinterPort, pdf);
    // The choice goes both into the station's settings and to the printer in use, so printing can
    // follow without a restart.
    EXPECT_EQ(t.station.devices.Printer->Port(), pdf);

    // The chosen name is taken, so the two receipts go to the next free numbers, -2 and -3. The
    // old file must keep its content, and no -4 may appear.
    Print80(st, t.station.devices);
    Print80(st, t.station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(testsupport::ReadBytes(pdf), "yesterday's");
    for (const char* file : {"/receipts-2.pdf", "/receipts-3.pdf"}) {
        // The texts are looked up as separate cells, so the check does not depend on how the
        // columns are spaced in the PDF.
        const std::vector<std::string> cells = testsupport::PdfCells(t.f.app + file);
        for (const char* text : {"WIDGET", "SEEDS", "THANK YOU", "No.: 003012"})
            EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end())
                << text << " in " << file << ":\n" << testsupport::PdfText(t.f.app + file);
    }
    EXPECT_FALSE(std::filesystem::exists(t.f.app + "/receipts-4.pdf"));
}

}  // namespace
