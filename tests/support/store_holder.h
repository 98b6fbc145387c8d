// Another station in the middle of its recording, for tests of the lock boxes: a child process that opens
// one database of the store, begins a transaction (which takes the store's write lock), says `ready` and
// holds the lock until the test writes a line to it.
#pragma once

#include <poll.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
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

// Another station's sales writer or report: one table held deny-read (no other handle may read it) until
// the test writes a line:
// POS_TEST_CHILD(holder) { return testsupport::HoldTableDenyRead(args.at(0), "sales"); }
inline int HoldTableDenyRead(const std::string& databasePath, const std::string& table) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(databasePath);
    db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable, db::dbDenyRead);
    ChildSay("held");
    ChildHear();
    rs.Close();
    d.Close();
    return 0;
}

// Another program with one database of the store open (shared) until the test writes a line:
// POS_TEST_CHILD(holder) { return testsupport::HoldDatabaseOpen(args.at(0)); }
inline int HoldDatabaseOpen(const std::string& databasePath) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(databasePath);
    ChildSay("held");
    ChildHear();
    d.Close();
    return 0;
}

// Another station reading the store in a long read transaction: the store's file stays shared-locked, so
// a commit cannot finish until the test writes a line to it.
// POS_TEST_CHILD(reader) { return testsupport::HoldStoreReadLock(args.at(0)); }   (args: the store.db path)
inline int HoldStoreReadLock(const std::string& storePath) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(storePath.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 2;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    ChildSay("held");
    ChildHear();
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return 0;
}

// Another station recording while a run of the test goes on: a write through the layer every 10 ms
// (BeginTrans, a row into QBImport, CommitTrans, as a register's tender OK records), each waiting for the
// store at most `boundMs`, until the test writes a line. It says "recording" after its first write, and
// at the end "<writes> refused:" followed by the number of every write refused (a lock past the bound).
// POS_TEST_CHILD(recorder) { return testsupport::RecordUntilTold(args.at(0), 400); }  (args: the data folder)
inline int RecordUntilTold(const std::string& dataFolder, int boundMs) {
    store::RegisterWithLayer();
    db::SetWaitBounds(std::chrono::milliseconds(boundMs), std::chrono::milliseconds(boundMs));
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(dataFolder + "/QBImport.MDB");
    int writes = 0;
    std::string refused;
    auto record = [&] {
        try {
            ws.BeginTrans();
            d.Execute("INSERT INTO [QBImport] ([Date], [Exported], [Sales]) VALUES (?, ?, ?)",
                      {rt::MakeDate(2026, 12, 14), std::string("N"), Money::fromWhole(writes)});
            ws.CommitTrans();
            ++writes;
        } catch (const rt::RuntimeError& e) {
            if (ws.InTransaction()) ws.Rollback();
            refused += " " + std::to_string(e.number());
        }
    };
    record();
    ChildSay("recording");
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 10) != 0) break;
        record();
    }
    ChildHear();
    d.Close();
    ChildSay(std::to_string(writes) + " refused:" + refused);
    return 0;
}

// How many writes the recorder above has made so far (its rows in QBImport), read through the layer: a run
// that lets another station write between its batches sees this grow from one batch to the next.
inline int64_t RecordedSoFar(const std::string& dataFolder) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFolder + "/QBImport.MDB");
    db::Recordset r = d.OpenRecordset("SELECT count(*) AS n FROM [QBImport]", db::dbOpenSnapshot);
    const int64_t n = r("n").toInt64();
    r.Close();
    d.Close();
    return n;
}

}  // namespace testsupport
