#include "integrator/importwin.h"

#include <QCloseEvent>
#include <QFont>
#include <QPalette>

#include "common/delimited.h"
#include "integrator/externalfile.h"
#include "integrator/startup.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

}  // namespace

import::import(IntegratorState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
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
        const int row = i % 5;
        const bool right = i >= 5;
        Label1[i] = new QLabel(labels[static_cast<size_t>(i)], this);
        ui::Move(*Label1[i], right ? 5320 : 620, 980 + 360 * row, 1560, 300);
        Text1[i] = new QLineEdit(this);
        ui::Move(*Text1[i], right ? 6940 : 2240, 920 + 360 * row, 540, 315);
        ui::On(Text1[i]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[i]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    Label8 = new QLabel("(required field)", this);
    Colour(Label8, QColor(128, 0, 0));
    ui::Move(*Label8, 2900, 940, 1800, 300);

    Frame1 = new QGroupBox("Type of Import", this);
    ui::Move(*Frame1, 620, 2880, 5400, 1080);
    Option1[0] = new QRadioButton("&Replace Database With Importing Database", Frame1);
    Option1[1] = new QRadioButton("&Merge  Database With Importing Database", Frame1);
    ui::Move(*Option1[0], 240, 330, 5000, 300);
    ui::Move(*Option1[1], 240, 660, 5000, 300);
    Check1 = new QCheckBox("&First Record Contains Field Names", this);
    ui::Move(*Check1, 6300, 3240, 3400, 300);

    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 620, 4080, 8700, 600);
    Label4 = new QLabel("Records Imported:", Frame2);
    Label6 = new QLabel(Frame2);
    Label5 = new QLabel("Duplicates Passed:", Frame2);
    Label7 = new QLabel(Frame2);
    ui::Move(*Label4, 240, 180, 1800, 300);
    ui::Move(*Label6, 2100, 180, 1200, 300);
    ui::Move(*Label5, 4500, 180, 1800, 300);
    ui::Move(*Label7, 6400, 180, 1200, 300);
    Colour(Label6, Qt::red);
    Colour(Label7, Qt::red);
    Frame2->hide();

    Label3 = new QLabel("SAMPLE -- First three records in importing database:", this);
    ui::Move(*Label3, 620, 4800, 6000, 300);
    Text2 = new QTextEdit(this);
    Text2->setLineWrapMode(QTextEdit::NoWrap);
    Text2->setReadOnly(true);
    ui::Move(*Text2, 620, 5100, 8700, 1800);

    const char* const buttons[] = {"Open Import File", "Begin Import", "Exit"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(buttons[i], this);
        ui::Move(*Command1[i], 1500 + 2400 * i, 7200, 2100, 540);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
    st_.Station.MessageTitle = "Import Utility";
}

import::~import() = default;

void import::Text1_GotFocus(int Index) { Text1[Index]->selectAll(); }

void import::Text1_LostFocus(int Index) {
    const suite::FieldPosition p = suite::PositionFromBox(Text1[Index]->text().toStdString());
    Text1[Index]->setText(Q(p.text));
    positions_[static_cast<size_t>(Index)] = p.position;
}

void import::Command1_Click(int Index) {
    if (running_) return;
    switch (Index) {
        case 0: OpenImportFile(); break;
        case 1: BeginImport(); break;
        default: reject(); break;
    }
}

void import::OpenImportFile() {
    fileOpen_ = false;
    const integrator::ExternalFile f = integrator::OpenExternalFile(st_, files_, kFileNo, fieldCount_);
    if (f.sample) Text2->setPlainText(Q(*f.sample));
    fileOpen_ = f.open;
}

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
    if (ui::MsgBox("This import procedure will delete or alter the existing database.  Are you sure you wish to "
                   "continue?",
                   ui::vbYesNoCancel, st_.Station.MessageTitle) != ui::vbYes)
        return;

    integrator::ImportRequest request;
    request.positions = positions_;
    request.fieldCount = fieldCount_;
    request.replace = Option1[0]->isChecked();
    request.skipFirstLine = Check1->isChecked();
    running_ = true;  // from here on: the events let run below must not start a second run
    Frame2->show();
    ui::DoEvents();
    for (QPushButton* b : Command1) b->setEnabled(false);
    const integrator::ImportOutcome out =
        st_.ImportMode == 1 ? integrator::doimportcustomer(st_, request, files_, kFileNo, *this)
                            : integrator::doimportproduct(st_, request, files_, kFileNo, *this);
    running_ = false;
    fileOpen_ = false;
    for (QPushButton* b : Command1) b->setEnabled(true);
    if (out.failed) {
        Frame2->hide();
        ui::DoEvents();
        return;
    }
    ui::MsgBox(rt::Str(out.imported) + " Records Imported.\r\rOpen the database table in Selvo Office to check the results.",
               ui::vbOKOnly + ui::vbInformation, "Importing");
    accept();
}

void import::ShowCounts(int32_t imported, int32_t duplicates) {
    Label6->setText(Q(rt::FormatWhole(imported, "######")));
    Label7->setText(Q(rt::FormatWhole(duplicates, "######")));
}

void import::LetEventsRun() { ui::DoEvents(); }

void import::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    ui::Dialog::closeEvent(e);
}

void import::reject() {
    if (running_) return;  // Esc while a run is busy
    ui::Dialog::reject();
}
