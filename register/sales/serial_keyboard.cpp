// The keyboard build's form of the serial-number window: no keys and no buttons. A click in the box
// stores what it holds and leaves the window open; Enter stores and closes; Esc closes, and the line
// keeps the number it had (one a click stored included).
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touchdialog.h"
#include "register/sales/serial.h"

void serial::keyboardForm() {
    ui::Resize(*this, 6360, 2235);
    Label4 = new QLabel("(Enter Serial Number, then press Enter--or press Esc to Cancel.)", this);
    touch::SetFont(Label4, 8, false);
    ui::Move(*Label4, 150, 1755, 6060, 285);
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { keyboardText1_KeyPress(KeyAscii); };
    Text1->installEventFilter(this);
}

void serial::Text1_Click() { storeNumber(); }

void serial::keyboardText1_KeyPress(int& KeyAscii) {
    if (KeyAscii != 13 && KeyAscii != 27) return;
    const bool enter = KeyAscii == 13;
    KeyAscii = 0;
    if (enter) storeNumber();
    Text1->clear();
    done(enter ? QDialog::Accepted : QDialog::Rejected);
}

bool serial::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        Text1_Click();
    return ui::Dialog::eventFilter(watched, e);
}
