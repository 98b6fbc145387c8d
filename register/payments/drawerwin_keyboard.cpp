// The keyboard build's form of the drawer totals window `Drawer`: the touch window without its pad, Erase
// button or F4, in a window of 4890 x 6255 twips with its rows 410 twips apart and the buttons beside the
// frame. The boxes show the station's money format; entering a box selects its text and highlights it,
// leaving it cleans, checks and shows the amount again. "&Print", "C&lear" and OK move the focus on and
// back to the cash box first, so that the box being typed is checked before they act.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/runtime/format.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "register/payments/drawerwin.h"
#include "register/sales/adjustpad.h"

namespace {

constexpr int kRowPitch = 410;
constexpr int kLabelLeft = 120, kLabelWidth = 1680;
constexpr int kKbBoxLeft = 1860, kKbBoxWidth = 1275, kKbBoxHeight = 330;

}  // namespace

void Drawer::keyboardForm() {
    ui::Resize(*this, 4890, 6255);
    ui::Move(*SSFrame1, 120, 60, 3255, 5640);
    ui::Move(*Label2, kLabelLeft, 408, kLabelWidth, 255);
    ui::Move(*Label5, kKbBoxLeft, 408, kKbBoxWidth, 255);
    for (int i = 0; i < 12; ++i) {
        const auto k = static_cast<size_t>(i);
        ui::Move(*Text1[k], kKbBoxLeft, 706 + kRowPitch * i, kKbBoxWidth, kKbBoxHeight);
        ui::Move(*Label1[k], kLabelLeft, 752 + kRowPitch * i, kLabelWidth, 255);
        ui::On(Text1[k]).GotFocus = [this, i] { keyboardGotFocus(i); };
        ui::On(Text1[k]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    int top = 240;
    for (QPushButton* b : {command1, command2, command3, command4}) {
        ui::Move(*b, 3495, top, 1215, 495);
        top += 600;
    }
}

void Drawer::keyboardGotFocus(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    box->selectAll();
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
}

void Drawer::Text1_LostFocus(int index) {
    const auto k = static_cast<size_t>(index);
    const Money amount = adjustpad::CheckedAmount(adjustpad::Text(Text1[k]), "########0.00");
    Amounts.amounts[k] = amount;
    adjustpad::SetText(Text1[k], rt::Format(amount, st_.Station.MoneyFormat));
    touch::PaintBox(Text1[k], st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void Drawer::keyboardSettle() {
    ui::TabFocus(1);
    ui::DoEvents();
    Text1[0]->setFocus();
    ui::DoEvents();
}
