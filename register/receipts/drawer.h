// The cash drawer: kicks the station's drawer open by the method of settings cell 26, over the drawer's
// serial port (MSComm1), the printer object, a raw job to the receipt printer, or the printer's port
// written as a file.
#pragma once

#include <cstdint>

#include "register/core/state.h"
#include "register/receipts/devices.h"

// The drawer methods (settings cell 26) that callers tell apart.
namespace DrawerMethod {
inline constexpr int None = 0;
inline constexpr int NoSaleReceipt = 20;  // the printer driver opens the drawer on a printed receipt
}  // namespace DrawerMethod

// Sends the drawer kick of the station's method. Methods 14 and 15 leave their characters in the open
// printer document when DialogExchange.DialogResult is -12 (a tape receipt follows). A failure shows
// "Error Opening Cash Drawer. ..." and returns; a job the method was printing is aborted. While the
// receipts go into a PDF file, a method through the receipt printer sends nothing and says so.
void OpenDrawer(RegisterState& st, StationDevices& devices);
