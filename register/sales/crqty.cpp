/*
 * Asks for a quantity, price, payment or gift certificate amount for the current sale line and
 * writes it straight into that line. ShowCRQty finds or makes the window and runs it modally;
 * activation sets the texts for the mode in DialogExchange, and OK passes the typed text to
 * KeypadOK, which checks and stores it. The window is kept under its owner between uses, so
 * activation has to reset what the last use left. The touch build adds a key pad, while the
 * keyboard build works from the entry box alone.
 */
#include "platform/ui/qtext.h"
#include "register/sales/crqty.h"

#include <QCloseEvent>
#include <memory>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/enums.h"
#include "register/core/totals.h"
#include "register/sales/entrywindows.h"

namespace {

using ui::Q;

// The limit is on the text as typed, a leading dollar sign included: 14 characters are accepted,
// 15 are erased.
constexpr int kMaxKeypadText = 14;

// The leading number of a typed text as money. A number too large for any amount (an exponent typed from
// the keyboard) is kept beyond the limits, so that the range check reports it.
Money LeadingAmount(const std::string& text) {
    const Money beyond = Money::fromWhole(100000000000000LL);
    const Money v = suite::MoneyOfText(text);
    if (v > beyond) return beyond;
    if (v < -beyond) return -beyond;
    return v;
}

}  // namespace

KeypadTexts KeypadCaptions(int16_t priceMode, int16_t typeCode) {
    // Quantity mode comes first, whatever the line's type; the type matters only when a price is
    // asked for.
    if (priceMode == 0) return {"Enter Quantity:", "Quantity is Zero"};
    if (typeCode == LineType::Payment) return {"Enter Payment:", "Amount of Payment"};
    if (typeCode == LineType::GiftCertificate) return {"Gift Certificate Amount:", "Face Value of Gift Certificate"};
    return {"Enter Price:", "Sales Price is Zero"};
}

// Checks the text and stores it in the current line. The text is emptied when it is too long and
// when it was stored; in the other cases it is left for the user to correct.
KeypadOutcome KeypadOK(RegisterState& st, std::string& text) {
    if (rt::Len(text) > kMaxKeypadText) {
        text.clear();
        return KeypadOutcome::Erased;
    }
    if (text.empty()) return KeypadOutcome::Ignored;
    std::string t = text;
    // The sign is taken off a copy, so a refused text keeps it: "$12.50" is read as 12.50.
    if (!t.empty() && t.front() == '$') t.erase(0, 1);
    Money amount = LeadingAmount(t);
    const Money value = NumberCheck(amount);
    // A zero is taken only from a short text. "0.00" has 4 characters and stores zero, while
    // "00000" or "abcde" keeps the window open, as does a long number that the check turns into
    // zero.
    if (value.isZero() && rt::Len(t) > 4) return KeypadOutcome::StayOpen;

    const int line = st.TransHeader.CurrentLine;
    // Slot 0 is not a sale line, and the upper test keeps the write inside the arrays.
    if (line < 1 || line >= kLineSlots) return KeypadOutcome::StayOpen;
    const auto l = static_cast<size_t>(line);
    if (st.DialogExchange.KeypadPriceMode != 0) {
        st.SaleLine.Price[l] = value;
    } else {
        // The ban on negative values covers quantities only; a negative price passes this point.
        if (value.isNegative() && st.Settings.cell(SysDefCell::NoNegativeQty) != 0) return KeypadOutcome::StayOpen;
        st.SaleLine.Quantity[l] = value;
    }
    text.clear();
    // Set only after the value is in the line, so other code reading DialogExchange can tell a
    // stored entry from a refused one.
    st.DialogExchange.Confirmed = -1;
    return KeypadOutcome::Stored;
}

CRQty::CRQty(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("CRQty");
    setWindowTitle("Quantity");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    ui::Resize(*this, 4740, 6000);

    const LineEntryHead head = MakeLineEntryHead(this, 4440);
    Label1 = head.code;
    Label2 = head.description;
    Label3 = head.prompt;
    Label3->setText("Enter Quantity:");
    Text1 = head.box;
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };

    command1 = EntryCommandButton(this, "&OK", 150, 5250);
    command2 = EntryCommandButton(this, "&Cancel", 1650, 5250);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });

    // The touch build's pad, 7 8 9 << / 4 5 6 - / 1 2 3 . / 0, and its Erase button.
    if (st.Build != RegisterBuild::Touch) {
        // The keyboard build ends here without making pads_, which is why Text1_KeyDown tests it.
        keyboardForm();
        return;
    }
    pads_ = new touch::TouchPads(this);
    const char* captions[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "<<", "-"};
    struct Place {
        int col, row, span;
    };
    // Each place is column, row and width in keys, in the order of the captions: "0" lies in the
    // bottom row, two keys wide.
    const Place places[13] = {{0, 3, 2}, {0, 2, 1}, {1, 2, 1}, {2, 2, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1},
                              {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 2, 1}, {3, 0, 1}, {3, 1, 1}};
    for (int i = 0; i < 13; ++i) {
        ui::ColorButton* b = pads_->boldKey(captions[i], 14, [this, i] { Tnumber1_Click(i); });
        const Place& p = places[i];
        // Keys are 1080 by 810 with gaps of 30, hence steps of 1110 and 840. The double key also
        // covers the gap between: 2 * 1080 + 30 = 2190.
        ui::Move(*b, 150 + p.col * 1110, 1800 + p.row * 840, 1080 * p.span + 30 * (p.span - 1), 810);
        Tnumber1[static_cast<size_t>(i)] = b;
    }
    command3 = pads_->erase(EntryCommandButton(this, "&Erase", 3150, 5250), [this] { command3_Click(); });
}

