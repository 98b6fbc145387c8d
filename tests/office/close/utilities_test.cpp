// The Utilities menu: the year close and its archive, the receipts' clearing and compaction while a
// register records, the ends of the items whose steps failed, and the export's file name.
#include "office/close/utilities.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "office/close/clearing.h"
#include "office/close/periodclose.h"
#include "office/main/menus.h"
#include "platform/db/dbfiles.h"
#include "platform/runtime/dates.h"
#include "tests/office/close/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/store_faults.h"

namespace {

// The closing box of an item one of whose steps failed. The text is the same for the items tested
// here, while the title changes with the item, so each test sets the title beside it.
const char* const kUtilitiesNotCompleted = "Clearing was NOT completed.  Repeat Procedure.";
const char* const kConsignorPrompt =
    "Select Consignor\n\nEnter the Consignor Code to clear (zero).  Enter 'ALL' to clear all consignments.";


// Each test starts with an archive folder and the two text files a year close removes at its end.
// Whether those files are still there afterwards shows how far a close came.
class UtilitiesTest : public KnownTotalsTest {
protected:
    // The archives lie under the program's folder, not the data folder. The year close needs this
    // folder: with it removed, the close stops with error 76 before it asks for a file name.
    std::string archives() const { return app + "/archives"; }
    void SetUp() override {
        KnownTotalsTest::SetUp();
        std::filesystem::create_directories(archives());
        write("DMSR.TXT", "report\r\n");
        write("auditlog.txt", "log\r\n");
    }
    // The receipts' prompt with the sizes the store gives now.
    std::string receiptsPrompt() const {
        // The text carries the two file lengths at the moment of the call, so a test builds it
        // after its own inserts and just before the click.
        return "CLEAR PAST RECEIPTS\n\r\rRECEIPT.MDB = " + std::to_string(db::FileLength(file("Receipt.mdb"))) +
               " bytes.\n\rTACTION.MDB = " + std::to_string(db::FileLength(file("TACTION.mdb"))) +
               " bytes.\r\rClear all receipts dated on or before (mm/dd/yyyy):";
    }
    // Queues the first two boxes of a year close, both answered so that the close goes on. What
    // follows differs by test (a save prompt or an error), so the caller queues that itself, after
    // this call.
    void expectYearQuestions() {
        prompts.ExpectBox("All annual totals will be returned to zero.  Are you sure you want to close the year?")
            .title("Close Year").icon(ui::Icon::Question).buttons(ui::vbYesNoCancel).answer(ui::vbYes);
        prompts.ExpectBox("To archive (save) the last month of the year, the month should be closed prior to closing "
                          "the Year.  Select 'OK' to continue closing the year, or 'Cancel' to abort function.")
            .title("Closing Year").icon(ui::Icon::Information).buttons(ui::vbOKCancel).answer(ui::vbOK);
    }
};

TEST_F(UtilitiesTest, TheYearCloseArchivesTheSalesDatabaseThenZeroesTheYear) {
    // Gives one month column a figure besides Current, so that the archive can be checked for both
    // kinds of column and the zeroing has a month to clear.
    setSales(5, "June", Money::fromWhole(3));
    expectYearQuestions();
    const std::string archive = archives() + "/year2026.mdb";
    prompts.ExpectSave().answer(archive);
    prompts.ExpectBox("Month and Annual Sales Totals Cleared.").title("Close Year").icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 1);

    // The archive is a database of its own holding the totals as they stood.
    db::Database copy = db::DBEngine::Workspaces(0).OpenDatabase(archive);
    EXPECT_FALSE(copy.isShared());
    db::Recordset rs = copy.OpenRecordset("SELECT * FROM [sales] WHERE [Record] = 5", db::dbOpenSnapshot);
    EXPECT_EQ(rs("Current").toMoney(), Cur(5));
    EXPECT_EQ(rs("June").toMoney(), Money::fromWhole(3));
    rs.Close();
    copy.Close();
    // Every figure of every row must be zero, the June figure set above and the Current ones
    // alike.
    for (const auto& row : salesTable())
        for (Money m : row) EXPECT_EQ(m, Money());
    // The year's columns return to zero for products, customers and employees. Life sales (7) and
    // pay-period commission (24) keep the fixture's figures, since items 3 and 8 clear those.
    EXPECT_EQ(field("products.mdb", "product1", "Year Qty"), Money());
    EXPECT_EQ(field("products.mdb", "product1", "Life Sales"), Money::fromWhole(7));
    EXPECT_EQ(field("customer.mdb", "customer", "Annual Returns"), Money());
    EXPECT_EQ(field("employee.mdb", "employee", "Year Com Rents"), Money());
    EXPECT_EQ(field("employee.mdb", "employee", "Period Com Products"), Money::fromWhole(24));
    EXPECT_FALSE(exists("DMSR.TXT"));
    EXPECT_FALSE(exists("auditlog.txt"));
    // The last state given to the screen must be false, or the close would end with the clearing
    // state still on.
    EXPECT_EQ(screen.clearing.back(), false);
}

