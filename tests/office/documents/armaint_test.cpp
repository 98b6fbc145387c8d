// The A/R maintenance: the questions and the backup, removing voided transactions, deleting zero-balance
// accounts and folding old rows into a balance forward, with no balance moving a cent, also when it
// fails half-way or a register posts charges meanwhile.
#include <sqlite3.h>

#include <map>
#include <random>
#include <sstream>

#include "office/documents/armaint.h"
#include "tests/office/documents/fixture.h"

namespace {

// Runs the A/R maintenance against an SQLite store file, with scripted answers to its boxes and a
// fake window that only counts calls. A test lays customer and receive rows, queues the boxes in
// the order they will appear, calls run, then compares the receive table with what it held before.
// The queue has to be filled first, because the questions are put while run is executing. The
// backup question comes before the date check, then the confirmation of the cut-off, and
// "Completed." closes a run that succeeds.
class FakeARFormScreen : public office::ARFormScreen {
public:
    // The two counts show how far a run got: a cancelled one leaves released at 0, while a failed
    // backup must have released the lists once and bound them again once.
    int released = 0, bound = 0;
    void ReleaseLists() override { ++released; }
    void BindLists() override { ++bound; }
    void LetEventsRun() override {}
};

// Compared as the box's text, so a change of wording in the maintenance, down to the carriage
// returns, has to be made here too.
const std::string kBackupQuestion =
    "You are about to make major changes to your customer's A/R transaction data.  It would be a good idea to make "
    "a BACKUP copy of your customer database just in case you do not like the results.\r\rSelect 'Yes' to save a "
    "backup copy.";

class ARMaintTest : public DocumentsTest {
protected:
    // GoogleTest builds a new fixture object for each test, so the counts start at 0 every time.
    FakeARFormScreen screen;

    // Every customer's charges less payments, by code.
    std::map<std::string, Money> balances() const {
        std::map<std::string, Money> out;
        for (const auto& r : receiveRows()) {
            // Indexing creates a zero entry on first sight, so a customer whose rows cancel out is
            // still in the map, while one without rows is not. Comparisons across a zero-balance
            // removal have to allow for that.
            Money& b = out[r.at("Customer Code")];
            // receiveRows gives a null field as the text "<null>", which is no amount and has to
            // be passed over before parsing.
            if (r.at("Charge") != "<null>") b += M(r.at("Charge").c_str());
            if (r.at("Payment") != "<null>") b -= M(r.at("Payment").c_str());
        }
        return out;
    }
    // False stands for nothing ticked, a cancelled question and a failure alike; the tests tell
    // them apart by the boxes shown and the rows left.
    bool run(const office::MaintenanceChoice& c) { return office::RunARMaintenance(st, screen, c); }
    // Answering No goes on without a copy, so the save dialog is not queued after it.
    void expectNoBackup() { prompts.ExpectBox(kBackupQuestion).buttons(ui::vbYesNoCancel).icon(ui::Icon::Question).answer(ui::vbNo); }
    // The date is typed short and confirmed long: "6/30/2026" comes back as "Tuesday, June 30,
    // 2026". Only a run with balanceForward ticked asks this; voids or zeros alone go straight on.
    void expectConfirmation(const std::string& longDate) {
        prompts
            .ExpectBox("All A/R Transaction records dated on or before " + longDate +
                       " will be combined into a single Balance Forward.")
            .title("A/R Maintenance")
            .buttons(ui::vbOKCancel)
            .answer(ui::vbOK);
    }
    // Queued for each run expected to return true, even one that folds nothing new.
    void expectCompleted() { prompts.ExpectBox("Completed.").title(office::kMessageTitle); }
    // Works through a connection of its own, outside the database layer under test. A failing
    // ASSERT here returns from this helper only; the calling test carries on.
    void sql(const std::string& text) const {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }
};

// Leaves voids and zeros unticked, so only the folding runs.
office::MaintenanceChoice Forward(const char* date) {
    office::MaintenanceChoice c;
    c.balanceForward = true;
    c.dateText = date;
    return c;
}

TEST_F(ARMaintTest, NothingTickedDoesNothingNotEvenTheBackupQuestion) {
    customer("A", "Smith", "Jane");
    // A voided row with a transaction number is just what a ticked void removal would take, so its
    // survival shows that no step ran.
    row("A", rt::MakeDate(2026, 1, 1), "0", "0", "VOIDED", "1");
    office::MaintenanceChoice c;
    // A date alone ticks nothing.
    c.dateText = "1/1/2026";
    EXPECT_FALSE(run(c));
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(receiveRows().size(), 1u);
}

TEST_F(ARMaintTest, AnInvalidDateStopsAfterTheBackupQuestion) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2001, 1, 1), "10.00", "0");
    expectNoBackup();
    prompts.ExpectBox("Invalid date format!").title("A/R Maintenance").icon(ui::Icon::Critical);
    // 45 is neither a month nor a day, so the text is no date in whichever order it is read.
    EXPECT_FALSE(run(Forward("13/45/2001")));
    EXPECT_EQ(receiveRows().size(), 1u);
}

