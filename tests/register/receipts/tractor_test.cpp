// The tractor-fed receipt: File55 against golden files typed from the layout (tests/fixtures/tractor), the
// form's line counter (fill, perforation lines, continuous paper), the formats and the invoice; Print55
// on a text-only receipt printer (the paper as it gets it, job by job) and on the recording printer
// (copies, the question between them, the advance lines, the flush step, a failure).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/enums.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"
#include "register/core/enums.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"
#include "register/receipts/tractor.h"
#include "register/tender/tender.h"
#include "platform/runtime/waits.h"
#include "tests/register/receipts/tape_scenarios.h"
#include "tests/support/file_holder.h"

// Another station reading the statement file, exclusively, until told to let go.
POS_TEST_CHILD(tractor_statement_holder) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

namespace C = SysDefCell;
using tape_test::LineWith;
using tape_test::M;

std::string TractorGolden(const std::string& name) {
    return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/tractor/" + name);
}

std::vector<std::string> TractorSplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// The receipt printer driver with text and CR LF only: the lines as the paper gets them, one raw job
// per printer job.
class TractorTextOnlyDriver : public prn::ReceiptBackend {
public:
    using prn::ReceiptBackend::ReceiptBackend;
    void StartDoc(const prn::JobSettings& settings) override {
        prn::JobSettings text = settings;
        text.commands = prn::CommandSet::PlainText;
        prn::ReceiptBackend::StartDoc(text);
    }
};

class Tractor : public ::testing::Test {
protected:
    tape_test::TapeStation t;
    RegisterState& st = t.st;
    receipts_test::ReceiptStation& station = t.station;
    ui::test::PromptScript& prompts = t.prompts;

    void SetUp() override {
        st.Numbering.NumberText = "000123";
        st.ReceiptCopies = 1;
    }
    void cell(int n, int value) { t.cell(n, value); }

    // Lays sale line i by hand.
    void Line(int i, const char* code, const char* desc, const char* qty, const char* price, int16_t taxCode = 1) {
        const size_t k = static_cast<size_t>(i);
        st.SaleLine.ProductCode[k] = code;
        st.SaleLine.DescriptionOne[k] = desc;
        st.SaleLine.Quantity[k] = M(qty);
        st.SaleLine.SalesUnit[k] = "EA";
        st.SaleLine.Price[k] = M(price);
        st.SaleLine.TaxCode[k] = taxCode;
        st.TransHeader.LineCount = static_cast<int16_t>(std::max<int>(st.TransHeader.LineCount, i));
    }
    // `count` lines of one "EA" at 1.00 (ITEM01, ITEM02, ...), no taxes, cash tendered to the cent, and
    // "THANK YOU!" under them. In format B (cell 76 = 1) the heading is 7 lines (counter 6) and the body
    // count + 8 lines: the items, a blank line, a blank line, TOTAL, a blank line, CASH, CHANGE, a blank
    // line and the caption.
    void Items(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "ITEM%02d", i);
            Line(i, name, name, "1", "1.00");
        }
        st.TransHeader.LineCount = static_cast<int16_t>(count);
        st.TransTotals.SaleTotal = Money::fromWhole(count);
        st.TenderState.Names[0] = "CASH";
        st.TenderState.Amount[0] = Money::fromWhole(count);
        st.TenderState.Tendered = Money::fromWhole(count);
        st.Settings.Captions[8] = "THANK YOU!";
        cell(C::TractorFormat, 1);
    }
    std::string Filed() {
        File55(st, station.devices);
        return t.LastReceipt();
    }

    // A text-only printer on the station; its jobs are the sink's entries.
    std::shared_ptr<prn::RecordingRawSink> TextOnlyPaper() {
        auto sink = std::make_shared<prn::RecordingRawSink>();
        prn::PrinterInfo info{receipts_test::kQueue, "LPT1:", "Local Raw Printer", true};
        info.deviceFile = "/dev/receipt-paper";
        station.devices.Printer = std::make_unique<prn::Printer>(std::make_unique<TractorTextOnlyDriver>(sink, info), info);
        return sink;
    }
    const std::vector<prn::RecordedJob>& jobs() const { return station.recording->jobs; }
};

