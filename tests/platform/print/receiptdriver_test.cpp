// The receipt printer driver: the bytes that reach a receipt printer for what the receipts print, per
// command set. Expected bytes follow the Epson ESC/POS and the Star line mode command references; each
// command is named beside its bytes.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/receiptdriver.h"
#include "platform/print/recording.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace {

using namespace prn;
using Entry = RecordingRawSink::Entry;

std::string B(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}
std::string Ansi(int code) { return rt::AnsiChar(code); }

constexpr const char* kDevice = "/dev/usb/lp0";

PrinterInfo OnPort(dev::ReceiptOptions options = {}) {
    PrinterInfo p{"EPSON TM-T88V", "LPT1:", "", false};
    p.deviceFile = kDevice;
    p.options = options;
    return p;
}

// A printer object on the receipt driver, its bytes recorded.
struct Driven {
    std::shared_ptr<RecordingRawSink> sink = std::make_shared<RecordingRawSink>();
    Printer printer;
    explicit Driven(CommandSet commands, PrinterInfo info = OnPort())
        : printer(std::make_unique<ReceiptBackend>(sink, info), info) {
        printer.SetCommands(commands);
    }
    // The bytes of every job, each job's bytes one string.
    std::vector<std::string> jobs() const {
        std::vector<std::string> r;
        for (const auto& e : sink->entries) r.push_back(e.bytes);
        return r;
    }
    void line(const std::string& fontName, const std::string& text, PrintEnd end = PrintEnd::NewLine) {
        printer.SetFontName(fontName);
        printer.Print(text, end);
    }
};

// What each command set sends for the things every receipt uses.
struct SetCase {
    const char* name;
    CommandSet commands;
    std::string start;      // at the start of a job
    std::string cpi15, cpi16, ank12, standard;  // the font switches
    std::string lineEnd;
};

