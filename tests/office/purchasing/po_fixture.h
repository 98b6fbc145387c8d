// Purchasing on a copy of the sample store, on 11 December 2026: products of the test's own put into
// product1, the purchase-order rows and the counter file read back as they lie in the store and on disk.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/datacontrol.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/dates.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"
#include "tests/support/table_rows.h"

class PurchasingTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopySampleStore(app);
        // The sample store's own purchase order (the label program's) is not these tests' business.
        open("PO.mdb").Execute("DELETE FROM [PO]", {}, db::dbFailOnError);
        st.Station.MessageTitle = office::kMessageTitle;
        rt::SetClock(rt::MakeDate(2026, 12, 11, 9, 30, 0));
    }
    void TearDown() override { rt::ResetClock(); }

    // sptdata.tvy with the counter first and the eight address offsets at 0.
    void writeCounter(int counter) const {
        std::string f = std::to_string(counter) + "\r\n";
        for (int i = 0; i < 8; ++i) f += "0\r\n";
        write("sptdata.tvy", f);
    }
    // The counter as the file holds it: its first line, without the blanks a printed number has.
    std::string counterOnDisk() const {
        const std::string f = read("sptdata.tvy");
        std::string line = f.substr(0, f.find("\r\n"));
        line.erase(0, line.find_first_not_of(' '));
        return line.substr(0, line.find(' '));
    }

    db::Database open(const std::string& file) const { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file); }

    struct Product {
        std::string code;
        std::string vendor;
        db::Variant orderQty;
        db::Variant cost = db::Variant(Money::fromCents(250));
    };
    void addProducts(const std::vector<Product>& list) const {
        db::Database d = open("products.mdb");
        for (const Product& p : list)
            d.Execute("INSERT INTO [product1] ([Product Code], [Description One], [Sales Unit], [SKU], [Open Indexed], "
                      "[Vendor Code], [Order Qty], [Current Cost]) VALUES (?, ?, 'EA', ?, ?, ?, ?, ?)",
                      {db::Variant(p.code), db::Variant("Item " + p.code), db::Variant("S" + p.code),
                       db::Variant("O" + p.code), db::Variant(p.vendor), p.orderQty, p.cost},
                      db::dbFailOnError);
        d.Close();
    }
    // The rows of table PO in table order, each named field as text.
    std::vector<std::map<std::string, std::string>> poRows(
        const std::vector<std::string>& fields = {"PO Number", "Product Code", "Vendor Code", "Quantity Ordered",
                                                  "Quantity Received", "Cost Per Item", "Description One",
                                                  "Sales Unit", "SKU", "Open Indexed", "Derived"}) const {
        db::Database d = open("PO.mdb");
        auto rows = testsupport::TableRows(d, "SELECT * FROM [PO]", fields);
        d.Close();
        return rows;
    }
    // Every insert of product `code` into table PO refused by the store, as a full disk refuses it.
    void refusePORow(const std::string& code) const {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        const std::string sql = "CREATE TRIGGER refuse_po BEFORE INSERT ON [PO] WHEN NEW.[Product Code] = '" + code +
                                "' BEGIN SELECT RAISE(ABORT, 'Disk full'); END;";
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    // The grid as the creation leaves it: the vendor's products with an order quantity, in table order.
    void selectForCreation(DataControl& grid, const std::string& vendor) const {
        grid.DatabaseName = data + "/products.mdb";
        grid.RecordSource = "SELECT * FROM [Product1] where [Vendor Code] = " + db::SqlLiteral(db::Variant(vendor)) +
                            " AND [Order Qty] > 0";
        grid.Refresh();
    }
};
