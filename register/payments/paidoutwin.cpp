/*
 * Runs the window in which a cashier enters a paid out, for both the touch and the keyboard build.
 * In the touch build the focus handlers keep CurrentBox, which tells the pads, Erase and OK which
 * box is being worked on. Typed text becomes Amount only when it is committed: on moving to the
 * explanation or on OK in the touch build, on leaving the amount box in the keyboard build. OK
 * then passes Amount and the explanation to RecordPaidOut and closes the window whatever the
 * result.
 */
#include "register/payments/paidoutwin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/audit.h"
#include "register/core/enums.h"
#include "register/payments/paidout.h"
#include "register/receipts/drawer.h"
#include "register/sales/adjustpad.h"

namespace {

// Zero formats as "0.00" with this mask, the very text Text2_GotFocus looks for; change the two
// together.
constexpr const char* kPaidOutMask = "########0.00";

}  // namespace

PaidOut::PaidOut(RegisterState& st, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), devices_(devices) {
    setObjectName("PaidOut");
    KeyPreview = true;
    setWindowTitle("Cash Paid Out");

    Label2 = new QLabel("Cash Paid Out:", this);
    Text2 = new QLineEdit(this);
    Text2->setAlignment(Qt::AlignRight);
    Text2->setMinimumWidth(ui::tw(1800));
    Label1 = new QLabel("Explanation:", this);
    Text1 = new QLineEdit(this);
    Text1->setMinimumWidth(ui::tw(5400));
    auto* form = new QGridLayout;
    form->addWidget(Label2, 0, 0);
    form->addWidget(Text2, 0, 1, Qt::AlignLeft);
    form->addWidget(Label1, 1, 0);
    form->addWidget(Text1, 1, 1);
    // The keyboard build hooks its own handlers to the amount box in keyboardForm, so CurrentBox
    // stays 0 there.
    if (st.Build == RegisterBuild::Touch) {
        ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
        ui::On(Text2).GotFocus = [this] { Text2_GotFocus(); };
    }

    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    command3 = touch::CommandButton(this, "&Open Drawer");
    // Alt+O is OK's: the drawer has F2, and a second Alt+O would only move the focus between the two.
    command3->setShortcut(QKeySequence());
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {command1, command2, command3}) buttons->addWidget(b);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    if (st.Build == RegisterBuild::Touch) {
        auto* pads = new touch::TouchPads(this);
        auto* keys = new QHBoxLayout;
        auto* letters = new QGridLayout;
        for (int i = 0; i < 28; ++i) {
            Letters1[static_cast<size_t>(i)] = pads->key(touch::LetterCaption(i), [this, i] { Letters1_Click(i); });
            Letters1[static_cast<size_t>(i)]->setMinimumSize(ui::tw(600), ui::tw(600));
            // Letters fill rows of 7: "Z" (25) lands in row 3, column 4. Row 4 holds SPACE across
            // columns 0 to 4 and "<<" across 5 and 6.
            if (i < 26)
                letters->addWidget(Letters1[static_cast<size_t>(i)], i / 7, i % 7);
            else
                letters->addWidget(Letters1[static_cast<size_t>(i)], 4, i == 26 ? 0 : 5, 1, i == 26 ? 5 : 2);
        }
        keys->addLayout(letters);
        keys->addSpacing(ui::tw(240));
        keys->addLayout(pads->numberPad(Tnumber1, true, [this](int i) { Tnumber1_Click(i); }));
        for (QPushButton* key : Tnumber1)
            if (key) key->setMinimumSize(ui::tw(600), ui::tw(600));
        top->addLayout(keys);
        command4 = pads->erase(touch::CommandButton(this, "&Erase"), [this] { command4_Click(); });
        buttons->addWidget(command4);
    }
    top->addLayout(buttons);
    touch::TabChain({Text2, Text1, command1, command2, command3, command4});

    // Opening.
    adjustSize();
    // Sets a size of its own, so it comes after adjustSize and before the centring, which needs
    // the final size.
    if (st.Build != RegisterBuild::Touch) keyboardForm();
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
    touch::ColourKeys(Tnumber1, 11, 10, st.TouchSettings.LetterKeyColour, st.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st.TouchSettings.LetterKeyColour, st.TouchSettings.FunctionKeyColour);
    // Slots without a key are null; in the keyboard build that is all of them.
    for (size_t i = 11; i < Tnumber1.size(); ++i)
        if (Tnumber1[i]) touch::PaintKey(Tnumber1[i], st.TouchSettings.FunctionKeyColour);
}

