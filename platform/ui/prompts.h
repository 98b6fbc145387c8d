// Message boxes, input boxes, beeps and the common dialogs, all through one prompt service.
//
//   int a = ui::MsgBox("Record in use.", ui::vbRetryCancel + ui::vbExclamation, "Title");
//   if (a == ui::vbRetry) ...
//   std::string s = ui::InputBox("Enter the amount:", "Title", "0.00");     // "" on Cancel
//   ui::FileDialogRequest r;  r.filter = "Text (*.txt)|*.txt";
//   std::string f = ui::Prompts().ShowOpen(r);                             // throws 32755 on Cancel
//
// A window reaches the service through its program's state (a PromptService& kept there); the free
// functions use the process-wide current service: the one the program's main installed (the real Qt one,
// qtprompts.h) unless a ScopedPromptService (a test's script, see prompt_script.h and testing.h) has
// replaced it. Nothing here needs a widget: procedures ask through this header alone.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

class QObject;

namespace ui {

// Flags of a message box, added together: one button set, one icon, one default button.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// The button pressed.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

enum class Icon { None, Critical, Question, Exclamation, Information };

// What the flags of a box ask for.
struct BoxStyle {
    int buttonSet = vbOKOnly;   // vbOKOnly ... vbRetryCancel
    Icon icon = Icon::None;
    std::vector<int> buttons;   // the answers of the buttons, left to right
    int defaultButton = vbOK;   // the answer of the default button
    int escapeButton = 0;       // the answer Esc gives (0: Esc does nothing)
    int safeAnswer = vbOK;      // the answer that goes on least: Cancel, else No, else Abort, else OK
};
BoxStyle DecodeFlags(int flags);

// Names for messages and test output: "Retry/Cancel", "Exclamation", "Retry".
std::string ButtonSetName(int buttonSet);
std::string IconName(Icon icon);
std::string AnswerName(int answer);

// A file dialog. `filter` is "Description|pattern[;pattern]|Description|pattern..." and
// `filterIndex` counts its pairs from 1.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string initDir;
    std::string fileName;
    bool overwritePrompt = true;   // save: ask before replacing an existing file
    bool fileMustExist = true;     // open: only existing files
};

struct PrinterChoice {
    std::string printerName;   // "" = the default printer
    int copies = 1;
    int orientation = 1;       // 1 portrait, 2 landscape
    std::string outputFile{};  // not "": "Print to File (PDF)" into this file, in place of the printer
};

struct FontChoice {
    std::string name = "Arial";
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    long color = 0;            // stored colour value (see colors.h)
};

class WorkUnderBox;

// The kinds of prompt, as a script records them.
enum class PromptKind { MessageBox, InputBox, Open, Save, Printer, Font, Color, Folder };
std::string PromptKindName(PromptKind kind);

// Every prompt takes, as its last argument, the place it is called from (filled in by the compiler):
// a prompt shown while the store is locked is reported with it.
using Caller = std::source_location;

class PromptService {
public:
    PromptService();
    virtual ~PromptService();

    // A message box; the answer is one of vbOK ... vbNo. An empty title gives the program's title.
    int MsgBox(const std::string& prompt, int flags = vbOKOnly, const std::string& title = "",
               Caller caller = Caller::current());
    // An input box; Cancel gives "".
    std::string InputBox(const std::string& prompt, const std::string& title = "",
                         const std::string& defaultText = "", Caller caller = Caller::current());
    void Beep();

    // Common dialogs. Cancel throws rt::RuntimeError 32755 (rt::err::kCancel).
    std::string ShowOpen(const FileDialogRequest& request, Caller caller = Caller::current());
    // Save: when the chosen file exists and request.overwritePrompt is set, asks
    // "<file> already exists.\nDo you want to replace it?" (Yes/No, exclamation) through MsgBox;
    // No asks for the file again. A name of the store's own files (files::OutputRefusal: its databases,
    // settings, server and station files, its programs and folders, there yet or not, in any case, through
    // ".." and links) is refused first with a box that names it ("<file> is one of the store's own files:
    // no output is written under its name. Choose another name.", OK, exclamation, the dialog's title or
    // "Save As"), and the file is asked for again.
    std::string ShowSave(const FileDialogRequest& request, Caller caller = Caller::current());
    // A print to a file (the choice's outputFile) at a name of the store's own files is refused the same
    // way (title "Print"), and the printer asked for again.
    PrinterChoice ShowPrinter(const PrinterChoice& current, Caller caller = Caller::current());
    FontChoice ShowFont(const FontChoice& current, Caller caller = Caller::current());
    long ShowColor(long current, Caller caller = Caller::current());
    std::string ShowFolder(const std::string& title, const std::string& startFolder,
                           Caller caller = Caller::current());

    // The hook that says whether this process holds the store's write lock (every program and test
    // program sets it to db::InAnyTransaction). No box may wait for a person then: a test's service fails
    // the test; in a program it is a programming error (onBusyPrompt below). One check for the whole
    // process, kept when the current service is swapped. Returns the check it replaces.
    static std::function<bool()> setBusyCheck(std::function<bool()> check);
    static bool busy();
    // The message boxes this service put off while the store was locked (shown once it is let go).
    std::size_t putOffCount() const { return putOff_.size(); }

