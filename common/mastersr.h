// The master sales report: the end-of-day summary of the sales figures (table "sales", rows 0 to 117:
// day, month and year values side by side). The register prints it and appends it to DMSR.TXT at every
// close of the registers; the back office reprints it. This is its composition only: a list of steps
// (lines of texts at character columns, bold, font, new page, end of document) that the file writer and
// the printer both play.
//
// Layouts by mode:
//   0  printer, 40 columns, the day:            caption from column 2, day cell from 29
//   1  printer, 40 columns, day and month:      caption alone, then day cell from 16 and month cell from 29
//   2  printer, 80 columns, two pages:          caption from column 4, cells from 39, 54 and 69
//   3  the file: as mode 2, a blank line holding one blank
//   4  the back office's reprint, 80 columns, two pages: as mode 2, but the title ends with the month
//      column's name (the long date for the current column), every tax not in use shows its whole
//      block as "OFF", the tenders read "In-House Credit:" and "Food Stamps:", and the receipt font is
//      set at each page heading only; a caption reaching past column 38 puts its figures on the next line
// A cell is 10 characters, its value right-aligned; a wider value keeps every digit: it grows left over
// blanks only, and otherwise starts right after the text before it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace prn {
class Printer;
}

namespace suite::msr {

namespace Mode {
inline constexpr int16_t Day40 = 0;
inline constexpr int16_t DayMonth40 = 1;
inline constexpr int16_t Printer80 = 2;
inline constexpr int16_t File = 3;
inline constexpr int16_t Office80 = 4;
}  // namespace Mode

// The figures the report reads: element r holds the Current value of sales row r.
inline constexpr size_t kFigures = 118;
using Figures = std::array<Money, kFigures>;

struct Options {
    std::string moneyFormat = "########0.00";  // "$########0.00" with dollar signs
    std::array<bool, 3> taxOn{true, true, true};
    std::array<std::string, 3> userTenders;  // the names of the three user-defined tenders (ending in ':')
    int printerDriver = 0;                   // settings cell 73: drivers 2 and 5 take the narrow font
    rt::Date today;
    std::string titlePeriod;  // mode 4: the month column's name; empty for the current column
};

// A text placed from a character column (1-based).
struct Placed {
    int column = 1;
    std::string text;
};

struct Step {
    enum class Op {
        Line,     // the texts in `parts` on one line; none: a blank line
        Bold,     // `on`
        Font,     // the station's printer font of kind `fontKind` (0 the receipt font, 2 the narrow one)
        NewPage,
        EndDoc,
    };
    Op op = Op::Line;
    std::vector<Placed> parts;
    bool on = false;
    int16_t fontKind = 0;
};

// A value line of the 80-column layout: `caption` from `captionColumn`, the three texts right-aligned in
// the 10-column cells from 39, 54 and 69 (a wider text keeps every digit, as above).
std::vector<Placed> ValueParts(const std::string& caption, int captionColumn, const std::array<std::string, 3>& texts);

// The whole report in `mode`.
std::vector<Step> Compose(const Figures& figures, const Options& options, int16_t mode);

// Plays the steps on the printer: each text at its character column (Tab), bold, new page, end of
// document; a Font step calls `font` with its kind, to set the printer font. Errors pass to the caller
// (which aborts the open document).
void Play(prn::Printer& printer, const std::vector<Step>& steps, const std::function<void(int16_t kind)>& font);

// The file form of the steps (Line steps only): blanks before every column, a blank line as one blank,
// every line ending in CR LF; UTF-8 texts as the suite's files hold them (ANSI).
std::string FileText(const std::vector<Step>& steps);

// The title's dates: "Sunday, December 13, 2026" and "13-Dec-26".
std::string LongDate(const rt::Date& d);
std::string MediumDate(const rt::Date& d);

}  // namespace suite::msr
