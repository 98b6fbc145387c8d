// What a sweep has not tried yet: the calls of a seam's functions in the program sources that no flow of
// the sweep reaches. The sources are read as text, their comments and string literals blanked out, and a
// call is the place of its opening parenthesis (the line a defaulted std::source_location argument gives).
//
//   const auto calls = sweep::FindCalls(POS_SOURCE_DIR, sweep::FileDoorCalls());
//   const auto reached = sweep::ReachedSites();                  // every flow's clean run, written by SweepFiles
//   for (const auto& call : calls) if (!reached.count(call.site())) ...
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace sweep {

// A function of a seam as its calls are spelled: `callee` a regular expression matched just before the
// opening parenthesis ("files::ReadWholeFile", "(\\.|->)Open"); `argument` a text that one of the call's
// arguments must hold where the name alone is not enough ("Mode::" for FileTable::Open), or "".
struct CallForm {
    std::string callee;
    std::string argument{};
    // A text none of the call's arguments may hold ("storeFile": the store's own writer of its file), or "".
    std::string without{};
};

struct Call {
    std::string file;  // relative to the sources' root
    int line = 0;
    std::string text;  // the call as written, on its first line
    std::string site() const { return file + ":" + std::to_string(line); }
};

// The program sources: every .cpp and .h under the root but the tests, fuzz harnesses, benchmarks and
// the build, less the folders `besides` names (the seam's own layer).
std::vector<Call> FindCalls(const std::filesystem::path& root, const std::vector<CallForm>& forms,
                            const std::vector<std::string>& besides);

// The door of the file layer (files/seam.h): every function through which a program makes, writes, reads,
// renames or syncs a file, whose calls the files sweep must reach.
const std::vector<CallForm>& FileDoorCalls();

// The store's writes (db/write_seam.h): every AddNew, Update, Delete, SeekAndSet, AddInBulk and Execute of
// the object model, whose calls the stations sweep must reach.
const std::vector<CallForm>& StoreWriteCalls();

// The store's commits (db/write_seam.h, CommitWatcher): every run of the suite's one way to write in a
// transaction (suite::RunTransaction) and every CommitTrans, whose calls the commits sweep must reach.
const std::vector<CallForm>& StoreCommitCalls();

// Every commit some flow's clean run under the commits sweep reached (sweep-sites/<program>.<flow>.commits,
// written by SweepCommits).
std::set<std::string> ReachedCommits();

// Every write of the store some flow's clean run under the stations sweep reached, from the lists
// SweepStations leaves beside the sites (sweep-sites/<program>.<flow>.writes).
std::set<std::string> ReachedWrites();
// Those of them some clean run reached outside a transaction of the store (sweep-sites/<program>.<flow>.outside).
std::set<std::string> ReachedOutsideTransactions();

// The folder where each flow's clean run leaves the list of the sites it reached (beside the test
// program: sweep-sites/<program>.<flow>.sites).
std::filesystem::path ReachedFolder();

// Every site some flow's clean run reached, from the lists SweepFiles leaves there.
std::set<std::string> ReachedSites();

// The doors of a name a person gives (the name walks of names.h): every file dialog (a save, an open, the
// printer's print to a file, a folder), and every open of the file statements that may make or write a
// file at a name given to it, which is not the store's own writer of one of its files (`storeFile`).
const std::vector<CallForm>& NameDoorCalls();
// Every door a name walk met with every name on the disk, from the lists the walks leave in the sites'
// folder (<program>.<walk>.names).
std::set<std::string> ReachedNames();
// Leaves the list of the doors a walk met (sites as "office/close/utilities.cpp:171").
void WriteNamesMet(const std::string& walk, const std::set<std::string>& sites);

}  // namespace sweep
