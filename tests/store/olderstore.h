// A store laid as an older program laid it: without the indexes on the transaction log's numbers, the
// rented list's sorts and the products' consignment sales, and with one index no catalogue has (on
// History's "Transaction"), as a store a newer program laid would hold it for an older one. The layer is
// given the older layout only while the store is laid; the catalogue's own is registered again after.
//
//   testsupport::LayOlderStore(dataFolder);   // store.db, or on the server a storeserver.ini names
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/schema.h"
#include "store/catalogue.h"
#include "store/maker.h"

namespace testsupport {

inline void LayOlderStore(const std::string& dataFolder) {
    std::vector<db::DatabaseDef> older = store::SharedDatabases();
    auto drop = [](db::TableDef& t, std::vector<std::string> names) {
        std::vector<db::IndexDef> kept;
        for (const db::IndexDef& i : t.indexes) {
            bool dropped = false;
            for (const std::string& n : names) dropped = dropped || i.name == n;
            if (!dropped) kept.push_back(i);
        }
        t.indexes = kept;
    };
    for (db::DatabaseDef& d : older) {
        for (db::TableDef& t : d.tables) {
            if (t.name == "Transaction Log") drop(t, {"Transaction Number"});
            if (t.name == "Rent") drop(t, {"Description", "Name", "Due"});
            if (t.name == "product1") drop(t, {"Consignment"});
            if (t.name == "History") t.indexes.push_back(db::IndexDef{"Transaction", {{"Transaction", false}}, false, false});
        }
    }
    db::RegisterSharedDatabases(older);
    try {
        db::CreateStore(dataFolder);
    } catch (...) {
        store::RegisterWithLayer();
        throw;
    }
    store::RegisterWithLayer();
}

// The older store in `dataFolder` brought up to date: rows logged before, the catalogue's missing indexes
// made once, the extra one kept, and the look-ups by number finding the rows they found before.
inline void ExpectOlderStoreBroughtUpToDate(const std::string& dataFolder) {
    const std::string log = dataFolder + "/" + std::string(suite::fn::TransactionLog);
    {
        db::Workspace before;
        db::Database d = before.OpenDatabase(log);
        for (const char* n : {"000002", "000001", "000001 (Void)", "000001"})
            d.Execute("INSERT INTO [Transaction Log] ([Transaction Number], [Computer Name]) VALUES (?, 'S1')", {n});
        d.Close();
    }
    EXPECT_EQ(store::add_missing_indexes(dataFolder), 5);
    EXPECT_EQ(store::add_missing_indexes(dataFolder), 0);

    // A station that opens the store afterwards reads the definitions as they are now.
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(log);
    const db::TableDef logDef = d.TableDef("Transaction Log");
    const db::IndexDef* number = store::FindIndex(logDef, "Transaction Number");
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(number->unique);
    ASSERT_EQ(number->fields.size(), 1u);
    EXPECT_EQ(number->fields[0].name, "Transaction Number");
    EXPECT_NE(store::FindIndex(logDef, "Transaction Date"), nullptr);
    EXPECT_EQ(d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?", {"000001"},
                              db::dbOpenSnapshot)("n")
                  .toLong(),
              2);
    db::Recordset rs = d.OpenRecordset("Transaction Log", db::dbOpenTable);
    rs.setIndex("Transaction Number");
    rs.Seek(">", {db::Variant("000001")});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Transaction Number").toText(), "000001 (Void)");
    rs.Close();
    d.Close();

    db::Database c = ws.OpenDatabase(dataFolder + "/" + std::string(suite::fn::Customer));
    const db::TableDef rent = c.TableDef("Rent");
    const std::vector<std::pair<const char*, std::vector<std::string>>> sorts = {
        {"Description", {"Description", "Product Code"}},
        {"Name", {"Last Name", "First Name", "Product Code"}},
        {"Due", {"Date Due", "Time Due", "Product Code"}}};
    for (const auto& [name, fields] : sorts) {
        const db::IndexDef* i = store::FindIndex(rent, name);
        ASSERT_NE(i, nullptr) << name;
        std::vector<std::string> held;
        for (const db::IndexField& f : i->fields) held.push_back(f.name);
        EXPECT_EQ(held, fields) << name;
    }
    c.Close();
    db::Database p = ws.OpenDatabase(dataFolder + "/" + std::string(suite::fn::Products));
    EXPECT_NE(store::FindIndex(p.TableDef("product1"), "Consignment"), nullptr);
    p.Close();
    db::Database h = ws.OpenDatabase(dataFolder + "/" + std::string(suite::fn::History));
    EXPECT_NE(store::FindIndex(h.TableDef("History"), "Transaction"), nullptr);  // kept, and harmless
    EXPECT_EQ(h.OpenRecordset("SELECT COUNT(*) AS n FROM [History]", db::dbOpenSnapshot)("n").toLong(), 0);
    h.Close();
}

}  // namespace testsupport
