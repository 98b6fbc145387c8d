/*
 * Collects the field positions of a delimited product file, checks them against that file and runs
 * the import. Each position box stores its number in positions_ when it loses the focus;
 * openImportFile opens the file as fileNo_, and beginImport makes its checks in a fixed order
 * before asking for confirmation. The run itself is office::importproducts, which gets this window
 * as its screen and calls back for the counters and for events. Because events are handled during
 * the run, running_ guards the buttons, the close box and reject(). Form_Load must be called
 * before showing, as it places the ten labels and boxes.
 */
#include "office/purchasing/importwindow.h"

#include <QCloseEvent>
#include <QFont>

#include "common/delimited.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"

namespace {

// The order here is the index into Label1, Text1 and positions_. Moving an entry alone would put a
// caption beside another field's position.
const char* const kImportLabels[office::kImportFields] = {
    "Product Code:", "Description:", "Price:", "Cost:", "Inventory Qty:",
    "SKU:", "Open Indexed:", "Vendor Code:", "Open Text 1:", "Open Number 1:"};

void ShowImportError(const rt::RuntimeError& e) {
    ui::MsgBox(e.description() + "\rError - " + rt::Str(e.number()), ui::vbOKOnly + ui::vbExclamation, "Error");
}

}  // namespace

import::import(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("import");
    setWindowTitle("Import");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 9900, 6600);

    Label2 = new QLabel("Select Import Field Position:", this);
    QFont big("Arial");
    big.setPointSizeF(12);
    big.setBold(true);
    Label2->setFont(big);
    Label2->setStyleSheet("color: rgb(0, 0, 255)");
    ui::Move(*Label2, 620, 300, 6000, 420);
    for (int i = 0; i < office::kImportFields; ++i) {
        Label1[i] = new QLabel(kImportLabels[i], this);
        Text1[i] = new QLineEdit(this);
        // The index is captured by value, since the handlers run long after this loop has ended.
        ui::On(Text1[i]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[i]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    Label3 = new QLabel("Total Number of Fields In Each Importing Record:", this);
    ui::Move(*Label3, 620, 3300, 4800, 300);
    Text2 = new QLineEdit(this);
    ui::Move(*Text2, 5500, 3260, 540, 315);

    SSFrame1 = new ui::Frame3D("Type Import", this);
    ui::Move(*SSFrame1, 620, 3800, 6600, 1000);
    SSOption1[0] = new ui::Option3D("&Replace Products Database With Importing Database", SSFrame1);
    SSOption1[1] = new ui::Option3D("&Merge Products Database with Importing Database", SSFrame1);
    ui::Move(*SSOption1[0], 240, 300, 6200, 300);
    ui::Move(*SSOption1[1], 240, 620, 6200, 300);

    SSFrame2 = new ui::Frame3D("Importing", this);
    ui::Move(*SSFrame2, 620, 4900, 8700, 600);
    Label4 = new QLabel("Records Imported:", SSFrame2);
    Label6 = new QLabel(SSFrame2);
    Label5 = new QLabel("Duplicates Passed:", SSFrame2);
    Label7 = new QLabel(SSFrame2);
    for (QLabel* l : {Label6, Label7}) l->setStyleSheet("color: rgb(255, 0, 0)");
    ui::Move(*Label4, 240, 240, 1800, 300);
    ui::Move(*Label6, 2100, 240, 1200, 300);
    ui::Move(*Label5, 4500, 240, 1800, 300);
    ui::Move(*Label7, 6400, 240, 1200, 300);

    const char* const buttons[] = {"Open Import File", "Begin Import", "Exit"};
    for (int i = 0; i < 3; ++i) {
        vaBtn1[i] = new QPushButton(buttons[i], this);
        ui::Move(*vaBtn1[i], 1500 + 2400 * i, 5750, 2100, 540);
        connect(vaBtn1[i], &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
    }
}

void import::Form_Load() {
    ui::CenterForm(*this);
    // Two columns of five, filled downwards. Index 7, for example, is in the right column at row
    // 2, so its label goes to 5320, 1900 and its box to 6940, 1840.
    for (int i = 0; i < office::kImportFields; ++i) {
        const bool right = i >= 5;
        const int row = i % 5;
        ui::Move(*Label1[i], right ? 5320 : 620, 980 + 460 * row, 1560, 300);
        ui::Move(*Text1[i], right ? 6940 : 2240, 920 + 460 * row, 540, 315);
    }
    SSFrame2->hide();
    fileOpen_ = false;
}

void import::Text1_GotFocus(int Index) { Text1[Index]->selectAll(); }

// The checks and the run read positions_, not the boxes, so text set in a box from code counts
// only once this handler has run. The box is rewritten with the text PositionFromBox returns, so
// it shows what was understood.
void import::Text1_LostFocus(int Index) {
    const suite::FieldPosition p = suite::PositionFromBox(Text1[Index]->text().toStdString());
    Text1[Index]->setText(ui::Q(p.text));
    positions_[static_cast<size_t>(Index)] = p.position;
}

void import::vaBtn1_Click(int Index) {
    // The buttons are disabled during a run, but this method is public and can also be called
    // directly.
    if (running_) return;
    switch (Index) {
        case 0: openImportFile(); break;
        case 1: beginImport(); break;
        default: ui::Dialog::reject(); break;
    }
}

void import::openImportFile() {
    // The earlier file is closed before the dialog is shown, so after a Cancel no file is open and
    // one must be chosen again.
    files_.CloseAll();
    fileOpen_ = false;
    ui::FileDialogRequest r;
    r.filter = "All Files (*.*)|*.*|Text files (*.txt)|*.txt|ASCII files (*.asc)|*.asc|Comma separated (*.csv)|*.csv";
    std::string path;
    try {
        path = ui::Prompts().ShowOpen(r);
    } catch (const rt::RuntimeError&) {
        return;  // Cancel, or the dialog failed
    }
    fileNo_ = files_.FreeFile();
    try {
        suite::OpenDelimited(files_, path, fileNo_);
        // Set only after OpenDelimited has returned; if it throws, the flag stays false and the
        // handler below closes what was opened.
        fileOpen_ = true;
        path_ = path;
    } catch (const rt::RuntimeError& e) {
        files_.CloseAll();
        ShowImportError(e);
    }
}

void import::beginImport() {
    // This check comes first because it is the one given the text of the field count box; the
    // later checks and the run work from fieldCount_ instead.
    if (const auto refusal = office::ImportRefusal(positions_, Text2->text().toStdString(),
                                                   SSOption1[0]->value() || SSOption1[1]->value(), fileOpen_,
                                                   fieldCount_)) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // The checks read the file the run reads: the one opened at Open Import File, which must be the file
    // its name holds now, as it was then.
    if (const auto changed = files_.ChangedSinceOpen(fileNo_)) {
        ui::MsgBox(suite::ImportFileChanged(*changed), ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // Must precede ImportFileRefusal, which takes the answer as an argument. It is kept in a
    // member because the run and the closing message use it too.
    heading_ = office::FirstRecordIsHeading(files_, fileNo_, positions_, fieldCount_);
    if (const auto refusal =
            office::ImportFileRefusal(files_, fileNo_, positions_, fieldCount_, SSOption1[0]->value(), heading_)) {
        ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, "Importing");
        return;
    }
    // No and Cancel both stop here with the file still open, so Begin Import can be pressed again
    // without choosing it anew.
    if (ui::MsgBox("This import procedure will delete or alter the existing product database.  Are you sure you "
                   "wish to continue?",
                   ui::vbYesNoCancel, st_.Station.MessageTitle) != ui::vbYes)
        return;
    // The counters are shown and events handled before the run, so that the frame is on screen
    // when counting starts.
    SSFrame2->show();
    ui::DoEvents();
    // After a failure the window stays open without its counters; after a success importproducts
    // has already accepted the dialog.
    if (!importproducts()) {
        SSFrame2->hide();
        ui::DoEvents();
    }
}

bool import::importproducts() {
    // Set before the run starts, because LetEventsRun lets clicks and close requests arrive in the
    // middle of it.
    running_ = true;
    for (QPushButton* b : vaBtn1) b->setEnabled(false);
    // The first option button alone decides the mode: true means Replace, false means Merge.
    // beginImport has already made sure of the choice through ImportRefusal.
    const office::ProductImportOutcome out =
        office::importproducts(st_, {positions_, fieldCount_, SSOption1[0]->value(), heading_}, files_, fileNo_, *this);
    for (QPushButton* b : vaBtn1) b->setEnabled(true);
    running_ = false;
    // Whether the run worked or failed, the file counts as no longer open, and only openImportFile
    // sets the flag again.
    fileOpen_ = false;
    if (out.failed) return false;
    ui::MsgBox(rt::Str(out.imported) + " Records Imported." +
                   (heading_ ? std::string("\r\r") + office::kHeadingSkipped : std::string()) +
                   "\r\rOpen the PRODUCT1 database table to check results.",
               ui::vbOKOnly + ui::vbInformation, "Importing");
    accept();
    return true;
}

void import::ShowCounts(int32_t imported, int32_t duplicates) {
    Label6->setText(ui::Q(rt::FormatWhole(imported, "######")));
    Label7->setText(ui::Q(rt::FormatWhole(duplicates, "######")));
    // repaint() draws at once, where a plain text change would wait for the next paint event while
    // the run is busy.
    Label6->repaint();
    Label7->repaint();
}

void import::LetEventsRun() { ui::DoEvents(); }

void import::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    ui::Dialog::closeEvent(e);
}

// Escape in a QDialog calls reject() without a close event, so the guard in closeEvent alone would
// not keep the window open during a run.
void import::reject() {
    if (running_) return;
    ui::Dialog::reject();
}
