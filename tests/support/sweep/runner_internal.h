// Inside the sweeps' runner: not for flows.
#pragma once

namespace sweep::detail {

// Puts the store's file system in front of SQLite's default one (once for the process), so that the
// databases opened from then on report their writes, syncs and truncations to the file layer's seam.
void InstallStoreSeam();

// Called once a database file (SQLite's name for it) is let go by its connection after a write (its lock
// down to shared or none), with the change counter its header holds: where the flow's clean run takes the
// state the store passed through. Null to remove.
using StoreUnlockHook = void (*)(const char* path, unsigned counter);
void SetStoreUnlockHook(StoreUnlockHook hook);

// Called once the store's file system has made a file that was not at its name (a copy of a database, a
// journal): a file of the run's own from then on, as one the file layer made. Null to remove.
using StoreMadeHook = void (*)(const char* path);
void SetStoreMadeHook(StoreMadeHook hook);

}  // namespace sweep::detail
