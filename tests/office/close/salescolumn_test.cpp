// A column of the sales table read into SalesColumnTotals by each row's Record number.
#include "office/close/salescolumn.h"

#include "platform/runtime/errors.h"
#include "tests/office/close/fixture.h"

namespace {

using SalesColumnTest = KnownTotalsTest;

TEST_F(SalesColumnTest, EachEntryComesFromTheRowOfItsNumberAndAMissingRowCountsZero) {
    // Row 40 is gone while its slot holds 99, so the zero expected below can come only from the
    // load clearing it.
    exec("Sales.mdb", "DELETE FROM [sales] WHERE [Record] = 40");
    st.SalesColumnTotals[40] = Money::fromWhole(99);
    st.SalesColumnTotals[120] = Money::fromWhole(5);
    st.FormArgs.SalesColumn = "Current";
    office::OpenAll(st, office::OpenMode::Sales);
    office::LoadSalesColumn(st);
    // The load closes the table that OpenAll opened.
    EXPECT_FALSE(st.OfficeDb.Table.isOpen());
    // The neighbours of the gap show that the Record number picks the slot: filling by position
    // would put row 41's amount into slot 40.
    EXPECT_EQ(st.SalesColumnTotals[39], Cur(39));
    EXPECT_EQ(st.SalesColumnTotals[40], Money());
    EXPECT_EQ(st.SalesColumnTotals[41], Cur(41));
    EXPECT_EQ(st.SalesColumnTotals[117], Cur(117));
    EXPECT_EQ(st.SalesColumnTotals[120], Money::fromWhole(5));  // the reports' work slots stay
}

TEST_F(SalesColumnTest, AnEmptyTableFailsAndLeavesTheTotals) {
    exec("Sales.mdb", "DELETE FROM [sales]");
    st.SalesColumnTotals[3] = Money::fromWhole(3);
    st.FormArgs.SalesColumn = "May";
    office::OpenAll(st, office::OpenMode::Sales);
    // Error 3021 is DAO's "No current record".
    try {
        office::LoadSalesColumn(st);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3021);
    }
    // The old amount survives, so the failure comes before this slot is cleared.
    EXPECT_EQ(st.SalesColumnTotals[3], Money::fromWhole(3));
}

}  // namespace
