// The grid window's print and preview, to the recording printer: the page header and its sections, the
// repeated headings, the lent printer preferences with black-and-white headings, and the screen's
// preferences back after a preview and after a failing printer.
#include <gtest/gtest.h>

#include <QHeaderView>

#include <cstdlib>
#include <filesystem>
#include <variant>

#include "office/dbwindow/gridpreview.h"
#include "office/dbwindow/gridprint.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/print_server.h"

namespace {

std::vector<std::string> Texts(const prn::RecordedPage& page) {
    std::vector<std::string> out;
    for (const prn::RecordedItem& i : page.items)
        if (const auto* t = std::get_if<prn::RecordedText>(&i)) out.push_back(t->text);
    return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<uint32_t> FilledColours(const prn::RecordedPage& page) {
    std::vector<uint32_t> out;
    for (const prn::RecordedItem& i : page.items)
        if (const auto* l = std::get_if<prn::RecordedLine>(&i); l && l->style == prn::LineStyle::FilledBox)
            out.push_back(l->color);
    return out;
}

class PrintTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        rt::SetClock(rt::MakeDate(2002, 3, 7, 10, 30, 0));
        // Enough products for three pages.
        db::Database d = Db("PRODUCTS.MDB");
        db::DBEngine::Workspaces(0).BeginTrans();
        for (int i = 0; i < 120; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "T%03d", i);
            d.Execute("INSERT INTO [Product1] ([Product Code], [Description One]) VALUES (?, ?)",
                      {std::string(code), std::string("Test item")});
        }
        db::DBEngine::Workspaces(0).CommitTrans();
        d.Close();
        st.GridPrefs.HeadingBackColour = 0xFF0000;  // blue on the screen
        st.GridPrefs.HeadingTextColour = 0xFFFFFF;
        st.GridPrefs.PrintColourMode = 1;
        st.GridPrefs.ScreenColourMode = 0;
        st.GridPrefs.ShowGridlines = 0;
        st.GridPrefs.PrintGridlines = 1;
        st.GridPrefs.ScreenFontSize = 10;
        st.GridPrefs.PrintFontSize = 8;
    }
    void TearDown() override { rt::ResetClock(); }

    std::unique_ptr<DBMain> OpenPrinting(int16_t table) {
        auto w = Open(table);
        w->printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording));
        return w;
    }
    void ShowOnlyTheFirstTwoColumns(DBMain& w) {
        w.TDBGrid1->setCurrentIndex(w.TDBGrid1->model()->index(0, 1));
        w.formatarray_Click(3);
    }
    void ExpectScreenPreferences(DBMain& w) {
        EXPECT_EQ(st.GridPrefs.ShowGridlines, 0);
        EXPECT_EQ(st.GridPrefs.ScreenColourMode, 0);
        EXPECT_EQ(st.GridPrefs.ScreenFontSize, 10);
        EXPECT_EQ(w.TDBGrid1->look().HeadBack, 0xFF0000);
        EXPECT_EQ(w.TDBGrid1->look().HeadFore, 0xFFFFFF);
        EXPECT_EQ(w.TDBGrid1->look().FontSize, 10);
    }

    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
};

TEST(GridPageHeader, CaptionTwoBlanksTheDateAndThePageSection) {
    EXPECT_EQ(office::GridPageHeader("Product1 Database Table", rt::MakeDate(2002, 3, 7)),
              "Product1 Database Table  03-07-2002\tPage: \\p of \\P");
    EXPECT_EQ(office::HeaderSections("A  12-31-2026\tPage: \\p of \\P", 2, 7),
              (std::vector<std::string>{"A  12-31-2026", "Page: 2 of 7"}));
}

