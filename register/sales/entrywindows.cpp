#include "register/sales/entrywindows.h"

#include <QPointer>
#include <QWidget>

#include "register/sales/crqty.h"
#include "register/sales/serial.h"

void InstallEntryWindows(RegisterState& st, QWidget* owner) {
    // The owner may go before the state's hooks are emptied: the hooks then open windows of their own.
    QPointer<QWidget> keeper(owner);
    RegisterState* s = &st;
    st.Window.AskQuantity = [s, keeper] { ShowCRQty(*s, keeper.data()); };
    st.Window.AskSerial = [s, keeper] { ShowSerial(*s, keeper.data()); };
}
