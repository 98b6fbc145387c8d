// Reports made line by line: printed as each line is made, previewed a page at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/print/textpages.h"

namespace {

using namespace prn;

// Lines "Line 1" to "Line n", counting what it hands out, its runs and the runs under way.
struct Counted {
    int64_t handedOut = 0;
    int running = 0, runs = 0;
};

class NumberedReport : public LineReport {
public:
    NumberedReport(int lines, Counted& counts) : lines_(lines), counts_(counts) {}
    void Run(const TakeLine& take) override {
        ++counts_.running;
        ++counts_.runs;
        for (int i = 1; i <= lines_; ++i) {
            ++counts_.handedOut;
            if (!take("Line " + std::to_string(i))) break;
        }
        --counts_.running;
    }

private:
    int lines_;
    Counted& counts_;
};

// A recording whose pages count as finished when the next page starts or the document ends; at each text
// it notes how many lines were handed out and not finished yet.
class FinishingBackend : public RecordingBackend {
public:
    FinishingBackend(std::shared_ptr<Recording> rec, const Counted& counts) : RecordingBackend(std::move(rec)), counts_(counts) {}
    void DrawText(const TextItem& item) override {
        RecordingBackend::DrawText(item);
        ++onPage_;
        mostHeld_ = std::max(mostHeld_, counts_.handedOut - finished_);
    }
    void NewPage() override {
        RecordingBackend::NewPage();
        Finish();
    }
    void EndDoc() override {
        RecordingBackend::EndDoc();
        Finish();
    }
    int64_t finished_ = 0, mostHeld_ = 0;
    int64_t longestPage_ = 0;

private:
    void Finish() {
        finished_ += onPage_;
        longestPage_ = std::max(longestPage_, onPage_);
        onPage_ = 0;
    }
    const Counted& counts_;
    int64_t onPage_ = 0;
};

std::string Rendered(const RecordedJob& job) {
    std::string text;
    for (const RecordedPage& p : job.pages) text += RenderColumns(p) + "\f";
    return text;
}

TEST(LineReports, AReportOfManyPagesIsPrintedAsItIsPulledAndPrintsAsItsWholeTextDoes) {
    constexpr int kLines = 100000;
    Counted counts;
    NumberedReport report(kLines, counts);
    auto streamed = std::make_shared<Recording>();
    auto* backend = new FinishingBackend(streamed, counts);
    Printer printer{std::unique_ptr<Backend>(backend)};
    printer.SetFontName("Courier New");
    printer.SetFontSize(10);
    PrintLines(printer, report);
    printer.EndDoc();
    EXPECT_EQ(counts.handedOut, kLines);
    EXPECT_EQ(backend->finished_, kLines);
    ASSERT_GT(backend->longestPage_, 20);
    // Never more than the page being made (and the line that starts the next) was out of the producer
    // and not yet on a finished page.
    EXPECT_LE(backend->mostHeld_, backend->longestPage_ + 1);

    // The same lines printed as one text make the same pages.
    auto whole = std::make_shared<Recording>();
    Printer wholePrinter(std::make_unique<RecordingBackend>(whole));
    wholePrinter.SetFontName("Courier New");
    wholePrinter.SetFontSize(10);
    std::string text = WholeText(report, "\n");
    text.pop_back();
    wholePrinter.Print(text);
    wholePrinter.EndDoc();
    ASSERT_EQ(streamed->jobs.size(), 1u);
    ASSERT_EQ(whole->jobs.size(), 1u);
    EXPECT_EQ(streamed->jobs[0].pages.size(), static_cast<size_t>((kLines + backend->longestPage_ - 1) / backend->longestPage_));
    EXPECT_EQ(Rendered(streamed->jobs[0]), Rendered(whole->jobs[0]));
}

TEST(LineReports, APreviewHoldsTheShownPageOnlyAndItsPagesMakeTheWholeText) {
    constexpr int kLines = 100000, kPage = 1000;
    Counted counts;
    auto report = std::make_shared<NumberedReport>(kLines, counts);
    TextPages pages(report, kPage);
    ASSERT_TRUE(pages.Show(1));
    EXPECT_EQ(pages.Lines().size(), static_cast<size_t>(kPage));
    EXPECT_EQ(pages.Lines().front(), "Line 1");
    EXPECT_TRUE(pages.HasNext());
    // The report stopped at the line after the page, and nothing of it stays under way between pages.
    EXPECT_EQ(counts.handedOut, kPage + 1);
    EXPECT_EQ(counts.running, 0);

    std::string paged;
    for (int p = 1; pages.Show(p); ++p) {
        EXPECT_LE(pages.Lines().size(), static_cast<size_t>(kPage));
        paged += pages.Text();
        if (!pages.HasNext()) break;
    }
    EXPECT_EQ(pages.Shown(), kLines / kPage);
    EXPECT_FALSE(pages.HasNext());
    EXPECT_EQ(pages.Lines().back(), "Line 100000");
    EXPECT_EQ(paged, WholeText(*report));

    // A page past the last is not made and the shown one stays; going back makes the earlier page again.
    EXPECT_FALSE(pages.Show(kLines / kPage + 1));
    EXPECT_EQ(pages.Shown(), kLines / kPage);
    ASSERT_TRUE(pages.Show(2));
    EXPECT_EQ(pages.Lines().front(), "Line 1001");
    EXPECT_EQ(pages.Lines().back(), "Line 2000");
}

TEST(LineReports, AShortOrEmptyReportIsOnePage) {
    struct Case {
        std::vector<std::string> lines;
        const char* text;
    };
    for (const Case& c : {Case{{}, ""}, Case{{"A", "B"}, "A\r\nB\r\n"}, Case{{"A", "B", "C"}, "A\r\nB\r\nC\r\n"}}) {
        TextPages pages(std::make_shared<FixedLines>(c.lines), 3);
        ASSERT_TRUE(pages.Show(1));
        EXPECT_EQ(pages.Text(), c.text);
        EXPECT_FALSE(pages.HasNext());
        EXPECT_FALSE(pages.Show(2));
        EXPECT_EQ(pages.Shown(), 1);
    }
}

}  // namespace
