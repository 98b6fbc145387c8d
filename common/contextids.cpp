/*
 * Passes help calls on to the caller's dev::Help, which holds all the state; opening the contents
 * or the search also puts the returned status through a box.
 */
#include "common/contextids.h"

#include "platform/ui/prompts.h"

namespace suite {

namespace {

// An empty message means nothing to tell, so no box opens; callers never get the status back.
void Say(const dev::Help& help, dev::HelpStatus status, const std::string& title) {
    const std::string message = help.Message(status);
    if (!message.empty()) ui::MsgBox(message, ui::vbOKOnly + ui::vbInformation, title);
}

}  // namespace

void HelpInit(dev::Help& help, const std::string& programFolder, const std::string& helpFile) {
    help.HelpInit(programFolder, helpFile);
}

void HelpQuit(dev::Help& help) { help.HelpQuit(); }

void HelpContents(dev::Help& help, const std::string& title) { Say(help, help.HelpContents(), title); }

void HelpSearch(dev::Help& help, const std::string& title) { Say(help, help.HelpSearch(), title); }

void HelpWindowPos(dev::Help& help, int x, int y, int width, int height) { help.HelpWindowPos(x, y, width, height); }

}  // namespace suite
