/*
 * Builds the frame shared by amount-entry windows and supplies helpers for their handlers. A
 * derived window hands its laid-out boxes to makePad or makeButtonsBeside, either of which creates
 * the buttons before placing them. Clicks, Enter and Esc then end in the same handlers: Cancel
 * rejects the dialog here, while OK, Erase and the pad keys go to the derived window's overrides.
 */
#include "register/sales/adjustpad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/totals.h"

namespace adjustpad {

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

// Equal text is left alone, because setText would move the cursor to the end and drop the
// selection and undo history.
void SetText(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

// NumberPadAction is given no box, so the focus must already be on the right one when it runs.
void PadInto(QWidget* box, int index, bool minusKey) {
    box->setFocus();
    ui::DoEvents();
    touch::NumberPadAction(index, minusKey);
}

void EraseBox(QLineEdit* box) {
    box->setFocus();
    box->clear();
}

Money CheckedAmount(std::string text, const char* mask) {
    suite::CleanMoneyText(text);
    // Reading the shown text back drops digits the mask hides: with two decimals, 1234.567 becomes
    // 1234.57.
    const std::string shown = rt::Format(suite::MoneyOfText(text), mask);
    Money value = suite::MoneyOfText(shown);
    return NumberCheck(value);
}

void PadWindow::makeButtons() {
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
}

void PadWindow::makePad(QLayout* form, RegisterBuild build) {
    makeButtons();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    // Outside the touch build Tnumber1 and command3 stay null, so code using them must check
    // first.
    if (build == RegisterBuild::Touch) {
        auto* pads = new touch::TouchPads(this);
        top->addLayout(pads->numberPad(Tnumber1, false, [this](int i) { Tnumber1_Click(i); }));
        command3 = pads->erase(touch::CommandButton(this, "&Erase"), [this] { command3_Click(); });
        buttons->addWidget(command3);
    }
    top->addLayout(buttons);
}

void PadWindow::makeButtonsBeside(QLayout* form) {
    makeButtons();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // The window takes the size its boxes ask for as soon as it is built, so that it is centred by it.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void PadWindow::Form_KeyDown(int& KeyCode, int /*Shift*/) { touch::ArrowKeys(KeyCode); }

void PadWindow::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

void PadWindow::command2_Click() { reject(); }

}  // namespace adjustpad
