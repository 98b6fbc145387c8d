#include "office/purchasing/receiving.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/boxstyles.h"
#include "common/enums.h"
#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

Money ZeroIfNull(const db::Variant& v) { return suite::NullToZero(v).toMoney(); }

// The rows of one order, its number bound.
db::Recordset OrderRows(db::Database& po, const std::string& number) {
    return po.OpenRecordset("SELECT * FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)}, db::dbOpenDynaset);
}

// The rows of an order on an open PO database, as OrderRowsSeen gives them: every field of every row, so
// that an edit of any of them at another station (a description, a vendor, a derived cost) is seen.
std::string RowsOf(db::Database& po, const std::string& number) {
    std::vector<std::string> rows;
    po.ForEachRow("SELECT * FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)}, [&](const db::QueryRow& r) {
        std::string line;
        for (int i = 0; i < r.FieldCount(); ++i)
            line += (i ? "\t" : "") + (r[i].IsNull() ? std::string("Null") : "=" + r[i].toText());
        rows.push_back(std::move(line));
    });
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

}  // namespace

std::string OrderRowsSeen(OfficeState& st, const std::string& number) {
    db::Database po = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
    try {
        std::string rows = RowsOf(po, number);
        po.Close();
        return rows;
    } catch (...) {
        po.Close();
        throw;
    }
}

Money WeightedAverageCost(Money s, Money base, Money r, Money cost) {
    const Money units = s + r;
    if (units.isZero()) throw rt::RuntimeError(11);
    const Money value = s * base + r * cost;
    const Money mean = Money::fromDouble(value.toDouble() / units.toDouble());
    // The largest whole number of cents not above (M + 0.005) x 100.
    int64_t cents = mean.raw() + 50;
    cents = cents >= 0 ? cents / 100 : -((-cents + 99) / 100);
    return Money::fromCents(cents);
}

DueInResult UpdateDueIn(OfficeState& st, const std::string& number) {
    DueInResult result;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products;
    db::Database po;
    db::Recordset table;
    db::Recordset rows;
    suite::DbStepRule rule(st, OfficeRetryLimits(st), "  (UpdateDueIn)", "In Sub UpdateDueIn.  ERROR: ");
    const bool add = st.FormArgs.ModeWord == 0;
    bool ok = rule.Step([&] {
        products = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products));
        table = products.OpenRecordset("Product1", db::dbOpenTable);
        table.setIndex("Product Code");
        po = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
        rows = OrderRows(po, number);
    });
    while (ok && !rows.Eof()) {
        ok = rule.Step([&] {
            table.SeekRow("=", {rows("Product Code")});
            if (table.NoMatch()) return;
            const Money ordered = ZeroIfNull(rows("Quantity Ordered"));
            const Money dueIn = add ? ZeroIfNull(table("Due In")) + ordered : ordered;
            table.Edit();
            table.Fields("Due In").setValue(dueIn);
            table.Update();
            ++result.itemsupdated;
        });
        if (!ok) break;
        rows.MoveNext();
    }
    if (table.isOpen() && table.EditMode() != db::dbEditNone) {
        try {
            table.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
    }
    suite::CloseQuietly(rows, po);
    suite::CloseQuietly(table, products);
    result.succeeded = ok;
    return result;
}

