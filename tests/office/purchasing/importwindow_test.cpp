// The window `import` shown directly: its position boxes, the question, the run and its closing box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "office/purchasing/importwindow.h"
#include "platform/files/handle.h"
#include "tests/office/purchasing/po_fixture.h"

namespace {

class ImportWindowTest : public PurchasingTest {
protected:
    void position(import& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
    // A new window on `bytes` as in.csv, positions 1 to 5 in the first five boxes, the count typed.
    void ready(const std::string& bytes, int count, bool replace) {
        write("in.csv", bytes);
        w_ = std::make_unique<import>(st);
        w_->Form_Load();
        for (int i = 0; i < 5; ++i) position(*w_, i, std::to_string(i + 1).c_str());
        w_->Text2->setText(QString::number(count));
        w_->SSOption1[replace ? 0 : 1]->setValue(true);
        prompts.ExpectOpen().answer(file("in.csv"));
        w_->vaBtn1_Click(0);
    }
    std::vector<std::string> codes() const {
        db::Database d = open("products.mdb");
        std::vector<std::string> out;
        for (auto& row : testsupport::TableRows(d, "SELECT * FROM [product1] ORDER BY 1", {"Product Code"}))
            out.push_back(row.at("Product Code"));
        d.Close();
        std::sort(out.begin(), out.end());
        return out;
    }
    std::unique_ptr<import> w_;
};

TEST_F(ImportWindowTest, PositionBoxesOutOfRangeAreCleared) {
    import w(st);
    w.Form_Load();
    for (const char* text : {"100", "0", "ab"}) {
        SCOPED_TRACE(text);
        position(w, 3, text);
        EXPECT_EQ(w.Text1[3]->text().toStdString(), "");
    }
    position(w, 3, "7");
    EXPECT_EQ(w.Text1[3]->text().toStdString(), "7");
}

TEST_F(ImportWindowTest, AMergeFromTheWindow) {
    write("in.csv", "W1,First\r\nW2,Second\r\nW1,Again\r\n");
    import w(st);
    w.Form_Load();
    EXPECT_TRUE(w.SSFrame2->isHidden());
    prompts.ExpectBox("No import fields have been selected!").title("Importing").icon(ui::Icon::Critical);
    w.vaBtn1_Click(1);
    position(w, 0, "1");
    position(w, 1, "2");
    w.Text2->setText("2");
    w.SSOption1[1]->setValue(true);
    prompts.ExpectBox("Must open import file before importing!").title("Importing");
    w.vaBtn1_Click(1);
    prompts.ExpectOpen().answer(file("in.csv"));
    w.vaBtn1_Click(0);
    prompts.ExpectBox("This import procedure will delete or alter the existing product database.  Are you sure you "
                      "wish to continue?")
        .buttons(ui::vbYesNoCancel)
        .answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Imported.\r\rOpen the PRODUCT1 database table to check results.")
        .title("Importing")
        .icon(ui::Icon::Information);
    w.vaBtn1_Click(1);
    EXPECT_EQ(w.Label6->text().toStdString(), "2");
    EXPECT_EQ(w.Label7->text().toStdString(), "1");
    db::Database d = open("products.mdb");
    EXPECT_EQ(testsupport::TableRows(d, "SELECT * FROM [product1] WHERE [Product Code] LIKE 'W*' ORDER BY 1",
                                     {"Product Code", "Description One"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"Product Code", "W1"}, {"Description One", "First"}},
                  {{"Product Code", "W2"}, {"Description One", "Second"}}}));
    d.Close();
    EXPECT_EQ(prompts.pending(), 0u);
}

// A spreadsheet's cell of two lines is one item that keeps its line break.
TEST_F(ImportWindowTest, ACellOfTwoLinesIsOneItem) {
    write("in.csv", "\"ML1\",\"One-line description\",1.25,0.5,10\r\n"
                    "\"ML2\",\"Two-line\r\ndescription\",2.5,1.5,20\r\n"
                    "\"ML3\",\"Plain\",3,2,30\r\n"
                    "\"ML4\",\"Last\",4,100,40\r\n");
    import w(st);
    w.Form_Load();
    for (int i = 0; i < 5; ++i) position(w, i, std::to_string(i + 1).c_str());
    w.Text2->setText("5");
    w.SSOption1[1]->setValue(true);
    prompts.ExpectOpen().answer(file("in.csv"));
    w.vaBtn1_Click(0);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 4 Records Imported.\r\rOpen the PRODUCT1 database table to check results.");
    w.vaBtn1_Click(1);
    db::Database d = open("products.mdb");
    EXPECT_EQ(testsupport::TableRows(d, "SELECT * FROM [product1] WHERE [Product Code] LIKE 'ML*' ORDER BY 1",
                                     {"Product Code", "Description One", "Current Cost", "Inventory Qty"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"Product Code", "ML1"}, {"Description One", "One-line description"}, {"Current Cost", "0.5"},
                   {"Inventory Qty", "10"}},
                  {{"Product Code", "ML2"}, {"Description One", "Two-line\r\ndescription"}, {"Current Cost", "1.5"},
                   {"Inventory Qty", "20"}},
                  {{"Product Code", "ML3"}, {"Description One", "Plain"}, {"Current Cost", "2"}, {"Inventory Qty", "30"}},
                  {{"Product Code", "ML4"}, {"Description One", "Last"}, {"Current Cost", "100"}, {"Inventory Qty", "40"}}}));
    d.Close();
    EXPECT_EQ(prompts.pending(), 0u);
}

