#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QImage>

#include <zlib.h>

#include <csignal>
#include <sstream>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/print/font.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/raw.h"
#include "platform/print/receiptdriver.h"
#include "platform/print/recording.h"
#include "platform/runtime/errors.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/support.h"

namespace {

using namespace prn;

struct Recorded {
    std::shared_ptr<Recording> rec = std::make_shared<Recording>();
    Printer printer{std::make_unique<RecordingBackend>(rec), PrinterInfo{"Recorder", "rec:", "", true}};
};

// A two-page report in two fonts, placed as the reports place their lines.
void PrintSample(Printer& p) {
    p.SetFontName("Times New Roman");
    p.SetFontSize(12);
    p.SetFontBold(true);
    p.SetCurrentX(1440);
    p.SetCurrentY(0);
    p.Print("Monthly Sales Report");
    p.SetFontBold(false);
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    p.SetCurrentY(480);
    p.Print("Item", PrintEnd::Continue);
    p.Tab(21);
    p.Print("Amount");
    p.Line(0, 720, 3600, 720);
    p.SetCurrentX(0);  // a line leaves the position at its end
    p.SetCurrentY(960);
    p.Print("Widgets", PrintEnd::Continue);
    p.Tab(21);
    p.Print("125.50");
    p.NewPage();
    p.SetFontName("Times New Roman");
    p.SetFontSize(12);
    p.Print("Page two totals");
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    p.SetCurrentY(480);
    p.Print("Total", PrintEnd::Continue);
    p.Tab(21);
    p.Print("125.50");
    p.EndDoc();
}

TEST(RecordingPrinter, TwoPageDocumentRendersToColumnText) {
    Recorded r;
    PrintSample(r.printer);
    auto delivered = r.rec->Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered[0]->pages.size(), 2u);
    EXPECT_EQ(RenderColumns(delivered[0]->pages[0]),
              "            Monthly Sales Report\n"
              "\n"
              "Item                Amount\n"
              "-------------------------------\n"
              "Widgets             125.50\n");
    EXPECT_EQ(RenderColumns(delivered[0]->pages[1]),
              "Page two totals\n"
              "\n"
              "Total               125.50\n");
    // The fonts asked for and the fonts that draw them.
    std::string items = DescribePage(delivered[0]->pages[0]);
    EXPECT_NE(items.find("text 1440,0 \"Times New Roman\" 12 bold -> Liberation Serif 12: Monthly Sales Report"),
              std::string::npos)
        << items;
    EXPECT_NE(items.find("text 2400,960 \"Courier New\" 10 -> Liberation Mono 10: 125.50"), std::string::npos) << items;
    EXPECT_NE(items.find("line 0,720 3600,720"), std::string::npos) << items;
}

// A test may clear the jobs between two steps of a document: the rest of the document is recorded as a
// job of its own, with its settings, and ends or is aborted as the document does.
TEST(RecordingPrinter, JobsClearedWhileADocumentIsOpenKeepTheRestOfIt) {
    Recorded r;
    Printer& p = r.printer;
    p.SetCopies(2);
    p.Print("before");
    r.rec->jobs.clear();
    p.Print("after");
    p.NewPage();
    p.Print("page two");
    p.EndDoc();
    ASSERT_EQ(r.rec->jobs.size(), 1u);
    EXPECT_EQ(r.rec->jobs[0].state, RecordedJob::State::Ended);
    EXPECT_EQ(r.rec->jobs[0].settings.copies, 2);
    ASSERT_EQ(r.rec->jobs[0].pages.size(), 2u);
    EXPECT_EQ(RenderColumns(r.rec->jobs[0].pages[0]), "\nafter\n");
    EXPECT_EQ(RenderColumns(r.rec->jobs[0].pages[1]), "page two\n");

    p.Print("lost");
    r.rec->jobs.clear();
    p.KillDoc();
    EXPECT_TRUE(r.rec->jobs.empty());
    p.Print("cleared before its end");
    r.rec->jobs.clear();
    p.EndDoc();
    ASSERT_EQ(r.rec->jobs.size(), 1u);
    EXPECT_EQ(r.rec->jobs[0].state, RecordedJob::State::Ended);
}

