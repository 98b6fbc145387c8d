// The back office's grid window as its benchmark programs open it.
#pragma once

#include <memory>

#include "office/dbwindow/dbmain.h"
#include "office/main/rooms.h"

namespace benchstore {

// The grid window of the state's table opened, shown and painted as the office opens it.
inline std::unique_ptr<DBMain> ShownGrid(OfficeState& st, OfficeRooms& rooms) {
    auto w = std::make_unique<DBMain>(st, rooms);
    w->resize(1024, 700);
    w->Form_Load();
    w->show();
    w->Form_Activate();
    w->TDBGrid1->viewport()->repaint();
    return w;
}

}  // namespace benchstore
