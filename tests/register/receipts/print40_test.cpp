// Print40: the tape receipt on the receipt printer. Every golden scenario prints its filed text but for the
// listed differences of the printed layout; the copies and the question between them; the document
// breaks of the text-only drivers; the 46-column body under a heading centred on 41; the failure exit;
// a missing logo; the logo through the receipt printer driver as bytes; a statement file held by another
// station.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>

#include "common/enums.h"
#include "common/filenames.h"
#include "common/suitestate.h"
#include "common/sysdef.h"
#include "platform/files/paths.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "register/core/newtrans.h"
#include "register/core/settingsfiles.h"
#include "register/receipts/lookups.h"
#include "register/receipts/printer.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"
#include "register/tender/tender.h"
#include "tests/register/receipts/tape_scenarios.h"
#include "tests/support/file_holder.h"

namespace {

using receipts_test::B;
using tape_test::M;
using tape_test::TapeStation;

POS_TEST_CHILD(print40_statement_holder) { return testsupport::HoldFileExclusively(args.at(0)); }

// ---- the paper as a text-only printer gets it --------------------------------------------------------------

// The receipt printer driver with text and CR LF only, whatever commands the driver row asks for: the
// lines as the paper gets them, one job per document.
class TextOnlyDriver : public prn::ReceiptBackend {
public:
    using prn::ReceiptBackend::ReceiptBackend;
    void StartDoc(const prn::JobSettings& settings) override {
        prn::JobSettings text = settings;
        text.commands = prn::CommandSet::PlainText;
        prn::ReceiptBackend::StartDoc(text);
    }
};

constexpr const char* kPaper = "/dev/receipt-paper";

// Puts a text-only receipt printer on the station; its documents are the sink's entries.
std::shared_ptr<prn::RecordingRawSink> TextOnlyPaper(TapeStation& t) {
    auto sink = std::make_shared<prn::RecordingRawSink>();
    prn::PrinterInfo info{receipts_test::kQueue, "LPT1:", "Local Raw Printer", true};
    info.deviceFile = kPaper;
    t.station.devices.Printer = std::make_unique<prn::Printer>(std::make_unique<TextOnlyDriver>(sink, info), info);
    return sink;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The filed text made into the printed one by the differences that the printed layout lists:
// - the heading: a blank line only for drivers other than 2, the captions that are set (not padded
//   to four lines), the closing blank line;
// - driver 4: the blank line after the date and time line holds two blanks;
// - "Serial No. " and "**Item placed on layaway**";
// - no blank line between the signature block's two rules;
// - captions 8 and 9 centred on the line's width 40 + w (not on 42);
// - the advance lines (one blank each) after the closing blank line.
std::string PrintedFromFiled(const RegisterState& st, const std::string& filed) {
    auto cell = [&](int n) { return static_cast<int>(st.Settings.cell(n)); };
    const int driver = cell(SysDefCell::PrinterDriver);
    const std::string blank = driver == 3 ? "  " : "";
    const int w = cell(SysDefCell::TapeWidth42) == 1 ? (driver == 2 && cell(SysDefCell::StarTsp) == 1 ? 6 : 2) : 0;
    const std::vector<std::string> in = SplitLines(filed);
    std::vector<std::string> out;
    if (driver != 2) out.push_back(in.at(0));
    for (size_t i = 1; i <= 4; ++i)
        if (in.at(i) != blank) out.push_back(in.at(i));
    out.push_back(in.at(5));
    const std::string rule(static_cast<size_t>(40 + w), '_');
    for (size_t i = 6; i < in.size(); ++i) {
        std::string line = in[i];
        if (driver == 4 && line.empty() && in[i - 1].starts_with("   DATE: ")) line = "  ";
        if (line.starts_with(" Serial Number: ")) line = " Serial No. " + line.substr(16);
        if (line == "   ** Item placed on layaway **") line = "   **Item placed on layaway**";
        if (line == blank && in[i - 1] == rule && i + 1 < in.size() && in[i + 1] == rule) continue;
        for (size_t c : {size_t{8}, size_t{9}}) {
            const std::string& caption = st.Settings.Captions[c];
            if (!caption.empty() && i + 3 >= in.size() && rt::Trim(line) == caption)
                line = std::string(static_cast<size_t>(CenterColumn(caption, static_cast<int16_t>(40 + w)) - 1), ' ') +
                       caption;
        }
        out.push_back(line);
    }
    for (int i = 0; i < cell(SysDefCell::TapeAdvance); ++i) out.push_back(" ");
    return JoinLines(out);
}

// The paper's text: the receipt's one job, without the empty lines that open a document after a break of
// driver 3 (its blank lines hold two blanks).
std::string PaperText(const prn::RecordingRawSink& sink, int driver) {
    EXPECT_LE(sink.entries.size(), 1u) << "one job for the receipt";
    if (sink.entries.empty()) return "";
    EXPECT_EQ(sink.entries[0].target, kPaper);
    const std::string& doc = sink.entries[0].bytes;
    if (driver != 3) return doc;
    std::string text;
    size_t from = 0;
    for (size_t at; (at = doc.find("\r\n", from)) != std::string::npos; from = at + 2)
        if (at > from) text += doc.substr(from, at + 2 - from);
    return text + doc.substr(from);
}

TEST(Print40Scenarios, EachScenarioPrintsItsFiledTextButForTheListedDifferences) {
    for (const tape_test::Scenario& s : tape_test::Scenarios()) {
        SCOPED_TRACE(s.name);
        TapeStation t;
        s.setUp(t);
        RegisterState& st = t.st;
        auto sink = TextOnlyPaper(t);
        t.cell(SysDefCell::TapeAdvance, 2);
        // Driver 0's breaks after every 11th counted line have a test of their own: here the scenarios
        // print on the driver row that changes nothing (1), as a break at a blank line loses that line on
        // the paper (an empty line at a document's end feeds nothing). Driver 3 keeps its own.
        if (st.Settings.cell(SysDefCell::PrinterDriver) == 0) t.cell(SysDefCell::PrinterDriver, 1);
        st.ReceiptCopies = 1;
        if (st.OpenTransactionReceipt != 0) {
            // An open transaction's receipt is never printed here: the printed receipt is a plain or
            // invoice-type one and leaves the pending open-transaction receipt to the composition.
            Print40(st, t.station.devices);
            EXPECT_EQ(st.OpenTransactionReceipt, 1);
            EXPECT_NE(st.ReceiptKind, ReceiptKinds::OpenTransaction);
            EXPECT_EQ(PaperText(*sink, st.Settings.cell(SysDefCell::PrinterDriver)).find(st.Settings.Captions[7]), std::string::npos);
            continue;
        }
        // The 46-column line without cell 151 is wider than the text: the driver-2 test shows it.
        ASSERT_FALSE(st.Settings.cell(SysDefCell::TapeWidth42) == 1 && st.Settings.cell(SysDefCell::PrinterDriver) == 2 &&
                     st.Settings.cell(SysDefCell::StarTsp) == 1 && st.Settings.cell(SysDefCell::TapeStandardHeadingFont) == 0);
        Print40(st, t.station.devices);
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        EXPECT_EQ(PaperText(*sink, st.Settings.cell(SysDefCell::PrinterDriver)), PrintedFromFiled(st, tape_test::Golden(s.golden)));
        EXPECT_TRUE(t.prompts.shown().empty());
    }
}

// ---- the recording printer ---------------------------------------------------------------------------------

// A station with a short sale laid by hand: lines of one "EA" at 1.00 each, cash tendered, no taxes.
class Print40Test : public ::testing::Test {
protected:
    TapeStation t;
    RegisterState& st = t.st;
    receipts_test::ReceiptStation& station = t.station;
    ui::test::PromptScript& prompts = t.prompts;

    void SetUp() override {
        st.Numbering.NumberText = "000123";
        st.ReceiptCopies = 1;
    }
    void Items(int count, const char* prefix = "ITEM") {
        for (int i = 1; i <= count; ++i) {
            const size_t k = static_cast<size_t>(i);
            char name[16];
            std::snprintf(name, sizeof name, "%s%02d", prefix, i);
            st.SaleLine.DescriptionOne[k] = name;
            st.SaleLine.ProductCode[k] = name;
            st.SaleLine.Quantity[k] = M("1");
            st.SaleLine.SalesUnit[k] = "EA";
            st.SaleLine.Price[k] = M("1.00");
        }
        st.TransHeader.LineCount = static_cast<int16_t>(count);
        st.TransTotals.SaleTotal = Money::fromWhole(count);
    }
    void Cash(const char* amount, const char* change) {
        tape_test::Tender(st, 0, "CASH", amount);
        st.TenderState.Tendered = M(amount);
        st.TenderState.ChangeDue = M(change);
    }
    const std::vector<prn::RecordedJob>& jobs() const { return station.recording->jobs; }
    // The texts of each line of a job (by their y) run together, trimmed; lines of blanks left out.
    static std::vector<std::string> Rows(const prn::RecordedJob& job) {
        std::map<long, std::string> rows;
        for (const prn::RecordedPage& page : job.pages)
            for (const prn::RecordedItem& item : page.items)
                if (const auto* text = std::get_if<prn::RecordedText>(&item)) rows[std::lround(text->y)] += text->text;
        std::vector<std::string> out;
        for (auto& [y, row] : rows)
            if (!rt::Trim(row).empty()) out.push_back(rt::Trim(row));
        return out;
    }
    static const prn::RecordedText* FirstText(const prn::RecordedJob& job, const std::string& text) {
        for (const prn::RecordedPage& page : job.pages)
            for (const prn::RecordedItem& item : page.items)
                if (const auto* t = std::get_if<prn::RecordedText>(&item); t && t->text == text) return t;
        return nullptr;
    }
};

TEST_F(Print40Test, CopiesAndTheQuestionBetweenThem) {
    struct Case {
        const char* what;
        int copies;
        int pause;
        std::vector<int> answers;  // to "Print Another Receipt?"
        size_t printed;
    };
    const Case cases[] = {
        {"no copies set prints one", 0, 1, {}, 1},
        {"three without the pause, each cut", 3, 0, {}, 3},
        {"three with the pause, OK twice", 3, 1, {ui::vbOK, ui::vbOK}, 3},
        {"Cancel at the first question", 3, 1, {ui::vbCancel}, 1},
    };
    Items(1);
    Cash("1.00", "0.00");
    station.cell(SysDefCell::CutCommand, 8);  // a raw cut: a job of its own after each copy
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station.recording->jobs.clear();
        station.raw->entries.clear();
        st.ReceiptCopies = static_cast<int16_t>(c.copies);
        station.cell(SysDefCell::TapePause, c.pause);
        for (int answer : c.answers)
            prompts.ExpectBox("Print Another Receipt?")
                .title("Mutiple Receipts")
                .icon(ui::Icon::Question)
                .buttons(ui::vbOKCancel)
                .answer(answer);
        st.DialogExchange.DialogResult = 5;
        Print40(st, station.devices);
        prompts.verify();
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        EXPECT_EQ(station.recording->Delivered().size(), c.printed);
        EXPECT_EQ(station.raw->entries, std::vector<receipts_test::RawEntry>(c.printed, receipts_test::Queue(B({0x1B, 0x69}))));
        for (const prn::RecordedJob& job : jobs()) EXPECT_EQ(Rows(job).at(0), "#000123");
    }
    EXPECT_EQ(st.ReceiptKind, ReceiptKinds::Receipt);
}

// 21 item lines, the totals (not counted), two tender lines and "TOTAL TENDERED", the footer's blank
// line and two captions, and three advance lines: 30 counted lines. The documents end after counted
// lines 11 (the 11th item) and 22 (the cash line), each next one opening with an empty line.
TEST_F(Print40Test, DriverZeroEndsTheDocumentAfterEvery11thCountedLineNeverInTheTotals) {
    station.cell(SysDefCell::PrinterDriver, 0);
    station.cell(SysDefCell::TapeAdvance, 3);
    st.Settings.Captions[8] = "THANK YOU";
    st.Settings.Captions[9] = "COME AGAIN";
    st.TaxTable.On1 = st.TaxTable.On2 = st.TaxTable.On3 = 1;
    st.TaxTable.Name1 = "STATE";
    st.TaxTable.Name2 = "COUNTY";
    st.TaxTable.Name3 = "CITY";
    st.TransTotals.DiscountAmount = M("1.00");
    Items(21);
    tape_test::Tender(st, 0, "CASH", "10.00");
    tape_test::Tender(st, 1, "CHECK", "11.00");
    st.TenderState.Tendered = M("21.00");
    station.cell(SysDefCell::TapeFormat, 3);
    Print40(st, station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    ASSERT_EQ(jobs().size(), 3u);
    for (const prn::RecordedJob& job : jobs()) EXPECT_EQ(job.state, prn::RecordedJob::State::Ended);
    const std::vector<std::string> first = Rows(jobs()[0]), second = Rows(jobs()[1]), third = Rows(jobs()[2]);
    EXPECT_EQ(first.back(), "ITEM11     1.00");
    EXPECT_EQ(second.front(), "ITEM12     1.00");
    EXPECT_EQ(second.back(), "CASH    10.00");
    EXPECT_EQ(third.front(), "CHECK    11.00");
    EXPECT_EQ(third, (std::vector<std::string>{"CHECK    11.00", "TOTAL TENDERED    21.00", "CHANGE     0.00",
                                               "THANK YOU", "COME AGAIN"}));
    // The totals stand with the items before them; each later document opens with an empty line.
    EXPECT_NE(std::find(second.begin(), second.end(), "TOTAL     21.00"), second.end());
    for (const prn::RecordedJob* job : {&jobs()[1], &jobs()[2]}) {
        const auto& items = job->pages.front().items;
        ASSERT_FALSE(items.empty());
        EXPECT_GT(std::get<prn::RecordedText>(items.front()).y, 0);
    }
}

// Driver 3 ends the document after the column heads, where a format has none after the date line's
// blank line; then after every 51st counted line.
TEST_F(Print40Test, DriverThreeEndsTheDocumentAfterTheColumnHeadsAlsoWithoutThem) {
    station.cell(SysDefCell::PrinterDriver, 3);
    for (int format : {3, 6}) {
        SCOPED_TRACE(format);
        station.recording->jobs.clear();
        station.cell(SysDefCell::TapeFormat, format);
        Items(format == 3 ? 52 : 0);
        Cash("52.00", "0.00");
        Print40(st, station.devices);
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        ASSERT_EQ(jobs().size(), format == 3 ? 3u : 2u);
        const std::vector<std::string> heading = Rows(jobs()[0]);
        EXPECT_EQ(heading.back(), format == 3 ? "DATE: 13-Dec-26   TIME: 10:30 AM" : std::string(40, '-'));
        if (format == 3) {
            EXPECT_EQ(Rows(jobs()[1]).front(), "ITEM01     1.00");
            EXPECT_EQ(Rows(jobs()[1]).back(), "ITEM51     1.00");
            EXPECT_EQ(Rows(jobs()[2]).front(), "ITEM52     1.00");
        }
    }
}

TEST_F(Print40Test, DriverTwoOnAWideStarTapePrints46ColumnsUnderCaptionsCentredOn41) {
    station.cell(SysDefCell::PrinterDriver, 2);
    station.cell(SysDefCell::StarTsp, 1);
    station.cell(SysDefCell::TapeWidth42, 1);
    station.cell(SysDefCell::TapeStandardHeadingFont, 0);
    station.cell(SysDefCell::TapeFormat, 6);
    st.Settings.Captions[1] = "MY STORE";
    Cash("5.00", "5.00");
    Print40(st, station.devices);
    ASSERT_EQ(jobs().size(), 1u);
    const prn::RecordedJob& job = jobs()[0];
    // No blank line ahead of the heading; "MY STORE" centred on 41 columns: column 18 of its font.
    const auto& first = std::get<prn::RecordedText>(job.pages.front().items.front());
    EXPECT_EQ(first.text, "MY STORE");
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.font, (prn::Font{"Times New Roman", 12}));
    EXPECT_NEAR(first.x, 17 * prn::Measure(first.font).columnWidth, 0.5);
    // The body in the printer's own font, 46 columns wide: the rule, "YOUR PRICE" at 37, amounts to 46.
    const double column = prn::DevicePitchTwips("ANK 12dot");
    const prn::RecordedText* rule = FirstText(job, std::string(46, '-'));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->font.name, "ANK 12dot");
    const prn::RecordedText* yours = FirstText(job, "YOUR PRICE");
    ASSERT_NE(yours, nullptr);
    EXPECT_NEAR(yours->x, 36 * column, 0.5);
    const prn::RecordedText* change = FirstText(job, "     5.00");  // the cash line's
    ASSERT_NE(change, nullptr);
    EXPECT_NEAR(change->x, 37 * column, 0.5);  // the tender's amount at column 38, its last digit at 46
    // The filed text of the same receipt stays 42 columns wide.
    File40(st, station.devices);
    EXPECT_NE(t.LastReceipt().find(std::string(42, '-') + "\r\n"), std::string::npos);
    EXPECT_EQ(t.LastReceipt().find(std::string(43, '-')), std::string::npos);
}

