// The back office's text and screen helpers that its windows call: text replacement, the two ways of
// quoting a text for a query's apostrophes, the money range check, the tax-file check with the
// office's title, the arithmetic of centring a window on a small screen, and a menu caption without its
// access-key marks.
#pragma once

#include <optional>
#include <string>

#include "office/core/state.h"
#include "platform/runtime/money.h"

namespace office {

// The box of a Print Setup's choice that could not be kept for the next opening (printers.ini not written).
void PrinterChoiceNotKept(const OfficeState& st);

// Every occurrence of `find` in `text` replaced; text just put in is never searched again. Null (nullopt)
// stays null. `compare` 0 compares character for character.
std::optional<std::string> ReplaceText(const std::optional<std::string>& text, const std::string& find,
                                       const std::string& replacement, int compare = 0);
// For a text that stands between apostrophes in a statement: "'" doubled; "|" spliced in by its code.
std::optional<std::string> SqlQuoteBar(const std::optional<std::string>& text);
// For a search criterion: "'" and "|" both spliced in by their codes.
std::optional<std::string> SqlQuoteChr(const std::optional<std::string>& text);

// The amount when -999999 <= amount <= 9999999.99; otherwise "Illegal Numeric Expression" and 0.
Money NumberCheck(Money amount);

// tax.tvy made readable, with the office's retry rule (RetryCount + 1001, waits of 1,001 to 21,000).
// False when the file stayed held by another station and its box was answered Cancel.
bool TestTaxFile(OfficeState& st);

// Where CenterFullScreen puts a window (twips). Screens of 481 pixels or more: centred on the screen;
// smaller ones: on the full-screen work area, a left edge below 0 at 0 and a top below -20 at the main
// window's top + 80.
struct Placement {
    int left = 0;
    int top = 0;
};
Placement FullScreenPlacement(int screenWidthPx, int screenHeightPx, int workWidthPx, int workHeightPx,
                              int windowWidthTw, int windowHeightTw, int mainTopTw);

// The caption without its access-key marks ("&Sales Totals" -> "Sales Totals").
std::string PlainCaption(const std::string& caption);

}  // namespace office
