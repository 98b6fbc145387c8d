#include "platform/ui/captions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "platform/ui/controls.h"

namespace ui {

namespace {

// A caption as drawn: without the "&" of its access key ("&&" is one "&").
QString Drawn(QString text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The caption of a control and the room it has for it; false for a control without a one-line caption.
bool Caption(const QWidget& w, QString& text, int& needed, int& room) {
    if (const auto* l = qobject_cast<const QLabel*>(&w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()) ||
            l->text().contains('\n') || l->text().contains('\r'))
            return false;
        text = l->text();
        needed = l->fontMetrics().horizontalAdvance(Drawn(text)) + 2 * l->margin();
        room = l->contentsRect().width();
        return true;
    }
    if (const auto* c = dynamic_cast<const ColorButton*>(&w); c != nullptr && c->text().contains('\n')) {
        // A caption wrapped on its button: whole while each word stands whole on a line (the room inside
        // the border as the button gives it) and its lines stand inside the button's height.
        text = QString::fromStdString(c->caption());
        const QFontMetrics metrics = c->fontMetrics();
        needed = 0;
        for (const QString& word : Drawn(text).split(' ', Qt::SkipEmptyParts))
            needed = std::max(needed, metrics.horizontalAdvance(word) + 2 * (2 + 1));
        room = c->width();
        if (!c->icon().isNull()) needed += c->iconSize().width() + 4;
        const int lines = static_cast<int>(c->text().count('\n')) + 1;
        if (lines * metrics.lineSpacing() > c->height() - 2 * 2) needed = std::max(needed, room + 1);
        return true;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) {
        if (b->text().isEmpty() || b->text().contains('\n')) return false;
        text = b->text();
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
            needed = b->sizeHint().width();
        } else {
            needed = b->fontMetrics().horizontalAdvance(Drawn(text)) + 8;
            if (!b->icon().isNull()) needed += b->iconSize().width() + 4;
        }
        room = b->width();
        return true;
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&w)) {
        if (g->title().isEmpty()) return false;
        text = g->title();
        needed = g->fontMetrics().horizontalAdvance(Drawn(text)) + 16;
        room = g->width();
        return true;
    }
    return false;
}

bool Fits(const QWidget& w) {
    QString text;
    int needed = 0, room = 0;
    return !Caption(w, text, needed, room) || needed <= room;
}

}  // namespace

void FitCaption(QWidget& w) {
    while (!Fits(w)) {
        QFont f = w.font();
        const double points = f.pointSizeF();
        if (points <= 6.0) break;
        f.setPointSizeF(points - 0.5);
        w.setFont(f);
    }
}

void FitCaptions(QWidget& window) {
    for (QWidget* w : window.findChildren<QWidget*>()) FitCaption(*w);
}

std::vector<std::string> CutCaptions(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;  // a hidden control shows no caption
        QString text;
        int needed = 0, room = 0;
        if (Caption(*w, text, needed, room) && needed > room)
            cut.push_back(w->objectName().toStdString() + ": " + text.toStdString());
    }
    return cut;
}

}  // namespace ui
