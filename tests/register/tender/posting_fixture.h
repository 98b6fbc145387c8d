// The posting tests' store: the tender tests' empty store with the products database open as the register
// holds it between transactions, and helpers to lay products, kits, customers and employees and to read
// back what the posting wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "register/core/opendb.h"
#include "register/tender/sales.h"
#include "tests/register/tender/fixture.h"

class PostingStoreTest : public TenderStoreTest {
protected:
    using Fields = std::vector<std::pair<std::string, db::Variant>>;

    void SetUp() override {
        TenderStoreTest::SetUp();
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
    }

    // Adds a row to a table of a database of the data folder.
    void addRow(std::string_view file, const std::string& table, const Fields& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        rs.Close();
        d.Close();
    }
    void addProduct(const std::string& code, Fields fields = {}) {
        fields.insert(fields.begin(), {"Product Code", code});
        addRow(suite::fn::Products, "product1", fields);
    }

    // A field of a row as stored, read through a database handle of its own (Null when there is no row).
    db::Variant stored(std::string_view file, const std::string& table, const std::string& keyField,
                       const db::Variant& key, const std::string& field) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs =
            d.OpenRecordset("SELECT * FROM [" + table + "] WHERE [" + keyField + "] = ?", {key}, db::dbOpenSnapshot);
        db::Variant v = rs.Eof() ? db::Variant() : rs(field);
        rs.Close();
        d.Close();
        return v;
    }
    Money product(const std::string& code, const std::string& field) {
        return stored(suite::fn::Products, "product1", "Product Code", code, field).toMoney();
    }

    // Current of every row of the sales table (rows that are missing read 0).
    SalesTotalsArray salesRows() {
        SalesTotalsArray rows{};
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
        db::Recordset rs = d.OpenRecordset("SELECT [Record], [Current] FROM [sales]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) rows.at(static_cast<size_t>(rs("Record").toLong())) = rs("Current").toMoney();
        rs.Close();
        d.Close();
        return rows;
    }
    void setSalesRows(const SalesTotalsArray& rows) {
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = ws.OpenDatabase(data + "/" + std::string(suite::fn::Sales));
        ws.BeginTrans();
        for (int r = 0; r <= SalesRow::Last; ++r)
            d.Execute("UPDATE [sales] SET [Current] = ? WHERE [Record] = ?", {rows[r], r});
        ws.CommitTrans();
        d.Close();
    }
};

inline Money M(const char* text) { return *Money::parse(text); }
