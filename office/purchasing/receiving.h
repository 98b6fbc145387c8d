// Carrying a purchase order's rows (table `PO`) into the products of product1: the due-in quantities
// when the order goes out, the stock and costs when the goods arrive.
//
//   const std::optional<OrderSeen> seen = OrderAsShown(fields, gridRows, number);  // as the window shows it
//   st.FormArgs.ModeWord = 0;                       // 0 adds to "Due In", any other value replaces it
//   const DueInResult d = UpdateDueIn(st, number, seen ? &*seen : nullptr);
//   st.FormArgs.PONumber = number; st.FormArgs.DueInMode = 1; st.FormArgs.CostMode = 1;
//   const ReceiptResult r = UpdateInventory(st, seen ? &*seen : nullptr);
//
// Each is one transaction: all of the order or none of it. The order's rows are read by its number
// (bound, never pasted into the statement), so the grid only shows what these procedures work on and is
// refreshed by the caller afterwards. Given the order as the user last saw it, each reads the order again
// inside its transaction and works only on an order that still stands so: a row another station added,
// changed or deleted since is told in a box naming the order, and nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/runtime/money.h"
#include "platform/ui/gridsource.h"

namespace office {

// An order as the user saw it: the fields compared (those the window showed) and the order's rows, each
// value as a grid keeps it (common/recordsetrows.h), in no particular order.
struct OrderSeen {
    std::vector<std::string> fields;
    std::string rows;
};

// The number that stands for every order (Delete Purchase Order's "ALL"): every row of the table.
inline const std::string kEveryOrder;

// The order `number` among the rows a grid shows (`fields` its fields in the rows' order): nullopt when
// the grid has no field "PO Number" or shows no row of the order (of any order for kEveryOrder).
std::optional<OrderSeen> OrderAsShown(const std::vector<std::string>& fields, const std::vector<ui::GridRow>& shown,
                                      const std::string& number);

// The rows of order `number` as they stand (every field of each). Errors thrown.
OrderSeen OrderRowsSeen(OfficeState& st, const std::string& number);

// The box of an order another station changed after `seen` was taken: nothing was `done` ("received").
std::string OrderChangedText(const std::string& number, const std::string& done);

// Deletes order `number` (every order for kEveryOrder) in one transaction. With `seen` (the rows as the
// window showed them when the user chose the deletion), the rows are read again inside it: an order given a
// row, or a row changed or deleted at another station since, is told ("Purchase Order … was changed at
// another station …") and nothing is deleted. False when refused or failed (told).
bool DeleteOrder(OfficeState& st, const std::string& number, const OrderSeen* seen);
// The box of the orders another station changed before every order was to be deleted.
std::string EveryOrderChangedText();

struct DueInResult {
    int32_t itemsupdated = 0;  // rows whose product was found (and saved)
    bool succeeded = false;    // false: rolled back, the boxes have been shown, nothing changed
    bool found = true;         // false: the order has no rows (nothing was told, nothing changed)
};
// UpdateDueIn over the rows of order `number`, in one transaction. With `seen`, an order that no longer
// stands as seen is told ("Purchase Order … was changed at another station …") and nothing is updated.
DueInResult UpdateDueIn(OfficeState& st, const std::string& number, const OrderSeen* seen = nullptr);

struct ReceiptResult {
    int32_t itemsupdated = 0;  // rows whose product was found
    bool succeeded = false;    // false: rolled back, the boxes have been shown, nothing changed
};
// UpdateInventory: receives order FormArgs.PONumber under FormArgs.DueInMode (1 back-ordered, 0 not)
// and FormArgs.CostMode (non-zero: the costs updated). The product changes, the rows cut down or
// deleted and (not back-ordered) the order's deletion form one transaction. With `seen` (the order's
// rows as the window last showed them, or as OrderRowsSeen read them when it was chosen), the rows are read again inside
// that transaction: an order received, changed or deleted at another office since, or given a row, is
// told and nothing is received ("Purchase Order … was changed at another station …").
ReceiptResult UpdateInventory(OfficeState& st, const OrderSeen* seen = nullptr);

// The weighted average cost of stock `s` at `base` and `r` received at `cost`, to the cent, half a cent
// upwards. Error 11 when s + r is 0.
Money WeightedAverageCost(Money s, Money base, Money r, Money cost);

}  // namespace office
