/*
 * Takes one product at a time through look-up, amounts and apply. Moving on from the code box runs
 * showProduct, which keeps its result in shown_; vaBtn2_Click hands that and the typed amounts to
 * QuickApply, then resets the window for the next code. In the touch build State tells which box
 * is being edited (1 code, 2 adjustment, 3 new cost, 0 during a look-up) and the pads follow it,
 * while the keyboard build looks up on the code box's LostFocus. Text1_GotFocus is often called
 * right after setFocus, so its work is done even when no focus event arrives; running it twice
 * does no harm.
 */
#include "register/sales/invqwik.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/audit.h"
#include "register/sales/prodsel.h"

namespace {
const char* const kNotFound = "Product Not Found in Database.";
}

invqwik::invqwik(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("invqwik");
    setWindowTitle("Quick Inventory Adjustments");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The index fixes each label's use: 4, 8, 9 and 11 start empty and receive stock, current
    // cost, average cost and description, and 5 receives the line about the last apply.
    const char* captions[12] = {"Inventory Adjustment:", "New Current Cost:", "", "Current Inventory:", "", "",
                                "Current Cost:", "Average Cost:", "", "", "Item Description:", ""};
    for (size_t i = 0; i < Label3.size(); ++i) Label3[i] = new QLabel(captions[i], this);
    Label3[5]->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel("Enter/Scan Product Code:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text2->setObjectName("Text2");
    Text3->setObjectName("Text3");
    Check1 = new ui::Check3D("Update Average Cost (F3)", this);
    vaBtn2 = touch::CommandButton(this, "Apply");
    const bool keyboard = st.Build == RegisterBuild::Keyboard;
    const char* names[4] = {"Close", "LookUp", "Clear", "Erase"};
    // In the keyboard build the loop stops at 3, so vaBtn1[3] stays null and the layout loop below
    // has to skip it.
    for (size_t i = 0; i < (keyboard ? 3u : 4u); ++i) {
        vaBtn1[i] = touch::CommandButton(this, names[i]);
        QObject::connect(vaBtn1[i], &QPushButton::clicked, this, [this, i] { vaBtn1_Click(static_cast<int>(i)); });
    }
    QObject::connect(vaBtn2, &QPushButton::clicked, this, [this] { vaBtn2_Click(); });
    QObject::connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    // Qt raises textEdited for the user's edits, not for setText or clear. Typing therefore
    // removes the old product's values, which would otherwise stand beside a different code, while
    // a code filled in by the program leaves them alone.
    QObject::connect(Text1, &QLineEdit::textEdited, this, [this] {
        for (int i : {11, 4, 8, 9}) Label3[static_cast<size_t>(i)]->clear();
    });
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Text1).KeyDown = [this](int& k, int s) { Text1_KeyDown(k, s); };
    ui::On(Text1).KeyPress = [this](int& k) { Text1_KeyPress(k); };
    if (keyboard) {
        keyboardHandlers();
    } else {
        ui::On(Text2).GotFocus = [this] { amountGotFocus(2); };
        ui::On(Text3).GotFocus = [this] { amountGotFocus(3); };
    }
    ui::On(Text2).LostFocus = [this] { paintAmount(Text2, false); };
    ui::On(Text3).LostFocus = [this] { paintAmount(Text3, false); };
    ui::On(Text2).KeyDown = [this](int& k, int s) { amountKeyDown(2, k, s); };
    ui::On(Text3).KeyDown = [this](int& k, int s) { amountKeyDown(3, k, s); };
    ui::On(Text2).KeyPress = [this](int& k) { amountKeyPress(k); };
    ui::On(Text3).KeyPress = [this](int& k) { amountKeyPress(k); };

    auto* form = new QGridLayout;
    form->addWidget(heading, 0, 0);
    form->addWidget(Text1, 0, 1);
    const int rows[4][2] = {{10, 11}, {3, 4}, {6, 8}, {7, 9}};
    for (int r = 0; r < 4; ++r) {
        form->addWidget(Label3[static_cast<size_t>(rows[r][0])], r + 1, 0);
        form->addWidget(Label3[static_cast<size_t>(rows[r][1])], r + 1, 1);
    }
    form->addWidget(Label3[0], 5, 0);
    form->addWidget(Text2, 5, 1);
    form->addWidget(Label3[1], 6, 0);
    form->addWidget(Text3, 6, 1);
    form->addWidget(Check1, 7, 1);
    form->addWidget(Label3[5], 8, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(vaBtn2);
    for (QPushButton* b : vaBtn1)
        if (b) buttons->addWidget(b);
    buttons->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addLayout(form, 1);
    upper->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper);
    if (!keyboard) {
        pads_ = new touch::TouchPads(this);
        auto* letters = new QGridLayout;
        for (int i = 0; i < 27; ++i) {
            Letters1[static_cast<size_t>(i)] =
                pads_->boldKey(i < 26 ? std::string(1, static_cast<char>('A' + i)) : "<<", 12,
                               [this, i] { Letters1_Click(i); });
            letters->addWidget(Letters1[static_cast<size_t>(i)], i / 9, i % 9);
        }
        auto* pads = new QHBoxLayout;
        pads->addLayout(letters, 1);
        pads->addLayout(pads_->numberPad(Tnumber1, true, [this](int i) { Tnumber1_Click(i); }));
        top->addLayout(pads);
    }
}

