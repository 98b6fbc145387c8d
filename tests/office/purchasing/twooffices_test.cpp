// Two back offices creating purchase orders on one store: each order gets a number of its own, and the
// counter file holds every advance.
#include <gtest/gtest.h>

#include "office/purchasing/purchaseorders.h"
#include "office/core/settings.h"
#include "platform/ui/testing.h"
#include "store/maker.h"
#include "tests/office/purchasing/po_fixture.h"

// Another office: args app folder, vendor. It proposes a number, says it, waits for "go" when asked
// (its dialog stays open meanwhile), then creates the vendor's order and says the number it used.
POS_TEST_CHILD(other_office_creates) {
    store::RegisterWithLayer();
    ui::test::PromptScript prompts;
    rt::SetClock(rt::MakeDate(2026, 12, 11, 10, 0, 0));
    OfficeState st;
    st.Station.AppPath = args.at(0);
    st.Station.DataPath = args.at(0) + "/posdata/";
    st.StationSettings.RetryCount = 3;
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    testsupport::ChildSay(proposal);
    if (args.at(2) == "wait") testsupport::ChildHear();
    st.FormArgs.VendorCode = args.at(1);
    if (!office::TakePONumber(st, proposal)) return 3;
    DataControl grid;
    grid.DatabaseName = st.Station.DataPath + "products.mdb";
    grid.RecordSource = "SELECT * FROM [Product1] where [Vendor Code] = " + db::SqlLiteral(db::Variant(args.at(1))) +
                        " AND [Order Qty] > 0";
    grid.Refresh();
    office::CreatePO(st, grid.Recordset());
    grid.Close();
    testsupport::ChildSay(st.FormArgs.PONumber);
    return prompts.shown().empty() ? 0 : 4;
}

namespace {

class TwoOffices : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        writeCounter(4);
        addProducts({{"A1", "AV", db::Variant(Money::fromWhole(2))}, {"B1", "BV", db::Variant(Money::fromWhole(3))}});
        office::InSptOnlyFile(st);  // this office's start-up
    }
    std::map<std::string, std::string> numbersByCode() const {
        std::map<std::string, std::string> out;
        for (const auto& r : poRows({"Product Code", "PO Number"})) out[r.at("Product Code")] = r.at("PO Number");
        return out;
    }
    void createHere(const std::string& proposal) {
        st.FormArgs.VendorCode = "AV";
        ASSERT_TRUE(office::TakePONumber(st, proposal));
        DataControl grid;
        selectForCreation(grid, "AV");
        office::CreatePO(st, grid.Recordset());
        grid.Close();
    }
};

TEST_F(TwoOffices, AnOrderCreatedElsewhereAfterThisOfficeStartedMovesItsNextProposalOn) {
    testsupport::Child b("other_office_creates", {app, "BV", "now"});
    EXPECT_EQ(b.readLine(), "261211005");
    EXPECT_EQ(b.readLine(), "261211005");
    ASSERT_EQ(b.wait(), 0);
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "261211006");
    createHere(st.FormArgs.PONumber);
    EXPECT_EQ(numbersByCode(), (std::map<std::string, std::string>{{"A1", "261211006"}, {"B1", "261211005"}}));
    EXPECT_EQ(counterOnDisk(), "6");
}

TEST_F(TwoOffices, TwoDialogsOpenOnOneProposalCreateTwoOrders) {
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    testsupport::Child b("other_office_creates", {app, "BV", "wait"});
    EXPECT_EQ(b.readLine(), proposal);  // both dialogs show 261211005
    createHere(proposal);
    EXPECT_EQ(st.FormArgs.PONumber, "261211005");
    b.writeLine("go");
    EXPECT_EQ(b.readLine(), "261211006");
    ASSERT_EQ(b.wait(), 0);
    EXPECT_EQ(numbersByCode(), (std::map<std::string, std::string>{{"A1", "261211005"}, {"B1", "261211006"}}));
    EXPECT_EQ(counterOnDisk(), "6");
}

}  // namespace