// ---- File55 ---------------------------------------------------------------------------------------------

// A sale on a letter form: a 17-character code, a price and an extended amount of 10 characters, a tax
// of 10,000,000.00, a 10-character tender name with an 18-character comment; filled to 67 lines.
void SaleLetter(tape_test::TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "MY STORE";
    st.Settings.Captions[2] = "12 MAIN ST";
    st.Settings.Captions[8] = "THANK YOU!";
    t.cell(C::TractorTaxMark, 1);
    t.cell(C::TractorSalesperson, 1);
    st.Cashier.ReceiptName = "PAT";
    auto line = [&](int i, const char* code, const char* desc, const char* desc2, const char* qty, const char* price,
                    int16_t tax) {
        const size_t k = static_cast<size_t>(i);
        st.SaleLine.ProductCode[k] = code;
        st.SaleLine.DescriptionOne[k] = desc;
        st.SaleLine.DescriptionTwo[k] = desc2;
        st.SaleLine.Quantity[k] = M(qty);
        st.SaleLine.SalesUnit[k] = "EA";
        st.SaleLine.Price[k] = M(price);
        st.SaleLine.TaxCode[k] = tax;
    };
    line(1, "1001", "WIDGET", "BLUE", "2", "3.50", 1);
    line(2, "12345678901234567", "SAFE", "", "1", "1000000.00", 0);
    st.TransHeader.LineCount = 2;
    st.TransTotals.SaleTotal = M("1000007.00");
    // The register's limits refuse a tax this large: it is laid by hand, to show 11 characters kept whole.
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    st.TransTotals.Tax1 = M("10000000.00");
    st.TransTotals.TaxTotal = M("10000000.00");
    tape_test::Tender(st, 0, "CASH", "11000000.00");
    tape_test::Tender(st, 7, "GIFT CARDS", "10.00");
    st.TenderState.Comments[7] = "PAID BY VOUCHER NO";
    st.TenderState.Tendered = M("11000010.00");
    st.TenderState.ChangeDue = M("3.00");
    st.Numbering.NumberText = "003012";
}

// An invoice on account on half-sheet forms with the perforation skip, format C with its list amounts
// and savings summary, rules of character 196, the invoice lines, a customer, the in-house signature and
// a statement file with a 100-character line and an empty one; it crosses one perforation.
void InvoiceHalfSheet(tape_test::TapeStation& t) {
    RegisterState& st = t.st;
    st.Settings.Captions[1] = "MY STORE";
    st.Settings.Captions[5] = "TERMS: NET 30";
    st.Settings.Captions[8] = "THANK YOU!";
    t.cell(C::TractorPaper, 1);
    t.cell(C::TractorSkipPerf, 1);
    t.cell(C::TractorFormat, 2);
    t.cell(C::TractorLineFormat, 1);
    t.cell(C::TractorInvoiceDefault, 1);
    t.cell(C::TractorOnAccount, 1);
    t.cell(C::TractorNameAddress, 1);
    t.cell(C::TractorListVsYour, 1);
    t.cell(C::TractorSignInHouse, 1);
    t.cell(C::TractorStatementFile, 3);
    std::string hundred;
    for (int i = 0; i < 10; ++i) hundred += "0123456789";
    testsupport::WriteBytes(t.f.dataFile("RCPT80C.TXT"), hundred + "\r\n\r\nPAY WITHIN 30 DAYS\r\n");
    CurrentCustomerRecord& cu = st.CurrentCustomer;
    cu.Identified = -1;
    cu.FirstName = "ANN";
    cu.LastName = "LEE";
    cu.Address = "5 OAK RD";
    cu.City = "SPRINGFIELD";
    cu.State = "IL";
    cu.PostalCode = "62701";
    t.AddProduct({"3001", "DRILL", "EA", "50.00", 1, LineType::Product, "", "60.00"});
    t.AddProduct({"3002", "SEEDS", "EA", "1.25", 0});
    t.Ring("3001");
    t.Ring("3002");
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "tax";
    st.TransTotals.SaleTotal = M("51.25");
    st.TransTotals.Tax1 = M("3.00");
    st.TransTotals.TaxTotal = M("3.00");
    tape_test::Tender(st, 0, "CASH", "4.25");
    tape_test::Tender(st, 6, "IN-HOUSE", "50.00");
    st.TenderState.Comments[6] = "ACCOUNT 99 -- NET THIRTY DAYS FROM THE DATE OF THIS INVOICE";
    st.TenderState.Tendered = M("54.25");
    st.TenderState.ChangeDue = M("0.00");
    st.Numbering.NumberText = "003013";
}

