// A report's text made line by line and handed on as each line is made, never held whole: the printer
// takes each line as it comes (PrintLines), a preview keeps the lines of the one page it shows and stops
// the report after them (TextPages), and only a screen that keeps text (a test's) joins them all
// (WholeText). A report read from a database reads its rows forward as it hands on their lines
// (db::Database::ForEachRow), so no more of it is in memory than the line being made.
//
//   class Summary : public prn::LineReport { void Run(const prn::TakeLine& take) override; ... };
//   auto report = std::make_shared<Summary>(...);
//   prn::TextPages pages(report, 1000);
//   pages.Show(1);                 // the first 1000 lines; pages.HasNext() tells whether more follow
//   prn::PrintLines(printer, *report);
//
// A page is made by running the report again and passing over the pages before it: between two pages
// nothing of the report stays open (a database the report reads is not held while the window waits).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prn {

class Printer;

// Takes one line of a report (without its end); false stops the report there.
using TakeLine = std::function<bool(const std::string& line)>;

// A report that can be run again from its start.
class LineReport {
public:
    virtual ~LineReport() = default;
    // Hands each line, in order, to `take` as it is made, until `take` says stop or the lines end. An
    // error of the report passes to the caller.
    virtual void Run(const TakeLine& take) = 0;
};

// A report of lines already made (a short one, or one made elsewhere), as a LineReport.
class FixedLines : public LineReport {
public:
    explicit FixedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    void Run(const TakeLine& take) override;

private:
    std::vector<std::string> lines_;
};

// Every line of the report, each followed by `end`: for a screen that keeps the whole text.
std::string WholeText(LineReport& report, std::string_view end = "\r\n");

// Prints each line of the report as it is made, in the printer's current font, one line each; the printer
// starts a new page where a line would pass the bottom. Nothing is kept: a page is on its way to the
// printer's back end when the next is made.
void PrintLines(Printer& printer, LineReport& report);

// A report shown a page at a time: the lines of the shown page only.
class TextPages {
public:
    TextPages(std::shared_ptr<LineReport> report, int linesPerPage);

    // Makes page `page` (1-based) the shown one. A page past the last is not made: false, and the shown
    // page stays. The first page is always made (empty for an empty report).
    bool Show(int page);
    int Shown() const { return shown_; }
    int LinesPerPage() const { return perPage_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Whether a line follows the shown page.
    bool HasNext() const { return hasNext_; }
    // The shown page's lines, each followed by `end`.
    std::string Text(std::string_view end = "\r\n") const;

private:
    std::shared_ptr<LineReport> report_;
    int perPage_;
    int shown_ = 0;
    bool hasNext_ = false;
    std::vector<std::string> lines_;
};

}  // namespace prn
