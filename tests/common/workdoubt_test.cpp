// Work whose save on the server is not known, kept in the station's folder across a restart: the file's
// bytes, a fresh state reading them, other doubts left as they were, and a file that cannot be read whole
// never taken for one without doubts nor written over.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/suitestate.h"
#include "common/transaction.h"
#include "common/workdoubt.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

namespace {

class KeptDoubts : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string file = (tmp.path() / "app" / "POSDATA" / "doubts.tvy").string();
    ui::test::PromptScript prompts;

    void SetUp() override { std::filesystem::create_directories(tmp.path() / "app" / "POSDATA"); }
    suite::SuiteState Station() const {
        suite::SuiteState st;
        st.Station.AppPath = (tmp.path() / "app").string();
        st.ProgramTitle = "Office";
        return st;
    }
};

TEST_F(KeptDoubts, AnOpenDoubtIsWrittenAtOnceAndReadByTheNextStart) {
    suite::SuiteState st = Station();
    suite::WorkInDoubt& d = suite::KeptDoubt(st, "customer code C\t1");
    EXPECT_FALSE(d.open());
    d.commit = {"store", "0f0e0d0c-0b0a-4908-8706-050403020100", "7411", 4242, "2026-12-16 07:55:01.5+00",
                "7720030165883802662/16384"};
    d.what = "C\t1\nC2";
    d.told = "the change of customer code 50% caf\u00e9 to C2";
    d.advice = "look, then run again.";
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file),
              "customer code C%091\tstore\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t2026-12-16 07:55:01.5+00\t"
              "C%091%0AC2\tthe change of customer code 50%25 caf%C3%A9 to C2\t7720030165883802662/16384\tlook, then "
              "run again.\r\n");

    suite::SuiteState again = Station();
    const suite::WorkInDoubt& read = suite::KeptDoubt(again, "customer code C\t1");
    EXPECT_TRUE(read.open());
    EXPECT_EQ(read.commit.mark, "0f0e0d0c-0b0a-4908-8706-050403020100");
    EXPECT_EQ(read.commit.store, "store");
    EXPECT_EQ(read.commit.xid, "7411");
    EXPECT_EQ(read.commit.pid, 4242);
    EXPECT_EQ(read.commit.started, "2026-12-16 07:55:01.5+00");
    EXPECT_EQ(read.what, "C\t1\nC2");
    EXPECT_EQ(read.told, "the change of customer code 50% caf\u00e9 to C2");
    EXPECT_EQ(read.commit.server, "7720030165883802662/16384");
    EXPECT_EQ(read.advice, "look, then run again.");
    EXPECT_FALSE(suite::KeptDoubt(again, "drawer totals").open());
}

// Settling one doubt takes out its line only: another program's doubt stays. Once the last one goes, the
// file holds a line end alone, which reads as no doubts.
TEST_F(KeptDoubts, ASettledDoubtLeavesTheOthersAsTheyWere) {
    const std::string other = "period close\ts\tm-1\t\t0\t\tmonth Mar\tthe close of the month archived as Mar\r\n";
    testsupport::WriteBytes(file, other + "drawer totals\ts\tm-3\t\t12\t\tpaid out 5\tthe paid out of 5.00\r\n");
    suite::SuiteState st = Station();
    suite::WorkInDoubt& d = suite::KeptDoubt(st, "drawer totals");
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.commit.mark, "m-3");
    d.commit = {};
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file), other);

    suite::WorkInDoubt& close = suite::KeptDoubt(st, "period close");
    ASSERT_TRUE(close.open());
    close.commit = {};
    EXPECT_EQ(suite::KeepDoubt(close), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file), "\r\n");
    suite::SuiteState again = Station();
    EXPECT_FALSE(suite::KeptDoubt(again, "period close").open());
    EXPECT_FALSE(suite::KeptDoubt(again, "drawer totals").open());
    EXPECT_TRUE(prompts.shown().empty());
}

