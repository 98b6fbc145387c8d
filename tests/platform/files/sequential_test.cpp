#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

using files::Mode;

Money M(const char* t) { return *Money::parse(t); }

int SequentialErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class Sequential : public ::testing::Test {
protected:
    std::string path(const std::string& name = "seq.txt") { return dir / name; }
    std::string bytes(const std::string& name = "seq.txt") { return testsupport::ReadBytes(dir / name); }
    void put(const std::string& content, const std::string& name = "seq.txt") { testsupport::WriteBytes(dir / name, content); }
    testsupport::TempDir dir;
    files::FileTable t;
};

TEST_F(Sequential, WriteListsHaveTheirExactBytes) {
    t.Open(path(), Mode::Output, 1);
    t.Write(1, {"Sales Tax", 7.25, M("-12.5"), 0, true, false, files::kNull, files::Value()});
    t.Write(1, {rt::MakeDate(2026, 12, 13, 10, 30, 5), rt::MakeDate(2026, 12, 13), rt::TimeSerial(8, 0, 0), rt::Date{}});
    t.Write(1, {"Café ©", 16711680});
    t.Write(1, {});
    t.Close(1);
    EXPECT_EQ(bytes(),
              "\"Sales Tax\",7.25,-12.5,0,#TRUE#,#FALSE#,#NULL#,\r\n"
              "#2026-12-13 10:30:05#,#2026-12-13#,#08:00:00#,#00:00:00#\r\n"
              "\"Caf\xE9 \xA9\",16711680\r\n"
              "\r\n");
}

// A text that the list or the line cannot give back (a line end ends it there and moves every later
// item; a character Windows-1252 has not comes back as "?") is refused naming its field, and nothing of
// the statement reaches the file.
TEST_F(Sequential, TextsTheFileCannotGiveBackAreRefusedNamingTheirField) {
    struct Case {
        std::string text;
        const char* told;
    } cases[] = {
        {"North\rSouth", "the city holds a line break, which this file cannot keep: each of its values is one line"},
        {"North\nSouth", "the city holds a line break"},
        {"North\r\nSouth", "the city holds a line break"},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "the city holds \"\xc5\x81\", a character this file cannot keep (its text is "
                                           "Windows-1252)"},
        {"A\xff" "B", "the city holds a byte that is no character"},
    };
    for (const Case& c : cases) {
        t.Open(path(), Mode::Output, 1);
        t.Write(1, {"before"});
        const auto refusal = [&](const std::function<void()>& f) -> std::string {
            try {
                f();
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), files::kTextNotKept);
                return e.description();
            }
            return "written";
        };
        const std::string byWrite = refusal([&] { t.Write(1, {1, files::Field{"city", c.text}}); });
        const std::string byLine = refusal([&] { t.PrintLine(1, files::Field{"city", c.text}); });
        t.PrintLine(1, 7.25);
        t.Close(1);
        EXPECT_EQ(byWrite.substr(0, std::string(c.told).size()), c.told) << byWrite;
        EXPECT_EQ(byLine, byWrite);
        EXPECT_EQ(bytes(), "\"before\"\r\n 7.25 \r\n");
    }
    // What the file keeps goes through, the blanks and a zero byte included.
    t.Open(path(), Mode::Output, 1);
    t.PrintLine(1, files::Field{"city", std::string(" Caf\xc3\xa9,\t\"\0\"", 11)});
    t.Write(1, {files::Field{"city", std::string("\"\0,", 3)}});
    t.Close(1);
    EXPECT_EQ(bytes(), std::string(" Caf\xe9,\t\"\0\"\r\n\"\"\"\0,\"\r\n", 20));
}

// Write # then Input # gives back every item, as the settings files rely on.
TEST_F(Sequential, WriteThenInputRoundTrip) {
    struct Row { std::vector<files::Value> items; std::vector<std::string> texts; } rows[] = {
        {{"plain", "with, comma", "  blanks kept  ", ""}, {"plain", "with, comma", "  blanks kept  ", ""}},
        {{-5, M("-0.01"), -1.5e-7, 0}, {"-5", "-.01", "-1.5E-07", "0"}},
        {{"last is empty", files::Value()}, {"last is empty", ""}},
        {{rt::MakeDate(1999, 1, 2, 23, 59, 59)}, {"1999-01-02 23:59:59"}},
        {{"Ünïcode €"}, {"Ünïcode €"}},
    };
    t.Open(path(), Mode::Output, 1);
    for (const auto& r : rows) t.Write(1, r.items);
    t.Close(1);

    t.Open(path(), Mode::Input, 1);
    for (const auto& r : rows)
        for (const auto& text : r.texts) EXPECT_EQ(t.InputText(1), text);
    EXPECT_TRUE(t.Eof(1));
    EXPECT_EQ(SequentialErrorOf([&] { t.InputText(1); }), rt::err::kInputPastEnd);
    t.Close(1);

    // Typed reads of the same items.
    t.Open(path(), Mode::Input, 1);
    for (int i = 0; i < 4; ++i) t.InputText(1);
    EXPECT_EQ(t.InputInt16(1), -5);
    EXPECT_EQ(t.InputMoney(1), M("-0.01"));
    EXPECT_DOUBLE_EQ(t.InputDouble(1), -1.5e-7);
    EXPECT_EQ(t.InputMoney(1), M("0"));
    t.InputText(1);
    EXPECT_EQ(t.InputMoney(1), M("0"));  // the empty last item
    EXPECT_EQ(t.InputDate(1), rt::MakeDate(1999, 1, 2, 23, 59, 59));
}

