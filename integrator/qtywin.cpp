/*
 * Builds the window shared by the two quantity utilities and carries the user's entries through to
 * a run. utility_ decides which boxes exist, and the entries collect in positions_, output_ and
 * the open input file until Begin checks them, copies them into a QtyRequest and calls docombine
 * or docreateqty. The run works inside that call and reports back through the QtyScreen methods.
 * Success closes the window; a failure leaves it open.
 */
#include "integrator/qtywin.h"

#include "integrator/externalfile.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/captions.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

using integrator::Colour;
using integrator::Q;

makeqty::makeqty(IntegratorState& st, integrator::QtyUtility utility, QWidget* parent)
    : integrator::FileWindow(st, parent), utility_(utility) {
    const integrator::QtyTexts texts = integrator::TextsFor(utility_);
    const bool combine = utility_ == integrator::QtyUtility::Combine;
    setObjectName(Q(texts.name));
    setWindowTitle(Q(texts.caption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 8955, 5100);

    Label2 = new QLabel("Select Field Position:", this);
    ui::Move(*Label2, 240, 180, 3600, 300);
    const char* const names[] = {"Product Code (or SKU):", "Quantity:"};
    const char* const shown[] = {"1", "2"};
    // For Create the loop runs once: Label1[1] and Text1[1] stay null and positions_[1] stays 0,
    // which BeginQtyRefusal does not look at for that utility.
    for (int i = 0; i < (combine ? 2 : 1); ++i) {
        Label1[i] = new QLabel(names[i], this);
        ui::Move(*Label1[i], 240, 600 + 400 * i, 2000, 300);
        Text1[i] = new QLineEdit(shown[i], this);
        ui::Move(*Text1[i], 2300, 560 + 400 * i, 540, 315);
        ui::On(Text1[i]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[i]).LostFocus = [this, i] { Text1_LostFocus(i); };
        positions_[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);  // what the boxes show counts at once
    }
    Label8 = new QLabel("(required field)", this);
    Colour(Label8, QColor(192, 0, 0));
    ui::Move(*Label8, 2940, 600, 1800, 300);
    if (combine) {
        Label4 = new QLabel("(required field)", this);
        Colour(Label4, QColor(192, 0, 0));
        ui::Move(*Label4, 2940, 1000, 1800, 300);
    }
    Check1 = new QCheckBox("&First Record Contains Field Names", this);
    ui::Move(*Check1, 4800, 600, 3900, 300);

    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 240, 1440, 8400, 900);
    R = FrameLabel("Records In Existing Database:", 240, 180, 3600);
    Label6 = FrameLabel("", 3900, 180, 1500, true);
    Label5 = FrameLabel("Combined Records in New Databasde:", 240, 500, 3600);
    Label7 = FrameLabel("", 3900, 500, 1500, true);
    Frame2->hide();

    AddSample("SAMPLE -- First three records in external database:", 240, 2460, 8400, 1320);

    const char* const buttons[] = {"Open Existing Database", "Save New Database As...", "Begin", "Exit"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(buttons[i], this);
        ui::Move(*Command1[i], 240 + 2130 * i, 4320, 1980, 480);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    ui::FitCaptions(*this);
    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
    // Begin reads this shared title for its refusal and file-check boxes; the completion box uses
    // completionTitle instead, which differs for Create.
    st_.Station.MessageTitle = texts.messageTitle;
}

makeqty::~makeqty() = default;

void makeqty::Text1_GotFocus(int Index) { Text1[Index]->selectAll(); }

void makeqty::Text1_LostFocus(int Index) { LeavePositionBox(Text1[Index], positions_[static_cast<size_t>(Index)]); }

void makeqty::Command1_Click(int Index) {
    if (running_) return;  // no second run, no close under a run
    switch (Index) {
        case 0: OpenFile(); break;
        case 1: SaveNewDatabaseAs(); break;
        case 2: Begin(); break;
        default: reject(); break;
    }
}

void makeqty::SaveNewDatabaseAs() {
    // Leaving the chooser without a name keeps the path chosen before.
    if (const std::optional<std::string> chosen = integrator::ChooseNewFile()) output_ = *chosen;
}

void makeqty::Begin() {
    // With the starting positions 1 and 2, Combine refuses a file of one field, since 2 > 1, while
    // Create accepts it, as only positions_[0] counts there.
    const std::optional<std::string> refusal =
        integrator::BeginQtyRefusal(utility_, positions_, fileOpen_, output_, fieldCount_, OpenFileBytes());
    if (refusal) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, st_.Station.MessageTitle);
        return;
    }
    if (!OpenFileUnchanged(st_.Station.MessageTitle)) return;
    if (!OpenFileRecordsInLine(st_.Station.MessageTitle, Check1->isChecked())) return;
    // The request is a copy, so an entry that changes while the run lets events through cannot
    // alter the positions or the skipped line halfway.
    integrator::QtyRequest request;
    request.positions = positions_;
    request.fieldCount = fieldCount_;
    request.skipFirstLine = Check1->isChecked();
    request.outputPath = output_;
    BeginRun();
    const bool ok = utility_ == integrator::QtyUtility::Combine
                        ? integrator::docombine(st_, request, files_, kFileNo, *this)
                        : integrator::docreateqty(st_, request, files_, kFileNo, *this);
    // The run closes the input file whether it succeeds or not, so another run from this window
    // needs the database opened again.
    EndRun(!ok);
    if (!ok) return;
    ui::MsgBox(output_ + " Completed.", ui::vbOKOnly + ui::vbInformation, integrator::TextsFor(utility_).completionTitle);
    accept();
}

// Counts records, not codes: a file with the codes A, A, B ends at 3 here and at 2 in Label7, one
// line for each code.
void makeqty::ShowGathered(int32_t rows) { Label6->setText(Q(rt::FormatWhole(rows, "######"))); }

void makeqty::ShowWritten(int32_t rows) { Label7->setText(Q(rt::FormatWhole(rows, "######"))); }

// Clicks can reach Command1_Click here while Begin is still waiting for its run; the running_ test
// there turns them away.
void makeqty::LetEventsRun() { ui::DoEvents(); }
