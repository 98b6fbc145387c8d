// The audit log: auditlog.txt in the data folder, one block of lines per event, appended by every
// station of the store under an exclusive hold.
#pragma once

#include <string>

#include "common/lockretry.h"
#include "common/suitestate.h"
#include "platform/runtime/errors.h"

namespace suite {

// Appends `block` (UTF-8 in memory, Windows-1252 on disk) in one write, so that blocks of stations
// never mix. A log held by another station follows the file form of the lock-retry rule
// ("  (Audit Log)"); inside a database transaction no box waits and the block is given up after the
// quiet retries, as it is on Cancel or any other failure.
// A block given up for any other failure of the file is told once a run, in a box outside the store's
// transactions (AuditLogFailedText); the work that called goes on either way.
void AppendToAuditLog(SuiteState& st, const RetryLimits& limits, const std::string& block);

// "<file> could not be written: <reason> (error <n>)." and that the program goes on without the log.
std::string AuditLogFailedText(const std::string& path, const rt::RuntimeError& e);

}  // namespace suite
