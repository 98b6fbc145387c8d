// The integrator's start-up: the data folder, the quantity format read from sysdef.tvy without writing
// it, the backup of the product database and its boxes, one copy per machine, the splash panel.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/damagedfile.h"
#include "common/sysdef.h"
#include "integrator/importwin.h"
#include "integrator/mainwin.h"
#include "platform/ui/geometry.h"
#include "tests/integrator/fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/store_holder.h"

// Runs the integrator's start-up steps against the fixture's store and checks the boxes shown, the
// state filled in and the files left behind. Each test queues the boxes it expects in prompts,
// with their answers, before the call that shows them. Where a lock or a database must be held by
// someone else, a child named here takes it and says "held"; the test waits for that word, does
// its work, writes "go" and waits for the child to end. Those two waits keep the order fixed
// without sleeping.
POS_TEST_CHILD(hold_mervane_lock) { return testsupport::HoldInstanceLock(args.at(0), "mervane"); }
POS_TEST_CHILD(hold_products_exclusively) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

// Another register with the product database open (shared) until the test writes a line.
POS_TEST_CHILD(use_products) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    // Said only after the open has returned, so a test that has read "held" knows the database is
    // in use; the next call then blocks until the test writes its line.
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    d.Close();
    return 0;
}

namespace {

// Expected both when the products themselves are in use and when the earlier copy is, so one
// wording serves two tests.
const char* const kInUse =
    "Permission Denied Error!  The system is unable to backup the database because another application is using "
    "it.  If you cannot determine which application is using the database, then close all applications and "
    "restart Selvo Office.";

class Startup : public IntegratorTest {};

// A trailing slash on the program folder must not be doubled: with or without it the result is the
// same, joined with backslashes and ending in one, so a file name can be appended directly.
TEST_F(Startup, TheDataFolderIsPosdataUnderTheProgramFolder) {
    IntegratorState s;
    integrator::SetDataPath(s, "/opt/pos/");
    EXPECT_EQ(s.Station.DataPath, "/opt/pos\\posdata\\");
    integrator::SetDataPath(s, "/opt/pos");
    EXPECT_EQ(s.Station.DataPath, "/opt/pos\\posdata\\");
}

// The format from cell three; a file there that is damaged is told (none there is not) and left as it was.
TEST_F(Startup, QuantityFormatFromCellThreeLeavesTheFileAsItWas) {
    struct Case {
        std::string bytes;  // "" for no file
        const char* format;
        const char* problem;  // the box's, or none
    };
    // Cells are counted from one and bytes from zero, so cell three is f[2] and cell four f[3].
    auto cells = [](uint8_t cell3, uint8_t cell4 = 0) {
        std::string f = suite::SysDefFile::Blank();
        f[2] = static_cast<char>(cell3);
        f[3] = static_cast<char>(cell4);
        return f;
    };
    // Only the byte at offset 29998 is cleared and the length stays as it was, so this case
    // reaches the marker check and not the length check.
    std::string unmarked = cells(3);
    unmarked[29998] = 0;
    // Cell three does not hold the number of decimals for every value: 0 gives two, 1 none, 2 one
    // and 3 three. Cell four set to 1 changes nothing. Both damaged files carry a 3, so showing
    // two decimals proves that their cell was not used.
    const Case cases[] = {
        {cells(0), "#####0.00", nullptr},
        {cells(1), "########0", nullptr},
        {cells(2), "######0.0", nullptr},
        {cells(3), "####0.000", nullptr},
        {cells(3, 1), "####0.000", nullptr},
        {cells(3).substr(0, 29999), "#####0.00", "it is 29999 bytes long instead of 30000"},
        {unmarked, "#####0.00", "its marker is missing"},
        {"", "#####0.00", nullptr},
    };
    for (const Case& c : cases) {
        // Clears the file of the round before; otherwise the last case, which writes none, would
        // still find the unmarked one.
        std::filesystem::remove(data + "sysdef.tvy");
        if (!c.bytes.empty()) testsupport::WriteBytes(data + "sysdef.tvy", c.bytes);
        if (c.problem)
            prompts.ExpectBox(suite::ShownPath(data + "sysdef.tvy") + " is damaged: " + c.problem +
                              ".  It has been left as it is.\n\nThe store's quantity format is not known: quantities "
                              "are shown with two decimals.")
                .title("Selvo 2000")
                .icon(ui::Icon::Exclamation);
        // The same st goes through all the rounds, so each call has to set QtyDecimals afresh: the
        // short file comes right after a case with three decimals and must bring it back to two.
        integrator::InQtyFormat(st);
        EXPECT_EQ(integrator::QtyFormatFor(st.QtyDecimals), c.format) << c.bytes.size();
        if (c.bytes.empty())
            EXPECT_FALSE(std::filesystem::exists(data + "sysdef.tvy"));
        else
            EXPECT_EQ(testsupport::ReadBytes(data + "sysdef.tvy"), c.bytes);
    }
    // Two of the eight cases name a problem, so a box for a missing or a sound file would raise
    // this count.
    EXPECT_EQ(prompts.shown().size(), 2u);
}

TEST_F(Startup, BackupCopiesTheProductsAndReplacesAnEarlierCopy) {
    addProduct("A1", "First", Money::fromWhole(1));
    for (int i = 0; i < 2; ++i) {
        prompts.ExpectBox("Backup Successful. The path\\name of the duplicate product database is: " + data +
                          "products.bak")
            .title(ui::PromptService::defaultTitle())  // the message title is still empty
            .icon(ui::Icon::Information);
        integrator::backupproducts(st);
        // Added between the two backups, so only the second copy can hold it.
        if (i == 0) addProduct("A2", "Second", Money::fromWhole(2));
    }
    db::Database copy = db::DBEngine::Workspaces(0).OpenDatabase(data + "products.bak");
    db::Recordset rs = copy.OpenRecordset("product1", db::dbOpenTable);
    // A second run that left the earlier copy in place would give 1 here.
    EXPECT_EQ(rs.RecordCount(), 2);
    copy.Close();
}

TEST_F(Startup, BackupWhileAnotherProgramHasTheProductsOpenSaysDatabaseInUse) {
    testsupport::Child reg("use_products", {data + "products.mdb"});
    ASSERT_EQ(reg.readLine(), "held");
    prompts.ExpectBox(kInUse).title("Database In Use").icon(ui::Icon::Exclamation);
    integrator::backupproducts(st);
    reg.writeLine("go");
    reg.wait();
    // A backup that is refused must not leave a partial or empty copy that could be taken for a
    // good one.
    EXPECT_FALSE(std::filesystem::exists(data + "products.bak"));
}

TEST_F(Startup, BackupOntoACopyHeldElsewhereSaysDatabaseInUse) {
    // The first backup succeeds and makes the products.bak that the child then holds; its text is
    // left open because another test checks it.
    prompts.ExpectBox().title(ui::PromptService::defaultTitle());
    integrator::backupproducts(st);
    testsupport::Child other("hold_products_exclusively", {data + "products.bak"});
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox(kInUse).title("Database In Use");
    // This time the products are free and the target is held, so the failure comes from replacing
    // the copy.
    integrator::backupproducts(st);
    other.writeLine("go");
    other.wait();
}

TEST_F(Startup, BackupWithoutAProductDatabaseShowsTheError) {
    testsupport::TempDir bare;
    // A state of its own, pointed at the bare folder, keeps the fixture's products out of reach.
    // The posdata folder is made, so only the database file is missing.
    IntegratorState s;
    integrator::SetDataPath(s, bare.str());
    std::filesystem::create_directories(bare.path() / "posdata");
    prompts.ExpectBox("Couldn't find file '" + bare.str() + "\\posdata\\products.mdb'.\rError -  3024")
        .title("Error")
        .icon(ui::Icon::Exclamation);
    integrator::backupproducts(s);
}

TEST_F(Startup, ASecondCopyIsRefused) {
    // The child locks in the same folder that Main is given below; with another folder the two
    // would not meet.
    testsupport::Child other("hold_mervane_lock", {locks});
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Selvo 2000 Data Integrator is already running.").title("Selvo 2000").icon(
        ui::Icon::Information);
    Main w(st, app, locks, std::chrono::milliseconds(0));
    EXPECT_FALSE(w.Form_Load());
    EXPECT_FALSE(w.isVisible());
    other.writeLine("go");
    other.wait();
}

