#include "office/documents/arstatement.h"

#include <QCloseEvent>
#include <QFont>

#include "office/documents/previewbox.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

ARStatement::ARStatement(OfficeState& st, prn::Printer& printer, const office::StatementArgs& args, QWidget* parent)
    : ui::Dialog(parent), doc_(st, *this, printer), args_(args) {
    setObjectName("ARStatement");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::Move(*this, 0, 0, 9030, 5955);
    for (int i = 0; i < 17; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString("Text2_%1").arg(i));
        if (i < 10) ui::Move(*box, 270, 90 + 315 * i, 2355, 285);
        else if (i < 13) ui::Move(*box, 6480, 90 + 405 * (i - 10), 2355, 285);
        else ui::Move(*box, 3375, 1575 + 405 * (i - 13), 3165, 285);
        Text2[static_cast<size_t>(i)] = box;
    }
    const char* captions[] = {"STATEMENT NO.:", "STATEMENT DATE:", "CUSTOMER NO.:"};
    QLabel** labels[] = {&Label1, &Label2, &Label3};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(captions[i], this);
        (*labels[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(**labels[i], 4500, 90 + 405 * i, 1900, 285);
    }
    Label5 = new QLabel("Heading Code:", this);
    Label5->setStyleSheet("color: #000080;");
    Label5->setAlignment(Qt::AlignCenter);
    ui::Move(*Label5, 2745, 225, 1500, 255);
    Label6 = new QLabel(this);
    Label6->setObjectName("Label6");
    Label6->setAlignment(Qt::AlignCenter);
    ui::Move(*Label6, 2745, 495, 1500, 255);
    const char* heads[] = {"Date", "No.", "Reference", "Payment", "Charge", "Balance"};
    const int headX[] = {135, 1080, 2250, 5085, 6480, 7560};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(heads[i], this);
        ui::Move(*l, headX[i], 3465, 1000, 225);
        Label4[static_cast<size_t>(i)] = l;
    }
    RText1 = office::MakePreviewBox(this);
    ui::Move(*RText1, 120, 3690, 8790, 2220);
    const char* buttons[] = {"&Print", "&Next", "Previou&s", "E&xit"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(buttons[i], this);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, 7155, 1395 + 510 * i, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Frame1 = new ui::Frame3D("How Many Copies?", this);
    Frame1->setObjectName("Frame1");
    Frame1->setStyleSheet("QGroupBox { background: #808080; color: white; } QLabel { color: white; }");
    ui::Move(*Frame1, 3180, 1530, 3525, 1590);
    Num = new QLabel("Number of Copies:", Frame1);
    ui::Move(*Num, 240, 420, 1800, 300);
    Text3 = new QLineEdit("1", Frame1);
    Text3->setObjectName("Text3");
    QFont sans("MS Sans Serif");
    sans.setPointSizeF(9.75);
    Text3->setFont(sans);
    ui::Move(*Text3, 2100, 390, 900, 330);
    const char* frameButtons[] = {"&Print", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(frameButtons[i], Frame1);
        b->setObjectName(QString("Command2_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, 360 + 1500 * i, 1005, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
    Frame1->hide();
    setWindowTitle(ui::Q(office::StatementDocument::Caption(args)));
}

ARStatement::~ARStatement() { Form_Unload(); }

void ARStatement::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open(args_);
}

void ARStatement::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void ARStatement::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void ARStatement::SetPreview(const std::string& text) { RText1->setPlainText(ui::Q(text)); }
std::string ARStatement::BoxText(int index) const { return Text2.at(static_cast<size_t>(index))->text().toStdString(); }
void ARStatement::SetBoxText(int index, const std::string& text) { Text2.at(static_cast<size_t>(index))->setText(ui::Q(text)); }
void ARStatement::SetHeadingLabel(const std::string& code) { Label6->setText(ui::Q(code)); }
void ARStatement::SetButtonsEnabled(bool printNextPrevious, bool exit) {
    for (int i = 0; i < 3; ++i) Command1[static_cast<size_t>(i)]->setEnabled(printNextPrevious);
    Command1[3]->setEnabled(exit);
}
void ARStatement::LetEventsRun() { ui::DoEvents(); }
void ARStatement::CloseWindow() { reject(); }
void ARStatement::ShowCopiesFrame(bool shown) {
    Frame1->setVisible(shown);
    if (shown) Frame1->raise();
}
std::string ARStatement::CopiesText() const { return Text3->text().toStdString(); }
void ARStatement::SetCopiesText(const std::string& text) { Text3->setText(ui::Q(text)); }

namespace office {

void ShowARStatement(OfficeState& st, prn::Printer& printer, const StatementArgs& args, QWidget* owner) {
    ARStatement w(st, printer, args, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
