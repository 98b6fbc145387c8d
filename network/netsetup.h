// The network setup's procedures: read the station file with lanfix's defaults, the server path taken
// from a chosen net.id, and OK's write. The window Net1 (net1.h) forwards to these; none needs a widget.
//
// Sdata.tvy lies in Station.AppPath + "\POSDATA\". lanfix changes only items 1 (1 server, 0 station) and
// 2 (the server's data folder, ending in its separator; empty on the server) and writes the whole
// record back; the other fifteen items pass through.
#pragma once

#include <string>

#include "common/stationfile.h"
#include "network/state.h"
#include "platform/ui/prompts.h"

namespace net {

inline constexpr const char* kTitle = "Selvo 2000 Network Setup";
inline constexpr const char* kPathNotIdentified = "Network Path is Not Identified";

// The record of a station whose file gives nothing: item 1 = 1 (server), item 2 empty, 3 retries, the
// seven colours (items 11 to 13 black, green, red), items 8 to 10, 14 and 15 zero, and `printer`'s device
// name and port.
StationSettingsRecord DefaultStationSettings(const prn::PrinterInfo& printer);

// Start-up steps 2 to 5 without the window: the computer name, the program folder (one trailing
// separator removed) and the station settings. Items that the file gives keep its values, the others
// take the defaults above (the printer asked of `currentPrinter` only when the file does not name one).
// A file that exists with content but reads short is reported, with what OK will write; a missing or
// empty file is not.
void LoadStation(NetworkState& st, const std::string& programFolder,
                 const suite::CurrentPrinterFn& currentPrinter = suite::DefaultPrinterInfo);

// Whether a server path counts as none: blank after trimming, or the text an older setup stored for it.
bool PathIsMissing(const std::string& serverPath);
// Label2's caption for a server path: the path, or "Network Path is Not Identified" when it is blank.
std::string PathCaption(const std::string& serverPath);

// The open-file dialog of "Identify Path To Server".
ui::FileDialogRequest NetIdDialog();
// The explanation shown before it: where the net.id file lies.
std::string NetIdExplanation();
// Takes the server path from the chosen file name: a name of 6 characters or fewer (trimmed) leaves the
// path as it was and gives false; otherwise its last 6 characters ("net.id") go and the rest, with its
// trailing separator, becomes the server path.
bool TakeChosenFile(NetworkState& st, const std::string& chosen);
// A chosen net.id whose folder users other than the store's can write (files::DataFolderRefusal): the box
// that says so (critical, under the program's title) is shown and true is given; the server path is not
// taken. False for any other choice (TakeChosenFile judges it).
bool RefuseChosenDataFolder(const std::string& chosen);

enum class SaveOutcome {
    Written,  // the file holds the settings; the program ends
    NoPath,   // a station without a server path: the box has been shown, nothing written
    Failed,   // the file layer's error has been shown; the file keeps what it had
};
// OK: item 1 from the option chosen (an emptied server path for the server), then the whole record,
// through a temporary file; a missing station folder is made first.
SaveOutcome SaveStation(NetworkState& st, bool serverSelected);

}  // namespace net