// A year close whose save was not known, closed again the same day: the server saved it, so it is not made
// again, and what it does after its commit is done now (the year's master sales report and audit log go).
TEST_F(UtilitiesTest, TheYearCloseInDoubtThatWasSavedIsFinishedAndNotMadeAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    // A fixed clock keeps both clicks on one day, which the close needs to recognise its own
    // doubtful save, and gives the date 12-31-2026 that the second box names.
    rt::SetClock(rt::MakeDate(2026, 12, 31, 21, 0, 0));
    {
        // The connection is cut only inside these braces. The second click, after them, runs with
        // a working connection and can find out what became of the first save.
        testsupport::CommitUnasked cut;
        expectYearQuestions();
        prompts.ExpectSave().answer(archives() + "/year2026.mdb");
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        office::utilarray_Click(st, screen, 1);
        prompts.verify();
    }
    // The files outlive the first click because they are removed after the commit, and that
    // commit's outcome was not yet known.
    EXPECT_TRUE(exists("DMSR.TXT"));
    prompts.ExpectBox("The server saved the close of the year on 12-31-2026 when the connection to it broke. It is "
                      "not made again.")
        .title("Close Year");
    // Neither the year questions nor a save prompt is queued here: the second click shows one box,
    // then does the removals still owed.
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    EXPECT_FALSE(exists("DMSR.TXT"));
    EXPECT_FALSE(exists("auditlog.txt"));
    rt::ResetClock();
}

TEST_F(UtilitiesTest, TheYearCloseWithoutArchivesOrCancelledChangesNothing) {
    // One snapshot serves all three attempts below, so a change made by any of them shows in the
    // comparison at the end.
    const Snapshot before = snapshot();
    prompts.ExpectBox("The register must be closed before the year can be closed.  Close the register from Cash "
                      "Register's File Menu.")
        .title("Must Close Register").icon(ui::Icon::Critical);
    // With 3 in this file the register counts as open and the close is refused before its first
    // question. Writing 0 afterwards lets the next two attempts get as far as the questions.
    write("Ndata.tvy", NdataBytes(3));
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    write("Ndata.tvy", NdataBytes(0));

    expectYearQuestions();
    // Cancelling the file name ends the close without another box, and before any total is
    // touched.
    prompts.ExpectSave().cancel();
    office::utilarray_Click(st, screen, 1);
    prompts.verify();

    // Without the folder the two questions still come, but the error box takes the place of the
    // save prompt, so no archive name is asked for.
    std::filesystem::remove_all(archives());
    expectYearQuestions();
    // No title of its own: the box shows the program's name.
    prompts.ExpectBox("error: 76  Path not found").icon(ui::Icon::None).buttons(ui::vbOKOnly);
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(exists("DMSR.TXT"));
}

TEST_F(UtilitiesTest, AYearCloseThatFailsInTheCustomersLeavesTheSalesTableUnzeroed) {
    const Snapshot before = snapshot();
    // Refuses writes to one table, so the close fails partway, at the customers' step, after the
    // archive name has been given.
    testsupport::RefuseWrites(data + "/store.db", "customer", true);
    expectYearQuestions();
    prompts.ExpectSave().answer(archives() + "/y.mdb");
    prompts.ExpectBox().title(office::kMessageTitle);
    prompts.ExpectBox(kUtilitiesNotCompleted).title("Close Year");
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    // The prompts shown are counted from 0: the two year questions are 0 and 1, the save prompt 2,
    // the error 3 and the closing box 4. Index 3 is therefore the error, which names the step that
    // failed.
    EXPECT_NE(prompts.shown()[3].text.find("In Sub ClearCustomers.  ERROR: "), std::string::npos);
    // An equal snapshot shows that the failed step left no part of the close behind: totals
    // cleared by other steps would show here as a difference.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(exists("auditlog.txt"));
}

TEST_F(UtilitiesTest, ADateThatIsNoDateIsRefused) {
    // 13 is no month and 45 no day, so no order of reading makes this a date. One refusal ends the
    // item; the prompt is not shown a second time.
    prompts.ExpectInput(receiptsPrompt()).title("Clear Past Receipts").answer(" 13/45/2002 ");
    prompts.ExpectBox("Invalid date format!").title("Clear Past Receipts").icon(ui::Icon::Critical);
    office::utilarray_Click(st, screen, 4);
}

