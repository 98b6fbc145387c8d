// The grid window's File menu: the backup of the table's database and its rollback, the export to
// data.csv, and Close; on a copy of the sample store, with real processes for the other stations.
#include <gtest/gtest.h>

#include <malloc.h>

#include <QHeaderView>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/delimited.h"
#include "office/dbwindow/gridexport.h"
#include "office/purchasing/productimport.h"
#include "platform/db/dbfiles.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/ui/escwatch.h"
#include "platform/runtime/waits.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/table_rows.h"

// Drives the grid window through filearray_Click, where 4 backs up, 5 rolls back, 6 exports and 10
// closes, and checks the effect on disk and in the tables. Expected message boxes are queued on
// the shared prompt script, so each one must be queued before the click that shows it. The
// fixture's helpers change or count rows over database connections of their own, apart from the
// window's. This child process stands for another station: it says "held" once it has the database
// open and ends after the test writes "go".
POS_TEST_CHILD(backup_database_user) { return testsupport::HoldDatabaseOpen(args.at(0)); }

namespace {

const char* const kRollbackQuestion =
    "The current database table will be replaced by the one previously backed up.  Continue?";

class FilesTest : public GridTest {
protected:
    void ExpectBackup() {
        prompts.ExpectBox("Backup Successful.").title(office::kMessageTitle).icon(ui::Icon::Information);
    }
    // Queues just the question, answered Yes. The box that follows differs by outcome (done, not a
    // copy, in use), so each test queues that one itself, after this call.
    void ExpectRollback() {
        prompts.ExpectBox(kRollbackQuestion).icon(ui::Icon::Question).buttons(ui::vbYesNoCancel).answer(ui::vbYes);
    }
    // Closes its connection before returning, so the helper leaves no open database behind when a
    // rollback comes next.
    void Run(const std::string& file, const std::string& sql) {
        db::Database d = Db(file);
        d.Execute(sql);
        d.Close();
    }
    // Binary mode keeps CR LF and the single-byte accents as they are on disk. A file that cannot
    // be opened reads as "", the same as an empty one, so a test of absence has to ask the file
    // system instead.
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Products 1001 and 1002 (in `order` when one is given), Standard Price moved to the front and
    // everything right of Description One hidden.
    void PriceCodeDescription(DBMain& w, const std::string& order) {
        w.GridQuery().WherePart = "WHERE [Product Code] IN ('1001', '1002') ";
        if (!order.empty()) w.GridQuery().OrderPart = order;
        w.requery();
        const int price = w.TDBGrid1->columnOf("Standard Price");
        // columnOf gives the model's column number, while moveSection takes positions on screen,
        // hence the visualIndex around it. The two numbers differ as soon as a column has been
        // moved.
        w.TDBGrid1->horizontalHeader()->moveSection(w.TDBGrid1->horizontalHeader()->visualIndex(price), 0);
        // The hiding below works from the current column, so the cursor has to be on Description
        // One first. What stays visible is Standard Price, Product Code, Description One, in that
        // order.
        w.TDBGrid1->setCurrentIndex(w.TDBGrid1->model()->index(0, w.TDBGrid1->columnOf("Description One")));
        w.formatarray_Click(3);
    }
    // Waits call this empty hook in place of pausing, for as long as the test's fixture lives.
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

TEST_F(FilesTest, TheSecondBackupInAWindowAsksBeforeOverwritingAndAnEmptyTableIsNotCopied) {
    auto w = Open(0);
    EXPECT_FALSE(w->filearray[5]->isEnabled());
    ExpectBackup();
    w->filearray_Click(4);
    EXPECT_TRUE(db::FileExists(data + "/backup.MDB"));
    EXPECT_TRUE(w->filearray[5]->isEnabled());
    EXPECT_GT(w->TDBGrid1->loadedRows(), 0);  // the grid opened again
    // After No, no "Backup Successful." is queued: the click ends with the question.
    prompts.ExpectBox("Overwrite previous backup?").icon(ui::Icon::Question).buttons(ui::vbYesNoCancel).answer(ui::vbNo);
    w->filearray_Click(4);
    prompts.ExpectBox("Overwrite previous backup?").answer(ui::vbYes);
    ExpectBackup();
    w->filearray_Click(4);

    // A query showing no rows is reset to the whole table first; a table with no rows is not copied.
    Run("VENDOR.MDB", "DELETE FROM [Vendor]");
    // The first window's backup goes first; otherwise the check below that no backup.MDB exists
    // would fail whatever the second window did.
    std::filesystem::remove(data + "/backup.MDB");
    auto vendors = Open(5);
    prompts.ExpectBox("Database is Empty!").icon(ui::Icon::Exclamation);
    vendors->filearray_Click(4);
    EXPECT_FALSE(db::FileExists(data + "/backup.MDB"));
    EXPECT_FALSE(vendors->filearray[5]->isEnabled());
}

TEST_F(FilesTest, ARollbackRestoresEveryTableOfTheDatabaseOnceAndReopeningDisablesIt) {
    const int64_t products = Count("PRODUCTS.MDB", "Product1");
    // Product2 lies in the same PRODUCTS.MDB as the table shown. Its count coming back shows that
    // the rollback replaces the whole file, not one table.
    const int64_t second = Count("PRODUCTS.MDB", "Product2");
    // With no products to begin with, the count after the rollback would match even if nothing had
    // been restored.
    ASSERT_GT(products, 0);
    auto w = Open(0);
    w->GridQuery().WherePart = "WHERE [Product Code] = 'NOSUCH' ";
    w->requery();
    ExpectBackup();
    w->filearray_Click(4);  // the empty query is reset first
    EXPECT_EQ(w->GridQuery().WherePart, "");
    // Changed after the backup, in this window and in others.
    Run("PRODUCTS.MDB", "DELETE FROM [Product1]");
    Run("PRODUCTS.MDB", "DELETE FROM [Product2]");
    ExpectRollback();
    prompts.ExpectBox("Rollback Successful.").icon(ui::Icon::Information);
    w->filearray_Click(5);
    EXPECT_EQ(Count("PRODUCTS.MDB", "Product1"), products);
    EXPECT_EQ(Count("PRODUCTS.MDB", "Product2"), second);
    EXPECT_FALSE(w->filearray[5]->isEnabled());
    // Holds when rows are already in the grid or when its loading is not yet complete, so the
    // check does not depend on how far the loading has come.
    EXPECT_EQ(w->TDBGrid1->loadedRows() > 0 || !w->TDBGrid1->complete(), true);
    w->Form_Unload();
    // The permission to roll back belongs to the window that made the backup: a new window starts
    // without it, although backup.MDB is still there.
    auto again = Open(0);
    EXPECT_TRUE(db::FileExists(data + "/backup.MDB"));
    EXPECT_FALSE(again->filearray[5]->isEnabled());
}

TEST_F(FilesTest, ABackupOfAnotherDatabaseIsNeverRolledBackOverTheOneShown) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    auto w = Open(3);
    ExpectBackup();
    w->filearray_Click(4);
    // Another window backs up the products meanwhile: backup.MDB is theirs now.
    auto products = Open(0);
    // No overwrite question is queued, although backup.MDB exists by now: the question depends on
    // this window's own earlier backup, not on the file.
    ExpectBackup();
    products->filearray_Click(4);
    Run("CUSTOMER.MDB", "DELETE FROM [Customer]");
    ExpectRollback();
    prompts.ExpectBox("'" + data + "/backup.MDB' is not a copy of '" + w->databasefile + "'; nothing was replaced.")
        .icon(ui::Icon::Exclamation);
    w->filearray_Click(5);
    // The deletion stands, which shows that the refused rollback left the customers' file as it
    // was.
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), 0);
    EXPECT_EQ(Count("PRODUCTS.MDB", "Product1") > 0, true);
    EXPECT_TRUE(w->filearray[5]->isEnabled());  // a refused rollback keeps the permission
    (void)customers;
}

