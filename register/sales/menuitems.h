// What the sales window's menu items do to the transaction and the station, as procedures on the state
// and the sales screen: the window's menu handlers (menus.cpp) keep the menus' check marks and open the
// windows; a test runs these on a fake screen or on the window.
//
//   RunMenuItem(st, cr, [&] { UpdatePrices(st, cr, PriceReset::Keep); });
//   if (ToggleSalesReturn(st, cr)) ...;   // the check follows TransHeader.SalesReturn
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/print/printer.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/sales/touchdefs.h"

// Runs one item of the Edit, Actions, View or Security menu. A run-time error inside it shows the error
// box, the line that was current before it is made current and drawn again, the totals are recomputed
// and the register goes on. A RegisterStop passes on.
void RunMenuItem(RegisterState& st, SalesScreen& screen, const std::function<void()>& item);

// "&Update  Prices" (Keep) and "Re&set  Prices" (Reset): each line in turn made current, priced again
// and drawn; Reset first clears the line's price level and its dollar and percent discounts. Then the
// former current line is current and drawn again, the totals recomputed and the product box refreshed.
// Nothing without lines.
enum class PriceReset { Keep, Reset };
void UpdatePrices(RegisterState& st, SalesScreen& screen, PriceReset reset);

// "Reset Default &Taxes": every line's own tax code back and the tax overrides cleared; both boxes and
// the totals shown again.
void ResetDefaultTaxes(RegisterState& st, SalesScreen& screen);

// "Sales &Return": rights check; refused while a line is a gift certificate; otherwise the sales-return
// mode toggles and both boxes are refreshed. True when it toggled.
bool ToggleSalesReturn(RegisterState& st, SalesScreen& screen);

// "Transaction &Layaway": rights check, then the layaway mode toggles and both boxes are refreshed.
bool ToggleLayaway(RegisterState& st, SalesScreen& screen);

// "&Refresh Transaction Number": re-reads the numbering file and refreshes the transaction box, unless
// the transaction on the screen is stored or recalled (then nothing).
void RefreshTransactionNumber(RegisterState& st, SalesScreen& screen);

// "Show &Current Cashier": the signed-on cashier's receipt name, ID and level, or "Cashier not
// Identified", in a box titled "Current Cashier".
void ShowCurrentCashier(const RegisterState& st);

// "Product &Location ": the highlighted line's product location in a box (nothing without lines).
void ShowProductLocation(RegisterState& st);

// "Inventory &Quantity": rights check, then the highlighted line's available quantity in a box
// (nothing without lines).
void ShowInventoryQuantity(RegisterState& st);

// "&Open Drawer" (the No Sale command): rights check; with drawer method 20 the no-sale slip is printed
// on the station's printer (a failed job is aborted and the error passes on, nothing is audited), with
// any other method the drawer is opened (OpenDrawer, which reports its own failures); then the no-sale
// audit event is written.
void OpenDrawerNoSale(RegisterState& st, StationDevices& devices);

// The colour dialog started on `colour`; OK stores the colour chosen. Cancel (or any error of the
// dialog) leaves it as it was. True when it was stored.
bool ChooseColour(int32_t& colour);

// "&Default Colors": the station's default colours and the touch keys' default colours, the touch
// settings marked saved in this run (so that they are written at shutdown).
void DefaultColorsItem(RegisterState& st, TouchFileHealth& health);

// A customer display picture (`name`: "open.bmp" or "closed.bmp") in the images folder under the program
// folder. Missing: "<program folder>\images\<name>  does not exist." is shown and false returned.
bool DisplayPictureThere(const RegisterState& st, const std::string& name);
