#include "office/documents/poprint.h"

#include <QCloseEvent>

#include "office/documents/previewbox.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

POPrint::POPrint(OfficeState& st, prn::Printer& printer, QWidget* parent) : ui::Dialog(parent), doc_(st, *this, printer) {
    setObjectName("POPrint");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::Move(*this, 0, 0, 9030, 5955);
    for (int i = 0; i < 18; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString("Text2_%1").arg(i));
        if (i < 10) ui::Move(*box, 270, 90 + 315 * i, 2355, 285);
        else if (i < 13) ui::Move(*box, 6480, 90 + 405 * (i - 10), 2355, 285);
        else ui::Move(*box, 3315, 1440 + 360 * (i - 13), 3165, 285);
        Text2[static_cast<size_t>(i)] = box;
    }
    const char* captions[] = {"PO NUMBER.:", " DATE:", "VENDOR CODE:"};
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
    const char* heads[] = {"Item No.", "Item Description", "Unit", "Quantity", "Cost", "Total"};
    const int headX[] = {45, 2130, 4830, 5430, 6495, 7500};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(heads[i], this);
        ui::Move(*l, headX[i], 3465, 1000, 225);
        Label4[static_cast<size_t>(i)] = l;
    }
    RText1 = office::MakePreviewBox(this);
    ui::Move(*RText1, 120, 3690, 8790, 2220);
    for (int i : {0, 3}) {
        auto* b = new QPushButton(i == 0 ? "&Print" : "E&xit", this);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, 7155, i == 0 ? 1395 : 1935, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    setWindowTitle("Purchase Order");
}

POPrint::~POPrint() { Form_Unload(); }

void POPrint::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open();
}

void POPrint::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void POPrint::closeEvent(QCloseEvent* e) {
    if (!exiting_) doc_.QueryUnload();  // the close box acts as "E&xit"
    Form_Unload();
    e->accept();
}

void POPrint::reject() {
    // Esc and the close box end here too: as "E&xit".
    if (!exiting_) doc_.QueryUnload();
    exiting_ = true;
    ui::Dialog::reject();
}

void POPrint::SetPreview(const std::string& text) { RText1->setPlainText(ui::Q(text)); }
std::string POPrint::BoxText(int index) const { return Text2.at(static_cast<size_t>(index))->text().toStdString(); }
void POPrint::SetBoxText(int index, const std::string& text) { Text2.at(static_cast<size_t>(index))->setText(ui::Q(text)); }
void POPrint::SetHeadingLabel(const std::string& code) { Label6->setText(ui::Q(code)); }
void POPrint::SetButtonsEnabled(bool print, bool exit) {
    Command1[0]->setEnabled(print);
    Command1[3]->setEnabled(exit);
}
void POPrint::LetEventsRun() { ui::DoEvents(); }
void POPrint::CloseWindow() {
    exiting_ = true;
    ui::Dialog::reject();
}

namespace office {

void ShowPOPrint(OfficeState& st, prn::Printer& printer, QWidget* owner) {
    POPrint w(st, printer, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
