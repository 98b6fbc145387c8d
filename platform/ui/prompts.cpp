#include "platform/ui/prompts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompt_script.h"

namespace ui {

BoxStyle DecodeFlags(int flags) {
    BoxStyle s;
    s.buttonSet = flags & 0x0F;
    switch (s.buttonSet) {
        case vbOKCancel: s.buttons = {vbOK, vbCancel}; s.escapeButton = vbCancel; break;
        case vbAbortRetryIgnore: s.buttons = {vbAbort, vbRetry, vbIgnore}; break;
        case vbYesNoCancel: s.buttons = {vbYes, vbNo, vbCancel}; s.escapeButton = vbCancel; break;
        case vbYesNo: s.buttons = {vbYes, vbNo}; break;
        case vbRetryCancel: s.buttons = {vbRetry, vbCancel}; s.escapeButton = vbCancel; break;
        default: s.buttonSet = vbOKOnly; s.buttons = {vbOK}; s.escapeButton = vbOK; break;
    }
    switch (flags & 0x70) {
        case vbCritical: s.icon = Icon::Critical; break;
        case vbQuestion: s.icon = Icon::Question; break;
        case vbExclamation: s.icon = Icon::Exclamation; break;
        case vbInformation: s.icon = Icon::Information; break;
        default: s.icon = Icon::None; break;
    }
    s.safeAnswer = s.buttons.front();
    for (int a : {vbOK, vbAbort, vbNo, vbCancel})
        for (int b : s.buttons)
            if (a == b) s.safeAnswer = a;
    std::size_t d = static_cast<std::size_t>((flags & 0xF00) >> 8);
    if (d >= s.buttons.size()) d = 0;  // a default past the last button is the first, as before
    s.defaultButton = s.buttons[d];
    return s;
}

std::string ButtonSetName(int buttonSet) {
    switch (buttonSet) {
        case vbOKOnly: return "OK";
        case vbOKCancel: return "OK/Cancel";
        case vbAbortRetryIgnore: return "Abort/Retry/Ignore";
        case vbYesNoCancel: return "Yes/No/Cancel";
        case vbYesNo: return "Yes/No";
        case vbRetryCancel: return "Retry/Cancel";
        default: return "buttons " + std::to_string(buttonSet);
    }
}

std::string IconName(Icon icon) {
    switch (icon) {
        case Icon::None: return "no icon";
        case Icon::Critical: return "Critical";
        case Icon::Question: return "Question";
        case Icon::Exclamation: return "Exclamation";
        case Icon::Information: return "Information";
    }
    return "?";
}

std::string AnswerName(int answer) {
    switch (answer) {
        case vbOK: return "OK";
        case vbCancel: return "Cancel";
        case vbAbort: return "Abort";
        case vbRetry: return "Retry";
        case vbIgnore: return "Ignore";
        case vbYes: return "Yes";
        case vbNo: return "No";
        default: return "answer " + std::to_string(answer);
    }
}

std::string PromptKindName(PromptKind kind) {
    switch (kind) {
        case PromptKind::MessageBox: return "message box";
        case PromptKind::InputBox: return "input box";
        case PromptKind::Open: return "open dialog";
        case PromptKind::Save: return "save dialog";
        case PromptKind::Printer: return "print setup dialog";
        case PromptKind::Font: return "font dialog";
        case PromptKind::Color: return "colour dialog";
        case PromptKind::Folder: return "folder dialog";
    }
    return "prompt";
}

// ---- PromptService ----

namespace {
std::function<bool()>& BusyCheck() {
    static std::function<bool()> check;
    return check;
}
[[noreturn]] void Cancelled() { throw rt::RuntimeError(rt::err::kCancel); }
}  // namespace

PromptService::PromptService() = default;
PromptService::~PromptService() = default;

std::function<bool()> PromptService::setBusyCheck(std::function<bool()> check) {
    std::function<bool()> previous = std::move(BusyCheck());
    BusyCheck() = std::move(check);
    return previous;
}

bool PromptService::busy() { return BusyCheck() && BusyCheck()(); }

std::string PromptService::defaultTitle() { return QCoreApplication::applicationName().toStdString(); }

bool PromptService::onBusyPrompt(PromptKind kind, const std::string& title, const std::string& text,
                                 const Caller& caller) {
#ifdef NDEBUG
    const char* outcome = kind == PromptKind::MessageBox ? "put off until the lock is let go" : "cancelled";
#else
    const char* outcome = "aborting (debug build)";
#endif
    qWarning("Programming error: %s shown while this process holds the store's write lock, from %s:%u (%s): "
             "\"%s\" \"%s\"; %s",
             PromptKindName(kind).c_str(), caller.file_name(), static_cast<unsigned>(caller.line()),
             caller.function_name(), title.c_str(), text.c_str(), outcome);
#ifndef NDEBUG
    std::abort();
#endif
    return false;
}

bool PromptService::mayShow(PromptKind kind, const std::string& title, const std::string& text,
                            const Caller& caller) {
    if (busy()) return onBusyPrompt(kind, title, text, caller);
    showPutOff();
    return true;
}

void PromptService::putOff(const BoxRequest& box) {
    putOff_.push_back(box);
    armPutOff(0);
}

void PromptService::armPutOff(int delayMs) {
    // Without an event loop the boxes wait for the next prompt after the lock.
    if (timerOwner_ || !QCoreApplication::instance()) return;
    timerOwner_ = std::make_unique<QObject>();
    QTimer::singleShot(delayMs, timerOwner_.get(), [this] {
        timerOwner_.release()->deleteLater();
        if (!showPutOff()) armPutOff(20);
    });
}

bool PromptService::showPutOff() {
    if (putOff_.empty()) return true;
    if (busy()) return false;
    std::vector<BoxRequest> boxes;
    boxes.swap(putOff_);
    for (const BoxRequest& box : boxes) doMsgBox(box);
    return true;
}

int PromptService::MsgBox(const std::string& prompt, int flags, const std::string& title, Caller caller) {
    BoxRequest box{prompt, title.empty() ? defaultTitle() : title, flags, DecodeFlags(flags)};
    if (!mayShow(PromptKind::MessageBox, box.title, prompt, caller)) {
        putOff(box);
        return box.style.safeAnswer;
    }
    return doMsgBox(box);
}

std::string PromptService::InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText, Caller caller) {
    const std::string shownTitle = title.empty() ? defaultTitle() : title;
    if (!mayShow(PromptKind::InputBox, shownTitle, prompt, caller)) return std::string();
    auto r = doInputBox(prompt, shownTitle, defaultText);
    return r ? *r : std::string();
}

