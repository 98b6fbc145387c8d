/*
 * Shows the progress of the customer export and drives it from start to finish. The first
 * activation queues the run on the event loop; ExportCustomers then calls back into this window to
 * show the count and let events through. The outcome comes back through CountFailed in the shared
 * state, and the window closes itself afterwards. While the run is busy, a close request is
 * ignored.
 */
#include "integrator/expfrm.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QTimer>

#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

expfrm::expfrm(IntegratorState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("expfrm");
    // Fixed border, no control box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::Resize(*this, 7200, 2400);
    const QString path = QString::fromStdString(st_.ExportPath);
    setWindowTitle(path);
    Label1 = new QLabel("CREATING:  " + path, this);
    QFont big("Arial");
    big.setPointSizeF(12);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    ui::Move(*Label1, 120, 180, 6960, 780);
    Frame2 = new QGroupBox(this);
    ui::Move(*Frame2, 1800, 1140, 3600, 720);
    Label11 = new QLabel("Records Exported:", Frame2);
    Label13 = new QLabel("0", Frame2);
    ui::Move(*Label11, 240, 240, 1800, 300);
    ui::Move(*Label13, 2160, 240, 1200, 300);
    ui::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0, ui::TallScreen::CenterForm);
}

// A window can be activated again, for example after a message box over it closes; started_ is
// never reset, so the export runs once per window.
void expfrm::Form_Activate() {
    if (started_) return;
    started_ = true;
    // Once the window is up: the export runs from the event loop, not from inside the showing.
    QTimer::singleShot(0, this, [this] { RunExport(); });
}

void expfrm::RunExport() {
    setWindowTitle(QString::fromStdString(st_.ExportPath));
    running_ = true;
    int32_t count = 0;
    {
        // The inner block ends the hourglass's life before the completion box opens.
        ui::Hourglass busy;
        count = integrator::ExportCustomers(st_, *this);
    }
    running_ = false;
    // On failure ExportCustomers has already shown its own error box, so no second one follows.
    if (st_.CountFailed == 0)
        ui::MsgBox(integrator::ExportCompleted(st_, count), ui::vbOKOnly + ui::vbInformation, st_.ExportPath);
    accept();
}

void expfrm::ShowRecordNumber(int32_t number) { Label13->setText(QString::number(number)); }

void expfrm::LetEventsRun() { ui::DoEvents(); }

// Close requests can arrive mid-export through LetEventsRun.
void expfrm::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    ui::Dialog::closeEvent(e);
}

void expfrm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;  // no control that acts
    ui::Dialog::keyPressEvent(e);
}
