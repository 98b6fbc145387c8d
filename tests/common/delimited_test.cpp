// The delimited files users bring: the field count of the first line with its limit and messages, the
// items of a record across lines, the number rule of imported items and the position boxes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/delimited.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

namespace {

const char* const kTitle = "Import Utility";

// Joins the numbers 1 to n with commas and puts none after the last, so Items(3) is "1,2,3" and
// the string holds exactly n items. The tests at the limit depend on that: one stray comma would
// add an empty item and turn 199 into 200.
std::string Items(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
    return line;
}

// Each test gets its own folder, its own script of expected boxes and the two variables that
// fieldcount reports through. The starting -5 is a number no case expects as a count, so a call
// that should have counted but wrote nothing shows up.
class FieldCount : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    ui::test::PromptScript prompts;
    int16_t count = -5;  // a failed count leaves what was there
    // Becomes -1 when a file is refused. Loops over several files set it back to 0 before each
    // call, so that a -1 left by the file before cannot pass for the result of this one.
    int16_t failed = 0;

    // Writes the bytes as given, line ends and marks included, and returns the path for the call
    // under test. Loops use the same name again, so each case replaces the file of the one before.
    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::WriteBytes(tmp / name, bytes);
        return tmp / name;
    }
};

TEST_F(FieldCount, CountsTheItemsOfTheFirstLine) {
    // The comma decides the count, not the text after it: "A1,B," is 3 because the last comma
    // opens an empty third item. A line end inside quotes does not end the record, so the cell of
    // two lines still gives 5. Blank lines before the first record are passed over, and a file of
    // nothing else gives 0 without being a failure.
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
        {"a first record with a cell of two lines", "\"A2\",\"Two-line\r\ndescription\",2.5,1.5,20\r\nB3,x,3,2,30\r\n", 5},
        {"a first cell of two lines ending in LF", "\"Line one\nline two\",X,Y\n", 3},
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
    // Together with the 199 items accepted above, 200 fixes the limit exactly. The second file has
    // no line end at all, so the refusal must not depend on finding one. The count is not reset
    // between the two passes, because a refusal must leave the -5 alone.
    for (const std::string& bytes : {Items(200) + "\r\n1\r\n", Items(250)}) {
        prompts.ExpectBox("Records to large or no line feed/carriage return").title(kTitle).icon(ui::Icon::Information);
        failed = 0;
        suite::fieldcount(file("in.txt", bytes), kTitle, count, failed);
        EXPECT_EQ(failed, -1);
        EXPECT_EQ(count, -5);
    }
}

