/*
 * Edits the manual connection settings: the products connection, dollar sign, content and auto
 * enter. Activation shows the values that ManualConnectionShown draws from st_, and both buttons
 * pass the boxes to ManualConnectionClose, which decides whether the window may close. Check1
 * governs whether the other boxes are enabled.
 */
#include "labels/selvodmp.h"

#include "common/posboth.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"

selvodmp::selvodmp(LabelState& st) : ui::Window(nullptr), st_(st) {
    Label2 = labels::ConnectionWindowFrame(*this, "selvodmp", 5295, 3705);
    auto check = [this](const char* caption, int top) {
        auto* c = new ui::Check3D(caption, this);
        ui::Move(*c, 240, top, 4815, 285);
        return c;
    };
    Check1 = check("&Connect to SELVO 2000's PRODUCTS database.", 600);
    Check2 = check("Dollar &sign on price.", 915);
    Check4 = check("&Auto enter on scanning/entering code number.", 1230);
    const char* options[] = {"Place &both description and price on labels.        ",
                             "Place only the &description on labels.", "Place only the &price on labels."};
    for (int i = 0; i < 3; ++i) {
        Option1[static_cast<size_t>(i)] = new ui::Option3D(options[i], this);
        ui::Move(*Option1[static_cast<size_t>(i)], 240, 1620 + 315 * i, 4815, 285);
    }
    const char* buttons[] = {"&OK", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(buttons[i], this);
        ui::Move(*b, 1020 + 1800 * i, 2760, 1455, 420);
        // i is captured by value, so each button keeps its own index: 0 for OK, 1 for Cancel.
        connect(b, &QPushButton::clicked, this, [this, i] { command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
}

void selvodmp::Form_Load() { suite::CenterForm(*this); }

void selvodmp::enableoptions() {
    const bool on = Check1->value() != 0;
    Check2->setEnabled(on);
    Check4->setEnabled(on);
    for (ui::Option3D* o : Option1) o->setEnabled(on);
    // Has to follow the lines above, which would enable Check2 again. PrintMedia 4 is what
    // ChooseMedia stores for 80-up sheets; there Check2 stays disabled even with Check1 ticked.
    if (st_.PrintMedia == 4) Check2->setEnabled(false);
}

void selvodmp::Check1_Click() { enableoptions(); }

void selvodmp::Form_Activate() {
    enableoptions();
    const labels::ManualConnectionBoxes b = labels::ManualConnectionShown(st_);
    // Option1 has three entries, so content must arrive here as 0 to 2.
    Option1[static_cast<size_t>(b.content)]->setValue(true);
    // A change of value runs Check1_Click, and with it enableoptions, before the next line.
    Check1->setValue(b.connect);
    Check2->setValue(b.dollarSign);
    Check4->setValue(b.autoEnter);
    if (st_.PrintMedia == 4) {
        Check2->setEnabled(false);
        Check2->setText(labels::kDollarSignOnConfigureMenu);
    }
}

void selvodmp::command1_Click(int index) {
    labels::ManualConnectionBoxes b;
    b.connect = Check1->value();
    b.dollarSign = Check2->value();
    b.autoEnter = Check4->value();
    for (int i = 0; i < 3; ++i)
        if (Option1[static_cast<size_t>(i)]->value()) {
            b.content = i;
            break;
        }
    // Cancel goes through the same call with false as its last argument. When the answer is false
    // the window stays open and Check1 takes b.connect as it stands after the call.
    if (!labels::ManualConnectionClose(st_, b, index == 0)) {
        Check1->setValue(b.connect);
        return;
    }
    close();
}
