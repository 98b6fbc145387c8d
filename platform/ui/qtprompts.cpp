#include "platform/ui/qtprompts.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <utility>

#include "platform/ui/colors.h"

namespace ui {

namespace {

QWidget* Owner() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// A box or dialog that closes gives the activation (and with it the keyboard focus) back to the window
// it covered, as the desktop did; that window's Form_Activate does not run for it.
class GiveBack {
public:
    GiveBack() : owner_(Owner()) {}
    ~GiveBack() {
        if (owner_ && owner_->isVisible()) owner_->activateWindow();
    }
    QWidget* owner() const { return owner_.data(); }

private:
    QPointer<QWidget> owner_;
};

QMessageBox::StandardButton QtButton(int answer) {
    switch (answer) {
        case vbOK: return QMessageBox::Ok;
        case vbCancel: return QMessageBox::Cancel;
        case vbAbort: return QMessageBox::Abort;
        case vbRetry: return QMessageBox::Retry;
        case vbIgnore: return QMessageBox::Ignore;
        case vbYes: return QMessageBox::Yes;
        case vbNo: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
        case Icon::Critical: return QMessageBox::Critical;
        case Icon::Question: return QMessageBox::Question;
        case Icon::Exclamation: return QMessageBox::Warning;
        case Icon::Information: return QMessageBox::Information;
        case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> "Text (*.txt) (*.txt);;All (*.*) (*.*)"
QString QtFilter(const std::string& filter, int index, QString* selected) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    if (selected && index >= 1 && index <= out.size()) *selected = out[index - 1];
    return out.join(";;");
}

QString StartPath(const FileDialogRequest& r) {
    QString dir = QString::fromStdString(r.initDir);
    QString name = QString::fromStdString(r.fileName);
    if (dir.isEmpty()) return name;
    if (name.isEmpty()) return dir;
    return dir + "/" + name;
}

}  // namespace

void MakeFileDialogReadOnly(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    // The option takes Rename, Delete and the New Folder button away; the menu's New Folder follows the
    // button when the menu opens, and goes now as well.
    for (QAction* a : dialog.findChildren<QAction*>(QStringLiteral("qt_new_folder_action"))) a->setEnabled(false);
}

class FileDialogGuard::Filter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Before it shows (a dialog's widgets are made by then, and its options still take).
        if (e->type() == QEvent::Show || e->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) MakeFileDialogReadOnly(*dialog);
        return QObject::eventFilter(watched, e);
    }
};

FileDialogGuard::FileDialogGuard() : filter_(std::make_unique<Filter>()) {
    // A dialog of the desktop's (a portal, a theme's) would offer what Qt's own does not.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
}

FileDialogGuard::~FileDialogGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}

// The work handed for a box, started from the box's event loop on its first turn (the box up by then; the
// work lets its events run, so it paints and takes its answer meanwhile). A box gone before that turn
// leaves the work to its caller's Finish.
class QtPromptService::UnderBox {
public:
    explicit UnderBox(WorkUnderBox*& handed) : work_(std::exchange(handed, nullptr)) {
        if (!work_) return;
        QTimer::singleShot(0, &context_, [work = work_] {
            work->Run([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        });
    }

private:
    WorkUnderBox* work_;
    QObject context_;  // the start goes with the box's call
};

int QtPromptService::doMsgBox(const BoxRequest& box) {
    GiveBack back;
    UnderBox work(underBox_);
    QMessageBox mb(back.owner());
    mb.setWindowTitle(QString::fromStdString(box.title));
    mb.setTextFormat(Qt::PlainText);
    mb.setText(QString::fromStdString(box.text));
    mb.setIcon(QtIcon(box.style.icon));
    mb.setWindowModality(Qt::ApplicationModal);
    for (int a : box.style.buttons) {
        QPushButton* b = mb.addButton(QtButton(a));
        if (a == box.style.defaultButton) mb.setDefaultButton(b);
    }
    if (box.style.escapeButton) mb.setEscapeButton(mb.button(QtButton(box.style.escapeButton)));
    mb.exec();
    const auto pressed = mb.standardButton(mb.clickedButton());
    for (int a : box.style.buttons)
        if (QtButton(a) == pressed) return a;
    return box.style.safeAnswer;  // closed some other way
}

std::optional<std::string> QtPromptService::doInputBox(const std::string& prompt, const std::string& title,
                                                       const std::string& defaultText) {
    GiveBack back;
    UnderBox work(underBox_);
    bool ok = false;
    const QString text = QInputDialog::getText(back.owner(), QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal,
                                               QString::fromStdString(defaultText), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

void QtPromptService::doBeep() { QApplication::beep(); }

std::optional<std::string> QtPromptService::doOpen(const FileDialogRequest& request) {
    QString selected;
    const QString filter = QtFilter(request.filter, request.filterIndex, &selected);
    GiveBack back;
    QFileDialog dlg(back.owner(), QString::fromStdString(request.title.empty() ? "Open" : request.title),
                    StartPath(request), filter);
    MakeFileDialogReadOnly(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!selected.isEmpty()) dlg.selectNameFilter(selected);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

std::optional<std::string> QtPromptService::doSave(const FileDialogRequest& request) {
    QString selected;
    const QString filter = QtFilter(request.filter, request.filterIndex, &selected);
    GiveBack back;
    QFileDialog dlg(back.owner(), QString::fromStdString(request.title.empty() ? "Save As" : request.title),
                    StartPath(request), filter);
    MakeFileDialogReadOnly(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the service asks, through MsgBox
    if (!selected.isEmpty()) dlg.selectNameFilter(selected);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

std::optional<PrinterChoice> QtPromptService::doPrinter(const PrinterChoice& current) {
    QPrinter printer;
    if (!current.outputFile.empty()) {
        // The dialog opens on "Print to File (PDF)" with the file chosen last.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(current.outputFile));
    } else if (!current.printerName.empty()) {
        printer.setPrinterName(QString::fromStdString(current.printerName));
    }
    printer.setCopyCount(current.copies < 1 ? 1 : current.copies);
    printer.setPageOrientation(current.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    GiveBack back;
    QPrintDialog dlg(&printer, back.owner());
    dlg.setWindowTitle("Print Setup");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrinterChoice out;
    // Left on "Print to File (PDF)": the printer is the file (Qt's dialog has asked before replacing it).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        out.outputFile = printer.outputFileName().toStdString();
    else
        out.printerName = printer.printerName().toStdString();
    out.copies = printer.copyCount();
    out.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return out;
}

std::optional<FontChoice> QtPromptService::doFont(const FontChoice& current) {
    QFont f(QString::fromStdString(current.name));
    f.setPointSizeF(current.size > 0 ? current.size : 10);
    f.setBold(current.bold);
    f.setItalic(current.italic);
    f.setUnderline(current.underline);
    f.setStrikeOut(current.strikethru);
    GiveBack back;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, back.owner(), "Font");
    if (!ok) return std::nullopt;
    FontChoice out = current;
    out.name = chosen.family().toStdString();
    out.size = chosen.pointSizeF();
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.underline = chosen.underline();
    out.strikethru = chosen.strikeOut();
    return out;
}

std::optional<long> QtPromptService::doColor(long current) {
    GiveBack back;
    const QColor c = QColorDialog::getColor(ToQColor(current), back.owner(), "Color");
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
}

std::optional<std::string> QtPromptService::doFolder(const std::string& title, const std::string& start) {
    GiveBack back;
    const QString dir = QFileDialog::getExistingDirectory(
        back.owner(), QString::fromStdString(title), QString::fromStdString(start),
        QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
}

}  // namespace ui
