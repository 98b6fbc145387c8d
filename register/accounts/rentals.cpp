/*
 * Turns rented items back in: the product's stock goes back to 1 and its row in the Rent table is
 * deleted. RentalTurnIn does this for a typed code through getproductrent and getanddeleterents,
 * while TurnInShownRental does it for a row on display, first checking that the stored rental
 * still matches, and then calls inventoryturnin. Both run stock and rental row inside one
 * suite::RunTransaction. The steps report failure through DialogExchange.PostFailed, which the
 * caller must clear first, and RentalTurnIn receives the rental's details through the scratch slot
 * of SaleLine.
 */
#include "register/accounts/rentals.h"

#include "common/fieldhelpers.h"
#include "common/recordsetrows.h"
#include "common/transaction.h"
#include "common/workdoubt.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/core/dbretry.h"
#include "register/core/opendb.h"

namespace {

// Start of the key under which an unsettled turn-in is kept; the item code in capitals follows it.
// Both turn-in functions build on it, so a doubt left by one is found by the other for the same
// key.
const std::string kTurnInWork = "rental turn-in ";

// Swallows a failing close and drops the handle in any case, so it can serve on cleanup paths
// without raising a second error.
void Close(db::Recordset& rs) {
    try {
        if (rs.isOpen()) rs.Close();
    } catch (const rt::RuntimeError&) {
    }
    rs = db::Recordset();
}

// A null type code reads as 0, so a product without a type is not taken for a rental item, which
// is type 2.
int16_t TypeCode(const db::Recordset& rs) { return suite::NullToZero(rs("Type Code")).toInt(); }

}  // namespace

// An unlisted result gives an empty status text.
std::string TurnInStatus(int16_t result) {
    switch (result) {
        case TurnInResult::Recorded: return "Turn-In Recorded.";
        case TurnInResult::NotInDatabase: return "Item is Not In Database.";
        case TurnInResult::NotRentalType: return "Not a Rental-Type Item.";
        case TurnInResult::NotRentedOut: return "Item Was Not Rented Out!";
        default: return "";
    }
}

// Sets the stock of a rental-type product to 1. A code that is not found or has another type is
// left alone and counts as no failure. PostFailed is only ever raised to 1 here, never cleared, so
// the caller has to set it to 0 beforehand to read the outcome.
void inventoryturnin(RegisterState& st, const std::string& code, suite::PostingNotes* notes) {
    db::Recordset& p = st.DbHandles.Product1;
    DbStepRule rule(st, "  (inventoryturnin)", "In Sub inventoryturnin.  ERROR: ", notes);
    // The sales screen keeps its current product on this table: come back to it on every way out.
    std::string kept;
    // With no current record, or when its bookmark cannot be read, kept stays empty and back()
    // leaves the table where the seek put it.
    try {
        if (!p.Eof() && !p.Bof()) kept = p.Bookmark();
    } catch (const rt::RuntimeError&) {
    }
    // A pending edit is cancelled before the move, so a half-made change is not carried along; an
    // error here does not hide the outcome already recorded in PostFailed.
    auto back = [&] {
        try {
            if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
            if (!kept.empty()) p.setBookmark(kept);
        } catch (const rt::RuntimeError&) {
        }
    };
    bool rental = false;
    if (!rule.Step([&] {
            p.Seek("=", {code});
            rental = !p.NoMatch() && TypeCode(p) == 2;
        })) {
        st.DialogExchange.PostFailed = 1;
        return back();
    }
    if (rental && !rule.Step([&] {
            // An edit left open by a failed run of this step is dropped before a new one begins.
            if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
            p.Edit();
            p.Fields("Inventory Qty").setValue(Money::fromWhole(1));
            p.Update();
        })) {
        st.DialogExchange.PostFailed = 1;
    }
    back();
}

namespace {

// The fields that tell one rental of an item from another.
bool IsRentalIdentity(const std::string& field) {
    for (const char* f : {"Product Code", "Customer Code", "Date Rented", "Time Rented"})
        if (field == f) return true;
    return false;
}

// Values of different kinds are never equal: a null differs from an empty text. Texts are compared
// without their surrounding blanks, so "C7 " equals "C7".
bool SameShown(const ui::GridValue& a, const ui::GridValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ui::GridValue::Kind::Null: return true;
        case ui::GridValue::Kind::Text: return rt::Trim(a.text) == rt::Trim(b.text);
        case ui::GridValue::Kind::Number: return a.number == b.number;
        case ui::GridValue::Kind::Date: return a.date.serial == b.date.serial;
    }
    return false;
}

}  // namespace