// A text holding a double quote (an inch mark, a nickname) is written with the quote doubled and read back
// whole, a comma inside it and all.
TEST_F(Sequential, AQuoteInsideATextIsDoubledAndReadBack) {
    t.Open(path(), Mode::Output, 1);
    t.Write(1, {"say \"hi\" now", "next"});
    t.Write(1, {"a \"b, c\" d", "TV55\"", "\"", 7});
    t.Close(1);
    EXPECT_EQ(bytes(), "\"say \"\"hi\"\" now\",\"next\"\r\n\"a \"\"b, c\"\" d\",\"TV55\"\"\",\"\"\"\",7\r\n");
    for (const files::ItemForm form : {files::ItemForm::Statement, files::ItemForm::Delimited}) {
        SCOPED_TRACE(static_cast<int>(form));
        t.Open(path(), Mode::Input, 1, {.items = form});
        EXPECT_EQ(t.InputText(1), "say \"hi\" now");
        EXPECT_EQ(t.InputText(1), "next");
        EXPECT_EQ(t.InputText(1), "a \"b, c\" d");
        EXPECT_EQ(t.InputText(1), "TV55\"");
        EXPECT_EQ(t.InputText(1), "\"");
        EXPECT_EQ(t.InputInt16(1), 7);
        EXPECT_TRUE(t.Eof(1));
        t.Close(1);
    }
    // A file an earlier version wrote, its inner quote single: read as it always was.
    put("\"A\"1\",7\r\n");
    t.Open(path(), Mode::Input, 1);
    EXPECT_EQ(t.InputText(1), "A");
    EXPECT_EQ(t.InputInt16(1), 7);
    t.Close(1);
}

TEST_F(Sequential, InputSkipsBlanksAndTakesEveryLineEnd) {
    put("  12 , \"x y\" ,abc def  \r\n-3\n\t4.5\r#TRUE#,#2026-01-02#,\r\n\r\nlast");
    t.Open(path(), Mode::Input, 1);
    EXPECT_EQ(t.InputInt16(1), 12);
    EXPECT_EQ(t.InputText(1), "x y");
    EXPECT_EQ(t.InputText(1), "abc def");
    EXPECT_EQ(t.InputInt32(1), -3);
    EXPECT_EQ(t.InputMoney(1), M("4.5"));
    EXPECT_TRUE(t.InputBool(1));
    EXPECT_EQ(t.InputDate(1), rt::MakeDate(2026, 1, 2));
    EXPECT_EQ(t.InputText(1), "");  // after the trailing comma
    EXPECT_EQ(t.InputText(1), "");  // the empty line
    EXPECT_FALSE(t.Eof(1));
    EXPECT_EQ(t.InputText(1), "last");
    EXPECT_TRUE(t.Eof(1));
    EXPECT_EQ(SequentialErrorOf([&] { t.InputText(1); }), rt::err::kInputPastEnd);
}

TEST_F(Sequential, ANonNumberReadIntoANumberIsATypeMismatch) {
    put("\"Sales Tax\",abc\r\n");
    t.Open(path(), Mode::Input, 1);
    EXPECT_EQ(SequentialErrorOf([&] { t.InputMoney(1); }), rt::err::kTypeMismatch);
    EXPECT_EQ(SequentialErrorOf([&] { t.InputInt16(1); }), rt::err::kTypeMismatch);
}

TEST_F(Sequential, LineInputTakesWholeLinesOfAnyEnding) {
    put("first, with \"quotes\"\r\n\r\n  second  \nthird\rfourth");
    t.Open(path(), Mode::Input, 1);
    for (const char* line : {"first, with \"quotes\"", "", "  second  ", "third", "fourth"})
        EXPECT_EQ(t.LineInput(1), line);
    EXPECT_TRUE(t.Eof(1));
    EXPECT_EQ(SequentialErrorOf([&] { t.LineInput(1); }), rt::err::kInputPastEnd);
}