void CRQty::Form_Activate() {
    // A kept window may still hold true from its last use; without this a cancelled entry would be
    // reported as stored.
    stored_ = false;
    // 1. Prompt and caption.
    const KeypadTexts t =
        KeypadCaptions(st_.DialogExchange.KeypadPriceMode, st_.SaleLine.TypeCode[EntryLineSlot(st_)]);
    Label3->setText(Q(t.prompt));
    setWindowTitle(Q(t.caption));
    // 2. Colours, the emptied box and the line.
    ShowLineEntryHead(st_, {Label1, Label2, Label3, Text1});
    // 3. Key colours.
    touch::ColourKeys(Tnumber1, 13, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    Text1->setFocus();
}

void CRQty::command1_Click() {
    // KeypadOK empties only this copy, so the box itself is cleared in the cases below.
    std::string text = Text1->text().toStdString();
    switch (KeypadOK(st_, text)) {
        case KeypadOutcome::Erased:
            Text1->clear();
            Text1->setFocus();
            return;
        case KeypadOutcome::Ignored:
        case KeypadOutcome::StayOpen:
            Text1->setFocus();
            return;
        case KeypadOutcome::Stored:
            Text1->clear();
            stored_ = true;
            done(QDialog::Accepted);
            return;
    }
}

void CRQty::command2_Click() {
    // stored_ stays false from the activation and the sale line is untouched.
    Text1->clear();
    done(QDialog::Rejected);
}

void CRQty::command3_Click() {
    Text1->clear();
    Text1->setFocus();
}

void CRQty::Tnumber1_Click(int index) {
    // The indexes follow the captions: 0 to 9 are the digits, 10 the point, 11 the backspace and
    // 12 the minus sign.
    if (index < 0 || index > 12) return;
    Text1->setFocus();
    if (index <= 9) {
        ui::SendChar(Text1, std::string(1, static_cast<char>('0' + index)));
    } else if (index == 10) {
        ui::SendChar(Text1, ".");
    } else if (index == 11) {
        ui::SendKey(Text1, ui::vbKeyBack);
    } else {
        ui::SendChar(Text1, "-");
    }
}

void CRQty::Text1_KeyPress(int& KeyAscii) {
    // Enter and Escape run the same handlers as the OK and Cancel buttons.
    touch::EnterEscape(KeyAscii, {nullptr, [this] { command1_Click(); }}, {nullptr, [this] { command2_Click(); }});
}

void CRQty::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (pads_) pads_->EraseKey(KeyCode);
}

void CRQty::closeEvent(QCloseEvent* e) {
    // The close box: nothing is stored, and the keypad is made afresh next time.
    Text1->clear();
    // Marks the window as used up: ShowCRQty deletes it after the modal run, and LoadCRQty will
    // not hand it out again.
    unloaded_ = true;
    ui::Dialog::closeEvent(e);
}

CRQty* LoadCRQty(RegisterState& st, QWidget* owner) {
    if (owner) {
        if (auto* k = owner->findChild<CRQty*>("CRQty", Qt::FindDirectChildrenOnly)) {
            // A kept window is reused only if it works on the same register state and was not
            // closed by its box; otherwise it is deleted and replaced.
            if (&k->state() == &st && !k->unloaded()) return k;
            delete k;
        }
    }
    auto* k = new CRQty(st, owner);
    suite::CenterFullScreen(*k, owner ? ui::Top(*owner->window()) : 0);
    return k;
}

bool ShowCRQty(RegisterState& st, QWidget* owner) {
    if (!owner) {
        // Without an owner nobody would keep the window, so it lives for this one call only.
        std::unique_ptr<CRQty> k(LoadCRQty(st, nullptr));
        ui::RunModal(*k);
        return k->stored();
    }
    CRQty* k = LoadCRQty(st, owner);
    ui::RunModal(*k);
    // Read before the window may be deleted on the next line. A window ended by OK or Cancel stays
    // with its owner for the next time.
    const bool stored = k->stored();
    if (k->unloaded()) delete k;
    return stored;
}