std::string RentalChangedText(const std::string& code) {
    return "The rental of " + rt::Trim(code) +
           " was changed at another station.  It was not turned in; look at it again before turning it in.";
}

// Turns in the rental shown in a row, but only if the stored one is still that rental with the
// same details. Done means the turn-in is saved, now or earlier; TurnedInElsewhere covers a
// missing, different or changed rental; Failed covers the rest.
ViewTurnIn TurnInShownRental(RegisterState& st, const std::string& code,
                             const std::vector<std::pair<std::string, ui::GridValue>>& shown) {
    suite::TransactionForm form;
    form.title = RegisterTitle(st);
    form.beginTag = form.stepTag = form.commitTag = "  (inventoryturnin)";
    form.other = suite::OtherErrorBox::LeadIn;
    form.leadIn = "In Sub inventoryturnin.  ERROR: ";
    suite::PostingNotes notes;
    db::Recordset rent;
    bool elsewhere = false;
    // PostFailed serves below as the signal from inventoryturnin, so the caller's value is put
    // aside and restored at the end.
    const int16_t before = st.DialogExchange.PostFailed;
    // The same doubt as the turn-in window's: this station's own turn-in of the item, saved before the
    // connection broke, is told as saved, never as turned in at another station.
    // Named by the rental the row shows (its customer, the date and time rented): a later rental of the
    // item is never taken for it.
    const std::string item = rt::UCase(rt::Trim(code));
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kTurnInWork + item);
    suite::Work work{"turn-in " + item, "the turn-in of " + item};
    // Adds the identifying fields to the description, each on its own line. For item AB12 rented
    // by C7 it begins "the turn-in of AB12" and goes on with "Customer Code=C7"; a null leaves
    // nothing after the equals sign. The product code is skipped because the item is already
    // named.
    for (const auto& [field, value] : shown) {
        if (!IsRentalIdentity(field) || field == "Product Code") continue;
        work.what += "\n" + field + "=";
        switch (value.kind) {
            case ui::GridValue::Kind::Null: break;
            case ui::GridValue::Kind::Text: work.what += rt::Trim(value.text); break;
            case ui::GridValue::Kind::Number: work.what += value.number.toString(); break;
            case ui::GridValue::Kind::Date: work.what += std::to_string(value.date.serial); break;
        }
    }
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] {
            // Cleared at the start of an attempt, so the finding of an earlier one cannot decide
            // the return value.
            elsewhere = false;
            return OpenDb(st, DbNumber::Customer) && OpenDb(st, DbNumber::Products);
        },
        [&] {
            DbStepRule rule(st, "  (inventoryturnin)", "In Sub inventoryturnin.  ERROR: ", &notes);
            bool same = false, unchanged = false;
            if (!rule.Step([&] {
                    rent = st.DbHandles.CustomerDb.OpenRecordset("Rent", db::dbOpenTable);
                    rent.setIndex("Product Code");
                    rent.SeekRow("=", {code});
                    // Without a stored row both flags are false, the loop ends at once, and the
                    // rental counts as turned in elsewhere.
                    same = unchanged = !rent.NoMatch();
                    for (const auto& [field, value] : shown) {
                        if (!same) break;
                        const bool equal = SameShown(GridValueOf(rent(field)), value);
                        // A differing identity field means another rental and ends the comparison.
                        // Any other difference, such as a new due date for the same customer and
                        // rental time, only clears unchanged and leads to the "was changed"
                        // message. Outside the identity fields, a value marked cut is not
                        // compared.
                        if (IsRentalIdentity(field)) same = same && equal;
                        else if (!value.cut) unchanged = unchanged && equal;
                    }
                }))
                return false;
            if (!same || !unchanged) {
                // Set for a changed rental as well as for a missing or different one; only the
                // message tells them apart. Nothing has been written at this point.
                elsewhere = true;
                notes.Keep({same ? RentalChangedText(code) : rt::Trim(code) + " was turned in at another station.",
                            ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
                return false;
            }
            // inventoryturnin does not clear the flag, so a 1 left from earlier work would read as
            // a failure of this turn-in.
            st.DialogExchange.PostFailed = 0;
            inventoryturnin(st, code, &notes);
            if (st.DialogExchange.PostFailed != 0) return false;
            // The row is still the one compared above, since inventoryturnin moves only the
            // product table.
            return rule.Step([&] { rent.Delete(); });
        },
        [&] { Close(rent); });
    Close(rent);
    st.DialogExchange.PostFailed = before;
    // The earlier turn-in saved: this one done when it was the same rental; another is turned in when the
    // row is chosen again (the rows are left as they stand).
    if (outcome == suite::TransactionOutcome::SavedBefore)
        return suite::SavedBeforeIsThis(doubt, work.what, form.title) ? ViewTurnIn::Done : ViewTurnIn::Failed;
    if (outcome == suite::TransactionOutcome::Succeeded) return ViewTurnIn::Done;
    return elsewhere ? ViewTurnIn::TurnedInElsewhere : ViewTurnIn::Failed;
}

