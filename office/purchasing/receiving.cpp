#include "office/purchasing/receiving.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/boxstyles.h"
#include "common/enums.h"
#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/recordsetrows.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

Money ZeroIfNull(const db::Variant& v) { return suite::NullToZero(v).toMoney(); }

// The rows of one order, its number bound; of every order for kEveryOrder.
db::Recordset OrderRows(db::Database& po, const std::string& number) {
    if (number == kEveryOrder) return po.OpenRecordset("SELECT * FROM [PO]", db::dbOpenDynaset);
    return po.OpenRecordset("SELECT * FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)}, db::dbOpenDynaset);
}

// A value as a grid keeps it, in a line of the rows' text: its kind and what the grid compares of it.
std::string ValueText(const ui::GridValue& v) {
    std::string t;
    switch (v.kind) {
        case ui::GridValue::Kind::Null: return "Null";
        case ui::GridValue::Kind::Text: t = std::string(v.cut ? "C" : "T") + v.text; break;
        case ui::GridValue::Kind::Number: t = "N" + v.number.toString() + "/" + v.text; break;
        case ui::GridValue::Kind::Date: t = "D" + std::to_string(v.date.serial); break;
    }
    // Each value carries its length: a text that holds a tab or a line feed reads as one value.
    return std::to_string(t.size()) + ":" + t;
}

// The lines of rows, one a row, in no particular order (sorted).
std::string RowsText(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

bool SameName(const std::string& a, const std::string& b) { return rt::UCase(a) == rt::UCase(b); }

// The order's rows as they stand on an open PO database, each read as a grid reads it (through a
// recordset of the order), the fields `fields` compared.
std::string RowsOf(db::Database& po, const std::string& number, const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    db::Recordset rs = OrderRows(po, number);
    try {
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string line;
            for (const std::string& f : fields) line += ValueText(GridValueOf(rs(f))) + "\t";
            rows.push_back(std::move(line));
        }
    } catch (...) {
        rs.Close();
        throw;
    }
    rs.Close();
    return RowsText(std::move(rows));
}

// The products and the orders, opened before a due-in update's or a receipt's transaction begins (nothing
// is held yet); false, with the failure kept, when they cannot be opened.
bool OpenOrderDatabases(OfficeState& st, db::Workspace& ws, db::Database& products, db::Recordset& table,
                        db::Database& po, std::optional<rt::RuntimeError>& openFailure) {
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
}

}  // namespace

std::optional<OrderSeen> OrderAsShown(const std::vector<std::string>& fields, const std::vector<ui::GridRow>& shown,
                                      const std::string& number) {
    const auto key =
        std::find_if(fields.begin(), fields.end(), [](const std::string& f) { return SameName(f, "PO Number"); });
    if (key == fields.end()) return std::nullopt;
    const size_t k = static_cast<size_t>(key - fields.begin());
    std::vector<std::string> rows;
    for (const ui::GridRow& r : shown) {
        // The store finds an order's rows by its number ignoring case, as the grid's query does.
        if (r.Cells.size() != fields.size()) continue;
        const bool ofTheOrder = r.Cells[k].kind == ui::GridValue::Kind::Text && SameName(r.Cells[k].text, number);
        if (number != kEveryOrder && !ofTheOrder) continue;
        std::string line;
        for (const ui::GridValue& v : r.Cells) line += ValueText(v) + "\t";
        rows.push_back(std::move(line));
    }
    if (rows.empty()) return std::nullopt;
    return OrderSeen{fields, RowsText(std::move(rows))};
}

OrderSeen OrderRowsSeen(OfficeState& st, const std::string& number) {
    db::Database po = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
    try {
        OrderSeen seen;
        {
            db::Recordset rs = OrderRows(po, number);
            for (int i = 0; i < rs.FieldCount(); ++i) seen.fields.push_back(rs.Fields(i).Name());
            rs.Close();
        }
        seen.rows = RowsOf(po, number, seen.fields);
        po.Close();
        return seen;
    } catch (...) {
        po.Close();
        throw;
    }
}

std::string OrderChangedText(const std::string& number, const std::string& done) {
    return "Purchase Order " + number +
           " was changed at another station after it was shown: a row was added, changed or deleted.  Nothing was " +
           done + "; select the order again to see it as it stands.";
}