const SetCase kSets[] = {
    {"EscPos", CommandSet::EscPos,
     B({0x1B, 0x40, 0x1B, 0x74, 16}),  // ESC @ initialize printer; ESC t 16 select character code table: WPC1252
     B({0x1B, 0x4D, 0}),               // ESC M 0 select character font: font A
     B({0x1B, 0x4D, 1}),               // ESC M 1 select character font: font B
     B({0x1B, 0x4D, 0}),               // ESC M 0: font A
     B({0x1B, 0x4D, 0}),               // ESC M 0: font A
     "\n"},                            // LF print and line feed
    {"Star", CommandSet::Star,
     B({0x1B, 0x40, 0x1B, 0x1D, 0x74, 32}),  // ESC @ initialize; ESC GS t 32 select code page: Windows 1252
     B({0x1B, 0x50}),                        // ESC P select 15 dot pitch
     B({0x1B, 0x4D}),                        // ESC M select 12 dot pitch
     B({0x1B, 0x4D}),                        // ESC M select 12 dot pitch
     B({0x1B, 0x4D}),                        // ESC M select 12 dot pitch
     "\n"},                                  // LF line feed
    {"PlainText", CommandSet::PlainText, "", "", "", "", "", "\r\n"},
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class CommandSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(CommandSets, StartFontsAndTextBytes) {
    const SetCase& c = GetParam();
    for (bool feedAtEnd : {false, true}) {
        Driven d(c.commands, OnPort(dev::ReceiptOptions{dev::Translation::None, dev::Translation::None, feedAtEnd}));
        d.line("15 cpi", "A");
        d.line("16 cpi", "B");
        d.line("ANK 12dot", "C");
        // The tax marks and a rule character of the receipts, in the heading font.
        d.printer.SetFontSize(12);
        d.line("Times New Roman", "x" + Ansi(0x82) + Ansi(0xAA) + Ansi(0xAB) + Ansi(196));
        d.printer.EndDoc();
        const std::string feed = feedAtEnd && c.commands != CommandSet::PlainText ? "\n" : "";
        const std::string want = c.start + c.cpi15 + "A" + c.lineEnd + c.cpi16 + "B" + c.lineEnd + c.ank12 + "C" +
                                 c.lineEnd + c.standard + B({'x', 0x82, 0xAA, 0xAB, 0xC4}) + c.lineEnd + feed;
        ASSERT_EQ(d.sink->entries.size(), 1u) << feedAtEnd;
        EXPECT_EQ(d.sink->entries[0], (Entry{Entry::Kind::Device, kDevice, "", want})) << feedAtEnd;
    }
}

TEST_P(CommandSets, ALogoIsARasterImageOfBlackAndWhiteDots) {
    const SetCase& c = GetParam();
    Driven d(c.commands);
    // 16 x 2 dots: the first row black on its left half, the second on its right half; grey counts as
    // black when darker than the middle, a transparent dot as paper.
    QImage logo(16, 2, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int x = 0; x < 8; ++x) {
        logo.setPixelColor(x, 0, x == 0 ? QColor(100, 100, 100) : QColor(Qt::black));
        logo.setPixelColor(x + 8, 1, Qt::black);
    }
    logo.setPixelColor(8, 0, QColor(200, 200, 200));
    const double dpi = c.commands == CommandSet::Star ? 203 : 180;
    d.printer.PaintPicture(logo, 0, 0, 16 * 1440 / dpi, 2 * 1440 / dpi);
    d.line("15 cpi", "X");
    d.printer.EndDoc();
    std::string raster;
    if (c.commands == CommandSet::EscPos) {
        // GS v 0 m xL xH yL yH d1...dk print raster bit image: normal size, 2 bytes across, 2 rows.
        raster = B({0x1D, 0x76, 0x30, 0, 2, 0, 2, 0, 0xFF, 0x00, 0x00, 0xFF});
    } else if (c.commands == CommandSet::Star) {
        raster = B({0x1B, 0x2A, 0x72, 0x41}) +    // ESC * r A enter raster mode
                 B({0x62, 2, 0, 0xFF, 0x00}) +    // b n1 n2 d1...dk transfer raster data
                 B({0x62, 2, 0, 0x00, 0xFF}) +    // b n1 n2 d1...dk
                 B({0x1B, 0x2A, 0x72, 0x42});     // ESC * r B quit raster mode
    }
    ASSERT_EQ(d.jobs().size(), 1u);
    EXPECT_EQ(d.jobs()[0], c.start + raster + c.cpi15 + "X" + c.lineEnd);
}

TEST_P(CommandSets, ADocumentEndAddsNothingAndAnAbortedJobSendsNothing) {
    const SetCase& c = GetParam();
    // A receipt broken into two documents, as the break after the 11th counted line of the generic
    // driver and the copy's chunks of 20 lines do: the next document begins with the empty line that
    // the receipt prints, and nothing else comes between the two.
    for (int lines : {11, 20}) {
        Driven d(c.commands);
        std::string first = c.start;
        for (int i = 1; i <= lines; ++i) {
            d.line("Courier New", "L" + std::to_string(i));
            first += "L" + std::to_string(i) + c.lineEnd;
        }
        d.printer.EndDoc();
        d.printer.Print();
        d.line("Courier New", "next");
        d.printer.EndDoc();
        d.line("Courier New", "never");
        d.printer.KillDoc();
        const std::vector<std::string> want = {first, c.start + c.lineEnd + "next" + c.lineEnd};
        EXPECT_EQ(d.jobs(), want) << lines;
    }
}

// The empty lines that end a document (the tape receipt's final blank line) are fed when it ends, and
// an empty print after text printed without its line end ends that line.
TEST_P(CommandSets, EmptyLinesPrintedLastReachThePaper) {
    const SetCase& c = GetParam();
    Driven d(c.commands);
    d.line("Courier New", "A");
    d.printer.Print();
    d.printer.Print();
    d.printer.EndDoc();
    d.line("Courier New", "B", PrintEnd::Continue);
    d.printer.Print();
    d.printer.EndDoc();
    const std::vector<std::string> want = {c.start + "A" + c.lineEnd + c.lineEnd + c.lineEnd,
                                           c.start + "B" + c.lineEnd};
    EXPECT_EQ(d.jobs(), want);
}

INSTANTIATE_TEST_SUITE_P(Sets, CommandSets, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiptDriver, ColumnsAreCellsOfThePitchAndPlacingWritesBlanks) {
    Driven d(CommandSet::PlainText);
    Printer& p = d.printer;
    p.SetFontName("16 cpi");
    EXPECT_DOUBLE_EQ(p.TextWidth("12345"), 5 * 90.0);
    EXPECT_DOUBLE_EQ(p.TextHeight(), ReceiptBackend::kLineTwips);
    p.Print("Qty", PrintEnd::Continue);
    p.Tab(10);
    p.Print("9.99", PrintEnd::Continue);
    p.SetCurrentX(p.CurrentX() + p.TextWidth("  "));
    p.Print("T");
    p.Tab(3);
    p.Print("next");
    p.EndDoc();
    EXPECT_EQ(d.jobs(), std::vector<std::string>{"Qty      9.99  T\r\n  next\r\n"});
}

TEST(ReceiptDriver, AWideLogoIsCutToThePrintableWidth) {
    Driven d(CommandSet::EscPos);
    QImage logo(1024, 100, QImage::Format_RGB32);
    logo.fill(Qt::black);
    d.printer.PaintPicture(logo, 0, 0, 1024 * 8, 100 * 8);  // 1024 x 100 dots at 180 dots to the inch
    d.printer.EndDoc();
    const std::string job = d.jobs().at(0);
    // GS v 0: 64 bytes (512 dots) across, 50 rows.
    EXPECT_EQ(job.substr(5, 8), B({0x1D, 0x76, 0x30, 0, 64, 0, 50, 0}));
    EXPECT_EQ(job.size(), 5u + 8u + 64u * 50u);
}

// ---- the characters that the desktop's driver translated -----------------------------------------------

struct TranslationCase {
    const char* name;
    CommandSet commands;
    dev::Translation char130, tilde;
    std::string want130;    // for a line holding the character 130 between two lines
    std::string wantTilde;  // for "~1" and "~2" printed without a line end before a line
};

const std::string kEscPosStart = B({0x1B, 0x40, 0x1B, 0x74, 16});
const std::string kStarStart = B({0x1B, 0x40, 0x1B, 0x1D, 0x74, 32});
const std::string kEscPosCut = B({0x1D, 0x56, 66, 0});        // GS V 66 0 feed to the cutting position, partial cut
const std::string kEscPosKick1 = B({0x1B, 0x70, 0, 25, 250});  // ESC p 0 25 250 generate pulse, pin 2, 50 ms
const std::string kEscPosKick2 = B({0x1B, 0x70, 1, 25, 250});  // ESC p 1 25 250 generate pulse, pin 5
const std::string kEscPosReverse = B({0x1B, 0x65, 1});         // ESC e 1 print and reverse feed 1 line
const std::string kStarCut = B({0x1B, 0x64, 3});               // ESC d 3 feed to the cutting position, partial cut
const std::string kStarKick1 = B({0x1B, 0x07, 5, 20, 0x07});   // ESC BEL n1 n2 pulse width; BEL drive device #1
const std::string kStarKick2 = B({0x1A});                      // SUB drive peripheral device #2
const std::string kStarReverse = B({0x1B, 0x6A, 17});          // ESC j n reverse feed n/4 mm

using dev::Translation;

const TranslationCase kTranslations[] = {
    // The untranslated character goes out as its byte; "~1" and "~2" print.
    {"EscPosNone", CommandSet::EscPos, Translation::None, Translation::None,
     kEscPosStart + "a\n" + B({0x82}) + "\nb\n", kEscPosStart + "~1~2c\n"},
    {"EscPosCut", CommandSet::EscPos, Translation::Cut, Translation::Drawer,
     kEscPosStart + "a\n" + kEscPosCut + "b\n", kEscPosStart + kEscPosKick1 + kEscPosKick2 + "c\n"},
    {"EscPosDrawer", CommandSet::EscPos, Translation::Drawer, Translation::None,
     kEscPosStart + "a\n" + kEscPosKick1 + "b\n", kEscPosStart + "~1~2c\n"},
    {"EscPosReverse", CommandSet::EscPos, Translation::ReverseFeed, Translation::None,
     kEscPosStart + "a\n" + kEscPosReverse + "b\n", kEscPosStart + "~1~2c\n"},
    {"StarCut", CommandSet::Star, Translation::Cut, Translation::Drawer,
     kStarStart + "a\n" + kStarCut + "b\n", kStarStart + kStarKick1 + kStarKick2 + "c\n"},
    {"StarDrawer", CommandSet::Star, Translation::Drawer, Translation::None,
     kStarStart + "a\n" + kStarKick1 + "b\n", kStarStart + "~1~2c\n"},
    {"StarReverse", CommandSet::Star, Translation::ReverseFeed, Translation::None,
     kStarStart + "a\n" + kStarReverse + "b\n", kStarStart + "~1~2c\n"},
    // A text-only printer has no commands of its own: its translations send ESC/POS.
    {"PlainNone", CommandSet::PlainText, Translation::None, Translation::None,
     "a\r\n" + B({0x82}) + "\r\nb\r\n", "~1~2c\r\n"},
    {"PlainCut", CommandSet::PlainText, Translation::Cut, Translation::Drawer,
     "a\r\n" + kEscPosCut + "b\r\n", kEscPosKick1 + kEscPosKick2 + "c\r\n"},
};

void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class Translations : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translations, OfTheCharacter130AndTheTildes) {
    const TranslationCase& c = GetParam();
    const dev::ReceiptOptions options{c.char130, c.tilde, false};
    {
        // A line holding only a translated character feeds nothing.
        Driven d(c.commands, OnPort(options));
        d.line("Courier New", "a");
        d.line("Courier New", Ansi(130));
        d.line("Courier New", "b");
        d.printer.EndDoc();
        EXPECT_EQ(d.jobs(), std::vector<std::string>{c.want130});
    }
    {
        // As the drawer methods 14 and 15 leave them before the receipt: no line end, the receipt's
        // first line after them; translated, they take no column.
        Driven d(c.commands, OnPort(options));
        d.line("Courier New", "~1", PrintEnd::Continue);
        d.line("Courier New", "~2", PrintEnd::Continue);
        d.line("Courier New", "c");
        d.printer.EndDoc();
        EXPECT_EQ(d.jobs(), std::vector<std::string>{c.wantTilde});
    }
}