TEST_F(Sequential, PrintPlacesItemsInZonesAndColumns) {
    t.Open(path(), Mode::Output, 1);
    t.Print(1, {5});                                         // " 5 "
    t.Print(1, {-2.5, files::kSemi, "x"});                   // "-2.5 x"
    t.Print(1, {"a", files::kZone, "b", files::kZone, 1});   // zones of 14
    t.Print(1, {"abc", files::Tab{6}, "d", files::Tab{3}, "e"});  // a Tab left of the column starts a line
    t.Print(1, {"p", files::Spc{3}, "q", files::kSemi});     // no line end
    t.Print(1, {files::kZone, "r"});                         // continues the line, next zone
    t.Print(1, {});
    t.Print(1, {M("1234.5"), files::kSemi, true, files::kSemi, files::kNull});
    t.Print(1, {rt::MakeDate(2026, 12, 13, 14, 5, 0)});
    t.Close(1);
    EXPECT_EQ(bytes(),
              " 5 \r\n"
              "-2.5 x\r\n"
              "a             b              1 \r\n"
              "abc  d\r\n  e\r\n"
              "p   q         r\r\n"
              "\r\n"
              " 1234.5 TrueNull\r\n"
              "12/13/2026 2:05:00 PM\r\n");
}

TEST_F(Sequential, AppendAddsAtTheEnd) {
    put("one\r\n");
    t.Open(path(), Mode::Append, 1);
    t.Print(1, {"two"});
    t.Close(1);
    EXPECT_EQ(bytes(), "one\r\ntwo\r\n");

    // A disk that fills part way through a line: the line goes again whole, and the next append follows the
    // lines before it, not a cut one.
    t.Open(path(), Mode::Append, 1);
    files::SetWriteRoom(4);
    try {
        t.Print(1, {"a line longer than the room left"});
        ADD_FAILURE() << "the append did not fail";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 61);
    }
    files::SetWriteRoom(-1);
    EXPECT_EQ(bytes(), "one\r\ntwo\r\n");
    t.Print(1, {"three"});
    t.Close(1);
    EXPECT_EQ(bytes(), "one\r\ntwo\r\nthree\r\n");
}

// A file written in place (Output without a whole replacement, as a run's log or report is written while
// the run goes) whose disk fills part way through a line ends with the lines before it, never a cut one.
TEST_F(Sequential, OutputInPlaceEndsAtTheLastWholeStatementWhenTheDiskFills) {
    t.Open(path(), Mode::Output, 1);
    t.Print(1, {"one"});
    files::SetWriteRoom(4);
    EXPECT_EQ(SequentialErrorOf([&] { t.Print(1, {"a line longer than the room left"}); }), rt::err::kDiskFull);
    files::SetWriteRoom(-1);
    t.Close(1);
    EXPECT_EQ(bytes(), "one\r\n");
}

TEST_F(Sequential, UsersTextFilesAreUtf8WhenValidElseWindows1252) {
    put("\xEF\xBB\xBF" "Cr\xC3\xA8me,\"br\xC3\xBBl\xC3\xA9\"\r\n", "utf8.csv");
    put("Cr\xE8me,\"br\xFBl\xE9\"\r\n", "ansi.csv");
    for (const char* name : {"utf8.csv", "ansi.csv"}) {
        t.Open(path(name), Mode::Input, 1, {.encoding = files::Encoding::UserText});
        EXPECT_EQ(t.InputText(1), "Crème") << name;
        EXPECT_EQ(t.InputText(1), "brûlé") << name;
        t.Close(1);
    }
    // The suite's own files are always Windows-1252.
    t.Open(path("utf8.csv"), Mode::Input, 1);
    EXPECT_EQ(t.LineInput(1), "ï»¿CrÃ¨me,\"brÃ»lÃ©\"");
    t.Close(1);
    // A byte-order mark goes whatever follows it; the rest is read by the same rule.
    put("\xEF\xBB\xBF\"X1\",Caf\xE9\r\n", "bom1252.csv");
    t.Open(path("bom1252.csv"), Mode::Input, 1, {.encoding = files::Encoding::UserText});
    EXPECT_EQ(t.InputText(1), "X1");
    EXPECT_EQ(t.InputText(1), "Café");
    t.Close(1);
    t.Open(path("bom1252.csv"), Mode::Input, 1, {.encoding = files::Encoding::UserText});
    EXPECT_EQ(t.LineInput(1), "\"X1\",Café");
}

