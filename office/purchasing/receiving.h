// Carrying a purchase order's rows (table `PO`) into the products of product1: the due-in quantities
// when the order goes out, the stock and costs when the goods arrive.
//
//   st.FormArgs.ModeWord = 0;                       // 0 adds to "Due In", any other value replaces it
//   const DueInResult d = UpdateDueIn(st, number);  // each product saved by itself
//   st.FormArgs.PONumber = number; st.FormArgs.DueInMode = 1; st.FormArgs.CostMode = 1;
//   const ReceiptResult r = UpdateInventory(st);    // one transaction: all of the order or none of it
//
// The order's rows are read by its number (bound, never pasted into the statement), so the grid only
// shows what these procedures work on and is refreshed by the caller afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "office/core/state.h"
#include "platform/runtime/money.h"

namespace office {

struct DueInResult {
    int32_t itemsupdated = 0;  // rows whose product was found (and saved)
    bool succeeded = false;    // false: an error was told (products saved before it keep their due-in)
};
// UpdateDueIn over the rows of order `number`.
DueInResult UpdateDueIn(OfficeState& st, const std::string& number);

struct ReceiptResult {
    int32_t itemsupdated = 0;  // rows whose product was found
    bool succeeded = false;    // false: rolled back, the boxes have been shown, nothing changed
};
// UpdateInventory: receives order FormArgs.PONumber under FormArgs.DueInMode (1 back-ordered, 0 not)
// and FormArgs.CostMode (non-zero: the costs updated). The product changes, the rows cut down or
// deleted and (not back-ordered) the order's deletion form one transaction. With `seen` (the order's
// rows as OrderRowsSeen read them when the user chose to receive it), the rows are read again inside
// that transaction: an order received, changed or deleted at another office since is told and nothing is
// received ("Purchase Order … was received, changed or deleted at another station …").
ReceiptResult UpdateInventory(OfficeState& st, const std::string* seen = nullptr);

// The rows of order `number` as they stand (every field of each, in no particular order), to be handed to
// UpdateInventory. Errors thrown.
std::string OrderRowsSeen(OfficeState& st, const std::string& number);

// The weighted average cost of stock `s` at `base` and `r` received at `cost`, to the cent, half a cent
// upwards. Error 11 when s + r is 0.
Money WeightedAverageCost(Money s, Money base, Money r, Money cost);

}  // namespace office
