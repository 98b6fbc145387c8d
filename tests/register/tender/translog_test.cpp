// The transaction log's rows and the open-transaction list, on a real store in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/tender/openTran.h"
#include "register/tender/translog.h"
#include "tests/register/tender/fixture.h"

namespace {

// Drives the transaction log, the number counter and the open-transaction list against real
// database files, then reads the tables back to check what was stored. A test fills the shared
// register state st, calls the posting routine, and reads the result through a database object
// opened separately for the check. Failure shows in two places: DialogExchange.PostFailed, and a
// message box that either appears at once or is gathered in PostingNotes while a workspace
// transaction is open. Expected boxes must be announced to prompts before the call that shows
// them. The later fixture builds on this one for the open-transaction table.
class TenderStore : public TenderStoreTest {
protected:
    // Every row of the log, in the order written.
    std::vector<std::map<std::string, db::Variant>> LogRows() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/TACTION.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Transaction Log]", db::dbOpenSnapshot);
        std::vector<std::map<std::string, db::Variant>> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::map<std::string, db::Variant> row;
            // Each row is keyed by column name, so the tests can name columns exactly as the table
            // does. Looking up a name the table lacks adds an empty entry to the map instead of
            // failing, so spelling and spaces must match.
            for (int i = 0; i < rs.FieldCount(); ++i) row[rs.Fields(i).Name()] = rs.Fields(i).Value();
            rows.push_back(row);
        }
        d.Close();
        return rows;
    }

    // Sale 000123 of 10.00 with 0.80 tax.
    void Sale123() {
        st.Numbering.NumberText = "000123";
        // SaleTotal is held without tax: the log's total for this sale is 1000 + 80 = 1080 cents.
        // All 80 cents sit in Tax1, so the tax total and the Tax 1 column agree.
        st.TransTotals.SaleTotal = Money::fromCents(1000);
        st.TransTotals.TaxTotal = Money::fromCents(80);
        st.TransTotals.Tax1 = Money::fromCents(80);
        st.TransHeader.RecordTime = "09:15:00";
        st.CurrentCustomer.CustomerCode = "C1";
    }

};

Money M(const db::Variant& v) { return v.toMoney(); }

// The box of a recording refused because another station finished the open transaction first.
const char* const kDuplicateOpenTransaction =
    "Another user on the network has completed or deleted this open transaction.    This transaction will not be "
    "recorded and  must be aborted to prevent duplicate transaction numbers.";

TEST_F(TenderStore, SaleReturnAndVoidRowsCarryTheirNumbersAndFigures) {
    Sale123();
    puttransactionlog(st, TransLogKind::Transaction);
    st.Numbering.NumberText = "000124";
    // Any nonzero value marks a return: -1 is used here and 1 in the food-stamp test. The totals
    // in st stay positive; the posting turns the signs for the row.
    st.TransHeader.SalesReturn = -1;
    puttransactionlog(st, TransLogKind::Transaction);
    st.TransHeader.SalesReturn = 0;
    st.Numbering.NumberText = "000130";
    st.Numbering.PastBlock = 0;
    // A void is logged under the number of the sale being voided, built from PastBlock and
    // PastSequence. Block 0 with sequence 123 gives 000123, while the current number 000130 does
    // not appear in the row.
    st.Numbering.PastSequence = 123;
    st.TransHeader.VoidMode = 3;
    puttransactionlog(st, TransLogKind::Transaction);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);

    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 3u);
    // The return keeps the RecordTime set in the state, but the void row carries 14:05:09,
    // although RecordTime still holds the sale's 09:15:00. Both have the sale's figures with the
    // sign turned, so 1080 becomes -1080.
    struct Want { const char* number; int64_t total, sales, tax; const char* time; } want[] = {
        {"000123", 1080, 1000, 80, "09:15:00"},
        {"000124 (Return)", -1080, -1000, -80, "09:15:00"},
        {"000123 (Void)", -1080, -1000, -80, "14:05:09"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].number);
        auto& r = rows[i];
        EXPECT_EQ(r["Transaction Number"].toText(), want[i].number);
        EXPECT_EQ(M(r["Transaction Total"]), Money::fromCents(want[i].total));
        EXPECT_EQ(M(r["Sales Total"]), Money::fromCents(want[i].sales));
        EXPECT_EQ(M(r["Product Sales"]), Money::fromCents(want[i].sales));
        EXPECT_EQ(M(r["Total Tax Collected"]), Money::fromCents(want[i].tax));
        EXPECT_EQ(M(r["Tax 1 Collected"]), Money::fromCents(want[i].tax));
        EXPECT_EQ(r["Transaction Time"].toText(), want[i].time);
        EXPECT_EQ(r["Transaction Date"].kind(), db::VarKind::Date);  // a real date, not text
        EXPECT_EQ(r["Transaction Date"].toDate(), rt::MakeDate(2026, 12, 13));
        EXPECT_EQ(r["Customer Code"].toText(), "C1");
        EXPECT_EQ(r["Computer Name"].toText(), "REG1");
    }
}

