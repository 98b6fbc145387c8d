// A commit on the store's server whose answer is lost after the COMMIT reached the server, which can then
// not be reached to be asked what became of it (error 3720, the save not known). Armed while it lives: the
// first call to the server inside a transaction sends every later connection to a port where nothing
// listens and cuts that transaction's commit; reach() (or its end) reaches the server directly again.
//
//   testsupport::CommitUnasked cut;
//   EXPECT_FALSE(DrawerChange(st, work, change));   // 3720
//   cut.reach();
#pragma once

#include <chrono>

#include "platform/db/dao.h"
#include "platform/db/server_testing.h"

namespace testsupport {

class CommitUnasked {
public:
    CommitUnasked() {
        db::SetWaitBounds(db::kStatementWait, std::chrono::milliseconds(1500));  // how long the fate is asked for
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
    static void Hook(const char*) {
        if (!Armed() || !db::InAnyTransaction()) return;
        Armed() = false;
        db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
        db::testing::CutNextServerCommit(db::testing::CommitCut::AfterCommitSent);
    }
};

}  // namespace testsupport
