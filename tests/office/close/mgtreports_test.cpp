// The management reports: which products count in which department, the unit cost, the inventory
// figures, the screen summary and detail text, and the printed pages with their single page break.
#include "office/close/mgtreports.h"

#include <optional>

#include "office/close/mastersales.h"
#include "office/close/mgntrpts.h"
#include "platform/runtime/dates.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/modal.h"
#include "platform/ui/preparing.h"
#include "tests/office/close/reports_fixture.h"

namespace {

// Turns product rows into department figures and checks those figures in the tallies, the screen
// text, the printed pages and the report window. Rows go in through add or manyProducts, Tally
// sums them into MgtTallies, and ShowSales, ShowInventory and PrintSales format the result, so a
// test can check one stage against sums worked out by hand. The window tests run the whole path
// through mgntrpts and need a fixed order: ModeWord set first, then Form_Load, show and
// FinishPreparing before figures or text are read. In the Sales and Cost arrays, indexes 0, 1 and
// 2 are day, month and year.
class MgtReportsTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // The printed headings carry the current date, so the clock is pinned; the tests expect
        // "Monday, December 14, 2026" word for word.
        rt::SetClock(rt::MakeDate(2026, 12, 14, 10, 30));
        // Quantities are expected with two decimals, so a stock of 4 shows as 4.00 in the
        // inventory rows.
        st.Station.QuantityFormat = "########0.00 ";
    }
    void TearDown() override {
        rt::ResetClock();
        ReportsTest::TearDown();
    }
    // The tests fill this by position, so the order of the fields is part of every add call: in
    // {"A", 0, "1", 200, 300, 500, 4, ...} the average cost is 2.00, the current cost 3.00, the
    // price 5.00 and the stock 4. A field put in the middle would silently shift the values after
    // it.
    struct Product {
        const char* code;
        int16_t type = 0;
        const char* department = "1";
        int64_t averageCents = 0, currentCents = 0, priceCents = 0;
        int64_t inventory = 0;
        int64_t daySalesCents = 0, monthSalesCents = 0, yearSalesCents = 0;
        int64_t dayQty = 0, monthQty = 0, yearQty = 0;
    };
    // Inserts one product, with money given in cents and quantities in whole units. The code and
    // department are copied into strings within the call, so a caller may pass the c_str() of a
    // temporary.
    void add(const Product& p) const {
        const auto cents = [](int64_t c) { return db::Variant(Money::fromCents(c)); };
        const auto whole = [](int64_t n) { return db::Variant(Money::fromWhole(n)); };
        // The values bind to the question marks by position, so the column list, the thirteen
        // marks and the value list must stay in the same order.
        exec("products.mdb",
             "INSERT INTO [product1] ([Product Code], [Type Code], [Department], [Average Cost], [Current Cost], "
             "[Standard Price], [Inventory Qty], [Day Sales], [Month Sales], [Year Sales], [Day Qty], [Month Qty], "
             "[Year Qty]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {db::Variant(std::string(p.code)), db::Variant(p.type), db::Variant(std::string(p.department)),
              cents(p.averageCents), cents(p.currentCents), cents(p.priceCents), whole(p.inventory),
              cents(p.daySalesCents), cents(p.monthSalesCents), cents(p.yearSalesCents), whole(p.dayQty),
              whole(p.monthQty), whole(p.yearQty)});
    }
    // `n` products B00001 ... of department 9 with year sales of 1.00 each, in one transaction.
    void manyProducts(int n) const {
        db::Database d = database("products.mdb");
        db::Workspace ws = db::DBEngine::Workspaces(0);
        // One transaction spans the whole loop, so thousands of rows are committed once instead of
        // one by one.
        ws.BeginTrans();
        for (int i = 1; i <= n; ++i) {
            // The letter, five digits and the closing zero take 7 of the 8 bytes. The zero padding
            // keeps the codes distinct and in numeric order as text.
            char code[8];
            std::snprintf(code, sizeof code, "B%05d", i);
            d.Execute("INSERT INTO [product1] ([Product Code], [Type Code], [Department], [Year Sales]) "
                      "VALUES (?, ?, ?, ?)",
                      {db::Variant(std::string(code)), db::Variant(int16_t{0}), db::Variant(std::string("9")),
                       db::Variant(Money::fromCents(100))},
                      db::dbFailOnError);
        }
        ws.CommitTrans();
        d.Close();
    }
    // Runs a full pass: the callback answers false whenever it is asked whether to stop, so Tally
    // has to return true. The check is an EXPECT because a GoogleTest ASSERT cannot be used in a
    // function that returns a value.
    office::MgtTallies tally(int16_t mode) {
        office::MgtTallies t;
        EXPECT_TRUE(office::Tally(st, mode, t, [] { return false; }));
        return t;
    }
    static Money C(int64_t cents) { return Money::fromCents(cents); }
};

