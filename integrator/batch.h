// Pieces of the integrator's runs that write in batches (the imports, the updates, the comparison, the
// quantity utilities).
#pragma once

#include <vector>

#include "common/transactionbatches.h"
#include "platform/db/dao.h"
#include "platform/runtime/money.h"

namespace integrator {

// A sum (or difference) of two amounts; beyond the money range an overflow (rt::RuntimeError 6).
Money CheckedSum(Money a, Money b, bool subtract = false);

// The form of every batch run here: a lock gives the "Error" box with Retry, the databases the run holds
// exclusively let go while it shows (suite::RunBatches); any other failure of a record keeps the records
// before it and comes back for the run's own box (ShowRunErrorBox).
suite::BatchForm RunBatchForm(std::vector<db::Database> exclusive);

}  // namespace integrator
