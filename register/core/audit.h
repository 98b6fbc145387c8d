// The register's events in the audit log (common/auditlog.h): one block of five lines per event (code 17:
// one line).
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/dates.h"
#include "register/core/state.h"

// Appends the event's block when settings cell 34 is on. A file held by another station follows the
// file form of the lock-retry rule ("  (Audit Log)"); Cancel or any other failure gives the event up.
void AuditLog(RegisterState& st, int16_t code);

// The text of an event's block as it goes to the file (UTF-8, CR LF after every line), at a moment.
std::string AuditBlockText(const RegisterState& st, int16_t code, rt::Date now);

// The event line of a code (empty for a code without one).
std::string AuditEventText(const RegisterState& st, int16_t code);