// Walks the three places to back out: Cancel at the backup question, Cancel in the save dialog
// after Yes, and Cancel at the confirmation.
TEST_F(ARMaintTest, CancelInTheQuestionsChangesNothing) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 1, 1), "10.00", "0");
    const auto before = receiveRows();
    prompts.ExpectBox(kBackupQuestion).answer(ui::vbCancel);
    EXPECT_FALSE(run(Forward("12/31/2026")));
    prompts.ExpectBox(kBackupQuestion).answer(ui::vbYes);
    prompts.ExpectSave().cancel();
    EXPECT_FALSE(run(Forward("12/31/2026")));
    expectNoBackup();
    prompts.ExpectBox().title("A/R Maintenance").answer(ui::vbCancel);
    EXPECT_FALSE(run(Forward("12/31/2026")));
    EXPECT_EQ(receiveRows(), before);
    // All three exits come before the lists are let go, so there is nothing to bind again.
    EXPECT_EQ(screen.released, 0);
}

TEST_F(ARMaintTest, OldRowsFoldIntoOneBalanceForwardOnTheCutOffAndLaterRowsStay) {
    customer("OWES", "Smith", "Jane");
    customer("CREDIT", "Baker", "Tom");
    customer("EVEN", "Even", "Eve");
    row("OWES", rt::MakeDate(2026, 3, 1), "100.00", "0", "", "11");
    // Dated on the cut-off itself, which counts as old; the row of July 1 is the first to stay.
    row("OWES", rt::MakeDate(2026, 6, 30), "0", "30.00", "Payment");
    row("OWES", rt::MakeDate(2026, 7, 1), "5.00", "0", "", "12");
    row("CREDIT", rt::MakeDate(2026, 3, 1), "30.00", "0");
    row("CREDIT", rt::MakeDate(2026, 4, 1), "0", "100.00");
    row("EVEN", rt::MakeDate(2026, 3, 1), "40.00", "0");
    row("EVEN", rt::MakeDate(2026, 4, 1), "0", "40.00");
    row("EVEN", rt::MakeDate(2026, 8, 1), "2.00", "0", "", "13");
    const auto before = balances();
    expectNoBackup();
    expectConfirmation("Tuesday, June 30, 2026");
    expectCompleted();
    EXPECT_TRUE(run(Forward("6/30/2026")));
    // A balance owed becomes a charge, OWES 100.00 - 30.00 = 70, and a credit becomes a payment,
    // CREDIT 30.00 - 100.00 = -70 written as 70, never as a negative charge. EVEN's old rows come
    // to zero and leave no forward row. The vector comparison also fixes the order, by code and
    // then date.
    const std::vector<std::map<std::string, std::string>> expected = {
        {{"Customer Code", "CREDIT"}, {"Last Name", "Baker"}, {"First Name", "Tom"}, {"Transaction Date", "6/30/2026"},
         {"Reference", "Balance Forward"}, {"Charge", "0"}, {"Payment", "70"}, {"Transaction", "<null>"}},
        {{"Customer Code", "EVEN"}, {"Last Name", ""}, {"First Name", ""}, {"Transaction Date", "8/1/2026"},
         {"Reference", ""}, {"Charge", "2"}, {"Payment", "0"}, {"Transaction", "13"}},
        {{"Customer Code", "OWES"}, {"Last Name", "Smith"}, {"First Name", "Jane"}, {"Transaction Date", "6/30/2026"},
         {"Reference", "Balance Forward"}, {"Charge", "70"}, {"Payment", "0"}, {"Transaction", "<null>"}},
        {{"Customer Code", "OWES"}, {"Last Name", ""}, {"First Name", ""}, {"Transaction Date", "7/1/2026"},
         {"Reference", ""}, {"Charge", "5"}, {"Payment", "0"}, {"Transaction", "12"}},
    };
    EXPECT_EQ(receiveRows(), expected);
    // 70.00 carried forward plus the later 5.00 is the 75.00 owed before.
    EXPECT_EQ(balances()["OWES"], before.at("OWES"));
    // The same date again changes nothing.
    expectNoBackup();
    expectConfirmation("Tuesday, June 30, 2026");
    expectCompleted();
    // The forward rows are dated on the cut-off, so they fall within the range again; each is
    // alone there and must come to the same amount.
    EXPECT_TRUE(run(Forward("6/30/2026")));
    EXPECT_EQ(receiveRows(), expected);
}

