// The office's start-up, log-in, rights check and shut-down over a fake main window: one copy, the
// data folder, a start that fails closed, who may log in, and what is written back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <set>

#include "common/stationfile.h"
#include "office/core/settings.h"
#include "office/main/startup.h"
#include "tests/office/core/fixture.h"
#include "store/catalogue.h"
#include "tests/store/olderstore.h"
#include "tests/support/file_holder.h"
#include "tests/support/full_disk.h"
#include "tests/support/lock_holder.h"
#include "tests/support/other_station.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"

// Runs the office's start, log-in, lock, first activation and shut-down for real, with only the
// window, the message boxes and the steady clock scripted. Each test lays files in a temporary
// data folder, queues the boxes and log-in entries it expects, makes the call, then checks the
// outcome and the bytes left on disk. What is expected has to be queued before the call, because
// the answers are taken while it runs. The child entry points here run in a second process, so
// that a lock or a held file really belongs to another program; tests name them by string.
POS_TEST_CHILD(hold_office_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }
POS_TEST_CHILD(hold_store_for_write) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(hold_sysdef) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

// The main window as the procedures see it; the log-in window types the scripted entries in turn and
// is left through Exit when none are left.
class FakeScreen : public office::OfficeScreen {
public:
    // Keeps a reference, not a copy, so the level a log-in sets is seen in the same state the test
    // checks; the state has to outlive the screen.
    explicit FakeScreen(OfficeState& st) : st_(st) {}
    std::deque<std::pair<std::string, std::string>> entries;
    std::vector<office::LogInResult> results;
    int logIns = 0;
    bool shown = false;
    bool splash = false;
    std::string caption;

    void ShowSplash(bool s) override { splash = s; }
    void ShowClearingData(bool) override {}
    void SetCaption(const std::string& c) override { caption = c; }
    void ShowMain() override { shown = true; }
    // One call stands for one log-in window, however many entries are typed in it: a wrong ID, a
    // wrong password and a right pair give three results but raise logIns by 1. False is the
    // person leaving through Exit.
    bool LogIn() override {
        ++logIns;
        while (!entries.empty()) {
            // Takes a copy of the pair, since pop_front destroys the original and the check
            // empties the password it is given.
            auto [id, pw] = entries.front();
            entries.pop_front();
            const office::LogInResult r = office::CheckLogIn(st_, id, pw);
            results.push_back(r);
            EXPECT_TRUE(pw.empty()) << "the typed password is wiped";
            if (r == office::LogInResult::LoggedIn) return true;
        }
        return false;
    }
    void LetEventsRun() override {}
    // A call that start-up should not make fails the test but still returns "nothing chosen", so
    // the run goes on and the later checks report too.
    std::optional<std::string> ChooseDatabase(const std::string&, const std::string&,
                                              const std::vector<std::string>&) override {
        ADD_FAILURE() << "no chooser at start-up";
        return std::nullopt;
    }
    void ShowQwikProd() override { ADD_FAILURE() << "no quick product window at start-up"; }
    bool OpenWindow(const std::string& window) override {
        ADD_FAILURE() << "no window " << window << " at start-up";
        return false;
    }

private:
    OfficeState& st_;
};

class OfficeStartUp : public OfficeTest {
protected:
    // The instance lock lives in a folder of the test's own, so an office running on the same
    // machine, or another test, cannot make a start look like a second copy.
    testsupport::TempDir locks;
    FakeScreen screen{st};

    // The data path is emptied so that StartUp has to work it out; a test that calls CheckLogIn or
    // LockSystem without a start sets it by hand. A server.ini with content keeps the office on
    // this folder, while an empty one sends it to the path in Sdata.tvy.
    void SetUp() override {
        OfficeTest::SetUp();
        st.Station.DataPath.clear();
        testsupport::WriteBytes(data + "/server.ini", "[server]\r\n");
    }
    office::StartResult Start() { return office::StartUp(st, screen, locks.str()); }
    // Wipes the whole application folder before copying the sample store in, so it has to come
    // before Protect, SetLevel or any other file the test lays; what was written earlier is lost.
    void WithStore() {
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
    }
    // Needs the employee database that WithStore copies in. With dbFailOnError a failed update is
    // raised here, rather than showing up later as a puzzling log-in result.
    void SetLevel(const char* id, int level) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/employee.mdb");
        d.Execute("UPDATE [employee] SET [Level] = ? WHERE [Employee ID] = ?",
                  {db::Variant(static_cast<int16_t>(level)), db::Variant(std::string(id))}, db::dbFailOnError);
        d.Close();
    }
    // Protection on; function 50 needs `level`.
    void Protect(uint8_t level) { write("sysdef.tvy", CellsFile({{29500, 1}, {29550, level}})); }
};

