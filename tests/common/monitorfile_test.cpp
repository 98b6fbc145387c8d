/*
 * Checks the customer display's settings file, a message line followed by eight numbers, in both
 * directions: the exact bytes written and the values read back. A read either fills the whole
 * record or fails and leaves every default in it, with a box when a file is there but cannot be
 * used. The last tests cover how two of the stored numbers are turned into options and ticks.
 */
#include "common/monitorfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/filenames.h"
#include "tests/common/fixture.h"

namespace {

class MonitorFileTest : public SuiteTest {
protected:
    // The program's own code gives this path, while write() puts "Monitor.tvy" in the data folder
    // by name, so the tests also hold the two to the same file.
    std::string path() const { return suite::StationFilePath(st, suite::fn::Monitor); }
    void write(const std::string& bytes) const { folders.write("Monitor.tvy", bytes); }
};

TEST_F(MonitorFileTest, AMessageWithCommasAndQuotesIsReadWholeAndTheItemsAfterItRight) {
    // The message is the whole first line less its leading blanks. Were it cut at a comma, the
    // rest of it would be taken for the next items and shift every number after it.
    write("   Hello, \"friends\", welcome!\r\n 255 \r\n 65280 \r\n 16777215 \r\n 0 \r\n 1 \r\n 11 \r\n-1 \r\n 3 \r\n");
    suite::MonitorFile m;
    ASSERT_TRUE(suite::ReadMonitorFile(path(), m));
    EXPECT_EQ(m.MessageText, "Hello, \"friends\", welcome!");
    EXPECT_EQ(m.TextColour, 255);
    EXPECT_EQ(m.MessageColour, 65280);
    EXPECT_EQ(m.BackColour, 16777215);
    EXPECT_EQ(m.ScrollMessage, 0);
    EXPECT_EQ(m.SlideShowOnly, 1);
    EXPECT_EQ(m.FoodStampTitle, 11);
    EXPECT_EQ(m.SlideInterval, -1);
    EXPECT_EQ(m.LastItem, 3);
}

TEST_F(MonitorFileTest, IsWrittenAsTheSetupWindowWritesIt) {
    suite::MonitorFile m;
    m.MessageText = "  Sale, today only";
    m.SlideInterval = -1;
    // The message is written with its leading blanks. A number has a blank or a minus sign before
    // it and a blank after it, and every line ends in CR LF.
    suite::WriteMonitorFile(path(), m);
    EXPECT_EQ(folders.read("Monitor.tvy"),
              "  Sale, today only\r\n 0 \r\n 155 \r\n-2147483633 \r\n 1 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n");
    suite::MonitorFile back;
    ASSERT_TRUE(suite::ReadMonitorFile(path(), back));
    m.MessageText = "Sale, today only";  // leading blanks are not part of what is read
    EXPECT_EQ(back, m);
}

// Anything short of nine readable items gives every default, not a mix; a file that is there but cannot be
// used is told, naming it and why, and left as it is. A station without the file is not told.
TEST_F(MonitorFileTest, AMissingShortOrOutOfRangeFileGivesEveryDefault) {
    const suite::MonitorFile defaults;
    EXPECT_EQ(defaults.MessageText, "Welcome . . . . . .Thanks for Shopping With Us!");
    // As a signed 32-bit number this is -2147483633, the value the test above expects on the
    // fourth line of the file.
    EXPECT_EQ(defaults.BackColour, static_cast<int32_t>(0x8000000F));
    const std::string shown = folders.dataFile("Monitor.tvy");
    const std::string kept = ".  It has been left as it is.\n\nThe customer display shows the usual settings.";
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file; "fifo": a FIFO at the name
        std::string box;    // "": none
    } cases[] = {
        {"missing", nullptr, ""},
        {"eight items", "Hi\r\n 255 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 2 \r\n",
         shown + " is damaged: it ends after 8 of its nine lines" + kept},
        {"a 16-bit item out of range", "Hi\r\n 255 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 40000 \r\n 0 \r\n",
         shown + " is damaged: its line 8 holds no number from -32768 to 32767" + kept},
        {"a colour out of range", "Hi\r\n 4294967296 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 2 \r\n 0 \r\n",
         shown + " is damaged: its line 2 holds no number from -2147483648 to 2147483647" + kept},
        {"empty", "", shown + " is damaged: it ends after 0 of its nine lines" + kept},
        {"fifo", "fifo", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go first: the missing case needs no file, and mkfifo
        // fails on a name already taken.
        std::filesystem::remove(folders.dataFile("Monitor.tvy"));
        // An ordinary open for reading would wait here for a writer that never comes, so the
        // reader has to recognise the FIFO and refuse it.
        if (c.bytes && std::string(c.bytes) == "fifo") ASSERT_EQ(::mkfifo(folders.dataFile("Monitor.tvy").c_str(), 0600), 0);
        else if (c.bytes) write(c.bytes);
        if (!c.box.empty() && c.box != "?") prompts.ExpectBox(c.box).icon(ui::Icon::Exclamation);
        if (c.box == "?") prompts.ExpectBox().icon(ui::Icon::Exclamation);
        suite::MonitorFile m;
        // 77 is not the default colour, so the comparison below also proves that a failed read
        // overwrites what the caller had in the record.
        m.TextColour = 77;
        EXPECT_FALSE(suite::ReadMonitorFile(path(), m));
        EXPECT_EQ(m, defaults);
        prompts.verify();
        if (c.box == "?") {
            const std::string& text = prompts.shown().back().text;
            EXPECT_EQ(text.rfind(shown + " is damaged: ", 0), 0u) << text;
            EXPECT_EQ(text, shown + " is damaged: it is not a plain file (a FIFO, a device or a socket): only a plain "
                            "file is opened" + kept) << text;
        }
        if (c.bytes && std::string(c.bytes) != "fifo") EXPECT_EQ(folders.read("Monitor.tvy"), c.bytes);
    }
    // Six cases, of which only the missing file raises no box.
    EXPECT_EQ(prompts.shown().size(), 5u);
}

TEST_F(MonitorFileTest, ALineWithoutANumberReadsZero) {
    // Lines two to four are empty, blank and a word, and each reads as 0. The file still has its
    // nine lines, so the read succeeds, unlike one with a number out of range. The first line ends
    // in a bare line feed, which is accepted too.
    write("Hi\n\r\n   \r\nred\r\n 0\r\n0 \r\n 10\r\n 4 \r\n 0 \r\n");
    suite::MonitorFile m;
    ASSERT_TRUE(suite::ReadMonitorFile(path(), m));
    EXPECT_EQ(m.TextColour, 0);
    EXPECT_EQ(m.MessageColour, 0);
    EXPECT_EQ(m.BackColour, 0);
    EXPECT_EQ(m.FoodStampTitle, 10);
    EXPECT_EQ(m.SlideInterval, 4);
}

// One stored number carries two switches: the tens digit is the title, the units digit hides the
// food stamp totals. So 10 gives 1 and 0, and 11 gives 1 and 1.
TEST(MonitorOptions, TheFoodStampAndTitleItemSplits) {
    struct {
        int16_t item;
        int16_t title, noFoodStamp;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {10, 1, 0}, {11, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const suite::MonitorOptions o = suite::SplitFoodStampTitle(c.item);
        EXPECT_EQ(o.TitleFromReceipt, c.title);
        EXPECT_EQ(o.NoFoodStampTotals, c.noFoodStamp);
    }
}

TEST(MonitorOptions, SlideIntervalsInTicks) {
    // Indexes 4 to 10 have ticks of their own. The others follow 8 + 4 * index, even outside the
    // list: 3 gives 20, -1 gives 4, -2 gives 0 and 11 gives 52.
    const std::pair<int16_t, int> cases[] = {{0, 8},   {1, 12},  {2, 16},  {3, 20},  {4, 40},  {5, 60},
                                             {6, 80},  {7, 100}, {8, 120}, {9, 180}, {10, 240}, {-1, 4},
                                             {-2, 0},  {11, 52}};
    for (auto [index, ticks] : cases) EXPECT_EQ(suite::SlideTicks(index), ticks) << index;
}

}  // namespace
