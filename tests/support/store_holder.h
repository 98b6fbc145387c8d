// Another station in the middle of its recording, for tests of the lock boxes: a child process that opens
// one database of the store, begins a transaction (which takes the store's write lock), says `ready` and
// holds the lock until the test writes a line to it.
#pragma once

#include <string>

#include "platform/db/dao.h"
#include "store/maker.h"
#include "tests/support/support.h"

namespace testsupport {

// The body of such a child: POS_TEST_CHILD(holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }
inline int HoldStoreWriteLock(const std::string& databasePath, const std::string& ready = "held") {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(databasePath);
    ws.BeginTrans();
    ChildSay(ready);
    ChildHear();
    ws.Rollback();
    d.Close();
    return 0;
}

// Another station's window with one database of the store open exclusively until the test writes a line:
// POS_TEST_CHILD(holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }
inline int HoldDatabaseExclusively(const std::string& databasePath) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(databasePath, true);
    ChildSay("held");
    ChildHear();
    d.Close();
    return 0;
}

}  // namespace testsupport
