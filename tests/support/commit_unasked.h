// A commit on the store's server whose answer is lost after the COMMIT reached the server, which can then
// not be reached to be asked what became of it (error 3720, the save not known). Armed while it lives: the
// first call to the server inside a transaction cuts that transaction's commit, and once its COMMIT is sent
// every later connection goes to a port where nothing listens (connections the transaction made before, a
// copy's among them, reach the server); reach() (or its end) reaches the server directly again.
// Given CommitCut::BeforeCommit, the COMMIT never reaches the server (which did not save the changes),
// and the station cannot ask it either: 3720 all the same. Given Outside::Too, the next write outside a
// transaction is cut as well (its own transaction's COMMIT), should it come before any transaction.
//
//   testsupport::CommitUnasked cut;
//   EXPECT_FALSE(DrawerChange(st, work, change));   // 3720
//   cut.reach();
#pragma once

#include <chrono>
#include <string_view>

#include "platform/db/dao.h"
#include "platform/db/server_testing.h"

namespace testsupport {

class CommitUnasked {
public:
    enum class Outside { No, Too };
    explicit CommitUnasked(db::testing::CommitCut where = db::testing::CommitCut::AfterCommitSent,
                           Outside outside = Outside::No) {
        db::SetWaitBounds(db::kStatementWait, std::chrono::milliseconds(1500));  // how long the fate is asked for
        Where() = where;
        Cut() = outside == Outside::Too;
        if (Cut()) db::testing::CutNextServerCommit(where);
        Armed() = true;
        db::testing::SetServerCallHook(&Hook);
    }
    ~CommitUnasked() {
        reach();
        db::ResetWaitBounds();
    }
    CommitUnasked(const CommitUnasked&) = delete;
    CommitUnasked& operator=(const CommitUnasked&) = delete;
    void reach() {
        Armed() = false;
        db::testing::SetServerCallHook(nullptr);
        db::testing::ReachServerThrough("", "");
    }

private:
    static bool& Armed() {
        static bool armed = false;
        return armed;
    }
    static db::testing::CommitCut& Where() {
        static db::testing::CommitCut where = db::testing::CommitCut::AfterCommitSent;
        return where;
    }
    static bool& Cut() {
        static bool cut = false;
        return cut;
    }
    static void Hook(const char* what) {
        if (!Armed()) return;
        if (!Cut() && db::InAnyTransaction()) {
            Cut() = true;
            db::testing::CutNextServerCommit(Where());
        }
        if (Cut() && std::string_view(what) == "commit sent") {
            Armed() = false;
            db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
        }
    }
};

}  // namespace testsupport
