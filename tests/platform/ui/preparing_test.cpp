// A window that prepares its report: drawn before the work, the work in slices with the events running,
// Cancel clicked with the mouse stopping it while every other click is held back, and a modal script
// acting once the report is there.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/escwatch.h"
#include "platform/ui/modal.h"
#include "platform/ui/preparing.h"
#include "platform/ui/testing.h"

namespace {

struct Window {
    QDialog dialog;
    QPushButton* other = new QPushButton("Other", &dialog);
    int otherClicks = 0;
    ui::Preparing preparing{dialog};
    Window() {
        dialog.setObjectName("Prepared");
        dialog.resize(400, 300);
        other->setGeometry(10, 250, 80, 30);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
    }
};

TEST(Preparing, TheMouseOnCancelStopsTheWorkAndClosesTheWindowWhileOtherClicksAreHeldBack) {
    Window w;
    w.dialog.show();
    int slices = 0;
    bool shown = false;
    w.preparing.Start(
        [&](const ui::StopCheck& stop) {
            for (; slices < 100; ++slices) {
                if (slices == 3) {
                    QTest::mouseClick(w.other, Qt::LeftButton);
                    QTest::mouseClick(w.preparing.Cancel, Qt::LeftButton);
                }
                if (stop()) return true;
            }
            return true;
        },
        [&] { shown = true; });
    EXPECT_TRUE(w.preparing.Panel->isVisible());
    ASSERT_TRUE(ui::testing::FinishPreparing(w.dialog));
    EXPECT_EQ(slices, 3);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(w.dialog.isVisible());
    EXPECT_EQ(w.otherClicks, 0);
    // Afterwards the window's buttons take clicks again.
    w.dialog.show();
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(w.otherClicks, 1);
}

TEST(Preparing, AWorkThatEndsWithoutFiguresHidesThePanelAndShowsNothing) {
    for (const bool ok : {true, false}) {
        Window w;
        w.dialog.show();
        bool shown = false;
        w.preparing.Start([&](const ui::StopCheck& stop) { return !stop() && ok; }, [&] { shown = true; });
        ASSERT_TRUE(ui::testing::FinishPreparing(w.dialog));
        EXPECT_EQ(shown, ok);
        EXPECT_TRUE(w.dialog.isVisible());
        EXPECT_FALSE(w.preparing.Panel->isVisible());
    }
}

TEST(Preparing, AModalScriptActsOnceTheReportIsThere) {
    ui::test::ModalScript modals;
    Window w;
    bool shown = false;
    bool seenShown = false;
    modals.Expect("Prepared", [&](QDialog& d) {
        seenShown = shown;
        d.reject();
    });
    // Started before the window opens, as a report window prepares from its loading.
    w.preparing.Start([](const ui::StopCheck& stop) { return !stop(); }, [&] { shown = true; });
    ui::RunModal(w.dialog);
    EXPECT_TRUE(seenShown);
}

}  // namespace
