#include "register/sales/transdisc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"

namespace {

constexpr const char* kPercentMask = "##0.0000";
constexpr const char* kDollarMask = "########0.00";

}  // namespace

DiscountPercentEntry CheckDiscountPercent(std::string text) {
    if (rt::Len(text) > 8) text.assign(1, '0');
    float percent = 0;
    try {
        percent = static_cast<float>(rt::Val(text));
    } catch (const rt::RuntimeError&) {
        percent = 0;
    }
    if (percent > 100.0f || percent < 0.0f) percent = 0;
    DiscountPercentEntry e;
    e.percent = percent;
    e.text = rt::Format(percent, kPercentMask);
    return e;
}

DiscountDollarEntry CheckDiscountDollar(std::string text) {
    CleanMoneyText(text);
    const std::string shown = rt::Format(adjustpad::MoneyValue(text), kDollarMask);
    Money value = adjustpad::MoneyValue(shown);
    DiscountDollarEntry e;
    e.amount = NumberCheck(value);
    if (e.amount.isNegative()) e.amount = Money();
    e.text = rt::Format(e.amount, kDollarMask);
    return e;
}

Tdiscount::Tdiscount(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Tdiscount");
    KeyPreview = true;
    setWindowTitle("Transaction Discount");
    Label1 = new QLabel("Percent Discount:", this);
    Label3 = new QLabel("%", this);
    Label4 = new QLabel("EXAMPLE:  A 5 percent discount should be entered as 5.0 -- or just 5", this);
    Label2 = new QLabel("Dollar Discount:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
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
    form->addWidget(Label1, 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(Label3, 0, 2);
    form->addWidget(Label4, 1, 0, 1, 3);
    form->addWidget(Label2, 2, 0);
    form->addWidget(Text2, 2, 1);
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
    setTabOrder(Text2, command1);
    setTabOrder(command1, command2);
    setTabOrder(command2, command3);
    ui::On(Text1).GotFocus = [this] { boxGotFocus(1); };
    ui::On(Text2).GotFocus = [this] { boxGotFocus(2); };
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    ::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

void Tdiscount::Form_Activate() {
    adjustpad::PaintText(Text1, st_.StationSettings.TextColour);
    adjustpad::PaintText(Text2, st_.StationSettings.TextColour);
    WorkPercent = st_.TransHeader.TransPercentDiscount;
    WorkDollar = st_.TransHeader.TransDollarDiscount;
    adjustpad::SetText(Text1, rt::Format(WorkPercent, kPercentMask));
    adjustpad::SetText(Text2, rt::Format(WorkDollar, kDollarMask));
    for (int i = 0; i <= 13; ++i)
        adjustpad::PaintKey(Tnumber1[static_cast<size_t>(i)],
                            i <= 10 ? st_.TouchSettings.LetterKeyColour : st_.TouchSettings.FunctionKeyColour);
    Text1->setFocus();
}

void Tdiscount::boxGotFocus(int n) {
    if (ActiveBox != 0 && ActiveBox != n) {
        if (ActiveBox == 1)
            checkpercent();
        else
            checkdollar();
    }
    ActiveBox = static_cast<int16_t>(n);
    QLineEdit* box = n == 1 ? Text1 : Text2;
    adjustpad::PaintBox(box, st_, true);
    if (n == 1 && box->text() == "0.0000") box->clear();
    if (n == 2 && box->text() == "0.00") box->clear();
}

void Tdiscount::checkpercent() {
    const DiscountPercentEntry e = CheckDiscountPercent(adjustpad::Text(Text1));
    WorkPercent = e.percent;
    if (WorkPercent > 0.0f) {
        WorkDollar = Money();
        adjustpad::SetText(Text2, "0.00");
    }
    adjustpad::SetText(Text1, e.text);
    adjustpad::PaintBox(Text1, st_, false);
}

void Tdiscount::checkdollar() {
    const DiscountDollarEntry e = CheckDiscountDollar(adjustpad::Text(Text2));
    WorkDollar = e.amount;
    if (WorkDollar > Money()) {
        WorkPercent = 0;
        adjustpad::SetText(Text1, "0.0000");
    }
    adjustpad::SetText(Text2, e.text);
    adjustpad::PaintBox(Text2, st_, false);
}

void Tdiscount::command1_Click() {
    if (ActiveBox == 1)
        checkpercent();
    else
        checkdollar();
    st_.TransHeader.TransPercentDiscount = WorkPercent;
    st_.TransHeader.TransDollarDiscount = WorkDollar;
    st_.DialogExchange.Confirmed = -1;
    accept();
}

void Tdiscount::command2_Click() { reject(); }

void Tdiscount::command3_Click() {
    QLineEdit* box = activeBox();
    box->setFocus();
    box->clear();
}

void Tdiscount::Tnumber1_Click(int index) {
    activeBox()->setFocus();
    ui::DoEvents();
    adjustpad::PadAction(index, false);
}

void Tdiscount::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == ui::vbKeyUp) {
        KeyCode = 0;
        TabFocus(0);
    } else if (KeyCode == ui::vbKeyDown) {
        KeyCode = 0;
        TabFocus(1);
    }
}

void Tdiscount::Form_KeyPress(int& KeyAscii) {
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

bool ShowTdiscount(RegisterState& st, QWidget* parent) {
    Tdiscount w(st, parent);
    return ui::RunModal(w) == QDialog::Accepted;
}
