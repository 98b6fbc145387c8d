// The back office's part of the walk of every window at a large store (bench/windows_scale.h): every entry
// of its menus and every toolbar button as office::MenuTree() and office::Toolbar() give them (each table of
// the grid window, each report's options window), the buttons that open a further window
// (testsupport::OfficePresses), and on the products and purchase-order tables every grid window entry that
// opens a window. Run by windows_scale_bench, or alone:
//   build/bench/windows_scale_office [--store PROGRAM-FOLDER | --scale F] [--only TEXT]
#include <QApplication>
#include <QLineEdit>

#include "bench/windows_scale.h"
#include "common/enums.h"
#include "office/core/settings.h"
#include "office/main/main.h"
#include "office/main/menus.h"
#include "tests/support/office_doors.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    windowscale::Folder folder(argc, argv, [&](const std::string& app) {
        windowscale::LaySmall(app, windowscale::ScaleArg(argc, argv, 0.02));
    });
    // Set up as the programs' main sets the suite up (the keys of a window's query read on idle turns).
    store::SetUpSuite();
    OfficeState st;
    st.Station.AppPath = folder.app;
    st.Station.DataPath = folder.data() + "/";
    st.Station.RootPath = folder.app;
    st.Station.MessageTitle = office::kMessageTitle;
    st.Station.MoneyFormat = "$########0.00";
    st.StationSettings.RetryCount = 3;
    if (!office::GetSystemDefaults(st, 0) || !office::InMiscInfo(st)) {
        std::fprintf(stderr, "the settings of %s could not be read\n", folder.data().c_str());
        return 1;
    }
    office::InQBVendor(st);
    office::GridDefaults(st.GridPrefs);
    st.Settings.Cells[SysDefCell::PrinterDriver] = 2;  // a printer with a logo and heading page

    windowscale::Walk walk("office");
    walk.walker.press = testsupport::OfficePresses();
    for (const auto& [window, buttons] : testsupport::GridPresses()) walk.walker.press[window] = buttons;
    walk.walker.fill["poorder"] = [](QDialog& d) { d.findChild<QLineEdit*>("Text1")->setText("100"); };
    Main window(st);
    window.resize(800, 600);
    window.show();
    (void)window.grab();
    walk.idle();
    // The grid's own entries on the products and the purchase-order tables.
    walk.walker.inside["DBMain"] = [&](QDialog& grid) {
        if (st.FormArgs.TableNumber == 0 || st.FormArgs.TableNumber == 2)
            walk.menus(grid, walk.walker.entry, "Exit", testsupport::GridWindowEntries());
    };
    // `--only TEXT`: only the doors whose name holds it (a window looked at alone).
    std::string only;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--only") only = argv[i + 1];
    auto run = [&](const office::MenuEntry& e, bool toolbar) {
        using A = office::EntryAction;
        if (e.action == A::Submenu || e.action == A::Separator || e.action == A::SendKeys || e.action == A::Exit ||
            e.action == A::LockSystem || e.action == A::PrintSetup || e.action == A::HelpContents ||
            e.action == A::HelpSearch)
            return;
        const std::string path = toolbar        ? "toolbar"
                                 : e.path.empty() ? "menu"
                                                  : QString::fromStdString(e.path).remove('&').replace("/", " > ").toStdString();
        const std::string name = path + " > " + QString::fromStdString(e.caption).remove('&').toStdString();
        if (!only.empty() && name.find(only) == std::string::npos) return;
        walk.door(name, [&] { window.Run(e, toolbar); }, &window);
    };
    for (const office::MenuEntry& e : office::MenuTree()) run(e, false);
    for (const office::MenuEntry& e : office::Toolbar()) run(e, true);
    return walk.finish();
}
