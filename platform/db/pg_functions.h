// The functions that translated SQL calls, on a store on a database server: what sql_functions.cpp
// registers on SQLite, as SQL and PL/pgSQL in schema pos_fn (internal). Laid with the store; their
// version is kept in pos_meta.functions, and a store whose functions are older than this layer's is
// refused when it is opened.
#pragma once

#include <string>
#include <vector>

namespace db::detail {

// The version of the functions this layer lays and expects (2: LIKE's classes as written, and the commits'
// marks, pos_meta.commits; 3: Round in plain SQL, its places none given as 0).
inline constexpr int kPgFunctionsVersion = 3;

// The statements that lay schema pos_fn, its functions and pos_meta.functions, in order, and the table of
// the commits' marks (PgCommitsTableStatement) where it is missing.
std::vector<std::string> PgFunctionStatements();

// The table each writing transaction leaves its mark in as it begins, so that whether that very transaction
// committed can be asked later (commit_doubt.h): made where it is missing.
const char* PgCommitsTableStatement();

// The query that gives the version of a store's functions in one round trip: 0 when it has none, Null
// when the database holds no store yet.
const char* PgFunctionsVersionQuery();

// 3049 naming the store when its functions are older than kPgFunctionsVersion.
void CheckPgFunctionsVersion(int version, const std::string& store);

}  // namespace db::detail
