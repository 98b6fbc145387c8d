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

// Leaving an amount box of page two: the text cleaned (CleanMoneyText); a number from 0 to
// 9999999.99 is stored and shown in Station.MoneyFormat, anything else shows "0" and stores 0.
struct AmountEntry {
    std::string shown;
    Money value;
};
AmountEntry CheckAmountText(const OfficeState& st, std::string text);

// Leaving "Last Transaction Number:": a number from 1 to 999999 is rounded, split into
// Numbering.Block (the first three of its six digits) and Numbering.Sequence (the last three);
// anything else gives block 0 and sequence 1. Gives the six digits to show.
std::string CheckNumberText(OfficeState& st, std::string text);

// "&Cancel": a cell 1 to 50, an amount, a text (case counts) or the number differs from what the
// window started from.
bool PreferencesChanged(const OfficeState& st, const std::string& numberAtLoad);

// "&OK / Save" after the options were read into Settings.EditCells: PrefsEdit back into MiscText and
// QBVendorNames, cells 1 to 50 into Settings.Cells, then Ndata.tvy (only when the number changed),
// sysdef.tvy with Localdef.tvy, misc32.tvy and QBVendor.tvy. Each writer reports its own failure.
void SavePreferences(OfficeState& st, const std::string& numberAtLoad);

}  // namespace office
