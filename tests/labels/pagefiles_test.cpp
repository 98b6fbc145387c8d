// Label page files in the editors: New, Open, Save, Save As and Close with their dialogs, captions and
// boxes; the ".v80" and ".plx" files byte for byte; the older headerless 30-up layout; files that are
// cut short, of the other sheet or unreadable; the "barcode" folder; Exit's save question.
#include <filesystem>

#include "labels/pagefile.h"
#include "platform/files/handle.h"
#include "tests/labels/editor_fixture.h"

namespace {

using labels::Sheet;

// Doubles as a marker in the refusal test, where it decides which way the box text is put
// together.
constexpr const char* kNotEighty = "File is not an 80-sheet Code Name: Vixel File";
constexpr const char* kCutShort =
    "This file may not be a Code Name Vixel File or may be corrupted.  Do you wish to attempt to load the file "
    "anyway?";

// Fixture for the page file tests: an editor window for one of the two sheets, driven through its
// menu and buttons, with the dialogs and boxes scripted in `prompts` before the click that brings
// them up. Files go to a "barcode" folder inside the program folder.
class PageFiles : public labeltest::Editor {
protected:
    // Built from `app`, which the base class has already set up by the time this member is
    // initialised.
    std::string barcode = app + "/barcode";

    PageFiles() { std::filesystem::create_directories(barcode); }

    std::string ext(Sheet sheet) const { return sheet == Sheet::Up80 ? ".v80" : ".plx"; }
    std::string windowTitle() const { return w->windowTitle().toStdString(); }
    // Writes straight into the page, past the edit boxes. Nothing here marks the page as changed,
    // so a test that needs the flag sets it itself. A sheet without the price box Text4 keeps no
    // price, so the price is dropped to match what a file can give back.
    void setLabel(int i, labels::PageLabel l) {
        if (!w->Text4) l.Price.clear();
        page().Labels.at(static_cast<size_t>(i)) = std::move(l);
    }
    // Save As through the menu, the dialog answered with `path`.
    void saveAs(const std::string& path) {
        prompts.ExpectSave().answer(path);
        // The menu is driven by index: 1 is New, 2 Open, 3 Save, 4 Save As and 5 Close.
        w->mfileoption_click(4);
        prompts.verify();
    }
    // Open through the menu, the dialog answered with `path`; `after` scripts what comes after the dialog.
    void openFile(const std::string& path, const std::function<void()>& after = {}) {
        prompts.ExpectOpen().answer(path);
        // Runs after the dialog is scripted and before the click, so that the boxes it adds are
        // expected after the dialog. Unlike saveAs, this helper leaves prompts.verify() to the
        // caller.
        if (after) after();
        w->mfileoption_click(2);
    }
    void expectClearQuestion(int answer) {
        prompts.ExpectBox(" Do You Want To Clear All Labels?")
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNo)
            .title("Clear Label Page")
            .answer(answer);
    }
    // Blank means empty texts: a label that holds blanks counts as filled, although its caption
    // carries no number.
    bool pageBlank() {
        for (const labels::PageLabel& l : page().Labels)
            if (!l.Code.empty() || !l.ReadableText.empty() || !l.TopLine.empty() || !l.Price.empty()) return false;
        return true;
    }
};

// The three labels hold texts that a careless format would lose: quotes and commas, fields of
// nothing but blanks, and a two-byte UTF-8 letter. They must come back from a file unchanged.
const labels::PageLabel kShirt{"ABC-123", "*ABC-123*", "Shirt, \"red\" size M", "12.50"};
const labels::PageLabel kBlanks{"   ", "", "  ", ""};
const labels::PageLabel kComma{"1,2", "\"Q\"", "Caf\xc3\xa9", "1,000.00"};