// A quoted item of an outside file runs to its closing quote over CR LF, LF and CR and keeps them, and
// Line Input # reads the whole record; the suite's own files end such an item at the line's end.
TEST_F(Sequential, AQuotedItemRunsOverLineEndsOnlyInOutsideFiles) {
    put("\"Two-line\r\ndescription\",A\r\n\"b\nc\",\"d\re\"\r\n\r\n\"x\"\"\r\n\"\"y\",Z\r\n");
    struct Form {
        files::ItemForm items;
        std::vector<std::string> texts;
        std::vector<std::string> lines;
    } forms[] = {
        {files::ItemForm::Statement,
         {"Two-line", "description\"", "A", "b", "c\"", "d", "e\"", "", "x\"", "", "Z"},
         {"\"Two-line", "description\",A", "\"b", "c\",\"d", "e\"", "", "\"x\"\"", "\"\"y\",Z"}},
        {files::ItemForm::Delimited,
         {"Two-line\r\ndescription", "A", "b\nc", "d\re", "x\"\r\n\"y", "Z"},
         {"\"Two-line\r\ndescription\",A", "\"b\nc\",\"d\re\"", "\"x\"\"\r\n\"\"y\",Z"}},
        // The ASCII test's form: the same records, and the empty line where it stands.
        {files::ItemForm::DelimitedLines,
         {"Two-line\r\ndescription", "A", "b\nc", "d\re", "", "x\"\r\n\"y", "Z"},
         {"\"Two-line\r\ndescription\",A", "\"b\nc\",\"d\re\"", "", "\"x\"\"\r\n\"\"y\",Z"}},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(static_cast<int>(f.items));
        std::vector<std::string> texts, lines;
        t.Open(path(), Mode::Input, 1, {.items = f.items});
        while (!t.Eof(1)) texts.push_back(t.InputText(1));
        t.Close(1);
        t.Open(path(), Mode::Input, 1, {.items = f.items});
        while (!t.Eof(1)) lines.push_back(t.LineInput(1));
        t.Close(1);
        EXPECT_EQ(texts, f.texts);
        EXPECT_EQ(lines, f.lines);
    }
}

std::string ErrorTextOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return std::to_string(e.number()) + " " + e.description();
    }
    return "no error";
}

// An outside file that ends inside a quoted item is refused where the item is read, by Input # and Line
// Input # alike, naming the line the quote opened on; the suite's own files end such an item at its line.
TEST_F(Sequential, AQuoteThatNeverClosesIsAnErrorNamingItsLine) {
    const std::string never = "The file ends inside a quoted item: the quote opened on line ";
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"the item of the first record",
         "A1,Widget,12.50,7.25,\"10\r\nB2,Gadget,3,1.5,4\r\nC3,Gizmo,0.99,0.5,100\r\nD4,Thing,5,2,8\r\n",
         "515 " + never + "1 is never closed."},
        {"after a cell of two lines and empty lines", "\"a\r\nb\",1\n\r\n\r2,\"x\"\"\r\n3,4\r\n",
         "515 " + never + "5 is never closed."},
        {"a quote alone at the end", "A,B\r\n\"", "515 " + never + "2 is never closed."},
        {"after a byte-order mark", "\xEF\xBB\xBF\"A", "515 " + never + "1 is never closed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        for (const files::ItemForm form : {files::ItemForm::Delimited, files::ItemForm::DelimitedLines}) {
            for (const bool lines : {false, true}) {
                t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = form});
                EXPECT_EQ(ErrorTextOf([&] {
                              for (;;) (void)(lines ? t.LineInput(1) : t.InputText(1));
                          }),
                          c.error);
                t.Close(1);
            }
        }
    }
    EXPECT_EQ(ErrorTextOf([] { files::LineItems("a,\"b\r\nc", 10, files::ItemForm::Delimited); }),
              "515 " + never + "1 is never closed.");
    // The suite's own form: the item ends at its line, as it always did.
    put("A,\"open\r\nB\r\n");
    t.Open(path(), Mode::Input, 1);
    EXPECT_EQ(t.InputText(1), "A");
    EXPECT_EQ(t.InputText(1), "open");
    EXPECT_EQ(t.InputText(1), "B");
}

