// The keyboard build's form of the printer selection window `printselect`: the touch window without its
// two arrow buttons. The list holds the focus when the window opens, so the list's own Up and Down keys
// move the selection; Enter (OK) and Esc (Cancel) stay the window's, as in the touch build.
#include <QListWidget>

#include "register/receipts/printselect.h"

void printselect::keyboardForm() { List1->setFocus(); }
