// The rows the maker writes: those every new store has, and the sample store's products, customers,
// employees, key pages and two filed receipts. Used by the maker only; the sample passwords are named in
// the README.
#pragma once

#include <string>

#include "platform/db/dao.h"

namespace store::detail {

// The sales totals' rows 0 to 117, every amount 0. `folder` holds the store file.
void FillNewStore(db::Workspace& ws, const std::string& folder);

// The sample store's rows, on top of FillNewStore.
void FillSampleStore(db::Workspace& ws, const std::string& folder);

// The installed sample store's day of sales on the sales totals and its two closes not yet exported
// (makestore --sample): something for the month close and the accounting export to work on. The tests'
// sample stores start without them.
void FillSampleDay(const std::string& folder);

// Rows 1 to 603 of the product-key table in the file at `path`, each with its place in words; the
// sample also labels pages and puts products on keys.
void FillProductKeys(db::Workspace& ws, const std::string& path, bool sample);

// What a key row's place is, in words: "Page 0, key for page 3", "Page 0, product key 2", "Page 5, key 12".
std::string KeyPosition(int number);

// The sample employees' IDs and passwords (for the README and the tests).
inline constexpr const char* kManagerId = "MGR";
inline constexpr const char* kManagerPassword = "4321";
inline constexpr const char* kCashierId = "CASH";
inline constexpr const char* kCashierPassword = "1234";

// The transaction numbers of the sample store's two filed receipts: a tape sale and a laser invoice.
inline constexpr const char* kSampleTapeReceipt = "003012";
inline constexpr const char* kSampleLaserReceipt = "000777";

}  // namespace store::detail
