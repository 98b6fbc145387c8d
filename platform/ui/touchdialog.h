// The conventions the register's windows share: command buttons that Enter does not press, an entry
// box's colours with and without the focus, Enter as OK and Esc as Cancel, Up and Down between the
// controls. The on-screen keys of the touch build are a part of their own (touchpads.h).
//
//   touch::PaintBox(Text1, focusColour, textColour, true);   // the box being edited
//   void W::Form_KeyPress(int& KeyAscii) {
//       touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }},
//                          {command2, [this] { command2_Click(); }});
//   }
//   void W::Form_KeyDown(int& KeyCode, int) { if (touch::ArrowKeys(KeyCode)) return; ... }
//
// Colours are stored colour values (red + 256 × green + 65536 × blue), passed as plain values: nothing
// here knows a program's settings.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/ui/controls.h"
#include "platform/ui/modal.h"

class QPushButton;
class QWidget;

namespace touch {

// A command button that Enter does not press (Enter is the window's own key).
QPushButton* CommandButton(QWidget* parent, const QString& caption);

// ---- colours ----

// An entry box black on `focusColour` (focused), or in `textColour` on white.
void PaintBox(QWidget* box, int32_t focusColour, int32_t textColour, bool focused);
// Only the fore colour, on the default back colour.
void PaintText(QWidget* box, int32_t colour);

// ---- the window's keys ----

// A command as the keyboard presses it: the button takes the focus first (the box being left runs its
// leave check), pending events run, then the click. Without a button only the click runs.
struct Command {
    QPushButton* button = nullptr;
    std::function<void()> click;
};
void Press(const Command& command);
// Enter (13) presses `ok`, Esc (27) `cancel`; the character is swallowed. False for any other character.
bool EnterEscape(int& KeyAscii, const Command& ok, const Command& cancel);
// Up and Down move the focus to the previous and next control; the key is swallowed. False for other keys.
bool ArrowKeys(int& KeyCode);

// Opens window `W`, made on `state`, modally; true when it was closed with OK (accepted).
template <class W, class State>
bool ShowModal(State& state, QWidget* parent) {
    W window(state, parent);
    return ui::RunModal(window) == QDialog::Accepted;
}

// ---- building ----

// Each control's Tab goes to the next one in the list; controls a window does not have (nullptr: the
// touch build's Erase button in the keyboard build) are passed over.
void TabChain(std::initializer_list<QWidget*> controls);
// The font of a control: `points` (0 keeps the size), bold and italic.
void SetFont(QWidget* w, int points, bool bold, bool italic = false);
// A caption that wraps inside a narrow button (the button keeps it as its accessible name).
void WrapCaption(ui::ColorButton* button);

}  // namespace touch
