// Every window of the office, opened by its menu entry or toolbar button on a copy of the sample store and
// left with nothing typed (by OK or Enter, then by each other way out), leaves every file and every table
// as it was. The grid window's own menus are walked inside it, on each table it opens.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>
#include <vector>

#include "common/enums.h"
#include "office/purchasing/importwindow.h"
#include "tests/office/setup/setupwindow_fixture.h"
#include "tests/support/office_doors.h"
#include "tests/support/window_walk.h"

namespace {

class Unchanged : public SetupWindowTest, public ::testing::WithParamInterface<testsupport::Leave> {};

TEST_P(Unchanged, EveryWindowOfTheMenusAndTheToolbarLeftWithNothingTypedWritesNothing) {
    Load();
    st.Station.RootPath = app;
    st.Settings.Cells[SysDefCell::PrinterDriver] = 2;  // a printer with a logo and heading page
    // The grid's preferences and the quick product window's choice as another writer laid them: the same
    // values, on one line.
    testsupport::WriteBytes(app + "/griddefs.tvy", "1,0,10,1,0,8,8421440,16777215,8454016,0,12713921,0,1,0\r\n");
    write("QwikProd.tvy", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n");
    office::InGridDefs(st);  // as the start-up reads them
    testsupport::WindowWalk walk(tmp.path(), "office", GetParam());
    walk.defaults = {
        {"", "*-lock", "the store's lock file of a database, laid by its first open"},
        {"Close &", "app/posdata/Ndata.tvy",
         "the transaction-number file, laid whole with its first values where none was before the close reads it"},
        // Not a default: the receiving window's OK is its command, on the order it carries from the order
        // chosen before (100), and it receives that order.
        {"&Receive Merchandise", "app/posdata/store.db", "OK receives the purchase order the window names", false},
    };
    testsupport::LeavingWalker& walker = walk.walker;
    walker.press = testsupport::OfficePresses();
    walker.press["gridpref"] = testsupport::GridPresses().at("gridpref");
    // The grid window's entries that open a window (the others do their work: a backup, an export, a
    // column hidden, a setting turned).
    walker.inside["DBMain"] = [&](QDialog& grid) {
        walk.menus(grid, walker.entry, "Exit", testsupport::GridWindowEntries());
    };
    // The printed purchase order behind the sample store's order 100; the consignor's report of SMITH.
    walker.press["poorder"] = testsupport::GridPresses().at("poorder");
    walker.fill["poorder"] = [](QDialog& d) { d.findChild<QLineEdit*>("Text1")->setText("100"); };
    walk.answers.inputs["Enter the Consignor Code."] = "SMITH";
    Main window(st);
    walker.note(window);
    auto run = [&](const office::MenuEntry& e, bool toolbar) {
        using A = office::EntryAction;
        if (e.action == A::Submenu || e.action == A::Separator || e.action == A::SendKeys ||
            e.action == A::Exit || e.action == A::LockSystem || e.action == A::PrintSetup ||
            e.action == A::HelpContents || e.action == A::HelpSearch)
            return;
        walk.step((toolbar ? "toolbar/" : e.path + "/") + e.caption, [&] { window.Run(e, toolbar); }, &window);
    };
    for (const office::MenuEntry& e : office::MenuTree()) run(e, false);
    for (const office::MenuEntry& e : office::Toolbar()) run(e, true);
    walk.step("log-in", [&] { window.LogIn(); }, &window);
    walk.step("import", [&] {
        import w(st);
        w.Form_Load();
        ui::RunModal(w);
    });
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    for (const char* w : {"ARForm", "About", "DBMain", "Equipment", "QwikProd", "ReportForm", "TaxForm", "mgntrpts",
                          "passlist", "rcptinpt", "sysprefs", "SQLmaker", "SchemaForm", "gridpref", "import"})
        EXPECT_EQ(walker.seen.count(w), 1u) << w;
}

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged, ::testing::ValuesIn(testsupport::EveryWayOut()),
                         [](const auto& info) {
                             std::string n = testsupport::NameOfWay(info.param);
                             return n == "the close box" ? std::string("CloseBox") : n;
                         });

}  // namespace