// The note of a batch run that stopped part way stands in the same file as a line of its own beside the
// doubts (one kept in the file's older line of eight fields included): it is no doubt, settling a doubt
// leaves it, and the start-up tells what the store holds of that run, a batch being saved as it stopped
// told as such.
TEST_F(KeptDoubts, ANoteOfARunThatStoppedStandsBesideTheDoubtsAndIsToldAtStartUp) {
    const std::string note = "integrator Add Inventory%1Eended x:1:2\t\trun under way\t\t0\t03-15-2002 at 14:05:09\t"
                             "2%09100%09the records 1041 to 1080%091 0 10 5%0940%09the records 1081 to 1120%092 0 10 6%09"
                             "\tthe Add Inventory run\t\tlook.\r\n";
    testsupport::WriteBytes(file, note + "drawer totals\ts\tm-3\t\t12\t\tpaid out 5\tthe paid out of 5.00\r\n");
    suite::SuiteState st = Station();
    EXPECT_FALSE(suite::KeptDoubt(st, "integrator Add Inventory").open());
    suite::WorkInDoubt& d = suite::KeptDoubt(st, "drawer totals");
    ASSERT_TRUE(d.open());
    d.commit = {};
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file), note);

    const std::vector<suite::RunNote> stopped = suite::StoppedRuns(file, "integrator Add Inventory");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].place, "1 0 10 5");
    EXPECT_EQ(stopped[0].pendingPlace, "2 0 10 6");
    const std::string held = "The Add Inventory run of 03-15-2002 at 14:05:09 stopped part way, after ";
    for (const auto& [saved, text] : std::vector<std::pair<std::optional<bool>, std::string>>{
             {true, held + "3 batches of 140 records in all (the last: the records 1081 to 1120): the store holds them."},
             {false, held + "2 batches of 100 records in all (the last: the records 1041 to 1080): the store holds them."},
             {std::nullopt, held + "2 batches of 100 records in all (the last: the records 1041 to 1080): the store holds "
                                   "them. Whether it holds the batch after them too (the records 1081 to 1120) is not "
                                   "known: that batch was being saved as the run stopped."}})
        EXPECT_EQ(suite::StoppedRunText(stopped[0], saved), text);

    prompts.ExpectBox(held + "2 batches of 100 records in all (the last: the records 1041 to 1080): the store holds them. "
                             "Whether it holds the batch after them too (the records 1081 to 1120) is not known: that "
                             "batch was being saved as the run stopped. Start the Add Inventory run again before "
                             "anything else of it is done: it looks in the store for that batch, and tells what it does "
                             "about the rest before it writes anything.")
        .title("Office");
    suite::SettleKept(st, "Office", {{"integrator Add Inventory", {}}, {"integrator ", {}}});
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(file), note);  // told, kept for the run itself
}

// A file that cannot be read whole (it lost its bytes, its last line was cut, it holds what no doubt is
// written with, a line of it reads as no doubt, it cannot be opened) is never taken for one without
// doubts: the work asks, is told that whether earlier work was saved cannot be known, naming the file, and
// nothing runs; nothing writes over the file. Once it reads whole again, its doubt is asked about.
TEST_F(KeptDoubts, AFileThatCannotBeReadWholeIsToldKeptAndStopsTheWork) {
    const std::string gone = (tmp.path() / "posdata" / "storeserver.ini").string();
    const std::string whole = "drawer totals\t" + gone + "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\tpaid "
                              "out 5\tthe paid out of 5.00\t\t\r\n";
    const struct {
        std::string bytes;  // empty with `folder`: a folder stands at the file's name
        std::string why;
        bool folder = false;
    } cases[] = {
        {"", "it is empty"},
        {whole.substr(0, whole.size() / 2), "its last line is cut short"},
        {whole.substr(0, whole.size() - 1), "its last line is cut short"},
        {whole + std::string("\x9f\x00\xff\r\n", 5), "it holds bytes no note of work is written with"},
        {"drawer totals\ts\tm-2\t\tnot a number\t\tw\tt\r\n" + whole, "line 1 reads as no note of work"},
        {whole + "\r\nhalf a line %G0\r\n", "line 3 reads as no note of work"},
        {"", "Path/File access error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why + ": " + c.bytes);
        std::filesystem::remove_all(file);
        if (c.folder) std::filesystem::create_directories(file);
        else testsupport::WriteBytes(file, c.bytes);
        const std::string told = "Whether earlier work was saved on the server cannot be known now: " + file +
                                 " cannot be read whole: " + c.why +
                                 ". That file keeps the work whose save is not known. It is kept as it is, and no "
                                 "work it may keep is made until it can be read; that work is then asked about. "
                                 "Should it stay so, have the file put back from a copy, or look in the store "
                                 "whether the last work was made before moving the file aside.";
        suite::SuiteState st = Station();
        prompts.ExpectBox(told).title("Office").buttons(ui::vbOKOnly);
        suite::SettleKept(st, "Office", {{"drawer totals", {}}, {"customer code ", {}}});  // one box, nothing asked
        prompts.verify();

        suite::WorkInDoubt& d = suite::KeptDoubt(st, "drawer totals");
        EXPECT_TRUE(d.open());
        EXPECT_TRUE(d.commit.empty());
        int ran = 0;
        suite::PostingNotes notes;
        prompts.ExpectBox(told).title("Office");
        EXPECT_EQ(suite::RunTransaction(
                      suite::TransactionForm::Tagged("Office", "", suite::OtherErrorBox::None, suite::box::kNotice),
                      notes, d, {"paid out 5", "the paid out of 5.00"}, [] { return true; },
                      [&] {
                          ++ran;
                          return true;
                      },
                      [] {}),
                  suite::TransactionOutcome::NotKnown);
        prompts.verify();
        EXPECT_EQ(ran, 0);

        // Another work's doubt written meanwhile does not write over it.
        suite::WorkInDoubt& other = suite::KeptDoubt(st, "customer code A");
        other.commit = {"store", "m-9", "", 0, "", ""};
        const std::optional<std::string> why = suite::KeepDoubt(other);
        if (c.folder) {
            EXPECT_NE(why, std::nullopt);
            continue;
        }
        EXPECT_EQ(why, file + " cannot be read whole: " + c.why + "; it is kept as it is");
        EXPECT_EQ(testsupport::ReadBytes(file), c.bytes);
    }

    // Put back, its doubt is asked about.
    std::filesystem::remove_all(file);
    testsupport::WriteBytes(file, whole);
    suite::SuiteState st = Station();
    prompts.ExpectBox().title("Office").buttons(ui::vbYesNo).answer(ui::vbNo);
    suite::SettleKept(st, "Office", {{"drawer totals", {}}});
    prompts.verify();
    EXPECT_TRUE(prompts.shown().back().text.find("the paid out of 5.00") != std::string::npos);
}

// A doubt whose store is no longer where it was made (the store moved back into a file: its server file
// put aside) cannot be asked about: the box names the work and lets the person end its doubt after looking,
// and nothing runs now either way. A program's start-up asks about its own kinds of work only, one box each.
TEST_F(KeptDoubts, ADoubtWhoseStoreMovedIsNamedAndEndedOnlyByThePerson) {
    const std::string gone = (tmp.path() / "posdata" / "storeserver.ini").string();
    auto line = [&](const std::string& key, const std::string& what, const std::string& told) {
        return key + "\t" + gone + "\t0f0e0d0c-0b0a-4908-8706-05040302010" + std::to_string(key.size() % 10) +
               "\t7411\t4242\t\t" + what + "\t" + told + "\t\t\r\n";
    };
    const std::string office = line("period close", "year%0A12-31-2026", "the close of the year on 12-31-2026");
    testsupport::WriteBytes(file, line("drawer totals", "paid out 5%0ACoffee", "the paid out of 5.00 (Coffee)") +
                                      line("customer code A", "A%0AB", "the change of customer code A to B") + office);
    auto asked = [&](const std::string& told) {
        return "Whether the server saved " + told +
               " when the connection to it broke is not known, and the store has moved since (the store's server "
               "file " + gone +
               " is no longer there): no server can say any more. Look in the store whether it was made, then end "
               "its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No keeps it, and it is asked "
               "about again.";
    };
    suite::SuiteState st = Station();
    prompts.ExpectBox(asked("the change of customer code A to B")).title("Office").buttons(ui::vbYesNo).answer(ui::vbNo);
    prompts.ExpectBox(asked("the paid out of 5.00 (Coffee)")).title("Office").buttons(ui::vbYesNo).answer(ui::vbYes);
    suite::SettleKept(st, "Office", {{"drawer totals", {}}, {"customer code ", {}}});
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(file),
              line("customer code A", "A%0AB", "the change of customer code A to B") + office);

    // Entered again: asked first, and nothing runs, kept or ended.
    suite::WorkInDoubt& kept = suite::KeptDoubt(st, "customer code A");
    int ran = 0;
    suite::PostingNotes notes;
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        prompts.ExpectBox(asked("the change of customer code A to B")).answer(answer);
        const suite::TransactionOutcome outcome = suite::RunTransaction(
            suite::TransactionForm::Tagged("Office", "", suite::OtherErrorBox::None, suite::box::kNotice), notes, kept,
            {"A\nB", "the change of customer code A to B"}, [] { return true; },
            [&] {
                ++ran;
                return true;
            },
            [] {});
        prompts.verify();
        EXPECT_EQ(outcome, answer == ui::vbNo ? suite::TransactionOutcome::NotKnown : suite::TransactionOutcome::StepFailed);
    }
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(kept.open());
    EXPECT_EQ(testsupport::ReadBytes(file), office);
}

