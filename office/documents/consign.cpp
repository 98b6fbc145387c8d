#include "office/documents/consign.h"

#include <QCloseEvent>

#include "office/documents/previewbox.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

Consign::Consign(OfficeState& st, prn::Printer& printer, std::string code, QWidget* parent)
    : ui::Dialog(parent), doc_(st, *this, printer), code_(std::move(code)) {
    setObjectName("Consign");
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
    const char* captions[] = {"REFERENCE NO.:", " DATE:", "CONSIGNOR NO.:"};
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
    const char* heads[] = {"Product Code", "Item Description", "Quantity", "Amount"};
    const int headX[] = {435, 2475, 5550, 7230};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(heads[i], this);
        ui::Move(*l, headX[i], 3465, 1300, 225);
        Label4[static_cast<size_t>(i)] = l;
    }
    RText1 = office::MakePreviewBox(this);
    ui::Move(*RText1, 135, 3690, 8700, 2175);
    const char* buttons[] = {"&Print", "&Next", "Previou&s", "E&xit"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(buttons[i], this);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, 7155, 1395 + 510 * i, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    setWindowTitle("Consignment Report");
}

Consign::~Consign() { Form_Unload(); }

void Consign::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open(code_);
}

void Consign::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void Consign::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void Consign::SetPreview(const std::string& text) { RText1->setPlainText(ui::Q(text)); }
std::string Consign::BoxText(int index) const { return Text2.at(static_cast<size_t>(index))->text().toStdString(); }
void Consign::SetBoxText(int index, const std::string& text) { Text2.at(static_cast<size_t>(index))->setText(ui::Q(text)); }
void Consign::SetHeadingLabel(const std::string& code) { Label6->setText(ui::Q(code)); }
void Consign::SetButtonsEnabled(bool printNextPrevious, bool exit) {
    for (int i = 0; i < 3; ++i) Command1[static_cast<size_t>(i)]->setEnabled(printNextPrevious);
    Command1[3]->setEnabled(exit);
}
void Consign::LetEventsRun() { ui::DoEvents(); }
void Consign::CloseWindow() { reject(); }

namespace office {

void ShowConsign(OfficeState& st, prn::Printer& printer, const std::string& code, QWidget* owner) {
    Consign w(st, printer, code, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