void PromptService::Beep() { doBeep(); }

std::string PromptService::ShowOpen(const FileDialogRequest& request, Caller caller) {
    if (!mayShow(PromptKind::Open, request.title, request.title, caller)) Cancelled();
    auto r = doOpen(request);
    if (!r || r->empty()) Cancelled();
    return *r;
}

std::string PromptService::ShowSave(const FileDialogRequest& request, Caller caller) {
    if (!mayShow(PromptKind::Save, request.title, request.title, caller)) Cancelled();
    FileDialogRequest ask = request;
    for (;;) {
        auto r = doSave(ask);
        if (!r || r->empty()) Cancelled();
        if (!request.overwritePrompt || !QFileInfo::exists(QString::fromStdString(*r))) return *r;
        const std::string title = request.title.empty() ? std::string("Save As") : request.title;
        if (MsgBox(*r + " already exists.\nDo you want to replace it?", vbYesNo + vbExclamation, title, caller) ==
            vbYes)
            return *r;
        ask.fileName = *r;
    }
}

PrinterChoice PromptService::ShowPrinter(const PrinterChoice& current, Caller caller) {
    if (!mayShow(PromptKind::Printer, "", current.printerName, caller)) Cancelled();
    auto r = doPrinter(current);
    if (!r) Cancelled();
    return *r;
}

FontChoice PromptService::ShowFont(const FontChoice& current, Caller caller) {
    if (!mayShow(PromptKind::Font, "", current.name, caller)) Cancelled();
    auto r = doFont(current);
    if (!r) Cancelled();
    return *r;
}

long PromptService::ShowColor(long current, Caller caller) {
    if (!mayShow(PromptKind::Color, "", "", caller)) Cancelled();
    auto r = doColor(current);
    if (!r) Cancelled();
    return *r;
}

std::string PromptService::ShowFolder(const std::string& title, const std::string& startFolder, Caller caller) {
    if (!mayShow(PromptKind::Folder, title, title, caller)) Cancelled();
    auto r = doFolder(title, startFolder);
    if (!r || r->empty()) Cancelled();
    return *r;
}

// ---- QtPromptService ----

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

int QtPromptService::doMsgBox(const BoxRequest& box) {
    GiveBack back;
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
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the service asks, through MsgBox
    if (!selected.isEmpty()) dlg.selectNameFilter(selected);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

std::optional<PrinterChoice> QtPromptService::doPrinter(const PrinterChoice& current) {
    QPrinter printer;
    if (!current.printerName.empty()) printer.setPrinterName(QString::fromStdString(current.printerName));
    printer.setCopyCount(current.copies < 1 ? 1 : current.copies);
    printer.setPageOrientation(current.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    GiveBack back;
    QPrintDialog dlg(&printer, back.owner());
    dlg.setWindowTitle("Print Setup");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrinterChoice out;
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
    const QString dir = QFileDialog::getExistingDirectory(back.owner(), QString::fromStdString(title),
                                                          QString::fromStdString(start));
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
}

// ---- the current service ----

namespace {

PromptService*& Current() {
    static PromptService* current = nullptr;
    return current;
}

std::function<void(const std::string&)>& Reporter() {
    static std::function<void(const std::string&)> report;
    return report;
}

}  // namespace

void SetTestFailureReporter(std::function<void(const std::string&)> report) { Reporter() = std::move(report); }

bool UnderTest() {
    return Reporter() && QGuiApplication::platformName() == QLatin1String("offscreen");
}

void ReportTestFailure(const std::string& message) {
    if (Reporter())
        Reporter()(message);
    else
        qWarning("%s", message.c_str());
}

PromptService& Prompts() {
    if (Current()) return *Current();
    if (UnderTest()) {
        static ScriptedPrompts unscripted([](const std::string& m) {
            ReportTestFailure(m + " (no prompt script is in place)");
        });
        return unscripted;
    }
    static QtPromptService real;
    return real;
}

ScopedPromptService::ScopedPromptService(PromptService& service) : previous_(Current()) {
    Current() = &service;
}

ScopedPromptService::~ScopedPromptService() { Current() = previous_; }

int MsgBox(const std::string& prompt, int flags, const std::string& title, Caller caller) {
    return Prompts().MsgBox(prompt, flags, title, caller);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                     Caller caller) {
    return Prompts().InputBox(prompt, title, defaultText, caller);
}

void Beep() { Prompts().Beep(); }

}  // namespace ui
