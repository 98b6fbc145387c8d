// The keyboard build's form of the invoice lines window `Invoice`: the touch window's explanation, line
// boxes and buttons without its number pad, letter pad and case key, in a window no larger than they need
// (the buttons in a row under the boxes). The boxes keep their colours as the focus moves; everything is
// typed, Up and Down move between the controls, Enter is "&OK", Esc "&Cancel" and F3 "&Default Lines".
#include <QLabel>

#include "platform/ui/geometry.h"
#include "register/receipts/invoice.h"

namespace {

constexpr int kWidth = 8160;
constexpr int kHeight = 3360;
constexpr int kButtonTop = 2520, kButtonLeft = 1500, kButtonWidth = 1620, kButtonHeight = 540, kButtonPitch = 1800;

}  // namespace

void Invoice::keyboardForm() {
    setFixedSize(ui::tw(kWidth), ui::tw(kHeight));
    ui::Move(*Label1, 240, 180, kWidth - 480, 840);
    for (int i = 0; i < 3; ++i)
        ui::Move(*vaBtn1[static_cast<size_t>(i)], kButtonLeft + i * kButtonPitch, kButtonTop, kButtonWidth,
                 kButtonHeight);
}
