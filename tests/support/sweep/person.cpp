/*
 * Plays the person at the screen during a sweep's run: a flow first scripts the answers, then each
 * prompt the program raises is answered from that script. The prompt methods look up an answer,
 * add a record to `shown_` and hand the answer back, so the program carries on without a real
 * dialog. Prompts that keep returning are counted in `seen_`, and what should not have happened is
 * gathered in `problems_`. The runner reads both lists once the flow is over, so the script must
 * be laid before the flow runs.
 */
#include <QDialog>
#include <QPointer>

#include "tests/support/failing_new.h"
#include "tests/support/sweep/runner_internal.h"
#include "tests/support/sweep/sweep.h"

namespace sweep {

namespace {

// A box answered Yes, OK or Retry more often than this in one run is one that would never end.
constexpr int kLoopBound = 25;

// Case counts here, unlike the runner's function of the same name, and an empty `part` matches
// every text.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

Person::Person() : prompts_(*this), modals_(*this) {}

Person::~Person() = default;

// An `answer` of 0 is the same as no script for the box: `doMsgBox` takes 0 as unanswered and
// falls back to its defaults.
Person& Person::answer(std::string part, int answer) {
    answers_.emplace_back(std::move(part), answer);
    return *this;
}

Person& Person::type(std::string part, std::string text) {
    typed_.emplace_back(std::move(part), std::move(text));
    return *this;
}

Person& Person::choose(std::string part, std::string path) {
    files_.emplace_back(std::move(part), std::move(path));
    return *this;
}

Person& Person::print(ui::PrinterChoice choice) {
    printer_ = std::move(choice);
    return *this;
}

Person& Person::folder(std::string path) {
    folder_ = std::move(path);
    return *this;
}

// The name must equal the window's name whole, and a second act for one name replaces the first,
// where the lists above keep both entries.
Person& Person::window(std::string name, std::function<void(QDialog&)> act) {
    windowActs_[std::move(name)] = std::move(act);
    return *this;
}

int Person::doMsgBox(const BoxRequest& box) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the box \"" + box.text + "\"");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::MessageBox;
    shown.text = box.text;
    shown.title = box.title;
    shown.flags = box.flags;
    shown.icon = box.style.icon;
    shown.buttons = box.style.buttonSet;
    shown.defaultButton = box.style.defaultButton;

    // Counted by text alone, so boxes with the same text under different titles share one count.
    const int times = ++seen_[box.text];
    int answer = 0;
    // The loop does not stop at a match, so the last matching entry wins: after "save" -> No and
    // then "save the report" -> Yes, a box holding the longer text gets Yes.
    for (const auto& [part, given] : answers_)
        if (Holds(box.text, part)) answer = given;
    // Unscripted boxes get the answer that carries the work on. Retry is given only the first time
    // a text is seen; from the second time on it is Cancel or Abort, so a fault that stays cannot
    // hold the run in a loop.
    if (answer == 0) {
        switch (box.style.buttonSet) {
            case ui::vbOKOnly:
            case ui::vbOKCancel: answer = ui::vbOK; break;
            case ui::vbYesNo:
            case ui::vbYesNoCancel: answer = ui::vbYes; break;
            case ui::vbRetryCancel: answer = times == 1 ? ui::vbRetry : ui::vbCancel; break;
            case ui::vbAbortRetryIgnore: answer = times == 1 ? ui::vbRetry : ui::vbAbort; break;
            default: answer = box.style.safeAnswer; break;
        }
    }
    // With a bound of 25, the first 25 showings keep their answer, the 26th gets the safe answer
    // and notes the problem, and later ones get the safe answer without noting it again.
    if (times > kLoopBound && answer != box.style.safeAnswer) {
        if (times == kLoopBound + 1)
            problems_.push_back("the box \"" + box.text + "\" came back " + std::to_string(kLoopBound) +
                                " times, answered " + ui::AnswerName(answer) + " each time");
        answer = box.style.safeAnswer;
    }
    // Recorded after the bound is applied, so the record holds the answer the program really got.
    shown.answer = answer;
    shown_.push_back(shown);
    return answer;
}

