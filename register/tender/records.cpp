/*
 * Writes the side records of a transaction: purchase history, serial numbers, tax-exempt sales,
 * rentals, layaways, customer receivables and gift certificates. The procedures take their data
 * from the shared register state, and most of them work on the line in TransHeader.CurrentLine,
 * which must be set before the call. The void and return flags decide whether a row is added,
 * marked, changed or deleted. Database work runs in DbStepRule steps whose bodies can be repeated,
 * so they are written to start over cleanly. A failure sets PostFailed and closes the table; since
 * nothing is returned for it, the caller has to test that flag after each call.
 */
#include "register/tender/records.h"

#include <cstdio>

#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/core/messages.h"
#include "register/core/numbering.h"
#include "register/core/totals.h"

namespace {

using suite::CloseQuietly;

// The way out of a failed step: PostFailed, and the table let go.
void Fail(RegisterState& st, db::Recordset& rs) {
    // Returns nothing, so the void procedures can leave with "return Fail(st, rs)" in one
    // statement.
    st.DialogExchange.PostFailed = 1;
    CloseQuietly(rs);
}

// Formats the time of day with two digits for each part, so five past nine and seven seconds gives
// "09:05:07".
std::string TimeText(rt::Date now) {
    const rt::DateParts p = rt::SplitDate(now);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

bool IsVoid(const RegisterState& st) { return st.TransHeader.VoidMode != 0; }
bool IsReturn(const RegisterState& st) { return st.TransHeader.SalesReturn != 0; }

// The number of the transaction being voided comes from the Past fields; Numbering.NumberText is
// not consulted here.
std::string VoidedNumber(const RegisterState& st) {
    return TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence);
}

// Deletes every row that `query` (one ? for the number) finds for the voided transaction's number.
bool DeleteVoidedRows(RegisterState& st, db::Database& database, db::Recordset& rs, const char* query,
                      DbStepRule& rule) {
    // Built once before the steps, so a repeated open searches for the same number.
    const std::string number = VoidedNumber(st);
    if (!rule.Step([&] { rs = database.OpenRecordset(query, {number}, db::dbOpenDynaset); }))
        return false;
    // Finding no rows is a success: the first end test is already true and the loop ends. The
    // recordset is left open on both results, so the caller closes it, directly or through Fail.
    for (;;) {
        bool atEnd = false;
        if (!rule.Step([&] { atEnd = rs.Eof(); })) return false;
        if (atEnd) break;
        if (!rule.Step([&] {
                // The delete leaves the cursor on the removed row, so MoveNext has to follow
                // before the next end test.
                rs.Delete();
                rs.MoveNext();
            }))
            return false;
    }
    return true;
}

// With `notes` the box is only stored, so no prompt waits for the cashier while the caller's
// database transaction is open. Without it, the box is shown at once, after its beep if it asks
// for one.
void ShowOrKeep(suite::PostingNotes* notes, suite::PostingNotes::Box box) {
    if (notes) {
        notes->Keep(std::move(box));
        return;
    }
    if (box.beep) ui::Beep();
    ui::MsgBox(box.text, box.flags, box.title);
}

}  // namespace

// Adds one history row for the current line. The History table must already be open: unlike most
// procedures here, this one neither opens it nor closes it on success, so that it serves the
// following lines; a failure does close it.
void puthistory(RegisterState& st, suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.History;
    DbStepRule rule(st, "  (puthistory)", "In Sub puthistory.  ERROR: ", notes);
    const int line = st.TransHeader.CurrentLine;
    const SaleLineRecord& l = st.SaleLine;
    std::string number = st.Numbering.NumberText;
    // The quantity and amount below are written with the sign they have in SaleLine, so this
    // suffix is what marks the row as a return or a void. The return flag is tested first and wins
    // if both are set.
    if (IsReturn(st))
        number += "(R)";
    else if (IsVoid(st))
        number += "(V)";
    if (!rule.Step([&] {
            // A failed try can leave its new row unfinished; it is cancelled so that AddNew starts
            // from an empty one.
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            rs.AddNew();
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Product Code").setValue(l.ProductCode[line]);
            rs.Fields("Description").setValue(l.DescriptionOne[line]);
            rs.Fields("Quantity").setValue(l.Quantity[line]);
            rs.Fields("Amount").setValue(RoundCentsOf(l.Quantity[line], l.Price[line]));
            rs.Fields("Transaction Date").setValue(DateText(rt::Today()));
            rs.Fields("Transaction").setValue(number);
            rs.Update();
        }))
        return Fail(st, rs);
}

