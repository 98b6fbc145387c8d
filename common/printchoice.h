// The printer a program's Print Setup chose, kept for the station from one run to the next, as the
// registers keep their receipt printer in the station file: POSDATA\printers.ini in the program folder,
// two lines for each Print Setup that keeps one,
//
//   office.device=Print to File (PDF)
//   office.file=/home/store/reports/statement.pdf
//
// (the device name of an installed printer, or "Print to File (PDF)" and its file; UTF-8, so that any
// file name comes back as it was). A line that begins with "#" is a remark; a file whose Print Setups
// keep nothing holds one remark line, so that an empty file is always one cut to nothing, told as such. A program takes its choice up when it makes its printer object and
// keeps it when the object goes:
//
//   printer_ = prn::MakeSystemPrinter(map);
//   suite::TakeUpPrinterChoice(st, *printer_, suite::kOfficePrintSetup);
//   ...
//   suite::KeepPrinterChoice(st, *printer_, suite::kOfficePrintSetup);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/suitestate.h"
#include "platform/print/printer.h"

namespace suite {

// A Print Setup of a program: the name its choice is kept under and the words that tell the user where
// it is (the no-printer error says to choose "Print to File (PDF)" there).
struct PrintSetupPlace {
    std::string_view key;
    std::string_view place;
};
inline constexpr PrintSetupPlace kOfficePrintSetup{"office", "File > Print Setup"};
inline constexpr PrintSetupPlace kTableWindowPrintSetup{"office table window", "the table window's File > Print Setup"};
inline constexpr PrintSetupPlace kLabelPrintSetup{"pellum", "File > Print Setup"};

// The station's printers.ini, and the lines of its bytes (LF or CR LF ends a line; kept as UTF-8).
std::string PrinterChoicesPath(const SuiteState& st);
std::vector<std::string> PrinterChoiceLines(const std::string& bytes);

// Gives a program's new printer object the place of its Print Setup and makes the choice kept under it
// current: a PDF file (whose jobs each take a free name, so that no file of an earlier run is replaced),
// or the installed printer of that device name. A printer no longer installed stays the choice
// (prn::GonePrinter: its jobs fail naming it, never going to another printer); nothing kept, or a file that
// cannot be read, leaves the printer as it is (the default one).
void TakeUpPrinterChoice(const SuiteState& st, prn::Printer& printer, const PrintSetupPlace& setup);

// Keeps the current printer of `printer` under `setup`: a PDF file, or an installed printer other than
// the default one; the default printer (or none) keeps nothing, so the next run starts on the default
// again. The other Print Setups' lines stay. A file that cannot be written loses only the choice: a box
// says so (the file and why, under the program's title), and false.
bool KeepPrinterChoice(const SuiteState& st, const prn::Printer& printer, const PrintSetupPlace& setup);

}  // namespace suite