// An item, a record and a line are bounded at 1 MB: one of exactly the bound reads whole, one byte more is
// refused with its own message, whether a quote never closes or the file has no delimiter at all; no
// more than the bound is ever held.
TEST_F(Sequential, ItemsRecordsAndLinesAreBoundedAtOneMegabyte) {
    const size_t mb = 1048576;
    ASSERT_EQ(files::kItemLengthLimit, mb);
    const std::string tail = " is longer than 1,048,576 bytes (1 MB): the file is not comma-delimited text, or a quote "
                             "in it is never closed.";
    const auto delimited = files::OpenOptions{.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited};

    put("a,\"" + std::string(mb, 'x') + "\"\r\n" + std::string(mb, 'y') + "\r\n");
    t.Open(path(), Mode::Input, 1, delimited);
    EXPECT_EQ(t.InputText(1), "a");
    EXPECT_EQ(t.InputText(1).size(), mb);
    EXPECT_EQ(t.InputText(1).size(), mb);
    t.Close(1);

    struct Case {
        const char* what;
        std::string bytes;
        files::OpenOptions options;
        bool lineInput;
        std::string error;
    } cases[] = {
        {"a quote that never closes in a large file", "A,B\r\nC,\"" + std::string(3 * mb, 'z'), delimited, false,
         "516 An item of the file that begins on line 2" + tail},
        {"no delimiter at all", std::string(mb + 1, 'q'), delimited, false,
         "516 An item of the file that begins on line 1" + tail},
        {"the suite's own form", "1\r\n" + std::string(mb + 1, 'q'), {}, false,
         "516 An item of the file that begins on line 2" + tail},
        {"a record of many short items", std::string(mb + 2, ','), delimited, true,
         "516 A record of the file that begins on line 1" + tail},
        {"a line of the suite's own files", "x\n" + std::string(mb + 1, ','), {}, true,
         "516 A line of the file that begins on line 2" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        t.Open(path(), Mode::Input, 1, c.options);
        EXPECT_EQ(ErrorTextOf([&] {
                      for (;;) (void)(c.lineInput ? t.LineInput(1) : t.InputText(1));
                  }),
                  c.error);
        t.Close(1);
    }
}

// Whether a user's file is UTF-8 is judged over the whole file a piece at a time: a character that
// straddles two pieces is UTF-8, and a byte of Windows-1252 far into the file makes the whole file 1252.
TEST_F(Sequential, AUsersFileIsJudgedWholeWithoutReadingItWhole) {
    const size_t mb = 1048576;
    for (const size_t before : {mb - 5, mb - 4, mb - 3}) {  // the emoji's bytes on both sides of 1 MB
        SCOPED_TRACE(before);
        put(std::string(before, 'a') + "\r\n\xF0\x9F\x98\x80,Cr\xC3\xA8me\r\n");
        t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited});
        (void)t.LineInput(1);
        EXPECT_EQ(t.InputText(1), "\U0001F600");
        EXPECT_EQ(t.InputText(1), "Crème");
        t.Close(1);
    }
    put("Cr\xC3\xA8me\r\n" + std::string(3 * mb, 'a') + "\r\n\xE9\r\n");
    t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited});
    EXPECT_EQ(t.InputText(1), "Cr\u00C3\u00A8me");
}

TEST_F(Sequential, StatementsOfTheWrongModeAndNumbersNotOpen) {
    put("x\r\n");
    t.Open(path(), Mode::Input, 1);
    EXPECT_EQ(SequentialErrorOf([&] { t.Print(1, {"y"}); }), rt::err::kBadFileMode);
    EXPECT_EQ(SequentialErrorOf([&] { t.GetInt16(1, 1); }), rt::err::kBadFileMode);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(path(), Mode::Input, 1); }), rt::err::kFileAlreadyOpen);
    EXPECT_EQ(SequentialErrorOf([&] { t.InputText(2); }), rt::err::kBadFileNameOrNumber);
    EXPECT_EQ(SequentialErrorOf([&] { t.Close(2); }), rt::err::kBadFileNameOrNumber);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(path(), Mode::Input, 0); }), rt::err::kBadFileNameOrNumber);
    EXPECT_EQ(t.FreeFile(), 2);
    t.Open(path("other.txt"), Mode::Output, 2);
    EXPECT_EQ(SequentialErrorOf([&] { t.InputText(2); }), rt::err::kBadFileMode);
    EXPECT_EQ(t.FreeFile(), 3);
    t.CloseAll();
    EXPECT_FALSE(t.IsOpen(1));
    EXPECT_EQ(t.FreeFile(), 1);
}

TEST_F(Sequential, OpenErrorsNameWhatIsMissing) {
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(path("none.txt"), Mode::Input, 1); }), rt::err::kFileNotFound);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(dir / "nofolder/x.txt", Mode::Output, 1); }), rt::err::kPathNotFound);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(dir / "nofolder/x.txt", Mode::Input, 1); }), rt::err::kPathNotFound);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open("c:\\pos\\x.txt", Mode::Output, 1); }), rt::err::kPathNotFound);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(dir / "a*.txt", Mode::Output, 1); }), rt::err::kBadFileNameOrNumber);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open(dir.str(), Mode::Input, 1); }), rt::err::kPathFileAccess);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open("", Mode::Input, 1); }), rt::err::kBadFileNameOrNumber);
    EXPECT_FALSE(t.IsOpen(1));
}

