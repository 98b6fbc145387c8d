// What the line-entry windows share: the quantity keypad CRQty and the serial-number window, which the
// sales window opens for a line (and for a carry-along kit's components, SalesScreen's AskQuantity and
// AskSerial).
#pragma once

#include <cstddef>

#include "platform/ui/controls.h"
#include "register/core/state.h"

class QLabel;
class QLineEdit;
class QWidget;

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