// A sale or return adds one row for the current line, while a void deletes the rows of the whole
// voided transaction in one call. Calling it again for another line of the same void finds nothing
// left and still succeeds.
void putserialno(RegisterState& st, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.SerialNo;
    DbStepRule rule(st, "  (putserialno)", "In Sub putserialno.  ERROR: ", notes);
    if (IsVoid(st)) {
        if (!DeleteVoidedRows(st, h.SerialNoDb, rs, "SELECT * FROM [serialno] WHERE [Transaction] = ?", rule)) return Fail(st, rs);
        CloseQuietly(rs);
        return;
    }
    const int line = st.TransHeader.CurrentLine;
    const SaleLineRecord& l = st.SaleLine;
    const std::string number = st.Numbering.NumberText + (IsReturn(st) ? "(R)" : "");
    if (!rule.Step([&] {
            // Closing and reopening inside the step gives a repeated try a fresh table, without
            // the half-filled row of the one before.
            CloseQuietly(rs);
            rs = h.SerialNoDb.OpenRecordset("serialno", db::dbOpenTable);
            rs.AddNew();
            rs.Fields("Serial Number").setValue(l.SerialNumber[line]);
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Product Code").setValue(l.ProductCode[line]);
            rs.Fields("Description").setValue(l.DescriptionOne[line]);
            rs.Fields("Quantity").setValue(l.Quantity[line]);
            rs.Fields("Total").setValue(RoundCentsOf(l.Quantity[line], l.Price[line]));
            rs.Fields("Transaction Date").setValue(DateText(rt::Today()));
            rs.Fields("Transaction").setValue(number);
            rs.Update();
        }))
        return Fail(st, rs);
    CloseQuietly(rs);
}

// Records a tax-exempt line. Voids and returns add a row of their own with the opposite sign, so
// the table's sums come out right without deleting the sale's row. Like History, the TaxExempt
// table must be open beforehand and stays open on success.
void puttaxX(RegisterState& st, suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.TaxExempt;
    DbStepRule rule(st, "  (puttaxX)", "In Sub puttaxX.  ERROR: ", notes);
    const int line = st.TransHeader.CurrentLine;
    const SaleLineRecord& l = st.SaleLine;
    Money quantity = l.Quantity[line];
    std::string marker;
    // The quantity is negated once and the amount follows from it: a return of 2 at 5.00 is
    // written as -2 and -10.00. The void flag is tested first here, so it decides the marker if
    // both are set.
    if (IsVoid(st)) {
        quantity = -quantity;
        marker = "(V)";
    } else if (IsReturn(st)) {
        quantity = -quantity;
        marker = "(R)";
    }
    const int16_t set = st.TransHeader.ExemptSet;
    // An exempt set of 0, a negative one or one past the end falls back to name 1. With four
    // names, 3 stays 3 while 0 and 4 both become 1. Element 1 must therefore exist.
    const size_t name = set > 0 && set < static_cast<int>(st.Settings.TaxSetNames.size()) ? static_cast<size_t>(set) : 1;
    const CurrentCustomerRecord& c = st.CurrentCustomer;
    if (!rule.Step([&] {
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            rs.AddNew();
            rs.Fields("Customer Code").setValue(rt::Trim(c.CustomerCode));
            rs.Fields("Last Name").setValue(rt::Trim(c.LastName));
            rs.Fields("First Name").setValue(rt::Trim(c.FirstName));
            rs.Fields("Tax Number").setValue(rt::Trim(c.TaxNumber));
            rs.Fields("Product Code").setValue(l.ProductCode[line]);
            rs.Fields("Description").setValue(l.DescriptionOne[line]);
            rs.Fields("Quantity").setValue(quantity);
            rs.Fields("Amount").setValue(RoundCentsOf(quantity, l.Price[line]));
            rs.Fields("Transaction Date").setValue(DateText(rt::Today()));
            rs.Fields("Transaction Number").setValue(rt::Trim(st.Numbering.NumberText) + marker);
            rs.Fields("Tax Code").setValue("TE" + st.Settings.TaxSetNames[name]);
            rs.Update();
        }))
        return Fail(st, rs);
}

