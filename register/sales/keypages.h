// The product-key pages: rows of table "Programmable Key Matrix" in the station's pkeys.mdb
// (database 12). Page 0 is rows 1 to 27 (24 page keys, then 3 product keys); page p of 1 to 24 is rows
// 24p + 4 to 24p + 27 (24 product keys).
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "register/core/state.h"

inline constexpr int kPageKeys = 24;        // keys 0 to 23 on every page
inline constexpr int kMainProductKeys = 3;  // keys 24 to 26, page 0 only
inline constexpr int kUpKey = 27;           // "Up", pages 1 to 24 only
inline constexpr int kLastKeyPage = 24;

// The first row number of a page and how many rows it reads.
int KeyPageFirstRow(int page);
int KeyPageRowCount(int page);

// One key as its row gives it.
struct KeyRow {
    std::string Label;        // "Key Label" ("" for a null)
    std::string Icon;         // "icon" trimmed ("" for none)
    std::string ProductCode;  // "Product Code" trimmed ("" for a null)
};

// Seeks row `number` in DbHandles.PKeys. Nothing when the row is missing or the table cannot be read.
std::optional<KeyRow> ReadKeyRow(RegisterState& st, int number);

// The box text of a failure while a page's keys are coloured and shown: the error's text, a line break,
// "Error: " with its number (7 for running out of memory) and " Occurred in Sub getpkeys."; a failure
// that has no number says only where it occurred.
std::string KeyPageErrorText(const std::exception& e);
