// The month close: what an archive leaves in the month column and in Current, the questions of a month
// archived before, the register-open refusal, and a close that fails anywhere leaving the store as it was.
#include "office/close/periodclose.h"

#include <sqlite3.h>

#include "office/close/salescolumn.h"
#include "platform/runtime/dates.h"
#include "tests/office/close/fixture.h"
#include "tests/office/core/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/store_faults.h"

namespace {

constexpr int16_t kMarch = 2;
constexpr int16_t kWithoutArchiving = 13;
const char* const kAskClose = "All month totals will be returned to zero.   Are you sure you want to close the month?";
const char* const kFirstQuestion =
    "March is already archived.  Select OK to Replace March with current totals, or 'Cancel' to quit.";
const char* const kLastChance =
    "LAST CHANCE! March is already archived. If you proceed you will permanently overwrite previously archived data."
    "  Select OK to Replace March with current totals, or 'Cancel' to quit.";
const char* const kNotCompleted = "Clearing was NOT completed.  Repeat Procedure.";

bool DayRow(int r) { return (r >= 1 && r <= 12) || (r >= 40 && r <= 64) || r == 115; }
bool ZeroedByTheClose(int r) { return r <= 24 || (r >= 40 && r <= 89) || r == 115 || r == 116; }

// A trigger that refuses one update of the sales table, as a full disk would.
void RefuseSalesRow(const std::string& store, int row, const char* column) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &h), SQLITE_OK);
    const std::string sql = "CREATE TRIGGER refuse_row BEFORE UPDATE OF [" + std::string(column) +
                            "] ON [sales] WHEN NEW.[Record] = " + std::to_string(row) +
                            " BEGIN SELECT RAISE(ABORT, 'Disk full'); END;";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}
void AllowSalesRows(const std::string& store) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "DROP TRIGGER refuse_row", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

class MonthCloseTest : public KnownTotalsTest {
protected:
    std::string store() const { return data + "/store.db"; }
    void expectClosed() {
        prompts.ExpectBox(kAskClose).title("Close Month").icon(ui::Icon::Question).buttons(ui::vbYesNoCancel)
            .answer(ui::vbYes);
    }
    void expectDone() {
        prompts.ExpectBox("Monthly Sales Totals Cleared.").title("Close Month").icon(ui::Icon::Information);
    }
    void expectNotCompleted() {
        prompts.ExpectBox(kNotCompleted).title("Close Month").icon(ui::Icon::Information);
    }
};

