#include "integrator/filewindow.h"

#include <QPalette>

#include "common/delimited.h"
#include "integrator/externalfile.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

namespace integrator {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

FileWindow::FileWindow(IntegratorState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {}

FileWindow::~FileWindow() = default;

void FileWindow::AddSample(const char* heading, int left, int top, int width, int height) {
    Label3 = new QLabel(heading, this);
    ui::Move(*Label3, left, top, 6000, 300);
    Text2 = new QTextEdit(this);
    Text2->setLineWrapMode(QTextEdit::NoWrap);
    Text2->setReadOnly(true);
    ui::Move(*Text2, left, top + 300, width, height);
}

QLabel* FileWindow::FrameLabel(const char* caption, int left, int top, int width, bool counter) {
    auto* label = new QLabel(caption, Frame2);
    ui::Move(*label, left, top, width, 300);
    if (counter) Colour(label, Qt::red);
    return label;
}

void FileWindow::LeavePositionBox(QLineEdit* box, int16_t& position) {
    const suite::FieldPosition p = suite::PositionFromBox(box->text().toStdString());
    box->setText(Q(p.text));
    position = p.position;
}

void FileWindow::OpenFile() {
    fileOpen_ = false;
    const ExternalFile f = OpenExternalFile(st_, files_, kFileNo, fieldCount_);
    if (f.sample) Text2->setPlainText(Q(*f.sample));
    fileOpen_ = f.open;
    if (f.open) path_ = f.path;
}

int64_t FileWindow::OpenFileBytes() { return fileOpen_ ? FileBytes(files_, kFileNo) : 0; }

void FileWindow::BeginRun() {
    running_ = true;
    Frame2->show();
    ui::DoEvents();
}

void FileWindow::EndRun(bool failed) {
    running_ = false;
    fileOpen_ = false;
    if (failed) {
        Frame2->hide();
        ui::DoEvents();
    }
}

void FileWindow::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    ui::Dialog::closeEvent(e);
}

void FileWindow::reject() {
    if (running_) return;  // Esc or Exit while a run is busy
    ui::Dialog::reject();
}

}  // namespace integrator