TEST_F(FilesTest, ARollbackWhileAnotherStationHasTheDatabaseOpenIsRefusedAsInUse) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    auto w = Open(3);
    ExpectBackup();
    w->filearray_Click(4);
    Run("CUSTOMER.MDB", "DELETE FROM [Customer]");
    testsupport::Child other("backup_database_user", {data + "/CUSTOMER.MDB"});
    // The rollback may start only after this line, when the other process surely has the file
    // open; without the wait the two would race.
    ASSERT_EQ(other.readLine(), "held");
    ExpectRollback();
    prompts
        .ExpectBox("Permission Denied Error!  The system is unable to rollback the database because another application "
                   "is using it.  If you cannot determine which application is using the database, then close all "
                   "applications and restart Selvo Office.  If you must recover the previous backed up database, it "
                   "is at: " + data + "/BACKUP.MDB")
        .title("Database In Use")
        .icon(ui::Icon::Exclamation);
    w->filearray_Click(5);
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), 0);
    EXPECT_TRUE(w->filearray[5]->isEnabled());
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 0);  // the grid opened again on the table as it is
    other.writeLine("go");
    // Waits for the process to end, not just for "go" to be sent, so its hold on the file is gone
    // before the second try.
    EXPECT_EQ(other.wait(), 0);
    // The same window tries again without a new backup: the refusal used up neither the backup nor
    // the permission.
    ExpectRollback();
    prompts.ExpectBox("Rollback Successful.");
    w->filearray_Click(5);
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers);
}

