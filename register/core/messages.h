// The register's standard messages, its error box and the changed-record warning. Every box is modal and
// titled as the register's boxes are, except the identification warning ("ID REQUIRED").
#pragma once

#include <cstdint>
#include <string>

#include "common/dbretry.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Shows standard message `code` (RegisterMessageCode 1 to 12; another code shows nothing), then lets
// pending events run, gives the entry box the focus and lets them run again. Code 1 also empties the
// entry box; code 9 marks the current line warned and is shown once a line; code 10 leaves "Cancel" in
// DialogExchange.BulkInfoText when the rental is refused or cancelled.
void RegisterMessage(RegisterState& st, SalesScreen& screen, int16_t code);

// The box of a step of the entry box that failed with error `number`; `description` is the error's own
// text when the caller has it (otherwise the platform's text for the number).
void ErrorBox(RegisterState& st, int16_t number, const std::string& description = {});
// The same box for a step that may run again: a lost link to the store (3043) offers Retry and Cancel,
// and true is Retry; any other error shows the box above, and false.
bool ErrorBoxOrRetry(RegisterState& st, int16_t number, const std::string& description);

// Code 1: the warning that another station changed or removed a record of the transaction. Other codes:
// nothing.
void RecordChanged(RegisterState& st, int16_t code);
// The same inside a database transaction: with `notes` the box is kept there, to be shown after the
// rollback; without, it is shown.
void RecordChanged(RegisterState& st, int16_t code, suite::PostingNotes* notes);