// A result of 0 means the text names no department from 1 to 99. "123" is cut to "12" and gives
// 12, "7A" fails because both characters must form the number, "1." still reads as 1, and ".5"
// lies below one and gives 0.
TEST(MgtDepartments, TheFirstTwoCharactersCountWhenTheyAreANumberFromOneTo99) {
    struct Case {
        const char* text;
        int department;
    } cases[] = {{"123", 12}, {"7", 7}, {"07", 7}, {"99", 99}, {"7A", 0}, {"0", 0},
                 {"-5", 0},   {"", 0},  {"C1", 0}, {".5", 0}, {"1.", 1}};
    for (const Case& c : cases) EXPECT_EQ(office::DepartmentOf(c.text), c.department) << c.text;
}

TEST_F(MgtReportsTest, ProductsCountInTheirDepartmentAndEveryCountedOneInTheAllDepartmentsFigures) {
    // Year sales 1.00 each, so that a sum tells which products counted.
    const char* departments[] = {"123", "7", "07", "7A", "0", "-5", "", "CONS1"};
    int n = 0;
    for (const char* d : departments)
        add({("P" + std::to_string(n++)).c_str(), 0, d, 0, 0, 0, 0, 0, 0, 100});
    add({"PAY", 3, "7", 0, 0, 0, 0, 0, 0, 10000});    // payment on account
    add({"GIFT", 4, "7", 0, 0, 0, 0, 0, 0, 10000});   // gift certificate
    add({"SERVICE", 1, "7", 0, 0, 0, 5, 0, 0, 1000}); // a service
    office::MgtTallies t = tally(office::MgtMode::SalesCostProfit);
    EXPECT_EQ(t.DeptTally[12].Sales[2], C(100));
    // "7" and "07" are the same department and give 1.00 each, and the service adds 10.00: 12.00
    // in all. Department 12 adds its 1.00 for the 13.00 of departments 1 to 99.
    EXPECT_EQ(t.DeptTally[7].Sales[2], C(1200));
    EXPECT_EQ(t.DeptTallySum.Sales[2], C(1300));
    // The eight products give 8.00 and the service 10.00. Had types 3 and 4 counted, each would
    // have added 100.00.
    EXPECT_EQ(t.AllTally.Sales[2], C(1800));  // five more products outside 1 to 99; types 3 and 4 nowhere
    Money sum;
    // The total of departments 1 to 99 is a figure of its own in the tallies, so it is checked
    // against the sum of its parts.
    for (int d = 1; d <= 99; ++d) sum += t.DeptTally[static_cast<size_t>(d)].Sales[2];
    EXPECT_EQ(sum, t.DeptTallySum.Sales[2]);

    // The inventory report counts products (type 0) only: the service is gone even from all departments.
    t = tally(office::MgtMode::InventoryValue);
    EXPECT_EQ(t.DeptTally[7].Sales[2], C(200));
    EXPECT_EQ(t.AllTally.Sales[2], C(800));
    // The service is the one row here with a stock, 5, so a quantity of zero shows that it was
    // passed over.
    EXPECT_EQ(t.AllTally.InvQty, Money());
}

