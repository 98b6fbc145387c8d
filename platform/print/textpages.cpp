/*
 * Feeds report lines through a callback whose return value decides whether the run goes on. The
 * joining and printing helpers return true for each line and so take the report to its end, while
 * the paged view returns false once it has seen one line too many. Show must succeed before the
 * accessors hold anything of the report.
 */
#include "platform/print/textpages.h"

#include <algorithm>

#include "platform/print/printer.h"

namespace prn {

void FixedLines::Run(const TakeLine& take) {
    for (const std::string& line : lines_)
        if (!take(line)) return;
}

std::string WholeText(LineReport& report, std::string_view end) {
    std::string text;
    report.Run([&](const std::string& line) {
        text += line;
        text += end;
        return true;
    });
    return text;
}

void PrintLines(Printer& printer, LineReport& report) {
    report.Run([&](const std::string& line) {
        printer.Print(line);
        return true;
    });
}

TextPages::TextPages(std::shared_ptr<LineReport> report, int linesPerPage)
    : report_(std::move(report)), perPage_(std::max(1, linesPerPage)) {}

bool TextPages::Show(int page) {
    if (page < 1) return false;
    // The pages before it are passed over, none of their lines kept; the report stops at the first line
    // after the page (which tells that another page follows).
    const int64_t first = static_cast<int64_t>(page - 1) * perPage_;
    // With 1000 lines a page, page 2 skips indexes 0 to 999, keeps 1000 to 1999 and stops at 2000.
    int64_t at = 0;
    bool more = false;
    std::vector<std::string> lines;
    report_->Run([&](const std::string& line) {
        if (at++ < first) return true;
        if (static_cast<int>(lines.size()) == perPage_) {
            more = true;
            return false;
        }
        lines.push_back(line);
        return true;
    });
    // Members change after the run, so a refused page or a throwing report leaves the old one
    // shown.
    if (lines.empty() && page > 1) return false;
    hasNext_ = more;
    lines_ = std::move(lines);
    shown_ = page;
    return true;
}

std::string TextPages::Text(std::string_view end) const {
    std::string text;
    for (const std::string& l : lines_) {
        text += l;
        text += end;
    }
    return text;
}

}  // namespace prn