struct TractorScenario {
    const char* name;
    void (*setUp)(tape_test::TapeStation&);
    const char* golden;
};
const TractorScenario kTractorScenarios[] = {{"sale on a letter form", SaleLetter, "sale_letter.txt"},
                               {"invoice on half sheets", InvoiceHalfSheet, "invoice_half_sheet.txt"}};

TEST(TractorGolden, EachScenarioIsFiledAsItsGoldenFile) {
    for (const TractorScenario& s : kTractorScenarios) {
        SCOPED_TRACE(s.name);
        tape_test::TapeStation t;
        s.setUp(t);
        t.st.DialogExchange.DialogResult = 5;
        File55(t.st, t.station.devices);
        const std::string receipt = t.LastReceipt();
        EXPECT_EQ(receipt, TractorGolden(s.golden));
        EXPECT_EQ(t.Filed(t.st.Numbering.NumberText), rt::FromAnsi(receipt));
        EXPECT_EQ(t.st.DialogExchange.DialogResult, 0);
        EXPECT_TRUE(t.prompts.shown().empty());
    }
}

TEST_F(Tractor, TheLetterSaleKeepsEveryDigitAndPlacesItsTendersFromTheRight) {
    SaleLetter(t);
    const std::string receipt = Filed();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
    EXPECT_EQ(st.TaxTable.Name1, "SALES TAX");
    EXPECT_EQ(TractorSplitLines(receipt).size(), 67u);
    // The description of a 17-character code starts a new line at column 17.
    EXPECT_EQ(LineWith(receipt, "SAFE").find("SAFE"), 16u);
    EXPECT_EQ(LineWith(receipt, "12345678901234567"), "12345678901234567");
    // The tax follows its name directly and fills columns 68 to 78.
    EXPECT_EQ(LineWith(receipt, "SALES TAX"), std::string(58, ' ') + "SALES TAX10000000.00");
    // A 10-character tender name from column 58; its 18-character comment at columns 1 to 18.
    const std::string gift = LineWith(receipt, "GIFT CARDS");
    EXPECT_EQ(gift.substr(0, 18), "PAID BY VOUCHER NO");
    EXPECT_EQ(gift.find("GIFT CARDS"), 57u);
    EXPECT_EQ(gift.size(), 77u);
}

TEST_F(Tractor, TheInvoiceHasNoTimeAndAnAmountDueInPlaceOfTheChange) {
    InvoiceHalfSheet(t);
    const std::string receipt = Filed();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Invoice);
    EXPECT_EQ(LineWith(receipt, "   DATE: "), "   DATE: 13-Dec-26" + std::string(42, ' '));
    EXPECT_EQ(receipt.find("TIME:"), std::string::npos);
    EXPECT_EQ(receipt.find("CHANGE"), std::string::npos);
    EXPECT_EQ(receipt.find("IN-HOUSE"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "ON ACCOUNT").find("ON ACCOUNT"), 57u);
    cell(C::TractorOnAccount, 0);
    EXPECT_EQ(LineWith(Filed(), "AMOUNT DUE").find("AMOUNT DUE"), 57u);
}