// A file that cannot feed the positions, or a Replace by a file with no record, is refused before the
// question and changes nothing; the file stays open.
TEST_F(ImportWindowTest, AFileThatDoesNotFitItsMappingChangesNothing) {
    db::Database d = open("products.mdb");
    const auto before = testsupport::TableRows(d, "SELECT * FROM [product1] ORDER BY 1", {"Product Code"});
    d.Close();
    ASSERT_FALSE(before.empty());
    struct Case {
        const char* what;
        std::string bytes;
        bool replace;
        std::string refusal;
    } cases[] = {
        {"tab-separated", "T1\tWidget\t1.5\r\nT2\tGadget\t2\r\n", false,
         "The first record of the import file holds 1 field, but field 3 is to be imported.  Check that the file's "
         "fields are separated by commas.  Nothing has been changed."},
        {"empty, Replace", "", true,
         "The import file holds no records.  Replacing the database with it would leave the table empty, so nothing "
         "has been changed."},
        {"empty lines, Replace", "\r\n\r\n", true,
         "The import file holds no records.  Replacing the database with it would leave the table empty, so nothing "
         "has been changed."},
        {"UTF-16", std::string("\xFF\xFE" "T\0" "1\0,\0W\0,\0" "1\0\r\0\n\0", 18), false,
         "This file is Unicode (UTF-16) text, which cannot be read here.  Save it as comma-delimited text (CSV) and "
         "open it again."},
        // Lines of 2 and 4 items: as runs of 3 items the second record's code would be the first one's price.
        {"a line of fewer items, then one of more", "A1,Widget,1\r\nB2,Gadget\r\n2,C3,Thing,3\r\n", false,
         "Line 2 of the file holds 2 items, fewer than the 3 of each record: an item or a comma is missing there.  "
         "Nothing has been changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("in.csv", c.bytes);
        import w(st);
        w.Form_Load();
        for (int i = 0; i < 3; ++i) position(w, i, std::to_string(i + 1).c_str());
        position(w, 4, "9");  // beyond the record: never read
        w.Text2->setText("3");
        w.SSOption1[c.replace ? 0 : 1]->setValue(true);
        prompts.ExpectOpen().answer(file("in.csv"));
        w.vaBtn1_Click(0);
        prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
        w.vaBtn1_Click(1);
        EXPECT_TRUE(w.SSFrame2->isHidden());
    }
    d = open("products.mdb");
    EXPECT_EQ(testsupport::TableRows(d, "SELECT * FROM [product1] ORDER BY 1", {"Product Code"}), before);
    d.Close();
    EXPECT_EQ(prompts.pending(), 0u);
}

// A heading line is no product: a first record whose number fields are all text that is no number is
// passed over and the closing box says so; a file of a heading line alone is a file of no record, which a
// Replace refuses before anything changes.
TEST_F(ImportWindowTest, AHeadingLineIsPassedOverAndAloneIsNoRecord) {
    const auto before = codes();
    const std::string noRecord =
        "The import file holds no records.  Replacing the database with it would leave the table empty, so nothing "
        "has been changed.";
    ready("Code,Description,Price,Cost,Qty\r\n\r\n\r\n", 5, true);
    prompts.ExpectBox(noRecord).title("Importing").icon(ui::Icon::Critical);
    w_->vaBtn1_Click(1);
    EXPECT_TRUE(w_->SSFrame2->isHidden());
    EXPECT_EQ(codes(), before);

    // Merge: the heading adds nothing, the records after it are added.
    ready("Code,Description,Price,Cost,Qty\r\nHD1,One,1.50,1,3\r\nHD2,Two,2,1,4\r\n", 5, false);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Imported.\r\rThe first record was a heading line and was not imported.\r\rOpen "
                      "the PRODUCT1 database table to check results.")
        .title("Importing");
    w_->vaBtn1_Click(1);
    auto expected = before;
    expected.insert(expected.end(), {"HD1", "HD2"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(codes(), expected);

    // Replace: the table becomes the records after the heading.
    ready("\"Item\",\"Name\",\"Retail\",\"Our cost\",\"On hand\"\r\nHR1,One,1,1,1\r\n", 5, true);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 1 Records Imported.\r\rThe first record was a heading line and was not imported.\r\rOpen "
                      "the PRODUCT1 database table to check results.");
    w_->vaBtn1_Click(1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"HR1"}));

    // A first record whose number fields hold a number, or one left empty, is a record.
    ready("HN1,Price,12.50,Cost,Qty\r\nHN2,Two,,,\r\n", 5, false);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Imported.\r\rOpen the PRODUCT1 database table to check results.");
    w_->vaBtn1_Click(1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"HN1", "HN2", "HR1"}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// A typed field count that differs from the file's first record would shift every record: refused before