TEST_F(MonthCloseTest, ArchiveAsMarchFillsTheMonthColumnAndZeroesTheMonth) {
    expectClosed();
    expectDone();
    office::months_Click(st, screen, kMarch);
    EXPECT_EQ(st.FormArgs.SalesColumn, "March");
    for (int r = 0; r <= 117; ++r) {
        SCOPED_TRACE(r);
        const Money march = r == 0 ? Money::fromWhole(1) : DayRow(r) ? Money() : Cur(r);
        EXPECT_EQ(sales(r, "March"), march);
        EXPECT_EQ(sales(r, "Current"), ZeroedByTheClose(r) ? Money() : Cur(r));
        EXPECT_EQ(sales(r, "April"), Money());
    }
    // Products, customers, employees: the day and month totals zeroed, the year's and the rest kept.
    EXPECT_EQ(field("products.mdb", "product1", "Day Sales"), Money());
    EXPECT_EQ(field("products.mdb", "product1", "Month Qty"), Money());
    EXPECT_EQ(field("products.mdb", "product1", "Year Sales"), Money::fromWhole(5));
    EXPECT_EQ(field("customer.mdb", "customer", "Month to Date"), Money());
    EXPECT_EQ(field("customer.mdb", "customer", "Year to Date"), Money::fromWhole(12));
    EXPECT_EQ(field("employee.mdb", "employee", "Day Com Products"), Money());
    EXPECT_EQ(field("employee.mdb", "employee", "Month Com Services"), Money());
    EXPECT_EQ(field("employee.mdb", "employee", "Year Com Rents"), Money::fromWhole(23));
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

TEST_F(MonthCloseTest, AMonthArchivedBeforeAsksTwiceAndCancelAtEitherChangesNothing) {
    setSales(0, "March", Money::fromWhole(1));
    const Snapshot before = snapshot();
    for (int cancelAt : {1, 2}) {
        SCOPED_TRACE(cancelAt);
        expectClosed();
        prompts.ExpectBox(kFirstQuestion).title(office::kMessageTitle).icon(ui::Icon::Question)
            .buttons(ui::vbOKCancel).defaultButton(ui::vbCancel).answer(cancelAt == 1 ? ui::vbCancel : ui::vbOK);
        if (cancelAt == 2)
            prompts.ExpectBox(kLastChance).title(office::kMessageTitle).defaultButton(ui::vbCancel).answer(ui::vbCancel);
        office::months_Click(st, screen, kMarch);
        prompts.verify();
        EXPECT_EQ(snapshot(), before);
    }
    // Both answered OK: the archive is replaced.
    expectClosed();
    prompts.ExpectBox(kFirstQuestion).answer(ui::vbOK);
    prompts.ExpectBox(kLastChance).answer(ui::vbOK);
    expectDone();
    office::months_Click(st, screen, kMarch);
    EXPECT_EQ(sales(70, "March"), Cur(70));
    EXPECT_EQ(prompts.beeps(), 5);  // one, two, then two
}

// A close whose save is not known (the server saved it) is told so, never "Cleared"; closed again, the
// server is asked first and the box says that the earlier close was saved: no question about replacing an
// archive it does not write, no "Cleared" for totals it does not clear, nothing written twice.
TEST_F(MonthCloseTest, ACloseInDoubtThatWasSavedIsToldAsSuchAndNotAskedAboutAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    rt::SetClock(rt::MakeDate(2026, 3, 31, 22, 15, 0));
    {
        testsupport::CommitUnasked cut;
        expectClosed();
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720): no Retry
        office::months_Click(st, screen, kMarch);
        prompts.verify();
    }
    const std::string said = "The connection to the server broke as the changes were saved, and whether the server "
                             "saved them is not known";
    EXPECT_EQ(prompts.shown().back().text.substr(0, said.size()), said);
    EXPECT_EQ(sales(0, "March"), Money::fromWhole(1));  // the server had it
    setSales(70, "Current", Money::fromWhole(3));      // a sale since: a close run again would clear it

    prompts.ExpectBox("The server saved the close of the month archived as March on 03-31-2026 when the connection to "
                      "it broke. It is not made again.")
        .title("Close Month")
        .buttons(ui::vbOKOnly);
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    EXPECT_EQ(sales(70, "Current"), Money::fromWhole(3));
    EXPECT_EQ(sales(70, "March"), Cur(70));
    rt::ResetClock();
}

// The doubt names the close it keeps (its archive, its day): the next month's close without archiving is
// new work, not the one in doubt. The earlier one is told as saved, and this one asks and clears the month.
TEST_F(MonthCloseTest, TheNextMonthsCloseIsNotTakenForTheCloseInDoubt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    rt::SetClock(rt::MakeDate(2026, 3, 31, 22, 15, 0));
    {
        testsupport::CommitUnasked cut;
        expectClosed();
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        office::months_Click(st, screen, kWithoutArchiving);
        prompts.verify();
    }
    EXPECT_EQ(sales(70, "Current"), Money());          // the server had it
    setSales(70, "Current", Money::fromWhole(3));      // April's sales
    rt::SetClock(rt::MakeDate(2026, 4, 30, 22, 5, 0));
    prompts.ExpectBox("The server saved the close of the month without archiving on 03-31-2026 when the connection to "
                      "it broke.")
        .title("Close Month")
        .buttons(ui::vbOKOnly);
    expectClosed();
    expectDone();
    office::months_Click(st, screen, kWithoutArchiving);
    prompts.verify();
    EXPECT_EQ(sales(70, "Current"), Money());
    rt::ResetClock();
}

