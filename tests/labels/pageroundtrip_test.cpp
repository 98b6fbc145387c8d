// Label page files round trip: every value a window box or the database hands the page's writer (line
// breaks, quotes, commas, tabs, NUL, Windows-1252 and other UTF-8 characters, 64 KB) reads back equal from
// the saved page, every other value of the page unmoved; a page the format cannot hold is refused before
// anything is written; a page of plain values keeps the form stored pages have.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "labels/pagefile.h"
#include "platform/files/filetable.h"
#include "platform/files/reading.h"
#include "tests/labels/editor_fixture.h"

namespace {

using labels::PageFileRead;
using labels::PageLabel;
using labels::Sheet;

// One awkward value and the words that name it in a failure's trace. The value is a std::string
// rather than a C string so that a NUL can stand in the middle of it.
struct Odd {
    const char* what;
    std::string value;
};

// Repeats the line until there are at least the wanted bytes, then cuts to exactly that many, so
// the last copy may be partial; an empty line would never end the loop. The 11-byte line of the 64
// KB case goes in 5,958 times, 65,538 bytes, and the cut takes just the final CR LF, so no UTF-8
// character is split.
std::string Lines(const std::string& line, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += line;
    return s.substr(0, bytes);
}

// Both the file test and the editor test walk this list. The NUL value carries its length, 8,
// because a constructor without one would stop at "nul". Literals such as "end\x1a" "after" stand
// in two pieces because a hexadecimal escape runs on through each following hex digit, and the "a"
// of "after" is one.
const std::vector<Odd>& OddValues() {
    static const std::vector<Odd> values = {
        {"CR LF (a two-line spreadsheet cell)", "Shirt red\r\nsize M"},
        {"LF", "two\nlines"},
        {"CR", "two\rlines"},
        {"a line break alone", "\r\n"},
        {"a line break at the end", "Shirt\r\n"},
        {"quotes", "\"Q\" and \"\"\""},
        {"commas", "1,000.00, each"},
        {"tabs", "\tone\ttwo\t"},
        {"NUL", std::string("nul\0byte", 8)},
        {"a DOS end mark", "end\x1a" "after"},
        {"Windows-1252 characters", "Caf\xc3\xa9 \xe2\x82\xac" "5 \xe2\x80\x94 \xc5\xa0"},
        {"UTF-8 characters Windows-1252 lacks", "\xce\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
        {"bytes of Windows-1252 text, not UTF-8", "\xe9t\xe9"},
        {"percent signs", "50% off %41 %"},
        {"blanks round it", "  pad  "},
        {"the header words", "80plxfile%"},
        {"64 KB", std::string(65536, 'x')},
        {"64 KB of lines and Windows-1252", Lines("Caf\xc3\xa9,\"x\"\r\n", 65536)},
        {"empty", ""},
    };
    return values;
}

// The labels round the one that takes the value: plain, a percent sign among them.
PageLabel Neighbour(int i) {
    // Numbers count from 1 as in the error texts: Neighbour(0) gives N-1, *N-1*, "50% off 1" and
    // 1.99. The percent sign shows that a page coded for one odd value still gives back a plain
    // "%" in the labels round it.
    const std::string n = std::to_string(i + 1);
    return {"N-" + n, "*N-" + n + "*", "50% off " + n, n + ".99"};
}

// Builds a page whose second label takes the odd value, with filled labels on both sides of it and
// in the last place, so a value that slips by one line shows up near it and at the page's end. The
// labels between stay empty. The field counts 0 to 3 in the order of the pointers below: code,
// readable text, top line, price.
std::vector<PageLabel> PageWith(Sheet sheet, int field, const std::string& value) {
    std::vector<PageLabel> page(static_cast<size_t>(labels::LayoutOf(sheet).labels));
    for (int i = 0; i < 4; ++i) page[static_cast<size_t>(i)] = Neighbour(i);
    page.back() = Neighbour(99);
    PageLabel& l = page[1];
    std::string* fields[] = {&l.Code, &l.ReadableText, &l.TopLine, &l.Price};
    *fields[field] = value;
    // Runs after the odd value is set, so on a 30-up page an odd price would be wiped too; the
    // caller therefore tries only fields 0 to 2 there.
    if (sheet == Sheet::Up30)
        for (PageLabel& p : page) p.Price.clear();
    return page;
}

// The size is asserted first because the loop indexes both pages by the length of the read one. A
// failed ASSERT leaves only this function, and the calling test goes on.
void ExpectSame(const std::vector<PageLabel>& read, const std::vector<PageLabel>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Code, written[i].Code) << "label " << i + 1;
        EXPECT_EQ(read[i].ReadableText, written[i].ReadableText) << "label " << i + 1;
        EXPECT_EQ(read[i].TopLine, written[i].TopLine) << "label " << i + 1;
        EXPECT_EQ(read[i].Price, written[i].Price) << "label " << i + 1;
    }
}