TEST_F(PrintTest, EveryPageHasTheHeaderItsNumberAndTheHeadingsBlackOnWhite) {
    auto w = OpenPrinting(0);
    ShowOnlyTheFirstTwoColumns(*w);
    w->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    EXPECT_EQ(job.state, prn::RecordedJob::State::Ended);
    ASSERT_EQ(job.pages.size(), 3u);
    for (size_t p = 0; p < job.pages.size(); ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::string> texts = Texts(job.pages[p]);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "Product1 Database Table  03-07-2002");
        EXPECT_EQ(texts[1], "Page: " + std::to_string(p + 1) + " of 3");
        EXPECT_TRUE(Has(texts, "Product Code"));    // the headings on every page
        EXPECT_TRUE(Has(texts, "Description One"));
        const auto& header = std::get<prn::RecordedText>(job.pages[p].items[0]);
        EXPECT_TRUE(header.font.italic);
        EXPECT_EQ(header.x, 720);
        EXPECT_EQ(header.y, 720);
        EXPECT_EQ(FilledColours(job.pages[p]), std::vector<uint32_t>{0xFFFFFF});
    }
    EXPECT_TRUE(Has(Texts(job.pages[0]), "1001"));
    EXPECT_TRUE(Has(Texts(job.pages[2]), "T119"));
    ExpectScreenPreferences(*w);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(PrintTest, InColourTheHeadingsKeepTheirColourAndANoneTitleStartsWithTwoBlanks) {
    st.GridPrefs.PrintColourMode = 0;
    auto w = OpenPrinting(0);
    ShowOnlyTheFirstTwoColumns(*w);
    prompts.ExpectInput(
               "NEW REPORT TITLE\n\nThe Current Report Title is highlighted below.  Change it to the title of your "
               "choice or enter NONE for no report title, then select OK.\n\nSelect Cancel to keep the report title "
               "shown.")
        .answer("NONE");
    w->formatarray_Click(5);
    w->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    const prn::RecordedPage& first = recording->jobs[0].pages[0];
    EXPECT_EQ(Texts(first)[0], "  03-07-2002");
    EXPECT_EQ(FilledColours(first), std::vector<uint32_t>{0xFF0000});
}

TEST_F(PrintTest, ThePreviewShowsTheSamePagesAndTheScreenColoursComeBack) {
    auto w = OpenPrinting(0);
    ShowOnlyTheFirstTwoColumns(*w);
    ui::test::ModalScript modals;
    int pages = 0;
    std::string pageText;
    uint32_t headingWhileShown = 0;
    modals.Expect("GridPreview", [&](QDialog& d) {
        auto& preview = dynamic_cast<GridPreview&>(d);
        pages = preview.pageCount();
        pageText = preview.lblPage->text().toStdString();
        headingWhileShown = static_cast<uint32_t>(w->TDBGrid1->look().HeadBack);
        preview.cmdNext->click();
        EXPECT_EQ(preview.lblPage->text().toStdString(), "Page 2 of 3");
        preview.cmdClose->click();
    });
    w->filearray_Click(1);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(pageText, "Page 1 of 3");
    EXPECT_EQ(headingWhileShown, 0xFFFFFFu);  // the lent black-and-white look while the preview shows
    EXPECT_TRUE(recording->jobs.empty());      // nothing went to the printer
    ExpectScreenPreferences(*w);
}

// The preview makes each page when it is shown and holds only that one: with memory for a page or two it
// opens (a preview of every page at once ran out), and a page whose making runs out of memory is its box,
// the page shown before staying, the preview still usable.
TEST_F(PrintTest, ThePreviewMakesEachPageWhenShownAndMemoryRunOutThereIsItsBox) {
    auto w = OpenPrinting(0);
    ShowOnlyTheFirstTwoColumns(*w);
    const std::string outOfMemory =
        "Printer error: the memory ran out while the job was made; nothing of it was printed\rError:  482";
    ui::test::ModalScript modals;
    std::vector<std::string> seen;
    modals.Expect("GridPreview", [&](QDialog& d) {
        auto& preview = dynamic_cast<GridPreview&>(d);
        seen.push_back(preview.lblPage->text().toStdString());
        prn::SetAllocationFailureForTests(60);  // inside the next page's making
        prompts.ExpectBox(outOfMemory).title(office::kMessageTitle).buttons(ui::vbOKOnly);
        preview.cmdNext->click();
        seen.push_back(preview.lblPage->text().toStdString());
        EXPECT_TRUE(preview.cmdNext->isEnabled());
        preview.cmdNext->click();  // memory enough again
        seen.push_back(preview.lblPage->text().toStdString());
        const std::vector<std::string> texts = Texts(preview.shownPage());
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[1], "Page: 2 of 3");
        EXPECT_FALSE(Has(texts, "1001"));  // the rows of page 2 alone
        EXPECT_TRUE(Has(texts, "T060"));
        preview.cmdNext->click();
        seen.push_back(preview.lblPage->text().toStdString());
        EXPECT_FALSE(preview.cmdNext->isEnabled());
        preview.cmdClose->click();
    });
    // Memory for the first page and a little more: never for all three.
    prn::SetAllocationFailureForTests(250);
    w->filearray_Click(1);
    prn::SetAllocationFailureForTests(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Page 1 of 3", "Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text, outOfMemory);
    EXPECT_TRUE(recording->jobs.empty());
    ExpectScreenPreferences(*w);
}

