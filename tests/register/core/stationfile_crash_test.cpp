/*
 * Kills a process in the middle of rewriting the station file and checks that the file can still
 * be read whole. The child writes without end, the parent waits for its first full write, kills it
 * after a short delay and loads the file into a new state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixture.h"
#include "platform/ui/testing.h"
#include "register/core/settingsfiles.h"

namespace {

StationSettingsRecord Station(int32_t retries) {
    StationSettingsRecord s;
    s.ServerMode = 0;
    s.ServerPath = "\\\\SERVER\\pos\\posdata\\";
    s.RetryCount = retries;
    s.PrinterDevice = std::string(4000, 'P');  // a long item keeps each write busy for a while
    s.PrinterPort = "LPT1:";
    return s;
}

}  // namespace

// Writes the station file over and over until it is killed.
POS_TEST_CHILD(WriteStationFileForever) {
    const std::string path = args.at(0);
    for (int32_t i = 1;; ++i) {
        WriteStationFile(path, Station(i));
        // Told after the first complete write, so the kill cannot come before the child has begun
        // its loop.
        if (i == 1) testsupport::ChildSay("writing");
    }
}

TEST(StationFileCrash, AKilledWriterNeverLosesTheServerPath) {
    RegisterFolders folders;
    ui::test::PromptScript prompts;
    WriteStationFile(folders.dataFile("Sdata.tvy"), Station(0));
    for (int round = 0; round < 5; ++round) {
        testsupport::Child writer("WriteStationFileForever", {folders.dataFile("Sdata.tvy")});
        ASSERT_EQ(writer.readLine(), "writing");
        // The delay grows from 5 to 33 milliseconds, so the kills land at different points of a
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        writer.kill(9);
        writer.wait();

        RegisterState st;
        folders.prepare(st);
        // No writer stores a negative count, so a positive one afterwards proves that it was read
        // from the file.
        st.StationSettings.RetryCount = -5;
        InStationFile(st, [] { return prn::PrinterInfo{}; });
        EXPECT_EQ(st.StationSettings.ServerMode, 0) << "round " << round;
        EXPECT_EQ(st.StationSettings.ServerPath, "\\\\SERVER\\pos\\posdata\\");
        EXPECT_GT(st.StationSettings.RetryCount, 0);
        EXPECT_EQ(st.StationSettings.PrinterPort, "LPT1:");
    }
    EXPECT_TRUE(prompts.shown().empty());
}
