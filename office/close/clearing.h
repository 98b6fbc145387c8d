// The clearing and matching procedures of the period close and the Utilities menu. Each works on the
// table OpenAll has just opened into OfficeDb (the mode is named at each), closes what it used, and
// reports its failures in its own boxes: with `notes` (inside the month or year close's transaction) they
// are kept there and shown after the commit or the rollback.
//
// Failures, the same in every procedure, `name` being the procedure's own: a lock that the database layer
// gives after waiting its bound (3186, 3197, 3260) shows the error's text and "  (name)", Retry (the step
// again) and Cancel, at once; any other error beeps and shows the error's text, a line feed, "In Sub
// name.  ERROR: ", the number with a blank before it and ")", OK with the information icon. Then the
// procedure lets go of its table (ClearReceipts and ClearTransactions also of the database).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dbretry.h"
#include "common/keptfigures.h"
#include "office/core/screen.h"
#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/runtime/money.h"
#include "platform/ui/prompts.h"

namespace office {

enum class ClearResult {
    Done,
    Empty,   // the table had no record: its first move failed (3021), which has been reported
    Failed,  // reported; a whole statement that failed changed nothing
    // The store's server did not say whether it saved the clearing's commit (3720): its box shown. Never
    // told not done: the server may hold it.
    NotKnown,
};

// The figures a clearing returns to 0, as read before the person was asked (ReadTotals): by each row's
// key, its figures in the mode's column order, for the rows where one was not 0 (a table of a million
// products held compactly).
using TotalsRead = FigureTable;

// The period totals of every record, by mode: 0 the month close's, 1 the year close's, 2 the life totals
// (employees: the pay period), 3 the consignment totals (products only); any other mode, and a mode a
// table has no fields for, changes nothing. Each zeroes its table in one statement after the first move.
// With `read` (inside a transaction), the rows' figures are read again first and each row keeps what it
// gained or lost since `read`: its figures now less those read; the rest return to 0.
// OpenAll modes 1, 2 and 3.
ClearResult ClearProducts(OfficeState& st, int16_t mode, suite::PostingNotes* notes = nullptr,
                          const TotalsRead* read = nullptr);
ClearResult ClearCustomers(OfficeState& st, int16_t mode, suite::PostingNotes* notes = nullptr,
                           const TotalsRead* read = nullptr);
ClearResult ClearEmployees(OfficeState& st, int16_t mode, suite::PostingNotes* notes = nullptr,
                           const TotalsRead* read = nullptr);

enum class TotalsOf { Products, Customers, Employees };

// The figures of `mode` (as above) of every row of the table where one is not 0, read from the store as
// it stands, before the person is asked whether to clear them: a register that records a sale while the
// question is open keeps it. False when they could not be read (the procedure's box shown).
bool ReadTotals(OfficeState& st, TotalsOf table, int16_t mode, TotalsRead& read);

// The figures of `mode` (as above) of one or more tables, for a zeroing whose question must show at once
// and still keep what another station records while it is open. Begin takes a read lock of the store
// (db::HeldRead) before the question: the store as it stands then is what the read sees, and what a
// register records later waits for the lock's end and is kept. The read itself runs under the question
// (ui::WorkUnderBox: from the box's events, or before a box that answers at once), in one pass over each
// table, and lets the lock go at its end; Finish, after the answer, reads what is left. Where no such lock
// can be held (a store on a server, whose statements each see the store as they begin; a store locked for
// a write for longer than a moment), Begin reads the figures whole before the question, as ReadTotals.
// Nothing is held once the object goes.
class TotalsReading {
public:
    TotalsReading(OfficeState& st, int16_t mode);
    ~TotalsReading();
    TotalsReading(const TotalsReading&) = delete;
    TotalsReading& operator=(const TotalsReading&) = delete;

    // Before the question. False when the tables could not be reached (the procedure's box shown).
    bool Begin(std::initializer_list<TotalsOf> tables);
    // After the answer: the read ended. False when it failed (the procedure's box for an error that is no
    // lock shown, OK alone: a read begun again would not see the store as it stood at the question).
    bool Finish();
    // The figures read of a table given to Begin.
    const TotalsRead& of(TotalsOf table) const;

private:
    struct Table;
    void release();
    OfficeState& st_;
    int16_t mode_;
    std::vector<Table> tables_;
    std::unique_ptr<ui::WorkUnderBox> work_;
    db::Workspace ws_;
};

// The clearing of the Utilities menu in one transaction of its own: OpenAll of the table, then its
// procedure with `read`. Its boxes are shown after the rollback; Failed then (NotKnown when the server did
// not say whether it saved the commit).
ClearResult ClearTotalsSince(OfficeState& st, TotalsOf table, int16_t mode, const TotalsRead& read);
// Several tables' clearings as one piece of work: all in one transaction, or none (each with its `read`).
ClearResult ClearTotalsSince(OfficeState& st, std::initializer_list<std::pair<TotalsOf, const TotalsRead*>> tables,
                             int16_t mode);

// The consignment totals of the products whose "Department", trimmed and upper-cased, is `code` (already
// trimmed and upper-cased, neither empty nor "ALL"), in one transaction with OpenAll mode 1; each keeps
// what it gained since `read` (the products' consignment totals, ReadTotals mode 3). Then the pointer
// back, the "Clearing Data..." panel hidden and " n Consignment records found and cleared for: CODE"
// titled "Clear Consignment Sales". False when it failed (reported).
bool ClearSelectedConsign(OfficeState& st, OfficeScreen& screen, const std::string& code, const TotalsRead& read);

// The rows dated on or before FormArgs.ClearDate, deleted in batches of whole days, each committed by
// itself and short enough that a register recording meanwhile waits no longer than a moment; pending
// events run between batches. A stop (Cancel after a lock, an error) keeps the batches already deleted:
// a repeat finishes the rest. Both close OfficeDb. Done, or Failed when they failed (reported), or NotKnown
// when the server did not say whether it saved a batch (told, the batch kept in doubt); ClearTransactions
// then also sets FormArgs.ModeWord to 1. OpenAll modes 5 and 6.
ClearResult ClearReceipts(OfficeState& st, OfficeScreen& screen);
ClearResult ClearTransactions(OfficeState& st, OfficeScreen& screen);

// Adds a product2 record (only its "Product Code" set) for every product1 record whose trimmed code is not
// empty and has none, then shows "n records have been added to the Product2 database table.  The Product1
// database table and Product2 database table each contain m matching records." (m: every product1
// record). OpenAll mode 4.
void MatchProd1withProd2(OfficeState& st);

}  // namespace office