TEST_F(Print40Test, APrinterFailureOnTheFirstLineEndsWithOneAndNothingMore) {
    station.cell(SysDefCell::CutCommand, 8);
    st.Settings.Captions[1] = "MY STORE";
    st.ReceiptCopies = 2;
    Items(1);
    Cash("1.00", "0.00");
    station.recording->FailAt(2);  // the document starts; its first line fails
    st.DialogExchange.DialogResult = 0;
    Print40(st, station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_TRUE(station.raw->entries.empty());  // no cut
    ASSERT_EQ(jobs().size(), 1u);                // no further copy
    EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
    EXPECT_FALSE(station.devices.Printer->DocumentOpen());
}

// The tape logo is missing: its cell goes off in memory; the next transaction reads the settings again
// (cell 142 at 0) and turns it on while the picture stays unloaded; both receipts print without the
// picture and without a box.
TEST_F(Print40Test, AMissingLogoTurnedOnAgainByTheNextTransactionPrintsNoPictureAndNoBox) {
    std::string cells = suite::SysDefFile::Blank();
    cells[SysDefCell::PrinterDriver - 1] = 2;
    cells[SysDefCell::TapeLogo - 1] = 1;
    testsupport::WriteBytes(files::ResolvePath(st.Station.DataPath + std::string(suite::fn::SysDef)), cells);
    testsupport::WriteBytes(files::ResolvePath(suite::StationFilePath(st, suite::fn::LocalDef)), cells);
    ASSERT_TRUE(GetSystemDefaults(st, 0));
    ASSERT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);
    ASSERT_FALSE(std::filesystem::exists(st.Station.RootPath + "/images/poslogo.bmp"));
    for (int receipt : {1, 2}) {
        SCOPED_TRACE(receipt);
        st.Settings.Captions[1] = "MY STORE";  // the next transaction reads the captions again
        Items(1);
        Cash("1.00", "0.00");
        st.DialogExchange.DialogResult = 5;
        Print40(st, station.devices);
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
        // The first print finds the picture missing and turns the cell off; the second finds the cell on
        // again and no picture to paint.
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), receipt == 1 ? 0 : 1);
        NewTransaction(st, t.screen, 0);
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);
    }
    EXPECT_TRUE(prompts.shown().empty());
    ASSERT_EQ(station.recording->Delivered().size(), 2u);
    for (const prn::RecordedJob& job : jobs()) {
        EXPECT_EQ(Rows(job).at(0), "MY STORE");
        for (const prn::RecordedItem& item : job.pages.front().items)
            EXPECT_FALSE(std::holds_alternative<prn::RecordedPicture>(item));
    }
}

