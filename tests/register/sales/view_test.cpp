// The sales screen as a cashier sees it: what the grid shows once it scrolls, the product keys'
// captions, and the window on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include "register/core/newtrans.h"
#include "tests/register/sales/till.h"

namespace {

using till::Till;

// What the window shows of a widget (its pixels on the screen) against the widget drawn afresh.
bool ShownAsDrawn(QWidget& w) {
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    const QImage shown = w.window()->windowHandle()->screen()->grabWindow(w.window()->winId(), at.x(), at.y(),
                                                                          w.width(), w.height()).toImage();
    const QImage fresh = w.grab().toImage();
    return shown.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32);
}

// Once the lines outgrow the grid, the line just entered shows whole at the bottom and the Extended
// column stays clear of the scroll bar, with the keypad hidden (13 lines before it scrolls) and shown (8).
TEST_F(Till, AScrolledGridShowsTheNewLineWholeAndTheExtendedColumnBesideTheScrollBar) {
    for (int keys : {0, 1}) {
        SCOPED_TRACE(keys ? "keypad" : "no keypad");
        if (keys) {
            NewTransaction(st, *cr, 0);
            cr->vaBtn10_Click();
        }
        ASSERT_EQ(st.TouchSettings.DisplayMode, keys);
        const int count = st.Station.GridShown + 3;
        for (int i = 0; i < count; ++i) {
            enter("1001");
            ui::DoEvents();
        }
        ASSERT_EQ(lines(), count);
        auto* g = cr->Grid1;
        QWidget* view = g->viewport();
        ASSERT_TRUE(g->verticalScrollBar()->isVisible());
        const QRect current = g->visualItemRect(g->item(count - 1, 0));
        EXPECT_GE(current.top(), 0);
        EXPECT_LE(current.bottom(), view->height() - 1) << "the new line is cut at the bottom of the grid";
        EXPECT_LE(g->columnViewportPosition(5) + g->columnWidth(5), view->width()) << "Extended under the scroll bar";
        EXPECT_TRUE(ShownAsDrawn(*view)) << "the grid shows rows that it no longer holds there";
        EXPECT_EQ(cell(count, 5), "8.99  ");
    }
}

}  // namespace

namespace {

// Every product key shows its whole caption, on as many lines as it needs, each within the key.
TEST_F(Till, ProductKeyCaptionsWrapInsideTheKeys) {
    cr->vaBtn10_Click();
    cr->vaBtn10_Click();
    ASSERT_EQ(st.TouchSettings.DisplayMode, 2);
    for (int page : {0, 3}) {
        SCOPED_TRACE(page);
        if (page) cr->PButton_Click(page - 1);
        ui::DoEvents();
        for (ui::ColorButton* key : cr->PButton) {
            if (!key->isVisible() || key->caption().empty()) continue;
            SCOPED_TRACE(key->caption());
            const QStringList shown = key->text().split('\n');
            // Broken at blanks, or inside a word that alone is wider than the key.
            const QString caption = QString::fromStdString(key->caption());
            EXPECT_EQ(shown.join("").remove(' ').toStdString(), QString(caption).remove(' ').toStdString());
            for (const QString& line : shown) EXPECT_LE(key->fontMetrics().horizontalAdvance(line), key->width() - 4);
        }
    }
    EXPECT_EQ(cr->PButton[1]->text().toStdString(), "Camping\nBundle");
}

}  // namespace

namespace {

// The sales window on the screen: it fits the screen whole from the start, keeps its size when the Keys
// button changes the keypad, and its totals frame stays clear of the right-hand key column.
struct Fit : Till, ::testing::WithParamInterface<std::pair<int, int>> {
    void SetUp() override {
        screens->change(Pixels(GetParam().first, GetParam().second));
        Till::SetUp();
    }
};

TEST_P(Fit, TheWindowFitsTheScreenAndKeepsItsLayout) {
    const auto [width, height] = GetParam();
    ui::DoEvents();
    const QRect frame = cr->frameGeometry(), inside = cr->geometry();
    EXPECT_GE(frame.left(), 0);
    EXPECT_GE(frame.top(), 0);
    EXPECT_LE(frame.right(), width - 1) << "width " << frame.width();
    EXPECT_LE(frame.bottom(), height - 1) << "height " << frame.height();
    for (int mode : {1, 2, 0}) {
        cr->vaBtn10_Click();
        ASSERT_EQ(st.TouchSettings.DisplayMode, mode);
        EXPECT_EQ(cr->geometry(), inside) << "display mode " << mode;
        EXPECT_EQ(cr->frameGeometry(), frame) << "display mode " << mode;
    }
    EXPECT_LT(cr->SSFrame3->geometry().right(), cr->Frame4->geometry().left()) << "totals under the key column";
    for (QLabel* amount : {cr->Label2, cr->Label6, cr->label7, cr->Label30})
        EXPECT_LE(amount->geometry().right(), cr->SSFrame3->width() - 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, Fit, ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}));

}  // namespace
