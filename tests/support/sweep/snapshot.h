// What a run left under its root, for the sweeps' oracle: every file's bytes (or only that it is there,
// for a file whose bytes vary from run to run), every folder, and every table of every SQLite database
// read row by row (a database's pages may lie otherwise after a failed write that the engine took back;
// its rows may not). A database is read as the next program to open it would read it: a journal a failed
// commit left is played back first.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sweep {

struct Snapshot {
    // A path relative to the root -> its bytes; a folder is "<folder>", a database "<database>", another
    // kind of name "<fifo>", "<link>" ...; a file of varying bytes "<there>".
    std::map<std::string, std::string> files;
    // "<database's relative path>|<table>" -> its rows, one a line, sorted.
    std::map<std::string, std::string> tables;
};

// Takes the snapshot of everything under `root`. `varying`: patterns of relative paths whose bytes are not
// compared. The file layer's watcher must be off while it runs.
Snapshot TakeSnapshot(const std::filesystem::path& root, const std::vector<std::string>& varying);

// A pattern of * and ? over a relative path (any case).
bool PathMatches(const std::string& path, const std::string& pattern);

// Every table of one SQLite database, as TakeSnapshot reads them, into `tables` under "<relative>|<table>"
// (what the database held before under that name goes first).
void ReadDatabaseTables(const std::filesystem::path& file, const std::string& relative,
                        std::map<std::string, std::string>& tables);

}  // namespace sweep
