// The products grid's ordering menu ("P&Os", DBMain.PO_Click): order quantities worked out from stock,
// a purchase order created from them, and the order-quantity column cleared.
//
//   OrderingMenu(st, screen, index);   // index 0 calculate, 1 create, 3 zero
//
// The calculation walks the grid's rows in batches, each one database transaction of at most 50 ms;
// window events (Escape, a click on the grid and its question) run only between batches, once the batch
// is committed, so no box waits while the store is held and a stop takes effect after the batch under
// way. Every box names "CreatePO", as the menu's boxes always have.
#pragma once

#include <cstdint>
#include <string>

#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/runtime/money.h"

namespace office {

// What the ordering menu asks of the grid window.
class OrderingScreen {
public:
    virtual ~OrderingScreen() = default;
    virtual GridScreen& Grid() = 0;
    // The data control's record source set to the grid query's three parts joined, and refreshed.
    virtual void reselect() = 0;
    // The data control refreshed with the record source it has.
    virtual void refresh() = 0;
    // Pending window events run (Escape, a click on the grid).
    virtual void LetEventsRun() = 0;
    // POname shown modally; the number it proposed (FormArgs holds the number and vendor it left).
    virtual std::string ShowPOname() = 0;
};

// One product's order quantity from its stock and reorder fields (pack size `pack`), and which count it
// adds to: the reorder count, or (pack size 1 only) the count of products at their reorder point whose
// stock and due-in already reach the reorder-up-to level.
struct OrderQuantity {
    Money quantity;
    bool reorder = false;
    bool satisfied = false;
    bool operator==(const OrderQuantity&) const = default;
};
OrderQuantity OrderQuantityOf(Money inventory, Money dueIn, Money reorderPoint, Money reorderUpTo, int32_t pack);

// The calculation's closing box.
std::string OrderSummaryText(const std::string& answer, int32_t reorders, int32_t satisfied);

// The WHERE parts of the menu for a vendor code (quoted as a literal of the query's dialect).
std::string VendorWherePart(const std::string& vendor);
std::string VendorToOrderWherePart(const std::string& vendor);

// DBMain.PO_Click.
void OrderingMenu(OfficeState& st, OrderingScreen& screen, int index);

}  // namespace office