// Two programs on one station's folder: a doubt the other one settled (its line gone from the file, its
// mark off the server) is let go at the next look, never asked about again with a stale copy; one kept
// since by the other program is taken up.
TEST_F(KeptDoubts, ADoubtSettledByAnotherProgramOnTheStationIsLetGoAtTheNextLook) {
    suite::SuiteState register1 = Station(), register2 = Station();
    suite::WorkInDoubt& made = suite::KeptDoubt(register1, "drawer totals");
    made.commit = {"store", "m-1", "", 0, "", "c/1"};
    made.what = "paid out 5";
    made.told = "the paid out of 5.00";
    ASSERT_EQ(suite::KeepDoubt(made), std::nullopt);
    EXPECT_TRUE(suite::KeptDoubt(register2, "drawer totals").open());

    made.commit = {};  // settled by the first program
    ASSERT_EQ(suite::KeepDoubt(made), std::nullopt);
    EXPECT_FALSE(suite::KeptDoubt(register2, "drawer totals").open());

    made.commit = {"store", "m-2", "", 0, "", "c/1"};  // in doubt again
    ASSERT_EQ(suite::KeepDoubt(made), std::nullopt);
    EXPECT_EQ(suite::KeptDoubt(register2, "drawer totals").commit.mark, "m-2");
}

// A state without its folder keeps its doubts in memory.
TEST_F(KeptDoubts, NoFolderKeepsInMemory) {
    suite::SuiteState none;
    suite::WorkInDoubt& d = suite::KeptDoubt(none, "drawer totals");
    d.commit.mark = "m";
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_TRUE(suite::KeptDoubt(none, "drawer totals").open());
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
