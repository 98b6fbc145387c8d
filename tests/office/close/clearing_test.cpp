// The clearing procedures: the fields each mode zeroes, the consignor's products found by a trimmed,
// upper-cased "Department", the product matching, the deletion by date at the cut-off day, and a store
// another station holds.
#include "office/close/clearing.h"

#include "platform/runtime/dates.h"
#include "tests/office/close/fixture.h"
#include "tests/support/other_station.h"

namespace {


// Every test starts from the totals KnownTotalsTest lays down: product P1, customer C1 and
// employee E1, their fields numbered 1 to 24, so a wrongly cleared field is known by its value.
// Tests open a table with office::OpenAll, run one clearing procedure, then read the result back
// through a handle of their own.
class ClearingTest : public KnownTotalsTest {
protected:
    // The department is a Variant so that a test can store Null as well as text. Sales 5 and
    // quantity 2 differ from P1's 9 and 10, and neither is zero, so a cleared record shows.
    void addProduct(const std::string& code, const db::Variant& department) const {
        exec("products.mdb",
             "INSERT INTO [product1] ([Product Code], [Department], [Consignment Sales], [Consignment Qty]) "
             "VALUES (?, ?, 5, 2)",
             {db::Variant(code), department});
    }
    // Null is read as zero, and so is a product code that has no row, because scalar() gives Null
    // for both. An expected zero therefore doesn't prove that the row exists.
    Money productField(const std::string& code, const std::string& column) const {
        const db::Variant v = scalar("products.mdb", "SELECT " + db::SqlName(column) + " FROM [product1] WHERE [Product Code] = ?",
                                     {db::Variant(code)});
        return v.IsNull() ? Money() : v.toMoney();
    }
    int64_t count(const std::string& databaseName, const std::string& sql) const {
        return scalar(databaseName, sql).toInt64();
    }
};

// Modes 0 and 1 build on each other: 0 clears day and month, 1 the year and the customer's returns
// too. Mode 2 clears only life and period totals, mode 3 only consignment. Mode 9 stands for an
// unknown mode, which must answer Done and change nothing.
TEST_F(ClearingTest, EachModeZeroesItsFieldsAndNoOthers) {
    struct Case {
        int16_t mode;
        std::vector<int> expected;  // as snapshot().totals lists them
    } cases[] = {
        // product day, day qty, month, month qty, year, year qty, life | customer month, year, returns |
        // employee day, month, year, period
        {0, {0, 0, 0, 0, 5, 6, 7, 0, 12, 13, 0, 0, 23, 24}},
        {1, {0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 24}},
        {2, {1, 2, 3, 4, 5, 6, 0, 11, 12, 13, 21, 22, 23, 0}},
        {3, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 21, 22, 23, 24}},
        {9, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The three records are deleted and inserted again, so each mode starts from full totals
        // and not from what the mode before it left.
        addTotals();
        // Each clearing works on the table OpenAll has just put in st.OfficeDb, so the open mode
        // must fit the procedure that follows.
        office::OpenAll(st, office::OpenMode::Products);
        EXPECT_EQ(office::ClearProducts(st, c.mode), office::ClearResult::Done);
        office::OpenAll(st, office::OpenMode::Customers);
        EXPECT_EQ(office::ClearCustomers(st, c.mode), office::ClearResult::Done);
        office::OpenAll(st, office::OpenMode::Employees);
        EXPECT_EQ(office::ClearEmployees(st, c.mode), office::ClearResult::Done);
        EXPECT_FALSE(st.OfficeDb.Table.isOpen());
        const std::vector<Money> got = snapshot().totals;
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], Money::fromWhole(c.expected[i])) << i;
        // Consignment Sales and Life Qty are not in snapshot().totals, so they are read one by
        // one: 9 goes to zero in mode 3 only, 8 in mode 2 only.
        EXPECT_EQ(productField("P1", "Consignment Sales"), c.mode == 3 ? Money() : Money::fromWhole(9));
        EXPECT_EQ(productField("P1", "Life Qty"), c.mode == 2 ? Money() : Money::fromWhole(8));
    }
    EXPECT_TRUE(prompts.shown().empty());
}

