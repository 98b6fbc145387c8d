// The last receipt and the last charge slip printed again: the kept files read back in the three layouts
// of a receipt (documents, heading, pages, the reverse prompt), the slip on its own printer or the
// receipt printer, and what every way out leaves behind (heading lines, printer, pointer, no open job).
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "register/receipts/printer.h"
#include "register/receipts/reprint.h"
#include "tests/register/receipts/station_fixture.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/support.h"

namespace {

namespace C = SysDefCell;
using prn::RecordedJob;
using receipts_test::Texts;

const char* const kReprintTitle = "Selvo\u00ae Cash Register";

std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads of the file under `g_failPath` fail from its second read on (the first 64 KiB come in).
std::string g_failPath;
void FailLaterReads(const std::string& path, int64_t offset) {
    if (offset > 0 && std::filesystem::path(path).filename() == std::filesystem::path(g_failPath).filename())
        throw rt::RuntimeError(57);
}
struct ReadFailure {
    explicit ReadFailure(const std::string& path) {
        g_failPath = path;
        files::SetReadHook(&FailLaterReads);
    }
    ~ReadFailure() { files::SetReadHook(nullptr); }
};
// Lines long enough that three fill the first read and the fourth needs the next one.
std::vector<std::string> LongLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.emplace_back(21000, static_cast<char>('a' + i - 1));
    return lines;
}

class Reprint : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    receipts_test::ReceiptStation s;
    RegisterState& st = s.st;
    ui::test::PromptScript& prompts = s.prompts;
    const std::vector<RecordedJob>& jobs = s.recording->jobs;

    Reprint() {
        st.Station.AppPath = tmp.str();
        std::filesystem::create_directories(tmp.path() / "POSDATA");
        for (size_t c = 1; c <= 4; ++c) st.Settings.Captions[c] = "Own heading " + std::to_string(c);
        s.cell(C::CutCommand, 0);
    }
    std::string path(const char* name) const { return (tmp.path() / "POSDATA" / name).string(); }
    void write(const char* name, const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        testsupport::WriteBytes(path(name), bytes);
    }
    void receipt(const std::vector<std::string>& lines) const { write("Temprcpt.tvy", lines); }
    void slip(const std::vector<std::string>& lines) const { write("Tempslip.tvy", lines); }
    void print(int16_t layout) { PrintTempReceipt(st, s.devices, layout); }

    std::vector<std::string> captions() const {
        return {st.Settings.Captions[1], st.Settings.Captions[2], st.Settings.Captions[3], st.Settings.Captions[4]};
    }
    const std::vector<std::string> own{"Own heading 1", "Own heading 2", "Own heading 3", "Own heading 4"};
    void expectNoOpenJob() const {
        for (const RecordedJob& j : jobs) EXPECT_NE(j.state, RecordedJob::State::Open);
        EXPECT_FALSE(s.devices.Printer->DocumentOpen());
    }
    // The heading lines as PrintLogo prints them (no logo picture loaded): centred on the tape.
    std::vector<std::string> headingTexts(const std::vector<std::string>& lines) {
        const std::vector<std::string> kept = captions();
        StationDevices devices;
        auto rec = std::make_shared<prn::Recording>();
        devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(rec),
                                                         prn::PrinterInfo{"EPSON TM-T88", "LPT1:", "Local Raw Printer", true});
        for (size_t c = 1; c <= 4; ++c) st.Settings.Captions[c] = lines[c - 1];
        PrintLogo(st, devices);
        devices.Printer->EndDoc();
        for (size_t c = 1; c <= 4; ++c) st.Settings.Captions[c] = kept[c - 1];
        return Texts(rec->jobs.at(0));
    }
};

// ---- the last receipt ----

// A tape copy of 45 lines after its heading: the text-only driver rows send it in documents of 20 (row 0)
// or 50 (row 3) lines, the next document opening with an empty line; other rows send one document.
TEST_F(Reprint, TapeCopyGoesOutInTheDocumentsOfItsDriverRow) {
    const std::vector<std::string> heading{"Store", "1 Main St", "Town", "555-0100"};
    const auto body = Numbered("Line ", 1, 45);
    const auto head = headingTexts(heading);
    const std::vector<std::string> advance(3, " ");
    struct Row {
        int driver;
        std::vector<std::vector<std::string>> documents;
    };
    const std::vector<std::string> first20(body.begin(), body.begin() + 20);
    const std::vector<std::string> next20(body.begin() + 20, body.begin() + 40);
    const std::vector<std::string> last5(body.begin() + 40, body.end());
    const Row rows[] = {
        {0, {head + first20, next20, last5 + advance}},
        {2, {head + body + advance}},
        {3, {head + body + advance}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.driver);
        s.recording->jobs.clear();
        s.cell(C::PrinterDriver, r.driver);
        s.cell(C::TapeAdvance, 3);
        receipt(std::vector<std::string>{""} + heading + body);
        print(ReceiptPrinterType::Tape);
        ASSERT_EQ(jobs.size(), r.documents.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i].state, RecordedJob::State::Ended);
            EXPECT_EQ(Texts(jobs[i]), r.documents[i]) << "document " << i;
            // A later document opens with an empty line.
            if (i > 0) {
                EXPECT_GT(std::get<prn::RecordedText>(jobs[i].pages.at(0).items.at(0)).y, 0) << i;
            }
        }
        EXPECT_EQ(captions(), own);
        EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