std::optional<std::string> Person::doInputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the input box \"" + prompt + "\"");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::InputBox;
    shown.text = prompt;
    shown.title = title;
    shown.defaultText = defaultText;
    std::optional<std::string> typed;
    for (const auto& [part, text] : typed_)
        if (Holds(prompt, part)) typed = text;
    // Only scripted answers are counted, since `&&` skips the increment for a prompt nobody
    // scripted, which is simply cancelled.
    if (typed && ++seen_[prompt] > kLoopBound) {
        if (seen_[prompt] == kLoopBound + 1)
            problems_.push_back("the input box \"" + prompt + "\" came back " + std::to_string(kLoopBound) + " times");
        typed.reset();
    }
    // An empty scripted text is still an answer; `textAnswer` is "" in both cases, so only
    // `cancelled` tells them apart.
    shown.cancelled = !typed;
    shown.textAnswer = typed.value_or("");
    shown_.push_back(shown);
    return typed;
}

std::optional<std::string> Person::file(ui::PromptKind kind, const ui::FileDialogRequest& request) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the file dialog \"" + request.title + "\"");
    ui::ShownPrompt shown;
    shown.kind = kind;
    shown.text = request.title;
    shown.filter = request.filter;
    shown.initDir = request.initDir;
    std::optional<std::string> path;
    for (const auto& [part, chosen] : files_)
        if (Holds(request.title, part)) path = chosen;
    // The "\x01" prefix keeps a file dialog's count apart from that of a box or input box whose
    // text equals its title.
    if (path && ++seen_["\x01" + request.title] > kLoopBound) {
        if (seen_["\x01" + request.title] == kLoopBound + 1)
            problems_.push_back("the file dialog \"" + request.title + "\" came back " + std::to_string(kLoopBound) +
                                " times");
        path.reset();
    }
    shown.cancelled = !path;
    shown.textAnswer = path.value_or("");
    shown_.push_back(shown);
    return path;
}

std::optional<std::string> Person::doOpen(const ui::FileDialogRequest& request) {
    return file(ui::PromptKind::Open, request);
}

std::optional<std::string> Person::doSave(const ui::FileDialogRequest& request) {
    return file(ui::PromptKind::Save, request);
}

// The choice offered is ignored: the scripted one answers every printer dialog, and without it the
// dialog is cancelled.
std::optional<ui::PrinterChoice> Person::doPrinter(const ui::PrinterChoice&) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the printer dialog");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::Printer;
    shown.cancelled = !printer_;
    shown_.push_back(shown);
    return printer_;
}

std::optional<ui::FontChoice> Person::doFont(const ui::FontChoice&) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the font dialog");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::Font;
    shown.cancelled = true;
    shown_.push_back(shown);
    return std::nullopt;
}

std::optional<long> Person::doColor(long) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the colour dialog");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::Color;
    shown.cancelled = true;
    shown_.push_back(shown);
    return std::nullopt;
}

// The title is recorded but not matched, so one scripted folder answers every folder dialog.
std::optional<std::string> Person::doFolder(const std::string& title, const std::string&) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("the folder dialog \"" + title + "\"");
    ui::ShownPrompt shown;
    shown.kind = ui::PromptKind::Folder;
    shown.text = title;
    shown.cancelled = !folder_;
    shown.textAnswer = folder_.value_or("");
    shown_.push_back(shown);
    return folder_;
}

// This goes to the problems and not to `shown_`, so the runner counts it as a fault of the run
// whatever the flow's outcome.
bool Person::onBusyPrompt(ui::PromptKind kind, const std::string&, const std::string& text,
                          const ui::Caller& caller) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    problems_.push_back(ui::PromptKindName(kind) + " \"" + text +
                        "\" shown while this process held the store from the other stations (from " +
                        caller.file_name() + ":" + std::to_string(caller.line()) + ")");
    return true;
}

void Person::pause(const std::string& what) {
    const testsupport::NotCounted own;  // the person's own doing, not the program's
    detail::Gap("a pause: " + what);
}

void Person::opened(QDialog& dialog) {
    // The act may close and destroy the dialog; the pointer then turns null, and the last line
    // does not touch a dead object.
    QPointer<QDialog> guard(&dialog);
    std::string name;
    {
        // This scope must end before the act runs, or the window's own work would be left out of
        // the count too.
        const testsupport::NotCounted own;  // the person's own doing; the act is the window's work
        name = ui::WindowName(dialog);
        windows_.push_back(name);
        ui::ShowActive(dialog);
        detail::Gap("the window " + name);
    }
    if (const auto act = windowActs_.find(name); act != windowActs_.end() && act->second) act->second(dialog);
    // A window still up after its act, or one with no act, is dismissed here so that it does not
    // stay open waiting for a person.
    if (guard && guard->isVisible()) guard->reject();
}

}  // namespace sweep