// The receipt with its logo as an "EPSON TM-T88V" on a port gets it from the receipt printer driver.
// Expected bytes follow the ESC/POS command reference; each command is named beside its bytes.
TEST_F(Print40Test, TheLogoAndTheReceiptReachAnEpsonPrinterAsTheseBytes) {
    auto sink = std::make_shared<prn::RecordingRawSink>();
    prn::PrinterInfo port{"EPSON TM-T88V", "LPT1:", "", false};
    port.deviceFile = "/dev/usb/lp0";
    station.devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::ReceiptBackend>(sink, port), port);
    st.StationSettings.PrinterDevice = "EPSON TM-T88V";
    station.cell(SysDefCell::PrinterDriver, 2);
    station.cell(SysDefCell::TapeLogo, 1);
    station.cell(SysDefCell::LogoAdvance, 1);
    station.cell(SysDefCell::TapeFormat, 3);
    station.cell(SysDefCell::TapeAdvance, 1);
    st.Settings.Captions[1] = "ABCD";
    // A black logo of 16 x 24 dots at the printer's 180 dots to the inch.
    QImage logo(16, 24, QImage::Format_RGB32);
    logo.fill(Qt::black);
    logo.setDotsPerMeterX(7087);
    logo.setDotsPerMeterY(7087);
    st.ReceiptLogos.Loaded = true;
    st.ReceiptLogos.Picture2 = logo;
    Items(1, "NAILS");
    Cash("5.00", "4.00");
    Print40(st, station.devices);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    const std::string receipt =
        // ESC @ initialize printer; ESC t 16 select character code table: WPC1252.
        B({0x1B, 0x40, 0x1B, 0x74, 16}) +
        // GS v 0 m xL xH yL yH d1...dk print raster bit image: 2 bytes across, 24 rows, all black. It is
        // as high as the advance line below it, so the heading follows without a feed.
        B({0x1D, 0x76, 0x30, 0, 2, 0, 24, 0}) + std::string(48, '\xFF') +
        // The heading centred on 39 columns (column 18) in the standard font; the closing blank line.
        std::string(17, ' ') + "ABCD\n" + "\n" +
        // ESC M 0 select character font A ("15 cpi") for the body.
        B({0x1B, 0x4D, 0}) + "   #000123" + std::string(10, ' ') + "\n" +
        "   DATE: 13-Dec-26     TIME: 10:30 AM\n" + "\n" +
        "NAILS01" + std::string(24, ' ') + "     1.00\n" + "\n" +  // the line; the blank line after the lines
        "\n" + std::string(25, ' ') + "TOTAL      1.00\n" + "\n" +
        std::string(26, ' ') + "CASH      5.00\n" + std::string(24, ' ') + "CHANGE      4.00\n" +
        "\n" + " \n";  // the closing blank line and the advance line
    ASSERT_EQ(sink->entries.size(), 1u);
    EXPECT_EQ(sink->entries[0].target, "/dev/usb/lp0");
    EXPECT_EQ(sink->entries[0].bytes, receipt);
}

