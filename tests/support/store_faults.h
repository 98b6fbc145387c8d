// Failures of the store for the tests of the runs that write it: every write to one table refused, as a
// full disk refuses it (the layer gives the engine's error, no lock), until the test allows them again.
//
//   testsupport::RefuseWrites(data + "/store.db", "sales", true);
//   ... the run fails at the step that writes the sales table ...
//   testsupport::RefuseWrites(data + "/store.db", "sales", false);
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline void RefuseWrites(const std::string& storePath, const std::string& table, bool refuse) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.c_str(), &h), SQLITE_OK);
    const std::string sql =
        refuse ? "CREATE TRIGGER refuse_update BEFORE UPDATE ON [" + table +
                     "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
                     "CREATE TRIGGER refuse_insert BEFORE INSERT ON [" + table +
                     "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
                     "CREATE TRIGGER refuse_delete BEFORE DELETE ON [" + table +
                     "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
               : "DROP TRIGGER refuse_update; DROP TRIGGER refuse_insert; DROP TRIGGER refuse_delete;";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

}  // namespace testsupport