TEST_F(PageFiles, APageSavedClosedAndOpenedAgainHasTheSameTextsCaptionsAndBoxes) {
    for (Sheet sheet : {Sheet::Up80, Sheet::Up30}) {
        SCOPED_TRACE(labels::LayoutOf(sheet).windowName);
        open(sheet);
        // A freshly opened editor has two blanks after the colon; after New, Open or Close there
        // is one.
        EXPECT_EQ(windowTitle(), "Code Name:  VIXEL");
        w->Panel3D1->button("New")->trigger();
        EXPECT_EQ(windowTitle(), "Code Name: VIXEL - (Untitled)");
        EXPECT_TRUE(page().PageOpen);
        setLabel(0, kShirt);
        setLabel(1, kBlanks);
        setLabel(2, kComma);
        // setLabel does not raise the flag; it is set here so that the false checked after the
        // save comes from the save.
        page().Changed = true;
        const std::string path = barcode + "/June" + ext(sheet);
        // Save with no file name is Save As: the dialog opens in the "barcode" folder with the sheet's filter.
        prompts.ExpectSave().answer(path);
        w->Panel3D1->button("Save")->trigger();
        prompts.verify();
        const ui::ShownPrompt& dialog = prompts.shown().back();
        // The dialog gets the folder with its links resolved, so the expected path is resolved in
        // the same way.
        EXPECT_EQ(dialog.initDir, std::filesystem::canonical(barcode).string());
        EXPECT_EQ(dialog.filter, sheet == Sheet::Up80 ? "Label Page Files (*.v80)|*.v80" : "Label Page Files (*.plx)|*.plx");
        // The dialog asks nothing about a file that exists; Save As replaces it.
        EXPECT_FALSE(dialog.overwritePrompt);
        EXPECT_EQ(dialog.defaultText, "");
        EXPECT_EQ(windowTitle(), "Code Name: VIXEL - " + path);
        EXPECT_EQ(page().FileName, path);
        EXPECT_FALSE(page().Changed);
        // Twelve bytes are the whole 30-up first line (10 letters and the line end), but for 80-up
        // the first line takes 11 and the twelfth is the blank before the size number.
        EXPECT_EQ(testsupport::ReadBytes(path).substr(0, 12), sheet == Sheet::Up80 ? "80plxfile\r\n " : "newplxfile\r\n");

        expectClearQuestion(ui::vbYes);
        w->mfileoption_click(5);
        EXPECT_EQ(windowTitle(), "Code Name: VIXEL");
        EXPECT_FALSE(page().PageOpen);
        // With the name forgotten, the next Save would have to ask for one again.
        EXPECT_EQ(page().FileName, "");
        EXPECT_TRUE(pageBlank());

        // Raised on purpose: the false checked after the open must come from reading the file.
        page().Changed = true;
        prompts.ExpectOpen().answer(path);
        w->Panel3D1->button("Open")->trigger();
        prompts.verify();
        EXPECT_EQ(prompts.shown().back().filter, sheet == Sheet::Up80
                                                     ? "Label Page Files (*.v80)|*.v80|All Files (*.*)|*.*"
                                                     : "Label Page Files (*.plx)|*.plx|All Files (*.*)|*.*");
        EXPECT_EQ(windowTitle(), "Code Name: VIXEL - " + path);
        EXPECT_TRUE(page().PageOpen);
        EXPECT_FALSE(page().Changed);
        // Holds the price expected back: "12.50" where the sheet has a price box, empty text where
        // it has none.
        const std::string noPrice = w->Text4 ? "12.50" : "";
        EXPECT_EQ(label(0).Code, "ABC-123");
        EXPECT_EQ(label(0).ReadableText, "*ABC-123*");
        EXPECT_EQ(label(0).TopLine, "Shirt, \"red\" size M");
        EXPECT_EQ(label(0).Price, noPrice);
        EXPECT_EQ(label(1).Code, "   ");
        EXPECT_EQ(label(1).TopLine, "  ");
        EXPECT_EQ(label(2).Code, "1,2");
        EXPECT_EQ(label(2).ReadableText, "\"Q\"");
        EXPECT_EQ(label(2).TopLine, "Caf\xc3\xa9");
        EXPECT_EQ(label(2).Price, w->Text4 ? "1,000.00" : "");
        EXPECT_EQ(caption(0), "Label  1");
        EXPECT_EQ(caption(1), "Label");  // blanks only
        EXPECT_EQ(caption(2), "Label  3");
        EXPECT_EQ(caption(3), "Label");
        // An opened page starts at its first label. The index counts from 0, while Label9 shows
        // the number counted from 1.
        EXPECT_EQ(page().CurrentLabel, 0);
        EXPECT_EQ(w->Label9->text().toStdString(), "1");
        EXPECT_EQ(text(w->Text1), "ABC-123");
        EXPECT_EQ(w->Label1->text().toStdString(), "ABC-123");
        EXPECT_EQ(text(w->Text3), "Shirt, \"red\" size M");
        EXPECT_EQ(w->Label5->text().toStdString(), "Shirt, \"red\" size M");
        if (w->Text4) {
            EXPECT_EQ(text(w->Text4), "12.50");
            // The preview puts the dollar sign in front; the edit box and the file hold the bare
            // amount.
            EXPECT_EQ(w->Label7->text().toStdString(), "$12.50");
        }
        EXPECT_EQ(QApplication::focusWidget(), w->Text1);
        // Closes this window before the loop opens the editor for the other sheet.
        w->Unload();
    }
}

