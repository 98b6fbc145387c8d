// The import window: its checks in order, the sample, the message of a completed run, and a run that
// failed leaving the file closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "integrator/importwin.h"
#include "platform/files/handle.h"
#include "tests/integrator/fixture.h"
#include "tests/support/full_disk.h"

namespace {

class ImportWindow : public IntegratorTest {
protected:
    void setPosition(::import& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
    void openFile(::import& w, const std::string& path) {
        prompts.ExpectOpen().answer(path);
        w.Command1_Click(0);
    }
    // A window with `bytes` opened as in.csv, the positions typed from the first box on, the type of
    // import chosen and the heading line marked or not.
    std::unique_ptr<::import> ready(const std::string& bytes, std::vector<const char*> positions, bool replace,
                                    bool skip = false) {
        auto w = std::make_unique<::import>(st, nullptr);
        openFile(*w, file("in.csv", bytes));
        for (size_t i = 0; i < positions.size(); ++i) setPosition(*w, static_cast<int>(i), positions[i]);
        w->Option1[replace ? 0 : 1]->setChecked(true);
        w->Check1->setChecked(skip);
        return w;
    }
    void expectQuestion() {
        prompts.ExpectBox("This import procedure will delete or alter the existing database.  Are you sure you wish to "
                          "continue?")
            .answer(ui::vbYes);
    }
    void expectImported(const char* count) {
        prompts.ExpectBox(std::string(count) +
                          " Records Imported.\r\rOpen the database table in Selvo Office to check the results.")
            .title("Importing");
    }
    std::vector<std::map<std::string, std::string>> products() const {
        return rows("products.mdb", "product1", "Product Code",
                    {"Product Code", "Description One", "Standard Price", "Current Cost", "Inventory Qty"});
    }
};

using Row = std::map<std::string, std::string>;

Row P(const char* code, const char* description, const char* price, const char* cost, const char* qty) {
    return {{"Product Code", code}, {"Description One", description}, {"Standard Price", price},
            {"Current Cost", cost}, {"Inventory Qty", qty}};
}

TEST_F(ImportWindow, ChecksComeInOrder) {
    ::import w(st, nullptr);
    EXPECT_EQ(st.Station.MessageTitle, "Import Utility");
    prompts.ExpectBox("No import fields have been selected!").title("Importing").icon(ui::Icon::Critical);
    w.Command1_Click(1);
    setPosition(w, 1, "2");
    prompts.ExpectBox("Product Code is a required field.").title("Import Utility").icon(ui::Icon::Critical);
    w.Command1_Click(1);
    setPosition(w, 0, "1");
    prompts.ExpectBox("Must identify Type of Import!").title("Importing");
    w.Command1_Click(1);
    w.Option1[1]->setChecked(true);
    prompts.ExpectBox("Must open import file before importing!").title("Importing");
    w.Command1_Click(1);
}

TEST_F(ImportWindow, AMergeOfCodesAlreadyThereReportsNoneImported) {
    addProduct("A1", "Old", Money::fromWhole(1));
    ::import w(st, nullptr);
    openFile(w, file("in.txt", "A1,New\r\n"));
    EXPECT_TRUE(w.fileOpen());
    EXPECT_EQ(w.Text2->toPlainText().toStdString(), "A1,New\n\n\nNUMBER OF FIELDS PER RECORD:  2");
    setPosition(w, 0, "1");
    setPosition(w, 1, "2");
    w.Option1[1]->setChecked(true);
    prompts.ExpectBox("This import procedure will delete or alter the existing database.  Are you sure you wish to "
                      "continue?")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::None)
        .title("Import Utility")
        .answer(ui::vbYes);
    prompts.ExpectBox(" 0 Records Imported.\r\rOpen the database table in Selvo Office to check the results.")
        .title("Importing")
        .icon(ui::Icon::Information);
    w.Command1_Click(1);
    EXPECT_EQ(w.Label6->text().toStdString(), "");
    EXPECT_EQ(w.Label7->text().toStdString(), "1");
}

TEST_F(ImportWindow, AfterAFailedRunTheFileMustBeOpenedAgain) {
    st.ImportMode = 1;
    ::import w(st, nullptr);
    EXPECT_EQ(w.windowTitle().toStdString(), "Import - Customers");
    EXPECT_EQ(w.Label1[3]->text().toStdString(), "Company/Add 1");
    openFile(w, file("in.txt", "K1,Lee,Ann\r\nK2,Short,\"Ann\r\n"));
    setPosition(w, 0, "1");
    w.Option1[0]->setChecked(true);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox("The file ends inside a quoted item: the quote opened on line 2 is never closed.\rError -  515\r\r"
                      "Customer Code: K2\rRecord Number: 2")
        .title("Error");
    w.Command1_Click(1);
    EXPECT_FALSE(w.fileOpen());
    EXPECT_FALSE(w.Frame2->isVisible());
    prompts.ExpectBox("Must open import file before importing!");
    w.Command1_Click(1);
    EXPECT_TRUE(rows("customer.mdb", "customer", "Customer Code", {"Customer Code"}).empty());
}

// A merge on a full disk (the engine ends the transaction itself) lets the store go: the import's own box is
// shown, and the window works again, its next box and its file dialog included, once the disk has room.
TEST_F(ImportWindow, AMergeOnAFullDiskLetsTheStoreGoAndTheWindowWorksOn) {
    auto w = ready("A1,One\r\nA2,Two\r\n", {"1", "2"}, false);
    testsupport::FullStoreDisk disk;
    disk.fill(true);
    expectQuestion();
    prompts.ExpectBox("Not enough space on disk.\rError -  3026\r\rProduct Code: A1\rRecord Number: 1").title("Error");
    w->Command1_Click(1);
    prompts.verify();
    EXPECT_FALSE(db::HoldsStoreFromOthers());
    disk.fill(false);

    prompts.ExpectBox("Must open import file before importing!").title("Importing");
    w->Command1_Click(1);
    openFile(*w, file("in.csv", "A1,One\r\nA2,Two\r\n"));
    expectQuestion();
    expectImported(" 2");
    w->Command1_Click(1);
    EXPECT_EQ(rows("products.mdb", "product1", "Product Code", {"Product Code"}).size(), 2u);
    EXPECT_EQ(prompts.pending(), 0u);
}

// A line of fewer items and a later one of more make records of other lines' items: a Replace or a Merge
// of such a file is refused at Begin, naming the line, and the table is as it was.
TEST_F(ImportWindow, ALineOfFewerOrMoreItemsIsRefusedBeforeAnythingChanges) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    const auto before = products();
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        auto w = ready("A1,Widget,1.50,0.75,3\r\nB2,Gadget,2.00\r\nC3,Thing,3.00,1.00,5,x,y\r\n",
                       {"1", "2", "3", "4", "5"}, replace);
        prompts.ExpectBox("Line 2 of the file holds 3 items, fewer than the 5 of each record: an item or a comma is "
                          "missing there.  Nothing has been changed.")
            .title("Importing")
            .icon(ui::Icon::Critical);
        w->Command1_Click(1);
        EXPECT_EQ(products(), before);
    }
}