TEST_F(ARMaintTest, VoidPairsGoAndATableOfThemEndsEmpty) {
    customer("A", "Smith", "Jane");
    customer("B", "Baker", "Tom");
    row("A", rt::MakeDate(2026, 1, 1), "10.00", "0", "", "100");
    row("A", rt::MakeDate(2026, 1, 1), "0", "10.00", "Voided", "100");
    row("B", rt::MakeDate(2026, 1, 2), "7.00", "0", "", "101");
    // The reference counts as a void in any letter case and with blanks around it.
    row("B", rt::MakeDate(2026, 1, 2), "0", "7.00", " VOIDED ", "101");
    row("B", rt::MakeDate(2026, 1, 3), "3.00", "0", "", "102");
    row("B", rt::MakeDate(2026, 1, 3), "0", "3.00", "voided", "102");
    db::Database d = database("customer.mdb");
    // Called directly rather than through run, so no boxes are queued; it works on a database the
    // caller opens and closes.
    EXPECT_TRUE(office::VoidRemove(st, d));
    d.Close();
    EXPECT_TRUE(receiveRows().empty());
}

TEST_F(ARMaintTest, AVoidRemovesOnlyItsCustomersRowsOfItsTransactionAndAnUnnumberedVoidIsLeftAlone) {
    customer("A", "Smith", "Jane");
    customer("B", "Baker", "Tom");
    row("A", rt::MakeDate(2026, 1, 1), "10.00", "0", "", "100");
    row("A", rt::MakeDate(2026, 1, 1), "0", "10.00", "VOIDED", "100");
    // B's transaction has the same number as A's voided one, so matching on the number alone would
    // delete this row too.
    row("B", rt::MakeDate(2026, 1, 1), "10.00", "0", "", "100");
    row("A", rt::MakeDate(2026, 1, 2), "0", "4.00", "Payment", "");
    // With no number to match, this void would pair with every unnumbered row of the customer,
    // here the payment above, so it must remove nothing, itself included.
    row("A", rt::MakeDate(2026, 1, 3), "0", "0", "VOIDED", "");
    office::MaintenanceChoice c;
    c.voids = true;
    expectNoBackup();
    expectCompleted();
    EXPECT_TRUE(run(c));
    // Sorted by customer and date so the indexes below are fixed: A's payment, A's unnumbered
    // void, then B's charge.
    const auto rows = receiveRows("[Customer Code], [Transaction Date]");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("Reference"), "Payment");
    EXPECT_EQ(rows[1].at("Reference"), "VOIDED");
    EXPECT_EQ(rows[2].at("Customer Code"), "B");
}

TEST_F(ARMaintTest, AZeroBalanceCustomerLosesRowsOfEveryDate) {
    customer("Z", "Zero", "Zoe");
    customer("K", "Keep", "Kim");
    row("Z", rt::MakeDate(2020, 1, 1), "25.00", "0");
    // Ten years apart: the balance is taken over all dates, and no cut-off is given.
    row("Z", rt::MakeDate(2030, 1, 1), "0", "25.00");
    row("K", rt::MakeDate(2026, 1, 1), "25.00", "0");
    // Leaves one cent owing, 25.00 - 24.99, the smallest balance that must keep a customer's rows.
    row("K", rt::MakeDate(2026, 2, 1), "0", "24.99");
    office::MaintenanceChoice c;
    c.zeros = true;
    expectNoBackup();
    expectCompleted();
    EXPECT_TRUE(run(c));
    const auto rows = receiveRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("Customer Code"), "K");
}

