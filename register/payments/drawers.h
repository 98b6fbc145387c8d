// The drawer totals: one row per station in table Drawers (database 10), mirrored in memory in
// TenderState.DrawerTotals (13 amounts by TenderSlot, slot 12 the cash paid out).
//
// Every change is a load, a change in memory and a write. Callers that change the amounts do all three
// inside one database transaction (suite::RunTransaction), so that another station's write or a close of
// the registers cannot fall between them:
//
//   OpenDb(st, DbNumber::Drawers);  DrawerSave(st, DrawerMode::Load, &notes);
//   st.TenderState.DrawerTotals[TenderSlot::Cash] += amount;
//   OpenDb(st, DbNumber::Drawers);  DrawerSave(st, DrawerMode::Write, &notes);
//   return st.DialogExchange.PostFailed == 0;   // the runner commits, or rolls back and shows the notes
//
// DrawerChange below does exactly that for a caller with nothing else in its transaction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "register/core/dbretry.h"
#include "register/core/state.h"

struct StationDevices;

namespace DrawerMode {
inline constexpr int16_t Load = 0;
inline constexpr int16_t Write = 1;  // any value other than 0 writes
}  // namespace DrawerMode

// The thirteen money columns of table Drawers, in TenderSlot order.
extern const std::array<const char*, 13> kDrawerColumns;

// Mode 0: loads this station's row (Station.ComputerName) into TenderState.DrawerTotals, adding the
// row (cash MiscText.DrawerCash, the rest 0) when there is none. Any other mode: writes all thirteen
// amounts into the row that a load in the same transaction read or made (without one, the write fails
// with its box: no current record). Expects DbHandles.Drawers open (OPENFILE 10) and closes
// it on every way out, but with `keepOpen` a load that succeeds leaves it open for the write that follows
// in the same transaction. A failure sets DialogExchange.PostFailed to 1; with `notes` (inside a
// database transaction) its boxes are kept there instead of shown.
void DrawerSave(RegisterState& st, int16_t mode, suite::PostingNotes* notes = nullptr, bool keepOpen = false);

// Computer names compared as the table's key compares them: letter case aside.
struct ComputerNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
// Every station's thirteen amounts as read, by Computer Name in the table's order.
using DrawerRows = std::map<std::string, std::array<Money, 13>, ComputerNameLess>;

// Resets every station's row: cash MiscText.DrawerCash, everything else 0. Expects DbHandles.Drawers
// open and closes it. A failure sets DialogExchange.PostFailed to 1. An empty table is no failure.
// A row in `read` (what a report read earlier) keeps what it gained since: reset plus now less read.
void DrawersClear(RegisterState& st, suite::PostingNotes* notes = nullptr, const DrawerRows& read = {});

// Reads every station's row (expects DbHandles.Drawers open, closes it). A failure gives the rows read
// so far.
DrawerRows ReadAllDrawers(RegisterState& st);

// Loads this station's row, applies `change` to TenderState.DrawerTotals and writes it back, all in
// one database transaction of the default workspace. A lock or other failure rolls back, shows its box
// (Retry runs the whole change again from a fresh load) and returns false with
// DialogExchange.PostFailed set to 1. `work` is the change as a person entered it: should the server not
// tell whether its commit was saved, it is kept as the station's drawer change in doubt, and the next
// change of the drawer asks the server first (true for the same change the server saved, which is not made
// again; false with a box for another one).
bool DrawerChange(RegisterState& st, const suite::Work& work, const std::function<void(std::array<Money, 13>&)>& change);
// The same with other database work in the same transaction: `alongside` runs after BeginTrans and before
// the load, keeps its boxes in the notes it is given and sets DialogExchange.PostFailed when it fails,
// which rolls everything back (the drawer row included).
bool DrawerChange(RegisterState& st, const suite::Work& work, const std::function<void(suite::PostingNotes&)>& alongside,
                  const std::function<void(std::array<Money, 13>&)>& change);

// ---- the drawer totals window's amounts ----

// What the drawer totals window holds: the amounts loaded when it opened, and those being edited, where
// slot 0 is the cash net of the paid outs (loaded cash less slot 12).
struct DrawerEdits {
    std::array<Money, 13> loaded{};
    std::array<Money, 13> amounts{};
    bool zeroed = false;  // Zero All was used: every slot is the cashier's

    // Fills both from the loaded totals.
    void Load(const std::array<Money, 13>& totals);
    // Zero All: every slot 0, cash MiscText.DrawerCash.
    void ZeroAll(const Money& drawerCash);
    // Slots 0 to 11 differ from the loaded totals (cash compared with slot 12 added back).
    bool Adjusted() const;
    // Slot `slot` was changed by the cashier (slot 12 only by Zero All).
    bool Changed(size_t slot) const;
    bool AnyChanged() const;
    // Puts the changed slots onto a freshly loaded row; a changed cash stores the typed cash plus the
    // paid out the row keeps after the change.
    void ApplyTo(std::array<Money, 13>& fresh) const;
};

// ---- the drawer reports ----

// Prints the drawer report of station `name` from TenderState.DrawerTotals on the receipt printer; mode 1
// cuts a tape printer's paper afterwards. A failure aborts the job and sets DialogExchange.DialogResult
// to 1, without a message.
void PrintDrawer(RegisterState& st, StationDevices& devices, const std::string& name, int16_t mode);
// Prints the report of every station with activity among the rows read (ReadAllDrawers); when none had
// any, says so. Leaves the last row's amounts in TenderState.DrawerTotals.
void PrintAllDrawers(RegisterState& st, StationDevices& devices, const DrawerRows& rows);
