// The main window's room as the other rooms reach it (office::GridRooms): the About window and
// purchasing's windows behind the grid's "P&Os" menus. The main window `Main` is one; a test or benchmark
// that opens the grid without the main window makes its own.
#pragma once

#include "office/core/state.h"
#include "office/dbwindow/gridrooms.h"

class OfficeRooms : public office::GridRooms {
public:
    explicit OfficeRooms(OfficeState& st) : st_(st) {}

    void ShowAbout(QWidget* parent) override;
    void OrderingMenu(DBMain& grid, int index) override;
    void PurchaseOrderMenu(DBMain& grid, int index) override;

private:
    OfficeState& st_;
};
