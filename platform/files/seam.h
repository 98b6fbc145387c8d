// The file layer's events, for the tests that fail each of them in turn (tests/support/sweep.h): every
// file made, written, appended to, synced, renamed into place and closed, every open of a file for
// reading and every read of it, in the order they happen. SQLite's file system under the store reports
// its writes, syncs and truncations here too (the tests put theirs in front of it), so that one count
// numbers every step at which a disk can fail a flow.
//
// A test hands in a watcher; the layer asks it before each event, and the watcher lets the event run, or
// gives the errno it fails with as the system would give it (ENOSPC for a full disk, EIO for a failing
// one). Before an open for reading it may also change what lies at the name (a FIFO, a file cut short,
// random bytes ...): the open then meets that. Without a watcher nothing is asked: one load of a pointer.
//
// Each event carries the place in the program's sources that opened or made the file (its site): the
// call of the door's function (FileTable::Open, CreatedFile::At, ReadWholeFile ...) that the event
// belongs to, taken from the caller by a defaulted std::source_location argument and kept by the open file
// for its later writes, syncs and closes. A test lists the sites its flows reach and fails on a call of
// the door that no flow reaches.
#pragma once

#include <atomic>
#include <cstdint>
#include <source_location>
#include <string>

namespace files::seam {

enum class Event : uint8_t {
    Create,         // a file made, or opened for writing (every file the suite makes, its databases too)
    Write,          // a write of a file the layer writes
    Append,         // an append to a log or a report (FileHandle::append)
    Sync,           // a sync of a file or a folder
    Rename,         // a file renamed into place
    Close,          // the close of a file written
    Open,           // an open for reading of a file the program did not just make
    Read,           // a read of such a file, at its offset
    StoreWrite,     // SQLite's write of a page of a database or its journal
    StoreSync,      // SQLite's sync of a database or its journal
    StoreTruncate,  // SQLite's truncation of a database or its journal
};

const char* EventName(Event event);
// True for the events a full disk or a failing disk fails (all but Open and Read).
bool IsWriteEvent(Event event);

using Site = std::source_location;

class Watcher {
public:
    virtual ~Watcher();
    // Called before each event: the file's path (as resolved; SQLite's name for the store's events), the
    // offset of a write or read (-1 where there is none), and the site the event belongs to (an empty
    // file name where none is known: SQLite's own events). 0 lets the event run; an errno fails it.
    virtual int at(Event event, const std::string& path, int64_t offset, const Site& site) = 0;
};

namespace detail {
extern std::atomic<Watcher*> g_watcher;
const Site& CurrentSite();
}  // namespace detail

// Tests only: the watcher asked from now on (nullptr: none). One for the process.
void Watch(Watcher* watcher);
inline bool Watching() { return detail::g_watcher.load(std::memory_order_relaxed) != nullptr; }

// Asks the watcher about an event of the current site; 0 when there is none.
inline int At(Event event, const std::string& path, int64_t offset = -1) {
    Watcher* w = detail::g_watcher.load(std::memory_order_relaxed);
    return w ? w->at(event, path, offset, detail::CurrentSite()) : 0;
}
// The same for an event of a known site (an open file's later steps).
inline int AtSite(Event event, const std::string& path, int64_t offset, const Site& site) {
    Watcher* w = detail::g_watcher.load(std::memory_order_relaxed);
    return w ? w->at(event, path, offset, site) : 0;
}

// The site of the events raised while it lives: the outermost call of the door counts (a door function
// that calls another keeps its caller's site).
class ScopedSite {
public:
    explicit ScopedSite(const Site& site);
    ~ScopedSite();
    ScopedSite(const ScopedSite&) = delete;
    ScopedSite& operator=(const ScopedSite&) = delete;

private:
    bool set_ = false;
};

// The site in effect: the one a ScopedSite set, or `fallback` (the caller of a door function).
const Site& SiteOr(const Site& fallback);

}  // namespace files::seam
