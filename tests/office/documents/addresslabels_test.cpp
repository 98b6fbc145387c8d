// Customer address labels: the lines of a label, the sheet of 30 with its offsets and fonts, the
// selection by Sort Code, and the window's count, print and alignment.
#include <QCoreApplication>
#include <chrono>

#include "office/documents/addoff.h"
#include "office/documents/addresslabels.h"
#include "office/documents/mail.h"
#include "tests/office/documents/fixture.h"

namespace {

// Blank lines close up in one pass, so a blank that moves up into a slot already passed stays
// there. With company and address both blank, the four lines are name, blank, blank, city. Closing
// the second line brings the other blank into it and the city to the third, which gives "Jane
// Smith", "", "Peoria, IL  61602", "". Blank city, state and postal code leave an empty fourth
// line, without the comma and spaces that would join them.
TEST(LabelLines, EmptyLinesCloseUpInOnePass) {
    using L = std::array<std::string, 4>;
    struct Case {
        const char *first, *last, *company, *address, *city, *state, *postal;
        L lines;
    } cases[] = {
        {"Jane", "Smith", "Acme", "1 Elm", "Peoria", "IL", "61602", {"Jane Smith", "Acme", "1 Elm", "Peoria, IL  61602"}},
        {"Jane", "Smith", "", "1 Elm", "Peoria", "IL", "61602", {"Jane Smith", "1 Elm", "Peoria, IL  61602", ""}},
        {"Jane", "Smith", "", "", "Peoria", "IL", "61602", {"Jane Smith", "", "Peoria, IL  61602", ""}},
        {"", "", "Acme", "", "", "", "", {"Acme", "", "", ""}},
        {"Jane", "Smith", "Acme", "1 Elm", "", "", "", {"Jane Smith", "Acme", "1 Elm", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(office::LabelLines(c.first, c.last, c.company, c.address, c.city, c.state, c.postal), c.lines)
            << c.company << c.address;
}

class AddressLabelsTest : public DocumentsTest {
protected:
    // Adds a customer whose first name is always Pat, so the printed name line is "Pat " and the
    // last name. A blank city also blanks state and postal code, because the fourth line is empty
    // only when all three are.
    void add(const std::string& code, const std::string& last, const std::string& company = "Acme",
             const std::string& address = "1 Elm", const std::string& city = "Peoria",
             const db::Variant& sortCode = db::Variant("")) const {
        exec("customer.mdb",
             "INSERT INTO [customer] ([Customer Code], [Last Name], [First Name], [Company], [Address], [City], "
             "[State], [Postal Code], [Sort Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {code, last, "Pat", company, address, city, city.empty() ? "" : "IL", city.empty() ? "" : "61602",
              sortCode});
    }
    // Prints from an open recordset: LabelQuery returns the SQL and puts its parameters in values.
    // A later test compares this route with the PrintLabels overload that takes the database and
    // the selection.
    bool print(const office::LabelSelection& sel = {}) {
        std::vector<db::Variant> values;
        db::Database d = database("customer.mdb");
        db::Recordset rs = d.OpenRecordset(office::LabelQuery(sel, values), values, db::dbOpenSnapshot);
        return office::PrintLabels(st, printer, rs);
    }
};

TEST_F(AddressLabelsTest, ThirtyOneCustomersPrintTwoPagesAndThirtyOne) {
    // Codes and last names rise together, so Name130 is the 31st label by either order.
    for (int i = 0; i < 31; ++i) add("C" + std::to_string(100 + i), "Name" + std::to_string(100 + i));
    ASSERT_TRUE(print());
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    ASSERT_EQ(job.pages.size(), 2u);
    // 30 labels of four filled lines each make 120 texts.
    EXPECT_EQ(Texts(job.pages[0]).size(), 120u);
    // The 31st label: row 0, column 0 of page 2.
    const auto second = Texts(job.pages[1]);
    ASSERT_EQ(second.size(), 4u);
    const prn::RecordedText* name = Find(job.pages[1], "Pat Name130");
    ASSERT_TRUE(name);
    // With no offsets set, the first line of the top left label stands at 100, 745.
    EXPECT_EQ(name->x, 100);
    EXPECT_EQ(name->y, 745);
    EXPECT_EQ(name->font.name, "Times New Roman");
    EXPECT_EQ(name->font.size, 10);
    // The 3rd label of page 1: row 0, column 2; the 4th: row 1, column 0.
    const prn::RecordedText* third = Find(job.pages[0], "Pat Name102");
    ASSERT_TRUE(third);
    // Columns are 3960 apart, so the third label starts at 100 + 7920 = 8020. Labels run across
    // the row before going down, and the fourth is back in the first column, one row of 1440
    // lower.
    EXPECT_EQ(third->x, 100 + 2 * 3960);
    const prn::RecordedText* fourth = Find(job.pages[0], "Pat Name103");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->y, 745 + 1440);
    recording->jobs.clear();
    // Exactly 30 customers remain: a page that is just full must not start an empty second one.
    exec("customer.mdb", "DELETE FROM [customer] WHERE [Customer Code] = ?", {"C130"});
    ASSERT_TRUE(print());
    EXPECT_EQ(recording->jobs.at(0).pages.size(), 1u);
}

TEST_F(AddressLabelsTest, ALabelWithoutItsFourthLineDropsAndCloseUp) {
    add("C1", "Smith", "", "");
    ASSERT_TRUE(print());
    const prn::RecordedPage& page = recording->jobs.at(0).pages.at(0);
    const prn::RecordedText* name = Find(page, "Pat Smith");
    const prn::RecordedText* city = Find(page, "Peoria, IL  61602");
    ASSERT_TRUE(name && city);
    // The empty fourth line moves the whole label down by 90. The city is the third line, 440
    // below the name at 220 a line, so the blank second line keeps its space.
    EXPECT_EQ(name->y, 745 + 90);
    EXPECT_EQ(city->y, 745 + 90 + 440);
    EXPECT_FALSE(Find(page, ","));
}

// The font is chosen for the label as a whole: one line too wide for its column takes the other
// lines to 8 point with it. std::get throws on an item that is not text, so the page must hold
// text alone.
TEST_F(AddressLabelsTest, AWideLinePrintsTheWholeLabelInEightPoint) {
    add("C1", "WWWWWWWWWWWWWWWWWWWWWWWWW");  // some 4700 twips in Times New Roman 10
    ASSERT_TRUE(print());
    for (const prn::RecordedItem& item : recording->jobs.at(0).pages.at(0).items)
        EXPECT_EQ(std::get<prn::RecordedText>(item).font.size, 8);
}

TEST_F(AddressLabelsTest, TheLowestOffsetsPutTheFirstLineAtTheOrigin) {
    add("C1", "Smith");
    // The offsets are added to the base position: 100 - 100 = 0 and 745 - 745 = 0. All four lines
    // are filled, so the drop of 90 does not come into it.
    st.SptOnlyData.LabelLeft = -100;
    st.SptOnlyData.LabelTop = -745;
    ASSERT_TRUE(print());
    const prn::RecordedText* name = Find(recording->jobs.at(0).pages.at(0), "Pat Smith");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->x, 0);
    EXPECT_EQ(name->y, 0);
}

TEST_F(AddressLabelsTest, ASortCodeSelectsItsCustomersAndNothingSelectedIsSaid) {
    add("C1", "Empty", "Acme", "1 Elm", "Peoria", db::Variant(""));
    add("C2", "Null", "Acme", "1 Elm", "Peoria", db::Variant());
    add("C3", "Quote", "Acme", "1 Elm", "Peoria", db::Variant("O'K|1"));
    ASSERT_TRUE(print({true, "", office::LabelOrder::LastName}));
    EXPECT_TRUE(Find(recording->jobs.at(0).pages.at(0), "Pat Empty"));
    // Four texts are one label: an empty Sort Code selects the customer who has an empty one, not
    // the one added with a default Variant.
    EXPECT_EQ(Texts(recording->jobs.at(0).pages.at(0)).size(), 4u);
    recording->jobs.clear();
    // The quote and the bar in the code must reach the query as plain characters.
    ASSERT_TRUE(print({true, "O'K|1", office::LabelOrder::PostalCode}));
    EXPECT_TRUE(Find(recording->jobs.at(0).pages.at(0), "Pat Quote"));
    recording->jobs.clear();
    prompts.ExpectBox("No Addresses have been selected to print.").title("Nothing to Print").icon(ui::Icon::Critical);
    EXPECT_FALSE(print({true, "NONE", office::LabelOrder::CustomerCode}));
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(AddressLabelsTest, AFailingPrinterIsReportedAndTheJobAborted) {
    for (int i = 0; i < 5; ++i) add("C" + std::to_string(i), "Smith");
    recording->FailAt(6);
    prompts.ExpectBox().title("Printing Error");
    EXPECT_FALSE(print());
    // The failed job stays in the recording, marked as aborted, and the print returns false.
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
}

TEST_F(AddressLabelsTest, LabelsReadForwardFromTheStorePrintAsTheListsRowsDo) {
    // The data is full of ties and gaps. Codes fall while i rises, last names repeat every seven
    // customers, and postal codes are either 61602 or blank, so both routes must also order equal
    // keys alike. Customer 0 has a name line only. All 40 labels need two pages, the 14 VIP labels
    // one.
    for (int i = 0; i < 40; ++i)
        add("C" + std::to_string(140 - i), "Name" + std::to_string(i % 7), i % 10 == 0 ? "" : "Acme",
            i % 10 == 0 ? "" : "1 Elm", i % 9 == 0 ? "" : "Peoria", db::Variant(i % 3 == 0 ? "VIP" : ""));
    for (const office::LabelSelection& sel :
         {office::LabelSelection{false, "", office::LabelOrder::LastName},
          office::LabelSelection{true, "VIP", office::LabelOrder::PostalCode},
          office::LabelSelection{false, "", office::LabelOrder::CustomerCode}}) {
        // The jobs are compared by position, the recordset's first and the database's second, so
        // each selection starts from an empty recording.
        recording->jobs.clear();
        ASSERT_TRUE(print(sel));
        db::Database d = database("customer.mdb");
        ASSERT_TRUE(office::PrintLabels(st, printer, d, sel));
        ASSERT_EQ(recording->Delivered().size(), 2u);
        const prn::RecordedJob& rows = recording->jobs[0];
        const prn::RecordedJob& forward = recording->jobs[1];
        ASSERT_EQ(forward.pages.size(), rows.pages.size());
        for (size_t p = 0; p < rows.pages.size(); ++p)
            EXPECT_EQ(prn::DescribePage(forward.pages[p]), prn::DescribePage(rows.pages[p]));
    }
    // An empty selection says so and prints nothing.
    recording->jobs.clear();
    prompts.ExpectBox("No Addresses have been selected to print.").title("Nothing to Print");
    db::Database d = database("customer.mdb");
    EXPECT_FALSE(office::PrintLabels(st, printer, d, {true, "NONE", office::LabelOrder::LastName}));
    EXPECT_TRUE(recording->jobs.empty());
}

// Among many customers the first labels show at once, the count once the list's keys are all read (on
// the window's idle turns; read to their end here as those turns would), the labels in their order.
TEST_F(AddressLabelsTest, TheCountOfManyLabelsComesOnceTheListsKeysAreRead) {
    // Last names fall while codes rise: C1999 is Name1000. Finding it in the first row shows that
    // the list opens ordered by last name.
    for (int i = 0; i < 1000; ++i) add("C" + std::to_string(1000 + i), "Name" + std::to_string(1999 - i));
    struct FirstPageOnly {
        std::chrono::milliseconds before = db::testing::SetKeysAtOpening(std::chrono::milliseconds(0));
        // Puts the former setting back however the test ends, so later tests do not run with a
        // limit of zero. Declared before the window, it is destroyed after it.
        ~FirstPageOnly() { db::testing::SetKeysAtOpening(before); }
    } firstPage;
    mail w(st, printer);
    w.Form_Load();
    // The count stays blank, not a partial number, until the keys have been read.
    EXPECT_EQ(w.Label4->text().toStdString(), "");
    EXPECT_EQ(w.grdDataGrid->cellText(0, 0), "C1999");
    db::FinishKeyReads();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Label4->text().toStdString(), "1000");
}

TEST_F(AddressLabelsTest, TheWindowCountsTheSelectionPrintsAndAlignsTheLabels) {
    add("C1", "Empty", "Acme", "1 Elm", "Peoria", db::Variant(""));
    add("C2", "Vip", "Acme", "1 Elm", "Peoria", db::Variant("VIP"));
    add("C3", "Vip2", "Acme", "1 Elm", "Peoria", db::Variant("VIP"));
    mail w(st, printer);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle().toStdString(), "Print Address Labels");
    EXPECT_EQ(w.Label4->text().toStdString(), "3");
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_FALSE(w.Command1[3]->isEnabled());
    // Choosing the Sort Code option counts at once with the box still empty, which selects the one
    // customer without a code.
    w.Option2[1]->click();
    EXPECT_TRUE(w.Text1->isEnabled());
    EXPECT_EQ(w.Label4->text().toStdString(), "1");  // an empty Sort Code
    w.Text1->setText("VIP");
    w.Text1_Change();
    EXPECT_TRUE(w.Command1[3]->isEnabled());
    // The typed code takes effect only with this button, which the text change enables and the
    // click disables again.
    w.Command1[3]->click();
    EXPECT_EQ(w.Label4->text().toStdString(), "2");
    EXPECT_FALSE(w.Command1[3]->isEnabled());
    w.Command1[0]->click();
    ASSERT_EQ(recording->Delivered().size(), 1u);
    EXPECT_TRUE(Find(recording->jobs[0].pages[0], "Pat Vip2"));
    ui::test::ModalScript modals;
    // Scripted before the click that opens the dialog.
    modals.Expect("addoff", [](QDialog& d) {
        auto& a = dynamic_cast<addoff&>(d);
        EXPECT_EQ(a.windowTitle().toStdString(), "Address Location Adjustments");
        a.Text1->setText("-150");
        a.Command1->click();
    });
    w.Command1[4]->click();
    // The typed -150 is held at -100, the offset that already brings the first column to 0.
    EXPECT_EQ(st.SptOnlyData.LabelLeft, -100);
}

}  // namespace
