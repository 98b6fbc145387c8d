/*
 * Stands between code that asks a person something and the backend that shows it. The public calls
 * fill in defaults, pass through mayShow, then hand over to a virtual do... method and turn its
 * result into a plain value or a cancel error. While the busy check reports a lock, message boxes
 * are queued and answered at once, and a timer or the next permitted prompt shows them later. The
 * current service, the busy check, the test reporter and the pending WorkUnderBox are
 * process-wide, so a program must install its service before its first prompt.
 */
#include "platform/ui/prompts.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/files/access.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompt_script.h"

namespace ui {

// Splits the sum into bit fields. For example 5 + 48 + 256 = 309 gives button set 5
// (Retry/Cancel), icon 48 (Exclamation) and default index 1, so defaultButton is vbCancel.
BoxStyle DecodeFlags(int flags) {
    BoxStyle s;
    s.buttonSet = flags & 0x0F;
    switch (s.buttonSet) {
        case vbOKCancel: s.buttons = {vbOK, vbCancel}; s.escapeButton = vbCancel; break;
        // No escapeButton is set here or for Yes/No: neither set has a Cancel, so it stays 0 and
        // Esc does nothing.
        case vbAbortRetryIgnore: s.buttons = {vbAbort, vbRetry, vbIgnore}; break;
        case vbYesNoCancel: s.buttons = {vbYes, vbNo, vbCancel}; s.escapeButton = vbCancel; break;
        case vbYesNo: s.buttons = {vbYes, vbNo}; break;
        case vbRetryCancel: s.buttons = {vbRetry, vbCancel}; s.escapeButton = vbCancel; break;
        // Values 6 to 15 name no button set. They become a plain OK box, and buttonSet is
        // rewritten to match the buttons.
        default: s.buttonSet = vbOKOnly; s.buttons = {vbOK}; s.escapeButton = vbOK; break;
    }
    // The icon is compared as a whole field, not bit by bit, because vbExclamation (48) is
    // vbCritical (16) plus vbQuestion (32).
    switch (flags & 0x70) {
        case vbCritical: s.icon = Icon::Critical; break;
        case vbQuestion: s.icon = Icon::Question; break;
        case vbExclamation: s.icon = Icon::Exclamation; break;
        case vbInformation: s.icon = Icon::Information; break;
        default: s.icon = Icon::None; break;
    }
    s.safeAnswer = s.buttons.front();
    // The last match wins, so this list runs from weakest to strongest: Yes/No/Cancel first
    // matches vbNo, then ends on vbCancel. Reordering it changes what a put-off box answers.
    for (int a : {vbOK, vbAbort, vbNo, vbCancel})
        for (int b : s.buttons)
            if (a == b) s.safeAnswer = a;
    std::size_t d = static_cast<std::size_t>((flags & 0xF00) >> 8);
    // For example vbDefaultButton3 on a Yes/No box gives index 2 of 2 buttons, so Yes becomes the
    // default.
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
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new icon is not handled.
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
// A function-local static is built on first use, so the hook can be set or read during another
// file's static initialisation.
std::function<bool()>& BusyCheck() {
    static std::function<bool()> check;
    return check;
}
// Being noreturn, it lets the dialog methods dereference their optional right after the Cancel
// check.
[[noreturn]] void Cancelled() { throw rt::RuntimeError(rt::err::kCancel); }
}  // namespace

PromptService::PromptService() = default;
PromptService::~PromptService() = default;

std::function<bool()> PromptService::setBusyCheck(std::function<bool()> check) {
    std::function<bool()> previous = std::move(BusyCheck());
    BusyCheck() = std::move(check);
    return previous;
}

// With no check installed the process counts as not busy.
bool PromptService::busy() { return BusyCheck() && BusyCheck()(); }

std::string PromptService::defaultTitle() { return QCoreApplication::applicationName().toStdString(); }

bool PromptService::onBusyPrompt(PromptKind kind, const std::string& title, const std::string& text,
                                 const Caller& caller) {
#ifdef NDEBUG
    // The wording has to match what callers do on false: MsgBox queues its box, the others act as
    // if Cancel was pressed.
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
    // Set before the busy check, so an onBusyPrompt override that calls showing() already sees
    // this call.
    showing_ = caller;
    if (busy()) return onBusyPrompt(kind, title, text, caller);
    // Boxes put off earlier come up before the new prompt, which keeps the order in which they
    // were asked.
    showPutOff();
    return true;
}

void PromptService::putOff(const BoxRequest& box) {
    putOff_.push_back(box);
    // A delay of 0 means the first look at the lock comes when control next returns to the event
    // loop.
    armPutOff(0);
}

void PromptService::armPutOff(int delayMs) {
    // Without an event loop the boxes wait for the next prompt after the lock.
    if (timerOwner_ || !QCoreApplication::instance()) return;
    // timerOwner_ doubles as the "timer pending" mark and as the timer's context object:
    // destroying the service destroys it, and the callback, which uses this, is then not called.
    timerOwner_ = std::make_unique<QObject>();
    QTimer::singleShot(delayMs, timerOwner_.get(), [this] {
        // Released first so that armPutOff can arm again, and deleted later because its own
        // callback is still running. While the lock is held, the look repeats every 20 ms.
        timerOwner_.release()->deleteLater();
        if (!showPutOff()) armPutOff(20);
    });
}

bool PromptService::showPutOff() {
    if (putOff_.empty()) return true;
    if (busy()) return false;
    std::vector<BoxRequest> boxes;
    // The queue is emptied before anything is shown, so a prompt raised while one of these boxes
    // is up does not show them again. Their answers are dropped, since the callers already got the
    // safe answer.
    boxes.swap(putOff_);
    for (const BoxRequest& box : boxes) doMsgBox(box);
    return true;
}

int PromptService::MsgBox(const std::string& prompt, int flags, const std::string& title, Caller caller) {
    BoxRequest box{prompt, title.empty() ? defaultTitle() : title, flags, DecodeFlags(flags)};
    if (!mayShow(PromptKind::MessageBox, box.title, prompt, caller)) {
        putOff(box);
        // For a Yes/No box this is vbNo, returned before anyone has seen the box. Pending
        // WorkUnderBox work is not taken on this path.
        return box.style.safeAnswer;
    }
    // Taken after mayShow, so put-off boxes shown there, which go straight to doMsgBox, do not use
    // up work meant for this box.
    if (WorkUnderBox* work = WorkUnderBox::Take()) workUnderBox(*work);
    return doMsgBox(box);
}

std::string PromptService::InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText, Caller caller) {
    const std::string shownTitle = title.empty() ? defaultTitle() : title;
    if (!mayShow(PromptKind::InputBox, shownTitle, prompt, caller)) return std::string();
    if (WorkUnderBox* work = WorkUnderBox::Take()) workUnderBox(*work);
    auto r = doInputBox(prompt, shownTitle, defaultText);
    // Cancel and an empty entry both come back as "", so a caller cannot tell them apart.
    return r ? *r : std::string();
}

