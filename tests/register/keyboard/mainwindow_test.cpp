// The keyboard register's sales window: its layout for any screen, the button bar and the mouse-controlled
// toolbar, the on-screen customer display and its frame, and the Preferences menu of the keyboard build.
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

// Uses the window alone, without Form_Load, so what is checked comes from construction and
// sizeadjust. Slots of vaBtn without a button in this build stay null, and code that walks the
// array has to allow for that.
TEST_F(KeyboardWindow, TheWindowHasTheButtonBarAndNoTouchKeys) {
    auto cr = window(768, false);
    for (int k : {1, 3, 4, 5, 6, 7, 8, 9}) ASSERT_NE(cr->vaBtn[static_cast<size_t>(k)], nullptr) << k;
    for (int k : {2, 10, 11}) EXPECT_EQ(cr->vaBtn[static_cast<size_t>(k)], nullptr) << k;
    EXPECT_EQ(cr->Frame3, nullptr);
    EXPECT_EQ(cr->Frame4, nullptr);
    EXPECT_EQ(cr->Frame5, nullptr);
    EXPECT_EQ(cr->Frame2, nullptr);  // the touch menu panel
    EXPECT_EQ(cr->vaBtn[9]->x(), ui::tw(6300));
    EXPECT_EQ(ui::Top(*cr->Text1), 720);
    EXPECT_FALSE(cr->Toolbar1->isVisibleTo(cr.get()));
    // The buttons run the command keys F3 to F9.
    std::vector<int> keys;
    // Replacing the callback records the key codes instead of running the commands, so no sale or
    // prompt is started by the clicks.
    cr->onCommandKey = [&](int k) { keys.push_back(k); };
    for (int k = 3; k <= 9; ++k) cr->vaBtn[static_cast<size_t>(k)]->click();
    // Function key codes start at 112 for F1, so button k sends k + 111: button 3 sends 114 (F3)
    // and button 9 sends 120 (F9).
    EXPECT_EQ(keys, (std::vector<int>{114, 115, 116, 117, 118, 119, 120}));
    // The transaction box is refreshed without a touch menu panel to close.
    cr->updatetransbox();
    EXPECT_EQ(cr->windowTitle().toStdString(), "Selvo\u00ae POS Cash Register    (13 Dec 2026)");
}

// The transaction box shows its captions and values whole on every layout: the number's caption with
// its colon before the number, also for a recalled open transaction, and "Not Identified".
TEST_F(KeyboardWindow, TheTransactionBoxShowsEveryCaptionAndValueWhole) {
    // 480 gives the small layout, 600 and 768 the large one. A new window is made for each height
    // because the label widths are set by the layout, while st is shared by the three.
    for (int height : {480, 600, 768}) {
        SCOPED_TRACE(height);
        auto cr = window(height, false);
        st.Numbering.NumberText = "000123";
        st.CurrentCustomer.Identified = 0;
        for (int recalled : {0, 1}) {
            st.TransHeader.Recalled = static_cast<int16_t>(recalled);
            cr->updatetransbox();
            EXPECT_EQ(cr->Label16->text(), recalled != 0 ? "Open Transaction #:" : "Last Transaction #:");
            EXPECT_EQ(cr->Label21->text(), "Not Identified");
            // A label cuts off text wider than itself without any error, so the text's width in
            // the label's own font is measured against the label, and the label's right edge
            // against the frame around it.
            for (QLabel* l : {cr->Label16, cr->Label1, cr->Label8, cr->Label21, cr->Label9, cr->Label22}) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
                EXPECT_LE(l->geometry().right(), cr->SSFrame2->width()) << l->text().toStdString();
            }
            EXPECT_LT(cr->Label16->geometry().right(), cr->Label1->x());
        }
    }
}

// ---- the mouse-controlled toolbar -------------------------------------------------------------------------

