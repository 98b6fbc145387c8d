// The first steps of every program of the suite, in one place: the program folder is the folder of the
// running executable, every box and dialog is Qt's, no box waits for a person while the program holds
// the store from the other stations, and the database layer knows the store's shared names. A program's
// main:
//
//   int main(int argc, char** argv) {
//       suite::ProgramShell shell(argc, argv, "Selvo 2000 Network Setup", store::SetUpSuite);
//       NetworkState st;
//       Net1 window(st, shell.ProgramFolder());   // its load takes the one-copy lock (common/onecopy.h)
//       if (!shell.Start([&] { return window.Form_Load(); })) return shell.ExitCode();
//       return shell.Run();
//   }
//
// Tests do not use the shell: they set the program folder themselves and script the prompts; their main
// calls the same start-up function (store::SetUpSuite) that the shell is handed here.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtprompts.h"

namespace suite {

// The folder of the running executable (`argv0` when the system cannot tell).
std::string ExecutableFolder(const char* argv0);

// Why a program could not start, for its box: an error's own text and number ("… (error 517)."), "Out of
// memory (error 7)." for memory run out, else the failure's text.
std::string StartFailureReason(const std::exception& e);

// Runs a program's start (its first window's load) as a piece of its work (ui::InWork): true when the program
// is up. A failure that escapes the load is told in a box titled `name`, "<name> cannot start.  <reason>",
// and gives false with `failed` set.
bool StartProgram(const std::string& name, const std::function<bool()>& load, bool& failed);

class ProgramShell {
public:
    // `setUpSuite` is the suite's one start-up function (store::SetUpSuite: the store's files, folders and
    // databases, and no box while the store is held; the store sits above this layer, so the program hands
    // it in).
    ProgramShell(int& argc, char** argv, const std::string& applicationName, void (&setUpSuite)());
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    const std::string& ProgramFolder() const { return programFolder_; }
    // Runs the program's start (its first window's load): true when the program is up. A failure that
    // escapes the load (an error of a file or of the store, memory run out) is never a silent exit: it is
    // told in a box titled with the program's name, "<name> cannot start.  <reason>" (StartFailureReason),
    // and gives false with ExitCode() 1.
    bool Start(const std::function<bool()>& load);
    // 0, or 1 after a start that failed with its box.
    int ExitCode() const { return exitCode_; }
    // The event loop until the last window closes; the program's exit code.
    int Run();

private:
    std::string programFolder_;
    std::string name_;
    int exitCode_ = 0;
    ui::Application app_;  // the door of every window's work (memory run out becomes a box)
    ui::QtPromptService prompts_;
    ui::ScopedPromptService usePrompts_;
};

}  // namespace suite