TEST_F(ARMaintTest, OverAGeneratedTableEveryBalanceIsTheSameAfterAsBefore) {
    // A fixed seed gives the same table on every run, so a failure can be repeated.
    std::mt19937 random(20261214);
    db::Database d = database("customer.mdb");
    db::Workspace ws = db::DBEngine::Workspaces(0);
    // One transaction around all the inserts saves a commit for each row.
    ws.BeginTrans();
    int transaction = 1;
    for (int c = 0; c < 120; ++c) {
        const std::string code = "G" + std::to_string(c);
        d.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES (?, ?)", {code, code}, db::dbFailOnError);
        const int rows = static_cast<int>(random() % 8);
        for (int r = 0; r < rows; ++r) {
            // From -20.00 to 179.99. The cast to a signed type comes before the subtraction, since
            // the generator's unsigned result would wrap below zero.
            const Money amount = Money::fromCents(static_cast<int64_t>(random() % 20000) - 2000);
            // Spreads the rows from June 1, 2025 to July 5, 2026, so the cut-off of March 31, 2026
            // has rows on both sides.
            const rt::Date date = rt::DateAdd("d", static_cast<double>(random() % 400), rt::MakeDate(2025, 6, 1));
            const bool charge = random() % 3 != 0;
            const std::string t = std::to_string(transaction++);
            d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment], [Transaction]) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {code, date, charge ? amount : Money(), charge ? Money() : amount, t}, db::dbFailOnError);
            // The draw stands first so that it is made for payments too. A void repeats the
            // charge's number and amount as a payment, so the pair is worth zero and its removal
            // moves no balance.
            if (random() % 5 == 0 && charge) {
                d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment], "
                          "[Reference], [Transaction]) VALUES (?, ?, ?, ?, ?, ?)",
                          {code, date, Money(), amount, "Voided", t}, db::dbFailOnError);
            }
        }
    }
    ws.CommitTrans();
    d.Close();
    std::map<std::string, Money> before = balances();
    // Customers at zero lose all their rows in the run and would be missing from the map
    // afterwards, so they are taken out beforehand.
    std::erase_if(before, [](const auto& b) { return b.second.isZero(); });
    office::MaintenanceChoice c;
    c.voids = c.zeros = c.balanceForward = true;
    c.dateText = "3/31/2026";
    expectNoBackup();
    expectConfirmation("Tuesday, March 31, 2026");
    expectCompleted();
    EXPECT_TRUE(run(c));
    EXPECT_EQ(balances(), before);
    for (const auto& r : receiveRows()) EXPECT_NE(r.at("Reference"), "Voided");
}

TEST_F(ARMaintTest, AFailureBetweenACustomersDeletionAndItsNewRowLeavesItsRowsAsTheyWere) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 3, 1), "100.00", "0");
    row("A", rt::MakeDate(2026, 3, 2), "0", "30.00");
    const auto before = receiveRows();
    // Set up after the rows are laid, since it refuses every insert. Deletes still go through, so
    // the folding fails just after removing the old rows, and the comparison at the end holds only
    // if that removal is undone.
    sql("CREATE TRIGGER refuse_new_rows BEFORE INSERT ON [receive] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;");
    expectNoBackup();
    expectConfirmation("Tuesday, June 30, 2026");
    prompts.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::Information);
    EXPECT_FALSE(run(Forward("6/30/2026")));
    // The last box shown names the step that failed.
    EXPECT_NE(prompts.shown().back().text.find("In Sub BalForward.  ERROR: "), std::string::npos)
        << prompts.shown().back().text;
    EXPECT_EQ(receiveRows(), before);
}

