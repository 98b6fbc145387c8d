#include "office/dbwindow/gridprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

namespace office {

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
}

// The text cut (at a character's boundary) to what fits `width` in the printer's font: the longest start of
// it that fits, found by halving (a long memo is measured a few times, not once a character). Its width
// goes to `fitted` where asked.
std::string Fitted(const prn::Printer& printer, std::string text, double width, double* fitted = nullptr) {
    const double whole = text.empty() ? 0 : printer.TextWidth(text);
    if (whole <= width) {
        if (fitted) *fitted = whole;
        return text;
    }
    std::vector<size_t> ends;  // where each character ends
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    size_t fits = 0, over = ends.size();  // characters: fits fit, over do not
    double fitsWidth = 0;
    while (over - fits > 1) {
        const size_t mid = (fits + over) / 2;
        const double w = printer.TextWidth(std::string_view(text).substr(0, ends[mid - 1]));
        if (w <= width) fits = mid, fitsWidth = w;
        else over = mid;
    }
    text.resize(fits == 0 ? 0 : ends[fits - 1]);
    if (fitted) *fitted = fitsWidth;
    return text;
}

struct Band {
    size_t first = 0, end = 0;
};

long long g_keptBytes = -1;  // for tests

// The fitted cells of the later bands, kept while the first band's pages are made, so that each row is read
// from the grid once rather than once a band (a read of a row is most of a large print's work). Bounded:
// rows past kKeptBytes are read again from the grid in their band's turn. A band's cells go once printed.
class LaterBands {
public:
    LaterBands(GridPrintRows& rows, const std::vector<Band>& bands) : rows_(rows), bands_(bands), kept_(bands.size()) {}

    // Band 0's turn, rows in order: keeps row r's cells of every later band (all of them or none).
    template <class Fit>
    void keep(int r, Fit&& fit) {
        if (full_ || bands_.size() < 2) return;
        size_t bytes = 0;
        cells_.clear();
        for (size_t b = 1; b < bands_.size(); ++b)
            for (size_t c = bands_[b].first; c < bands_[b].end; ++c) {
                cells_.push_back(fit(rows_.Cell(r, c), c, nullptr));
                bytes += cells_.back().size() + LengthBytes(cells_.back().size());
            }
        if (used_ + bytes > (g_keptBytes >= 0 ? static_cast<size_t>(g_keptBytes) : kKeptBytes)) {
            full_ = true;
            return;
        }
        size_t i = 0;
        for (size_t b = 1; b < bands_.size(); ++b)
            for (size_t c = bands_[b].first; c < bands_[b].end; ++c) Append(kept_[b], cells_[i++]);
        used_ += bytes;
        keptRows_ = r + 1;
    }
    // Band b's turn, rows and columns in order: the fitted cell, kept or read again. Its width goes to
    // `width` where it was measured now (a kept cell's is not known: -1).
    template <class Fit>
    std::string cell(size_t b, int r, size_t c, Fit&& fit, double& width) {
        width = -1;
        if (b == 0 || r >= keptRows_) return fit(rows_.Cell(r, c), c, &width);
        Kept& k = kept_[b];
        const std::string& chunk = k.chunks[k.chunk];
        size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(chunk[k.at++]);
            length |= static_cast<size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        std::string text = chunk.substr(k.at, length);
        k.at += length;
        if (k.at >= chunk.size()) {
            ++k.chunk;
            k.at = 0;
        }
        return text;
    }
    void done(size_t b) {
        if (b < kept_.size()) kept_[b] = Kept{};
    }

private:
    static constexpr size_t kKeptBytes = 48u << 20;
    static constexpr size_t kChunk = 1u << 20;
    struct Kept {
        std::vector<std::string> chunks;  // a cell never spans two
        size_t chunk = 0, at = 0;         // where the band's turn reads next
    };
    // A cell is kept as its length (7 bits a byte, the low ones first, the top bit set on all but the last
    // byte) and its bytes: most cells of a large table are a few characters long or empty.
    static size_t LengthBytes(size_t length) {
        size_t n = 1;
        for (; length >= 0x80; length >>= 7) ++n;
        return n;
    }
    static void Append(Kept& k, const std::string& text) {
        const size_t bytes = LengthBytes(text.size()) + text.size();
        if (k.chunks.empty() || k.chunks.back().size() + bytes > k.chunks.back().capacity()) {
            k.chunks.emplace_back();
            k.chunks.back().reserve(std::max(kChunk, bytes));
        }
        std::string& chunk = k.chunks.back();
        size_t length = text.size();
        for (; length >= 0x80; length >>= 7) chunk.push_back(static_cast<char>(0x80 | (length & 0x7F)));
        chunk.push_back(static_cast<char>(length));
        chunk.append(text);
    }

