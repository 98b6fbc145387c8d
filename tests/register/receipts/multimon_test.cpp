/*
 * Checks what the customer display shows: the sale's rows, the message, the title and the
 * pictures. Tests fill a temporary station folder and a RegisterState, and all but the row table
 * test then call load(), which builds the window and reads Monitor.tvy, so that file must be
 * written first. After that a test changes the shared state, drives the window through
 * MultiMonitorDisplay, changeslide or Timer1.fire, and reads the labels back. Ticks are fired by
 * hand, so no test waits for the clock.
 */
#include "register/receipts/multimon.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/runtime/format.h"
#include "platform/ui/testing.h"
#include "register/receipts/pole.h"
#include "tests/support/support.h"

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Money MultimonM(const char* text) { return *Money::parse(text); }

// The sales window's four Preferences items, as the display reads and resets them.
struct FakeMenu : CustomerDisplayMenu {
    bool open = false, closed = false, slides = false;
    int closings = 0;
    bool ShowOpenChecked() const override { return open; }
    bool ShowClosedChecked() const override { return closed; }
    bool SlideShowChecked() const override { return slides; }
    void CustomerDisplayClosed() override {
        open = closed = slides = false;
        ++closings;
    }
};

class CustomerDisplay : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    RegisterState st;
    StationDevices devices;
    FakeMenu menu;
    ui::test::PromptScript prompts;
    // Deleted in TearDown, while the state, devices and menu it was built on still exist; it stays
    // null in a test that never loads.
    Multimon* w = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(app + "/POSDATA");
        std::filesystem::create_directories(app + "/images");
        st.Station.AppPath = app;
        st.Station.CustomerDisplayOn = 1;
    }
    void TearDown() override { delete w; }
    void monitorFile(const std::string& bytes) { testsupport::WriteBytes(app + "/POSDATA/Monitor.tvy", bytes); }
    // A small picture of its own colour, in the images folder.
    void picture(const std::string& name, QColor colour = Qt::green) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        // A failed ASSERT leaves only this helper; the test goes on but is marked as failed.
        ASSERT_TRUE(image.save(QString::fromStdString(app + "/images/" + name), "BMP"));
    }
    // The box about a damaged settings file comes up inside Form_Load, so it must be scripted
    // before this call.
    void load() {
        w = new Multimon(st, devices, menu);
        w->setAttribute(Qt::WA_DeleteOnClose, false);  // the test deletes it
        w->Form_Load();
    }
    void line(const char* qty, const char* price, const std::string& description) {
        // The count goes up before it serves as index, so the first line sits at 1 and slot 0
        // stays unused.
        const auto i = static_cast<size_t>(++st.TransHeader.LineCount);
        st.SaleLine.Quantity[i] = MultimonM(qty);
        st.SaleLine.Price[i] = MultimonM(price);
        st.SaleLine.DescriptionOne[i] = description;
    }
    std::string text(QLabel* l) const { return l->text().toStdString(); }
    // Joins quantity, description and price with bars, so an empty row reads "||".
    std::string row(int r) const {
        const auto k = static_cast<size_t>(r);
        return text(w->Label1[k]) + "|" + text(w->Label2[k]) + "|" + text(w->Label3[k]);
    }
    // Asks whether the picture would show if the window did, so the window itself need not be
    // shown.
    bool pictureShown() const { return w->Picture2->isVisibleTo(w); }
    // The colour of the picture shown, or none.
    QColor pictureColour() const {
        const QPixmap p = w->Picture2->pixmap();
        if (p.isNull()) return {};
        return p.toImage().pixelColor(0, 0);
    }
};

