// The data integrator's state: the suite's state (its Station.DataPath, the posdata folder under the
// program folder, and Station.MessageTitle, the title that the utility windows set as they load) with the
// integrator's own members. One per run; every test builds a fresh one.
#pragma once

#include <cstdint>
#include <string>

#include "common/suitestate.h"

// The inventory comparison's report options, read from rdiopts.tvy at start-up (all 0 without it).
struct ReportChoices {
    int16_t Scope = 0;        // 0 unmatched of both sides, 1 of the external file only, 2 none
    int16_t ShowEqual = 0;    // 1 lists matched items whose quantities are equal too
    int16_t MarkerField = 0;  // kept as read and written back; the comparison marks no product
};

struct IntegratorState : suite::SuiteState {
    int16_t CountFailed = 0;   // -1 after a failed field count or a failed export
    int16_t CostMode = 0;      // 0 price updates, 1 cost updates
    int16_t SubtractMode = 0;  // 0 add to inventory, 1 subtract from it
    int16_t QtyDecimals = 0;   // sysdef.tvy cell 3 as read at start-up, 0 when not read
    std::string QtyFormat;     // the quantity mask chosen from QtyDecimals
    std::string ExportPath;    // the customer export's file
    int16_t ImportMode = 0;    // 0 products, 1 customers
    ReportChoices ReportOptions;
};
