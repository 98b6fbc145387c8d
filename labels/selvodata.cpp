/*
 * Collects the choices for automatic printing and carries the print through. Activation fills the
 * boxes from st_.LabelSettings, with Check1 off and the other choices disabled until it is ticked.
 * Print copies the boxes into an AutomaticBoxes, has AutomaticPrintChosen accept them, runs
 * prntform modally in place of this window and then unloads. Cancel just closes.
 */
#include "labels/selvodata.h"

#include "common/posboth.h"
#include "labels/autoprint.h"
#include "labels/prntform.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

selvodata::selvodata(LabelState& st, labels::PageEditor& editor) : ui::Window(nullptr), st_(st), editor_(editor) {
    Label2 = labels::ConnectionWindowFrame(*this, "selvodata", 6855, 5580);
    auto check = [this](const char* caption, int top) {
        auto* c = new ui::Check3D(caption, this);
        ui::Move(*c, 240, top, 6300, 285);
        return c;
    };
    Check1 = check("&Connect to SELVO 2000 databases.", 600);
    Check2 = check("Dollar &sign on price.", 915);
    const char* contents[] = {"Place &both description and price on labels.        ",
                              "Place only the &description on labels.", "P&lace only the price on labels.",
                              "P&lace neither description nor price on labels."};
    // The content options are one group, the source options another (their frame).
    auto* contentGroup = new QWidget(this);
    // Radio buttons exclude each other within one parent, which is why these four need a parent of
    // their own. Their tops count from it: the last starts at 945 and ends at 1230, inside the
    // height of 1260.
    ui::Move(*contentGroup, 240, 1260, 6300, 1260);
    for (int i = 0; i < 4; ++i) {
        Option1[static_cast<size_t>(i)] = new ui::Option3D(contents[i], contentGroup);
        ui::Move(*Option1[static_cast<size_t>(i)], 0, 315 * i, 6300, 285);
    }
    SSFrame1 = new ui::Frame3D("Bar Code Data Source:", this);
    ui::Move(*SSFrame1, 120, 2640, 6615, 1560);
    const char* sources[] = {"Print Labels from a Purchase Order's \"Quantity &Ordered\" Field",
                             "Print Labels from a Purchase Order's \"Quantity &Received\" Field",
                             "Print Labels from Product1 Database's \"Bar Code Labels\" Field"};
    // The sources are numbered from 1 and slot 0 of SSOption1 stays null, so a loop over the array
    // must start at 1.
    for (int i = 1; i <= 3; ++i) {
        auto* o = new ui::Option3D(sources[i - 1], SSFrame1);
        ui::Move(*o, 120, 300 + 375 * (i - 1), 6435, 300);
        connect(o, &QRadioButton::clicked, this, [this] { SSOption1_Click(); });
        SSOption1[static_cast<size_t>(i)] = o;
    }
    Command1 = new QPushButton("&Print", this);
    ui::Move(*Command1, 1320, 4500, 1695, 495);
    connect(Command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    Command2 = new QPushButton("&Cancel", this);
    ui::Move(*Command2, 3840, 4500, 1695, 495);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
}

void selvodata::Form_Load() { suite::CenterForm(*this); }

void selvodata::enableoptions() {
    const bool on = Check1->value() != 0;
    Check2->setEnabled(on);
    for (ui::Option3D* o : Option1) o->setEnabled(on);
    SSFrame1->setEnabled(on);
    for (int i = 1; i <= 3; ++i) SSOption1[static_cast<size_t>(i)]->setEnabled(on);
}

void selvodata::Check1_Click() { enableoptions(); }

void selvodata::Form_Activate() {
    enableoptions();
    const int16_t mode = st_.LabelSettings.ContentMode;
    // ContentMode can come straight from the settings file, where InLabelSettings does not check
    // its range. A value outside 0 to 3 selects nothing here instead of indexing past Option1.
    if (mode >= 0 && mode <= 3) Option1[static_cast<size_t>(mode)]->setValue(true);
    // Unchecked, so that every option stays disabled until the user checks it.
    Check1->setValue(0);
    // stateChanged fires only on a real change, so this call does not count on Check1_Click having
    // run.
    enableoptions();
    Check2->setValue(st_.LabelSettings.DollarSign != 0 ? 1 : 0);
    SSOption1[3]->setValue(true);
}

void selvodata::command1_Click() {
    labels::AutomaticBoxes boxes;
    boxes.dollarSign = Check2->value() != 0 ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (Option1[static_cast<size_t>(i)]->value()) {
            boxes.content = i;
            break;
        }
    // boxes.source takes the button's own number, 1 to 3, while boxes.content above counts from 0.
    for (int i = 1; i <= 3; ++i)
        if (SSOption1[static_cast<size_t>(i)]->value()) boxes.source = i;
    // A refusal leaves the window open with its choices, so the user can try again.
    if (!labels::AutomaticPrintChosen(st_, boxes)) return;
    hide();
    // Lets the hiding take effect on screen before the printing window opens.
    ui::DoEvents();
    {
        // The block destroys the printing window before the events are run and this window
        // unloads.
        prntform run(st_, editor_.Printer(), this);
        run.Form_Load();
        ui::RunModal(run);
    }
    ui::DoEvents();
    Unload();
}

// Goes past Unload, so the editor is not refilled after a Cancel.
void selvodata::Command2_Click() { close(); }

void selvodata::Unload() {
    close();
    // The refill that the editor's activation would take, made explicit: closing this window activates
    // nothing.
    if (st_.PreparedLabels.HandedOver) editor_.resetafterselvo();
}
