// Small helpers that every program's windows share: text for SQL literals and typed money amounts.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace suite {

// The text with every apostrophe doubled, for use inside an SQL literal in apostrophes.
std::string SqlQuote(std::string_view text);

// Turns a typed money amount into a plain numeric text, in place: a text longer than 14 characters
// becomes "0"; commas go, one leading "$" goes; a numeric text stays; otherwise its leading number is
// taken ("12abc" gives "12"), and "0" when there is none.
void CleanMoneyText(std::string& text);

// Window placement: placement.cpp, in the common_windows library (windows only; procedures never place
// a window).

// Centres a window on the screen.
void CenterForm(QWidget& window);
// Centres a window on the full-screen work area; a left edge below 0 becomes 0, and a top more than 20
// twips above the screen becomes mainTop + 80 twips (mainTop: the main window's top, in twips).
void CenterFullScreen(QWidget& window, int mainTop);
// Centres a window across the screen, its top at the main window's top (in twips).
void CenterAtCRTop(QWidget& window, int mainTop);
// Moves the focus as Tab (mode 1) or Shift+Tab (mode 0) would; other modes do nothing.
void TabFocus(int mode);

}  // namespace suite
