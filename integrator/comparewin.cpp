/*
 * Lets the user compare inventory quantities in a delimited file with the product records, and
 * choose what the report lists. Opening a file and leaving the position boxes fill state inherited
 * from the base window; Make Report checks that state, packs it into a request and hands it to
 * docompare, with this window as the screen for its progress. The second window edits the report
 * options in the shared IntegratorState, which docompare also receives. A file has to be opened
 * before a report can be made, and the run flag is up during the comparison because events can be
 * let in then.
 */
#include "integrator/comparewin.h"

#include <QPalette>

#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/captions.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

using integrator::Colour;
using integrator::Q;

namespace {

constexpr const char* kTitle = "Compare Inventory Utility";

}  // namespace

compareInv::compareInv(IntegratorState& st, dev::FileOpener opener, QWidget* parent)
    : integrator::CodeValueWindow(st, "Quantity:", parent), opener_(std::move(opener)) {
    setObjectName("compareInv");
    setWindowTitle("Compare Inventory Quantities");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 8955, 5700);

    Label2 = new QLabel("Select Field Positions:", this);
    ui::Move(*Label2, 240, 180, 3600, 300);
    Frame2 = new QGroupBox("Creating Inventory Comparison Report", this);
    // Labels inside Frame2 inherit its palette, so the blue meant for the frame's title would
    // reach them too. The loop below gives the three captions the window's text colour back; the
    // counters get their red from FrameLabel.
    QPalette blue = Frame2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Frame2->setPalette(blue);
    ui::Move(*Frame2, 240, 1400, 8400, 1200);
    Label4 = FrameLabel("Writing Inventory Comparisons:", 240, 280, 4200);
    Label5 = FrameLabel("Writing Nonmatching External DB Records:", 240, 580, 4200);
    Label10 = FrameLabel("Writing NonMatching Product1 DB Records:", 240, 880, 4200);
    Label6 = FrameLabel("", 4600, 280, 1500, true);
    Label7 = FrameLabel("", 4600, 580, 1500, true);
    Label11 = FrameLabel("", 4600, 880, 1500, true);
    for (QLabel* caption : {Label4, Label5, Label10}) Colour(caption, palette().color(QPalette::WindowText));
    // These two captions start greyed and BeginStep enables them as their steps begin. Label4, the
    // caption for matched rows, is enabled from the start.
    Label5->setEnabled(false);
    Label10->setEnabled(false);
    Frame2->hide();

    AddSample("SAMPLE -- First three records in external database:", 240, 2760, 8400, 1320);

    const char* const buttons[] = {"Open External File", "Make Report", "Exit", "Report Options"};
    // Maps a place on the row to a button index, so the buttons can be rearranged without touching
    // the indexes Command1_Click switches on. Place 1 holds button 3, Report Options, at 240 +
    // 2130 * 1 = 2370.
    const int order[] = {0, 3, 1, 2};  // left to right
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(buttons[i], this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    for (int place = 0; place < 4; ++place) ui::Move(*Command1[order[place]], 240 + 2130 * place, 4620, 1980, 480);

    ui::FitCaptions(*this);
    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
    // The title is shared state: OpenFile and MakeReport read it back from Station for their
    // boxes, so it is set before a button can be clicked.
    st_.Station.MessageTitle = kTitle;
}

compareInv::~compareInv() = default;

void compareInv::Command1_Click(int Index) {
    if (running_) return;  // no second run, no close under a run
    switch (Index) {
        case 0: OpenFile(); break;
        case 1: MakeReport(); break;
        // The options window changes st_ itself, so no result is read back here; the next run sees
        // the new choices through st_.
        case 3: {
            reportoptions w(st_, this);
            ui::RunModal(w);
            break;
        }
        // Index 2, Exit, lands here.
        default: reject(); break;
    }
}

// The checks run in order, and a refusal ends the attempt with the window still open: first the
// entries, then whether the file changed since it was opened, then whether its records fit the
// field count. The positions come from positions_, which the boxes' LostFocus handlers fill; they
// are not parsed from the text here.
void compareInv::MakeReport() {
    const std::optional<std::string> refusal =
        integrator::BeginCompareRefusal(positions_, Text1[0]->text().toStdString(), fileOpen_, fieldCount_,
                                        OpenFileBytes());
    if (refusal) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, st_.Station.MessageTitle);
        return;
    }
    if (!OpenFileUnchanged(st_.Station.MessageTitle)) return;
    if (!OpenFileRecordsInLine(st_.Station.MessageTitle, Check1->isChecked())) return;
    integrator::CompareRequest request;
    request.positions = positions_;
    request.fieldCount = fieldCount_;
    request.matchSku = Check2->isChecked();
    request.skipFirstLine = Check1->isChecked();
    // Comes after the checks, so a refusal never shows Frame2 or needs an EndRun.
    BeginRun();
    // kFileNo in files_ is still the file OpenFile opened, so the run reads what was counted and
    // checked, not a fresh open of the name.
    const bool ok = integrator::docompare(st_, request, files_, kFileNo, *this);
    EndRun(!ok);
    // The window stays up after a failure, but EndRun has cleared fileOpen_, so a new attempt
    // starts without an open file.
    if (!ok) return;
    // The answer decides only whether the report is shown; the window closes after a successful
    // run either way.
    if (ui::MsgBox(integrator::ReportQuestion(st_), ui::vbYesNo, st_.Station.MessageTitle) == ui::vbYes) {
        integrator::ShowReport(st_, opener_);
        ui::DoEvents();
    }
    accept();
}

