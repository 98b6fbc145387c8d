// One sheet of 30 or 80 labels on the printer: where the bars and lines land, the top line's sizes and
// its cut, the blank sheet, a printer that fails (editor and automatic routes), and what a scanner reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "labels/barcode.h"
#include "labels/labelpage.h"
#include "labels/sheetprint.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/ui/testing.h"
#include "tests/labels/scan.h"
#include "tests/support/support.h"

namespace {

using labels::PrintRoute;
using labels::Sheet;

// Prints into a recording instead of onto paper, so a test can read back each bar code and line
// with its position. The recording is shared between the test and the printer's backend, and
// stands before the printer because members are built in the order they are declared.
class SheetPrint : public ::testing::Test {
protected:
    LabelState st;
    ui::test::PromptScript prompts;
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(recording)};
    labels::Barcod control;

    SheetPrint() { control.SetNumber(11, 3); }

    static std::vector<labels::PageLabel> Page(Sheet sheet) {
        return std::vector<labels::PageLabel>(static_cast<size_t>(labels::LayoutOf(sheet).labels));
    }
    // Derives the readable line from the code, A1 giving *A1*, so tests need to state only the
    // code.
    static labels::PageLabel Label(const std::string& code, const std::string& top, const std::string& price = "") {
        return {code, labels::Code39ReadableText(code), top, price};
    }
    // The page is passed on as it is, not as a copy, since printing may shorten a top line in it
    // and a test looks for that.
    labels::SheetResult print(std::vector<labels::PageLabel>& page, Sheet sheet, PrintRoute route = PrintRoute::Editor,
                              const std::string& priceFormat = "$######0.00") {
        return labels::PrintSheet(st, printer, control, page, sheet, route, priceFormat);
    }
    // The print error's text for a failure at the k-th operation from now.
    std::string failure(const std::string& method, int k) const {
        // The count runs on over jobs and is not reset when they are cleared, so the text must be
        // made before the sheet prints. With 100 operations done, a failure at k = 2 reads
        // "operation 102".
        return "Printer error (operation " + std::to_string(recording->operations() + k) + ") in " + method +
               ". (ERROR:  482)";
    }
    // Gives the first page of the first job, as a reference that lasts only until the jobs are
    // cleared. Where an aborted job comes first this is the wrong page; such a test goes through
    // Delivered() instead.
    const prn::RecordedPage& onlyPage() const {
        EXPECT_EQ(recording->Delivered().size(), 1u);
        return recording->jobs.at(0).pages.at(0);
    }
};

// Copies out the items of one kind in the order the page holds them, so the result outlives a
// clearing of the recording.
template <typename T>
std::vector<T> ItemsOf(const prn::RecordedPage& page) {
    std::vector<T> out;
    for (const prn::RecordedItem& item : page.items)
        if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
}

// Finds the first line whose whole text matches, or null. The pointer leads into the page given,
// which must stay alive while it is used.
const prn::RecordedText* TextOf(const prn::RecordedPage& page, const std::string& text) {
    for (const prn::RecordedItem& item : page.items)
        if (const auto* t = std::get_if<prn::RecordedText>(&item); t && t->text == text) return t;
    return nullptr;
}