// A file of nothing but a line of field names, its "First Record Contains Field Names" left unchecked, is no
// record to replace a table with: the Replace is refused and the table kept. A line whose number fields hold
// a number is a record; a Merge adds what it adds.
TEST_F(ImportWindow, AReplaceFromALineOfFieldNamesAloneIsRefused) {
    const std::string names = "Code,Description,Price,Cost,Qty\r\n";
    const std::string refused =
        "The import file holds one line alone, and it reads as the names of its fields, not as a record: none of "
        "its number fields holds a number.  Replacing the database with it would leave the table without its "
        "records, so nothing has been changed.";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<const char*> positions;
        bool replace, skip;
        std::string refusal;  // empty: the import runs
        const char* imported = "";
    } cases[] = {
        {"a Replace, the names unmarked", names, {"1", "2", "3", "4", "5"}, true, false, refused},
        {"a Replace, quoted names and a code alone fed besides the price", "\"Code\",\"Price\"\r\n", {"1", "", "2"},
         true, false, refused},
        {"a Replace, the names marked", names, {"1", "2", "3", "4", "5"}, true, true,
         "The import file holds no records.  Replacing the database with it would leave the table empty, so "
         "nothing has been changed."},
        {"a Replace, one record with a price", "Z9,Thing,1,Cost,Qty\r\n", {"1", "2", "3", "4", "5"}, true, false, "",
         " 1"},
        {"a Merge, the names unmarked", names, {"1", "2", "3", "4", "5"}, false, false, "", " 1"},
    };
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = products();
        auto w = ready(c.bytes, c.positions, c.replace, c.skip);
        if (!c.refusal.empty()) {
            prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
        } else {
            expectQuestion();
            expectImported(c.imported);
        }
        w->Command1_Click(1);
        prompts.verify();
        if (!c.refusal.empty()) EXPECT_EQ(products(), before);
        else EXPECT_NE(products(), before);
    }
}

