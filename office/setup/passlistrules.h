// The rights table editor's rules: which level cell each of the 45 boxes of its two pages edits and
// under which label, how a box's text is checked when it is left, read back and shown. The window
// `passlist` (passlist.h) only places the boxes and forwards to these.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>

namespace office {

// One box of a page: its label and the level cell (AuthFunction) it edits.
struct LevelBox {
    const char* label;
    int cell;
};
inline constexpr int kLevelBoxes = 45;

// The register page ("Cash Register Password Levels") and the office page, boxes in screen order.
const std::array<LevelBox, kLevelBoxes>& RegisterLevelBoxes();
const std::array<LevelBox, kLevelBoxes>& OfficeLevelBoxes();
inline constexpr const char* kRegisterLevelsCaption = "Cash Register Password Levels";
inline constexpr const char* kOfficeLevelsCaption = "Selvo\u00ae Office Password Levels";

// Where box i and its label stand (twips): three columns of fifteen.
struct LevelBoxPlace {
    int boxLeft, boxTop, labelLeft, labelTop;
};
LevelBoxPlace PlaceOfLevelBox(int i);

// Leaving a box (changed since it was shown): a blank box is "0" (off), a number above 99 "99", any other
// number from 0 stays as typed ("7.5"). Nothing for a text that is no number or a negative one: the window
// says so (LevelRefusedText) and the box shows its level again, never 0 in its place.
std::optional<std::string> CheckLevelText(const std::string& text);
// "\"<typed>\" is not a level from 0 to 99, so the box stays <kept>."
std::string LevelRefusedText(const std::string& typed, const std::string& kept);
// A box read back: its whole number, halves to even ("7.5" 8, "6.5" 6), kept within 0 to 255; a text
// that is no number gives 0.
uint8_t LevelOfText(const std::string& text);
// A level as its page shows it: "5" on the register page, " 5" on the office page.
std::string LevelText(uint8_t level, bool officePage);

}  // namespace office
