// The keyboard build's form of the tender window: 9195 x 6420 twips, the toolbar without Erase, no keypad
// or quick-cash buttons, and a comment box beside each of the ten amount boxes ("Comments:"). Each box is
// checked and stored when the focus leaves it (an amount summed, a comment cut to 18 characters and kept
// in TenderState.Comments); Alt with an arrow key moves to the other box of the same row, and F2 fills
// only an amount box.
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/tender/tender.h"

namespace {

constexpr int kKbWidth = 9195, kKbHeight = 6420;
constexpr int kKbFrameTop = 630, kKbFrameHeight = 5430;
constexpr int kLabelWidth = 1425;                   // the captions left of the amount boxes, right-aligned
constexpr int kKbAmountLeft = 1512, kKbAmountWidth = 1236;
constexpr int kCommentLeft = 216, kCommentWidth = 1956;
constexpr int kKbBoxHeight = 324;
constexpr int kCommentLength = 18;

}  // namespace

void Tender::keyboardForm() {
    ui::Resize(*this, kKbWidth, kKbHeight);
    ui::Move(*Panel3D1, 0, 0, kKbWidth, 588);

    ui::Move(*SSFrame1, 210, kKbFrameTop, 3015, kKbFrameHeight);
    ui::Move(*Label5, 72, 250, kLabelWidth, 285);
    ui::Move(*Label6, kKbAmountLeft, 250, kKbAmountWidth, 285);
    ui::Move(*Label3, 72, 4752, kLabelWidth, 285);
    ui::Move(*Label4, kKbAmountLeft, 4752, kKbAmountWidth, 285);
    ui::Move(*Label10, 72, 5162, kLabelWidth, 285);
    ui::Move(*Label11, kKbAmountLeft, 5162, kKbAmountWidth, 285);

    SSFrame2 = new ui::Frame3D("Comments:", this);
    ui::Move(*SSFrame2, 3390, kKbFrameTop, 2355, kKbFrameHeight);
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        auto* box = new QLineEdit(SSFrame2);
        touch::SetFont(box, 0, true);
        box->installEventFilter(this);
        ui::On(box).GotFocus = [this, i] { Text2_GotFocus(i); };
        ui::On(box).LostFocus = [this, i] { Text2_LostFocus(i); };
        Text2[k] = box;
        ui::On(Text1[k]).LostFocus = [this, i] { Text1_LostFocus(i); };
        touch::SetFont(Label1[k], 8, false);  // the narrower column holds the longest names in smaller plain type
    }
    Label7 = new QLabel("ALT-Arrow to Adjacent Box", SSFrame2);
    touch::SetFont(Label7, 8, false, true);
    Label7->setAlignment(Qt::AlignCenter);
    ui::Move(*Label7, 0, 4830, 2355, 285);

    ui::Move(*SSFrame3, 5940, kKbFrameTop, 3075, 4785);
    ui::Move(*command1, 6555, 5550, 870, 735);
    ui::Move(*command2, 7815, 5550, 870, 735);
    ui::Move(*Label8, 210, 6150, 900, 255);
    // The receipt line ends before the OK button, whose foot it shares.
    ui::Move(*Label9, 1110, 6150, 5385, 255);
    ui::Move(*Frame1, 3024, 1800);
}

void Tender::placeKeyboardRows() {
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        const int top = 606 + 410 * i;
        ui::Move(*Text1[k], kKbAmountLeft, top, kKbAmountWidth, kKbBoxHeight);
        ui::Move(*Label1[k], 72, 652 + 410 * i, kLabelWidth, 285);
        ui::Move(*Text2[k], kCommentLeft, top, kCommentWidth, kKbBoxHeight);
    }
}

void Tender::keyboardAmountEntered(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    m_.CurrentColumn = 1;
    m_.CurrentSlot = static_cast<int16_t>(index);
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    if (box->text() == "0.00" || box->text() == "$0.00") box->clear();
    box->selectAll();
}

void Tender::Text1_LostFocus(int index) {
    touch::PaintBox(Text1[static_cast<size_t>(index)], st_.StationSettings.FocusColour,
                    st_.StationSettings.TextColour, false);
    int slot = index;
    sumtenders(slot);
}

void Tender::Text2_GotFocus(int index) {
    QLineEdit* box = Text2[static_cast<size_t>(index)];
    m_.CurrentSlot = static_cast<int16_t>(index);
    m_.CurrentColumn = 2;
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    box->deselect();
}

void Tender::Text2_LostFocus(int index) {
    const auto k = static_cast<size_t>(index);
    QLineEdit* box = Text2[k];
    const QString comment = box->text().left(kCommentLength);
    box->setText(comment);
    st_.TenderState.Comments[k] = comment.toStdString();
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

bool Tender::keyboardKey(int& KeyCode, int Shift) {
    const bool arrow = KeyCode == ui::vbKeyUp || KeyCode == ui::vbKeyDown || KeyCode == ui::vbKeyLeft ||
                       KeyCode == ui::vbKeyRight;
    if (arrow && (Shift & ui::vbAltMask) != 0) {
        const auto row = static_cast<size_t>(m_.CurrentSlot);
        (m_.CurrentColumn == 1 ? Text2[row] : Text1[row])->setFocus();
        KeyCode = 0;
        return true;
    }
    if (KeyCode == ui::vbKeyF2 && m_.CurrentColumn != 1) {
        ui::Beep();
        KeyCode = 0;
        return true;
    }
    if (KeyCode == ui::vbKeyF5) {
        KeyCode = 0;
        return true;
    }
    // The keys that open a window over this one: the box being edited is taken first, as leaving it
    // would, so that the activation when that window closes shows the entry instead of erasing it.
    if (KeyCode == ui::vbKeyF6 || KeyCode == ui::vbKeyF7 || KeyCode == ui::vbKeyF9 || KeyCode == ui::vbKeyF10)
        takeFocusedEntry();
    return false;
}

void Tender::takeFocusedEntry() {
    QWidget* focused = focusWidget();
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        if (focused == Text1[k]) Text1_LostFocus(i);
        if (focused == Text2[k]) Text2_LostFocus(i);
    }
}