TEST_F(KeyboardWindow, PreferencesItemSixSwitchesBetweenTheBarAndTheToolbar) {
    auto cr = window(768, false);
    // isVisible() stays false for a child until its window is shown, so without this the checks on
    // the toolbar and the panel would fail whatever the menu did.
    cr->show();
    cr->menuParray_Click(6);
    EXPECT_TRUE(cr->menuParray[6]->isChecked());
    EXPECT_EQ(st.StationSettings.MouseToolbar, 1);
    EXPECT_TRUE(cr->Toolbar1->isVisible());
    EXPECT_FALSE(cr->Panel3D1->isVisible());
    // The toolbar layout puts the box 75 twips higher, 645 in place of 720. The second click has
    // to bring back exactly 720, which shows that switching to and fro doesn't let the controls
    // drift.
    EXPECT_EQ(ui::Top(*cr->Text1), 645);
    cr->menuParray_Click(6);
    EXPECT_FALSE(cr->menuParray[6]->isChecked());
    EXPECT_EQ(st.StationSettings.MouseToolbar, 0);
    EXPECT_FALSE(cr->Toolbar1->isVisible());
    EXPECT_TRUE(cr->Panel3D1->isVisible());
    EXPECT_EQ(ui::Top(*cr->Text1), 720);
}

// The window with the calls its toolbar makes written down in place of running them.
class ToolbarWatch : public WatchedCR {
public:
    using WatchedCR::WatchedCR;
    // Filled by the overrides below and by the onCommandKey callback of the test, in the same
    // wording as ToolCase::call, so the two can be compared as plain strings.
    std::vector<std::string> calls;
    void menufilearray_Click(int i) override { calls.push_back("File " + std::to_string(i)); }
    void mnuoptionarray_Click(int i) override { calls.push_back("Actions " + std::to_string(i)); }
    void menuviewarray_Click(int i) override { calls.push_back("View " + std::to_string(i)); }
};

struct ToolCase {
    // Counted from 1, as Toolbar1->button and Toolbar1_ButtonClick take it; separators take up a
    // position too.
    int position;
    const char* toolTip;
    const char* call;  // "" none; "key n" the command key n with no shift; "abort" Ctrl+F5; "help"
};

TEST_F(KeyboardWindow, EachToolbarPositionHasItsToolTipAndItsCall) {
    const ToolCase cases[19] = {
        {1, "", ""},
        {2, "Total/Tender the Transaction (F8)", "key 119"},
        {3, "Product Lookup (F9)", "key 120"},
        {4, "Identify Customer (F3)", "key 114"},
        {5, "", ""},
        {6, "Delete Current Row (F5)", "key 116"},
        {7, "Delete/Abort Current Transaction (Ctrl-F5)", "abort"},
        {8, "Recall Past Transaction (F6)", "key 117"},
        {9, "", ""},
        {10, "Adjustments to Highlighted Product (F7)", "key 118"},
        {11, "Adjustments to Entire Transaction (F4)", "key 115"},
        {12, "", ""},
        {13, "Reprint Last Receipt (Ctrl-P)", "File 1"},
        {14, "Open Cash Drawer (Ctrl-O)", "Actions 15"},
        {15, "Product Information On Next Item (Ctrl-N)", "View 4"},
        {16, "", ""},
        {17, "Charge Cards (F11)", "key 122"},
        {18, "", ""},
        {19, "Help", "help"},
    };
    // The window is constructed directly, as window() makes a WatchedCR and not this subclass, so
    // the screen height has to be set here first.
    st.Station.ScreenHeight = 768;
    ToolbarWatch cr(st, env());
    cr.onCommandKey = [&](int k) { cr.calls.push_back("key " + std::to_string(k)); };
    ASSERT_EQ(cr.Toolbar1->count(), 19);
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.position);
        QAction* b = cr.Toolbar1->button(c.position);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip().toStdString(), c.toolTip);
        // An empty call in the table stands for a separator, so this line checks both directions:
        // no button without a call and no separator with one.
        EXPECT_EQ(b->isSeparator(), std::string(c.call).empty());
        cr.calls.clear();
        const std::string call = c.call;
        // A prompt has to be expected before the click that raises it. Answering No leaves the
        // transaction alone, so the following positions start from the same state.
        if (call == "abort") prompts.ExpectBox("Delete/Abort current Transaction?").title("Selvo\u00ae POS Cash Register").answer(ui::vbNo);
        if (call == "help") prompts.ExpectBox().title("Selvo\u00ae POS Cash Register");
        cr.Toolbar1_ButtonClick(c.position);
        // Abort and help reach none of the recorded handlers; the prompt expected above stands for
        // them. Separators are clicked as well and must leave the list empty.
        if (call.empty() || call == "abort" || call == "help") {
            EXPECT_TRUE(cr.calls.empty());
        } else {
            EXPECT_EQ(cr.calls, std::vector<std::string>{call});
        }
    }
}