TEST_F(PageFiles, An80UpPageFileIsTheGoldenFileByteForByte) {
    open(Sheet::Up80);
    setLabel(0, kShirt);
    setLabel(1, kBlanks);
    setLabel(2, kComma);
    const std::string path = barcode + "/golden.v80";
    saveAs(path);
    const std::string bytes = testsupport::ReadBytes(path);
    // Any change in the bytes written, down to a blank or a line end, fails here, since pages
    // already saved have to stay readable.
    EXPECT_EQ(bytes, testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/labels/page.v80"));
    size_t lines = 0;
    // Steps on by 2, past the line end just found. The count is 3 header lines plus 80 labels of 4
    // lines: 3 + 320 = 323.
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 323u);
}

TEST_F(PageFiles, A30UpPageFileHoldsTheHeaderNameAndThreeLinesALabel) {
    open(Sheet::Up30);
    setLabel(0, kShirt);
    const std::string path = barcode + "/one.plx";
    saveAs(path);
    // The 30-up header has four lines, with the bar-code name as the second, where the 80-up
    // header has three. Numbers are written with a blank on both sides. kShirt's price does not
    // appear, as this layout has no line for it.
    std::string expected = "newplxfile\r\nCode 3 of 9\r\n 0 \r\n 3 \r\nABC-123\r\n*ABC-123*\r\nShirt, \"red\" size M\r\n";
    // Starts at 1 because the first label is already in the text; the other 29 give three empty
    // lines each, for 4 + 90 = 94 lines in all.
    for (int i = 1; i < 30; ++i) expected += "\r\n\r\n\r\n";
    EXPECT_EQ(testsupport::ReadBytes(path), expected);
}

TEST_F(PageFiles, SaveAsOverAnExistingFileReplacesItWithoutAQuestionAndSaveWritesTheSameFileAgain) {
    open(Sheet::Up80);
    const std::string path = barcode + "/old.v80";
    testsupport::WriteBytes(path, "something else entirely");
    setLabel(0, kShirt);
    saveAs(path);
    // 24 bytes take in the three header lines (11 + 5 + 5) and the first three letters of the
    // first code, enough to tell which page was written last.
    EXPECT_EQ(testsupport::ReadBytes(path).substr(0, 24), "80plxfile\r\n 0 \r\n 3 \r\nABC");
    setLabel(0, kComma);
    page().Changed = true;
    w->mfileoption_click(3);  // no dialog: the file name is known
    EXPECT_EQ(testsupport::ReadBytes(path).substr(0, 24), "80plxfile\r\n 0 \r\n 3 \r\n1,2");
    EXPECT_FALSE(page().Changed);
}

