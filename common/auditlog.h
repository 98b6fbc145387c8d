// The audit log: auditlog.txt in the data folder, one block of lines per event, appended by every
// station of the store under an exclusive hold.
#pragma once

#include <string>

#include "common/lockretry.h"
#include "common/suitestate.h"

namespace suite {

// Appends `block` (UTF-8 in memory, Windows-1252 on disk) in one write, so that blocks of stations
// never mix. A log held by another station follows the file form of the lock-retry rule
// ("  (Audit Log)"); inside a database transaction no box waits and the block is given up after the
// quiet retries, as it is on Cancel. Any other failure (a full disk: the log keeps no part of the block)
// gives the block up with a box naming the log, outside a database transaction.
void AppendToAuditLog(SuiteState& st, const RetryLimits& limits, const std::string& block);

}  // namespace suite
