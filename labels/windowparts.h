// Small helpers of the label program's windows: a transparent label of given text, font and colour,
// placed in twips.
#pragma once

#include <QColor>
#include <QLabel>
#include <QRect>
#include <string>

namespace labels {

struct LabelFont {
    std::string family;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
};

QLabel* TextLabel(QWidget* parent, const std::string& text, const LabelFont& font, const QColor& colour, QRect twips,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

}  // namespace labels