// "Save Label Page As…" at a program of the suite beside the page folder ("../tamber", in any case) would
// make the register run the labels' text: the dialog refuses it with the store's box and asks again. A page
// saved over a file of the user's that has run bits takes none.
TEST_F(PageFiles, SaveAsAtAProgramOfTheSuiteIsRefusedAndAPageNeverTakesRunBits) {
    namespace fs = std::filesystem;
    const std::string tamber = app + "/tamber";
    // A stand-alone script with run bits plays the program beside the page folder; its bytes and
    // its permissions are compared after each try.
    testsupport::WriteBytes(tamber, "#!/bin/sh\necho register\n");
    fs::permissions(tamber, fs::perms(0755));
    open(Sheet::Up80);
    // A label's code is the first line after the header, so the text of such a page would be
    // commands to a shell.
    setLabel(0, {"rm -rf /", "", "echo hello", "1.00"});
    page().Changed = true;
    // Three ways to the same program: up out of the page folder and in other letter cases. The
    // path has to be resolved and compared without regard to case, and the box gives the program's
    // real path whichever spelling was chosen.
    for (const std::string chosen : {barcode + "/../tamber", barcode + "/../TAMBER", app + "/Tamber"}) {
        SCOPED_TRACE(chosen);
        prompts.ExpectSave().answer(chosen);
        prompts.ExpectBox(tamber + " is one of the store's own files: no output is written under its name. Choose "
                                   "another name.")
            .title("Save As")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        // After the refusal the dialog comes back by itself; cancelling this second one ends the
        // command.
        prompts.ExpectSave().cancel();
        w->mfileoption_click(4);
        prompts.verify();
        EXPECT_EQ(testsupport::ReadBytes(tamber), "#!/bin/sh\necho register\n");
        EXPECT_EQ(fs::status(tamber).permissions(), fs::perms(0755));
        // The page was not saved, so it must still count as changed.
        EXPECT_TRUE(page().Changed);
    }
    const std::string mine = barcode + "/mine.v80";
    testsupport::WriteBytes(mine, "#!/bin/sh\n");
    // Mode 0775 has the run bit for owner, group and others, so that the check below covers the
    // three of them.
    fs::permissions(mine, fs::perms(0775));
    saveAs(mine);
    EXPECT_EQ(testsupport::ReadBytes(mine).substr(0, 11), "80plxfile\r\n");
    // Just the run bits are picked out; what becomes of the read and write bits is left open.
    EXPECT_EQ(fs::status(mine).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none);
}

// Files written by hand, opened in an editor.
struct ReadCase {
    // Goes into the trace, so that a failure tells which file it was.
    const char* name;
    Sheet sheet;
    std::string bytes;
    int answer;  // the cut-short question's answer; 0: not asked
    std::vector<labels::PageLabel> expected;  // the first labels; the rest blank
    std::string barCodeName;                  // the bar-code name the file gives, as read
};

// Ends the last line with CR LF too, as the page files do.
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Builds a 30-up file: 4 header lines and the label lines given, filled up with empty lines to 94,
// which is 4 + 30 labels of 3 lines. Size and type are texts, so a case can leave out the blanks
// or put in something that is no number.
std::string Plx(const std::vector<std::string>& labelLines, const std::string& size = " 0 ", const std::string& type = " 3 ") {
    std::vector<std::string> lines = {"newplxfile", "Code 3 of 9", size, type};
    lines.insert(lines.end(), labelLines.begin(), labelLines.end());
    while (lines.size() < 94) lines.push_back("");
    return Lines(lines);
}

// Builds an 80-up file, filled up to `total` lines; 323 is a complete one. A smaller total makes a
// file that is cut short: 15 is the 3 header lines and three labels of 4 lines.
std::string V80(const std::vector<std::string>& labelLines, const std::string& size = " 0 ", const std::string& type = " 3 ",
                size_t total = 323) {
    std::vector<std::string> lines = {"80plxfile", size, type};
    lines.insert(lines.end(), labelLines.begin(), labelLines.end());
    while (lines.size() < total) lines.push_back("");
    return Lines(lines);
}

// Builds the headerless layout: items divided by commas, 3 in front and 3 for each of 30 labels,
// 93 in all. The first label has quoted items with commas inside them; the second has bare items
// with blanks around them, which are expected back without the blanks.
std::string OlderPlx() {
    std::string s = "\"Code 3 of 9\",0,3\r\n\"A,1\",\"*A,1*\",\"Top, one\"\r\n";
    s += "B2 , *B2* , plain top\r\n";
    for (int i = 2; i < 30; ++i) s += "\"\",\"\",\"\"\r\n";
    return s;
}

