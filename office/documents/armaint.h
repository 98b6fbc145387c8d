// The A/R maintenance of the A/R window (`ARForm`): voided transactions removed, the rows of customers
// whose balance is zero deleted, and every customer's rows up to a cut-off date folded into one
// "Balance Forward" row, after an optional backup copy of customer.mdb.
//
//   office::MaintenanceChoice c;  c.balanceForward = true;  c.dateText = "12/31/2026";
//   office::RunARMaintenance(st, screen, c);     // the questions, the backup, the runs, "Completed."
//
// No balance moves a cent. Each customer is read, summed, deleted and rewritten inside one database
// transaction, so a charge a register posts meanwhile is either in the sum or written after it, never
// deleted unseen; a run commits a batch of customers when the pacer says so and lets events run only
// after the commit. A failure rolls the batch back before its box shows (a lock offers Retry, which runs
// the batch again); customers committed before stay done. A backup the user asked for that cannot be
// made stops the maintenance before any change, and "Completed." comes only when every run succeeded.
#pragma once

#include <string>

#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"

namespace office {

// What the maintenance asks of the A/R window.
class ARFormScreen {
public:
    virtual ~ARFormScreen() = default;
    // The customer lists let go of customer.mdb (before the backup copy) and are bound again after it.
    virtual void ReleaseLists() = 0;
    virtual void BindLists() = 0;
    virtual void LetEventsRun() = 0;
};

struct MaintenanceChoice {
    bool voids = false;           // "Delete voided transactions."
    bool zeros = false;           // "Delete all A/R records where customer's current balance equals zero."
    bool balanceForward = false;  // "Combine all A/R records to  "Balance Forward" ..."
    std::string dateText;         // the cut-off date as typed
};

// "Run A/R Maintenance". True when every chosen run completed ("Completed." shown).
bool RunARMaintenance(OfficeState& st, ARFormScreen& screen, const MaintenanceChoice& choice);

// The three runs over customer.mdb, each true when it completed (its failure has been shown).
// VoidRemove deletes every row sharing customer and transaction number with a row whose reference is
// "VOIDED" (a void without a transaction number is left alone: it would name every unnumbered row).
bool VoidRemove(OfficeState& st, db::Database& customers);
bool ByeByeZeros(OfficeState& st, db::Database& customers);
bool BalForward(OfficeState& st, db::Database& customers, rt::Date cutoff);

// The statement button's range check: false (with the "Print Error" box) when the first code sorts after
// the last, ignoring case.
bool StatementRangeAllowed(const std::string& first, const std::string& last);

}  // namespace office
