#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

namespace {

ui::ScreenInfo Screen(int w, int h, int taskBar = 0) {
    return {QRect(0, 0, w, h), QRect(0, 0, w, h - taskBar), "test"};
}

TEST(Twips, FifteenToAPixel) {
    EXPECT_EQ(ui::tw(15), 1);
    EXPECT_EQ(ui::tw(10600), 707);  // 706.67 rounds
    EXPECT_EQ(ui::tw(7), 0);
    EXPECT_EQ(ui::tw(8), 1);
    EXPECT_EQ(ui::ToTwips(640), 9600);
    QWidget panel;
    QWidget child(&panel);
    ui::Move(child, 150, 300, 1500, 450);
    EXPECT_EQ(child.geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(ui::Left(child), 150);
    EXPECT_EQ(ui::Height(child), 450);
}

TEST(Screens, InjectedScreenAndWorkArea) {
    ui::ScopedScreens s({Screen(640, 480, 30), Screen(800, 600)});
    EXPECT_EQ(ui::ScreenWidth(), 9600);
    EXPECT_EQ(ui::ScreenHeight(), 7200);
    EXPECT_EQ(ui::WorkArea(), QRect(0, 0, 9600, 6750));
    ASSERT_EQ(ui::Screens().size(), 2u);
    EXPECT_EQ(ui::Screens()[1].geometry.width(), 800);
}

TEST(Screens, ACustomerDisplayOnTheSecondMonitor) {
    ui::ScopedScreens s({Screen(1024, 768), {QRect(1024, 0, 800, 600), QRect(1024, 0, 800, 600), "second"}});
    QWidget display;
    ASSERT_TRUE(ui::MoveToScreen(display, 1, true));
    EXPECT_EQ(display.frameGeometry(), QRect(1024, 0, 800, 600));
    EXPECT_EQ(ui::ScreenOf(display).name, "second");
    EXPECT_FALSE(ui::MoveToScreen(display, 2));
}

TEST(Screens, CenterFormHalvesTheDifference) {
    ui::ScopedScreens s({Screen(800, 600)});  // 12000 x 9000 twips
    QWidget w;
    ui::Resize(w, 6000, 3000);
    ui::CenterForm(w);
    EXPECT_EQ(ui::Left(w), 3000);
    EXPECT_EQ(ui::Top(w), 3000);
}

// A window sized by its layout and never shown yet is centred by the size it will show at.
TEST(Screens, CenterFormMeasuresALaidOutWindowBeforeItIsShown) {
    ui::ScopedScreens s({Screen(800, 600)});
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* inner = new QWidget;
    inner->setMinimumSize(700, 520);  // more than a new window's first size
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    ui::CenterForm(w);
    EXPECT_EQ(ui::Width(w), 700 * 15);
    EXPECT_EQ(ui::Left(w), 50 * 15);
    EXPECT_EQ(ui::Top(w), 40 * 15);
}

// The charge-card window (9810 x 7650 twips) on a 480-pixel screen whose work area is 450 pixels.
TEST(Screens, CenterFullScreenOnASmallScreen) {
    struct Case {
        int width, height;     // twips
        int screenW, screenH;  // pixels
        int fallbackTop;
        int left, top;         // twips, to the pixel
    };
    const Case cases[] = {
        {9810, 7650, 640, 480, 600, 0, 675},       // taller and wider: left 0, top 680 below the main window
        {6000, 4500, 640, 480, 600, 1800, 1125},   // fits: centred on the work area (top 1125 -> 75 px)
        {6000, 6780, 640, 480, 600, 1800, -15},    // 15 twips above the screen is tolerated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        ui::ScopedScreens s({Screen(c.screenW, c.screenH, 30)});
        QWidget w;
        ui::Resize(w, c.width, c.height);
        ui::CenterFullScreen(w, c.fallbackTop);
        EXPECT_EQ(ui::Left(w), c.left);
        EXPECT_EQ(ui::Top(w), c.top);
    }
}

// The data integrator's rule: a screen of 481 pixels or more centres the window as CenterForm does (on
// the screen, not its work area); a smaller one places it on the work area.
TEST(Screens, CenterFullScreenCentresOnATallScreenWhenAsked) {
    QWidget w;
    ui::Resize(w, 6000, 4500);
    {
        ui::ScopedScreens s({Screen(800, 500, 60)});
        ui::CenterFullScreen(w, 0, ui::TallScreen::CenterForm);
        EXPECT_EQ(ui::Left(w), 3000);
        EXPECT_EQ(ui::Top(w), 1500);  // (7500 - 4500) / 2, on the screen, not the work area
        ui::CenterFullScreen(w, 0);
        EXPECT_EQ(ui::Top(w), 1050);  // the work area's rule: 6600 / 2 - 4500 / 2
    }
    ui::ScopedScreens s({Screen(640, 480, 30)});
    ui::Resize(w, 9810, 4500);
    ui::CenterFullScreen(w, 0, ui::TallScreen::CenterForm);
    EXPECT_EQ(ui::Left(w), 0);
}

TEST(Screens, DisplayChangeNoticesAndFitting) {
    ui::ScopedScreens s({Screen(1024, 768)});
    QWidget w;
    ui::Move(w, 1500, 1500, 12000, 9000);
    int notices = 0;
    {
        ui::DisplayWatch watch([&] {
            ++notices;
            ui::FitToWorkArea(w);
        });
        s.change({Screen(640, 480, 40), Screen(1024, 768)});
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(ui::Left(w), 0);
        EXPECT_EQ(ui::Width(w), 9600);
        EXPECT_EQ(ui::Top(w), 0);
        EXPECT_EQ(ui::Height(w), 6600);
    }
    s.change({Screen(800, 600)});
    EXPECT_EQ(notices, 1);  // the watch has gone
}

TEST(Colors, StoredAndSystemValues) {
    EXPECT_EQ(ui::RGB(255, 0, 0), 255);
    EXPECT_EQ(ui::RGB(0, 128, 255), 128 * 256 + 255 * 65536);
    EXPECT_EQ(ui::RGB(300, -5, 0), 255);  // clamped
    EXPECT_EQ(ui::ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ui::FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
    EXPECT_EQ(ui::FromQColor(QColor(10, 20, 30, 40)), ui::RGB(10, 20, 30));
    EXPECT_EQ(ui::QBColor(12), ui::vbRed);
    EXPECT_TRUE(ui::IsSystemColor(ui::vbWindowBackground));
    EXPECT_TRUE(ui::IsSystemColor(-2147483643L));  // &H80000005 read as a signed 32-bit value
    EXPECT_FALSE(ui::IsSystemColor(0xFFFFFF));
    EXPECT_EQ(ui::ToQColor(-2147483643L), ui::ToQColor(ui::vbWindowBackground));
    EXPECT_EQ(ui::ToQColor(ui::vbHighlight), QApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(ui::ToQColor(0x80000063L), QColor(0, 0, 0));  // no such system colour
    EXPECT_EQ(ui::ToQColor(0x1000000L), QColor(0, 0, 0));   // above blue
    EXPECT_EQ(ui::ColorName(ui::vbBlue), "#0000ff");
}

}  // namespace
