#include "office/dbwindow/gridprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace office {

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
}

// The text cut (at a character's boundary) to what fits `width` in the printer's font.
std::string Fitted(const prn::Printer& printer, std::string text, double width) {
    while (!text.empty() && printer.TextWidth(text) > width) {
        text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    }
    return text;
}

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

int PrintRows(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
              GridPrintRows& rows) {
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
    struct Band {
        size_t first = 0, end = 0;
    };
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

    int page = 0;
    for (const Band& band : bands) {
        std::vector<double> xs;
        double x = left;
        for (size_t c = band.first; c < band.end; ++c) {
            xs.push_back(x);
            x += widths[c];
        }
        const double right = x;
        int next = 0;
        for (int rowPage = 1; rowPage <= rowPages; ++rowPage) {
            if (++page > 1) printer.NewPage();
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
                for (size_t c = band.first; c < band.end; ++c) {
                    const std::string text = Fitted(printer, rows.Cell(next, c), widths[c] - 2 * pad);
                    const double cellLeft = xs[c - band.first];
                    const double at =
                        columns[c].right ? cellLeft + widths[c] - pad - printer.TextWidth(text) : cellLeft + pad;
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

int PrintGrid(prn::Printer& printer, const GridPrintSettings& s, const std::vector<GridPrintColumn>& columns,
              GridPrintRows& rows) {
    try {
        return PrintRows(printer, s, columns, rows);
    } catch (const std::bad_alloc&) {
        // Made so far: thrown away (the guard aborted the job); the program goes on.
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
