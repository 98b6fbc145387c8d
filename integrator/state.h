// The data integrator's state: the suite's state (its Station.DataPath, the posdata folder under the
// program folder, and Station.MessageTitle, the title that the utility windows set as they load) with the
// integrator's own members. One per run; every test builds a fresh one.
#pragma once

#include <cstdint>
#include <string>

#include "common/suitestate.h"

struct IntegratorState : suite::SuiteState {
    int16_t CountFailed = 0;   // -1 after a failed field count or a failed export
    int16_t CostMode = 0;      // 0 price updates, 1 cost updates
    int16_t SubtractMode = 0;  // 0 add to inventory, 1 subtract from it
    int16_t QtyDecimals = 0;   // sysdef.tvy cell 3 as read at start-up, 0 when not read
    std::string QtyFormat;     // the quantity mask chosen from QtyDecimals
    std::string ExportPath;    // the customer export's file
    int16_t ImportMode = 0;    // 0 products, 1 customers
};
