// The rental turn-in procedures: putting a returned rental back into stock and taking its row out of
// `Rent`. Both rental views (layaway.h) and the turn-in window `Rentin` use them; the keyboard register's
// forms call the same ones.
//
//   inventoryturnin(st, code);                 // the views: stock 1, the product table's place kept
//   getproductrent(st, code);                  // Rentin: DialogResult = TurnInResult
//   if (OpenDb(st, DbNumber::Customer)) getanddeleterents(st, code);   // slot 251 = the rental row
//
// Each follows the register's lock-retry rule and sets DialogExchange.PostFailed to 1 on a failure the
// cashier does not retry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/dbretry.h"
#include "common/workdoubt.h"
#include "platform/ui/gridsource.h"

#include "register/core/state.h"

namespace TurnInResult {
inline constexpr int16_t Recorded = 0;
inline constexpr int16_t NotInDatabase = 1;
inline constexpr int16_t NotRentalType = 2;
inline constexpr int16_t NotRentedOut = 3;
}  // namespace TurnInResult

// The status line of a TurnInResult ("Turn-In Recorded." ...; "" for another value).
std::string TurnInStatus(int16_t result);

// A rental product of that code gets "Inventory Qty" 1; a missing product or one that is not a rental
// (Type Code 2) is left alone without a word. DbHandles.Product1 stays on the record it was on. With
// `notes` (inside a transaction) its boxes are kept there.
void inventoryturnin(RegisterState& st, const std::string& code, suite::PostingNotes* notes = nullptr);

// A rental turned in from a rental view, in one transaction: the item's `Rent` row must still be the one
// the view showed (`shown`: fields and their values as the grid holds them, the product code's among
// them), then the stock goes back to 1 (inventoryturnin) and the row is deleted. A row that another
// station turned in meanwhile, or that is another rental of the item since (its product, customer, date
// and time rented differ), is told ("R1 was turned in at another station.") and nothing changes; the same
// rental with another of its shown fields changed at another station since (a reservation, the due date, a
// name) is told too (RentalChangedText), and nothing changes: the caller shows the rows again as they
// stand. A value the grid holds cut short is not compared. A turn-in whose save was not known is kept in
// the same doubt as the turn-in window's (TurnInInDoubt): done again, one the server saved is told as saved
// and is Done.
enum class ViewTurnIn { Done, TurnedInElsewhere, Failed };
std::string RentalChangedText(const std::string& code);
ViewTurnIn TurnInShownRental(RegisterState& st, const std::string& code,
                             const std::vector<std::pair<std::string, ui::GridValue>>& shown);

// DialogResult = TurnInResult of the code: 1 not in product1, 2 not a rental, otherwise "Inventory Qty"
// becomes 1 and the result is 3 when it held another quantity (as a whole number), else 0.
void getproductrent(RegisterState& st, const std::string& code, suite::PostingNotes* notes = nullptr);

// Finds the code's row in `Rent` (DbHandles.CustomerDb open), copies it into slot 251 (ProductCode the
// customer code, DescriptionOne the date due, DescriptionTwo the time due, SerialNumber "Reserve For",
// SalesUnit the description; all "" when there is none) and deletes it.
void getanddeleterents(RegisterState& st, const std::string& code, suite::PostingNotes* notes = nullptr);

// One code processed by the turn-in window: the stock (getproductrent) and the rental row
// (getanddeleterents) in one transaction, and the lines the window shows. When it failed both rows are
// kept, no status shows and the code stays in the box (`keepCode`). Slot 251 is emptied before the
// look-up, so a row not found never shows the previous item's customer. A turn-in whose save the server
// did not tell about (3720) is kept in doubt under its item (TurnInInDoubt): the same item entered again
// asks the server first, and a turn-in it saved is told ("The server saved the turn-in of R1 ...") and
// shows "Turn-In Recorded.", never run twice.
struct TurnInLines {
    std::string product, status, customer, dateDue, timeDue, reservedFor;
    bool keepCode = false;
};
TurnInLines RentalTurnIn(RegisterState& st, const std::string& code);
// The turn-ins kept in doubt, as the register's start-up asks about them (suite::SettleKept).
suite::DoubtKind TurnInInDoubt();