TEST_F(PageFiles, FilesOfEveryLayoutReadAsTheirSheetSaysAndEndWithSize0AndType3) {
    // A file whose first line is not the 30-up header is read as a plain run of items. So in the
    // 80-up file "80plxfile" stands where the bar-code name goes, 0 and 3 are size and type, and
    // the labels are taken in threes: A1, *A1*, TOP, then 1.00, B2 and an empty item. On a file
    // cut short, Yes keeps the labels read so far and No leaves the page blank.
    const std::vector<ReadCase> cases = {
        {"older 30-up layout, 93 items", Sheet::Up30, OlderPlx(), 0,
         {{"A,1", "*A,1*", "Top, one", ""}, {"B2", "*B2*", "plain top", ""}}, "Code 3 of 9"},
        {"an 80-up file in the 30-up editor reads as the older layout", Sheet::Up30,
         V80({"A1", "*A1*", "TOP", "1.00", "B2"}), 0, {{"A1", "*A1*", "TOP", ""}, {"1.00", "B2", "", ""}}, "80plxfile"},
        {"header numbers without blanks", Sheet::Up80, V80({"A1", "*A1*", "TOP", "1.00"}, "0", "3"), 0,
         {{"A1", "*A1*", "TOP", "1.00"}}, ""},
        {"another size and type in the header", Sheet::Up80, V80({"A1", "*A1*", "TOP", "1.00"}, " 12 ", " 5 "), 0,
         {{"A1", "*A1*", "TOP", "1.00"}}, ""},
        {"30-up header numbers without blanks", Sheet::Up30, Plx({"A1", "*A1*", "TOP"}, "12", "7"), 0,
         {{"A1", "*A1*", "TOP", ""}}, "Code 3 of 9"},
        {"80-up file ending after three labels, Yes", Sheet::Up80,
         V80({"A1", "", "T1", "", "A2", "", "T2", "", "A3", "", "T3", ""}, " 0 ", " 3 ", 15), ui::vbYes,
         {{"A1", "", "T1", ""}, {"A2", "", "T2", ""}, {"A3", "", "T3", ""}}, ""},
        {"80-up file ending after three labels, No", Sheet::Up80,
         V80({"A1", "", "T1", "", "A2", "", "T2", "", "A3", "", "T3", ""}, " 0 ", " 3 ", 15), ui::vbNo, {}, ""},
        {"30-up file ending after three labels, Yes", Sheet::Up30,
         Lines({"newplxfile", "Code 3 of 9", " 0 ", " 3 ", "A1", "", "T1", "A2", "", "T2", "A3", "", "T3"}), ui::vbYes,
         {{"A1", "", "T1", ""}, {"A2", "", "T2", ""}, {"A3", "", "T3", ""}}, ""},
        {"an empty file", Sheet::Up30, "", ui::vbNo, {}, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.sheet);
        st.LabelSettings.BarCodeSize = 0;
        const std::string path = barcode + "/case" + ext(c.sheet);
        testsupport::WriteBytes(path, c.bytes);
        openFile(path, [&] {
            // The question is scripted just for the cases that name an answer; 0 stands for a
            // complete file, which is opened without one.
            if (c.answer)
                prompts.ExpectBox(path + "\n\n" + kCutShort).icon(ui::Icon::Question).buttons(ui::vbYesNo).title("File Input Past End").answer(c.answer);
        });
        prompts.verify();
        // Runs over the whole page, not just the labels listed, so that text landing in a later
        // label is found as well.
        for (size_t i = 0; i < page().Labels.size(); ++i) {
            const labels::PageLabel want = i < c.expected.size() ? c.expected[i] : labels::PageLabel{};
            EXPECT_EQ(label(static_cast<int>(i)).Code, want.Code) << "label " << i + 1;
            EXPECT_EQ(label(static_cast<int>(i)).ReadableText, want.ReadableText) << "label " << i + 1;
            EXPECT_EQ(label(static_cast<int>(i)).TopLine, want.TopLine) << "label " << i + 1;
            EXPECT_EQ(label(static_cast<int>(i)).Price, want.Price) << "label " << i + 1;
            EXPECT_EQ(caption(static_cast<int>(i)), want.Code.empty() ? "Label" : "Label  " + std::to_string(i + 1));
        }
        // Whatever size and type the header gave (12 and 5 in one case), the settings end at 0 and
        // 3.
        EXPECT_EQ(st.LabelSettings.BarCodeSize, 0);
        EXPECT_EQ(st.LabelSettings.BarCodeType, 3);
        EXPECT_EQ(st.BarCodeName, "Code 3 of 9");
        EXPECT_TRUE(page().PageOpen);
        EXPECT_FALSE(page().Changed);
        // Both "not asked" and Yes show the file's name in the title. After No the title stays as
        // it was, although the page counts as open.
        const bool shown = c.answer != ui::vbNo;
        EXPECT_EQ(windowTitle(), shown ? "Code Name: VIXEL - " + path : "Code Name:  VIXEL");
        w->Unload();
    }
}

