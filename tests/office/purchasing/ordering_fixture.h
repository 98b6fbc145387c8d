// The ordering menu over a fake grid window: a data control on the products, the grid's query, its stop
// flag, and POname answered as the test says.
#pragma once

#include <functional>
#include <string>

#include "office/purchasing/ordering.h"
#include "office/purchasing/purchaseorders.h"
#include "tests/office/purchasing/po_fixture.h"

// Stands in for the grid window, so that the ordering menu runs on a products database without a
// form. One object plays both screen roles, and its recordset, database and query come from one
// data control and one query record; an edited query takes effect once reselect() or requery()
// runs. Counters show what the menu called, while onEvents and the typed fields let a test act as
// the user. OrderingTest fills the store and reads quantities back through databases it opens
// itself.
class FakeOrderingScreen : public office::OrderingScreen, public office::GridScreen {
public:
    FakeOrderingScreen(OfficeState& st, const std::string& dataFolder) : st_(st) {
        Data1.DatabaseName = dataFolder + "/products.mdb";
        query.TableName = "Product1";
        query.SelectPart = "SELECT * FROM [Product1] ";
        Data1.RecordSource = query.Source();
        Data1.Refresh();
    }
    ~FakeOrderingScreen() override { Data1.Close(); }

    // GridScreen
    db::Recordset& GridRecordset() override { return Data1.Recordset(); }
    office::GridQueryRecord& GridQuery() override { return query; }
    void requery() override {
        // Counted apart from reselect(), so a test can tell a requery from a plain change of
        // source.
        ++requeries;
        reselect();
    }
    void formatcolumns() override { ++formats; }
    int16_t& stopcalc() override { return stop; }

    // OrderingScreen
    office::GridScreen& Grid() override { return *this; }
    db::Database& GridDatabase() override { return Data1.Database(); }
    void reselect() override {
        Data1.RecordSource = query.Source();
        Data1.Refresh();
    }
    void refresh() override { Data1.Refresh(); }
    void LetEventsRun() override {
        // A handler may open the store itself, as the batch test does, so the menu has to give up
        // its hold before it gets here.
        EXPECT_FALSE(db::HoldsStoreFromOthers()) << "events ran while the store was held";
        ++eventRuns;
        if (onEvents) onEvents();
    }
    // As POname: the proposal, then what the user leaves in the two boxes.
    std::string ShowPOname() override {
        office::NextPONumber(st_);
        const std::string proposal = st_.FormArgs.PONumber;
        st_.FormArgs.PONumber = typedNumber ? *typedNumber : proposal;
        st_.FormArgs.VendorCode = typedVendor;
        // A cancel empties both fields. The proposal is returned either way, so the empty fields
        // are the caller's only sign of it.
        if (cancelPOname) st_.FormArgs.PONumber = st_.FormArgs.VendorCode = "";
        return proposal;
    }

    DataControl Data1;
    office::GridQueryRecord query;
    // Handed out by reference, so that onEvents can set it to 1 in the middle of a run to stop the
    // calculation.
    int16_t stop = 1;
    int requeries = 0, formats = 0, eventRuns = 0;
    std::function<void()> onEvents;
    // Left unset, the proposal is accepted; an empty string would count as a number typed empty.
    std::optional<std::string> typedNumber;
    std::string typedVendor;
    bool cancelPOname = false;

private:
    OfficeState& st_;
};

class OrderingTest : public PurchasingTest {
protected:
    struct Stock {
        std::string code;
        std::string vendor;
        const char* inventory;
        const char* dueIn;
        const char* point;
        const char* upTo;
        db::Variant pack;
    };
    void addStock(const std::vector<Stock>& list) const {
        db::Database d = open("products.mdb");
        // A null pointer becomes a Null column; other text has to parse as Money.
        const auto amount = [](const char* t) { return t ? db::Variant(*Money::parse(t)) : db::Variant(); };
        for (const Stock& s : list)
            d.Execute("INSERT INTO [product1] ([Product Code], [Vendor Code], [Inventory Qty], [Due In], "
                      "[Reorder Point], [Reorder Up To], [Order In Qty Of], [Current Cost]) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                      {db::Variant(s.code), db::Variant(s.vendor), amount(s.inventory), amount(s.dueIn),
                       amount(s.point), amount(s.upTo), s.pack},
                      db::dbFailOnError);
        d.Close();
    }
    // A product's "Order Qty" as stored, as text.
    std::string orderQty(const std::string& code) const {
        db::Database d = open("products.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT [Order Qty] FROM [product1] WHERE [Product Code] = ?",
                                           {db::Variant(code)}, db::dbOpenSnapshot);
        // A missing product and a Null quantity give different texts, so a failed comparison shows
        // which it was.
        const std::string v = rs.Eof() ? "<none>" : rs("Order Qty").textOr("<null>");
        rs.Close();
        d.Close();
        return v;
    }
    void setOrderQty(const std::string& code, Money q) const {
        db::Database d = open("products.mdb");
        d.Execute("UPDATE [product1] SET [Order Qty] = ? WHERE [Product Code] = ?", {db::Variant(q), db::Variant(code)},
                  db::dbFailOnError);
        d.Close();
    }
    void expectCalculationAsks(const std::string& answer) {
        prompts.ExpectInput("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.")
            .title("Calculate Purchase Order Ordering Quantities")
            .answer(answer);
    }
};