TEST_F(MgtReportsTest, UnitCostStockAndRetailFollowTheirRules) {
    // Average 2.00 over current 3.00; no average (0) falls back to current; a stock of 0 or below adds
    // no inventory figures but its sales and cost of sales count.
    add({"A", 0, "1", 200, 300, 500, 4, 1000, 2000, 3000, 1, 2, 3});
    add({"B", 0, "2", 0, 300, 500, 2, 0, 0, 3000, 0, 0, 3});
    add({"C", 0, "3", 200, 300, 500, 0, 0, 0, 3000, 0, 0, 3});
    add({"D", 0, "4", -100, 300, 500, -2, 0, 0, 3000, 0, 0, 3});
    add({"E", 0, "5", 0, 0, 500, 1, 0, 0, 3000, 0, 0, 3});  // both costs 0: cost of sales 0
    office::MgtTallies t = tally(office::MgtMode::SalesCostProfit);
    // Cost of sales is the quantity sold times the unit cost: 1, 2 and 3 sold at the average of
    // 2.00 give 2.00, 4.00 and 6.00. The stock of 4 is worth 8.00 at cost and 20.00 at the price
    // of 5.00.
    EXPECT_EQ(t.DeptTally[1].Cost, (std::array<Money, 3>{C(200), C(400), C(600)}));
    EXPECT_EQ(t.DeptTally[1].InvQty, Money::fromWhole(4));
    EXPECT_EQ(t.DeptTally[1].InvCost, C(800));
    EXPECT_EQ(t.DeptTally[1].InvRetail, C(2000));
    // With an average of 0 the current cost of 3.00 is used for both figures: 3 sold cost 9.00,
    // and 2 in stock are worth 6.00.
    EXPECT_EQ(t.DeptTally[2].Cost[2], C(900));
    EXPECT_EQ(t.DeptTally[2].InvCost, C(600));
    EXPECT_EQ(t.DeptTally[3].InvQty, Money());
    EXPECT_EQ(t.DeptTally[3].Cost[2], C(600));
    // A stock of -2 would make all three figures negative, so they could not cancel out, and a sum
    // of zero means that each one is zero.
    EXPECT_EQ(t.DeptTally[4].InvQty + t.DeptTally[4].InvCost + t.DeptTally[4].InvRetail, Money());
    // An average below zero is passed over just like one of 0: 3 sold at the current 3.00, not at
    // -1.00.
    EXPECT_EQ(t.DeptTally[4].Cost[2], C(900));
    EXPECT_EQ(t.DeptTally[5].Cost[2], Money());

    // Cell 15 set: always the current cost.
    st.Settings.Cells[15] = 1;
    t = tally(office::MgtMode::SalesCostProfit);
    // Product A has an average of 2.00 but is now costed at 3.00: 3 sold give 9.00, and 4 in stock
    // give 12.00.
    EXPECT_EQ(t.DeptTally[1].Cost[2], C(900));
    EXPECT_EQ(t.DeptTally[1].InvCost, C(1200));
}