class PageRoundTrip : public LabelTest {
protected:
    std::string path = (tmp.path() / "page.file").string();

    // Reads into a state of its own that is then dropped, so nothing set in the fixture's state
    // can make up for what the page lacks. A test that wants the settings read from the page calls
    // ReadPageFile itself and keeps the state.
    PageFileRead readBack(Sheet sheet, std::vector<PageLabel>& read) {
        LabelState reader;
        return labels::ReadPageFile(reader, path, sheet, read);
    }
};

// Writes and reads 133 pages: 19 values in 4 fields of the 80-up page and in 3 of the 30-up page.
// Each pass overwrites the same path, so a longer page before must leave nothing behind in a
// shorter one.
TEST_F(PageRoundTrip, EveryValueOfEveryFieldReadsBackEqualAndNoOtherValueMoves) {
    st.BarCodeName = "Code 3 of 9";
    st.LabelSettings.BarCodeSize = 12;
    st.LabelSettings.BarCodeType = 3;
    for (const Sheet sheet : {Sheet::Up80, Sheet::Up30}) {
        for (const Odd& odd : OddValues()) {
            for (int field = 0; field < (sheet == Sheet::Up80 ? 4 : 3); ++field) {
                SCOPED_TRACE(std::string(labels::LayoutOf(sheet).windowName) + ", " + odd.what + ", field " +
                             std::to_string(field + 1));
                const std::vector<PageLabel> written = PageWith(sheet, field, odd.value);
                labels::WritePageFile(st, path, sheet, written);
                std::vector<PageLabel> read;
                LabelState reader;
                const PageFileRead r = labels::ReadPageFile(reader, path, sheet, read);
                ASSERT_EQ(r.outcome, PageFileRead::Outcome::Read) << r.errorNumber << " " << r.errorDescription;
                ExpectSame(read, written);
                // The reading state is new for each page and was never given a size, so the 12
                // must have come out of the file.
                EXPECT_EQ(reader.LabelSettings.BarCodeSize, 12);
                // Checked for 30-up only: the head of an 80-up page is its word and two numbers,
                // as the next test spells out, with no name among them.
                if (sheet == Sheet::Up30) EXPECT_EQ(reader.BarCodeName, "Code 3 of 9");
            }
        }
    }
}

// The form stored pages have is kept for a page of plain values; a value no line of Windows-1252 holds
// as it is writes the page in its coded form, each value one line of ASCII.
TEST_F(PageRoundTrip, APageHoldingALineBreakIsWrittenInTheCodedFormOneLineAValue) {
    // One line break anywhere turns the whole page to the coded form, so label 2, which has none,
    // is coded as well. CR LF becomes %0D%0A, "%" itself becomes %25 and the two UTF-8 bytes of é
    // become %C3%A9, while quotes, commas and blanks stay as they are.
    std::vector<PageLabel> page(80);
    page[0] = {"A1", "*A1*", "Shirt red\r\nsize M", "12.50"};
    page[1] = {"B2", "*B2*", "50% off, \"Caf\xc3\xa9\"", "1.00"};
    labels::WritePageFile(st, path, Sheet::Up80, page);
    std::string expected = "80plxfile%\r\n 0 \r\n 3 \r\n";
    expected += "A1\r\n*A1*\r\nShirt red%0D%0Asize M\r\n12.50\r\n";
    expected += "B2\r\n*B2*\r\n50%25 off, \"Caf%C3%A9\"\r\n1.00\r\n";
    // The 78 labels left empty still take four lines each, since a value is found by its place in
    // the file alone.
    for (int i = 2; i < 80; ++i) expected += "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(testsupport::ReadBytes(path), expected);

    // With the line break gone the same page goes back to the plain form: no "%" after the header
    // word, the percent sign bare, and é as the single Windows-1252 byte E9. The é alone thus
    // never called for the coded form.
    page[0].TopLine = "Shirt red size M";
    labels::WritePageFile(st, path, Sheet::Up80, page);
    expected = "80plxfile\r\n 0 \r\n 3 \r\n";
    expected += "A1\r\n*A1*\r\nShirt red size M\r\n12.50\r\n";
    expected += "B2\r\n*B2*\r\n50% off, \"Caf\xe9\"\r\n1.00\r\n";
    for (int i = 2; i < 80; ++i) expected += "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(testsupport::ReadBytes(path), expected);
}

