// The keyboard build's handlers of the sign-on window `password`: the window is the touch build's class
// without its keys, Erase button and F5 (no TouchPads is attached). The commission-ID window `ID` needs
// no handler of its own there: without its keys it is the keyboard build's form as it is.
#include <QLineEdit>

#include "platform/ui/form.h"
#include "register/core/signon.h"

// Entering a box colours it for editing; the keyboard build has no keys to aim, so which box is being
// edited is not recorded.
void password::keyboardFocusHandlers() {
    ui::On(Text1).GotFocus = [this] { colourBox(Text1, true); };
    ui::On(Text2).GotFocus = [this] { colourBox(Text2, true); };
}
