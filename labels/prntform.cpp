/*
 * Shows a modal window that drives one automatic printing run and reports its progress. Activation
 * queues run on the event loop, and run hands this window to RunAutoPrint as its screen. Through
 * that interface the run sets the label texts, reaches the bar-code control and lets events
 * through. Cancel only raises a flag, which the run reads back through CancelRequested.
 */
#include "labels/prntform.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QTimer>

#include "common/posboth.h"
#include "labels/pictures.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

prntform::prntform(LabelState& st, prn::Printer& printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("prntform");
    setWindowTitle("Printing...");
    // CustomizeWindowHint drops the default title-bar buttons, so the title stands there without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::Resize(*this, 7125, 4635);
    setFixedSize(size());
    const labels::LabelFont plain{"MS Sans Serif", 9.75, false, false};
    const labels::LabelFont bold{"MS Sans Serif", 9.75, true, false};
    const QColor text = palette().color(QPalette::WindowText);
    Label6 = labels::TextLabel(this, "Data Source:", plain, text, {120, 240, 1500, 300},
                               Qt::AlignRight | Qt::AlignVCenter);
    Label5 = labels::TextLabel(this, "", plain, Qt::blue, {1740, 240, 5200, 300}, Qt::AlignLeft | Qt::AlignVCenter);
    Label1 = labels::TextLabel(this, "Number Of Labels to Print:", plain, text, {2040, 720, 3000, 300},
                               Qt::AlignLeft | Qt::AlignVCenter);
    Label3 = labels::TextLabel(this, "0", bold, Qt::blue, {5160, 720, 1200, 300}, Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = labels::TextLabel(this, "Number Sent to Printer:", plain, text, {2040, 1140, 3000, 300},
                               Qt::AlignLeft | Qt::AlignVCenter);
    Label4 = labels::TextLabel(this, "0", bold, Qt::blue, {5160, 1140, 1200, 300}, Qt::AlignLeft | Qt::AlignVCenter);
    Picture1 = new QLabel(this);
    ui::Move(*Picture1, 240, 660, 1560, 1200);
    // ProductPicture is given the label's size, so the Move above has to come first.
    Picture1->setPixmap(QPixmap::fromImage(labels::ProductPicture(Picture1->size())));
    Barcode1 = new BarcodePreview(this);
    ui::Move(*Barcode1, 345, 2160, 6435, 495);
    Barcode1->Control.BackColor = 0xFFFFFF;
    Command1 = new QPushButton("&Cancel", this);
    ui::Move(*Command1, 2835, 3240, 1455, 420);
    connect(Command1, &QPushButton::clicked, this, [this] { command1_Click(); });
}

void prntform::Form_Load() {
    suite::CenterForm(*this);
    cancelRequested_ = false;
}

void prntform::Form_Activate() {
    if (started_) return;
    // Set before the timer fires, so an activation that arrives in between does not queue another
    // run.
    started_ = true;
    // Once the window is up: the run goes from the event loop, not from inside the showing.
    QTimer::singleShot(0, this, [this] { run(); });
}

void prntform::run() {
    running_ = true;
    labels::RunAutoPrint(st_, *this, printer_);
    running_ = false;
    // Done before accept, so st_ is settled when the modal call returns to selvodata, whose Unload
    // reads PreparedLabels.
    labels::PrintWindowUnload(st_);
    accept();
}

void prntform::command1_Click() { cancelRequested_ = true; }

void prntform::ShowDataSource(const std::string& text) { Label5->setText(QString::fromStdString(text)); }
void prntform::ShowTotal(const std::string& text) { Label3->setText(QString::fromStdString(text)); }
void prntform::ShowPlaced(const std::string& text) { Label4->setText(QString::fromStdString(text)); }

void prntform::LetEventsRun() {
    // Refresh comes before DoEvents so that the bars the run has put in Control can be painted.
    // DoEvents is also where a waiting click on Cancel gets through, since the run holds the event
    // loop otherwise.
    Barcode1->Refresh();
    ui::DoEvents();
}

void prntform::reject() {
    // Esc while the run goes is not an end of it: Cancel is.
    if (running_) return;
    ui::Dialog::reject();
}

void prntform::closeEvent(QCloseEvent* event) {
    if (running_) {
        // RunAutoPrint is still on the stack and uses this window as its screen, so it must stay
        // open.
        event->ignore();
        return;
    }
    ui::Dialog::closeEvent(event);
}
