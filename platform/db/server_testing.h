// Hooks for the tests and benchmarks of a store on a server: the network failing as a station saves its
// changes, and the round trips counted.
#pragma once

namespace db::testing {

enum class CommitCut {
    None,
    BeforeCommit,     // the connection breaks before the COMMIT reaches the server
    AfterCommitSent,  // the server has the COMMIT; its answer never arrives
};
// The next commit on a server (a CommitTrans, or a write outside a transaction) meets the cut.
void CutNextServerCommit(CommitCut where);

// Round trips to a server so far in this process (benchmarks and tests count them).
long long ServerRoundTrips();

// A function called before each call of this process to a server (the connection made, a statement, a
// statement prepared or described, a round trip of several, a COMMIT, a ROLLBACK), with what it is:
// "connect", "statement", "prepare", "describe", "pipeline", "commit", "rollback", "deallocate"; and once
// more as "commit sent" when a COMMIT has gone out and its answer is awaited. A crash test counts them and
// stops the process at one. Null stops calling.
using ServerCallHook = void (*)(const char* what);
void SetServerCallHook(ServerCallHook hook);

}  // namespace db::testing
