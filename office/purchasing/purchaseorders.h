// office/purchasing/: ordering, purchase orders, receiving, product import and quick product add and edit.
//
// Purchase-order numbers and the creation of a purchase order's rows in table `PO` of PO.mdb.
//
//   NextPONumber(st);                        // FormArgs.PONumber: the proposal, nothing reserved
//   ... the user keeps or types over it, the vendor's products are selected ...
//   if (TakePONumber(st, proposal)) CreatePO(st, grid);
//
// The counter behind the numbers lives in sptdata.tvy, shared by every back office: a proposal reads it
// fresh, and the number an order is created under is taken, and the counter advanced, in one hold of
// the file's lock, so two offices (or two dialogs) never create two orders under one proposed number.
#pragma once

#include <cstdint>
#include <string>

#include "office/core/state.h"
#include "platform/db/dao.h"

namespace office {

// YY, MM and DD of today's mm-dd-yyyy date, then counter + 1 written with at least three digits.
std::string ProposedPONumber(int16_t counter);

// The counter after the order numbered from `counter`: one more, 0 above 999.
int16_t AdvancedPoCounter(int16_t counter);

// Sets FormArgs.PONumber to the proposal from the counter as sptdata.tvy holds it now.
void NextPONumber(OfficeState& st);

// Before an order is created: in one hold of sptdata.tvy, FormArgs.PONumber becomes the proposal formed
// afresh from the file's counter when it still is `proposal` (the number the dialog proposed), a number
// typed over it stays as typed, and the counter advances. False when the file could not be written (the
// message has been shown): nothing is to be created then.
bool TakePONumber(OfficeState& st, const std::string& proposal);

// CreatePO: one `PO` row for each row of `grid` from its first, under FormArgs.PONumber and
// FormArgs.VendorCode. The rows are written in batches, each one transaction of at most 50 ms; a
// failure keeps the rows written before it (the batch under way is committed first) and is told here
// with nothing held: a lock as "  (CreatePO)" with Retry (the batch again) and Cancel, any other error
// as "In Sub CreatePO.  ERROR: ". Reports nothing to the caller.
void CreatePO(OfficeState& st, db::Recordset& grid);

}  // namespace office