// Work left in doubt when the office last ran is asked about at its start-up, not only when the same work
// is run again: here the store of each has moved since, so the box names it, and the person ends its doubt
// after looking. Each kind: the accounting export's marks, a purchase order received, a record form's Add,
// a quick product's save.
TEST_F(OfficeStartUp, TheStartUpAsksAboutWorkLeftInDoubt) {
    WithStore();
    // The folder "moved" is never created, so the store's server file is missing and the box has
    // to say that the store has moved.
    const std::string gone = (tmp.path() / "moved" / "storeserver.ini").string();
    const struct {
        const char* key;
        const char* what;
        const char* told;
    } cases[] = {
        {"accounting export marks", "/tmp/qb.iif", "the marks of the days written to /tmp/qb.iif as exported"},
        {"quick product save NEW8", "add", "the product NEW8 added in Quick Product"},
        {"receiving 1001", "1001", "the receipt of purchase order 1001"},
        {"record form add Receive", "Receive", "the record C1001 added to A/R Transactions"},
    };
    std::string kept;
    for (const auto& c : cases) {
        // One record is ten tab-separated fields ended by CR LF, three of them empty. The empty
        // ones still need their tabs, or the fields after them shift.
        kept += std::string(c.key) + "\t" + gone + "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\t" + c.what +
                "\t" + c.told + "\t\t\r\n";
        prompts.ExpectBox("Whether the server saved " + std::string(c.told) +
                          " when the connection to it broke is not known, and the store has moved since (the store's "
                          "server file " +
                          gone +
                          " is no longer there): no server can say any more. Look in the store whether it was made, "
                          "then end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends "
                          "it; No keeps it, and it is asked about again.")
            .title(office::kMessageTitle)
            .buttons(ui::vbYesNo)
            .answer(ui::vbYes);
    }
    // Written once, after the loop, so a single start has to ask about all four, in the order of
    // the lines.
    write("doubts.tvy", kept);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Running);
    prompts.verify();
    // Four answers of Yes take out every record but leave the file in place, holding one empty
    // line.
    EXPECT_EQ(read("doubts.tvy"), "\r\n");
    office::ShutDown(st);
}

// A store laid before some of its indexes gets them at the office's start. A store another station holds
// for a write is left for a later start without a word; a disk that is full is told in a box naming what
// was not done, and the office goes on; the next start makes them.
struct OlderStoreStartUp : OfficeStartUp, OtherStation {
    // Reads the table's definition through a workspace of its own and closes the database before
    // returning, so the check keeps nothing open into the next start.
    bool HasLogNumberIndex() const {
        db::Workspace ws;
        db::Database d = ws.OpenDatabase(data + "/TACTION.mdb");
        const bool has = store::FindIndex(d.TableDef("Transaction Log"), "Transaction Number") != nullptr;
        d.Close();
        return has;
    }
};

TEST_F(OlderStoreStartUp, ALockedStoreWaitsForTheNextStartAFullDiskIsToldAndTheOfficeGoesOn) {
    WithStore();
    std::filesystem::remove(data + "/store.db");
    testsupport::LayOlderStore(data);
    // If the older store already had the index, the last check of this test would pass without
    // proving anything.
    ASSERT_FALSE(HasLogNumberIndex());

    // No box is queued for this start: the verify after it holds the office to passing over the
    // held store in silence.
    Hold("hold_store_for_write", data, "TACTION.mdb");
    EXPECT_EQ(Start().outcome, office::StartOutcome::Running);
    prompts.verify();
    office::ShutDown(st);
    LetGo();
    db::ResetWaitBounds();
    EXPECT_FALSE(HasLogNumberIndex());

    {
        testsupport::FullStoreDisk disk;
        // Idle connections are dropped here and again on leaving the block, so that neither the
        // start on the full disk nor the one after it reuses a connection from before the change.
        db::testing::ForgetIdleConnections();
        disk.fill(true);
        prompts.ExpectBox("The indexes the store's tables lack were not made: Not enough space on disk.\n\nThe back "
                          "office goes on without them and tries again at its next start.")
            .title(office::kMessageTitle)
            .icon(ui::Icon::Exclamation);
        EXPECT_EQ(Start().outcome, office::StartOutcome::Running);
        prompts.verify();
        // Space is given back before the shut-down, so that only the start meets the full disk.
        disk.fill(false);
        office::ShutDown(st);
        db::testing::ForgetIdleConnections();
    }
    EXPECT_FALSE(HasLogNumberIndex());

    // The third start meets neither a lock nor a full disk. The index it makes shows that the two
    // earlier failures did not mark the work as done.
    EXPECT_EQ(Start().outcome, office::StartOutcome::Running);
    prompts.verify();
    office::ShutDown(st);
    EXPECT_TRUE(HasLogNumberIndex());
}

