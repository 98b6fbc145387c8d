// Every window the office's menus open, and each tab of it, shows its captions whole at the size it
// opens in: each entry is run on a copy of the sample store, each window that opens is looked at (its
// tabs one by one) and closed, and each box answered with its way out. The windows behind a question
// (a month and the year closed, a consignor's report) get the answers that reach them, and the buttons
// that open further windows or pages are pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/enums.h"
#include "office/purchasing/importwindow.h"
#include "tests/office/setup/setupwindow_fixture.h"
#include "tests/support/caption_walk.h"
#include "tests/support/office_doors.h"

namespace {

class Captions : public SetupWindowTest {};

// The main window with its "Clearing Data..." panel looked at while a close shows it.
class LookedAtMain : public Main {
public:
    LookedAtMain(OfficeState& st, testsupport::Walker& walker) : Main(st), walker_(walker) {}
    void ShowClearingData(bool shown) override {
        Main::ShowClearingData(shown);
        if (shown) testsupport::Look(*this, walker_.entry + " (clearing)", walker_.cut, walker_.seen);
    }

private:
    testsupport::Walker& walker_;
};

TEST_F(Captions, EveryWindowOfTheMenusAndTheToolbarShowsItsCaptionsWhole) {
    Load();
    st.Station.RootPath = app;  // the archives folder beside the data folder
    st.Settings.Cells[SysDefCell::PrinterDriver] = 2;  // a printer with a logo and heading page
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    walker.press = testsupport::OfficePresses();
    LookedAtMain window(st, walker);
    auto run = [&](const office::MenuEntry& e, bool toolbar) {
        using A = office::EntryAction;
        if (e.action != A::Window && e.action != A::SalesReport && e.action != A::MgtReport &&
            e.action != A::AddressOffsets && e.action != A::AccountsReceivable && e.action != A::Compact &&
            e.action != A::Repair && e.action != A::About)
            return;
        walk.answers.boxes.clear();
        walk.answers.inputs.clear();
        walk.answers.savePath.reset();
        if (e.caption == "Archive as &January" || e.caption == "Close &Year") {
            walk.answers.boxes["Are you sure you want to close the"] = ui::vbYes;
            walk.answers.boxes["Select 'OK' to continue closing the year"] = ui::vbOK;
            walk.answers.savePath = app + "/archives/year.mdb";
        }
        if (e.caption == "&Consignment Report") walk.answers.inputs["Enter the Consignor Code."] = "SMITH";
        walker.entry = e.path + "/" + e.caption;
        testsupport::LookAtNewWindows(walker, &window, [&] { window.Run(e, toolbar); });
    };
    for (const office::MenuEntry& e : office::MenuTree()) run(e, false);
    for (const office::MenuEntry& e : office::Toolbar()) run(e, true);
    walker.entry = "log-in";
    window.LogIn();
    // The closes went through: the year's archive was written in the store's copy.
    EXPECT_TRUE(std::filesystem::exists(app + "/archives/year.mdb"));
    // The walk reached every window and tab these entries open on the sample store.
    for (const char* w : {"ARForm", "ARStatement", "About", "Consign", "DatabaseChooser", "Equipment", "Equipment [Pole Display]", "Main",
                          "PageShow", "QwikProd", "ReportForm", "TM88Printer", "TaxForm", "TaxForm [Tax Two]",
                          "TaxForm [Tax Three]", "Universe", "addoff", "mail", "mgntrpts", "multiops", "passlist", "password",
                          "pccharge", "pccharge2", "rcptinp2", "rcptinpt", "rcptinpt [Laser/Ink Jet ]",
                          "rcptinpt [POS (Tape) Printer ]", "rcptinpt [Tractor Fed ]", "rcptinpt [Universal Settings]",
                          "sysprefs", "sysprefs2"})
        EXPECT_EQ(walker.seen.count(w), 1u) << w;
    for (const char* p : {"ARForm: A/R Summary Report", "ARForm: Command1", "ARForm: SSCheck2", "mail: Align La&bels",
                          "passlist: More Passwords", "pccharge: &More", "pccharge: MultiCharge", "pccharge: PC-Charge",
                          "pccharge: X-Charge", "rcptinp2: Logo and Heading", "rcptinpt: vaBtn2_0", "rcptinpt: vaBtn2_1",
                          "rcptinpt: vaBtn2_2", "rcptinpt: vaBtn2_3", "sysprefs: &More"})
        EXPECT_EQ(walker.pressed.count(p), 1u) << p;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

// The import window, which no menu opens, with a file opened and while a run shows its counts.
class LookedAtImport : public import {
public:
    LookedAtImport(OfficeState& st, testsupport::Walker& walker) : import(st), walker_(walker) {}
    void ShowCounts(int32_t imported, int32_t duplicates) override {
        import::ShowCounts(imported, duplicates);
        testsupport::Look(*this, walker_.entry + " (running)", walker_.cut, walker_.seen);
    }

private:
    testsupport::Walker& walker_;
};

TEST_F(Captions, TheImportWindowShowsItsCaptionsWholeWithAFileOpenAndWhileItRuns) {
    Load();
    write("in.csv", "\"W1\",\"First, one\"\r\n\r\nW2,Second\r\n");
    testsupport::CaptionWalk walk;
    testsupport::Walker& walker = walk.walker;
    walk.answers.openPath = file("in.csv");
    walk.answers.boxes["Are you sure you wish to continue?"] = ui::vbYes;
    walker.press = {{"import", {"Open Import File", "Begin Import"}}};
    walker.entry = "import";
    LookedAtImport w(st, walker);
    w.Form_Load();
    w.Text1[0]->setText("1");
    w.Text1_LostFocus(0);
    w.Text1[1]->setText("2");
    w.Text1_LostFocus(1);
    w.Text2->setText("2");
    w.SSOption1[1]->setValue(true);  // merge
    ui::RunModal(w);
    EXPECT_EQ(walker.pressed, (std::set<std::string>{"import: Begin Import", "import: Open Import File"}));
    EXPECT_EQ(w.Label6->text().toStdString(), "2");  // the run went through
    EXPECT_EQ(walker.seen.count("import"), 1u);
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
