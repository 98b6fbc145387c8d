/*
 * Pins where windows land and how focus steps through controls. The placement tests fake a screen,
 * move a dialog in twips and check its new corner; the focus test needs a real active window and
 * is skipped without one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/ui/geometry.h"

namespace {

ui::ScreenInfo Screen(int w, int h, int workHeight) { return {QRect(0, 0, w, h), QRect(0, 0, w, workHeight), "test"}; }

TEST(Placement, CenterAtTheMainWindowsTop) {
    ui::ScopedScreens screens({Screen(800, 600, 570)});
    QDialog d;
    ui::Move(d, 0, 0, 6000, 3000);
    suite::CenterAtCRTop(d, 450);
    // 800 pixels at 15 twips each make 12000.
    EXPECT_EQ(ui::Left(d), (12000 - 6000) / 2);
    EXPECT_EQ(ui::Top(d), 450);
}

TEST(Placement, CenterForm) {
    ui::ScopedScreens screens({Screen(800, 600, 570)});
    QDialog d;
    ui::Move(d, 0, 0, 6000, 3000);
    suite::CenterForm(d);
    EXPECT_EQ(ui::Left(d), 3000);
    // The full height counts, not the work area: (600 * 15 - 3000) / 2 = 3000, where 570 would
    // give 2775.
    EXPECT_EQ(ui::Top(d), 3000);
}

TEST(Placement, TabFocusMovesBothWaysAndIgnoresOtherModes) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* a = new QLineEdit(&d);
    auto* b = new QLineEdit(&d);
    auto* c = new QLineEdit(&d);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    d.show();
    QApplication::setActiveWindow(&d);
    b->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != b) GTEST_SKIP() << "no focus on this platform";
    // From b, 1 steps forward to c and two 0s step back to a.
    suite::TabFocus(1);
    EXPECT_EQ(QApplication::focusWidget(), c);
    suite::TabFocus(0);
    suite::TabFocus(0);
    EXPECT_EQ(QApplication::focusWidget(), a);
    suite::TabFocus(2);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

}  // namespace
