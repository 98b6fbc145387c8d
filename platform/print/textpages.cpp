#include "platform/print/textpages.h"

#include <algorithm>

#include "platform/print/printer.h"

namespace prn {

namespace {

class FixedSource : public LineSource {
public:
    explicit FixedSource(const std::vector<std::string>& lines) : lines_(lines) {}
    bool Next(std::string& line) override {
        if (at_ >= lines_.size()) return false;
        line = lines_[at_++];
        return true;
    }

private:
    const std::vector<std::string>& lines_;
    size_t at_ = 0;
};

}  // namespace

std::unique_ptr<LineSource> FixedLines::Open() { return std::make_unique<FixedSource>(lines_); }

std::string WholeText(LineReport& report, std::string_view end) {
    std::string text;
    std::string line;
    const std::unique_ptr<LineSource> source = report.Open();
    while (source->Next(line)) {
        text += line;
        text += end;
    }
    return text;
}

void PrintLines(Printer& printer, LineSource& source) {
    std::string line;
    while (source.Next(line)) printer.Print(line);
}

TextPages::TextPages(std::shared_ptr<LineReport> report, int linesPerPage)
    : report_(std::move(report)), perPage_(std::max(1, linesPerPage)) {}

bool TextPages::Show(int page) {
    if (page < 1) return false;
    const std::unique_ptr<LineSource> source = report_->Open();
    std::string line;
    // The pages before it are read past, none of their lines kept.
    for (int64_t skip = static_cast<int64_t>(page - 1) * perPage_; skip > 0; --skip)
        if (!source->Next(line)) return false;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(perPage_));
    while (static_cast<int>(lines.size()) < perPage_ && source->Next(line)) lines.push_back(line);
    if (lines.empty() && page > 1) return false;
    hasNext_ = static_cast<int>(lines.size()) == perPage_ && source->Next(line);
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
