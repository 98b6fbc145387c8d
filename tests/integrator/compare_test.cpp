// The inventory comparison: its report at every scope (golden files), the layout of wide items and
// quantities, products left untouched, empty files, the report options file, and another program holding
// a database.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/delimited.h"
#include "integrator/comparerun.h"
#include "platform/files/handle.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "tests/integrator/fixture.h"
#include "tests/support/store_holder.h"

// Another program with a database open (shared) until the test writes a line.
POS_TEST_CHILD(open_database) { return testsupport::HoldDatabaseOpen(args.at(0)); }

namespace {

using Row = std::map<std::string, std::string>;

// Compares a counted file with the product database and checks the report written to InvReprt.txt,
// byte for byte. The fixture lays four products under a fixed clock; run() opens the counted file,
// sets the report options and calls docompare with this screen. The screen keeps the steps in the
// order they begin and notes whether a transaction was open while events ran. The flag is never
// cleared, so one check after several runs covers them all. Other tests call the layout, refusal
// and options functions directly.
struct CompareFakeScreen : integrator::CompareScreen {
    std::vector<int> steps;
    bool heldDuringEvents = false;
    void BeginStep(integrator::CompareStep step) override { steps.push_back(static_cast<int>(step)); }
    void ShowRowCount(integrator::CompareStep, int32_t) override {}
    void LetEventsRun() override { heldDuringEvents = heldDuringEvents || db::InAnyTransaction(); }
};

// The counted file of the golden reports: B2 as counted, A1 one short, ZZ unknown twice, an empty code,
// C3 with a quantity of letters (0, as its empty inventory).
const char* const kCount = "B2,3\r\nA1,4\r\nZZ,9\r\n,2\r\nZZ,1\r\nC3,abc\r\n";

// The report, the options file and the databases all lie in the data folder, so each run writes
// over the report of the run before. A test that compares two runs has to keep the first text
// itself.
class Compare : public IntegratorTest {
protected:
    CompareFakeScreen screen;

    void SetUp() override {
        IntegratorTest::SetUp();
        // The report's heading prints the date and time, so the clock must stand still for its
        // text to be compared.
        rt::SetClock(rt::MakeDate(2002, 3, 15, 14, 5, 9));
        st.QtyFormat = integrator::QtyFormatFor(0);
        // The SKUs run against the codes: by code the order is A1, B2, C3, D4, but by SKU it is
        // D4, B2, A1, C3. A report sorted by the wrong one therefore shows.
        product("A1", "S2", "5", "?1", true, 4);
        product("B2", "S1", "3", "", false, 0);
        product("C3", "S3", "", "y", true, 1);
        product("D4", "S0", "7", "", false, 0);
    }
    // The clock is set for the whole process, so it is put back for the tests that follow.
    void TearDown() override { rt::ResetClock(); }

    // An empty inventory text is stored as null, not as 0, which is how C3 tests a product without
    // a quantity. Each product also gets its row in product2.
    void product(const std::string& code, const std::string& sku, const std::string& inventory,
                 const std::string& matrix, bool foodStamp, int openNumber) const {
        db::Database d = open("products.mdb");
        d.Execute("INSERT INTO [product1] ([Product Code], [SKU], [Inventory Qty], [Matrix Code], [Food Stamp], "
                  "[Open Number 1]) VALUES (?, ?, ?, ?, ?, ?)",
                  {code, sku, inventory.empty() ? db::Variant() : db::Variant(*Money::parse(inventory)), matrix,
                   foodStamp, int16_t(openNumber)});
        d.Execute("INSERT INTO [product2] ([Product Code]) VALUES (?)", {code});
        d.Close();
    }

    bool run(const std::string& bytes, int16_t scope, int16_t showEqual, bool sku = false, bool skip = false) {
        const std::string path = file("count.txt", bytes);
        integrator::CompareRequest r;
        suite::fieldcount(path, "Compare Inventory Utility", r.fieldCount, st.CountFailed);
        // Positions count from 1: the code is the first field and the quantity the second.
        r.positions = {1, 2};
        r.matchSku = sku;
        r.skipFirstLine = skip;
        // Scope and ShowEqual are set on each run, while MarkerField is left alone, so a test can
        // choose it beforehand.
        st.ReportOptions.Scope = scope;
        st.ReportOptions.ShowEqual = showEqual;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        const bool ok = integrator::docompare(st, r, t, 1, screen);
        // Checked after failed runs too: docompare must close the counted file whichever way it
        // ends.
        EXPECT_FALSE(t.IsOpen(1));
        return ok;
    }

