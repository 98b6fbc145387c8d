// The list of open (stored) transactions: table OpenTran of OPENTRAN.mdb, one row per stored number.
#pragma once

#include <cstdint>
#include <optional>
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
// `seen`: the journal place the open transaction was seen at, its recall's (SeenPlace) or the one read
// before its deletion was asked; none for a transaction that was not recalled. Once its row is written or
// deleted, the place is asked again (CheckRecalledPlace; a storing points it at its own entry): one that
// another station's storing changed since refuses the write, "... was changed at another station ...", and
// so does one that cannot be read. A recalled transaction's storing and recording also go on only while its
// row holds every field as the recall read it (TransHeader.RecalledRow): a row another station changed since
// (its customer, its names) is refused with the same box, and nothing is written on it. Call it inside the
// write's database transaction.
void putWO(RegisterState& st, int16_t mode, suite::PostingNotes* notes, std::optional<int32_t> seen);

// The place a recalled transaction was read from (TransHeader.RecalledPlace); none when not recalled.
std::optional<int32_t> SeenPlace(const RegisterState& st);

// The box of a write refused because another station stored the open transaction since it was seen.
std::string ChangedElsewhereText(const std::string& number, int16_t mode);

// The text of the box for a recalled open transaction that another station recorded or deleted.
std::string DuplicateOpenTransactionText();
