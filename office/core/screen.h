// What the back office's procedures ask of its main window: the office's start-up, log-in, menus and
// file commands reach `Main` only through this interface, which `Main` implements and tests fake.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace office {

class OfficeScreen {
public:
    virtual ~OfficeScreen() = default;
    // The splash picture with the program's title texts, centred on the screen.
    virtual void ShowSplash(bool shown) = 0;
    // The hidden panel "Clearing Data..." that the clearing utilities show while they run.
    virtual void ShowClearingData(bool shown) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Shows the main window (start-up step 19).
    virtual void ShowMain() = 0;
    // The log-in window `password`, modally. False when its Exit was chosen (the program ends).
    virtual bool LogIn() = 0;
    virtual void LetEventsRun() = 0;
    // The database chooser of Compact and Repair: the names of the data folder's databases, with a way to
    // pick any file. The full path of the choice; nothing for Cancel.
    virtual std::optional<std::string> ChooseDatabase(const std::string& title, const std::string& folder,
                                                      const std::vector<std::string>& names) = 0;
    // Utilities > "&Quick Product Add/Edit": the quick product window, modally, released once closed.
    virtual void ShowQwikProd() = 0;
    // The setup window of that name ("passlist", "sysprefs", "Equipment" ...), modally; false when this
    // build has no such window.
    virtual bool OpenWindow(const std::string& window) = 0;
};

}  // namespace office
