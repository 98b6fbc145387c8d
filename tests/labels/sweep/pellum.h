// The label program as a flow of the sweeps meets it: pellum on the installed sample store, started as its
// main starts it (the backdrop's load: the one-copy lock, the data folder, kdata.tvy, the splash, company.inf,
// the print-media window), its splash closed by its own timer, and the steps a person takes in the editors.
//
//   sweep::Flow{.name = "LabelPageSave", .lay = labels_sweep::Lay, .run = [](sweep::Places& at, sweep::Person& p) {
//       labels_sweep::Pellum program(at, p);
//       LabelEditorWindow* editor = program.choose80();
//       ...
//       program.exit();
//   }}
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/selvodata.h"
#include "labels/form9.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"

namespace labels_sweep {

// The installed sample store in the run's program folder.
inline void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// The process's current folder, where the program reads company.inf, is the program folder while it runs
// (the program is started from there).
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : was_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        std::error_code ec;
        std::filesystem::current_path(was_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path was_;
};

class Pellum {
public:
    // `lockFolder` "": the program's own (its station folder, or the user's runtime folder without one).
    Pellum(sweep::Places& at, sweep::Person& person, std::string lockFolder = {}) : folder_(at.program) {
        person.window("barcform", [](QDialog& d) { static_cast<barcform&>(d).Timer1_Timer(); });
        backdrop_ = std::make_unique<startup>(st, at.program.string(), std::move(lockFolder), 4000);
        up_ = backdrop_->Form_Load();
    }
    ~Pellum() {
        if (backdrop_ && backdrop_->PrintMedia()) backdrop_->PrintMedia()->Unload();
        backdrop_.reset();
        ui::DoEvents();
    }
    Pellum(const Pellum&) = delete;
    Pellum& operator=(const Pellum&) = delete;

    bool up() const { return up_; }
    startup& backdrop() { return *backdrop_; }

    // A media button of the print-media window; the editor it shows (nullptr for the full page).
    LabelEditorWindow* choose80() { return choose(&Form9::Command2_Click); }
    LabelEditorWindow* choose30() { return choose(&Form9::Command1_Click); }

    // Typed into a box as keys.
    static void type(QLineEdit* box, const std::string& keys) {
        focus(box);
        box->selectAll();
        ui::TypeText(box, keys);
    }
    // A label stored through the boxes: code, top line (and price on the 80-up sheet), the quantity when
    // given, then Add.
    static void store(LabelEditorWindow& w, const std::string& code, const std::string& top, const std::string& price,
                      const std::string& quantity = {}) {
        type(w.Text1, code);
        type(w.Text3, top);
        if (w.Text4) type(w.Text4, price);
        if (!quantity.empty()) {
            type(w.Text2, quantity);
            focus(w.Text3);
        }
        ui::Click(w.Command2);
    }
    // A toolbar button of the editor ("New", "Open", "Save", "Print" ...).
    static void press(LabelEditorWindow& w, const char* button) { w.Panel3D1->button(button)->trigger(); }
    // Exit: the settings are written and the program ends.
    static void exit(LabelEditorWindow& w) { ui::Click(w.Command5); }

    LabelState st;

private:
    static void focus(QWidget* box) {
        box->setFocus(Qt::OtherFocusReason);
        ui::DoEvents();
    }
    LabelEditorWindow* choose(void (Form9::*button)()) {
        if (!up_ || !backdrop_->PrintMedia()) return nullptr;
        (backdrop_->PrintMedia()->*button)();
        ui::DoEvents();
        return backdrop_->Editor();
    }

    InFolder folder_;
    std::unique_ptr<startup> backdrop_;
    bool up_ = false;
};

// The 30-up sheet, its printer a PDF file (the flow's answers); Database > Automatic Printing, connected,
// labels from the source at option `source` (1: a purchase order's quantities ordered, 3: the products'
// Bar Code Labels counts); Exit.
inline void AutomaticLabels(sweep::Places& at, sweep::Person& person, int source) {
    Pellum program(at, person);
    LabelEditorWindow* w = program.choose30();
    if (!w) return;
    w->printsetup_Click();
    w->selvodb->actions().at(0)->trigger();
    selvodata* a = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "selvodata" && top->isVisible()) a = static_cast<selvodata*>(top);
    if (!a) throw std::logic_error("Automatic Printing shows no window");
    a->Check1->setValue(1);
    ui::Click(a->SSOption1[static_cast<size_t>(source)]);
    ui::Click(a->Command1);
    Pellum::exit(*w);
}

}  // namespace labels_sweep
