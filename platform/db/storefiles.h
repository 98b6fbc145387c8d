// The files that make a data folder a live store: the store file, or the server file that names a store
// on a database server in its place. The suite's table of file names takes these spellings from here.
//
//   if (db::HoldsStore(folder)) ...   // stations work on this folder: never a place for copies
#pragma once

#include <string_view>

namespace db {

inline constexpr char kStoreFileName[] = "store.db";
inline constexpr char kServerFileName[] = "storeserver.ini";

// True when the folder holds a live store: a store file or a server file (either name whatever its case).
// A missing or unreadable folder holds none.
bool HoldsStore(std::string_view folder);

// A store file on a network file system (NFS, SMB) is not opened for writing: SQLite's locks do not hold
// between machines there, and two stations writing it would lose or damage sales. Opening a database of
// such a store other than read-only, restoring into it or compacting it fails with 3043, unless the
// station has said that only this one machine ever writes the store (its platform.ini, read by the
// programs at start-up). Off until set.
void SetStoreOverNetwork(bool singleMachine);

}  // namespace db