// A receipt that fits one form is the opening line and the form: 67 lines on letter paper, 34 on half
// sheets, 43 on the special form, whether the perforation skip is on or off.
TEST_F(Tractor, AReceiptThatFitsOneFormFillsItWithTheSkipOnOrOff) {
    Items(3);
    struct Case { int paper; int skip; size_t lines; };
    for (const Case c : {Case{0, 0, 67}, Case{0, 1, 67}, Case{1, 0, 34}, Case{1, 1, 34}, Case{2, 0, 43},
                         Case{2, 1, 43}}) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " skip " << c.skip);
        cell(C::TractorPaper, c.paper);
        cell(C::TractorSkipPerf, c.skip);
        const std::vector<std::string> lines = TractorSplitLines(Filed());
        EXPECT_EQ(lines.size(), c.lines);
        // The closing line after the caption, then the fill: every one a blank.
        const auto caption = std::find(lines.begin(), lines.end(), std::string(35, ' ') + "THANK YOU!");
        ASSERT_NE(caption, lines.end());
        EXPECT_TRUE(std::all_of(caption + 1, lines.end(), [](const std::string& l) { return l == " "; }));
    }
}

// 60 items in format B: 68 body lines after a heading of 7; the 67th counted line of a letter form is
// line 1 of the next, and the second form is filled to 133 lines. With the skip on, two blank lines
// follow the 64th counted line (ITEM58) and the count starts again.
TEST_F(Tractor, TwoLetterFormsFillTo133LinesAndTheSkipPutsTwoBlankLinesOverThePerforation) {
    Items(60);
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        cell(C::TractorSkipPerf, skip);
        const std::vector<std::string> lines = TractorSplitLines(Filed());
        EXPECT_EQ(lines.size(), 133u);
        if (skip == 1) {
            EXPECT_TRUE(lines.at(64).starts_with("ITEM58"));  // the 64th counted line: opening line + 64
            EXPECT_EQ(lines.at(65), " ");
            EXPECT_EQ(lines.at(66), " ");
            EXPECT_TRUE(lines.at(67).starts_with("ITEM59"));
        } else {
            EXPECT_TRUE(lines.at(66).starts_with("ITEM60"));
        }
    }
}

// With the skip on, a receipt whose last footer line is the 64th counted line ends with the two
// perforation lines, without the closing line or a fill (50 items: 6 + 58 = 64); one line earlier the
// closing line reaches the perforation (49 items).
TEST_F(Tractor, AReceiptWhoseLastLineReachesThePerforationEndsWithItsTwoLines) {
    cell(C::TractorSkipPerf, 1);
    for (int count : {50, 49}) {
        SCOPED_TRACE(count);
        Items(count);
        const std::vector<std::string> lines = TractorSplitLines(Filed());
        ASSERT_EQ(lines.size(), 67u);
        const size_t caption = count == 50 ? 64 : 63;
        EXPECT_EQ(lines.at(caption), std::string(35, ' ') + "THANK YOU!");
        for (size_t i = caption + 1; i < 67; ++i) EXPECT_EQ(lines.at(i), " ");
    }
}

// Continuous paper with the skip set in the setup: no perforation lines, cell 98 at 0 in memory, and
// exactly cell 77's lines after the closing line.
TEST_F(Tractor, ContinuousPaperHasNoPerforationsAndEndsWithTheAdvanceLines) {
    Items(70);
    cell(C::TractorPaper, 3);
    cell(C::TractorSkipPerf, 1);
    cell(C::TractorAdvance, 4);
    const std::vector<std::string> lines = TractorSplitLines(Filed());
    EXPECT_EQ(st.Settings.cell(C::TractorSkipPerf), 0);
    ASSERT_EQ(lines.size(), 7u + 78u + 1u + 4u);  // heading, body, closing line, advance
    EXPECT_TRUE(lines.at(64).starts_with("ITEM58"));
    EXPECT_TRUE(lines.at(65).starts_with("ITEM59"));
    EXPECT_EQ(lines.at(84), std::string(35, ' ') + "THANK YOU!");
}