TEST_F(PrintTest, AFailingPrinterAbortsTheJobAndTheScreenPreferencesComeBack) {
    auto w = OpenPrinting(0);
    ShowOnlyTheFirstTwoColumns(*w);
    recording->FailAt(40);
    prompts.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::None).buttons(ui::vbOKOnly);
    w->filearray_Click(2);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    EXPECT_EQ(text.substr(text.size() - 12), "\rError:  482");
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    ExpectScreenPreferences(*w);
    // The next print is a job of its own.
    w->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 2u);
    EXPECT_EQ(recording->jobs[1].state, prn::RecordedJob::State::Ended);
    EXPECT_EQ(recording->jobs[1].pages.size(), 3u);
}

// The grid's own headings after a print and after a failed one: in the screen's font again, each as wide as
// before, the longest caption whole in its column.
TEST_F(PrintTest, AfterAPrintTheHeadingsAreInTheScreensFontAndWhole) {
    st.GridPrefs.PrintFontSize = 14;
    auto w = OpenPrinting(0);
    w->show();
    ui::DoEvents();
    QHeaderView* heads = w->TDBGrid1->horizontalHeader();
    auto look = [&] {
        std::vector<std::string> seen;
        seen.push_back("font " + std::to_string(heads->font().pointSize()) + " height " +
                       std::to_string(heads->height()));
        const QFontMetrics m(heads->font());
        for (int c = 0; c < w->TDBGrid1->colCount(); ++c) {
            if (w->TDBGrid1->isColumnHidden(c)) continue;
            const QString caption = QString::fromStdString(w->TDBGrid1->columnCaption(c));
            seen.push_back(caption.toStdString() + " " + std::to_string(heads->sectionSize(c)) +
                           (m.horizontalAdvance(caption) <= heads->sectionSize(c) ? "" : " cut"));
        }
        return seen;
    };
    const std::vector<std::string> before = look();
    ASSERT_EQ(before[0].rfind("font 10 ", 0), 0u) << before[0];
    for (int failAt : {0, 40}) {
        SCOPED_TRACE(failAt ? "failed print" : "print");
        if (failAt) {
            recording->FailAt(failAt);
            prompts.ExpectBox();
        }
        w->filearray_Click(2);
        ui::DoEvents();
        EXPECT_EQ(look(), before);
    }
}