TEST_F(OfficeStartUp, ASecondCopyIsRefusedBeforeAnythingIsReadOrWritten) {
    testsupport::Child first("hold_office_lock", {locks.str(), "office"});
    // Waits until the child reports that it has the lock; without this the start could win the
    // race and run as the first copy.
    ASSERT_EQ(first.readLine(), "held");
    prompts.ExpectBox("Selvo Office is already running.").title("Selvo POS").icon(ui::Icon::Information);
    const auto r = Start();
    EXPECT_EQ(r.outcome, office::StartOutcome::Ended);
    // The shut-down is called after a refused start as well, and it must not lay the files that a
    // normal first exit writes.
    office::ShutDown(st);
    EXPECT_FALSE(exists("sysdef.tvy"));
    EXPECT_FALSE(exists("misc32.tvy"));
    first.writeLine("done");
}

TEST_F(OfficeStartUp, AnEmptyServerMarkerSendsTheStationToItsServerPath) {
    testsupport::WriteBytes(data + "/server.ini", "");
    // Lies outside the application folder, so a sysdef.tvy found there can only have come from
    // following the station's server path.
    const std::string server = (tmp.path() / "server" / "posdata").string();
    std::filesystem::create_directories(server);
    StationSettingsRecord s;
    s.ServerPath = server + "/";
    // A marked value, to show that the rest of the station file is taken over along with the path.
    s.RetryCount = 7;
    suite::WriteStationFile(data + "/Sdata.tvy", s);
    const auto r = Start();
    EXPECT_EQ(r.outcome, office::StartOutcome::Running);
    EXPECT_EQ(st.StationSettings.ServerMode, 0);
    EXPECT_EQ(st.Station.DataPath, server + "/");
    EXPECT_EQ(st.StationSettings.RetryCount, 7);
    EXPECT_TRUE(std::filesystem::exists(server + "/sysdef.tvy"));
    EXPECT_EQ(st.Station.MessageTitle, "Selvo\u00ae Point-of-Sale Office");
    EXPECT_EQ(screen.logIns, 0);  // protection off: nobody is asked
}

TEST_F(OfficeStartUp, ABlankServerPathEndsTheProgramAndWritesNothing) {
    testsupport::WriteBytes(data + "/server.ini", "");
    StationSettingsRecord s;
    // A path of blanks counts as no path at all.
    s.ServerPath = "   ";
    suite::WriteStationFile(data + "/Sdata.tvy", s);
    const std::string sdata = read("Sdata.tvy");
    prompts.ExpectBox("\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.")
        .title("Selvo Station Identified")
        .icon(ui::Icon::Critical);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
    office::ShutDown(st);
    EXPECT_EQ(prompts.beeps(), 1);
    // Collects bare names from the whole tree, folders included, so any file the failed start or
    // the shut-down adds breaks the comparison.
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(app)) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"posdata", "server.ini", "Sdata.tvy"}));
    EXPECT_EQ(read("Sdata.tvy"), sdata);
}