TEST_F(UtilitiesTest, ReceiptsAreClearedAndCompactedWhileARegisterRecords) {
    // A year of receipts, ten a day, up to 31 March 2026.
    {
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = database("Receipt.mdb");
        // One transaction spares a commit for each of the 3650 inserts. It is committed and the
        // database closed before the other process starts, so the two do not wait for each other
        // here.
        ws.BeginTrans();
        // DateSerial carries days past the end of a month: day 0 gives 1 April 2025, and day 364
        // asks for the 365th of April, which is 31 March 2026. The last ten receipts thus fall on
        // the cut-off date itself and test that it is included.
        for (int day = 0; day < 365; ++day)
            for (int i = 0; i < 10; ++i)
                d.Execute("INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES (?, ?, ?)",
                          {db::Variant("T" + std::to_string(day * 10 + i)),
                           db::Variant(rt::DateSerial(2025, 4, 1 + day)), db::Variant(std::string(400, 'x'))});
        ws.CommitTrans();
        d.Close();
    }
    testsupport::Child recorder("close_recorder", {data, "20", "40"});
    // Waiting for this line makes sure the recorder is at work before the clearing starts;
    // otherwise the two might run one after the other and the test would show nothing about
    // sharing the store.
    ASSERT_EQ(recorder.readLine(), "started");
    prompts.ExpectInput(receiptsPrompt()).answer("3/31/2026");
    prompts.ExpectBox("All transaction receipts dated on or before Tuesday, March 31, 2026 will be cleared.")
        .title("Clear Past Receipts").icon(ui::Icon::None).buttons(ui::vbOKCancel).answer(ui::vbOK);
    prompts.ExpectBox("Receipts Cleared.").title("Clear Past Receipts").icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 4);
    // Reading this line blocks until the recorder has finished its 40 sales, so the counts below
    // are final.
    EXPECT_EQ(recorder.readLine(), "40 0");
    EXPECT_EQ(recorder.wait(), 0);
    EXPECT_EQ(scalar("Receipt.mdb", "SELECT Count(*) FROM [Receipt] WHERE [Date] <= #3/31/2026#").toInt64(), 0);
    // All 3650 old receipts are gone and the 40 left are the recorder's. The sales total below
    // rose by the same 40, so neither the clearing nor the compaction lost a sale.
    EXPECT_EQ(scalar("Receipt.mdb", "SELECT Count(*) FROM [Receipt]").toInt64(), 40);
    EXPECT_EQ(sales(13, "Current"), Cur(13) + Money::fromWhole(40));
    EXPECT_FALSE(exists("temp.mdb"));
    // The whole sequence is compared: the state goes on once and is then given as false twice. A
    // missing last false or a second true would fail the test.
    EXPECT_EQ(screen.clearing, (std::vector<bool>{true, false, false}));
}

TEST_F(UtilitiesTest, ItemsWhoseStepsFailedEndWithNotCompleted) {
    testsupport::RefuseWrites(data + "/store.db", "customer", true);
    prompts.ExpectBox("All life sales totals will be returned to zero.   Are you sure?").title("Zero Life Totals")
        .answer(ui::vbYes);
    prompts.ExpectBox().title(office::kMessageTitle);  // ClearCustomers' error
    // The closing box is titled "Zero Life Sales" although the question was titled "Zero Life
    // Totals"; the two titles differ in the item itself.
    prompts.ExpectBox(kUtilitiesNotCompleted).title("Zero Life Sales").icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 3);
    prompts.verify();
    // One piece of work: the products' life totals are not cleared without the customers'.
    EXPECT_EQ(field("products.mdb", "product1", "Life Sales"), Money::fromWhole(7));
    // The refusal stays in force until it is lifted, so each case lifts its own before the next
    // table is refused. Otherwise a later item could fail for an earlier case's reason.
    testsupport::RefuseWrites(data + "/store.db", "customer", false);

    testsupport::RefuseWrites(data + "/store.db", "employee", true);
    prompts.ExpectBox("Employee Pay Period commission totals will be returned to zero.   Are you sure?")
        .title("Zero Pay Period Commissions").answer(ui::vbYes);
    prompts.ExpectBox().title(office::kMessageTitle);
    prompts.ExpectBox(kUtilitiesNotCompleted).title("Zero Pay Period Commissions");
    office::utilarray_Click(st, screen, 8);
    prompts.verify();
    testsupport::RefuseWrites(data + "/store.db", "employee", false);

    testsupport::RefuseWrites(data + "/store.db", "product1", true);
    // The word is taken in any case, and below with blanks around it too, so both answers mean all
    // consignments and not a consignor called "all".
    prompts.ExpectInput(kConsignorPrompt).title("Select Consignor").answer("all");
    prompts.ExpectBox().title(office::kMessageTitle);
    prompts.ExpectBox(kUtilitiesNotCompleted).title("Clear Consignment Sales");
    office::utilarray_Click(st, screen, 11);
    prompts.verify();
    testsupport::RefuseWrites(data + "/store.db", "product1", false);

    // The same item in lower case, the store writable again: every product's consignment totals.
    prompts.ExpectInput(kConsignorPrompt).answer(" all ");
    prompts.ExpectBox("All Consignment Totals Cleared.").title("Clear Consignment Sales");
    office::utilarray_Click(st, screen, 11);
    EXPECT_EQ(field("products.mdb", "product1", "Consignment Qty"), Money());
}