TEST(QtPrinter, PdfOfTheSameDocumentHoldsItsWords) {
    testsupport::TempDir dir;
    std::string pdf = dir / "report.pdf";
    {
        Printer p(QtBackend::ForPdf(pdf), PrinterInfo{"PDF", pdf, "", false});
        PrintSample(p);
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
    std::string cmd = "pdftotext -layout '" + pdf + "' '" + (dir / "report.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "pdftotext (poppler-utils) is needed";
    std::string text = testsupport::ReadBytes(dir / "report.txt");
    for (const char* word : {"Monthly Sales Report", "Amount", "Widgets", "125.50", "Page two totals", "Total"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    // Two pages: pdftotext separates them with a form feed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
}

// The texts of a PDF read back as they were printed, in every face and style, the characters beyond ASCII
// included; a character no installed font draws is read as nothing, never as another character.
TEST(QtPrinter, APdfsTextsReadBackAsPrintedInEveryFaceAndStyle) {
    struct Case {
        const char* font;
        bool bold, italic, underline;
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {"Arial", false, false, false, "Café au lait €3.50 – naïve", "Café au lait €3.50 – naïve"},
        {"Arial", true, false, false, "Total: 1,234.56", "Total: 1,234.56"},
        {"Arial", false, true, false, "Page: 3 of 7", "Page: 3 of 7"},
        {"Times New Roman", false, false, true, "Signature", "Signature"},
        {"Courier New", false, false, false, "P0475500 12.50", "P0475500 12.50"},
        {"Arial", false, false, false, "A\x01" "B\tC", "ABC"},
        {"Arial", false, false, false, "Box \xEE\x80\x80 end", "Box end"},  // a private-use character
    };
    testsupport::TempDir dir;
    const std::string pdf = dir / "faces.pdf";
    {
        Printer p(QtBackend::ForPdf(pdf));
        for (const Case& c : cases) {
            p.SetFontName(c.font);
            p.SetFontSize(12);
            p.SetFontBold(c.bold);
            p.SetFontItalic(c.italic);
            p.SetFontUnderline(c.underline);
            p.Print(c.text);
            p.Print();
        }
        p.EndDoc();
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.read);
    EXPECT_EQ(testsupport::PdfLines(pdf), expected);
}

// The text operations of a PDF's pages, in order: each string of glyphs with the text state it is drawn in.
struct TextOperation {
    int render = 0;         // the text render mode: 0 filled, 2 filled and stroked
    double strokeWidth = 0;
    double matrix[6] = {};  // the text matrix
    std::string glyphs;     // the glyphs, in hexadecimal
};
std::vector<TextOperation> TextOperations(const std::string& pdf) {
    const std::string bytes = testsupport::ReadBytes(pdf);
    std::vector<TextOperation> operations;
    TextOperation state;
    for (size_t at = bytes.find("stream\n"); at != std::string::npos; at = bytes.find("stream\n", at)) {
        at += 7;
        const size_t end = bytes.find("\nendstream", at);
        if (end == std::string::npos) break;
        std::string drawing(16 << 20, '\0');
        uLongf size = drawing.size();
        if (uncompress(reinterpret_cast<Bytef*>(drawing.data()), &size, reinterpret_cast<const Bytef*>(bytes.data() + at),
                       end - at) != Z_OK)
            continue;
        drawing.resize(size);
        if (drawing.find(" Tf\n") == std::string::npos) continue;  // not a page's drawing
        std::istringstream in(drawing);
        std::vector<std::string> operands;
        for (std::string word; in >> word;) {
            if (word == "Tr") state.render = std::stoi(operands.back());
            else if (word == "w") state.strokeWidth = std::stod(operands.back());
            else if (word == "Tm")
                for (int k = 0; k < 6; ++k) state.matrix[k] = std::stod(operands[operands.size() - 6 + k]);
            else if (word == "Tj") {
                state.glyphs = operands.back().substr(1, operands.back().size() - 2);
                operations.push_back(state);
            }
            if (std::isalpha(static_cast<unsigned char>(word[0]))) operands.clear();
            else operands.push_back(word);
        }
    }
    return operations;
}

// A face asked bold or italic that has no such file (its file is upright and of regular weight) prints as Qt
// draws it: emboldened (filled and stroked, the stroke half the face's line thickness wide) and slanted by
// the text matrix's shear; a face with its own bold italic file is drawn as it is. Each cell is one text
// operation, and the text reads back as printed.
TEST(QtPrinter, AFaceWithoutABoldOrItalicFilePrintsEmboldenedAndSlantedAsQtDrawsIt) {
    // The fixture face: a font of one upright regular file.
    const char* const kFace = "DejaVu Math TeX Gyre";
    if (QFontInfo(QFont(kFace)).family() != kFace) GTEST_SKIP() << kFace << " is not installed";
    struct Case {
        const char* font;
        bool bold, italic;
        const char* text;
        int render;
        double strokeWidth, shear;
    };
    const Case cases[] = {
        {kFace, false, false, "Plain 12", 0, 0, 0},
        {kFace, true, false, "Heavy 34", 2, 5.2, 0},
        {kFace, false, true, "Slant 56", 0, 0, 0.3},
        {kFace, true, true, "Both 78", 2, 5.2, 0.3},
        {"Arial", true, true, "Real 90", 0, 0, 0},
    };
    testsupport::TempDir dir;
    const std::string pdf = dir / "synthesized.pdf";
    {
        Printer p(QtBackend::ForPdf(pdf));
        for (const Case& c : cases) {
            p.SetFontName(c.font);
            p.SetFontSize(12);
            p.SetFontBold(c.bold);
            p.SetFontItalic(c.italic);
            p.Print(c.text);
        }
        p.EndDoc();
    }
    const std::vector<TextOperation> operations = TextOperations(pdf);
    ASSERT_EQ(operations.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(operations[i].glyphs.size(), 4 * std::strlen(cases[i].text));
        EXPECT_EQ(operations[i].render, cases[i].render);
        if (cases[i].render == 2) {
            EXPECT_EQ(operations[i].strokeWidth, cases[i].strokeWidth);
        }
        EXPECT_EQ(operations[i].matrix[2], cases[i].shear);
        EXPECT_EQ(operations[i].matrix[3], -1);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.text);
    EXPECT_EQ(testsupport::PdfLines(pdf), expected);
}

// A letter and its combining mark are set as Qt's shaping sets them: the mark moved over its letter (a
// capital's accent raised and drawn back over it), or both drawn as the one accented glyph the face has;
// the text reads back as printed.
TEST(QtPrinter, ACombiningMarkSitsWhereQtsShapingPutsIt) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "marks.pdf";
    {
        Printer p(QtBackend::ForPdf(pdf));
        p.SetFontName("DejaVu Sans");
        p.SetFontSize(12);
        p.Print("X\xCC\x81");           // X and a combining acute: no accented X in the face
        p.Print("Cafe\xCC\x81 noir");  // e and a combining acute: the face's accented e
        p.EndDoc();
    }
    const std::vector<TextOperation> operations = TextOperations(pdf);
    ASSERT_EQ(operations.size(), 3u);
    const TextOperation &letter = operations[0], &mark = operations[1];
    EXPECT_EQ(letter.glyphs.size(), 4u);
    EXPECT_EQ(mark.glyphs.size(), 4u);
    // 1200 dots to the inch, 12 points: the acute 120.02 dots on from the X's start (not at its end, 137
    // dots on) and 36.42 dots above its baseline.
    EXPECT_NEAR(mark.matrix[4] - letter.matrix[4], 120.02, 0.02);
    EXPECT_NEAR(mark.matrix[5] - letter.matrix[5], -36.42, 0.02);
    // The accented word is one text operation of one glyph for each letter.
    EXPECT_EQ(operations[2].glyphs.size(), 4u * 9);
    EXPECT_EQ(testsupport::PdfLines(pdf), (std::vector<std::string>{"X\xCC\x81", "Cafe\xCC\x81 noir"}));
}

TEST(QtPrinter, CancelledOrFailedPdfLeavesTheOldFileAlone) {
    testsupport::TempDir dir;
    std::string pdf = dir / "out.pdf";
    testsupport::WriteBytes(pdf, "old");
    {
        Printer p(QtBackend::ForPdf(pdf), PrinterInfo{"PDF", pdf, "", false});
        p.Print("never delivered");
        p.KillDoc();
        EXPECT_FALSE(p.DocumentOpen());
    }
    EXPECT_EQ(testsupport::ReadBytes(pdf), "old");
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    // A folder that does not exist: the job fails at once with the printer error, which names the file
    // and why.
    Printer bad(QtBackend::ForPdf(dir / "missing/x.pdf"));
    try {
        bad.Print("x");
        FAIL() << "no error";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 482);
        EXPECT_EQ(e.description(), "Printer error: the file " + (dir / "missing/x.pdf") + " cannot be written (the folder " +
                                       (dir / "missing") + " does not exist)");
    }
    EXPECT_FALSE(bad.DocumentOpen());
}

// A PDF file has no unprintable margin: the whole paper is the page, and a position measures from its edge.
TEST(QtPrinter, APdfPageMeasuresItsPositionsFromThePapersEdge) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "edge.pdf";
    {
        Printer p(QtBackend::ForPdf(pdf));
        EXPECT_EQ(std::lround(p.ScaleWidth()), 12240);
        EXPECT_EQ(std::lround(p.ScaleHeight()), 15840);
        p.Line(1440, 2880, 4320, 3600, LineStyle::FilledBox);  // 1 in. from the left, 2 in. from the top
        p.EndDoc();
    }
    const testsupport::InkBox ink = testsupport::PdfInk(pdf, dir / "edge", 100);
    EXPECT_NEAR(ink.left, 100, 1);
    EXPECT_NEAR(ink.top, 200, 1);
    EXPECT_NEAR(ink.right, 300, 1);
    EXPECT_NEAR(ink.bottom, 250, 1);
}

// A PDF file chosen in Print Setup is a printer of its own: the Qt back end, never the receipt driver,
// even where the station drives its queues with it; the first job writes the chosen name, the later
// ones the free numbered names beside it, and a failed or killed job leaves nothing under a name.
TEST(QtPrinter, AChosenPdfFileTakesEveryJobUnderItsNameThenNumberedNames) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "order.pdf";
    testsupport::WriteBytes(pdf, "replaced");
    testsupport::WriteBytes(dir / "order-3.pdf", "kept");
    const PrinterInfo info = PdfFilePrinter(pdf);
    EXPECT_EQ(info.deviceName, "Print to File (PDF)");
    EXPECT_EQ(info.port, pdf);
    EXPECT_FALSE(UsesReceiptDriver(info));
    BackendFactory station = ReceiptOrOther(std::make_shared<SystemRawSink>(), QueueBackend);
    Printer p(station, {});
    p.SetCurrent(info);
    for (const char* job : {"first", "second", "third"}) {
        p.Print(job);
        p.EndDoc();
    }
    p.Print("failed");
    p.KillDoc();
    EXPECT_NE(testsupport::ReadBytes(pdf), "replaced");
    EXPECT_EQ(testsupport::ReadBytes(dir / "order-3.pdf"), "kept");
    const std::pair<const char*, const char*> jobs[] = {{"order.pdf", "first"}, {"order-2.pdf", "second"},
                                                        {"order-4.pdf", "third"}};
    for (const auto& [file, word] : jobs) {
        const std::string txt = dir / (std::string(file) + ".txt");
        ASSERT_EQ(std::system(("pdftotext '" + (dir / file) + "' '" + txt + "'").c_str()), 0) << file;
        EXPECT_EQ(testsupport::ReadBytes(txt).substr(0, std::string(word).size()), word) << file;
    }
    for (const char* none : {"order-5.pdf", "order-5.pdf.part", "order.pdf.part"})
        EXPECT_FALSE(std::filesystem::exists(dir / none)) << none;
}

