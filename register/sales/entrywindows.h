// The line-entry windows behind the register's procedures: the quantity keypad and the serial-number
// window that a carry-along kit opens for its components (ExplodeKit's hooks AskQuantity and AskSerial).
//
//   CR cr(st, env);                     // the sales window fills its own hooks first
//   InstallEntryWindows(st, &cr);       // then these two
//
// The kit opens both windows without greying the touch keys.
#pragma once

#include <cstddef>

#include "platform/ui/controls.h"
#include "register/core/state.h"

class QLabel;
class QLineEdit;
class QWidget;

// Fills st.Window.AskQuantity (the keypad for the current line in DialogExchange.KeypadPriceMode) and
// st.Window.AskSerial (the serial-number window for the current line). `owner` is the sales window, which
// keeps the keypad; nullptr gives windows of their own.
void InstallEntryWindows(RegisterState& st, QWidget* owner = nullptr);

// ---- what the two windows share ----

// The head of a line-entry window `width` wide: the line's product code (bold) and description one over
// the prompt (bold, larger) and the entry box (large).
struct LineEntryHead {
    QLabel* code = nullptr;
    QLabel* description = nullptr;
    QLabel* prompt = nullptr;
    QLineEdit* box = nullptr;
};
LineEntryHead MakeLineEntryHead(QWidget* window, int width);
// The slot of the current line (TransHeader.CurrentLine) when it is one, else 0.
size_t EntryLineSlot(const RegisterState& st);
// Fills the head for the current line (blank without one) in the station's text colour and empties the box.
void ShowLineEntryHead(const RegisterState& st, const LineEntryHead& head);
// One of the OK, Cancel and Erase buttons along the foot of the window.
ui::ColorButton* EntryCommandButton(QWidget* window, const char* caption, int left, int top);