// A clearing whose commit the server did not tell about (3720): its box says so and to look first, and no
// box calls it not completed, whether the server saved it or not; done again it ends cleared.
TEST_F(UtilitiesTest, ClearingsInDoubtAreNeverToldNotCompleted) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    // One row for each item tested: its number, the title and text of its closing box, and one
    // column it returns to zero, which serves as the witness of what the server saved.
    struct Case {
        int item;
        const char* title;
        const char* database;
        const char* table;
        const char* column;
        const char* done;
    };
    const Case cases[] = {
        {8, "Zero Pay Period Commissions", "employee.mdb", "employee", "Period Com Products",
         "Pay Period Commission Totals Cleared."},
        {11, "Clear Consignment Sales", "products.mdb", "product1", "Consignment Sales", "All Consignment Totals Cleared."},
    };
    // Queues the prompt that opens the item: a yes/no question for item 8, a typed code for item
    // 11. It is called twice a round, once for the cut click and once for the repeat.
    auto ask = [&](const Case& c) {
        if (c.item == 8)
            prompts.ExpectBox("Employee Pay Period commission totals will be returned to zero.   Are you sure?")
                .title(c.title).answer(ui::vbYes);
        else
            prompts.ExpectInput(kConsignorPrompt).title("Select Consignor").answer("ALL");
    };
    for (const Case& c : cases) {
        // Both places of the cut look the same from this side, so the message must be the same.
        // Only the data differ: before the COMMIT nothing is saved, after it was sent the server
        // has saved it.
        for (const auto cut : {db::testing::CommitCut::BeforeCommit, db::testing::CommitCut::AfterCommitSent}) {
            const bool sent = cut == db::testing::CommitCut::AfterCommitSent;
            SCOPED_TRACE(std::string(c.title) + (sent ? ", the COMMIT sent" : ", the COMMIT not sent"));
            // Each round ends with the column at 0, so it is set to 9 again; otherwise a clearing
            // that was not saved could not be told from one that was.
            exec(c.database, "UPDATE " + db::SqlName(c.table) + " SET " + db::SqlName(c.column) + " = 9");
            // The list of prompts grows through the whole test, so the click is judged by the
            // difference: its question and the doubt box make 2. A "NOT completed" box after them
            // would make it 3.
            const size_t before = prompts.shown().size();
            {
                testsupport::CommitUnasked unasked(cut);
                ask(c);
                prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);  // not known, and why
                office::utilarray_Click(st, screen, c.item);
                prompts.verify();
            }
            ASSERT_EQ(prompts.shown().size(), before + 2);
            // rfind with position 0 finds the text only at the very start, so this tests how the
            // message begins and leaves open what follows it, such as the error's details.
            EXPECT_EQ(prompts.shown().back().text.rfind("The connection to the server broke as the changes were "
                                                        "saved, and whether the server saved them is not known: "
                                                        "look for them before entering them again.",
                                                        0),
                      0u)
                << prompts.shown().back().text;
            EXPECT_EQ(field(c.database, c.table, c.column), sent ? Money() : Money::fromWhole(9));
            // Repeating the item must end well from either state: with the COMMIT sent the totals
            // are already 0, without it they are still 9.
            ask(c);
            prompts.ExpectBox(c.done).title(c.title).icon(ui::Icon::Information);
            office::utilarray_Click(st, screen, c.item);
            prompts.verify();
            EXPECT_EQ(field(c.database, c.table, c.column), Money());
        }
    }
}

// The same of the past receipts, deleted in batches: no "NOT completed", and nothing compacted.
TEST_F(UtilitiesTest, ClearingsInDoubtOfPastReceiptsAreNeverToldNotCompleted) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    for (const auto cut : {db::testing::CommitCut::BeforeCommit, db::testing::CommitCut::AfterCommitSent}) {
        const bool sent = cut == db::testing::CommitCut::AfterCommitSent;
        SCOPED_TRACE(sent ? "the COMMIT sent" : "the COMMIT not sent");
        // Empties the table so that each round starts from the same three receipts. They are dated
        // 1, 2 and 3 March, all within the cut-off of 31 March.
        exec("Receipt.mdb", "DELETE FROM [Receipt]");
        for (int i = 1; i <= 3; ++i)
            exec("Receipt.mdb", "INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES ('T" + std::to_string(i) +
                                    "', #3/" + std::to_string(i) + "/2026#, 'x')");
        testsupport::WriteBytes(data + "/doubts.tvy", "\r\n");  // the earlier case's doubt: not this one's
        const size_t before = prompts.shown().size();
        {
            testsupport::CommitUnasked unasked(cut);
            prompts.ExpectInput(receiptsPrompt()).answer("3/31/2026");
            prompts.ExpectBox("All transaction receipts dated on or before Tuesday, March 31, 2026 will be cleared.")
                .answer(ui::vbOK);
            prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);  // not known, and why
            office::utilarray_Click(st, screen, 4);
            prompts.verify();
        }
        // Three prompts belong to this click: the date, the confirmation and the doubt box. A
        // fourth would be a "NOT completed" or "Cleared" box, and neither may be shown while the
        // outcome is unknown.
        ASSERT_EQ(prompts.shown().size(), before + 3);
        EXPECT_EQ(prompts.shown().back().text.rfind("The connection to the server broke as the changes were saved, "
                                                    "and whether the server saved them is not known: look for them "
                                                    "before entering them again.",
                                                    0),
                  0u)
            << prompts.shown().back().text;
        EXPECT_EQ(scalar("Receipt.mdb", "SELECT Count(*) FROM [Receipt]").toInt64(), sent ? 0 : 3);
    }
}