// Sets a rental product's stock to 1 and judges by the old stock whether it was out. The finding
// goes to DialogResult and a database failure to PostFailed. DialogResult already reads Recorded
// when a step fails, so PostFailed must be checked first. The product table stays on the record
// sought.
void getproductrent(RegisterState& st, const std::string& code, suite::PostingNotes* notes) {
    db::Recordset& p = st.DbHandles.Product1;
    DbStepRule rule(st, "  (getproductrent)", "In Sub getproductrent.  ERROR: ", notes);
    st.DialogExchange.DialogResult = TurnInResult::Recorded;
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
    };
    bool found = false;
    int16_t type = 0;
    if (!rule.Step([&] {
            p.Seek("=", {code});
            found = !p.NoMatch();
            if (found) type = TypeCode(p);
        }))
        return fail();
    if (!found) {
        st.DialogExchange.DialogResult = TurnInResult::NotInDatabase;
        return;
    }
    if (type != 2) {
        st.DialogExchange.DialogResult = TurnInResult::NotRentalType;
        return;
    }
    int64_t old = 0;
    if (!rule.Step([&] {
            if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
            p.Edit();
            // Kept as a whole number, as the check below reads it.
            old = suite::NullToZero(p("Inventory Qty")).toMoney().roundedTo(0).wholePart();
            p.Fields("Inventory Qty").setValue(Money::fromWhole(1));
            p.Update();
        }))
        return fail();
    // Any stock other than 0, a negative one included, gives NotRentedOut. The stock has been
    // written as 1 all the same, and the caller goes on to the rental row.
    st.DialogExchange.DialogResult = old != 0 ? TurnInResult::NotRentedOut : TurnInResult::Recorded;
}

// Moves the item's rental row into the scratch slot of SaleLine and deletes it. Finding no row is
// not a failure: the slots are emptied and PostFailed stays as it was.
void getanddeleterents(RegisterState& st, const std::string& code, suite::PostingNotes* notes) {
    const auto s = static_cast<size_t>(kScratchLine);
    auto& line = st.SaleLine;
    db::Recordset rent;
    DbStepRule rule(st, "  (getanddeleterents)", "In Sub getanddeleterents.  ERROR: ", notes);
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        Close(rent);
    };
    bool found = false;
    if (!rule.Step([&] {
            rent = st.DbHandles.CustomerDb.OpenRecordset("Rent", db::dbOpenTable);
            rent.setIndex("Product Code");
            rent.Seek("=", {code});
            found = !rent.NoMatch();
        }))
        return fail();
    if (!found) {
        line.ProductCode[s] = line.DescriptionOne[s] = line.DescriptionTwo[s] = "";
        line.SerialNumber[s] = line.SalesUnit[s] = "";
        Close(rent);
        return;
    }
    if (!rule.Step([&] {
            // The slots carry rental data under sale-line names: ProductCode holds the customer
            // code, the two descriptions the due date and time, and SerialNumber the reservation.
            // RentalTurnIn reads them back by the same mapping, so both places must change
            // together. The copy has to come before the delete.
            line.DescriptionOne[s] = suite::NullToText(rent("Date Due"));
            line.DescriptionTwo[s] = suite::NullToText(rent("Time Due"));
            line.ProductCode[s] = suite::NullToText(rent("Customer Code"));
            line.SerialNumber[s] = suite::NullToText(rent("Reserve For"));
            line.SalesUnit[s] = suite::NullToText(rent("Description"));
        }))
        return fail();
    if (!rule.Step([&] { rent.Delete(); })) return fail();
    Close(rent);
}

