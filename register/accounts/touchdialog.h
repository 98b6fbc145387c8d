// The conventions the register's touch windows share: keys that never take the focus and type into the
// box being edited, the letter and function key colours, an entry box's colours with and without the
// focus, Enter as OK and Esc as Cancel, Up and Down between the controls.
//
//   Tnumber1[i] = touch::TouchKey(this, caption);            // a key that leaves the focus in the box
//   touch::ColourKeys(Tnumber1, 14, 10, st.TouchSettings);   // 0-10 letter colour, 11-13 function colour
//   void W::Form_KeyPress(int& KeyAscii) {
//       touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }},
//                          {command2, [this] { command2_Click(); }});
//   }
//   void W::Form_KeyDown(int& KeyCode, int) { if (touch::ArrowKeys(KeyCode)) return; ... }
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/modal.h"
#include "register/core/state.h"

class QPushButton;
class QWidget;

namespace touch {

// ---- keys ----

// A touch key: it never takes the focus (the entry box keeps it) and is no default button.
QPushButton* PadKey(QWidget* parent, const QString& caption);
ui::ColorButton* TouchKey(QWidget* parent, const std::string& caption);
// The same with a bold caption, `points` in size (0 keeps the size).
ui::ColorButton* BoldKey(QWidget* parent, const std::string& caption, int points);
// A command button that Enter does not press (Enter is the window's own key).
QPushButton* CommandButton(QWidget* parent, const QString& caption);

// A key's back colour (a stored colour value): a style sheet on a plain button, the button's own back
// colour on a colour button.
void PaintKey(QPushButton* key, int32_t colour);
inline void PaintKey(ui::ColorButton* key, int32_t colour) { key->setBackColor(colour); }

// The first `count` keys: those up to `lastLetterKey` in the letter-key colour, the others in the
// function-key colour.
template <class Key, std::size_t N>
void ColourKeys(const std::array<Key*, N>& keys, int count, int lastLetterKey, const TouchSettingsRecord& t) {
    for (int i = 0; i < count && static_cast<std::size_t>(i) < N; ++i)
        PaintKey(keys[static_cast<std::size_t>(i)], i <= lastLetterKey ? t.LetterKeyColour : t.FunctionKeyColour);
}

// The caption of letter key `index`: "A" to "Z", then "SPACE" and "<<".
std::string LetterCaption(int index);
// Where the letter keys stand (in twips): A to J, K to S and T to Z, then SPACE and "<<" (`gap` between
// them), in four rows `pitch` apart, each row starting `indent` further right than the one above.
struct LetterRows {
    int left, top, pitch, indent, keyWidth, keyHeight, spaceWidth, backWidth, gap;
};
void PlaceLetterKeys(const std::array<ui::ColorButton*, 28>& keys, const LetterRows& rows);

// What a key of the letter block types into `target` (nullptr: the focused control): 0 to 25 "A" to "Z",
// 26 a space, 27 Backspace. Other indexes do nothing.
void TypeLetter(QWidget* target, int index);
// What a key of the digit block types: 0 to 9 the digits, 10 ".", 11 "-", 12 and 13 the caret left and
// right. Other indexes do nothing.
void TypeDigit(QWidget* target, int index);

// ---- colours ----

// An entry box black on the station's focus colour (focused), or in the station's text colour on white.
void PaintBox(QWidget* box, const RegisterState& st, bool focused);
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

// Opens window `W` on the state modally; true when it was closed with OK (accepted).
template <class W>
bool ShowModal(RegisterState& st, QWidget* parent) {
    W window(st, parent);
    return ui::RunModal(window) == QDialog::Accepted;
}

// ---- building ----

// Each control's Tab goes to the next one in the list.
void TabChain(std::initializer_list<QWidget*> controls);
// The font of a control: `points` (0 keeps the size), bold and italic.
void SetFont(QWidget* w, int points, bool bold, bool italic = false);
// A caption that wraps inside a narrow button (the button keeps it as its accessible name).
void WrapCaption(ui::ColorButton* button);

}  // namespace touch