void PaidOut::Form_Activate() {
    // Only when the window comes up (not when a box closes over it): a shown amount stays the one recorded.
    for (QLineEdit* box : {Text1, Text2})
        touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    // Must come before keyboardActivate, which writes Amount into the box.
    Amount = Money();
    if (st_.Build == RegisterBuild::Touch)
        currentBox()->setFocus();
    else
        keyboardActivate();
}

// Takes the amount from the box's text and writes it back formatted, so the box shows what will be
// recorded. It leaves CurrentBox alone; a second call simply reads the formatted text again.
void PaidOut::commitAmount() {
    Amount = adjustpad::CheckedAmount(adjustpad::Text(Text2), kPaidOutMask);
    adjustpad::SetText(Text2, rt::Format(Amount, kPaidOutMask));
    touch::PaintBox(Text2, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void PaidOut::Text1_GotFocus() {
    // The amount is committed on arrival here, not on leaving its box. Going from the amount
    // straight to a button therefore leaves it uncommitted, which is why command1_Click commits
    // too.
    if (CurrentBox == 2) commitAmount();
    CurrentBox = 1;
    touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
}

void PaidOut::Text2_GotFocus() {
    if (CurrentBox == 1) touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    CurrentBox = 2;
    touch::PaintBox(Text2, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    // Emptied so that the first digit typed does not land behind the old zero.
    if (Text2->text() == "0.00") Text2->clear();
}

void PaidOut::command1_Click() {
    // An amount still being typed is committed first (the touch build's; the keyboard build checks it
    // as the focus leaves its box for OK, which a key pressing OK (Alt+O) does not move: OK takes it here).
    if (st_.Build != RegisterBuild::Touch && !command1->hasFocus()) {
        command1->setFocus();
        // Lets the amount box's LostFocus handler run, which sets Amount, before Amount is read
        // below.
        ui::DoEvents();
    }
    if (CurrentBox == 2) commitAmount();
    const std::string explanation = Text1->text().toStdString();
    // Only when both are missing is there nothing to record. An amount without an explanation goes
    // through, and so does an explanation with 0.00.
    if (explanation.empty() && Amount == Money()) {
        reject();
        return;
    }
    if (RecordPaidOut(st_, Amount, explanation))
        accept();
    else
        reject();
}

void PaidOut::command2_Click() { reject(); }

void PaidOut::command3_Click() {
    AuditLog(st_, AuditEvent::PaidOutDrawerOpened);
    OpenDrawer(st_, devices_);
    // Pressing the button may have taken the focus from the box being typed in; the touch build
    // gives it back.
    if (st_.Build == RegisterBuild::Touch) currentBox()->setFocus();
}

// Clears only the text: Amount keeps its last committed value until the next commit.
void PaidOut::command4_Click() {
    QLineEdit* box = currentBox();
    box->clear();
    box->setFocus();
}

// Digits go to whichever box had the focus last, so the explanation can hold numbers too.
void PaidOut::Tnumber1_Click(int index) { adjustpad::PadInto(currentBox(), index, true); }

void PaidOut::Letters1_Click(int index) {
    // Letters type into the explanation only; "<<" also rubs out the amount being typed.
    if (CurrentBox == 1) {
        Text1->setFocus();
    } else {
        Text2->setFocus();
        // Key 27 is "<<". With the amount box current, "A" only returns the focus there, while
        // "<<" carries on and erases.
        if (!(index == 27 && CurrentBox == 2)) return;
    }
    // Lets the focus change and its handler finish, so that currentBox() names the right box.
    ui::DoEvents();
    touch::TypeLetter(currentBox(), index);
}

void PaidOut::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (touch::ArrowKeys(KeyCode)) return;
    if (KeyCode == ui::vbKeyF2) {
        // Zero marks the key as used, so it is not handled again as an ordinary key.
        KeyCode = 0;
        command3_Click();
        return;
    }
    const touch::TouchPads* pads = touch::FindTouchPads(this);
    // The pads exist only in the touch build, hence the null check.
    if (pads && pads->EraseKey(KeyCode)) KeyCode = 0;
}

void PaidOut::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

// Returns once the window has closed. The caller is not told whether anything was recorded.
void ShowPaidOut(RegisterState& st, StationDevices& devices, QWidget* parent) {
    PaidOut window(st, devices, parent);
    ui::RunModal(window);
}
