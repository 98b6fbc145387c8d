// The receipt procedures on a receipt printer that the receipt printer driver drives: the bytes that reach
// the printer for a tape receipt, the cuts and the drawer kicks, by driver row; and a printer on a port
// named in the station's platform.ini, found by SelectPrinter and reached by every route. Expected bytes
// follow the Epson ESC/POS and Star line mode command references; each command is named beside its bytes.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/print/receiptdriver.h"
#include "platform/print/recording.h"
#include "platform/runtime/ansi.h"
#include "platform/ui/testing.h"
#include "register/core/enums.h"
#include "register/receipts/drawer.h"
#include "register/receipts/printer.h"
#include "register/receipts/printerselect.h"
#include "register/receipts/tapereceipt.h"
#include "tests/support/pty.h"

namespace {

using RawEntry = prn::RecordingRawSink::Entry;

std::string DriverB(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

constexpr const char* kDevice = "/dev/usb/lp0";

const std::string kStart = DriverB({0x1B, 0x40, 0x1B, 0x74, 16});             // ESC @ initialize; ESC t 16: WPC1252
const std::string kStarStart = DriverB({0x1B, 0x40, 0x1B, 0x1D, 0x74, 32});   // ESC @ initialize; ESC GS t 32: 1252
const std::string kFontA = DriverB({0x1B, 0x4D, 0});                          // ESC M 0 select character font A
const std::string kCut = DriverB({0x1D, 0x56, 66, 0});                        // GS V 66 0 feed to the cutter, partial cut
const std::string kKick50 = DriverB({0x1B, 0x70, 0, 25, 250});                // ESC p 0 25 250 generate pulse: 50 ms
const std::string kKick250 = DriverB({0x1B, 0x70, 0, 125, 250});              // ESC p 0 125 250 generate pulse: 250 ms

// Every byte for the printer, through the printer object or a raw route, in one recording.
struct SharedSink : prn::RawSink {
    std::shared_ptr<prn::RecordingRawSink> to;
    explicit SharedSink(std::shared_ptr<prn::RecordingRawSink> t) : to(std::move(t)) {}
    void SendToQueue(const std::string& q, const std::string& title, std::string_view bytes) override {
        to->SendToQueue(q, title, bytes);
    }
    void WriteToDevice(const std::string& path, std::string_view bytes) override { to->WriteToDevice(path, bytes); }
};

// A station whose receipt printer is an "EPSON TM-T88V" on LPT1: driven by the receipt printer driver.
struct DrivenStation {
    RegisterState st;
    StationDevices devices;
    std::shared_ptr<prn::RecordingRawSink> sink = std::make_shared<prn::RecordingRawSink>();
    ui::test::PromptScript prompts;

    DrivenStation() {
        prn::PrinterInfo port{"EPSON TM-T88V", "LPT1:", "", false};
        port.deviceFile = kDevice;
        devices.Printer = std::make_unique<prn::Printer>(
            prn::ReceiptOrOther(sink, [](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> { return nullptr; }),
            std::vector<prn::PrinterInfo>{port});
        devices.RawSink = std::make_unique<SharedSink>(sink);
        st.StationSettings.PrinterDevice = "EPSON TM-T88V";
        st.StationSettings.PrinterPort = "LPT1:";
        st.FontSettings.FontName = "Courier New";
        st.FontSettings.FontSize = 9;
    }
    void cell(int n, int value) { st.Settings.Cells[static_cast<size_t>(n)] = static_cast<uint8_t>(value); }
    std::vector<std::string> jobs() const {
        std::vector<std::string> r;
        for (const RawEntry& e : sink->entries) {
            EXPECT_EQ(e.kind, RawEntry::Kind::Device);
            EXPECT_EQ(e.target, kDevice);
            r.push_back(e.bytes);
        }
        return r;
    }
};

// While the printer holds a print, the raw drawer kick and a cut written to the port that leads to the printer
// join the print's one job, in the order they were sent; a cut for a port that leads to another device is
// written there at once, on its own.
TEST(DrivenReceipt, AHeldPrintTakesTheKickAndThePortCutThatLeadToItsPrinter) {
    DrivenStation s;
    s.cell(SysDefCell::PrinterDriver, ReceiptPrinterDriver::EpsonTmT88);
    s.cell(SysDefCell::CutCommand, 1);  // ESC i and CR LF written to the printer's port as a file
    s.cell(SysDefCell::DrawerType, 6);  // ESC = 1, ESC p 0 2 250 as a raw job
    SelectPrinter(s.st, *s.devices.Printer);
    prn::Printer& p = *s.devices.Printer;
    auto receipt = [&](size_t atOnce) {
        prn::OneJob job(&p);
        OpenDrawer(s.st, s.devices);
        int16_t kind = PrinterFontKind::Receipt;
        PrinterFont(s.st, s.devices, kind);
        p.Print("Widget");
        p.EndDoc();
        CutPaper(s.st, s.devices);
        EXPECT_EQ(s.sink->entries.size(), atOnce) << "only what goes elsewhere leaves before the print is sent";
        job.Send();
    };
    receipt(0);
    const std::string kick = DriverB({0x1B, 0x3D, 0x01, 0x1B, 0x70, 0x30, 0x32, 0xFA});  // ESC = 1; ESC p 0 2 250
    const std::string cut = DriverB({0x1B, 0x69, 0x0D, 0x0A});                           // ESC i full cut; CR LF
    // The receipt's document, the cut, and the blank line the cut's route ends with (a document of its own).
    EXPECT_EQ(s.jobs(), std::vector<std::string>{kick + kStart + kFontA + "Widget\n" + cut + kStart + kFontA + " \n"});
    EXPECT_TRUE(s.prompts.shown().empty());

    s.sink->entries.clear();
    s.st.StationSettings.PrinterPort = "LPT2:";
    receipt(1);
    ASSERT_EQ(s.sink->entries.size(), 2u);
    EXPECT_EQ(s.sink->entries[0], (RawEntry{RawEntry::Kind::Device, "/dev/lp1", "", cut}));
    EXPECT_EQ(s.sink->entries[1], (RawEntry{RawEntry::Kind::Device, kDevice, "", kick + kStart + kFontA + "Widget\n" +
                                                                                  kStart + kFontA + " \n"}));
}

TEST(DrivenReceipt, ATapeReceiptWithLogoHeadingBodyCutAndDrawerKick) {
    DrivenStation s;
    s.cell(SysDefCell::PrinterDriver, ReceiptPrinterDriver::EpsonTmT88);
    s.cell(SysDefCell::TapeLogo, 1);
    s.cell(SysDefCell::LogoAdvance, 1);
    s.cell(SysDefCell::CutCommand, 14);
    s.cell(SysDefCell::DrawerType, 21);
    s.st.Settings.Captions[1] = "ABCD";
    // A black logo of 16 x 24 dots at the printer's 180 dots to the inch.
    QImage logo(16, 24, QImage::Format_RGB32);
    logo.fill(Qt::black);
    logo.setDotsPerMeterX(7087);
    logo.setDotsPerMeterY(7087);
    s.st.ReceiptLogos.Loaded = true;
    s.st.ReceiptLogos.Picture2 = logo;
    SelectPrinter(s.st, *s.devices.Printer);
    prn::Printer& p = *s.devices.Printer;

    // A copy as the tape receipt prints it: the heading font, the logo and heading, the closing blank
    // line, the body, an advance line, the document's end, the cut; then the drawer.
    int16_t kind = PrinterFontKind::Heading;
    PrinterFont(s.st, s.devices, kind);
    PrintLogo(s.st, s.devices);
    p.Print();
    p.Print("Widget", prn::PrintEnd::Continue);
    p.Tab(33);
    p.Print("1.00 " + rt::AnsiChar(170));
    p.Print("Soap", prn::PrintEnd::Continue);
    p.Tab(33);
    p.Print("2.00 " + rt::AnsiChar(171));
    p.Print(std::string(3, ' ') + rt::AnsiChar(196) + rt::AnsiChar(196));
    p.Print(" ");
    p.EndDoc();
    CutPaper(s.st, s.devices);
    OpenDrawer(s.st, s.devices);
    p.EndDoc();

    const std::string receipt =
        kStart +
        // GS v 0 m xL xH yL yH d1...dk print raster bit image: 2 bytes across, 24 rows, all black. It is
        // as high as the advance line below it, so the heading follows without a feed.
        DriverB({0x1D, 0x76, 0x30, 0, 2, 0, 24, 0}) + std::string(48, '\xFF') +
        // The heading centred on 39 columns (column 18) in the standard font; the closing blank line.
        std::string(17, ' ') + "ABCD\n" + "\n" +
        // The body in the "15 cpi" font; the tax marks and the rule as their bytes.
        kFontA + "Widget" + std::string(26, ' ') + "1.00 " + DriverB({0xAA}) + "\n" + "Soap" + std::string(28, ' ') +
        "2.00 " + DriverB({0xAB}) + "\n" + "   " + DriverB({0xC4, 0xC4}) + "\n" + " \n";
    const std::vector<std::string> want = {receipt,
                                           // cut 14: "P" in the control font, then a blank line
                                           kStart + kCut + kFontA + " \n",
                                           // drawer 21: "A" in the control font
                                           kStart + kKick50};
    EXPECT_EQ(s.jobs(), want);
}

// The printed tape receipt ends with its closing blank line on the paper, also without advance lines:
// the footer's line end, then the empty line's.
TEST(DrivenReceipt, TheTapeReceiptsFinalBlankLineReachesThePrinter) {
    struct Case {
        int driver;
        const char* lineEnd;
    };
    for (const Case& c : {Case{ReceiptPrinterDriver::EpsonTmT88, "\n"}, Case{0, "\r\n"} /* generic text only */}) {
        SCOPED_TRACE(c.driver);
        DrivenStation s;
        s.cell(SysDefCell::PrinterDriver, c.driver);
        s.cell(SysDefCell::TapeAdvance, 0);
        s.st.Settings.Captions[8] = "THANK YOU";
        s.st.Numbering.NumberText = "000001";
        s.st.TenderState.Names[0] = "CASH";
        s.st.TenderState.Amount[0] = Money::fromWhole(5);
        s.st.TenderState.Tendered = Money::fromWhole(5);
        SelectPrinter(s.st, *s.devices.Printer);
        Print40(s.st, s.devices);
        EXPECT_EQ(s.st.DialogExchange.DialogResult, 0);
        const std::vector<std::string> jobs = s.jobs();
        ASSERT_FALSE(jobs.empty());
        const std::string end = std::string("THANK YOU") + c.lineEnd + c.lineEnd;
        EXPECT_TRUE(jobs.back().ends_with(end)) << jobs.back();
    }
}

struct RouteCase {
    const char* name;
    int driver, star, tractor;
    int cut, drawer;  // one of the two, the other 0
    std::string want;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class DrivenRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(DrivenRoutes, GiveTheirCommandsOrTheirLetters) {
    const RouteCase& c = GetParam();
    DrivenStation s;
    s.cell(SysDefCell::PrinterDriver, c.driver);
    s.cell(SysDefCell::StarTsp, c.star);
    s.cell(SysDefCell::PrintReceipts, 1);
    s.cell(SysDefCell::DefaultReceiptType, c.tractor);
    s.cell(SysDefCell::CutCommand, c.cut);
    s.cell(SysDefCell::DrawerType, c.drawer);
    SelectPrinter(s.st, *s.devices.Printer);
    if (c.cut != 0) CutPaper(s.st, s.devices);
    if (c.drawer != 0) {
        OpenDrawer(s.st, s.devices);
        s.devices.Printer->EndDoc();  // the drawer's line goes out with the receipt printed next
    }
    EXPECT_EQ(s.jobs(), std::vector<std::string>{c.want});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DrivenRoutes,
    ::testing::Values(
        RouteCase{"EpsonCut14", 2, 0, 0, 14, 0, kStart + kCut + kFontA + " \n"},
        RouteCase{"EpsonDrawer21", 2, 0, 0, 0, 21, kStart + kKick50},
        RouteCase{"EpsonDrawer22", 2, 0, 0, 0, 22, kStart + kKick250},
        RouteCase{"Tmu200Cut14", 5, 0, 0, 14, 0, kStart + kCut + DriverB({0x1B, 0x4D, 1}) + " \n"},  // ESC M 1 font DriverB
        // Star: ESC d 3 feed to the cutting position and partial cut; ESC M select 12 dot pitch; ESC BEL
        // n1 n2 define the drive pulse width (10 ms units), BEL drive peripheral device #1.
        RouteCase{"StarCut14", 2, 1, 0, 14, 0, kStarStart + DriverB({0x1B, 0x64, 3}) + DriverB({0x1B, 0x4D}) + " \n"},
        RouteCase{"StarDrawer22", 2, 1, 0, 0, 22, kStarStart + DriverB({0x1B, 0x07, 25, 20, 0x07})},
        // The text-only rows and tractor-fed paper print the letters.
        RouteCase{"GenericCut14", 0, 0, 0, 14, 0, "P\r\n \r\n"},
        RouteCase{"GenericDrawer21", 3, 0, 0, 0, 21, "A\r\n"},
        RouteCase{"OtherDrawer22", 1, 0, 0, 0, 22, "D\r\n"},
        RouteCase{"TractorEpsonCut14", 2, 0, 1, 14, 0, "P\r\n \r\n"},
        // The raw cuts pass through RawPrint untouched to the port printer's device.
        RouteCase{"StarFullRaw12", 2, 1, 0, 12, 0, DriverB({0x1B, 0x64, 0x00})},
        RouteCase{"StarPartialRaw13", 2, 1, 0, 13, 0, DriverB({0x1B, 0x64, 0x01})},
        RouteCase{"EpsonRaw8", 2, 0, 0, 8, 0, DriverB({0x1B, 0x69})}),
    [](const auto& info) { return std::string(info.param.name); });

// The port-file cut 9 also ends with the blank line on the printer object: two writes.
TEST(DrivenRoutes, APortFileCutThenItsBlankLine) {
    DrivenStation s;
    s.cell(SysDefCell::PrinterDriver, 2);
    s.cell(SysDefCell::CutCommand, 9);
    SelectPrinter(s.st, *s.devices.Printer);
    CutPaper(s.st, s.devices);
    EXPECT_EQ(s.jobs(), (std::vector<std::string>{DriverB({0x1B, 0x64, 0x00, 0x0D, 0x0A}), kStart + " \n"}));
}

// A terminal for the device: raw, so that the bytes arrive as written.
class RawTerminal {
public:
    explicit RawTerminal(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~RawTerminal() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    int fd_;
};

TEST(PortPrinter, IsListedFoundByNameAndPortAndEveryRouteReachesItsDevice) {
    testsupport::Pty pty;
    RawTerminal terminal(pty.slave());
    dev::DeviceMap map = dev::DeviceMap::Parse("[ports]\nCOM1=/dev/null\n[printers]\nEPSON TM-T88V Receipt = LPT1:, " +
                                               pty.slave() + "\n");
    ASSERT_TRUE(map.problems().empty());
    std::vector<prn::PrinterInfo> queues = {{"Office", "ipp://office", "HP LaserJet", true}};
    RegisterState st;
    StationDevices devices(map);  // the system's device files
    int qtPrinters = 0;
    devices.Printer = std::make_unique<prn::Printer>(
        prn::ReceiptOrOther(std::make_shared<prn::SystemRawSink>(),
                            [&](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
                                ++qtPrinters;
                                return std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>());
                            }),
        prn::WithMappedPrinters(queues, map));
    prn::Printer& p = *devices.Printer;
    ASSERT_EQ(p.Printers().size(), 2u);
    EXPECT_EQ(p.DeviceName(), "Office");
    EXPECT_EQ(qtPrinters, 1);

    st.Settings.Cells[SysDefCell::PrinterDriver] = 2;
    st.StationSettings.PrinterDevice = "EPSON TM-T88V Receipt";
    st.StationSettings.PrinterPort = "LPT1:";
    SelectPrinter(st, p);
    EXPECT_EQ(p.DeviceName(), "EPSON TM-T88V Receipt");
    EXPECT_EQ(p.Port(), "LPT1:");
    EXPECT_EQ(qtPrinters, 1);

    p.Print("Thank you");
    p.EndDoc();
    st.Settings.Cells[SysDefCell::CutCommand] = 8;  // raw
    CutPaper(st, devices);
    st.Settings.Cells[SysDefCell::CutCommand] = 1;  // port file
    CutPaper(st, devices);
    const std::string want = kStart + "Thank you\n" + DriverB({0x1B, 0x69}) + DriverB({0x1B, 0x69, 0x0D, 0x0A}) + kStart + " \n";
    EXPECT_EQ(pty.Read(want.size()), want);
}

TEST(PortPrinter, ARawJobOfARenamedQueueGoesToTheQueue) {
    RegisterState st;
    StationDevices devices;
    auto sink = std::make_unique<prn::RecordingRawSink>();
    prn::RecordingRawSink& raw = *sink;
    devices.RawSink = std::move(sink);
    prn::PrinterInfo front{"EPSON TM front", "usb://EPSON/TM-T20", "", true};
    front.queue = "Front";
    devices.Printer = std::make_unique<prn::Printer>(
        std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()), front);
    RawPrint(st, devices, PrinterChars({0x1B, 0x64, 0x00}));
    EXPECT_EQ(raw.entries, std::vector<RawEntry>{(RawEntry{RawEntry::Kind::Queue, "Front", "RECEIPT", DriverB({0x1B, 0x64, 0})})});
}

TEST(PortPrinter, AMissingDeviceSaysPrinterErrorForARawJob) {
    ui::test::PromptScript prompts;
    RegisterState st;
    StationDevices devices;
    prn::PrinterInfo gone{"EPSON TM-T88V", "LPT1:", "", false};
    gone.deviceFile = "/dev/no-such-receipt-printer";
    devices.Printer = std::make_unique<prn::Printer>(
        std::make_unique<prn::ReceiptBackend>(std::make_shared<prn::SystemRawSink>(), gone), gone);
    prompts.ExpectBox("Printer Error!");
    RawPrint(st, devices, PrinterChars({0x1B, 0x69}));
}

}  // namespace
