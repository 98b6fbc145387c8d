// The purchase-order table's "P&Os" menu (DBMain.po2_Click): selecting, printing, costing, deleting and
// receiving one purchase order, the due-in quantities, the counter behind the next number, and the
// received column cleared.
//
//   PurchaseOrderMenu(st, screen, index);   // index 0 to 11 as the menu's items
//
// Every purchase-order number goes into a statement as a bound value, and into the grid's WHERE text as
// a quoted literal, never as typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/runtime/money.h"
#include "platform/ui/gridsource.h"

namespace office {

// The rows a grid shows, every field of each in the order of `fields`, as the grid read them. `whole`: they
// are every row of the grid's query. A grid of purchase orders with more rows than kShownRowsAtMost (the whole
// table of a large store) is not copied: it gives no rows and `whole` false, and an order chosen from it is
// taken from the store as it stands when the item is chosen (the order the grid last selected) or when its
// number is given (another).
struct ShownGrid {
    std::vector<std::string> fields;
    std::vector<ui::GridRow> rows;
    bool whole = true;
};
inline constexpr int kShownRowsAtMost = 5000;

// What the menu asks of the grid window.
class PurchaseOrderScreen {
public:
    virtual ~PurchaseOrderScreen() = default;
    virtual GridScreen& Grid() = 0;
    // The grid's rows as it shows them now (the rows of its query it has not read yet are read first), at
    // most kShownRowsAtMost of them: more, and none with `whole` false. A grid with no "PO Number" column shows
    // no order: its fields and no row. Errors thrown.
    virtual ShownGrid Shown() = 0;
    // The data control's record source set to the grid query's three parts joined, and refreshed.
    virtual void reselect() = 0;
    // The data control refreshed with the record source it has.
    virtual void refresh() = 0;
    // DBMain.resetquery.
    virtual void resetquery() = 0;
    // po2(11) enabled or disabled.
    virtual void EnableZeroReceived(bool enabled) = 0;
    // poorder and merch shown modally; each leaves its answer in FormArgs.
    virtual void ShowPoorder() = 0;
    virtual void ShowMerch() = 0;
    // POPrint shown modally (FormArgs.ModeWord as it leaves it).
    virtual void ShowPOPrint() = 0;
};

// The grid window's column sum of a fixed field over the grid's rows, shown as "Total: " and the sum
// titled "Addition Results".
void ShowColumnTotal(GridScreen& grid, const std::string& field);

// "R&eset PO Number": the counter stored for an answer (nothing for an answer that is no number).
std::optional<int16_t> ResetCounterFor(const std::string& answer);

// DBMain.po2_Click.
void PurchaseOrderMenu(OfficeState& st, PurchaseOrderScreen& screen, int index);

}  // namespace office
