/*
 * Holds a fixed table that tells the offsets window which two stored values a mode edits, within
 * which limits and with which texts. The table holds member pointers rather than values, so the
 * caller applies them to its own SptOnlyDataRecord.
 */
#include "office/documents/offsets.h"

namespace office {

namespace {

constexpr const char* kLabelInstructions =
    "You may adjust for variations in the Address location by assigning a twip value to the vertical and/or "
    "horizonal printing locations.  There are 1440 twips to an inch.  Negitive twips move the Address up and to "
    "the left, while positive twips move the Address down and to the right.  Settings will be retained. (1/16 "
    "inch = 90 twips)";
constexpr const char* kWindowInstructions =
    "Differences in envelope windows may cause variations in the desired printing locations.  You may adjust for "
    "those small variations by assigning a twip value to the vertical and/or horizonal printing locations.  There "
    "are 1440 twips to an inch.  Negitive twips move the address up and to the left, while positive twips move "
    "the address down and to the right.  Settings will be retained. (1/16 inch = 90 twips)";

// The row's position is the mode number, so the order must not change. The four limits are left
// low, left high, top low, top high; all are int, so swapped ones would still compile.
const AddressOffsetMode kOffsetModes[] = {
    {"PO Address Window Adjustments", &SptOnlyDataRecord::POAddressLeft, &SptOnlyDataRecord::POAddressTop, -1300,
     2880, -1440, 2880, kWindowInstructions},
    {"Address Location Adjustments", &SptOnlyDataRecord::LabelLeft, &SptOnlyDataRecord::LabelTop, -100, 1440, -745,
     1440, kLabelInstructions},
    {"A/R Address Window Adjustments", &SptOnlyDataRecord::ARWindowLeft, &SptOnlyDataRecord::ARWindowTop, -1300,
     2880, -1440, 2880, kWindowInstructions},
    {"Consignment Report Address Window Adjustments", &SptOnlyDataRecord::ConsignLeft,
     &SptOnlyDataRecord::ConsignTop, -1300, 2880, -1440, 2880, kWindowInstructions},
};

}  // namespace

const AddressOffsetMode* AddressOffsets(int mode) {
    // The upper bound is written out and must grow with the table. The returned pointer refers to
    // static data and is not to be deleted.
    if (mode < 0 || mode > 3) return nullptr;
    return &kOffsetModes[mode];
}

}  // namespace office