// A write the disk refuses for want of space (the error a write gives on a full disk, where the layer's
// writes meet it): 61. A device that is always full is no stand-in: nothing but a regular file is opened.
void FullDisk(const std::string& path) { files::ThrowForErrno(ENOSPC, path); }
struct FullDiskWhileAlive {
    FullDiskWhileAlive() { files::SetWriteHook(&FullDisk); }
    ~FullDiskWhileAlive() { files::SetWriteHook(nullptr); }
};

TEST_F(Sequential, AFullDiskIsReportedAsDiskFull) {
    t.Open(path("full.txt"), Mode::Output, 1);
    {
        FullDiskWhileAlive full;
        EXPECT_EQ(SequentialErrorOf([&] { t.Print(1, {"anything"}); }), rt::err::kDiskFull);
    }
    t.Close(1);
    EXPECT_EQ(SequentialErrorOf([&] { t.Open("/dev/full", Mode::Output, 1); }), rt::err::kPathFileAccess);
}

// The procedures put the error's own text in their boxes: each failure of a name carries the platform's
// words, and a failure of the disk names the file with the system's reason.
TEST_F(Sequential, EachFailureCarriesThePlatformsText) {
    put("\"Sales Tax\",abc\r\n");
    struct Case {
        const char* what;
        std::function<void()> act;
        int number;
        const char* text;
    } cases[] = {
        {"missing file", [&] { t.Open(path("none.txt"), Mode::Input, 2); }, 53, "File not found"},
        {"missing folder", [&] { t.Open(dir / "nofolder/x.txt", Mode::Output, 2); }, 76, "Path not found"},
        {"drive letter", [&] { t.Open("c:\\pos\\x.txt", Mode::Input, 2); }, 76, "Path not found"},
        {"empty name", [&] { t.Open("", Mode::Input, 2); }, 52, "Bad file name or number"},
        {"number not open", [&] { t.InputText(9); }, 52, "Bad file name or number"},
        {"text into a number", [&] { t.Open(path(), Mode::Input, 3); t.InputText(3); t.InputMoney(3); }, 13,
         "Type mismatch"},
        {"past the end", [&] { put("", "empty.txt"); t.Open(path("empty.txt"), Mode::Input, 5); t.InputText(5); }, 62,
         "Input past end of file"},
        {"full disk",
         [&] {
             t.Open(path("full.txt"), Mode::Output, 4);
             FullDiskWhileAlive full;
             t.Print(4, {"anything"});
         },
         61, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            files::SetWriteHook(nullptr);
            EXPECT_EQ(e.number(), c.number);
            if (c.number == rt::err::kDiskFull) {
                EXPECT_EQ(e.description(), path("full.txt") + ": " + c.text);
            } else {
                EXPECT_EQ(e.description(), c.text);
                EXPECT_EQ(rt::RuntimeError::ErrorText(c.number), c.text);
            }
        }
    }
}

// A file whose time of change lies in the past: any write to it now gives it another.
void Aged(const std::string& file) {
    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A user's file that a run reads must not change under it: cut short, written to in place, or grown, the
// read ends with kFileChanged at the next piece it reads, its end included, naming the file and what became
// of it. A file not opened so is read on as it is.
TEST_F(Sequential, AnUnchangingFileThatChangesUnderItsReadEndsTheRead) {
    std::string lines;
    for (int i = 1; i <= 10000; ++i) lines += "P" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i) + ",1\r\n";
    ASSERT_EQ(lines.size(), 100000u);  // ten bytes a line: the second piece of 64 KB begins at line 6,554
    const files::OpenOptions unchanging{.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited,
                                        .unchanging = true};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string error;
    } cases[] = {
        {"cut short", [&] { std::filesystem::resize_file(path(), 1000); },
         "518 The file " + path() + " was cut short while it was read: it is 1,000 bytes long now, and 65,536 bytes of "
                                    "it had been read.  Nothing more of it is read."},
        {"grown", [&] { testsupport::WriteBytes(path(), lines + "P10001,1\r\n"); },
         "518 The file " + path() + " changed while it was read: it was 100,000 bytes long when it was opened, and is "
                                    "100,010 now.  Nothing more of it is read."},
        {"written to in place",
         [&] {
             const int fd = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_EQ(::pwrite(fd, "Q", 1, 90000), 1);
             ::close(fd);
         },
         "518 The file " + path() + " was written to while it was read.  Nothing more of it is read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(lines);
        Aged(path());
        t.Open(path(), Mode::Input, 1, unchanging);
        for (int i = 0; i < 10; ++i) (void)t.InputText(1);
        c.change();
        int read = 5;
        const std::string error = ErrorTextOf([&] {
            for (;; ++read) (void)t.InputText(1);
        });
        EXPECT_EQ(error, c.error);
        EXPECT_LT(read, 13200);  // stopped within the first piece's items
        t.Close(1);
    }
    // At the end: the read that finds the end finds the change too.
    put("A,1\r\n");
    Aged(path());
    t.Open(path(), Mode::Input, 1, unchanging);
    EXPECT_EQ(t.InputText(1), "A");
    EXPECT_EQ(t.InputText(1), "1");
    testsupport::WriteBytes(path(), "A,1\r\nB,2\r\n");
    EXPECT_EQ(ErrorTextOf([&] { (void)t.Eof(1); }),
              "518 The file " + path() + " changed while it was read: it was 5 bytes long when it was opened, and is 10 "
                                         "now.  Nothing more of it is read.");
    t.Close(1);
    // Not opened as unchanging (the suite's own files, which other stations may append to): read on.
    put(lines);
    t.Open(path(), Mode::Input, 1, {.items = files::ItemForm::Delimited});
    (void)t.InputText(1);
    std::filesystem::resize_file(path(), 1000);
    int items = 1;
    while (!t.Eof(1)) {
        (void)t.InputText(1);
        ++items;
    }
    EXPECT_GT(items, 13000);
    t.Close(1);
}