TEST_F(MgtReportsTest, AnEmptyProductTableGivesAnAllZeroReport) {
    const office::MgtTallies t = tally(office::MgtMode::SalesCostProfit);
    EXPECT_EQ(t.AllTally, office::MgtFigures{});
    const office::MgtScreen s = office::ShowSales(st, t);
    EXPECT_EQ(s.summary.Lines()[4].text,
              "  Day All Departments:                 $0.00          $0.00          $0.00");
    // Finding no products is not an error: the zeros are shown and no message box appears.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(MgtReportsTest, TheScreenReportsListEveryDepartmentInTheirLayout) {
    add({"A", 0, "7", 200, 300, 500, 4, 1250, 0, 2500, 1, 0, 2});
    office::MgtTallies t = tally(office::MgtMode::SalesCostProfit);
    office::MgtScreen s = office::ShowSales(st, t);
    EXPECT_EQ(s.title, "Sales, Cost, and Profit Report");
    const auto lines = s.summary.Lines();
    // An ASSERT, because the checks below index into the lines up to number 10.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2].text, "                                      SALES           COST         PROFIT");
    // One sold at the average cost of 2.00 leaves a profit of 10.50 from 12.50; for the year, two
    // sold cost 4.00 and leave 21.00 from 25.00.
    EXPECT_EQ(lines[4].text, "  Day All Departments:                $12.50          $2.00         $10.50");
    EXPECT_EQ(lines[9].text, "  Month Departments 1-99:              $0.00          $0.00          $0.00");
    EXPECT_EQ(lines[10].text, "  Year Departments 1-99:              $25.00          $4.00         $21.00");
    for (const auto& l : lines) EXPECT_EQ(l.colour, ui::kReportWhite);
    // 99 departments of three lines and an empty one; department 7 among them.
    EXPECT_EQ(std::count(s.detail.begin(), s.detail.end(), '\n'), 99 * 4);
    const std::string day7 =
        " Day Department  7                      $12.50          $2.00         $10.50\r\n";
    // Checks the expected text itself: a detail row is 76 columns wide, plus the carriage return
    // and line feed.
    EXPECT_EQ(day7.size(), 76u + 2u);
    EXPECT_NE(s.detail.find(day7), std::string::npos);

    t = tally(office::MgtMode::InventoryValue);
    s = office::ShowInventory(st, t);
    EXPECT_EQ(s.title, "Inventory Value Report");
    EXPECT_EQ(s.summary.Lines()[2].text, "                                    QUANTITY          COST         RETAIL");
    EXPECT_EQ(s.summary.Lines()[4].text, "  All Departments:                     4.00           $8.00         $20.00");
    EXPECT_EQ(s.summary.Lines()[5].text, "  Departments 1-99:                    4.00           $8.00         $20.00");
    EXPECT_EQ(std::count(s.detail.begin(), s.detail.end(), '\n'), 99);
    EXPECT_NE(s.detail.find(" Department  7                           4.00           $8.00         $20.00\r\n"),
              std::string::npos);
}

// The printed pages as column text, a column a character of the receipt font.
std::vector<std::string> Pages(prn::Printer& printer, const prn::Recording& rec, const OfficeState& st) {
    // The font has to be set before measuring, because the width of "X" and the line height make
    // up the grid that turns positions on the page into columns and rows.
    printer.SetFontName(st.FontSettings.FontName);
    printer.SetFontSize(st.FontSettings.FontSize);
    const prn::ColumnGrid grid{printer.TextWidth("X"), printer.TextHeight()};
    std::vector<std::string> out;
    // Pages of all delivered jobs end up in one list, so a test that wants the first page of a
    // later job has to clear the recorded jobs first.
    for (const prn::RecordedJob* job : rec.Delivered())
        for (const prn::RecordedPage& p : job->pages) out.push_back(prn::RenderColumns(p, grid));
    return out;
}

