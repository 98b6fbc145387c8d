// The keyboard register's sales window as the start-up leaves it: its layout for the screen, the toolbar and
// the on-screen customer display restored from the station file, and the pole display on the display.
#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "register/core/settingsfiles.h"
#include "register/core/totals.h"
#include "register/receipts/pole.h"
#include "register/sales/saleslayout.h"
#include "tests/register/keyboard/mainwindow_fixture.h"
#include "tests/support/pty.h"

namespace {

// ---- the layout for the screen --------------------------------------------------------------------------

struct ScreenCase {
    // The lambda at the end of the case table turns this into the test's name, so it must be
    // unique in the suite and hold only letters, digits or underscores.
    const char* name;
    // Pixels, as screen() takes them, with workTop the distance of the usable area from the
    // screen's top. display is the CustomerDisplayScreen value the station file holds before the
    // start.
    int width, height, workTop, display;
    // What the window shows (twips; the window's place in pixels as it was set).
    int windowWidth, windowHeight, left, top;
    // Twips too, except for rows: gridLeft and the frame positions go through ui::tw before they
    // meet a pixel position. rows is two more than GridShown, so 15 rows mean 13 shown.
    int gridWidth, gridLeft, frame1, frame2, frame3, framesTop, rows, numberWidth;
    int displayAfter;  // StationSettings.CustomerDisplayScreen after the layout
    bool displayShown;
    const char* extendedFormat;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class KeyboardLayout : public KeyboardWindow, public ::testing::WithParamInterface<ScreenCase> {};

// The screen and the station file have to be in place before boot(), because the start-up lays the
// window out from them.
TEST_P(KeyboardLayout, FitsTheScreen) {
    const ScreenCase& c = GetParam();
    screen(c.width, c.height, c.workTop);
    stationFile(c.display, 0);
    auto cr = boot();
    // The window's outer place and size, as whole pixels make them.
    auto onPixels = [](int twips) { return ui::ToTwips(ui::tw(twips)); };
    // A pixel is 15 twips (640 pixels make 9600), so a height of 7180 twips falls between two
    // pixels. The expected value takes the same trip to whole pixels and back, or the two sides
    // would differ by a few twips.
    EXPECT_EQ(ui::Width(*cr), onPixels(c.windowWidth));
    EXPECT_EQ(ui::Height(*cr), onPixels(c.windowHeight));
    EXPECT_EQ(ui::Left(*cr), onPixels(c.left));
    EXPECT_EQ(ui::Top(*cr), onPixels(c.top));
    EXPECT_EQ(cr->Grid1->widthTwips(), c.gridWidth);
    EXPECT_EQ(cr->Grid1->x(), ui::tw(c.gridLeft));
    EXPECT_EQ(cr->Grid1->y(), ui::tw(1140));
    EXPECT_EQ(cr->SSFrame1->x(), ui::tw(c.frame1));
    EXPECT_EQ(cr->SSFrame2->x(), ui::tw(c.frame2));
    EXPECT_EQ(cr->SSFrame3->x(), ui::tw(c.frame3));
    for (auto* f : {cr->SSFrame1, cr->SSFrame2, cr->SSFrame3}) EXPECT_EQ(f->y(), ui::tw(c.framesTop));
    EXPECT_EQ(cr->Grid1->rows(), c.rows);
    EXPECT_EQ(st.Station.GridRows, c.rows);
    EXPECT_EQ(st.Station.GridShown, c.rows - 2);
    EXPECT_EQ(cr->Grid1->colWidth(0), c.numberWidth);
    EXPECT_EQ(cr->Grid1->textMatrix(0, 0), "No.");
    EXPECT_EQ(st.StationSettings.CustomerDisplayScreen(), c.displayAfter);
    EXPECT_EQ(cr->menuParray[8]->isChecked(), c.displayAfter == 1);
    KeyboardSalesLayout& k = cr->keyboard();
    EXPECT_EQ(k.Frame2->isVisible(), c.displayShown);
    if (c.displayShown) {
        EXPECT_EQ(ui::Left(*k.Frame2), 645);
        EXPECT_EQ(ui::Width(*k.Frame2), 10620);
        EXPECT_EQ(ui::Top(*k.Frame2), 6450);
        EXPECT_EQ(ui::Width(*k.Label28), 10020);
    }
    for (int i : {9, 10, 11}) EXPECT_EQ(cr->menuParray[static_cast<size_t>(i)]->isEnabled(), c.displayShown);
    EXPECT_EQ(cr->ExtendedFormat, c.extendedFormat);
    // No message about the screen at any size.
    EXPECT_EQ(prompts.shown().size(), 0u);
    cr->Form_Unload();
}

// The large window, 12000 by 8980 twips, is centred where there is room: on 1024 by 768, left is
// (15360 - 12000) / 2 = 1680 and top is (11520 - 8980) / 2 = 1270. At 601 pixels top comes to
// 17.5, rounded to 18, and a work area 30 pixels down gives 450. With the display on, the frames
// move up from 6600 to 4860 and the grid drops from 21 rows to 15.
INSTANTIATE_TEST_SUITE_P(
    Screens, KeyboardLayout,
    ::testing::Values(
        // The small layout at the top, the display refused by the layout without a word.
        ScreenCase{"Small480", 640, 480, 0, 1, 9600, 7180, 0, 0, 9000, 255, 375, 3365, 6355, 4860, 15, 540, 0, false,
                   "#########.00 "},
        // Large from 481 on, at the top up to 600 pixels.
        ScreenCase{"Large481", 800, 481, 0, 0, 12000, 8980, 0, 0, 11240, 335, 627, 4527, 8427, 6600, 21, 787, 0,
                   false, "#########.00  "},
        ScreenCase{"Centred601", 800, 601, 0, 0, 12000, 8980, 0, 18, 11240, 335, 627, 4527, 8427, 6600, 21, 787, 0,
                   false, "#########.00  "},
        ScreenCase{"BelowATaskBar600", 800, 600, 30, 0, 12000, 8980, 0, 450, 11240, 335, 627, 4527, 8427, 6600, 21,
                   787, 0, false, "#########.00  "},
        ScreenCase{"DisplayOn768", 1024, 768, 0, 1, 12000, 8980, 1680, 1270, 11240, 335, 627, 4527, 8427, 4860, 15,
                   787, 1, true, "#########.00  "}),
    [](const auto& info) { return std::string(info.param.name); });

// Records whether Preferences item 6 was checked when the window first showed.
struct ShowWatch : QObject {
    CR* cr;
    // Empty until the first show event, then fixed, so a later show can't cover up a window that
    // first appeared with the wrong bar.
    std::optional<bool> checkedAtShow;
    explicit ShowWatch(CR* w) : cr(w) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && !checkedAtShow) checkedAtShow = cr->menuParray[6]->isChecked();
        return false;
    }
};

