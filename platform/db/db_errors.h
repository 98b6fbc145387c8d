// The database layer's errors: every failure is an rt::RuntimeError carrying the engine's error number
// and its text, with the names of the file, table or field put into the text where the engine put them.
//
//   db::Fail(3024, path)        throws "Couldn't find file '<path>'."
//   db::ErrorText(3022)         the text alone, for messages built by callers
//   db::IsLockError(e.number()) true for 3186, 3197, 3260 and 3262: the conflicts callers retry
//   db::IsWaitedLockError(n)    true for 3186, 3197 and 3260: the layer has already waited them out
//   db::IsConnectionLost(n)     true for 3043: the store's connection was lost; Retry as for a lock
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/errors.h"

namespace db {

namespace err {
inline constexpr int kReserved = 3000;
inline constexpr int kInvalidArgument = 3001;
inline constexpr int kTooManyTransactions = 3003;
inline constexpr int kTableExclusive = 3008;
inline constexpr int kUpdateWithoutEdit = 3020;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kDuplicateKey = 3022;
inline constexpr int kFileNotFound = 3024;
inline constexpr int kDiskFull = 3026;
inline constexpr int kReadOnly = 3027;
inline constexpr int kCommitWithoutBegin = 3034;
inline constexpr int kOutOfHandles = 3042;
inline constexpr int kDiskError = 3043;
inline constexpr int kPathNotValid = 3044;
inline constexpr int kFileInUse = 3045;
inline constexpr int kTooManyDatabases = 3048;
inline constexpr int kDatabaseDamaged = 3049;
inline constexpr int kCouldNotLockFile = 3050;
inline constexpr int kTooFewParameters = 3061;
inline constexpr int kUnknownName = 3070;
inline constexpr int kSyntaxInQuery = 3075;
inline constexpr int kSyntaxInCriteria = 3077;
inline constexpr int kUnknownTable = 3078;
inline constexpr int kNotUpdatableQuery = 3073;
inline constexpr int kInvalidName = 3125;
inline constexpr int kInvalidSqlStatement = 3129;
inline constexpr int kTextAfterStatement = 3142;
inline constexpr int kInvalidBookmark = 3159;
inline constexpr int kFieldTooSmall = 3163;
inline constexpr int kRecordDeleted = 3167;
inline constexpr int kSaveLocked = 3186;
inline constexpr int kChangeConflict = 3197;
inline constexpr int kDatabaseExists = 3204;
inline constexpr int kInvalidOperation = 3219;
inline constexpr int kNotSupported = 3251;
inline constexpr int kUpdateLocked = 3260;
inline constexpr int kTableLocked = 3262;
inline constexpr int kItemNotFound = 3265;
inline constexpr int kRequired = 3314;
inline constexpr int kZeroLength = 3315;
inline constexpr int kObjectInvalid = 3420;
inline constexpr int kConversion = 3421;
// The connection to a store's server broke as a commit was sent, and the server could not be asked what
// became of it: whether the changes were saved is not known (no Retry: they may have been).
inline constexpr int kSaveNotKnown = 3720;
inline constexpr int kNoCurrentIndex = 3019;
inline constexpr int kNotAnIndex = 3800;
}  // namespace err

// The engine's text for a number, with '|' (or '|1', '|2', '|3') replaced by the arguments given. A name
// of the engine's own in the text a statement's failure carries (3000, 3070, 3075, 3077, 3078: SQLite's
// sqlite_… tables, the layer's ~pos_… tables and pos_… functions, a server's ~rowid) never reaches a
// message: the user's words stand in its place, and a statement refused such a table (3078) is told so
// in words of its own.
std::string ErrorText(int number, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {});

// Throws rt::RuntimeError(number, ErrorText(number, ...)).
[[noreturn]] void Fail(int number, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {});

// The record and table lock conflicts that callers retry after a random wait.
bool IsLockError(int number);
// The lock numbers the layer gives only once it has waited its bound for the store (3186, 3197, 3260):
// a caller's quiet retries of them would multiply that wait. 3262 (a table held deny-read) comes at once.
bool IsWaitedLockError(int number);
// A lost connection to the store (3043, disk or network error): what failed did not reach the store, or
// was rolled back with the transaction it ran in, so Retry runs it again (from BeginTrans inside a
// transaction); the layer makes the connection again at the next statement.
bool IsConnectionLost(int number);

}  // namespace db
