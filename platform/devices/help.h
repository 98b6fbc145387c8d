// The help calls every program with a help file makes: HelpInit, HelpContents, HelpSearch,
// HelpWindowPos and HelpQuit. A program's help is an HTML file in the program folder named after its
// help file's base name ("SELVO.html" for "SELVO.HLP", any case, .html or .htm), shown in the
// desktop's viewer. When none is installed the calls say so; the caller shows the message.
#pragma once

#include <string>

#include "platform/devices/desktop.h"

namespace dev {

enum class HelpStatus { Shown, NotInstalled, NotStarted, NotInitialised, Done };

class Help {
public:
    explicit Help(FileOpener opener = DesktopOpener()) : opener_(std::move(opener)) {}

    // Keeps the program folder and the help file's name; resets the window placement to 256, 256,
    // 512, 512 (help coordinates 0 to 1023).
    void HelpInit(const std::string& programFolder, const std::string& helpFileName);

    HelpStatus HelpContents();
    // The viewer has no index of its own: the search opens the same page.
    HelpStatus HelpSearch();
    // Keeps the placement; the desktop's viewer places its own window.
    HelpStatus HelpWindowPos(int x, int y, int width, int height);
    // The program no longer needs help; nothing of the viewer is closed.
    HelpStatus HelpQuit();

    // The installed help page, "" when there is none.
    std::string HelpPage() const;

    // The message a caller shows for a status that is not Shown or Done ("" otherwise).
    std::string Message(HelpStatus status) const;

    struct Placement {
        int x = 256, y = 256, width = 512, height = 512;
    };
    const Placement& placement() const { return placement_; }

private:
    HelpStatus Open();

    FileOpener opener_;
    std::string folder_;
    std::string helpFile_;
    bool initialised_ = false;
    Placement placement_;
};

}  // namespace dev
