// Where the store's writes are called from: every AddNew, Update, Delete, SeekAndSet, AddInBulk and
// Execute of the object model reports the place of its call (a defaulted Site argument), and whether it
// runs inside a transaction of its connection (BeginTrans ... CommitTrans) or commits by itself, to the
// watcher set here, before it writes. Nothing is reported while none is set. The tests' stations
// sweep sets one, to tell which writes of the programs its flows reach.
#pragma once

namespace db::seam {

// The place of a call, as a defaulted argument takes it: Site::current() there is the caller's file and
// line (under every compiler the suite is built with, whether or not its library has std::source_location).
struct Site {
    const char* file = "";
    unsigned line = 0;
    // As the watcher is told: the connection the write goes through is inside a transaction (on either
    // engine); false for a write that is its own transaction, committed as it ends.
    bool inTransaction = false;
    static constexpr Site current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept {
        return Site{file, line};
    }
};

enum class Write { AddNew, Update, Delete, SeekAndSet, AddInBulk, Execute };

using WriteWatcher = void (*)(Write kind, const Site& site);
// Sets the watcher (null for none); gives the one set before.
WriteWatcher SetWriteWatcher(WriteWatcher watcher);
// Tells the watcher, where one is set, the site with whether the write runs inside a transaction.
void Written(Write kind, const Site& site, bool inTransaction);

// Where the store's transactions are committed from: every CommitTrans, and every run of the suite's one way
// to write in a transaction (its caller's place), reports the place of its call before it commits; a run
// that only makes its reads one reports its place as it ends them (`commits` false: nothing is committed).
// The commits sweep sets one, to tell which commits of the programs its flows reach.
using CommitWatcher = void (*)(const Site& site, bool commits);
CommitWatcher SetCommitWatcher(CommitWatcher watcher);
void Committing(const Site& site, bool commits = true);

}  // namespace db::seam