// A file shorter than its heading: the missing heading lines repeat the last line read; the register's
// own heading lines are back afterwards.
TEST_F(Reprint, ShortFileRepeatsTheLastLineReadInTheHeading) {
    s.cell(C::PrinterDriver, 2);
    receipt({"", "  Store  ", "Street"});
    print(ReceiptPrinterType::Tape);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Texts(jobs[0]), headingTexts({"Store", "Street", "Street", "Street"}));
    EXPECT_EQ(captions(), own);
}

// Tractor-fed: blocks of 20 lines, the advance in a document of its own, and the reverse prompt by cell 78
// alone (also when the station prints on tape, where ReversePaper then does nothing).
TEST_F(Reprint, TractorCopyComesInBlocksOfTwentyAndAsksBeforeReversing) {
    struct Row {
        int reverse;
        int receiptType;
        bool prompt;
    };
    for (const Row r : {Row{5, 0, true}, Row{5, 1, true}, Row{1, 1, false}, Row{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "cell 78 = " << r.reverse << ", cell 100 = " << r.receiptType);
        s.recording->jobs.clear();
        s.cell(C::PrinterDriver, 2);
        s.cell(C::TractorAdvance, 2);
        s.cell(C::TractorReverse, r.reverse);
        s.cell(C::DefaultReceiptType, r.receiptType);
        s.cell(C::PrintReceipts, 1);
        receipt(Numbered("Row ", 1, 25));
        if (r.prompt) prompts.ExpectBox("Remove receipt then press ENTER to reverse paper.").title(kReprintTitle);
        print(ReceiptPrinterType::Tractor);
        prompts.verify();
        // The reverse feed, a document of its own, reaches the printer only for a tractor-fed station.
        const bool reversed = r.prompt && r.receiptType == 1;
        ASSERT_EQ(jobs.size(), reversed ? 4u : 3u);
        EXPECT_EQ(Texts(jobs[0]), Numbered("Row ", 1, 20));
        EXPECT_EQ(Texts(jobs[1]), std::vector<std::string>{" "} + Numbered("Row ", 21, 25));
        EXPECT_EQ(Texts(jobs[2]), std::vector<std::string>(2, " "));
        if (reversed) {
            EXPECT_EQ(Texts(jobs[3]), std::vector<std::string>(4, "\x1bj$"));  // cell 78 less one steps
        }
        expectNoOpenJob();
    }
}

// A page copy long enough for three pages: each later page under the heading with its " Page:" line.
TEST_F(Reprint, PageCopyNumbersItsLaterPagesOnly) {
    s.cell(C::PrinterDriver, 1);
    receipt(std::vector<std::string>{"Store", "1 Main St", "Town", "555-0100"} + Numbered("Item ", 1, 150));
    print(ReceiptPrinterType::Page);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 3u);
    const std::string rule(79, '-');
    for (size_t page = 0; page < 3; ++page) {
        std::vector<std::string> texts;
        for (const prn::RecordedItem& item : jobs[0].pages[page].items)
            if (const auto* t = std::get_if<prn::RecordedText>(&item)) texts.push_back(t->text);
        SCOPED_TRACE(page + 1);
        ASSERT_GE(texts.size(), 9u);
        EXPECT_EQ(texts[0], "Store");  // the heading of every page
        const bool numbered = std::find(texts.begin(), texts.end(), " Page: " + std::to_string(page + 1) + " ") !=
                              texts.end();
        EXPECT_EQ(numbered, page > 0);
        if (page > 0) {
            EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.begin() + 9),
                      (std::vector<std::string>{" ", " ", " ", " Page: " + std::to_string(page + 1) + " ", rule}));
        }
    }
    EXPECT_EQ(captions(), own);
}

