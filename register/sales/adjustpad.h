// Pieces that the line adjustment, transaction option, tax, discount and rental windows share: their touch
// keys, the colours of an entry box with and without the focus, box texts, and the value of a typed amount.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/money.h"
#include "register/core/state.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace adjustpad {

// A touch key: it never takes the focus (the entry boxes keep it) and is no default button.
QPushButton* PadKey(QWidget* parent, const QString& caption);
// A key's back colour (a stored colour value).
void PaintKey(QPushButton* key, int32_t colour);
// An entry box black on the station's focus colour (focused), or in the station's text colour on white.
void PaintBox(QWidget* box, const RegisterState& st, bool focused);
// Only the fore colour (the station's text colour), on white.
void PaintText(QWidget* box, int32_t colour);

std::string Text(const QLineEdit* box);
void SetText(QLineEdit* box, const std::string& text);

// The numeric value of a plain numeric text (as CleanMoneyText leaves it) as money: exact for decimal texts,
// the leading number otherwise; a value beyond money's range is clamped to it (and so fails NumberCheck).
Money MoneyValue(std::string_view text);

// The keys of a 16-key pad: 0 to 9 the digits, 10 ".", 11 "<<" (backspace) or "-" when `minusKey`, 12 and
// 13 the previous and next control, 14 and 15 the caret left and right. Runs on the focused control (the
// caller puts the focus in its box first).
void PadAction(int index, bool minusKey);
// The caption of pad key `index`.
QString PadCaption(int index, bool minusKey);

}  // namespace adjustpad
