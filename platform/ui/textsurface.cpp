/*
 * Keeps its own copy of the lines to show and paints them from the top down. Each setter stores
 * its value and asks for a repaint, and paintEvent draws from what is stored.
 */
#include "platform/ui/textsurface.h"

#include <QPainter>

#include "platform/ui/colors.h"
#include "platform/ui/qtext.h"

namespace ui {

TextSurface::TextSurface(QWidget* parent) : QWidget(parent) {
    // Promises Qt that paintEvent covers the whole widget, which its opening fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f("Courier New");
    f.setPointSizeF(9.75);
    f.setStyleHint(QFont::Monospace);
    setFont(f);
}

void TextSurface::setBackColor(long colour) {
    back_ = colour;
    update();
}

void TextSurface::showLines(const TextLines& lines) {
    lines_ = lines;
    update();
}

void TextSurface::Cls() {
    lines_.Clear();
    update();
}

void TextSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(back_));
    p.setFont(font());
    const QFontMetrics m(font());
    // drawText places text by its baseline, so the first line starts one ascent below the top
    // edge.
    int y = m.ascent();
    for (const ColouredLine& line : lines_.Lines()) {
        p.setPen(ToQColor(line.colour));
        p.drawText(0, y, Q(line.text));
        y += m.height();
    }
}

}  // namespace ui
