// The help calls of every program with a help file. Each program keeps one dev::Help in its state and
// names its own help file ("SELVO.HLP" for the registers and the back office); a call that finds no
// help installed says so in a box.
#pragma once

#include <string>

#include "platform/devices/help.h"

namespace suite {

inline constexpr const char* kRegisterHelpFile = "SELVO.HLP";

// Keeps the program folder and the help file; the help window's placement starts at 256, 256, 512, 512.
void HelpInit(dev::Help& help, const std::string& programFolder, const std::string& helpFile = kRegisterHelpFile);
// The program no longer needs help.
void HelpQuit(dev::Help& help);
// The help file's contents; a box when no help is installed.
void HelpContents(dev::Help& help, const std::string& title = "");
// The help file's search with an empty key; a box when no help is installed.
void HelpSearch(dev::Help& help, const std::string& title = "");
// Where the help window goes, in help coordinates of 0 to 1023 across and down the screen.
void HelpWindowPos(dev::Help& help, int x, int y, int width, int height);

}  // namespace suite