TEST_F(ARMaintTest, TheBackupCopiesCustomerMdbToTheChosenFileAndAFailedOneStopsItAll) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 3, 1), "0", "0", "VOIDED", "9");
    const auto before = receiveRows();
    office::MaintenanceChoice c;
    c.voids = true;
    // Only this folder is made; "nowhere" does not exist, which is what makes the first copy fail.
    std::filesystem::create_directories(app + "/posbakup");

    prompts.ExpectBox(kBackupQuestion).answer(ui::vbYes);
    prompts.ExpectSave().answer(app + "/nowhere/customer.mdb");
    prompts.ExpectBox().title("A/R Maintenance").icon(ui::Icon::Critical);
    EXPECT_FALSE(run(c));
    EXPECT_EQ(receiveRows(), before);
    // Unlike a cancel, a failed copy comes after the lists were released, so they must be bound
    // again for the window to stay usable.
    EXPECT_EQ(screen.released, 1);
    EXPECT_EQ(screen.bound, 1);

    prompts.ExpectBox(kBackupQuestion).answer(ui::vbYes);
    prompts.ExpectSave().answer(app + "/posbakup/customer.mdb");
    expectCompleted();
    EXPECT_TRUE(run(c));
    EXPECT_TRUE(receiveRows().empty());
    // The copy still holds the voided row that the live table has lost, so it was taken before the
    // removal.
    db::Database copy = db::DBEngine::Workspaces(0).OpenDatabase(app + "/posbakup/customer.mdb");
    EXPECT_EQ(testsupport::TableRows(copy, "SELECT * FROM [receive]", {"Reference"}).size(), 1u);
    copy.Close();
    EXPECT_EQ(screen.bound, 2);
}

// On a station the backup saved as "posdata/storeserver.ini" would leave a store no station opens, and as
// "posdata/sysdef.tvy" would replace the store's settings: the dialog refuses each with the store's box and
// asks again; Cancel then ends the maintenance with nothing changed.
TEST_F(ARMaintTest, TheBackupAtAStoreFileInAStationsFolderIsRefusedInTheDialog) {
    namespace fs = std::filesystem;
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 3, 1), "0", "0", "VOIDED", "9");
    const auto before = receiveRows();
    const std::string station = (tmp.path() / "station").string();
    // Made in capitals but answered below in small letters: the refusal must find the folder
    // whatever the case, and its box shows the spelling on disk.
    fs::create_directories(station + "/POSDATA");
    testsupport::WriteBytes(station + "/POSDATA/Sdata.tvy", "2\r\n\"" + app + "\"\r\n");
    testsupport::WriteBytes(station + "/POSDATA/sysdef.tvy", "the station's settings");
    office::MaintenanceChoice c;
    c.voids = true;
    // Of these only sysdef.tvy exists in the folder; the other two are refused although there is
    // nothing to overwrite.
    for (const char* name : {"storeserver.ini", "sysdef.tvy", "server.ini"}) {
        SCOPED_TRACE(name);
        prompts.ExpectBox(kBackupQuestion).answer(ui::vbYes);
        prompts.ExpectSave().answer(station + "/posdata/" + name);
        prompts.ExpectBox(station + "/POSDATA/" + name +
                          " is one of the store's own files: no output is written under its name. Choose another name.")
            .title("Save As")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        EXPECT_FALSE(run(c));
        // Checked in each round, so a box that never came is reported under the name that missed
        // it.
        prompts.verify();
    }
    EXPECT_EQ(receiveRows(), before);
    EXPECT_EQ(screen.released, 0);
    EXPECT_FALSE(fs::exists(station + "/POSDATA/storeserver.ini"));
    EXPECT_FALSE(fs::exists(station + "/POSDATA/server.ini"));
    EXPECT_EQ(testsupport::ReadBytes(station + "/POSDATA/sysdef.tvy"), "the station's settings");
}

TEST_F(ARMaintTest, ARangeWhoseFirstCodeSortsAfterItsLastIsRefused) {
    // Codes compare without regard to case: "b" to "A" is refused like "B" to "A", and "a" to "A"
    // is one customer. An empty first code sorts before every other.
    struct Case {
        const char* first;
        const char* last;
        bool allowed;
    } cases[] = {{"B", "A", false}, {"b", "A", false}, {"A", "A", true}, {"a", "A", true}, {"", "Z", true}, {"A", "b", true}};
    for (const Case& c : cases) {
        // Queued for refused ranges only; an allowed one must show no box.
        if (!c.allowed)
            prompts.ExpectBox("Starting customer must be lower on the list than the ending customer.")
                .title("Print Error")
                .icon(ui::Icon::Critical);
        EXPECT_EQ(office::StatementRangeAllowed(c.first, c.last), c.allowed) << c.first << " " << c.last;
    }
}

}  // namespace