// boot() won't do here: the filter has to go in between construction and Form_Load, which shows
// the window. That is why the sign-on is expected by hand.
TEST_F(KeyboardWindow, TheToolbarSwitchShowsTheToolbarFromTheStart) {
    screen(1024, 768);
    stationFile(0, 1);
    expectSignOn();
    WatchedCR cr(st, env());
    ShowWatch watch(&cr);
    cr.installEventFilter(&watch);
    ASSERT_TRUE(cr.Form_Load());
    ASSERT_TRUE(watch.checkedAtShow.has_value());
    EXPECT_TRUE(*watch.checkedAtShow);
    EXPECT_TRUE(cr.Toolbar1->isVisible());
    EXPECT_FALSE(cr.Panel3D1->isVisible());
    EXPECT_EQ(cr.Toolbar1->y(), 0);
    EXPECT_EQ(ui::Top(*cr.Text1), 645);
    EXPECT_EQ(ui::Top(*cr.Label25), 645);
    EXPECT_EQ(cr.keyboard().SSPanel1->y(), ui::tw(650) - 5);
    // Each call moves the five controls, whatever they show.
    cr.toolbaradjust();
    cr.toolbaradjust();
    // toolbaradjust moves from the current position, 75 twips or 5 pixels up per call. The start
    // took Text1 from 720 to 645, and two more calls bring it to 495, so an extra call anywhere
    // shifts the controls.
    EXPECT_EQ(ui::Top(*cr.Text1), 645 - 150);
    EXPECT_EQ(cr.Image2->y(), ui::tw(650) - 5 - 10);
    cr.Form_Unload();
}