TEST_F(FilesTest, TheStationsProductKeysBackUpAndRollBackAsAFileOfTheirOwn) {
    auto w = Open(23);
    ASSERT_EQ(w->loadfailed, 0);
    ExpectBackup();
    w->filearray_Click(4);
    // Asserted because a refused edit would let the last check pass with nothing rolled back.
    ASSERT_TRUE(w->TDBGrid1->editCell(0, 2, "Changed"));
    ExpectRollback();
    prompts.ExpectBox("Rollback Successful.");
    w->filearray_Click(5);
    EXPECT_NE(w->TDBGrid1->cellText(0, 2), "Changed");
}

// ---- export ----

TEST(GridExportFields, EachKindAsTheFileWritesIt) {
    struct Case {
        db::Variant value;
        const char* field;
    };
    // Null writes nothing while empty text writes a pair of quotes, so the two stay distinct in
    // the file. Text is quoted and its inner quotes doubled; numbers, money, dates and True or
    // False go bare. Money drops its trailing zeros, so 12.0000 is written as 12. A date at
    // midnight leaves out the time, and the hour has no leading zero: 9:05:30.
    const Case cases[] = {
        {db::Variant(), ""},
        {db::Variant(std::string("Mug \"12 oz\", blue")), "\"Mug \"\"12 oz\"\", blue\""},
        {db::Variant(std::string("")), "\"\""},
        {db::Variant(*Money::parse("8.99")), "8.99"},
        {db::Variant(*Money::parse("-1234567.0001")), "-1234567.0001"},
        {db::Variant(Money::fromWhole(12)), "12"},
        {db::Variant(0.1), "0.1"},
        {db::Variant(1234567890.125), "1234567890.125"},
        {db::Variant(static_cast<int16_t>(-7)), "-7"},
        {db::Variant(true), "True"},
        {db::Variant(false), "False"},
        {db::Variant(rt::MakeDate(2002, 3, 7)), "3/7/2002"},
        {db::Variant(rt::MakeDate(2026, 12, 14, 9, 5, 30)), "12/14/2026 9:05:30"},
    };
    for (const Case& c : cases) EXPECT_EQ(office::ExportField(c.value), c.field) << c.field;
}

TEST_F(FilesTest, ExportReplacesDataCsvWithTheVisibleColumnsInDisplayOrderAndNamesItsPath) {
    {
        // Longer than the new export, so writing over it without cutting it off would leave a tail
        // that the exact comparison below catches.
        std::ofstream old(data + "/data.csv", std::ios::binary);
        old << "an older export that is longer than the new one will be, line after line after line\r\n";
    }
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Description One] = 'Caf\xc3\xa9 \"Noir\"' WHERE [Product Code] = '1001'");
    auto w = Open(0);
    PriceCodeDescription(*w, "ORDER BY [Product Code] DESC");
    prompts.ExpectBox("Data has been exported to " + data + "/data.csv").title("Export Data").icon(ui::Icon::Information);
    w->filearray_Click(6);
    // The price comes first because the columns follow the screen, and 1002 precedes 1001 because
    // of the descending order. The store's two-byte UTF-8 accent (C3 A9) becomes the single byte
    // E9.
    EXPECT_EQ(Read(data + "/data.csv"),
              "\"Standard Price\",\"Product Code\",\"Description One\"\r\n"
              "3.49,\"1002\",\"Notebook\"\r\n"
              "8.99,\"1001\",\"Caf\xe9 \"\"Noir\"\"\"\r\n");
}