// The totals are read before the question: what a register adds while it is open stays, the rest
// returns to 0. E1 holds 24 pay-period commission, P1 9 and 10 consignment totals, 7 and 8 life totals,
// C1 14 life sales.
TEST_F(UtilitiesTest, TheZeroingsKeepWhatARegisterAddedWhileTheQuestionWasOpen) {
    // A column left out of an INSERT may hold Null, which counts as zero here. The rows added by
    // this test fill only some of their columns.
    auto employee = [&](const char* id, const char* column) {
        const db::Variant v = scalar("employee.mdb", "SELECT " + db::SqlName(column) + " FROM [employee] WHERE [Employee ID] = ?",
                                     {db::Variant(std::string(id))});
        return v.IsNull() ? Money() : v.toMoney();
    };
    auto product = [&](const char* code, const char* column) {
        const db::Variant v = scalar("products.mdb", "SELECT " + db::SqlName(column) + " FROM [product1] WHERE [Product Code] = ?",
                                     {db::Variant(std::string(code))});
        return v.IsNull() ? Money() : v.toMoney();
    };

    // Zero Pay Period Commission Totals: E1's sale of 3.50 commission and E2's first of 5 are kept.
    prompts.ExpectBox("Employee Pay Period commission totals will be returned to zero.   Are you sure?")
        .title("Zero Pay Period Commissions").answer(ui::vbYes).meanwhile([&] {
            exec("employee.mdb", "UPDATE [employee] SET [Period Com Products] = [Period Com Products] + 3.5 "
                                 "WHERE [Employee ID] = 'E1'");
            exec("employee.mdb", "INSERT INTO [employee] ([Employee ID], [Period Com Services]) VALUES ('E2', 5)");
        });
    prompts.ExpectBox("Pay Period Commission Totals Cleared.").title("Zero Pay Period Commissions")
        .icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 8);
    prompts.verify();
    // fromRaw counts ten-thousandths, so 35000 is 3.50. E1 had 24 when the totals were read and
    // 27.50 after the sale; taking off the 24 that was read leaves 3.50. E2 was not there at the
    // read, so nothing is taken from it.
    EXPECT_EQ(employee("E1", "Period Com Products"), Money::fromRaw(35000));
    EXPECT_EQ(employee("E2", "Period Com Services"), Money::fromWhole(5));
    EXPECT_EQ(employee("E1", "Month Com Services"), Money::fromWhole(22));  // no pay-period figure

    // Zero Consignment Totals for ABC: P1's sale of 2 for 4.25 stays, as does P3's (another consignor's).
    exec("products.mdb", "UPDATE [product1] SET [Department] = 'abc ' WHERE [Product Code] = 'P1'");
    exec("products.mdb", "INSERT INTO [product1] ([Product Code], [Department], [Consignment Sales], [Consignment Qty]) "
                         "VALUES ('P3', 'XYZ', 6, 1)");
    prompts.ExpectInput(kConsignorPrompt).title("Select Consignor").answer("abc").meanwhile([&] {
        exec("products.mdb", "UPDATE [product1] SET [Consignment Sales] = [Consignment Sales] + 4.25, "
                             "[Consignment Qty] = [Consignment Qty] + 2 WHERE [Product Code] IN ('P1', 'P3')");
    });
    prompts.ExpectBox(" 1 Consignment records found and cleared for: ABC").title("Clear Consignment Sales")
        .icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 11);
    prompts.verify();
    EXPECT_EQ(product("P1", "Consignment Sales"), Money::fromRaw(42500));
    EXPECT_EQ(product("P1", "Consignment Qty"), Money::fromWhole(2));
    // P3 is not cleared, so its sale is simply added: 6 + 4.25 = 10.25, and 1 + 2 = 3 for the
    // quantity.
    EXPECT_EQ(product("P3", "Consignment Sales"), Money::fromRaw(102500));
    EXPECT_EQ(product("P3", "Consignment Qty"), Money::fromWhole(3));

    // Zero Consignment Totals for ALL: P3 sells once more (1 for 2); everything else returns to 0.
    prompts.ExpectInput(kConsignorPrompt).answer("ALL").meanwhile([&] {
        exec("products.mdb", "UPDATE [product1] SET [Consignment Sales] = [Consignment Sales] + 2, "
                             "[Consignment Qty] = [Consignment Qty] + 1 WHERE [Product Code] = 'P3'");
    });
    prompts.ExpectBox("All Consignment Totals Cleared.").title("Clear Consignment Sales");
    office::utilarray_Click(st, screen, 11);
    prompts.verify();
    // The 4.25 kept by the last clearing was read as P1's total this time, so it goes. P3 had
    // 10.25 at the read and 12.25 after its sale, which leaves 2.
    EXPECT_EQ(product("P1", "Consignment Sales"), Money());
    EXPECT_EQ(product("P1", "Consignment Qty"), Money());
    EXPECT_EQ(product("P3", "Consignment Sales"), Money::fromWhole(2));
    EXPECT_EQ(product("P3", "Consignment Qty"), Money::fromWhole(1));

    // Zero Life Totals: P1's return of 1.50 (one) and C1's sale of 10 stay.
    prompts.ExpectBox("All life sales totals will be returned to zero.   Are you sure?").answer(ui::vbYes).meanwhile([&] {
        exec("products.mdb", "UPDATE [product1] SET [Life Sales] = [Life Sales] - 1.5, [Life Qty] = [Life Qty] - 1 "
                             "WHERE [Product Code] = 'P1'");
        exec("customer.mdb", "UPDATE [customer] SET [Life Sales] = [Life Sales] + 10 WHERE [Customer Code] = 'C1'");
    });
    prompts.ExpectBox("Life Sales Totals Cleared.").title("Zero Life Sales");
    office::utilarray_Click(st, screen, 3);
    prompts.verify();
    // A result below zero is kept as it is: P1 had 7, the return made it 5.50, and 5.50 - 7 =
    // -1.50. Raising it to 0 would lose the return from the life totals.
    EXPECT_EQ(product("P1", "Life Sales"), Money::fromRaw(-15000));
    EXPECT_EQ(product("P1", "Life Qty"), Money::fromWhole(-1));
    EXPECT_EQ(product("P3", "Life Sales"), Money());
    EXPECT_EQ(field("customer.mdb", "customer", "Life Sales"), Money::fromWhole(10));
}