    GridPrintRows& rows_;
    const std::vector<Band>& bands_;
    std::vector<Kept> kept_;
    std::vector<std::string> cells_;  // a row's cells being kept
    size_t used_ = 0;
    int keptRows_ = 0;
    bool full_ = false;
};

void PrintAt(prn::Printer& printer, double x, double y, const std::string& text) {
    if (text.empty()) return;
    printer.SetCurrentX(x);
    printer.SetCurrentY(y);
    printer.Print(text, prn::PrintEnd::Continue);
}

}  // namespace

std::string GridPageHeader(const std::string& caption, rt::Date today) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", rt::Month(today), rt::Day(today), rt::Year(today));
    return caption + "  " + date + "\tPage: \\p of \\P";
}

std::vector<std::string> HeaderSections(const std::string& header, int page, int pages) {
    std::string text = header;
    ReplaceAll(text, "\\p", std::to_string(page));
    ReplaceAll(text, "\\P", std::to_string(pages));
    std::vector<std::string> sections;
    size_t start = 0;
    for (size_t i = text.find('\t'); i != std::string::npos; i = text.find('\t', start)) {
        sections.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    sections.push_back(text.substr(start));
    return sections;
}

namespace {

// Every page, or (onlyPage > 0) that page alone as a document of its own: the pages before it are counted
// out, their rows never read.
int PrintRows(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
              GridPrintRows& rows, int onlyPage) {
    prn::AbortOnFailure guard(printer);
    prn::Font body;
    body.size = s.fontSize > 0 ? s.fontSize : 8;
    prn::Font headerFont = body;
    headerFont.italic = true;
    printer.SetFont(body);

    const double left = s.marginLeft;
    const double usableWidth = std::max(1440.0, printer.ScaleWidth() - s.marginLeft - s.marginRight);
    const double bottom = printer.ScaleHeight() - s.marginBottom;
    const double line = printer.TextHeight("X") + 60;
    const double pad = 45;

    // Columns that do not fit the page's width go on to pages of their own: the rows are printed down
    // the pages of the first band of columns, then of the next band, and so on.
    std::vector<Band> bands;
    std::vector<double> widths;
    // A column is as wide as on the screen, and at least as wide as its heading: a heading is printed whole.
    for (const GridPrintColumn& c : columns)
        widths.push_back(std::min(usableWidth, std::max({0.0, c.width, printer.TextWidth(c.caption) + 2 * pad})));
    for (size_t c = 0; c < columns.size();) {
        Band b{c, c};
        double w = 0;
        while (b.end < columns.size() && (b.end == b.first || w + widths[b.end] <= usableWidth)) w += widths[b.end++];
        bands.push_back(b);
        c = b.end;
    }
    if (bands.empty()) bands.push_back(Band{});

    const double headingsTop = s.marginTop + 2 * line;
    const double firstRowTop = headingsTop + line;
    const double laterRowTop = s.repeatHeadings ? firstRowTop : headingsTop;
    const auto perPage = [&](double top) { return std::max(1, static_cast<int>(std::floor((bottom - top) / line))); };
    const int firstCount = perPage(firstRowTop);
    const int laterCount = perPage(laterRowTop);
    const int rowCount = rows.Count();
    int rowPages = 1;
    if (rowCount > firstCount) rowPages += (rowCount - firstCount + laterCount - 1) / laterCount;
    const int pages = rowPages * static_cast<int>(bands.size());

    const auto fit = [&](std::string text, size_t c, double* width) {
        return Fitted(printer, std::move(text), widths[c] - 2 * pad, width);
    };
    LaterBands later(rows, bands);
    int page = 0;
    for (size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        std::vector<double> xs;
        double x = left;
        for (size_t c = band.first; c < band.end; ++c) {
            xs.push_back(x);
            x += widths[c];
        }
        const double right = x;
        int next = 0;
        for (int rowPage = 1; rowPage <= rowPages; ++rowPage) {
            ++page;
            if (onlyPage > 0 && page != onlyPage) {
                next = std::min(rowCount, next + (rowPage == 1 ? firstCount : laterCount));
                continue;
            }
            if (onlyPage == 0 && page > 1) printer.NewPage();
            printer.SetFont(headerFont);
            const std::vector<std::string> sections = HeaderSections(s.header, page, pages);
            const double pageRight = left + usableWidth;
            for (size_t i = 0; i < sections.size() && i < 3; ++i) {
                const double w = printer.TextWidth(sections[i]);
                const double at = i == 0 ? left : i == 1 ? left + (usableWidth - w) / 2 : pageRight - w;
                PrintAt(printer, at, s.marginTop, sections[i]);
            }
            printer.SetFont(body);
            double y = headingsTop;
            if (rowPage == 1 || s.repeatHeadings) {
                printer.Line(left, y, right, y + line, prn::LineStyle::FilledBox, s.headingBack);
                printer.Line(left, y, right, y + line, prn::LineStyle::Box, 0);
                for (size_t c = band.first; c < band.end; ++c)
                    PrintAt(printer, xs[c - band.first] + pad, y + 30,
                            Fitted(printer, columns[c].caption, widths[c] - 2 * pad));
                y += line;
            }
            const int count = rowPage == 1 ? firstCount : laterCount;
            const double top = y;
            for (int r = 0; r < count && next < rowCount; ++r, ++next) {
                if (b == 0 && onlyPage == 0) later.keep(next, fit);
                for (size_t c = band.first; c < band.end; ++c) {
                    double width = -1;
                    const std::string text = later.cell(b, next, c, fit, width);
                    const double cellLeft = xs[c - band.first];
                    // A right-aligned cell is measured once: its width as it was fitted.
                    const double at = columns[c].right
                                          ? cellLeft + widths[c] - pad - (width >= 0 ? width : printer.TextWidth(text))
                                          : cellLeft + pad;
                    PrintAt(printer, at, y + 30, text);
                }
                y += line;
                if (s.gridlines) printer.Line(left, y, right, y);
            }
            if (s.gridlines && y > top) {
                for (size_t c = band.first; c <= band.end; ++c) {
                    const double at = c < band.end ? xs[c - band.first] : right;
                    printer.Line(at, top, at, y);
                }
            }
        }
        later.done(b);
    }
    printer.EndDoc();
    return pages;
}

class HeldRows final : public GridPrintRows {
public:
    explicit HeldRows(const std::vector<std::vector<std::string>>& rows) : rows_(rows) {}
    int Count() override { return static_cast<int>(rows_.size()); }
    std::string Cell(int r, size_t c) override {
        const std::vector<std::string>& row = rows_[static_cast<size_t>(r)];
        return c < row.size() ? row[c] : std::string();
    }

private:
    const std::vector<std::vector<std::string>>& rows_;
};

}  // namespace

void SetKeptBytesForTests(long long bytes) { g_keptBytes = bytes; }

int PrintGrid(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
              GridPrintRows& rows) {
    try {
        return PrintRows(printer, s, columns, rows, 0);
    } catch (const std::bad_alloc&) {
        // Made so far: thrown away (the guard aborted the job); the program goes on.
        printer.KillDoc();
        throw prn::OutOfMemory();
    }
}

int PrintGridPage(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
                  GridPrintRows& rows, int page) {
    try {
        return PrintRows(printer, s, columns, rows, std::max(1, page));
    } catch (const std::bad_alloc&) {
        printer.KillDoc();
        throw prn::OutOfMemory();
    }
}

int PrintGrid(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
              const std::vector<std::vector<std::string>>& rows) {
    HeldRows held(rows);
    return PrintGrid(printer, s, columns, held);
}

}  // namespace office
