// The line-entry windows behind the register's procedures: the quantity keypad and the serial-number
// window that a carry-along kit opens for its components (ExplodeKit's hooks AskQuantity and AskSerial).
//
//   CR cr(st, env);                     // the sales window fills its own hooks first
//   InstallEntryWindows(st, &cr);       // then these two
//
// The kit opens both windows without greying the touch keys.
#pragma once

#include "register/core/state.h"

class QWidget;

// Fills st.Window.AskQuantity (the keypad for the current line in DialogExchange.KeypadPriceMode) and
// st.Window.AskSerial (the serial-number window for the current line). `owner` is the sales window, which
// keeps the keypad; nullptr gives windows of their own.
void InstallEntryWindows(RegisterState& st, QWidget* owner = nullptr);
