// A fresh engine over a temporary folder, with the calls the tests make most.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/dbase/engine.h"
#include "convert/state.h"
#include "tests/convert/dbase/dbf_writer.h"
#include "tests/support/support.h"

namespace dbftest {

// What DBOpen leaves behind. The status starts at -1, so a call that never sets it cannot pass for
// the 0 of a table opened.
struct Opened {
    int16_t handle = 0;
    int16_t status = -1;
    int16_t level = 0;
    std::string path;
};

struct Read {
    int16_t status = -1;
    int16_t fieldCount = 0;
    int32_t number = 0;
    // Indexed from 1 as the table's fields are: the tests find NAME, the first field, at
    // fields[1].
    std::vector<std::string> fields;
};

struct Info {
    int16_t status = -1, level = 0, memo = 0, fieldCount = 0, recordLength = 0;
    int32_t recordCount = 0;
    std::string lastUpdate;
};

// Members go in reverse order of declaration, so the state with its engine is gone before the
// temporary folder is.
class EngineTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ConvertState st;
    dbase::Engine& db = st.Dbf;

    Opened Open(const std::string& path, int16_t mode, int16_t level = 0) {
        Opened o;
        o.path = path;
        o.level = level;
        // Path and level are passed from the result's own members, so a test sees whatever the
        // call leaves in them.
        dbase::DBOpen(db, o.handle, o.status, o.path, o.level, mode);
        return o;
    }
    // Writes the table as `name` in the folder and opens it.
    Opened Table(const DbfFile& f, int16_t mode = 4, const std::string& name = "products.dbf") {
        f.write(dir / name);
        return Open(dir / name, mode);
    }
    Read ReadRecord(int16_t handle, int32_t number) {
        Read r;
        // The number goes in with the call, so it is set before DBReadRecord.
        r.number = number;
        dbase::DBReadRecord(db, handle, r.status, r.fieldCount, r.fields, r.number);
        return r;
    }
    Info InfoOf(int16_t handle) {
        Info i;
        dbase::DBInfo(db, handle, i.status, i.level, i.memo, i.recordCount, i.fieldCount, i.recordLength, i.lastUpdate);
        return i;
    }
    int16_t Close(int16_t handle) {
        int16_t status = -1;
        dbase::DBClose(db, handle, status, 0);
        return status;
    }
};

}  // namespace dbftest
