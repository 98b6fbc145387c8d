// The bar-code control: its Code 39 symbol, what it hands the printer, and the bars a scanner reads
// back from a printed page.
#include <gtest/gtest.h>

#include <QProcess>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "labels/barcode.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/runtime/errors.h"
#include "tests/labels/scan.h"
#include "tests/support/support.h"

namespace {

// The 43 characters that Code 39 can hold as data. The asterisk is absent because it serves as the
// start and stop character.
const std::string kData = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// The nine elements of one character as an independent encoder gives them, as "n" and "w": the symbol
// of the character alone, start and stop taken off.
std::string ZintPattern(char c) {
    // No return stands between this and ZBarcode_Delete, so the symbol is freed after a failed
    // encoding too, and the pattern is then empty.
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE39;
    s->show_hrt = 0;
    const unsigned char data[2] = {static_cast<unsigned char>(c), 0};
    std::string pattern;
    // Zint's warnings lie below ZINT_ERROR and still leave a usable symbol, so they are let
    // through.
    if (ZBarcode_Encode_and_Buffer_Vector(s, data, 1, 0) < ZINT_ERROR) {
        // The width of the drawing divided by the modules across gives one module in drawing
        // units; dividing by it turns the measured widths back into 1 and 3.
        const double unit = s->vector->width / s->width;
        std::vector<int> widths;
        double end = 0;
        // The rectangles are bars, so a space is measured from the end of one bar to the start of
        // the next, which needs the list to run from left to right. The tolerance of half a module
        // keeps rounding from adding a space of width 0, and a first bar at the left edge adds
        // none.
        for (zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
            if (r->x > end + unit / 2) widths.push_back(static_cast<int>(std::lround((r->x - end) / unit)));
            widths.push_back(static_cast<int>(std::lround(r->width / unit)));
            end = r->x + r->width;
        }
        // Start character, gap, the character, gap, stop character: the middle nine.
        if (widths.size() == 29)
            for (size_t i = 10; i < 19; ++i) pattern += widths[i] == 1 ? 'n' : 'w';
    }
    ZBarcode_Delete(s);
    return pattern;
}

std::string OurPattern(char c) {
    const std::vector<int> e = labels::Code39Elements(std::string(1, c));
    std::string pattern;
    // Elements 0 to 8 are the start character, 9 a gap, 10 to 18 the character itself, 19 a gap
    // and 20 to 28 the stop. A wrong length or width gives text that ZintPattern cannot return, so
    // a failure on both sides does not pass as two equal empty strings.
    if (e.size() != 29) return "size " + std::to_string(e.size());
    for (size_t i = 10; i < 19; ++i) pattern += e[i] == 1 ? 'n' : e[i] == 3 ? 'w' : '?';
    return pattern;
}

TEST(Code39, EveryCharacterHasTheStandardsPattern) {
    for (char c : kData) EXPECT_EQ(OurPattern(c), ZintPattern(c)) << "'" << c << "'";
}

TEST(Code39, TheSymbolIsStartDataStopWithNarrowGapsAndWideThreeTimesNarrow) {
    const std::vector<int> e = labels::Code39Elements("A");
    // * A *: 3 characters of 9 elements and 2 gaps; each character 3 wide elements of 9.
    const std::vector<int> expected = {1, 3, 1, 1, 3, 1, 3, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 3, 1, 1, 3, 1, 3, 1, 1};
    // Widths alternate between bar and space, beginning with a bar. A character takes 6 narrow and
    // 3 wide elements, 6 + 3 x 3 = 15 modules, so the whole symbol is 3 x 15 + 2 = 47 modules
    // wide.
    EXPECT_EQ(e, expected);
}

TEST(Code39, OnlyItsCharactersAreEncodedAndTheReadableTextSaysWhatWasEncoded) {
    struct Case {
        const char* caption;
        bool encodable;
        const char* readable;
    };
    // Small letters are refused, not raised to capitals, so that is up to the caller. An asterisk
    // inside the caption is refused too, as it would read as a stop. One bad character rejects the
    // whole caption, and the readable text then comes back without asterisks.
    const Case cases[] = {
        {"ABC-123", true, "*ABC-123*"},   {"0123456789ABCDEF", true, "*0123456789ABCDEF*"},
        {"A B.$/+%", true, "*A B.$/+%*"}, {"abc", false, "abc"},
        {"A1b", false, "A1b"},            {"A#1", false, "A#1"},
        {"A*1", false, "A*1"},            {"", false, ""},
        {"\xc3\x89T\xc3\x89", false, "\xc3\x89T\xc3\x89"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labels::Code39Encodable(c.caption), c.encodable) << c.caption;
        EXPECT_EQ(labels::Code39Elements(c.caption).empty(), !c.encodable) << c.caption;
        labels::Barcod bc;
        bc.Caption = c.caption;
        EXPECT_EQ(bc.ReadableText(), c.readable);
    }
}

// The control as the printing gives it its values: twips, Code 39, size 0, then the rectangle.
labels::Barcod Placed(const std::string& caption, double left, double top, double width, double height, int direction) {
    labels::Barcod bc;
    bc.Caption = caption;
    // The first argument picks the property: 7 is the left edge, 9 the top, 10 the width, 6 the
    // height and 3 the direction. Number() reads the same indexes back.
    bc.SetNumber(8, 1);
    bc.SetNumber(11, 3);
    bc.SetNumber(2, 0);
    bc.SetNumber(3, direction);
    bc.SetNumber(7, left);
    bc.SetNumber(9, top);
    bc.SetNumber(10, width);
    bc.SetNumber(6, height);
    return bc;
}

class BarcodOnPaper : public ::testing::Test {
protected:
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(recording)};
};