// A box's script with what happens while it is up: the action of the first box whose text begins with
// its key runs (once) before the box is answered.
class WhileBoxUp : public ui::test::PromptScript {
public:
    void at(std::string textStart, std::function<void()> action) { actions_.emplace_back(std::move(textStart), std::move(action)); }

protected:
    int doMsgBox(const BoxRequest& box) override {
        for (auto it = actions_.begin(); it != actions_.end(); ++it) {
            if (box.text.rfind(it->first, 0) != 0) continue;
            auto action = std::move(it->second);
            actions_.erase(it);
            action();
            break;
        }
        return ui::test::PromptScript::doMsgBox(box);
    }

private:
    std::vector<std::pair<std::string, std::function<void()>>> actions_;
};

// Another station holds the statement file exclusively: after the quiet retries the box names Print40;
// Cancel ends the printing as a failure (the half-printed job thrown away, no cut), Retry once the file
// is free prints the receipt.
TEST_F(Print40Test, AStatementFileHeldByAnotherStationAsksWithRetryAndCancel) {
    const std::string statement = t.f.dataFile("RCPT40C.TXT");
    testsupport::WriteBytes(statement, "PAY WITHIN 30 DAYS\r\n");
    station.cell(SysDefCell::TapeStatementFile, 3);
    station.cell(SysDefCell::CutCommand, 8);
    st.StationSettings.RetryCount = 0;
    Items(1);
    Cash("1.00", "0.00");
    int waits = 0;
    rt::ScopedWaitHook noWait{[&waits](int64_t) { ++waits; }};
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer == ui::vbRetry ? "Retry" : "Cancel");
        station.recording->jobs.clear();
        station.raw->entries.clear();
        testsupport::Child other("print40_statement_holder", {statement});
        ASSERT_EQ(other.readLine(), "held");
        WhileBoxUp script;
        script.at("Permission denied", [&] {
            if (answer != ui::vbRetry) return;
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
        });
        script.ExpectBox("Permission denied  (Sub: Print40)")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(answer);
        waits = 0;
        Print40(st, station.devices);
        script.verify();
        EXPECT_EQ(waits, 1000);  // the quiet retries: below the allowance 0 + 1001
        ASSERT_EQ(jobs().size(), 1u);
        if (answer == ui::vbCancel) {
            EXPECT_EQ(st.DialogExchange.DialogResult, 1);
            EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Aborted);
            EXPECT_TRUE(station.raw->entries.empty());
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
        } else {
            EXPECT_EQ(st.DialogExchange.DialogResult, 0);
            EXPECT_EQ(jobs()[0].state, prn::RecordedJob::State::Ended);
            const std::vector<std::string> rows = Rows(jobs()[0]);
            EXPECT_NE(std::find(rows.begin(), rows.end(), "PAY WITHIN 30 DAYS"), rows.end());
            EXPECT_EQ(station.raw->entries.size(), 1u);
        }
        EXPECT_EQ(other.wait(), 0);
    }
}

}  // namespace

namespace {

// The tender window's print step, as its OK calls it.
class PrintingTender : public Tender {
public:
    using Tender::Tender;
    using Tender::printReceipt;
};

TEST_F(Print40Test, TheTenderWindowPrintsATapeReceiptForTypeZero) {
    Items(1);
    Cash("1.00", "0.00");
    PrintingTender w(st, t.screen, station.devices, nullptr);
    station.recording->FailAt(1);
    w.printReceipt(0);
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);  // OK asks whether to record anyway
    station.recording->jobs.clear();
    w.printReceipt(0);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(station.recording->Delivered().size(), 1u);
    w.printReceipt(2);  // the laser receipt, a job of its own (laser_test.cpp)
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(station.recording->Delivered().size(), 2u);
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
