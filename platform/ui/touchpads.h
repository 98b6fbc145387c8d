// The on-screen keys of a touch-build dialog, as one part: its keypads (digits and letters that type into
// the box being edited), its Erase button and F5 as Erase. A dialog attaches the part in the touch build
// only; in the keyboard build the dialog has no keypad keys and no Erase button, and F5 erases nothing.
//
//   if (touchBuild) {
//       pads_ = new touch::TouchPads(this);    // a child of the dialog, found again by FindTouchPads
//       for (int i = 0; i < 13; ++i)
//           Tnumber1[i] = pads_->boldKey(captions[i], 14, [this, i] { Tnumber1_Click(i); });
//       command3 = pads_->erase(EntryCommandButton(this, "&Erase", 3150, 5250), [this] { command3_Click(); });
//   }
//   void W::Text1_KeyDown(int& KeyCode, int) { if (pads_ && pads_->EraseKey(KeyCode)) ... }
//   void W::Form_Activate() { touch::ColourKeys(Tnumber1, 13, 10, letterColour, functionColour); }
//
// The dialog places the keys (its own twips or layouts) and keeps its handlers: a key runs the handler it
// was made with, the Erase button and F5 run the erase given to `erase`. Colours are stored colour values
// passed as plain values: nothing here knows a program's settings.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace touch {

class TouchPads : public QObject {
public:
    explicit TouchPads(QWidget* dialog);

    // A key: it never takes the focus (the entry box keeps it) and is no default button; `touched` runs on
    // a click.
    ui::ColorButton* key(const std::string& caption, std::function<void()> touched);
    // The same with a bold caption, `points` in size (0 keeps the size).
    ui::ColorButton* boldKey(const std::string& caption, int points, std::function<void()> touched);
    // A plain key, coloured by a style sheet (PaintKey).
    QPushButton* plainKey(const QString& caption, std::function<void()> touched);
    // The 16-key number pad (captions of NumberPadCaption) laid out 7 8 9 up / 4 5 6 down / 1 2 3 left /
    // 0 . << (or -) right; key i runs `touched(i)`.
    QGridLayout* numberPad(std::array<QPushButton*, 16>& keys, bool minusKey, const std::function<void(int)>& touched);
    // The search keyboard: the 28 letter keys (LetterCaption) in three rows of ten, SPACE taking two
    // places, and beside them the 14-key number pad 7 8 9 left / 4 5 6 right / 1 2 3 - / 0 .; every key
    // `keyWidth` x `keyHeight` pixels. Letter key i runs `letter(i)`, number key i `number(i)`.
    QHBoxLayout* searchKeyboard(std::array<ui::ColorButton*, 28>& letters, std::array<ui::ColorButton*, 14>& numbers,
                                int keyWidth, int keyHeight, const std::function<void(int)>& letter,
                                const std::function<void(int)>& number);

    // The Erase button, made by the dialog where it stands: touching it, or F5 (EraseKey), runs `erase`.
    template <class Button>
    Button* erase(Button* button, std::function<void()> erase) {
        setErase(button, std::move(erase));
        return button;
    }
    // F5: runs the erase and returns true (the caller swallows the key or lets it go on, as its window
    // does). Any other key, or a part without an Erase button: false.
    bool EraseKey(int KeyCode) const;

    const std::vector<QPushButton*>& keys() const { return keys_; }
    QPushButton* eraseButton() const { return eraseButton_; }

private:
    QPushButton* adopt(QPushButton* key, std::function<void()> touched);
    void setErase(QPushButton* button, std::function<void()> erase);

    QWidget* dialog_;
    std::vector<QPushButton*> keys_;
    QPushButton* eraseButton_ = nullptr;
    std::function<void()> erase_;
};

// The pads attached to a dialog; nullptr when it has none.
TouchPads* FindTouchPads(const QWidget* dialog);

// ---- colours ----

// A key's back colour: a style sheet on a plain key, the key's own back colour on a colour key.
void PaintKey(QPushButton* key, int32_t colour);
inline void PaintKey(ui::ColorButton* key, int32_t colour) { key->setBackColor(colour); }

// The first `count` keys: those up to `lastLetterKey` in the letter-key colour, the others in the
// function-key colour. Keys that were never made (a dialog without pads) are passed over.
template <class Key, std::size_t N>
void ColourKeys(const std::array<Key*, N>& keys, int count, int lastLetterKey, int32_t letterColour,
                int32_t functionColour) {
    for (int i = 0; i < count && static_cast<std::size_t>(i) < N; ++i) {
        Key* key = keys[static_cast<std::size_t>(i)];
        if (key) PaintKey(key, i <= lastLetterKey ? letterColour : functionColour);
    }
}

// ---- the letter block ----

// The caption of letter key `index`: "A" to "Z", then "SPACE" and "<<".
std::string LetterCaption(int index);
// Where the letter keys stand (in twips): A to J, K to S and T to Z, then SPACE and "<<" (`gap` between
// them), in four rows `pitch` apart, each row starting `indent` further right than the one above.
struct LetterRows {
    int left, top, pitch, indent, keyWidth, keyHeight, spaceWidth, backWidth, gap;
};
void PlaceLetterKeys(const std::array<ui::ColorButton*, 28>& keys, const LetterRows& rows);

// ---- the case key ----

// The case key of a letter pad shows the letter case that the register's on-screen keyboards share
// (0 capitals, 32 small letters): "Caps On" in green for capitals, "Caps Off" in red for small letters.
void ShowCaseKey(ui::ColorButton* key, int16_t letterCase);
// The case key touched: the case switches (any case but capitals becomes capitals, capitals small letters) and the key shows it.
void SwitchCase(ui::ColorButton* key, int16_t& letterCase);

// ---- what the keys type ----

// What a key of the letter block types into `target` (nullptr: the focused control): 0 to 25 "A" to "Z"
// ("a" to "z" with `letterCase` 32, a window's case key), 26 a space, 27 Backspace. Other indexes do
// nothing.
void TypeLetter(QWidget* target, int index, int letterCase = 0);
// What a key of the digit block types: 0 to 9 the digits, 10 ".", 11 "-", 12 and 13 the caret left and
// right. Other indexes do nothing.
void TypeDigit(QWidget* target, int index);
// The keys of the 16-key number pad: 0 to 9 the digits, 10 ".", 11 "<<" (backspace) or "-" when
// `minusKey`, 12 and 13 the previous and next control, 14 and 15 the caret left and right. Runs on the
// focused control (the caller puts the focus in its box first), then lets pending events run.
void NumberPadAction(int index, bool minusKey);
// The caption of number pad key `index`.
QString NumberPadCaption(int index, bool minusKey);

}  // namespace touch
