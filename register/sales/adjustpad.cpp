#include "register/sales/adjustpad.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace adjustpad {

QPushButton* PadKey(QWidget* parent, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

void PaintKey(QPushButton* key, int32_t colour) {
    key->setStyleSheet(QString("background-color: %1;").arg(ui::ToQColor(colour).name()));
}

void PaintBox(QWidget* box, const RegisterState& st, bool focused) {
    const QColor back = focused ? ui::ToQColor(st.StationSettings.FocusColour) : QColor(Qt::white);
    const QColor fore = focused ? QColor(Qt::black) : ui::ToQColor(st.StationSettings.TextColour);
    box->setStyleSheet(QString("background-color: %1; color: %2;").arg(back.name(), fore.name()));
}

void PaintText(QWidget* box, int32_t colour) {
    box->setStyleSheet(QString("color: %1;").arg(ui::ToQColor(colour).name()));
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

void SetText(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

Money MoneyValue(std::string_view text) {
    if (auto m = Money::parse(text)) return *m;
    try {
        const double v = rt::Val(text);
        if (std::isfinite(v)) return Money::fromDouble(v);
    } catch (const rt::RuntimeError&) {
    }
    return Money();
}

QString PadCaption(int index, bool minusKey) {
    if (index >= 0 && index <= 9) return QString::number(index);
    switch (index) {
        case 10: return ".";
        case 11: return minusKey ? "-" : "<<";
        case 12: return QString::fromUtf8("\u25b2");
        case 13: return QString::fromUtf8("\u25bc");
        case 14: return QString::fromUtf8("\u25c0");
        case 15: return QString::fromUtf8("\u25b6");
        default: return {};
    }
}

void PadAction(int index, bool minusKey) {
    if (index >= 0 && index <= 9) {
        ui::SendChar(nullptr, std::to_string(index));
        return;
    }
    switch (index) {
        case 10: ui::SendChar(nullptr, "."); break;
        case 11:
            if (minusKey)
                ui::SendChar(nullptr, "-");
            else
                ui::SendKey(nullptr, ui::vbKeyBack);
            break;
        case 12: TabFocus(0); break;
        case 13: TabFocus(1); break;
        case 14: ui::SendKey(nullptr, ui::vbKeyLeft); break;
        case 15: ui::SendKey(nullptr, ui::vbKeyRight); break;
        default: break;
    }
    ui::DoEvents();
}

}  // namespace adjustpad
