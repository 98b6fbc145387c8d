// The label program's start-up and its small windows' procedures, without the windows: the steps after
// the one-copy check (program folder, data folder, settings, backdrop and help, splash, company
// information, print media), the splash window's load, and the print-media window's choices.
//
// The windows reach these through LabelScreen, which the backdrop window implements and tests fake:
//   LabelScreen& screen = backdrop;
//   if (!labels::RunStartup(st, programFolder, screen)) return 0;   // the data folder cannot be decided
#pragma once

#include <string>

#include "labels/state.h"

namespace labels {

enum class Media { Sheet30, Sheet80, FullPage };

// What the start-up and the print-media window ask of the program's windows.
class LabelScreen {
public:
    virtual ~LabelScreen() = default;
    // Shows the backdrop window.
    virtual void ShowBackdrop() = 0;
    // Hides it while the window in front is minimized.
    virtual void HideBackdrop() = 0;
    // Shows the splash window modally; returns once it has closed itself.
    virtual void ShowSplash() = 0;
    // Loads and shows the print-media window (the backdrop's rectangle hidden first).
    virtual void ShowPrintMedia() = 0;
    // Ends the program at once: no settings are written.
    virtual void EndProgram() = 0;
    // Loads and shows the work window of a media: the editor of a label sheet, or the full page.
    virtual void ShowEditor(Media media) = 0;
};

// Start-up steps 3 to 9: Station.AppPath (one trailing separator removed), the data folder by the
// network-setup rule (false, after its message, when it cannot be decided: the program ends), the label
// settings, the backdrop with the help set up (VIXEL.HLP, window at 374, 1, 650, 1023), the splash,
// company.inf read without showing it, and the print-media window.
bool RunStartup(LabelState& st, const std::string& programFolder, LabelScreen& screen);

// The splash window's load: opens the products when the connection is on ("Open Database Error" and the
// connection off when that fails), the message title "Code Name: Vixel", and the price format.
void SplashLoad(LabelState& st);

// The print-media window's load: bar-code type 3 and size 0.
void PrintMediaLoad(LabelState& st);

// A media button: the 30-up sheet, the full page and the 80-up sheet set PrintMedia (1, 3, 4) and show
// their window; true: the print-media window is to unload.
bool ChooseMedia(LabelState& st, Media media, LabelScreen& screen);

// "Cancel/Exit" and the close box: before any media was chosen the program ends without writing its
// settings; otherwise the editor of the media in use shows again (true: the print-media window unloads).
bool CancelPrintMedia(LabelState& st, LabelScreen& screen);

}  // namespace labels
