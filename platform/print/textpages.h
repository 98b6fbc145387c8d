// A report's text made line by line as it is pulled, never held whole: the printer takes each line as it
// comes (PrintLines), a preview holds the lines of the one page it shows (TextPages), and only a screen
// that keeps text (a test's) joins them all (WholeText).
//
//   class Summary : public prn::LineReport { std::unique_ptr<prn::LineSource> Open() override; ... };
//   auto report = std::make_shared<Summary>(...);
//   prn::TextPages pages(report, 1000);
//   pages.Show(1);                 // the first 1000 lines; pages.HasNext() tells whether more follow
//   prn::PrintLines(printer, *report->Open());
//
// A page is made by opening the report again and reading past the pages before it: between two pages
// nothing of the report stays open (a database the report reads is not held while the window waits).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prn {

class Printer;

// The lines of one run of a report, in order.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line (without its end) into `line`; false after the last.
    virtual bool Next(std::string& line) = 0;
};

// A report that can be run again from its start.
class LineReport {
public:
    virtual ~LineReport() = default;
    virtual std::unique_ptr<LineSource> Open() = 0;
};

// A report of lines already made (a short one, or one made elsewhere), as a LineReport.
class FixedLines : public LineReport {
public:
    explicit FixedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    std::unique_ptr<LineSource> Open() override;

private:
    std::vector<std::string> lines_;
};

// Every line of the report, each followed by `end`: for a screen that keeps the whole text.
std::string WholeText(LineReport& report, std::string_view end = "\r\n");

// Prints each line of `source` as it is pulled, in the printer's current font, one line each; the printer
// starts a new page where a line would pass the bottom. Nothing is kept: a page is on its way to the
// printer's back end when the next is made.
void PrintLines(Printer& printer, LineSource& source);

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