// An export the disk cannot take says why, naming the file, and leaves what the name held: the earlier
// export whole, or nothing at all (never an empty data.csv).
TEST_F(FilesTest, AnExportOnAFullDiskLeavesTheEarlierFileOrNone) {
    // Fails the write step with ENOSPC for names that begin with "data.csv", so a working name
    // that starts that way is caught too; 0 lets every other step go on.
    files::SetCreateStepHook([](files::CreateStep step, const std::string& name) {
        return step == files::CreateStep::Write && name.rfind("data.csv", 0) == 0 ? ENOSPC : 0;
    });
    auto w = Open(0);
    PriceCodeDescription(*w, "");
    const std::string csv = data + "/data.csv";
    // The pass without an earlier file has to come first, as the second one creates data.csv and
    // leaves it there.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier export" : "none");
        if (earlier) testsupport::WriteBytes(csv, "an earlier export\r\n");
        prompts.ExpectBox(csv + ": No space left on device\rError:  61");
        w->filearray_Click(6);
        prompts.verify();
        if (earlier) {
            EXPECT_EQ(Read(csv), "an earlier export\r\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(csv));
        }
    }
    // The hook is not tied to the fixture's life; left in place, it would fail the data.csv writes
    // of later tests in this process.
    files::SetCreateStepHook({});
}

// The export read back by the product import: descriptions with commas, doubled quotes, accents and a
// line break (CR LF, or LF alone) come back whole; the heading line is a record of the import's as well.
TEST_F(FilesTest, ExportedProductsImportBackWhole) {
    const std::string one = "Caf\u00E9 \"Noir\",\r\nlarge";
    const std::string two = "Two\nlines, \"x\"";
    db::Database d = Db("PRODUCTS.MDB");
    // Passed as parameters, the quotes and line breaks reach the table unchanged, with no SQL
    // quoting in between.
    d.Execute("UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1001'", {one});
    d.Execute("UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1002'", {two});
    d.Close();
    auto w = Open(0);
    PriceCodeDescription(*w, "");
    prompts.ExpectBox("Data has been exported to " + data + "/data.csv");
    w->filearray_Click(6);
    w.reset();
    EXPECT_EQ(Read(data + "/data.csv"),
              "\"Standard Price\",\"Product Code\",\"Description One\"\r\n"
              "8.99,\"1001\",\"Caf\xe9 \"\"Noir\"\",\r\nlarge\"\r\n"
              "3.49,\"1002\",\"Two\nlines, \"\"x\"\"\"\r\n");

    // With both products gone, finding them again below proves that the import made them from the
    // file.
    Run("PRODUCTS.MDB", "DELETE FROM [Product1] WHERE [Product Code] IN ('1001', '1002')");
    struct NoScreen : office::ProductImportScreen {
        void ShowCounts(int32_t, int32_t) override {}
        void LetEventsRun() override {}
    } screen;
    files::FileTable t;
    suite::OpenDelimited(t, data + "/data.csv", 1);
    // The three numbers give the file's field for code, description and price: the export put the
    // price first, so they are 2, 3 and 1. The single 1 after the table is the number the file was
    // opened under.
    const office::ProductImportOutcome out = office::importproducts(st, {{2, 3, 1}, 3, false}, t, 1, screen);
    EXPECT_FALSE(out.failed);
    // Two products and the heading line, whose price text comes in as 0.
    EXPECT_EQ(out.imported, 3);
    d = Db("PRODUCTS.MDB");
    EXPECT_EQ(testsupport::TableRows(d,
                                     "SELECT * FROM [Product1] WHERE [Product Code] IN ('1001', '1002', 'Product "
                                     "Code') ORDER BY [Product Code]",
                                     {"Product Code", "Description One", "Standard Price"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"Product Code", "1001"}, {"Description One", one}, {"Standard Price", "8.99"}},
                  {{"Product Code", "1002"}, {"Description One", two}, {"Standard Price", "3.49"}},
                  {{"Product Code", "Product Code"}, {"Description One", "Description One"}, {"Standard Price", "0"}},
              }));
    d.Close();
}