void invqwik::Form_Load() {
    adjustSize();
    suite::CenterFullScreen(static_cast<QWidget&>(*this), parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    vaBtn2->setEnabled(false);
    LookingUp = 0;
    touch::PaintBox(Text1, st_.StationSettings.BoxBackColour, st_.StationSettings.BoxTextColour, true);
    paintAmount(Text2, false);
    paintAmount(Text3, false);
    touch::ColourKeys(Tnumber1, 16, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 27, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    // The tick stays set even when the box is hidden below; QuickApply works out no average while
    // NoAverageCost is 1, whatever is passed.
    Check1->setValue(1);
    if (st_.Settings.Cells[SysDefCell::NoAverageCost] == 1) {
        Label3[7]->hide();
        Label3[9]->hide();
        Check1->hide();
    }
    AuditLog(st_, AuditEvent::QuickAdjustStart);
}

QLineEdit* invqwik::stateBox() const { return State == 2 ? Text2 : State == 3 ? Text3 : Text1; }

void invqwik::paintAmount(QLineEdit* box, bool focused) {
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, focused);
}

// Entering the code box starts over: amounts meant for one product must not be applied to another,
// so both are cleared, and Apply is off until a look-up succeeds or an amount box is entered.
void invqwik::Text1_GotFocus() {
    State = 1;
    vaBtn2->setEnabled(false);
    vaBtn1[1]->setEnabled(true);
    Text2->clear();
    Text3->clear();
    if (st_.Settings.Cells[SysDefCell::NoAverageCost] == 0) Check1->setEnabled(false);
}

void invqwik::amountGotFocus(int box) {
    if (State == 1) {
        // A found product makes Text1_LostFocus move the focus to Text2, whose GotFocus can come
        // back into this method; State 0 keeps that nested call from looking up again.
        State = 0;  // the look-up runs
        lostfocus1();
        // After a look-up the focus belongs to the adjustment box, or to the code box when nothing
        // was found, so entering the new cost box stops here.
        if (box == 3 || !shown_.found) return;
    }
    State = static_cast<int16_t>(box);
    enterAmount(box);
}

void invqwik::enterAmount(int box) {
    vaBtn2->setEnabled(true);
    paintAmount(box == 2 ? Text2 : Text3, true);
    // Box 2 is remembered as 1 and box 3 as 2, the numbering Check1_Click tests.
    LastAmountBox = static_cast<int16_t>(box - 1);
}

void invqwik::toAdjustment() {
    // The box's own GotFocus (the keyboard build: the code box's LostFocus) runs the look-up when the
    // window has the focus; without it, run it here.
    const int before = lookups_;
    Text2->setFocus();
    if (st_.Build == RegisterBuild::Keyboard) {
        if (lookups_ == before) Text1_LostFocus();
        return;
    }
    if (lookups_ == before && State == 1) amountGotFocus(2);
}

bool invqwik::showProduct() {
    // Counted before the outcome is known, so toAdjustment sees that a failed look-up has run too
    // and does not repeat it with a second beep.
    ++lookups_;
    shown_ = getinventory2(st_, rt::Trim(Text1->text().toStdString()));
    if (!shown_.found) {
        ui::Beep();
        Label3[4]->setText(kNotFound);
        ui::DoEvents();
        vaBtn2->setEnabled(false);
        ui::DoEvents();
        return false;
    }
    Label3[11]->setText(QString::fromStdString(shown_.description));
    Label3[4]->setText(QString::fromStdString(shown_.inventory));
    Label3[8]->setText(QString::fromStdString(shown_.cost));
    Label3[9]->setText(QString::fromStdString(shown_.average));
    // The new cost box starts as an exact copy of the shown cost, and QuickApply compares the two
    // texts. Left at "5.00" while another station has changed the cost to 5.50, it writes 5.50;
    // changed to "6.00", it writes 6.00.
    Text3->setText(QString::fromStdString(shown_.cost));
    vaBtn2->setEnabled(true);
    vaBtn1[1]->setEnabled(false);
    if (st_.Settings.Cells[SysDefCell::NoAverageCost] == 0) Check1->setEnabled(true);
    return true;
}

bool invqwik::Text1_LostFocus() {
    // The chooser taking the focus must not count as leaving the code box, which is empty at that
    // point.
    if (LookingUp == 1) return false;
    if (!showProduct()) {
        Text1->setFocus();
        Text1_GotFocus();
        return false;
    }
    Text2->setFocus();
    return true;
}

// Calls amountGotFocus itself in case Text2's focus event did not come; State is no longer 1 by
// then, so this cannot start another look-up.
void invqwik::lostfocus1() {
    if (!Text1_LostFocus()) return;
    amountGotFocus(2);
    ui::DoEvents();
}

void invqwik::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyDown) {
        KeyCode = 0;
        toAdjustment();
        ui::DoEvents();
    } else if (KeyCode == ui::vbKeyF9) {
        KeyCode = 0;
        vaBtn1_Click(1);
    } else if (KeyCode == ui::vbKeyF5) {
        KeyCode = 0;
        Text1->clear();
    }
}

