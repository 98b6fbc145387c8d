// The year close while a register records, and killed anywhere: what the archive keeps and what the new
// year starts with add up to the store as it stood plus every sale recorded, and a close stopped at any
// write leaves either the year closed with its whole archive or the store as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "office/close/periodclose.h"
#include "office/close/utilities.h"
#include "platform/db/dbfiles.h"
#include "platform/ui/prompt_script.h"
#include "store/maker.h"
#include "tests/office/close/fixture.h"
#include "tests/support/crash_vfs.h"
#include "tests/support/store_faults.h"

namespace {

const char* const kAskYear = "All annual totals will be returned to zero.  Are you sure you want to close the year?";
const char* const kLastMonth =
    "To archive (save) the last month of the year, the month should be closed prior to closing the Year.  Select "
    "'OK' to continue closing the year, or 'Cancel' to abort function.";
const char* const kYearDone = "Month and Annual Sales Totals Cleared.";

// The writes of the station that is killed; at the target one (or at the first write of a file whose
// name ends in g_targetFile) it says where and kills itself, or (g_pause) says where and waits for a line.
long g_writes = 0;
long g_target = 0;
std::string g_targetFile;
bool g_pause = false;

void OnWrite(testsupport::VfsOp op, const char* path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const bool atFile = !g_targetFile.empty() && name.size() >= g_targetFile.size() &&
                        name.compare(name.size() - g_targetFile.size(), g_targetFile.size(), g_targetFile) == 0;
    if (atFile && g_pause) {
        g_targetFile.clear();
        testsupport::ChildSay("paused at " + name);
        testsupport::ChildHear();
        return;
    }
    if (++g_writes != g_target && !atFile) return;
    testsupport::ChildSay(std::string("killed at ") + testsupport::VfsOpName(op) + " " +
                          std::filesystem::path(path).filename().string());
    ::kill(::getpid(), SIGKILL);
}

}  // namespace

// An office closing the year on the program folder args[0] into the archive args[1], killing itself at
// its args[2]-th write of a database file (0: never; past the last: once the close has returned), or at
// the first write of a file whose name ends in args[3] (where with args[4] "pause" it waits for a line
// instead). Says "done N" with the writes it counted, then the boxes it was shown that the script did not
// expect.
POS_TEST_CHILD(close_year_station) {
    store::RegisterWithLayer();
    testsupport::InstallCountingVfs(&OnWrite);
    std::vector<std::string> unexpected;
    ui::ScriptedPrompts prompts([&](const std::string& m) { unexpected.push_back(m); });
    ui::ScopedPromptService scope(prompts);
    prompts.ExpectBox(kAskYear).answer(ui::vbYes);
    prompts.ExpectBox(kLastMonth).answer(ui::vbOK);
    prompts.ExpectSave().answer(args.at(1));
    prompts.ExpectBox(kYearDone);
    OfficeState st;
    st.Station.AppPath = args.at(0);
    st.Station.RootPath = args.at(0);
    st.Station.DataPath = args.at(0) + "/posdata/";
    st.Station.MessageTitle = office::kMessageTitle;
    st.StationSettings.RetryCount = 3;
    CloseScreen screen;
    g_writes = 0;
    g_target = std::stol(args.at(2));
    g_targetFile = args.size() > 3 ? args[3] : std::string();
    g_pause = args.size() > 4 && args[4] == "pause";
    office::utilarray_Click(st, screen, 1);
    if (g_target > g_writes) {
        testsupport::ChildSay("killed once the close had returned");
        ::kill(::getpid(), SIGKILL);
    }
    testsupport::ChildSay("done " + std::to_string(g_writes));
    for (const std::string& m : unexpected) testsupport::ChildSay(m);
    testsupport::ChildSay("end");
    return 0;
}

