// The keyboard build's load of the receipt window `receipt`: the window is centred on the full-screen work
// area (below the sales window's top when it is taller than that area) where the touch build centres it
// on the screen. The rest of its load is the touch build's: the text locked, the "Printing...." notice
// hidden and the first activation still to come.
#include "platform/ui/geometry.h"
#include "common/posboth.h"
#include "register/receipts/receiptwin.h"

void receipt::keyboardPlace(QWidget* owner) { suite::CenterFullScreen(*this, owner ? ui::Top(*owner->window()) : 0); }
