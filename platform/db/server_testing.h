// Hooks for the tests and benchmarks of a store on a server: the network failing as a station saves its
// changes, a link that fails or goes silent, and the round trips counted.
#pragma once

#include <chrono>
#include <string>

namespace db::testing {

enum class CommitCut {
    None,
    BeforeCommit,     // the connection breaks before the COMMIT reaches the server
    AfterCommitSent,  // the server has the COMMIT; its answer never arrives
    // The same two as the station sees them, while the server's session goes on: it never hears that the
    // station went (the link died in between), so it still waits for the COMMIT, or still runs it.
    BeforeCommitSessionAlive,
    AfterCommitSentSessionAlive,
};
// The next commit on a server (a CommitTrans, or a write outside a transaction) meets the cut.
void CutNextServerCommit(CommitCut where);

// Every connection of this process to a server that is open now finds its link failing, as a link whose
// keepalives ran out does: each read and write on it fails (libpq leaves such a connection "connected").
// Connections made afterwards are sound.
void FailServerLinks();

// Connections made from now on reach the server at `host`:`port` in place of the server file's (a
// forwarder between the station and the server); an empty host goes back to the server file's.
void ReachServerThrough(const std::string& host, const std::string& port);

// How the store's connections find out that a link went silent. The server ends a session idle inside
// a transaction past `idleInTransaction` (the store's writer lock goes with it). A station that has heard
// nothing for `silence` while it awaits an answer asks the server about its session on a connection of
// its own, and takes the link for dead when that finds the session waiting for the station, or gone, or
// gets no answer within `probe`. The links' TCP keepalives and user timeout follow the same bounds.
// Connections made afterwards take the bounds set; the defaults are the store's.
struct SilenceBounds {
    std::chrono::milliseconds idleInTransaction{10000};
    std::chrono::milliseconds silence{5000};
    std::chrono::milliseconds probe{5000};
};
void SetSilenceBounds(const SilenceBounds& bounds);

// Round trips to a server so far in this process, and the statements they carried (benchmarks and tests
// count them).
long long ServerRoundTrips();
long long ServerStatements();
// The values (rows times columns) the server gave back so far to the statements this process ran for its
// callers (the layer's own statements, BEGIN and COMMIT not counted).
long long ServerValues();

// A function called before each call of this process to a server (the connection made, a statement, a
// statement prepared or described, a round trip of several, a COMMIT, a ROLLBACK), with what it is:
// "connect", "statement", "prepare", "describe", "pipeline", "commit", "rollback", "deallocate"; and once
// more as "commit sent" when a COMMIT has gone out and its answer is awaited. A crash test counts them and
// stops the process at one. Null stops calling.
using ServerCallHook = void (*)(const char* what);
void SetServerCallHook(ServerCallHook hook);

}  // namespace db::testing