bool DeleteOrder(OfficeState& st, const std::string& number, const OrderSeen* seen) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database po;
    suite::TransactionForm form = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (DeleteOrder)",
                                                                 suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = "In Sub DeleteOrder.  ERROR: ";
    form.otherBeep = true;
    std::optional<rt::RuntimeError> openFailure;
    suite::PostingNotes notes;
    const bool every = number == kEveryOrder;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes,
        [&] {
            try {
                if (!po.isOpen()) po = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
            } catch (const rt::RuntimeError& e) {
                openFailure = e;
                return false;
            }
            return true;
        },
        [&] {
            // The orders as the user last saw them, asked again of the store as it stands.
            if (seen && RowsOf(po, number, seen->fields) != seen->rows) {
                notes.Keep({every ? EveryOrderChangedText() : OrderChangedText(number, "deleted"), suite::box::kNotice,
                            form.title, false, false});
                return false;
            }
            if (every) po.Execute("DELETE FROM [PO]", db::dbFailOnError);
            else po.Execute("DELETE FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)}, db::dbFailOnError);
            return true;
        },
        [] {});
    if (po.isOpen()) {
        try {
            po.Close();
        } catch (const rt::RuntimeError&) {
        }
    }
    if (openFailure) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(openFailure->description(), form.leadIn, openFailure->number(), true),
                   suite::box::kNotice, form.title);
    }
    return outcome == suite::TransactionOutcome::Succeeded;
}

std::string EveryOrderChangedText() {
    return "The purchase orders were changed at another station after they were shown: a row was added, changed or "
           "deleted.  Nothing was deleted; the orders are shown again as they stand.";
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

DueInResult UpdateDueIn(OfficeState& st, const std::string& number, const OrderSeen* seen) {
    DueInResult result;
    const bool add = st.FormArgs.ModeWord == 0;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products;
    db::Database po;
    db::Recordset table;
    db::Recordset rows;

    suite::TransactionForm form = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (UpdateDueIn)",
                                                                 suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = "In Sub UpdateDueIn.  ERROR: ";
    form.otherBeep = true;
    form.anyBeginErrorOffersRetry = false;

    std::optional<rt::RuntimeError> openFailure;
    suite::PostingNotes notes;
    // Added again after a save that was not known, the due-in would count the order twice: asked first.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "due-in " + number);
    const suite::Work work = suite::OneEntry(
        {number + (add ? " added" : " replaced"), "the due-in update of purchase order " + number}, rt::Now());
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] { return OpenOrderDatabases(st, ws, products, table, po, openFailure); },
        [&] {
            result.itemsupdated = 0;
            result.found = true;
            // The order as the user last saw it, asked again of the store as it stands.
            if (seen && RowsOf(po, number, seen->fields) != seen->rows) {
                notes.Keep({OrderChangedText(number, "updated"), suite::box::kNotice, form.title, false, false});
                return false;
            }
            rows = OrderRows(po, number);
            if (rows.Eof()) {
                result.found = false;
                return true;
            }
            for (; !rows.Eof(); rows.MoveNext()) {
                table.SeekRow("=", {rows("Product Code")});
                if (table.NoMatch()) continue;
                const Money ordered = ZeroIfNull(rows("Quantity Ordered"));
                const Money dueIn = add ? ZeroIfNull(table("Due In")) + ordered : ordered;
                table.Edit();
                table.Fields("Due In").setValue(dueIn);
                table.Update();
                ++result.itemsupdated;
            }
            return true;
        },
        [&] {
            if (table.isOpen() && table.EditMode() != db::dbEditNone) table.CancelUpdate();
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
    return result;
}

ReceiptResult UpdateInventory(OfficeState& st, const OrderSeen* seen) {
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
        [&] { return OpenOrderDatabases(st, ws, products, table, po, openFailure); },
        [&] {
            result.itemsupdated = 0;
            // The order as the user last saw it, asked again of the store as it stands: another office may
            // have received it meanwhile, or changed, deleted or added a row.
            if (seen && RowsOf(po, number, seen->fields) != seen->rows) {
                notes.Keep({OrderChangedText(number, "received"), suite::box::kNotice, form.title, false, false});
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
