/*
 * Couples a text box with a scroll bar so that a change in either reaches the other, and lays out
 * one such couple per direction. Text goes through the box's limits in BoxChanged, which then
 * moves the bar; a bar the user moves writes its digits into the box and so meets the same limits.
 * A flag keeps the bar's signal from coming back while the box drives it.
 */
#include "platform/ui/offsetbox.h"

#include <QFont>
#include <algorithm>
#include <cmath>

#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"

namespace ui {

namespace {

// The box's number; a number beyond any double (Val's error 6) stands past the limit on its side.
double OffsetNumber(const std::string& text, OffsetLimits limits) {
    try {
        return rt::Val(text);
    } catch (const rt::RuntimeError&) {
        // The error does not tell the side, so the sign does: with limits -100 and 1440, a huge
        // negative number becomes -101 and a huge positive one 1441, both just outside.
        const std::string t = rt::Trim(text);
        return !t.empty() && t[0] == '-' ? limits.low - 1.0 : limits.high + 1.0;
    }
}

QLabel* OffsetCaption(QWidget* parent, const char* text, int left, int top, int width, int height, bool arrow) {
    auto* label = new QLabel(text, parent);
    QFont font(arrow ? "Arial" : "MS Sans Serif");
    font.setPointSizeF(arrow ? 7.5 : 9.75);
    font.setBold(true);
    font.setUnderline(arrow);
    label->setFont(font);
    if (arrow) label->setStyleSheet("color: #ff0000;");
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Move(*label, left, top, width, height);
    return label;
}

}  // namespace

OffsetControl::OffsetControl(QWidget* parent, Qt::Orientation orientation, OffsetLimits bar, OffsetLimits box)
    : box_(new QLineEdit(parent)), bar_(new QScrollBar(orientation, parent)), limits_(box) {
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar_->setRange(bar.low, bar.high);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    bar_->setValue(0);
    // Connected after the bar has its range and value, so this setup writes nothing into the box.
    QObject::connect(box_, &QLineEdit::textChanged, box_, [this] { BoxChanged(); });
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) { BarChanged(value); });
}

void OffsetControl::setText(const std::string& text) { box_->setText(QString::fromStdString(text)); }

std::string OffsetControl::text() const { return box_->text().toStdString(); }

int OffsetControl::twips() const {
    const double v = OffsetNumber(text(), limits_);
    // Clamped again because setLimits leaves the text as it stands. Under the default rounding
    // mode 2.5 gives 2 and 3.5 gives 4; low must not exceed high.
    return static_cast<int>(std::nearbyint(std::clamp(v, double(limits_.low), double(limits_.high))));
}

void OffsetControl::moveBar(int value) { bar_->setValue(value); }

void OffsetControl::BoxChanged() {
    const double v = OffsetNumber(text(), limits_);
    if (v < limits_.low) {
        setText(std::to_string(limits_.low));  // runs this rule again with the limit
        return;
    }
    if (v > limits_.high) {
        setText(std::to_string(limits_.high));
        return;
    }
    // setValue signals BarChanged before it returns; without the flag a typed "12.5" would be
    // rewritten as "12".
    followingBox_ = true;
    bar_->setValue(static_cast<int>(std::nearbyint(v)));
    followingBox_ = false;
}

void OffsetControl::BarChanged(int value) {
    if (followingBox_) return;
    // With a bar up to 2880 and a box limit of 1440, a bar moved to 2000 writes "2000"; BoxChanged
    // makes that "1440" and pulls the bar back.
    setText(std::to_string(value));
}

OffsetPair::OffsetPair(QWidget* parent, OffsetLimits bars, OffsetLimits horizontalBox, OffsetLimits verticalBox)
    : horizontal(parent, Qt::Horizontal, bars, horizontalBox), vertical(parent, Qt::Vertical, bars, verticalBox) {
    Label5 = OffsetCaption(parent, "Vertical Adjustment:", 600, 120, 1815, 615, false);
    Label6 = OffsetCaption(parent, "Horizonal Adjustment:", 3600, 120, 1455, 495, false);
    Label5->setWordWrap(true);
    Label6->setWordWrap(true);
    Label1 = OffsetCaption(parent, " Up", 1320, 720, 375, 255, true);
    Label2 = OffsetCaption(parent, "Down", 1200, 1680, 615, 255, true);
    Label3 = OffsetCaption(parent, "Left", 3240, 1080, 495, 255, true);
    // Replaces the left alignment OffsetCaption gave, so the word ends on the side nearest the
    // bar.
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label4 = OffsetCaption(parent, "Right", 4800, 1080, 615, 255, true);
    Move(*vertical.bar(), 1320, 1080, 255, 495);
    Move(*vertical.box(), 720, 1200, 615, 285);
    Move(*horizontal.bar(), 3960, 1080, 615, 255);
    Move(*horizontal.box(), 3960, 1320, 615, 285);
}

void OffsetPair::zero() {
    horizontal.zero();
    vertical.zero();
}

}  // namespace ui
