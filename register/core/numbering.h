// Transaction numbers. The current number of the store lives in Ndata.tvy in the data folder (100
// bytes of 16-bit little-endian cells, marker 1212 at position 99); every station takes the next
// number from it under a deny-read hold and writes it through a second open of its own.
//
// A failure that would put the numbers in doubt (a damaged file, a failed read or write, or Cancel
// after the file stayed held by another station) shows its message and throws RegisterStop: the
// caller ends the program, and a number whose take was not written never reaches the tender window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/ndatafile.h"
#include "register/core/fatal.h"
#include "register/core/state.h"

// Writes a transaction-log row of a kind (TransLogKind); the tender subsystem supplies it.
using TransactionLogWriter = std::function<void(RegisterState&, int16_t kind)>;


// Loads Numbering from Ndata.tvy, creating the file (0, 0, 3, 0, today) when it is missing or empty.
// A damaged file stops the register. Throws RegisterStop.
void FromDisk(RegisterState& st);

// One locked read-modify-write of Ndata.tvy (BumpMode): Take advances the number, GiveBack returns it
// when no station took one since (otherwise logs it " (Not Used)" through `putTransactionLog`, kind 1),
// CloseDay marks the register closed, Create writes the values in memory to a new file. Every caller
// names the writer (the tender subsystem's TransactionLogRows()), so that no abandoned number goes
// unlogged; nullptr only where the mode never logs (Take, CloseDay, Create). Throws RegisterStop.
void BumpTNum(RegisterState& st, int16_t mode, const TransactionLogWriter& putTransactionLog);

// Whether the transaction on screen keeps the number it has when it goes to the tender window (and when
// the tender is cancelled): a recalled one, and one whose recording or storing may have been saved (its
// save was not known, RegisterState::RecordingDoubt). Any other takes the next number, and gives it back.
bool KeepsItsNumber(const RegisterState& st);

// Advances Numbering.Sequence, opening a new block (and deleting its stale journal files and those of
// the block that falls out of the journal) after sequence 999.
void KillTFile(RegisterState& st);

// Numbering.NumberText from Numbering.Block and Numbering.Sequence.
void TransNumberText(RegisterState& st);
// Block × 1000 + sequence as six digits ("004012").
std::string TransNumber(int block, int sequence);
// "TF" and the block in decimal: the base name of a block's journal files.
std::string JournalBaseName(int block);

// Today as the numbering file keeps it: mm-dd-yyyy.
std::string DateText(rt::Date d);