TEST_F(PageRoundTrip, APageTheFormatCannotHoldIsRefusedAndTheFileKeepsWhatItHad) {
    struct Case {
        const char* what;
        std::vector<PageLabel> page;
        int number;
        std::string words;
    };
    std::vector<PageLabel> longValue(80);
    // One byte over the limit, in the third label, since the message counts labels from 1.
    longValue[2].TopLine = std::string(files::kItemLengthLimit + 1, 'x');
    std::vector<PageLabel> longCoded(80);
    // The limit applies to the coded length. A line feed is one byte but takes three as %0A:
    // 1,048,576 / 3 + 1 is 349,526 line feeds, far below the limit as they stand, yet 1,048,578
    // bytes once coded.
    longCoded[0].Price = std::string(files::kItemLengthLimit / 3 + 1, '\n');
    std::vector<PageLabel> longPage(80);
    // Each code is exactly as long as a value may be, so only the sum is refused: 20 times
    // 1,048,576 is 20,971,520, and 21 bytes of head and 320 line ends of two bytes bring it to the
    // 20,972,181 of the message.
    for (int i = 0; i < 20; ++i) longPage[static_cast<size_t>(i)].Code = std::string(files::kItemLengthLimit, 'x');
    const Case cases[] = {
        {"a value longer than a line the reader reads", longValue, files::kItemTooLong,
         "The top line of label 3 takes 1,048,577 bytes, more than the 1,048,576 a label page holds for one value: "
         "the page was not saved"},
        {"a value whose codes are longer than that", longCoded, files::kItemTooLong,
         "The price of label 1 takes 1,048,578 bytes, more than the 1,048,576 a label page holds for one value: the "
         "page was not saved"},
        {"a page longer than the reader reads", longPage, files::kFileTooLarge,
         "The labels of the page take 20,972,181 bytes, more than the 16,777,216 a label page holds: the page was not "
         "saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteBytes(path, "what it had");
        try {
            labels::WritePageFile(st, path, Sheet::Up80, c.page);
            ADD_FAILURE() << "written";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.words);
        }
        EXPECT_EQ(testsupport::ReadBytes(path), "what it had");
        // One of the two entries is page.file itself; a half-written file left by the refused save
        // would make a third.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 2) << "something left beside it";
    }
}

// A coded page is read strictly: a "%" that is no code is a damaged page, not a value.
TEST_F(PageRoundTrip, ACodedPageWithAPercentSignThatIsNoCodeIsRefusedNamingItsLine) {
    for (const std::string& bad : {std::string("%"), std::string("A%4"), std::string("%G0"), std::string("%%41")}) {
        SCOPED_TRACE(bad);
        std::string bytes = "80plxfile%\r\n 0 \r\n 3 \r\nA1\r\n*A1*\r\n" + bad + "\r\n";
        // More empty lines than the page still needs, so the read cannot fail for a file that ends
        // too soon.
        for (int i = 0; i < 80 * 4; ++i) bytes += "\r\n";
        testsupport::WriteBytes(path, bytes);
        std::vector<PageLabel> read;
        const PageFileRead r = readBack(Sheet::Up80, read);
        EXPECT_EQ(r.outcome, PageFileRead::Outcome::Failed);
        EXPECT_EQ(r.errorNumber, 13);
        EXPECT_EQ(r.errorDescription,
                  "Line 6 of the page holds a \"%\" that two hexadecimal digits do not follow: the page is damaged there");
    }
}

// Values as the editors' boxes and the products' descriptions hand them over, saved and opened again.
class PageRoundTripInTheEditor : public labeltest::Editor {
protected:
    std::string saved = (tmp.path() / "app" / "barcode" / "odd.v80").string();