// Tells whether the current line's item is out with a customer other than the current one. False
// also comes back when the table could not be read, so the caller must look at PostFailed before
// taking it as "free". The table is closed again on both ways out, and putrent opens it anew.
bool RentHeldByAnother(RegisterState& st, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Rent;
    DbStepRule rule(st, "  (putrent)", "In Sub putrent.  ERROR: ", notes);
    const std::string code = st.SaleLine.ProductCode[st.TransHeader.CurrentLine];
    bool held = false;
    if (!rule.Step([&] {
            CloseQuietly(rs);
            rs = h.CustomerDb.OpenRecordset("Rent", db::dbOpenTable);
            rs.setIndex("Product Code");
            rs.SeekRow("=", {code});
            // The customer code is read only after a match, because without one there is no
            // current row to read. Both codes are trimmed, so padding does not make the same
            // customer look like another.
            held = !rs.NoMatch() && rt::Trim(rs("Customer Code").toText()) != rt::Trim(st.CurrentCustomer.CustomerCode);
        })) {
        Fail(st, rs);
        return false;
    }
    CloseQuietly(rs);
    return held;
}

// Keeps the rental row of the current line's product: a sale adds or overwrites it, a return or
// void deletes it. A sale does not check who holds the item, so an existing row is taken over for
// the current customer; RentHeldByAnother is the test for that and has to come before.
void putrent(RegisterState& st, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Rent;
    DbStepRule rule(st, "  (putrent)", "In Sub putrent.  ERROR: ", notes);
    const int line = st.TransHeader.CurrentLine;
    const SaleLineRecord& l = st.SaleLine;
    bool found = false;
    // Sets `found` again on each call, because the choice between Edit and AddNew below must match
    // the table as it is at that try.
    auto seek = [&] {
        rs.Seek("=", {l.ProductCode[line]});
        found = !rs.NoMatch();
    };
    if (!rule.Step([&] {
            CloseQuietly(rs);
            rs = h.CustomerDb.OpenRecordset("Rent", db::dbOpenTable);
            rs.setIndex("Product Code");
            seek();
        }))
        return Fail(st, rs);

    // A return deletes the row found for the product without comparing customers. If there is no
    // row, there is nothing to take back and the procedure ends without a failure.
    if (IsReturn(st) || IsVoid(st)) {
        if (found) {
            // A void takes back only its own sale's rental: after a turn-in the item may be out again with
            // another customer, whose row stays.
            bool own = true;
            if (IsVoid(st) && !rule.Step([&] {
                    own = rt::Trim(rs("Customer Code").toText()) == rt::Trim(st.CurrentCustomer.CustomerCode);
                }))
                return Fail(st, rs);
            if (own && !rule.Step([&] { rs.Delete(); })) return Fail(st, rs);
        }
        CloseQuietly(rs);
        return;
    }

    // Taken once, outside the step, so a repeated try writes the same time and "Time Rented"
    // agrees with a "Time Due" derived from it.
    const rt::Date now = rt::Now();
    const StationSettingsRecord& s = st.StationSettings;
    if (!rule.Step([&] {
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            // Sought again on a repeat: another station may have added or removed the row meanwhile.
            seek();
            if (found)
                rs.Edit();
            else
                rs.AddNew();
            rs.Fields("Product Code").setValue(l.ProductCode[line]);
            rs.Fields("Description").setValue(l.DescriptionOne[line]);
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Time Rented").setValue(TimeText(now));
            rs.Fields("Date Rented").setValue(DateText(rt::Today()));
            // With RentalKeep at -1 the item is due at the same time of day it was rented; any
            // other value uses the fixed RentalDue time.
            if (s.RentalKeep == -1)
                rs.Fields("Time Due").setValue(TimeText(now));
            else
                rs.Fields("Time Due").setValue(s.RentalDue);
            // RentalTime counts days: with 3, an item rented on March 1 is due on March 4.
            rs.Fields("Date Due").setValue(rt::DateAdd("d", s.RentalTime, rt::Today()));
            rs.Update();
        }))
        return Fail(st, rs);
    CloseQuietly(rs);
}