TEST_F(MonthCloseTest, WithoutArchivingNoMonthColumnIsWritten) {
    setSales(70, "March", Money::fromWhole(9));
    expectClosed();
    expectDone();
    office::months_Click(st, screen, kWithoutArchiving);
    EXPECT_EQ(st.FormArgs.SalesColumn, "");
    const auto rows = salesTable();
    ASSERT_EQ(rows.size(), 118u);
    for (int r = 0; r <= 117; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r][0], ZeroedByTheClose(r) ? Money() : Cur(r));
        for (size_t m = 1; m <= 12; ++m) EXPECT_EQ(rows[r][m], r == 70 && m == 3 ? Money::fromWhole(9) : Money());
    }
    EXPECT_EQ(field("customer.mdb", "customer", "Month to Date"), Money());
}

TEST_F(MonthCloseTest, AnOpenRegisterOrAnUnreadableNumberFileRefuses) {
    const Snapshot before = snapshot();
    for (int16_t open : {int16_t{1}, int16_t{7}}) {
        write("Ndata.tvy", NdataBytes(open));
        prompts.ExpectBox("The register must be closed before the month can be closed.  Close the register from "
                          "Cash Register's File Menu.")
            .title("Must Close Register").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
        office::months_Click(st, screen, kMarch);
        prompts.verify();
    }
    // A damaged file (no marker) is reported and left as it is; nothing is closed.
    std::string damaged = NdataBytes(0);
    damaged[98] = 0;
    write("Ndata.tvy", damaged);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    ASSERT_EQ(prompts.shown().size(), 3u);
    EXPECT_NE(prompts.shown()[2].text.find("Ndata.tvy"), std::string::npos) << prompts.shown()[2].text;
    EXPECT_NE(prompts.shown()[2].text.find("The month was not closed."), std::string::npos) << prompts.shown()[2].text;
    EXPECT_EQ(read("Ndata.tvy"), damaged);
    EXPECT_EQ(snapshot(), before);
}