// Format C on a return is written as format A: the "Extended" heads, the price column, no list line,
// no summary.
TEST_F(Tractor, FormatCOnAReturnIsWrittenAsFormatA) {
    cell(C::TractorFormat, 2);
    cell(C::TractorListVsYour, 1);
    Line(1, "3001", "DRILL", "-1", "50.00");
    st.SaleLine.DescriptionTwo[1] = "CORDED";
    st.TransHeader.SalesReturn = 1;
    st.TransTotals.SaleTotal = M("-50.00");
    const std::string receipt = Filed();
    EXPECT_EQ(LineWith(receipt, "SALES RETURN").find("*"), 24u);
    EXPECT_TRUE(LineWith(receipt, "Product Code").ends_with("Price  Extended"));
    EXPECT_EQ(receipt.find("List"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "DRILL"),
              "3001            DRILL                             -1.00 EA     50.00   -50.00");
    EXPECT_EQ(LineWith(receipt, "CORDED"), std::string(16, ' ') + "CORDED");
    EXPECT_EQ(receipt.find("SUMMARY"), std::string::npos);
}

// A format above 3 writes the "Extended" heads and no item lines, but still the serial number, the
// notes and the kit's components.
TEST_F(Tractor, AFormatAbove3WritesNoItemLinesButTheirNotes) {
    t.AddProduct({.code = "4001", .description = "TOOL KIT", .unit = "EA", .price = "25.00", .taxCode = 1, .kit = "K"});
    t.AddProduct({"4002", "SCREWDRIVER", "EA", "4.00", 1});
    t.AddKit("4001", {{"4002", "2"}});
    t.Ring("4001");
    cell(C::TractorFormat, 4);
    cell(C::TractorPriceMethod, 1);
    st.SaleLine.LineFlags[1] |= LineFlag::SerialNumber;
    st.SaleLine.SerialNumber[1] = "SN-77";
    st.SaleLine.PercentDiscount[1] = 0.10;
    const std::string receipt = Filed();
    EXPECT_TRUE(LineWith(receipt, "Product Code").ends_with("Price  Extended"));
    EXPECT_EQ(receipt.find("TOOL KIT"), std::string::npos);
    EXPECT_EQ(LineWith(receipt, "SN-77"), std::string(16, ' ') + "Serial No. SN-77");
    // The percentage at 42, directly after the note's text.
    EXPECT_EQ(LineWith(receipt, "Discounted"), std::string(16, ' ') + "** Above Item Discounted 10.0% **");
    EXPECT_EQ(LineWith(receipt, "SCREWDRIVER"), std::string(16, ' ') + "SCREWDRIVER" + std::string(19, ' ') + "     2.00");
}

// A statement file that cannot be opened ends the composition with the box of File55, naming the file:
// nothing is filed, nothing reaches the last-receipt file, DialogResult keeps its value.
TEST_F(Tractor, AStatementFileThatCannotBeOpenedEndsFile55Unfiled) {
    cell(C::TractorStatementFile, 3);
    std::filesystem::create_directories(t.f.dataFile("RCPT80C.TXT"));
    Items(1);
    st.DialogExchange.DialogResult = 5;
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    File55(st, station.devices);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    EXPECT_TRUE(text.starts_with("The receipt was not filed: ")) << text;
    EXPECT_NE(text.find(t.f.dataFile("RCPT80C.TXT") + ". (ERROR:  75)"), std::string::npos) << text;
    EXPECT_EQ(st.DialogExchange.DialogResult, 5);
    EXPECT_EQ(t.Filed("000123"), "<none>");
    EXPECT_EQ(t.LastReceipt(), "<none>");
}

// ---- Print55 ----------------------------------------------------------------------------------------------

