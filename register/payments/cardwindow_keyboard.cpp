// The keyboard build's form of the card entry window `Transaction`: the touch window's boxes and buttons
// without the pads, the Erase button or F5, in a window of 7890 x 4155. One card picture stands where the
// zip code and address boxes open; MultiCharge's name and picture sit in the top left corner.
//
// The number box takes its own keys: the key preview is off while it has the focus, so that Enter ends a
// keyed number and a swipe's track is read there, and its KeyDown handler takes Up, Down and F3. Leaving
// the box turns the preview on for the other boxes and sets the issuer; a keyed number, with address
// verification on, opens the address boxes and brings the focus back to the number.
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "register/payments/cardwindow.h"

void Transaction::keyboardForm() {
    setFixedSize(ui::tw(7890), ui::tw(4155));

    Image1 = new QLabel(this);
    Image1->setGeometry(ui::tw(3000), ui::tw(2880), ui::tw(1284), ui::tw(792));
    Image1->setPixmap(CardPicture(false, ui::tw(1284), ui::tw(792)));

    Image2 = new QLabel(this);
    Image2->setGeometry(ui::tw(120), ui::tw(60), ui::tw(540), ui::tw(345));
    Image2->setPixmap(CardPicture(true, ui::tw(540), ui::tw(345)));
    Label8 = new QLabel("MultiCharge", this);
    Label8->setGeometry(ui::tw(750), ui::tw(105), ui::tw(1500), ui::tw(255));
    QFont arial("Arial");
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    Label8->setFont(arial);
    QPalette dark = Label8->palette();
    dark.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label8->setPalette(dark);
    Image2->hide();
    Label8->hide();

    ui::On(CCNumber).GotFocus = [this] { KeyPreview = false; };
    ui::On(CCNumber).LostFocus = [this] { CardNumberLeft(); };
}