// " abc " becomes "ABC" and matches. "ABCD" shows that the whole name is compared, not its
// beginning, and the Null department must be passed over without an error.
TEST_F(ClearingTest, AConsignorsProductsAreFoundByTheirTrimmedUpperCasedDepartment) {
    addProduct("A1", db::Variant(std::string(" abc ")));
    addProduct("A2", db::Variant(std::string("ABCD")));
    addProduct("A3", db::Variant());
    // The space before the count is part of the expected text.
    prompts.ExpectBox(" 1 Consignment records found and cleared for: ABC").title("Clear Consignment Sales")
        .icon(ui::Icon::Information);
    office::TotalsRead read;
    // Mode 3 is the one that clears consignment in the test of modes. What is read here is handed
    // on to ClearSelectedConsign.
    ASSERT_TRUE(office::ReadTotals(st, office::TotalsOf::Products, 3, read));
    EXPECT_TRUE(office::ClearSelectedConsign(st, screen, "ABC", read));
    EXPECT_EQ(productField("A1", "Consignment Sales"), Money());
    EXPECT_EQ(productField("A1", "Consignment Qty"), Money());
    EXPECT_EQ(productField("A2", "Consignment Sales"), Money::fromWhole(5));
    EXPECT_EQ(productField("A3", "Consignment Qty"), Money::fromWhole(2));
    // Exactly one call reached the screen's clearing record, and it carried false.
    EXPECT_EQ(screen.clearing, std::vector<bool>{false});
    EXPECT_FALSE(st.OfficeDb.Table.isOpen());
}

// product1 holds P1, P2 and P3 while product2 holds only P2, so the first pass adds two records
// and the second none. Both passes report 3 matching records.
TEST_F(ClearingTest, MatchingAddsTheMissingProduct2RecordsOnceAndCountsEveryProduct1Record) {
    exec("products.mdb", "INSERT INTO [product1] ([Product Code]) VALUES ('P2')");
    exec("products.mdb", "INSERT INTO [product2] ([Product Code]) VALUES ('P2')");
    exec("products.mdb", "INSERT INTO [product1] ([Product Code]) VALUES ('P3')");
    const std::string tail =
        " records have been added to the Product2 database table.  The Product1 database table and Product2 database "
        "table each contain 3 matching records.";
    prompts.ExpectBox("2" + tail).title(office::kMessageTitle).icon(ui::Icon::Information);
    prompts.ExpectBox("0" + tail);
    for (int pass = 0; pass < 2; ++pass) {
        // The tables are opened anew for each pass; the second runs on what the first one wrote.
        office::OpenAll(st, office::OpenMode::ProductMatch);
        office::MatchProd1withProd2(st);
    }
    EXPECT_EQ(count("products.mdb", "SELECT Count(*) FROM [product2]"), 3);
    // A second copy of P1 would show here if the repeated pass inserted it again.
    EXPECT_EQ(count("products.mdb", "SELECT Count(*) FROM [product2] WHERE [Product Code] = 'P1'"), 1);
}

// With product1 emptied, both procedures meet error 3021, DAO's "No current record", and must name
// themselves in the box instead of letting it escape.
TEST_F(ClearingTest, AnEmptyTableIsReportedByTheProcedure) {
    exec("products.mdb", "DELETE FROM [product1]");
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"ClearProducts", [&] { office::OpenAll(st, 1); office::ClearProducts(st, 0); }},
        {"MatchProd1withProd2", [&] { office::OpenAll(st, 4); office::MatchProd1withProd2(st); }},
    };
    for (const Case& c : cases) {
        prompts.ExpectBox(std::string("No current record.\nIn Sub ") + c.name + ".  ERROR:  3021)")
            .title(office::kMessageTitle).icon(ui::Icon::Information).buttons(ui::vbOKOnly);
        c.run();
        // Verifying inside the loop ties each box to its own procedure, and the two beeps counted
        // at the end are one for each.
        prompts.verify();
    }
    EXPECT_EQ(prompts.beeps(), 2);
}

