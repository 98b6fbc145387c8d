/*
 * Builds and runs the modal window that takes a serial number for the current sale line.
 * ShowSerial makes the window, runs it and returns its stored_ flag. The constructor either hands
 * over to keyboardForm or wires the touch keys, whose clicks type into Text1. OK passes the text
 * through storeNumber into SaleLine, and both OK and Cancel empty the box before closing.
 */
#include "platform/ui/qtext.h"
#include "register/sales/serial.h"

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/sales/entrywindows.h"

namespace {

using ui::Q;

}  // namespace

// The cut comes before the trim, so leading blanks use up part of the length: three blanks
// followed by 25 characters store only the first 22 of them.
std::string SerialNumberOf(const std::string& typed) {
    // Characters, not bytes: a typed "é" is one character of the number.
    const QString first = QString::fromStdString(typed).left(kSerialNumberLength);
    return rt::Trim(first.toStdString());
}

std::string SerialCaption(int16_t typeCode) {
    return typeCode == LineType::GiftCertificate ? "Gift Certificate Serial Number Required" : "Serial Number Required";
}

serial::serial(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("serial");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    const bool touchForm = st.Build == RegisterBuild::Touch;

    const LineEntryHead head = MakeLineEntryHead(this, touchForm ? 9180 : 6060);
    Label1 = head.code;
    Label2 = head.description;
    Label3 = head.prompt;
    Label3->setText("Enter Serial Number:");
    Text1 = head.box;
    // The keyboard form returns before any key or button is made, so pads_, the buttons and both
    // key arrays stay null there.
    if (!touchForm) {
        keyboardForm();
        return;
    }
    ui::Resize(*this, 9480, 5820);
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };

    vaBtn1 = EntryCommandButton(this, "&OK", 150, 5040);
    vaBtn2 = EntryCommandButton(this, "&Cancel", 1650, 5040);
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    QObject::connect(vaBtn2, &QPushButton::clicked, this, [this] { vaBtn2_Click(); });

    // The touch build's keys: letters in three rows of ten, nine and seven, then SPACE and "<<"; digits
    // in a block on the right; and the Erase button.
    pads_ = new touch::TouchPads(this);
    constexpr int kKey = 690;
    // Each handler captures i by value, so every key keeps its own index after the loop has ended.
    for (int i = 0; i < 28; ++i)
        Letters1[static_cast<size_t>(i)] =
            pads_->boldKey(touch::LetterCaption(i), 12, [this, i] { Letters1_Click(i); });
    touch::PlaceLetterKeys(Letters1, {150, 1800, kKey, 240, 660, 660, 3420, 1350, 60});

    const char* digits[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "<", ">"};
    struct Place {
        int col, row;
    };
    // Column and row of each key, in the order of digits: "7" is at {0, 0}, the top left at 7200,
    // 1800, and "0" at {0, 3}, which gives 7200, 3870. The two arrays must change together.
    const Place places[14] = {{0, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1},
                              {0, 0}, {1, 0}, {2, 0}, {1, 3}, {2, 3}, {0, 4}, {2, 4}};
    for (int i = 0; i < 14; ++i) {
        const Place& p = places[i];
        ui::ColorButton* b = pads_->boldKey(digits[i], 12, [this, i] { Tnumber1_Click(i); });
        ui::Move(*b, 7200 + p.col * kKey, 1800 + p.row * kKey, 660, 660);
        Tnumber1[static_cast<size_t>(i)] = b;
    }
    Tnumber1[12]->setToolTip("Cursor left");
    Tnumber1[13]->setToolTip("Cursor right");
    vaBtn3 = pads_->erase(EntryCommandButton(this, "&Erase", 3150, 5040), [this] { vaBtn3_Click(); });
}

void serial::Form_Activate() {
    // Clears the result of an earlier activation, so stored() tells only what happened since this
    // one.
    stored_ = false;
    // 1. Colours, the line and the emptied box.
    ShowLineEntryHead(st_, {Label1, Label2, Label3, Text1});
    // 2. Caption.
    setWindowTitle(Q(SerialCaption(st_.SaleLine.TypeCode[EntryLineSlot(st_)])));
    // 3. Key colours.
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    Text1->setFocus();
}

void serial::storeNumber() {
    const int line = st_.TransHeader.CurrentLine;
    // A current line outside 1 to kLineSlots - 1 writes nothing and leaves stored_ false; slot 0
    // is never written.
    if (line >= 1 && line < kLineSlots) {
        st_.SaleLine.SerialNumber[static_cast<size_t>(line)] = SerialNumberOf(Text1->text().toStdString());
        stored_ = true;
    }
}

void serial::vaBtn1_Click() {
    // The number must be taken before the box is cleared, or an empty one would be stored.
    storeNumber();
    Text1->clear();
    done(QDialog::Accepted);
}

void serial::vaBtn2_Click() {
    Text1->clear();
    done(QDialog::Rejected);
}

void serial::vaBtn3_Click() {
    Text1->clear();
    Text1->setFocus();
}

void serial::Letters1_Click(int index) {
    if (index < 0 || index > 27) return;
    // Clicking a key can take the focus from the box, so it is given back, and pending events run,
    // before the letter is typed.
    Text1->setFocus();
    ui::DoEvents();
    touch::TypeLetter(Text1, index);
}

void serial::Tnumber1_Click(int index) {
    if (index < 0 || index > 13) return;
    Text1->setFocus();
    ui::DoEvents();
    touch::TypeDigit(Text1, index);
}

void serial::Text1_KeyPress(int& KeyAscii) {
    // Enter and Esc run the button handlers, so keys and buttons store and close alike.
    touch::EnterEscape(KeyAscii, {nullptr, [this] { vaBtn1_Click(); }}, {nullptr, [this] { vaBtn2_Click(); }});
}

void serial::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (pads_) pads_->EraseKey(KeyCode);
}

bool ShowSerial(RegisterState& st, QWidget* owner) {
    serial w(st, owner);
    suite::CenterFullScreen(w, owner ? ui::Top(*owner->window()) : 0);
    ui::RunModal(w);
    // The flag is returned rather than the dialog's result because a keyboard build click can
    // store a number before Esc rejects the dialog.
    return w.stored();
}
