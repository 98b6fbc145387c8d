// Inside the sweeps' runner: not for flows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sweep/sweep.h"

namespace sweep::detail {

// The folders of a run under `root` (the chosen folder made).
Places PlacesIn(const std::filesystem::path& root);
// Lays the flow's start at the runner's fixed time.
void Lay(const Flow& flow, Places& at);
// Runs `work`; a run that does not end within the runner's bound stops the program, naming `what`.
void Guarded(const std::string& what, const std::function<void()>& work);
// What the work left behind: a transaction, a hold of the store, a file under the root still open.
std::vector<std::string> LeftOpen(const Places& at);
// A number from the environment (POS_SWEEP_SEED ...), else `otherwise`.
int64_t EnvNumber(const char* name, int64_t otherwise);
// Whether `text` holds `part`, ignoring case.
bool Holds(const std::string& text, const std::string& part);
// The boxes of a run, one a line, for a fault's report.
std::string Boxes(const std::vector<ui::ShownPrompt>& shown);
// Whether a flow's clean run works as set up: every box it showed is one the flow expects (Flow::boxes)
// and it met no problem. Otherwise a failure of the sweep `sweep` ("stations", "commits") naming them, and
// false.
bool CleanRunAsSetUp(const char* sweep, const Flow& flow, const std::vector<ui::ShownPrompt>& shown,
                     std::vector<std::string> problems);

// Runs the flow's work as its person does it; an exception that escapes (as a program would end with it) is
// added to `problems`.
void RunFlow(const Flow& flow, Places& at, Person& person, std::vector<std::string>& problems);

// A list this test program leaves beside the sites for the coverage tests and tools/sweep.sh
// (sweep-sites/<program>.<flow><extension>), made anew, its folder made where missing.
std::ofstream ReachedList(const std::string& flowName, const std::string& extension);

// A call's place as a path under the sources ("register/receipts/receiptstore.cpp:58"); "" for none.
std::string SiteText(const char* file, unsigned line);

// A person met a gap (a box, an input box, a dialog, a window): the stations sweep's seam. `what` names it.
void Gap(const std::string& what);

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

// The next write, sync or truncation of a database file or its journal (through the store's file system,
// InstallStoreSeam) fails with `error` (ENOSPC: a full disk; EIO ...), once; 0 takes it back. Whether it is
// still to come.
void FailNextStoreWrite(int error);
bool StoreWriteFailPending();

}  // namespace sweep::detail