// A register opened and sold while the question waited: the close's transaction reads the number file
// again, refuses, and the sale's figures stay where the register put them.
TEST_F(MonthCloseTest, ARegisterOpenedWhileTheQuestionWaitsRefusesTheCloseInsideItsTransaction) {
    prompts.ExpectBox(kAskClose).answer(ui::vbYes).meanwhile([&] {
        write("Ndata.tvy", NdataBytes(1));
        setSales(5, "Current", Cur(5) + Money::fromWhole(7));
    });
    prompts.ExpectBox("The register must be closed before the month can be closed.  Close the register from "
                      "Cash Register's File Menu.")
        .title("Must Close Register").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    expectNotCompleted();
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    EXPECT_EQ(sales(5, "Current"), Cur(5) + Money::fromWhole(7));
    EXPECT_EQ(sales(5, "March"), Money());
    EXPECT_EQ(sales(0, "March"), Money());
    EXPECT_EQ(sales(70, "Current"), Cur(70));
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

TEST_F(MonthCloseTest, AFailureAnywhereLeavesEverythingAsItWasAndTheRepeatAsksNothing) {
    const Snapshot before = snapshot();
    // At row 60 of the copy into March.
    RefuseSalesRow(store(), 60, "March");
    expectClosed();
    prompts.ExpectBox().title(office::kMessageTitle);  // the archive's error
    expectNotCompleted();
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    EXPECT_EQ(prompts.shown()[1].text, "Data type conversion error.\nIn Sub ArchiveMonth.  ERROR:  3421)");
    EXPECT_EQ(snapshot(), before);
    AllowSalesRows(store());

    // In ClearEmployees, after the archive and the other clearings.
    testsupport::RefuseWrites(store(), "employee", true);
    expectClosed();
    prompts.ExpectBox().title(office::kMessageTitle);
    expectNotCompleted();
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    EXPECT_NE(prompts.shown()[prompts.shown().size() - 2].text.find("In Sub ClearEmployees.  ERROR: "), std::string::npos);
    EXPECT_EQ(snapshot(), before);
    testsupport::RefuseWrites(store(), "employee", false);

    // The repeat finds March as it was: no "already archived" question.
    expectClosed();
    expectDone();
    office::months_Click(st, screen, kMarch);
    EXPECT_EQ(sales(0, "March"), Money::fromWhole(1));
    EXPECT_EQ(field("employee.mdb", "employee", "Month Com Services"), Money());
}

TEST_F(MonthCloseTest, AMissingRowIsToldOncePerVisitAfterTheCloseEnds) {
    exec("Sales.mdb", "DELETE FROM [sales] WHERE [Record] = 70");
    expectClosed();
    prompts.ExpectBox(office::SalesFormatAlteredText()).title("Error in Database").icon(ui::Icon::Critical);
    expectDone();
    office::months_Click(st, screen, kWithoutArchiving);
    EXPECT_EQ(prompts.shown()[1].text.substr(0, 62),
              "The Sales Database Table format has been altered and can no lo");
    EXPECT_EQ(sales(71, "Current"), Money());
}

TEST_F(MonthCloseTest, AnEmptyTableIsToldAfterTheCloseAndTheCloseCompletes) {
    exec("products.mdb", "DELETE FROM [product1]");
    expectClosed();
    prompts.ExpectBox("No current record.\nIn Sub ClearProducts.  ERROR:  3021)").title(office::kMessageTitle)
        .icon(ui::Icon::Information);
    expectDone();
    office::months_Click(st, screen, kWithoutArchiving);
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(field("customer.mdb", "customer", "Month to Date"), Money());
}

TEST_F(MonthCloseTest, TheSalesTableIsKeptFromOtherReadersOnlyWhileItIsArchived) {
    testsupport::Child reader("close_sales_reader", {data + "/Sales.mdb"});
    st.FormArgs.SalesColumn = "March";
    suite::PostingNotes notes;
    // As the close runs it: in one transaction, the sales database open before it begins.
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database keeper = database("Sales.mdb");
    ws.BeginTrans();
    office::OpenAll(st, office::OpenMode::Sales, &notes);
    reader.writeLine("read");
    EXPECT_EQ(reader.readLine(), "3262");
    EXPECT_TRUE(office::ArchiveMonth(st, notes));
    ws.CommitTrans();
    office::CloseOfficeDb(st);
    keeper.Close();
    reader.writeLine("read");
    EXPECT_EQ(reader.readLine(), "read");
    reader.writeLine("end");
    EXPECT_EQ(reader.wait(), 0);
    EXPECT_EQ(sales(13, "March"), Cur(13));
}

struct MonthCloseLockTest : MonthCloseTest, OtherStation {};

TEST_F(MonthCloseLockTest, AStoreHeldPastTheBoundGivesTheLockBoxOnceAndRetryCloses) {
    const Snapshot before = snapshot();
    Hold("close_store_holder", data, "employee.mdb");
    expectClosed();
    prompts.ExpectBox(kStoreLockedText + "  (BeginTrans)").title(office::kMessageTitle).buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical).answer(ui::vbCancel);
    expectNotCompleted();
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    EXPECT_TRUE(waits.empty());  // no quiet retries on top of the layer's wait
    EXPECT_EQ(snapshot(), before);

    RetryOnceLetGo script;
    script.beforeRetry = [&] { LetGo(); };
    script.ExpectBox(kAskClose).answer(ui::vbYes);
    script.ExpectBox(kStoreLockedText + "  (BeginTrans)").answer(ui::vbRetry);
    script.ExpectBox("Monthly Sales Totals Cleared.");
    Hold("close_store_holder", data, "employee.mdb");
    office::months_Click(st, screen, kMarch);
    EXPECT_EQ(sales(0, "March"), Money::fromWhole(1));
}

}  // namespace

