/*
 * Shows the outcome of a recording over the tender window, with the change due on the large button
 * when there is any to show. ShowTrecorded keeps one window per tender window and runs it modally.
 * Form_Activate fills it from the state and uses up DialogMessage, so that text must be set before
 * the window is shown.
 */
#include "platform/ui/qtext.h"
#include "register/tender/trecorded.h"

#include <QFont>

#include "platform/runtime/format.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/core/numbering.h"
#include "register/tender/keptwindow.h"

namespace {
using ui::Q;
}  // namespace

Trecorded::Trecorded(RegisterState& st, QWidget* tender, QWidget* parent) : ui::Dialog(parent), st_(st) {
    // ShowTrecorded finds the kept window by this name; the two must stay equal or each sale would
    // make another.
    setObjectName("Trecorded");
    KeyPreview = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    ui::Resize(*this, 3945, 1995);
    setFixedSize(size());
    Label2 = new QLabel("Change Due:", this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet("color: #008000;");
    ui::Move(*Label2, 120, 60, 3600, 285);
    Command1 = new QPushButton(this);
    QFont big = Command1->font();
    big.setPointSize(18);
    Command1->setFont(big);
    Command1->setDefault(true);
    ui::Move(*Command1, 120, 360, 3600, 660);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ui::Move(*Label1, 120, 1080, 3600, 285);
    vaBtn1 = new ui::ColorButton("Clear", this);
    // Enter is left to Command1, whose click only beeps, so a stray Enter does not clear the
    // change from view.
    vaBtn1->setAutoDefault(false);
    ui::Move(*vaBtn1, 1380, 1400, 1080, 420);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    placeOver(tender);
}

void Trecorded::placeOver(QWidget* tender) {
    if (tender) ui::Move(*this, ui::Left(*tender) + 1650, ui::Top(*tender) + 1100);
}

void Trecorded::Form_Activate() {
    auto& d = st_.DialogExchange;
    int16_t block = st_.Numbering.Block, sequence = st_.Numbering.Sequence;
    setWindowTitle(Q("Transaction: " + TransNumber(block, sequence)));
    Label1->setText(Q(d.DialogMessage));
    // A return is tested first and shows no change whatever the message. Otherwise the amount
    // appears only for this exact text; any other outcome leaves the button blank.
    if (st_.TransHeader.SalesReturn != 0) {
        Command1->setText("Sales Return");
        Label2->clear();
    } else if (d.DialogMessage != "Transaction Recorded") {
        Command1->setText("");
        Label2->clear();
    } else {
        Command1->setText(Q(rt::Format(st_.TenderState.ChangeDue, st_.Station.MoneyFormat)));
        Label2->setText("Change Due:");
    }
    // Overwritten only after the text has been shown and compared above.
    d.DialogMessage = "done";
    Command1->setFocus();
}

void Trecorded::Form_KeyPress(int& KeyAscii) {
    const int key = KeyAscii;
    // Zeroing the key swallows it; Escape alone closes the window, other keys beep.
    KeyAscii = 0;
    if (key == ui::vbKeyEscape) {
        done(QDialog::Accepted);
        return;
    }
    ui::Beep();
}

void Trecorded::Command1_Click() { ui::Beep(); }

void Trecorded::vaBtn1_Click() { done(QDialog::Accepted); }

// Qt's own dismissal is turned into the same result as the Clear button.
void Trecorded::reject() { done(QDialog::Accepted); }

void Trecorded::done(int r) { HideAsDone(*this, r); }

void ShowTrecorded(RegisterState& st, QWidget* tender) {
    if (!tender) {
        Trecorded window(st, nullptr);
        ui::RunModal(window);
        return;
    }
    // Made once per tender window and shown again for every sale: each showing sets all it shows.
    auto* window = tender->findChild<Trecorded*>("Trecorded", Qt::FindDirectChildrenOnly);
    // The tender window is the parent, so it owns this one and deletes it with itself.
    if (!window) window = new Trecorded(st, tender, tender);
    // Placed again at each showing, since the tender window may have moved.
    window->placeOver(tender);
    ui::RunModal(*window);
}