// A spreadsheet's cell of two lines is one item that keeps its line break: in a Merge, and in a Replace
// whose first record (the one the field count reads) holds it.
TEST_F(ImportWindow, ACellOfTwoLinesIsOneItem) {
    addProduct("OLD", "Old", Money::fromWhole(1));
    const std::string merge = "\"A1\",\"One-line description\",1.25,0.5,10\r\n"
                              "\"A2\",\"Two-line\r\ndescription\",2.5,1.5,20\r\n"
                              "\"B3\",\"Plain\",3,2,30\r\n"
                              "\"D4\",\"Last\",4,100,40\r\n";
    auto w = ready(merge, {"1", "2", "3", "4", "5"}, false);
    EXPECT_EQ(w->Text2->toPlainText().toStdString(),
              "\"A1\",\"One-line description\",1.25,0.5,10\n\"A2\",\"Two-line\ndescription\",2.5,1.5,20\n"
              "\"B3\",\"Plain\",3,2,30\nNUMBER OF FIELDS PER RECORD:  5");
    expectQuestion();
    expectImported(" 4");
    w->Command1_Click(1);
    EXPECT_EQ(products(), (std::vector<Row>{P("A1", "One-line description", "1.25", "0.5", "10"),
                                            P("A2", "Two-line\r\ndescription", "2.5", "1.5", "20"),
                                            P("B3", "Plain", "3", "2", "30"), P("D4", "Last", "4", "100", "40"),
                                            P("OLD", "Old", "1", "0", "0")}));

    w = ready("\"A2\",\"Two-line\ndescription\",2.5,1.5,20\n\"B3\",\"Plain\",3,2,30\n", {"1", "2", "3", "4", "5"}, true);
    expectQuestion();
    expectImported(" 2");
    w->Command1_Click(1);
    EXPECT_EQ(products(), (std::vector<Row>{P("A2", "Two-line\ndescription", "2.5", "1.5", "20"),
                                            P("B3", "Plain", "3", "2", "30")}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// Files that cannot feed the mapping are refused before the question, the table as it was and the file
// still open: a tab-separated file (one field a record), an empty file or a heading line alone with Replace.
// A UTF-16 file is refused when it is opened.
TEST_F(ImportWindow, AFileThatDoesNotFitItsMappingChangesNothing) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    const auto before = products();
    const std::string oneField =
        "The first record of the import file holds 1 field, but field 3 is to be imported.  Check that the file's "
        "fields are separated by commas.  Nothing has been changed.";
    const std::string noRecord =
        "The import file holds no records.  Replacing the database with it would leave the table empty, so nothing "
        "has been changed.";
    struct Case {
        const char* what;
        std::string bytes;
        bool replace, skip;
        const std::string& refusal;
    } cases[] = {
        {"tab-separated", "Code\tName\tPrice\r\nT1\tWidget\t1.5\r\nT2\tGadget\t2\r\n", true, true, oneField},
        {"tab-separated, Merge", "T1\tWidget\t1.5\r\n", false, false, oneField},
        {"empty", "", true, false, noRecord},
        {"a heading line only", "Code,Name,Price\r\n", true, true, noRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = ready(c.bytes, {"1", "2", "3"}, c.replace, c.skip);
        prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
        w->Command1_Click(1);
        EXPECT_TRUE(w->fileOpen());
        EXPECT_EQ(products(), before);
    }
    // A heading line alone merges nothing, as it did.
    auto w = ready("Code,Name,Price\r\n", {"1", "2", "3"}, false, true);
    expectQuestion();
    expectImported(" 0");
    w->Command1_Click(1);

    ::import u(st, nullptr);
    prompts.ExpectOpen().answer(file("unicode.txt", std::string("\xFF\xFE" "T\0" "1\0,\0W\0,\0" "1\0\r\0\n\0", 18)));
    prompts.ExpectBox("This file is Unicode (UTF-16) text, which cannot be read here.  Save it as comma-delimited "
                      "text (CSV) and open it again.")
        .title("Import Utility");
    u.Command1_Click(0);
    EXPECT_FALSE(u.fileOpen());
    EXPECT_EQ(products(), before);
    EXPECT_EQ(prompts.pending(), 0u);
}

// A byte-order mark is dropped although a Windows-1252 byte follows later in the file.
TEST_F(ImportWindow, AByteOrderMarkBeforeWindows1252TextIsDropped) {
    auto w = ready("\xEF\xBB\xBF\"X1\",\"Caf\xE9 cr\xE8me\",1.5\r\n\"X2\",Plain,2\r\n", {"1", "2", "3"}, false);
    expectQuestion();
    expectImported(" 2");
    w->Command1_Click(1);
    const auto got = rows("products.mdb", "product1", "Product Code", {"Product Code", "Description One"});
    EXPECT_EQ(got, (std::vector<Row>{{{"Product Code", "X1"}, {"Description One", "Caf\u00E9 cr\u00E8me"}},
                                     {{"Product Code", "X2"}, {"Description One", "Plain"}}}));
}

// Files as two spreadsheet programs write one sheet (a heading line, a cell of two lines, a quoted comma
// and quotes, accents, a count shown as "1,234.50"): LF or CR LF or CR between records, UTF-8 with or
// without a byte-order mark, Windows-1252 (after a byte-order mark too). Semicolons, tabs and UTF-16 are
// refused with what to do, the table as it was.
TEST_F(ImportWindow, SpreadsheetFilesImportAsTheSheetShows) {
    const std::vector<Row> sheet = {
        P("A1", "One-line description", "1.25", "0.5", "10"), P("A2", "Two-line\ndescription", "2.5", "1.5", "20"),
        P("B3", "Widget, large \"XL\"", "3", "2", "30"),    P("C4", "Caf\u00E9 cr\u00E8me", "4", "100", "40"),
        P("D5", "Big count", "5", "1", "1234.5")};
    const auto fixture = [](const char* name) {
        return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/integrator/sheets/" + name);
    };
    for (const char* name : {"lo_utf8.csv", "lo_cp1252.csv", "lo_plain_numbers.csv", "bom_utf8_crlf.csv",
                             "bom_cp1252_crlf.csv", "cp1252_cr.csv"}) {
        SCOPED_TRACE(name);
        auto w = ready(fixture(name), {"1", "2", "3", "4", "5"}, true, true);
        EXPECT_EQ(w->fieldCount(), 5);
        expectQuestion();
        expectImported(" 5");
        w->Command1_Click(1);
        EXPECT_EQ(products(), sheet);
    }
    // The sheet's first record holds the cell of two lines; no heading line.
    auto w = ready(fixture("lo_first_cell.csv"), {"1", "2", "3", "4", "5"}, true);
    expectQuestion();
    expectImported(" 2");
    w->Command1_Click(1);
    EXPECT_EQ(products(), (std::vector<Row>{P("A2", "Two-line\ndescription", "2.5", "1.5", "20"),
                                            P("B3", "Plain", "3", "2", "30")}));

    const auto before = products();
    for (const char* name : {"lo_semicolon.csv", "lo_tabs.csv"}) {
        SCOPED_TRACE(name);
        w = ready(fixture(name), {"1", "2", "3", "4", "5"}, true, true);
        prompts.ExpectBox("The first record of the import file holds 1 field, but field 5 is to be imported.  Check "
                          "that the file's fields are separated by commas.  Nothing has been changed.");
        w->Command1_Click(1);
    }
    ::import u(st, nullptr);
    prompts.ExpectOpen().answer(file("in.csv", fixture("lo_utf16_tabs.csv")));
    prompts.ExpectBox("This file is Unicode (UTF-16) text, which cannot be read here.  Save it as comma-delimited "
                      "text (CSV) and open it again.");
    u.Command1_Click(0);
    EXPECT_EQ(products(), before);
    EXPECT_EQ(prompts.pending(), 0u);
}

// A DOS end-of-file mark or a zero-filled tail after the last line is no record: the Replace takes the
// lines before it (it failed with error 62 at the mark).
TEST_F(ImportWindow, AnEndMarkOrAZeroFilledTailIsNoRecord) {
    for (const std::string& tail : {std::string("\x1A"), std::string(4096, '\0')}) {
        SCOPED_TRACE(tail.size());
        auto w = ready("E1,One,1,1,1\r\nE2,Two,2,2,2\r\n" + tail, {"1", "2", "3", "4", "5"}, true);
        expectQuestion();
        expectImported(" 2");
        w->Command1_Click(1);
        EXPECT_EQ(products(), (std::vector<Row>{P("E1", "One", "1", "1", "1"), P("E2", "Two", "2", "2", "2")}));
    }
    EXPECT_EQ(prompts.pending(), 0u);
}

// The count, the sample, Begin's checks and the run read one open of the file. A tab-separated file (each
// record one field, which Begin refuses where it stands) moved away or saved over after Open Import File is
// refused at Begin all the same, and the table is as it was.
TEST_F(ImportWindow, AFileMovedAwayOrSavedOverAfterOpenIsRefusedAtBegin) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    const auto before = products();
    const std::string tabs = "T1\tWidget\t1.5\r\nT2\tGadget\t2\r\n";
    const std::string where = tmp / "in.csv";
    const std::string changed = "The file " + where +
                                " has been moved, deleted or saved over since it was opened.  Open it again to import "
                                "it as it is now.  Nothing has been changed.";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string refusal;
    } cases[] = {
        {"left in place",
         [] {},
         "The first record of the import file holds 1 field, but field 3 is to be imported.  Check that the file's "
         "fields are separated by commas.  Nothing has been changed."},
        {"moved away", [&] { std::filesystem::rename(where, tmp / "gone.csv"); }, changed},
        {"a good file saved over it",
         [&] {
             file("in.new", "G1,Good,1\r\nG2,Good,2\r\n");
             std::filesystem::rename(tmp / "in.new", where);
         },
         changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = ready(tabs, {"1", "2", "3"}, true);
        EXPECT_EQ(w->Text2->toPlainText().toStdString(),
                  "T1\tWidget\t1.5\nT2\tGadget\t2\n\nNUMBER OF FIELDS PER RECORD:  1");
        c.change();
        prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
        w->Command1_Click(1);
        EXPECT_EQ(products(), before);
        std::filesystem::remove(tmp / "gone.csv");
    }
    EXPECT_EQ(prompts.pending(), 0u);
}

// The file cut short between two pieces of the run's read (the file layer's read hook stands in for another
// program's truncate): the Replace ends with its box naming the file, and the table is as it was.
// The second piece is read twice at Begin: by the check that every line makes its record, then by the run,
// which the cut meets.
std::string gCutImport;
int gSecondPieceReads = 0;
void CutImportAtSecondPiece(const std::string& path, int64_t offset) {
    if (path == gCutImport && offset == 65536 && ++gSecondPieceReads == 2) std::filesystem::resize_file(gCutImport, 1000);
}

TEST_F(ImportWindow, AFileCutShortUnderAReplaceEndsItAndKeepsTheTable) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    const auto before = products();
    std::string lines;
    for (int i = 1; i <= 5000; ++i) {
        const std::string n = std::to_string(i);
        lines += "C" + std::string(4 - n.size(), '0') + n + ",Item,1,1,1\r\n";
    }
    auto w = ready(lines, {"1", "2", "3", "4", "5"}, true);
    gCutImport = tmp / "in.csv";
    gSecondPieceReads = 0;
    files::SetReadHook(&CutImportAtSecondPiece);
    expectQuestion();
    prompts.ExpectBox().title("Error");
    w->Command1_Click(1);
    files::SetReadHook(nullptr);
    const std::string shown = prompts.shown().back().text;
    EXPECT_EQ(shown.substr(0, shown.find('\r')),
              "The file " + gCutImport + " was cut short while it was read: it is 1,000 bytes long now, and 65,536 "
                                         "bytes of it had been read.  Nothing more of it is read.");
    EXPECT_NE(shown.find("\rError -  518\r\r"), std::string::npos) << shown;
    EXPECT_EQ(products(), before);
    EXPECT_FALSE(w->fileOpen());
    EXPECT_EQ(prompts.pending(), 0u);
}

}  // namespace
