// The data folder as the stations share it, checked once at start-up by every program that finds it
// (common/datafolder.h): the station's word on a store file written over the network goes to the
// database layer, and a mount whose option keeps file locks on this machine is refused, since two
// stations could then take one transaction number or write one record at once.
//
// The station's POSDATA/platform.ini may say, for a store file that lies on a network file system but
// is only ever written from this one machine:
//
//   [store]
//   store_over_network=single-machine
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "common/suitestate.h"

namespace suite {

// True when the station's platform.ini says store_over_network=single-machine under [store] (names and
// value without regard to case); false when it does not, or there is no such file, or it cannot be read.
bool StoreOverNetworkSingleMachine(const SuiteState& st);

// The box of a platform.ini that is there but cannot be read (a FIFO, a folder, a file grown huge): told at
// start-up (exclamation icon, under the program's title), and the program goes on as without the file.
std::string DeviceFileUnreadableText(const std::string& path, const std::string& why);

// The box of a platform.ini whose lines, or some of them, cannot be read (dev::DeviceMap's problems, as
// "line N: text"): told at start-up (exclamation icon, under the program's title), the first eight of them
// named, and the program goes on without them.
std::string DeviceFileLinesText(const std::string& path, const std::vector<std::string>& lines);

// The box refusing a data folder mounted with `option`.
std::string LocalLocksText(const std::string& dataFolder, std::string_view option);

// Tells a platform.ini that cannot be read (DeviceFileUnreadableText; Unicode text is not read either) or
// whose lines cannot be (DeviceFileLinesText), hands the station's word to the database layer, then checks
// Station.DataPath: a folder users other than the store's can write, or that lies in one they can write
// (files::DataFolderRefusal), shows files::DataFolderRefusalText (critical, under the program's title) and
// gives false, and the program ends; the folder's group becomes the store's group (files::TakeStoreGroupOf).
// Then its mount: one mounted
// with an option that keeps its locks on this machine shows LocalLocksText (critical, under the program's
// title) and gives false, and the program ends. A data folder that cannot be reached passes here (the
// program's first open reports it).
bool CheckDataFolderMount(SuiteState& st);

}  // namespace suite
