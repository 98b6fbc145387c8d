/*
 * Keeps print jobs in memory as pages of positioned items and turns a recorded page into text that
 * a test can compare. StartDoc appends a job with one empty page, the draw calls add to the last
 * page of the last job, and EndDoc or AbortDoc settles that job's state. Each counted operation
 * calls Recording::Count before it touches the jobs, so one that is told to fail throws and
 * records nothing. RenderColumns and DescribePage only read a page: the first paints its items on
 * a character grid in recorded order, the second writes them out as a list.
 */
#include "platform/print/recording.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <QString>

#include "platform/runtime/errors.h"

namespace prn {
namespace {

// Halves round away from zero: with 120 twips to a column, x = 60 gives 0.5 and lands in column 1,
// while x = 59 stays in column 0.
long Round(double v) { return std::lround(v); }

// Positions in whole twips; sizes of fonts to a hundredth of a point.
std::string Number(double v) { return std::to_string(std::lround(v)); }

// The stream drops trailing zeros, so 10 prints as "10" and 9.756 as "9.76"; std::to_string would
// give six decimals.
std::string Points(double v) {
    std::ostringstream s;
    s << std::round(v * 100) / 100;
    return s.str();
}

// A character grid that grows as cells are written. Rows have their own lengths, and the gap
// before a cell is filled with blanks.
class Canvas {
public:
    void Put(long row, long col, char32_t c) {
        // Cells left of or above the page are dropped, and the upper limits keep a stray
        // coordinate from growing the grid without bound.
        if (row < 0 || col < 0 || row > 100000 || col > 10000) return;
        if (static_cast<size_t>(row) >= rows_.size()) rows_.resize(static_cast<size_t>(row) + 1);
        auto& r = rows_[static_cast<size_t>(row)];
        if (static_cast<size_t>(col) >= r.size()) r.resize(static_cast<size_t>(col) + 1, U' ');
        r[static_cast<size_t>(col)] = c;
    }
    std::string Text() const {
        std::u32string all;
        // One past the last row that holds something. Blank rows above it stay as bare line ends,
        // so vertical gaps survive; a canvas with nothing on it gives an empty string.
        size_t last = 0;
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].find_first_not_of(U' ') != std::u32string::npos) last = i + 1;
        for (size_t i = 0; i < last; ++i) {
            std::u32string r = rows_[i];
            while (!r.empty() && r.back() == U' ') r.pop_back();
            all += r;
            all += U'\n';
        }
        return QString::fromStdU32String(all).toStdString();
    }

private:
    std::vector<std::u32string> rows_;
};

}  // namespace

