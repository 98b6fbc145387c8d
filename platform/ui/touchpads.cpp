/*
 * Builds on-screen keys for a dialog and turns a touch on one into a character, a key press or a
 * focus move. TouchPads makes the keys as children of the dialog and wires each to the handler it
 * is given; that handler usually ends in one of the free typing functions below. A key is known by
 * its index alone, so the caption, the place in the grid and the action for an index have to
 * agree. The keys refuse the focus, which leaves it in the box that receives the typing.
 */
#include "platform/ui/touchpads.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>
#include <utility>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace touch {

namespace {
constexpr const char* kObjectName = "TouchPads";
}  // namespace

TouchPads::TouchPads(QWidget* dialog) : QObject(dialog), dialog_(dialog) { setObjectName(kObjectName); }

// The common end of key, boldKey and plainKey: it sets the focus rules, connects the click and
// records the key in keys_. The dialog owns the button as its parent; keys_ only points to it.
QPushButton* TouchPads::adopt(QPushButton* key, std::function<void()> touched) {
    // With focus on click, the key would take the focus from the box it is meant to type into.
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    QObject::connect(key, &QPushButton::clicked, dialog_, std::move(touched));
    keys_.push_back(key);
    return key;
}

ui::ColorButton* TouchPads::key(const std::string& caption, std::function<void()> touched) {
    auto* b = new ui::ColorButton(caption, dialog_);
    adopt(b, std::move(touched));
    return b;
}

ui::ColorButton* TouchPads::boldKey(const std::string& caption, int points, std::function<void()> touched) {
    ui::ColorButton* b = key(caption, std::move(touched));
    QFont f = b->font();
    if (points > 0) f.setPointSize(points);
    f.setBold(true);
    b->setFont(f);
    return b;
}

QPushButton* TouchPads::plainKey(const QString& caption, std::function<void()> touched) {
    return adopt(new QPushButton(caption, dialog_), std::move(touched));
}