    std::string report() const { return testsupport::ReadBytes(data + "InvReprt.txt"); }
    static std::string golden(const std::string& name) {
        return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/integrator/" + name);
    }
    // Takes in fields the comparison has no need to touch, such as the matrix code and the food
    // stamp flag, so a stray write to one of them would be seen.
    std::vector<Row> products() const {
        return rows("products.mdb", "product1", "Product Code",
                    {"Product Code", "SKU", "Inventory Qty", "Matrix Code", "Food Stamp", "Open Number 1"});
    }
};

TEST_F(Compare, EachScopeWritesItsSections) {
    struct Case {
        int16_t scope, showEqual;
        const char* golden;
        std::vector<int> steps;
    };
    // A wider scope number means fewer sections: 0 runs steps 1 to 3, 1 leaves out the third, and
    // 2 runs the first alone.
    const Case cases[] = {
        {0, 1, "report_scope0_equal1.txt", {1, 2, 3}},
        {1, 0, "report_scope1_equal0.txt", {1, 2}},
        {2, 0, "report_scope2_equal0.txt", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // The same screen serves all the cases, so the steps of the case before must go first.
        screen.steps.clear();
        EXPECT_TRUE(run(kCount, c.scope, c.showEqual));
        EXPECT_EQ(report(), golden(c.golden));
        EXPECT_EQ(screen.steps, c.steps);
    }
    EXPECT_FALSE(screen.heldDuringEvents);
}

TEST_F(Compare, ASpreadsheetsFileReportsAsItsPlainForm) {
    EXPECT_TRUE(run("B2,3000\r\nA1,4\r\nZZ,1000\r\n", 0, 1));
    const std::string plain = report();
    // The same three records as a spreadsheet may save them: blank lines, a line of spaces,
    // quotes, and a comma in the thousands. "3,000" must be read as one field worth 3000, and the
    // empty lines must not count as records.
    EXPECT_TRUE(run("\r\nB2,\"3,000\"\r\n\r\nA1,4\r\n  \r\n\"ZZ\",\"1,000\"\r\n\r\n", 0, 1));
    EXPECT_EQ(report(), plain);
    // Equal reports alone could both be wrong, so the quantity itself is looked for as well.
    EXPECT_NE(plain.find("3000.00"), std::string::npos) << plain;
}

TEST_F(Compare, MatchingBySkuShowsTheSkuThenProductCodesInSkuOrder) {
    // S2 is the SKU of A1, whose inventory is 5, so the one line counted finds its product with an
    // equal quantity.
    EXPECT_TRUE(run("S2,5\r\n", 0, 1, true));
    EXPECT_EQ(report(), golden("report_sku.txt"));
}

TEST_F(Compare, NoProductChangesAtAnyScopeOrMarker) {
    // Taken once, before all nine runs, so a change made by any of them would still show at the
    // end.
    const std::vector<Row> before = products();
    for (int16_t marker = 0; marker <= 2; ++marker)
        for (int16_t scope = 0; scope <= 2; ++scope) {
            SCOPED_TRACE(std::to_string(marker) + "," + std::to_string(scope));
            st.ReportOptions.MarkerField = marker;
            EXPECT_TRUE(run(kCount, scope, 1));
            EXPECT_EQ(products(), before);
            EXPECT_EQ(st.ReportOptions.MarkerField, marker);
        }
}

TEST_F(Compare, WideItemsAndQuantitiesKeepEveryDigit) {
    // Nine characters wide. The first quantity fills columns 18 to 26 and the second 30 to 38,
    // with three blanks between. A wider number keeps its right edge and takes columns to its
    // left: 1234567.89 has ten characters and starts at column 17. When it would run into what is
    // already on the line, it moves to the next line at the same columns: 1234567890.12 would
    // start at column 26, where the first quantity ends.
    const std::string f = "#####0.00";
    struct Case {
        std::string text;
        Money first, second;
        std::string line;
    };
    const std::string item17 = "ABCDEFGHIJKLMNOPQ";
    const Case cases[] = {
        // An item reaching column 18 puts the quantity on the next line, at its column.
        {item17 + "R", Money::fromWhole(5), Money::fromWhole(4),
         item17 + "R\r\n" + std::string(17, ' ') + "     5.00   " + "     4.00"},
        {item17, Money::fromWhole(5), Money::fromWhole(4), item17 + "     5.00   " + "     4.00"},
        // Ten and thirteen characters grow to the left from the field's right edge (26 and 38).
        {"A1", *Money::parse("1234567.89"), *Money::parse("12345678.12"),
         "A1" + std::string(14, ' ') + "1234567.89" + " " + "12345678.12"},
        {"A1", *Money::parse("1234567.89"), *Money::parse("1234567890.12"),
         "A1" + std::string(14, ' ') + "1234567.89\r\n" + std::string(25, ' ') + "1234567890.12"},
        {"ABCDEFGHIJKLMNO", *Money::parse("1234567.89"), Money(),
         "ABCDEFGHIJKLMNO " + std::string("1234567.89") + "   " + "     0.00"},
        // A 17-character item reaches the widened field's first column: the field goes to the next line.
        {item17, *Money::parse("1234567.89"), Money(),
         item17 + "\r\n" + std::string(16, ' ') + "1234567.89   " + "     0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(integrator::ReportRow(c.text, c.first, c.second, f), c.line);
    }
    // With a single quantity the right edge is still column 26: 2 characters, 11 blanks and 13
    // digits and signs.
    EXPECT_EQ(integrator::ReportRow("Z9", *Money::parse("1234567890.12"), f),
              "Z9" + std::string(11, ' ') + "1234567890.12");
    EXPECT_EQ(integrator::QuantityField(Money::fromWhole(7), "########0"), "        7");
    // The count is padded on the right with blanks, and one of ten digits is still printed whole.
    EXPECT_EQ(integrator::RecordsPrinted(0), "Records printed: 0        ");
    EXPECT_EQ(integrator::RecordsPrinted(1234567890), "Records printed: 1234567890");
}

TEST_F(Compare, AnEmptyFileListsNoRowsOrFailsOnItsHeading) {
    // An empty file is not an error: the first two sections count 0 records, and all four products
    // are listed as not in the file.
    EXPECT_TRUE(run("", 0, 0));
    const std::string head = "Date/Time: 03-15-2002  14:05:09\r\n \r\nINVENTORY COMPARISON - The first column represents "
                             "the Selvo 2000 Product database quantities,  the second column is the External database "
                             "quantities.\r\n \r\n";
    const std::string empty2 = " \r\n \r\n \r\nThe following records exist in the External database but not in the "
                               "Product database:\r\n \r\nRecords printed: 0        \r\n";
    const std::string all3 = " \r\n \r\n \r\nThe following records exist in the Product database but not in the "
                             "External database:\r\n \r\n"
                             "A1                    5.00\r\nB2                    3.00\r\nC3                    0.00\r\n"
                             "D4                    7.00\r\nRecords printed: 4        \r\n";
    EXPECT_EQ(report(), head + "Records printed: 0        \r\n" + empty2 + all3);

    // Once its heading is skipped, this file has no records either, so the report must be the
    // same.
    EXPECT_TRUE(run("CODE,QTY\r\n", 0, 0, false, true));  // its heading only, skipped
    EXPECT_EQ(report(), head + "Records printed: 0        \r\n" + empty2 + all3);

    // Here there is no line to skip, so reading the heading itself runs past the end. The box
    // shows no product code, as none had been read yet.
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: \rRecord Number: 1")
        .title("Error")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(run("", 0, 0, false, true));
}

TEST_F(Compare, MakeReportChecksComeInOrder) {
    struct Case {
        std::array<int16_t, 2> positions;
        const char* codeBox;
        bool fileOpen;
        int16_t fieldCount;
        int64_t bytes;
        const char* refusal;
    };
    // An empty refusal means the run may start. A position of 0 is one not chosen, and one beyond
    // the field count is refused the same way. A field count of 0 is refused when the file has
    // bytes but allowed when it has none, so an empty file can still be compared.
    const Case cases[] = {
        {{1, 0}, "1", true, 2, 10, "Both field locations must be identified!"},
        {{1, 2}, " ", true, 2, 10, "Product Code is a required field."},
        {{1, 2}, "1", false, 0, 0, "Must open external file before continuing!"},
        {{1, 2}, "1", true, 0, 10, "Both field locations must be identified!"},
        {{1, 2}, "1", true, 0, 0, ""},
        {{2, 2}, "2", true, 2, 10, ""},  // the field is the code; every quantity 0
        // A position the records do not reach (a tab-separated file holds one field a record).
        {{1, 2}, "1", true, 1, 10, "Both field locations must be identified!"},
        {{3, 1}, "3", true, 2, 10, "Both field locations must be identified!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(integrator::BeginCompareRefusal(c.positions, c.codeBox, c.fileOpen, c.fieldCount, c.bytes).value_or(""),
                  c.refusal);
    }
}

TEST_F(Compare, TheReportOptionsFile) {
    const std::string options = data + "rdiopts.tvy";
    // One number a line: Scope, ShowEqual, MarkerField, with blanks around each. 5 is no scope, so
    // it is read as 0, while the lines after it still count.
    testsupport::WriteBytes(options, " 5 \r\n 1 \r\n 2 \r\n");
    integrator::InReportOptions(st);
    EXPECT_EQ(st.ReportOptions.Scope, 0);
    EXPECT_EQ(st.ReportOptions.ShowEqual, 1);
    EXPECT_EQ(st.ReportOptions.MarkerField, 2);

    // A file that ends early sets only what it holds: Scope becomes 1, and the other two stay at 1
    // and 2.
    testsupport::WriteBytes(options, " 1 \r\n");
    integrator::InReportOptions(st);
    EXPECT_EQ(st.ReportOptions.Scope, 1);
    EXPECT_EQ(st.ReportOptions.ShowEqual, 1);
    EXPECT_EQ(st.ReportOptions.MarkerField, 2);

    st.ReportOptions = {0, 1, 2};
    integrator::OutReportOptions(st);
    EXPECT_EQ(testsupport::ReadBytes(options), " 0 \r\n 1 \r\n 2 \r\n");

    // A disk that takes nothing more: told with the file and the reason, the file as it was, the choice held.
    st.ReportOptions = {1, 0, 2};
    // Room for 0 bytes makes the next write fail as on a full disk; -1 lifts the limit again.
    files::SetWriteRoom(0);
    prompts.ExpectBox(options + " was not saved: No space left on device (error 61).  It keeps what it had.\n\nThe report "
                      "options are used in this session only.")
        .title("Selvo 2000")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    integrator::OutReportOptions(st);
    files::SetWriteRoom(-1);
    prompts.verify();
    // The file still has the earlier choice, while the state below keeps the new one for this
    // session.
    EXPECT_EQ(testsupport::ReadBytes(options), " 0 \r\n 1 \r\n 2 \r\n");
    EXPECT_EQ(st.ReportOptions.Scope, 1);

    std::filesystem::remove(options);
    // A state of its own, pointed at the same data folder, so nothing read earlier in this test
    // can pass for a value kept.
    IntegratorState fresh;
    integrator::SetDataPath(fresh, app);
    fresh.ReportOptions = {2, 1, 1};
    integrator::InReportOptions(fresh);  // no file: what was held stays
    EXPECT_EQ(fresh.ReportOptions.Scope, 2);
}

// A disk that cannot take the report, at its first line or part way: the box names the report, the report
// made before stays whole (never a cut one under the name), and with room again the run makes it.
TEST_F(Compare, AReportTheDiskCannotTakeLeavesTheOneBeforeAndIsNamed) {
    // The names in the data folder other than the databases' own files.
    const auto filesInData = [&] {
        // A set, because a directory is listed in no fixed order.
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (!name.ends_with(".mdb") && !name.ends_with("-lock")) names.insert(name);
        }
        return names;
    };
    st.Station.MessageTitle = "Compare Inventory Utility";
    testsupport::WriteBytes(data + "InvReprt.txt", "the last report\r\n");
    // Listed once the old report is there, so the report's name belongs to both lists and any
    // other name is a leftover.
    const auto before = filesInData();
    for (int64_t room : {0, 200}) {
        SCOPED_TRACE(room);
        testsupport::WriteBytes(data + "InvReprt.txt", "the last report\r\n");
        // Limited only after the old report is written, since the limit would stop the test's own
        // write too.
        files::SetWriteRoom(room);
        prompts.ExpectBox("The Inventory Report was not saved in " + data + "InvReprt.txt: No space left on device.")
            .title(st.Station.MessageTitle)
            .icon(ui::Icon::Exclamation);
        EXPECT_FALSE(run(kCount, 0, 1));
        files::SetWriteRoom(-1);
        prompts.verify();
        EXPECT_EQ(report(), "the last report\r\n");
        EXPECT_EQ(filesInData(), before);  // nothing left beside it
    }
    // The failed runs must leave nothing behind that hinders the next one.
    EXPECT_TRUE(run(kCount, 0, 1));
    EXPECT_EQ(report(), golden("report_scope0_equal1.txt"));
}

TEST_F(Compare, ADatabaseOpenElsewhereFailsAtOnce) {
    // The run needs both databases, so either one held elsewhere must stop it.
    for (const char* name : {"products.mdb", "invdata.mdb"}) {
        SCOPED_TRACE(name);
        testsupport::WriteBytes(data + "InvReprt.txt", "the last report\r\n");
        testsupport::Child other("open_database", {data + name});
        // Waiting for this line makes sure the other program has the database open before the
        // comparison starts.
        ASSERT_EQ(other.readLine(), "held");
        prompts.ExpectBox("Couldn't use '" + dbPath(name) +
                          "'; file already in use.\rError -  3045\r\rProduct Code: \rRecord Number: 1")
            .title("Error");
        EXPECT_FALSE(run(kCount, 0, 1));
        other.writeLine("go");
        // The other program must be gone before the next round, or the first database would still
        // be held while the second is tested.
        other.wait();
        // The refusal comes before the report is replaced, so the last one is still whole.
        EXPECT_EQ(report(), "the last report\r\n");
    }
}

}  // namespace
