// The receipt setup's procedures: what the receipt preferences (`rcptinpt`), their second pages
// (`rcptinp2`, `Universe`) and the logo window (`TM88Printer`) do to the settings, without a window.
//
//   office::OpenReceiptPreferences(st);          // captions read, copies cells of 0 made 1, working copies taken
//   st.Settings.EditCells[SysDefCell::TapeFormat] = office::FormatLetterCheck(" b", 'H').cell;
//   if (office::ReceiptChanges(st)) ...           // "&Cancel" asks first
//   office::SaveReceiptPreferences(st, cutRow, driverRow);  // "&OK / Save": cells and captions.tvy
//
// The windows edit cells 50 to 250 of Settings.EditCells and lines 1 to 9 of Settings.EditCaptions; only
// the save copies them into the live settings and writes the files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "office/core/state.h"

namespace office {

// The paper-cut list (rows 0 to 14, stored in cell 61) and the printer-driver list (rows 0 to 6; row 6
// is stored as driver 2 with the Star TSP cell 154 set).
const std::array<const char*, 15>& CutMethodCaptions();
const std::array<const char*, 7>& DriverCaptions();
inline constexpr int kStarTspRow = 6;
// The row a list shows for a stored value, -1 (no entry) when the value lies outside the list.
int CutRow(const std::array<uint8_t, 251>& cells);
int DriverRow(const std::array<uint8_t, 251>& cells);
// A list row into the cells; row -1 (no entry picked) leaves them as they are.
void StoreCutRow(std::array<uint8_t, 251>& cells, int row);
void StoreDriverRow(std::array<uint8_t, 251>& cells, int row);

// What a box shows after its leave check, and the value its cell takes.
struct BoxEntry {
    std::string text;
    uint8_t cell = 0;
    bool operator==(const BoxEntry&) const = default;
};
// A receipt-format box: "A" up to `highest` ('H' tape, 'D' tractor-fed and laser), case ignored, only
// the first character counts; anything else is "A".
BoxEntry FormatLetterCheck(const std::string& text, char highest);
std::string FormatLetter(uint8_t cell);
// A statement-file box: one letter "A" to "Z" stores 1 to 26; anything else shows "None" and stores 0.
BoxEntry StatementFileCheck(const std::string& text);
std::string StatementLetter(uint8_t cell);
// A number box: a text longer than `longest`, not a number, or (rounded, halves to even) outside
// low..high shows the fallback; otherwise the text stays as typed.
struct NumberBox {
    int longest;
    int low;
    int high;
    const char* fallbackText;
    uint8_t fallback;
};
inline constexpr NumberBox kCopiesBox{2, 1, 99, "1", 1};
inline constexpr NumberBox kAdvanceBox{2, 1, 20, "0", 0};
inline constexpr NumberBox kReverseBox{3, 1, 120, "0", 0};
BoxEntry NumberBoxCheck(const std::string& text, const NumberBox& box);

// Longest heading line (caption lines 1 to 4, and 7 to 9) and invoice line (5 and 6).
inline constexpr int kHeadingLength = 38;
inline constexpr int kInvoiceLineLength = 78;
// The first `length` characters.
std::string CutLine(const std::string& text, int length);
// Caption line 5 to 9 as the store-texts window cuts it when its box is left.
std::string CutStoreText(int line, const std::string& text);

// InInvoiceLines: mode 0 reads captions.tvy into lines 1 to 9 of Settings.Captions (lines the file does
// not give keep what they held, without a message); any other mode replaces the file with those lines.
// A held file is retried by the office's rule (tag "  (Sub: InInvoiceLines)"). False when the file
// could not be written (reported; the file keeps what it held) or the box was answered Cancel.
// Mode 1 reads the file again under the hold its new one is put in place under: a file that does not give
// its nine lines whole is reported as damaged and left as it is. With `shown` (the captions as the window
// read them), only the captions that differ from `shown` go over what it holds: another station's caption
// saved while the window was open stays, and Settings.Captions takes the lines as written.
bool InInvoiceLines(OfficeState& st, int16_t mode, const std::array<std::string, 10>* shown = nullptr);

// The opening of the receipt preferences: captions.tvy read, each copies cell of 0 set to 1 in the live
// cells, cells 50 to 250 and caption lines 1 to 9 copied into the working copies.
void OpenReceiptPreferences(OfficeState& st);
// Whether the working copies differ from the live settings (cells 50 to 250, lines 1 to 9, case kept).
bool ReceiptChanges(const OfficeState& st);
// "&OK / Save": the list rows into the working cells (-1 leaves a cell as stored), the working copies
// into the live settings, the cells saved (GetSystemDefaults), then captions.tvy written. False when
// either could not be saved (reported).
bool SaveReceiptPreferences(OfficeState& st, int cutRow, int driverRow);

// The second page's 21 boxes: the cell each writes for the tape (0), tractor-fed (1) and laser (2)
// printer; 0 where the box is hidden for that type.
const std::array<std::array<int, 3>, 21>& PageTwoCells();
// The boxes' ticks for a type from the working cells, and back (hidden boxes write nothing).
std::array<bool, 21> PageTwoTicks(const OfficeState& st, int type);
void StorePageTwoTicks(OfficeState& st, int type, const std::array<bool, 21>& ticks);
// Whether the second page offers "Logo and Heading": for driver rows 2 and 6.
bool OffersLogoAndHeading(int driverRow);

// The logo window's line count: the box's text after its leave check ("0" for a number below 0 or above
// 30, else the text as typed), and the value cell 153 takes (rounded, halves to even).
inline constexpr int kMostLogoLines = 30;
std::string LogoAdvanceCheck(const std::string& text);
uint8_t LogoAdvanceValue(const std::string& text);

}  // namespace office