TEST_F(Startup, StartsWithTheBackupQuestionAndTakesTheSplashAway) {
    // A 2 in cell three means one decimal, which differs from the two decimals used when nothing
    // is read, so the format checked below must come from this file.
    testsupport::WriteBytes(data + "sysdef.tvy", [] {
        std::string f = suite::SysDefFile::Blank();
        f[2] = 2;
        return f;
    }());
    prompts.ExpectBox(
               "BACKUP\r\rThe Selvo Data Integrator makes changes to your Product Database.  For this reason, it is a "
               "good idea to save a copy of the current database prior to using the Integrator.\r\rYou must Exit the "
               "Selvo 2000 Cash Register before you can backup the Product Database.\r\r\rSelect 'Yes' to proceed "
               "with the backup or 'No' to skip the backup.")
        .title("Backup Product Database")
        .icon(ui::Icon::Question)
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    // The values are written with blanks around them and must still be read as plain numbers.
    testsupport::WriteBytes(data + "rdiopts.tvy", " 1 \r\n 1 \r\n 0 \r\n");
    Main w(st, app, locks, std::chrono::milliseconds(0));
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(st.QtyFormat, "######0.0");
    EXPECT_EQ(st.ReportOptions.Scope, 1);
    EXPECT_EQ(st.ReportOptions.ShowEqual, 1);
    EXPECT_EQ(st.Station.DataPath, app + "\\posdata\\");
    EXPECT_TRUE(w.splashShowing());
    // The splash is still up when Form_Load returns and goes only as events are processed. The
    // limit of five passes makes a splash that stays fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 5 && w.splashShowing(); ++i) QApplication::processEvents();
    EXPECT_FALSE(w.splashShowing());
    EXPECT_FALSE(w.Frame1->isVisible());
    // The backup question was answered No, so no copy may appear.
    EXPECT_FALSE(std::filesystem::exists(data + "products.bak"));
    // The captions as the menus show them, the import items with their trailing blank.
    EXPECT_EQ(w.menuInv[3]->text().toStdString(), "&Subract from Inventory Quantities");
    EXPECT_EQ(w.menuImport[0]->text().toStdString(), "Import &Products ");
    EXPECT_EQ(w.menuImport[1]->text().toStdString(), "Import &Customers ");
    w.close();
}

