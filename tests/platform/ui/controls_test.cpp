/*
 * Drives a grid, buttons, frames, tabs, a timer, the mouse pointer, menus, the clipboard and
 * caption wrapping through their public calls, then reads the result back from the control or from
 * the Qt object beneath it. The grid tests share a fixture that lays out a new grid for each test,
 * so no test sees another's rows. Handlers such as Click and OnTimer are plain callables that bump
 * a local counter or record their arguments. The widgets need a QApplication to exist first. The
 * pointer and the clipboard belong to the whole application, so their tests leave them at default
 * and empty.
 */
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/ui/captions.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal.h"
#include "platform/ui/textgrid.h"

namespace {

// The sales grid as the register lays it out: a header row and six columns over 10600 twips.
class SalesGrid : public ::testing::Test {
protected:
    void SetUp() override {
        g.setCols(6);
        g.setRows(15);
        g.setWidthTwips(10600);
        const char* headers[] = {"No.", "Product Code", "Product Description", "Quantity", "Price", "Extended"};
        const double shares[] = {0.07, 0.19, 0.35, 0.13, 0.13, 0.13};
        for (int c = 0; c < 6; ++c) {
            g.setTextMatrix(0, c, headers[c]);
            g.setFixedAlignment(c, ui::kAlignCenter);
            // The shares add up to 1, so the columns fill the grid: 742 + 2014 + 3710 + 3 * 1378 =
            // 10600. Rounding comes before the cast because a cast alone cuts off the fraction,
            // and a product a hair under 742 would become 741.
            g.setColWidth(c, static_cast<int>(std::nearbyint(shares[c] * g.widthTwips())));
        }
        g.setColAlignment(0, ui::kAlignCenter);
        for (int c = 3; c < 6; ++c) g.setColAlignment(c, ui::kAlignRight);
    }
    ui::TextGrid g;
};

TEST_F(SalesGrid, SizesAndAlignmentsReadBackAsSet) {
    EXPECT_EQ(g.widthTwips(), 10600);
    const int widths[] = {742, 2014, 3710, 1378, 1378, 1378};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.colWidth(c), widths[c]) << c;
    EXPECT_EQ(g.textMatrix(0, 2), "Product Description");
    EXPECT_EQ(g.rows(), 15);
    g.setRowHeight(1, 450);
    EXPECT_EQ(g.rowHeight(1), 450);
    g.setTextMatrix(1, 3, "2");
    // Grid row 0 is Qt's horizontal header, so grid row 1 is item row 0. The same shift by one
    // holds wherever these tests reach for item() or model()->index().
    EXPECT_EQ(g.item(0, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(g.horizontalHeaderItem(1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    // A cell written before its column's alignment changes follows the change.
    g.setColAlignment(3, ui::kAlignLeft);
    EXPECT_EQ(g.item(0, 3)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(SalesGrid, CurrentCellSelectionAndHighlight) {
    g.setRow(3);
    g.setCol(2);
    g.setText("Soap");
    EXPECT_EQ(g.textMatrix(3, 2), "Soap");
    EXPECT_EQ(g.text(), "Soap");
    g.setSelection(3, 0, 3, 5);
    EXPECT_TRUE(g.isHighlighted(3, 4));
    // A cell never written may have no item, and then its selection is not asked about. Column 0
    // on the next line is checked without that allowance.
    EXPECT_TRUE(g.item(2, 4) == nullptr || g.selectionModel()->isSelected(g.model()->index(2, 4)));
    EXPECT_TRUE(g.selectionModel()->isSelected(g.model()->index(2, 0)));
    g.setHighlight(false);
    EXPECT_FALSE(g.isHighlighted(3, 4));
    EXPECT_FALSE(g.selectionModel()->isSelected(g.model()->index(2, 0)));
    EXPECT_EQ(g.selStartRow(), 3);  // the selection stays for when the highlight comes back
    g.setHighlight(true);
    EXPECT_TRUE(g.selectionModel()->isSelected(g.model()->index(2, 0)));
}

TEST_F(SalesGrid, AddRemoveRowsAndTopRow) {
    g.setTextMatrix(1, 1, "A1");
    g.setTextMatrix(2, 1, "B2");
    // Tabs part the cells, so the leading tab leaves column 0 empty and NEW lands in column 1. The
    // row goes in at 2 and pushes B2 down to 3; removing row 1 afterwards brings NEW up to 1.
    g.addItem("\tNEW\tNew item", 2);
    EXPECT_EQ(g.rows(), 16);
    EXPECT_EQ(g.textMatrix(2, 1), "NEW");
    EXPECT_EQ(g.textMatrix(2, 2), "New item");
    EXPECT_EQ(g.textMatrix(3, 1), "B2");
    g.removeItem(1);
    EXPECT_EQ(g.rows(), 15);
    EXPECT_EQ(g.textMatrix(1, 1), "NEW");
    // With no row given the text goes after the last one: 15 rows numbered 0 to 14 become 16, and
    // the new one is row 15.
    g.addItem("x");  // at the end
    EXPECT_EQ(g.textMatrix(15, 0), "x");
    g.setTopRow(5);
    EXPECT_EQ(g.topRow(), 5);
    g.setForeColor(ui::vbBlue);
    EXPECT_EQ(g.item(0, 1)->foreground().color(), QColor(0, 0, 255));
}

TEST_F(SalesGrid, OutsideTheGridIsError381AndTheHeaderStays) {
    // Gives the number of the runtime error that the call raises, or 0 when it raises none. An
    // exception of another type is not caught here and fails the test.
    auto number = [](auto fn) {
        try {
            fn();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // The 15 rows count the header, so 14 is the last valid row and 15 the first one outside.
    // Likewise column 5 is the last of six.
    EXPECT_EQ(number([&] { g.setRow(15); }), 381);
    EXPECT_EQ(number([&] { g.textMatrix(0, 6); }), 381);
    EXPECT_EQ(number([&] { g.removeItem(0); }), 381);  // the header row cannot go
    EXPECT_EQ(number([&] { g.addItem("a", 0); }), 381);
    EXPECT_EQ(number([&] { g.setRows(0); }), 381);
}

TEST_F(SalesGrid, ATouchedRowBecomesCurrent) {
    int clicks = 0;
    g.Click = [&] { ++clicks; };
    g.resize(700, 400);
    g.show();
    // Writing the cell first gives it an item, from which the rectangle to click is taken. Item
    // row 3 is grid row 4, the row expected after the click.
    g.setTextMatrix(4, 1, "P");
    const QRect cell = g.visualItemRect(g.item(3, 1));
    // The click goes to the viewport because visualItemRect answers in viewport coordinates.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g.row(), 4);
    EXPECT_EQ(g.col(), 1);
}

TEST(Controls, CheckOptionButtonAndPanel) {
    ui::Check3D c("Taxable");
    c.setValue(1);
    EXPECT_EQ(c.value(), 1);
    c.setValue(2);
    EXPECT_EQ(c.value(), 2);
    c.setValue(0);
    EXPECT_EQ(c.value(), 0);

    // Declared before its option buttons so that it is destroyed after them. In the other order
    // the parent would delete children that live on the stack.
    QWidget group;
    ui::Option3D a("Cash", &group), b("Check", &group);
    a.setValue(true);
    b.setValue(true);
    EXPECT_FALSE(a.value());

    ui::ColorButton k("F5");
    k.setBackColor(ui::vbYellow);
    k.setForeColor(ui::vbBlack);
    EXPECT_EQ(k.backColor(), ui::vbYellow);
    EXPECT_NE(k.styleSheet().indexOf("#ffff00"), -1);
    QPixmap pic(16, 16);
    pic.fill(Qt::red);
    k.setPicture(pic);
    EXPECT_TRUE(k.hasPicture());

    ui::Panel3D p;
    p.setCaption("Total");
    p.setBackColor(ui::vbBlack);
    p.setForeColor(ui::vbWhite);
    EXPECT_EQ(p.caption(), "Total");
    EXPECT_EQ(p.label()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
}

// A frame standing on a window, with a label on it, beside the same window with Qt's own group box.
struct FrameWindow {
    explicit FrameWindow(bool ours) {
        window.resize(300, 200);
        frame = ours ? new ui::Frame3D("Amount Tendered:", &window) : new QGroupBox("Amount Tendered:", &window);
        frame->setGeometry(10, 20, 250, 150);
        label = new QLabel("Due:", frame);
        label->setGeometry(20, 60, 100, 20);
        window.show();
    }
    // Owns the frame, which in turn owns the label; the two pointers below are only for reaching
    // them and must not be deleted.
    QWidget window;
    QGroupBox* frame;
    QLabel* label;
};

TEST(Controls, FrameRepaintsFromItsPictureExactlyAsTheStyleDrawsIt) {
    FrameWindow ours(true), qt(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&qt.window));
    const auto same = [&](const char* step) {
        // Lets pending events run in both windows before they are grabbed, so the pictures
        // compared show the change just made.
        ui::DoEvents();
        EXPECT_EQ(ours.window.grab().toImage(), qt.window.grab().toImage()) << step;
    };
    same("first showing");
    // The changes pile up on the same two windows, so order matters: the resize, for example, is
    // compared on frames that are already bold and disabled.
    const std::pair<const char*, std::function<void(FrameWindow&)>> changes[] = {
        {"a label on it set", [](FrameWindow& w) { w.label->setText("Change:"); }},
        {"caption", [](FrameWindow& w) { w.frame->setTitle("Amount Returning:"); }},
        {"no caption", [](FrameWindow& w) { w.frame->setTitle(""); }},
        {"bold font", [](FrameWindow& w) { QFont f = w.frame->font(); f.setBold(true); w.frame->setFont(f); }},
        {"disabled", [](FrameWindow& w) { w.frame->setEnabled(false); }},
        {"resized", [](FrameWindow& w) { w.frame->resize(200, 120); }},
        {"caption colour", [](FrameWindow& w) {
             QPalette p = w.frame->palette();
             p.setColor(QPalette::WindowText, Qt::red);
             w.frame->setPalette(p);
         }},
        {"window colour", [](FrameWindow& w) {
             QPalette p = w.window.palette();
             p.setColor(QPalette::Window, Qt::yellow);
             w.window.setPalette(p);
         }},
        {"style sheet", [](FrameWindow& w) { w.frame->setStyleSheet("QGroupBox { border: 2px solid blue; }"); }},
    };
    for (const auto& [step, change] : changes) {
        change(ours);
        change(qt);
        same(step);
    }
}

TEST(Controls, SpinButtonAndTabStrip) {
    ui::SpinButton spin;
    int value = 0;
    spin.SpinUp = [&] { ++value; };
    spin.SpinDown = [&] { --value; };
    spin.upButton()->click();
    spin.upButton()->click();
    spin.downButton()->click();
    EXPECT_EQ(value, 1);

    ui::TabStrip tabs;
    std::vector<int> previous;
    // Set before the tabs are added, so the expected list also shows that adding them raises no
    // click. The handler gets the tab being left: going 0 to 2 to 1 records 0, then 2.
    tabs.Click = [&](int p) { previous.push_back(p); };
    tabs.addTab(new QWidget, "Universal Settings");
    tabs.addTab(new QWidget, "POS (Tape) Printer ");
    tabs.addTab(new QWidget, "Tractor Fed ");
    tabs.setTab(2);
    tabs.setTab(1);
    EXPECT_EQ(tabs.tab(), 1);
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    EXPECT_EQ(tabs.tabCaption(1), "POS (Tape) Printer ");
}

TEST(Controls, TimerRunsWhileEnabledWithAnInterval) {
    ui::Timer t;
    int ticks = 0;
    t.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(t.running());  // interval 0
    t.setInterval(5);
    EXPECT_TRUE(t.running());
    t.setEnabled(false);
    EXPECT_FALSE(t.running());
    // Runs the handler at once even though the timer is disabled. No events were processed while
    // it was running, so this is the only tick so far.
    t.fire();
    EXPECT_EQ(ticks, 1);
    t.setEnabled(true);
    // Waits in 5 ms steps, up to 200 of them, and stops as soon as two more ticks have come. A
    // fixed wait would depend on how busy the machine is.
    for (int i = 0; i < 200 && ticks < 3; ++i) QTest::qWait(5);
    EXPECT_GE(ticks, 3);
}

TEST(Controls, HourglassPointerNestsAndEnds) {
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
    {
        ui::Hourglass busy;
        EXPECT_EQ(ui::MousePointer(), ui::vbHourglass);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui::SetMousePointer(ui::vbHourglass);
    ui::SetMousePointer(ui::vbHourglass);
    // One return to default must undo both settings. Qt stacks override cursors, so a second push
    // for the repeated hourglass would leave one behind here.
    ui::SetMousePointer(ui::vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

TEST(Controls, MenusToolbarStatusBarClipboard) {
    QMenu m;
    int runs = 0;
    QAction* a = ui::AddMenuItem(&m, "&Tax Exempt", "Ctrl+T", [&] { ++runs; });
    ui::SetChecked(a, true);
    EXPECT_TRUE(a->isCheckable());
    EXPECT_TRUE(a->isChecked());
    // The item is checkable, so triggering it also flips its check mark, which is why the mark is
    // tested before this.
    a->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+T"));

    ui::ToolBar tb;
    std::string key;
    int index = 0;
    tb.ButtonClick = [&](const std::string& k, int i) {
        key = k;
        index = i;
    };
    tb.addButton("new", "New");
    tb.addButton("help", "Help");
    tb.button("help")->trigger();
    EXPECT_EQ(key, "help");
    // Buttons and panels count from 1, so the second button reports 2. Asking for a panel past the
    // last gives an empty text.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(tb.button(1), tb.button("new"));

    ui::StatusBar sb;
    sb.addPanel(3000, "Ready");
    sb.addPanel();
    sb.setPanelText(2, "Cashier 12");
    EXPECT_EQ(sb.panelText(1), "Ready");
    EXPECT_EQ(sb.panelText(2), "Cashier 12");
    EXPECT_EQ(sb.panelText(3), "");

    ui::SetClipboardText("12.50");
    EXPECT_EQ(ui::ClipboardText(), "12.50");
    ui::ClearClipboard();
    EXPECT_EQ(ui::ClipboardText(), "");
}

}  // namespace

namespace {

// Captions are broken at blanks into lines that fit; only a word wider than a line is broken inside.
TEST(Controls, WrappedCaptionsBreakAtBlanksAndInsideOnlyTooLongWords) {
    const QFontMetrics m(QApplication::font());
    // The line is exactly as wide as "Camping", so that word just fits and "Camping Bundle" must
    // break at its blank. Blanks at the ends are dropped and a run of them becomes one.
    const int w = m.horizontalAdvance("Camping");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Camping Bundle", "Camping\nBundle"},
        {"Cola", "Cola"},
        {"  Cola  Can ", "Cola Can"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::WrapText(c.text, m, w).toStdString(), c.shown) << c.text;
    // A word wider than the line: each line as full as it fits, the letters all kept in order.
    const QStringList lines = ui::WrapText("CampingCampingX", m, w).split('\n');
    EXPECT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join("").toStdString(), "CampingCampingX");
    for (const QString& line : lines) EXPECT_LE(m.horizontalAdvance(line), w);

    ui::ColorButton b("Camping Bundle");
    b.show();
    b.resize(w + 10, 40);
    b.setWordWrap(true);
    EXPECT_EQ(b.text().toStdString(), "Camping\nBundle");
    EXPECT_EQ(b.caption(), "Camping Bundle");
    // Widening brings the text back to one line, which works only if wrapping starts again from
    // the caption and not from the text already broken.
    b.resize(4 * w, 40);
    EXPECT_EQ(b.text().toStdString(), "Camping Bundle");
}

// A wrapped caption is whole while each word stands whole on a line and the lines stand inside the
// button; a word broken inside, or a line below the button's foot, is a cut caption.
TEST(Controls, AWrappedCaptionIsCutWhenAWordBreaksOrItsLinesLeaveTheButton) {
    const QFontMetrics m(QApplication::font());
    // The longer word plus 6 pixels for the button's edges. At this width it stands whole; 2
    // pixels less and it has to break.
    const int w = m.horizontalAdvance("Statements") + 6;
    QWidget window;
    auto* b = new ui::ColorButton("Print Statements", &window);
    b->setObjectName("Command1");
    b->setWordWrap(true);
    window.show();
    struct Case {
        int width, height;
        std::vector<std::string> cut;
    } cases[] = {
        {w, 4 * m.lineSpacing(), {}},
        {w - 2, 4 * m.lineSpacing(), {"Command1: Print Statements"}},
        {w, m.lineSpacing() + 4, {"Command1: Print Statements"}},
    };
    for (const Case& c : cases) {
        b->resize(c.width, c.height);
        EXPECT_EQ(ui::CutCaptions(window), c.cut) << c.width << "x" << c.height;
    }
}

}  // namespace