TEST_F(SheetPrint, TheBarsAndLinesLandAtTheSheetsPositionsShiftedByTheOffsets) {
    struct Where {
        const char* what;
        double x, y;
    };
    struct Case {
        Sheet sheet;
        int index;
        int h, v;
        double barX, barY;
        std::vector<Where> texts;
    };
    const Case cases[] = {
        {Sheet::Up80, 0, 0, 0, 400, 760, {{"TOP", 400, 620}, {"*A1*", 400, 1050}, {"$12.50", 2040, 1050}}},
        {Sheet::Up80, 79, 0, 0, 9310, 14440, {{"TOP", 9310, 14300}, {"*A1*", 9310, 14730}, {"$12.50", 10950, 14730}}},
        {Sheet::Up80, 5, 0, 0, 3370, 1480, {{"TOP", 3370, 1340}}},
        {Sheet::Up80, 0, 120, -60, 520, 700, {{"TOP", 520, 560}, {"*A1*", 520, 990}, {"$12.50", 2160, 990}}},
        {Sheet::Up30, 0, 0, 0, 90, 720, {{"TOP", 90, 490}, {"*A1*", 90, 1530}}},
        {Sheet::Up30, 29, 0, 0, 8095, 13680, {{"TOP", 8095, 13450}, {"*A1*", 8095, 14490}}},
        {Sheet::Up30, 4, 0, 0, 4095, 2160, {{"*A1*", 4095, 2970}}},
        {Sheet::Up30, 0, -30, 45, 60, 765, {{"TOP", 60, 535}, {"*A1*", 60, 1575}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(labels::LayoutOf(c.sheet).labels) + "-up label " + std::to_string(c.index) +
                     " offsets " + std::to_string(c.h) + "," + std::to_string(c.v));
        // Each case prints one job, and onlyPage expects to find just one.
        recording->jobs.clear();
        st.LabelSettings.HorizontalOffset = static_cast<int16_t>(c.h);
        st.LabelSettings.VerticalOffset = static_cast<int16_t>(c.v);
        auto page = Page(c.sheet);
        page[static_cast<size_t>(c.index)] = Label("A1", "TOP", "12.5");
        ASSERT_EQ(print(page, c.sheet), labels::SheetResult::Printed);
        const prn::RecordedPage& p = onlyPage();
        const auto bars = ItemsOf<prn::RecordedBarCode>(p);
        ASSERT_EQ(bars.size(), 1u) << prn::DescribePage(p);
        EXPECT_EQ(bars[0].x, c.barX);
        EXPECT_EQ(bars[0].y, c.barY);
        EXPECT_EQ(bars[0].width, c.sheet == Sheet::Up80 ? 2304 : 3456);
        EXPECT_EQ(bars[0].height, c.sheet == Sheet::Up80 ? 290 : 720);
        EXPECT_EQ(bars[0].data, "A1");
        for (const Where& w : c.texts) {
            const prn::RecordedText* t = TextOf(p, w.what);
            ASSERT_NE(t, nullptr) << w.what << "\n" << prn::DescribePage(p);
            EXPECT_EQ(t->x, w.x) << w.what;
            EXPECT_EQ(t->y, w.y) << w.what;
        }
        // The label has a price in both layouts, but the 30-up sheet prints none: two lines there
        // against three on 80-up.
        EXPECT_EQ(ItemsOf<prn::RecordedText>(p).size(), c.sheet == Sheet::Up80 ? 3u : 2u) << prn::DescribePage(p);
    }
}

// A full 30-up sheet on a printer whose printable area ends above the lower row's code lines (14490 twips
// down, on a printer that cannot print the paper's lower 0.5 in. and more): one sheet with every label's
// lines, not a page for each of the row's lines.
TEST_F(SheetPrint, AFullSheetOnAShortPrintableAreaStaysOneSheet) {
    auto short_ = std::make_shared<prn::Recording>();
    // With 660 the printable height comes to 14520 twips. The lowest code line starts at 14490,
    // just 30 above that end, and a 10-point line is 200 twips high, so it runs over; a printer
    // that breaks pages by itself would begin a new one for it.
    prn::Printer laser{std::make_unique<prn::RecordingBackend>(short_, 660)};
    ASSERT_EQ(laser.ScaleHeight(), 14520);
    auto page = Page(Sheet::Up30);
    for (size_t i = 0; i < page.size(); ++i) page[i] = Label("C" + std::to_string(i + 1), "TOP " + std::to_string(i + 1));
    ASSERT_EQ(labels::PrintSheet(st, laser, control, page, Sheet::Up30, PrintRoute::Editor, "$######0.00"),
              labels::SheetResult::Printed);
    ASSERT_EQ(short_->Delivered().size(), 1u);
    ASSERT_EQ(short_->jobs.at(0).pages.size(), 1u);
    const prn::RecordedPage& p = short_->jobs.at(0).pages.at(0);
    for (size_t i = 0; i < page.size(); ++i) {
        EXPECT_NE(TextOf(p, "TOP " + std::to_string(i + 1)), nullptr) << i;
        EXPECT_NE(TextOf(p, labels::Code39ReadableText("C" + std::to_string(i + 1))), nullptr) << i;
    }
    EXPECT_TRUE(laser.PageBreaks()) << "the printer breaks pages again after the sheet";
}

TEST_F(SheetPrint, TheTopLinesSizeFollowsItsLengthAndTheOtherLinesKeepTheirs) {
    struct Case {
        Sheet sheet;
        int length;
        double points;
    };
    // The cases stand on both sides of each step: on 80-up 25 characters still get 6 points and 26
    // get 5; on 30-up up to 27 get 10, 28 to 37 get 8, and from 38 on 6.
    const Case cases[] = {
        {Sheet::Up80, 25, 6}, {Sheet::Up80, 26, 5}, {Sheet::Up80, 1, 6},  {Sheet::Up30, 27, 10},
        {Sheet::Up30, 28, 8}, {Sheet::Up30, 37, 8}, {Sheet::Up30, 38, 6}, {Sheet::Up30, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " characters");
        recording->jobs.clear();
        // A size that is not whole goes back as its whole number.
        printer.SetFontSize(9.75);
        auto page = Page(c.sheet);
        const std::string top(static_cast<size_t>(c.length), 'T');
        page[0] = Label("A1", top, "1");
        ASSERT_EQ(print(page, c.sheet), labels::SheetResult::Printed);
        const prn::RecordedPage& p = onlyPage();
        const prn::RecordedText* t = TextOf(p, top);
        ASSERT_NE(t, nullptr) << prn::DescribePage(p);
        EXPECT_EQ(t->font.size, c.points);
        const prn::RecordedText* readable = TextOf(p, "*A1*");
        ASSERT_NE(readable, nullptr);
        // The code line keeps 6 or 10 points however small the top line before it was set, so the
        // size has to be set again between the two.
        EXPECT_EQ(readable->font.size, c.sheet == Sheet::Up80 ? 6 : 10);
        EXPECT_EQ(printer.FontSize(), 10);
    }
}

TEST_F(SheetPrint, LongTopLinesAreCutTo47WhereTheRouteCutsAndTheLabelKeepsTheCut) {
    struct Case {
        Sheet sheet;
        PrintRoute route;
        int length;
        int printed;
    };
    // The 30-up sheet cuts on both routes, the 80-up sheet only on the automatic one: 60
    // characters stay 60 in the editor and become 47 there. A line of exactly 47 is left whole.
    const Case cases[] = {
        {Sheet::Up30, PrintRoute::Editor, 48, 47},    {Sheet::Up30, PrintRoute::Editor, 47, 47},
        {Sheet::Up80, PrintRoute::Editor, 60, 60},    {Sheet::Up80, PrintRoute::Automatic, 60, 47},
        {Sheet::Up30, PrintRoute::Automatic, 48, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " characters, route " + std::to_string(static_cast<int>(c.route)));
        recording->jobs.clear();
        auto page = Page(c.sheet);
        std::string top;
        // Running letters show where the cut fell, which a row of equal ones would not: of 48
        // characters the 47 kept end in "U" and the "V" is gone.
        for (int i = 0; i < c.length; ++i) top += static_cast<char>('A' + i % 26);
        page[3] = Label("A1", top);
        ASSERT_EQ(print(page, c.sheet, c.route), labels::SheetResult::Printed);
        const std::string expected = top.substr(0, static_cast<size_t>(c.printed));
        EXPECT_NE(TextOf(onlyPage(), expected), nullptr) << prn::DescribePage(onlyPage());
        // The cut is made in the page itself, so the caller's label is shorter after printing.
        EXPECT_EQ(page[3].TopLine, expected);
    }
}

// Only codes decide whether a sheet is blank: a top line on one label and a price on another do
// not make it printable. No job is begun, and the page is left as it was. The routes differ just
// in the box's icon.
TEST_F(SheetPrint, ASheetWithoutCodesSaysSoAndPrintsNothingWhateverItsTopLinesHold) {
    for (PrintRoute route : {PrintRoute::Editor, PrintRoute::Automatic}) {
        auto page = Page(Sheet::Up80);
        page[0].TopLine = "A TOP LINE";
        page[1].Price = "1.00";
        prompts.ExpectBox("There are no labels identified to print.")
            .title("Blank Label Page")
            .buttons(ui::vbOKOnly)
            .icon(route == PrintRoute::Editor ? ui::Icon::None : ui::Icon::Exclamation);
        EXPECT_EQ(print(page, Sheet::Up80, route), labels::SheetResult::Blank);
        EXPECT_TRUE(recording->jobs.empty());
        EXPECT_EQ(page[0].TopLine, "A TOP LINE");
    }
}

TEST_F(SheetPrint, ALabelWithACodeAndNoTopLinePrintsItsBarsAndLowerLinesOnly) {
    auto page = Page(Sheet::Up80);
    page[2] = Label("B2", "", "");
    // Has no code, so neither its top line nor its price may appear, though other labels of the
    // sheet do print.
    page[3] = Label("", "SKIPPED", "9");
    ASSERT_EQ(print(page, Sheet::Up80), labels::SheetResult::Printed);
    const prn::RecordedPage& p = onlyPage();
    EXPECT_EQ(ItemsOf<prn::RecordedBarCode>(p).size(), 1u);
    const auto texts = ItemsOf<prn::RecordedText>(p);
    // The single line is B2's readable text; its empty top line and price are not sent to the
    // printer as empty texts.
    ASSERT_EQ(texts.size(), 1u) << prn::DescribePage(p);
    EXPECT_EQ(texts[0].text, "*B2*");
}

// A full sheet of each size, each label with its own code and lines.
std::vector<labels::PageLabel> FullSheet(Sheet sheet) {
    std::vector<labels::PageLabel> page(static_cast<size_t>(labels::LayoutOf(sheet).labels));
    for (size_t i = 0; i < page.size(); ++i) {
        const std::string code = "C" + std::to_string(i);
        page[i] = {code, labels::Code39ReadableText(code), "TOP " + std::to_string(i), std::to_string(i) + ".25"};
    }
    return page;
}

TEST_F(SheetPrint, AFailingPrinterAbortsTheJobAndTheEditorRouteSaysSoAndKeepsThePage) {
    for (Sheet sheet : {Sheet::Up30, Sheet::Up80}) {
        recording->jobs.clear();
        auto whole = FullSheet(sheet);
        // A first run without a failure measures how many operations a sheet takes; the difference
        // is needed because the counter goes on from earlier sheets.
        const int before = recording->operations();
        ASSERT_EQ(print(whole, sheet), labels::SheetResult::Printed);
        const int operations = recording->operations() - before;
        const std::string method = sheet == Sheet::Up80 ? "Print80labels" : "Print30labels";
        // Failures at the start, in the middle and at the very last operation, where the sheet is
        // drawn but its job not yet finished.
        for (int k : {1, 2, 3, operations / 2, operations - 1, operations}) {
            SCOPED_TRACE(method + " failing at operation " + std::to_string(k) + " of " + std::to_string(operations));
            recording->jobs.clear();
            // Sets a known size before the failure, which may come while the sheet's own size is
            // in force; the check for 10 below shows that it is put back on the failing path too.
            printer.SetFontSize(10);
            auto page = FullSheet(sheet);
            recording->FailAt(k);
            prompts.ExpectBox(failure(method, k))
                .title("Print Error")
                .buttons(ui::vbOKOnly)
                .icon(ui::Icon::Exclamation);
            EXPECT_EQ(print(page, sheet), labels::SheetResult::Failed);
            // A job that began is aborted (one failing at its start never began).
            EXPECT_EQ(recording->jobs.size(), k == 1 ? 0u : 1u);
            for (const prn::RecordedJob& job : recording->jobs) EXPECT_EQ(job.state, prn::RecordedJob::State::Aborted);
            // An open document would take in the next sheet as part of the failed one.
            EXPECT_FALSE(printer.DocumentOpen());
            EXPECT_EQ(printer.FontSize(), 10);
            EXPECT_EQ(page[5].TopLine, "TOP 5");
            EXPECT_EQ(page[5].Code, "C5");
        }
    }
}

TEST_F(SheetPrint, OnTheAutomaticRouteRetryPrintsTheWholeSheetAsOneNewJobAndCancelLeavesNothingOpen) {
    for (Sheet sheet : {Sheet::Up30, Sheet::Up80}) {
        const std::string method = sheet == Sheet::Up80 ? "Print80labels" : "Print30labels";
        recording->jobs.clear();
        auto reference = FullSheet(sheet);
        ASSERT_EQ(print(reference, sheet, PrintRoute::Automatic), labels::SheetResult::Printed);
        // Kept as text, since clearing the recording below takes away the page it describes.
        const std::string whole = prn::DescribePage(onlyPage());
        for (int k : {2, 40}) {
            SCOPED_TRACE(method + " failing at operation " + std::to_string(k));
            // Retry: the sheet again from its start, as one job holding every label.
            recording->jobs.clear();
            auto page = FullSheet(sheet);
            // The failure strikes once, so the second try after Retry runs through to the end.
            recording->FailAt(k);
            prompts.ExpectBox(failure(method, k))
                .title("Print Error")
                .buttons(ui::vbRetryCancel)
                .answer(ui::vbRetry);
            EXPECT_EQ(print(page, sheet, PrintRoute::Automatic), labels::SheetResult::Printed);
            // Two jobs are recorded by now, the aborted one first, and only the second was
            // delivered. Its page must match the undisturbed sheet exactly, which rules out labels
            // left out by resuming midway as well as labels printed twice.
            ASSERT_EQ(recording->Delivered().size(), 1u);
            EXPECT_EQ(recording->jobs.front().state, prn::RecordedJob::State::Aborted);
            EXPECT_EQ(prn::DescribePage(recording->Delivered()[0]->pages.at(0)), whole);

            // Cancel: the job aborted, the font size back, and the next sheet prints alone.
            recording->jobs.clear();
            printer.SetFontSize(10);
            recording->FailAt(k);
            prompts.ExpectBox(failure(method, k)).answer(ui::vbCancel);
            EXPECT_EQ(print(page, sheet, PrintRoute::Automatic), labels::SheetResult::Failed);
            EXPECT_EQ(printer.FontSize(), 10);
            EXPECT_FALSE(printer.DocumentOpen());
            // A sheet of one label after Cancel: a second bar code or page in its job would be a
            // remnant of the cancelled sheet.
            auto next = Page(sheet);
            next[0] = Label("NEXT", "NEXT SHEET");
            ASSERT_EQ(print(next, sheet, PrintRoute::Automatic), labels::SheetResult::Printed);
            ASSERT_EQ(recording->Delivered().size(), 1u);
            const prn::RecordedPage& delivered = recording->Delivered()[0]->pages.at(0);
            EXPECT_EQ(ItemsOf<prn::RecordedBarCode>(delivered).size(), 1u) << prn::DescribePage(delivered);
            EXPECT_EQ(recording->Delivered()[0]->pages.size(), 1u);
        }
    }
}

TEST_F(SheetPrint, EveryBarCodeOfAPrintedSheetScansAsItsCode) {
    testsupport::TempDir tmp;
    struct Case {
        Sheet sheet;
        std::vector<int> labels;
    };
    // The label numbers count from 0 and take in the corners of each sheet, where an error in the
    // column or row step adds up most, and one label from the middle.
    const Case cases[] = {{Sheet::Up30, {0, 1, 2, 14, 27, 29}}, {Sheet::Up80, {0, 3, 41, 76, 79}}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(labels::LayoutOf(c.sheet).labels) + "up";
        SCOPED_TRACE(name);
        const std::string pdf = (tmp.path() / (name + ".pdf")).string();
        // A real PDF in place of the recording: here the drawn bars themselves are read, not the
        // data handed to the printer.
        prn::Printer paper(prn::QtBackend::ForPdf(pdf));
        auto page = Page(c.sheet);
        for (int i : c.labels) page[static_cast<size_t>(i)] = Label("LBL-" + std::to_string(i), "TOP LINE", "4.99");
        ASSERT_EQ(labels::PrintSheet(st, paper, control, page, c.sheet, PrintRoute::Editor, "$######0.00"),
                  labels::SheetResult::Printed);
        for (int i : c.labels) {
            const bool up80 = c.sheet == Sheet::Up80;
            // Works out the rectangle of the bars from the label's number by the same grid as the
            // position test, the offsets being 0. On 80-up, label 41 is column 1 of row 10: 400 +
            // 2970 is 3370 from the left and 760 + 7200 is 7960 from the top. The row comes from
            // whole-number division.
            const double left = up80 ? 400 + 2970 * (i % 4) : (i % 3 == 0 ? 90 : i % 3 == 1 ? 4095 : 8095);
            const double top = up80 ? 760 + 720 * (i / 4) : 720 + 1440 * (i / 3);
            const std::string read = labeltest::Scan(pdf, left, top, up80 ? 2304 : 3456, up80 ? 290 : 720,
                                                     (tmp.path() / (name + std::to_string(i))).string());
            // The number is part of the code, so a scan that hits a neighbour's bars fails instead
            // of passing.
            EXPECT_EQ(read, "LBL-" + std::to_string(i)) << "label " << i;
        }
    }
}

}  // namespace
