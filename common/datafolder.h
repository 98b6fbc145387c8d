// The data-folder rules of a station: where the store's shared files are.
#pragma once

#include <string>

#include "common/suitestate.h"

namespace suite {

struct StationFileRead;  // common/stationfile.h

enum class DataFolderRule {
    // The registers and the back office: a server marker (server.ini) with content in
    // Station.AppPath + "\posdata" makes this machine the one that holds the data
    // (StationSettings.ServerMode 1): the data folder is that "posdata" folder. Any other station uses the
    // server path of its station file, read before; without one it beeps, shows "Use Selvo's Network
    // Setup Program to establish the Path to the Server/Data Files." and gives false (the program ends).
    ServerMarker,
    // The label program: the network setup counts as installed when its program (lanfix) lies in the
    // program folder. Without it the data folder is Station.AppPath + "\posdata\", whatever the station
    // file says. With it the station file must be there: its items 1 and 2 are read
    // (InStationFileItems); item 1 other than 0 gives the same "posdata" folder, 0 the server path of
    // item 2. A missing file, or a station whose path is blank, beeps and shows, with an empty title and
    // the error icon, two line feeds and "Use Selvo 2000's Network Setup Program to establish the Path
    // to the Server/Data Files.", and gives false (the program ends).
    NetworkSetupBeside,
};

// Sets Station.DataPath and Station.RootPath (DataPath without its last 9 characters) by `rule`, then
// checks the folder's mount (common/sharedfolder.h: CheckDataFolderMount), false when it is refused.
bool FindDataFolder(SuiteState& st, DataFolderRule rule = DataFolderRule::ServerMarker);
// The server-marker rule with the title of the program's box for a missing server path (the
// registers' box carries the program's own title).
bool FindDataFolder(SuiteState& st, const std::string& boxTitle);

// Reads items 1 and 2 of the station file (Station.AppPath + "\POSDATA\Sdata.tvy") into
// StationSettings.ServerMode and ServerPath, nothing else; an item the file does not give reads as 0
// and the empty text (a station without a server path). Nothing is reported here: a file that is there
// but does not give both items (damaged, or a name this station cannot open) is kept in
// SettingsHealth.StationFileUnread, and the box of a station without a server path names it.
void InStationFileItems(SuiteState& st);
// The same record of a station file read elsewhere (`read`, of the file at `path`).
void NoteStationFileRead(SuiteState& st, const std::string& path, const StationFileRead& read);

}  // namespace suite
