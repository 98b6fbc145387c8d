#include "common/damagedfile.h"

#include "platform/ui/prompts.h"

std::string DamagedFileText(const std::string& file, const std::string& problem, const std::string& consequence) {
    std::string text = file + " is damaged: " + problem + ".  It has been left as it is.";
    if (!consequence.empty()) text += "\n\n" + consequence;
    return text;
}

void ReportDamagedFile(const std::string& file, const std::string& problem, const std::string& consequence,
                       const std::string& title) {
    ui::MsgBox(DamagedFileText(file, problem, consequence), ui::vbOKOnly + ui::vbExclamation, title);
}