TEST_F(PageFiles, TheSizeOfTheFileGoesToTheBarCodeControlsBeforeItIsSetBackTo0) {
    open(Sheet::Up80);
    testsupport::WriteBytes(barcode + "/big.v80", V80({"A1"}, " 12 "));
    openFile(barcode + "/big.v80");
    // The settings are back at 0 when the open returns, so the size 12 of the header can be seen
    // in the control alone.
    EXPECT_EQ(w->Editor().PrintControl().Number(2), 2);
    EXPECT_EQ(st.LabelSettings.BarCodeSize, 0);
}

TEST_F(PageFiles, A30UpFileIsRefusedByThe80UpEditorAndAnUnreadableOneSaysItsError) {
    struct Case {
        const char* name;
        Sheet sheet;
        std::string bytes;  // "<none>": no file
        std::string box;
        std::string title;
        ui::Icon icon;
        // True where reading ended in an error, false where the file was read but turned away as
        // the wrong kind.
        bool failure;
    };
    // The 80-up editor turns away both 30-up layouts. A size that is not a number and a missing
    // file are errors instead, shown with their number and under a title that depends on the
    // sheet.
    const Case cases[] = {
        {"a 30-up file", Sheet::Up80, Plx({"A1", "*A1*", "TOP"}), kNotEighty, "File Error", ui::Icon::Critical, false},
        {"an older 30-up file", Sheet::Up80, OlderPlx(), kNotEighty, "File Error", ui::Icon::Critical, false},
        {"a size that is not a number, 80-up", Sheet::Up80, V80({"A1"}, "big"), " 13 Type mismatch", "Volmere Partner", ui::Icon::None, true},
        {"a size that is not a number, 30-up", Sheet::Up30, Plx({"A1"}, "big"), " 13 Type mismatch", "Code Name Vixel", ui::Icon::None, true},
        {"no such file, 80-up", Sheet::Up80, "<none>", " 53 File not found", "Volmere Partner", ui::Icon::None, true},
        {"no such file, 30-up", Sheet::Up30, "<none>", " 53 File not found", "Code Name Vixel", ui::Icon::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.sheet);
        // The name has neither sheet's extension, so it is the contents that decide what the file
        // is.
        const std::string path = barcode + "/other.file";
        std::filesystem::remove(path);
        if (c.bytes != "<none>") testsupport::WriteBytes(path, c.bytes);
        // Each box names the file chosen.
        const std::string box = c.box == kNotEighty ? path + "\n\n" + kNotEighty : c.box + ": " + path;
        openFile(path, [&] { prompts.ExpectBox(box).title(c.title).icon(c.icon).buttons(ui::vbOKOnly); });
        prompts.verify();
        EXPECT_TRUE(pageBlank());
        EXPECT_EQ(caption(0), "Label");
        EXPECT_EQ(text(w->Text1), "");
        EXPECT_EQ(windowTitle(), "Code Name:  VIXEL");
        EXPECT_EQ(page().FileName, "");
        // The refused file counts as an opened, unchanged page; a failed read leaves the flags alone.
        EXPECT_EQ(page().PageOpen, !c.failure);
        EXPECT_EQ(st.LabelSettings.BarCodeType, 3);
        w->Unload();
    }
    // A database (the store's own file chosen in the dialog) is no page of either sheet, even where its
    // bytes would read as an older 30-up page: nothing of it becomes labels or the page's name to save to.
    for (const Sheet sheet : {Sheet::Up30, Sheet::Up80}) {
        open(sheet);
        const std::string path = barcode + "/store.db";
        // The length is given because the text ends in a zero byte that belongs to the 16-byte
        // SQLite header; without it the string would stop before that byte. The older 30-up text
        // follows, which could be read as labels if the header were ignored.
        testsupport::WriteBytes(path, std::string("SQLite format 3\0", 16) + OlderPlx());
        openFile(path, [&] {
            prompts.ExpectBox(" 75 " + path + " is a database, not a text file: it is not read.")
                .title(sheet == Sheet::Up80 ? "Volmere Partner" : "Code Name Vixel");
        });
        prompts.verify();
        EXPECT_TRUE(pageBlank());
        EXPECT_EQ(page().FileName, "");
        EXPECT_FALSE(page().PageOpen);
        w->Unload();
    }
}

