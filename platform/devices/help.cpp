/*
 * Finds a program's help page in its folder and hands it to the opener, reporting the outcome as a
 * HelpStatus. HelpInit must come first; contents and search both go through Open, which looks the
 * page up afresh on each call. Message turns a failed status into text for the caller to show.
 */
#include "platform/devices/help.h"

#include <filesystem>

#include "platform/devices/devicemap.h"

namespace dev {

void Help::HelpInit(const std::string& programFolder, const std::string& helpFileName) {
    folder_ = programFolder;
    helpFile_ = helpFileName;
    placement_ = Placement{};
    initialised_ = true;
}

std::string Help::HelpPage() const {
    if (!initialised_) return "";
    std::string base = std::filesystem::path(helpFile_).stem().string();
    if (base.empty()) return "";
    // "SELVO.HLP" gives the base "SELVO", so SELVO.html is tried before SELVO.htm. A folder of
    // that name is passed over.
    for (const char* ext : {".html", ".htm"}) {
        std::string found = FindInFolder(folder_, base + ext);
        std::error_code ec;
        if (!found.empty() && std::filesystem::is_regular_file(found, ec)) return found;
    }
    return "";
}

HelpStatus Help::Open() {
    if (!initialised_) return HelpStatus::NotInitialised;
    std::string page = HelpPage();
    if (page.empty()) return HelpStatus::NotInstalled;
    if (!opener_ || !opener_(page)) return HelpStatus::NotStarted;
    return HelpStatus::Shown;
}

HelpStatus Help::HelpContents() { return Open(); }

HelpStatus Help::HelpSearch() { return Open(); }

HelpStatus Help::HelpWindowPos(int x, int y, int width, int height) {
    placement_ = Placement{x, y, width, height};
    return HelpStatus::Done;
}

// Later calls answer NotInitialised until HelpInit runs again; the folder and file name stay, so
// Message can still name them.
HelpStatus Help::HelpQuit() {
    initialised_ = false;
    return HelpStatus::Done;
}

std::string Help::Message(HelpStatus status) const {
    std::string base = std::filesystem::path(helpFile_).stem().string();
    switch (status) {
        case HelpStatus::NotInstalled:
            return "No help is installed for this program (" + base + ".html was not found in " + folder_ + ").";
        case HelpStatus::NotStarted: return "The help viewer could not be started.";
        case HelpStatus::NotInitialised: return "No help is installed for this program.";
        case HelpStatus::Shown:
        case HelpStatus::Done: return "";
    }
    return "";
}

}  // namespace dev