// A station without a printer: the grid's print says to choose a PDF file in the table window's own Print
// Setup; the file chosen there takes the print, and it is still the window's printer when the window is
// opened again (as after a restart), each print then in a file of its own.
TEST_F(PrintTest, ThePdfFileChosenInTheTableWindowsPrintSetupIsKeptForItsNextOpening) {
    setenv("CUPS_SERVER", (tmp.path() / "no-cups-here").c_str(), 1);  // no printer is installed
    const std::string pdf = (tmp.path() / "products.pdf").string();
    {
        auto w = Open(0);
        ShowOnlyTheFirstTwoColumns(*w);
        prompts
            .ExpectBox("Printer error: no printer is installed. To print into a PDF file instead, choose \"Print to File "
                       "(PDF)\" in the table window's File > Print Setup.\rError:  482")
            .title(office::kMessageTitle);
        w->filearray_Click(2);
        prompts.verify();
        prompts.ExpectPrinter().answer(ui::PrinterChoice{"", 1, 1, pdf});
        w->filearray_Click(0);
        w->filearray_Click(2);
        w->close();
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    {
        auto w = Open(0);
        ShowOnlyTheFirstTwoColumns(*w);
        w->filearray_Click(2);
        w->close();
    }
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(prompts.shown().size(), 2u) << "the one printer error and Print Setup";
    for (const char* file : {"products.pdf", "products-2.pdf"}) {
        const std::vector<std::string> lines = testsupport::PdfLines((tmp.path() / file).string());
        ASSERT_FALSE(lines.empty()) << file;
        EXPECT_EQ(lines.front().rfind("Product1 Database Table", 0), 0u) << file;
    }
}

// Memory that runs out while the grid's pages are made (in the printer, or in reading a row) is the print's
// error box: the job is thrown away (nothing under the file's name), the office goes on, and the next print
// is whole.
TEST_F(PrintTest, MemoryThatRunsOutIsThePrintsErrorAndTheWindowGoesOn) {
    const std::string pdf = (tmp.path() / "products.pdf").string();
    auto w = Open(0);
    ShowOnlyTheFirstTwoColumns(*w);
    w->printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    w->printer->SetCurrent(prn::PdfFilePrinter(pdf, false));
    prn::SetAllocationFailureForTests(150);
    prompts
        .ExpectBox("Printer error: the memory ran out while the job was made; nothing of it was printed\rError:  482")
        .title(office::kMessageTitle);
    w->filearray_Click(2);
    prn::SetAllocationFailureForTests(0);
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    ExpectScreenPreferences(*w);
    w->filearray_Click(2);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(testsupport::PdfLines(pdf).front().rfind("Product1 Database Table", 0), 0u);

    // A row that cannot be read for want of memory ends the job the same way.
    struct Starved final : office::GridPrintRows {
        int Count() override { return 500; }
        std::string Cell(int r, size_t) override {
            if (r == 300) throw std::bad_alloc();
            return "T" + std::to_string(r);
        }
    } starved;
    prn::Printer pages(std::make_unique<prn::RecordingBackend>(recording));
    try {
        office::PrintGrid(pages, office::GridPrintSettings{}, {{"Product Code", 2000, false}}, starved);
        ADD_FAILURE() << "printed";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 482);
    }
    EXPECT_FALSE(pages.DocumentOpen());
    EXPECT_TRUE(recording->Delivered().empty());
    EXPECT_EQ(prompts.pending(), 0u);
}

// Through the test's own print server: the grid printed to a laser queue that refuses jobs, or that was deleted
// since it was chosen, is told with the queue's reason, and the receipt queue (the server's default) gets nothing.
TEST_F(PrintTest, AQueueThatRefusesOrIsGoneIsToldAndNoOtherQueueGetsTheGrid) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    struct Case {
        bool deleted;
        const char* box;
    };
    const Case cases[] = {
        {false, "Printer error: the printer Laser did not take the job (Destination \"Laser\" is not accepting "
                "jobs.)\rError:  482"},
        {true, "Printer error: the printer Laser is not installed\rError:  482"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted ? "deleted" : "refusing");
        ASSERT_TRUE(server.AddLaserQueue("Laser"));
        ASSERT_TRUE(server.AddRawQueue("Receipt"));
        ASSERT_TRUE(server.MakeDefault("Receipt"));
        auto w = Open(0);
        ShowOnlyTheFirstTwoColumns(*w);
        w->printer = std::make_unique<prn::Printer>(prn::QueueBackend, prn::InstalledPrinters());
        for (const prn::PrinterInfo& info : w->printer->Printers())
            if (info.deviceName == "Laser") w->printer->SetCurrent(info);
        ASSERT_EQ(w->printer->DeviceName(), "Laser");
        ASSERT_TRUE(c.deleted ? server.Remove("Laser") : server.Reject("Laser"));
        prompts.ExpectBox(c.box).title(office::kMessageTitle);
        w->filearray_Click(2);
        prompts.verify();
        EXPECT_EQ(server.Jobs("Receipt").size(), 0u);
        if (!c.deleted) {
            EXPECT_EQ(server.Jobs("Laser").size(), 0u);
        }
        ExpectScreenPreferences(*w);
        w->close();
    }
}