TEST(QtPrinter, AProcessKilledInTheMiddleOfAJobLeavesNoFileUnderTheChosenName) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "statement.pdf";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Printer p(QueueBackend, {});
        p.SetCurrent(PdfFilePrinter(pdf));
        p.Print("page one");
        p.NewPage();
        p.Print("page two");
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(pdf + ".part")) << "the half job was under its own name";
}

TEST(PrinterObject, PrintLinesAndContinuedText) {
    Recorded r;
    Printer& p = r.printer;
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    double h = p.TextHeight();
    EXPECT_GT(h, 200);
    EXPECT_NEAR(p.TextWidth("abcde"), 600, 1);  // 0.6 em at 10 points
    p.SetCurrentX(100);
    p.Print("ab", PrintEnd::Continue);
    EXPECT_NEAR(p.CurrentX(), 100 + 240, 1);
    EXPECT_EQ(p.CurrentY(), 0);
    p.Print("cd");
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_NEAR(p.CurrentY(), h, 0.01);
    p.Print();  // an empty line
    EXPECT_NEAR(p.CurrentY(), 2 * h, 0.01);
    p.Print("one\r\ntwo");
    EXPECT_NEAR(p.CurrentY(), 4 * h, 0.01);
    EXPECT_NEAR(p.TextHeight("a\nb"), 2 * h, 0.01);
    EXPECT_NEAR(p.TextWidth("ab\nabcd"), 480, 1);
    // Tab: column n of the current font; past it, the same column of the next line.
    p.Print("12345", PrintEnd::Continue);
    p.Tab(3);
    EXPECT_NEAR(p.CurrentX(), 240, 0.1);
    EXPECT_NEAR(p.CurrentY(), 5 * h, 0.01);
    p.Tab(10);
    EXPECT_NEAR(p.CurrentY(), 5 * h, 0.01);
    p.EndDoc();
    const auto& items = r.rec->jobs.at(0).pages.at(0).items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_NEAR(std::get<RecordedText>(items[1]).x, 340, 1);
    EXPECT_EQ(std::get<RecordedText>(items[3]).text, "two");
    EXPECT_EQ(p.CurrentX(), 0);  // the end of a document goes back to the top
    EXPECT_EQ(p.CurrentY(), 0);
}

