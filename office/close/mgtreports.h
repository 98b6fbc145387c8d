// The management reports (`mgntrpts`): one pass over product1 (`Tally`) adds up each department's
// sales, cost of sales and inventory figures, and the reports are composed from those sums: the screen
// summary lines (ui::TextLines), the detail box's text, and the printed pages as steps for the printer.
// No widget here; the window draws what these give.
//
//   office::MgtTallies t;
//   if (office::Tally(st, mode, t)) view = office::ShowSales(st, t);
//   office::PrintTrapped(printer, [&] { office::PlaySteps(st, printer, office::PrintSales(st, t, 2)); });
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/mastersr.h"
#include "office/core/state.h"
#include "platform/runtime/money.h"
#include "platform/ui/textlines.h"

namespace office {

// FormArgs.ModeWord of the window.
namespace MgtMode {
inline constexpr int16_t SalesCostProfit = 0;
inline constexpr int16_t InventoryValue = 1;
}  // namespace MgtMode

// The nine figures of a department or of a set of products.
struct MgtFigures {
    std::array<Money, 3> Sales{};  // day, month, year
    std::array<Money, 3> Cost{};   // unit cost times the period's quantity
    Money InvQty, InvCost, InvRetail;  // only products with a quantity above zero
    MgtFigures& operator+=(const MgtFigures& o);
    bool operator==(const MgtFigures&) const = default;
};

struct MgtTallies {
    std::array<MgtFigures, 100> DeptTally{};  // departments 1 to 99 (0 unused)
    MgtFigures AllTally;                      // every counted product
    MgtFigures DeptTallySum;                  // departments 1 to 99
};

// The department a "Department" text counts in: its first two characters as a number, halves to even,
// when that is 1 to 99; otherwise 0 (the product counts only in AllTally).
int DepartmentOf(const std::string& department);

// The pass over product1 (products.mdb, read as it stands, a record at a time) in `mode`. Type codes 3 and 4 are
// skipped, and in the inventory mode every type but 0. A lock another station holds offers Retry and
// Cancel ("  (Tally)"); another error shows its box ("In Sub Tally.  ERROR: "). False after Cancel or an
// error: the table is closed and no report is to be drawn. An empty table gives all zeros.
// `stop` is asked before the first record and after every kTallySlice records (the window's events run
// there); true ends the pass at once: false, the figures all zeros, no box.
inline constexpr int kTallySlice = 4096;
bool Tally(OfficeState& st, int16_t mode, MgtTallies& t, const std::function<bool()>& stop);

// A screen report: the title (Label1), the summary lines, the detail box's text (CR LF lines).
struct MgtScreen {
    std::string title;
    ui::TextLines summary;
    std::string detail;
};
MgtScreen ShowSales(const OfficeState& st, const MgtTallies& t);
MgtScreen ShowInventory(const OfficeState& st, const MgtTallies& t);

// The printed reports as steps (one document each): the Sales, Cost, and Profit report of `period` (0 day,
// 1 month, 2 year) and the Inventory Value report.
std::vector<suite::msr::Step> PrintSales(const OfficeState& st, const MgtTallies& t, int period);
std::vector<suite::msr::Step> PrintInventory(const OfficeState& st, const MgtTallies& t);

}  // namespace office
