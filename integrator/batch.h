// Pieces of the integrator's runs that write in batches (the updates, the comparison, the quantity
// utilities).
#pragma once

#include "platform/db/dao.h"
#include "platform/runtime/money.h"

namespace integrator {

// A sum (or difference) of two amounts; beyond the money range an overflow (rt::RuntimeError 6).
Money CheckedSum(Money a, Money b, bool subtract = false);

// After a failure inside a batch: the edit under way on `edited` dropped, the rows saved before the
// failure committed (or, when the commit fails, rolled back). Quiet.
void KeepSavedRows(db::Workspace& ws, db::Recordset& edited);

}  // namespace integrator
