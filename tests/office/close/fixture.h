// The period close on a new store (the 118 rows of `sales`, no products, customers or employees) in a
// station's fresh folders, with scripted prompts and counted waits; helpers that read and write the
// store through a handle of the test's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office/close/openall.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/money.h"
#include "tests/office/shell/fixture.h"
#include "tests/support/store_template.h"

class CloseTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
        st.Station.MessageTitle = office::kMessageTitle;
        st.Station.RootPath = app + "/";
    }
    void TearDown() override { office::CloseOfficeDb(st); }

    db::Database database(const std::string& name) const {
        return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + name);
    }
    // One statement on a database of the store, its values bound.
    void exec(const std::string& name, const std::string& sql, const std::vector<db::Variant>& values = {}) const {
        db::Database d = database(name);
        d.Execute(sql, values, db::dbFailOnError);
        d.Close();
    }
    // The first column of the first row of a query (Null when it gives no row).
    db::Variant scalar(const std::string& name, const std::string& sql, const std::vector<db::Variant>& values = {}) const {
        db::Database d = database(name);
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        db::Variant v = rs.Eof() ? db::Variant() : rs.Fields(0).Value();
        rs.Close();
        d.Close();
        return v;
    }
    // A cell of the sales table, a Null read as 0.
    Money sales(int row, const std::string& column) const {
        const db::Variant v = scalar("Sales.mdb", "SELECT " + db::SqlName(column) + " FROM [sales] WHERE [Record] = ?",
                                     {db::Variant(static_cast<int16_t>(row))});
        return v.IsNull() ? Money() : v.toMoney();
    }
    void setSales(int row, const std::string& column, Money value) const {
        exec("Sales.mdb", "UPDATE [sales] SET " + db::SqlName(column) + " = ? WHERE [Record] = ?",
             {db::Variant(value), db::Variant(static_cast<int16_t>(row))});
    }
};