TEST_F(BarcodOnPaper, TheSymbolIsDrawnInTheRectangleAndTheEdgesReadBackWhole) {
    labels::Barcod bc = Placed("ABC-123", 400, 760, 2304, 290, 0);
    bc.Draw(printer);
    // The caller prints the readable text under the bars.
    printer.SetCurrentX(bc.Number(7));
    // The text goes at top plus height, 760 + 290 = 1050, so these numbers must still be the ones
    // set before Draw.
    printer.SetCurrentY(bc.Number(9) + bc.Number(6));
    printer.Print(bc.ReadableText());
    printer.EndDoc();
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedPage& page = recording->jobs[0].pages.at(0);
    ASSERT_EQ(page.items.size(), 2u);
    const auto* bars = std::get_if<prn::RecordedBarCode>(&page.items[0]);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->x, 400);
    EXPECT_EQ(bars->y, 760);
    EXPECT_EQ(bars->width, 2304);
    EXPECT_EQ(bars->height, 290);
    EXPECT_EQ(bars->direction, 0);
    EXPECT_EQ(bars->data, "ABC-123");
    // Seven characters with start and stop make 9 of 9 elements each, plus the 8 gaps between
    // them: 89.
    EXPECT_EQ(bars->elements.size(), 9u * 9 + 8);
    const auto* text = std::get_if<prn::RecordedText>(&page.items[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "*ABC-123*");
    EXPECT_EQ(text->y, 1050);
    EXPECT_EQ(bc.Number(7), 400);
    EXPECT_EQ(bc.Number(9), 760);
    EXPECT_EQ(bc.Number(6), 290);
    EXPECT_EQ(bc.Number(10), 2304);

    // Whole numbers, a half to the even one.
    labels::Barcod half = Placed("A", 400.5, 761.5, 100, 289.5, 0);
    // 400.5 goes down to 400, while 761.5 goes up to 762 and 289.5 to 290, so rounding halves
    // always up or always down would fail one of these.
    EXPECT_EQ(half.Number(7), 400);
    EXPECT_EQ(half.Number(9), 762);
    EXPECT_EQ(half.Number(6), 290);
}

