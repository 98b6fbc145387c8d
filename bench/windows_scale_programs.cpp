// The label program's, the integrator's, the conversion's and the network setup's part of the walk of
// every window at a large store (bench/windows_scale.h), one program a build (WINDOWS_SCALE_PROGRAM: the
// programs' windows share class names): each window opened as a person opens it, the walks of
// tests/*/walk/unchanged_test.cpp. Run by windows_scale_bench, or alone:
//   build/bench/windows_scale_labels [--store PROGRAM-FOLDER | --scale F]
#include <QApplication>

#include "bench/windows_scale.h"

#if WINDOWS_SCALE_PROGRAM == 1
#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "labels/selvodata.h"
#elif WINDOWS_SCALE_PROGRAM == 2
#include "integrator/comparewin.h"
#include "integrator/mainwin.h"
#include "integrator/startup.h"
#elif WINDOWS_SCALE_PROGRAM == 3
#include "convert/mainform.h"
#elif WINDOWS_SCALE_PROGRAM == 4
#include "network/net1.h"
#endif

// A walk that cannot go on: the step it stopped at told.
int Stopped(int step) {
    // The nonzero exit makes windows_scale_bench list the program as not ended well; the rows
    // printed before this stay in its table.
    std::fprintf(stderr, "the walk stopped at its step %d\n", step);
    return 1;
}

int main(int argc, char** argv) {
    // Set before QApplication is built, since Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    windowscale::Folder folder(argc, argv, [&](const std::string& app) {
        windowscale::LaySmall(app, windowscale::ScaleArg(argc, argv, 0.02));
    });
    // Set up as the programs' main sets the suite up (the keys of a window's query read on idle turns).
    store::SetUpSuite();
    const std::string app = folder.app;
    // This folder lies beside the program folder, so with a store laid by the walk it goes when
    // Folder removes its temporary directory.
    const std::string locks = folder.locks();
#if WINDOWS_SCALE_PROGRAM == 1
    // Built before the first window, because its answers and its walker serve boxes and modal
    // windows only while it lives.
    windowscale::Walk walk("pellum");
    LabelState st;
    st.Station.AppPath = app;
    st.Station.DataPath = app + "/posdata/";
    walk.idle();
    // The splash ends by its timer, as it does after its seconds.
    walk.walker.inside["barcform"] = [](QDialog& d) { static_cast<barcform&>(d).Timer1_Timer(); };
    std::unique_ptr<startup> backdrop;
    // The windows stay open after this door (the last argument), as the later doors are reached
    // through them.
    walk.door("start", [&] {
        backdrop = std::make_unique<startup>(st, app, locks, 4000);
        if (!backdrop->Form_Load())
            std::fprintf(stderr, "the label program did not start: %s\n", walk.answers.lastBox.c_str());
    }, nullptr, true);
    if (!backdrop || !backdrop->PrintMedia()) return Stopped(1);
    for (int media = 0; media < 3; ++media) {
        // Asked for again on each pass, since the pass before went into an editor and came back.
        Form9* m = backdrop->PrintMedia();
        if (m == nullptr) return Stopped(2);
        const std::string name = media == 0 ? "30-up editor" : media == 1 ? "80-up editor" : "full page";
        walk.door("print media > " + name, [&] {
            if (media == 0) m->Command1_Click();
            if (media == 1) m->Command2_Click();
            if (media == 2) m->Command3_Click();
        }, backdrop.get(), true);
        if (media == 2) {
            if (backdrop->FullPage() == nullptr) return Stopped(3);
            walk.menus(*backdrop->FullPage(), name, "Print Media");
            // Asked for again, because an entry run by the menu walk may have closed the page.
            if (backdrop->FullPage() == nullptr) return Stopped(4);
            backdrop->FullPage()->Page().mnumedia_Click();
            continue;
        }
        LabelEditorWindow* e = backdrop->Editor();
        if (e == nullptr) return Stopped(5);
        // Print Media is left out here because the walk leaves the editor itself, by
        // mnumedia_Click, once its doors are done.
        walk.menus(*e, name, "Print Media");
        walk.door(name + " > Automatic Printing > Print", [&] {
            e->selvodb->actions().at(0)->trigger();
            ui::DoEvents();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "selvodata" && top->isVisible()) {
                    // Drawn inside the door, so this window gets its row first; the click then
                    // restarts the clock under the longer name, and whatever the button opens is
                    // timed from the button alone.
                    walk.drawn(*top);
                    walk.click(name + " > Automatic Printing > Print > Print");
                    static_cast<selvodata*>(top)->Command1->click();
                }
        }, e);
        if (backdrop->Editor() == nullptr) return Stopped(6);
        backdrop->Editor()->Editor().mnumedia_Click();
        ui::DoEvents();
    }
#elif WINDOWS_SCALE_PROGRAM == 2
    windowscale::Walk walk("mervane");
    walk.answers.savePath = folder.locks() + "/addresses.txt";
    IntegratorState st;
    integrator::SetDataPath(st, app);
    walk.idle();
    std::unique_ptr<Main> m;
    walk.door("start", [&] {
        m = std::make_unique<Main>(st, app, locks, std::chrono::milliseconds(0));
        m->show();
    }, nullptr, true);
    walk.menus(*m, "main");
    std::unique_ptr<compareInv> compare;
    // Timed from the constructor to the first paint; the door then closes the window.
    walk.door("main > Compare Inventory Quantities", [&] {
        compare = std::make_unique<compareInv>(st, [](const std::string&) { return true; }, m.get());
        compare->show();
    }, m.get());
    // Built a second time outside any door, so that the next door's time starts at the Report
    // Options click and leaves out this window's own opening.
    compare = std::make_unique<compareInv>(st, [](const std::string&) { return true; }, m.get());
    compare->show();
    ui::DoEvents();
    walk.door("main > Compare Inventory Quantities > Report Options", [&] { compare->Command1_Click(3); }, compare.get());
    compare->close();
#elif WINDOWS_SCALE_PROGRAM == 3
    windowscale::Walk walk("convert");
    ConvertState st;
    walk.idle();
    // Held outside the door's function: the door looks for new visible windows after that function
    // returns, and a window owned inside it would be gone by then. If Form_Load fails nothing is
    // shown, and the row names the last box or "-".
    std::unique_ptr<mainform> w;
    walk.door("start", [&] {
        w = std::make_unique<mainform>(st, app, locks);
        if (w->Form_Load()) w->show();
    });
#elif WINDOWS_SCALE_PROGRAM == 4
    windowscale::Walk walk("lanfix");
    walk.idle();
    for (const bool station : {false, true}) {
        // Each role starts from a fresh state; the window is declared after it and so is destroyed
        // first.
        NetworkState st;
        std::unique_ptr<Net1> w;
        walk.door(station ? "start as a station" : "start as the server", [&] {
            w = std::make_unique<Net1>(st, app, locks, [] {
                prn::PrinterInfo printer;
                printer.deviceName = "Receipts";
                return printer;
            });
            if (!w->Form_Load()) return;
            // Chosen before the window shows, so the time to the first paint includes the switch
            // to a station.
            if (station) w->Option1[1]->setChecked(true);
            w->show();
        });
    }
#endif
    return walk.finish();
}