// Nothing to print: a missing file (which a box says), or a layout that is none of the three.
TEST_F(Reprint, MissingFileOrUnknownLayoutPrintsNothing) {
    st.TouchSettings.MousePointer = 0;
    prompts.ExpectBox("The last receipt was not printed.\n\nNo receipt has been kept on this station yet.")
        .title(kReprintTitle)
        .icon(ui::Icon::Exclamation);
    print(ReceiptPrinterType::Tape);
    prompts.verify();
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(captions(), own);
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);

    receipt({"", "Store", "Street", "Town", "Phone", "Line"});
    int16_t none = 3;
    PrintTempReceipt(st, s.devices, none);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(captions(), own);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

// A kept receipt that is there but cannot be read (a FIFO at its name, a file grown to 64 GB) is told as
// what it is, never as a receipt not kept.
TEST_F(Reprint, AKeptReceiptThatCannotBeReadIsToldAsItIs) {
    const std::string kept = std::filesystem::canonical(tmp.path()).string() + "/POSDATA/Temprcpt.tvy";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "64 GB");
        std::filesystem::remove(kept);
        if (fifo) {
            ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
        } else {
            receipt({"", "Store", "Street", "Town", "Phone", "Line"});
            std::filesystem::resize_file(kept, std::uintmax_t(64) << 30);
        }
        prompts
            .ExpectBox("The last receipt was not printed.\n\n" + kept +
                       (fifo ? " is not a plain file (a FIFO, a device or a socket): only a plain file is opened."
                             : " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its kind "
                               "holds: it is damaged, or not the file its name says."))
            .title(kReprintTitle)
            .icon(ui::Icon::Exclamation);
        print(ReceiptPrinterType::Tape);
        prompts.verify();
        EXPECT_TRUE(jobs.empty());
        EXPECT_EQ(captions(), own);
    }
}

// A failure in the middle of the copy throws its document away (never left open for the next job), puts
// the heading lines back and says what failed: a file that cannot be read further, and a printer that fails.
TEST_F(Reprint, FailureMidCopyAbortsTheDocumentRestoresTheHeadingAndIsTold) {
    s.cell(C::PrinterDriver, 2);
    {
        receipt(std::vector<std::string>{""} + LongLines(6));
        ReadFailure failure(path("Temprcpt.tvy"));
        prompts.ExpectBox("The last receipt was not printed.\n\n" + rt::RuntimeError::ErrorText(57)).title(kReprintTitle);
        print(ReceiptPrinterType::Page);
        prompts.verify();
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, RecordedJob::State::Aborted);
    EXPECT_EQ(captions(), own);
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);

    s.recording->jobs.clear();
    receipt(std::vector<std::string>{""} + Numbered("L", 1, 9));
    s.recording->FailAt(8);
    prompts.ExpectBox().title(kReprintTitle);
    print(ReceiptPrinterType::Tape);
    prompts.verify();
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown().back().text.rfind("The last receipt was not printed.\n\nPrinter error (operation ", 0), 0u)
        << prompts.shown().back().text;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, RecordedJob::State::Aborted);
    EXPECT_EQ(captions(), own);
    // The next job starts clean.
    receipt({"", "A", "B", "C", "D", "after"});
    print(ReceiptPrinterType::Tape);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(Texts(jobs[1]).back(), "after");
    EXPECT_EQ(jobs[1].state, RecordedJob::State::Ended);
    EXPECT_EQ(prompts.shown().size(), 2u);
}

