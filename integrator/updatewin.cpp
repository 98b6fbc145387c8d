/*
 * Builds the one window behind the three updates and starts a run from it. A click goes through
 * Command1_Click to BeginUpdate, which checks the entries and the open file, asks, then hands the
 * records to doupdate. The window passes itself as the run's UpdateScreen, so doupdate calls back
 * into ShowCounts and LetEventsRun while BeginUpdate is still waiting for it.
 */
#include "integrator/updatewin.h"

#include <QFont>

#include "platform/runtime/format.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

using integrator::Colour;
using integrator::Q;

namespace {

const char* WindowName(integrator::UpdateKind kind) {
    switch (kind) {
        case integrator::UpdateKind::ReplaceInventory: return "replaceInv";
        case integrator::UpdateKind::AddInventory: return "AddInv";
        case integrator::UpdateKind::PriceCost: break;
    }
    return "costprice";
}

}  // namespace

// The mode in st must be set before construction, since the caption, value label and message title
// are taken from it here. TextsFor is called twice because the base class needs the label before
// this body runs.
costprice::costprice(IntegratorState& st, integrator::UpdateKind kind, QWidget* parent)
    : integrator::CodeValueWindow(st, integrator::TextsFor(kind, st).valueLabel, parent), kind_(kind) {
    const integrator::UpdateTexts texts = integrator::TextsFor(kind_, st_);
    setObjectName(WindowName(kind_));
    setWindowTitle(Q(texts.caption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 8955, 4860);

    Label2 = new QLabel("Select Field Positions:", this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    ui::Move(*Label2, 240, 180, 3600, 300);

    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 240, 1400, 8400, 540);
    Label4 = FrameLabel("Records Updated:", 240, 150, 1800);
    Label6 = FrameLabel("", 2100, 150, 1200, true);
    Label5 = FrameLabel("No Match:", 4500, 150, 1200);
    Label7 = FrameLabel("", 5800, 150, 1200, true);
    Frame2->hide();

    AddSample("SAMPLE -- First three records in external database:", 240, 2040, 8400, 1320);

    // The array order is the Index that Command1_Click switches on. Left edges fall at 600, 3300
    // and 6000; with a width of 2400 that leaves gaps of 300 and ends at 8400, inside the 8955
    // wide form.
    const char* const buttons[] = {"Open External File", "Begin Update", "Exit"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(buttons[i], this);
        ui::Move(*Command1[i], 600 + 2700 * i, 3840, 2400, 480);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
    st_.Station.MessageTitle = texts.messageTitle;
}

costprice::~costprice() = default;

void costprice::Command1_Click(int Index) {
    // LetEventsRun can deliver a click in the middle of a run.
    if (running_) return;  // no second run, no close under a run
    switch (Index) {
        case 0: OpenFile(); break;
        case 1: BeginUpdate(); break;
        default: reject(); break;
    }
}

void costprice::BeginUpdate() {
    const std::optional<std::string> refusal = integrator::BeginUpdateRefusal(
        positions_, Text1[0]->text().toStdString(), fileOpen_, fieldCount_, OpenFileBytes());
    if (refusal) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, st_.Station.MessageTitle);
        return;
    }
    if (!OpenFileUnchanged(st_.Station.MessageTitle)) return;
    if (!OpenFileRecordsInLine(st_.Station.MessageTitle, Check1->isChecked())) return;
    // No and Cancel both stop here, before BeginRun.
    if (ui::MsgBox(integrator::kUpdateQuestion, ui::vbYesNoCancel, st_.Station.MessageTitle) != ui::vbYes) return;

    integrator::UpdateRequest request;
    request.positions = positions_;
    request.fieldCount = fieldCount_;
    request.matchSku = Check2->isChecked();
    request.skipFirstLine = Check1->isChecked();
    BeginRun();
    const integrator::UpdateOutcome out = integrator::doupdate(st_, kind_, request, files_, kFileNo, *this);
    EndRun(out.failed);
    // doupdate has already shown its error box, so the window just stays open; a completed run
    // closes it through accept.
    if (out.failed) return;
    ui::MsgBox(integrator::UpdateCompleted(out), ui::vbOKOnly + ui::vbInformation, st_.Station.MessageTitle);
    accept();
}

void costprice::ShowCounts(int32_t updated, int32_t notMatched) {
    Label6->setText(Q(rt::FormatWhole(updated, "######")));
    Label7->setText(Q(rt::FormatWhole(notMatched, "######")));
}

void costprice::LetEventsRun() { ui::DoEvents(); }