// A table of many products, read in an order that is not the keys': what the zeroing read before its
// question is held in a few dozen bytes a row, and a product sold, one returned to 0, one deleted and one
// added while the question is open come out as they do in a table of one row.
TEST_F(UtilitiesTest, LifeTotalsOfManyProductsAreHeldCompactlyAndKeepWhatChangedMeanwhile) {
    constexpr int kProducts = 12000;
    {
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = database("products.mdb");
        ws.BeginTrans();
        // The keys go in from Q11999 down to Q00000, so a lookup that relied on rows arriving in
        // key order would fail. Life sales are 1.00 plus the number in cents, so Q00007 has 1.07
        // and Q11999 has 120.99.
        for (int i = kProducts - 1; i >= 0; --i) {
            char code[8];
            std::snprintf(code, sizeof code, "Q%05d", i);
            d.Execute("INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES (?, ?, 1)",
                      {db::Variant(std::string(code)), db::Variant(Money::fromCents(100 + i))}, db::dbFailOnError);
        }
        ws.CommitTrans();
        d.Close();
    }
    office::TotalsRead before;
    // Reads the totals directly to check how they are held. The click further down does its own
    // reading and does not use this object.
    ASSERT_TRUE(office::ReadTotals(st, office::TotalsOf::Products, 2, before));
    ASSERT_EQ(before.size(), kProducts + 1u);  // and P1
    // An average below 64 bytes a row, which for these 12001 rows means less than 768,064 bytes in
    // all.
    EXPECT_LT(before.bytes(), before.size() * 64);
    const size_t q7 = before.find("Q00007");
    ASSERT_NE(q7, office::TotalsRead::npos);
    EXPECT_EQ(before.figures(q7)[0], Money::fromCents(107));
    // Q12000 lies just past the last Q key; the search must report it as absent and not give the
    // nearest row.
    EXPECT_EQ(before.find("Q12000"), office::TotalsRead::npos);

    prompts.ExpectBox("All life sales totals will be returned to zero.   Are you sure?").answer(ui::vbYes).meanwhile([&] {
        exec("products.mdb", "UPDATE [product1] SET [Life Sales] = [Life Sales] + 2.5, [Life Qty] = [Life Qty] + 1 "
                             "WHERE [Product Code] = 'Q00007'");
        exec("products.mdb", "UPDATE [product1] SET [Life Sales] = 0, [Life Qty] = 0 WHERE [Product Code] = 'Q11999'");
        exec("products.mdb", "DELETE FROM [product1] WHERE [Product Code] = 'Q06000'");
        exec("products.mdb", "INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES ('R1', 3, 2)");
    });
    prompts.ExpectBox("Life Sales Totals Cleared.").title("Zero Life Sales");
    office::utilarray_Click(st, screen, 3);
    prompts.verify();
    // Reads the first row without testing for one, so it may be called only for products that
    // exist. The deleted Q06000 is therefore covered by the count at the end.
    auto life = [&](const char* code) {
        db::Database d = database("products.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT [Life Sales], [Life Qty] FROM [product1] WHERE [Product Code] = ?",
                                           {db::Variant(std::string(code))}, db::dbOpenSnapshot);
        const std::pair<Money, Money> got{rs.Fields(0).Value().toMoney(), rs.Fields(1).Value().toMoney()};
        rs.Close();
        d.Close();
        return got;
    };
    // 1.07 + 2.50 - 1.07 leaves 2.50, and 1 + 1 - 1 leaves 1.
    EXPECT_EQ(life("Q00007"), std::make_pair(Money::fromRaw(25000), Money::fromWhole(1)));
    // The row was set to 0 after 120.99 and 1 had been read, so taking those off gives -120.99 and
    // -1. The zeroing subtracts what it read, whatever the row holds by then.
    EXPECT_EQ(life("Q11999"), std::make_pair(Money::fromCents(-12099), Money::fromWhole(-1)));
    EXPECT_EQ(life("R1"), std::make_pair(Money::fromWhole(3), Money::fromWhole(2)));
    EXPECT_EQ(life("Q00008"), std::make_pair(Money(), Money()));
    // The three are Q00007, Q11999 and R1. A Q06000 brought back with a figure, or a row passed
    // over, would change the count.
    EXPECT_EQ(scalar("products.mdb", "SELECT Count(*) FROM [product1] WHERE [Life Sales] <> 0 OR [Life Qty] <> 0")
                  .toInt64(),
              3);
}