// Values of megabytes a statement made: the export writes them line by line, never the whole file in
// memory, and Esc stops it between rows (or within a row of long values), the earlier file kept whole.
TEST_F(FilesTest, AnExportOfLongValuesIsWrittenLineByLineAndEscStopsIt) {
    {
        std::ofstream old(data + "/data.csv", std::ios::binary);
        old << "the earlier export\r\n";
    }
    auto w = Open(3);
    // Joining the customers with themselves twice gives 8 rows from the sample's 2 customers (2 x
    // 2 x 2), each with two values of 2,000,000 characters.
    w->Data1.RecordSource =
        "SELECT a.[Customer Code], String(2000000, 'W') AS v, String(2000000, 'x') AS x FROM [Customer] AS a, "
        "[Customer] AS b, [Customer] AS c";
    w->Data1.Refresh();
    w->TDBGrid1->setSource(&w->Data1.Rows());
    const std::vector<office::ExportColumn> columns = {{0, "Code"}, {1, "v"}, {2, "x"}};
    // Asked before each row and before each further long value of a row: the bytes held stay near one
    // row's, not the file's 32 MB.
    std::vector<int64_t> held;
    // The callback is the stop check: false lets the export go on. The clone has its own position,
    // so the walk through the rows does not move the grid's.
    office::ExportGrid(w->Data1.Recordset().Clone(), columns, data + "/data.csv", [&] {
        held.push_back(int64_t(mallinfo2().uordblks));
        return false;
    });
    // 8 rows, each asked about twice: before the row and before its second long value.
    ASSERT_EQ(held.size(), 16u);
    // Measured against the first asking, so what the program already held does not count.
    EXPECT_LT(*std::max_element(held.begin(), held.end()) - held.front(), 12'000'000);
    // 16 is the heading line: "Code","v","x" takes 14 bytes and CR LF 2. In a row, 7 is a
    // five-character code in quotes, 2000002 a long value in quotes, the ones are commas and the
    // last 2 is CR LF; the total is 32,000,136.
    EXPECT_EQ(files::FileLen(data + "/data.csv"), 16 + 8 * (7 + 1 + 2000002 + 1 + 2000002 + 2));
    // Asking 1 comes before the first row, 2 inside it, and 4 inside the second row, when a whole
    // row has already been written.
    for (const int at : {1, 2, 4}) {
        SCOPED_TRACE(at);
        {
            std::ofstream old(data + "/data.csv", std::ios::binary);
            old << "the earlier export\r\n";
        }
        ui::testing::ScopedEscPress esc(at);
        prompts.ExpectBox("The export was stopped.  " + data + "/data.csv was not saved; it holds what it held.")
            .title("Export Data")
            .icon(ui::Icon::Exclamation);
        w->filearray_Click(6);
        prompts.verify();
        // Equal counts mean the export asked nothing more once Esc was seen.
        EXPECT_EQ(esc.asked(), at);
        EXPECT_EQ(Read(data + "/data.csv"), "the earlier export\r\n");
    }
}

TEST_F(FilesTest, TheEmployeesPasswordsAreMaskedInTheExport) {
    auto w = Open(4);
    // Accepts a box with any text; this test is about the file's content.
    prompts.ExpectBox();
    w->filearray_Click(6);
    const std::string csv = Read(data + "/data.csv");
    // Comes before the two absence checks because they would also pass on a missing file, which
    // reads as "".
    EXPECT_NE(csv.find("\"********\""), std::string::npos);
    EXPECT_EQ(csv.find("$argon"), std::string::npos);
    EXPECT_EQ(csv.find("4321"), std::string::npos);
}

// Columns of one name each write their own values: a name does not tell them apart, and only the one
// that shows the Password column is masked.
TEST_F(FilesTest, ColumnsOfOneNameExportEachItsOwnValues) {
    auto w = Open(4);
    // Last Name is renamed to Password, giving two columns of that name. Masking by name would
    // hide "Manager" as well, and looking values up by name would write one column's value twice.
    w->GridQuery().SelectPart = "SELECT [Employee ID], [Last Name] AS [Password], [Password] FROM [Employee] ";
    w->GridQuery().WherePart = "WHERE [Employee ID] = 'MGR' ";
    w->Data1.RecordSource = w->GridQuery().Source();
    w->Data1.Refresh();
    w->TDBGrid1->setSource(&w->Data1.Rows());
    ASSERT_EQ(w->TDBGrid1->loadedRows(), 1);
    prompts.ExpectBox();
    w->filearray_Click(6);
    EXPECT_EQ(Read(data + "/data.csv"), "\"Employee ID\",\"Password\",\"Password\"\r\n\"MGR\",\"Manager\",\"********\"\r\n");
}

TEST_F(FilesTest, CloseAsksFirst) {
    auto w = Open(3);
    prompts.ExpectBox("Close Customer database table?").icon(ui::Icon::Question).buttons(ui::vbYesNoCancel).answer(ui::vbNo);
    w->filearray_Click(10);
    // 0 is also the result a dialog starts with, so after No the window has not been accepted.
    EXPECT_EQ(w->result(), 0);
    prompts.ExpectBox("Close Customer database table?").answer(ui::vbYes);
    w->filearray_Click(10);
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

}  // namespace