std::string RenderColumns(const RecordedPage& page, ColumnGrid grid) {
    Canvas c;
    auto col = [&](double x) { return Round(x / grid.columnTwips); };
    auto row = [&](double y) { return Round(y / grid.rowTwips); };
    for (const auto& item : page.items) {
        if (auto* t = std::get_if<RecordedText>(&item)) {
            // UTF-32 gives each code point one column; stepping through the UTF-8 bytes would push
            // everything after an accented letter to the right.
            std::u32string s = QString::fromStdString(t->text).toStdU32String();
            long r = row(t->y), c0 = col(t->x);
            for (size_t i = 0; i < s.size(); ++i) {
                char32_t ch = s[i] < 0x20 ? U'.' : s[i];  // control characters show as '.'
                c.Put(r, c0 + static_cast<long>(i), ch);
            }
        } else if (auto* l = std::get_if<RecordedLine>(&item)) {
            // The ends are sorted so that the loops below count upward whichever way the line was
            // drawn.
            long r1 = row(std::min(l->y1, l->y2)), r2 = row(std::max(l->y1, l->y2));
            long c1 = col(std::min(l->x1, l->x2)), c2 = col(std::max(l->x1, l->x2));
            if (l->style == LineStyle::FilledBox) {
                for (long r = r1; r <= r2; ++r)
                    for (long k = c1; k <= c2; ++k) c.Put(r, k, U'#');
            } else if (l->style == LineStyle::Box) {
                for (long k = c1; k <= c2; ++k) {
                    c.Put(r1, k, U'-');
                    c.Put(r2, k, U'-');
                }
                for (long r = r1; r <= r2; ++r) {
                    c.Put(r, c1, U'|');
                    c.Put(r, c2, U'|');
                }
                // The corners go last because the sides have just overwritten the ends of the top
                // and bottom edges with '|'.
                c.Put(r1, c1, U'+');
                c.Put(r1, c2, U'+');
                c.Put(r2, c1, U'+');
                c.Put(r2, c2, U'+');
            } else if (r1 == r2) {
                for (long k = c1; k <= c2; ++k) c.Put(r1, k, U'-');
            } else if (c1 == c2) {
                for (long r = r1; r <= r2; ++r) c.Put(r, c1, U'|');
            } else {
                // A slanted line: its cells along the way.
                long steps = std::max(r2 - r1, c2 - c1);
                // One cell per step of the longer direction leaves no gaps. Steps is above zero
                // here, since equal rows or columns were handled before. From 0,0 to 480,480 on
                // the default grid there are 4 steps; step 1 is at 120,120, which is row 1, column
                // 1. The unsorted ends are used so that the slant keeps its direction.
                for (long i = 0; i <= steps; ++i) {
                    double f = static_cast<double>(i) / static_cast<double>(steps);
                    c.Put(row(l->y1 + (l->y2 - l->y1) * f), col(l->x1 + (l->x2 - l->x1) * f), U'*');
                }
            }
        } else if (auto* p = std::get_if<RecordedPicture>(&item)) {
            std::string mark = "[picture " + std::to_string(p->pixelWidth) + "x" + std::to_string(p->pixelHeight) + "]";
            for (size_t i = 0; i < mark.size(); ++i) c.Put(row(p->y), col(p->x) + static_cast<long>(i), static_cast<char32_t>(mark[i]));
        } else if (auto* b = std::get_if<RecordedBarCode>(&item)) {
            std::string mark = (b->elements.empty() ? "[no bars " : "[bars ") + b->data + "]";
            for (size_t i = 0; i < mark.size(); ++i) c.Put(row(b->y), col(b->x) + static_cast<long>(i), static_cast<char32_t>(mark[i]));
        }
    }
    return c.Text();
}

std::string DescribePage(const RecordedPage& page) {
    std::ostringstream out;
    for (const auto& item : page.items) {
        if (auto* t = std::get_if<RecordedText>(&item)) {
            out << "text " << Number(t->x) << "," << Number(t->y) << " \"" << t->font.name << "\" " << Points(t->font.size);
            if (t->font.bold) out << " bold";
            if (t->font.italic) out << " italic";
            if (t->font.underline) out << " underline";
            // The text comes last and unquoted, so quotes inside it need no escaping.
            out << " -> " << t->resolved.family << " " << Points(t->resolved.pointSize) << ": " << t->text << "\n";
        } else if (auto* l = std::get_if<RecordedLine>(&item)) {
            const char* kind = l->style == LineStyle::Line ? "line" : l->style == LineStyle::Box ? "box" : "filled";
            out << kind << " " << Number(l->x1) << "," << Number(l->y1) << " " << Number(l->x2) << "," << Number(l->y2);
            // Colour and width appear only when they differ from the defaults of RecordedLine, 0
            // and 1.
            if (l->color != 0) out << " color " << l->color;
            if (l->drawWidth != 1) out << " width " << l->drawWidth;
            out << "\n";
        } else if (auto* p = std::get_if<RecordedPicture>(&item)) {
            out << "picture " << Number(p->x) << "," << Number(p->y) << " " << Number(p->width) << "x" << Number(p->height)
                << " (" << p->pixelWidth << "x" << p->pixelHeight << " px)\n";
        } else if (auto* b = std::get_if<RecordedBarCode>(&item)) {
            out << "barcode " << Number(b->x) << "," << Number(b->y) << " " << Number(b->width) << "x" << Number(b->height)
                << " direction " << b->direction << " " << b->elements.size() << " elements: " << b->data << "\n";
        }
    }
    return out.str();
}

