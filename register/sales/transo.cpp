/*
 * Edits two transaction-wide switches and serves as the menu for four follow-up windows. The
 * switches live in the check boxes until done writes them to TransHeader; a menu choice sets next_
 * first, which makes done skip that write. Rights are consulted on activation to grey the check
 * boxes and again when a switch or choice is made. ShowTransO reads next_ after the modal run and
 * opens the chosen window once this one is gone.
 */
#include "register/sales/transo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/core/rights.h"
#include "register/sales/taxover.h"
#include "register/sales/transdisc.h"

const char* const kGiftCertificateReturnText =
    "Must delete gift certificate from the transacton before Sales Return status can be changed.  The Gift "
    "Certificate can then be reentered. ";

bool HasGiftCertificate(const RegisterState& st) {
    // Lines are numbered from 1, so the loop includes count itself, and the cap keeps a larger
    // LineCount from running beyond kMaxLines. With no lines the answer is false.
    const int count = std::min<int>(st.TransHeader.LineCount, kMaxLines);
    for (int i = 1; i <= count; ++i)
        if (st.SaleLine.TypeCode[static_cast<size_t>(i)] == LineType::GiftCertificate) return true;
    return false;
}

void StoreTransactionOptions(RegisterState& st, int salesReturnBox, int layawayBox) {
    // The two fields use different values for on, 1 and -1, so readers should compare them with
    // zero, as Form_Activate does.
    st.TransHeader.SalesReturn = salesReturnBox != 0 ? 1 : 0;
    st.TransHeader.Layaway = layawayBox != 0 ? -1 : 0;
    st.DialogExchange.Confirmed = -1;
}

bool AnyTaxRate(const TaxTableRecord& t) { return t.Rate1 + t.Rate2 + t.Rate3 != 0.0f; }

// Looks at the switches and not the rates. With On1 set and all three rates 0, manual tax stays
// available while the exempt and nontaxable buttons are greyed.
bool AnyTaxOn(const TaxTableRecord& t) { return t.On1 != 0 || t.On2 != 0 || t.On3 != 0; }

