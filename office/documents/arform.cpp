/*
 * Builds the accounts receivable window and turns its buttons into calls on the statement, report
 * and maintenance functions. The constructor makes and wires the controls; Form_Load then sets the
 * starting state and fills the customer lists, so it runs before the window is shown. Both
 * customer lists draw on one shared source, which the maintenance can close and reopen through the
 * ARFormScreen methods around its backup copy. The handlers do no accounting: they read the
 * controls into a small argument struct and pass it on.
 */
#include "office/documents/arform.h"

#include "common/suitestate.h"
#include "office/documents/arstatement.h"
#include "office/documents/pageshow.h"
#include "platform/devices/devicemap.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/errors.h"
#include "platform/ui/captions.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"

ARForm::ARForm(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("ARForm");
    setWindowTitle("Accounts Receivable (A/R)");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::tw(7995), ui::tw(6195));

    SSFrame2 = new ui::Frame3D("Customer Statements", this);
    ui::Move(*SSFrame2, 180, 135, 7635, 1650);
    Label2 = new QLabel("Select Customer:", SSFrame2);
    ui::Move(*Label2, 360, 495, 2500, 225);
    Label3 = new QLabel("End with Customer:", SSFrame2);
    ui::Move(*Label3, 3390, 495, 2500, 225);
    // Box 0 holds the single or first customer and box 1 the last of a range; StatementChoice and
    // SSCheck2_Click rely on this order.
    for (int i = 0; i < 2; ++i) {
        auto* c = new ui::BoundCombo(SSFrame2);
        c->setObjectName(QString("DBCombo1_%1").arg(i));
        ui::Move(*c, i == 0 ? 240 : 3330, 720, 2775, 315);
        DBCombo1[static_cast<size_t>(i)] = c;
    }
    SSCheck2 = new ui::Check3D("Print Multiple Statements", SSFrame2);
    SSCheck2->setObjectName("SSCheck2");
    ui::Move(*SSCheck2, 240, 1290, 3000, 255);
    connect(SSCheck2, &QCheckBox::toggled, this, [this] { SSCheck2_Click(); });
    Command1 = new ui::ColorButton("Go To Statement", SSFrame2);
    Command1->setWordWrap(true);
    Command1->setObjectName("Command1");
    // Qt makes buttons in a dialog auto-default unless told otherwise, and Enter typed in a field
    // could then press one. It is turned off for every button of this window.
    Command1->setAutoDefault(false);
    // Wide enough for "Statements" on a line of its own when the caption reads "Print Statements".
    ui::Move(*Command1, 6195, 405, 1320, 915);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    SSFrame1 = new ui::Frame3D("A/R Maintenance", this);
    // As wide as the statements' frame: the third box's caption is longer than the original width.
    ui::Move(*SSFrame1, 180, 1920, 7635, 2652);
    const char* checks[] = {"Delete voided transactions.",
                            "Delete all A/R records where customer's current balance equals zero.",
                            "Combine all A/R records to  \"Balance Forward\" when dated on or prior to: "};
    for (int i = 0; i < 3; ++i) {
        auto* c = new ui::Check3D(checks[i], SSFrame1);
        c->setObjectName(QString("SSCheck1_%1").arg(i));
        ui::Move(*c, 300, 360 + 360 * i, 7200, 255);
        connect(c, &QCheckBox::toggled, this, [this, i] { SSCheck1_Click(i); });
        SSCheck1[static_cast<size_t>(i)] = c;
    }
    Label1 = new QLabel("Date  (mm/dd/yyyy):", SSFrame1);
    ui::Move(*Label1, 180, 1620, 1850, 255);
    Text1 = new QLineEdit(SSFrame1);
    Text1->setObjectName("Text1");
    Text1->setStyleSheet("color: #0000ff;");
    ui::Move(*Text1, 2040, 1560, 1500, 315);
    Command3 = new QPushButton("Run A/R Maintenance", SSFrame1);
    Command3->setObjectName("Command3");
    Command3->setAutoDefault(false);
    ui::Move(*Command3, 3570, 2115, 2500, 375);
    connect(Command3, &QPushButton::clicked, this, [this] { command3_Click(); });

    const char* buttons[] = {"A/R Summary Report", "Close"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(buttons[i], this);
        b->setObjectName(QString("Command2_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, 5130, 4860 + 630 * i, 2295, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
    // The toggled signal comes only on a change, so the state that matches an unticked third box
    // has to be set by hand here.
    Label1->setEnabled(false);
    Text1->setEnabled(false);
    ui::FitCaptions(*this);
}

ARForm::~ARForm() { codes_.Close(); }

void ARForm::Form_Load() {
    ui::CenterFullScreen(*this);
    Label3->setEnabled(false);
    DBCombo1[1]->setEnabled(false);
    Label2->setText("Select Customer:");
    bindcustomers();
}

void ARForm::bindcustomers() {
    // If the source cannot be opened, the loop is skipped and neither list is bound; the window
    // stays usable for the summary and the maintenance.
    try {
        codes_.Open(st_);
        for (ui::BoundCombo* c : DBCombo1) c->setSource(&codes_);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st_));
    }
    ui::DoEvents();
}

