// Print-offset adjustment: a text box and a scroll bar per direction that keep each other in step, as the
// back office's address offsets and the label program's printer adjustments show them.
//
//   ui::OffsetPair offsets(this, {-1440, 2880}, {-100, 1440}, {-745, 1440});  // bars, Text1, Text2 limits
//   offsets.horizontal.setText("2000");        // as if typed: the box shows "1440", the bar stands at 1440
//   connect(zeroButton, &QPushButton::clicked, [&] { offsets.zero(); });        // "Zero Twips"
//   left = offsets.horizontal.twips();         // on OK: the box's number, rounded half to even
//
// The rules of one direction (OffsetControl):
// - A change of the box's text (typed, or set by the program) takes the text's leading number (rt::Val:
//   a text without one counts as 0). Below the box's lowest value the text becomes that value ("-100"),
//   above its highest that value; otherwise the bar moves to the number rounded to a whole twip.
// - A move of the bar by the user writes the bar's value into the box as plain digits ("-150", no
//   leading blank), and the box's rule then clamps it: a bar whose range is wider than the box's limits
//   springs back to the limit. A bar moved by the box does not rewrite what the user is typing.
// - The bars' range and the boxes' limits are the window's own; the bars step by 1 twip.
//
// The pair places its controls where both windows have them (twips, in the parent): the headings
// "Vertical Adjustment:" (600,120) and "Horizonal Adjustment:" (3600,120), the vertical bar (1320,1080)
// between " Up" and "Down" with its box Text2 at its left (720,1200), the horizontal bar (3960,1080)
// between "Left" and "Right" with its box Text1 below it (3960,1320). A window moves what differs.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <string>

namespace ui {

// The lowest and highest value of a bar or a box, in twips.
struct OffsetLimits {
    int low;
    int high;
};

// One direction: the box and its bar.
class OffsetControl {
public:
    OffsetControl(QWidget* parent, Qt::Orientation orientation, OffsetLimits bar, OffsetLimits box);
    OffsetControl(const OffsetControl&) = delete;
    OffsetControl& operator=(const OffsetControl&) = delete;

    QLineEdit* box() const { return box_; }
    QScrollBar* bar() const { return bar_; }
    OffsetLimits limits() const { return limits_; }
    // New limits of the box (a window whose limits depend on its mode sets them before filling the box).
    void setLimits(OffsetLimits box) { limits_ = box; }

    // The box's text, set as if typed (the change rule runs).
    void setText(const std::string& text);
    std::string text() const;
    // The box's number rounded to whole twips, half to even.
    int twips() const;
    // The box shows "0".
    void zero() { setText("0"); }
    // The user moves the bar to `value` (tests; a drag or a click does the same).
    void moveBar(int value);

private:
    void BoxChanged();
    void BarChanged(int value);

    QLineEdit* box_;
    QScrollBar* bar_;
    OffsetLimits limits_;
    bool followingBox_ = false;
};

// Both directions with their headings and arrow captions, and the zero action.
class OffsetPair {
public:
    OffsetPair(QWidget* parent, OffsetLimits bars, OffsetLimits horizontalBox, OffsetLimits verticalBox);
    OffsetPair(const OffsetPair&) = delete;
    OffsetPair& operator=(const OffsetPair&) = delete;

    OffsetControl horizontal;  // Text1 and HScroll1
    OffsetControl vertical;    // Text2 and VScroll1
    // Label5 "Vertical Adjustment:", Label6 "Horizonal Adjustment:", Label1 " Up", Label2 "Down",
    // Label3 "Left", Label4 "Right".
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;

    // "Zero Twips": both boxes show "0".
    void zero();
};

}  // namespace ui
