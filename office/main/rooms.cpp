/*
 * Passes each grid request to the free function that opens the window, adding the OfficeState held
 * here.
 */
#include "office/main/rooms.h"

#include "office/main/main.h"
#include "office/purchasing/orderingwindow.h"
#include "office/purchasing/pomenuwindow.h"

// The leading :: is needed: a plain ShowAbout would find this member instead.
void OfficeRooms::ShowAbout(QWidget* parent) { ::ShowAbout(st_, parent); }

void OfficeRooms::OrderingMenu(DBMain& grid, int index) { ShowOrderingMenu(st_, grid, index); }

void OfficeRooms::PurchaseOrderMenu(DBMain& grid, int index) { ShowPurchaseOrderMenu(st_, grid, index); }
