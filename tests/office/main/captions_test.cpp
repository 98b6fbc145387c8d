// Every window the office's menus open, and each tab of it, shows its captions whole at the size it
// opens in: each entry is run on a copy of the sample store, each window that opens is looked at (its
// tabs one by one) and closed, and each box answered with its way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/office/setup/setupwindow_fixture.h"
#include "tests/support/caption_walk.h"

namespace {

class Captions : public SetupWindowTest {};

TEST_F(Captions, EveryWindowOfTheMenusAndTheToolbarShowsItsCaptionsWhole) {
    Load();
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    Main window(st);
    auto run = [&](const office::MenuEntry& e, bool toolbar) {
        using A = office::EntryAction;
        if (e.action != A::Window && e.action != A::SalesReport && e.action != A::MgtReport &&
            e.action != A::AddressOffsets && e.action != A::AccountsReceivable)
            return;
        walker.entry = e.path + "/" + e.caption;
        testsupport::LookAtNewWindows(walker, &window, [&] { window.Run(e, toolbar); });
    };
    for (const office::MenuEntry& e : office::MenuTree()) run(e, false);
    for (const office::MenuEntry& e : office::Toolbar()) run(e, true);
    // The walk reached every window and tab these entries open on the sample store.
    for (const char* w : {"ARForm", "Equipment", "Equipment [Pole Display]", "PageShow", "QwikProd", "ReportForm",
                          "TaxForm", "TaxForm [Tax Two]", "TaxForm [Tax Three]", "addoff", "mail", "mgntrpts",
                          "multiops", "passlist", "pccharge", "rcptinpt", "rcptinpt [Laser/Ink Jet ]",
                          "rcptinpt [POS (Tape) Printer ]", "rcptinpt [Tractor Fed ]", "rcptinpt [Universal Settings]",
                          "sysprefs"})
        EXPECT_EQ(walker.seen.count(w), 1u) << w;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
