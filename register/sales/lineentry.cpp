// The sales window's entry box: its keys, Enter (EnterText on what the box holds), the refresh when the
// focus comes back from a window that changed the transaction, and what the road of a new line asks of
// the window.
#include <QAction>
#include <QString>

#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/accounts/info.h"
#include "register/accounts/onthefly.h"
#include "register/sales/cr.h"

// ---- the keys of the box ------------------------------------------------------------------------------

void CR::Text1_KeyPress(int& KeyAscii) {
    // While the touch menu panel shows, its Exit button is the default and the cancel button.
    if ((KeyAscii == 13 || KeyAscii == 27) && Frame2 && Frame2->isVisible()) {
        KeyAscii = 0;
        command1_Click();
        return;
    }
    if (KeyAscii == 13) {
        KeyAscii = 0;
        EnterLine();
        return;
    }
    if (KeyAscii != 27) return;
    KeyAscii = 0;
    const bool empty = Text1->text().isEmpty();
    Text1->clear();
    if (!empty) return;
    if (ui::MsgBox("Exit Cash Register?", ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, RegisterTitle(st_)) !=
        ui::vbYes)
        return;
    menufilearray_Click(8);
}

void CR::Form_Activate() { Text1_GotFocus(); }

void CR::Text1_GotFocus() { EntryBoxRefresh(st_, *this); }

void CR::Text1_Click() { EnterText(st_, *this, Text1->text().toStdString()); }

// ---- what the road of a new line asks of the window -----------------------------------------------------

void CR::SetEntryText(const std::string& text) { Text1->setText(QString::fromStdString(text)); }

void CR::DoEvents() { ui::DoEvents(); }

bool CR::ProductInformationFirst() {
    QAction* next = menuviewarray[4];
    QAction* always = menuviewarray[5];
    if (!(next && next->isChecked()) && !(always && always->isChecked())) return false;
    if (next) next->setChecked(false);
    Image1->setVisible(always && always->isChecked());
    return true;
}

void CR::ShowProductInformation(const std::string& code) { ShowInfo(st_, code, this); }

bool CR::MakeProductOnTheFly() {
    return ShowOnthefly(st_, *this, this);
}
