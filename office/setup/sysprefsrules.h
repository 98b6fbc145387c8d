// The system preferences' rules: the 28 yes/no options and the seven lists with the cells they edit,
// the checks of page two's amount and number boxes, the change test of "&Cancel" and the order of
// "&OK / Save". The windows `sysprefs` and `sysprefs2` (sysprefs.h) show the working copies
// (Settings.EditCells 1 to 50, PrefsEdit, Numbering) and forward to these.
//
//   const std::string kept = office::BeginPreferences(st);   // loading: working copies and counters
//   ... the user edits the copies ...
//   if (!office::PreferencesChanged(st, kept)) close; else ask;   // "&Cancel"
//   office::SavePreferences(st, kept);                          // "&OK / Save"
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "office/core/state.h"

namespace office {

// One yes/no option of `sysprefs`: its caption and cell.
struct PrefOption {
    const char* caption;
    int cell;
};
const std::array<PrefOption, 28>& PrefOptions();

// One list of `sysprefs2`: its label, its cell and its entries (the stored value is the position).
struct PrefList {
    const char* label;
    int cell;
    std::vector<const char*> entries;
};
const std::array<PrefList, 7>& PrefLists();

// The entry a list shows for a cell's value: the value itself, or -1 (no entry) when it lies beyond
// the list. The value a list stores: the chosen position, or the cell's value unchanged when no entry
// is chosen (a value beyond the list is kept until the user picks an entry).
int ListEntryOf(int value, size_t entries);
uint8_t ListValueOf(int chosen, uint8_t cellValue);

// The labels of page two's text boxes Text2(0) to Text2(10), and the PrefsEdit texts they edit.
const std::array<const char*, 11>& PrefTextLabels();
std::array<std::string*, 11> PrefTexts(PrefsEditRecord& p);

// Loading `sysprefs`: PrefsEdit from the shared values, Settings.EditCells 1 to 50 from the cells, the
// counters from Ndata.tvy (FromDisk). Gives the number text as read, which the window keeps.
std::string BeginPreferences(OfficeState& st);

// Leaving an amount box of page two that held `held`: a box left as it showed `held` keeps it as it is
// (not as rounded for the box); an amount in any form the window shows one (suite::ShownAmountOf:
// "$1,234.50", "1234.5"; a blank box is 0) from 0 to 9999999.99 is stored and shown in
// Station.MoneyFormat. Anything else gives nothing: the window says so (AmountRefusedText) and the box
// shows the amount it had, which stays; never 0 in its place.
struct AmountEntry {
    std::string shown;
    Money value;
};
std::optional<AmountEntry> CheckAmountText(const OfficeState& st, const std::string& text, Money held);
// "\"<typed>\" is not an amount from 0.00 to 9999999.99, so <label> stays <kept>."
std::string AmountRefusedText(const std::string& typed, const std::string& label, const std::string& kept);

// Leaving "Last Transaction Number:": a box left as it shows Numbering.NumberText changes nothing; a
// number from 1 to 999999 (thousands in groups of three allowed) is
// rounded, split into Numbering.Block (the first three of its six digits) and Numbering.Sequence (the
// last three), and its six digits are given to show. Anything else gives nothing and leaves the
// numbering as it was: the window says so (NumberRefusedText) and shows the number it had.
std::optional<std::string> CheckNumberText(OfficeState& st, const std::string& text);
// "\"<typed>\" is not a number from 1 to 999999, so the last transaction number stays <kept>."
std::string NumberRefusedText(const std::string& typed, const std::string& kept);
// The title of both boxes.
inline constexpr const char* kIllegalNumberTitle = "Illegal Numeric Expression";

// "&Cancel": a cell 1 to 50, an amount, a text (case counts) or the number differs from what the
// window started from.
bool PreferencesChanged(const OfficeState& st, const std::string& numberAtLoad);

// "&OK / Save" after the options were read into Settings.EditCells: PrefsEdit back into MiscText and
// QBVendorNames, cells 1 to 50 into Settings.Cells, then Ndata.tvy (only when the number changed),
// sysdef.tvy with Localdef.tvy, misc32.tvy and QBVendor.tvy. Each writer reports its own failure.
void SavePreferences(OfficeState& st, const std::string& numberAtLoad);

}  // namespace office
