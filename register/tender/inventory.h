// The on-hand quantity of a line's product ("Inventory Qty" of product1), posted once per line of a
// recorded transaction. A product may name a bulk product ("Bulk Product Code"): a pack holding "Bulk
// Brkdwn Qty" units of it, which may in turn name a larger pack of its own; the posting follows at most
// these three levels. A sale takes units off and opens packs when the loose units are not enough; a
// return adds them back and gathers every whole pack on hand again.
//
// All work on DbHandles.Product1 (products database open on "Product Code") and on SaleLine slot
// TransHeader.CurrentLine. A failure sets DialogExchange.PostFailed to 1; inside the recording's database
// transaction pass `notes`, whose boxes the caller shows after its rollback.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/money.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"

// Takes the line's quantity off its product (a negative quantity goes to inventoryreturn). Leaves the
// table at the record it was on.
void inventoryupdate(RegisterState& st, suite::PostingNotes* notes = nullptr);
// The stock of the line's product once the line's (positive) quantity is sold, where inventoryupdate would
// write it alone into the product's own record (its loose units are enough, or it names no bulk pack to
// open): read from the record getproductshort left in edit mode, for putproductshort to write with the
// line's figures in the same save. Nothing otherwise (a quantity of 0 or below, a pack to open, a record
// that cannot be read): inventoryupdate posts the line's stock then.
std::optional<Money> StockAfterSale(const RegisterState& st, int line);
// Adds the line's (negative) quantity back and gathers whole packs into the bulk product, and whole
// bulk packs into the level above. Leaves the table at the record it was on.
void inventoryreturn(RegisterState& st, suite::PostingNotes* notes = nullptr);

// Posts the components of kit `kitCode` (a row of Kits, database 2 open): for each of its 16 rows,
// kitQuantity × the row's quantity of the row's product through SaleLine slot kScratchLine and
// inventoryupdate. Services, rentals, payments, gift certificates, special charges, empty rows and codes
// not in product1 are passed over. The caller sets TransHeader.CurrentLine to kScratchLine first and puts
// it back after; slot kScratchLine keeps the values of row 16. Closes Kits on every way out.
void putkit(RegisterState& st, const std::string& kitCode, const Money& kitQuantity,
            suite::PostingNotes* notes = nullptr);

// A rental line: its product's record (the current one of product1) is marked rented out (quantity 0)
// by a sale and back in (1) by a return or a void.
void inventoryzero(RegisterState& st, suite::PostingNotes* notes = nullptr);
