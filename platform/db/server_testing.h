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

}  // namespace db::testing
