// What every fuzzing harness shares: the checks that end a run with the input's fault, a prompt service
// that answers every box at once and keeps its texts, a temporary folder for the files a reader takes,
// and the one application object that the readers' busy pointer needs.
//
// A harness defines LLVMFuzzerTestOneInput. Built with clang's fuzzer it runs under libFuzzer
// (tools/fuzz.sh); in the ordinary build replay_main.cpp feeds it every file of its corpus and
// regression folders, so that ctest catches the return of a fault without clang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/ui/prompts.h"

namespace fuzzsupport {

// Ends the process with the message: the input at hand breaks what the harness holds.
[[noreturn]] void Fail(const std::string& what);

// Runs fn. A rt::RuntimeError whose number is one of `allowed` is the reader's own refusal and gives its
// number; any other exception ends the run. Nothing thrown gives nullopt.
std::optional<int> Refusal(const std::function<void()>& fn, std::initializer_list<int> allowed);

// A date inside the calendar the platform keeps (1 Jan 100 to 31 Dec 9999).
bool InCalendar(rt::Date d);

// Every prompt answered at once with the answer that goes on least (Cancel, else No, else Abort, else OK),
// an input box with Cancel; the texts of the boxes are kept until Clear.
class Prompts : public ui::PromptService {
public:
    const std::vector<std::string>& boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }
    // Whether some box shown since Clear holds `text`.
    bool Shown(std::string_view text) const;

protected:
    int doMsgBox(const BoxRequest& box) override;
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) override;
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice&) override { return std::nullopt; }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice&) override { return std::nullopt; }
    std::optional<long> doColor(long) override { return std::nullopt; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override { return std::nullopt; }

private:
    std::vector<std::string> boxes_;
};

// The process's prompt service for the harnesses (made current on first use).
Prompts& ThePrompts();

// The application object, made once with the offscreen platform (for readers that set the busy pointer).
void EnsureApplication();

// A folder of this process under the system's temporary folder, removed when the process ends; the
// program folder of a station ("app") with its "posdata" folder inside it.
const std::string& Folder();
const std::string& AppFolder();
const std::string& DataFolder();  // AppFolder() + "/posdata"
// Empties the data folder.
void ClearDataFolder();
// A station's state on these folders (program folder and data folder), with three retries of a held file.
template <class State>
void OnTheFolders(State& st) {
    st.Station.AppPath = AppFolder();
    st.Station.DataPath = DataFolder() + "/";
    st.StationSettings.RetryCount = 3;
}

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

// Splits an input at its first byte: a choice among `choices` and the rest.
struct Split {
    unsigned choice;
    std::string_view rest;
};
Split Choose(const uint8_t* data, size_t size, unsigned choices);

}  // namespace fuzzsupport

#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond)) ::fuzzsupport::Fail(std::string(#cond) + ": " + (what));                      \
    } while (0)