// An 80-up file saved over (by rename, as editors save) after its header was judged: the labels are read
// from the file whose header was judged, never from the one that took its name.
TEST_F(PageFiles, An80UpFileIsJudgedAndReadInOneOpen) {
    const std::string path = barcode + "/june.v80";
    testsupport::WriteBytes(path, V80({"A1", "*A1*", "TOP", "1.00"}));
    int opens = 0;
    files::SetBeforeLockHook([&] {
        // The swap waits for a second open. Were the header judged in one open and the labels read
        // in another, the 30-up page would be in place by then and the first code would be B2.
        if (++opens == 2) {
            testsupport::WriteBytes(barcode + "/saved.tmp", Plx({"B2", "*B2*", "OTHER"}));
            // A rename puts a different file under the name, while one that is already open goes
            // on giving its old contents.
            std::filesystem::rename(barcode + "/saved.tmp", path);
        }
    });
    std::vector<labels::PageLabel> read;
    const labels::PageFileRead r = labels::ReadPageFile(st, path, Sheet::Up80, read);
    // The hook refers to locals of this test, so it is taken off before a failing ASSERT could
    // leave the function.
    files::SetBeforeLockHook(nullptr);
    // One open means that the swap did not take place and that header and labels came from the
    // same file.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(r.outcome, labels::PageFileRead::Outcome::Read);
    ASSERT_EQ(read.size(), 80u);
    EXPECT_EQ(read[0].Code, "A1");
    EXPECT_EQ(read[0].Price, "1.00");
}

// The dialogs make nothing: with no "barcode" folder they start in the program folder, and one left by
// Cancel leaves no folder behind.
TEST_F(PageFiles, WithNoBarcodeFolderTheDialogsStartInTheProgramFolderAndMakeNoFolder) {
    // The fixture's constructor made this folder, so it has to go before the editor opens its
    // dialogs.
    std::filesystem::remove_all(barcode);
    open(Sheet::Up30);
    prompts.ExpectOpen().cancel();
    w->mfileoption_click(2);
    prompts.ExpectSave().cancel();
    w->mfileoption_click(4);
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(barcode));
    for (const ui::ShownPrompt& dialog : prompts.shown())
        EXPECT_EQ(dialog.initDir, std::filesystem::canonical(app).string());
    setLabel(0, kShirt);
    saveAs(app + "/new.plx");
    // A save that succeeds elsewhere does not bring the folder back either.
    EXPECT_FALSE(std::filesystem::exists(barcode));
    EXPECT_EQ(testsupport::ReadBytes(app + "/new.plx").substr(0, 12), "newplxfile\r\n");
    // The process's current folder is where company.inf is read from: no command changes it.
    EXPECT_NE(std::filesystem::current_path(), std::filesystem::canonical(app));
}