ReceiptResult UpdateInventory(OfficeState& st, const std::string* seen) {
    ReceiptResult result;
    const std::string number = st.FormArgs.PONumber;
    const bool backOrdered = st.FormArgs.DueInMode == 1;
    const bool costs = st.FormArgs.CostMode != 0;
    const bool noAverage = st.Settings.cell(SysDefCell::NoAverageCost) == 1;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products;
    db::Database po;
    db::Recordset table;
    db::Recordset rows;

    suite::TransactionForm form = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (UpdateInventory)",
                                                                 suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = "In Sub UpdateInventory.  ERROR: ";
    form.otherBeep = true;
    form.anyBeginErrorOffersRetry = false;

    const auto receiveRow = [&] {
        table.SeekRow("=", {rows("Product Code")});
        if (table.NoMatch()) return;
        const Money received = ZeroIfNull(rows("Quantity Received"));
        const Money ordered = ZeroIfNull(rows("Quantity Ordered"));
        const Money cost = ZeroIfNull(rows("Cost Per Item"));
        // The stock before this row: an empty one receives as 0.
        const Money stock = ZeroIfNull(table("Inventory Qty"));
        const Money dueIn = ZeroIfNull(table("Due In")) - (backOrdered ? received : ordered);
        table.Edit();
        table.Fields("Due In").setValue(dueIn.isNegative() ? Money() : dueIn);
        table.Fields("Inventory Qty").setValue(stock + received);
        if (costs) {
            const Money average = ZeroIfNull(table("Average Cost"));
            const Money current = ZeroIfNull(table("Current Cost"));
            if (!noAverage) {
                if (stock > Money() && (average > Money() || current > Money())) {
                    const Money base = average > Money() ? average : current;
                    table.Fields("Average Cost").setValue(WeightedAverageCost(stock, base, received, cost));
                } else {
                    table.Fields("Average Cost").setValue(cost);
                }
            }
            table.Fields("Current Cost").setValue(cost);
        }
        table.Update();
        if (backOrdered) {
            if (received < ordered) {
                rows.Edit();
                rows.Fields("Quantity Received").setValue(ordered - received);
                rows.Fields("Quantity Ordered").setValue(ordered - received);
                rows.Update();
            } else {
                rows.Delete();
            }
        }
        ++result.itemsupdated;
    };

    std::optional<rt::RuntimeError> openFailure;
    suite::PostingNotes notes;
    // Received again after a save that was not known, the order is asked about first: never received twice.
    // The doubt names that one receipt, never a later one of the same order (the rest of a back-ordered one).
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "receiving " + number);
    const suite::Work work = suite::OneEntry(
        {number + (backOrdered ? " back-ordered" : "") + (costs ? " costs" : ""), "the receipt of purchase order " + number},
        rt::Now());
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] {
            // The databases open before the transaction begins; nothing is held yet.
            try {
                if (!products.isOpen()) {
                    products = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products));
                    table = products.OpenRecordset("Product1", db::dbOpenTable);
                    table.setIndex("Product Code");
                    po = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
                }
            } catch (const rt::RuntimeError& e) {
                openFailure = e;
                return false;
            }
            return true;
        },
        [&] {
            result.itemsupdated = 0;
            // The order as the user chose it, asked again of the store as it stands: another office may
            // have received it meanwhile.
            if (seen && RowsOf(po, number) != *seen) {
                notes.Keep({"Purchase Order " + number +
                                " was received, changed or deleted at another station after it was chosen for "
                                "receiving.  Nothing was received; look at the order again.",
                            suite::box::kNotice, form.title, false, false});
                return false;
            }
            rows = OrderRows(po, number);
            // An order without rows has no first row to receive (error 3021).
            rows.MoveFirst();
            while (!rows.Eof()) {
                receiveRow();
                rows.MoveNext();
            }
            // Not back-ordered, the whole order goes with the receipt, rows of unknown products included.
            if (!backOrdered)
                po.Execute("DELETE FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)}, db::dbFailOnError);
            return true;
        },
        [&] {
            if (table.isOpen() && table.EditMode() != db::dbEditNone) table.CancelUpdate();
            if (rows.isOpen() && rows.EditMode() != db::dbEditNone) rows.CancelUpdate();
            if (rows.isOpen()) rows.Close();
        });
    suite::CloseQuietly(rows, po);
    suite::CloseQuietly(table, products);
    result.succeeded = outcome == suite::TransactionOutcome::Succeeded ||
                       (outcome == suite::TransactionOutcome::SavedBefore && suite::SavedBeforeIsThis(doubt, work.what, form.title));
    if (openFailure) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(openFailure->description(), form.leadIn, openFailure->number(), true),
                   suite::box::kNotice, form.title);
    }
    // Whether it was saved is not known: its box said so (received again, the server is asked first). An
    // earlier receipt the server saved was told as what it was, and that nothing was received now.
    if (!result.succeeded && outcome != suite::TransactionOutcome::NotKnown &&
        outcome != suite::TransactionOutcome::SavedBefore)
        ui::MsgBox("Product Database was NOT Updated by PO!", suite::box::kNotice, "Transaction Rollback");
    return result;
}

}  // namespace office
