// The address offsets that the user shifts in the offsets window (`addoff`): which pair of sptdata.tvy
// values each mode edits, the limits of its boxes, its caption and instructions.
//
//   const office::AddressOffsetMode* m = office::AddressOffsets(st.FormArgs.ModeWord);   // 0 to 3
//   st.SptOnlyData.*m->left = 120;      // on OK; written to sptdata.tvy when the office closes
//
// Modes: 0 the purchase order's address window, 1 the address labels, 2 the A/R statement's address
// window, 3 the consignment report's address window. The labels print at 100 and 745 twips plus their
// offsets, so the label limits -100 and -745 bring the first label to the page's origin.
#pragma once

#include <cstdint>

#include "office/core/state.h"

namespace office {

struct AddressOffsetMode {
    const char* caption;
    int16_t SptOnlyDataRecord::*left;  // horizontal: positive moves right (Text1)
    int16_t SptOnlyDataRecord::*top;   // vertical: positive moves down (Text2)
    int leftLow, leftHigh;
    int topLow, topHigh;
    const char* instructions;
};

// The scroll bars of every mode run from -1440 to 2880; the boxes clamp to the mode's limits.
inline constexpr int kOffsetBarLow = -1440;
inline constexpr int kOffsetBarHigh = 2880;

// The mode of FormArgs.ModeWord, nullptr for a number outside 0 to 3.
const AddressOffsetMode* AddressOffsets(int mode);

}  // namespace office