// A station file that is there but gives no server path (a FIFO at its name, a damaged first item) is
// named in the box that ends the office, never taken for a station without one; it is left as it is.
TEST_F(OfficeStartUp, AStationFileThatCannotBeReadIsNamedInTheBoxThatEndsTheProgram) {
    testsupport::WriteBytes(data + "/server.ini", "");
    // The box names the file by its resolved path, so the expected text is built from the
    // canonical folder; a temporary folder reached through a link would otherwise not match.
    const std::string sdata = std::filesystem::canonical(data).string() + "/Sdata.tvy";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a damaged first item");
        std::filesystem::remove(sdata);
        // Opening a FIFO for reading normally blocks until a writer comes, so the start has to
        // notice the file's type instead of waiting on it.
        if (fifo) ASSERT_EQ(::mkfifo(sdata.c_str(), 0600), 0);
        else testsupport::WriteBytes(sdata, "station\r\n\"/srv/store/posdata/\"\r\n");
        prompts.ExpectBox(sdata + " is damaged: " +
                          (fifo ? sdata + " is not a plain file (a FIFO, a device or a socket): only a plain file is "
                                          "opened"
                                : std::string("an item is not of its kind")) +
                          ".  It has been left as it is.\n\nThe path to the server's data folder could not be read "
                          "from it.\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data "
                          "Files.")
            .title("Selvo Station Identified")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
        office::ShutDown(st);
        prompts.verify();
        // Asks for the type without opening the file or following a link, so the check itself
        // cannot hang on the FIFO.
        EXPECT_EQ(std::filesystem::symlink_status(sdata).type(),
                  fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::regular);
    }
    EXPECT_EQ(read("Sdata.tvy"), "station\r\n\"/srv/store/posdata/\"\r\n");
}

TEST_F(OfficeStartUp, ADamagedSysdefStopsTheStartUnchanged) {
    std::string damaged(30000, '\x05');
    write("sysdef.tvy", damaged);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
    office::ShutDown(st);
    EXPECT_EQ(read("sysdef.tvy"), damaged);
    // A start stopped at sysdef.tvy lays none of these at shut-down, unlike one that is refused
    // later, at the log-in.
    EXPECT_FALSE(exists("sptdata.tvy"));
    EXPECT_FALSE(std::filesystem::exists(data + "/Fonts.tvy"));
}

TEST_F(OfficeStartUp, CancelOnAHeldSysdefEndsTheOfficeWritingNothing) {
    write("sysdef.tvy", CellsFile({{29500, 1}}));
    testsupport::Child holder("hold_sysdef", {file("sysdef.tvy")});
    ASSERT_EQ(holder.readLine(), "held");
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
    office::ShutDown(st);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    // The box ends with the name of the step that failed; the suffix, with its two leading blanks,
    // is 23 characters long.
    EXPECT_EQ(text.substr(text.size() - 23), "  (Get System Defaults)");
    EXPECT_EQ(screen.logIns, 0);
    EXPECT_FALSE(exists("sptdata.tvy"));
    EXPECT_FALSE(exists("Localdef.tvy"));
    // The child has to let go before the file is read back, since it holds it exclusively.
    holder.writeLine("done");
    EXPECT_EQ(read("sysdef.tvy"), CellsFile({{29500, 1}}));
}

TEST_F(OfficeStartUp, IdsAndPasswordsMatchWhateverTheirCaseAndBlanks) {
    WithStore();
    Protect(0);
    SetLevel("MGR", 42);
    // Three tries in one window: an unknown ID, shown in the box trimmed and in capitals; a known
    // ID with a wrong password; then the right pair, with blanks around both.
    screen.entries = {{"  nobody ", "x"}, {" mgr ", " 1234 "}, {" mgr  ", "  4321 "}};
    prompts.ExpectBox("Employee ID not found for:\rNOBODY").icon(ui::Icon::Critical);
    prompts.ExpectBox("Invalid Password").title("Access Denied").icon(ui::Icon::Critical);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Running);
    EXPECT_EQ(st.OfficeUser.Level, 42);
}

TEST_F(OfficeStartUp, ALevelOutsideZeroToNinetyNineLogsInAsZero) {
    WithStore();
    Protect(0);
    st.Station.DataPath = data + "/";
    const struct {
        int stored, loggedIn;
    } cases[] = {{150, 0}, {100, 0}, {-4, 0}, {99, 99}, {0, 0}};
    for (const auto& c : cases) {
        SetLevel("CASH", c.stored);
        // Starts each round from a level that no case expects, so a 0 afterwards was set by the
        // log-in and not left over.
        st.OfficeUser.Level = 9;
        // Made anew each round because the check wipes it.
        std::string typed = " 1234 ";
        ASSERT_EQ(office::CheckLogIn(st, "cash", typed), office::LogInResult::LoggedIn);
        EXPECT_EQ(st.OfficeUser.Level, c.loggedIn) << c.stored;
    }
}

