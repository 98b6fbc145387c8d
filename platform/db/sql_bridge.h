// The layer's way to the SQL translator: the desktop dialect in, SQLite's out. Until the translator is
// part of the build the text passes through unchanged.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>

#if __has_include("platform/db/sql_translate.h")
#include "platform/db/sql_translate.h"
#define POS_DB_HAS_TRANSLATOR 1
#endif
#if __has_include("platform/db/sql_functions.h")
#include "platform/db/sql_functions.h"
#include "platform/db/sqlite_file.h"
#define POS_DB_HAS_SQL_FUNCTIONS 1
#endif

namespace db::detail {

inline std::string ToSqlite(std::string_view sql) {
#ifdef POS_DB_HAS_TRANSLATOR
    return ::db::TranslateSql(sql);
#else
    return std::string(sql);
#endif
}

// The same, with the number of values the text takes.
inline std::string ToSqlite(std::string_view sql, int& parameters) {
#ifdef POS_DB_HAS_TRANSLATOR
    return ::db::TranslateSql(sql, parameters);
#else
    parameters = int(std::count(sql.begin(), sql.end(), '?'));
    return std::string(sql);
#endif
}

inline std::string CriteriaToSqlite(std::string_view criteria, int& parameters) {
#ifdef POS_DB_HAS_TRANSLATOR
    return ::db::TranslateCriteria(criteria, parameters);
#else
    parameters = int(std::count(criteria.begin(), criteria.end(), '?'));
    return std::string(criteria);
#endif
}

inline std::string CriteriaToSqlite(std::string_view criteria) {
#ifdef POS_DB_HAS_TRANSLATOR
    return ::db::TranslateCriteria(criteria);
#else
    return std::string(criteria);
#endif
}

inline void RegisterTranslatorFunctions([[maybe_unused]] sqlite3* connection) {
#ifdef POS_DB_HAS_SQL_FUNCTIONS
    ::db::RegisterSqlFunctions(connection);
#endif
}

// The run-time error number a translator function reported in a failed statement's message; 0 if none.
inline int FunctionErrorNumber([[maybe_unused]] std::string_view message) {
#ifdef POS_DB_HAS_SQL_FUNCTIONS
    return ::db::SqlFunctionErrorNumber(message);
#else
    return 0;
#endif
}

}  // namespace db::detail