// The question shows before the totals are read: they are read under it, in the store as it stood when it
// showed. A register (another process) that sells, takes back, deletes and adds products once the question
// is up waits for that read to end, never fails, and keeps all it did; the rest returns to 0.
class ReadUnderTheQuestion : public ui::test::PromptScript {
public:
    // Not owned: the test sets it before the click, and the child process must outlive the
    // question.
    testsupport::Child* other = nullptr;
    std::string whileHeld;  // what the other said before the read ran ("<timeout>": it was waiting)
    bool ranBeforeBox = false;

protected:
    // The order matters. The other process must have started and tried its first write before the
    // base class runs the read, or the test would not show that the write waits. Ran() is asked
    // last, once the read has had its turn.
    void workUnderBox(ui::WorkUnderBox& work) override {
        other->writeLine("go");
        EXPECT_EQ(other->readLine(), "started");
        whileHeld = other->readLine(400);  // its first write waits for the read lock of the question
        ui::test::PromptScript::workUnderBox(work);
        ranBeforeBox = work.Ran();
    }
};

TEST_F(UtilitiesTest, LifeTotalsAreThoseAtTheQuestionWhileARegisterProcessSellsReturnsDeletesAndAdds) {
    exec("products.mdb", "INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES ('P2', 5, 2)");
    exec("products.mdb", "INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES ('P3', 4, 1)");
    exec("products.mdb", "INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES ('P4', 6, 3)");
    testsupport::Child other("zero_other_register", {st.Station.DataPath});
    ReadUnderTheQuestion asked;
    asked.other = &other;
    // The question is answered only after the other process reports that it is done, so all its
    // changes are in the store before the zeroing begins.
    asked.ExpectBox("All life sales totals will be returned to zero.   Are you sure?").answer(ui::vbYes).meanwhile([&] {
        EXPECT_EQ(other.readLine(), "done 0");
    });
    asked.ExpectBox("Life Sales Totals Cleared.").title("Zero Life Sales");
    office::utilarray_Click(st, screen, 3);
    asked.verify();
    EXPECT_EQ(asked.whileHeld, "<timeout>");
    EXPECT_TRUE(asked.ranBeforeBox);
    EXPECT_EQ(other.wait(), 0);
    // A product with no row gives Null, reported as "none", so that a deleted product is told
    // apart from one returned to 0.
    const auto life = [&](const char* code) {
        const db::Variant sales = scalar("products.mdb", "SELECT [Life Sales] FROM [product1] WHERE [Product Code] = ?",
                                         {db::Variant(std::string(code))});
        const db::Variant qty = scalar("products.mdb", "SELECT [Life Qty] FROM [product1] WHERE [Product Code] = ?",
                                       {db::Variant(std::string(code))});
        return sales.IsNull() ? std::string("none") : sales.toMoney().toString() + "/" + qty.toMoney().toString();
    };
    // P2 had 5 and 2 at the question and ends at -1.50 and -1, so its return is kept even below
    // zero. P4 was left alone and goes to 0, P3 stays deleted, and R1, added after the read, keeps
    // its full figures.
    EXPECT_EQ(life("P1"), "2.5/1");
    EXPECT_EQ(life("P2"), "-1.5/-1");
    EXPECT_EQ(life("P3"), "none");
    EXPECT_EQ(life("P4"), "0/0");
    EXPECT_EQ(life("R1"), "3/2");
    EXPECT_EQ(field("customer.mdb", "customer", "Life Sales"), Money::fromRaw(25000));
}

// Another office takes the products' table for itself once the question is up, so that the read under
// it fails: its box comes after the answer, with OK alone (read again, it would not see the store as it
// stood at the question), and nothing is zeroed.
class TableTakenUnderTheQuestion : public ui::test::PromptScript {
public:
    // Must be set before the click, since calling an empty std::function throws.
    std::function<void()> take;

protected:
    // The table is taken first and the read runs after it, so the read is sure to meet the other
    // station's lock.
    void workUnderBox(ui::WorkUnderBox& work) override {
        take();
        ui::test::PromptScript::workUnderBox(work);
    }
};