TEST(PrinterObject, LinesPastTheBottomGoToANewPage) {
    Recorded r;
    Printer& p = r.printer;
    p.SetFontName("Arial");
    double bottom = p.ScaleHeight();
    EXPECT_EQ(bottom, 15840 - 720);
    p.SetCurrentY(bottom - p.TextHeight() / 2);
    p.Print("overflow");
    EXPECT_EQ(p.Page(), 2);
    p.EndDoc();
    const auto& job = r.rec->jobs.at(0);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_TRUE(job.pages[0].items.empty());
    EXPECT_EQ(std::get<RecordedText>(job.pages[1].items.at(0)).y, 0);
}

TEST(PrinterObject, DeviceFontsAreFixedPitch) {
    Recorded r;
    Printer& p = r.printer;
    struct Case {
        const char* name;
        double tenChars;  // twips
    } cases[] = {{"15 cpi", 960}, {"16 cpi", 900}, {"ANK 12dot", 851.2}, {"control", 1440}, {"Courier New", 1200}};
    for (const auto& c : cases) {
        p.SetFontName(c.name);
        p.SetFontSize(10);
        EXPECT_NEAR(p.TextWidth("0123456789"), c.tenChars, 2) << c.name;
        EXPECT_NEAR(p.TextWidth("iiiiiiiiii"), c.tenChars, 2) << c.name;
        EXPECT_EQ(p.FontName(), c.name);
    }
    // Tab counts columns of the device font.
    p.SetFontName("15 cpi");
    p.Tab(11);
    EXPECT_NEAR(p.CurrentX(), 960, 1);
    // The Windows names are drawn by their metric twins.
    for (auto [name, family] : {std::pair{"Arial", "Liberation Sans"}, std::pair{"Times New Roman", "Liberation Serif"},
                                std::pair{"Courier New", "Liberation Mono"}, std::pair{"16 cpi", "Liberation Mono"}}) {
        EXPECT_EQ(QFontInfo(ToQFont(Font{name, 10})).family().toStdString(), family) << name;
    }
}

