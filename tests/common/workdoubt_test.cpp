// Work whose save on the server is not known, kept in the station's folder across a restart: the file's
// bytes, a fresh state reading them, other doubts and unreadable lines left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/suitestate.h"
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
    d.commit = {"store", "0f0e0d0c-0b0a-4908-8706-050403020100", "7411", 4242, "2026-12-16 07:55:01.5+00"};
    d.what = "C\t1\nC2";
    d.told = "the change of customer code 50% caf\u00e9 to C2";
    EXPECT_EQ(suite::KeepDoubt(d), std::nullopt);
    EXPECT_EQ(testsupport::ReadBytes(file),
              "customer code C%091\tstore\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t2026-12-16 07:55:01.5+00\t"
              "C%091%0AC2\tthe change of customer code 50%25 caf%C3%A9 to C2\r\n");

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