TEST_F(UtilitiesTest, AReadUnderTheQuestionThatFailsIsToldAndZeroesNothing) {
    struct Holder : OtherStation {
    } other;
    TableTakenUnderTheQuestion asked;
    asked.take = [&] { other.Hold("zero_products_holder", st.Station.DataPath, "products.mdb"); };
    asked.ExpectBox("All life sales totals will be returned to zero.   Are you sure?").answer(ui::vbYes);
    asked.ExpectBox("Couldn't lock table 'product1'; currently in use by user 'Admin' on machine 'another station'.\n"
                    "In Sub ClearProducts.  ERROR:  3262)")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Information);
    asked.ExpectBox(kUtilitiesNotCompleted).title("Zero Life Sales");
    office::utilarray_Click(st, screen, 3);
    asked.verify();
    // The other station lets go before the checks, which read the same table it was holding.
    other.LetGo();
    EXPECT_EQ(field("products.mdb", "product1", "Life Sales"), Money::fromWhole(7));
    // The customers' totals stay too, although only the products were locked: the item clears both
    // or neither.
    EXPECT_EQ(field("customer.mdb", "customer", "Life Sales"), Money::fromWhole(14));
    // After the failure this process must not keep the store locked, or the other stations would
    // be shut out.
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

TEST_F(UtilitiesTest, TheExportOffersTheDaysFileNameInTheDataFolder) {
    rt::SetClock(rt::DateSerial(2005, 1, 3));
    prompts.ExpectSave().cancel();
    office::utilarray_Click(st, screen, 18);
    rt::ResetClock();
    ASSERT_EQ(prompts.shown().size(), 1u);
    // The name is made of month, day and two-digit year: 3 January 2005 gives 010305, and 15 June
    // 2002 gives 061502.
    EXPECT_EQ(prompts.shown()[0].defaultText, "qb010305.iif");
    EXPECT_EQ(office::QBFileName(rt::DateSerial(2002, 6, 15)), "qb061502.iif");
}

TEST_F(UtilitiesTest, TheItemsOpenTheirWindowsTheConsignmentReportForTheCodeAskedFor) {
    const char* prompt = "Select Consignor\n\nEnter the Consignor Code.";
    prompts.ExpectInput(prompt).title("Select Consignor").answer("  smith ");
    EXPECT_TRUE(office::utilarray_Click(st, screen, 10));
    EXPECT_EQ(screen.opened.back(), "Consign");
    // The code is trimmed and put in capitals before it is handed to the report's window in Pick2.
    EXPECT_EQ(st.FormArgs.Pick2, "SMITH");
    prompts.ExpectInput(prompt).answer("   ");
    EXPECT_TRUE(office::utilarray_Click(st, screen, 10));
    // A blank code opens nothing, so the count stays at 1, yet the click still returns true.
    EXPECT_EQ(screen.opened.size(), 1u);
    EXPECT_TRUE(office::utilarray_Click(st, screen, 16));
    EXPECT_EQ(screen.opened.back(), "mail");
    // A main window without the window says so through the menu.
    screen.built = std::vector<std::string>{};
    // The item is looked up by its caption, where & marks the shortcut letter; the box shows the
    // caption without it.
    for (const office::MenuEntry& e : office::MenuTree()) {
        if (e.caption != "C&ustomer Address Labels") continue;
        prompts.ExpectBox("\"Customer Address Labels\" opens a window that is not built yet.").title(office::kMessageTitle);
        office::RunEntry(st, screen, e);
    }
    prompts.verify();
    // Names the one window that now counts as built, so that item 7 can open it.
    screen.built = std::vector<std::string>{"PageShowCommissions"};
    EXPECT_TRUE(office::utilarray_Click(st, screen, 7));  // the pay period commission report
    EXPECT_EQ(screen.opened.back(), "PageShowCommissions");
    EXPECT_TRUE(office::utilarray_Click(st, screen, 13));
    EXPECT_EQ(screen.qwikProd, 1);
    for (int16_t nothing : {int16_t{0}, int16_t{2}, int16_t{17}}) office::utilarray_Click(st, screen, nothing);
}

}  // namespace

namespace {

// Adds a second station to the fixture, so that a test can hold the store from another process.
struct UtilitiesLockTest : UtilitiesTest, OtherStation {};

TEST_F(UtilitiesLockTest, ReceiptsThatCannotBeClearedAreNotCompactedAndSaySo) {
    // Dated 5 January, before the cut-off of 31 January, so this receipt would go if the clearing
    // got through.
    exec("Receipt.mdb", "INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES ('1', #1/5/2026#, 'x')");
    Hold("close_store_holder", data, "Receipt.mdb");
    prompts.ExpectInput(receiptsPrompt()).answer("1/31/2026");
    prompts.ExpectBox().answer(ui::vbOK);
    // Cancel gives up waiting for the store. The item then ends with the closing box and does not
    // go on to compact the database.
    prompts.ExpectBox(kStoreLockedText + "  (ClearReceipts)").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    prompts.ExpectBox(kUtilitiesNotCompleted).title("Clear Past Receipts").icon(ui::Icon::Information);
    office::utilarray_Click(st, screen, 4);
    prompts.verify();
    // The hold must end before the count below, which reads the database the other station was
    // holding.
    LetGo();
    EXPECT_EQ(scalar("Receipt.mdb", "SELECT Count(*) FROM [Receipt]").toInt64(), 1);
}

}  // namespace
