/*
 * Ties the 45 boxes of each rights page to their level cells and screen places, and turns box text
 * into levels and back. The two tables and PlaceOfLevelBox share one box index, so an entry's
 * position in a table decides where it stands on the screen. For text, LevelText makes what is
 * shown, CheckLevelText accepts, corrects or refuses what was typed, and LevelOfText makes the
 * accepted text a number to store. The tables are built once, on first use, and do not change
 * afterwards.
 */
#include "office/setup/passlistrules.h"

#include <cmath>

#include "platform/runtime/strings.h"

namespace office {

// The boxes follow the screen, not the cell numbers: the fourth box edits cell 17 and the
// fifteenth cell 5. Cells 1 to 45 occur once apiece, so no two boxes write the same level; cell 0
// is the protection switch in passlist.
const std::array<LevelBox, kLevelBoxes>& RegisterLevelBoxes() {
    static const std::array<LevelBox, kLevelBoxes> boxes = {{
        {"Show Inventory/Cost Info:", 1},      {"Accept In-House Credit:", 2},
        {"Accept Checks:", 3},                 {"Accept Credit Cards:", 17},
        {"Accept User Defined 1:", 18},        {"Accept User Defined 2:", 19},
        {"Accept User Defined 3:", 20},        {"Show Credit Limits:", 29},
        {"Change Credit Limits:", 30},         {"Show Customer History:", 31},
        {"Access Customer Notes:", 32},        {"Set Auto Customer Tax:", 33},
        {"Change Customer Price Code:", 34},   {"Show Drawer Totals:", 16},
        {"Change/Clear Drawer Totals:", 5},    {"Bypass Close Register Warning:", 35},
        {"Allow to Close Register:", 39},      {"Change Product Prices:", 6},
        {"Change Default Tax:", 7},            {"Apply Discounts:", 8},
        {"Allow Cash Paid Out:", 10},          {"Process a Sales Return:", 12},
        {"Access Product Information:", 13},   {"Change Default Receipt:", 14},
        {"Allow Editing of Receipts:", 36},    {"Allow Void Last Transaction:", 11},
        {"Allow Void Past Transaction:", 37},  {"Accept Layaways:", 9},
        {"Show Items on Layaway:", 21},        {"Edit Layaway Item List:", 22},
        {"Show Rented Item List:", 23},        {"Edit/Turn-in Rented Items:", 24},
        {"Rent Items Recorded as Out:", 38},   {"Show Serial Number List:", 25},
        {"Edit Serial Number List:", 26},      {"Show Account Transactions:", 27},
        {"Edit Account Transactions:", 28},    {"Open Cash Drawer (No Sale):", 4},
        {"Add Products 'On-the-Fly':", 15},    {"Allow 40 Column Sales Rpts:", 40},
        {"Allow 80 Column Sales Rpts:", 41},   {"Quick Inventory Adjustments:", 42},
        {"Reserved:", 43},                     {"Reserved:", 44},
        {"Reserved:", 45},
    }};
    return boxes;
}

const std::array<LevelBox, kLevelBoxes>& OfficeLevelBoxes() {
    static const std::array<LevelBox, kLevelBoxes> boxes = [] {
        const char* labels[kLevelBoxes] = {
            "Access Selvo Office:",         "Access Product DBs:",          "Access Purchase Orders DB:",
            "Access Customer DB:",          "Access Employee DB:",          "Access Vendor DB:",
            "Access Layaway DB:",           "Access A/R Transactions DB:",  "Access Rental DB:",
            "Access Customer History DB:",  "Access Kits DB:",              "Access Sales Totals DB:",
            "Access Open Transactions DB:", "Access Tax Exempt DB:",        "Access Serial Numbers DB:",
            "Access Gift Certificates DB:", "Access Paid Out DB:",          "Access Company Info DB:",
            "Access Consignor DB:",         "Compact or Repair DBs:",       "Modify Sales Taxes:",
            "Modify Receipt Defaults:",     "Modify System Preferences:",   "Modify Password Levels:",
            "Modify Equipment Options:",    "Access Sales Reports:",        "Access Mngt & Custom Reports:",
            "Access Accounts Receivable:",  "Access Customer Labels:",      "Close Month:",
            "Close Year:",                  "Zero Life Sales:",             "Access/Zero Commissions:",
            "Access/Zero Consignments:",    "Match Products Databases:",    "Import:",
            "Clear Past Receipts:",         "Access Transaction Log DB:",   "Access Archived DBs:",
            "Access QuickBooks Files:",     "Access Drawer Totals DB:",     "Reserved:",
            "Reserved:",                    "Reserved:",                    "Reserved:",
        };
        std::array<LevelBox, kLevelBoxes> b{};
        // Here position alone gives the cell: the first label gets 50, "Compact or Repair DBs:" at
        // index 19 gets 69 and the last gets 94. A label put in or taken out would shift those
        // after it to other cells.
        for (int i = 0; i < kLevelBoxes; ++i) b[static_cast<size_t>(i)] = {labels[i], 50 + i};
        return b;
    }();
    return boxes;
}

LevelBoxPlace PlaceOfLevelBox(int i) {
    static const int boxLefts[] = {2540, 5700, 8660};
    static const int labelLefts[] = {80, 3240, 6200};
    // Boxes run down one column before the next starts. Index 17 is column 1, row 2: its box
    // stands at 5700, 900 and its label at 3240, 960. The index must be 0 to 44, since 45 would
    // ask for a fourth column that the tables lack.
    const int column = i / 15;
    const int row = i % 15;
    return {boxLefts[column], 360 * row + 180, labelLefts[column], 360 * row + 240};
}

std::optional<std::string> CheckLevelText(const std::string& text) {
    if (rt::Trim(text).empty()) return std::string("0");
    if (!rt::IsNumeric(text)) return std::nullopt;
    const double v = rt::Val(text);
    if (v < 0) return std::nullopt;
    // A 99.5 is cut to "99" as well, so no accepted text can round up to 100.
    if (v > 99) return std::string("99");
    return text;
}

std::string LevelRefusedText(const std::string& typed, const std::string& kept) {
    // Text from the office page can start with a blank, which is trimmed off for the sentence.
    return "\"" + typed + "\" is not a level from 0 to 99, so the box stays " + rt::Trim(kept) + ".";
}

uint8_t LevelOfText(const std::string& text) {
    if (!rt::IsNumeric(text)) return 0;
    // The default rounding mode rounds halves to even.
    const double v = std::nearbyint(rt::Val(text));
    if (!(v > 0)) return 0;
    // The bound comes before the cast because a double beyond the range of uint8_t has no defined
    // conversion.
    return v > 255 ? 255 : static_cast<uint8_t>(v);
}

std::string LevelText(uint8_t level, bool officePage) { return officePage ? rt::Str(level) : rt::CStr(level); }

}  // namespace office