void invqwik::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        toAdjustment();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        vaBtn1_Click(0);
    }
}

void invqwik::amountKeyDown(int box, int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyUp) {
        KeyCode = 0;
        (box == 2 ? static_cast<QWidget*>(Text1) : Text2)->setFocus();
        if (box == 2) Text1_GotFocus();
        ui::DoEvents();
    } else if (KeyCode == ui::vbKeyDown && box == 2) {
        KeyCode = 0;
        Text3->setFocus();
        ui::DoEvents();
    } else if (KeyCode == ui::vbKeyF3) {
        KeyCode = 0;
        Check1->setValue(Check1->value() == 1 ? 0 : 1);
    } else if (KeyCode == ui::vbKeyF5) {
        KeyCode = 0;
        Text1->clear();
        Text1->setFocus();
        Text1_GotFocus();
    }
}

void invqwik::amountKeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        vaBtn2_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        vaBtn1_Click(0);
    }
}

// Clicking the check box can take the focus from the amounts; it goes back to the one entered
// last.
void invqwik::Check1_Click() { (LastAmountBox == 1 ? Text2 : Text3)->setFocus(); }

void invqwik::Letters1_Click(int index) {
    if (index == 26) {
        stateBox()->setFocus();
        ui::DoEvents();
        touch::TypeLetter(stateBox(), 27);
        return;
    }
    // Amounts take no letters: the key only returns the focus to the amount box, leaving its text
    // and the code as they are.
    if (State == 2 || State == 3) {
        stateBox()->setFocus();
        return;
    }
    Text1->setFocus();
    ui::DoEvents();
    touch::TypeLetter(Text1, index);
}

void invqwik::Tnumber1_Click(int index) {
    // NumberPadAction is given no box, so the box being edited must have the focus before it runs.
    stateBox()->setFocus();
    ui::DoEvents();
    touch::NumberPadAction(index, true);
}

void invqwik::vaBtn1_Click(int index) {
    switch (index) {
        case 0: done(QDialog::Rejected); break;
        case 1:
            Text1->clear();
            // Set before the chooser opens and dropped before Enter is played below: while it is
            // 1, Text1_LostFocus refuses to look up, and that would include the chosen code.
            LookingUp = 1;
            Text1->setFocus();
            Text1_GotFocus();
            ui::DoEvents();
            ShowProdSel(st_, Text1, this, true);
            LookingUp = 0;
            if (!st_.DialogExchange.ProdSelCodes[4].empty()) {
                Text1->setText(QString::fromStdString(st_.DialogExchange.ProdSelCodes[4]));
                // Playing Enter sends the chosen code down the same path as a typed one.
                // Text1_GotFocus above has put State at 1, which the touch build needs in order to
                // look the code up.
                int enter = 13;
                Text1_KeyPress(enter);
                ui::DoEvents();
            }
            break;
        case 2:
            Text1->clear();
            Text1->setFocus();
            Text1_GotFocus();
            break;
        case 3:
            // Erase empties just the box being edited, whereas Clear starts the product over.
            stateBox()->clear();
            stateBox()->setFocus();
            break;
        default: break;
    }
}

void invqwik::vaBtn2_Click() {
    // Enter in an amount box calls this method directly, past the button, so the disabled state
    // has to be tested here too.
    if (!vaBtn2->isEnabled()) return;
    QuickApplyInput in;
    in.code = rt::Trim(Text1->text().toStdString());
    in.adjustment = Text2->text().toStdString();
    in.newCost = Text3->text().toStdString();
    in.shownCost = shown_.cost;
    in.shownAverage = shown_.average;
    // When ticked, an adjustment above 0 gives a weighted average: 10 on hand at 4.00 plus 10 at
    // 5.00 makes (40 + 50) / 20 = 4.50. An adjustment of 0 or less leaves the stored average as it
    // is.
    in.updateAverage = Check1->value() == 1;
    const QuickApplyResult r = QuickApply(st_, in);
    Text2->setText(QString::fromStdString(r.adjustmentText));
    Text3->setText(QString::fromStdString(r.newCostText));
    // Only a written adjustment replaces the summary, and the clearing below leaves it out, so it
    // stays readable while the next code is entered.
    if (r.written) Label3[5]->setText(QString::fromStdString(r.summary));
    Text1->clear();
    for (int i : {11, 4, 8, 9}) Label3[static_cast<size_t>(i)]->clear();
    Text1->setFocus();
    Text1_GotFocus();
    ui::DoEvents();
}

void ShowInvqwik(RegisterState& st, QWidget* parent) {
    invqwik w(st, parent);
    w.Form_Load();
    ui::RunModal(w);
}