namespace {

// The main window of a busy machine: painting the "Clearing Data..." panel takes a moment.
struct SlowPanelScreen : CloseScreen {
    void ShowClearingData(bool shown) override {
        CloseScreen::ShowClearingData(shown);
        if (shown) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

class YearCloseTest : public KnownTotalsTest {
protected:
    std::string archives() const { return app + "/archives"; }
    void SetUp() override {
        KnownTotalsTest::SetUp();
        std::filesystem::create_directories(archives());
    }
    // The store as the fixture laid it, after a close or a kill.
    void restore() const {
        exec("Sales.mdb", "UPDATE [sales] SET [Current] = [Record] + 0.25 WHERE [Record] > 0");
        exec("Receipt.mdb", "DELETE FROM [Receipt]");  // the recording register's receipts, numbered anew
        addTotals();
    }
    // Current of every row of an archive, by Record.
    static std::vector<Money> Archived(const std::string& archive) {
        std::vector<Money> rows;
        db::Database copy = db::DBEngine::Workspaces(0).OpenDatabase(archive);
        db::Recordset rs = copy.OpenRecordset("SELECT [Current] FROM [sales] ORDER BY [Record]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) rows.push_back(rs.Fields(0).Value().moneyOr(Money()));
        rs.Close();
        copy.Close();
        return rows;
    }
    void expectYearQuestions(ui::test::PromptScript& script, const std::string& archive) {
        script.ExpectBox(kAskYear).answer(ui::vbYes);
        script.ExpectBox(kLastMonth).answer(ui::vbOK);
        script.ExpectSave().answer(archive);
    }
};

// A register opened and sold while the last question waited: the close's transaction reads the number
// file again and refuses; the sale stays, nothing is zeroed.
TEST_F(YearCloseTest, ARegisterOpenedWhileTheQuestionsWaitRefusesTheCloseInsideItsTransaction) {
    const std::string archive = archives() + "/opened.mdb";
    prompts.ExpectBox(kAskYear).answer(ui::vbYes);
    prompts.ExpectBox(kLastMonth).answer(ui::vbOK).meanwhile([&] {
        write("Ndata.tvy", NdataBytes(1));
        setSales(5, "Current", Cur(5) + Money::fromWhole(7));
    });
    prompts.ExpectSave().answer(archive);
    prompts.ExpectBox("The register must be closed before the year can be closed.  Close the register from "
                      "Cash Register's File Menu.")
        .title("Must Close Register").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    prompts.ExpectBox("Clearing was NOT completed.  Repeat Procedure.").title("Close Year");
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    EXPECT_EQ(sales(5, "Current"), Cur(5) + Money::fromWhole(7));
    EXPECT_EQ(sales(70, "Current"), Cur(70));
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

// A close whose transaction fails after the archive was copied (a totals table refuses its writes) leaves
// the year open and no archive at a name that held nothing: an archive there would say the year was closed.
// The repeat closes it with its archive.
TEST_F(YearCloseTest, AYearNotClosedLeavesNoArchiveAtANameThatWasFree) {
    const std::string archive = archives() + "/year.mdb";
    testsupport::RefuseWrites(data + "/store.db", "employee", true);
    expectYearQuestions(prompts, archive);
    prompts.ExpectBox().title(office::kMessageTitle);  // the clearing's error
    prompts.ExpectBox("Clearing was NOT completed.  Repeat Procedure.").title("Close Year");
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    EXPECT_EQ(sales(70, "Current"), Cur(70));
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_EQ(std::filesystem::directory_iterator(archives()), std::filesystem::directory_iterator());

    testsupport::RefuseWrites(data + "/store.db", "employee", false);
    expectYearQuestions(prompts, archive);
    prompts.ExpectBox("Month and Annual Sales Totals Cleared.").title("Close Year");
    office::utilarray_Click(st, screen, 1);
    prompts.verify();
    EXPECT_EQ(sales(70, "Current"), Money());
    EXPECT_EQ(Archived(archive)[70], Cur(70));
}

TEST_F(YearCloseTest, SalesRecordedDuringTheCloseAreInTheArchiveOrInTheNewYear) {
    SlowPanelScreen slow;
    constexpr int kRounds = 8;
    int sold = 0, lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        restore();
        const std::string archive = archives() + "/year" + std::to_string(round) + ".mdb";
        testsupport::Child recorder("close_recorder", {data, "1", "150"});
        ASSERT_EQ(recorder.readLine(), "started");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        expectYearQuestions(prompts, archive);
        prompts.ExpectBox(kYearDone).title("Close Year");
        office::utilarray_Click(st, slow, 1);
        prompts.verify();
        std::istringstream said(recorder.readLine());
        int recorded = -1, failed = -1;
        said >> recorded >> failed;
        ASSERT_EQ(recorder.wait(), 0);
        ASSERT_GT(recorded, 0);
        sold += recorded;
        // Row 13 is the one the register records on; every other row is archived as it stood and zeroed.
        const std::vector<Money> kept = Archived(archive);
        ASSERT_EQ(kept.size(), 118u);
        const Money newYear = sales(13, "Current");
        const Money missing = Cur(13) + Money::fromWhole(recorded) - kept[13] - newYear;
        lost += static_cast<int>(missing.wholePart());
        EXPECT_EQ(missing, Money()) << "archived " << kept[13].wholePart() << ", new year " << newYear.wholePart()
                                    << ", recorded " << recorded;
        for (int r = 0; r <= 117; ++r)
            if (r != 13) {
                EXPECT_EQ(kept[static_cast<size_t>(r)], Cur(r)) << r;
            }
    }
    std::printf("year close with a register recording: %d rounds, %d sales recorded, %d lost\n", kRounds, sold, lost);
}

// The archive is built in a folder of the office user's alone inside the data folder, never by name in the
// archives folder (a folder other users may write): a close killed while it writes the archive's scratch
// rows, or the archive's copy itself, leaves nothing in the archives folder and its private folder in the
// data folder, which the next close clears, leaving the archive alone.
TEST_F(YearCloseTest, TheNextCloseClearsWhatAKilledCloseLeftInItsPrivateFolder) {
    const std::string archive = archives() + "/year.mdb";
    const auto names = [&](const std::string& folder, const std::string& prefix) {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.insert(e.path().filename().string());
        return out;
    };
    const std::string data = app + "/posdata";
    // The scratch rows are written first, then the copy with its journal, the scratch rows still there.
    for (const char* killedAt : {"~rows", "-journal"}) {
        SCOPED_TRACE(killedAt);
        restore();
        std::filesystem::remove_all(archives());
        std::filesystem::create_directories(archives());
        {
            testsupport::Child c("close_year_station", {app, archive, "0", killedAt});
            const std::string said = c.readLine(60000);
            EXPECT_EQ(said, std::string("killed at xWrite year.mdb") + killedAt);
            EXPECT_EQ(c.wait(), 128 + SIGKILL);
        }
        EXPECT_EQ(names(archives(), ""), std::set<std::string>{});
        EXPECT_EQ(names(data, "~copy-").size(), 1u);
        EXPECT_EQ(sales(70, "Current"), Cur(70));  // not closed
        expectYearQuestions(prompts, archive);
        prompts.ExpectBox(kYearDone).title("Close Year");
        office::utilarray_Click(st, screen, 1);
        prompts.verify();
        EXPECT_EQ(names(archives(), ""), std::set<std::string>{"year.mdb"});
        EXPECT_EQ(names(data, "~copy-"), std::set<std::string>{});
        EXPECT_EQ(Archived(archive).size(), 118u);
    }
}

// Another close on the same data folder, paused in the middle of building its archive: a close meanwhile
// leaves its private folder alone (its lock is held), and the other close then finishes its archive.
TEST_F(YearCloseTest, ACloseLeavesThePrivateFolderOfAnotherCloseStillBuildingItsArchive) {
    const std::string data = app + "/posdata";
    const auto copies = [&] {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(data))
            if (e.path().filename().string().rfind("~copy-", 0) == 0) out.insert(e.path().filename().string());
        return out;
    };
    const std::string theirArchive = archives() + "/other.mdb";
    testsupport::Child writing("close_year_station", {app, theirArchive, "0", "~rows", "pause"});
    const std::string said = writing.readLine(60000);
    ASSERT_EQ(said, "paused at other.mdb~rows");
    const std::set<std::string> theirs = copies();
    ASSERT_EQ(theirs.size(), 1u);
    // The copy a close makes, as the close's own would, while the other holds its folder.
    db::CopyFile(data + "/Sales.mdb", archives() + "/year.mdb");
    EXPECT_EQ(copies(), theirs);
    EXPECT_EQ(Archived(archives() + "/year.mdb").size(), 118u);
    writing.writeLine("go");
    EXPECT_EQ(writing.readLine(60000).rfind("done ", 0), 0u);
    EXPECT_EQ(writing.readLine(), "end");
    EXPECT_EQ(writing.wait(), 0);
    EXPECT_EQ(copies(), std::set<std::string>{});
    EXPECT_EQ(Archived(theirArchive).size(), 118u);
}

TEST_F(YearCloseTest, AYearCloseKilledAtAnyWriteLeavesTheYearClosedWithItsArchiveOrTheStoreAsItWas) {
    const Snapshot start = snapshot();
    const std::string archive = archives() + "/year.mdb";
    // A close run to its end counts the writes it makes.
    long writes = 0;
    {
        testsupport::Child c("close_year_station", {app, archive, "0"});
        const std::string said = c.readLine(60000);
        ASSERT_EQ(said.rfind("done ", 0), 0u) << said;
        writes = std::stol(said.substr(5));
        EXPECT_EQ(c.readLine(), "end");
        EXPECT_EQ(c.wait(), 0);
    }
    ASSERT_GT(writes, 10);
    std::mt19937 random(20261215);
    constexpr int kKills = 24;
    const long span = writes + writes / 4 + 1;  // a quarter past the last write: kills once the close returned
    int whole = 0, none = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        restore();
        std::filesystem::remove_all(archives());
        std::filesystem::create_directories(archives());
        // One point in each stretch of the writes, so every part of the close is hit.
        const long target = 1 + kill * span / kKills + static_cast<long>(random() % static_cast<unsigned>(
                                                               std::max<long>(1, span / kKills)));
        SCOPED_TRACE("killed at write " + std::to_string(target) + " of " + std::to_string(writes));
        {
            testsupport::Child c("close_year_station", {app, archive, std::to_string(target)});
            const std::string said = c.readLine(60000);
            EXPECT_EQ(said.rfind("killed", 0), 0u) << said;
            EXPECT_EQ(c.wait(), 128 + SIGKILL);
        }
        const bool closed = sales(70, "Current") == Money();
        if (closed) {
            ++whole;
            for (const auto& row : salesTable())
                for (Money m : row) EXPECT_EQ(m, Money());
            EXPECT_EQ(field("products.mdb", "product1", "Year Qty"), Money());
            EXPECT_EQ(field("employee.mdb", "employee", "Year Com Rents"), Money());
        } else {
            ++none;
            EXPECT_EQ(snapshot(), start);
        }
        // An archive that is there is whole: the store as it stood.
        if (closed || std::filesystem::exists(archive)) {
            ASSERT_TRUE(std::filesystem::exists(archive));
            const std::vector<Money> kept = Archived(archive);
            ASSERT_EQ(kept.size(), 118u);
            for (int r = 0; r <= 117; ++r) EXPECT_EQ(kept[static_cast<size_t>(r)], Cur(r)) << r;
        }
    }
    std::printf("a year close of %ld writes killed %d times: closed with its archive %d, left as it was %d\n",
                writes, kKills, whole, none);
    EXPECT_GT(whole, 1);
    EXPECT_GT(none, 1);
}

}  // namespace