// A void deletes the layaway rows that carry the voided number. A sale and a return both add a row
// for the current line and leave the existing ones as they are.
void putlay(RegisterState& st, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Layaway;
    DbStepRule rule(st, "  (putlay)", "In Sub putlay.  ERROR: ", notes);
    if (IsVoid(st)) {
        if (!DeleteVoidedRows(st, h.CustomerDb, rs, "SELECT * FROM [layaway] WHERE [Transaction] = ?", rule)) return Fail(st, rs);
        CloseQuietly(rs);
        return;
    }
    const int line = st.TransHeader.CurrentLine;
    const SaleLineRecord& l = st.SaleLine;
    if (!rule.Step([&] {
            CloseQuietly(rs);
            rs = h.CustomerDb.OpenRecordset("layaway", db::dbOpenTable);
            rs.setIndex("Customer Code");
            rs.AddNew();
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Product Code").setValue(l.ProductCode[line]);
            rs.Fields("Description").setValue(l.DescriptionOne[line]);
            rs.Fields("Total").setValue(RoundCentsOf(l.Quantity[line], l.Price[line]));
            rs.Fields("Tax Code").setValue(l.TaxCode[line]);
            rs.Fields("Date").setValue(DateText(rt::Today()));
            rs.Fields("Quantity").setValue(l.Quantity[line]);
            rs.Fields("Transaction").setValue(st.Numbering.NumberText);
            // A return does not look for the earlier "On Layaway" row. The status is what tells
            // the two apart, as the number is written without a return suffix and the quantity
            // keeps its sign.
            rs.Fields("Status").setValue(IsReturn(st) ? "Canceled" : "On Layaway");
            rs.Update();
        }))
        return Fail(st, rs);
    CloseQuietly(rs);
}

// Adds one receivables row to the customer's account. Even a void adds a row and deletes none, so
// the account keeps both entries. `payment` and `charge` are written as given, so any change of
// sign for a return or void is the caller's to make.
void putreceive(RegisterState& st, const Money& payment, const Money& charge, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Receive;
    DbStepRule rule(st, "  (putreceive)", "In Sub putreceive.  ERROR: ", notes);
    std::string reference, number = st.Numbering.NumberText;
    // The row of a void carries the number of the transaction it cancels, so it can be matched
    // with the original entry; a return keeps its own number.
    if (IsVoid(st)) {
        reference = "Voided";
        number = VoidedNumber(st);
    } else if (IsReturn(st)) {
        reference = "Sales Return";
    }
    if (!rule.Step([&] {
            CloseQuietly(rs);
            rs = h.CustomerDb.OpenRecordset("receive", db::dbOpenTable);
            rs.setIndex("Customer Code");
            rs.AddNew();
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Transaction Date").setValue(DateText(rt::Today()));
            rs.Fields("Payment").setValue(payment);
            rs.Fields("Charge").setValue(charge);
            rs.Fields("Reference").setValue(reference);
            rs.Fields("Transaction").setValue(number);
            rs.Update();
        }))
        return Fail(st, rs);
    CloseQuietly(rs);
}

