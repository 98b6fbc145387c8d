// A hook for the tests of a store on a server: the network failing as a station saves its changes.
#pragma once

namespace db::testing {

enum class CommitCut {
    None,
    BeforeCommit,     // the connection breaks before the COMMIT reaches the server
    AfterCommitSent,  // the server has the COMMIT; its answer never arrives
};
// The next commit on a server (a CommitTrans, or a write outside a transaction) meets the cut.
void CutNextServerCommit(CommitCut where);

}  // namespace db::testing
