// A small catalogue and a fresh store in a temporary data folder, for the database layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "tests/support/server_store.h"
#include "tests/support/support.h"

namespace dbtest {

// Builds table definitions from short helper calls and gives each test a store made from them. The
// catalogue is plain data until the fixture's SetUp registers it; the store is then made in the
// test's own temporary folder, either through a server or as a local store. Tests open databases
// through the fixture's workspace, add product rows with one helper and turn thrown errors into
// numbers with another. The scratch definition stays out of the catalogue, so a test that wants
// that file creates it itself.
inline db::FieldDef F(std::string name, db::FieldType type, int size = 0, bool required = false) {
    db::FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.size = size;
    f.required = required;
    return f;
}

// Key fields keep the order given, so {"Shelf", "Product Code"} puts Shelf first. Each field is
// paired with a false flag.
inline db::IndexDef I(std::string name, std::vector<std::string> fields, bool unique = false) {
    db::IndexDef ix;
    ix.name = std::move(name);
    for (auto& f : fields) ix.fields.push_back({f, false});
    ix.unique = unique;
    return ix;
}

// products.mdb, customer.mdb, Sales.mdb, history.mdb, taction.mdb, tags.mdb.
inline std::vector<db::DatabaseDef> Catalogue() {
    using T = db::FieldType;
    db::DatabaseDef products{"products.mdb", true, db::Place::DataFolder, {}};
    db::TableDef p1{"product1",
                    {F("Product Code", T::Text, 20, true), F("SKU", T::Text, 20), F("Description One", T::Text, 30),
                     F("Standard Price", T::Currency), F("Tax Code", T::Integer), F("Food Stamp", T::Boolean),
                     F("Last Sold", T::Date), F("Notes", T::Memo), F("Weight", T::Double), F("Shelf", T::Byte)},
                    {I("Product Code", {"Product Code"}, true), I("SKU", {"SKU"}),
                     I("Shelf Code", {"Shelf", "Product Code"})}};
    // Fields are reached by position: 1 is SKU, so inserting a field before it would move this
    // setting to another one. It has to be set before p1 is copied into products.tables.
    p1.fields[1].allowZeroLength = true;
    // Unlike product1, the index here is not unique, so several rows may carry the same product
    // code.
    db::TableDef p2{"product2", {F("Product Code", T::Text, 20), F("Qty A", T::Currency)},
                    {I("Product Code", {"Product Code"})}};
    products.tables = {p1, p2};

    db::DatabaseDef customer{"customer.mdb", true, db::Place::DataFolder, {}};
    customer.tables = {db::TableDef{"customer",
                                    {F("Customer Code", T::Text, 10, true), F("Last Name", T::Text, 30),
                                     F("Balance", T::Currency)},
                                    {I("Customer Code", {"Customer Code"}, true)}}};
    // Position 2 is Balance; the default is given as text although the field is Currency.
    customer.tables[0].fields[2].defaultValue = "0";

    db::DatabaseDef sales{"Sales.mdb", true, db::Place::DataFolder, {}};
    sales.tables = {db::TableDef{"sales",
                                 {F("Record", T::Long, 0, true), F("Current", T::Currency), F("January", T::Currency)},
                                 {I("Record", {"Record"}, true)}}};

    db::DatabaseDef history{"history.mdb", true, db::Place::DataFolder, {}};
    // Built apart from the list because F has no parameter for autoIncrement.
    db::FieldDef id = F("ID", T::Long);
    id.autoIncrement = true;
    history.tables = {db::TableDef{"History",
                                   {id, F("Transaction Number", T::Text, 12), F("Sold", T::Date), F("Amount", T::Currency)},
                                   {I("Transaction Number", {"Transaction Number"})}}};

    db::DatabaseDef taction{"taction.mdb", true, db::Place::DataFolder, {}};
    taction.tables = {db::TableDef{"Transaction Log",
                                   {F("Transaction Number", T::Text, 30), F("Transaction Date", T::Date)},
                                   {}}};
    // A unique index over a field that may be left empty: rows without a tag share no key.
    db::DatabaseDef tags{"tags.mdb", true, db::Place::DataFolder, {}};
    tags.tables = {db::TableDef{"tag", {F("Tag", T::Text, 10), F("Name", T::Text, 20)}, {I("Tag", {"Tag"}, true)}}};
    return {products, customer, sales, history, taction, tags};
}

// A standalone file's definition (a scratch database beside the store).
inline db::DatabaseDef Scratch() {
    using T = db::FieldType;
    db::DatabaseDef d{"scratch.mdb", false, db::Place::Anywhere, {}};
    d.tables = {db::TableDef{"Work", {F("Key", T::Long), F("Text", T::Text, 50)}, {I("Key", {"Key"})}}};
    return d;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the store is made, since CreateStore is handed only a folder and no
        // definitions.
        db::RegisterSharedDatabases(Catalogue());
        if (testsupport::OnServerStore())
            server.emplace(dir.str());
        else
            db::CreateStore(dir.str());
        // Ends in a slash so tests can append a file name directly, as in data + "products.mdb".
        data = dir.str() + "/";
    }
    void TearDown() override { db::ResetWaitBounds(); }

    testsupport::TempDir dir;
    std::optional<testsupport::ServerStore> server;  // the store's server database (pg. tests)
    std::string data;
    // Declared last and so destroyed first: the workspace goes before the server and the temporary
    // folder it works in.
    db::Workspace ws;
};

// The error number a statement throws (0 when it does not throw).
template <class F>
int ErrorOf(F&& f) {
    // Only rt::RuntimeError becomes a number; any other exception passes through to the test.
    // Setting the Byte field Shelf to 900, for example, is expected to give 3421.
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Fields not set here keep whatever AddNew gives them. Codes must differ within product1, whose
// Product Code index is unique.
inline void AddProduct(db::Recordset& rs, const std::string& code, const std::string& sku, Money price, int shelf = 1) {
    rs.AddNew();
    rs.Fields("Product Code").setValue(code);
    rs.Fields("SKU").setValue(sku);
    rs.Fields("Standard Price").setValue(price);
    rs.Fields("Shelf").setValue(shelf);
    rs.Update();
}

}  // namespace dbtest