// anything changes, with both numbers.
TEST_F(ImportWindowTest, AFieldCountThatDiffersFromTheFileIsRefused) {
    const auto before = codes();
    struct Case {
        const char* count;
        bool replace;
        std::string refusal;
    } cases[] = {
        {"5", false,
         "The first record of the import file holds 6 fields, but the number of fields in each record is given as 5.  "
         "Type the number of fields the file's records hold.  Nothing has been changed."},
        {"5", true,
         "The first record of the import file holds 6 fields, but the number of fields in each record is given as 5.  "
         "Type the number of fields the file's records hold.  Nothing has been changed."},
        {"7", false,
         "The first record of the import file holds 6 fields, but the number of fields in each record is given as 7.  "
         "Type the number of fields the file's records hold.  Nothing has been changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ready("FC1,One,1,1,1,\r\nFC2,Two,2,2,2,\r\n4,Four,4,4,4,\r\n", 5, c.replace);
        w_->Text2->setText(c.count);
        prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
        w_->vaBtn1_Click(1);
        EXPECT_TRUE(w_->SSFrame2->isHidden());
        EXPECT_EQ(codes(), before);
    }
    // The count the file holds goes through.
    w_->Text2->setText("6");
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 3 Records Imported.\r\rOpen the PRODUCT1 database table to check results.");
    w_->vaBtn1_Click(1);
    EXPECT_EQ(prompts.pending(), 0u);
}

// A file that ends inside a quoted item (the bytes below, 84 of them): a quote that opens in the first
// record is refused by Begin's checks, naming its line, with Replace and with Merge; one that opens further
// on stops the run at the record where it opened, named, and a Replace leaves the table as it was.
TEST_F(ImportWindowTest, AQuoteThatNeverClosesChangesNothing) {
    const auto before = codes();
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        ready("A1,Widget,12.50,7.25,\"10\r\nB2,Gadget,3,1.5,4\r\nC3,Gizmo,0.99,0.5,100\r\nD4,Thing,5,2,8\r\n", 5,
              replace);
        prompts.ExpectBox("The import file cannot be read (error 515): The file ends inside a quoted item: the quote "
                          "opened on line 1 is never closed.  Nothing has been changed.")
            .title("Importing")
            .icon(ui::Icon::Critical);
        w_->vaBtn1_Click(1);
        EXPECT_EQ(codes(), before);

    }
    // Further on, the Replace keeps the table whole.
    ready("A1,Widget,12.50,7.25,10\r\nB2,Gadget,3,1.5,4\r\nC3,Gizmo,0.99,0.5,\"100\r\nD4,Thing,5,2,8\r\n", 5, true);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox("The file ends inside a quoted item: the quote opened on line 3 is never closed.\rError - "
                      " 515\r\rProduct Code: C3\rRecord Number: 3")
        .title("Error");
    w_->vaBtn1_Click(1);
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(prompts.pending(), 0u);
}

