/*
 * Checks a pair of offset controls, each a text box tied to a scroll bar, where a change to one
 * must carry over to the other. Text goes in by typing or setText, the bar moves by key, action or
 * moveBar, and the tests then read the text, the bar's value and the twips. The box's limits can
 * be narrower than the bar's, and the box's limits win.
 */
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/offsetbox.h"

namespace {

// One typing case: the limits to build the pair with, which of the two boxes to type into, and
// what must result. The shown text is kept apart from the bar and twips values because a text such
// as "12.7" stays as typed while the numbers are whole.
struct Typed {
    const char* limitsName;
    ui::OffsetLimits bars, horizontal, vertical;
    bool intoHorizontal;
    const char* typed;
    const char* shown;
    int bar;
    int twips;
};

// Lower limit first, then upper. The bars reach down to -1440 while some boxes stop sooner, at
// -100 for instance, which lets a bar go past its own box.
const ui::OffsetLimits kBars{-1440, 2880};
const ui::OffsetLimits kLabelH{-100, 1440}, kLabelV{-745, 1440};
const ui::OffsetLimits kWindowH{-1300, 2880}, kWindowV{-1440, 2880};

class OffsetTyping : public ::testing::TestWithParam<Typed> {};

TEST_P(OffsetTyping, TheBoxClampsAndTheBarFollows) {
    const Typed& c = GetParam();
    QWidget w;
    ui::OffsetPair p(&w, c.bars, c.horizontal, c.vertical);
    ui::OffsetControl& o = c.intoHorizontal ? p.horizontal : p.vertical;
    o.setText("55");
    // With the old "55" selected, the first typed character replaces it. Without this the typed
    // text would be added to it.
    o.box()->selectAll();
    QTest::keyClicks(o.box(), c.typed);
    EXPECT_EQ(o.text(), c.shown);
    EXPECT_EQ(o.bar()->value(), c.bar);
    EXPECT_EQ(o.twips(), c.twips);
}

// Halves round to the even number, so 12.5 gives 12 and 13.5 gives 14, while 12.7 gives 13. Text
// that is no number stays in the box and counts as 0. The same "-1400" is cut to -1300 in the
// window's horizontal box but fits the vertical one, whose limit is -1440.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetTyping,
    ::testing::Values(
        Typed{"labels", kBars, kLabelH, kLabelV, true, "2000", "1440", 1440, 1440},
        Typed{"labels", kBars, kLabelH, kLabelV, true, "-250", "-100", -100, -100},
        Typed{"labels", kBars, kLabelH, kLabelV, false, "-800", "-745", -745, -745},
        Typed{"window", kBars, kWindowH, kWindowV, true, "-1400", "-1300", -1300, -1300},
        Typed{"window", kBars, kWindowH, kWindowV, false, "-1400", "-1400", -1400, -1400},
        Typed{"window", kBars, kWindowH, kWindowV, true, "abc", "abc", 0, 0},
        Typed{"window", kBars, kWindowH, kWindowV, true, "12.7", "12.7", 13, 13},
        Typed{"window", kBars, kWindowH, kWindowV, true, "12.5", "12.5", 12, 12},
        Typed{"window", kBars, kWindowH, kWindowV, true, "13.5", "13.5", 14, 14},
        Typed{"window", kBars, kWindowH, kWindowV, true, "1E400", "2880", 2880, 2880},
        Typed{"printer", kBars, kBars, kBars, true, "5000", "2880", 2880, 2880},
        Typed{"printer", kBars, kBars, kBars, false, "-2000", "-1440", -1440, -1440}));

TEST(OffsetPair, ABarMovedPastTheBoxLimitSpringsBack) {
    QWidget w;
    ui::OffsetPair p(&w, kBars, kLabelH, kLabelV);
    p.horizontal.setText("40");
    // Home asks for the bar's own minimum, -1440. The box allows no less than -100, so both the
    // text and the bar must end at -100.
    QTest::keyClick(p.horizontal.bar(), Qt::Key_Home);  // the bar to its left end
    EXPECT_EQ(p.horizontal.text(), "-100");
    EXPECT_EQ(p.horizontal.bar()->value(), -100);
    p.vertical.moveBar(-1000);
    EXPECT_EQ(p.vertical.text(), "-745");
    EXPECT_EQ(p.vertical.bar()->value(), -745);
    p.vertical.moveBar(300);
    EXPECT_EQ(p.vertical.text(), "300");
    p.vertical.setText("-1E400");  // beyond any number: the limit on its side
    EXPECT_EQ(p.vertical.text(), "-745");
}

TEST(OffsetPair, ALoadedTextKeepsItsBlankUntilTheBarMoves) {
    QWidget w;
    ui::OffsetPair p(&w, kBars, kBars, kBars);
    p.horizontal.setText(" 120");
    EXPECT_EQ(p.horizontal.text(), " 120");
    EXPECT_EQ(p.horizontal.bar()->value(), 120);
    // One step takes the bar from 120 to 121, and the text is then written anew from the bar's
    // value, which drops the leading blank.
    p.horizontal.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // its right arrow
    EXPECT_EQ(p.horizontal.text(), "121");
    p.horizontal.moveBar(-5);
    EXPECT_EQ(p.horizontal.text(), "-5");
}

TEST(OffsetPair, ZeroSetsBothBoxes) {
    QWidget w;
    ui::OffsetPair p(&w, kBars, kWindowH, kWindowV);
    // Both controls start away from zero, on opposite sides, so the zeros read below can only come
    // from zero().
    p.horizontal.setText("700");
    p.vertical.setText("-900");
    p.zero();
    EXPECT_EQ(p.horizontal.text(), "0");
    EXPECT_EQ(p.vertical.text(), "0");
    EXPECT_EQ(p.horizontal.bar()->value(), 0);
    EXPECT_EQ(p.vertical.bar()->value(), 0);
    EXPECT_EQ(p.Label5->text(), "Vertical Adjustment:");
    EXPECT_EQ(p.Label6->text(), "Horizonal Adjustment:");
    EXPECT_EQ(p.Label1->text(), " Up");
    EXPECT_EQ(p.Label2->text(), "Down");
    EXPECT_EQ(p.Label3->text(), "Left");
    EXPECT_EQ(p.Label4->text(), "Right");
}

}  // namespace
