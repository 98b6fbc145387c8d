// A register on a fresh empty store in a temporary folder: the program folder with its "posdata" data
// folder holding the store, and a state pointed at it.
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
    RegisterStore() {
        store::RegisterWithLayer();
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
    }
    // Adds a row to a table of a database of the store, field by field.
    void AddRow(const std::string& file, const std::string& table,
                const std::vector<std::pair<std::string, db::Variant>>& fields) const {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFile(file));
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        d.Close();
    }
};
