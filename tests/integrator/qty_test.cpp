// The quantity utilities: counting and adding up per code, the sorted output read back as the update
// windows read it, Begin's checks, a failure in the middle, and another program holding the scratch
// database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/delimited.h"
#include "integrator/qtyrun.h"
#include "platform/files/handle.h"
#include "integrator/updaterun.h"
#include "platform/runtime/errors.h"
#include "tests/integrator/fixture.h"

namespace {

using integrator::QtyUtility;

// Both counters start at -1, a value no row count can have, so a run that never reported would not
// pass for one that reported 0 rows.
struct QtyFakeScreen : integrator::QtyScreen {
    int32_t gathered = -1, written = -1;
    void ShowGathered(int32_t rows) override { gathered = rows; }
    void ShowWritten(int32_t rows) override { written = rows; }
    void LetEventsRun() override {}
};

class Quantities : public IntegratorTest {
protected:
    QtyFakeScreen screen;
    // Built while the fixture is constructed, so the base class must have its temporary directory
    // ready by then and not only in SetUp.
    std::string output = tmp / "out.txt";

    // Takes the path a window would: writes the bytes to a scan file, counts its fields, opens it
    // as file 1 and hands it to the chosen utility. Every call reuses the same input and output
    // names, so a later run in a test meets the output of the one before.
    bool run(QtyUtility utility, const std::string& bytes, std::array<int16_t, 2> positions, bool skip = false) {
        const std::string path = file("scans.txt", bytes);
        integrator::QtyRequest r;
        suite::fieldcount(path, "Utility", r.fieldCount, st.CountFailed);
        r.positions = positions;
        r.skipFirstLine = skip;
        r.outputPath = output;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        const bool ok = utility == QtyUtility::Create ? integrator::docreateqty(st, r, t, 1, screen)
                                                      : integrator::docombine(st, r, t, 1, screen);
        // Checked for failed runs as well as good ones: the utility must close file 1 itself,
        // whichever way it ends.
        EXPECT_FALSE(t.IsOpen(1));
        return ok;
    }
    std::string out() const { return testsupport::ReadBytes(output); }
};

TEST_F(Quantities, CountsAndSumsPerCodeInCodeOrder) {
    struct Case {
        QtyUtility utility;
        const char* input;
        std::array<int16_t, 2> positions;
        bool skip;
        const char* output;
    };
    // Create counts records and Combine adds the second position. In the second case the code is
    // item 2: "  A", "A  " and "a" fall together as A, giving 3. In the fourth the heading is
    // skipped, "abc" and an empty quantity both add 0, and "1,234.50" stays text because it is a
    // code there. Positions {1, 1} read the code itself as the quantity, hence 0. A file with no
    // records still succeeds and leaves an empty output.
    const Case cases[] = {
        {QtyUtility::Create, "A\r\nB\r\nA\r\n", {1, 0}, false, "\"A\",2\r\n\"B\",1\r\n"},
        {QtyUtility::Create, "x,B\r\ny,  A\r\nz,A  \r\nw,a\r\n", {2, 0}, false, "\"A\",3\r\n\"B\",1\r\n"},
        {QtyUtility::Combine, "A,2\r\nB,1\r\nA,3.5\r\n", {1, 2}, false, "\"A\",5.5\r\n\"B\",1\r\n"},
        {QtyUtility::Combine, "CODE,QTY\r\nC,abc\r\nC,\r\n\"1,234.50\",2\r\n", {1, 2}, true,
         "\"1,234.50\",2\r\n\"C\",0\r\n"},
        {QtyUtility::Combine, "A,7\r\nB,1\r\n", {1, 1}, false, "\"A\",0\r\n\"B\",0\r\n"},
        {QtyUtility::Combine, "CODE,QTY\r\n", {1, 2}, true, ""},
        {QtyUtility::Create, "", {1, 0}, false, ""},
        // A spreadsheet's file: empty lines are no records, "1,234" is 1234.
        {QtyUtility::Create, "A\r\n\r\nB\r\n  \r\nA\r\n\r\n", {1, 0}, false, "\"A\",2\r\n\"B\",1\r\n"},
        {QtyUtility::Combine, "A,\"1,234\"\r\n\r\nB,1\r\nA,\"1,000.5\"\r\n\r\n", {1, 2}, false,
         "\"A\",2234.5\r\n\"B\",1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_TRUE(run(c.utility, c.input, c.positions, c.skip));
        EXPECT_EQ(out(), c.output);
    }
}

TEST_F(Quantities, TheOutputReadsBackAsCodeAndQuantity) {
    EXPECT_TRUE(run(QtyUtility::Combine, "B,1\r\n\"A, the first\",2.25\r\nB,4\r\n", {1, 2}));
    // Three records are gathered but two lines written, since the two B records merge into 1 + 4 =
    // 5.
    EXPECT_EQ(screen.gathered, 3);
    EXPECT_EQ(screen.written, 2);
    int16_t count = 0;
    suite::fieldcount(output, "Utility", count, st.CountFailed);
    EXPECT_EQ(count, 2);
    files::FileTable t;
    suite::OpenDelimited(t, output, 1);
    std::vector<std::pair<std::string, std::string>> got;
    // Each pass takes two items, which holds only because every output record has exactly two; the
    // comma inside the quoted code must not split it, or all later pairs would shift.
    while (!t.Eof(1)) {
        std::string code = t.InputText(1);
        got.emplace_back(code, t.InputText(1));
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"A, the first", "2.25"}, {"B", "5"}}));
}