// ---- the on-screen customer display ------------------------------------------------------------------------

// The pixels of the window that have a colour, in a band of rows and columns (pixels).
int PixelsOf(const QImage& img, QColor colour, QRect band) {
    int n = 0;
    // The band is clipped to the image, so one that starts at -9 is counted from 0 and pixels
    // outside add nothing. QRect's right() and bottom() are the last pixels inside, hence the <=
    // in both loops. rgb() ignores transparency.
    for (int y = std::max(0, band.top()); y <= std::min(img.height() - 1, band.bottom()); ++y)
        for (int x = std::max(0, band.left()); x <= std::min(img.width() - 1, band.right()); ++x)
            if (img.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

TEST_F(KeyboardWindow, SwitchingTheDisplayOffLeavesNoPixelOfItsFrame) {
    auto cr = window(768, false);
    cr->show();
    KeyboardSalesLayout& k = cr->keyboard();
    const QColor frame = ui::ToQColor(st.StationSettings.CustomerDisplayFrameColour);
    const QColor background = cr->Body->palette().color(QPalette::Window);
    // The starting point for the later count of zero: if the frame's colour already appeared
    // somewhere else in the window, that count would say nothing about the frame.
    EXPECT_EQ(PixelsOf(cr->Body->grab().toImage(), frame, cr->Body->rect()), 0);

    cr->menuParray_Click(8);
    ASSERT_TRUE(k.Frame2->isVisible());
    const QRect display = k.Frame2->geometry();
    // The frame reaches 100 twips (7 pixels) out, its outline a pixel further.
    const QRect around = display.adjusted(-9, -9, 9, 9);
    EXPECT_GT(PixelsOf(cr->Body->grab().toImage(), frame, around), 0);
    // The strip covers the columns 9 to 7 pixels left of the display. The black outline lies 8
    // pixels out, so it falls inside even though the coloured frame starts right next to it.
    EXPECT_GT(PixelsOf(cr->Body->grab().toImage(), QColor(0, 0, 0), QRect(around.left(), around.top(), 3, around.height())), 0);

    cr->menuParray_Click(8);
    EXPECT_FALSE(k.Frame2->isVisible());
    EXPECT_EQ(Text(k.Label28), "");
    const QImage after = cr->Body->grab().toImage();
    EXPECT_EQ(PixelsOf(after, frame, cr->Body->rect()), 0);
    // Beside the information frames, where the display's edges were, only the window's background shows.
    // (The grid of the layout without the display reaches over the top of the former frame.)
    const int leftEdge = around.left(), rightEdge = around.right();
    // Starts below the grid because the layout without the display has 21 rows instead of 15 and
    // now covers part of the place where the frame was.
    const int top = cr->Grid1->geometry().bottom() + 1;
    // Runs from the outer edge of the former frame to the last column before SSFrame1; rightBand
    // mirrors it from the first column after SSFrame3. The information frames between them paint
    // over whatever lies there.
    const QRect leftBand(leftEdge, top, cr->SSFrame1->x() - leftEdge, around.bottom() - top + 1);
    const QRect rightBand(cr->SSFrame3->geometry().right() + 1, top, rightEdge - cr->SSFrame3->geometry().right(),
                          around.bottom() - top + 1);
    // An empty band would count 0 pixels and expect 0, and so pass without having looked at
    // anything.
    ASSERT_GT(leftBand.width(), 0);
    ASSERT_GT(rightBand.width(), 0);
    // The count has to equal the area of the band, so a single leftover pixel of the frame or its
    // outline fails the test.
    EXPECT_EQ(PixelsOf(after, background, leftBand), leftBand.width() * leftBand.height());
    EXPECT_EQ(PixelsOf(after, background, rightBand), rightBand.width() * rightBand.height());
    // The layout is the one without the display.
    EXPECT_EQ(cr->Grid1->rows(), 21);
    EXPECT_EQ(cr->SSFrame1->y(), ui::tw(6600));
}

TEST_F(KeyboardWindow, TheFrameStylesDrawRaisedSunkenAndErased) {
    auto cr = window(768, true);
    KeyboardSalesLayout& k = cr->keyboard();
    // Kept as a reference, since the checks after each drawframeon call have to read the layer as
    // it is then and not a copy from before.
    const QImage& layer = k.drawing()->picture();
    const QRect d = k.Frame2->geometry();
    const QPoint outlineCorner(d.left() - 8, d.top() - 7);  // 117 and 116 twips out
    // "outward" last at 20 twips: its outline is black; a capital I draws "inward" without an outline.
    EXPECT_EQ(layer.pixelColor(outlineCorner).rgb(), QColor(0, 0, 0).rgb());
    cr->drawframeon(*k.Frame2, *k.Frame2, "Inward", 100);
    // Still black from the earlier "outward" drawing: the "Inward" style repaints the band and
    // leaves the outline as it was. Erasing with "e" below clears both to the window's background.
    EXPECT_EQ(layer.pixelColor(outlineCorner).rgb(), QColor(0, 0, 0).rgb());
    EXPECT_EQ(layer.pixelColor(d.left() - 7, d.top() - 7).rgb(), QColor(128, 128, 128).rgb());  // sunken: dark on top
    cr->drawframeon(*k.Frame2, *k.Frame2, "e", 100);
    const QColor background = cr->Body->palette().color(QPalette::Window);
    EXPECT_EQ(layer.pixelColor(outlineCorner).rgb(), background.rgb());
    EXPECT_EQ(layer.pixelColor(d.left() - 7, d.top() - 7).rgb(), background.rgb());
}

// The base fixture is built before this constructor runs, so st is ready for window(). CurrentLine
// is set to 1 to point at the description stored under index 1, and cr goes before the state it
// refers to.
struct PoleScreen : KeyboardWindow {
    std::unique_ptr<WatchedCR> cr;
    PoleScreen() {
        cr = window(768, true);
        st.TransHeader.CurrentLine = 1;
        st.SaleLine.DescriptionOne[1] = "Camp Stove Two Burner Deluxe X";  // 30 characters
    }
    KeyboardSalesLayout& k() { return cr->keyboard(); }
    std::string upper() { return Text(k().Label28); }
    std::string lower() { return Text(k().Label29); }
};

TEST_F(PoleScreen, ShowsTheLineTheTotalAndTheChangeWithoutAPole) {
    // With no pole configured, the captions checked below can't depend on a pole being there:
    // ShowOnPole fills the labels for the screen on its own.
    ASSERT_EQ(st.Settings.cell(SysDefCell::PoleType), 0);
    cr->ShowOnPole(PoleKind::CurrentLine, Money::fromDouble(12.5));
    // The 30 characters are cut to 25, which ends in the middle of "Deluxe". The amount goes
    // through MoneyFormat, so 12.5 becomes $12.50.
    EXPECT_EQ(upper(), "Camp Stove Two Burner Del");
    EXPECT_EQ(lower(), "$12.50");
    EXPECT_EQ(k().Label28->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(k().Label29->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    cr->ShowOnPole(PoleKind::TotalDue, Money::fromDouble(30));
    EXPECT_EQ(upper(), "");
    EXPECT_EQ(lower(), "TOTAL          $30.00");
    const Money back = Money::fromDouble(-1.25);
    cr->ShowOnPole(PoleKind::Change, back);
    // The expected text is built with rt::Format so that the place of the minus sign is left to
    // the formatter; the next check makes sure that the sign is there at all.
    EXPECT_EQ(lower(), "CHANGE          " + rt::Format(back, "$########0.00"));
    EXPECT_NE(lower().find('-'), std::string::npos);
    cr->ShowOnPole(PoleKind::Clear, Money());
    EXPECT_EQ(upper(), "");
    EXPECT_EQ(lower(), "");
}

TEST_F(PoleScreen, TheIdleMessageIsTrimmedAndCentredUntilTheNextCall) {
    st.MiscText.PoleLine1 = "   Welcome to   ";
    st.MiscText.PoleLine2 = "  Maple Street Goods ";
    cr->ShowOnPole(PoleKind::Idle, Money());
    EXPECT_EQ(upper(), "Welcome to");
    EXPECT_EQ(lower(), "Maple Street Goods");
    EXPECT_EQ(k().Label28->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(k().Label29->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // A kind without captions only puts the alignments back.
    cr->ShowOnPole(5, Money());
    EXPECT_EQ(upper(), "Welcome to");
    EXPECT_EQ(k().Label28->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(k().Label29->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(PoleScreen, WithTheDisplayOffTheLinesKeepTheirCaptions) {
    cr->ShowOnPole(PoleKind::CurrentLine, Money::fromDouble(2));
    // Changes the setting alone, without the menu item, which would also clear the captions. The
    // second ShowOnPole call must then leave the product and its $2.00 in place.
    st.StationSettings.CustomerDisplayScreen() = 0;
    cr->ShowOnPole(PoleKind::TotalDue, Money::fromDouble(9));
    EXPECT_EQ(upper(), "Camp Stove Two Burner Del");
    EXPECT_EQ(lower(), "$2.00");
}

// ---- the Preferences menu -----------------------------------------------------------------------------------

TEST_F(KeyboardWindow, ThePreferencesMenuIsTheKeyboardBuildsOwn) {
    auto cr = window(768, false);
    const std::vector<std::pair<int, std::string>> items = {
        {1, "&Primary Text Color"}, {2, "Main Input Box &Background Color"}, {3, "Main &Input Box Text Color"},
        {4, "&Focused Text Box Color"}, {6, "&Mouse Contolled Toolbar"}, {8, "&Customer Display Screen"},
        {9, "Customer Display Back&ground"}, {10, "Customer Display &Text Color"},
        {11, "Customer Display Fr&ame Color"}, {13, "&Show Second Monitor"}, {14, "Show Register &Open"},
        {15, "Show &Register Closed"}, {16, "S&how Slide Show"}, {18, "&Default Colors"}};
    // Captions are compared letter for letter, with the ampersands that mark the shortcut letters.
    // The numbers missing from the list are the separators, so an item's index is its place in the
    // menu with separators counted.
    for (const auto& [i, caption] : items) {
        ASSERT_NE(cr->menuParray[static_cast<size_t>(i)], nullptr) << i;
        EXPECT_EQ(cr->menuParray[static_cast<size_t>(i)]->text().toStdString(), caption);
    }
    for (int i : {5, 7, 12, 17}) EXPECT_TRUE(cr->menuParray[static_cast<size_t>(i)]->isSeparator()) << i;
    for (int i : {14, 15, 16}) EXPECT_FALSE(cr->menuParray[static_cast<size_t>(i)]->isEnabled()) << i;
    EXPECT_TRUE(cr->menuParray[13]->isEnabled());
}

TEST_F(KeyboardWindow, TheDisplayNeedsEightHundredBySixHundredAndAtMostTwelveLines) {
    auto small = window(480, false);
    prompts.ExpectBox("Your Screen Resolution must be at least 800 by 600 to use the Customer Display feature.")
        .title("Selvo\u00ae POS Cash Register")
        .icon(ui::Icon::Critical);
    // The refused click must leave the check mark and the setting as they were; otherwise the
    // choice would be kept for a screen that can't show the display.
    small->menuParray_Click(8);
    EXPECT_FALSE(small->menuParray[8]->isChecked());
    EXPECT_EQ(st.StationSettings.CustomerDisplayScreen(), 0);

    auto cr = window(768, false);
    // The limit is tested on both sides: 13 lines are refused, 12 accepted. With the display on,
    // the grid has 15 rows, of which GridShown counts 13.
    st.TransHeader.LineCount = 13;
    prompts.ExpectBox("You must complete or abort this transaction before the customer display can be changed.")
        .icon(ui::Icon::Critical);
    cr->menuParray_Click(8);
    EXPECT_FALSE(cr->menuParray[8]->isChecked());
    EXPECT_FALSE(cr->keyboard().Frame2->isVisible());
    st.TransHeader.LineCount = 12;
    cr->menuParray_Click(8);
    EXPECT_TRUE(cr->menuParray[8]->isChecked());
    EXPECT_EQ(st.StationSettings.CustomerDisplayScreen(), 1);
    EXPECT_EQ(cr->Grid1->rows(), 15);
}

TEST_F(KeyboardWindow, ACancelledColourDialogChangesNothing) {
    auto cr = window(768, true);
    // A copy by value, taken before the dialogs, so that changes made to st.StationSettings by a
    // click can be told apart from the old values.
    const StationSettingsRecord before = st.StationSettings;
    const QColor displayBack = cr->keyboard().Frame2->palette().color(QPalette::Window);
    for (int item : {1, 2, 3, 4, 9, 10, 11}) {
        SCOPED_TRACE(item);
        prompts.ExpectColor().cancel();
        cr->menuParray_Click(item);
    }
    EXPECT_EQ(st.StationSettings.TextColour, before.TextColour);
    EXPECT_EQ(st.StationSettings.BoxBackColour, before.BoxBackColour);
    EXPECT_EQ(st.StationSettings.BoxTextColour, before.BoxTextColour);
    EXPECT_EQ(st.StationSettings.FocusColour, before.FocusColour);
    EXPECT_EQ(st.StationSettings.CustomerDisplayBackColour, before.CustomerDisplayBackColour);
    EXPECT_EQ(st.StationSettings.CustomerDisplayTextColour, before.CustomerDisplayTextColour);
    EXPECT_EQ(st.StationSettings.CustomerDisplayFrameColour, before.CustomerDisplayFrameColour);
    EXPECT_EQ(cr->keyboard().Frame2->palette().color(QPalette::Window), displayBack);
}

TEST_F(KeyboardWindow, TheDisplayTakesItsColoursAtOnceAndTheDefaultsBack) {
    auto cr = window(768, true);
    KeyboardSalesLayout& k = cr->keyboard();
    prompts.ExpectColor().answerColor(ui::RGB(0, 0, 128));
    cr->menuParray_Click(9);
    EXPECT_EQ(k.Label28->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(k.Frame2->palette().color(QPalette::Window), QColor(0, 0, 128));
    prompts.ExpectColor().answerColor(ui::RGB(255, 255, 0));
    cr->menuParray_Click(10);
    EXPECT_EQ(k.Label29->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    prompts.ExpectColor().answerColor(ui::RGB(0, 128, 0));
    cr->menuParray_Click(11);
    // The point 5 pixels left of the display lies inside the 7 pixel wide frame, and 20 pixels
    // down keeps it clear of the corner, where the edges meet.
    EXPECT_EQ(k.drawing()->picture().pixelColor(k.Frame2->x() - 5, k.Frame2->y() + 20).rgb(), QColor(0, 128, 0).rgb());
    // Item 18 asks for no colour, so no dialog is expected. It has to repaint the open display as
    // well as reset the settings: black behind green text, and the frame drawn again in its
    // default colour.
    cr->menuParray_Click(18);
    EXPECT_EQ(k.Frame2->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(k.Label28->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(k.drawing()->picture().pixelColor(k.Frame2->x() - 5, k.Frame2->y() + 20).rgb(), QColor(155, 0, 0).rgb());
}

}  // namespace
