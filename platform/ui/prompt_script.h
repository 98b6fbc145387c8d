// A prompt service for tests: a script of the prompts a test expects, with their answers. Every prompt
// is recorded (kind, text, title, icon, buttons, default, answer), so a test reads back the exact words
// a user would see; a prompt the script does not expect, one that differs from the expectation, one
// shown while the store is locked, and an expectation never met (checked when the script goes) are
// failures handed to the failure function. Nothing ever waits.
//
// Tests use ui::test::PromptScript (testing.h), which reports failures to GoogleTest and is the current
// service while it lives:
//   ui::test::PromptScript prompts;
//   prompts.ExpectBox("Record locked.").title("Selvo").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
//   prompts.ExpectInput("Amount:").answer("12.50");
//   prompts.ExpectSave().answer("/tmp/x.txt");
//   ... run the code ...
//   EXPECT_EQ(prompts.shown()[0].icon, ui::Icon::Exclamation);
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"

namespace ui {

// One prompt as it was shown and answered.
struct ShownPrompt {
    PromptKind kind = PromptKind::MessageBox;
    std::string text;       // message or prompt text (a dialog's title for the common dialogs)
    std::string title;
    int flags = 0;          // message box flags as given
    Icon icon = Icon::None;
    int buttons = vbOKOnly;  // the button set
    int defaultButton = vbOK;
    std::string defaultText;  // input box: the text it opened with
    int answer = 0;          // message box: the button pressed
    std::string textAnswer;  // input box and file/folder dialogs: what came back ("" for Cancel)
    bool cancelled = false;  // input box and common dialogs: Cancel
    bool whileBusy = false;  // shown while the store was locked
    std::string filter;      // file dialogs: the filter
    std::string initDir;     // file dialogs: the folder they open in
    bool overwritePrompt = false;  // save dialog: asks before replacing a file
    std::string site;        // the program's call that asked for it: its file as compiled, ":", its line
};

// What the script expects next. Fields left unset are not checked.
class ExpectedPrompt {
public:
    explicit ExpectedPrompt(PromptKind kind) : kind_(kind) {}

    ExpectedPrompt& text(std::string t) { text_ = std::move(t); return *this; }
    ExpectedPrompt& title(std::string t) { title_ = std::move(t); return *this; }
    ExpectedPrompt& icon(Icon i) { icon_ = i; return *this; }
    ExpectedPrompt& buttons(int buttonSet) { buttons_ = buttonSet; return *this; }
    ExpectedPrompt& defaultButton(int answer) { default_ = answer; return *this; }
    // Message box: the button to press (when unset: the box's default button).
    ExpectedPrompt& answer(int button) { answer_ = button; return *this; }
    // Input box, file and folder dialogs: what the person types or chooses.
    ExpectedPrompt& answer(std::string text) { textAnswer_ = std::move(text); return *this; }
    ExpectedPrompt& answer(const char* text) { return answer(std::string(text)); }
    ExpectedPrompt& answer(PrinterChoice p) { printer_ = std::move(p); return *this; }
    ExpectedPrompt& answer(FontChoice f) { font_ = std::move(f); return *this; }
    ExpectedPrompt& answerColor(long color) { color_ = color; return *this; }
    // Input box and common dialogs: press Cancel.
    ExpectedPrompt& cancel() { cancel_ = true; return *this; }
    // Message box and input box: what happens in the world while it is up (a server coming back, another
    // station's sale), before it is answered.
    ExpectedPrompt& meanwhile(std::function<void()> f) { meanwhile_ = std::move(f); return *this; }
    // Check a shown prompt's details against this one; "" when they agree, else what differs.
    std::string mismatch(const ShownPrompt& shown) const;
    std::string describe() const;

private:
    friend class ScriptedPrompts;
    PromptKind kind_;
    std::optional<std::string> text_, title_;
    std::optional<Icon> icon_;
    std::optional<int> buttons_, default_, answer_;
    std::optional<std::string> textAnswer_;
    std::optional<PrinterChoice> printer_;
    std::optional<FontChoice> font_;
    std::optional<long> color_;
    bool cancel_ = false;
    std::function<void()> meanwhile_;
};

class ScriptedPrompts : public PromptService {
public:
    using FailureFn = std::function<void(const std::string& message)>;
    explicit ScriptedPrompts(FailureFn fail);
    ~ScriptedPrompts() override;  // an expectation never met is a failure

    ExpectedPrompt& ExpectBox(std::string text);
    ExpectedPrompt& ExpectBox();
    ExpectedPrompt& ExpectInput(std::string prompt);
    ExpectedPrompt& ExpectOpen();
    ExpectedPrompt& ExpectSave();
    ExpectedPrompt& ExpectPrinter();
    ExpectedPrompt& ExpectFont();
    ExpectedPrompt& ExpectColor();
    ExpectedPrompt& ExpectFolder();

    const std::vector<ShownPrompt>& shown() const { return shown_; }
    int beeps() const { return beeps_; }
    std::size_t pending() const { return expected_.size(); }
    // Report expectations not yet met now, and forget them.
    void verify();

protected:
    int doMsgBox(const BoxRequest& box) override;
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) override;
    void doBeep() override { ++beeps_; }
    std::optional<std::string> doOpen(const FileDialogRequest& request) override;
    std::optional<std::string> doSave(const FileDialogRequest& request) override;
    std::optional<PrinterChoice> doPrinter(const PrinterChoice& current) override;
    std::optional<FontChoice> doFont(const FontChoice& current) override;
    std::optional<long> doColor(long current) override;
    std::optional<std::string> doFolder(const std::string& title, const std::string& start) override;
    // Fails the test, and lets the prompt go on as scripted.
    bool onBusyPrompt(PromptKind kind, const std::string& title, const std::string& text,
                      const Caller& caller) override;

private:
    // The next expectation when it is of this prompt's kind (checked against it); nullopt, and a
    // failure, when the prompt was not expected.
    std::optional<ExpectedPrompt> take(ShownPrompt& shown);
    void record(ShownPrompt shown) {
        shown.site = std::string(showing().file_name()) + ":" + std::to_string(showing().line());
        shown_.push_back(std::move(shown));
    }
    template <typename Choice, typename Answer, typename Text>
    std::optional<Choice> choose(PromptKind kind, const Choice& current, std::string defaultText, Answer answerOf,
                                 Text textOf);
    std::optional<std::string> fileDialog(PromptKind kind, const FileDialogRequest& request);

    FailureFn fail_;
    std::deque<ExpectedPrompt> expected_;
    std::vector<ShownPrompt> shown_;
    int beeps_ = 0;
    bool busyNow_ = false;
};

std::string Describe(const ShownPrompt& shown);

}  // namespace ui