// The paper of one copy printed as one job after another: the job of a flush step opens with its own
// blank line, which the filed text does not hold.
std::string PaperWithoutFlushLines(const prn::RecordingRawSink& sink) {
    std::string text;
    for (size_t i = 0; i < sink.entries.size(); ++i) {
        std::string doc = sink.entries[i].bytes;
        if (i > 0) {
            EXPECT_TRUE(doc.starts_with(" \r\n")) << "job " << i << " opens with the flush step's line";
            doc.erase(0, 3);
        }
        text += doc;
    }
    return text;
}

// The text as the paper shows it: a line with text without the blanks after it (a blank line stays " ").
std::string Visible(const std::string& text) {
    std::string out;
    for (const std::string& line : TractorSplitLines(text)) {
        const std::string trimmed = rt::RTrim(line);
        out += (trimmed.empty() ? line : trimmed) + "\r\n";
    }
    return out;
}

TEST(Print55Scenarios, EachScenarioPrintsItsFiledLinesJobByJob) {
    for (const TractorScenario& s : kTractorScenarios) {
        SCOPED_TRACE(s.name);
        tape_test::TapeStation t;
        s.setUp(t);
        RegisterState& st = t.st;
        auto sink = std::make_shared<prn::RecordingRawSink>();
        prn::PrinterInfo info{receipts_test::kQueue, "LPT1:", "Local Raw Printer", true};
        info.deviceFile = "/dev/receipt-paper";
        t.station.devices.Printer = std::make_unique<prn::Printer>(std::make_unique<TractorTextOnlyDriver>(sink, info), info);
        st.ReceiptCopies = 1;
        Print55(st, t.station.devices);
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        // The paper has no blanks after a line's last text (the invoice's date line, up to its empty
        // time text at 61).
        EXPECT_EQ(Visible(PaperWithoutFlushLines(*sink)), Visible(TractorGolden(s.golden)));
        EXPECT_TRUE(t.prompts.shown().empty());
    }
}

// The flush step ends the job after every 11th line step or fill line; heading lines, perforation lines
// and its own blank line do not count. 70 items with the skip on: the heading and ITEM01-ITEM11 form the
// first job; the sixth holds ITEM56 to ITEM66 with the perforation after ITEM58 (the 64th line).
TEST_F(Tractor, TheFlushStepEndsTheJobAfterEvery11thStep) {
    auto sink = TextOnlyPaper();
    Items(70);
    cell(C::TractorSkipPerf, 1);
    Print55(st, station.devices);
    ASSERT_GE(sink->entries.size(), 6u);
    const std::vector<std::string> first = TractorSplitLines(sink->entries[0].bytes);
    ASSERT_EQ(first.size(), 7u + 11u);
    EXPECT_TRUE(first.back().starts_with("ITEM11"));
    const std::vector<std::string> second = TractorSplitLines(sink->entries[1].bytes);
    EXPECT_EQ(second.front(), " ");
    EXPECT_TRUE(second.at(1).starts_with("ITEM12"));
    EXPECT_TRUE(second.back().starts_with("ITEM22"));
    std::vector<std::string> sixth = TractorSplitLines(sink->entries[5].bytes);
    for (std::string& l : sixth) l = l.substr(0, 6);
    EXPECT_EQ(sixth, (std::vector<std::string>{" ", "ITEM56", "ITEM57", "ITEM58", " ", " ", "ITEM59", "ITEM60", "ITEM61",
                                               "ITEM62", "ITEM63", "ITEM64", "ITEM65", "ITEM66"}));
}

// A counter of 66 after the closing line gives no fill (51 items: 6 + 59 + 1); 40 gives 26 (25 items).
// Each ends its job at once after the closing line or the last fill line.
TEST_F(Tractor, TheCopyIsFilledToTheEndOfItsForm) {
    for (int count : {51, 25}) {
        SCOPED_TRACE(count);
        auto sink = TextOnlyPaper();
        Items(count);
        Print55(st, station.devices);
        const std::vector<std::string> paper = TractorSplitLines(PaperWithoutFlushLines(*sink));
        ASSERT_EQ(paper.size(), 67u);
        const auto caption = std::find(paper.begin(), paper.end(), std::string(35, ' ') + "THANK YOU!");
        EXPECT_EQ(paper.end() - caption - 1, count == 51 ? 1 : 27);  // the closing line and the fill
        EXPECT_EQ(Visible(PaperWithoutFlushLines(*sink)), Visible(Filed()));
    }
}

