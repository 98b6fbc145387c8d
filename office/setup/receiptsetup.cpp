/*
 * Keeps the rules of the receipt preferences apart from any window: it turns typed texts and list
 * rows into settings cells and back, and moves cells and caption lines between the live settings,
 * the working copies and the files. OpenReceiptPreferences has to run first, because it fills
 * EditCells and EditCaptions, which the page-two functions change, ReceiptChanges compares and
 * SaveReceiptPreferences copies back. The check functions hold no state; the rest share the
 * Settings inside OfficeState.
 */
#include "office/setup/receiptsetup.h"

#include <cmath>
#include <optional>

#include "common/damagedfile.h"
#include "common/enums.h"
#include "common/filenames.h"
#include "common/lockretry.h"
#include "common/settingsfiles.h"
#include "common/settingswriters.h"
#include "office/core/settings.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"

namespace office {
namespace {

namespace C = SysDefCell;

// Open, compare and save all walk this same range. A cell outside it would be neither copied nor
// saved, and 250 is the last index of the 251-cell arrays.
constexpr size_t kFirstReceiptCell = 50;
constexpr size_t kLastReceiptCell = 250;

// The number a text stands for, rounded to a whole number (halves to even); nothing for a text that
// is not one number or lies beyond a double.
std::optional<double> WholeNumber(const std::string& text) {
    if (!rt::IsNumeric(text)) return std::nullopt;
    try {
        // In the default rounding mode halves go to the even neighbour: 1.5 and 2.5 both give 2.
        return std::nearbyint(rt::Val(text));
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace

// The row number itself is what the CutCommand cell stores, so the order is part of the saved
// data: a row inserted in the middle would change what existing settings mean.
const std::array<const char*, 15>& CutMethodCaptions() {
    static const std::array<const char*, 15> rows = {
        "No Automatic Paper Cutting",
        "Esc + i (Epson full cut)",
        "Esc + m (Epson partial cut)",
        "Esc + P + 0 (Citizen ful cut)",
        "Esc + P + 1 (Citizen partial cut)",
        "Citizen TVY Call (full cut)",
        "Citizen TVY Call (partial cut)",
        "ASCII 130 (set in printer driver)",
        "Epson TVY Call (Esc i)",
        "Esc + d + 0 (Star full cut)",
        "Esc + d + 1 (Star partial cut)",
        "Epson TVY Call (GS V 01)",
        "Star TVY Call (full cut)",
        "Star TVY Call (partial cut)",
        "Epson TM T88 No Cut Printer Driver",
    };
    return rows;
}

// Rows 0 to 5 are stored as their own number, so their order must stay. The last row has to remain
// at kStarTspRow, because it is stored as driver 2 plus a flag.
const std::array<const char*, 7>& DriverCaptions() {
    static const std::array<const char*, 7> rows = {
        "Generic/Text Only (Win95/98/Me)",
        "Other POS Receipt Driver",
        "Epson TM T88 Driver (All Windows Versions)",
        "Generic/Text Only (Windows 2000, xp)",
        "Star SP212 (Receipt) Driver (Windows 2000, xp)",
        "Epson TMU200 (Windows 2000, xp)",
        "Star TSP212 or TSP242 (Windows 2000, xp)",
    };
    return rows;
}

// With 15 rows a cell of 14 gives row 14, and a cell of 15 gives -1.
int CutRow(const std::array<uint8_t, 251>& cells) {
    const int v = cells[C::CutCommand];
    return v < static_cast<int>(CutMethodCaptions().size()) ? v : -1;
}

int DriverRow(const std::array<uint8_t, 251>& cells) {
    const int driver = cells[C::PrinterDriver];
    // The flag counts only beside driver 2, and must be looked at before the plain lookup: driver
    // 2 with flag 1 is row 6, driver 2 with flag 0 is row 2.
    if (driver == 2 && cells[C::StarTsp] == 1) return kStarTspRow;
    return driver < static_cast<int>(DriverCaptions().size()) ? driver : -1;
}

// Skipping -1 lets a stored value that the list cannot show survive a save.
void StoreCutRow(std::array<uint8_t, 251>& cells, int row) {
    if (row >= 0) cells[C::CutCommand] = static_cast<uint8_t>(row);
}

void StoreDriverRow(std::array<uint8_t, 251>& cells, int row) {
    if (row < 0) return;
    cells[C::PrinterDriver] = static_cast<uint8_t>(row == kStarTspRow ? 2 : row);
    // The flag is written for the other rows too. Were it left at 1 after a change from row 6 to
    // row 2, DriverRow would read row 6 back.
    cells[C::StarTsp] = row == kStarTspRow ? 1 : 0;
}

// Trimming only detects a blank text; the letter is taken from the untrimmed text. So "c9" gives
// "C" and cell 2, while " b" starts with a space and gives "A" and cell 0. With highest 'D', "e"
// also falls back to "A".
BoxEntry FormatLetterCheck(const std::string& text, char highest) {
    const std::string first = rt::Trim(text).empty() ? std::string("A") : rt::UCase(rt::Left(text, 1));
    int code = rt::Asc(first);
    if (code < 'A' || code > highest) code = 'A';
    const auto cell = static_cast<uint8_t>(code - 'A');
    return {FormatLetter(cell), cell};
}

std::string FormatLetter(uint8_t cell) { return rt::Chr('A' + cell); }

// Here the trimmed text is used and must be exactly one character long: " c " gives "C" and 3,
// "ab" gives "None".
BoxEntry StatementFileCheck(const std::string& text) {
    const std::string t = rt::Trim(text);
    if (rt::Len(t) == 1) {
        const std::string letter = rt::UCase(t);
        const int code = rt::Asc(letter);
        // 64 is one below the code of 'A', so letters start at 1 and 0 stays free for "None".
        if (code >= 'A' && code <= 'Z') return {letter, static_cast<uint8_t>(code - 64)};
    }
    return {"None", 0};
}

std::string StatementLetter(uint8_t cell) { return cell >= 1 && cell <= 26 ? rt::Chr(64 + cell) : "None"; }

// The length is measured on the raw text, blanks included. The text is returned as typed while the
// cell gets the rounded value: with kReverseBox "1.5" stays on show and stores 2, but "0.5" rounds
// to 0, misses the low bound of 1 and falls back. A bound above 255 would not fit the cell.
BoxEntry NumberBoxCheck(const std::string& text, const NumberBox& box) {
    if (rt::Len(text) <= box.longest) {
        const std::optional<double> v = WholeNumber(text);
        if (v && *v >= box.low && *v <= box.high) return {text, static_cast<uint8_t>(*v)};
    }
    return {box.fallbackText, box.fallback};
}

std::string CutLine(const std::string& text, int length) { return rt::Left(text, length); }

std::string CutStoreText(int line, const std::string& text) {
    return CutLine(text, line == 5 || line == 6 ? kInvoiceLineLength : kHeadingLength);
}

// Mode 0 hands over to the reading function; the rest of the body is the writing path.
bool InInvoiceLines(OfficeState& st, int16_t mode, const std::array<std::string, 10>* shown) {
    if (mode == 0) return suite::InInvoiceLines(st, OfficeRetryLimits(st), true);
    ui::Hourglass busy;
    // Only the lines changed here go over the file as it stands; a file that does not read whole is
    // reported and left as it is.
    std::array<std::string, 10> lines = st.Settings.Captions;
    // The array goes in holding the present captions and comes back with the lines as written, so
    // it is a copy: on any other outcome Settings.Captions is still untouched.
    if (suite::UpdateCaptionsFile(st, OfficeRetryLimits(st), shown, lines, "  (Sub: InInvoiceLines)",
                                  suite::BoxTitle(st)) != suite::WriteOutcome::Written)
        return false;
    st.Settings.Captions = lines;
    return true;
}

// The result of the read is not looked at; if the file gives nothing, the captions already in
// memory become the working copies.
void OpenReceiptPreferences(OfficeState& st) {
    InInvoiceLines(st, 0);
    auto& s = st.Settings;
    // The zero copies are raised in the live cells before the copying below. Raised afterwards in
    // the working copies alone, they would look like a change the user made.
    for (int copies : {C::TapeCopies, C::TractorCopies, C::LaserCopies})
        if (s.Cells[static_cast<size_t>(copies)] == 0) s.Cells[static_cast<size_t>(copies)] = 1;
    for (size_t n = kFirstReceiptCell; n <= kLastReceiptCell; ++n) s.EditCells[n] = s.Cells[n];
    for (size_t i = 1; i <= 9; ++i) s.EditCaptions[i] = s.Captions[i];
}

// List rows count here only once StoreCutRow or StoreDriverRow has put them into the working
// cells.
bool ReceiptChanges(const OfficeState& st) {
    const auto& s = st.Settings;
    for (size_t n = kFirstReceiptCell; n <= kLastReceiptCell; ++n)
        if (s.EditCells[n] != s.Cells[n]) return true;
    for (size_t i = 1; i <= 9; ++i)
        if (s.EditCaptions[i] != s.Captions[i]) return true;
    return false;
}

// The list rows must reach the working cells before those are copied into the live ones, or the
// picks would miss this save.
bool SaveReceiptPreferences(OfficeState& st, int cutRow, int driverRow) {
    auto& s = st.Settings;
    StoreCutRow(s.EditCells, cutRow);
    StoreDriverRow(s.EditCells, driverRow);
    for (size_t n = kFirstReceiptCell; n <= kLastReceiptCell; ++n) s.Cells[n] = s.EditCells[n];
    // Taken before the next loop overwrites the live captions: it is the base against which
    // InInvoiceLines finds the changed lines, and what is put back when the write fails.
    const std::array<std::string, 10> shown = s.Captions;
    for (size_t i = 1; i <= 9; ++i) s.Captions[i] = s.EditCaptions[i];
    const bool cells = GetSystemDefaults(st, 1);
    // The captions are written whatever became of the cells; only those changed here go over the file.
    const bool captions = InInvoiceLines(st, 1, &shown);
    // Not saved: the captions stay as read, and the next OK writes the changes again.
    if (!captions) s.Captions = shown;
    return cells && captions;
}

// The row is the box index and the column the printer type. Box 16 exists only for laser, boxes 19
// and 20 only for tape. Since 0 marks a hidden box, cell 0 itself cannot be used in this table.
const std::array<std::array<int, 3>, 21>& PageTwoCells() {
    static const std::array<std::array<int, 3>, 21> cells = {{
        {C::TapeNameAddress, C::TractorNameAddress, C::LaserNameAddress},
        {C::TapeCustomerCode, C::TractorCustomerCode, C::LaserCustomerCode},
        {C::TapePhone, C::TractorPhone, C::LaserPhone},
        {C::TapeSalesperson, C::TractorSalesperson, C::LaserSalesperson},
        {C::TapeSignOrders, C::TractorSignOrders, C::LaserSignOrders},
        {C::TapeSignCards, C::TractorSignCards, C::LaserSignCards},
        {C::TapeSignInHouse, C::TractorSignInHouse, C::LaserSignInHouse},
        {C::TapeTaxMark, C::TractorTaxMark, C::LaserTaxMark},
        {C::TapePriceMethod, C::TractorPriceMethod, C::LaserPriceMethod},
        {C::TapeFoodStampMark, C::TractorFoodStampMark, C::LaserFoodStampMark},
        {C::TapeListVsYour, C::TractorListVsYour, C::LaserListVsYour},
        {C::TapePause, C::TractorPause, C::LaserPause},
        {C::TapeRentalPrefix, C::TractorRentalPrefix, C::LaserRentalPrefix},
        {C::TapeRentalSignature, C::TractorRentalSignature, C::LaserRentalSignature},
        {C::TapeDueDate, C::TractorDueDate, C::LaserDueDate},
        {C::TapeInvoiceDefault, C::TractorInvoiceDefault, C::LaserInvoiceDefault},
        {0, 0, C::LaserLogo},
        {C::TapeTaxNumber, C::TractorTaxNumber, C::LaserTaxNumber},
        {C::TapeAutoInvoice, C::TractorAutoInvoice, C::LaserAutoInvoice},
        {C::TapeQtyLineOnlyMulti, 0, 0},
        {C::TapeWidth42, 0, 0},
    }};
    return cells;
}

// The type is used as a column index without a check, so it must be 0, 1 or 2.
std::array<bool, 21> PageTwoTicks(const OfficeState& st, int type) {
    std::array<bool, 21> ticks{};
    for (size_t box = 0; box < ticks.size(); ++box) {
        const int cell = PageTwoCells()[box][static_cast<size_t>(type)];
        // The test for 0 comes first, so a hidden box reads as not ticked whatever cell 0 holds.
        ticks[box] = cell != 0 && st.Settings.EditCells[static_cast<size_t>(cell)] != 0;
    }
    return ticks;
}

void StorePageTwoTicks(OfficeState& st, int type, const std::array<bool, 21>& ticks) {
    for (size_t box = 0; box < ticks.size(); ++box) {
        const int cell = PageTwoCells()[box][static_cast<size_t>(type)];
        // Ticks are stored as 1, so a cell that held another nonzero value becomes 1 and then
        // differs from its live cell in ReceiptChanges.
        if (cell != 0) st.Settings.EditCells[static_cast<size_t>(cell)] = ticks[box] ? 1 : 0;
    }
}

// These are the two rows that StoreDriverRow stores as driver 2.
bool OffersLogoAndHeading(int driverRow) { return driverRow == 2 || driverRow == kStarTspRow; }

std::string LogoAdvanceCheck(const std::string& text) {
    double v = 0;
    try {
        v = rt::Val(text);
    } catch (const rt::RuntimeError&) {
        return "0";
    }
    // The limit is tested before rounding, so "30.4" turns into "0" here, while "12.5" stays as
    // typed.
    return v < 0 || v > kMostLogoLines ? std::string("0") : text;
}

// Rounds before testing, so raw "30.4" would give 30. Given the text that LogoAdvanceCheck
// returned, the two agree: "12.5" gives 12, and "0" gives 0.
uint8_t LogoAdvanceValue(const std::string& text) {
    double v = 0;
    try {
        v = std::nearbyint(rt::Val(text));
    } catch (const rt::RuntimeError&) {
        return 0;
    }
    return v < 0 || v > kMostLogoLines ? 0 : static_cast<uint8_t>(v);
}

}  // namespace office
