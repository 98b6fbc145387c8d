/*
 * Drives the receipt printer routines of a station, paper cutting, reverse feeding, font choice
 * and the heading with its logo, and checks what they leave behind. A test fills the numbered
 * settings cells, calls one routine, and then compares the recorded print jobs, the raw bytes sent
 * past the driver and the message boxes. Most cases are rows of a table run through one
 * parameterised test, so a new setting usually means a new row. The heading routine leaves its
 * document open, so those tests call EndDoc before they look at the job. The logo tests also need
 * settings files on disk, written before the settings are loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/sysdef.h"
#include "platform/print/font.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "register/core/enums.h"
#include "register/core/newtrans.h"
#include "register/core/settingsfiles.h"
#include "register/receipts/printer.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/fixture.h"
#include "tests/register/receipts/station_fixture.h"
#include "tests/support/support.h"

namespace {

using namespace receipts_test;
using State = prn::RecordedJob::State;

// The one-character text expected from cut method 7 and from reverse feed settings above 101.
const std::string kChar130 = rt::AnsiChar(130);

// ---- CutPaper --------------------------------------------------------------------------------------------

struct CutCase {
    const char* name;
    int method;
    std::vector<RawEntry> raw;           // raw jobs and port writes, in order
    std::vector<std::string> printed;    // the texts of the one ended job; empty: no job at all
};

// The station comes in as a base class next to the gtest one, so a row starts with a new station
// and an empty recording, and nothing carries over from the row before.
class CutMethods : public ReceiptStation, public ::testing::TestWithParam<CutCase> {};

// A cut method is judged on both routes at once. A method that prints through the driver must
// leave the raw list empty, and a purely raw one must open no print job. The port file methods use
// both: the bytes go to the port and a job with a single blank is printed as well.
TEST_P(CutMethods, SendTheirBytesByTheirRoute) {
    const CutCase& c = GetParam();
    cell(SysDefCell::PrinterDriver, 2);
    cell(SysDefCell::CutCommand, c.method);
    CutPaper(st, devices);
    EXPECT_EQ(raw->entries, c.raw);
    // An empty list means that no job was started, which is stricter than a job without texts.
    if (c.printed.empty()) {
        EXPECT_TRUE(recording->jobs.empty());
    } else if (const prn::RecordedJob* job = onlyJob()) {
        EXPECT_EQ(Texts(*job), c.printed);
        EXPECT_EQ(job->state, State::Ended);
    }
    // A cut that works is silent; boxes belong to the failure tests below.
    EXPECT_TRUE(prompts.shown().empty());
}

// Closes the bytes in the port file rows only; the queue rows expect the bare command, so an added
// line end there would fail the comparison.
const std::string PrinterCRLF = "\r\n";
const std::string ESC = "\x1b";

// Driver and raw forms of the same cut differ in their last byte: method 3 prints the digit
// character after ESC P, while method 5 queues the byte 0x00. The two ends of the range differ as
// well: method 0 makes no job, whereas 15, past the last known method, still prints the blank.
INSTANTIATE_TEST_SUITE_P(
    Methods, CutMethods,
    ::testing::Values(CutCase{"NoCutting", 0, {}, {}},
                      CutCase{"EpsonFullPortFile", 1, {Port(B({0x1B, 0x69}) + PrinterCRLF)}, {" "}},
                      CutCase{"EpsonPartialPortFile", 2, {Port(B({0x1B, 0x6D}) + PrinterCRLF)}, {" "}},
                      CutCase{"CitizenFullDriver", 3, {}, {ESC + "P0", " "}},
                      CutCase{"CitizenPartialDriver", 4, {}, {ESC + "P1", " "}},
                      CutCase{"CitizenFullRaw", 5, {Queue(B({0x1B, 0x50, 0x00}))}, {}},
                      CutCase{"CitizenPartialRaw", 6, {Queue(B({0x1B, 0x50, 0x01}))}, {}},
                      CutCase{"Ascii130Driver", 7, {}, {" ", kChar130, " "}},
                      CutCase{"EpsonRaw", 8, {Queue(B({0x1B, 0x69}))}, {}},
                      CutCase{"StarFullPortFile", 9, {Port(B({0x1B, 0x64, 0x00}) + PrinterCRLF)}, {" "}},
                      CutCase{"StarPartialPortFile", 10, {Port(B({0x1B, 0x64, 0x01}) + PrinterCRLF)}, {" "}},
                      CutCase{"EpsonGsVRaw", 11, {Queue(B({0x1B, 0x3D, 0x01, 0x1D, 0x56, 0x00}))}, {}},
                      CutCase{"StarFullRaw", 12, {Queue(B({0x1B, 0x64, 0x00}))}, {}},
                      CutCase{"StarPartialRaw", 13, {Queue(B({0x1B, 0x64, 0x01}))}, {}},
                      CutCase{"EpsonNoCutDriver", 14, {}, {"P", " "}},
                      CutCase{"BeyondTheList", 15, {}, {" "}}),
    [](const auto& info) { return std::string(info.param.name); });

// For cases that need their own steps instead of a table row; the failing reverse feed further
// down uses it too.
class Cut : public ReceiptStation, public ::testing::Test {};

// The recorded text carries the font it was printed in, so it can be told apart from the font the
// printer is left with. The letter has to go out in "control", and the printer must then stand in
// "15 cpi", or whatever is printed next would come out in the command font.
TEST_F(Cut, TheNoCutDriverSendsItsLetterInTheCommandFontAndLeavesTheDeviceFont) {
    cell(SysDefCell::PrinterDriver, 2);
    cell(SysDefCell::CutCommand, 14);
    CutPaper(st, devices);
    const prn::RecordedJob* job = onlyJob();
    // Stops here when there is no job, because the next line dereferences it.
    ASSERT_TRUE(job);
    const auto& p = std::get<prn::RecordedText>(job->pages[0].items[0]);
    EXPECT_EQ(p.text, "P");
    EXPECT_EQ(p.font.name, "control");
    EXPECT_EQ(devices.Printer->FontName(), "15 cpi");
}

TEST_F(Cut, AFailureShowsItsBoxAndLeavesNoJobOpen) {
    // The printer fails on the cut's blank line: the job is thrown away, not left for the next receipt.
    cell(SysDefCell::CutCommand, 3);
    // Method 3 prints two texts, the command and then the blank, and the failure is set for the
    // third printer operation. The number comes back in the box text as "operation 3".
    recording->FailAt(3);
    prompts.ExpectBox()
        .title("Paper Cutting Error")
        .icon(ui::Icon::Information)
        .text("Printer error (operation 3)\nIn Sub CutPaper.  (ERROR: 482)");
    CutPaper(st, devices);
    prompts.verify();
    EXPECT_FALSE(devices.Printer->DocumentOpen());
    // A job that was thrown away may still be in the recording, so its state is checked and not
    // its absence.
    for (const prn::RecordedJob& j : recording->jobs) EXPECT_NE(j.state, State::Open);
    // A port that leads nowhere.
    cell(SysDefCell::CutCommand, 1);
    // The port name matters now because method 1 writes to the port, where method 3 above went
    // through the driver. The error number in the box changes with it, from 482 to 52.
    st.StationSettings.PrinterPort = "NOWHERE";
    prompts.ExpectBox("Bad file name or number\nIn Sub CutPaper.  (ERROR: 52)").title("Paper Cutting Error");
    CutPaper(st, devices);
    EXPECT_TRUE(raw->entries.empty());
}

// Method 8 queues raw bytes and prints no text, yet it still needs a printer object. With none
// there, CutPaper has to show the box and queue nothing instead of dereferencing the null pointer.
TEST_F(Cut, ARawJobThatNoPrinterTakesSaysPrinterError) {
    cell(SysDefCell::CutCommand, 8);
    devices.Printer.reset();
    prompts.ExpectBox("Printer Error!").buttons(ui::vbOKOnly);
    CutPaper(st, devices);
    EXPECT_TRUE(raw->entries.empty());
}

// ---- ReversePaper -----------------------------------------------------------------------------------------

struct ReverseCase {
    const char* name;
    int printReceipts;
    int receiptType;
    int reverse;
    // One less than the setting up to 100, so 5 gives 4 steps; above 101 it is the setting less
    // 101, so 120 gives 19.
    int steps;          // reverse steps printed
    bool character130;  // as the character 130 (else ESC j $)
};

class ReverseFeeds : public ReceiptStation, public ::testing::TestWithParam<ReverseCase> {};

// The steps must share one job, since a job per step would fail onlyJob, and they go through the
// driver, so the raw list stays empty.
TEST_P(ReverseFeeds, PrintTheirStepsInOneEndedJob) {
    const ReverseCase& c = GetParam();
    cell(SysDefCell::PrintReceipts, c.printReceipts);
    cell(SysDefCell::DefaultReceiptType, c.receiptType);
    cell(SysDefCell::TractorReverse, c.reverse);
    ReversePaper(st, devices);
    if (c.steps == 0) {
        EXPECT_TRUE(recording->jobs.empty());
    } else if (const prn::RecordedJob* job = onlyJob()) {
        const std::string step = c.character130 ? kChar130 : B({0x1B, 0x6A, 0x24});
        // The count and value constructor repeats the step, so four steps mean four separate texts
        // and not one long one.
        EXPECT_EQ(Texts(*job), std::vector<std::string>(static_cast<size_t>(c.steps), step));
        EXPECT_EQ(job->state, State::Ended);
    }
    EXPECT_TRUE(raw->entries.empty());
}

// The rows sit on the edges of the two ranges: 1 and 101 both feed nothing, 100 is the last
// setting to use the escape sequence and 102 the first to use character 130. The last three rows
// keep a setting that would feed one step and change one other cell, showing that receipts must be
// switched on and the receipt type must be 1.
INSTANTIATE_TEST_SUITE_P(Values, ReverseFeeds,
                         ::testing::Values(ReverseCase{"Two", 1, 1, 2, 1, false},
                                           ReverseCase{"Five", 1, 1, 5, 4, false},
                                           ReverseCase{"Hundred", 1, 1, 100, 99, false},
                                           ReverseCase{"HundredOne", 1, 1, 101, 0, false},
                                           ReverseCase{"HundredTwo", 1, 1, 102, 1, true},
                                           ReverseCase{"HundredTwenty", 1, 1, 120, 19, true},
                                           ReverseCase{"One", 1, 1, 1, 0, false},
                                           ReverseCase{"Zero", 1, 1, 0, 0, false},
                                           ReverseCase{"ReceiptsNotPrinted", 0, 1, 2, 0, false},
                                           ReverseCase{"TapePrinter", 1, 0, 2, 0, false},
                                           ReverseCase{"LaserPrinter", 1, 2, 2, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cut, AReverseFeedThatFailsShowsItsBoxAndAbortsTheJob) {
    cell(SysDefCell::PrintReceipts, 1);
    cell(SysDefCell::DefaultReceiptType, 1);
    // Asks for three steps, so the job is under way when the third printer operation fails. Unlike
    // the box for a failed cut, this one carries no error number.
    cell(SysDefCell::TractorReverse, 4);
    recording->FailAt(3);
    prompts
        .ExpectBox("An error occurred while attempting to reverse the paper.  This printer may not support reverse "
                   "line feeds.")
        .title("Printer Error")
        .buttons(ui::vbOKOnly);
    ReversePaper(st, devices);
    prompts.verify();
    EXPECT_FALSE(devices.Printer->DocumentOpen());
    for (const prn::RecordedJob& j : recording->jobs) EXPECT_NE(j.state, State::Open);
}

// ---- PrinterFont ------------------------------------------------------------------------------------------

struct FontCase {
    const char* name;
    const char* device;
    int driver;
    int starTsp;
    int kind;
    // PrinterFont can change the kind it is given: a 0 becomes 2 when a device font is chosen for
    // the model, and stays 0 when the fallback is used.
    int kindAfter;
    const char* font;
    double size;
};

class Fonts : public ReceiptStation, public ::testing::TestWithParam<FontCase> {};

TEST_P(Fonts, FollowTheKindAndTheModel) {
    const FontCase& c = GetParam();
    st.StationSettings.PrinterDevice = c.device;
    cell(SysDefCell::PrinterDriver, c.driver);
    cell(SysDefCell::StarTsp, c.starTsp);
    // A known starting font shows what the routine leaves alone. In the rows for kind 2 with
    // another driver and for the unknown kind 9, the name stays Arial but the size still goes from
    // 12 to 10.
    devices.Printer->SetFont(prn::Font{"Arial", 12});
    // Has to be a variable of this exact type, because the routine writes the new kind back into
    // it.
    int16_t kind = static_cast<int16_t>(c.kind);
    PrinterFont(st, devices, kind);
    EXPECT_EQ(kind, c.kindAfter);
    EXPECT_EQ(devices.Printer->FontName(), c.font);
    EXPECT_EQ(devices.Printer->FontSize(), c.size);
}

// For kind 0 the device name and the driver decide together: an Epson TM gets "16 cpi" with driver
// 5 and "15 cpi" with driver 2, but falls back to Courier New 9 with driver 1. The name is matched
// without regard to case. Kind 4 asks for Courier New outright and gets size 10, so the size tells
// it from the fallback.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Fonts,
    ::testing::Values(FontCase{"EpsonTmDriver5", "EPSON TM-T88", 5, 0, 0, 2, "16 cpi", 10},
                      FontCase{"EpsonTmAnyCase", "epson tm-u200", 2, 0, 0, 2, "15 cpi", 10},
                      FontCase{"EpsonTmDriver1", "EPSON TM-T88", 1, 0, 0, 0, "Courier New", 9},
                      FontCase{"StarTspDriver2", "Star TSP100", 2, 1, 0, 2, "ANK 12dot", 10},
                      FontCase{"StarTspDriver5", "Star TSP100", 5, 0, 0, 0, "Courier New", 9},
                      FontCase{"OtherPrinter", "Receipt", 2, 0, 0, 0, "Courier New", 9},
                      FontCase{"DeviceFontOtherDriver", "Receipt", 1, 0, 2, 2, "Arial", 10},
                      FontCase{"Heading", "EPSON TM-T88", 2, 0, 1, 1, "Times New Roman", 12},
                      FontCase{"Command", "Receipt", 0, 0, 3, 3, "control", 10},
                      FontCase{"Fixed", "EPSON TM-T88", 2, 0, 4, 4, "Courier New", 10},
                      FontCase{"Unknown", "Receipt", 0, 0, 9, 9, "Arial", 10}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- PrintLogo --------------------------------------------------------------------------------------------

struct LogoCase {
    const char* name;
    int driver;
    int width42;
    int starTsp;
    int standardHeading;
    int width;                // the heading width
    const char* headingFont;
    const char* bodyFont;
};

// The column a text was printed at, in its font's columns.
int ColumnOf(const prn::RecordedText& t) {
    // Rounding absorbs small differences in the position, and the 1 is added because columns count
    // from one: a text at x 0 is in column 1.
    return static_cast<int>(std::lround(t.x / prn::Measure(t.font).columnWidth)) + 1;
}

class Headings : public ReceiptStation, public ::testing::TestWithParam<LogoCase> {};

// Captions 2 and 4 are empty on purpose: the texts must close up, and the second must sit one line
// height below the first. Both are centred separately, so a short and a long caption start in
// different columns.
TEST_P(Headings, AreCentredOnTheTapeWidthAndSkipEmptyLines) {
    const LogoCase& c = GetParam();
    cell(SysDefCell::PrinterDriver, c.driver);
    cell(SysDefCell::TapeWidth42, c.width42);
    cell(SysDefCell::StarTsp, c.starTsp);
    cell(SysDefCell::TapeStandardHeadingFont, c.standardHeading);
    st.Settings.Captions[1] = "ABCD";
    st.Settings.Captions[2] = "";
    st.Settings.Captions[3] = "Maple Street Goods";
    st.Settings.Captions[4] = "";
    PrintLogo(st, devices);
    devices.Printer->EndDoc();
    const prn::RecordedJob* job = onlyJob();
    ASSERT_TRUE(job);
    ASSERT_EQ(Texts(*job), (std::vector<std::string>{"ABCD", "Maple Street Goods"}));
    const auto& first = std::get<prn::RecordedText>(job->pages[0].items[0]);
    const auto& second = std::get<prn::RecordedText>(job->pages[0].items[1]);
    // 4 characters: width / 2 - 2 + 1; 18 characters: width / 2 - 9 + 1 (halves to even).
    const auto centred = [&](int length) {
        // nearbyint follows the current rounding mode, by default halves to even, where lround
        // would round them away from zero. For width 39, 4 characters give 19.5 - 2 + 1 = 18.5, so
        // column 18, and 18 characters give 19.5 - 9 + 1 = 11.5, so column 12.
        const double half = std::nearbyint(length / 2.0);
        return static_cast<int>(std::nearbyint(c.width / 2.0 - half + 1));
    };
    EXPECT_EQ(ColumnOf(first), centred(4));
    EXPECT_EQ(ColumnOf(second), centred(18));
    EXPECT_EQ(first.font.name, c.headingFont);
    // The second line follows the first: no blank line for the empty caption.
    EXPECT_NEAR(second.y - first.y, prn::Measure(first.font).lineHeight, 1);
    // After the heading the printer must be back in the body font, which differs from the heading
    // font in the Times New Roman rows.
    EXPECT_EQ(devices.Printer->FontName(), c.bodyFont);
}

// The tape cell alone gives 39 or 41 columns. The 45 columns appear for the Star with the wide
// tape and the standard heading; the same Star on the narrow tape stays at 39. With driver 5 the
// heading uses "16 cpi" even though the standard heading is off.
INSTANTIATE_TEST_SUITE_P(
    Models, Headings,
    ::testing::Values(LogoCase{"Tape40Epson", 2, 0, 0, 0, 39, "Times New Roman", "15 cpi"},
                      LogoCase{"Tape40Other", 0, 0, 0, 0, 39, "Courier New", "Courier New"},
                      LogoCase{"Tape40StarStandard", 2, 0, 1, 1, 39, "ANK 12dot", "ANK 12dot"},
                      LogoCase{"Tape42Epson", 2, 1, 0, 0, 41, "Times New Roman", "15 cpi"},
                      LogoCase{"Tape42EpsonStandard", 2, 1, 0, 1, 41, "15 cpi", "15 cpi"},
                      LogoCase{"Tape42StarStandard", 2, 1, 1, 1, 45, "ANK 12dot", "ANK 12dot"},
                      LogoCase{"Tape42Tmu200", 5, 1, 0, 0, 41, "16 cpi", "16 cpi"}),
    [](const auto& info) { return std::string(info.param.name); });

// The widths of the heading: 39 gives 18 for 4 and 5 characters, 41 gives 20, 45 gives 22 (halves to even).
TEST(HeadingColumns, HalvesGoToEven) {
    // Only the first element names std::tuple; the list takes its type from that one and the
    // others convert to it. In the row for 39 and 5, half the length is 2.5, which goes to 2, and
    // 19.5 - 2 + 1 = 18.5 then goes to 18.
    for (auto [width, length, column] : {std::tuple{39, 4, 18}, {39, 5, 18}, {41, 4, 20}, {45, 4, 22}, {39, 0, 20}}) {
        // Built anew for each row, so the job count checked below covers this heading alone.
        receipts_test::ReceiptStation s;
        // Turns the wanted width back into the cells that produce it: 39 needs the narrow tape, 41
        // the wide one, and 45 the wide one plus driver 2, the Star cell and the standard heading.
        s.cell(SysDefCell::TapeWidth42, width == 39 ? 0 : 1);
        s.cell(SysDefCell::PrinterDriver, width == 45 ? 2 : 0);
        s.cell(SysDefCell::StarTsp, width == 45 ? 1 : 0);
        s.cell(SysDefCell::TapeStandardHeadingFont, width == 45 ? 1 : 0);
        s.st.Settings.Captions[1] = std::string(static_cast<size_t>(length), 'x');
        PrintLogo(s.st, s.devices);
        s.devices.Printer->EndDoc();
        if (length == 0) {
            // With an empty caption nothing is printed, and ending the document must not create an
            // empty job either.
            EXPECT_TRUE(s.recording->jobs.empty());
            continue;
        }
        ASSERT_EQ(s.recording->jobs.size(), 1u);
        EXPECT_EQ(ColumnOf(std::get<prn::RecordedText>(s.recording->jobs[0].pages[0].items[0])), column)
            << width << " " << length;
    }
}

// A receipt store on disk: the settings files, the captions and (when asked) the tape logo.
class Logo : public ReceiptStation, public ::testing::Test {
protected:
    RegisterFolders folders;
    FakeScreen screen;

    // The files have to be written before GetSystemDefaults reads them. A failed assertion here
    // makes gtest skip the test body, so no test runs on settings that were not loaded.
    void SetUp() override {
        folders.prepare(st);
        st.Station.RootPath = folders.app;
        std::string sysdef = suite::SysDefFile::Blank();
        // Cells are numbered from 1 but the string from 0, so cell n is the byte at n - 1.
        auto put = [&](int n, int v) { sysdef[static_cast<size_t>(n - 1)] = static_cast<char>(v); };
        put(SysDefCell::TapeLogo, 1);
        put(SysDefCell::PrinterDriver, 2);
        put(SysDefCell::LogoAdvance, 2);
        put(SysDefCell::KeepReceiptChanges, 0);
        // The station's copy of the receipt cells says the same.
        folders.write("sysdef.tvy", sysdef);
        folders.write("Localdef.tvy", sysdef);
        std::string captions = "ABCD\r\n";
        // Brings the file to nine lines, the first with a caption and eight empty ones.
        for (int i = 2; i <= 9; ++i) captions += "\r\n";
        folders.write("captions.tvy", captions);
        ASSERT_TRUE(GetSystemDefaults(st, 0));
        st.Settings.Captions[1] = "ABCD";
        AllowDrawing(screen);
    }
    // The assertion returns from this helper only: a picture that cannot be saved is reported, but
    // the calling test carries on.
    void layLogo() {
        std::filesystem::create_directories(folders.app + "/images");
        QImage picture(96, 48, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(Qt::black);
        ASSERT_TRUE(picture.save(QString::fromStdString(folders.app + "/images/poslogo.bmp"), "BMP"));
    }
};

TEST_F(Logo, IsPaintedWhereTheHeadingStartsThenTheAdvanceLines) {
    layLogo();
    // Checked before printing because loading the logos can clear this cell, and a cleared cell
    // would make the rest of the test meaningless.
    ASSERT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);
    PrintLogo(st, devices);  // loads the logos on first use
    devices.Printer->EndDoc();
    EXPECT_TRUE(st.ReceiptLogos.Loaded);
    const prn::RecordedJob* job = onlyJob();
    ASSERT_TRUE(job);
    const auto& items = job->pages[0].items;
    ASSERT_FALSE(items.empty());
    const auto* picture = std::get_if<prn::RecordedPicture>(&items[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth, 96);
    EXPECT_EQ(picture->x, 0);
    EXPECT_EQ(picture->y, 0);
    // Taken from the end of the list, so it does not matter whether the advance lines were
    // recorded as items in between. The height checked below counts those lines alone; the picture
    // itself does not push the heading down.
    const auto& heading = std::get<prn::RecordedText>(items.back());
    EXPECT_EQ(heading.text, "ABCD");
    // Two advance lines in the heading font before the heading.
    EXPECT_NEAR(heading.y, 2 * prn::Measure(prn::Font{"Times New Roman", 12}).lineHeight, 1);
}

// Loading clears the cell when there is no picture, but a new transaction reads the settings again
// and sets it back to 1. PrintLogo then finds the logo switched on with nothing to paint, and has
// to print the heading without a picture, a box or a broken job.
TEST_F(Logo, AMissingPictureLeavesTheHeadingAloneAlsoAfterTheSettingsAreReadAgain) {
    LoadReceiptLogos(st);  // as the tender window's load does
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 0);
    NewTransaction(st, screen, 0);
    ASSERT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);  // read again from sysdef.tvy
    PrintLogo(st, devices);
    devices.Printer->EndDoc();
    const prn::RecordedJob* job = onlyJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(Texts(*job), std::vector<std::string>{"ABCD"});
    for (const prn::RecordedItem& item : job->pages[0].items)
        EXPECT_FALSE(std::holds_alternative<prn::RecordedPicture>(item));
    EXPECT_EQ(job->state, State::Ended);
    EXPECT_TRUE(prompts.shown().empty());
}

// Both files exist and start with the BM signature of a bitmap, but no valid image follows.
// Finding the file is therefore not enough; it has to decode before the cell may stay on.
TEST_F(Logo, AFileThatIsNoPictureCountsAsMissing) {
    std::filesystem::create_directories(folders.app + "/images");
    testsupport::WriteBytes(folders.app + "/images/poslogo.bmp", "BM not a picture");
    testsupport::WriteBytes(folders.app + "/images/logo.bmp", "BM");
    // SetUp switches on the tape logo only, so the laser cell must be set here for the 0 below to
    // show that loading cleared it.
    cell(SysDefCell::LaserLogo, 1);
    LoadReceiptLogos(st);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 0);
    EXPECT_EQ(st.Settings.cell(SysDefCell::LaserLogo), 0);
    // Loaded once a run: a later call leaves the cells as the settings have them.
    cell(SysDefCell::TapeLogo, 1);
    LoadReceiptLogos(st);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);
}

}  // namespace