// Three copies with an advance of 5 on letter forms: each copy fills its form (67 lines and its five
// flush lines, in six jobs: 60 steps); the five advance lines follow once, as a job of their own.
TEST_F(Tractor, CopiesFillTheirFormsAndTheAdvanceLinesFollowTheLastAsTheirOwnJob) {
    auto sink = TextOnlyPaper();
    Items(3);
    cell(C::TractorAdvance, 5);
    st.ReceiptCopies = 3;
    Print55(st, station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    ASSERT_EQ(sink->entries.size(), 3u * 6u + 1u);
    EXPECT_EQ(sink->entries.back().bytes, std::string(" \r\n").append(" \r\n").append(" \r\n").append(" \r\n").append(" \r\n"));
    for (size_t copy = 0; copy < 3; ++copy) {
        size_t lines = 0;
        for (size_t j = 0; j < 6; ++j) lines += TractorSplitLines(sink->entries[copy * 6 + j].bytes).size();
        EXPECT_EQ(lines, 67u + 5u) << copy;
        EXPECT_TRUE(sink->entries[copy * 6].bytes.starts_with(" \r\n \r\n   #000123")) << copy;
    }
}

TEST_F(Tractor, CopiesAndTheQuestionBetweenThem) {
    struct Case {
        const char* what;
        int copies;
        int pause;
        std::vector<int> answers;  // to "Print Another Receipt?"
        int printed;
    };
    const Case cases[] = {
        {"no copies set prints one", 0, 1, {}, 1},
        {"a negative count prints one", -1, 1, {}, 1},
        {"three without the pause", 3, 0, {}, 3},
        {"three with the pause, OK twice", 3, 1, {ui::vbOK, ui::vbOK}, 3},
        {"Cancel at the first question", 3, 1, {ui::vbCancel}, 1},
    };
    Items(1);
    cell(C::TractorAdvance, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station.recording->jobs.clear();
        st.ReceiptCopies = static_cast<int16_t>(c.copies);
        cell(C::TractorPause, c.pause);
        for (int answer : c.answers)
            prompts.ExpectBox("Print Another Receipt?")
                .title("Mutiple Receipts")
                .icon(ui::Icon::Question)
                .buttons(ui::vbOKCancel)
                .answer(answer);
        st.DialogExchange.DialogResult = 5;
        Print55(st, station.devices);
        prompts.verify();
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        int numbers = 0;
        for (const prn::RecordedJob& job : jobs())
            for (const std::string& text : receipts_test::Texts(job)) numbers += text.starts_with("   #000123") ? 1 : 0;
        EXPECT_EQ(numbers, c.printed);
        // The advance lines after the last copy: the last job, its two blank lines.
        ASSERT_FALSE(jobs().empty());
        EXPECT_EQ(receipts_test::Texts(jobs().back()), (std::vector<std::string>{" ", " "}));
        for (const prn::RecordedJob& job : jobs()) EXPECT_EQ(job.state, prn::RecordedJob::State::Ended);
    }
}

// The printed receipt's own wording: "Serial Number: " for "Serial No. ", "%**" for "% **"; an invoice
// is printed with kind 4 and never as an open transaction's receipt.
TEST_F(Tractor, ThePrintedReceiptSaysSerialNumberAndClosesTheDiscountNoteTightly) {
    auto sink = TextOnlyPaper();
    Items(1);
    cell(C::TractorPriceMethod, 1);
    cell(C::TractorSignOrders, 1);
    st.Settings.Captions[7] = "WORK ORDER";
    st.SaleLine.LineFlags[1] |= LineFlag::SerialNumber;
    st.SaleLine.SerialNumber[1] = "SN-77";
    st.SaleLine.PercentDiscount[1] = 0.125;
    st.OpenTransactionReceipt = 1;
    Print55(st, station.devices);
    EXPECT_EQ(st.OpenTransactionReceipt, 1);
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
    const std::string paper = PaperWithoutFlushLines(*sink);
    EXPECT_EQ(LineWith(paper, "SN-77"), std::string(16, ' ') + "Serial Number: SN-77");
    EXPECT_EQ(LineWith(paper, "Discounted"), std::string(16, ' ') + "** Above Item Discounted 12.5%**");
    EXPECT_EQ(paper.find("WORK ORDER"), std::string::npos);
    EXPECT_EQ(paper.find("Authorization"), std::string::npos);
    // The filed twin consumes the marker: caption 7 and the order signature.
    const std::string filed = Filed();
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::OpenTransaction);
    EXPECT_EQ(LineWith(filed, "WORK ORDER"), std::string(35, ' ') + "WORK ORDER");
    EXPECT_NE(filed.find("Authorization Signature:"), std::string::npos);
    EXPECT_EQ(LineWith(filed, "SN-77"), std::string(16, ' ') + "Serial No. SN-77");
}

