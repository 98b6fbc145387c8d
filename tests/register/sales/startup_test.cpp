/*
 * Runs the register's start-up to one of two ends, a usable sales screen or a message and an
 * unloaded window, and then the shutdown that writes the station's files. A test first changes the
 * store's files, then queues the boxes it expects in prompts and the dialogs in modals, because
 * Form_Load runs through them before it returns. The window works on the RegisterState it is
 * given, so the checks read the result from there, from the window's labels and from the files. A
 * register that loaded is unloaded by the test; one that failed has already unloaded itself. Where
 * another station or register must hold a file or a lock, a child process does it and reports
 * "held" before the start. The last three tests go through imagefrm, which checks the lock and
 * creates the register window itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <filesystem>
#include <optional>

#include "platform/db/dao.h"
#include "platform/devices/instance.h"
#include "platform/files/handle.h"
#include "platform/runtime/format.h"
#include "platform/runtime/waits.h"
#include "register/payments/regclosewin.h"
#include "register/core/settingsfiles.h"
#include "register/sales/imagefrm.h"
#include "tests/register/sales/fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/full_disk.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pty.h"

namespace {

using StartUp = SalesStore;

TEST_F(StartUp, ReachesTheSignOnAndTheSalesScreenOfToday) {
    // Has to come before Form_Load, which shows the sign-on and waits for its answer.
    expectSignOn();
    CR cr(st, env());
    ASSERT_TRUE(cr.Form_Load());
    EXPECT_EQ(cr.windowTitle().toStdString(), "Selvo\u00ae POS Cash Register    (13 Dec 2026)");
    EXPECT_TRUE(cr.isVisible());
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    EXPECT_EQ(cr.Label25->text().toStdString(), st.Cashier.ReceiptName);
    // In this mode the data folder is derived from the program's folder; the test with an empty
    // server.ini gets mode 0 and the path from the station file instead.
    EXPECT_EQ(st.StationSettings.ServerMode, 1);
    EXPECT_EQ(st.Station.DataPath, app + "\\posdata\\");
    EXPECT_EQ(st.Station.RootPath, app);
    EXPECT_EQ(st.Numbering.LastSequence, -1);
    EXPECT_EQ(st.Station.QuantityFormat, "########0.00 ");
    EXPECT_EQ(cr.Label30->text().toStdString(), "(Quantity Total: 0.00 )");
    EXPECT_EQ(cr.label7->text().toStdString(), "$0.00");
    EXPECT_EQ(cr.Label21->text().toStdString(), "Not Identified");
    EXPECT_EQ(cr.Label23->text().toStdString(), "Default");
    EXPECT_EQ(st.Settings.PriceLevelNames[12], "OverRide  ");
    EXPECT_EQ(st.TenderState.Names[11], "FOOD STAMP");
    EXPECT_TRUE(cr.Frame3->isVisible());
    EXPECT_FALSE(cr.Frame5->isVisible());
    // This station's drawer row was made at start-up, with nothing in it yet.
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("Drawers.mdb"));
    // Seek works on a table-type recordset with its index set, so the open mode and setIndex both
    // have to precede it.
    db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
    rs.setIndex("Computer Name");
    rs.Seek("=", {db::Variant(st.Station.ComputerName)});
    // Stops the test if the row is missing, since the Cash field below needs a current record.
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Cash").toMoney(), Money());
    d.Close();
    cr.Form_Unload();
}

// A station whose drawer row cannot be made at start (the store's disk full) is told so and does not start:
// it would sell on drawer totals the store does not hold. Started again once there is room, it makes its
// row as it starts.
TEST_F(StartUp, AStationWhoseDrawerRowCannotBeMadeDoesNotStart) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the store file's own disk";
    // Opens and closes the database on each call, so every count comes from the file and no handle
    // stays open across a start.
    auto drawerRows = [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("Drawers.mdb"));
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [Drawers]", db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        rs.Close();
        d.Close();
        return n;
    };
    {
        // The braces limit the full disk to the first start; the second start below needs the room
        // back.
        testsupport::FullStoreDisk disk;
        disk.fill(true);
        // Two boxes in this order: the failed save reports itself first, then the start-up
        // explains why it stops.
        prompts.ExpectBox("Not enough space on disk.\nIn Sub DrawerSave.  ERROR:  3026)");
        prompts.ExpectBox("This station's drawer totals could not be read or made in the store, so the register does "
                          "not start.  Start it again once the store can be written.")
            .icon(ui::Icon::Critical)
            .title("Selvo\u00ae Cash Register");
        CR cr(st, env());
        EXPECT_FALSE(cr.Form_Load());
        EXPECT_TRUE(cr.unloaded());
        EXPECT_FALSE(cr.isVisible());
        prompts.verify();
    }
    EXPECT_EQ(drawerRows(), 0);
    // A fresh state, so nothing left by the failed start can help the second one. The row count
    // goes from 0 to 1 by this start alone.
    RegisterState again;
    expectSignOn();
    CR cr(again, env());
    ASSERT_TRUE(cr.Form_Load());
    EXPECT_EQ(drawerRows(), 1);
    cr.Form_Unload();
}

TEST_F(StartUp, ExitAtTheSignOnUnloadsAndEnds) {
    // Leaving the sign-on makes Form_Load return false with the window already unloaded, so the
    // test does not call Form_Unload.
    modals.Expect("password", [](QDialog& d) { static_cast<password&>(d).Command2_Click(); });
    CR cr(st, env());
    EXPECT_FALSE(cr.Form_Load());
    EXPECT_TRUE(cr.unloaded());
    EXPECT_FALSE(cr.isVisible());
}

TEST_F(StartUp, AnEmptyServerMarkerMakesAStationThatUsesItsServerPath) {
    write("server.ini", "");
    StationSettingsRecord s;
    s.ServerPath = data + "/";
    s.RetryCount = 3;
    // The station file has to be in place before Form_Load, which takes the server path from it.
    WriteStationFile(file("Sdata.tvy"), s);
    expectSignOn();
    CR cr(st, env());
    ASSERT_TRUE(cr.Form_Load());
    EXPECT_EQ(st.StationSettings.ServerMode, 0);
    // The path is used as it was written, with its closing slash and nothing added.
    EXPECT_EQ(st.Station.DataPath, data + "/");
    cr.Form_Unload();
}

TEST_F(StartUp, AStationWithoutAServerPathIsToldToSetOneAndEnds) {
    write("server.ini", "");
    StationSettingsRecord s;
    // A path of blanks counts as no path.
    s.ServerPath = "   ";
    s.RetryCount = 3;
    WriteStationFile(file("Sdata.tvy"), s);
    // Keeps the bytes from before the start. In FailingSteps the unload writes both settings
    // files, but this start ends too early for that, and the comparison below proves that neither
    // was replaced.
    const std::string before = read("Sdata.tvy");
    const std::string touch = "255\r\n255\r\n255\r\n255\r\n2\r\n1\r\n1\r\n0\r\n";
    write("touchdef.tvy", touch);
    prompts.ExpectBox("\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    CR cr(st, env());
    EXPECT_FALSE(cr.Form_Load());
    EXPECT_TRUE(cr.unloaded());
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(read("Sdata.tvy"), before);
    EXPECT_EQ(read("touchdef.tvy"), touch);  // never read in this run, so never written
}

// A station whose server path leads nowhere is told that the data folder cannot be reached, and ends.
TEST_F(StartUp, AStationWhoseDataFolderCannotBeReachedIsToldSoAndEnds) {
    write("server.ini", "");
    StationSettingsRecord s;
    // Unlike the blank path above, this one is filled in, so the start-up goes on to try the
    // folder and names it in the message.
    s.ServerPath = app + "/server/posdata/";
    s.RetryCount = 3;
    WriteStationFile(file("Sdata.tvy"), s);
    prompts.ExpectBox("The data folder " + app + "/server/posdata/ cannot be reached.\n\nUse Selvo's Network Setup "
                      "Program to establish the Path to the Server/Data Files.\n\nThe register will now close.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    CR cr(st, env());
    EXPECT_FALSE(cr.Form_Load());
    EXPECT_EQ(prompts.shown().size(), 1u);
    // No dialog was opened, so the start ended before the sign-on.
    EXPECT_TRUE(modals.history().empty());
}

// One screen height and whether the register starts on it.
struct ScreenCase {
    int height;
    bool accepted;
};
class ScreenHeights : public SalesStore, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenHeights, OnlyTheHeightIsTested) {
    const ScreenCase c = GetParam();
    // The width stays at 640 in both cases, so the height alone decides: 480 is refused and 481,
    // one pixel more, is accepted.
    screens->change(Pixels(640, c.height));
    if (c.accepted) {
        expectSignOn();
    } else {
        prompts.ExpectBox("Touch screen resolution must be at least 800 by 600.").icon(ui::Icon::Critical);
    }
    CR cr(st, env());
    EXPECT_EQ(cr.Form_Load(), c.accepted);
    // The height is recorded for a refused screen too.
    EXPECT_EQ(st.Station.ScreenHeight, c.height);
    if (c.accepted) cr.Form_Unload();
}
INSTANTIATE_TEST_SUITE_P(Pixels, ScreenHeights, ::testing::Values(ScreenCase{480, false}, ScreenCase{481, true}));

using testsupport::Pty;

TEST_F(StartUp, ThePoleDisplayIsClearedAndShowsItsIdleTextThenClearedAtShutdown) {
    Pty pty;
    // Maps COM2 to the slave end of a pseudo-terminal, so the test can read at the other end what
    // the register sends to the display. PolePort 2 below picks this entry.
    write("platform.ini", "[ports]\nCOM2=" + pty.slave() + "\n");
    stationCells({{SysDefCell::PoleType, 3}, {SysDefCell::PolePort, 2}, {SysDefCell::PoleSettings, 2}});
    expectSignOn();
    CR cr(st, env());
    ASSERT_TRUE(cr.Form_Load());
    EXPECT_EQ(cr.devices().MSComm2.Settings(), "4800,N,8,1");
    // The three-byte sequence ends in a zero byte, so its length is given; built from a plain C
    // string it would lose that byte.
    const std::string expected = std::string("\x0c", 1) + std::string("\x1b\x5f\x00", 3) + "\x0c" + "Welcome to" +
                                 "\x0b" + "\x0a" + "Maple Street Goods";
    // Asks for exactly the 35 bytes of the start-up output, so the next Read sees what the
    // shutdown sends.
    EXPECT_EQ(pty.Read(expected.size()), expected);
    cr.Form_Unload();
    // The same byte that opened the start-up output, sent before the port is closed.
    EXPECT_EQ(pty.Read(1), "\x0c");
    EXPECT_FALSE(cr.devices().MSComm2.PortOpen());
}

// One way for the pole port to be unusable. With mapped set, COM3 points to a device path that
// does not exist; an empty message means that just the beginning of the box's text is checked.
struct PortCase {
    const char* name;
    int port;  // the pole port number (cell 24)
    bool mapped;
    const char* message;
};
class PortFailures : public SalesStore, public ::testing::WithParamInterface<PortCase> {};

// A port that cannot be used stops the start-up with a message: the register never runs half-started.
TEST_P(PortFailures, StopTheStartUpWithAMessage) {
    const PortCase c = GetParam();
    if (c.mapped) write("platform.ini", "[ports]\nCOM3=" + data + "/no-such-device\n");
    stationCells({{SysDefCell::PoleType, 1}, {SysDefCell::PolePort, c.port}});
    // Port 0 gets the critical icon and a general step failure, while a port that cannot be opened
    // gets the exclamation icon and advice on the settings.
    auto& box = prompts.ExpectBox().icon(c.port == 0 ? ui::Icon::Critical : ui::Icon::Exclamation);
    if (*c.message) box.text(c.message);
    CR cr(st, env());
    EXPECT_FALSE(cr.Form_Load());
    ASSERT_EQ(prompts.shown().size(), 1u);
    if (!*c.message) {
        // rfind with position 0 can match at the start alone, so this is a prefix test; the rest
        // of the text is left open.
        EXPECT_EQ(prompts.shown()[0].text.rfind("The register could not start: step 38", 0), 0u);
    }
    EXPECT_EQ(cr.failedStep(), 38);
    EXPECT_TRUE(cr.unloaded());
    EXPECT_TRUE(modals.history().empty());  // no sign-on: the sales screen was never usable
}
INSTANTIATE_TEST_SUITE_P(
    Pole, PortFailures,
    ::testing::Values(
        PortCase{"InUseOrMissing", 3, true,
                 "It appears that both the Pole Display and Cash Drawer may have been assigned to the same serial port "
                 "(or another application is using an assigned serial port).  Correct the settings in Selvo Office's "
                 "'Equipment Setup' and then restart."},
        PortCase{"NumberZero", 0, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a store file exclusively, as another station reading it would, until told to let go.
POS_TEST_CHILD(hold_store_file) { return testsupport::HoldFileExclusively(args.at(0)); }

// One failing step. An empty heldFile selects the missing drawer port instead of a held file, and
// lockBox is then not used.
struct StepCase {
    const char* name;
    int step;
    const char* heldFile;  // a store file another station holds all along, or ""
    const char* lockBox;   // the reader's Retry/Cancel box, answered Cancel
    const char* message;   // what the cashier reads last
};
class FailingSteps : public SalesStore, public ::testing::WithParamInterface<StepCase> {};

// A step that fails on the way to the sign-on reports itself, unloads the window (writing the station
// and touch settings as every unload does) and ends: nobody gets to the sales screen unsigned.
TEST_P(FailingSteps, ReportTheStepUnloadAndEnd) {
    const StepCase c = GetParam();
    std::optional<testsupport::Child> other;
    if (*c.heldFile) {
        other.emplace("hold_store_file", std::vector<std::string>{file(c.heldFile)});
        // Waits until the child has the file; without this the register could read it first and
        // start normally.
        ASSERT_EQ(other->readLine(), "held");
        prompts.ExpectBox(c.lockBox)
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .title("Selvo\u00ae Cash Register")
            .answer(ui::vbCancel);
    } else {
        // The cash drawer's serial port names a device that is not there.
        write("platform.ini", "[ports]\nCOM3=" + data + "/no-such-device\n");
        // Drawer port 3 matches the COM3 entry above, whose device does not exist.
        stationCells({{SysDefCell::DrawerType, 1}, {SysDefCell::DrawerPort, 3}});
    }
    int quietWaits = 0;
    // Counts the waits made while the held file is tried again; the total is checked after the
    // start.
    rt::ScopedWaitHook hook([&](int64_t) { ++quietWaits; });
    // Queued after the Retry/Cancel box because it appears after it: Cancel gives up on the file,
    // and then the step reports its failure.
    prompts.ExpectBox(c.message)
        .icon(*c.heldFile ? ui::Icon::Critical : ui::Icon::Exclamation)
        .title("Selvo\u00ae Cash Register");
    // Neither file exists yet, so finding them after the failed start proves that the unload wrote
    // them.
    ASSERT_FALSE(std::filesystem::exists(file("Sdata.tvy")));
    ASSERT_FALSE(std::filesystem::exists(file("touchdef.tvy")));

    CR cr(st, env());
    EXPECT_FALSE(cr.Form_Load());

    // A held file gives two boxes, the reader's and the step's; the missing port gives the step's
    // alone.
    ASSERT_EQ(prompts.shown().size(), *c.heldFile ? 2u : 1u);
    if (*c.heldFile) {
        EXPECT_EQ(quietWaits, 1003);  // the station's allowance of 3, then the box
    }
    EXPECT_EQ(cr.failedStep(), c.step);
    EXPECT_TRUE(modals.history().empty());  // the sign-on never showed
    EXPECT_TRUE(cr.unloaded());
    EXPECT_FALSE(cr.isVisible());
    EXPECT_TRUE(std::filesystem::exists(file("Sdata.tvy")));
    EXPECT_TRUE(std::filesystem::exists(file("touchdef.tvy")));
    EXPECT_FALSE(cr.devices().MSComm1.PortOpen());
    if (other) {
        // Lets the child release the file and end; its exit code 0 shows that it held the file
        // without trouble.
        other->writeLine("done");
        EXPECT_EQ(other->wait(), 0);
    }
}
// Two files are read within step 25, so the second line of the message is what tells the cashier
// which one was held.
INSTANTIATE_TEST_SUITE_P(
    StartUp, FailingSteps,
    ::testing::Values(
        StepCase{"TaxFileHeld", 25, "tax.tvy", "Permission denied  (Sub: TestTaxFile)",
                 "The register could not start: step 25 (tax and store texts) failed.\n"
                 "tax.tvy is in use by another station and was not read."},
        StepCase{"StoreTextsHeld", 25, "misc32.tvy", "Permission denied  (Sub: InMiscInfo)",
                 "The register could not start: step 25 (tax and store texts) failed.\n"
                 "misc32.tvy is in use by another station and was not read."},
        StepCase{"DrawerPortMissing", 40, "", "",
                 "It appears that both the Pole Display and Cash Drawer may have been assigned to the same serial "
                 "port (or another application is using an assigned serial port).  Correct the settings in Selvo "
                 "Office's 'Equipment Setup' and then restart."}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure box names each step by what it does; the quantity keypad is step 26 of its own.
TEST(StartUpSteps, EachStepHasItsName) {
    // A sample of six steps, each with its number shown when the name differs.
    const std::pair<int, const char*> names[] = {{23, "product keys (pkeys.mdb)"},
                                                 {25, "tax and store texts"},
                                                 {26, "quantity keypad"},
                                                 {27, "showing the sales screen"},
                                                 {36, "invoice lines"},
                                                 {42, "cashier sign-on"}};
    for (const auto& [step, name] : names) EXPECT_EQ(StartUpStepName(step), name) << step;
}

// The receipt lines are only receipt lines: held by another station all along, the register warns and
// starts without them.
TEST_F(StartUp, ReceiptLinesHeldByAnotherStationAreLeftOutWithAWarning) {
    testsupport::Child other("hold_store_file", {file("captions.tvy")});
    ASSERT_EQ(other.readLine(), "held");
    // An empty hook, as this test has no interest in how many waits the reader makes.
    rt::ScopedWaitHook quiet([](int64_t) {});
    // Cancel ends the retries, as it does for tax.tvy, but here a warning follows and the start
    // goes on to the sign-on.
    prompts.ExpectBox("Permission denied  (Sub: InInvoiceLines)").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    prompts.ExpectBox("captions.tvy is in use by another station and was not read.\n\nReceipts are printed without "
                      "their heading and footer lines until it can be read.")
        .icon(ui::Icon::Exclamation)
        .title("Selvo\u00ae Cash Register");
    expectSignOn();
    CR cr(st, env());
    EXPECT_TRUE(cr.Form_Load());
    // Zero means that no step failed; the warning does not count as a failure.
    EXPECT_EQ(cr.failedStep(), 0);
    EXPECT_TRUE(cr.isVisible());
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    // Each caption stays empty, so nothing half-read reaches the receipts.
    for (const std::string& line : st.Settings.Captions) EXPECT_EQ(line, "");
    cr.Form_Unload();
    other.writeLine("done");
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(StartUp, ShutdownWritesTheStationFileAndTheTouchSettingsWhole) {
    expectSignOn();
    CR cr(st, env());
    ASSERT_TRUE(cr.Form_Load());
    // Changed after the load, so the new values can reach the files through the shutdown alone.
    st.TouchSettings.DisplayMode = 1;
    st.StationSettings.RetryCount = 7;
    cr.Form_Unload();
    // Compares the whole file, eight lines that each end in CR LF, so a missing line or a
    // different line end fails too.
    EXPECT_EQ(read("touchdef.tvy"), "16744576\r\n16711935\r\n8421631\r\n8421631\r\n1\r\n0\r\n0\r\n2\r\n");
    RegisterState again;
    // The reader finds the station file through the program's folder, which a fresh state does not
    // have yet.
    again.Station.AppPath = app;
    // The callback offers an empty printer, so the name Receipt checked below does not come from
    // it.
    InStationFile(again, [] { return prn::PrinterInfo{}; });
    EXPECT_EQ(again.StationSettings.RetryCount, 7);
    EXPECT_EQ(again.StationSettings.PrinterDevice, "Receipt");
}

TEST_F(StartUp, ARecalledTransactionOnTheScreenKeepsTheStationFile) {
    expectSignOn();
    CR cr(st, env());
    ASSERT_TRUE(cr.Form_Load());
    // The same shutdown as above except for this mark, which makes the unload leave the station
    // file unwritten.
    st.TransHeader.Recalled = 1;
    cr.Form_Unload();
    EXPECT_FALSE(std::filesystem::exists(file("Sdata.tvy")));
}

// One answer to the question about the unclosed day, and whether the register goes on after it.
struct DayCase {
    const char* name;
    int answer;
    bool goesOn;
};
class EndOfDay : public SalesStore, public ::testing::WithParamInterface<DayCase> {};

// The sample store's rights let the cashier go on without closing the day.
TEST_P(EndOfDay, AnUnclosedDayAsksFirst) {
    const DayCase c = GetParam();
    // Yesterday's numbers, the register still open.
    std::string ndata = std::string(100, '\0');
    ndata[8] = 3;
    ndata[12] = 1;
    const std::string date = "12-12-2026";
    // Replaces ten bytes with ten, so the fields behind the date stay at their offsets.
    ndata.replace(16, 10, date);
    // 1212 is stored in two bytes, the low one first: it is 0x04BC, so byte 98 gets 0xBC and byte
    // 99 gets 0x04.
    ndata[98] = static_cast<char>(1212 & 0xff);
    ndata[99] = static_cast<char>(1212 >> 8);
    write("Ndata.tvy", ndata);
    expectSignOn();
    prompts.ExpectBox("The system indicates that the previous day's sales have not been closed/cleared.  Do you wish "
                      "to close the register now?\r\rPress Yes to Close, No to Continue, or Cancel to Exit.")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::Question)
        .answer(c.answer);
    // The close window and its two boxes appear for Yes alone; queued for the other answers they
    // would be left over.
    if (c.answer == ui::vbYes) {
        // The close window: OK closes the day.
        modals.Expect("regclose", [](QDialog& d) { static_cast<RegClose&>(d).command1_Click(0); });
        prompts.ExpectBox("Closing the register will clear (return to zero) the daily sales totals.  ")
            .answer(ui::vbOK);
        prompts.ExpectBox("Register Closed - Daily Sales Totals Cleared.").icon(ui::Icon::Information);
    }
    CR cr(st, env());
    EXPECT_EQ(cr.Form_Load(), c.goesOn);
    if (c.answer == ui::vbYes) {
        // Read before Form_Unload, so it was closing the day and not the shutdown that cleared the
        // mark and moved the date from the 12th to the 13th.
        EXPECT_EQ(read("Ndata.tvy")[12], 0);  // closed
        EXPECT_EQ(read("Ndata.tvy").substr(16, 10), "12-13-2026");
    }
    // Unloaded and going on are opposites: Cancel leaves the window unloaded, and the other two
    // answers leave it open.
    EXPECT_EQ(cr.unloaded(), !c.goesOn);
    if (c.goesOn) cr.Form_Unload();
}
INSTANTIATE_TEST_SUITE_P(Answers, EndOfDay,
                         ::testing::Values(DayCase{"Yes", ui::vbYes, true}, DayCase{"No", ui::vbNo, true},
                                           DayCase{"Cancel", ui::vbCancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the folder of the locks and the name of the holder; the name decides which of the two
// messages the refused register shows.
POS_TEST_CHILD(hold_register_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

// Another copy of this register is "already running"; the keyboard register, which takes the same
// lock while its sales window is up, "is running".
TEST_F(StartUp, ASecondRegisterOnTheMachineIsRefused) {
    const std::pair<const char*, const char*> cases[] = {{"tamber", "Selvo POS Cash Register is already running."},
                                                         {"Selvo", "Selvo POS Cash Register is running."}};
    for (const auto& [holder, text] : cases) {
        // Each holder gets a lock folder of its own, so the second case cannot meet anything left
        // by the first.
        const std::string locks = (tmp.path() / ("locks-" + std::string(holder))).string();
        std::filesystem::create_directories(locks);
        testsupport::Child other("hold_register_lock", {locks, holder});
        ASSERT_EQ(other.readLine(), "held");
        prompts.ExpectBox(text).icon(ui::Icon::Information).title("Selvo Point of Sale");
        imagefrm splash(st, env(), locks);
        EXPECT_FALSE(splash.Form_Load());
        // The refusal comes before the register window is created, so there is nothing to unload.
        EXPECT_EQ(splash.register_window(), nullptr);
        other.writeLine("done");
        other.wait();
    }
}

TEST_F(StartUp, TheSplashLoadsTheRegisterAndGoesAway) {
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    // The splash loads the register inside its own Form_Load, so the sign-on has to be queued
    // before that call.
    expectSignOn();
    imagefrm splash(st, env(), locks);
    ASSERT_TRUE(splash.Form_Load());
    EXPECT_FALSE(splash.isVisible());
    ASSERT_NE(splash.register_window(), nullptr);
    EXPECT_TRUE(splash.register_window()->isVisible());
    // The splash is hidden but still gives access to the register window, which the test has to
    // unload through it.
    splash.register_window()->Form_Unload();
}

// A station or data file that is a FIFO, or a file grown to 64 GB (a sparse file), at its name: the
// register never waits on it or reads it into memory, and never ends without a word. The device file is
// told and the register goes on without it; the transaction numbers' file is told and the register ends.
TEST_F(StartUp, AFifoOrAHugeFileAtASettingsNameIsToldNeverWaitedOnOrReadWhole) {
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    const std::string device = "The station's device file " + file("platform.ini") + " cannot be read: ";
    const std::string goesOn = ".\r\rThe program goes on without what it says (its ports, printers and [store] "
                               "settings). Replace it with a plain text file, or remove it.";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "64 GB");
        // Clears the name for both passes: mkfifo fails on a name that exists, and in the second
        // pass writing to the FIFO left by the first could block for want of a reader.
        std::filesystem::remove(file("platform.ini"));
        if (fifo) {
            ASSERT_EQ(::mkfifo(file("platform.ini").c_str(), 0600), 0);
        } else {
            write("platform.ini", "[ports]\n");
            // The cast makes the shift 64 bits wide; 64 shifted by 30 is 68,719,476,736, the
            // length the box reports, and would overflow an int.
            std::filesystem::resize_file(file("platform.ini"), std::uintmax_t(64) << 30);
        }
        prompts.ExpectBox(device +
                          (fifo ? file("platform.ini") +
                                      " is not a plain file (a link, a FIFO, a folder or a device holds the name); it is "
                                      "not read (error 58)"
                                : file("platform.ini") +
                                      " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its kind "
                                      "holds: it is damaged, or not the file its name says (error 517)") +
                          goesOn)
            .icon(ui::Icon::Exclamation);
        expectSignOn();
        imagefrm splash(st, env(), locks);
        ASSERT_TRUE(splash.Form_Load());
        splash.register_window()->Form_Unload();
        // Checked within each pass, so a box missed for the FIFO is not mistaken for one missed
        // for the huge file.
        EXPECT_EQ(prompts.pending(), 0u);
    }
    // Takes away the bad device file, so the last start has the numbers file alone to complain
    // about.
    std::filesystem::remove(file("platform.ini"));

    // The transaction numbers' file grown huge: told, and the register ends.
    const std::string ndata = read("Ndata.tvy");
    // Growing the file keeps its first bytes as they were, so the length is all that is wrong with
    // it.
    std::filesystem::resize_file(file("Ndata.tvy"), std::uintmax_t(64) << 30);
    prompts.ExpectBox("The transaction-number file Ndata.tvy could not be read or written:\n" + file("Ndata.tvy") +
                      " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its kind holds: it is "
                      "damaged, or not the file its name says. (Error 517)\n\nThe register will now close.")
        .icon(ui::Icon::Critical);
    imagefrm splash(st, env(), locks);
    // No sign-on is queued this time, since the register closes before it gets that far.
    EXPECT_FALSE(splash.Form_Load());
    EXPECT_EQ(prompts.pending(), 0u);
    write("Ndata.tvy", ndata);
}

}  // namespace
