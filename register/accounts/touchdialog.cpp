/*
 * Supplies the pieces touch windows are built from: keys that leave the focus where it is, senders
 * that turn a key index into typing, colours set by style sheet, and shared handling of Enter, Esc
 * and the arrows. LetterCaption, PlaceLetterKeys and TypeLetter use one numbering, 0 to 25 for the
 * letters, 26 for the space and 27 for Backspace, so they must change together. Nothing here keeps
 * state between calls.
 */
#include "register/accounts/touchdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "common/posboth.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace touch {

QPushButton* PadKey(QWidget* parent, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // click one instead of reaching the window's own key handling.
    b->setAutoDefault(false);
    return b;
}

ui::ColorButton* TouchKey(QWidget* parent, const std::string& caption) {
    auto* b = new ui::ColorButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

ui::ColorButton* BoldKey(QWidget* parent, const std::string& caption, int points) {
    ui::ColorButton* b = TouchKey(parent, caption);
    SetFont(b, points, true);
    return b;
}

// Unlike PadKey it keeps the normal focus policy, so a click or Press can move the focus to it.
QPushButton* CommandButton(QWidget* parent, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

void PaintKey(QPushButton* key, int32_t colour) {
    key->setStyleSheet(QString("background-color: %1;").arg(ui::ToQColor(colour).name()));
}

std::string LetterCaption(int index) {
    if (index >= 0 && index <= 25) return std::string(1, static_cast<char>('A' + index));
    return index == 26 ? "SPACE" : "<<";
}

void PlaceLetterKeys(const std::array<ui::ColorButton*, 28>& keys, const LetterRows& r) {
    for (int i = 0; i < 26; ++i) {
        // The rows hold 10, 9 and 7 letters. Index 12 ("M") gives row 1 and column 2, so it stands
        // at left + indent + 2 * pitch, one pitch below the top.
        const int row = i < 10 ? 0 : i < 19 ? 1 : 2;
        const int col = row == 0 ? i : row == 1 ? i - 10 : i - 19;
        ui::Move(*keys[static_cast<std::size_t>(i)], r.left + row * r.indent + col * r.pitch, r.top + row * r.pitch,
                 r.keyWidth, r.keyHeight);
    }
    const int left = r.left + 3 * r.indent;
    const int top = r.top + 3 * r.pitch;
    ui::Move(*keys[26], left, top, r.spaceWidth, r.keyHeight);
    ui::Move(*keys[27], left + r.spaceWidth + r.gap, top, r.backWidth, r.keyHeight);
}

void TypeLetter(QWidget* target, int index) {
    if (index >= 0 && index <= 25)
        ui::SendChar(target, std::string(1, static_cast<char>('A' + index)));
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

void PaintBox(QWidget* box, const RegisterState& st, bool focused) {
    const QColor back = focused ? ui::ToQColor(st.StationSettings.FocusColour) : QColor(Qt::white);
    const QColor fore = focused ? QColor(Qt::black) : ui::ToQColor(st.StationSettings.TextColour);
    box->setStyleSheet(QString("background-color: %1; color: %2;").arg(back.name(), fore.name()));
}

// The call replaces the widget's whole style sheet, so a background set earlier by PaintBox is
// dropped.
void PaintText(QWidget* box, int32_t colour) {
    box->setStyleSheet(QString("color: %1;").arg(ui::ToQColor(colour).name()));
}

void Press(const Command& command) {
    if (command.button) {
        command.button->setFocus();
        ui::DoEvents();
    }
    if (command.click) command.click();
}

bool EnterEscape(int& KeyAscii, const Command& ok, const Command& cancel) {
    if (KeyAscii != 13 && KeyAscii != 27) return false;
    // The choice is taken before KeyAscii is zeroed; tested afterwards, Enter would be treated as
    // Esc.
    const bool enter = KeyAscii == 13;
    KeyAscii = 0;
    Press(enter ? ok : cancel);
    return true;
}

bool ArrowKeys(int& KeyCode) {
    if (KeyCode != ui::vbKeyUp && KeyCode != ui::vbKeyDown) return false;
    const int mode = KeyCode == ui::vbKeyUp ? 0 : 1;
    KeyCode = 0;
    suite::TabFocus(mode);
    return true;
}

void TabChain(std::initializer_list<QWidget*> controls) {
    QWidget* const* c = controls.begin();
    // Written as i + 1 < size because size - 1 would wrap round for an empty list. Three controls
    // a, b, c give the pairs a-b and b-c.
    for (std::size_t i = 0; i + 1 < controls.size(); ++i) QWidget::setTabOrder(c[i], c[i + 1]);
}

void SetFont(QWidget* w, int points, bool bold, bool italic) {
    QFont f = w->font();
    if (points > 0) f.setPointSize(points);
    f.setBold(bold);
    // Italic is only ever switched on: false keeps the font's present slant, while bold is set
    // either way.
    if (italic) f.setItalic(true);
    w->setFont(f);
}

// The label takes its size from the button as it is now and does not follow later resizing, so
// size the button first. It lets mouse events through, so that clicks still reach the button
// beneath.
void WrapCaption(ui::ColorButton* button) {
    auto* label = new QLabel(button->text(), button);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(button->rect().adjusted(2, 2, -2, -2));
    button->setAccessibleName(button->text());
    button->setText(QString());
}

}  // namespace touch
