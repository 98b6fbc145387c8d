// The grid window's printed pages ("Print Pre&view..." and "&Print..." of the File menu): the rows as
// the grid shows them, under a page header of sections and the column headings repeated on every page,
// within margins of 720 twips left, top and right and 1080 at the bottom.
//
//   office::GridPrintSettings s;
//   s.header = office::GridPageHeader(caption, rt::Today());   // "Product1 Database Table  03-07-2002\tPage: \p of \P"
//   office::PrintGrid(printer, s, columns, cells);
//
// Columns that do not fit across one page go on to further pages (down the rows of the first columns,
// then of the next). The header language: "\t" starts the next section (the first is at the left margin, the second
// centred, the third at the right margin), "\p" is the page number and "\P" the page count. The header
// is printed in the italic font. A failing printer aborts the job (never left open) and the error passes.
#pragma once

#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "platform/runtime/dates.h"

namespace office {

struct GridPrintColumn {
    std::string caption;
    double width = 2000;  // twips, as the grid shows it
    bool right = false;   // numbers stand to the right of their cell
};

struct GridPrintSettings {
    std::string header;
    double marginLeft = 720, marginTop = 720, marginRight = 720, marginBottom = 1080;
    bool repeatHeadings = true;
    double fontSize = 8;              // points
    bool gridlines = true;            // row and column dividers
    uint32_t headingBack = 0xC0C0C0;  // red + 256 * green + 65536 * blue
};

// The caption, two blanks, the date as mm-dd-yyyy and "\tPage: \p of \P".
std::string GridPageHeader(const std::string& caption, rt::Date today);

// One page header with its page number and count put in: the sections in their order.
std::vector<std::string> HeaderSections(const std::string& header, int page, int pages);

// The rows a print of the grid window asks its recordset to read at once as it walks them in order
// (db::Recordset::setWalkRows).
inline constexpr int kPrintWalkRows = 500;

// The rows to print, read one at a time as their pages are made: nothing of the grid is copied whole, so a
// table of any size prints within the memory of a few pages.
class GridPrintRows {
public:
    virtual int Count() = 0;
    // The text of row r in column c (both 0-based).
    virtual std::string Cell(int r, size_t c) = 0;

protected:
    ~GridPrintRows() = default;
};

// Prints the rows (each a text per column) and ends the document. The page count. The document goes to
// its file or queue as its pages are made; memory that runs out on the way (in the printer or in reading a
// row) aborts the job as any failure does and passes on as the printer's error (prn::OutOfMemory).
int PrintGrid(prn::Printer& printer, const GridPrintSettings& settings, const std::vector<GridPrintColumn>& columns,
              GridPrintRows& rows);
// Page `page` (1-based) of that print alone, as a document of its own, its header numbered as in the whole
// print: what a preview shows, made when it is shown. Only that page's rows are read, so a preview of any
// size holds one page. The page count of the whole print. Failures as PrintGrid's.
int PrintGridPage(prn::Printer& printer, const GridPrintSettings& settings, const std::vector<GridPrintColumn>& columns,
                  GridPrintRows& rows, int page);
// For tests: the bytes of later bands' cells a print keeps while its first band is made (rows past them are
// read again in their band's turn); below 0 the program's own bound.
void SetKeptBytesForTests(long long bytes);

// The same for rows held in memory.
int PrintGrid(prn::Printer& printer, const GridPrintSettings& settings, const std::vector<GridPrintColumn>& columns,
              const std::vector<std::vector<std::string>>& rows);

}  // namespace office