TEST_F(CustomerDisplay, AMessageWithCommasShowsWholeAndTheItemsAfterItReadRight) {
    // Commas and quotes must not split the first item, as that would shift the eight numbers after
    // it. The blanks around the numbers must not matter either.
    monitorFile("Hot, fresh coffee, \"free\"\r\n 255 \r\n 65280 \r\n 16777215 \r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n 0 \r\n");
    load();
    EXPECT_FALSE(w->Picture1->isVisibleTo(w));
    ASSERT_TRUE(w->Label4->isVisibleTo(w));
    EXPECT_EQ(text(w->Label4), "Hot, fresh coffee, \"free\"");
    // The setting keeps fifteen blanks ahead of the message; the still label shows it without
    // them.
    EXPECT_EQ(w->Settings.MessageText, std::string(15, ' ') + "Hot, fresh coffee, \"free\"");
    // Colours hold red in the low byte: 65280 is 0xFF00, which is pure green, and 255 is pure red.
    EXPECT_EQ(w->Label4->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(w->Label1[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w->Label1[0]->palette().color(QPalette::Window), QColor(255, 255, 255));
    // Item eight is 2 here and gives 16 ticks; the -1 used further down gives 4.
    EXPECT_EQ(w->SlideTicks, 16);
    // A still message: the ticks leave it alone.
    for (int i = 0; i < 5; ++i) w->Timer1.fire();
    // Scrolling writes into Picture1, so its empty text shows that none of the five ticks
    // scrolled.
    EXPECT_EQ(text(w->Picture1), "");
}

TEST_F(CustomerDisplay, EightItemsGiveTheDefaultsAndTheWelcomeScrollsOneCharacterATick) {
    monitorFile("Hi\r\n 255 \r\n 255 \r\n 255 \r\n 0 \r\n 1 \r\n 11 \r\n 2 \r\n");
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    load();
    prompts.verify();
    const std::string told = prompts.shown().at(0).text;
    EXPECT_NE(told.find("Monitor.tvy is damaged: it ends after 8 of its nine lines.  It has been left as it is.\n\n"
                        "The customer display shows the usual settings."),
              std::string::npos)
        << told;
    // The file did hold other values before it ended: 255 for the colours, 1 as item six and 11 as
    // item seven. One missing item discards them all instead of mixing them with defaults.
    EXPECT_EQ(w->Settings.TextColour, 0);
    EXPECT_EQ(st.MonitorSettings.SlideShowOnly, 0);
    EXPECT_EQ(st.MonitorSettings.TitleFromReceipt, 0);
    EXPECT_TRUE(w->Picture1->isVisibleTo(w));
    EXPECT_EQ(row(12), "QTY| DESCRIPTION|PRICE ");
    EXPECT_EQ(w->windowTitle().toStdString(), "Selvo\u00ae Point-of-Sale    (" + rt::Format(rt::Today(), "d mmm yyyy") + ")");
    const std::string message = std::string(15, ' ') + suite::kMonitorWelcome;
    w->Timer1.fire();
    EXPECT_EQ(text(w->Picture1), message + message);
    w->Timer1.fire();
    EXPECT_EQ(text(w->Picture1), message.substr(1) + message);
}

TEST_F(CustomerDisplay, WithoutItsFileTheSixteenthTickStartsWithWelcome) {
    load();
    // The first tick shows the text whole and each later one drops a character, so the other
    // fifteen ticks remove exactly the fifteen leading blanks.
    for (int i = 1; i <= 16; ++i) w->Timer1.fire();
    EXPECT_EQ(text(w->Picture1).rfind("Welcome", 0), 0u) << text(w->Picture1);
}

TEST_F(CustomerDisplay, ItemSevenElevenTitlesWithCaptionOneAndKeepsFoodStampTotalsOff) {
    monitorFile("Hi\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 11 \r\n 0 \r\n 1 \r\n");
    st.Settings.Captions[1] = "Maple Street Goods";
    load();
    EXPECT_EQ(st.MonitorSettings.TitleFromReceipt, 1);
    EXPECT_EQ(st.MonitorSettings.NoFoodStampTotals, 1);
    EXPECT_EQ(w->windowTitle().toStdString(), "Maple Street Goods    (" + rt::Format(rt::Today(), "d mmm yyyy") + ")");
    EXPECT_EQ(row(12), "||");  // item 9 not 0: a blank heading
}

TEST_F(CustomerDisplay, ElevenLinesAndAThreeLineSummaryShareTheTwelveRows) {
    load();
    for (int i = 1; i <= 11; ++i) line("1", "2.00", "Item " + std::to_string(i));
    const char* captions[3] = {"Subtotal:", "Tax:", "Total:"};
    for (size_t k = 0; k < 3; ++k) {
        st.TenderState.SummaryText[k] = captions[k];
        st.TenderState.SummaryAmount[k] = "22.00";
    }
    // This is the last summary index, so 2 means three rows. They leave 12 - 3 = 9 rows for the
    // sale, which go to its newest lines, 11 - 9 + 1 = 3 up to 11.
    st.TenderState.SummaryShown = 2;
    w->MultiMonitorDisplay();
    for (int r = 0; r <= 8; ++r) EXPECT_EQ(row(r), "1|Item " + std::to_string(r + 3) + "|2.00") << r;
    EXPECT_EQ(row(9), "|Subtotal:|22.00");
    EXPECT_EQ(row(11), "|Total:|22.00");
    EXPECT_TRUE(w->Label2[11]->font().bold());
    EXPECT_TRUE(w->Label2[11]->alignment() & Qt::AlignRight);
    // Row 8 is the last sale row; the summary's bold type must not reach it.
    EXPECT_FALSE(w->Label2[8]->font().bold());
}

// Checks the choice of rows without a window. Summary rows follow directly on the sale lines; when
// both do not fit, the oldest lines drop out and the summary stays whole. Twenty lines with four
// summary rows leave eight, so the sale starts at 20 - 8 + 1 = 13.
TEST_F(CustomerDisplay, RowsFollowTheLinesAndTheSummary) {
    struct Case {
        const char* name;
        int lines;
        int summaryShown;  // SummaryShown; summary rows 0 to it
        std::vector<std::string> rows;  // descriptions of rows 0 to 11 ("" blank, "S0" summary 0 ...)
    };
    const Case cases[] = {
        {"no lines", 0, 0, {"", "", "", "", "", "", "", "", "", "", "", ""}},
        {"two lines", 2, 0, {"L1", "L2", "", "", "", "", "", "", "", "", "", ""}},
        {"twelve lines", 12, 0, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12"}},
        {"thirteen lines", 13, 0, {"L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13"}},
        {"two lines, summary", 2, 3, {"L1", "L2", "S0", "S1", "S2", "S3", "", "", "", "", "", ""}},
        {"eight lines, summary", 8, 3, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "S0", "S1", "S2", "S3"}},
        {"twenty lines, summary", 20, 3, {"L13", "L14", "L15", "L16", "L17", "L18", "L19", "L20", "S0", "S1", "S2", "S3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterState s;
        s.TransHeader.LineCount = static_cast<int16_t>(c.lines);
        for (int i = 1; i <= c.lines; ++i) s.SaleLine.DescriptionOne[static_cast<size_t>(i)] = "L" + std::to_string(i);
        // The texts are filled even where SummaryShown is 0, and the rows must still hold none of
        // them: 0 means no summary, not summary row 0 alone.
        for (size_t k = 0; k < 12; ++k) s.TenderState.SummaryText[k] = "S" + std::to_string(k);
        s.TenderState.SummaryShown = static_cast<int16_t>(c.summaryShown);
        const CustomerDisplayRows rows = CustomerDisplayRowsFor(s);
        for (size_t r = 0; r < 12; ++r) EXPECT_EQ(rows[r].Description, c.rows[r]) << "row " << r;
    }
}

// The third column is quantity times price: 0.5 x 1.00 gives .50 and 3 x -2.50 gives -7.50.
TEST_F(CustomerDisplay, HalfAUnitShowsItsQuantityAndAnAmountWithoutLeadingZero) {
    load();
    line("0.5", "1.00", "Bulk Nails");
    line("3", "-2.50", "Coupon");
    w->MultiMonitorDisplay();
    EXPECT_EQ(row(0), "0.5|Bulk Nails|.50");
    EXPECT_EQ(row(1), "3|Coupon|-7.50");
}

TEST_F(CustomerDisplay, SlidesRunUpwardsAndWrapOverGaps) {
    picture("Slide1.bmp", Qt::red);
    picture("Slide2.bmp", Qt::green);
    picture("Slide5.bmp", Qt::blue);
    // The file exists and starts with the BMP signature, so only a failed load of the picture can
    // get it skipped.
    testsupport::WriteBytes(app + "/images/Slide3.bmp", "BM not a picture");  // counts as missing
    load();
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        w->changeslide();
        shown.push_back(w->SlideNumber);
    }
    // After 2 the search passes the damaged 3 and the absent 4 to reach 5, then starts over at 1.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 5, 1}));
    EXPECT_EQ(pictureColour(), QColor(Qt::red));
}

// With 1 to 11 missing the search gives up before it reaches 12, and the slide number stays at 0.
TEST_F(CustomerDisplay, SlidesTwelveToTwentyAloneAreNotFound) {
    for (int n = 12; n <= 20; ++n) picture("Slide" + std::to_string(n) + ".bmp");
    load();
    w->changeslide();
    EXPECT_EQ(text(w->Picture2), "No Slides Found");
    EXPECT_TRUE(pictureShown());
    EXPECT_EQ(w->SlideNumber, 0);
}

TEST_F(CustomerDisplay, IntervalMinusOneChangesSlidesEveryFourTicks) {
    monitorFile("Hi\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n");
    for (int n = 1; n <= 3; ++n) picture("Slide" + std::to_string(n) + ".bmp");
    menu.slides = true;
    load();
    EXPECT_EQ(w->SlideTicks, 4);
    w->MultiMonitorDisplay();
    EXPECT_EQ(st.Station.SlideShowOn, 1);
    std::vector<int> slideAtTick;
    // Nine ticks cover the start and two changes: slide 1 at tick 1, slide 2 at tick 5 and slide 3
    // at tick 9.
    for (int tick = 1; tick <= 9; ++tick) {
        w->Timer1.fire();
        slideAtTick.push_back(w->SlideNumber);
    }
    // The first tick starts the show; then a new slide every fourth tick.
    EXPECT_EQ(slideAtTick, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}));
}

TEST_F(CustomerDisplay, BetweenSalesTheOpenOrClosedPictureOrTheSlideShowStands) {
    picture("closed.bmp", Qt::blue);
    load();
    menu.open = true;  // open.bmp is missing: on to the next choice
    menu.closed = true;
    w->MultiMonitorDisplay();
    EXPECT_TRUE(pictureShown());
    EXPECT_EQ(pictureColour(), QColor(Qt::blue));

    picture("open.bmp", Qt::green);
    // The window already open finds the new file, so pictures are looked for at each refresh, and
    // open goes before closed.
    w->MultiMonitorDisplay();
    EXPECT_EQ(pictureColour(), QColor(Qt::green));

    // The first line of a sale hides the picture and ends a slide show.
    st.Station.SlideShowOn = 1;
    line("1", "4.00", "Rope");
    w->MultiMonitorDisplay();
    EXPECT_FALSE(pictureShown());
    EXPECT_EQ(st.Station.SlideShowOn, 0);
    EXPECT_EQ(row(0), "1|Rope|4.00");
}

TEST_F(CustomerDisplay, SlideShowOnlyNeverShowsTheSale) {
    // Item six at 1 makes the window show slides only, and loading starts the show at once.
    monitorFile("Hi\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n");
    load();
    EXPECT_EQ(st.Station.SlideShowOn, 1);
    line("1", "4.00", "Rope");
    // Switched off by hand, with a sale line that would otherwise end a show; the refresh must
    // turn it on again.
    st.Station.SlideShowOn = 0;
    w->MultiMonitorDisplay();
    EXPECT_EQ(st.Station.SlideShowOn, 1);
    EXPECT_EQ(row(0), "||");
}

TEST_F(CustomerDisplay, ThePoleDisplayRefreshesItUntilItCloses) {
    load();
    // Loading puts the refresh function into devices, which is how PoleDisplay reaches the window.
    ASSERT_TRUE(devices.MultiMonitorDisplay);
    line("2", "1.25", "Tape");
    PoleDisplay(st, devices, PoleKind::CurrentLine, MultimonM("2.50"));
    EXPECT_EQ(row(0), "2|Tape|2.50");

    w->close();  // its close box
    EXPECT_FALSE(devices.MultiMonitorDisplay);
    EXPECT_EQ(st.Station.CustomerDisplayOn, 0);
    EXPECT_EQ(menu.closings, 1);
    EXPECT_FALSE(w->loaded());
    // This line enters the state but must not reach the closed window; row 1 would show it if the
    // refresh still ran.
    line("1", "1.00", "Glue");
    PoleDisplay(st, devices, PoleKind::CurrentLine, MultimonM("1.00"));
    EXPECT_EQ(row(1), "||");
}

}  // namespace