void PromptService::Beep() { doBeep(); }

void PromptService::workUnderBox(WorkUnderBox& work) {
    work.Run([] {});
}

namespace {
// Not owned. It holds one pending work: a newer WorkUnderBox replaces an older one, which then
// runs in its own Finish.
WorkUnderBox* g_workUnderBox = nullptr;
}  // namespace

WorkUnderBox::WorkUnderBox(Work work) : work_(std::move(work)) { g_workUnderBox = this; }

WorkUnderBox::~WorkUnderBox() {
    // Clears the pointer only if it is still this object's, so a newer pending work stays in
    // place.
    if (g_workUnderBox == this) g_workUnderBox = nullptr;
}

void WorkUnderBox::Run(const std::function<void()>& letEventsRun) {
    if (ran_) return;
    // Set before the work starts: events it lets run may lead back here, and the second call must
    // return at once.
    ran_ = true;
    if (g_workUnderBox == this) g_workUnderBox = nullptr;
    try {
        work_(letEventsRun);
    } catch (...) {
        // Kept rather than thrown, so the error does not pass through the box's event loop. Finish
        // throws it in the caller's own code.
        failed_ = std::current_exception();
    }
}

void WorkUnderBox::Finish() {
    Run([] {});
    if (failed_) std::rethrow_exception(failed_);
}

// Reading and clearing in one step hands the work to one box at most.
WorkUnderBox* WorkUnderBox::Take() { return std::exchange(g_workUnderBox, nullptr); }