// A station without any printer (and no PDF file chosen): the box says so, and where to choose a file.
TEST_F(Reprint, WithNoPrinterTheBoxSaysWhereToChooseAPdfFile) {
    GiveStationPrinter(s.devices, std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
    receipt({"", "Store", "Street", "Town", "Phone", "Line"});
    prompts.ExpectBox("The last receipt was not printed.\n\nPrinter error: no printer is installed. To print into a "
                      "PDF file instead, choose \"Print to File (PDF)\" in File > Select Printer.")
        .title(kReprintTitle)
        .icon(ui::Icon::Exclamation);
    print(ReceiptPrinterType::Tape);
    prompts.verify();
    EXPECT_EQ(captions(), own);
}

// Print Last Receipt after a page receipt while the station's own type is the tape (the Modify Receipt
// choice ended with its sale), into a PDF file, on the text-only driver that ends a tape document every 20
// lines: one file with every line of the receipt, its store name first.
TEST_F(Reprint, APageReceiptPrintedAgainIntoAPdfFileIsOneFileWithEveryLine) {
    s.cell(C::PrinterDriver, 0);
    s.cell(C::DefaultReceiptType, ReceiptPrinterType::Tape);
    const std::string pdf = (tmp.path() / "receipt.pdf").string();
    GiveStationPrinter(s.devices, std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
    s.devices.Printer->SetCurrent(prn::PdfFilePrinter(pdf, false));
    const std::vector<std::string> heading{"Corner Hardware", "1 Main St", "Town", "555-0100"};
    receipt(heading + Numbered("Line ", 1, 30) + std::vector<std::string>{"Change due 1.50", "Thank you"});
    st.LastReceiptLayout = ReceiptPrinterType::Page;  // as the page receipt's filing leaves it

    int16_t layout = LastReceiptLayout(st);
    EXPECT_EQ(layout, ReceiptPrinterType::Page);
    print(layout);
    EXPECT_TRUE(prompts.shown().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "receipt-2.pdf")) << "one reprint, one file";
    const std::vector<std::string> lines = testsupport::PdfLines(pdf);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Corner Hardware");
    for (const std::string& want : Numbered("Line ", 1, 30) + std::vector<std::string>{"Change due 1.50", "Thank you"})
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(want) != std::string::npos; }),
                  lines.end())
            << want;

    // The tape layout on the same driver keeps its documents on a printer and takes them whole into the file.
    std::filesystem::remove(pdf);
    receipt(std::vector<std::string>{"", "Corner Hardware", "1 Main St", "Town", "555-0100"} + Numbered("Line ", 1, 30));
    int16_t tape = ReceiptPrinterType::Tape;
    print(tape);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "receipt-2.pdf")) << "one reprint, one file";
    const std::vector<std::string> tapeLines = testsupport::PdfLines(pdf);
    EXPECT_EQ(std::count_if(tapeLines.begin(), tapeLines.end(),
                            [](const std::string& l) { return l.rfind("Line ", 0) == 0; }),
              30);
}

// ---- the last charge slip ----

// A receipt printer and a slip printer, each printing into its own recording.
class SlipStation : public Reprint {
protected:
    std::map<std::string, std::shared_ptr<prn::Recording>> printed{{"Receipt", std::make_shared<prn::Recording>()},
                                                                   {"Slip", std::make_shared<prn::Recording>()}};
    const prn::PrinterInfo receiptPrinter{"Receipt", "LPT1:", "Local Raw Printer", true};
    const prn::PrinterInfo slipPrinter{"Slip", "COM2:", "Local Raw Printer", false};

    SlipStation() {
        auto recordings = printed;
        s.devices.Printer = std::make_unique<prn::Printer>(
            [recordings](const prn::PrinterInfo& info) -> std::unique_ptr<prn::Backend> {
                return std::make_unique<prn::RecordingBackend>(recordings.at(info.deviceName));
            },
            std::vector<prn::PrinterInfo>{receiptPrinter, slipPrinter,
                                          prn::PrinterInfo{"Slip", "COM3:", "Local Raw Printer", false}});
        st.StationSettings.PrinterDevice = "Receipt";
        st.StationSettings.PrinterPort = "LPT1:";
        st.ChargeSettings.SlipPrinter = "Slip";
        st.ChargeSettings.SlipPort = "COM2:";
        s.cell(C::PrinterDriver, 2);
        s.cell(C::TapeAdvance, 2);
        s.cell(C::CutCommand, 5);  // a raw cut job to the current printer's queue
    }
    prn::Printer& printer() { return *s.devices.Printer; }
    const std::vector<RecordedJob>& on(const char* device) { return printed.at(device)->jobs; }
    std::vector<std::string> cuts() const {
        std::vector<std::string> queues;
        for (const receipts_test::RawEntry& e : s.raw->entries) queues.push_back(e.target);
        return queues;
    }
    void printSlip() { PrintSlip(st, s.devices); }
};