// The cut-off day itself is deleted. Receipts run from March 29 to April 2, so three go and two
// stay; log rows run from March 30 to April 1, so one stays.
TEST_F(ClearingTest, RowsDatedOnTheCutOffGoAndTheNextDaysStay) {
    const rt::Date cut = rt::DateSerial(2026, 3, 31);
    // DateSerial carries days past the month's end: March 29 + 3 is day 32, which is April 1.
    for (int d = 0; d < 5; ++d)
        exec("Receipt.mdb", "INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES (?, ?, 'x')",
             {db::Variant("00100" + std::to_string(d)), db::Variant(rt::DateSerial(2026, 3, 29 + d))});
    for (int d = 0; d < 3; ++d)
        exec("TACTION.mdb", "INSERT INTO [Transaction Log] ([Transaction Number], [Transaction Date]) VALUES (?, ?)",
             {db::Variant("00200" + std::to_string(d)), db::Variant(rt::DateSerial(2026, 3, 30 + d))});
    // The procedures take the cut-off from FormArgs, not from a parameter, so it must be set
    // before they run. The transaction log uses the same date further down.
    st.FormArgs.ClearDate = cut;
    office::OpenAll(st, office::OpenMode::Receipts);
    EXPECT_EQ(office::ClearReceipts(st, screen), office::ClearResult::Done);
    EXPECT_FALSE(st.OfficeDb.Database.isOpen());
    EXPECT_EQ(count("Receipt.mdb", "SELECT Count(*) FROM [Receipt]"), 2);
    // Dates between # signs are read month first, so this is April 1, the day after the cut-off.
    EXPECT_EQ(count("Receipt.mdb", "SELECT Count(*) FROM [Receipt] WHERE [Date] = #4/1/2026#"), 1);
    // ModeWord is zeroed first because ClearTransactions reports failure through it; still 0
    // afterwards means success.
    st.FormArgs.ModeWord = 0;
    office::OpenAll(st, office::OpenMode::TransactionLog);
    EXPECT_EQ(office::ClearTransactions(st, screen), office::ClearResult::Done);
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
    EXPECT_EQ(count("TACTION.mdb", "SELECT Count(*) FROM [Transaction Log]"), 1);
    EXPECT_TRUE(prompts.shown().empty());
}

struct ClearingLockTest : ClearingTest, OtherStation {};

// While another station holds the store, Cancel in the Retry/Cancel box must end the procedure as
// failed with the records untouched.
TEST_F(ClearingLockTest, AStoreHeldPastTheBoundGivesTheLockBoxAtOnce) {
    addProduct("A1", db::Variant(std::string("ABC")));
    Hold("close_store_holder", data, "products.mdb");
    prompts.ExpectBox(kStoreLockedText + "  (ClearSelectedConsign)").title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    EXPECT_FALSE(office::ClearSelectedConsign(st, screen, "ABC", {}));
    // No wait was counted before the box came up.
    EXPECT_TRUE(waits.empty());
    prompts.verify();
    // The hold is released before the test reads the same store through its own handle.
    LetGo();
    EXPECT_EQ(productField("A1", "Consignment Sales"), Money::fromWhole(5));

    // The transaction log: the failure is told through FormArgs.ModeWord as well.
    exec("TACTION.mdb", "INSERT INTO [Transaction Log] ([Transaction Number], [Transaction Date]) VALUES ('1', ?)",
         {db::Variant(rt::DateSerial(2026, 1, 2))});
    // The row is inserted before the hold begins. Its date, January 2, lies before the January 31
    // cut-off, so only the lock keeps it from being deleted.
    Hold("close_store_holder", data, "TACTION.mdb");
    prompts.ExpectBox(kStoreLockedText + "  (ClearTransactions)").answer(ui::vbCancel);
    st.FormArgs.ClearDate = rt::DateSerial(2026, 1, 31);
    st.FormArgs.ModeWord = 0;
    office::OpenAll(st, office::OpenMode::TransactionLog);
    EXPECT_EQ(office::ClearTransactions(st, screen), office::ClearResult::Failed);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
}

}  // namespace