INSTANTIATE_TEST_SUITE_P(Options, Translations, ::testing::ValuesIn(kTranslations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiptDriver, ThePrintersOwnCommandsPassUnchanged) {
    for (CommandSet commands : {CommandSet::EscPos, CommandSet::PlainText}) {
        Driven d(commands, OnPort({Translation::Cut, Translation::Drawer, false}));
        const std::string end = commands == CommandSet::PlainText ? "\r\n" : "\n";
        // Cut 3: a line of ESC "P" "0"; the reverse feed ESC "j" "$" without a line end; a rule of 196.
        d.line("15 cpi", Ansi(0x1B) + "P0");
        d.line("15 cpi", Ansi(0x1B) + "j$" + Ansi(0x1B) + "j$", PrintEnd::Continue);
        d.printer.EndDoc();
        d.line("15 cpi", std::string(3, ' ') + Ansi(196) + Ansi(196));
        d.printer.EndDoc();
        const std::string start = commands == CommandSet::PlainText ? "" : kEscPosStart + B({0x1B, 0x4D, 0});
        const std::vector<std::string> want = {start + B({0x1B, 'P', '0'}) + end + B({0x1B, 'j', '$', 0x1B, 'j', '$'}),
                                               start + "   " + B({0xC4, 0xC4}) + end};
        EXPECT_EQ(d.jobs(), want);
    }
}

TEST(ReceiptDriver, TheControlFontIsCommandsOnEpsonAndStarAndTextElsewhere) {
    struct Case {
        CommandSet commands;
        std::string want;
    } cases[] = {
        // The line end after a command feeds nothing.
        {CommandSet::EscPos, kEscPosStart + "r\n" + kEscPosCut + B({0x1B, 0x70, 0, 25, 250}) +
                                 B({0x1B, 0x70, 0, 125, 250}) +  // ESC p 0 125 250: 250 ms
                                 B({0x1B, 0x4D, 0}) + " \n"},
        {CommandSet::Star, kStarStart + "r\n" + kStarCut + kStarKick1 +
                               B({0x1B, 0x07, 25, 20, 0x07}) +  // ESC BEL 25 20: 250 ms; BEL
                               B({0x1B, 0x50}) + " \n"},  // ESC P select 15 dot pitch
        {CommandSet::PlainText, "r\r\nP\r\nAQD\r\n \r\n"},
    };
    for (const Case& c : cases) {
        Driven d(c.commands);
        d.line("Courier New", "r");
        d.line("control", "P");
        d.line("control", "AQD");  // letters other than P, A and D do nothing
        d.line("15 cpi", " ");
        d.printer.EndDoc();
        EXPECT_EQ(d.jobs(), std::vector<std::string>{c.want});
    }
}

TEST(ReceiptDriver, AFailedSendAbortsTheJobAndTheNextStartsClean) {
    struct Refusing : RawSink {
        int refusals = 1;
        std::vector<std::string> got;
        void SendToQueue(const std::string&, const std::string&, std::string_view bytes) override {
            if (refusals-- > 0) throw rt::RuntimeError(kPrinterError, "refused");
            got.emplace_back(bytes);
        }
        void WriteToDevice(const std::string&, std::string_view) override {}
    };
    auto sink = std::make_shared<Refusing>();
    PrinterInfo raw{"Receipt", "usb://x", "Local Raw Printer", true};
    Printer p(std::make_unique<ReceiptBackend>(sink, raw), raw);
    p.SetCommands(CommandSet::PlainText);
    p.Print("first");
    EXPECT_THROW(p.EndDoc(), rt::RuntimeError);
    EXPECT_FALSE(p.DocumentOpen());
    p.Print("second");
    p.EndDoc();
    EXPECT_EQ(sink->got, std::vector<std::string>{"second\r\n"});
}

// ---- which printers the driver drives ------------------------------------------------------------------

TEST(ReceiptDriver, DrivesPortsRawQueuesAndMarkedQueuesAndQtTheRest) {
    dev::DeviceMap map = dev::DeviceMap::Parse(
        "[printers]\n"
        "EPSON TM-T88V = LPT1:, /dev/usb/lp0, 130=cut\n"
        "EPSON TM front = cups:Front, receipt, tilde=drawer\n");
    ASSERT_TRUE(map.problems().empty());
    // The queues as CUPS lists them.
    std::vector<PrinterInfo> queues = {{"Office", "ipp://office", "HP LaserJet", true},
                                       {"Raw", "usb://Star/TSP100", "Local Raw Printer", false},
                                       {"Front", "usb://EPSON/TM-T20", "EPSON TM-T20 ReceiptE4", false}};
    std::vector<PrinterInfo> list = WithMappedPrinters(queues, map);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], queues[0]);
    EXPECT_EQ(list[1], queues[1]);
    PrinterInfo front = queues[2];
    front.deviceName = "EPSON TM front";
    front.queue = "Front";
    front.receipt = true;
    front.options.tilde = dev::Translation::Drawer;
    EXPECT_EQ(list[2], front);
    PrinterInfo port{"EPSON TM-T88V", "LPT1:", "", false};
    port.deviceFile = "/dev/usb/lp0";
    port.options.char130 = dev::Translation::Cut;
    EXPECT_EQ(list[3], port);
    EXPECT_EQ(DefaultPrinter(list)->deviceName, "Office");

    // The system printer's choice: the Qt back end for a queue with a driver (made without asking CUPS).
    BackendFactory factory = ReceiptOrOther(std::make_shared<RecordingRawSink>(), QueueBackend);
    const bool receipt[] = {false, true, true, true};
    for (size_t i = 0; i < list.size(); ++i) {
        auto backend = factory(list[i]);
        EXPECT_EQ(dynamic_cast<ReceiptBackend*>(backend.get()) != nullptr, receipt[i]) << list[i].deviceName;
        EXPECT_EQ(dynamic_cast<QtBackend*>(backend.get()) != nullptr, !receipt[i]) << list[i].deviceName;
    }
}

TEST(ReceiptDriver, AMarkedQueueGetsItsJobsUnderItsQueueName) {
    auto sink = std::make_shared<RecordingRawSink>();
    PrinterInfo front{"EPSON TM front", "usb://EPSON/TM-T20", "", false};
    front.queue = "Front";
    front.receipt = true;
    Printer p(ReceiptOrOther(sink, [](const PrinterInfo&) -> std::unique_ptr<Backend> { return nullptr; }), {front});
    p.SetCurrent(front);
    p.SetCommands(CommandSet::PlainText);
    p.SetDocumentTitle("Receipt 12");
    p.Print("hello");
    p.EndDoc();
    EXPECT_EQ(sink->entries, std::vector<Entry>{(Entry{Entry::Kind::Queue, "Front", "Receipt 12", "hello\r\n"})});
}

}  // namespace
