// A register on a fresh empty store in a temporary folder: the program folder with its "posdata" data
// folder holding the store, and a state pointed at it. Rows that every test of a fixture starts with
// can go into the test program's own template of the store, added once:
//
//   RegisterStore f{"employees", [](const std::string& data) { RegisterStore::AddRowIn(data, ...); }};
#pragma once

#include <string>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "store/maker.h"
#include "tests/register/core/fixture.h"
#include "tests/support/store_template.h"

struct RegisterStore : RegisterFolders {
    using Fields = std::vector<std::pair<std::string, db::Variant>>;

    RegisterStore() : RegisterStore("", {}) {}
    // The empty store finished by `finish` (named `own`), laid once for the test program.
    RegisterStore(const std::string& own, const testsupport::StoreFinish& finish) {
        store::RegisterWithLayer();
        testsupport::CopyStore(testsupport::StoreKind::Empty, app, own, finish);
    }
    // Adds a row to a table of a database of the store, field by field.
    void AddRow(const std::string& file, const std::string& table, const Fields& fields) const {
        AddRowIn(data, file, table, fields);
    }
    // The same in the store of a data folder.
    static void AddRowIn(const std::string& dataFolder, const std::string& file, const std::string& table,
                         const Fields& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFolder + "/" + file);
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        d.Close();
    }
};
