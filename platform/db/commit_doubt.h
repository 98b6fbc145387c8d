// A commit whose fate the store's server did not tell (3720): the connection broke as the changes were
// saved, and the server could not be asked in time. What the layer needs to ask about exactly that commit
// later rides on the error, and its caller keeps it with the work it belongs to:
//
//   try { ws.CommitTrans(); } catch (const db::CommitNotKnown& e) { kept = e.doubt(); }
//   ...
//   switch (db::AskCommitFate(kept)) { case db::CommitFate::Saved: ... }   // before the work runs again
//
// A store in a file never throws it (its commit is known at once).
#pragma once

#include <string>
#include <utility>

#include "platform/runtime/errors.h"

namespace db {

struct CommitDoubt {
    std::string store;    // the store's server file
    std::string mark;     // the row the transaction wrote as it began: on the server once it committed, never otherwise
    std::string xid;      // the transaction's id (empty when the server never answered its begin)
    int pid = 0;          // the server's session that ran it, and when that session began
    std::string started;
    // The store on the server it was made on: the server's cluster and the database there (empty: not
    // known, a doubt kept before it was noted). Another store under the same server file is not asked.
    std::string server;
    bool empty() const { return mark.empty(); }
};

class CommitNotKnown : public rt::RuntimeError {
public:
    CommitNotKnown(std::string description, CommitDoubt doubt)
        : rt::RuntimeError(3720, std::move(description)), doubt_(std::move(doubt)) {}
    const CommitDoubt& doubt() const { return doubt_; }

private:
    CommitDoubt doubt_;
};

// Moved: the store it was made on is no longer where the doubt says (its server file is gone, names a
// database the server does not have, or another store): no server can say any more.
enum class CommitFate { Saved, NotSaved, NotKnown, Moved };

// What became of a commit in doubt, asked of its server on a connection of its own (waiting for a server
// that restarts, or is not reached yet, up to the statement bound, and for a session that still runs the
// COMMIT): Saved or NotSaved; NotKnown while the server cannot say, with the reason in `why`; Moved, with
// the reason in `why`. An empty doubt is NotSaved. The mark stays on the server whatever the answer: the
// caller forgets it (ForgetCommit) once nothing may ask about it again.
CommitFate AskCommitFate(const CommitDoubt& doubt, std::string* why = nullptr);

// Takes the doubt's mark off its server, once the doubt is settled and kept nowhere (a mark lives as long
// as a station may ask about it: age never clears one). One try, within the statement bound; false when
// the server could not be reached (the mark then stays, and says nothing to anyone).
bool ForgetCommit(const CommitDoubt& doubt);

}  // namespace db