// A printer failure other than 70 in the middle of a copy: 1, no box, the job under way aborted and
// nothing more printed.
TEST_F(Tractor, APrinterFailureMidCopyGivesOneNoBoxAndAnAbortedJob) {
    Items(30);
    st.ReceiptCopies = 2;
    station.recording->FailAt(60);
    Print55(st, station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    EXPECT_TRUE(prompts.shown().empty());
    ASSERT_FALSE(jobs().empty());
    EXPECT_EQ(jobs().back().state, prn::RecordedJob::State::Aborted);
    for (size_t i = 0; i + 1 < jobs().size(); ++i) EXPECT_EQ(jobs()[i].state, prn::RecordedJob::State::Ended);
    EXPECT_FALSE(station.devices.Printer->DocumentOpen());
    EXPECT_LT(jobs().size(), 6u);  // the first copy was not finished
}

// Another station holds the statement file: after the quiet retries the box names Print55, and Cancel
// ends the printing as a failure, the job under way aborted.
TEST_F(Tractor, AStatementFileHeldByAnotherStationAsksAndCancelEndsPrint55) {
    const std::string statement = t.f.dataFile("RCPT80C.TXT");
    testsupport::WriteBytes(statement, "PAY WITHIN 30 DAYS\r\n");
    cell(C::TractorStatementFile, 3);
    st.StationSettings.RetryCount = 0;
    Items(1);
    rt::ScopedWaitHook noWait{[](int64_t) {}};
    testsupport::Child other("tractor_statement_holder", {statement});
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Permission denied  (Sub: Print55)")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    Print55(st, station.devices);
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
    other.writeLine("go");
    EXPECT_EQ(other.readLine(), "released");
    EXPECT_EQ(other.wait(), 0);
}

// ---- the tender window ------------------------------------------------------------------------------------

class ReceiptTender : public Tender {
public:
    using Tender::Tender;
    using Tender::fileReceipt;
    using Tender::printReceipt;
};

TEST_F(Tractor, TheTenderWindowPrintsAndFilesTheTractorReceiptForCell100At1) {
    Items(1);
    ReceiptTender w(st, t.screen, station.devices, nullptr);
    w.printReceipt(1);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    ASSERT_FALSE(jobs().empty());
    EXPECT_EQ(receipts_test::Texts(jobs().front()).at(0), " ");
    w.fileReceipt(1, false);
    EXPECT_EQ(TractorSplitLines(t.LastReceipt()).size(), 67u);
    EXPECT_EQ(t.Filed("000123"), t.LastReceipt());
    // F7: an open transaction's receipt.
    w.fileReceipt(1, true);
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::OpenTransaction);
    EXPECT_EQ(st.OpenTransactionReceipt, 0);
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
