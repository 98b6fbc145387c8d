#include "common/damagedfile.h"

#include <algorithm>

#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {

std::string ShownPath(const std::string& file) {
    // A path put together from a folder of this machine and a station's relative names mixes the two
    // separators: it is shown with this machine's alone.
    std::string shown = file;
    if (shown.find('/') != std::string::npos) std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

std::string DamagedFileText(const std::string& file, const std::string& problem, const std::string& consequence) {
    std::string text = ShownPath(file) + " is damaged: " + problem + ".  It has been left as it is.";
    if (!consequence.empty()) text += "\n\n" + consequence;
    return text;
}

void ReportDamagedFile(const std::string& file, const std::string& problem, const std::string& consequence,
                       const std::string& title) {
    ui::MsgBox(DamagedFileText(file, problem, consequence), ui::vbOKOnly + ui::vbExclamation, title);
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