    // Each answer is queued before the click that asks for it. The page is cleared between saving
    // and opening, so what the labels hold afterwards was read from the file; verify then checks
    // that the queued prompts were used.
    void saveCloseAndOpen() {
        std::filesystem::create_directories(tmp.path() / "app" / "barcode");
        prompts.ExpectSave().answer(saved);
        w->mfileoption_click(4);
        prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbYes);
        w->mfileoption_click(5);
        prompts.ExpectOpen().answer(saved);
        w->mfileoption_click(2);
        prompts.verify();
    }
};

TEST_F(PageRoundTripInTheEditor, ValuesTheBoxesHoldReadBackEqualAfterSaveAndOpen) {
    open(Sheet::Up80);
    w->mfileoption_click(1);
    std::vector<PageLabel> stored;
    int i = 0;
    for (const Odd& odd : OddValues()) {
        if (odd.value.find('\0') != std::string::npos || odd.value == "\xe9t\xe9") continue;  // no box holds these
        const std::string code = "C" + std::to_string(++i);
        w->Text1->setText(QString::fromStdString(code));
        w->Text3->setText(QString::fromStdString(odd.value));
        w->Text4->setText(QString::fromStdString(odd.value.substr(0, 40)));
        // Keeps what the boxes give back, not what was put in, because a text box may change a
        // text it is handed; the test is about the file, not the box.
        stored.push_back({code, "", w->Text3->text().toStdString(), w->Text4->text().toStdString()});
        add();
    }
    saveCloseAndOpen();
    for (size_t n = 0; n < stored.size(); ++n) {
        SCOPED_TRACE(OddValues()[n].what);
        EXPECT_EQ(label(static_cast<int>(n)).Code, stored[n].Code);
        EXPECT_EQ(label(static_cast<int>(n)).TopLine, stored[n].TopLine);
        EXPECT_EQ(label(static_cast<int>(n)).Price, stored[n].Price);
    }
    // The label after the last stored one must be empty, or a value has spilled past its place.
    EXPECT_EQ(label(static_cast<int>(stored.size())).Code, "");
}

// A description imported from a two-line spreadsheet cell becomes a label's top line when its code is
// looked up; the labels after it keep their own prices and codes.
TEST_F(PageRoundTripInTheEditor, ADescriptionOfTwoLinesFromTheProductsKeepsEveryLaterLabelInPlace) {
    connectProducts();
    products({{"TWO", "Shirt red\r\nsize M", 0}, {"ONE", "Hat", 0}});
    open(Sheet::Up80);
    w->mfileoption_click(1);
    for (const char* code : {"TWO", "ONE"}) {
        type(w->Text1, code);
        leave(w->Text1);
        add();
    }
    // Looked at before saving, to show that the line break did reach the label and that the save
    // really has one to deal with.
    EXPECT_EQ(label(0).TopLine, "Shirt red\r\nsize M");
    saveCloseAndOpen();
    EXPECT_EQ(label(0).Code, "TWO");
    EXPECT_EQ(label(0).TopLine, "Shirt red\r\nsize M");
    EXPECT_EQ(label(0).Price, "1.00");
    // Had the description been written as two lines, "size M" would read back as label 1's price
    // and its "1.00" as the code of label 2.
    EXPECT_EQ(label(1).Code, "ONE");
    EXPECT_EQ(label(1).TopLine, "Hat");
    EXPECT_EQ(label(1).Price, "1.00");
    EXPECT_EQ(label(2).Code, "");
    EXPECT_EQ(caption(1), "Label  2");
    EXPECT_EQ(caption(2), "Label");
}

TEST_F(PageRoundTripInTheEditor, APageTooLongToSaveIsRefusedInABoxAndKeepsTheEditorsPage) {
    open(Sheet::Up80);
    w->mfileoption_click(1);
    // Put straight into the page, past the boxes, so Changed has to be set by hand as well.
    page().Labels[0] = {"A1", "", std::string(files::kItemLengthLimit + 1, 'x'), ""};
    page().Changed = true;
    std::filesystem::create_directories(tmp.path() / "app" / "barcode");
    prompts.ExpectSave().answer(saved);
    prompts.ExpectBox(" 516 The top line of label 1 takes 1,048,577 bytes, more than the 1,048,576 a label page holds "
                      "for one value: the page was not saved")
        .title("Code Name Vixel");
    EXPECT_FALSE(w->Editor().mfileoption_click(4));
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(saved));
    // The page still counts as unsaved after the refusal, and its labels are still there for
    // another try.
    EXPECT_TRUE(page().Changed);
    EXPECT_EQ(label(0).Code, "A1");
}

}  // namespace
