// Memory that runs out while the grid window prints its table: the print ends with its box, nothing of
// the job is delivered, and the window's next print is whole.
#include <gtest/gtest.h>

#include "platform/print/recording.h"
#include "platform/ui/application.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/failing_new.h"

namespace {

TEST_F(GridTest, AGridPrintThatRunsOutOfMemoryIsToldDeliversNothingAndTheNextPrintIsWhole) {
    auto recording = std::make_shared<prn::Recording>();
    auto w = Open(0);
    w->printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording));
    // File > Print as its menu entry runs it.
    auto print = [&] { ui::RunWork(w.get(), [&] { w->filearray_Click(2); }); };
    print();  // once before, so that nothing is made the first time
    const std::int64_t made = testsupport::AllocationsMade();
    print();
    const std::int64_t perPrint = testsupport::AllocationsMade() - made;
    ASSERT_EQ(recording->Delivered().size(), 2u);
    const std::size_t pages = recording->Delivered().back()->pages.size();
    ASSERT_GT(perPrint, 0);

    // Every fifth allocation of the print fails in turn, short of its last tenth (how many the window's
    // reads around the print make varies a little from one print to the next).
    for (std::int64_t nth = 1; nth <= perPrint - perPrint / 10; nth += 5) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + std::to_string(perPrint));
        const std::size_t delivered = recording->Delivered().size();
        prompts.ExpectBox().answer(ui::vbOK);
        const std::size_t shown = prompts.shown().size();
        testsupport::FailNthAllocation(nth);
        print();
        ASSERT_TRUE(testsupport::AllocationFailed());
        prompts.verify();
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        const std::string text = prompts.shown().back().text;
        // The grid's command box (memory that ran out in the command, or in the printer's making of the job),
        // or the box of any window's work.
        EXPECT_TRUE(text == "Out of memory\rError:  7" || text == "Out of memory (error 7)." ||
                    text == "Printer error: the memory ran out while the job was made; nothing of it was "
                            "printed\rError:  482")
            << text;
        EXPECT_EQ(recording->Delivered().size(), delivered);
        EXPECT_FALSE(w->printer->DocumentOpen());
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        print();
        ASSERT_EQ(recording->Delivered().size(), delivered + 1);
        EXPECT_EQ(recording->Delivered().back()->pages.size(), pages);
    }
}

}  // namespace
