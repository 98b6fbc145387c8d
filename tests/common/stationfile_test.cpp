// The station file's one reader and writer: how many items a file gives, what a short or damaged file
// leaves in the record, and the bytes written.
#include <gtest/gtest.h>

#include "common/stationfile.h"
#include "fixture.h"
#include "platform/runtime/dates.h"

namespace {

// A whole station file, one item to a line.
const char* const kLines[17] = {"0", "\"/srv/pos/posdata/\"", "7", "255", "65280", "16777215", "65535",
                                "#2026-12-13 09:05:00#", "2", "-1", "0", "65280", "155", "1", "1",
                                "\"Receipt Tape, front\"", "\"LPT1:\""};

// Gives the file cut after its first count items, each with its line end. The count may be 0 to
// 17, the length of kLines; 17 gives the whole file.
std::string FirstLines(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string(kLines[i]) + "\r\n";
    return bytes;
}

// A record whose every member differs from the file's, to see which members a read changed.
StationSettingsRecord Untouched() {
    StationSettingsRecord s;
    s.ServerMode = 9;
    s.ServerPath = "untouched";
    s.RetryCount = 99;
    // No colour in the file is negative, so -5 marks a colour that was not read.
    s.TextColour = s.BoxBackColour = s.BoxTextColour = s.FocusColour = -5;
    s.RentalDue = rt::MakeDate(2001, 1, 1, 0, 0, 0);
    s.RentalTime = s.RentalKeep = 99;
    s.CustomerDisplayBackColour = s.CustomerDisplayTextColour = s.CustomerDisplayFrameColour = -5;
    s.Layout800 = s.MouseToolbar = 99;
    s.PrinterDevice = s.PrinterPort = "untouched";
    return s;
}

// Item n (1-based) of a record, as text, to compare read and untouched items alike.
std::string Item(const StationSettingsRecord& s, int n) {
    switch (n) {
        case 1: return std::to_string(s.ServerMode);
        case 2: return s.ServerPath;
        case 3: return std::to_string(s.RetryCount);
        case 4: return std::to_string(s.TextColour);
        case 5: return std::to_string(s.BoxBackColour);
        case 6: return std::to_string(s.BoxTextColour);
        case 7: return std::to_string(s.FocusColour);
        case 8: return std::to_string(s.RentalDue.serial);
        case 9: return std::to_string(s.RentalTime);
        case 10: return std::to_string(s.RentalKeep);
        case 11: return std::to_string(s.CustomerDisplayBackColour);
        case 12: return std::to_string(s.CustomerDisplayTextColour);
        case 13: return std::to_string(s.CustomerDisplayFrameColour);
        case 14: return std::to_string(s.Layout800);
        case 15: return std::to_string(s.MouseToolbar);
        case 16: return s.PrinterDevice;
        // Item 17, the port. Any number outside 1 to 16 lands here too, so callers keep to 1 to
        // 17.
        default: return s.PrinterPort;
    }
}

// Adds nothing to SuiteTest but a name for the group.
class StationFile : public SuiteTest {};

// ReadStationFile fills the record in file order and stops at the first item missing or wrong.
// Items counts those taken, and the members after them keep what the caller had put there.
TEST_F(StationFile, ReadsTheItemsAFileGivesAndLeavesTheOthers) {
    // Read once from a whole file, this record is then the measure for the cut ones, which is why
    // the reading is asserted.
    StationSettingsRecord whole = Untouched();
    folders.write("Sdata.tvy", FirstLines(17));
    ASSERT_TRUE(suite::ReadStationFile(folders.dataFile("Sdata.tvy"), whole).Complete());
    EXPECT_EQ(whole.ServerPath, "/srv/pos/posdata/");
    EXPECT_EQ(whole.RentalDue, rt::MakeDate(2026, 12, 13, 9, 5, 0));
    // The quotes around a text are dropped, and a comma inside them does not split the item.
    EXPECT_EQ(whole.PrinterDevice, "Receipt Tape, front");

    // Error 62 is a file that ends too soon, 13 an item of the wrong kind. In the fourth case
    // "blue" stands in place of item 4 and items 5 to 17 follow unharmed; still only three are
    // taken.
    struct Case {
        std::string bytes;
        int items, error;
        bool hadContent;
    } cases[] = {
        {FirstLines(5), 5, 62, true},        // cut after item 5
        {FirstLines(8), 8, 62, true},        // cut after the date
        {FirstLines(16), 16, 62, true},      // the port missing
        {FirstLines(3) + "blue\r\n" + FirstLines(17).substr(FirstLines(4).size()), 3, 13, true},
        {FirstLines(1) + "\"/srv/pos/posdata/\"", 2, 62, true},  // no line end after the last item
        {"", 0, 62, false},                  // an empty file is no damaged file
    };
    for (const Case& c : cases) {
        folders.write("Sdata.tvy", c.bytes);
        StationSettingsRecord s = Untouched();
        const suite::StationFileRead r = suite::ReadStationFile(folders.dataFile("Sdata.tvy"), s);
        EXPECT_EQ(r.Items, c.items) << c.bytes;
        EXPECT_EQ(r.Error, c.error) << c.bytes;
        EXPECT_EQ(r.HadContent, c.hadContent) << c.bytes;
        // After a file cut at 5, items 1 to 5 must equal the whole reading and items 6 to 17 the
        // untouched record.
        for (int n = 1; n <= 17; ++n)
            EXPECT_EQ(Item(s, n), Item(n <= c.items ? whole : Untouched(), n)) << "item " << n << " of " << c.bytes;
    }

    std::filesystem::remove(folders.dataFile("Sdata.tvy"));
    StationSettingsRecord s = Untouched();
    const suite::StationFileRead missing = suite::ReadStationFile(folders.dataFile("Sdata.tvy"), s);
    EXPECT_EQ(missing.Items, 0);
    // A missing file gives 53 where an empty one gives 62. Both have no items and no content, so
    // the error number alone tells them apart.
    EXPECT_EQ(missing.Error, 53);
    EXPECT_FALSE(missing.HadContent);
}

// Errors 62 and 13 have wordings of their own; for another error, such as 70, the error's own text
// is passed on.
TEST_F(StationFile, ProblemsNamedInTheDamagedFilesReport) {
    EXPECT_EQ(suite::StationFileProblem({5, 62, "Input past end of file", true}), "it ends before its 17 items");
    EXPECT_EQ(suite::StationFileProblem({3, 13, "Type mismatch", true}), "an item is not of its kind");
    EXPECT_EQ(suite::StationFileProblem({0, 70, "Permission denied", true}), "Permission denied");
}

TEST_F(StationFile, WritesOneItemALineTextsQuotedTheDateALiteral) {
    StationSettingsRecord s;
    folders.write("Sdata.tvy", FirstLines(17));
    ASSERT_TRUE(suite::ReadStationFile(folders.dataFile("Sdata.tvy"), s).Complete());
    // Removed so that the bytes compared below can come from the writer alone.
    std::filesystem::remove(folders.dataFile("Sdata.tvy"));
    suite::WriteStationFile(folders.dataFile("Sdata.tvy"), s);
    // Reading and writing back gives the same bytes, including the quotes, the # signs and the
    // line end after the last item.
    EXPECT_EQ(folders.read("Sdata.tvy"), FirstLines(17));

    // A record with nothing set but its colours still gives 17 lines: empty texts as a pair of
    // quotes, the unset date as #00:00:00#.
    StationSettingsRecord fresh;
    suite::DefaultColors(fresh, suite::kRegisterItem13);
    // The file from the writing before is still there, so this also shows that it is replaced and
    // not added to.
    suite::WriteStationFile(folders.dataFile("Sdata.tvy"), fresh);
    EXPECT_EQ(folders.read("Sdata.tvy"),
              "0\r\n\"\"\r\n0\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n#00:00:00#\r\n0\r\n0\r\n0\r\n65280\r\n"
              "155\r\n0\r\n0\r\n\"\"\r\n\"\"\r\n");
}

}  // namespace