// A paint device of 1440 dots to the inch: Qt's own shaping of a text measures it there in twips.
struct TwipsDevice : QPaintDevice {
    QPaintEngine* paintEngine() const override { return nullptr; }
    int metric(PaintDeviceMetric m) const override {
        return m == PdmDpiX || m == PdmDpiY ? 1440 : QPaintDevice::metric(m);
    }
};

// A text's width is exactly what Qt's shaping of the whole text gives on a device in twips (a print
// places right-aligned cells by it, so a width off by 1/64 of a twip moves a printed number), however it
// is measured: plain ASCII texts that never repeat (product codes), ligatures and pairs a font may set
// apart, spaces at either end, texts with other characters, every pair of printable characters, in the
// fonts a print uses (a device font among them). Each text is measured twice (before and after its
// pairs were seen).
TEST(PrinterObject, EveryTextMeasuresExactlyAsQtShapesIt) {
    const TwipsDevice device;
    std::vector<std::string> texts = {"",          "P1234567",       "0000000000123", "office fluffy fi fl ffi ffl",
                                      " 12.50 ",   "  ",            "$1,234,567.89", "AV To Wa Yo LT P. y, r.",
                                      "na\u00efve", "Caf\xc3\xa9 cr\xc3\xa8me", "\xe2\x82\xac 5.00", "a\tb",
                                      std::string(600, 'W') + "i"};
    std::string all;
    for (char c = 0x20; c < 0x7F; ++c) all += c;
    texts.push_back(all);
    for (char a = 0x20; a < 0x7F; ++a)
        for (char b = 0x20; b < 0x7F; ++b) texts.push_back(std::string{a, b});
    const Font fonts[] = {{"Arial", 8}, {"Arial", 10, true, true}, {"Times New Roman", 9}, {"Courier New", 12},
                          {"15 cpi", 10}, {"Verdana", 11}};
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.name + " " + std::to_string(font.size));
        const QFontMetricsF shaped(ToQFont(font), &device);
        int wrong = 0;
        for (int round = 0; round < 2; ++round)
            for (const std::string& text : texts) {
                const double width = MeasureWidth(font, text);
                const double expected = shaped.horizontalAdvance(QString::fromStdString(text));
                if (width != expected && ++wrong <= 5)
                    ADD_FAILURE() << "\"" << text << "\": " << width << " != " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The widths of "0123456789" as Qt shapes it, to the 1/64 of a twip (Arial 8: 10 digits of 1139/2048 em).
    EXPECT_EQ(MeasureWidth(Font{"Arial", 8}, "0123456789"), 889.84375);
}

