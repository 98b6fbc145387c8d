// A back end that keeps every job as pages of positioned items, for tests: texts with their fonts,
// lines and boxes, pictures. A page renders as column text for golden-file comparisons, or as a list
// of items with their fonts. It can be told to fail at the k-th operation, as a printer that runs out
// of paper or goes offline would.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/print/backend.h"

namespace prn {

struct RecordedText {
    double x = 0, y = 0;
    std::string text;
    Font font;              // as the program asked for it
    ResolvedFont resolved;  // what draws it
};

struct RecordedLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LineStyle style = LineStyle::Line;
    std::uint32_t color = 0;
    int drawWidth = 1;
};

struct RecordedPicture {
    double x = 0, y = 0, width = 0, height = 0;
    int pixelWidth = 0, pixelHeight = 0;
};

struct RecordedBarCode {
    double x = 0, y = 0, width = 0, height = 0;
    int direction = 0;
    std::string data;
    std::vector<int> elements;  // empty: no bars were drawn
};

using RecordedItem = std::variant<RecordedText, RecordedLine, RecordedPicture, RecordedBarCode>;

struct RecordedPage {
    std::vector<RecordedItem> items;
};

struct RecordedJob {
    enum class State { Open, Ended, Aborted };
    JobSettings settings;
    std::vector<RecordedPage> pages;
    State state = State::Open;
};

// The grid of a column rendering: a character column and a text row, in twips.
struct ColumnGrid {
    double columnTwips = 120;  // 12 characters to the inch
    double rowTwips = 240;     // 6 lines to the inch
};

// Texts at their nearest column and row, one character a column (a later text overwrites an earlier
// one); lines as '-' and '|', boxes as outlines of '+', '-' and '|', filled boxes as '#', pictures as
// "[picture WxH]", bar codes as "[bars DATA]" (or "[no bars DATA]"). Trailing blanks and trailing empty rows are dropped; rows end in '\n'.
std::string RenderColumns(const RecordedPage& page, ColumnGrid grid = {});

// One line per item in the order printed, positions in whole twips, e.g.
//   text 720,1440 "Arial" 10 bold -> Liberation Sans 10: Hello
//   line 0,0 1440,0 / box ... / filled ... / picture 0,0 1500x750 (100x50 px)
//   barcode 400,760 2304x290 direction 0 145 elements: ABC-123
std::string DescribePage(const RecordedPage& page);

// What the recording back end keeps; shared with the test that reads it.
class Recording {
public:
    // A test may clear them at any time: what a document still open prints next lands in a new job.
    std::vector<RecordedJob> jobs;

    // The next operations succeed until the k-th from now (1-based), which fails with error 482.
    // Every StartDoc, DrawText, DrawLine, DrawPicture, DrawBarCode, NewPage and EndDoc counts.
    void FailAt(int k) { countdown_ = k; }
    // Operations counted since the recording began.
    int operations() const { return operations_; }

    // The jobs that were ended and delivered.
    std::vector<const RecordedJob*> Delivered() const;

    // Counts one operation; throws when it is the one told to fail.
    void Count();

private:
    int countdown_ = 0;
    int operations_ = 0;
};

class RecordingBackend : public Backend {
public:
    // A page of the paper size less `marginTwips` on every side.
    explicit RecordingBackend(std::shared_ptr<Recording> recording, double marginTwips = 360);

    PageArea Area(const JobSettings& settings) const override;
    void StartDoc(const JobSettings& settings) override;
    void DrawText(const TextItem& item) override;
    void DrawLine(const LineItem& item) override;
    void DrawPicture(const PictureItem& item) override;
    void DrawBarCode(const BarCodeItem& item) override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;

    const std::shared_ptr<Recording>& recording() const { return recording_; }

private:
    RecordedJob& Job();
    std::shared_ptr<Recording> recording_;
    double margin_;
    bool open_ = false;
    JobSettings settings_;  // of the open document
};

}  // namespace prn
