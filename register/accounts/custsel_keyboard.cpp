// The keyboard build's form of the customer selection `CustSel`: the touch build's class without its keys,
// Erase button and F5 (no TouchPads is attached). The controls stand in fixed places, 5985 twips across;
// the search part lies below the short height (3140 twips) and is uncovered only by growing the window to
// 4768 twips when a search is chosen: nothing is enabled or disabled. Each activation starts again short,
// in code entry, with both boxes empty.
#include "platform/ui/geometry.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/custsel.h"
#include "register/accounts/lookup.h"

void CustSel::keyboardPlaces() {
    // The code box under its label, the three searches down the left, OK and Cancel beside them.
    ui::Move(*Label1, 120, 180, 2640, 315);
    ui::Move(*Text1, 2820, 150, 2880, 360);
    ui::Move(*Command3, 120, 720, 3480, 450);
    ui::Move(*command4, 120, 1260, 3480, 450);
    ui::Move(*command5, 120, 1800, 3480, 450);
    ui::Move(*command1, 3840, 1260, 1860, 450);
    ui::Move(*Command2, 3840, 1800, 1860, 450);
    // The search part, below the short height even where the window has no frame.
    ui::Move(*Label4, 120, 3150, 5580, 255);
    ui::Move(*Label2, 120, 3450, 2640, 300);
    ui::Move(*Text2, 2820, 3420, 2880, 345);
    ui::Move(*Label3, 120, 3780, 5580, 240);
    ui::Move(*Label5, 120, 4020, 5580, 240);
    touch::TabChain({Text1, Command3, command4, command5, command1, Command2, Text2});
}

void CustSel::keyboardActivate() {
    ui::Resize(*this, kKeyboardWidth, kShortHeight);
    st_.DialogExchange.LookupMode = 0;
    active_ = 1;
    for (QLineEdit* box : {Text1, Text2}) {
        touch::PaintText(box, st_.StationSettings.TextColour);
        box->clear();
    }
    touch::PaintText(Label1, kRed);
    Text1->setReadOnly(false);
    Text1->setFocusPolicy(Qt::StrongFocus);
    Text2->setFocusPolicy(Qt::NoFocus);
    Text1->setFocus();
    // The look-up list, ready for OK.
    if (!list_) list_ = std::make_unique<LookUp>(st_, parentWidget());
}

void CustSel::startKeyboardSearch(int16_t mode, const char* caption) {
    st_.DialogExchange.LookupMode = mode;
    Label4->setText(caption);
    st_.CurrentCustomer.CustomerCode.clear();
    ui::Resize(*this, kKeyboardWidth, kTallHeight);
    touch::PaintText(Label1, kDarkGrey);
    Text1->clear();
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text2->setFocusPolicy(Qt::StrongFocus);
    active_ = 2;
    Text2->setFocus();
}
