// The data-folder rule of a station: where the store's shared files are.
#pragma once

#include <string>

#include "common/suitestate.h"

namespace suite {

// A server marker (server.ini) with content in Station.AppPath + "\posdata" makes this machine the one
// that holds the data (StationSettings.ServerMode 1): the data folder is that "posdata" folder. Any other
// station uses the server path of its station file; without one it beeps, shows "Use Selvo's Network
// Setup Program to establish the Path to the Server/Data Files." and gives false (the program ends).
// Sets Station.DataPath and Station.RootPath (DataPath without its last 9 characters).
bool FindDataFolder(SuiteState& st);
// The same with the title of the program's box for a missing server path.
bool FindDataFolder(SuiteState& st, const std::string& boxTitle);

}  // namespace suite
