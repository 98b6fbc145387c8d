// The quick inventory adjustment without its window (invqwik.h): the look-up that fills the window
// (getinventory2's show mode) and the apply, which seeks, reads, checks and writes the product in one
// database transaction, so that another station's change made since the look-up is counted.
//
//   QuickLookup shown = getinventory2(st, code);                   // DialogResult 1: no such product
//   QuickApplyResult r = QuickApply(st, {code, "10", "5.00", shown.cost, shown.average, true});
#pragma once

#include <string>

#include "register/core/state.h"

// What the window shows of a product.
struct QuickLookup {
    bool found = false;
    std::string description;
    std::string inventory;  // "Inventory Qty" in the quantity format
    std::string cost;       // "Current Cost" as "########0.00"; also the new-cost box's text
    std::string average;    // "Average Cost" as "########0.00", the current cost when it is 0 or less
};
// getinventory2, mode 0 (its mode 1 is the write inside QuickApply). DialogResult 0 found, 1 not; a failure sets PostFailed to 1 (not found).
QuickLookup getinventory2(RegisterState& st, const std::string& code);

struct QuickApplyInput {
    std::string code;
    std::string adjustment;    // the adjustment box
    std::string newCost;       // the new-cost box
    std::string shownCost;     // the current cost shown at the look-up
    std::string shownAverage;  // the average cost shown at the look-up
    bool updateAverage = true; // "Update Average Cost (F3)"
};
struct QuickApplyResult {
    bool written = false;
    std::string adjustmentText;  // the adjustment box as rewritten (the new quantity once written)
    std::string newCostText;     // the new-cost box as rewritten
    std::string summary;         // "Last Item Updated: ..." when written, else ""
};
// The apply: the quantity on hand and the costs are the record's at the apply (a cost box left as the
// look-up filled it takes the current cost as it stands, to cents); a total or a cost out of range shows
// NumberCheck's box after the rollback and writes nothing; a product no longer there writes nothing
// (DialogResult 1). A written adjustment goes to the audit log (QuickAdjustLine).
QuickApplyResult QuickApply(RegisterState& st, const QuickApplyInput& in);

// The average cost of an apply from on hand, the adjustment, the new cost and the shown costs (0 when no
// new average is worked out): the weighted quotient to four decimals (ties to even), then to cents.
Money QuickAverage(Money onHand, Money adjustment, Money newCost, Money oldAverage, Money oldCost);