TEST_F(FieldCount, AMissingFileBeepsAndNamesTheProcedure) {
    // The box joins the runtime's error text, a line break, the lead-in and the error number with
    // its closing bracket. The name in the lead-in is numberoffields, not the name of the function
    // called here. The title is the one the caller passed in.
    prompts.ExpectBox("File not found\nIn Sub numberoffields.  ERROR:  53)").title("ASCII Test Utility").icon(
        ui::Icon::Information);
    suite::fieldcount(tmp / "missing.txt", "ASCII Test Utility", count, failed);
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(count, -5);
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(FieldCount, WritesNoFileBesideTheInput) {
    // The neighbour has the input's name with its last letter turned into a 2. Its bytes are
    // compared after the count, so a working copy written under that name would be caught.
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
    // Three entries are the ones this test wrote itself: ITEMS.TX2, ITEMS.TXT and ITEMS2. A fourth
    // would be something the count left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 3);
}

// A spreadsheet's "Unicode text" (UTF-16, tab-separated) cannot be read as items: it is refused with what to do.
TEST_F(FieldCount, Utf16TextIsRefusedWithWhatToDo) {
    // The lengths 14 and 12 are given because the text holds zero bytes, and a string built from
    // the literal alone would stop at the first. The literal is split before "A" and "1" because
    // the hex and octal escapes would otherwise take in those characters. The two files cover both
    // byte orders.
    for (const std::string& bytes : {std::string("\xFF\xFE" "A\0" "1\0\t\0W\0\r\0\n\0", 14),
                                     std::string("\xFE\xFF\0A\0,\0B\0\r\0\n", 12)}) {
        prompts.ExpectBox("This file is Unicode (UTF-16) text, which cannot be read here.  Save it as comma-delimited "
                          "text (CSV) and open it again.")
            .title(kTitle)
            .icon(ui::Icon::Information);
        failed = 0;
        suite::fieldcount(file("in.txt", bytes), kTitle, count, failed);
        EXPECT_EQ(failed, -1);
        EXPECT_EQ(count, -5);
    }
}

// A database (the store's own file or any copy of it, or a journal of one) is never read as text: its
// pages would reach what the reader shows or imports.
TEST_F(FieldCount, ADatabaseIsNeverReadAsText) {
    const std::string rows = "1,Coffee Mug,8.99\r\n2,Tea,1.00\r\n";
    // Each head stands before ordinary comma-separated rows in a file named .csv, so the refusal
    // has to come from the opening bytes, not from the name or the rest. The explicit 16 keeps the
    // zero byte that ends the first head.
    for (const std::string& head : {std::string("SQLite format 3\0", 16),
                                     std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8),
                                     std::string("\x37\x7f\x06\x82", 4)}) {
        const std::string path = file("posdata.csv", head + rows);
        const std::string text = path + " is a database, not a text file: it is not read.";
        prompts.ExpectBox(text).title(kTitle).icon(ui::Icon::Information);
        failed = 0;
        suite::fieldcount(path, kTitle, count, failed);
        prompts.verify();
        EXPECT_EQ(failed, -1);
        EXPECT_EQ(count, -5);
        // Both ways of opening must refuse the file as well, since a reader may open it without
        // counting first. They show no box but throw error 75 with the same text, which leaves the
        // showing to the caller.
        for (const bool lines : {false, true}) {
            files::FileTable t;
            try {
                if (lines) suite::OpenDelimitedLines(t, path, 1);
                else suite::OpenDelimited(t, path, 1);
                ADD_FAILURE() << "read as text";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_EQ(e.description(), text);
            }
            // The refusal comes after a handle number was asked for, so the number must be free
            // again: a caller that catches the error has nothing to close.
            EXPECT_FALSE(t.IsOpen(1));
        }
    }
    // A text that merely mentions the words is text.
    const std::string text = file("note.csv", "SQLite format 3 notes,1\r\n");
    // Here a blank follows the 3 where the database head above has a zero byte. That one byte
    // makes it text, with two items.
    suite::fieldcount(text, kTitle, count, failed);
    EXPECT_EQ(count, 2);
}