TEST_F(BarcodOnPaper, ACaptionWithoutASymbolDrawsNoBarsOnlyItsReadableText) {
    // The bar-code item is still recorded, with its caption but no elements, so the text remains
    // the second item on the page. It stands without asterisks, since no start or stop was drawn.
    for (const char* caption : {"abc-123", "A#1"}) {
        recording->jobs.clear();
        labels::Barcod bc = Placed(caption, 400, 760, 2304, 290, 0);
        bc.Draw(printer);
        printer.SetCurrentX(bc.Number(7));
        printer.SetCurrentY(bc.Number(9) + bc.Number(6));
        printer.Print(bc.ReadableText());
        printer.EndDoc();
        const prn::RecordedPage& page = recording->jobs.at(0).pages.at(0);
        const std::string rendered = prn::DescribePage(page);
        const auto* bars = std::get_if<prn::RecordedBarCode>(&page.items.at(0));
        ASSERT_NE(bars, nullptr) << rendered;
        EXPECT_TRUE(bars->elements.empty()) << rendered;
        EXPECT_EQ(bars->data, caption);
        const auto* text = std::get_if<prn::RecordedText>(&page.items.at(1));
        ASSERT_NE(text, nullptr) << rendered;
        EXPECT_EQ(text->text, caption);
    }
}

TEST_F(BarcodOnPaper, APrinterThatFailsOnTheBarsAbortsTheJob) {
    recording->FailAt(2);  // the document starts, the bars fail
    labels::Barcod bc = Placed("ABC-123", 400, 760, 2304, 290, 0);
    // The error has to come out of Draw as number 482. The job must be aborted and the document
    // closed by then, because the test calls neither EndDoc nor anything else to clean up.
    try {
        bc.Draw(printer);
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 482);
    }
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    EXPECT_FALSE(printer.DocumentOpen());
}

TEST(BarcodPrinted, EachDirectionAndLabelSizeDecodesToItsCaption) {
    struct Case {
        const char* name;
        const char* caption;
        double left, top, width, height;
        int direction;
    };
    // The rectangles are in twips, 1440 to the inch, and for the two vertical directions width and
    // height change places. The tightest case is 16 characters on the 80-up label: 18 characters
    // of 15 modules and 17 gaps make 287 modules in 2304 twips, about 8 twips a module at most.
    const Case cases[] = {
        {"full page, left to right", "ABC-123", 720, 720, 4320, 720, 0},
        {"full page, right to left", "ABC-123", 720, 720, 4320, 720, 1},
        {"full page, top to bottom", "ABC-123", 720, 720, 720, 4320, 2},
        {"full page, bottom to top", "ABC-123", 720, 720, 720, 4320, 3},
        {"full page, the 16-character code", "0123456789ABCDEF", 720, 720, 4320, 720, 0},
        {"full page, the other characters", "GHIJKLMNOPQRSTU", 720, 720, 4320, 720, 0},
        {"full page, the last characters", "VWXYZ-. $/+%", 720, 720, 4320, 720, 0},
        {"30-up label", "ABC-123", 90, 720, 3456, 720, 0},
        {"30-up label, 16 characters", "0123456789ABCDEF", 90, 720, 3456, 720, 0},
        {"80-up label", "ABC-123", 400, 760, 2304, 290, 0},
        {"80-up label, 16 characters", "0123456789ABCDEF", 400, 760, 2304, 290, 0},
        {"no symbol", "abc-123", 720, 720, 4320, 720, 0},
    };
    testsupport::TempDir tmp;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = (tmp.path() / ("code" + std::to_string(++n) + ".pdf")).string();
        prn::Printer printer(prn::QtBackend::ForPdf(pdf));
        Placed(c.caption, c.left, c.top, c.width, c.height, c.direction).Draw(printer);
        // The document has to be ended before the scan, which reads the PDF from disk.
        printer.EndDoc();
        const std::string read = labeltest::Scan(pdf, c.left, c.top, c.width, c.height, (tmp.path() / ("scan" + std::to_string(n))).string());
        // A caption without a symbol must scan as nothing, which shows that no stray bars were
        // printed for it.
        EXPECT_EQ(read, labels::Code39Encodable(c.caption) ? std::string(c.caption) : std::string());
    }
}

}  // namespace
