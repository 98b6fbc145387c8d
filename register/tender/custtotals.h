// The customer's running totals ("Month to Date", "Year to Date", "Life Sales", "Annual Returns", "Last
// Date", "Last Transaction" of table customer), posted once per recorded transaction with an identified
// customer, after its lines, the sales totals and the transaction log.
#pragma once

#include "register/core/dbretry.h"
#include "register/core/state.h"

// Opens table customer on the open customer database (OPENFILE 4), changes the record of
// CurrentCustomer.CustomerCode by the transaction (a sale adds, a sales return or a void takes back) and
// closes the table. The amount is TransTotals.SaleTotal less PaymentsTotal and GiftCertSales; a sale adds
// ReturnsTotal to "Annual Returns", a return adds the amount, a void takes ReturnsTotal off. "Life Sales"
// only while settings cell 18 is 0. A failure (a customer no longer there included) sets
// DialogExchange.PostFailed to 1; inside the recording's database transaction pass `notes`.
void getandputcust(RegisterState& st, suite::PostingNotes* notes = nullptr);