// Handles a certificate's life by `mode`: Sell adds it as unspent, Redeem marks it spent or, in a
// void, deletes it, and VoidRedemptions makes the certificates spent in a voided transaction
// usable again. The table is opened for each call and closed on every way out.
void putgift(RegisterState& st, int16_t mode, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Gift;
    DbStepRule rule(st, "  (putgift)", "In Sub putgift.  ERROR: ", notes);
    const suite::PostingNotes::Box spent{kGiftRedeemedText, ui::vbOKOnly + ui::vbCritical, kGiftRedeemedTitle,
                                         false, false};
    // Called inside the steps, so a repeated try starts with a newly opened table. The index must
    // be set before the seek by serial number.
    auto openTable = [&] {
        CloseQuietly(rs);
        rs = h.GiftDb.OpenRecordset("Gift", db::dbOpenTable);
        rs.setIndex("Certificate SN");
    };

    // Takes the serial number and the price, which becomes the face value, from the current line.
    if (mode == GiftPostMode::Sell) {
        const int line = st.TransHeader.CurrentLine;
        const SaleLineRecord& l = st.SaleLine;
        if (!rule.Step([&] {
                openTable();
                rs.AddNew();
                rs.Fields("Certificate SN").setValue(l.SerialNumber[line]);
                rs.Fields("Redeemed").setValue(int16_t{0});
                rs.Fields("Face Value").setValue(l.Price[line]);
                rs.Fields("Sold Customer Code").setValue(st.CurrentCustomer.CustomerCode);
                rs.Fields("Sold Last Name").setValue(st.CurrentCustomer.LastName);
                rs.Fields("Sold First Name").setValue(st.CurrentCustomer.FirstName);
                rs.Fields("Sold Date").setValue(DateText(rt::Today()));
                rs.Fields("Sold Trns Number").setValue(st.Numbering.NumberText);
                rs.Update();
            }))
            return Fail(st, rs);
        CloseQuietly(rs);
        return;
    }

    if (mode == GiftPostMode::Redeem) {
        // The serial number is read from the scratch line and not from CurrentLine, so it must be
        // placed there before the call.
        const std::string serial = st.SaleLine.SerialNumber[kScratchLine];
        bool found = false, redeemed = false;
        if (!rule.Step([&] {
                // The lookup only reads, leaving the flags for the decisions below. The row stays
                // current after the step, and the later delete or edit relies on that.
                openTable();
                rs.SeekRow("=", {serial});
                found = !rs.NoMatch();
                if (found) {
                    const db::Variant v = rs("Redeemed");
                    // A Null counts as not redeemed, and any value other than 0 as redeemed.
                    redeemed = !v.IsNull() && v.toLong() != 0;
                }
            }))
            return Fail(st, rs);
        if (!found) {
            CloseQuietly(rs);
            // A certificate tendered in a sale must still be there: one voided meanwhile is no payment. A
            // returned certificate line without its row changes nothing.
            if (!IsVoid(st) && !IsReturn(st)) {
                RecordChanged(st, 1, notes);
                st.DialogExchange.PostFailed = 1;
            }
            return;
        }
        // Has to be tested before the void branch, or a void would delete a certificate that has
        // since been spent.
        if (redeemed) {
            // Spent by another transaction: not taken again, and a void does not erase that redemption.
            ShowOrKeep(notes, spent);
            return Fail(st, rs);
        }
        // In this mode a void removes the certificate's row altogether; giving back a spent one is
        // the work of VoidRedemptions.
        if (IsVoid(st)) {
            if (!rule.Step([&] { rs.Delete(); })) return Fail(st, rs);
            CloseQuietly(rs);
            return;
        }
        if (!rule.Step([&] {
                if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
                rs.Edit();
                // Stored as -1, the database's value for true; the test above accepts any value
                // but 0.
                rs.Fields("Redeemed").setValue(int16_t{-1});
                rs.Fields("Redeem Customer Code").setValue(st.CurrentCustomer.CustomerCode);
                rs.Fields("Redeem Last Name").setValue(st.CurrentCustomer.LastName);
                rs.Fields("Redeem First Name").setValue(st.CurrentCustomer.FirstName);
                rs.Fields("Redeem Date").setValue(DateText(rt::Today()));
                rs.Fields("Redeem Trns Number").setValue(st.Numbering.NumberText);
                rs.Update();
            }))
            return Fail(st, rs);
        CloseQuietly(rs);
        return;
    }

    // Searches by the number of the redeeming transaction and not by serial, so one call covers
    // all certificates spent in it. If there are none, the loop ends at once and the call
    // succeeds.
    if (mode == GiftPostMode::VoidRedemptions) {
        const std::string number = VoidedNumber(st);
        if (!rule.Step([&] {
                CloseQuietly(rs);
                rs = h.GiftDb.OpenRecordset("SELECT * FROM [gift] WHERE [Redeem Trns Number] = ?", {number},
                                            db::dbOpenDynaset);
            }))
            return Fail(st, rs);
        for (;;) {
            bool atEnd = false;
            if (!rule.Step([&] { atEnd = rs.Eof(); })) return Fail(st, rs);
            if (atEnd) break;
            // Change, save and move form one step per row. If a later row fails, the rows before
            // it are already saved, so undoing them is left to the caller's rollback.
            if (!rule.Step([&] {
                    rs.Edit();
                    rs.Fields("Redeemed").setValue(int16_t{0});
                    rs.Fields("Redeem Customer Code").setValue(std::string());
                    rs.Fields("Redeem Last Name").setValue(std::string());
                    rs.Fields("Redeem First Name").setValue(std::string());
                    // Replacing the number takes the certificate out of this search, so a second
                    // call for the same void does not find it again. "Redeem Date" is left as it
                    // was.
                    rs.Fields("Redeem Trns Number").setValue(std::string("Voided"));
                    rs.Update();
                    rs.MoveNext();
                }))
                return Fail(st, rs);
        }
        CloseQuietly(rs);
        return;
    }
    // An unknown mode posts nothing and reports no failure; it only closes the table.
    CloseQuietly(rs);
}
