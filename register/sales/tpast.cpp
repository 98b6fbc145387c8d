/*
 * Runs a modal window that turns typed or tapped text into a block and sequence number in the
 * register state. The keypad feeds the same text box as the keyboard, so nothing is parsed until
 * OK. Each way of closing passes through done, which reports a cancel unless OK has just set
 * closing_. Success writes nothing to DialogResult, so a caller that tests it for a negative value
 * needs it non-negative before the window opens.
 */
#include "register/sales/tpast.h"

#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/sales/entrywindows.h"
#include "register/sales/pastflow.h"

TPast::TPast(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("TPast");
    setWindowTitle("Past Transaction Number");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    const bool touchBuild = st.Build == RegisterBuild::Touch;
    // The keyboard form is wider and has no keypad.
    const int width = touchBuild ? 4560 : 5625;
    ui::Resize(*this, width, touchBuild ? 5400 : 2325);

    Label1 = new QLabel("Enter Transaction Number:", this);
    touch::SetFont(Label1, 10, true);
    ui::Move(*Label1, 240, 180, width - 480, 300);
    Text1 = new QLineEdit(this);
    touch::SetFont(Text1, 14, true);
    ui::Move(*Text1, 240, 540, width - 480, 480);
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };

    const int buttonsTop = touchBuild ? 4560 : 1320;
    Command1 = EntryCommandButton(this, "&OK", 240, buttonsTop);
    Command2 = EntryCommandButton(this, "&Cancel", 1740, buttonsTop);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // On the keyboard form pads_, Command3 and the Tnumber1 entries stay null, so handlers shared
    // by both builds must allow for that.
    if (!touchBuild) return;
    // The keypad: 7 8 9 / 4 5 6 / 1 2 3 / 0 . <<, and the Erase button.
    pads_ = new touch::TouchPads(this);
    const char* captions[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "<<"};
    struct Place {
        int col, row;
    };
    // Indexed by key number, not by position on the screen. Key 5 is {1, 1}, so it lands at 1155 +
    // 750 = 1905 across and 1200 + 750 = 1950 down; keys 720 wide on a 750 pitch leave a gap of
    // 30.
    const Place places[12] = {{0, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1},
                              {2, 1}, {0, 0}, {1, 0}, {2, 0}, {1, 3}, {2, 3}};
    constexpr int kKey = 750;
    for (int i = 0; i < 12; ++i) {
        ui::ColorButton* b = pads_->boldKey(captions[i], 14, [this, i] { Tnumber1_Click(i); });
        ui::Move(*b, 1155 + places[i].col * kKey, 1200 + places[i].row * kKey, 720, 720);
        Tnumber1[static_cast<size_t>(i)] = b;
    }
    Command3 = pads_->erase(EntryCommandButton(this, "&Erase", 3240, buttonsTop), [this] { Command3_Click(); });
    // Three buttons across the narrower touch window, each wholly inside it.
    constexpr int kButton = 1260, kGap = 90;
    // Replaces the positions given above. The buttons start at 240, 1590 and 2940, and the last
    // ends at 4200, inside the 4560 width.
    for (int i = 0; QWidget* b : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                                  static_cast<QWidget*>(Command3)})
        ui::Move(*b, 240 + i++ * (kButton + kGap), buttonsTop, kButton, 600);
}

void TPast::Form_Activate() {
    Text1->clear();
    touch::PaintText(Text1, st_.StationSettings.TextColour);
    touch::ColourKeys(Tnumber1, 12, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    Text1->setFocus();
}

void TPast::Command1_Click() {
    const std::optional<PastNumber> number = ParsePastNumber(Text1->text().toStdString());
    if (!number) {
        ui::MsgBox("Invalid Transaction Number", ui::vbOKOnly + ui::vbCritical, RegisterTitle(st_));
        Text1->setFocus();
        return;
    }
    // Written only after the text has parsed, so a refused entry leaves the earlier block and
    // sequence in place.
    st_.Numbering.PastBlock = number->block;
    st_.Numbering.PastSequence = number->sequence;
    // Must come before done, which would otherwise mark the accepted number as cancelled.
    closing_ = true;
    done(QDialog::Accepted);
}

void TPast::Command2_Click() {
    Text1->clear();
    done(QDialog::Rejected);
}

void TPast::Command3_Click() {
    Text1->clear();
    Text1->setFocus();
}

void TPast::Tnumber1_Click(int index) {
    if (index < 0 || index > 11) return;
    // Tapping a key can take the focus from the box; it is given back, and pending events run,
    // before the key is sent.
    Text1->setFocus();
    ui::DoEvents();
    if (index <= 9)
        touch::TypeDigit(Text1, index);
    else if (index == 11)
        touch::TypeLetter(Text1, 27);  // "<<": a backspace
}

void TPast::Text1_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {Command1, [this] { Command1_Click(); }}, {Command2, [this] { Command2_Click(); }});
}

void TPast::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Zeroing the code keeps the box from acting on a key the pad has already handled.
    if (pads_ && pads_->EraseKey(KeyCode)) KeyCode = 0;
}

void TPast::done(int r) {
    if (!closing_) st_.DialogExchange.DialogResult = -1;
    // Cleared after the test so that the flag covers one close only.
    closing_ = false;
    ui::Dialog::done(r);
}

void ShowTPast(RegisterState& st, QWidget* owner) {
    TPast w(st, owner);
    suite::CenterFullScreen(w, owner ? ui::Top(*owner->window()) : 0);
    ui::RunModal(w);
}