TEST_F(MgtReportsTest, NinetyNineDepartmentsPrintWithOnePageBreakAfterTheFiftiethDepartmentLine) {
    // The tallies are filled by hand, without products, so that all 99 departments have year sales
    // and get a printed line. Cost stays zero, which makes profit equal to sales.
    office::MgtTallies t;
    for (int d = 1; d <= 99; ++d) {
        t.DeptTally[static_cast<size_t>(d)].Sales = {C(100), C(200), C(300)};
        t.DeptTallySum += t.DeptTally[static_cast<size_t>(d)];
    }
    // PrintSales yields the steps and PlaySteps sends them to the printer; PrintTrapped returns
    // true when that went through. The last argument picks the period, and 0 is the day.
    ASSERT_TRUE(office::PrintTrapped(printer, [&] { office::PlaySteps(st, printer, office::PrintSales(st, t, 0)); }));
    const auto pages = Pages(printer, *rec, st);
    ASSERT_EQ(pages.size(), 2u);
    const std::string heading =
        "\n"
        "SALES, COST, & PROFIT BY DEPARTMENT - Monday, December 14, 2026\n"
        "\n"
        "                                           SALES           COST         PROFIT\n"
        "\n";
    EXPECT_EQ(pages[0].substr(0, heading.size()), heading);
    EXPECT_EQ(pages[1].substr(0, heading.size()), heading);
    EXPECT_NE(pages[0].find("   Day Department  50                      $1.00          $0.00          $1.00\n"),
              std::string::npos);
    EXPECT_EQ(pages[0].find("Day Department  51"), std::string::npos);
    // Five heading lines and fifty departments, each ended by a line feed. Department 51 then
    // opens the second page below a repeated heading.
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), '\n'), 5 + 50);
    EXPECT_NE(pages[1].find("   Day Department  51 "), std::string::npos);
    const std::string end = "\n   Day Departments 1-99:                  $99.00          $0.00         $99.00\n";
    // Compares the tail of the page, so nothing may follow the total: 99 departments at 1.00 each.
    EXPECT_EQ(pages[1].substr(pages[1].size() - end.size()), end);
}

// Year sales decide whether a department is printed, whichever period is asked for, and the test
// is for zero, not for a positive amount. Department 3 sold 5.00 today yet gets no line, while
// department 4 with -2.00 for the year gets a line of zeros. The day total still holds the 5.00 of
// department 3.
TEST_F(MgtReportsTest, ADepartmentWithNoYearSalesIsLeftOutOfEveryPeriodButStillCountsInTheTotal) {
    add({"A", 0, "3", 0, 0, 0, 0, 500, 500, 0});     // day and month, no year: left out
    add({"B", 0, "4", 0, 0, 0, 0, 0, 0, -200});      // returns only: printed
    const office::MgtTallies t = tally(office::MgtMode::SalesCostProfit);
    ASSERT_TRUE(office::PrintTrapped(printer, [&] { office::PlaySteps(st, printer, office::PrintSales(st, t, 0)); }));
    const auto pages = Pages(printer, *rec, st);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].find("Department  3"), std::string::npos);
    EXPECT_NE(pages[0].find("   Day Department  4                       $0.00          $0.00          $0.00\n"),
              std::string::npos);
    EXPECT_NE(pages[0].find("   Day Departments 1-99:                   $5.00          $0.00          $5.00\n"),
              std::string::npos);
}