TEST_F(TenderStore, FoodStampFiguresReduceASaleAndAreClearedForTheNext) {
    Sale123();
    // In this mode the food-stamp tax is taken off the sale's tax: 80 - 30 leaves 50 cents, and
    // the total becomes 1000 + 50 = 1050.
    st.TransHeader.FoodStampMode = 1;
    st.FoodStampTotals.TaxTotal = Money::fromCents(30);
    st.FoodStampTotals.Tax1 = Money::fromCents(30);
    puttransactionlog(st, TransLogKind::Transaction);
    // A food-stamp return: the total is -S and every tax column 0.
    st.TransHeader.FoodStampMode = 3;
    st.TransHeader.SalesReturn = 1;
    puttransactionlog(st, TransLogKind::Transaction);
    // The next sale without food stamps: the food-stamp tax is 0 again.
    st.TransHeader.FoodStampMode = 0;
    st.TransHeader.SalesReturn = 0;
    puttransactionlog(st, TransLogKind::Transaction);
    // The posting itself changes the state here: the test never resets the 30 cents. If they
    // stayed, a later sale could have its tax reduced by an earlier customer's food stamps.
    EXPECT_TRUE(st.FoodStampTotals.TaxTotal.isZero());

    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(M(rows[0]["Transaction Total"]), Money::fromCents(1050));
    EXPECT_EQ(M(rows[0]["Tax 1 Collected"]), Money::fromCents(50));
    EXPECT_EQ(M(rows[1]["Transaction Total"]), Money::fromCents(-1000));
    for (const char* f : {"Total Tax Collected", "Tax 1 Collected", "Tax 2 Collected", "Tax 3 Collected"})
        EXPECT_TRUE(M(rows[1][f]).isZero()) << f;
    EXPECT_EQ(M(rows[2]["Transaction Total"]), Money::fromCents(1080));
}

// Mended: the void of a mixed food-stamp sale left the sale's non-food-stamp tax in the log's total and
// tax columns. The void reads the sale back from the journal, as the recall menu does.
TEST_F(TenderStore, TheVoidOfAMixedFoodStampSaleNetsItsLogRowToNothing) {
    Sale123();
    // The journal entry and the void must name the same sale: sequence 123 here is what
    // PastSequence asks for when the second state reads it back.
    st.Numbering.Sequence = 123;
    st.TransHeader.LineCount = 0;
    st.TransHeader.FoodStampMode = 2;
    st.TransTotals.TaxTotal = Money::fromCents(80);
    st.TransTotals.Tax1 = Money::fromCents(50);
    st.TransTotals.Tax2 = Money::fromCents(20);
    st.TransTotals.Tax3 = Money::fromCents(10);
    // Worked per column, the sale's row holds 50 - 30 = 20, 20 - 5 = 15 and 10 - 0 = 10 cents of
    // tax. Together that is 45, the same as 80 - 35, so the total is 1045.
    st.FoodStampTotals.Tax1 = Money::fromCents(30);
    st.FoodStampTotals.Tax2 = Money::fromCents(5);
    st.FoodStampTotals.TaxTotal = Money::fromCents(35);
    puttransactionlog(st, TransLogKind::Transaction);
    TFILE(st, 1);

    // A fresh state stands for the later void. It is given no food-stamp mode or food-stamp totals
    // by hand, so these have to come from the journal read for the void to match the sale.
    RegisterState v;
    v.Station = st.Station;
    v.StationSettings = st.StationSettings;
    v.Cashier = st.Cashier;
    v.Numbering.PastBlock = 0;
    v.Numbering.PastSequence = 123;
    TFILE(v, 0, true);
    ASSERT_EQ(v.DialogExchange.DialogResult, 0);
    v.TransTotals = st.TransTotals;  // the take-over computes the same totals from the same lines
    v.TransHeader.VoidMode = 1;
    puttransactionlog(v, TransLogKind::Transaction);
    EXPECT_EQ(v.DialogExchange.PostFailed, 0);

    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["Transaction Number"].toText(), "000123 (Void)");
    EXPECT_EQ(M(rows[0]["Transaction Total"]), Money::fromCents(1045));
    EXPECT_EQ(M(rows[0]["Tax 2 Collected"]), Money::fromCents(15));
    // Comparing every money column with its negative, and not just the total, catches a void whose
    // total balances while single tax columns do not.
    for (const char* f : {"Transaction Total", "Sales Total", "Product Sales", "Total Tax Collected", "Tax 1 Collected",
                          "Tax 2 Collected", "Tax 3 Collected"})
        EXPECT_EQ(M(rows[1][f]), -M(rows[0][f])) << f;
}

