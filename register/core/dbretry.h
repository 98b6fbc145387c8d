// The database form of the lock-retry rule (common/dbretry.h) with the register's limits: the register's
// procedures build their rule from the state alone.
//
//   DbStepRule rule(st, "  (putWO)", "In Sub putWO.  ERROR: ", notes);
//   if (!rule.Step([&] { table.Seek("=", {key}); })) return wayOut();
#pragma once

#include <string>
#include <utility>

#include "common/dbretry.h"
#include "register/core/lockretry.h"
#include "register/core/state.h"

class DbStepRule : public suite::DbStepRule {
public:
    DbStepRule(RegisterState& st, std::string tag, std::string leadIn, suite::PostingNotes* notes = nullptr,
               bool blankBeforeNumber = true)
        : suite::DbStepRule(st, RegisterRetryLimits(st), std::move(tag), std::move(leadIn), notes,
                            blankBeforeNumber) {}
};
