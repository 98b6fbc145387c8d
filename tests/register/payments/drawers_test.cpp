#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/payments/drawers.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

struct Drawers : ::testing::Test {
    testsupport::TempDir tmp;
    std::string data;
    RegisterState st;
    ui::test::PromptScript prompts;

    Drawers() {
        store::RegisterWithLayer();
        data = (tmp.path() / "app" / "posdata").string();
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        st.Station.ComputerName = "TILL1";
        st.MiscText.DrawerCash = Money::fromWhole(100);
    }
    db::Database open() { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/Drawers.mdb"); }
    void addRow(const std::string& name, int cash, int foodStamps = 0, bool nullFoodStamps = false) {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Computer Name").setValue(db::Variant(name));
        for (const char* c : kDrawerColumns) rs.Fields(c).setValue(db::Variant(Money()));
        rs.Fields("Cash").setValue(db::Variant(Money::fromWhole(cash)));
        rs.Fields("Check").setValue(db::Variant(Money::fromWhole(7)));
        if (nullFoodStamps) {
            rs.Fields("Food Stamps").setValue(db::Variant());
        } else {
            rs.Fields("Food Stamps").setValue(db::Variant(Money::fromWhole(foodStamps)));
        }
        rs.Update();
        d.Close();
    }
    Money column(const std::string& name, const char* col) {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.setIndex("Computer Name");
        rs.Seek("=", {db::Variant(name)});
        Money m = rs.NoMatch() ? Money::fromWhole(-1) : rs(col).toMoney();
        d.Close();
        return m;
    }
    int64_t rows() {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Drawers]", db::dbOpenSnapshot);
        int64_t n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        d.Close();
        return n;
    }
    void load() {
        ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
        DrawerSave(st, DrawerMode::Load);
    }
};

TEST_F(Drawers, AStationWithoutARowGetsOneWithTheCashLeftInTheDrawer) {
    load();
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(100));
    EXPECT_EQ(column("TILL1", "Cash"), Money::fromWhole(100));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money());
    EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
    load();  // two loads change nothing
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(Drawers, ALoadReadsTheRowAndAWriteReplacesAllThirteenAmounts) {
    addRow("TILL1", 50, 3);
    load();
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(50));
    EXPECT_EQ(st.TenderState.DrawerTotals[1], Money::fromWhole(7));
    EXPECT_EQ(st.TenderState.DrawerTotals[11], Money::fromWhole(3));
    st.TenderState.DrawerTotals[12] = Money::fromWhole(9);
    st.TenderState.DrawerTotals[1] = Money();
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawerSave(st, -1);  // any mode other than 0 writes
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(9));
    EXPECT_EQ(column("TILL1", "Check"), Money());
    EXPECT_EQ(rows(), 1);
}

TEST_F(Drawers, AnEmptyAmountFailsTheLoadWithItsMessage) {
    addRow("TILL1", 50, 0, true);
    prompts.ExpectBox().icon(ui::Icon::Information).title("Selvo\u00ae Cash Register");
    load();
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("In Sub DrawerSave.  ERROR: "), std::string::npos);
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(50));  // the slots read before stay
    EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
}

TEST_F(Drawers, ClearResetsEveryStation) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawersClear(st);  // an empty table: nothing, quietly
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    for (const char* name : {"A", "B", "C"}) addRow(name, 20, 4);
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawersClear(st);
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(column(name, "Cash"), Money::fromWhole(100)) << name;
        EXPECT_EQ(column(name, "Check"), Money()) << name;
        EXPECT_EQ(column(name, "Food Stamps"), Money()) << name;
    }
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(Drawers, AChangeIsLoadedChangedAndWrittenInOneTransaction) {
    addRow("TILL1", 50);
    st.TenderState.DrawerTotals[0] = Money::fromWhole(999);  // a stale working copy is not written back
    EXPECT_TRUE(DrawerChange(st, [](std::array<Money, 13>& t) { t[12] += Money::fromWhole(5); }));
    EXPECT_EQ(column("TILL1", "Cash"), Money::fromWhole(50));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
}

POS_TEST_CHILD(drawer_change) {
    store::RegisterWithLayer();
    RegisterState st;
    st.Station.AppPath = args.at(0) + "/..";
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 1000;
    st.Station.ComputerName = "TILL1";
    for (int i = 0; i < 20; ++i) {
        if (!DrawerChange(st, [](std::array<Money, 13>& t) { t[1] += Money::fromWhole(1); })) return 1;
    }
    return 0;
}

// Two stations adding to the same row at once lose nothing: each change reads and writes in one transaction.
TEST_F(Drawers, TwoStationsChangingTheSameRowLoseNothing) {
    addRow("TILL1", 0);
    testsupport::Child a("drawer_change", {data});
    testsupport::Child b("drawer_change", {data});
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    EXPECT_EQ(column("TILL1", "Check"), Money::fromWhole(7 + 40));
}

}  // namespace
