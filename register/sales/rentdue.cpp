#include "register/sales/rentdue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"

RentalDaysEntry CheckRentalDays(std::string text) {
    CleanMoneyText(text);
    const std::string shown = rt::Format(adjustpad::MoneyValue(text), "#####0");
    Money value = adjustpad::MoneyValue(rt::Trim(shown));
    value = NumberCheck(value);
    if (value.isNegative() || value > Money::fromWhole(1000)) value = Money();
    RentalDaysEntry e;
    e.days = static_cast<int16_t>(value.wholePart());
    e.text = rt::Format(e.days, "###0");
    return e;
}

RentalTimeEntry CheckRentalTime(const std::string& text) {
    RentalTimeEntry e;
    if (auto d = rt::ParseDate(rt::Trim(text))) e.time = *d;
    e.text = rt::Format(e.time, "h:mm AMPM");
    return e;
}

Rental::Rental(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Rental");
    KeyPreview = true;
    setWindowTitle("Set Rental Due Date/Time");
    Image1 = new QLabel(this);
    Label1 = new QLabel("Time Due:", this);
    Label2 = new QLabel("Days Before Due:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    SSCheck1 = new ui::Check3D("Time Due Equals Current Time (F3)", this);
    command1 = new QPushButton("&OK", this);
    command2 = new QPushButton("&Cancel", this);
    command3 = new QPushButton("&Erase", this);
    for (QPushButton* b : {command1, command2, command3}) b->setAutoDefault(false);
    for (int i = 0; i < 16; ++i) {
        Tnumber1[static_cast<size_t>(i)] = adjustpad::PadKey(this, adjustpad::PadCaption(i, false));
        QObject::connect(Tnumber1[static_cast<size_t>(i)], &QPushButton::clicked, this,
                         [this, i] { Tnumber1_Click(i); });
    }
    auto* form = new QGridLayout;
    form->addWidget(Image1, 0, 0, 3, 1);
    form->addWidget(Label1, 0, 1);
    form->addWidget(Text1, 0, 2);
    form->addWidget(Label2, 1, 1);
    form->addWidget(Text2, 1, 2);
    form->addWidget(SSCheck1, 2, 1, 1, 2);
    auto* pad = new QGridLayout;
    const int keypad[4][4] = {{7, 8, 9, 12}, {4, 5, 6, 13}, {1, 2, 3, 14}, {0, 10, 11, 15}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pad->addWidget(Tnumber1[static_cast<size_t>(keypad[r][c])], r, c);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    buttons->addWidget(command3);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(pad);
    top->addLayout(buttons);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, SSCheck1);
    setTabOrder(SSCheck1, command1);
    setTabOrder(command1, command2);
    setTabOrder(command2, command3);
    ui::On(Text1).GotFocus = [this] { boxGotFocus(1); };
    ui::On(Text2).GotFocus = [this] { boxGotFocus(2); };
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    ::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

void Rental::Form_Activate() {
    const int32_t text = st_.StationSettings.TextColour;
    adjustpad::PaintText(Text1, text);
    adjustpad::PaintText(Text2, text);
    adjustpad::PaintText(SSCheck1, text);
    SSCheck1->setValue(st_.StationSettings.RentalKeep != 0 ? 1 : 0);
    WorkTime = st_.StationSettings.RentalDue;
    WorkDays = st_.StationSettings.RentalTime;
    adjustpad::SetText(Text1, rt::Format(WorkTime, "hh:mm AMPM"));
    adjustpad::SetText(Text2, rt::Format(WorkDays, "###0"));
    for (int i = 0; i <= 15; ++i)
        adjustpad::PaintKey(Tnumber1[static_cast<size_t>(i)],
                            i <= 10 ? st_.TouchSettings.LetterKeyColour : st_.TouchSettings.FunctionKeyColour);
    Text1->setFocus();
}

void Rental::boxGotFocus(int n) {
    const bool returning = ActiveBox == n;
    if (n == 1 && ActiveBox == 2) checkdays();
    if (n == 2 && ActiveBox == 1) checktime();
    ActiveBox = static_cast<int16_t>(n);
    if (n == 2 && !returning && adjustpad::MoneyValue(rt::Trim(adjustpad::Text(Text2))).isZero()) Text2->clear();
    adjustpad::PaintBox(activeBox(), st_, true);
}

void Rental::checkdays() {
    const RentalDaysEntry e = CheckRentalDays(adjustpad::Text(Text2));
    WorkDays = e.days;
    adjustpad::SetText(Text2, e.text);
    adjustpad::PaintBox(Text2, st_, false);
}

void Rental::checktime() {
    const RentalTimeEntry e = CheckRentalTime(adjustpad::Text(Text1));
    WorkTime = e.time;
    adjustpad::SetText(Text1, e.text);
    adjustpad::PaintBox(Text1, st_, false);
}

void Rental::command1_Click() {
    if (ActiveBox == 2)
        checkdays();
    else
        checktime();
    st_.StationSettings.RentalKeep = SSCheck1->value() != 0 ? -1 : 0;
    st_.StationSettings.RentalDue = WorkTime;
    st_.StationSettings.RentalTime = WorkDays;
    accept();
}

void Rental::command2_Click() { reject(); }

void Rental::command3_Click() {
    QLineEdit* box = activeBox();
    box->setFocus();
    box->clear();
}

void Rental::Tnumber1_Click(int index) {
    activeBox()->setFocus();
    ui::DoEvents();
    adjustpad::PadAction(index, false);
}

void Rental::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == ui::vbKeyUp) {
        KeyCode = 0;
        TabFocus(0);
    } else if (KeyCode == ui::vbKeyDown) {
        KeyCode = 0;
        TabFocus(1);
    } else if (KeyCode == ui::vbKeyF3) {
        KeyCode = 0;
        SSCheck1->setValue(SSCheck1->value() != 0 ? 0 : 1);
    }
}

void Rental::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        command1->setFocus();
        ui::DoEvents();
        command1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        command2->setFocus();
        ui::DoEvents();
        command2_Click();
    }
}

bool ShowRental(RegisterState& st, QWidget* parent) {
    Rental w(st, parent);
    return ui::RunModal(w) == QDialog::Accepted;
}
