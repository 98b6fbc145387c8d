// What the grid window asks of the rooms above it: the main window's About and purchasing's windows
// behind its two "P&Os" menus. Purchasing's windows use the grid, so the grid reaches them only through
// this interface, which the main window's room implements (office/main/rooms.h).
#pragma once

#include "office/core/mainwindow.h"

class DBMain;

namespace office {

class GridRooms : public MainWindow {
public:
    // The first "P&Os" menu (order quantities, Create Purchase Order ...), item `index`.
    virtual void OrderingMenu(DBMain& grid, int index) = 0;
    // The second "P&Os" menu (Select PO, Print PO ..., Receive Merchandise ...), item `index`.
    virtual void PurchaseOrderMenu(DBMain& grid, int index) = 0;
};

}  // namespace office