TEST_F(TenderStore, NotUsedAndOpenCloseRowsHoldNumberDateAndCashierOnly) {
    Sale123();
    st.Numbering.NumberText = "000125";
    puttransactionlog(st, TransLogKind::NotUsed);
    puttransactionlog(st, TransLogKind::OpenClose);
    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["Transaction Number"].toText(), "000125 (Not Used)");
    EXPECT_EQ(rows[1]["Transaction Number"].toText(), "000125 (Open/Close)");
    for (auto& r : rows) {
        EXPECT_EQ(r["Cashier ID"].toText(), "CASH");
        // The state still holds customer C1 and a record time, so the nulls show that these two
        // kinds of row leave the columns unfilled on purpose.
        EXPECT_TRUE(r["Customer Code"].IsNull());
        EXPECT_TRUE(r["Transaction Time"].IsNull());
    }
}

TEST_F(TenderStore, LogThatCannotBeOpenedFailsThePostingWithTheProceduresBox) {
    // With the folder gone the open fails with error 3044, the database engine's code for an
    // invalid path. No notes are passed, so the box is shown during the call and must be expected
    // beforehand.
    std::filesystem::remove_all(data);
    st.Numbering.NumberText = "000125";
    prompts.ExpectBox().icon(ui::Icon::Information).answer(ui::vbOK);
    puttransactionlog(st, TransLogKind::NotUsed);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub puttransactionlog.  ERROR:  3044)"), std::string::npos)
        << prompts.shown()[0].text;
}

TEST_F(TenderStore, ARowWrittenInsideTheRecordingGoesWithItsRollback) {
    Sale123();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    suite::PostingNotes notes;
    // This handle stays open across both transactions and is closed only after the commit.
    db::Database keep = ws.OpenDatabase(data + "/TACTION.mdb");
    ws.BeginTrans();
    puttransactionlog(st, TransLogKind::Transaction, &notes);
    ws.Rollback();
    // Empty notes and a clear PostFailed show that the posting itself succeeded, so the missing
    // row is due to the rollback alone.
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_TRUE(LogRows().empty());
    ws.BeginTrans();
    puttransactionlog(st, TransLogKind::Transaction, &notes);
    ws.CommitTrans();
    keep.Close();
    // One row, not two: the first posting left nothing behind, and the second was kept by its
    // commit.
    EXPECT_EQ(LogRows().size(), 1u);
}

TEST_F(TenderStore, ANumberThatCannotGoBackIsLoggedNotUsed) {
    RegisterState b;
    b.Station = st.Station;
    b.StationSettings = st.StationSettings;
    FromDisk(st);
    FromDisk(b);
    // The forty takes move the counter to 40, so the next take gets 000041.
    for (int i = 0; i < 40; ++i) BumpTNum(st, BumpMode::Take, nullptr);
    BumpTNum(st, BumpMode::Take, TransactionLogRows());  // A takes 41
    BumpTNum(b, BumpMode::Take, TransactionLogRows());   // B takes 42
    // B has already moved the counter to 42, so lowering it would hand out 000042 twice. The
    // give-back therefore leaves the counter alone and accounts for 000041 with a log row.
    BumpTNum(st, BumpMode::GiveBack, TransactionLogRows());
    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["Transaction Number"].toText(), "000041 (Not Used)");
    EXPECT_EQ(rows[0]["Cashier ID"].toText(), "CASH");
    FromDisk(st);
    EXPECT_EQ(st.Numbering.NumberText, "000042");
}

// ---- open transactions ----------------------------------------------------------------------------------

class OpenTransactions : public TenderStore {
protected:
    int Rows() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/OPENTRAN.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [OpenTran]", db::dbOpenSnapshot);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        d.Close();
        return n;
    }
    void Put(int16_t mode, suite::PostingNotes* notes = nullptr) {
        // A fatal assertion returns only from this helper, not from the calling test, which would
        // run on after a failed open.
        ASSERT_TRUE(OpenDb(st, DbNumber::OpenTran));
        putWO(st, mode, notes, SeenPlace(st));
        // putWO closes the handle it was given, so each call needs its own OpenDb first.
        EXPECT_FALSE(st.DbHandles.OpenTran.isOpen());
    }
};