// A check reads the file the run reads: the open file read again from its start (ReadAgain), whatever its
// name holds now. ChangedSinceOpen says when the name no longer holds that file as it was.
TEST_F(Sequential, ReadAgainReadsTheOpenFileAndChangedSinceOpenTellsWhatBecameOfTheName) {
    const files::OpenOptions unchanging{.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited,
                                        .unchanging = true};
    auto firstItem = [&](int of) {
        const files::ReadAgain again(t, of, Mode::Input, unchanging);
        EXPECT_EQ(again.fileNo(), 2);
        return t.InputText(again.fileNo());
    };
    const std::string moved = "The file " + path() + " has been moved, deleted or saved over since it was opened.";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<std::string> changed;
        std::string first;  // what a check reads
    } cases[] = {
        {"left as it was", [] {}, std::nullopt, "OLD"},
        {"saved over by a rename, as editors save",
         [&] {
             put("NEW,2\r\n", "seq.new");
             std::filesystem::rename(path("seq.new"), path());
         },
         moved, "OLD"},
        {"moved away", [&] { std::filesystem::rename(path(), path("moved.txt")); }, moved, "OLD"},
        {"deleted", [&] { std::filesystem::remove(path()); }, moved, "OLD"},
        {"written to in place", [&] { testsupport::WriteBytes(path(), "NEW,2\r\n"); },
         "The file " + path() + " has been changed since it was opened.", "NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("OLD,1\r\n");
        Aged(path());
        t.Open(path(), Mode::Input, 1, unchanging);
        c.change();
        EXPECT_EQ(t.ChangedSinceOpen(1), c.changed);
        if (c.changed && c.first == "NEW") {
            EXPECT_EQ(ErrorTextOf([&] { (void)firstItem(1); }).substr(0, 4), "518 ");
        } else {
            EXPECT_EQ(firstItem(1), c.first);
            EXPECT_EQ(t.InputText(1), c.first);  // the run's own read, unmoved by the check's
        }
        EXPECT_FALSE(t.IsOpen(2));
        t.Close(1);
        std::filesystem::remove(path("moved.txt"));
    }
}

// A user's file grown long by a stretch never written (a sparse tail of 64 GiB, zero bytes all) is judged
// and read by what it holds: its records, then its end, each delimited form alike, without a byte of the
// stretch read. A stretch never written amid its text still cuts the text there (no character is cut by
// it into something else).
TEST_F(Sequential, AUserFileGrownLongByAStretchNeverWrittenIsReadByWhatItHolds) {
    static int64_t furthest = 0;
    files::SetReadHook([](const std::string&, int64_t offset) { furthest = std::max(furthest, offset); });
    struct Case {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"A,caf\xC3\xA9\r\nB,2\r\n", {"A", "caf\xC3\xA9", "B", "2"}},  // UTF-8 whole: read as UTF-8
        {"A,caf\xE9\r\nB,2\r\n", {"A", "caf\xC3\xA9", "B", "2"}},      // 1252: read as 1252
        {"A,1\r\nB,caf\xC3", {"A", "1", "B", "caf\xC3\x83"}},            // a sequence the stretch cuts: 1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(c.text);
        std::filesystem::resize_file(path(), std::uintmax_t(64) << 30);
        for (const files::ItemForm form : {files::ItemForm::Delimited, files::ItemForm::DelimitedLines}) {
            furthest = 0;
            std::vector<std::string> items;
            t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = form, .maxLength = INT64_MAX});
            if (form == files::ItemForm::Delimited) {
                while (!t.Eof(1)) items.push_back(t.InputText(1));
                EXPECT_EQ(items, c.items);
            } else {
                while (!t.Eof(1)) items.push_back(t.LineInput(1));
                EXPECT_EQ(items.size(), 2u);
            }
            t.Close(1);
            EXPECT_LT(furthest, int64_t(2) << 20);
        }
    }
    files::SetReadHook(nullptr);
}

