/*
 * Brings a program up and turns a failed start into a box and an exit code. The constructor makes
 * the application and the prompt service before it runs the suite's set-up. Start then passes the
 * first load to StartProgram, and Run enters the event loop once Start gave true.
 */
#include "common/programshell.h"

#include <filesystem>
#include <new>

#include "platform/runtime/errors.h"

namespace suite {

std::string ExecutableFolder(const char* argv0) {
    std::error_code ec;
    // The link names the running binary however it was started; argv0 is resolved against the
    // working directory, so it is only the fallback.
    std::string folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    if (ec || folder.empty()) folder = std::filesystem::absolute(argv0).parent_path().string();
    return folder;
}

std::string StartFailureReason(const std::exception& e) {
    if (const auto* error = dynamic_cast<const rt::RuntimeError*>(&e)) {
        std::string text = error->description();
        while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
        // The closing full stop moves behind the number: "Path not found." with 76 becomes "Path
        // not found (error 76)."
        return text + " (error " + std::to_string(error->number()) + ").";
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) return rt::OutOfMemoryText();
    return e.what();
}

ProgramShell::ProgramShell(int& argc, char** argv, const std::string& applicationName, void (&setUpSuite)())
    : programFolder_(ExecutableFolder(argv[0])), name_(applicationName), app_(argc, argv), usePrompts_(prompts_) {
    QApplication::setApplicationName(QString::fromStdString(applicationName));
    // The real prompt service puts a box off while the program holds the store (setUpSuite's busy check):
    // it is logged with its caller and shown once the lock is let go (a debug build aborts).
    setUpSuite();
}

bool StartProgram(const std::string& name, const std::function<bool()>& load, bool& failed) {
    // A load that returns false by itself leaves this unset: no box is shown here and the exit
    // code stays 0.
    failed = false;
    std::string reason;
    try {
        const ui::InWork inWork;
        return load();
    } catch (const std::exception& e) {
        reason = StartFailureReason(e);
    } catch (...) {
        reason = "An unknown failure.";
    }
    failed = true;
    // Shown after the try block, when the unwinding has already ended inWork.
    ui::MsgBox(name + " cannot start.  " + reason, ui::vbCritical, name);
    return false;
}

bool ProgramShell::Start(const std::function<bool()>& load) {
    bool failed = false;
    const bool up = StartProgram(name_, load, failed);
    if (failed) exitCode_ = 1;
    return up;
}

int ProgramShell::Run() {
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

}  // namespace suite