TransO::TransO(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("TransO");
    KeyPreview = true;
    setWindowTitle("Transaction Options");
    Frame1 = new ui::Frame3D("On/Off Transaction Options", this);
    Check1 = new ui::Check3D("Sales Return Transaction (F3)", Frame1);
    Check2 = new ui::Check3D("Layaway Transaction (F6)", Frame1);
    vaBtn3 = new ui::ColorButton("", Frame1);
    vaBtn1 = new ui::ColorButton("", Frame1);
    vaBtn3->setText(QString::fromUtf8("\u21c4"));
    vaBtn1->setText(QString::fromUtf8("\u21c4"));
    vaBtn4 = new ui::ColorButton("Nontaxable Transaction", this);
    vaBtn2 = new ui::ColorButton("Tax Exempt Transaction", this);
    vaBtn6 = new ui::ColorButton("Manual Tax OverRide", this);
    vaBtn5 = new ui::ColorButton("Transaction Discount", this);
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    // Qt makes push buttons in a dialog auto-default, so Enter could press whichever of these has
    // the focus instead of closing the window through Form_KeyPress.
    for (QPushButton* b : {vaBtn1, vaBtn2, vaBtn3, vaBtn4, vaBtn5, vaBtn6}) b->setAutoDefault(false);

    auto* frame = new QGridLayout(Frame1);
    // The numbers cross over: vaBtn3 belongs to Check1 and vaBtn1 to Check2.
    frame->addWidget(vaBtn3, 0, 0);
    frame->addWidget(Check1, 0, 1);
    frame->addWidget(vaBtn1, 1, 0);
    frame->addWidget(Check2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Frame1);
    top->addWidget(vaBtn4);
    top->addWidget(vaBtn2);
    top->addWidget(vaBtn6);
    top->addWidget(vaBtn5);
    top->addLayout(buttons);

    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    QObject::connect(vaBtn2, &QPushButton::clicked, this, [this] { vaBtn2_Click(); });
    QObject::connect(vaBtn3, &QPushButton::clicked, this, [this] { vaBtn3_Click(); });
    QObject::connect(vaBtn4, &QPushButton::clicked, this, [this] { vaBtn4_Click(); });
    QObject::connect(vaBtn5, &QPushButton::clicked, this, [this] { vaBtn5_Click(); });
    QObject::connect(vaBtn6, &QPushButton::clicked, this, [this] { vaBtn6_Click(); });
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

void TransO::Form_Activate() {
    touch::PaintText(Frame1, st_.StationSettings.TextColour);
    Check1->setValue(st_.TransHeader.SalesReturn != 0 ? 1 : 0);
    Check2->setValue(st_.TransHeader.Layaway != 0 ? 1 : 0);
    // A click on a check box itself does not pass through switchSalesReturn or switchLayaway, so
    // greying is what holds it back. A result of 0 means the right is granted.
    Check1->setEnabled(CheckAuthorization(st_, AuthFunction::SalesReturn, 1) == 0);
    Check2->setEnabled(CheckAuthorization(st_, AuthFunction::AcceptLayaways, 1) == 0);
    command1->setFocus();
    // These tests only disable and never enable again, which is enough because ShowTransO builds a
    // new window each time.
    if (!AnyTaxRate(st_.TaxTable)) {
        vaBtn2->setEnabled(false);
        vaBtn4->setEnabled(false);
    }
    if (!AnyTaxOn(st_.TaxTable)) vaBtn6->setEnabled(false);
    // Must follow the rights test above, which would otherwise enable Check1 again for a user who
    // may make returns.
    if (HasGiftCertificate(st_)) Check1->setEnabled(false);
}

void TransO::done(int r) {
    // Switch changes are dropped when a follow-up window was chosen: after F3 turns the return on,
    // F9 closes the window with SalesReturn as it was, and Confirmed is not set here either.
    if (next_ == Next::None) StoreTransactionOptions(st_, Check1->value(), Check2->value());
    ui::Dialog::done(r);
}

void TransO::switchSalesReturn() {
    if (CheckAuthorization(st_, AuthFunction::SalesReturn, 0) != 0) return;
    // Tested again although Form_Activate greys Check1, because vaBtn3 and F3 still lead here;
    // this path tells the user why the switch is refused.
    if (HasGiftCertificate(st_)) {
        ui::MsgBox(kGiftCertificateReturnText, ui::vbOKOnly + ui::vbCritical, RegisterTitle(st_));
        return;
    }
    Check1->setValue(Check1->value() != 0 ? 0 : 1);
}

void TransO::switchLayaway() {
    if (CheckAuthorization(st_, AuthFunction::AcceptLayaways, 0) != 0) return;
    Check2->setValue(Check2->value() != 0 ? 0 : 1);
}

void TransO::choose(Next next, int16_t function) {
    if (CheckAuthorization(st_, function, 0) != 0) return;
    // Set before done, which reads it to decide whether the switches are stored. No enabled test
    // is needed for a click, since Qt sends none from a disabled button.
    next_ = next;
    done(QDialog::Accepted);
}

void TransO::chooseByKey(Next next, int16_t function, QPushButton* button) {
    if (CheckAuthorization(st_, function, 0) != 0) return;
    // A function key arrives whatever the state of its button, so the greying has to be honoured
    // here. With no tax rate, F7 from a user who holds the right beeps and the window stays open.
    if (!button->isEnabled()) {
        ui::Beep();
        return;
    }
    next_ = next;
    done(QDialog::Accepted);
}

void TransO::vaBtn1_Click() { switchLayaway(); }
void TransO::vaBtn3_Click() { switchSalesReturn(); }
void TransO::vaBtn4_Click() { choose(Next::Nontaxable, AuthFunction::ChangeDefaultTax); }
void TransO::vaBtn2_Click() { choose(Next::Exempt, AuthFunction::ChangeDefaultTax); }
void TransO::vaBtn6_Click() { choose(Next::ManualTax, AuthFunction::ChangeDefaultTax); }
void TransO::vaBtn5_Click() { choose(Next::Discount, AuthFunction::ApplyDiscounts); }
void TransO::command1_Click() { done(QDialog::Accepted); }
void TransO::command2_Click() { done(QDialog::Rejected); }

// Handled keys are zeroed so that the control with the focus does not act on them as well; other
// keys pass through unchanged. F3 and F6 flip a switch and stay, while the other four may close
// the window.
void TransO::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
        case ui::vbKeyF3: KeyCode = 0; switchSalesReturn(); break;
        case ui::vbKeyF6: KeyCode = 0; switchLayaway(); break;
        case ui::vbKeyF4: KeyCode = 0; chooseByKey(Next::Nontaxable, AuthFunction::ChangeDefaultTax, vaBtn4); break;
        case ui::vbKeyF7: KeyCode = 0; chooseByKey(Next::Exempt, AuthFunction::ChangeDefaultTax, vaBtn2); break;
        case ui::vbKeyF8: KeyCode = 0; chooseByKey(Next::ManualTax, AuthFunction::ChangeDefaultTax, vaBtn6); break;
        case ui::vbKeyF9: KeyCode = 0; chooseByKey(Next::Discount, AuthFunction::ApplyDiscounts, vaBtn5); break;
        default: break;
    }
}

void TransO::Form_KeyPress(int& KeyAscii) {
    // The switches are the window's only entries: nothing to leave before OK or Cancel.
    touch::EnterEscape(KeyAscii, {nullptr, [this] { command1_Click(); }}, {nullptr, [this] { command2_Click(); }});
}

void ShowTransO(RegisterState& st, QWidget* parent) {
    // Kept outside the block so the choice outlives the window. The block's end destroys the
    // options window before the next one opens, so the two are never stacked.
    TransO::Next next = TransO::Next::None;
    {
        TransO options(st, parent);
        ui::RunModal(options);
        next = options.next();
    }
    switch (next) {
        case TransO::Next::Nontaxable: ShowTaxNon(st, parent); break;
        case TransO::Next::Exempt: ShowTaxX(st, parent); break;
        case TransO::Next::ManualTax: ShowTaxmanl(st, parent); break;
        case TransO::Next::Discount: ShowTdiscount(st, parent); break;
        case TransO::Next::None: break;
    }
}
