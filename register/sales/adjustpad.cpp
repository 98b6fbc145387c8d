#include "register/sales/adjustpad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/accounts/touchdialog.h"
#include "register/core/totals.h"

namespace adjustpad {

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

void SetText(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

Money MoneyValue(std::string_view text) {
    try {
        if (auto m = Money::parse(text)) return *m;
    } catch (const rt::RuntimeError&) {  // beyond the type: taken as a number below, as before
    }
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
        case 12: suite::TabFocus(0); break;
        case 13: suite::TabFocus(1); break;
        case 14: ui::SendKey(nullptr, ui::vbKeyLeft); break;
        case 15: ui::SendKey(nullptr, ui::vbKeyRight); break;
        default: break;
    }
    ui::DoEvents();
}

QGridLayout* MakePad(QWidget* parent, std::array<QPushButton*, 16>& keys, bool minusKey,
                     const std::function<void(int)>& click) {
    for (int i = 0; i < 16; ++i) {
        QPushButton* key = touch::PadKey(parent, PadCaption(i, minusKey));
        QObject::connect(key, &QPushButton::clicked, parent, [click, i] { click(i); });
        keys[static_cast<size_t>(i)] = key;
    }
    auto* pad = new QGridLayout;
    const int places[4][4] = {{7, 8, 9, 12}, {4, 5, 6, 13}, {1, 2, 3, 14}, {0, 10, 11, 15}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pad->addWidget(keys[static_cast<size_t>(places[r][c])], r, c);
    return pad;
}

void PadInto(QWidget* box, int index, bool minusKey) {
    box->setFocus();
    ui::DoEvents();
    PadAction(index, minusKey);
}

void EraseBox(QLineEdit* box) {
    box->setFocus();
    box->clear();
}

Money CheckedAmount(std::string text, const char* mask) {
    suite::CleanMoneyText(text);
    const std::string shown = rt::Format(MoneyValue(text), mask);
    Money value = MoneyValue(shown);
    return NumberCheck(value);
}

void PadWindow::makePad(QLayout* form) {
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    command3 = touch::CommandButton(this, "&Erase");
    QGridLayout* pad = MakePad(this, Tnumber1, false, [this](int i) { Tnumber1_Click(i); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    buttons->addWidget(command3);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(pad);
    top->addLayout(buttons);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
}

void PadWindow::Form_KeyDown(int& KeyCode, int /*Shift*/) { touch::ArrowKeys(KeyCode); }

void PadWindow::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

void PadWindow::command2_Click() { reject(); }

}  // namespace adjustpad