// The lists are detached before the source closes, so that neither is left reading from a closed
// one. bindcustomers is the way back.
void ARForm::ReleaseLists() {
    for (ui::BoundCombo* c : DBCombo1) c->setSource(nullptr);
    codes_.Close();
}

void ARForm::LetEventsRun() { ui::DoEvents(); }

void ARForm::SSCheck2_Click() {
    const bool range = SSCheck2->isChecked();
    Label3->setEnabled(range);
    DBCombo1[1]->setEnabled(range);
    Label2->setText(range ? "Start with Customer:" : "Select Customer:");
    if (range) Label3->setText("End with Customer:");
    Command1->setCaption(range ? "Print Statements" : "Go To Statement");
}

void ARForm::SSCheck1_Click(int) {
    // Only the third box needs a date, so the state is worked out afresh from it whichever box was
    // toggled.
    const bool dated = SSCheck1[2]->isChecked();
    Label1->setEnabled(dated);
    Text1->setEnabled(dated);
}

office::StatementArgs ARForm::StatementChoice() const {
    office::StatementArgs args;
    args.first = DBCombo1[0]->Text();
    args.range = SSCheck2->isChecked();
    // The second list keeps its text when it is disabled, so it is read only for a range;
    // otherwise last stays empty.
    if (args.range) args.last = DBCombo1[1]->Text();
    return args;
}

void ARForm::Command1_Click() {
    const office::StatementArgs args = StatementChoice();
    // A refused range has already shown its box, and returning here leaves ModeWord and the
    // pointer untouched.
    if (args.range && !office::StatementRangeAllowed(args.first, args.last)) return;
    st_.FormArgs.ModeWord = args.range ? 1 : 0;
    ui::DoEvents();
    ui::SetMousePointer(ui::vbHourglass);
    office::ShowARStatement(st_, printer_, args, this);
    ui::SetMousePointer(ui::vbDefault);
}

void ARForm::Command2_Click(int index) {
    if (index == 0) {
        office::ShowPageShow(st_, printer_, office::ReportKind::Summary, this);
        return;
    }
    reject();
}

// The date goes over as typed. It is parsed only when the balance forward is chosen, so text left
// in the disabled box does not matter.
void ARForm::command3_Click() {
    office::MaintenanceChoice choice;
    choice.voids = SSCheck1[0]->isChecked();
    choice.zeros = SSCheck1[1]->isChecked();
    choice.balanceForward = SSCheck1[2]->isChecked();
    choice.dateText = Text1->text().toStdString();
    office::RunARMaintenance(st_, *this, choice);
}

namespace office {

// The window lives on this stack frame: when the modal run ends it is destroyed, and its
// destructor closes the customer source.
void ShowARForm(OfficeState& st, prn::Printer& printer, QWidget* owner) {
    ARForm w(st, printer, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