// A code holding a quote (an inch mark, TV55") is written with the quote doubled, and the update windows
// read it back as itself: Add Inventory from the combined file adds to that product, never to another.
struct QtyUpdateScreen : integrator::UpdateScreen {
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {}
};

TEST_F(Quantities, ACodeHoldingAQuoteReadsBackAsItselfAndUpdatesItsOwnProduct) {
    addProduct("A", "Plain", Money::fromWhole(1));
    addProduct("A\"1", "Inch", Money::fromWhole(1));
    EXPECT_TRUE(run(QtyUtility::Combine, "A\"1,7\r\nA,2\r\nTV55\",1\r\n", {1, 2}));
    EXPECT_EQ(out(), "\"A\",2\r\n\"A\"\"1\",7\r\n\"TV55\"\"\",1\r\n");

    integrator::UpdateRequest r;
    suite::fieldcount(output, "Utility", r.fieldCount, st.CountFailed);
    r.positions = {1, 2};
    files::FileTable t;
    suite::OpenDelimited(t, output, 1);
    // Hides the fixture's screen of the same name, because the update needs its own screen type.
    QtyUpdateScreen screen;
    const integrator::UpdateOutcome done = integrator::doupdate(st, integrator::UpdateKind::AddInventory, r, t, 1, screen);
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(done.updated, 2);
    // The output has three codes but only A and A"1 exist as products; TV55" matches neither and
    // is counted here instead of being added to another product.
    EXPECT_EQ(done.notMatched, 1);
    EXPECT_EQ(rows("products.mdb", "product1", "Product Code", {"Product Code", "Inventory Qty"}),
              (std::vector<std::map<std::string, std::string>>{{{"Product Code", "A"}, {"Inventory Qty", "2"}},
                                                               {{"Product Code", "A\"1"}, {"Inventory Qty", "7"}}}));
}

