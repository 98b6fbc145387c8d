// The delimited files users bring: the field count of the first line with its limit and messages, the
// items of a record across lines, the number rule of imported items and the position boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/delimited.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

namespace {

const char* const kTitle = "Import Utility";

std::string Items(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
    return line;
}

class FieldCount : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    ui::test::PromptScript prompts;
    int16_t count = -5;  // a failed count leaves what was there
    int16_t failed = 0;

    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::WriteBytes(tmp / name, bytes);
        return tmp / name;
    }
};

TEST_F(FieldCount, CountsTheItemsOfTheFirstLine) {
    struct Case {
        const char* what;
        std::string bytes;
        int16_t fields;
    } cases[] = {
        {"a quoted name with a comma", "\"Smith, John\",12.50,3\r\n\"Doe, Jane\",1,2\r\n", 3},
        {"199 items", Items(199) + "\r\n1\r\n", 199},
        {"an empty file", "", 0},
        {"line feeds only", "A1,B,C,D\nA2,B,C,D\n", 4},
        {"a byte-order mark", "\xEF\xBB\xBF" "A1,Widget\r\nA2,Gadget\r\n", 2},
        {"a last line without its end", "A1,B,", 3},
        {"no line ends, 199 items", Items(199), 199},
        {"empty lines and blanks before the first", "\r\n \t\r\n\nA1,B,C\r\n", 3},
        {"only empty lines", "\r\n  \r\n", 0},
    };
    for (const Case& c : cases) {
        count = -5;
        failed = 0;
        suite::fieldcount(file("in.txt", c.bytes), kTitle, count, failed);
        EXPECT_EQ(count, c.fields) << c.what;
        EXPECT_EQ(failed, 0) << c.what;
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(FieldCount, TwoHundredItemsAreRefusedWithOrWithoutLineEnds) {
    for (const std::string& bytes : {Items(200) + "\r\n1\r\n", Items(250)}) {
        prompts.ExpectBox("Records to large or no line feed/carriage return").title(kTitle).icon(ui::Icon::Information);
        failed = 0;
        suite::fieldcount(file("in.txt", bytes), kTitle, count, failed);
        EXPECT_EQ(failed, -1);
        EXPECT_EQ(count, -5);
    }
}

TEST_F(FieldCount, AMissingFileBeepsAndNamesTheProcedure) {
    prompts.ExpectBox("File not found\nIn Sub numberoffields.  ERROR:  53)").title("ASCII Test Utility").icon(
        ui::Icon::Information);
    suite::fieldcount(tmp / "missing.txt", "ASCII Test Utility", count, failed);
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(count, -5);
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(FieldCount, WritesNoFileBesideTheInput) {
    const std::string other = "keep me\r\n";
    file("ITEMS.TX2", other);
    suite::fieldcount(file("ITEMS.TXT", "A,B,C\r\n"), kTitle, count, failed);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(testsupport::ReadBytes(tmp / "ITEMS.TX2"), other);
    // A name ending in "2" is counted and stays as it was.
    const std::string items2 = file("ITEMS2", "A,B\r\n");
    suite::fieldcount(items2, kTitle, count, failed);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(testsupport::ReadBytes(items2), "A,B\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 3);
}

TEST_F(FieldCount, RecordsRunAcrossLinesAndTheFirstCodeLosesTheMark) {
    const std::string path = file("in.txt", "\xEF\xBB\xBF" "A1,Widget,\r\n2.50\r\nA2,\"Gadget, big\",3\r\n");
    suite::fieldcount(path, kTitle, count, failed);
    ASSERT_EQ(count, 3);
    files::FileTable t;
    suite::OpenDelimited(t, path, 1);
    std::vector<std::string> items;
    while (!t.Eof(1)) items.push_back(t.InputText(1));
    EXPECT_EQ(items, (std::vector<std::string>{"A1", "Widget", "", "2.50", "A2", "Gadget, big", "3"}));
}

// Files as spreadsheets write them: every reader takes its records through these reads.
TEST_F(FieldCount, SpreadsheetFilesGiveTheirRecordsExactly) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> items;
    } cases[] = {
        {"doubled quotes", "\"Widget, large \"\"XL\"\"\",5\r\n\"\"\"Best\"\" buy\",\"\"\"\"\r\n",
         {"Widget, large \"XL\"", "5", "\"Best\" buy", "\""}},
        {"an empty line between", "A1,One\r\n\r\nA2,Two\r\n", {"A1", "One", "A2", "Two"}},
        {"a line of blanks between", "A1,One\r\n  \t \r\nA2,Two\r\n", {"A1", "One", "A2", "Two"}},
        {"a trailing empty line", "A1,One\r\nA2,Two\r\n\r\n", {"A1", "One", "A2", "Two"}},
        {"trailing blanks without a line end", "A1,One\r\n   ", {"A1", "One"}},
        {"line feeds only", "\nA1,One\n\n\nA2,Two\n\n", {"A1", "One", "A2", "Two"}},
        {"a last empty item, then an empty line", "A1,\r\n\r\nA2,Two\r\n", {"A1", "", "A2", "Two"}},
        {"quoted blanks are an item", "A1,\"  \"\r\n", {"A1", "  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file("in.txt", c.bytes);
        count = -5;
        suite::fieldcount(path, kTitle, count, failed);
        EXPECT_EQ(count, 2);
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        std::vector<std::string> items;
        while (!t.Eof(1))
            for (int k = 0; k < count; ++k) items.push_back(t.InputText(1));
        EXPECT_EQ(items, c.items);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST(LineItems, CountAsInputReadsThem) {
    struct Case {
        std::string line;
        int items;
    } cases[] = {
        {"", 1}, {"a", 1}, {"a,b,c", 3}, {"a,b,", 3}, {" \"x, y\" , z", 2}, {"\"open, quote", 1}, {"\"a\"junk,b", 2},
        {"\"a \"\"b\"\", c\",d", 2}, {"\"\"\"\",\"\"", 2}, {"   ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(suite::CountLineItems(c.line, 200), c.items) << c.line;
    EXPECT_EQ(suite::CountLineItems(Items(500), 200), 200);
}

TEST(ImportNumber, ReadsWhatItShowsAndGivesZeroForTheRest) {
    struct Case {
        const char* text;
        const char* value;  // "" for no number
    } cases[] = {
        {"$1,250.00", "1250"}, {"1,250", "1250"},     {" -3.5 ", "-3.5"},    {"1E3", "1000"},
        {"12.34567", "12.3457"}, {"-$2.5", "-2.5"},   {"+.5", "0.5"},        {"7.", "7"},
        {"1,234,567.5", "1234567.5"}, {"2.5e-2", "0.025"}, {"0", "0"},      {"1E-20", "0"},
        {"1,25", ""},  {"1,2,3", ""}, {"1234,567", ""}, {",250", ""},  {"(5)", ""},  {"5-", ""},
        {"12a", ""},   {"&H10", ""},  {"", ""},         {"$", ""},     {".", ""},    {"1E", ""},
        {"1.2.3", ""}, {"$-5", ""},   {"1 000", ""},    {"\xE2\x82\xAC" "5", ""},
    };
    for (const Case& c : cases) {
        const std::optional<Money> v = suite::ImportNumberValue(c.text);
        if (*c.value == '\0') {
            EXPECT_FALSE(v) << c.text;
            EXPECT_EQ(suite::ImportNumber(c.text), Money()) << c.text;
        } else {
            ASSERT_TRUE(v) << c.text;
            EXPECT_EQ(*v, *Money::parse(c.value)) << c.text;
        }
    }
}

TEST(ImportNumber, ANumberBeyondTheAmountsIsAnOverflow) {
    for (const char* text : {"1E30", "99999999999999999999999"}) {
        try {
            (void)suite::ImportNumber(text);
            ADD_FAILURE() << text;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 6) << text;
        }
    }
}

TEST(PositionBoxes, KeepOneToNinetyNine) {
    struct Case {
        const char* typed;
        const char* shown;
        int16_t position;
    } cases[] = {
        {"100", "", 0}, {"0", "", 0}, {"-1", "", 0}, {"2.4", "", 0}, {".5", "", 0}, {"7", "7", 7},
        {".9", ".9", 1}, {"99", "99", 99}, {"ab", "", 0}, {"", "", 0}, {"1.5", "", 0},
    };
    for (const Case& c : cases) {
        const suite::FieldPosition p = suite::PositionFromBox(c.typed);
        EXPECT_EQ(p.text, c.shown) << c.typed;
        EXPECT_EQ(p.position, c.position) << c.typed;
    }
}

}  // namespace