// Before an import changes anything: a file whose first record holds fewer fields than the highest
// position the import reads, and a Replace by a file that holds no record, are refused.
TEST_F(FieldCount, AnImportFileThatCannotFeedItsMappingIsRefused) {
    const std::string noRecord =
        "The import file holds no records.  Replacing the database with it would leave the table empty, so nothing "
        "has been changed.";
    const std::string tabs = "The first record of the import file holds 1 field, but field 3 is to be imported.  "
                             "Check that the file's fields are separated by commas.  Nothing has been changed.";
    // Here highest is the last field the mapping reads, replace empties the table first, and skip
    // passes over the first record as a heading. A tab is no separator, so "A1\tWidget\t1.5" is
    // one field and falls short of 3. An empty file is not measured against the mapping: Merge
    // goes on with it, and Replace refuses it for having no record. A lone heading counts as a
    // record unless skip is set.
    struct Case {
        const char* what;
        std::string bytes;
        int16_t highest;
        bool replace, skip;
        std::string refusal;  // "" goes on
    } cases[] = {
        {"tab-separated", "A1\tWidget\t1.5\r\nA2\tGadget\t2\r\n", 3, false, false, tabs},
        {"tab-separated, Replace", "A1\tWidget\t1.5\r\n", 3, true, false, tabs},
        {"two fields where three are read", "A1,Widget\r\n", 3, false, false,
         "The first record of the import file holds 2 fields, but field 3 is to be imported.  Check that the file's "
         "fields are separated by commas.  Nothing has been changed."},
        {"a fitting file", "A1,Widget,1.5\r\n", 3, true, false, ""},
        {"an empty file, Replace", "", 3, true, false, noRecord},
        {"empty lines only, Replace", "\r\n \r\n", 3, true, false, noRecord},
        {"a heading line only, Replace", "Code,Name,Price\r\n\r\n", 3, true, true, noRecord},
        {"a heading line that is a record", "Code,Name,Price\r\n", 3, true, false, ""},
        {"an empty file, Merge", "", 3, false, false, ""},
        {"a heading line only, Merge", "Code,Name,Price\r\n", 3, false, true, ""},
        {"a heading of two lines, then a record", "\"Co\r\nde\",Name,Price\r\nA1,W,1\r\n", 3, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file("in.txt", c.bytes);
        count = -5;
        suite::fieldcount(path, kTitle, count, failed);
        // The two ways of counting the first record must agree, on empty files too, because the
        // refusal on the next line is worked out from this count.
        EXPECT_EQ(suite::FirstRecordFields(path), count);
        EXPECT_EQ(suite::ImportFileRefusal(path, count, c.highest, c.replace, c.skip).value_or(""), c.refusal);
    }
    // The 0 in the middle is a field that takes no part, and the order of the positions does not
    // matter. The second argument is a ceiling: a position above it is left out, not cut down to
    // it.
    EXPECT_EQ(suite::HighestPosition(std::array<int16_t, 3>{2, 0, 7}, 99), 7);
    EXPECT_EQ(suite::HighestPosition(std::array<int16_t, 3>{2, 0, 7}, 5), 2);  // 7 lies beyond the record
    EXPECT_TRUE(prompts.shown().empty());
}

// The pointer at each read of the check below.
std::vector<int> gPointers;
void NotePointer(const std::string&, int64_t) { gPointers.push_back(ui::MousePointer()); }

// Before a run, every line of the file makes one record of the first record's items: a line of fewer or
// more is named, a quoted item's line end and an empty line are no line of their own. The check reads
// the whole file under the hourglass (a file of millions of lines takes seconds).
TEST_F(FieldCount, ALineThatDoesNotMakeOneRecordIsNamed) {
    struct Case {
        const char* what;
        std::string bytes;
        int16_t fields;
        bool skip;
        std::string refusal;  // "" goes on
    } cases[] = {
        {"lines of three", "A1,W,1\r\nA2,G,2\r\n", 3, false, ""},
        {"a quoted line end and an empty line", "A1,\"W\r\nide\",1\r\n\r\nA2,G,2", 3, false, ""},
        {"a line of two", "A1,W,1\r\nA2,G\r\nA3,T,3\r\n", 3, false,
         "Line 2 of the file holds 2 items, fewer than the 3 of each record: an item or a comma is missing there.  "
         "Nothing has been changed."},
        {"a last line of one", "A1,W\r\nA2", 2, false,
         "Line 2 of the file holds 1 item, fewer than the 2 of each record: an item or a comma is missing there.  "
         "Nothing has been changed."},
        {"a comma after the last item", "A1,W,1\r\nA2,G,2,\r\n", 3, false,
         "Line 2 of the file holds more than the 3 items of each record: an item or a comma too many there.  "
         "Nothing has been changed."},
        {"a heading of other items, passed over", "Code,Name\r\nA1,W,1\r\n", 3, true, ""},
        {"a heading, then a line of four", "Code,Name,Price\r\nA1,W,1\r\nA2,G,2,9\r\n", 3, true,
         "Line 3 of the file holds more than the 3 items of each record: an item or a comma too many there.  "
         "Nothing has been changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files::FileTable t;
        suite::OpenDelimited(t, file("in.txt", c.bytes), 1);
        gPointers.clear();
        files::SetReadHook(&NotePointer);
        const auto refusal = suite::RecordOutOfLine(t, 1, c.fields, c.skip);
        // Taken off before the InputText below, which reads with the default pointer and is no
        // part of the check.
        files::SetReadHook(nullptr);
        EXPECT_EQ(refusal.value_or(""), c.refusal);
        // Without this the loop on the next line would pass over an empty list and prove nothing
        // about the pointer.
        ASSERT_FALSE(gPointers.empty());
        for (const int pointer : gPointers) EXPECT_EQ(pointer, ui::vbHourglass);
        EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
        // With skip set the next item is still "Code": the check passes over the heading only for
        // itself, and the run has to pass over it again.
        EXPECT_EQ(t.InputText(1), c.skip ? "Code" : "A1");  // the run's reading is where it was
    }
}

TEST_F(FieldCount, RecordsRunAcrossLinesAndTheFirstCodeLosesTheMark) {
    // The first line ends in a comma, so its third item is empty and the record is complete there.
    // "2.50" on the next line is then the first item of what follows, not the third of the first
    // record.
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
    // Each record here has two items. Blanks on a line of their own give no item, but quoted
    // blanks do, and so does the nothing after the comma in "A1,". Inside quotes, line ends and
    // empty lines are kept byte for byte and a doubled quote becomes one. The last two cases
    // expect the same word: a lone E9 and the pair C3 A9 both read as é, even though both files
    // begin with the UTF-8 mark.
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
        {"a cell of two lines (CR LF)", "\"A2\",\"Two-line\r\ndescription\"\r\n\"B3\",Plain\r\n",
         {"A2", "Two-line\r\ndescription", "B3", "Plain"}},
        {"a cell of two lines (LF)", "A2,\"Two\nlines\"\nB3,Plain\n", {"A2", "Two\nlines", "B3", "Plain"}},
        {"a cell of two lines (CR)", "A2,\"Two\rlines\"\rB3,Plain\r", {"A2", "Two\rlines", "B3", "Plain"}},
        {"a first cell of two lines", "\"Line one\r\nline two\",X\r\nB3,Y\r\n", {"Line one\r\nline two", "X", "B3", "Y"}},
        {"an empty line and a doubled quote inside a cell", "A1,\"one \"\"1\"\"\r\n\r\nthree\"\r\nB3,Y\r\n",
         {"A1", "one \"1\"\r\n\r\nthree", "B3", "Y"}},
        {"a byte-order mark, then Windows-1252", "\xEF\xBB\xBF\"X1\",Caf\xE9\r\n", {"X1", "Caf\u00E9"}},
        {"a byte-order mark, then UTF-8", "\xEF\xBB\xBF\"X1\",Caf\xC3\xA9\r\n", {"X1", "Caf\u00E9"}},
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
        // The end is asked for only between records. A trailing empty line must therefore already
        // count as the end, or the loop would go round again for a record that is not there.
        while (!t.Eof(1))
            for (int k = 0; k < count; ++k) items.push_back(t.InputText(1));
        EXPECT_EQ(items, c.items);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST(LineItems, CountAsInputReadsThem) {
    // This counts one line by itself, so an empty line is one empty item, while fieldcount gives 0
    // for an empty file. Text after a closing quote belongs to the same item, so "a"junk,b is 2.
    struct Case {
        std::string line;
        int items;
    } cases[] = {
        {"", 1}, {"a", 1}, {"a,b,c", 3}, {"a,b,", 3}, {" \"x, y\" , z", 2}, {"\"a\"junk,b", 2},
        {"\"a \"\"b\"\", c\",d", 2}, {"\"\"\"\",\"\"", 2}, {"   ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(suite::CountLineItems(c.line, 200), c.items) << c.line;
    // The second argument caps the result: 500 items come back as 200. A result equal to the cap
    // therefore means that many or more.
    EXPECT_EQ(suite::CountLineItems(Items(500), 200), 200);
    // A quote that never closes holds no count: it is the file's error, as Input # reads it.
    try {
        suite::CountLineItems("\"open, quote", 200);
        ADD_FAILURE() << "a quote that never closes was counted";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 515);
    }
}

TEST(ImportNumber, ReadsWhatItShowsAndGivesZeroForTheRest) {
    // Commas must mark groups of three after a first group of one to three digits, so "1,250" is
    // read while "1,25" and "1234,567" are not. The minus goes before the dollar sign, never after
    // it. Values are rounded to four decimals: 12.34567 gives 12.3457, and 1E-20 gives 0, which
    // still counts as a number.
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
            // ImportNumber turns unreadable text into zero, the same result as for "0". Code that
            // has to tell the two apart needs ImportNumberValue.
            EXPECT_EQ(suite::ImportNumber(c.text), Money()) << c.text;
        } else {
            ASSERT_TRUE(v) << c.text;
            EXPECT_EQ(*v, *Money::parse(c.value)) << c.text;
        }
    }
}

TEST(ImportNumber, ANumberBeyondTheAmountsIsAnOverflow) {
    // Both texts are well-formed numbers, so they are not treated like "12a": the size raises
    // error 6 instead of quietly giving zero.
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
    // A refused entry clears the box and gives position 0. Of the entries with a fraction only
    // ".9" stays: its text is kept as typed while the position becomes 1. So text and position can
    // differ, and the position is the one to use.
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