TEST_F(OpenTransactions, StoringAgainKeepsOneRowWithTheNewCustomerAndDate) {
    st.Numbering.NumberText = "000200";
    st.CurrentCustomer.CustomerCode = "C1";
    st.CurrentCustomer.LastName = "Doe";
    Put(OpenTranMode::Store);
    rt::SetClock(rt::MakeDate(2026, 12, 20, 10, 0, 0));
    st.CurrentCustomer.CustomerCode = "C2";
    Put(OpenTranMode::Store);
    EXPECT_EQ(Rows(), 1);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/OPENTRAN.mdb");
    db::Recordset rs = d.OpenRecordset("OpenTran", db::dbOpenTable);
    rs.setIndex("Transaction Number");
    // Seek works only on a table-type recordset with its index already chosen, hence dbOpenTable
    // and setIndex before it.
    rs.Seek("=", {"000200"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Customer Code").toText(), "C2");
    // The clock was set to 10:00 on the 20th, yet the stored value equals the bare date: the
    // second store renews the date and keeps no time of day.
    EXPECT_EQ(rs("Date Opened").toDate(), rt::MakeDate(2026, 12, 20));
    d.Close();
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(OpenTransactions, ClosingARowAnotherStationRemovedRefusesTheRecording) {
    st.Numbering.NumberText = "000201";
    Put(OpenTranMode::Store);
    Put(OpenTranMode::CloseRecorded);  // the first station records it
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);

    prompts.ExpectBox(kDuplicateOpenTransaction)
        .title("Duplicate Transaction Numbers")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    Put(OpenTranMode::CloseRecorded);  // the second finds no row
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
}

TEST_F(OpenTransactions, InsideTheRecordingTheBoxWaitsForTheRollback) {
    st.Numbering.NumberText = "000202";
    db::Workspace ws = db::DBEngine::Workspaces(0);
    suite::PostingNotes notes;
    // The table is opened before BeginTrans, and putWO is called directly instead of through Put,
    // which would open it inside the transaction.
    ASSERT_TRUE(OpenDb(st, DbNumber::OpenTran));
    ws.BeginTrans();
    putWO(st, OpenTranMode::CloseRecorded, &notes, SeenPlace(st));  // no box here: the store is locked
    ws.Rollback();
    // The failure flag is set in memory at once and outlives the rollback; only the box is held
    // back.
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(notes.boxes.size(), 1u);
    // The expectation is set only now, so a box shown during the transaction would have come up
    // unannounced. ShowAll then shows the gathered box, returns false because there was one, and
    // empties the notes.
    prompts.ExpectBox(kDuplicateOpenTransaction).title("Duplicate Transaction Numbers");
    EXPECT_FALSE(notes.ShowAll());
    EXPECT_TRUE(notes.empty());
}

TEST_F(OpenTransactions, DeletingAMissingRowIsNoError) {
    st.Numbering.NumberText = "000203";
    // A missing row fails the posting only for CloseRecorded, where it means another station
    // finished the transaction. For Delete the wanted result is already there.
    Put(OpenTranMode::Delete);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

}  // namespace

namespace {

// Station A takes 000041; other stations then take a thousand numbers, so the file shows 001041: the
// same sequence one past A's, in the next block. The number is not A's to give back.
TEST_F(TenderStore, AGiveBackAfterAThousandTakesElsewhereIsLoggedNotUsed) {
    RegisterState b;
    b.Station = st.Station;
    b.StationSettings = st.StationSettings;
    // B gets a different cashier so that CASH in the logged row proves it was written from A's
    // state.
    b.Cashier.EmployeeId = "MGR";
    FromDisk(st);
    FromDisk(b);
    for (int i = 0; i < 40; ++i) BumpTNum(b, BumpMode::Take, nullptr);
    BumpTNum(st, BumpMode::Take, TransactionLogRows());
    ASSERT_EQ(st.Numbering.NumberText, "000041");
    for (int i = 0; i < 1000; ++i) BumpTNum(b, BumpMode::Take, nullptr);
    // 41 + 1000 = 1041, although B loaded its state before A took 000041: a take counts on from
    // the number in the file, not from the station's own copy.
    ASSERT_EQ(b.Numbering.NumberText, "001041");
    BumpTNum(st, BumpMode::GiveBack, TransactionLogRows());
    auto rows = LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["Transaction Number"].toText(), "000041 (Not Used)");
    EXPECT_EQ(rows[0]["Cashier ID"].toText(), "CASH");
    FromDisk(st);
    EXPECT_EQ(st.Numbering.NumberText, "001041");  // the file keeps the other stations' number
}

}  // namespace
