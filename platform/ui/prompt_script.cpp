/*
 * Plays the person at message boxes, input boxes and common dialogs from a queue of expectations,
 * and reports each departure through fail_. Every do method, directly or through fileDialog or
 * choose, describes its prompt as a ShownPrompt, has take match it against the front of the queue,
 * settles the answer, records the prompt and returns. Expectations are used up in the order they
 * were added. A failure does not stop the call: the prompt still gets an answer or counts as
 * cancelled, so the calling code goes on.
 */
#include "platform/ui/prompt_script.h"

#include <utility>

namespace ui {

namespace {
std::string Quote(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

std::string Describe(const ShownPrompt& p) {
    std::string out = PromptKindName(p.kind) + " " + Quote(p.text);
    if (!p.title.empty()) out += " titled " + Quote(p.title);
    // Buttons, icon and default button are filled in by doMsgBox alone, so they are told for
    // message boxes only.
    if (p.kind == PromptKind::MessageBox)
        out += " (" + ButtonSetName(p.buttons) + ", " + IconName(p.icon) + ", default " +
               AnswerName(p.defaultButton) + ")";
    return out;
}

std::string ExpectedPrompt::describe() const {
    std::string out = PromptKindName(kind_);
    if (text_) out += " " + Quote(*text_);
    if (title_) out += " titled " + Quote(*title_);
    if (buttons_) out += " (" + ButtonSetName(*buttons_) + ")";
    if (icon_) out += " (" + IconName(*icon_) + ")";
    return out;
}

// Returns one line per difference, or an empty string for a match. An expectation field that was
// never set accepts whatever was shown, so a script states only what it cares about.
std::string ExpectedPrompt::mismatch(const ShownPrompt& p) const {
    std::string out;
    auto add = [&](const std::string& what, const std::string& want, const std::string& got) {
        out += "\n  " + what + ": expected " + want + ", shown " + got;
    };
    if (kind_ != p.kind) add("kind", PromptKindName(kind_), PromptKindName(p.kind));
    if (text_ && *text_ != p.text) add("text", Quote(*text_), Quote(p.text));
    if (title_ && *title_ != p.title) add("title", Quote(*title_), Quote(p.title));
    if (icon_ && *icon_ != p.icon) add("icon", IconName(*icon_), IconName(p.icon));
    if (buttons_ && *buttons_ != p.buttons) add("buttons", ButtonSetName(*buttons_), ButtonSetName(p.buttons));
    if (default_ && *default_ != p.defaultButton)
        add("default button", AnswerName(*default_), AnswerName(p.defaultButton));
    return out;
}

ScriptedPrompts::ScriptedPrompts(FailureFn fail) : fail_(std::move(fail)) {}

ScriptedPrompts::~ScriptedPrompts() { verify(); }

void ScriptedPrompts::verify() {
    for (const auto& e : expected_) fail_("Expected " + e.describe() + " was never shown");
    // Emptied so that a verify called by the test and the one in the destructor do not report the
    // same prompt twice.
    expected_.clear();
}

ExpectedPrompt& ScriptedPrompts::ExpectBox(std::string text) {
    return ExpectBox().text(std::move(text));
}
// The reference is for chaining further settings onto the queued entry. It must not be used once
// the prompt has been shown, because take moves the entry out and removes it.
ExpectedPrompt& ScriptedPrompts::ExpectBox() { return expected_.emplace_back(PromptKind::MessageBox); }
ExpectedPrompt& ScriptedPrompts::ExpectInput(std::string prompt) {
    return expected_.emplace_back(PromptKind::InputBox).text(std::move(prompt));
}
ExpectedPrompt& ScriptedPrompts::ExpectOpen() { return expected_.emplace_back(PromptKind::Open); }
ExpectedPrompt& ScriptedPrompts::ExpectSave() { return expected_.emplace_back(PromptKind::Save); }
ExpectedPrompt& ScriptedPrompts::ExpectPrinter() { return expected_.emplace_back(PromptKind::Printer); }
ExpectedPrompt& ScriptedPrompts::ExpectFont() { return expected_.emplace_back(PromptKind::Font); }
ExpectedPrompt& ScriptedPrompts::ExpectColor() { return expected_.emplace_back(PromptKind::Color); }
ExpectedPrompt& ScriptedPrompts::ExpectFolder() { return expected_.emplace_back(PromptKind::Folder); }

bool ScriptedPrompts::onBusyPrompt(PromptKind kind, const std::string&, const std::string& text,
                                   const Caller& caller) {
    // Stays set until the next take, which copies it into that prompt's whileBusy and clears it.
    busyNow_ = true;
    fail_(PromptKindName(kind) + " " + Quote(text) +
          " shown while this process holds the store's write lock: no box may wait for a person then (from " +
          caller.file_name() + ":" + std::to_string(caller.line()) + ")");
    return true;
}

std::optional<ExpectedPrompt> ScriptedPrompts::take(ShownPrompt& shown) {
    // Done before the early returns, so an unexpected prompt carries the mark too and the next one
    // does not inherit it.
    shown.whileBusy = busyNow_;
    busyNow_ = false;
    if (expected_.empty()) {
        fail_("Unexpected " + Describe(shown));
        return std::nullopt;
    }
    // A prompt of the wrong kind leaves the expectation in the queue: if an input box is expected
    // and a message box comes first, the box fails and the input box can still match afterwards.
    if (expected_.front().kind_ != shown.kind) {
        fail_("Unexpected " + Describe(shown) + "; the script expected " + expected_.front().describe());
        return std::nullopt;
    }
    // From here the expectation is used up even if its text or buttons differ; it is still
    // returned, so the scripted answer applies after the failure is reported.
    ExpectedPrompt e = std::move(expected_.front());
    expected_.pop_front();
    if (const std::string m = e.mismatch(shown); !m.empty())
        fail_("The " + Describe(shown) + " differs from the script:" + m);
    return e;
}

int ScriptedPrompts::doMsgBox(const BoxRequest& box) {
    ShownPrompt p;
    p.kind = PromptKind::MessageBox;
    p.text = box.text;
    p.title = box.title;
    p.flags = box.flags;
    p.icon = box.style.icon;
    p.buttons = box.style.buttonSet;
    p.defaultButton = box.style.defaultButton;
    auto e = take(p);
    // The answer for an unexpected box, and for a script that names a button the box lacks, such
    // as Yes on a box with only OK.
    p.answer = box.style.safeAnswer;
    if (e) {
        // An expectation without an answer presses the box's default button.
        const int want = e->answer_ ? *e->answer_ : box.style.defaultButton;
        bool offered = false;
        for (int b : box.style.buttons) offered = offered || b == want;
        if (offered)
            p.answer = want;
        else
            fail_("The script answers " + AnswerName(want) + " to " + Describe(p) + ", which has no such button");
    }
    record(p);
    // Runs after the prompt is recorded and before the caller gets its answer. The expectation was
    // moved out of the queue, so a prompt raised in here can take the next one without disturbing
    // it.
    if (e && e->meanwhile_) e->meanwhile_();
    return p.answer;
}

std::optional<std::string> ScriptedPrompts::doInputBox(const std::string& prompt, const std::string& title,
                                                       const std::string& defaultText) {
    ShownPrompt p;
    p.kind = PromptKind::InputBox;
    p.text = prompt;
    p.title = title;
    p.defaultText = defaultText;
    auto e = take(p);
    std::optional<std::string> r;
    // An expectation without a text answer accepts the default text; a cancelled or unexpected box
    // leaves r empty.
    if (e && !e->cancel_) r = e->textAnswer_ ? *e->textAnswer_ : defaultText;
    // Tells Cancel from OK on an empty box, since textAnswer is "" in both cases.
    p.cancelled = !r;
    p.textAnswer = r.value_or("");
    record(p);
    if (e && e->meanwhile_) e->meanwhile_();
    return r;
}

std::optional<std::string> ScriptedPrompts::fileDialog(PromptKind kind, const FileDialogRequest& request) {
    ShownPrompt p;
    p.kind = kind;
    // The title also serves as the text, so an expectation's text check compares with the dialog's
    // title.
    p.text = request.title;
    p.title = request.title;
    p.defaultText = request.fileName;
    p.filter = request.filter;
    p.initDir = request.initDir;
    p.overwritePrompt = request.overwritePrompt;
    auto e = take(p);
    std::optional<std::string> r;
    if (e && !e->cancel_) {
        if (e->textAnswer_)
            r = *e->textAnswer_;
        else
            fail_("The script gives no answer to " + Describe(p));
    }
    p.cancelled = !r;
    p.textAnswer = r.value_or("");
    record(p);
    return r;
}

std::optional<std::string> ScriptedPrompts::doOpen(const FileDialogRequest& request) {
    return fileDialog(PromptKind::Open, request);
}

std::optional<std::string> ScriptedPrompts::doSave(const FileDialogRequest& request) {
    return fileDialog(PromptKind::Save, request);
}

std::optional<std::string> ScriptedPrompts::doFolder(const std::string& title, const std::string& start) {
    FileDialogRequest r;
    r.title = title;
    // The starting folder travels as the file name, so it is recorded as the prompt's default
    // text.
    r.fileName = start;
    return fileDialog(PromptKind::Folder, r);
}

// A chooser dialog (printer, font, colour): the script's answer, the current choice when the script
// answers OK without one, or nothing on Cancel or an unexpected dialog; recorded with the chosen text.
template <typename Choice, typename Answer, typename Text>
std::optional<Choice> ScriptedPrompts::choose(PromptKind kind, const Choice& current, std::string defaultText,
                                              Answer answerOf, Text textOf) {
    ShownPrompt p;
    p.kind = kind;
    p.defaultText = std::move(defaultText);
    auto e = take(p);
    std::optional<Choice> r;
    // answerOf gives a reference to the optional inside the expectation, which e keeps alive for
    // both calls.
    if (e && !e->cancel_) r = answerOf(*e) ? *answerOf(*e) : current;
    p.cancelled = !r;
    if (r) p.textAnswer = textOf(*r);
    record(p);
    return r;
}

// Recorded by the output file when there is one, else by the printer's name, for the current
// choice and the chosen one alike.
std::optional<PrinterChoice> ScriptedPrompts::doPrinter(const PrinterChoice& current) {
    return choose(
        PromptKind::Printer, current, current.outputFile.empty() ? current.printerName : current.outputFile,
        [](const ExpectedPrompt& e) -> const std::optional<PrinterChoice>& { return e.printer_; },
        [](const PrinterChoice& c) { return c.outputFile.empty() ? c.printerName : c.outputFile; });
}

std::optional<FontChoice> ScriptedPrompts::doFont(const FontChoice& current) {
    return choose(
        PromptKind::Font, current, current.name,
        [](const ExpectedPrompt& e) -> const std::optional<FontChoice>& { return e.font_; },
        [](const FontChoice& c) { return c.name; });
}

// The current colour is not recorded as a default text; the chosen one is recorded in decimal, so
// 255 becomes "255".
std::optional<long> ScriptedPrompts::doColor(long current) {
    return choose(
        PromptKind::Color, current, std::string(),
        [](const ExpectedPrompt& e) -> const std::optional<long>& { return e.color_; },
        [](long c) { return std::to_string(c); });
}

}  // namespace ui