TEST_F(MgtReportsTest, TheWindowAddsUpOnceShowsItsButtonsAndReopeningGivesTheSameFigures) {
    add({"A", 0, "7", 200, 300, 500, 4, 1250, 0, 2500, 1, 0, 2});
    st.FormArgs.ModeWord = office::MgtMode::SalesCostProfit;
    // Declared outside the block because the figures are compared again after the first window is
    // gone.
    office::MgtTallies first;
    {
        mgntrpts w(st, printer);
        w.Form_Load();
        w.show();
        ASSERT_TRUE(ui::testing::FinishPreparing(w));
        EXPECT_EQ(w.Label1->text().toStdString(), "Sales, Cost, and Profit Report");
        for (auto* b : w.vaBtn1) EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(w.Preparing->Panel->isHidden());
        first = w.tallies();
        // Added after the figures were taken: a second adding up would raise the day and year
        // sales by 1.00 and show in the comparison below.
        add({"B", 0, "7", 0, 0, 0, 0, 100, 0, 100});
        w.Form_Activate();  // a second activation adds nothing up again
        EXPECT_EQ(w.tallies().AllTally, first.AllTally);
        w.vaBtn1_Click(2);
        EXPECT_EQ(rec->Delivered().size(), 1u);
    }
    // Puts the table back to what the first window added up, so that a new window must arrive at
    // equal figures.
    exec("products.mdb", "DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant(std::string("B"))});
    mgntrpts again(st, printer);
    again.Form_Load();
    again.show();
    ASSERT_TRUE(ui::testing::FinishPreparing(again));
    EXPECT_EQ(again.tallies().AllTally, first.AllTally);
    EXPECT_EQ(again.tallies().DeptTally[7], first.DeptTally[7]);

    st.FormArgs.ModeWord = office::MgtMode::InventoryValue;
    mgntrpts inventory(st, printer);
    inventory.Form_Load();
    inventory.show();
    ASSERT_TRUE(ui::testing::FinishPreparing(inventory));
    EXPECT_EQ(inventory.Label1->text().toStdString(), "Inventory Value Report");
    // The inventory report has no periods, so the third button alone remains, with the caption
    // "Print".
    EXPECT_FALSE(inventory.vaBtn1[0]->isVisible());
    EXPECT_FALSE(inventory.vaBtn1[1]->isVisible());
    EXPECT_EQ(inventory.vaBtn1[2]->caption(), "Print");
    // Drops the job printed by the first window; otherwise the count would be two and the first
    // page would belong to the sales report.
    rec->jobs.clear();
    inventory.vaBtn1_Click(2);
    ASSERT_EQ(rec->Delivered().size(), 1u);
    EXPECT_NE(Pages(printer, *rec, st)[0].find("INVENTORY VALUE BY DEPARTMENT - Monday, December 14, 2026"),
              std::string::npos);
}

TEST_F(MgtReportsTest, AFailedPrintShowsItsBoxAndTheWindowCanPrintAgain) {
    add({"A", 0, "7", 200, 300, 500, 4, 1250, 0, 2500, 1, 0, 2});
    st.FormArgs.ModeWord = office::MgtMode::SalesCostProfit;
    mgntrpts w(st, printer);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(ui::testing::FinishPreparing(w));
    // Makes the printer fail during the first click. That job must not be delivered, and the
    // second click must print with no further box, which shows that the failure left nothing
    // behind in the window.
    rec->FailAt(5);
    prompts.ExpectBox().title("Printing Error").icon(ui::Icon::Exclamation);
    w.vaBtn1_Click(0);
    prompts.verify();
    EXPECT_TRUE(rec->Delivered().empty());
    w.vaBtn1_Click(0);
    EXPECT_EQ(rec->Delivered().size(), 1u);
}

// The paints of a window and its children since it was made.
class PaintCount : public QObject {
public:
    // The filter sits on the application, so it sees the events of child widgets as well. It keeps
    // a reference to the window, which must therefore outlive it.
    explicit PaintCount(const QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        // The type check comes before the cast, since an application filter also receives events
        // of objects that are not widgets. Comparing window() counts children together with the
        // window itself.
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == &window_)
            ++paints;
        // Returning false lets the event go on to its receiver, so counting does not stop the
        // painting.
        return false;
    }

private:
    const QWidget& window_;
};

