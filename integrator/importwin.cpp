/*
 * Builds the import window for products or customers and takes the user's choices through to a
 * finished run. Leaving a position box updates its slot in positions_, and Begin Import checks the
 * entries and the open file, asks for consent and hands a copy of the choices to the run. The
 * window passes itself to that run as its screen, so counts and event handling come back here
 * while records are still being imported. ImportMode must be set before the window is built and
 * stay the same until it closes, because the captions and the choice of run both depend on it.
 */
#include "integrator/importwin.h"

#include <QFont>

#include "common/delimited.h"
#include "integrator/startup.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

using integrator::Colour;
using integrator::Q;

import::import(IntegratorState& st, QWidget* parent) : integrator::FileWindow(st, parent) {
    const bool customers = st_.ImportMode == 1;
    setObjectName("import");
    setWindowTitle(customers ? "Import - Customers" : "Import - Products");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 9900, 8400);

    Label2 = new QLabel("Select Import Field Position:", this);
    QFont big("Arial");
    big.setPointSizeF(12);
    big.setBold(true);
    Label2->setFont(big);
    Colour(Label2, QColor(0, 0, 255));
    ui::Move(*Label2, 620, 300, 6000, 420);

    const auto& labels = integrator::TargetLabels(st_.ImportMode);
    for (int i = 0; i < integrator::kImportTargets; ++i) {
        // Ten targets stand in two columns of five. Target 7 gives row 2 on the right, so its
        // label is at 5320, 1700 and its box at 6940, 1640.
        const int row = i % 5;
        const bool right = i >= 5;
        Label1[i] = new QLabel(labels[static_cast<size_t>(i)], this);
        ui::Move(*Label1[i], right ? 5320 : 620, 980 + 360 * row, 1560, 300);
        Text1[i] = new QLineEdit(this);
        ui::Move(*Text1[i], right ? 6940 : 2240, 920 + 360 * row, 540, 315);
        // The index is captured by value; a reference to the loop variable would be dead by the
        // time the box gets the focus.
        ui::On(Text1[i]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[i]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    // Stands just right of the first box, which ends at 2780, and marks the code as the one
    // position BeginImport insists on.
    Label8 = new QLabel("(required field)", this);
    Colour(Label8, QColor(128, 0, 0));
    ui::Move(*Label8, 2900, 940, 1800, 300);

    Frame1 = new QGroupBox("Type of Import", this);
    ui::Move(*Frame1, 620, 2880, 5400, 1080);
    // Sharing Frame1 as parent makes the two options exclude each other. Neither starts checked,
    // so the user has to choose between Replace and Merge, and BeginImport refuses to go on
    // without a choice.
    Option1[0] = new QRadioButton("&Replace Database With Importing Database", Frame1);
    Option1[1] = new QRadioButton("&Merge  Database With Importing Database", Frame1);
    ui::Move(*Option1[0], 240, 330, 5000, 300);
    ui::Move(*Option1[1], 240, 660, 5000, 300);
    Check1 = new QCheckBox("&First Record Contains Field Names", this);
    ui::Move(*Check1, 6120, 3240, 3700, 300);  // the room from the frame to the edge: the caption whole

    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 620, 4080, 8700, 600);
    Label4 = FrameLabel("Records Imported:", 240, 180, 1800);
    Label6 = FrameLabel("", 2100, 180, 1200, true);
    Label5 = FrameLabel("Duplicates Passed:", 4500, 180, 1800);
    Label7 = FrameLabel("", 6400, 180, 1200, true);
    Frame2->hide();

    AddSample("SAMPLE -- First three records in importing database:", 620, 4800, 8700, 1800);

    const char* const buttons[] = {"Open Import File", "Begin Import", "Exit"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(buttons[i], this);
        ui::Move(*Command1[i], 1500 + 2400 * i, 7200, 2100, 540);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    // A window without a parent is placed from top 0.
    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
    // This is shared station state: some boxes of BeginImport and the run itself take their title
    // from it.
    st_.Station.MessageTitle = "Import Utility";
}

import::~import() = default;

void import::Text1_GotFocus(int Index) { Text1[Index]->selectAll(); }

// Box and slot go together under one index. BeginImport reads the positions from positions_, not
// from the boxes, so a position counts only once it has arrived there.
void import::Text1_LostFocus(int Index) { LeavePositionBox(Text1[Index], positions_[static_cast<size_t>(Index)]); }

void import::Command1_Click(int Index) {
    // Events are handled during a run, so a click can arrive while one is in progress; it must not
    // start a second run or close the window under the first.
    if (running_) return;
    switch (Index) {
        case 0: OpenFile(); break;
        case 1: BeginImport(); break;
        default: reject(); break;
    }
}

// The checks go from the entries to the file and end with the question. Each return before
// BeginRun leaves the window open with no run started, so the user can correct the entry and try
// again.
void import::BeginImport() {
    bool anyPosition = false;
    for (int16_t p : positions_) anyPosition = anyPosition || p != 0;
    if (!anyPosition) {
        ui::MsgBox("No import fields have been selected!", ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    if (rt::Trim(Text1[0]->text().toStdString()).empty()) {
        ui::MsgBox(st_.ImportMode == 1 ? "Customer Code is a required field." : "Product Code is a required field.",
                   ui::vbOKOnly + ui::vbCritical, st_.Station.MessageTitle);
        return;
    }
    if (!Option1[0]->isChecked() && !Option1[1]->isChecked()) {
        ui::MsgBox("Must identify Type of Import!", ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    if (!fileOpen_) {
        ui::MsgBox("Must open import file before importing!", ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // The file has been open since it was chosen, so this comes before the two checks below that
    // judge its contents.
    if (!OpenFileUnchanged("Importing")) return;
    if (const auto refusal = suite::ImportFileRefusal(files_, kFileNo, fieldCount_, suite::HighestPosition(positions_, 99),
                                                      Option1[0]->isChecked(), Check1->isChecked())) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // The run gets a copy, so nothing that happens in the window while events are handled can
    // alter its positions or options halfway.
    integrator::ImportRequest request;
    request.positions = positions_;
    request.fieldCount = fieldCount_;
    request.replace = Option1[0]->isChecked();
    request.skipFirstLine = Check1->isChecked();
    // A line of field names alone is no record to replace the table with, marked as a heading or not.
    if (request.replace && !request.skipFirstLine && integrator::OnlyFieldNames(files_, kFileNo, request, st_.ImportMode)) {
        ui::MsgBox(integrator::kOnlyFieldNames, ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // No and Cancel both end here; only Yes starts the run.
    if (ui::MsgBox("This import procedure will delete or alter the existing database.  Are you sure you wish to "
                   "continue?",
                   ui::vbYesNoCancel, st_.Station.MessageTitle) != ui::vbYes)
        return;

    BeginRun();
    // Disabled for the length of the run, since LetEventsRun would otherwise deliver clicks to
    // them.
    for (QPushButton* b : Command1) b->setEnabled(false);
    const integrator::ImportOutcome out =
        st_.ImportMode == 1 ? integrator::doimportcustomer(st_, request, files_, kFileNo, *this)
                            : integrator::doimportproduct(st_, request, files_, kFileNo, *this);
    for (QPushButton* b : Command1) b->setEnabled(true);
    EndRun(out.failed);
    // After a failure or a cancel the window stays open; only a completed run reaches the closing
    // message and accept.
    if (out.failed) return;
    ui::MsgBox(rt::Str(out.imported) + " Records Imported.\r\rOpen the database table in Selvo Office to check the results.",
               ui::vbOKOnly + ui::vbInformation, "Importing");
    accept();
}

// Called through ImportScreen; the run calls it a last time after closing its files, so the labels
// end on the final counts.
void import::ShowCounts(int32_t imported, int32_t duplicates) {
    Label6->setText(Q(rt::FormatWhole(imported, "######")));
    Label7->setText(Q(rt::FormatWhole(duplicates, "######")));
}

// Lets the window repaint during a long import. It also lets input in, which is what the running_
// test in Command1_Click is for.
void import::LetEventsRun() { ui::DoEvents(); }