// The slip as the card window wrote it, on the printer that the card settings name, or on the receipt
// printer when none matches them; an empty line prints as one blank; the receipt printer afterwards.
TEST_F(SlipStation, SlipPrintsOnItsPrinterAsWrittenThenTheReceiptPrinterIsBack) {
    struct Row {
        const char* slipPrinter;
        const char* slipPort;
        const char* printedOn;
    };
    const Row rows[] = {
        {"Slip", "COM2:", "Slip"},
        {"Slip", "COM9:", "Receipt"},
        {"Gone", "COM2:", "Receipt"},
        {"Default to Receipt Printer", "", "Receipt"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slipPrinter + std::string(" ") + r.slipPort);
        for (auto& [name, rec] : printed) rec->jobs.clear();
        s.raw->entries.clear();
        st.ChargeSettings.SlipPrinter = r.slipPrinter;
        st.ChargeSettings.SlipPort = r.slipPort;
        slip({"  CARD SALE", "", "************1234", "Amount:     12.50"});
        printSlip();
        ASSERT_EQ(on(r.printedOn).size(), 1u);
        EXPECT_EQ(Texts(on(r.printedOn)[0]), (std::vector<std::string>{"  CARD SALE", " ", "************1234",
                                                                       "Amount:     12.50", " ", " "}));
        EXPECT_EQ(on(r.printedOn)[0].state, RecordedJob::State::Ended);
        EXPECT_EQ(cuts(), std::vector<std::string>{r.printedOn});
        EXPECT_EQ(printer().DeviceName(), "Receipt");
        EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

// "Default to Receipt Printer" still ends with SelectPrinter: the receipt printer's commands are handed
// back to the printer object.
TEST_F(SlipStation, DefaultToReceiptPrinterStillSelectsTheReceiptPrinter) {
    st.ChargeSettings.SlipPrinter = "Default to Receipt Printer";
    s.cell(C::DefaultReceiptType, 0);
    printer().SetCommands(prn::CommandSet::PlainText);
    ASSERT_NE(ReceiptCommandSet(st), prn::CommandSet::PlainText);
    slip({"SLIP"});
    printSlip();
    ASSERT_EQ(on("Receipt").size(), 1u);
    EXPECT_TRUE(on("Slip").empty());
    EXPECT_EQ(printer().Commands(), ReceiptCommandSet(st));
}

// The text-only driver rows send the slip in documents of 20 (row 0) or 50 (row 3) lines; the advance
// lines follow the last.
TEST_F(SlipStation, TextOnlyDriversSendTheSlipInDocuments) {
    for (auto [driver, sizes] : {std::pair{0, std::vector<size_t>{20, 7}}, std::pair{3, std::vector<size_t>{27}}}) {
        SCOPED_TRACE(driver);
        printed.at("Slip")->jobs.clear();
        s.cell(C::PrinterDriver, driver);
        slip(Numbered("S", 1, 25));
        printSlip();
        ASSERT_EQ(on("Slip").size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(Texts(on("Slip")[i]).size(), sizes[i]);
    }
}

// A slip file that cannot be opened: nothing printed, nothing cut, the receipt printer selected, and a box
// says there is no slip.
TEST_F(SlipStation, MissingSlipEndsOnTheReceiptPrinterAndSaysSo) {
    printer().SetCurrent(slipPrinter);
    prompts.ExpectBox("The last charge slip was not printed.\n\nNo charge slip has been kept on this station yet.")
        .title(kReprintTitle)
        .icon(ui::Icon::Exclamation);
    printSlip();
    prompts.verify();
    EXPECT_TRUE(on("Receipt").empty());
    EXPECT_TRUE(on("Slip").empty());
    EXPECT_TRUE(cuts().empty());
    EXPECT_EQ(printer().DeviceName(), "Receipt");
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

// A read failure in the middle of the slip ends its lines there; the slip is finished and cut.
TEST_F(SlipStation, ReadFailureEndsTheLinesAndTheSlipIsFinished) {
    const auto lines = LongLines(5);
    slip(lines);
    {
        ReadFailure failure(path("Tempslip.tvy"));
        printSlip();
    }
    ASSERT_EQ(on("Slip").size(), 1u);
    EXPECT_EQ(on("Slip")[0].state, RecordedJob::State::Ended);
    EXPECT_EQ(Texts(on("Slip")[0]), (std::vector<std::string>{lines[0], lines[1], lines[2], " ", " "}));
    EXPECT_EQ(cuts(), std::vector<std::string>{"Slip"});
    EXPECT_EQ(printer().DeviceName(), "Receipt");
}

// A line that cannot be printed: the slip's document is thrown away, nothing more printed, no cut, and a
// box says why.
TEST_F(SlipStation, PrinterFailureAbortsTheSlipWithoutACutAndSaysWhy) {
    slip({"first", "second", "third"});
    printed.at("Slip")->FailAt(3);  // the start of the document, the first line, the second
    prompts.ExpectBox("The last charge slip was not printed.\n\nPrinter error (operation 3)").title(kReprintTitle);
    printSlip();
    prompts.verify();
    ASSERT_EQ(on("Slip").size(), 1u);
    EXPECT_EQ(on("Slip")[0].state, RecordedJob::State::Aborted);
    EXPECT_EQ(Texts(on("Slip")[0]), std::vector<std::string>{"first"});
    EXPECT_TRUE(cuts().empty());
    EXPECT_EQ(printer().DeviceName(), "Receipt");
    EXPECT_FALSE(printer().DocumentOpen());
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

}  // namespace
