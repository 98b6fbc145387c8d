/*
 * Builds the statement window and leaves the document's work to doc_, which gets this window as
 * its screen and reaches the copies frame through the overrides at the end of the class.
 * ShowARStatement sets the order of calls: construct, Form_Load to open the document, then the
 * modal loop. Whichever way the window goes, Form_Unload closes the document once.
 */
#include "office/documents/arstatement.h"

#include <QCloseEvent>
#include <QFont>

#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

namespace {

const office::DocumentLayout& StatementLayout() {
    // Static, so the returned reference stays valid after the call.
    static const office::DocumentLayout kLayout{
        "ARStatement", 17, 3375, 1575, 405, {"STATEMENT NO.:", "STATEMENT DATE:", "CUSTOMER NO.:"},
        {{"Date", 135}, {"No.", 1080}, {"Reference", 2250}, {"Payment", 5085}, {"Charge", 6480}, {"Balance", 7560}},
        1000, 120, 3690, 8790, 2220, {{0, 1395}, {1, 1905}, {2, 2415}, {3, 2925}},
    };
    return kLayout;
}

}  // namespace

// doc_ receives this window before the copies frame exists, so the document must not be opened
// here; Form_Load does it once the widgets are built.
ARStatement::ARStatement(OfficeState& st, prn::Printer& printer, const office::StatementArgs& args, QWidget* parent)
    : office::DocumentWindow(StatementLayout(), parent), doc_(st, *this, printer), args_(args) {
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
        // Otherwise Qt could let Enter in Text3 press one of these buttons.
        b->setAutoDefault(false);
        ui::Move(*b, 360 + 1500 * i, 1005, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
    Frame1->hide();
    setWindowTitle(ui::Q(office::StatementDocument::Caption(args)));
}

// The document is closed while doc_ and the child widgets still exist; they are destroyed only
// after this body.
ARStatement::~ARStatement() { Form_Unload(); }

void ARStatement::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open(args_);
}

void ARStatement::Form_Unload() {
    // Both closeEvent and the destructor come here, and doc_.Close() must run for the first of
    // them only.
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void ARStatement::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void ARStatement::CloseWindow() { reject(); }
void ARStatement::ShowCopiesFrame(bool shown) {
    Frame1->setVisible(shown);
    if (shown) Frame1->raise();
}
// The text is passed on as typed; no check for a number is made here.
std::string ARStatement::CopiesText() const { return Text3->text().toStdString(); }
void ARStatement::SetCopiesText(const std::string& text) { Text3->setText(ui::Q(text)); }

namespace office {

void ShowARStatement(OfficeState& st, prn::Printer& printer, const StatementArgs& args, QWidget* owner) {
    ARStatement w(st, printer, args, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
