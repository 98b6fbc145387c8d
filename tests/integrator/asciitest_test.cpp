// The ASCII test: every line against the first line's field count, in memory; its three messages and
// the field count's refusals titled with the window's title.
#include <gtest/gtest.h>

#include "integrator/asciirun.h"
#include "integrator/asciitest.h"
#include "tests/integrator/fixture.h"

namespace {

// Runs the ASCII test over small files and checks its outcome, its message box and the record
// number it shows. This screen stands in for the window: it keeps the last number shown and
// answers each pause with the cancel flag a test has set. The tests queue the box they expect
// before they call dotest, since the box comes up during the call. The last test goes through the
// real window instead.
struct FakeScreen : integrator::AsciiTestScreen {
    std::string shown;
    bool cancel = false;
    void ShowRecordNumber(const std::string& number) override { shown = number; }
    bool LetEventsRunAndCancelled() override { return cancel; }
};

class AsciiTest : public IntegratorTest {
protected:
    FakeScreen screen;
    int16_t count = 0;
};

TEST_F(AsciiTest, ReportsTheFirstLineWithTooManyOrTooFewItems) {
    // Records are numbered from 1 and the first one sets the count: in "a,b,c", "d,e", "g,h,i" the
    // second has 2 items against 3, so the box names record 2 and shows its text. The test stops
    // there. An empty file passes with 0 records and 0 fields.
    struct Case {
        std::string bytes;
        integrator::AsciiOutcome outcome;
        std::string message;
        ui::Icon icon;
        std::string title;
    } cases[] = {
        {"a,b,c\r\nd,e,f\r\ng,h,i,j\r\n", integrator::AsciiOutcome::TooMany, "To many fields in record:  3\rg,h,i,j",
         ui::Icon::Critical, "ASCII Test Utility"},
        {"a,b,c\r\nd,e\r\ng,h,i\r\n", integrator::AsciiOutcome::NotEnough, "Not enough fields in record:  2\rd,e",
         ui::Icon::Critical, "ASCII Test Utility"},
        {"", integrator::AsciiOutcome::Passed, "All record lengths tested correct.\rRecords Tested:  0\rFields per record:  0",
         ui::Icon::Information, "ASCII File Test"},
        {"\"Smith, John\",1,2\n\"Doe, Jane\",3,4\n", integrator::AsciiOutcome::Passed,
         "All record lengths tested correct.\rRecords Tested:  2\rFields per record:  3", ui::Icon::Information,
         "ASCII File Test"},
        // A doubled quote is a quote inside its item; an empty line is still reported where it stands.
        {"\"Widget, large \"\"XL\"\"\",5\r\n\"a \"\"b\"\", c\",6\r\n", integrator::AsciiOutcome::Passed,
         "All record lengths tested correct.\rRecords Tested:  2\rFields per record:  2", ui::Icon::Information,
         "ASCII File Test"},
        {"a,b\r\n\r\nc,d\r\n", integrator::AsciiOutcome::NotEnough, "Not enough fields in record:  2\r",
         ui::Icon::Critical, "ASCII Test Utility"},
        {"a,b\r\nc,d\r\n\r\n", integrator::AsciiOutcome::NotEnough, "Not enough fields in record:  3\r",
         ui::Icon::Critical, "ASCII Test Utility"},
        // A cell of two lines is one item of its record, in the first record as in the others.
        {"\"A1\",\"Two\r\nlines\",3\r\nB2,\"x\ny\",4\r\nC3,z,5\r\n", integrator::AsciiOutcome::Passed,
         "All record lengths tested correct.\rRecords Tested:  3\rFields per record:  3", ui::Icon::Information,
         "ASCII File Test"},
        {"A1,\"Two\r\nlines\",3\r\nB2,4\r\n", integrator::AsciiOutcome::NotEnough, "Not enough fields in record:  2\rB2,4",
         ui::Icon::Critical, "ASCII Test Utility"},
    };
    for (const Case& c : cases) {
        prompts.ExpectBox(c.message).icon(c.icon).title(c.title);
        // The blanks around the path must be trimmed, or the file would not be found.
        EXPECT_EQ(integrator::dotest(st, "  " + file("TEST.TXT", c.bytes) + " ", count, screen), c.outcome);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 3);  // app, locks, TEST.TXT
}

TEST_F(AsciiTest, AnEmptyPathDoesNothingAndACountFailureIsTitledByTheWindow) {
    // A path of blanks ends before any file is opened, so no box is expected for it.
    EXPECT_EQ(integrator::dotest(st, "   ", count, screen), integrator::AsciiOutcome::NoPath);
    prompts.ExpectBox("File not found\nIn Sub numberoffields.  ERROR:  53)").title("ASCII Test Utility");
    EXPECT_EQ(integrator::dotest(st, tmp / "none.txt", count, screen), integrator::AsciiOutcome::CountFailed);
    // The failure is also left in the shared state, beside the outcome returned.
    EXPECT_EQ(st.CountFailed, -1);
}

TEST_F(AsciiTest, CancelStopsALongTestWithoutAWord) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += "a,b,c\r\n";
    screen.cancel = true;
    int calls = 0;
    // Each reading moves the clock on by 0.1, so the pause comes due by count and not by the
    // machine's speed.
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record is due
    EXPECT_EQ(integrator::dotest(st, file("big.txt", bytes), count, screen), integrator::AsciiOutcome::Cancelled);
    // The clock function refers to the local counter, so it must not outlive this test.
    rt::ResetSteadyClock();
    // Only the first of the 200000 records was reached before the cancel took hold.
    EXPECT_EQ(screen.shown, " 1");
}

TEST_F(AsciiTest, TheWindowTestsTheFileTyped) {
    asciitest w(st, nullptr);
    w.Text1->setText(QString::fromStdString(file("T.TXT", "1,2\r\n3,4\r\n")));
    prompts.ExpectBox("All record lengths tested correct.\rRecords Tested:  2\rFields per record:  2");
    w.Command1_Click();
    // The label keeps the number of the last record tested, with its leading blank.
    EXPECT_EQ(w.Label4->text().toStdString(), " 2");
    EXPECT_EQ(w.fieldCount(), 2);
}

}  // namespace
