// The list of open (stored) transactions: table OpenTran of OPENTRAN.mdb, one row per stored number.
#pragma once

#include <cstdint>
#include <string>

#include "register/core/dbretry.h"
#include "register/core/state.h"

// Modes of putWO.
namespace OpenTranMode {
inline constexpr int16_t Store = 0;
inline constexpr int16_t Delete = 1;
inline constexpr int16_t CloseRecorded = 2;
}  // namespace OpenTranMode

// Keeps the row of Numbering.NumberText in DbHandles.OpenTran (opened by OPENFILE 9): Store adds or
// refreshes it, Delete removes it when present, CloseRecorded removes it. A recalled transaction
// (TransHeader.Recalled) whose row another station already removed (recorded or deleted it since the
// recall) is neither recorded nor stored again: "Duplicate Transaction Numbers". Failures set DialogExchange.PostFailed to 1.
// The table is closed on every way out. Inside the recording's database transaction pass `notes`: its
// boxes are kept there and shown by the caller after the rollback.
void putWO(RegisterState& st, int16_t mode, suite::PostingNotes* notes = nullptr);

// The text of the box for a recalled open transaction that another station recorded or deleted.
std::string DuplicateOpenTransactionText();
