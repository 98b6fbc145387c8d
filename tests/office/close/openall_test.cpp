// The shared opener: which table each mode opens, the sales table kept from other readers, the retry of a
// table another holds, and the boxes of the other failures (shown, or kept inside a transaction).
#include "office/close/openall.h"

#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "tests/office/close/fixture.h"
#include "tests/support/other_station.h"

namespace {

using OpenAllTest = CloseTest;

// Compared as a whole text, so the table, user and machine names in it all have to match; both
// halves of the retry test expect this same box.
const std::string kSalesHeldText =
    "Couldn't lock table 'sales'; currently in use by user 'Admin' on machine 'another station'.";

// Walks every mode from 0 to 7 except 4, which fills two tables and has its own test. An empty
// index in the list means the table is opened with no index chosen.
TEST_F(OpenAllTest, EachModeOpensItsTableWithItsIndex) {
    struct Case {
        int16_t mode;
        const char* table;
        const char* index;
    } cases[] = {
        {0, "sales", "Record"},           {1, "product1", "Product Code"}, {2, "customer", "Customer Code"},
        {3, "employee", "Employee ID"},   {5, "receipt", ""},              {6, "Transaction Log", ""},
        {7, "QBImport", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared before each call because a failed opening leaves 1 here; a 0 afterwards then
        // belongs to this mode alone.
        st.FormArgs.ModeWord = 0;
        office::OpenAll(st, c.mode);
        EXPECT_EQ(st.FormArgs.ModeWord, 0);
        ASSERT_TRUE(st.OfficeDb.Table.isOpen());
        EXPECT_EQ(st.OfficeDb.Table.Type(), db::dbOpenTable);
        EXPECT_EQ(st.OfficeDb.Table.Name(), c.table);
        EXPECT_EQ(st.OfficeDb.Table.Index(), c.index);
        EXPECT_FALSE(st.OfficeDb.Table2.isOpen());
        // All modes share the one Table slot. Without this close, the next pass could find it open
        // from the mode before.
        office::CloseOfficeDb(st);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(OpenAllTest, ModeFourOpensProduct1AsASnapshotAndProduct2ByItsKey) {
    office::OpenAll(st, 4);
    ASSERT_TRUE(st.OfficeDb.Table.isOpen());
    EXPECT_EQ(st.OfficeDb.Table.Type(), db::dbOpenSnapshot);
    EXPECT_FALSE(st.OfficeDb.Table.Updatable());
    ASSERT_TRUE(st.OfficeDb.Table2.isOpen());
    EXPECT_EQ(st.OfficeDb.Table2.Name(), "product2");
    EXPECT_EQ(st.OfficeDb.Table2.Index(), "Product Code");
}

TEST_F(OpenAllTest, AModeOutsideZeroToSevenChangesNothing) {
    // Opens employee first, so there is an open table that an unknown mode could wrongly close or
    // replace.
    office::OpenAll(st, 3);
    // 5 is neither the 0 these tests start from nor the 1 a failure sets, so a write of either
    // would show.
    st.FormArgs.ModeWord = 5;
    // The nearest values on each side of the range: -1 below 0 and 8 above 7.
    for (int16_t mode : {int16_t{-1}, int16_t{8}}) {
        office::OpenAll(st, mode);
        EXPECT_EQ(st.FormArgs.ModeWord, 5);
        ASSERT_TRUE(st.OfficeDb.Table.isOpen());
        EXPECT_EQ(st.OfficeDb.Table.Name(), "employee");
    }
}

TEST_F(OpenAllTest, TheSalesTableIsKeptFromOtherReadersUntilItIsClosed) {
    // A separate process reads the same store and answers one line per "read": 3262 while the
    // table is held here, "read" once it is free.
    testsupport::Child reader("close_sales_reader", {data + "/Sales.mdb"});
    office::OpenAll(st, 0);
    EXPECT_TRUE(db::HoldsStoreFromOthers());
    reader.writeLine("read");
    EXPECT_EQ(reader.readLine(), "3262");
    office::CloseOfficeDb(st);
    EXPECT_FALSE(db::HoldsStoreFromOthers());
    reader.writeLine("read");
    EXPECT_EQ(reader.readLine(), "read");
    reader.writeLine("end");
    EXPECT_EQ(reader.wait(), 0);
}

struct OpenAllHeldTest : CloseTest, OtherStation {};

TEST_F(OpenAllHeldTest, ATableAnotherHoldsIsTriedQuietlyThenOffersRetryAndCancel) {
    Hold("close_sales_holder", data, "Sales.mdb");
    // RetryCount 3: two quiet waits, then the error's text alone.
    prompts.ExpectBox(kSalesHeldText).title(office::kMessageTitle).buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical).answer(ui::vbCancel);
    st.FormArgs.ModeWord = 0;
    office::OpenAll(st, 0);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_FALSE(st.OfficeDb.Table.isOpen());
    prompts.verify();

    // Retry once the other has let go: the table opens and the word stays 0.
    RetryOnceLetGo script;
    script.beforeRetry = [&] { LetGo(); };
    script.ExpectBox(kSalesHeldText).answer(ui::vbRetry);
    Hold("close_sales_holder", data, "Sales.mdb");
    st.FormArgs.ModeWord = 0;
    // Drops the two waits of the cancelled opening; otherwise the count below would be 4, not 2.
    waits.clear();
    office::OpenAll(st, 0);
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
    // Two waits came before the box; the attempt after Retry succeeds without adding a third.
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_TRUE(st.OfficeDb.Table.isOpen());
}

TEST_F(OpenAllTest, AnotherErrorShowsItsNumberAndTheSubAndStops) {
    // A folder that does not exist makes the opening fail with 3044, which is not a lock held by
    // another, so the box offers OK alone and no retry.
    st.Station.DataPath = data + "/missing/";
    st.FormArgs.ModeWord = 0;
    prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::None);
    office::OpenAll(st, 2);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& shown = prompts.shown()[0].text;
    // Only the fixed end of the text is searched for; the number and the words after it run
    // together with no space.
    EXPECT_NE(shown.find("\rError: 3044Error Occurred in Sub OpenAll."), std::string::npos) << shown;
    EXPECT_EQ(prompts.beeps(), 0);
}

// The same failure as above, but with notes passed in: the box goes into the notes for the caller,
// while ModeWord still reports the failure as 1.
TEST_F(OpenAllTest, InsideATransactionTheBoxIsKeptNotShown) {
    st.Station.DataPath = data + "/missing/";
    suite::PostingNotes notes;
    office::OpenAll(st, 7, &notes);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
    EXPECT_TRUE(prompts.shown().empty());
    // Must stop the test when it fails, since the lines below read the first box.
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_NE(notes.boxes[0].text.find("Error Occurred in Sub OpenAll."), std::string::npos);
    EXPECT_EQ(notes.boxes[0].flags, ui::vbOKOnly);
}

}  // namespace
