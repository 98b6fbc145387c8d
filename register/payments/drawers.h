// The drawer totals: one row per station in table Drawers (database 10), mirrored in memory in
// TenderState.DrawerTotals (13 amounts by TenderSlot, slot 12 the cash paid out).
//
// Every change is a load, a change in memory and a write. Callers that change the amounts do all three
// inside one database transaction, so that another station's write or a close of the registers cannot
// fall between them:
//
//   PostingNotes notes;
//   ws.BeginTrans();
//   OpenDb(st, DbNumber::Drawers);  DrawerSave(st, DrawerMode::Load, &notes);
//   st.TenderState.DrawerTotals[TenderSlot::Cash] += amount;
//   OpenDb(st, DbNumber::Drawers);  DrawerSave(st, DrawerMode::Write, &notes);
//   if (st.DialogExchange.PostFailed) { ws.Rollback(); notes.ShowAll(); } else ws.CommitTrans();
//
// DrawerChange below does exactly that for a caller with nothing else in its transaction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "register/core/dbretry.h"
#include "register/core/state.h"

namespace DrawerMode {
inline constexpr int16_t Load = 0;
inline constexpr int16_t Write = 1;  // any value other than 0 writes
}  // namespace DrawerMode

// The thirteen money columns of table Drawers, in TenderSlot order.
extern const std::array<const char*, 13> kDrawerColumns;

// Mode 0: loads this station's row (Station.ComputerName) into TenderState.DrawerTotals, adding the
// row (cash MiscText.DrawerCash, the rest 0) when there is none. Any other mode: writes all thirteen
// amounts into the row, adding it when missing. Expects DbHandles.Drawers open (OPENFILE 10) and closes
// it on every way out. A failure sets DialogExchange.PostFailed to 1; with `notes` (inside a database
// transaction) its boxes are kept there instead of shown.
void DrawerSave(RegisterState& st, int16_t mode, suite::PostingNotes* notes = nullptr);

// Resets every station's row: cash MiscText.DrawerCash, everything else 0. Expects DbHandles.Drawers
// open and closes it. A failure sets DialogExchange.PostFailed to 1. An empty table is no failure.
void DrawersClear(RegisterState& st, suite::PostingNotes* notes = nullptr);

// Loads this station's row, applies `change` to TenderState.DrawerTotals and writes it back, all in
// one database transaction of the default workspace. A lock or other failure rolls back, shows its box
// (Retry runs the whole change again from a fresh load) and returns false with
// DialogExchange.PostFailed set to 1.
bool DrawerChange(RegisterState& st, const std::function<void(std::array<Money, 13>&)>& change);