// A TrueType font's column is Windows' average character width (Arial's 904 units of 2048, bold 983), so
// that a report's column 113 in Arial 10 still lies on the page.
TEST(PrinterObject, TabColumnsOfATrueTypeFontAreWindowsAverageWidths) {
    Recorded r;
    Printer& p = r.printer;
    p.SetFontName("Arial");
    p.SetFontSize(10);
    p.Tab(113);
    EXPECT_NEAR(p.CurrentX(), 112 * 904 * 200.0 / 2048, 112 * 0.1);  // within a tenth of a twip a column
    p.SetCurrentX(0);
    p.SetFontBold(true);
    p.Tab(11);
    EXPECT_NEAR(p.CurrentX(), 10 * 983 * 200.0 / 2048, 3);
}

TEST(PrinterObject, FailureAbortsTheJobAndTheNextStartsClean) {
    // k: the failing operation of a job "StartDoc, text, NewPage, text, EndDoc".
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("fail at operation " + std::to_string(k));
        Recorded r;
        Printer& p = r.printer;
        r.rec->FailAt(k);
        int error = 0;
        try {
            p.Print("first job, page 1");
            p.NewPage();
            p.Print("first job, page 2");
            p.EndDoc();
        } catch (const rt::RuntimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, 482);
        EXPECT_FALSE(p.DocumentOpen());
        EXPECT_EQ(p.Page(), 1);
        EXPECT_EQ(p.CurrentY(), 0);
        p.Print("second job");
        p.EndDoc();
        auto delivered = r.rec->Delivered();
        ASSERT_EQ(delivered.size(), 1u);
        ASSERT_EQ(delivered[0]->pages.size(), 1u);
        EXPECT_EQ(RenderColumns(delivered[0]->pages[0]), "second job\n");
        if (k > 1) {
            EXPECT_EQ(r.rec->jobs.front().state, RecordedJob::State::Aborted);
        }
    }
}

TEST(PrinterObject, KillDocThrowsTheDocumentAway) {
    Recorded r;
    Printer& p = r.printer;
    p.EndDoc();  // nothing open: nothing happens
    p.KillDoc();
    EXPECT_TRUE(r.rec->jobs.empty());
    p.Print("lost");
    p.KillDoc();
    p.Print("kept");
    p.EndDoc();
    ASSERT_EQ(r.rec->jobs.size(), 2u);
    EXPECT_EQ(r.rec->jobs[0].state, RecordedJob::State::Aborted);
    ASSERT_EQ(r.rec->Delivered().size(), 1u);
    EXPECT_EQ(RenderColumns(r.rec->Delivered()[0]->pages[0]), "kept\n");
}

