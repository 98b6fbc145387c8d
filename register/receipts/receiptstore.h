// The receipt store: the station's last-receipt file (POSDATA\Temprcpt.tvy, replaced for every receipt)
// and the Receipt table of Receipt.mdb, one row per transaction number. Each layout group (tape 40,
// tractor-fed 55, laser 80) keeps its last receipt as one text, read from the file by LoadTempReceipt
// and filed by putreceipt under Numbering.NumberText.
//
//   LoadTempReceipt(st, ReceiptGroup::Printer40);  // errors reach the composition's handler
//   putreceipt40(st);                              // reports its own failures, always returns
#pragma once

#include <string>

#include "register/core/state.h"

enum class ReceiptGroup { Printer40 = 40, Printer55 = 55, Printer80 = 80 };

// The kind of receipt being composed or printed (RegisterState::ReceiptKind).
namespace ReceiptKinds {
inline constexpr int16_t Receipt = 1;
inline constexpr int16_t Invoice = 4;          // the layout's invoice cell on and no change due
inline constexpr int16_t OpenTransaction = 5;  // compositions only, from OpenTransactionReceipt
}  // namespace ReceiptKinds

// The group's text in the state.
std::string& GroupReceiptText(RegisterState& st, ReceiptGroup group);

// The path of the last-receipt file under the program folder.
std::string LastReceiptPath(const RegisterState& st);

// Reads the last-receipt file into the group's text, each line followed by CR LF. Throws the file's
// error (missing, in use): the composition handles it.
void LoadTempReceipt(RegisterState& st, ReceiptGroup group);
// The text LoadTempReceipt reads from a last-receipt file of these bytes.
std::string ReceiptTextOf(const std::string& bytes);

// Once the transaction is recorded (or stored): the receipt composed for it (RegisterState::LastReceiptToKeep)
// becomes the last receipt, its file replaced whole and its layout kept beside it; nothing when none is
// waiting. A file that cannot be written is told, naming it, and keeps the receipt before.
void KeepLastReceipt(RegisterState& st);
// A transaction that was not recorded: its receipt is not kept.
void DropLastReceipt(RegisterState& st);

// Files the group's text under Numbering.NumberText: a new row dated today, or the existing row's text
// replaced (its date kept). Lock errors are retried up to the station's allowance, then asked about with
// Retry and Cancel; other failures are shown, with the repair advice for a damaged store. Changes
// neither DialogExchange.DialogResult nor PostFailed.
void putreceipt(RegisterState& st, ReceiptGroup group);
inline void putreceipt40(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer40); }
inline void putreceipt55(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer55); }
inline void putreceipt80(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer80); }
