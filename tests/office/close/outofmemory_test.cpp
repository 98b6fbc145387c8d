// Memory that runs out while a report is made (the sales report window opened on the sales report and the
// master report printed with it): the work ends with the box "Out of memory (error 7).", the window is not
// left up half made, nothing of a half made print is delivered, and the next opening makes the report and
// prints it whole.
#include "office/close/reportform.h"

#include <array>

#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "tests/office/close/reports_fixture.h"
#include "tests/support/failing_new.h"

namespace {

// Closes each report window once it is up, noting what it shows. It makes nothing on the heap of its own
// (the allocations the test fails are the report's).
struct ReportWatch : ui::ModalDriver {
    std::array<QString, 4> shown;  // the report's title as each window stood when it was up
    std::size_t count = 0;
    void opened(QDialog& d) override {
        if (!d.isVisible()) return;  // closed already after its box
        if (count < shown.size()) shown[count] = static_cast<ReportForm&>(d).Label1->text();
        ++count;
        d.reject();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (std::size_t i = 0; i < count && i < shown.size(); ++i) t.push_back(shown[i].toStdString());
        return t;
    }
    void clear() { count = 0; }
};

using ReportOutOfMemory = ReportsTest;

TEST_F(ReportOutOfMemory, EachAllocationOfTheReportAndItsPrintFailingEndsThemWithTheBoxAndTheNextIsWhole) {
    setSales(54, "Current", Money::fromCents(4200));
    st.FormArgs.ModeWord2 = office::ReportKind::SalesAndMaster;
    ReportWatch watch;
    ui::ScopedModalDriver driving(watch);
    // The toolbar's work as its click runs it.
    auto open = [this] { return ui::RunWork(nullptr, [this] { ShowReportForm(st, printer, nullptr); }); };

    // The allocations of an opening (once before, so that nothing is made the first time).
    ASSERT_TRUE(open());
    watch.clear();
    const std::int64_t made = testsupport::AllocationsMade();
    ASSERT_TRUE(open());
    const std::int64_t perOpening = testsupport::AllocationsMade() - made;
    ASSERT_EQ(watch.titles(), std::vector<std::string>{"Sales Report - Current Month"});
    ASSERT_EQ(rec->Delivered().size(), 2u);
    ASSERT_EQ(rec->Delivered()[0]->pages.size(), 2u);
    ASSERT_GT(perOpening, 100);

    // Every seventh allocation of the opening fails in turn, up to its last few (how many the window's
    // closing makes varies by one or two from one opening to the next).
    for (std::int64_t nth = 1; nth <= perOpening - 8; nth += 7) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + std::to_string(perOpening));
        watch.clear();
        std::size_t delivered = rec->Delivered().size();
        prompts.ExpectBox().buttons(ui::vbOKOnly).answer(ui::vbOK);
        const std::size_t shown = prompts.shown().size();
        testsupport::FailNthAllocation(nth);
        open();
        ASSERT_TRUE(testsupport::AllocationFailed());
        prompts.verify();
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        const ui::ShownPrompt& box = prompts.shown().back();
        if (box.text == "Out of memory (error 7)." && watch.titles().empty()) {
            // The window's making or its report: never a report window up as if done, nothing delivered.
            EXPECT_EQ(rec->Delivered().size(), delivered);
        } else if (box.text == "Out of memory (error 7).") {
            // It ran out after all was done, in closing the window: the report was whole and printed.
            EXPECT_EQ(watch.titles(), std::vector<std::string>{"Sales Report - Current Month"});
            ASSERT_EQ(rec->Delivered().size(), delivered + 1);
            EXPECT_EQ(rec->Delivered().back()->pages.size(), 2u);
            ++delivered;
            watch.clear();
        } else {
            // The print's own: the screen report is whole, the print is told and nothing of it delivered.
            EXPECT_EQ(box.text, "Error 482.  Printer error: the memory ran out while the job was made; nothing of "
                                "it was printed");
            EXPECT_EQ(box.title, "Printing Error");
            EXPECT_EQ(watch.titles(), std::vector<std::string>{"Sales Report - Current Month"});
            EXPECT_EQ(rec->Delivered().size(), delivered);
            watch.clear();
        }
        EXPECT_FALSE(printer.DocumentOpen());
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        // The next opening is whole.
        ASSERT_TRUE(open());
        EXPECT_EQ(watch.titles(), std::vector<std::string>{"Sales Report - Current Month"});
        ASSERT_EQ(rec->Delivered().size(), delivered + 1);
        EXPECT_EQ(rec->Delivered().back()->pages.size(), 2u);
    }
}

}  // namespace
