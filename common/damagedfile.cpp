#include "common/damagedfile.h"

#include <algorithm>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {

// A path put together from a folder of this machine and a station's names ("\POSDATA\Sdata.tvy") is
// shown as it lies on this machine: one kind of separator, each folder and name spelt as it is on disk.
std::string ShownPath(const std::string& file) {
    std::string shown = file;
    if (shown.find('/') == std::string::npos) return shown;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    if (shown.front() != '/') return shown;
    try {
        return files::ResolvePath(shown);
    } catch (const rt::RuntimeError&) {
        return shown;
    }
}

namespace {

std::string WithConsequence(std::string text, const std::string& consequence) {
    if (!consequence.empty()) text += "\n\n" + consequence;
    return text;
}

void Show(const std::string& text, const std::string& title) {
    ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, title);
}

}  // namespace

std::string DamagedFileText(const std::string& file, const std::string& problem, const std::string& consequence) {
    std::string said = problem;  // a sentence of the file layer's ends in its own period
    while (!said.empty() && (said.back() == '.' || said.back() == ' ')) said.pop_back();
    return WithConsequence(ShownPath(file) + " is damaged: " + said + ".  It has been left as it is.", consequence);
}

std::string NoAccessFileText(const std::string& file, const std::string& consequence) {
    return WithConsequence(ShownPath(file) +
                               " cannot be opened: this station has no access to it (Path/File access error).  It "
                               "has been left as it is.",
                           consequence);
}

void ReportDamagedFile(const std::string& file, const std::string& problem, const std::string& consequence,
                       const std::string& title) {
    Show(DamagedFileText(file, problem, consequence), title);
}

std::string UnusableFileText(const std::string& file, int error, const std::string& problem,
                             const std::string& consequence) {
    // A name that holds no plain file (a FIFO, a device) is refused with the access error too, in words of
    // its own: that is no missing right of the station's.
    const bool noAccess = error == rt::err::kPathFileAccess && problem.find(" is not a plain file") == std::string::npos;
    return noAccess ? NoAccessFileText(file, consequence) : DamagedFileText(file, problem, consequence);
}

void ReportUnusableFile(const std::string& file, int error, const std::string& problem,
                        const std::string& consequence, const std::string& title) {
    if (error == rt::err::kOutOfMemory) throw rt::RuntimeError(rt::err::kOutOfMemory);
    Show(UnusableFileText(file, error, problem, consequence), title);
}

std::string NotSavedFileText(const std::string& file, int error, const std::string& reason,
                             const std::string& consequence) {
    if (error == rt::err::kPathFileAccess) return NoAccessFileText(file, consequence);
    const std::string shown = ShownPath(file);
    // The file layer's reasons name the file first ("<path>: No space left on device"): the box names it once.
    std::string why = reason;
    if (why.size() > shown.size() + 2 && why.compare(0, shown.size() + 2, shown + ": ") == 0)
        why.erase(0, shown.size() + 2);
    return WithConsequence(shown + " was not saved: " + why + " (error " + std::to_string(error) +
                               ").  It keeps what it had.",
                           consequence);
}

void ReportUnsavedFile(const std::string& file, int error, const std::string& reason, const std::string& consequence,
                       const std::string& title) {
    Show(NotSavedFileText(file, error, reason, consequence), title);
}

bool FolderReachable(const std::string& folder) {
    try {
        return files::FolderExists(folder);
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

std::string DataFolderUnreachableText(const std::string& folder) {
    return "The data folder " + folder + " cannot be reached.\n\n"
           "Use Selvo's Network Setup Program to establish the Path to the Server/Data Files.";
}

}  // namespace suite
