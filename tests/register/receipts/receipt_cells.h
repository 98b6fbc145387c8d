// The twelve receipt cells that Modify Receipt works on, read and set as a map of cell number to value,
// and the cells a test opens the window on.
#pragma once

#include <map>

#include "register/core/state.h"
#include "register/receipts/rcptselect.h"

namespace receipt_cells {

using Cells = std::map<int, int>;

inline Cells TwelveOf(const RegisterState& st) {
    Cells c;
    for (int n : Rcptselect::kCells) c[n] = st.Settings.cell(n);
    return c;
}

inline void SetCells(RegisterState& st, const Cells& cells) {
    for (auto [n, v] : cells) st.Settings.Cells[static_cast<size_t>(n)] = static_cast<uint8_t>(v);
}

// Each layout's own cells at opening: tape, tractor-fed and laser told apart by their values; receipt
// printing off.
inline const Cells kOpening = {{100, 0}, {140, 0}, {142, 0}, {72, 0},  {99, 1},  {125, 0},
                               {62, 2},  {88, 4},  {115, 6}, {71, 1},  {97, 5},  {124, 7}};

}  // namespace receipt_cells
