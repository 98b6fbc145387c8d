#include <gtest/gtest.h>

#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/core/enums.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "register/receipts/drawer.h"
#include "register/receipts/printer.h"
#include "tests/support/support.h"

#include <filesystem>
#include "tests/register/receipts/station_fixture.h"

namespace {

using namespace receipts_test;
using State = prn::RecordedJob::State;

struct DrawerCase {
    const char* name = "";
    int method = 0;
    int driver = 0;
    std::string serial;                 // bytes on the drawer's serial port (opened only for these)
    std::vector<RawEntry> raw;          // raw jobs and port writes
    std::vector<std::string> printed;   // texts of the one job; empty: no job
    State state = State::Ended;         // of that job
    int dialogResult = 0;
    int times = 2;                      // cell 29
    std::string codes;                  // open.txt's characters
};

class DrawerMethods : public ReceiptStation, public ::testing::TestWithParam<DrawerCase> {};

TEST_P(DrawerMethods, SendTheirBytesByTheirRoute) {
    const DrawerCase& c = GetParam();
    cell(SysDefCell::DrawerType, c.method);
    cell(SysDefCell::PrinterDriver, c.driver);
    cell(SysDefCell::DrawerAscii, 200);
    cell(SysDefCell::DrawerTimes, c.times);
    st.DialogExchange.DialogResult = static_cast<int16_t>(c.dialogResult);
    st.DrawerOpenString = c.codes;
    // The serial port is open only for the methods that write to it: a write on a closed port would
    // show a box, which the script does not expect.
    if (!c.serial.empty()) {
        devices.MSComm1.SetCommPort(1);
        devices.MSComm1.Open();
    }
    OpenDrawer(st, devices);
    if (!c.serial.empty()) {
        EXPECT_EQ(pty.Read(c.serial.size()), c.serial);
    }
    EXPECT_EQ(raw->entries, c.raw);
    if (c.printed.empty()) {
        EXPECT_TRUE(recording->jobs.empty());
    } else if (const prn::RecordedJob* job = onlyJob()) {
        EXPECT_EQ(Texts(*job), c.printed);
        EXPECT_EQ(job->state, c.state);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

DrawerCase Serial(const char* name, int method, std::string bytes, int times = 2) {
    DrawerCase c;
    c.name = name;
    c.method = method;
    c.serial = std::move(bytes);
    c.times = times;
    return c;
}
DrawerCase Raw(const char* name, int method, int driver, std::vector<RawEntry> raw, std::string codes = "") {
    DrawerCase c;
    c.name = name;
    c.method = method;
    c.driver = driver;
    c.raw = std::move(raw);
    c.codes = std::move(codes);
    return c;
}
DrawerCase Printed(const char* name, int method, std::vector<std::string> texts, State state, int result = 0,
                   int times = 2) {
    DrawerCase c;
    c.name = name;
    c.method = method;
    c.driver = 2;
    c.printed = std::move(texts);
    c.state = state;
    c.dialogResult = result;
    c.times = times;
    return c;
}
DrawerCase Nothing(const char* name, int method, int times = 2) {
    DrawerCase c;
    c.name = name;
    c.method = method;
    c.driver = 2;
    c.times = times;
    return c;
}

const std::string CRLF = "\r\n";
const std::string kKick = B({0x1B, 0x70, 0x00, 0x19, 0xFA});

INSTANTIATE_TEST_SUITE_P(
    Methods, DrawerMethods,
    ::testing::Values(
        Nothing("NoDrawer", 0),
        Serial("StandardSerial", 1, std::string(13, '@')),
        Serial("SerialAscii", 2, B({200, 200})),
        Nothing("SerialAsciiNoTimes", 2, 0),
        Printed("PrinterDrivenAscii", 3, {rt::AnsiChar(200), rt::AnsiChar(200)}, State::Ended),
        Nothing("PrinterDrivenAsciiNoTimes", 3, 0),
        Nothing("UniqueSignals", 4),
        Raw("StarCitizenEpsonDriver", 5, 2, {Queue(B({0x07}))}),
        Raw("StarCitizenStarDriver", 5, 4, {Queue(B({0x07}))}),
        Raw("StarCitizenGeneric", 5, 0, {Port(B({0x07}))}),
        Raw("EpsonTmEpsonDriver", 6, 2, {Queue(B({0x1B, 0x3D, 0x01, 0x1B, 0x70, 0x30, 0x32, 0xFA}))}),
        Raw("EpsonTmTmu200", 6, 5, {Queue(B({0x1B, 0x3D, 0x01, 0x1B, 0x70, 0x30, 0x32, 0xFA}))}),
        Raw("EpsonTmGeneric", 6, 0, {Port(kKick + CRLF)}),
        Raw("IcdParallel", 7, 0, {Port(B({0x01, 0x07, 0x07}) + CRLF)}),
        Raw("IcdSuppressedCr", 8, 0, {Port(B({0x01, 0x07, 0x07}))}),
        Serial("IcdSerial", 9, B({0x01, 0x07, 0x07})),
        Raw("StarAlternate", 10, 0, {Port(B({0x1C}))}),
        Raw("Ithica", 11, 0, {Port(B({0x01, 0x07, 0x07, 0x0A, 0x0D}))}),
        Raw("GenericDriver", 12, 0, {Port(B({0x81, 0x80, 0x80}) + CRLF)}),
        Raw("GenericSuppressedCr", 13, 0, {Port(B({0x81, 0x80, 0x80}))}),
        Printed("TildeOne", 14, {"~1"}, State::Ended),
        Printed("TildeOneBeforeATapeReceipt", 14, {"~1"}, State::Open, -12),
        Printed("TildeTwo", 15, {"~2"}, State::Ended),
        Printed("TildeTwoBeforeATapeReceipt", 15, {"~2"}, State::Open, -12),
        Raw("EpsonPrinter", 16, 0, {Port(kKick + CRLF)}),
        Raw("EpsonSuppressedCr", 17, 0, {Port(kKick)}),
        Printed("Ascii130", 18, {rt::AnsiChar(130)}, State::Open),
        Raw("OpenFile", 19, 0, {Port(kKick)}, rt::Chr(27) + rt::Chr(112) + rt::Chr(0) + rt::Chr(25) + rt::Chr(250)),
        Raw("OpenFileWithoutCodes", 19, 0, {Port("")}),
        Nothing("NoSaleReceipt", 20),
        Printed("EpsonDriver50ns", 21, {"A"}, State::Open),
        Printed("EpsonDriver250ns", 22, {"D"}, State::Open),
        Nothing("BeyondTheList", 23)),
    [](const auto& info) { return std::string(info.param.name); });

class Drawer : public ReceiptStation, public ::testing::Test {};

TEST_F(Drawer, TheTildeBeforeATapeReceiptGoesOutWithTheReceipt) {
    cell(SysDefCell::DrawerType, 14);
    cell(SysDefCell::PrinterDriver, 2);
    st.DialogExchange.DialogResult = -12;
    OpenDrawer(st, devices);
    devices.Printer->Print("THANK YOU");
    devices.Printer->EndDoc();
    const prn::RecordedJob* job = onlyJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->state, State::Ended);
    EXPECT_EQ(prn::RenderColumns(job->pages[0]), "~1THANK YOU\n");
}

TEST_F(Drawer, TheEpsonDriverMethodsSendTheirLetterInTheCommandFont) {
    cell(SysDefCell::DrawerType, 21);
    cell(SysDefCell::PrinterDriver, 5);
    OpenDrawer(st, devices);
    const prn::RecordedJob* job = onlyJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(std::get<prn::RecordedText>(job->pages[0].items[0]).font.name, "control");
    EXPECT_EQ(devices.Printer->FontName(), "16 cpi");
}

TEST_F(Drawer, FailuresAreShownAndTheCallerGoesOn) {
    // The serial drawer on a port that is not open.
    cell(SysDefCell::DrawerType, 9);
    prompts
        .ExpectBox("Error Opening Cash Drawer. Operation valid only when the port is open. (ERROR:  8018)")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly)
        .title("Selvo\u00ae Cash Register");
    OpenDrawer(st, devices);
    prompts.verify();
    // A port that leads nowhere.
    cell(SysDefCell::DrawerType, 7);
    st.StationSettings.PrinterPort = "NOWHERE";
    prompts.ExpectBox("Error Opening Cash Drawer. Bad file name or number. (ERROR:  52)");
    OpenDrawer(st, devices);
    prompts.verify();
    EXPECT_TRUE(raw->entries.empty());
    // A printer that fails on the second line: the job is aborted, not left for the next receipt.
    cell(SysDefCell::DrawerType, 3);
    cell(SysDefCell::DrawerAscii, 7);
    cell(SysDefCell::DrawerTimes, 3);
    recording->FailAt(3);
    prompts.ExpectBox("Error Opening Cash Drawer. Printer error (operation 3). (ERROR:  482)");
    OpenDrawer(st, devices);
    prompts.verify();
    EXPECT_FALSE(devices.Printer->DocumentOpen());
    for (const prn::RecordedJob& j : recording->jobs) EXPECT_NE(j.state, State::Open);
    // A printer that does not take the raw job.
    cell(SysDefCell::DrawerType, 5);
    cell(SysDefCell::PrinterDriver, 2);
    devices.Printer.reset();
    prompts.ExpectBox("Printer Error!");
    OpenDrawer(st, devices);
}

// The receipts going into a PDF file: the drawer methods through the receipt printer send nothing into
// the file (no letters in the receipt, no file of their own) and say why; the serial drawer still opens;
// a paper cut and a reverse feed have no paper there and do nothing.
TEST_F(Drawer, IntoAPdfFileNothingMeantForThePrinterLandsInTheFile) {
    testsupport::TempDir tmp;
    const std::string pdf = tmp / "receipt.pdf";
    devices.Printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    devices.Printer->SetCurrent(prn::PdfFilePrinter(pdf, false));
    st.StationSettings.PrinterDevice = "Print to File (PDF)";
    st.StationSettings.PrinterPort = pdf;
    cell(SysDefCell::PrinterDriver, 2);
    for (int method : {3, 5, 7, 14, 18, 21}) {
        SCOPED_TRACE(method);
        cell(SysDefCell::DrawerType, method);
        prompts.ExpectBox("Error Opening Cash Drawer. The drawer opens through the receipt printer, and the receipts "
                          "go into a PDF file. (ERROR:  482)")
            .title("Selvo\u00ae Cash Register");
        OpenDrawer(st, devices);
        prompts.verify();
        EXPECT_FALSE(devices.Printer->DocumentOpen());
    }
    cell(SysDefCell::DrawerType, 1);
    devices.MSComm1.SetCommPort(1);
    devices.MSComm1.Open();
    OpenDrawer(st, devices);
    EXPECT_EQ(pty.Read(13), std::string(13, '@'));
    cell(SysDefCell::DefaultReceiptType, 1);
    cell(SysDefCell::PrintReceipts, 1);
    cell(SysDefCell::TractorReverse, 5);
    for (int cut : {1, 3, 5, 7, 14}) {
        cell(SysDefCell::CutCommand, cut);
        CutPaper(st, devices);
    }
    ReversePaper(st, devices);
    EXPECT_TRUE(raw->entries.empty());
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "no file of the printer's commands";
    EXPECT_EQ(prompts.shown().size(), 6u);
}

// A laser receipt: the station's printer is a page printer (a queue with a driver of its own). The drawer
// methods through the receipt printer's object, its raw jobs and its port send nothing to the page
// printer's queue and say why; a port the device map sends to the drawer's own device still gets the kick;
// a paper cut and a reverse feed do nothing there.
TEST_F(Drawer, OnAPagePrinterTheKickGoesOnlyToTheDrawersOwnPortOrNowhere) {
    const prn::PrinterInfo laser{"Laser", "ipp://localhost/printers/Laser", "Generic PDF Printer"};
    devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording), laser);
    devices.Printer->SetPrinters({laser, prn::PrinterInfo{kQueue, "LPT1:", "Local Raw Printer"}});
    st.StationSettings.PrinterDevice = "Laser";
    st.StationSettings.PrinterPort = laser.port;
    cell(SysDefCell::DefaultReceiptType, 2);
    const struct {
        int method, driver;
    } refused[] = {{3, 2}, {5, 2}, {5, 4}, {5, 0}, {6, 2}, {6, 5}, {6, 0}, {7, 0}, {12, 0}, {14, 2}, {16, 0}, {18, 2}, {19, 0}, {21, 5}};
    st.DrawerOpenString = B({0x1B, 0x70, 0x00, 0x19, 0xFA});
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.driver));
        cell(SysDefCell::DrawerType, c.method);
        cell(SysDefCell::PrinterDriver, c.driver);
        prompts.ExpectBox("Error Opening Cash Drawer. The drawer opens through the receipt printer, and the receipts "
                          "go to the page printer Laser. (ERROR:  482)")
            .title("Selvo\u00ae Cash Register");
        OpenDrawer(st, devices);
        prompts.verify();
        EXPECT_TRUE(raw->entries.empty());
        EXPECT_TRUE(recording->jobs.empty());
    }
    cell(SysDefCell::DefaultReceiptType, 0);
    cell(SysDefCell::PrintReceipts, 1);
    cell(SysDefCell::TractorReverse, 5);
    for (int cut : {1, 3, 5, 7, 11}) {
        cell(SysDefCell::CutCommand, cut);
        CutPaper(st, devices);
    }
    cell(SysDefCell::DefaultReceiptType, 1);
    ReversePaper(st, devices);
    EXPECT_TRUE(raw->entries.empty());
    EXPECT_TRUE(recording->jobs.empty());
    // The drawer on a port of its own (the device map's LPT1): the port methods kick it there.
    st.StationSettings.PrinterPort = "LPT1:";
    for (const auto& [method, driver] : {std::pair{5, 0}, std::pair{7, 0}}) {
        cell(SysDefCell::DrawerType, method);
        cell(SysDefCell::PrinterDriver, driver);
        OpenDrawer(st, devices);
    }
    EXPECT_EQ(raw->entries, (std::vector<RawEntry>{Port(B({0x07})), Port(B({0x01, 0x07, 0x07}) + CRLF)}));
    EXPECT_TRUE(prompts.shown().size() == std::size(refused));
}

}  // namespace
