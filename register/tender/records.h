// The line and account records of a recorded transaction: the customer's purchase history, sold serial
// numbers, tax-exempt sales, rentals, layaways, account charges and payments, and gift certificates.
// Each procedure writes one table for SaleLine TransHeader.CurrentLine (or the transaction), expects its
// database open by OPENFILE (history 5, serial numbers 6, tax exempt 7, customer 4, gift 3) and closes its
// table or query on every way out, discarding an unsaved row. A failure sets DialogExchange.PostFailed to
// 1 and never back to 0. Inside the recording's database transaction pass `notes`: the boxes are kept
// there and the caller shows them after its rollback.
//
// Transaction texts: a sale writes Numbering.NumberText; a sales return adds "(R)", a void "(V)" (the
// current number); the account rows write "Sales Return" or "Voided" in Reference instead. A void's
// deletions (serial numbers, layaways, redemptions) find the voided number, TransNumber(PastBlock,
// PastSequence), bound as a value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/money.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"

// Modes of putgift.
namespace GiftPostMode {
inline constexpr int16_t Sell = 0;             // a certificate line of a sale: a new row
inline constexpr int16_t Redeem = 1;           // SaleLine.SerialNumber[kScratchLine] spent (void: its row deleted)
inline constexpr int16_t VoidRedemptions = 2;  // the voided transaction's redemptions given back
}  // namespace GiftPostMode

// The box of a certificate that another transaction has spent.
inline constexpr const char* kGiftRedeemedText =
    "The Selected Gift Certificate has been redeemed by another user on the Network.";
inline constexpr const char* kGiftRedeemedTitle = "Duplicate Gift Certificates";

// History (DbHandles.History open by OPENFILE 5): one row, Quantity as the line holds it (the return loop
// negates it around the call). The table stays open for the transaction's next line (the caller closes
// it); a failure closes it.
void puthistory(RegisterState& st, suite::PostingNotes* notes = nullptr);
// serialno (database open by OPENFILE 6): a row for a sale or return (Quantity as held, "(R)" for a
// return); a void deletes every row of the voided number instead.
void putserialno(RegisterState& st, suite::PostingNotes* notes = nullptr);
// taxexempt (DbHandles.TaxExempt open by OPENFILE 7): one row, the quantity negated for a return or a
// void; Tax Code "TE" + Settings.TaxSetNames[ExemptSet, or 1 when no exempt set]. The table stays open
// for the transaction's next exempt line (the caller closes it); a failure closes it.
void puttaxX(RegisterState& st, suite::PostingNotes* notes = nullptr);

// Rent (customer database open): a sale adds or overwrites the product's row; a sales return deletes it;
// a void deletes it only when it is still the voided sale's customer's rental (see RentHeldByAnother).
void putrent(RegisterState& st, suite::PostingNotes* notes = nullptr);
// True when the product of the current line has a Rent row of a customer other than CurrentCustomer's:
// the item was turned in and rented again since, and a void must leave the row and the stock alone.
// Expects the customer database open; a failure sets PostFailed (the result is then false).
bool RentHeldByAnother(RegisterState& st, suite::PostingNotes* notes = nullptr);
// layaway (customer database open): a row, Status "On Layaway" or for a return "Canceled"; a void
// deletes the rows of the voided number.
void putlay(RegisterState& st, suite::PostingNotes* notes = nullptr);
// receive (customer database open): one row with `payment` and `charge` as passed.
void putreceive(RegisterState& st, const Money& payment, const Money& charge, suite::PostingNotes* notes = nullptr);

// Gift (database open by OPENFILE 3), by GiftPostMode; any other mode only closes DbHandles.Gift.
// Redeem in a sale fails when the row is gone (the changed-record warning) or already spent (the
// "Duplicate Gift Certificates" box); a returned certificate line without a row is no failure; a void
// deletes the certificate its sale sold, and refuses (the same box) when it has been spent since.
void putgift(RegisterState& st, int16_t mode, suite::PostingNotes* notes = nullptr);