TEST_F(Quantities, BeginChecksComeInOrder) {
    struct Case {
        QtyUtility utility;
        std::array<int16_t, 2> positions;
        bool fileOpen;
        const char* output;
        int16_t fieldCount;
        int64_t bytes;
        const char* refusal;
    };
    const char* const noOutput = "Must first select the 'Save New Database As...' button, then provide a Path\\File "
                                 "Name for the new database.";
    // The early cases have several things wrong at once, so the message shows which check comes
    // first: unset positions, then the file not open, then a blank output name. A field count of 0
    // is refused when the file has 9 bytes but accepted when it has 0, so an empty file can still
    // be run.
    const Case cases[] = {
        {QtyUtility::Create, {0, 2}, false, "", 0, 0, "Field location must be identified!"},
        {QtyUtility::Combine, {1, 0}, false, "", 0, 0, "Both field locations must be identified!"},
        {QtyUtility::Create, {1, 0}, false, "", 0, 0, "Must open existing database!"},
        {QtyUtility::Combine, {1, 2}, true, "  ", 2, 9, noOutput},
        {QtyUtility::Create, {1, 0}, true, "out.txt", 0, 9, "Field location must be identified!"},
        {QtyUtility::Combine, {1, 2}, true, "out.txt", 0, 0, ""},
        // A position the records do not reach (a tab-separated file holds one field a record).
        {QtyUtility::Combine, {1, 2}, true, "out.txt", 1, 9, "Both field locations must be identified!"},
        {QtyUtility::Create, {2, 0}, true, "out.txt", 1, 9, "Field location must be identified!"},
        {QtyUtility::Create, {1, 7}, true, "out.txt", 1, 9, ""},  // the quantity box is not read here
    };
    for (const Case& c : cases) {
        // No refusal is turned into an empty string, so a case with "" expects Begin to go ahead.
        EXPECT_EQ(integrator::BeginQtyRefusal(c.utility, c.positions, c.fileOpen, c.output, c.fieldCount, c.bytes)
                      .value_or(""),
                  c.refusal);
    }
}

TEST_F(Quantities, ASumBeyondTheRangeStopsWithTheBox) {
    // 900000000000000 is accepted at record 1; adding 100000000000000 to it at record 3 overflows,
    // so the box names A and record 3, with B passed in between.
    prompts.ExpectBox("Overflow\rError -  6\r\rProduct Code: A\rRecord Number: 3").title("Error");
    EXPECT_FALSE(run(QtyUtility::Combine, "A,900000000000000\r\nB,1\r\nA,100000000000000\r\n", {1, 2}));
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: \rRecord Number: 1").title("Error");
    // Skipping the first line of an empty file reads past its end, before any code is known, so
    // the box's code is blank. Without the skip the same file succeeds.
    EXPECT_FALSE(run(QtyUtility::Create, "", {1, 0}, true));
}

// An output the disk cannot take whole: the box names it, and the name keeps what it held.
TEST_F(Quantities, AnOutputTheDiskCannotTakeIsNamedAndLeavesWhatTheNameHeld) {
    testsupport::WriteBytes(output, "the last output\r\n");
    // Each output line, such as "A",1 with its line end, takes 7 bytes, so 12 bytes run out inside
    // the second line, the record the box names.
    files::SetWriteRoom(12);
    prompts.ExpectBox(output + " was not saved: No space left on device\rError -  61\r\rProduct Code: C\rRecord Number: 2")
        .title("Error");
    EXPECT_FALSE(run(QtyUtility::Create, "A,1\r\nB,2\r\nC,3\r\n", {1, 2}));
    // The limit outlives the run, so it must be lifted before the next one or that would fail too.
    files::SetWriteRoom(-1);
    prompts.verify();
    EXPECT_EQ(out(), "the last output\r\n");
    EXPECT_TRUE(run(QtyUtility::Create, "A,1\r\nB,2\r\nC,3\r\n", {1, 2}));
    // Each code gets 1 although the input's second items are 1, 2 and 3: Create counts records and
    // ignores the second position.
    EXPECT_EQ(out(), "\"A\",1\r\n\"B\",1\r\n\"C\",1\r\n");
}

// A link another user planted at the output's name: refused with the box, his file left as it was.
TEST_F(Quantities, ALinkAtTheOutputsNameIsRefusedWithItsBox) {
    const std::string his = tmp / "his.txt";
    testsupport::WriteBytes(his, "his");
    std::filesystem::create_symlink(his, output);
    prompts.ExpectBox(output + " is not a plain file (a link or another kind of name holds it); nothing was written "
                               "there.\rError -  58\r\rProduct Code: B\rRecord Number: 1")
        .title("Error");
    EXPECT_FALSE(run(QtyUtility::Create, "A,1\r\nB,2\r\n", {1, 2}));
    // Read through the target's own name: a write that followed the link would have changed this
    // file.
    EXPECT_EQ(testsupport::ReadBytes(his), "his");
}

}  // namespace