TEST_F(MgtReportsTest, TheWindowIsDrawnWithItsTitleAndPanelBeforeTheProductsAreAddedUp) {
    // Ten products more than a slice, so the pass has to pause once part way through. With product
    // A added, the eleven left over do not fill another slice, and there is no third ask.
    manyProducts(office::kTallySlice + 10);
    add({"A", 0, "7", 200, 300, 500, 4, 1250, 0, 2500, 1, 0, 2});
    st.FormArgs.ModeWord = office::MgtMode::SalesCostProfit;
    mgntrpts w(st, printer);
    // Made after the window and so destroyed before it, which keeps its reference valid; made
    // before show, so that no paint is missed.
    PaintCount painted(w);
    struct Seen {
        int paints;
        bool panel;
        std::string text, title;
        bool detail;
    };
    std::vector<Seen> seen;
    // Runs each time the pass asks whether to go on, and notes what the window looks like at that
    // moment. The values are stored and checked afterwards, when the window has already changed.
    ui::testing::ScopedPreparingProbe probe([&](QWidget&) {
        seen.push_back({painted.paints, w.Preparing->Panel->isVisible(), w.Preparing->Text->text().toStdString(),
                        w.Label1->text().toStdString(), w.Text1->isVisible()});
    });
    w.Form_Load();
    w.show();
    ASSERT_TRUE(ui::testing::FinishPreparing(w));
    // Asked before the first product and after the first slice: the window drawn, the report not yet.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        // Holds for the first ask too, so the window was painted before any product was added up.
        EXPECT_GT(s.paints, 0);
        EXPECT_TRUE(s.panel);
        EXPECT_EQ(s.text, "Preparing the report\u2026");
        EXPECT_EQ(s.title, "Sales, Cost, and Profit Report");
        EXPECT_FALSE(s.detail);
    }
    EXPECT_FALSE(w.Preparing->Panel->isVisible());
    EXPECT_TRUE(w.Text1->isVisible());
    // The figures to the cent as the pass over every product gives them.
    EXPECT_EQ(w.tallies().DeptTally[9].Sales[2], C(100 * (office::kTallySlice + 10)));
    EXPECT_EQ(w.tallies().DeptTally[7].Sales[2], C(2500));
    EXPECT_EQ(w.tallies().DeptTally[7].Cost[2], C(400));
    EXPECT_EQ(w.tallies().AllTally.Sales[2], C(100 * (office::kTallySlice + 10) + 2500));
    // This text fixes the slice size: 4106 products at 1.00 each are kTallySlice + 10, so the
    // slice is 4096. A change of the constant needs a change here.
    EXPECT_NE(w.Text1->toPlainText().toStdString().find(
                  " Year Department  9                   $4106.00          $0.00       $4106.00"),
              std::string::npos);
}

TEST_F(MgtReportsTest, EscOrCancelPartWayClosesTheWindowWithNoReportAndNoBox) {
    manyProducts(office::kTallySlice + 10);
    for (const int16_t mode : {office::MgtMode::SalesCostProfit, office::MgtMode::InventoryValue}) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (cancel ? " Cancel" : " Esc"));
            st.FormArgs.ModeWord = mode;
            mgntrpts w(st, printer);
            // Filled in the Esc runs alone; in the Cancel runs it stays empty, so that each run
            // has a single cause for stopping.
            std::optional<ui::testing::ScopedEscPress> esc;
            int asked = 0;
            ui::testing::ScopedPreparingProbe probe([&](QWidget&) {
                // The second ask, after the first slice of products.
                if (++asked == 2 && cancel) w.Preparing->Cancel->click();
            });
            // The press comes at the second ask, the same moment at which the probe clicks Cancel
            // in the other runs.
            if (!cancel) esc.emplace(2);
            w.Form_Load();
            w.show();
            ASSERT_TRUE(ui::testing::FinishPreparing(w));
            // A pass left alone over this many products also asks twice, so the stop itself shows
            // in the closed window, the empty text and the zero figures below.
            EXPECT_EQ(asked, 2);
            EXPECT_FALSE(w.isVisible());
            EXPECT_FALSE(w.Preparing->Panel->isVisible());
            EXPECT_FALSE(w.Text1->isVisible());
            EXPECT_EQ(w.Text1->toPlainText().toStdString(), "");
            // A full slice had been added up by then; the partial sums must not be left in the
            // window.
            EXPECT_EQ(w.tallies().AllTally, office::MgtFigures{});
            for (auto* b : w.vaBtn1) EXPECT_FALSE(b->isVisible());
        }
    }
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_TRUE(rec->Delivered().empty());
}

}  // namespace
