// The keyboard build's form of the invoice lines window `Invoice`: the touch window's explanation, line
// boxes and buttons without its number pad, letter pad and case key, in a window no larger than they need
// (the buttons in a row under the boxes). The boxes keep their colours as the focus moves; everything is
// typed, Up and Down move between the controls, Enter is "&OK", Esc "&Cancel" and F3 "&Default Lines".
#include <QLabel>

#include "platform/ui/geometry.h"
#include "register/receipts/invoice.h"

namespace {

constexpr int kKbWidth = 8160;
constexpr int kKbHeight = 3360;
constexpr int kKbButtonTop = 2520, kKbButtonLeft = 1500, kKbButtonWidth = 1620, kKbButtonHeight = 540, kKbButtonPitch = 1800;

}  // namespace

void Invoice::keyboardForm() {
    setFixedSize(ui::tw(kKbWidth), ui::tw(kKbHeight));
    ui::Move(*Label1, 240, 180, kKbWidth - 480, 840);
    for (int i = 0; i < 3; ++i)
        ui::Move(*vaBtn1[static_cast<size_t>(i)], kKbButtonLeft + i * kKbButtonPitch, kKbButtonTop, kKbButtonWidth,
                 kKbButtonHeight);
}
