// The salespeople's commission totals: twelve money fields of table employee, one for each kind of line
// (products, services, rentals) and period (day, month, commission period, year). Each line of a recorded
// transaction whose product carries a commission code adds its amount to the four totals of its kind.
#pragma once

#include "register/core/dbretry.h"
#include "register/core/state.h"
#include "register/tender/prodstats.h"

// Adds the amount of SaleLine TransHeader.CurrentLine (Quantity × Price rounded to cents; the posting loops
// negate the quantity of a return or a void) to the four totals of its kind (0 product, 1 service, 2
// rental; other kinds change nothing) of the credited employee: for commission code 1 the transaction's
// salesperson (TransHeader.CommissionId for a return or a void, else Cashier.EmployeeId), for code 2
// ps.CommissionEmployee. Nothing, silently, for an empty or unknown employee, or for a sales return while
// settings cell 19 is 0. Expects employee open (OPENFILE 8) and closes it on every way out; a failure
// sets DialogExchange.PostFailed to 1; inside the recording's database transaction pass `notes`.
void getandputemploy(RegisterState& st, const ProductSalesRecord& ps, suite::PostingNotes* notes = nullptr);
