// The main window's menu tree and toolbar as data, and what an entry does: its rights check first, then
// its own action. The windows that most entries open come later; until then such an entry, once its
// check allows it, says in a box that its window is not built yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/core/screen.h"
#include "office/core/state.h"

namespace office {

inline constexpr int16_t kNoGuard = -1;

enum class EntryAction {
    Submenu,       // opens its submenu; does nothing itself
    Separator,
    OpenTable,     // FormArgs.TableNumber = arg, then the grid window
    SalesReport,   // FormArgs.ModeWord2 = arg, then the sales report window
    MgtReport,     // FormArgs.ModeWord = arg, then the management reports
    AddressOffsets,// FormArgs.ModeWord = arg, then the address-offset window
    Window,        // opens the named window
    AccountsReceivable,  // the "&A/R" entry and its button, with their guard flags
    Compact,
    Repair,
    PrintSetup,
    LockSystem,
    Exit,
    HelpContents,
    HelpSearch,
    About,
    SendKeys,      // a toolbar button that stands for a menu entry
};

struct MenuEntry {
    std::string path;     // the menu path of its parent, captions joined by "/" ("&File/&Open Database Table")
    std::string caption;  // as shown, with "&" before the access key ("" for a separator)
    int16_t guard = kNoGuard;  // the AuthFunction asked first
    EntryAction action = EntryAction::Submenu;
    int16_t arg = 0;
    std::string window;   // the window it opens (Window, OpenTable ...), or the keys it sends (SendKeys)
};

// The menu bar's entries in order, submenus after their parent entry.
const std::vector<MenuEntry>& MenuTree();
// The toolbar's sixteen buttons (separators included), numbered from 1 in the order given.
const std::vector<MenuEntry>& Toolbar();

// What the window must do after an entry ran (ShowTable: the grid window of FormArgs.TableNumber).
enum class EntryResult { Done, EndProgram, ShowPrintSetup, ShowAbout, ShowTable };

// Runs an entry: the rights check, then its action. `fromToolbar` tells the A/R button from the menu
// entry (each has its own guard flag).
EntryResult RunEntry(OfficeState& st, OfficeScreen& screen, const MenuEntry& entry, bool fromToolbar = false);

// File > Compact Database... and File > Repair Database... after their rights check.
void CompactDatabase(OfficeState& st, OfficeScreen& screen);
void RepairDatabase(OfficeState& st, OfficeScreen& screen);

}  // namespace office