// The file the checks read is the file the run reads: the one opened at Open Import File. A file saved
// over by a rename after it (as editors save), moved away or written to in place is refused at Begin,
// before the question, and nothing changes; opened again, the new file imports.
TEST_F(ImportWindowTest, AFileSavedOverOrMovedAwayAfterOpenIsRefusedAtBegin) {
    const auto before = codes();
    const std::string good = "Code,Description,Price,Cost,Qty\r\nN1,New one,1,1,1\r\nN2,New two,2,2,2\r\n";
    const std::string replaced = "The file " + file("in.csv") +
                                 " has been moved, deleted or saved over since it was opened.  Open it again to import "
                                 "it as it is now.  Nothing has been changed.";
    struct Case {
        const char* what;
        std::string opened;
        std::function<void()> change;
        std::string refusal;
    } cases[] = {
        {"a heading line alone, then a good file saved over it", "Code,Description,Price,Cost,Qty\r\n",
         [&] {
             write("in.new", good);
             std::filesystem::rename(file("in.new"), file("in.csv"));
         },
         replaced},
        {"moved away", good, [&] { std::filesystem::rename(file("in.csv"), file("gone.csv")); }, replaced},
        {"written to in place", "Code,Description,Price,Cost,Qty\r\n",
         [&] {
             write("in.csv", good);
             const struct timespec later[2] = {{1700000000, 0}, {1700000000, 0}};
             ::utimensat(AT_FDCWD, file("in.csv").c_str(), later, 0);
         },
         "The file " + file("in.csv") +
             " has been changed since it was opened.  Open it again to import it as it is now.  Nothing has been "
             "changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool replace : {true, false}) {
            ready(c.opened, 5, replace);
            c.change();
            prompts.ExpectBox(c.refusal).title("Importing").icon(ui::Icon::Critical);
            w_->vaBtn1_Click(1);
            EXPECT_TRUE(w_->SSFrame2->isHidden());
            EXPECT_EQ(codes(), before);
            std::filesystem::remove(file("gone.csv"));
        }
    }
    // Opened again, the file as it is now goes in.
    ready(good, 5, true);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Imported.\r\rThe first record was a heading line and was not imported.\r\rOpen "
                      "the PRODUCT1 database table to check results.");
    w_->vaBtn1_Click(1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"N1", "N2"}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// The file the run reads cut short between two of its pieces (the file layer's read hook stands in for
// another program's truncate): the run ends with its box naming the file, and a Replace keeps the table as
// it was; a Merge keeps the batches it committed before and says so by the same box.
// The second piece is read twice at Begin: by the check that every line makes its record, then by the run,
// which the cut meets.
std::string gCutFile;
int gSecondPieceReads = 0;
void CutAtSecondPiece(const std::string& path, int64_t offset) {
    if (path == gCutFile && offset == 65536 && ++gSecondPieceReads == 2) std::filesystem::resize_file(gCutFile, 1000);
}

TEST_F(ImportWindowTest, AFileCutShortUnderTheRunEndsItAndAReplaceKeepsTheTable) {
    const auto before = codes();
    std::string lines;
    for (int i = 1; i <= 5000; ++i) {
        const std::string n = std::to_string(i);
        lines += "C" + std::string(4 - n.size(), '0') + n + ",Item,1,1,1\r\n";
    }
    ASSERT_EQ(lines.size(), 90000u);
    gCutFile = file("in.csv");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        ready(lines, 5, replace);
        gSecondPieceReads = 0;
        files::SetReadHook(&CutAtSecondPiece);
        prompts.ExpectBox().answer(ui::vbYes);
        prompts.ExpectBox().title("Error");
        w_->vaBtn1_Click(1);
        files::SetReadHook(nullptr);
        const std::string shown = prompts.shown().back().text;
        EXPECT_EQ(shown.substr(0, shown.find("\rError - ")),
                  "The file " + file("in.csv") + " was cut short while it was read: it is 1,000 bytes long now, and "
                                                 "65,536 bytes of it had been read.  Nothing more of it is read.");
        EXPECT_NE(shown.find("\rError -  518\r\r"), std::string::npos) << shown;
        if (replace) {
            EXPECT_EQ(codes(), before);
        } else {
            // The batches committed before the cut stay, and nothing after it.
            EXPECT_LE(codes().size(), before.size() + 3640);
        }
    }
    EXPECT_EQ(prompts.pending(), 0u);
}

// A name that leads to a device or a FIFO is no import file: Open Import File refuses it at once (a device
// would be read for ever, a FIFO waited on), and Begin then asks for a file.
TEST_F(ImportWindowTest, ADeviceOrAFifoIsRefusedAtOpen) {
    const std::string fifo = file("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(name);
        import w(st);
        w.Form_Load();
        prompts.ExpectOpen().answer(name);
        prompts.ExpectBox(name + " is not a plain file (a FIFO, a device or a socket): only a plain file is "
                                 "opened.\rError -  75")
            .title("Error");
        w.vaBtn1_Click(0);
        for (int i = 0; i < 5; ++i) position(w, i, std::to_string(i + 1).c_str());
        w.Text2->setText("5");
        w.SSOption1[1]->setValue(true);
        prompts.ExpectBox("Must open import file before importing!").title("Importing");
        w.vaBtn1_Click(1);
    }
    EXPECT_EQ(prompts.pending(), 0u);
}

}  // namespace