QGridLayout* TouchPads::numberPad(std::array<QPushButton*, 16>& keys, bool minusKey,
                                  const std::function<void(int)>& touched) {
    // Both `touched` and i are copied into the handler, because the reference and the loop
    // variable are gone by the time a key is clicked.
    for (int i = 0; i < 16; ++i)
        keys[static_cast<std::size_t>(i)] = plainKey(NumberPadCaption(i, minusKey), [touched, i] { touched(i); });
    auto* pad = new QGridLayout;
    // Key indexes by grid place: row 0, column 3 holds key 12, the up arrow, and row 3, column 1
    // holds key 10, the point.
    const int places[4][4] = {{7, 8, 9, 12}, {4, 5, 6, 13}, {1, 2, 3, 14}, {0, 10, 11, 15}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pad->addWidget(keys[static_cast<std::size_t>(places[r][c])], r, c);
    return pad;
}

void TouchPads::setErase(QPushButton* button, std::function<void()> erase) {
    eraseButton_ = button;
    erase_ = std::move(erase);
    button->setAutoDefault(false);
    // The handler reads erase_ at the click, so the button and F5 run the same function.
    QObject::connect(button, &QPushButton::clicked, dialog_, [this] { erase_(); });
}

bool TouchPads::EraseKey(int KeyCode) const {
    // erase_ is empty until setErase has run, and calling an empty std::function throws.
    if (KeyCode != ui::vbKeyF5 || !erase_) return false;
    erase_();
    return true;
}

TouchPads* FindTouchPads(const QWidget* dialog) {
    if (!dialog) return nullptr;
    // Looks at direct children only, which is where the constructor puts the part. The name
    // narrows the search and the cast confirms the type.
    for (QObject* child : dialog->children())
        if (child->objectName() == kObjectName)
            if (auto* pads = dynamic_cast<TouchPads*>(child)) return pads;
    return nullptr;
}

void PaintKey(QPushButton* key, int32_t colour) {
    key->setStyleSheet(QString("background-color: %1;").arg(ui::ToQColor(colour).name()));
}

QHBoxLayout* TouchPads::searchKeyboard(std::array<ui::ColorButton*, 28>& letters,
                                       std::array<ui::ColorButton*, 14>& numbers, int keyWidth, int keyHeight,
                                       const std::function<void(int)>& letter, const std::function<void(int)>& number) {
    constexpr int kKeyGap = 4;
    for (int i = 0; i < 28; ++i) letters[static_cast<size_t>(i)] = key(LetterCaption(i), [letter, i] { letter(i); });
    static const char* const kExtra[] = {".", "-", "\u25c0", "\u25b6"};
    for (int i = 0; i < 14; ++i) {
        // Indexes 10 to 13 take the extras: i = 12 gives kExtra[2], the left arrow. The order
        // matches TypeDigit.
        const std::string caption = i < 10 ? std::to_string(i) : std::string(kExtra[i - 10]);
        numbers[static_cast<size_t>(i)] = key(caption, [number, i] { number(i); });
    }
    for (QPushButton* k : letters) k->setFixedSize(keyWidth, keyHeight);
    for (QPushButton* k : numbers) k->setFixedSize(keyWidth, keyHeight);
    // SPACE spans two columns and the gap between them: with keyWidth 40 it is 2 * 40 + 4 = 84
    // wide.
    letters[26]->setFixedWidth(2 * keyWidth + kKeyGap);
    auto* letterGrid = new QGridLayout;
    letterGrid->setSpacing(kKeyGap);
    // Ten to a row: Z, index 25, lands in row 2, column 5, so SPACE can start at column 6 and "<<"
    // follows at column 8.
    for (int i = 0; i < 26; ++i) letterGrid->addWidget(letters[static_cast<size_t>(i)], i / 10, i % 10);
    letterGrid->addWidget(letters[26], 2, 6, 1, 2);
    letterGrid->addWidget(letters[27], 2, 8);
    auto* numberGrid = new QGridLayout;
    numberGrid->setSpacing(kKeyGap);
    // -1 marks a place without a key; it must be skipped before it is used as an index.
    const int pad[4][4] = {{7, 8, 9, 12}, {4, 5, 6, 13}, {1, 2, 3, 11}, {0, 10, -1, -1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (pad[r][c] >= 0) numberGrid->addWidget(numbers[static_cast<size_t>(pad[r][c])], r, c);
    auto* keys = new QHBoxLayout;
    keys->addLayout(letterGrid);
    keys->addSpacing(3 * kKeyGap);
    keys->addLayout(numberGrid);
    keys->addStretch();
    return keys;
}

std::string LetterCaption(int index) {
    if (index >= 0 && index <= 25) return std::string(1, static_cast<char>('A' + index));
    return index == 26 ? "SPACE" : "<<";
}

void PlaceLetterKeys(const std::array<ui::ColorButton*, 28>& keys, const LetterRows& r) {
    for (int i = 0; i < 26; ++i) {
        // Rows of ten, nine and seven letters, so index 9 (J) ends row 0, 10 (K) starts row 1 and
        // 19 (T) starts row 2.
        const int row = i < 10 ? 0 : i < 19 ? 1 : 2;
        const int col = row == 0 ? i : row == 1 ? i - 10 : i - 19;
        // With left 60, top 4800, indent 220 and pitch 660, M (index 12: row 1, column 2) stands
        // at 60 + 220 + 1320 = 1600 across and 5460 down.
        ui::Move(*keys[static_cast<std::size_t>(i)], r.left + row * r.indent + col * r.pitch, r.top + row * r.pitch,
                 r.keyWidth, r.keyHeight);
    }
    const int left = r.left + 3 * r.indent;
    const int top = r.top + 3 * r.pitch;
    ui::Move(*keys[26], left, top, r.spaceWidth, r.keyHeight);
    ui::Move(*keys[27], left + r.spaceWidth + r.gap, top, r.backWidth, r.keyHeight);
}

namespace {
constexpr int32_t kCapsOnColour = 256 * 192;  // green
constexpr int32_t kCapsOffColour = 192;       // red
}  // namespace

void ShowCaseKey(ui::ColorButton* key, int16_t letterCase) {
    if (!key) return;
    key->setCaption(letterCase == 32 ? "Caps Off" : "Caps On");
    key->setBackColor(letterCase == 32 ? kCapsOffColour : kCapsOnColour);
}

void SwitchCase(ui::ColorButton* key, int16_t& letterCase) {
    // The value toggles between 0 and 32; an unexpected one such as 5 goes to 0, so a second touch
    // always gives 32.
    letterCase = letterCase != 0 ? 0 : 32;
    ShowCaseKey(key, letterCase);
}

void TypeLetter(QWidget* target, int index, int letterCase) {
    // Only exactly 32 gives small letters: index 2 types "c" with 32 and "C" with any other value.
    if (index >= 0 && index <= 25)
        ui::SendChar(target, std::string(1, static_cast<char>((letterCase == 32 ? 'a' : 'A') + index)));
    else if (index == 26)
        ui::SendChar(target, " ");
    else if (index == 27)
        ui::SendKey(target, ui::vbKeyBack);
}

void TypeDigit(QWidget* target, int index) {
    if (index >= 0 && index <= 9)
        ui::SendChar(target, std::string(1, static_cast<char>('0' + index)));
    else if (index == 10)
        ui::SendChar(target, ".");
    else if (index == 11)
        ui::SendChar(target, "-");
    else if (index == 12)
        ui::SendKey(target, ui::vbKeyLeft);
    else if (index == 13)
        ui::SendKey(target, ui::vbKeyRight);
}

// Must stay in step with NumberPadAction: the same index and the same `minusKey` have to go to
// both, or key 11 shows one thing and does another.
QString NumberPadCaption(int index, bool minusKey) {
    if (index >= 0 && index <= 9) return QString::number(index);
    switch (index) {
        case 10: return ".";
        case 11: return minusKey ? "-" : "<<";
        case 12: return QString::fromUtf8("\u25b2");
        case 13: return QString::fromUtf8("\u25bc");
        case 14: return QString::fromUtf8("\u25c0");
        case 15: return QString::fromUtf8("\u25b6");
        default: return {};
    }
}

void NumberPadAction(int index, bool minusKey) {
    if (index >= 0 && index <= 9) {
        // A null target means the focused control, so the digit goes wherever the focus is at this
        // moment.
        ui::SendChar(nullptr, std::to_string(index));
        return;
    }
    switch (index) {
        case 10: ui::SendChar(nullptr, "."); break;
        case 11:
            if (minusKey)
                ui::SendChar(nullptr, "-");
            else
                ui::SendKey(nullptr, ui::vbKeyBack);
            break;
        case 12: ui::TabFocus(0); break;
        case 13: ui::TabFocus(1); break;
        case 14: ui::SendKey(nullptr, ui::vbKeyLeft); break;
        case 15: ui::SendKey(nullptr, ui::vbKeyRight); break;
        default: break;
    }
    // Runs the events the key has caused before the caller goes on. The digit keys return earlier
    // and skip this.
    ui::DoEvents();
}

}  // namespace touch
