/*
 * Lets the user edit the touch key colours, the key page behaviour and the mouse pointer on a
 * working copy. Form_Load, run at the end of construction, fills the controls and SampleColour
 * from the touch settings; the colour buttons change just SampleColour and the sample boxes. Save
 * copies everything back into the settings and sets SavedThisRun, which puttouchdefs consults when
 * it writes the file. Cancel drops the copy.
 */
#include "register/sales/touchcolor.h"

#include <QLineEdit>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

touchcolor::touchcolor(RegisterState& st, TouchFileHealth& health, QWidget* parent)
    : ui::Dialog(parent), st_(st), health_(health) {
    setObjectName("touchcolor");
    setWindowTitle("Touch Options");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 6105, 5985);
    setFixedSize(size());
    const char* captions[6] = {"Letter and Number Key Colors", "Special Character Key Colors",
                               "Programmable Main Menu Key Colors", "Programmable Sub Menu Key Colors",
                               "Save/E&xit", "&Cancel"};
    const int places[6][4] = {{225, 705, 3375, 315},  {225, 1245, 3375, 315}, {225, 1800, 3375, 315},
                              {225, 2340, 3375, 315}, {4140, 4635, 1290, 315}, {4140, 5310, 1290, 315}};
    // The index ties a button's caption and place to its case in command1_Click, where 0 to 3 pick
    // a colour, 4 saves and 5 cancels, so a change of order has to be made in all three.
    for (int i = 0; i < 6; ++i) {
        auto* b = new ui::ColorButton(captions[i], this);
        ui::Move(*b, places[i][0], places[i][1], places[i][2], places[i][3]);
        // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Frame1 = new ui::Frame3D("Example", this);
    ui::Move(*Frame1, 4050, 360, 1740, 2445);
    const char* samples[4] = {"ABC 123", "Space <<", "Main", "Sub"};
    for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(samples[i], Frame1);
        t->setAlignment(Qt::AlignCenter);
        t->setReadOnly(true);
        ui::Move(*t, 150, 360 + 540 * i, 1440, 285);
        Text1[static_cast<size_t>(i)] = t;
    }
    Check2 = new ui::Check3D("Don't Use Programmable Menu Screens ", this);
    ui::Move(*Check2, 360, 3015, 4875, 420);
    Check1 = new ui::Check3D("Automatic Return to Main Programmable Screen after a Sub Menu Selection is Made.", this);
    ui::Move(*Check1, 360, 3555, 4785, 555);
    Option1[0] = new ui::Option3D("Crosshair Mouse Pointer", this);
    ui::Move(*Option1[0], 900, 4275, 2490, 510);
    Option1[1] = new ui::Option3D("Arrow Mouse Pointer", this);
    ui::Move(*Option1[1], 900, 4725, 2490, 465);
    Form_Load();
}

void touchcolor::paintSample(int i) {
    Text1[static_cast<size_t>(i)]->setStyleSheet(
        QString::fromStdString("QLineEdit { background-color: " + ui::ColorName(SampleColour[static_cast<size_t>(i)]) + "; }"));
}

void touchcolor::Form_Load() {
    suite::CenterForm(static_cast<QWidget&>(*this));
    const auto& t = st_.TouchSettings;
    SampleColour = {t.LetterKeyColour, t.FunctionKeyColour, t.PageZeroKeyColour, t.PageKeyColour};
    for (int i = 0; i < 4; ++i) paintSample(i);
    Check1->setValue(t.ReturnToPageZero != 0 ? 1 : 0);
    Check2->setValue(t.DisplayCycle != 0 ? 1 : 0);
    // Any non-zero pointer value selects the crosshair, so a stored 1 shows as the crosshair and
    // Save turns it into 2.
    Option1[0]->setValue(t.MousePointer != 0);
    Option1[1]->setValue(t.MousePointer == 0);
}

void touchcolor::command1_Click(int index) {
    if (index >= 0 && index <= 3) {
        try {
            // ShowColor reports Cancel by throwing, which skips both the assignment and the
            // repaint.
            SampleColour[static_cast<size_t>(index)] = ui::Prompts().ShowColor(SampleColour[static_cast<size_t>(index)]);
            paintSample(index);
        } catch (const rt::RuntimeError&) {
            // Cancel: the colour stays.
        }
        return;
    }
    if (index == 4) {
        auto& t = st_.TouchSettings;
        t.LetterKeyColour = static_cast<int32_t>(SampleColour[0]);
        t.FunctionKeyColour = static_cast<int32_t>(SampleColour[1]);
        t.PageZeroKeyColour = static_cast<int32_t>(SampleColour[2]);
        t.PageKeyColour = static_cast<int32_t>(SampleColour[3]);
        t.ReturnToPageZero = Check1->value() == 1 ? 1 : 0;
        t.DisplayCycle = Check2->value() == 1 ? 1 : 0;
        t.MousePointer = Option1[1]->value() ? 0 : 2;
        // The parent's top-level window takes the new pointer at once, while the settings file is
        // left for puttouchdefs.
        if (parentWidget()) parentWidget()->window()->setCursor(t.MousePointer == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
        // Without this flag puttouchdefs would leave a file found damaged as it is, and the
        // choices made here would be lost with the run.
        health_.SavedThisRun = true;
        accept();
        return;
    }
    if (index == 5) reject();
}
