// The receipt store: the station's last-receipt file (POSDATA\Temprcpt.tvy, replaced for every receipt)
// and the Receipt table of Receipt.mdb, one row per transaction number. Each layout group (tape 40,
// tractor-fed 55, laser 80) keeps its last receipt as one text, taken as the composition composed it and
// filed by putreceipt under Numbering.NumberText.
//
//   GroupReceiptText(st, ReceiptGroup::Printer40) = ReceiptTextOf(lines);
//   st.ReceiptToFile = 40;                         // filed inside the transaction's recording:
//   FileComposedReceipt(st, notes);                // PostFailed when the row could not be written
#pragma once

#include <string>
#include <vector>

#include "common/dbretry.h"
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

// The text of a receipt of these lines as the group keeps it: each line followed by CR LF, a line break
// inside a line (CR LF, CR or LF) one more line end, as the last-receipt file reads them back.
std::string ReceiptTextOf(const std::vector<std::string>& lines);

// Replaces the last-receipt file whole with a receipt of these lines (a line break inside a line ends a line
// of the file there too), and keeps `layout` (ReceiptPrinterType) beside it. The file's text is
// Windows-1252: a line holding a character it has not is refused with files::kTextNotKept, naming the
// line and the character, before anything is written. On any failure the file keeps the receipt before.
void WriteLastReceipt(RegisterState& st, const std::vector<std::string>& lines, int16_t layout);
// Once the transaction is recorded (or stored): the receipt composed for it (RegisterState::LastReceiptToKeep)
// becomes the last receipt (WriteLastReceipt); nothing when none is waiting. Its filing is done then. A receipt that cannot be kept
// (the disk, or a line the file cannot hold) is told, naming the file and why, and the receipt before stays.
void KeepLastReceipt(RegisterState& st);
// A transaction that was not recorded: its receipt is neither kept nor filed.
void DropLastReceipt(RegisterState& st);

// Files the group's text under Numbering.NumberText: a new row dated today, or the existing row's text
// replaced (its date kept). Runs as a step of the transaction's recording or storing, `notes` its
// transaction's: the row is committed or rolled back with the transaction. Lock errors are retried up to the
// station's allowance, then asked about with Retry and Cancel; other failures are told, with the repair
// advice for a damaged store. A failure sets PostFailed (the transaction is not recorded); DialogResult is
// left as it is. Without `notes` (a filing of its own) the boxes are shown at once.
void putreceipt(RegisterState& st, ReceiptGroup group, suite::PostingNotes* notes = nullptr);
inline void putreceipt40(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer40); }
inline void putreceipt55(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer55); }
inline void putreceipt80(RegisterState& st) { putreceipt(st, ReceiptGroup::Printer80); }
// Inside the recording or storing of the transaction under way: files the receipt composed for it
// (RegisterState::ReceiptToFile) through putreceipt; nothing when none was composed.
void FileComposedReceipt(RegisterState& st, suite::PostingNotes& notes);
