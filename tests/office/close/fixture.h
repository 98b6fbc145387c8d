// The period close on a new store (the 118 rows of `sales`, no products, customers or employees) in a
// station's fresh folders, with scripted prompts and counted waits; helpers that read and write the
// store through a handle of the test's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office/close/openall.h"
#include "office/core/screen.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/money.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

// The main window as the close's procedures see it, with the Utilities menu's windows.
struct CloseScreen : RecordingScreen {
    CloseScreen() { built = std::vector<std::string>{"PageShowCommissions", "Consign", "mail"}; }
};

class CloseTest : public OfficeTest {
protected:
    CloseScreen screen;
    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
        st.Station.MessageTitle = office::kMessageTitle;
        st.Station.RootPath = app;  // the data folder less "/posdata/"
    }
    void TearDown() override { office::CloseOfficeDb(st); }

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

// Ndata.tvy as the registers leave it: 100 bytes, sequence 5, block 2, the register-open word, the marker
// 1212 at position 99.
inline std::string NdataBytes(int16_t registerOpen) {
    std::string f(100, '\0');
    f[0] = 5;
    f[4] = 2;
    f[12] = static_cast<char>(registerOpen & 0xFF);
    f[13] = static_cast<char>((registerOpen >> 8) & 0xFF);
    f[98] = static_cast<char>(0xBC);
    f[99] = static_cast<char>(0x04);
    return f;
}

// A store with known totals: Current of row r holds r + 0.25 (row 0: 0), one product, one customer and one
// employee with day, month, year, life and period totals, and no register open.
class KnownTotalsTest : public CloseTest {
protected:
    void SetUp() override {
        CloseTest::SetUp();
        write("Ndata.tvy", NdataBytes(0));
        db::Database d = database("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = [Record] + 0.25 WHERE [Record] > 0", db::dbFailOnError);
        d.Close();
        addTotals();
    }
    // The product P1, the customer C1 and the employee E1 with their totals (put back when there).
    void addTotals() const {
        exec("products.mdb", "DELETE FROM [product1] WHERE [Product Code] = 'P1'");
        exec("customer.mdb", "DELETE FROM [customer] WHERE [Customer Code] = 'C1'");
        exec("employee.mdb", "DELETE FROM [employee] WHERE [Employee ID] = 'E1'");
        exec("products.mdb",
             "INSERT INTO [product1] ([Product Code], [Day Sales], [Day Qty], [Month Sales], [Month Qty], [Year Sales], "
             "[Year Qty], [Life Sales], [Life Qty], [Consignment Sales], [Consignment Qty]) "
             "VALUES ('P1', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)");
        exec("customer.mdb",
             "INSERT INTO [customer] ([Customer Code], [Month to Date], [Year to Date], [Annual Returns], [Life Sales]) "
             "VALUES ('C1', 11, 12, 13, 14)");
        exec("employee.mdb",
             "INSERT INTO [employee] ([Employee ID], [Day Com Products], [Month Com Services], [Year Com Rents], "
             "[Period Com Products]) VALUES ('E1', 21, 22, 23, 24)");
    }
    static Money Cur(int row) { return row == 0 ? Money() : Money::fromRaw(row * 10000 + 2500); }
    Money field(const std::string& databaseName, const std::string& table, const std::string& column) const {
        const db::Variant v = scalar(databaseName, "SELECT " + db::SqlName(column) + " FROM " + db::SqlName(table));
        return v.IsNull() ? Money() : v.toMoney();
    }
    // Every cell of the sales table, rows in order, Current then the twelve months.
    std::vector<std::vector<Money>> salesTable() const {
        std::vector<std::vector<Money>> rows;
        db::Database d = database("Sales.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [sales] ORDER BY [Record]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::vector<Money> row;
            for (int i = 1; i < rs.FieldCount(); ++i) row.push_back(rs.Fields(i).Value().moneyOr(Money()));
            rows.push_back(row);
        }
        rs.Close();
        d.Close();
        return rows;
    }
    // Everything the closes change, for comparisons of before and after.
    struct Snapshot {
        std::vector<std::vector<Money>> sales;
        std::vector<Money> totals;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const {
        Snapshot s{salesTable(), {}};
        for (const char* f : {"Day Sales", "Day Qty", "Month Sales", "Month Qty", "Year Sales", "Year Qty", "Life Sales"})
            s.totals.push_back(field("products.mdb", "product1", f));
        for (const char* f : {"Month to Date", "Year to Date", "Annual Returns"})
            s.totals.push_back(field("customer.mdb", "customer", f));
        for (const char* f : {"Day Com Products", "Month Com Services", "Year Com Rents", "Period Com Products"})
            s.totals.push_back(field("employee.mdb", "employee", f));
        return s;
    }
};
