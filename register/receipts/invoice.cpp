/*
 * Builds and runs the modal window that edits two caption lines held in memory,
 * Settings.Captions[5] and [6]. ShowInvoice constructs the form, Form_Load fills the boxes and
 * keeps a copy of both lines, and the button handler then stores, restores or rereads them. In the
 * touch build, pad keys act on the box named by CurrentBox, which Text1_GotFocus updates, so each
 * pad handler first gives that box the focus back. The keyboard build shares the same controls and
 * handlers but creates no pads, leaving pads_ null.
 */
#include "platform/ui/qtext.h"
#include "register/receipts/invoice.h"

#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/settingsfiles.h"

namespace {

using ui::Q;

// Window size and the places of its parts, in twips.
constexpr int kWidth = 9870;
constexpr int kHeight = 7410;
// The boxes end at 1500 + 6420 = 7920, which leaves 180 twips before the button column at 8100.
constexpr int kBoxLeft = 1500, kBoxWidth = 6420, kBoxHeight = 360;
constexpr int kLineTop[2] = {1260, 1860};
constexpr int kButtonLeft = 8100, kButtonWidth = 1620, kButtonHeight = 540;
constexpr int kKeyTop = 3840;
// The letter keys and the number pad beside them.
constexpr int kLetterPitch = 690, kLetterKey = 660;
// The pad's fourth column ends at 7170 + 3 * 660 + 630 = 9780, just inside the window width of
// 9870; a wider key or pitch needs a wider window.
constexpr int kNumberLeft = 7170, kNumberPitch = 660, kNumberKey = 630;

// The number pad's captions, key by key, and its places (column, row): 7 8 9 previous / 4 5 6 next /
// 1 2 3 left / 0 . # right.
const char* const kNumberCaptions[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", ".", "#", "\u25B2", "\u25BC", "\u25C4", "\u25BA"};
struct Place {
    int col, row;
};
// Indexed by key number like kNumberCaptions, so the two tables must stay in step. Key 7 at {0, 0}
// lands at left 7170, top 3840; key 15 at {3, 3} lands at left 7170 + 3 * 660 = 9150, top 3840 + 3
// * 690 = 5910.
constexpr Place kNumberPlaces[16] = {{0, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {0, 0},
                                     {1, 0}, {2, 0}, {1, 3}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};

}  // namespace

// Creates and places the controls only; the boxes stay empty until Form_Load runs.
Invoice::Invoice(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Invoice");
    setWindowTitle("Edit Invoice Lines ");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    ui::Resize(*this, kWidth, kHeight);
    setFixedSize(size());

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    touch::SetFont(Label1, 10, true);
    ui::Move(*Label1, 240, 180, 9390, 840);

    const char* const lineCaptions[2] = {"Line One:", "Line Two:"};
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        Label2[k] = new QLabel(lineCaptions[i], this);
        Label2[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(*Label2[k], 120, kLineTop[i], 1320, kBoxHeight);
        Text1[k] = new QLineEdit(this);
        Text1[k]->setObjectName(QString("Text1_%1").arg(i));
        ui::Move(*Text1[k], kBoxLeft, kLineTop[i], kBoxWidth, kBoxHeight);
    }

    const char* const buttonCaptions[3] = {"&OK", "&Cancel", "&Default Lines"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new ui::ColorButton(buttonCaptions[i], this);
        // Qt makes push buttons in a dialog answer Enter by default; that is turned off because
        // Form_KeyPress gives Enter to "&OK".
        b->setAutoDefault(false);
        ui::Move(*b, kButtonLeft, 1020 + i * 660, kButtonWidth, kButtonHeight);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        vaBtn1[static_cast<size_t>(i)] = b;
    }

    // Only this branch sets pads_, and Form_Load tests that pointer to know whether there are keys
    // and highlights to paint.
    if (st.Build == RegisterBuild::Touch) {
        // The letters on the left, their Erase and case keys at the end of the space row; the number pad on
        // the right.
        pads_ = new touch::TouchPads(this);
        for (int i = 0; i < 28; ++i)
            Letters1[static_cast<size_t>(i)] =
                pads_->boldKey(touch::LetterCaption(i), 0, [this, i] { Letters1_Click(i); });
        constexpr int kSpaceWidth = 2700, kBackWidth = 1020, kGap = 30, kIndent = 230;
        touch::PlaceLetterKeys({Letters1[0],  Letters1[1],  Letters1[2],  Letters1[3],  Letters1[4],  Letters1[5],
                                Letters1[6],  Letters1[7],  Letters1[8],  Letters1[9],  Letters1[10], Letters1[11],
                                Letters1[12], Letters1[13], Letters1[14], Letters1[15], Letters1[16], Letters1[17],
                                Letters1[18], Letters1[19], Letters1[20], Letters1[21], Letters1[22], Letters1[23],
                                Letters1[24], Letters1[25], Letters1[26], Letters1[27]},
                               {120, kKeyTop, kLetterPitch, kIndent, kLetterKey, kLetterKey, kSpaceWidth, kBackWidth,
                                kGap});
        const int lastRow = kKeyTop + 3 * kLetterPitch;
        // Left edge of Erase: 120 + 690 + 2700 + 30 + 1020 + 60 = 4620. The case key then runs
        // from 5700 to 6930, clear of the number pad at 7170.
        const int afterBack = 120 + 3 * kIndent + kSpaceWidth + kGap + kBackWidth + 2 * kGap;
        Letters1[28] = pads_->boldKey("Erase", 0, [this] { Letters1_Click(28); });
        ui::Move(*Letters1[28], afterBack, lastRow, 1020, kLetterKey);
        Letters1[29] = pads_->boldKey("Caps On", 0, [this] { Letters1_Click(29); });
        ui::Move(*Letters1[29], afterBack + 1020 + 2 * kGap, lastRow, 1230, kLetterKey);
        for (int i = 0; i < 16; ++i) {
            ui::ColorButton* b = pads_->boldKey(kNumberCaptions[i], 0, [this, i] { Tnumber1_Click(i); });
            ui::Move(*b, kNumberLeft + kNumberPlaces[i].col * kNumberPitch, kKeyTop + kNumberPlaces[i].row * kLetterPitch,
                     kNumberKey, kLetterKey);
            Tnumber1[static_cast<size_t>(i)] = b;
        }
        Tnumber1[12]->setToolTip("Previous line");
        Tnumber1[13]->setToolTip("Next line");
        Tnumber1[14]->setToolTip("Cursor left");
        Tnumber1[15]->setToolTip("Cursor right");
        // The focus handler is connected in this build alone, because it drives the highlight and
        // tells the pads which box to type into.
        for (int i = 0; i < 2; ++i) ui::On(Text1[static_cast<size_t>(i)]).GotFocus = [this, i] { Text1_GotFocus(i); };
    } else {
        // Runs after the shared controls exist, as it moves the label and buttons already made and
        // replaces the fixed size set above.
        keyboardForm();
    }

    touch::TabChain({Text1[0], Text1[1], vaBtn1[0], vaBtn1[1], vaBtn1[2]});
}

// Must run before the window is shown: it takes the copy that Cancel relies on.
void Invoice::Form_Load() {
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    Label1->setText("When an invoice style receipt is selected, two additional lines "
                    "are provided on the invoice for items such as Terms, PO Number, "
                    " Shipping Details, etc.");
    for (size_t k = 0; k < 2; ++k) {
        // The copy is needed because "&Default Lines" overwrites the captions in memory while the
        // window is still open.
        kept_[k] = st_.Settings.Captions[5 + k];
        Text1[k]->setText(Q(kept_[k]));
    }
    if (pads_) {
        for (int k = 0; k < 2; ++k) paintBox(k, false);
        const auto& t = st_.TouchSettings;
        touch::ColourKeys(Tnumber1, 16, 10, t.LetterKeyColour, t.FunctionKeyColour);
        touch::ColourKeys(Letters1, 29, 25, t.LetterKeyColour, t.FunctionKeyColour);
        // The case key shows the case that the keys will type.
        touch::ShowCaseKey(Letters1[29], st_.DialogExchange.LetterCase);
    }
    // Reset before the focus is set, so that Text1_GotFocus finds no other box to unpaint.
    CurrentBox = 0;
    Text1[0]->setFocus();
}

void Invoice::paintBox(int index, bool focused) {
    touch::PaintBox(Text1[static_cast<size_t>(index)], st_.StationSettings.FocusColour, st_.StationSettings.TextColour,
                    focused);
}

// Going from box 0 to box 1 unpaints 0, sets CurrentBox to 1 and paints 1. Focus moving on to a
// button changes nothing here, so the last box stays current.
void Invoice::Text1_GotFocus(int index) {
    if (index != CurrentBox) paintBox(CurrentBox, false);
    CurrentBox = index;
    paintBox(index, true);
}

// Pressing a pad key can take the focus from the box. The pending events are run at once so that
// the focus change is finished before a character or cursor key is sent.
void Invoice::refocus() {
    Text1[static_cast<size_t>(CurrentBox)]->setFocus();
    ui::DoEvents();
}

void Invoice::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (touch::ArrowKeys(KeyCode)) return;
    if (KeyCode == ui::vbKeyF3) {
        // Zeroed before the press to mark the key as used up.
        KeyCode = 0;
        touch::Press({vaBtn1[2], [this] { vaBtn1_Click(2); }});
    }
}

void Invoice::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {vaBtn1[0], [this] { vaBtn1_Click(0); }}, {vaBtn1[1], [this] { vaBtn1_Click(1); }});
}