TEST_F(PageFiles, ExitYesWithASaveThatIsCancelledOrFailsKeepsTheEditorAndWritesNothing) {
    struct Case {
        const char* name;
        // Scripts what follows the Yes to Exit's question and, where needed, spoils the folder
        // first.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"Cancel in the save dialog", [this] { prompts.ExpectSave().cancel(); }},
        {"a file in the barcode folder's place, the dialog cancelled",
         [this] {
             // The folder's name is now taken by a plain file, so it exists but cannot be used as
             // a folder.
             std::filesystem::remove_all(barcode);
             testsupport::WriteBytes(barcode, "a file in the folder's place");
             prompts.ExpectSave().cancel();
         }},
        {"a file that cannot be written",
         [this] {
             // The parent folders do not exist, so the save fails with error 76 after the dialog
             // has been answered, not by a cancel.
             prompts.ExpectSave().answer(barcode + "/no/such/folder/x.v80");
             prompts.ExpectBox(" 76 Path not found").title("Code Name Vixel").icon(ui::Icon::None).buttons(ui::vbOKOnly);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(Sheet::Up80);
        w->mfileoption_click(1);
        store("A1", "TOP", "1.00");
        // Scripted before arrange() because this question comes up ahead of the save dialog.
        prompts.ExpectBox(" Do You Want To Save Changes During Exit?")
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNoCancel)
            .title("Save on Exit?")
            .answer(ui::vbYes);
        c.arrange();
        ui::Click(w->Command5);
        prompts.verify();
        // A Yes that could not be carried out has to stop the exit; otherwise the unsaved label
        // would be lost with the window.
        EXPECT_FALSE(screen.ended);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(label(0).Code, "A1");
        EXPECT_TRUE(page().Changed);
        // The settings are written after the page has been saved, so none may be there when the
        // save did not happen.
        EXPECT_EQ(kdataBytes(), "<none>");
        w->Unload();
        // Removes a folder or a plain file alike. The second case leaves a file under this name,
        // and the folder could not be made again over it.
        std::filesystem::remove_all(barcode);
        std::filesystem::create_directories(barcode);
    }
}

TEST_F(PageFiles, ExitYesSavesThePageThenWritesTheSettingsAndEnds) {
    open(Sheet::Up80);
    w->mfileoption_click(1);
    store("A1", "TOP", "1.00");
    prompts.ExpectBox(" Do You Want To Save Changes During Exit?").answer(ui::vbYes);
    prompts.ExpectSave().answer(barcode + "/exit.v80");
    ui::Click(w->Command5);
    prompts.verify();
    EXPECT_TRUE(screen.ended);
    // After the 21 bytes of header come the code "A1" and the start of its line end, so the stored
    // label did reach the file.
    EXPECT_EQ(testsupport::ReadBytes(barcode + "/exit.v80").substr(0, 24), "80plxfile\r\n 0 \r\n 3 \r\nA1\r");
    EXPECT_NE(kdataBytes(), "<none>");
}

TEST_F(PageFiles, NewAsksToClearOnlyAwayFromTheFirstLabelAndCancelledDialogsChangeNothing) {
    open(Sheet::Up80);
    store("A1", "TOP", "1.00");  // now at label 2
    // The question depends on where the editor stands: at label 2 New asks first, at label 1 it
    // empties the page straight away.
    expectClearQuestion(ui::vbNo);
    w->mfileoption_click(1);
    prompts.verify();
    EXPECT_EQ(label(0).Code, "A1");
    // No keeps the labels, yet New still goes on to make the page an untitled one.
    EXPECT_EQ(windowTitle(), "Code Name: VIXEL - (Untitled)");
    select(0);
    w->mfileoption_click(1);  // at label 1: emptied without a question
    EXPECT_TRUE(pageBlank());
    store("B2", "TOP", "");
    prompts.ExpectOpen().cancel();
    w->mfileoption_click(2);
    prompts.ExpectSave().cancel();
    w->mfileoption_click(4);
    prompts.verify();
    // Neither cancelled dialog may touch the labels, the title or the changed flag.
    EXPECT_EQ(label(0).Code, "B2");
    EXPECT_EQ(windowTitle(), "Code Name: VIXEL - (Untitled)");
    EXPECT_TRUE(page().Changed);
}

}  // namespace