TEST_F(PrintTest, ColumnsWiderThanThePageGoOnToPagesOfTheirOwnAndPasswordsPrintMasked) {
    auto w = OpenPrinting(0);
    w->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    const std::vector<prn::RecordedPage> pages = recording->jobs[0].pages;
    ASSERT_EQ(pages.size() % 3, 0u);
    ASSERT_GT(pages.size(), 3u);
    std::vector<std::string> all;
    for (const prn::RecordedPage& p : pages)
        for (const std::string& t : Texts(p)) all.push_back(t);
    for (const char* heading : {"Product Code", "Standard Price", "Bar Code Labels", "Day Qty"})
        EXPECT_TRUE(Has(all, heading)) << heading;
    EXPECT_TRUE(Has(Texts(pages[3]), "Page: 4 of " + std::to_string(pages.size())));
    // The later bands' cells are kept while the first band's pages are made, as far as a bound allows; rows
    // past it are read again: the same pages either way.
    for (long long kept : {0LL, 3000LL}) {
        SCOPED_TRACE(kept);
        office::SetKeptBytesForTests(kept);
        w->filearray_Click(2);
        office::SetKeptBytesForTests(-1);
        ASSERT_EQ(recording->jobs.size(), 2u);
        ASSERT_EQ(recording->jobs[1].pages.size(), pages.size());
        for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(Texts(recording->jobs[1].pages[p]), Texts(pages[p])) << p;
        recording->jobs.pop_back();
    }

    recording->jobs.clear();
    auto employees = OpenPrinting(4);
    employees->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    std::vector<std::string> texts;
    for (const prn::RecordedPage& p : recording->jobs[0].pages)
        for (const std::string& t : Texts(p)) texts.push_back(t);
    EXPECT_TRUE(Has(texts, "Password"));
    EXPECT_TRUE(Has(texts, "********"));
    for (const std::string& t : texts) EXPECT_EQ(t.find("$argon"), std::string::npos) << t;
}

// The cells of a later band, kept while the first band is printed, come back whole whatever their length
// (empty, one character, and round the lengths where keeping a cell's length takes a second byte), the
// same as when they are read again.
TEST(GridPrint, TheLaterBandsCellsComeBackWholeWhateverTheirLength) {
    const std::vector<office::GridPrintColumn> columns = {{"Code", 2000, false}, {"Long", 10000, false}};
    std::vector<std::vector<std::string>> rows;
    for (size_t length : {0, 1, 127, 128, 129, 250, 3})
        rows.push_back({"R" + std::to_string(length), std::string(length, 'i')});
    std::vector<std::vector<std::string>> printed[2];
    for (long long kept : {-1LL, 0LL}) {
        SCOPED_TRACE(kept);
        auto recording = std::make_shared<prn::Recording>();
        prn::Printer printer(std::make_unique<prn::RecordingBackend>(recording));
        office::SetKeptBytesForTests(kept);
        EXPECT_EQ(office::PrintGrid(printer, office::GridPrintSettings{}, columns, rows), 2);
        office::SetKeptBytesForTests(-1);
        ASSERT_EQ(recording->jobs.size(), 1u);
        ASSERT_EQ(recording->jobs[0].pages.size(), 2u);
        const std::vector<std::string> second = Texts(recording->jobs[0].pages[1]);
        for (size_t length : {1, 127, 128, 129, 250, 3}) EXPECT_TRUE(Has(second, std::string(length, 'i'))) << length;
        printed[kept < 0 ? 0 : 1] = {Texts(recording->jobs[0].pages[0]), second};
    }
    EXPECT_EQ(printed[0], printed[1]);
}

// A heading wider than its column on the screen is printed whole: the column takes its heading's width.
TEST_F(PrintTest, EveryHeadingIsPrintedWhole) {
    auto w = OpenPrinting(2);
    w->filearray_Click(2);
    ASSERT_EQ(recording->jobs.size(), 1u);
    std::vector<std::string> all;
    for (const prn::RecordedPage& p : recording->jobs[0].pages)
        for (const std::string& t : Texts(p)) all.push_back(t);
    for (const char* heading : {"PO Number", "Product Code", "Quantity Ordered", "Quantity Received", "Cost Per Item"})
        EXPECT_TRUE(Has(all, heading)) << heading;
}

}  // namespace