// A DOS end-of-file mark (1A) or zero bytes after the last line end a delimited file: no record is read
// from them. Zero bytes followed by more text on their line are no end: they are read as the record they
// begin; a line of nothing but zero bytes is no record, as an empty line is none.
TEST_F(Sequential, AnEndMarkOrZeroBytesAfterTheLastLineEndADelimitedFile) {
    const std::string zeros(4096, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> items;
        std::vector<std::string> lines;
    } cases[] = {
        {"an end mark after the last line", "A,1\r\nB,2\r\n\x1A", {"A", "1", "B", "2"}, {"A,1", "B,2"}},
        {"an end mark right after the last item", "A,1\r\nB,2\x1A", {"A", "1", "B", "2"}, {"A,1", "B,2"}},
        {"an end mark, then a line end", "A,1\r\n\x1A\r\n", {"A", "1"}, {"A,1"}},
        {"a zero-filled tail", "A,1\r\n" + zeros, {"A", "1"}, {"A,1"}},
        {"marks, zeros and blank lines", std::string("A,1\r\n\x1A\0\0 \r\n\x1A", 12), {"A", "1"}, {"A,1"}},
        // A stretch never written amid the records: a line of zero bytes is no record (it is a line of
        // its own where the ASCII test reads lines).
        {"a line of zero bytes between two records", "A,1\r\n" + zeros + "\r\nB,2\r\n", {"A", "1", "B", "2"},
         {"A,1", zeros, "B,2"}},
        {"nothing but an end mark", "\x1A", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        std::vector<std::string> items, lines;
        t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited});
        while (!t.Eof(1)) items.push_back(t.InputText(1));
        EXPECT_EQ(SequentialErrorOf([&] { t.InputText(1); }), rt::err::kInputPastEnd);
        t.Close(1);
        t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = files::ItemForm::DelimitedLines});
        while (!t.Eof(1)) lines.push_back(t.LineInput(1));
        t.Close(1);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(lines, c.lines);
    }
    // A zero byte amid a line's text (a stretch never written that began inside a line, Unicode text saved
    // without its mark) is no text: refused, naming its line, in every delimited form, quoted or not.
    // A zero byte amid a line's text (a stretch never written that began inside a line, Unicode text saved
    // without its mark) is no text: refused, naming its line, in every delimited form, quoted or not. (Zero
    // bytes that run to the file's end are its end-marked tail, above.)
    for (const std::string& bytes :
         {std::string("A,1\r\n\0\0B,2\r\n", 13), std::string("A,1\r\nB\0,2\r\n", 12),
          std::string("A,1\r\n\"B\0\",2\r\n", 14), std::string("A,1\r\nB,\0\0\r\nC,3\r\n", 17),
          std::string("A\0,\0" "1\0\r\0\n\0", 10)}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        put(bytes);
        const bool second = bytes[0] == 'A' && bytes[1] == ',';
        const std::string refused = "520 Line " + std::string(second ? "2" : "1") +
                                    " of the file holds a zero byte amid its text: the file is damaged there (a "
                                    "stretch of it never written), or it is Unicode text saved without its mark.";
        for (const files::ItemForm form : {files::ItemForm::Delimited, files::ItemForm::DelimitedLines}) {
            t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = form});
            const auto read = [&] { return form == files::ItemForm::Delimited ? t.InputText(1) : t.LineInput(1); };
            if (second && form == files::ItemForm::Delimited) {
                EXPECT_EQ(read(), "A");
                EXPECT_EQ(read(), "1");
            } else if (second) {
                EXPECT_EQ(read(), "A,1");
            }
            // Read on to the refusal (a file read through to its end would give 62 instead).
            EXPECT_EQ(ErrorTextOf([&] {
                          for (;;) (void)read();
                      }),
                      refused);
            t.Close(1);
        }
    }

    // A quote the mark follows never closed: the mark is no part of its text.
    put("A,\"open\x1A");
    t.Open(path(), Mode::Input, 1, {.encoding = files::Encoding::UserText, .items = files::ItemForm::Delimited});
    EXPECT_EQ(t.InputText(1), "A");
    EXPECT_EQ(ErrorTextOf([&] { (void)t.InputText(1); }),
              "515 The file ends inside a quoted item: the quote opened on line 1 is never closed.");
    t.Close(1);
}

}  // namespace