void compareInv::BeginStep(integrator::CompareStep step) {
    if (step == integrator::CompareStep::ExternalOnly) Label5->setEnabled(true);
    if (step == integrator::CompareStep::ProductsOnly) Label10->setEnabled(true);
}

void compareInv::ShowRowCount(integrator::CompareStep step, int32_t rows) {
    // A step other than Matched or ExternalOnly falls through to Label11, so a new CompareStep
    // value would need its own branch here.
    QLabel* counter = step == integrator::CompareStep::Matched        ? Label6
                      : step == integrator::CompareStep::ExternalOnly ? Label7
                                                                      : Label11;
    counter->setText(Q(rt::FormatWhole(rows, "#####0")));
}

// Clicks and close requests waiting in the queue are delivered in this call, in the middle of a
// run; running_ is what turns them away.
void compareInv::LetEventsRun() { ui::DoEvents(); }

reportoptions::reportoptions(IntegratorState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("reportoptions");
    setWindowTitle("Report Options");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 6600, 4200);
    Label1 = new QLabel("REPORT OPTIONS:", this);
    ui::Move(*Label1, 240, 120, 4000, 300);

    Frame1 = new QGroupBox(this);
    ui::Move(*Frame1, 240, 420, 6120, 1260);
    const char* const scopes[] = {"Report nonmatching records from both databases.",
                                  "Report nonmatching records from external database only.",
                                  "Do Not report nonmatching records. "};
    // Radio buttons exclude one another within the same parent, so giving each set its own group
    // box keeps the choices independent. The rows fall at 180, 510 and 840, and the last ends at
    // 1140, inside the frame's 1260.
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(scopes[i], Frame1);
        ui::Move(*Option1[i], 180, 180 + 330 * i, 5800, 300);
    }
    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 240, 1800, 6120, 960);
    const char* const equal[] = {"Report only when inventories are not equal.",
                                 "Report when inventories are equal and when inventories are not equal."};
    for (int i = 0; i < 2; ++i) {
        Option2[i] = new QRadioButton(equal[i], Frame2);
        ui::Move(*Option2[i], 180, 180 + 330 * i, 5800, 300);
    }
    // The marker field: no product field is marked any more, so the choice is neither shown nor changed.
    Label2 = new QLabel("SELECT AN UNUSED FIELD  (The report process must use one field from the PRODUCT1 Database "
                        "table.  This field will be overwritten.  Selvo 2000 does not currently use the MATRIX CODE "
                        "field.):",
                        this);
    Frame3 = new QGroupBox(this);
    const char* const markers[] = {"Matrix Code", "Food Stamp", "Open Number One"};
    // The buttons are created although Frame3 is hidden, because the constructor still checks the
    // one MarkerField names.
    for (int i = 0; i < 3; ++i) Option3[i] = new QRadioButton(markers[i], Frame3);
    Label2->hide();
    Frame3->hide();

    Command1 = new QPushButton("&OK", this);
    Command2 = new QPushButton("&Cancel", this);
    ui::Move(*Command1, 1500, 3000, 1500, 480);
    ui::Move(*Command2, 3600, 3000, 1500, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Form_Load: the options in force.
    Option1[static_cast<size_t>(st_.ReportOptions.Scope)]->setChecked(true);
    // The stored options index the button arrays directly, without a range check: Scope must be 0
    // to 2, ShowEqual 0 or 1 and MarkerField 0 to 2.
    Option2[static_cast<size_t>(st_.ReportOptions.ShowEqual)]->setChecked(true);
    Option3[static_cast<size_t>(st_.ReportOptions.MarkerField)]->setChecked(true);
    ui::FitCaptions(*this);
}

void reportoptions::Command1_Click() {
    // Stores the index of the checked button, for example 2 for the third scope. With no button
    // checked, value keeps what it held.
    auto chosen = [](const auto& group, int16_t& value) {
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) {
                value = static_cast<int16_t>(i);
                return;
            }
    };
    // The old values are kept because the two calls below overwrite the options in place.
    const int16_t scope = st_.ReportOptions.Scope, showEqual = st_.ReportOptions.ShowEqual;
    chosen(Option1, st_.ReportOptions.Scope);
    chosen(Option2, st_.ReportOptions.ShowEqual);
    // The file is written only when a choice changed: OK on the options in force leaves it as it is.
    if (st_.ReportOptions.Scope != scope || st_.ReportOptions.ShowEqual != showEqual) integrator::OutReportOptions(st_);
    accept();
}

// Nothing has to be undone: st_ is untouched until OK.
void reportoptions::Command2_Click() { reject(); }
