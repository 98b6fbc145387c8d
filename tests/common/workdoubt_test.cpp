// Work whose save on the server is not known, kept in the station's folder across a restart: the file's
// bytes, a fresh state reading them, other doubts and unreadable lines left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// Settling one doubt takes out its line only: another program's doubt and a line that reads as none stay.
TEST_F(KeptDoubts, ASettledDoubtLeavesTheOthersAndUnreadableLinesAsTheyWere) {
    const std::string other = "period close\ts\tm-1\t\t0\t\tmonth Mar\tthe close of the month archived as Mar\r\n";
    const std::string damaged = "drawer totals\ts\tm-2\t\tnot a number\t\tw\tt\r\nhalf a line %G0\r\n";
    testsupport::WriteBytes(file, other + damaged + "drawer totals\ts\tm-3\t\t12\t\tpaid out 5\tthe paid out of 5.00\r\n");
    suite::SuiteState st = Station();
    suite::WorkInDoubt& d = suite::KeptDoubt(st, "drawer totals");
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.commit.mark, "m-3");
    d.commit = {};
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file), other + damaged);
    EXPECT_TRUE(prompts.shown().empty());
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

// A state without its folder keeps its doubts in memory; a folder that cannot be written is told.
TEST_F(KeptDoubts, NoFolderKeepsInMemoryAndAFileThatCannotBeWrittenIsTold) {
    suite::SuiteState none;
    suite::WorkInDoubt& d = suite::KeptDoubt(none, "drawer totals");
    d.commit.mark = "m";
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_TRUE(suite::KeptDoubt(none, "drawer totals").open());

    std::filesystem::create_directories(file);  // a folder where the file would be
    suite::SuiteState st = Station();
    prompts.ExpectBox().title("Office");
    suite::WorkInDoubt& held = suite::KeptDoubt(st, "drawer totals");
    prompts.verify();
    const std::string told = "The note of work whose save on the server is not known could not be kept in the "
                             "station's folder (";
    EXPECT_EQ(prompts.shown().at(0).text.substr(0, told.size()), told);
    held.commit.mark = "m";
    EXPECT_NE(suite::KeepDoubt(held), std::nullopt);
}

}  // namespace
