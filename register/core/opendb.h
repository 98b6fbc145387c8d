// The register's databases by number (DbNumber 1 to 12): OPENFILE opens one with its tables and
// indexes into DbHandles, CloseAll closes them and opens the products again.
#pragma once

#include <cstdint>
#include <string>

#include "register/core/state.h"

// Opens database `number` with its tables and indexes into st.DbHandles; a number outside 1 to 12 does
// nothing. A failing step shows the failure box (Retry repeats the step, as often as asked); Cancel sets
// `number`, DialogExchange.DialogResult to 99 and DialogExchange.PostFailed to 1, and the handles
// already set stay set.
void OPENFILE(RegisterState& st, int16_t& number);
// For callers that pass a constant: true when the database is open (false after Cancel).
bool OpenDb(RegisterState& st, int16_t number);

// Closes the open tables and databases (failures ignored), then opens the products again.
void CloseAll(RegisterState& st);

// The path of a database number's file: the data folder, or the station's folder for 12.
std::string DbPath(const RegisterState& st, int16_t number);

// The text of the failure box for an error of OPENFILE.
std::string OpenFailureText(const std::string& description, int number);
