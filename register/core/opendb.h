// The register's databases by number (DbNumber 1 to 12): OPENFILE opens one with its tables and
// indexes into DbHandles, CloseAll closes them and opens the products tables again.
#pragma once

#include <cstdint>
#include <string>

#include "common/dbretry.h"
#include "register/core/state.h"

// Opens database `number` with its tables and indexes into st.DbHandles; a number outside 1 to 12 does
// nothing. A failing step shows the failure box (Retry repeats the step, as often as asked); Cancel sets
// `number`, DialogExchange.DialogResult to 99 and DialogExchange.PostFailed to 1, and the handles
// already set stay set. Inside a database transaction pass `notes`: no box waits then; the failure box
// is kept there (its Retry becomes the caller's Retry of the whole transaction) and the open fails as if
// cancelled.
void OPENFILE(RegisterState& st, int16_t& number, suite::PostingNotes* notes = nullptr);
// For callers that pass a constant: true when the database is open (false after Cancel).
bool OpenDb(RegisterState& st, int16_t number, suite::PostingNotes* notes = nullptr);

// Closes the open tables and databases (failures ignored) but the products database, then opens the
// products tables again.
void CloseAll(RegisterState& st);

// The path of a database number's file: the data folder, or the station's folder for 12.
std::string DbPath(const RegisterState& st, int16_t number);

// The text of the failure box for an error of OPENFILE.
std::string OpenFailureText(const std::string& description, int number);