TEST(PrinterObject, ProcedureLeftByAnErrorAbortsItsDocument) {
    Recorded r;
    Printer& p = r.printer;
    try {
        AbortOnFailure guard(p);
        p.Print("half a receipt");
        throw rt::RuntimeError(3021, "No current record");
    } catch (const rt::RuntimeError&) {
    }
    EXPECT_FALSE(p.DocumentOpen());
    {
        AbortOnFailure guard(p);
        p.Print("~1", PrintEnd::Continue);  // left open on purpose for the receipt that follows
    }
    EXPECT_TRUE(p.DocumentOpen());
    p.Print("receipt");
    p.EndDoc();
    ASSERT_EQ(r.rec->Delivered().size(), 1u);
    EXPECT_EQ(RenderColumns(r.rec->Delivered()[0]->pages[0]), "~1receipt\n");
    EXPECT_EQ(r.rec->jobs[0].state, RecordedJob::State::Aborted);
}

TEST(PrinterObject, PicturesBoxesAndJobSettings) {
    Recorded r;
    Printer& p = r.printer;
    p.SetCopies(2);
    p.SetOrientation(kLandscape);
    p.SetPaperSize(paper::kA4);
    EXPECT_NEAR(p.ScaleWidth(), 16838 - 720, 0.01);
    EXPECT_NEAR(p.ScaleHeight(), 11906 - 720, 0.01);
    EXPECT_THROW(p.SetCopies(0), rt::RuntimeError);
    EXPECT_THROW(p.SetOrientation(3), rt::RuntimeError);
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(Qt::white);
    p.PaintPicture(logo, 240, 0);  // its own size at 96 to the inch
    QImage fine = logo;
    fine.setDotsPerMeterX(7874);  // 200 to the inch
    fine.setDotsPerMeterY(7874);
    p.PaintPicture(fine, 0, 960, 720, -1);
    p.Line(0, 1440, 480, 1920, LineStyle::Box);
    p.Line(720, 1440, 960, 1920, LineStyle::FilledBox, 0x0000FF);
    EXPECT_THROW(p.PaintPicture(QImage(), 0, 0), rt::RuntimeError);
    p.EndDoc();
    const auto& job = r.rec->jobs.at(0);
    EXPECT_EQ(job.settings.copies, 2);
    EXPECT_EQ(job.settings.orientation, kLandscape);
    EXPECT_EQ(job.settings.paperSize, paper::kA4);
    const auto& page = job.pages.at(0);
    EXPECT_EQ(DescribePage(page),
              "picture 240,0 1500x750 (100x50 px)\n"
              "picture 0,960 720x360 (100x50 px)\n"
              "box 0,1440 480,1920\n"
              "filled 720,1440 960,1920 color 255\n");
    EXPECT_EQ(RenderColumns(page),
              "  [picture 100x50]\n"
              "\n"
              "\n"
              "\n"
              "[picture 100x50]\n"
              "\n"
              "+---+ ###\n"
              "|   | ###\n"
              "+---+ ###\n");
}

TEST(PrinterObject, CurrentPrinterComesFromTheInstalledList) {
    auto rec = std::make_shared<Recording>();
    std::vector<std::string> made;
    BackendFactory factory = [&](const PrinterInfo& info) {
        made.push_back(info.deviceName);
        return std::make_unique<RecordingBackend>(rec);
    };
    std::vector<PrinterInfo> list = {{"Laser", "ipp://laser/ipp", "", false},
                                     {"Receipt", "usb://Star/TSP100", "", true}};
    Printer p(factory, list);
    EXPECT_EQ(p.DeviceName(), "Receipt");
    EXPECT_EQ(p.Port(), "usb://Star/TSP100");
    p.Print("to the receipt printer");
    p.SetCurrent(list[0]);  // the open document is delivered first
    EXPECT_EQ(p.DeviceName(), "Laser");
    EXPECT_EQ(made, (std::vector<std::string>{"Receipt", "Laser"}));
    EXPECT_EQ(rec->Delivered().size(), 1u);

    Printer none(factory, {});
    EXPECT_EQ(none.DeviceName(), "");
    // The error says where this program chooses a PDF file.
    for (const char* place : {"", "File > Select Printer"}) {
        if (*place) none.SetSetupPlace(place);
        try {
            none.Print("x");
            FAIL();
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 482);
            EXPECT_EQ(e.description(), "Printer error: no printer is installed. To print into a PDF file instead, choose "
                                       "\"Print to File (PDF)\" in " +
                                           std::string(*place ? place : "Print Setup") + ".");
        }
    }
}

}  // namespace
