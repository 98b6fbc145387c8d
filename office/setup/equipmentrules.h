// The equipment setup's rules: the drawer methods, pole types and list entries as the window offers
// them, what each drawer method enables, the check of the ASCII and times boxes, and loading and saving
// the working values. The window `Equipment` (equipment.h) shows them and forwards to these.
//
//   office::EquipmentValues v = office::LoadEquipment(st);   // Form_Load
//   ... the user changes v through the window ...
//   office::SaveEquipment(st, v, poleSettingsChosen, speedChosen, signalChosen);   // "&OK / Save"
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "office/core/state.h"

namespace office {

// Drawer methods 0 to 22 (cell 26): 0 to 6 the option buttons, 7 to 22 the signal list's entries at
// positions 0 to 15. 4 ("&Unique Cash Drawer Signals") is never stored: it stands for a list entry
// while the window is open.
inline constexpr int kUniqueSignals = 4;
inline constexpr int kFirstSignal = 7;
const std::array<const char*, 23>& DrawerMethodNames();
const std::array<const char*, 5>& PoleTypeNames();
const std::array<const char*, 4>& PoleSettingsEntries();
const std::array<const char*, 6>& DrawerSpeedEntries();

// The window's working values; everything else is read from its lists when it saves.
struct EquipmentValues {
    int16_t method = 0;    // 0 to 6 while open; 4 while the signal list is in use
    int16_t port = 0;      // drawer port, 1 to 4 once the "Cash Drawer" tab was shown
    int16_t ascii = 0;     // 1 to 255 once its box was left
    int16_t times = 0;
    int16_t speed = 0;     // position in the speed list
    int16_t poleType = 0;  // 0 to 4 once the "Pole Display" tab was shown
    int16_t polePort = 0;  // 1 to 4 once the "Pole Display" tab was shown
    std::string line1, line2;
    int16_t loadedMethod = 0;  // cell 26 as it was loaded
};

// Form_Load: the values from cells 23, 24, 26 to 29 and 40 and the pole lines; a method above 6 becomes
// 4 (its list entry is SignalEntryOf(loadedMethod)).
EquipmentValues LoadEquipment(const OfficeState& st);
// The signal list's entry for a stored method, or -1 (none) below 7 and above 22.
int SignalEntryOf(int method);

// What the "Cash Drawer" tab shows for a method: the option button lit, and which frames are enabled.
struct DrawerChoices {
    int option;        // Option1 index: methods 7 and above light option 4
    bool signalList;      // Frame4 with the signal list (methods 4 and 7 on)
    bool portAndSpeed; // Frame2 and Frame9 (methods 1 and 2)
    bool ascii;        // Frame3 with the ASCII and times boxes (methods 2 and 3)
};
DrawerChoices DrawerChoicesOf(int method);
// Showing a tab settles its values: a drawer port outside 1 to 4 becomes 1 (tab 0); a pole port outside
// 1 to 4 becomes 1 and a pole type outside 0 to 4 becomes 0 (tab 1).
void SettleTab(EquipmentValues& v, int tab);

// Leaving the ASCII or times box: "1" for a text longer than 3 characters, one that is no number, or
// one whose rounded value lies outside 1 to 255; any other text stays as typed ("2.6").
std::string CheckDrawerNumberText(const std::string& text);
// The value of a checked box: its number rounded to a whole number ("2.6" is 3).
int16_t DrawerNumberOf(const std::string& text);

// The method stored for the working one: with the signal list in use, its chosen entry (7 + position);
// with none chosen, 0, or the loaded method when that lay beyond the list (kept until an entry is
// picked). Other methods are stored as they are.
int16_t StoredDrawerMethod(const EquipmentValues& v, int signalChosen);

// "&OK / Save": cells 23, 24, 26 to 29 and 40 from the values, cell 25 from the chosen pole settings,
// the pole lines into MiscText (they reach misc32.tvy at its next write), then the settings cells are
// written. A list with no entry chosen (-1) keeps its cell.
void SaveEquipment(OfficeState& st, const EquipmentValues& v, int poleSettingsChosen, int speedChosen,
                   int signalChosen);

}  // namespace office