TEST_F(KeyboardWindow, CommandSetOneCutsTheSecondIdleLineOnThePoleAndOnTheScreen) {
    testsupport::Pty pole;
    write("platform.ini", "[ports]\r\nCOM2=" + pole.slave() + "\r\n");
    stationCells({{SysDefCell::PoleType, 1}, {SysDefCell::PolePort, 2}, {SysDefCell::PoleSettings, 0}});
    screen(1024, 768);
    stationFile(1, 0);
    auto cr = boot();
    pole.Read(1000);  // what the start-up sent
    st.MiscText.PoleLine1 = "Welcome";
    st.MiscText.PoleLine2 = "Maple Street Goods Co-op!";  // 25 characters
    cr->ShowOnPole(PoleKind::Idle, Money());
    const std::string sent = pole.Read(100);
    // The line is cut to 19 characters, the space after "Goods" included, so the C in 20th place
    // must not reach the pole. The cut text is also stored back in PoleLine2, while the label on
    // the screen drops the space too.
    EXPECT_NE(sent.find("Maple Street Goods "), std::string::npos);
    EXPECT_EQ(sent.find("Maple Street Goods C"), std::string::npos);
    EXPECT_EQ(st.MiscText.PoleLine2, "Maple Street Goods ");
    EXPECT_EQ(Text(cr->keyboard().Label29), "Maple Street Goods");
    cr->Form_Unload();
}

TEST_F(KeyboardWindow, AProductRungUpShowsOnTheDisplay) {
    screen(1024, 768);
    stationFile(1, 0);
    auto cr = boot();
    ASSERT_TRUE(cr->keyboard().Frame2->isVisible());
    cr->Text1->setText("1001");
    cr->EnterLine();
    ASSERT_EQ(st.TransHeader.LineCount, 1);
    EXPECT_EQ(Text(cr->keyboard().Label28), rt::Left(st.SaleLine.DescriptionOne[1], 25));
    EXPECT_EQ(Text(cr->keyboard().Label29),
              rt::Format(LineAmount(st.SaleLine, 1), st.Station.MoneyFormat));
    cr->Form_Unload();
}

TEST_F(KeyboardWindow, ShutdownWritesTheDisplayAndToolbarChoicesAndAStartRestoresThem) {
    screen(1024, 768);
    stationFile(0, 0);
    {
        // The handlers are called directly, so items 9 and 10 take their colours while the display
        // is still off. Three different colours make a mix-up of the fields visible, and the block
        // ends this window's life before the second start.
        auto cr = boot();
        prompts.ExpectColor().answerColor(ui::RGB(10, 20, 30));
        cr->menuParray_Click(9);
        prompts.ExpectColor().answerColor(ui::RGB(40, 50, 60));
        cr->menuParray_Click(10);
        cr->menuParray_Click(8);
        prompts.ExpectColor().answerColor(ui::RGB(70, 80, 90));
        cr->menuParray_Click(11);
        cr->menuParray_Click(6);
        cr->Form_Unload();
    }
    // A fresh state that knows just the path shows that the values come from the file written at
    // shutdown and not from what st still holds in memory.
    RegisterState read;
    read.Station.AppPath = app;
    InStationFile(read, {});
    EXPECT_EQ(read.StationSettings.CustomerDisplayBackColour, ui::RGB(10, 20, 30));
    EXPECT_EQ(read.StationSettings.CustomerDisplayTextColour, ui::RGB(40, 50, 60));
    EXPECT_EQ(read.StationSettings.CustomerDisplayFrameColour, ui::RGB(70, 80, 90));
    EXPECT_EQ(read.StationSettings.CustomerDisplayScreen(), 1);
    EXPECT_EQ(read.StationSettings.MouseToolbar, 1);

    RegisterState again;
    SetRegisterBuild(again, RegisterBuild::Keyboard);
    auto cr = boot(again);
    EXPECT_TRUE(cr->menuParray[6]->isChecked());
    EXPECT_TRUE(cr->menuParray[8]->isChecked());
    EXPECT_TRUE(cr->Toolbar1->isVisible());
    EXPECT_TRUE(cr->keyboard().Frame2->isVisible());
    EXPECT_EQ(cr->keyboard().Frame2->palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(cr->keyboard().Label28->palette().color(QPalette::WindowText), QColor(40, 50, 60));
    cr->Form_Unload();
}

}  // namespace