TEST_F(OfficeStartUp, AnEmployeeBelowTheOfficesLevelIsRefusedAndTheProgramEndsAfterWritingBack) {
    WithStore();
    Protect(5);
    SetLevel("CASH", 3);
    screen.entries = {{"CASH", "1234"}};
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
    office::ShutDown(st);
    // The start got past the fonts: the shut-down lays the files a first exit lays.
    EXPECT_TRUE(exists("misc32.tvy"));
    EXPECT_TRUE(exists("sptdata.tvy"));
    EXPECT_EQ(read("Fonts.tvy"), "Courier New\r\n 12 \r\n");
    // The write-back keeps the protection cells as they were, so a refused log-in does not loosen
    // the next start.
    EXPECT_EQ(read("sysdef.tvy"), CellsFile({{29500, 1}, {29550, 5}}));
}

TEST_F(OfficeStartUp, LockSystemLetsBackOnlyAnEmployeeAtTheOfficesLevel) {
    WithStore();
    st.Station.DataPath = data + "/";
    // LockSystem is called without a start, so no sysdef.tvy is read and the levels are put
    // straight into the state.
    st.Settings.AuthLevels[0] = 1;
    st.Settings.AuthLevels[50] = 5;
    SetLevel("CASH", 3);
    SetLevel("MGR", 5);
    screen.entries = {{"CASH", "1234"}};
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    EXPECT_FALSE(office::LockSystem(st, screen));
    prompts.verify();
    // The first call used up its only entry, so the queue is filled again. Level 5 against a
    // required 5 passes: equal is enough.
    screen.entries = {{"MGR", "4321"}};
    EXPECT_TRUE(office::LockSystem(st, screen));
    EXPECT_EQ(st.OfficeUser.Level, 5);
    EXPECT_EQ(screen.logIns, 2);
}

TEST_F(OfficeStartUp, ExitInTheLogInEndsTheProgram) {
    WithStore();
    Protect(0);
    // With no entries queued, the window is left at once, and that ends the start.
    EXPECT_EQ(Start().outcome, office::StartOutcome::Ended);
    EXPECT_EQ(screen.logIns, 1);
}

TEST_F(OfficeStartUp, AMissingEmployeeDatabaseKeepsTheLogInOpen) {
    Protect(0);
    prompts.ExpectBox().icon(ui::Icon::Critical);
    std::string pw = "4321";
    st.Station.DataPath = data + "/";
    EXPECT_EQ(office::CheckLogIn(st, "MGR", pw), office::LogInResult::NoDatabase);
    // The password is wiped even when there was no database to check it against.
    EXPECT_TRUE(pw.empty());
    EXPECT_EQ(st.OfficeUser.Level, 0);
}

TEST_F(OfficeStartUp, TheSplashGoesAfterTwoSecondsAtTheFirstActivationOnly) {
    double now = 86399.5;  // the steady clock does not care about midnight
    // The clock reads the local variable by reference, so it has to be reset before the test
    // returns; otherwise later code would read a variable that is gone.
    rt::SetSteadyClock([&] { return now; });
    struct Ticking : FakeScreen {
        using FakeScreen::FakeScreen;
        double* clock = nullptr;
        int events = 0;
        // Time moves only here, a quarter second a call, so the pause ends only if it lets events
        // run while it waits.
        void LetEventsRun() override {
            ++events;
            *clock += 0.25;
        }
    } ticking(st);
    ticking.clock = &now;
    ticking.splash = true;
    st.StartupFlag = 1;
    st.Station.MessageTitle = "T";
    office::Activate(st, ticking);
    EXPECT_FALSE(ticking.splash);
    // From 86399.5 the pause ends at 86401.5, which is 2 / 0.25 = 8 calls. The second activation
    // adds none, so the count stays at 9.
    EXPECT_EQ(ticking.events, 9);  // 8 quarter seconds of pause, and once more after the splash goes
    EXPECT_EQ(ticking.caption, "T");
    office::Activate(st, ticking);
    EXPECT_EQ(ticking.events, 9);
    rt::ResetSteadyClock();
}

}  // namespace