namespace {

// The box of the sales table that a register holds, as the layer words it.
bool SalesTableLockBox(const std::string& text) { return text.rfind("Couldn't lock table 'sales'", 0) == 0; }

// A cashier who answers the sales table's lock box Retry, as often as it comes, and every other box as
// scripted.
class RetriesTheSalesTable : public ui::test::PromptScript {
public:
    int retries = 0;
    std::vector<std::string> lockBoxes;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (!SalesTableLockBox(box.text)) return ui::test::PromptScript::doMsgBox(box);
        EXPECT_EQ(box.flags & 0xF, ui::vbRetryCancel) << box.text;
        lockBoxes.push_back(box.text);
        ++retries;
        return ui::vbRetry;
    }
};

TEST_F(MonthCloseLockTest, ASalesTableHeldByARegisterOffersRetryAndRetryClosesTheMonth) {
    const Snapshot before = snapshot();
    Hold("close_sales_holder", data, "Sales.mdb");
    expectClosed();
    prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbRetryCancel).icon(ui::Icon::Critical)
        .answer(ui::vbCancel);
    expectNotCompleted();
    office::months_Click(st, screen, kMarch);
    prompts.verify();
    ASSERT_GE(prompts.shown().size(), 2u);
    EXPECT_TRUE(SalesTableLockBox(prompts.shown()[1].text)) << prompts.shown()[1].text;
    LetGo();
    EXPECT_EQ(snapshot(), before);

    // Retry, once the register has let go, runs the whole close again and it completes.
    RetryOnceLetGo script;
    script.beforeRetry = [&] { LetGo(); };
    script.ExpectBox(kAskClose).answer(ui::vbYes);
    script.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    script.ExpectBox("Monthly Sales Totals Cleared.");
    Hold("close_sales_holder", data, "Sales.mdb");
    office::months_Click(st, screen, kMarch);
    script.verify();
    EXPECT_TRUE(SalesTableLockBox(script.shown()[1].text)) << script.shown()[1].text;
    EXPECT_EQ(sales(0, "March"), Money::fromWhole(1));
    EXPECT_EQ(sales(70, "March"), Cur(70));
    EXPECT_EQ(sales(70, "Current"), Money());
}

TEST_F(MonthCloseTest, ARegisterPostingAllTheWhileGetsRetryAndNothingIsLost) {
    constexpr int kRounds = 5;
    int retried = 0, posted = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        exec("Sales.mdb", "UPDATE [sales] SET [March] = 0, [Current] = [Record] + 0.25 WHERE [Record] > 0");
        exec("Sales.mdb", "UPDATE [sales] SET [March] = 0 WHERE [Record] = 0");
        RetriesTheSalesTable cashier;
        cashier.ExpectBox(kAskClose).answer(ui::vbYes);
        cashier.ExpectBox("Monthly Sales Totals Cleared.");
        testsupport::Child poster("close_poster", {data + "/Sales.mdb", "300"});
        ASSERT_EQ(poster.readLine(), "started");
        office::months_Click(st, screen, kMarch);
        poster.writeLine("end");
        const int n = std::stoi(poster.readLine());
        EXPECT_EQ(poster.wait(), 0);
        cashier.verify();
        for (const ui::ShownPrompt& p : cashier.shown()) EXPECT_NE(p.text, kNotCompleted);
        retried += cashier.retries;
        posted += n;
        // What the register posted before the close is archived; what it posted after is the new month's.
        EXPECT_EQ(sales(13, "March") + sales(13, "Current"), Cur(13) + Money::fromWhole(n));
        EXPECT_EQ(sales(70, "March"), Cur(70));
    }
    std::printf("month close beside a register posting every 0.3 ms: %d rounds, %d postings, %d retries\n", kRounds,
                posted, retried);
}

}  // namespace
