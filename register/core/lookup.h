// A product code into the open transaction: the look-up into CurrentProduct and the next line, the
// component lines of a carry-along product, and the questions the sales screen asks about the product of
// the current line (available quantity with bulk packs, a rental item that is in, a free gift-certificate
// or serial number). The product table's index is "Product Code" between look-ups.
#pragma once

#include <cstdint>
#include <string>

#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Looks `code` up by product code and, when settings cell 46 is 1, by SKU. Found: CurrentProduct is
// filled and `code` becomes ""; mode 0 also fills the line TransHeader.CurrentLine (second description,
// standard quantity, flags, kind, the customer's tax code). Not found: `code` becomes "1" and nothing is
// written. Mode 1 is for information only: the line is not touched. Database errors pass to the caller.
void getproduct(RegisterState& st, std::string& code, int16_t mode);

// True (-1) when the current line's quantity is not available in inventory counting two levels of bulk
// packs (DialogExchange.BulkInfoText then holds the quantity that is); else 0. Only product lines are
// tested, only with settings cell 12 on, never for a kitted product.
int16_t AvailableQty(RegisterState& st);

// DialogExchange.BulkInfoText := the quantity available for the current line's product, bulk packs
// counted; "N/A" for a line that is not a product.
void BulkInfo(RegisterState& st);

// 0 when the current line is a rental whose item is out (its product's inventory is 0); else 1.
int16_t RentalAvailable(RegisterState& st);

// `number` (upper case) becomes "OKSN" when no gift certificate carries it; otherwise, and when the
// table cannot be read, it stays as it is.
void CheckGiftSN(RegisterState& st, std::string& number);

// Adds the component lines of the carry-along product `code` (upper case, trimmed) after the carry-along
// line, the current line. The kit table is open (database 2) and is closed afterwards. Components that
// are not products are skipped without a message; when those that are would take the transaction past 250
// lines, message 1 is shown, the carry-along line is taken back (the screen's removeLine) and no component
// is added. Returns false when the carry-along line was taken back or the transaction was aborted on its
// limits; `code` holds the last component code afterwards.
bool ExplodeKit(RegisterState& st, SalesScreen& screen, std::string& code);

// Takes line `line` out of the arrays: the lines after it move up one, the last slot is cleared, the count
// and the current line go down. The window's delete-row command does this and redraws.
void TakeBackLine(RegisterState& st, int line);