void Invoice::vaBtn1_Click(int index) {
    auto& captions = st_.Settings.Captions;
    switch (index) {
        case 0:
            // The boxes themselves set no length limit, so the cut happens here: of 80 typed
            // characters the last two are dropped.
            for (size_t k = 0; k < 2; ++k) captions[5 + k] = Text1[k]->text().left(kLineLength).toStdString();
            done(QDialog::Accepted);
            return;
        case 1:
            // Typed text never reached the captions, but a reread through "&Default Lines" did, so
            // both lines are written back.
            captions[5] = kept_[0];
            captions[6] = kept_[1];
            done(QDialog::Rejected);
            return;
        case 2:
            // Refreshes the captions in memory first, then the boxes from them; anything typed and
            // not stored is replaced. kept_ is left alone, so Cancel still returns to the opening
            // lines.
            InInvoiceLines(st_);
            for (size_t k = 0; k < 2; ++k) Text1[k]->setText(Q(captions[5 + k]));
            refocus();
            return;
        default:
            return;
    }
}

void Invoice::Tnumber1_Click(int index) {
    if (index < 0 || index > 15) return;
    refocus();
    QLineEdit* box = Text1[static_cast<size_t>(CurrentBox)];
    if (index <= 10) {
        touch::TypeDigit(box, index);
    } else if (index == 11) {
        ui::SendChar(box, "#");
    } else if (index == 12 || index == 13) {
        // Moves on from whichever control has the focus, which refocus() has just made the current
        // box.
        suite::TabFocus(index == 12 ? 0 : 1);
    } else {
        ui::SendKey(box, index == 14 ? ui::vbKeyLeft : ui::vbKeyRight);
    }
}

void Invoice::Letters1_Click(int index) {
    if (index < 0 || index > 29) return;
    refocus();
    QLineEdit* box = Text1[static_cast<size_t>(CurrentBox)];
    if (index == 29) {
        touch::SwitchCase(Letters1[29], st_.DialogExchange.LetterCase);
    } else if (index == 28) {
        // Empties the whole line, not one character.
        box->clear();
    } else {
        touch::TypeLetter(box, index, st_.DialogExchange.LetterCase);
    }
}

// Returns nothing to the caller: the outcome is whatever the two captions hold once the modal run
// ends.
void ShowInvoice(RegisterState& st, QWidget* owner) {
    Invoice w(st, owner);
    w.Form_Load();
    ui::RunModal(w);
}
