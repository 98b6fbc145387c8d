// The functions that translated SQL calls (Left, Mid, Format, Val, the date functions, the operators
// SQLite has no match for, First/Last/StDev/Var), registered on a SQLite connection under the names the
// translator writes (pos_left, pos_mid, pos_concat …), and the date-text reader that both the translator
// and the functions use.
//
// Values follow the dialect: Null in, Null out (& skips Null); numbers convert from numeric text and
// anything else fails with "Type mismatch"; dates are ISO text ("2026-12-13", "2026-12-13 10:30:00"), a
// typed date text or a date serial, and come back as ISO text; truth values are -1/0; text compares
// (InStr, StrComp, Like) ignore case. The clock functions read rt::Now(), so tests can set it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/dates.h"

namespace db {

// A date or time as users and callers write it in SQL: "12/13/2026", "12/13/26", "12-13-2026",
// "2026-12-13", "Dec 13, 2026", "13-Dec-26", each with an optional time "10:30", "10:30:15",
// "10:30 PM"; a time alone is a time on the base day. Two-digit years 00-29 are 2000-2029, 30-99 are
// 1930-1999. A first number above 12 that leaves a valid day/month reading is read as the day
// ("13/12/2026" is 13 Dec 2026). Nothing when the text is not a valid date.
std::optional<rt::Date> ReadDateText(std::string_view text);

// The error number behind a failure that one of the registered functions reported (the message of the
// failed statement): 5 invalid argument, 6 overflow, 11 division by zero, 13 type mismatch, 94 Null
// where a value is needed; 0 when the message is not one of theirs.
int SqlFunctionErrorNumber(std::string_view message);

}  // namespace db