std::string PromptService::ShowOpen(const FileDialogRequest& request, Caller caller) {
    if (!mayShow(PromptKind::Open, request.title, request.title, caller)) Cancelled();
    auto r = doOpen(request);
    // An empty file name counts as Cancel, so callers always get a non-empty name.
    if (!r || r->empty()) Cancelled();
    return *r;
}

std::string PromptService::ShowSave(const FileDialogRequest& request, Caller caller) {
    if (!mayShow(PromptKind::Save, request.title, request.title, caller)) Cancelled();
    // A working copy, so a rejected name can be offered again while the caller's request stays
    // unchanged.
    FileDialogRequest ask = request;
    for (;;) {
        auto r = doSave(ask);
        if (!r || r->empty()) Cancelled();
        const std::string title = request.title.empty() ? std::string("Save As") : request.title;
        // Checked before the overwrite question and even when overwritePrompt is off, so a refused
        // name cannot be confirmed with Yes.
        if (const std::string why = files::OutputRefusal(*r); !why.empty()) {
            MsgBox(why, vbOKOnly + vbExclamation, title, caller);
            ask.fileName = *r;
            continue;
        }
        if (!request.overwritePrompt || !QFileInfo::exists(QString::fromStdString(*r))) return *r;
        // The original caller is passed on, so the box is attributed to the program's call and not
        // to this file. Any answer but vbYes asks for the name again.
        if (MsgBox(*r + " already exists.\nDo you want to replace it?", vbYesNo + vbExclamation, title, caller) ==
            vbYes)
            return *r;
        ask.fileName = *r;
    }
}

PrinterChoice PromptService::ShowPrinter(const PrinterChoice& current, Caller caller) {
    if (!mayShow(PromptKind::Printer, "", current.printerName, caller)) Cancelled();
    PrinterChoice ask = current;
    for (;;) {
        auto r = doPrinter(ask);
        if (!r) Cancelled();
        // An empty outputFile means a real printer, so there is no file name to check.
        const std::string why = r->outputFile.empty() ? std::string() : files::OutputRefusal(r->outputFile);
        if (why.empty()) return *r;
        MsgBox(why, vbOKOnly + vbExclamation, "Print", caller);
        // Starts the next round from the person's last choice, keeping the copies and orientation
        // already set.
        ask = *r;
    }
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
    // Only nullopt means Cancel: 0 is a valid colour value and is returned like any other.
    if (!r) Cancelled();
    return *r;
}

std::string PromptService::ShowFolder(const std::string& title, const std::string& startFolder, Caller caller) {
    if (!mayShow(PromptKind::Folder, title, title, caller)) Cancelled();
    auto r = doFolder(title, startFolder);
    if (!r || r->empty()) Cancelled();
    return *r;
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
    // Without a reporter the message goes to the Qt log instead of being lost.
    if (Reporter())
        Reporter()(message);
    else
        qWarning("%s", message.c_str());
}

PromptService& Prompts() {
    // An installed service comes first, even under test. The fallback script is built once, on the
    // first prompt that needs it, and shared from then on.
    if (Current()) return *Current();
    if (UnderTest()) {
        static ScriptedPrompts unscripted([](const std::string& m) {
            ReportTestFailure(m + " (no prompt script is in place)");
        });
        return unscripted;
    }
    // A program installs its service before anything may ask (qtprompts.h); a prompt with none in place
    // is a programming error, not a question to drop.
    qFatal("No prompt service is installed: the program's main installs one (ui::ScopedPromptService) "
           "before any prompt.");
}

// previous_ is read before the new service is stored. Scopes must end in reverse order of
// creation, or an older pointer is put back too early, and the service must outlive its scope.
ScopedPromptService::ScopedPromptService(PromptService& service) : previous_(Current()) {
    Current() = &service;
}

ScopedPromptService::~ScopedPromptService() { Current() = previous_; }

int MsgBox(const std::string& prompt, int flags, const std::string& title, Caller caller) {
    // Passing caller explicitly matters: left to its default argument, it would name this line
    // instead of the program's call.
    return Prompts().MsgBox(prompt, flags, title, caller);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                     Caller caller) {
    return Prompts().InputBox(prompt, title, defaultText, caller);
}

void Beep() { Prompts().Beep(); }

}  // namespace ui
