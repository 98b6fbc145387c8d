/*
 * Holds the common behaviour of windows that read a delimited file: opening it, checking it before
 * a run and guarding the window while the run is busy. OpenFile sets the file state, the checks
 * read it, and BeginRun and EndRun bracket the work. The base creates the sample controls on
 * request, while Frame2 is left to the derived window, which must create it before adding frame
 * labels or starting a run. The second class adds two position boxes and the matching choices.
 */
#include "integrator/filewindow.h"

#include <QPalette>

#include "common/delimited.h"
#include "integrator/externalfile.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"
#include "platform/runtime/errors.h"

namespace integrator {

using ui::Q;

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

// Writes the checked text back into the box, so what the user sees agrees with the stored
// position.
void FileWindow::LeavePositionBox(QLineEdit* box, int16_t& position) {
    const suite::FieldPosition p = suite::PositionFromBox(box->text().toStdString());
    box->setText(Q(p.text));
    position = p.position;
}

// fileOpen_ drops first because OpenExternalFile closes the previous file even when the user
// cancels. After a cancel the old sample and path_ remain, so fileOpen_ is the one to ask whether
// a file is ready.
void FileWindow::OpenFile() {
    fileOpen_ = false;
    const ExternalFile f = OpenExternalFile(st_, files_, kFileNo, fieldCount_);
    if (f.sample) Text2->setPlainText(Q(*f.sample));
    fileOpen_ = f.open;
    if (f.open) path_ = f.path;
}

int64_t FileWindow::OpenFileBytes() { return fileOpen_ ? FileBytes(files_, kFileNo) : 0; }

bool FileWindow::OpenFileUnchanged(const std::string& title) {
    std::optional<std::string> changed;
    try {
        changed = files_.ChangedSinceOpen(kFileNo);
    } catch (const rt::RuntimeError& e) {
        // A check that fails counts as a changed file, with the error's text as the reason: the
        // run is refused when the answer is unknown.
        changed = e.description();
    }
    if (!changed) return true;
    ui::MsgBox(suite::ImportFileChanged(*changed), ui::vbOKOnly + ui::vbCritical, title);
    return false;
}

bool FileWindow::OpenFileRecordsInLine(const std::string& title, bool skipFirstLine) {
    const std::optional<std::string> refusal = suite::RecordOutOfLine(files_, kFileNo, fieldCount_, skipFirstLine);
    if (!refusal) return true;
    ui::MsgBox(*refusal, ui::vbOKOnly + ui::vbCritical, title);
    return false;
}

void FileWindow::BeginRun() {
    // Must be set before DoEvents, or a click already waiting could start a second run.
    running_ = true;
    Frame2->show();
    ui::DoEvents();
}

void FileWindow::EndRun(bool failed) {
    running_ = false;
    // Cleared after success as well as failure, so a further run needs OpenFile again.
    fileOpen_ = false;
    if (failed) {
        Frame2->hide();
        ui::DoEvents();
    }
}

// The close box arrives here, while Esc goes to reject; both need the guard.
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

CodeValueWindow::CodeValueWindow(IntegratorState& st, const std::string& valueLabel, QWidget* parent)
    : FileWindow(st, parent) {
    const std::string names[] = {"Product Code:", valueLabel};
    // Row i sits 400 lower than the one before: labels at 600 and 1000, boxes at 560 and 960. The
    // same i ties label, box and positions_ entry together, 0 for the code and 1 for the value.
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(Q(names[i]), this);
        ui::Move(*Label1[i], 240, 600 + 400 * i, 1400, 300);
        Text1[i] = new QLineEdit(this);
        ui::Move(*Text1[i], 1700, 560 + 400 * i, 540, 315);
        ui::On(Text1[i]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[i]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    Label8 = new QLabel("(required field)", this);
    Label9 = new QLabel("(required field)", this);
    for (QLabel* l : {Label8, Label9}) Colour(l, QColor(192, 0, 0));
    ui::Move(*Label8, 2340, 600, 1800, 300);
    ui::Move(*Label9, 2340, 1000, 1800, 300);

    Check2 = new QCheckBox("&Match to SKU Instead of Product Code", this);
    ui::Move(*Check2, 4500, 560, 4200, 300);
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    Check1 = new QCheckBox("&First Record Contains Field Names", this);
    ui::Move(*Check1, 4500, 960, 4200, 300);
}

void CodeValueWindow::Text1_GotFocus(int Index) { Text1[Index]->selectAll(); }

// positions_ changes only here, when a box loses focus; text still being typed is not in it yet.
void CodeValueWindow::Text1_LostFocus(int Index) {
    LeavePositionBox(Text1[Index], positions_[static_cast<size_t>(Index)]);
}

// Changes the caption alone. The position stays as entered, and the comparison reads the check box
// itself when a run starts.
void CodeValueWindow::Check2_Click() {
    ui::DoEvents();
    Label1[0]->setText(Check2->isChecked() ? "SKU:" : "Product Code:");
}

}  // namespace integrator
