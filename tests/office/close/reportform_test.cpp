// The sales report window: the report a request opens on, the master report printed with request 5,
// the Month menu's reload, and a column load that fails while the sales table is kept from the
// registers (the table is let go before the box waits).
#include "office/close/reportform.h"

#include "platform/ui/modal.h"
#include "tests/office/close/reports_fixture.h"

namespace {

class ReportFormTest : public ReportsTest {
protected:
    // The window loaded and shown with request `request`, as the main window opens it.
    std::unique_ptr<ReportForm> open(int16_t request) {
        st.FormArgs.ModeWord2 = request;
        auto w = std::make_unique<ReportForm>(st, printer);
        w->Form_Load();
        w->show();
        return w;
    }
    static std::string line(const ReportForm& w, size_t i) {
        const auto lines = w.Surface->lines().Lines();
        return i < lines.size() ? lines[i].text : "<none>";
    }
    static std::string title(const ReportForm& w) { return w.Label1->text().toStdString(); }
};

TEST_F(ReportFormTest, TheTaxRequestOpensOnTheTaxReportAndTheToolbarsOnTheSalesReport) {
    auto w = open(office::ReportKind::Tax);
    EXPECT_EQ(w->windowTitle().toStdString(), "Selvo 2000\u00ae Sales Reports");
    EXPECT_EQ(title(*w), "Tax Report - Current Month");
    EXPECT_EQ(w->ReportType, 1);
    EXPECT_TRUE(w->Label2->isHidden());
    w.reset();
    w = open(office::ReportKind::Sales);
    EXPECT_EQ(title(*w), "Sales Report - Current Month");
    EXPECT_FALSE(w->Label2->isHidden());
    EXPECT_EQ(w->Label2->text().toStdString(),
              "(All Sales Reports  have been adjusted to account for sales returns.)");
    EXPECT_TRUE(w->Months[0]->isChecked());
    EXPECT_TRUE(rec->jobs.empty());
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

TEST_F(ReportFormTest, RequestFivePrintsTheMasterReportOnceAndAMonthChoiceOnlyRedraws) {
    setSales(54, "March", Money::fromCents(4200));
    auto w = open(office::ReportKind::SalesAndMaster);
    EXPECT_EQ(title(*w), "Sales Report - Current Month");
    EXPECT_FALSE(w->Label2->isHidden());
    ASSERT_EQ(rec->Delivered().size(), 1u);
    EXPECT_EQ(rec->Delivered()[0]->pages.size(), 2u);

    w->months_Click(3);
    EXPECT_EQ(title(*w), "Sales Report - March");
    EXPECT_EQ(st.FormArgs.SalesColumn, "March");
    EXPECT_NE(line(*w, 4).find("$42.00"), std::string::npos) << line(*w, 4);
    EXPECT_EQ(rec->jobs.size(), 1u);
    for (size_t i = 0; i < w->Months.size(); ++i) EXPECT_EQ(w->Months[i]->isChecked(), i == 3) << i;

    // The menu's own command prints again, on the month shown.
    w->rptsarray_Click(7);
    ASSERT_EQ(rec->Delivered().size(), 2u);
}

TEST_F(ReportFormTest, TheCurrentMonthChoiceReloadsTheCurrentColumn) {
    auto w = open(office::ReportKind::Sales);
    w->months_Click(3);
    cur(54, 999);  // a register records meanwhile
    w->months_Click(0);
    EXPECT_EQ(title(*w), "Sales Report - Current Month");
    EXPECT_NE(line(*w, 4).find("     $9.99"), std::string::npos) << line(*w, 4);
    w->rptsarray_Click(2);
    EXPECT_EQ(title(*w), "Totals by Tender Accounts - Current Month");
    EXPECT_EQ(w->ReportType, 2);
}

// A box script that runs `during` while the box is up, as another station would act meanwhile.
class WhileBoxShows : public ui::test::PromptScript {
public:
    std::function<void()> during;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (during) during();
        return ui::test::PromptScript::doMsgBox(box);
    }
};

TEST_F(ReportFormTest, AFailedColumnLoadLetsTheSalesTableGoBeforeItsBoxAndKeepsTheDrawing) {
    auto w = open(office::ReportKind::Sales);
    loseSalesColumn("March");
    testsupport::Child reader("close_sales_reader", {data + "/Sales.mdb"});
    WhileBoxShows script;
    bool held = true;
    std::string readerSaw;
    script.during = [&] {
        held = db::HoldsStoreFromOthers();
        reader.writeLine("read");
        readerSaw = reader.readLine();
    };
    script.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
    w->months_Click(3);
    EXPECT_FALSE(held);
    EXPECT_EQ(readerSaw, "read");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("In Sub LoadSalesColumn.  ERROR:"), std::string::npos)
        << script.shown()[0].text;
    EXPECT_EQ(title(*w), "Sales Report - Current Month");  // the drawing stays
    EXPECT_TRUE(w->Months[3]->isChecked());
    EXPECT_EQ(st.FormArgs.SalesColumn, "March");
    reader.writeLine("end");
    EXPECT_EQ(reader.wait(), 0);
}

TEST_F(ReportFormTest, ADamagedTaxFileIsReportedOnceTheSalesTableIsLetGoAndGivesAllTaxesOff) {
    write(std::string(suite::fn::Tax), "7.5\r\n");
    prompts.ExpectBox();  // the damaged-file report; the busy check fails it if the table were still held
    auto w = open(office::ReportKind::Tax);
    prompts.verify();
    EXPECT_EQ(st.TaxTable.On1 + st.TaxTable.On2 + st.TaxTable.On3, 0);
    EXPECT_EQ(line(*w, 4), std::string(27, ' ') + "All Taxes are -OFF-");
    EXPECT_EQ(read(std::string(suite::fn::Tax)), "7.5\r\n");  // left as it was
}

TEST_F(ReportFormTest, AFailedLoadAtOpeningClosesTheWindowAfterItsBox) {
    loseSalesColumn("Current");
    prompts.ExpectBox().title(office::kMessageTitle);
    auto w = open(office::ReportKind::Sales);
    EXPECT_EQ(st.FormArgs.ModeWord, office::kCloseAtActivation);
    ui::DoEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Surface->lines().Lines().empty());
    EXPECT_FALSE(db::HoldsStoreFromOthers());
}

}  // namespace