namespace {

// Whether the store holds a rental of the item now (false when it cannot be read: the turn-in saved is
// then told as this one).
bool RentedAgain(RegisterState& st, const std::string& code) {
    try {
        if (!OpenDb(st, DbNumber::Customer)) return false;
        db::Recordset rent = st.DbHandles.CustomerDb.OpenRecordset("Rent", db::dbOpenTable);
        rent.setIndex("Product Code");
        rent.Seek("=", {code});
        const bool found = !rent.NoMatch();
        Close(rent);
        return found;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

}  // namespace

suite::DoubtKind TurnInInDoubt() { return {kTurnInWork, {}}; }

// Turns in the item typed by code and returns the lines to show. When the work does not succeed,
// keepCode is set and PostFailed becomes 1, with the status left unset.
TurnInLines RentalTurnIn(RegisterState& st, const std::string& code) {
    const auto s = static_cast<size_t>(kScratchLine);
    auto& line = st.SaleLine;
    TurnInLines out;
    out.product = rt::UCase(code);
    // The stock and the rental's row are one piece of work: both written or neither. A turn-in whose save
    // the server did not tell about is kept in doubt under its item: entered again, the server is asked
    // first, and one it saved is told and not made again (its stock would now read as not rented out).
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kTurnInWork + out.product);
    const suite::Work work{"turn-in " + out.product, "the turn-in of " + out.product};
    suite::TransactionForm form;
    form.title = RegisterTitle(st);
    form.beginTag = form.stepTag = form.commitTag = "  (getproductrent)";
    form.other = suite::OtherErrorBox::LeadIn;
    form.leadIn = "In Sub getproductrent.  ERROR: ";
    suite::PostingNotes notes;
    int16_t result = TurnInResult::Recorded;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] {
            line.ProductCode[s] = line.DescriptionOne[s] = line.DescriptionTwo[s] = "";
            line.SerialNumber[s] = line.SalesUnit[s] = "";
            st.DialogExchange.PostFailed = 0;
            return OpenDb(st, DbNumber::Customer) && OpenDb(st, DbNumber::Products);
        },
        [&] {
            getproductrent(st, code, &notes);
            if (st.DialogExchange.PostFailed != 0) return false;
            // Taken before the rental row is handled. Only PostFailed stops the work, so a product
            // missing from the database still has its rental row removed, and the customer is
            // shown beside "Item is Not In Database."
            result = st.DialogExchange.DialogResult;
            getanddeleterents(st, code, &notes);
            return st.DialogExchange.PostFailed == 0;
        },
        [&] {
            // After a success the slots are read further down, so this emptying belongs to an
            // attempt that is given up: its rental must not stay behind in the scratch line.
            line.ProductCode[s] = line.DescriptionOne[s] = line.DescriptionTwo[s] = "";
            line.SerialNumber[s] = line.SalesUnit[s] = "";
        });
    st.DialogExchange.DialogResult = result;
    if (outcome == suite::TransactionOutcome::SavedBefore) {
        // This station's own turn-in of the item, saved before the connection broke; the item rented out
        // again since is another rental, turned in now.
        if (RentedAgain(st, code)) {
            ui::MsgBox(suite::SettledText(doubt, db::CommitFate::Saved) + " " + out.product +
                           " was rented out again since: that rental is turned in now.",
                       suite::box::kNotice, form.title);
            return RentalTurnIn(st, code);
        }
        suite::SavedBeforeIsThis(doubt, work.what, form.title);
        // Only the status is filled here, as the rental row with its customer and due date went
        // with the earlier turn-in.
        out.status = TurnInStatus(TurnInResult::Recorded);
        return out;
    }
    if (outcome != suite::TransactionOutcome::Succeeded) {
        st.DialogExchange.PostFailed = 1;
        out.keepCode = true;
        return out;
    }
    out.status = TurnInStatus(result);
    out.customer = line.ProductCode[s];
    out.dateDue = line.DescriptionOne[s];
    out.timeDue = line.DescriptionTwo[s];
    // A reservation made only of blanks becomes an empty text; any other is passed on untrimmed.
    out.reservedFor = rt::Trim(line.SerialNumber[s]).empty() ? "" : line.SerialNumber[s];
    return out;
}