// The pointers lead into `jobs`, so they hold only until a job is added or the list is cleared.
std::vector<const RecordedJob*> Recording::Delivered() const {
    std::vector<const RecordedJob*> r;
    for (const auto& j : jobs)
        if (j.state == RecordedJob::State::Ended) r.push_back(&j);
    return r;
}

// After FailAt(3) two operations pass and the third throws. The countdown then rests at 0, so
// later operations succeed again; the failed one is included in the number counted.
void Recording::Count() {
    ++operations_;
    if (countdown_ > 0 && --countdown_ == 0)
        throw rt::RuntimeError(kPrinterError, "Printer error (operation " + std::to_string(operations_) + ")");
}

RecordingBackend::RecordingBackend(std::shared_ptr<Recording> recording, double marginTwips)
    : recording_(std::move(recording)), margin_(marginTwips) {}

// The sides are swapped before the margins come off. Paper of 12240 by 15840 twips in landscape
// with a margin of 360 leaves 15120 by 11520.
PageArea RecordingBackend::Area(const JobSettings& settings) const {
    PageArea paper = PaperTwips(settings.paperSize);
    if (settings.orientation == kLandscape) std::swap(paper.width, paper.height);
    return {paper.width - 2 * margin_, paper.height - 2 * margin_};
}

// The job returned has at least one page, as here and in StartDoc a page is added at once; the
// draw calls rely on that when they take pages.back().
RecordedJob& RecordingBackend::Job() {
    // A test that cleared the jobs while a document was open: the rest of the document is a job of its own.
    if (recording_->jobs.empty()) {
        RecordedJob rest;
        rest.settings = settings_;
        rest.pages.emplace_back();
        recording_->jobs.push_back(std::move(rest));
    }
    return recording_->jobs.back();
}

void RecordingBackend::StartDoc(const JobSettings& settings) {
    recording_->Count();
    // Kept apart from the job so that Job() can still give the settings to a replacement after the
    // list was cleared.
    settings_ = settings;
    RecordedJob job;
    job.settings = settings;
    job.pages.emplace_back();
    recording_->jobs.push_back(std::move(job));
    open_ = true;
}

void RecordingBackend::DrawText(const TextItem& item) {
    recording_->Count();
    Job().pages.back().items.emplace_back(std::in_place_type<RecordedText>,
                                            RecordedText{item.x, item.y, item.text, item.font, Resolve(item.font)});
}

void RecordingBackend::DrawLine(const LineItem& item) {
    recording_->Count();
    Job().pages.back().items.emplace_back(
        std::in_place_type<RecordedLine>,
        RecordedLine{item.x1, item.y1, item.x2, item.y2, item.style, item.color, item.drawWidth});
}

// Only the picture's size in pixels is kept, not its image.
void RecordingBackend::DrawPicture(const PictureItem& item) {
    recording_->Count();
    Job().pages.back().items.emplace_back(
        std::in_place_type<RecordedPicture>,
        RecordedPicture{item.x, item.y, item.width, item.height, item.image.width(), item.image.height()});
}

void RecordingBackend::DrawBarCode(const BarCodeItem& item) {
    recording_->Count();
    Job().pages.back().items.emplace_back(
        std::in_place_type<RecordedBarCode>,
        RecordedBarCode{item.x, item.y, item.width, item.height, item.direction, item.data, item.elements});
}

void RecordingBackend::NewPage() {
    recording_->Count();
    Job().pages.emplace_back();
}

// If the count throws, the job stays Open and `open_` stays set, so a following AbortDoc can still
// mark it Aborted.
void RecordingBackend::EndDoc() {
    recording_->Count();
    Job().state = RecordedJob::State::Ended;
    open_ = false;
}

// Looks at the list directly instead of through Job(), which would add a job to an empty list and
// might throw. The `open_` test keeps an abort after EndDoc from changing a job already ended.
// Aborts are not counted as operations.
void RecordingBackend::AbortDoc() noexcept {
    if (open_ && !recording_->jobs.empty()) recording_->jobs.back().state = RecordedJob::State::Aborted;
    open_ = false;
}

}  // namespace prn