    // The title of a box whose title is empty: the application's name.
    static std::string defaultTitle();

protected:
    // The call in the program that asked for the prompt being shown.
    const Caller& showing() const { return showing_; }
    struct BoxRequest {
        std::string text;
        std::string title;
        int flags = 0;
        BoxStyle style;
    };
    virtual int doMsgBox(const BoxRequest& box) = 0;
    // nullopt on Cancel.
    virtual std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText) = 0;
    virtual void doBeep() = 0;
    virtual std::optional<std::string> doOpen(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> doSave(const FileDialogRequest& request) = 0;
    virtual std::optional<PrinterChoice> doPrinter(const PrinterChoice& current) = 0;
    virtual std::optional<FontChoice> doFont(const FontChoice& current) = 0;
    virtual std::optional<long> doColor(long current) = 0;
    virtual std::optional<std::string> doFolder(const std::string& title, const std::string& start) = 0;
    // A prompt came while busy() is true. True: show it now (a test's script, which fails the test).
    // The program's rule: the prompt is logged to stderr with its caller, kind, title and text; a debug
    // build then aborts. Otherwise nothing waits under the lock: a message box is put off until the lock
    // is let go (its call returns the box's safe answer at once: Cancel, else No, else Abort, else OK,
    // so that the caller takes its way out and rolls back), and any other prompt is answered Cancel.
    virtual bool onBusyPrompt(PromptKind kind, const std::string& title, const std::string& text,
                              const Caller& caller);
    // The work set to run under the box about to be shown (WorkUnderBox). Here: run to its end before
    // the box is shown, as a service that answers at once needs; the real service runs it from the box's
    // event loop instead.
    virtual void workUnderBox(WorkUnderBox& work);

private:
    // True when the prompt may show now; first shows the boxes put off earlier once the lock is gone.
    bool mayShow(PromptKind kind, const std::string& title, const std::string& text, const Caller& caller);
    // The call in the program that asked for the prompt now shown (a test's script records it).
    Caller showing_{};
    // Keeps a box for after the lock, and a timer that looks for the lock's end from the event loop.
    void putOff(const BoxRequest& box);
    void armPutOff(int delayMs);
    // Shows the boxes put off, in their order, when the lock is let go (false: still locked).
    bool showPutOff();
    std::vector<BoxRequest> putOff_;
    std::unique_ptr<QObject> timerOwner_;  // the pending timer goes with the service
};

// The current service of the process: the one installed last. Under the offscreen platform of the
// tests, once a test failure reporter is set (testing.h sets it), a process with no script in place
// gets a script that expects nothing: any prompt is a test failure and none ever waits. Anywhere else a
// prompt with no service installed stops the program with a message (a programming error).
PromptService& Prompts();

// Where the layer reports a prompt or modal window that a test did not script (nullptr: nowhere).
void SetTestFailureReporter(std::function<void(const std::string&)> report);
// True when the reporter is set and the offscreen platform is in use.
bool UnderTest();
void ReportTestFailure(const std::string& message);

// Work that the next message or input box may run while it waits for its answer: a bounded read whose
// result only the answer needs (the figures a zeroing keeps, read under a hold its caller took before
// asking). A real box runs it from its own event loop once it is up, and the work lets the box's events
// run now and then (`letEventsRun`, at most every 50 ms); a box that answers without a person (a test's
// script, the sweeps' person) runs it to its end before it answers. Only the first box shown while the
// work is set takes it. Whatever the work throws is kept for Finish.
//
//   ui::WorkUnderBox reading([&](const std::function<void()>& letEventsRun) { Read(letEventsRun); });
//   if (ui::MsgBox("Sure?", ui::vbYesNo) != ui::vbYes) return;   // the read may have run under it
//   reading.Finish();                                             // the rest of it now; throws its error
class WorkUnderBox {
public:
    using Work = std::function<void(const std::function<void()>& letEventsRun)>;
    explicit WorkUnderBox(Work work);
    ~WorkUnderBox();
    WorkUnderBox(const WorkUnderBox&) = delete;
    WorkUnderBox& operator=(const WorkUnderBox&) = delete;

    // Runs the work, once, with `letEventsRun`; an error it throws is kept.
    void Run(const std::function<void()>& letEventsRun);
    bool Ran() const { return ran_; }
    // Runs the work now when no box ran it; then throws what it threw, if it did.
    void Finish();
    // The work no box has taken yet (taken by the call), or none.
    static WorkUnderBox* Take();

private:
    Work work_;
    bool ran_ = false;
    std::exception_ptr failed_;
};

// Makes a service the current one for its lifetime and puts the previous one back.
class ScopedPromptService {
public:
    explicit ScopedPromptService(PromptService& service);
    ~ScopedPromptService();
    ScopedPromptService(const ScopedPromptService&) = delete;
    ScopedPromptService& operator=(const ScopedPromptService&) = delete;

private:
    PromptService* previous_;
};

// Shorthands on the current service.
int MsgBox(const std::string& prompt, int flags = vbOKOnly, const std::string& title = "",
           Caller caller = Caller::current());
std::string InputBox(const std::string& prompt, const std::string& title = "",
                     const std::string& defaultText = "", Caller caller = Caller::current());
void Beep();

}  // namespace ui
