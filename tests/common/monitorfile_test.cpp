#include "common/monitorfile.h"

#include <gtest/gtest.h>

#include "common/filenames.h"
#include "tests/common/fixture.h"

namespace {

class MonitorFileTest : public SuiteTest {
protected:
    std::string path() const { return suite::StationFilePath(st, suite::fn::Monitor); }
    void write(const std::string& bytes) const { folders.write("Monitor.tvy", bytes); }
};

TEST_F(MonitorFileTest, AMessageWithCommasAndQuotesIsReadWholeAndTheItemsAfterItRight) {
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
    suite::WriteMonitorFile(path(), m);
    EXPECT_EQ(folders.read("Monitor.tvy"),
              "  Sale, today only\r\n 0 \r\n 155 \r\n-2147483633 \r\n 1 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n");
    suite::MonitorFile back;
    ASSERT_TRUE(suite::ReadMonitorFile(path(), back));
    m.MessageText = "Sale, today only";  // leading blanks are not part of what is read
    EXPECT_EQ(back, m);
}

// Anything short of nine readable items gives every default, not a mix.
TEST_F(MonitorFileTest, AMissingShortOrOutOfRangeFileGivesEveryDefault) {
    const suite::MonitorFile defaults;
    EXPECT_EQ(defaults.MessageText, "Welcome . . . . . .Thanks for Shopping With Us!");
    EXPECT_EQ(defaults.BackColour, static_cast<int32_t>(0x8000000F));
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"eight items", "Hi\r\n 255 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 2 \r\n"},
        {"a 16-bit item out of range", "Hi\r\n 255 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 40000 \r\n 0 \r\n"},
        {"a colour out of range", "Hi\r\n 4294967296 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 1 \r\n 2 \r\n 0 \r\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folders.dataFile("Monitor.tvy"));
        if (c.bytes) write(c.bytes);
        suite::MonitorFile m;
        m.TextColour = 77;
        EXPECT_FALSE(suite::ReadMonitorFile(path(), m));
        EXPECT_EQ(m, defaults);
    }
}

TEST_F(MonitorFileTest, ALineWithoutANumberReadsZero) {
    write("Hi\n\r\n   \r\nred\r\n 0\r\n0 \r\n 10\r\n 4 \r\n 0 \r\n");
    suite::MonitorFile m;
    ASSERT_TRUE(suite::ReadMonitorFile(path(), m));
    EXPECT_EQ(m.TextColour, 0);
    EXPECT_EQ(m.MessageColour, 0);
    EXPECT_EQ(m.BackColour, 0);
    EXPECT_EQ(m.FoodStampTitle, 10);
    EXPECT_EQ(m.SlideInterval, 4);
}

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
    const std::pair<int16_t, int> cases[] = {{0, 8},   {1, 12},  {2, 16},  {3, 20},  {4, 40},  {5, 60},
                                             {6, 80},  {7, 100}, {8, 120}, {9, 180}, {10, 240}, {-1, 4},
                                             {-2, 0},  {11, 52}};
    for (auto [index, ticks] : cases) EXPECT_EQ(suite::SlideTicks(index), ticks) << index;
}

}  // namespace
