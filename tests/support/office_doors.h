// The doors of the office's windows that are not a menu entry or toolbar button of their own (those are
// office::MenuTree() and office::Toolbar()): the buttons that open a further window or page, by the window
// they are in, and the grid window's menu entries that open a window (its other entries do work: a
// backup, an export, a column hidden, a setting turned). The walks press and run them; so does the walk
// of every window at a large store (bench/).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Window name, then the captions or object names of its buttons that open another window or page.
inline const std::map<std::string, std::vector<std::string>>& OfficePresses() {
    static const std::map<std::string, std::vector<std::string>> presses{
        {"sysprefs", {"&More"}},
        {"rcptinpt", {"vaBtn2_0", "vaBtn2_1", "vaBtn2_2", "vaBtn2_3"}},
        {"rcptinp2", {"Logo and Heading"}},
        {"pccharge", {"&More", "PC-Charge", "&More", "X-Charge", "MultiCharge"}},  // each program its own page
        {"passlist", {"More Passwords"}},
        {"ARForm", {"Command1", "A/R Summary Report", "SSCheck2"}},
        {"mail", {"Align La&bels"}},
    };
    return presses;
}

// The grid window's buttons that open a further window.
inline const std::map<std::string, std::vector<std::string>>& GridPresses() {
    static const std::map<std::string, std::vector<std::string>> presses{{"gridpref", {"&Row Colors"}},
                                                                          {"poorder", {"&OK"}}};
    return presses;
}

// The grid window's menu entries that open a window, as drawn.
inline const std::set<std::string>& GridWindowEntries() {
    static const std::set<std::string> entries{
        "Print Setup...", "Print Preview...", "Print...", "Search...", "Search Next...", "Report Title",
        "Sum/Add Column", "Add New Records Form", "Update Records Form", "View Current Query",
        "Save Current Query", "Load Query", "Build Query", "Find Form", "Update Query",
        "Create Purchase Order", "Select PO", "Print PO and/or View PO", "Receive Merchandise",
        "Screen Preferences", "Printer Preferences", "Column Heading Background Color",
        "Column Heading Text Color", "About Selvo 2000 Point-of-Sale"};
    return entries;
}

}  // namespace testsupport