// A run's batch left in doubt is asked about at the start-up, before the backup offer: here its store moved
// since, so the box names the batch and the person keeps its doubt for now.
TEST_F(Startup, TheStartUpAsksAboutABatchLeftInDoubt) {
    // Nothing creates this path, which is what makes the store count as moved.
    const std::string gone = app + "/moved/storeserver.ini";
    // One record of tab-separated fields, ended by a line end. The box expected below quotes its
    // second field as the server file and its eighth as the batch.
    testsupport::WriteBytes(data + "doubts.tvy", "integrator Add Inventory\t" + gone +
                                                    "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\tthe Add "
                                                    "Inventory run\tthe batch of the Add Inventory run with the records "
                                                    "Q1 to Q2\t\tlook in the log.\r\n");
    prompts.ExpectBox("Whether the server saved the batch of the Add Inventory run with the records Q1 to Q2 when the "
                      "connection to it broke is not known, and the store has moved since (the store's server file " +
                      gone +
                      " is no longer there): no server can say any more. Look in the store whether it was made, then "
                      "end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No keeps it, and it is "
                      "asked about again.")
        .title("Selvo 2000 Data Integrator")
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    prompts.ExpectBox().title("Backup Product Database").answer(ui::vbNo);
    Main w(st, app, locks, std::chrono::milliseconds(0));
    ASSERT_TRUE(w.Form_Load());
    prompts.verify();
    // After No the record must still be there; a file holding a bare line end would mean that the
    // doubt was dropped.
    EXPECT_NE(testsupport::ReadBytes(data + "doubts.tvy"), "\r\n");
    w.close();
}

TEST_F(Startup, OnASmallScreenATooWideWindowStandsAtTheLeftEdge) {
    // The screen is 640 pixels wide, which at 15 twips a pixel makes the 9600 twips named below.
    ui::ScopedScreens s({{QRect(0, 0, 640, 480), QRect(0, 0, 640, 450), "test"}});
    st.ImportMode = 0;
    QWidget owner;
    ui::Move(owner, 0, 300, 9000, 6000);
    ::import w(st, &owner);  // 9900 twips: wider than the screen's 9600
    // Centred on the screen, the window would start at (9600 - 9900) / 2 = -150 and lose its left
    // side; it has to stand at 0 instead.
    EXPECT_EQ(ui::Left(w), 0);
}

}  // namespace
