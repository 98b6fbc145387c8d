// The layout of the transaction-number file Ndata.tvy in the data folder: 100 bytes of 16-bit
// little-endian cells at 1-based positions, the marker 1212 at position 99. The registers take their
// numbers from it; the back office reads it and sets the two counters.
#pragma once

#include <cstdint>

namespace NdataCell {
inline constexpr int Sequence = 1;
inline constexpr int Block = 5;
inline constexpr int JournalBlocks = 9;
inline constexpr int RegisterOpen = 13;
inline constexpr int Date = 17;  // 10 characters
inline constexpr int Marker = 99;
inline constexpr int Size = 100;
inline constexpr int16_t MarkerValue = 1212;
}  // namespace NdataCell
