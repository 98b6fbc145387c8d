/*
 * Carries out the ordering menu's commands on the product grid: working out order quantities,
 * creating a purchase order from them, and setting them to zero. Each click makes one
 * OrderingClick, which changes the grid's own query record in place, has the grid select again and
 * then works on the grid's recordset. When nothing is found or a step fails, putBack restores the
 * query saved at the start. The quantity rule, the summary and the where clauses are free
 * functions that keep no state.
 */
#include "office/purchasing/ordering.h"

#include <chrono>
#include <thread>

#include "common/dbretry.h"
#include "common/transactionbatches.h"
#include "office/purchasing/purchaseorders.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// The menu's boxes all name CreatePO.
constexpr const char* kOrderingLockTag = "  (CreatePO)";
constexpr const char* kOrderingLeadIn = "In Sub CreatePO.  ERROR: ";
// The pause between two batches of the calculation.
constexpr std::chrono::milliseconds kOrderingGap{10};

// A Null quantity counts as zero, so a product with no Due In or Reorder Point still goes through
// the calculation.
Money OrderingQuantity(const db::Variant& v) { return v.IsNull() ? Money() : v.toMoney(); }

// One click of the menu: the query parts it found, put back where an action finds nothing or fails.
class OrderingClick {
public:
    OrderingClick(OfficeState& st, OrderingScreen& screen)
        : st_(st), screen_(screen), q_(screen.Grid().GridQuery()), saved_(q_),
          rule_(st, OfficeRetryLimits(st), kOrderingLockTag, kOrderingLeadIn), title_(suite::BoxTitle(st)) {}

    void run(int index) {
        // stopcalc is 0 while an action runs and 1 otherwise. A 1 set by the grid in the meantime
        // is the signal that makes Calculating::between stop.
        screen_.Grid().stopcalc() = 0;
        q_.SelectPart = "SELECT * FROM [Product1]";
        switch (index) {
            case 0: calculate(); break;
            case 1: create(); break;
            case 3: zero(); break;
            default: break;
        }
        finish();
    }

private:
    bool step(const std::function<void()>& f) { return rule_.Step(f); }

    // Restores the query as it was before run() changed SelectPart. The result of the requery is
    // not looked at, since this is already the way out after a failure.
    void putBack() {
        q_.SelectPart = saved_.SelectPart;
        q_.WherePart = saved_.WherePart;
        q_.OrderPart = saved_.OrderPart;
        step([&] { screen_.Grid().requery(); });
    }

    // Reached after every action, including those that returned early through putBack. An error
    // while formatting columns is dropped because it concerns only the grid's look.
    void finish() {
        screen_.Grid().stopcalc() = 1;
        ui::SetMousePointer(ui::vbDefault);
        try {
            screen_.Grid().formatcolumns();
        } catch (const rt::RuntimeError&) {
        }
    }

    bool noRows() {
        db::Recordset& rs = screen_.Grid().GridRecordset();
        // Bof and Eof true together mean an empty recordset; either one alone can also be true
        // when there are rows.
        return rs.Bof() && rs.Eof();
    }

    void calculate();
    void create();
    void zero();

    OfficeState& st_;
    OrderingScreen& screen_;
    GridQueryRecord& q_;
    // Must stay declared after q_: members are initialised in declaration order, and this copy is
    // taken from q_.
    const GridQueryRecord saved_;
    suite::DbStepRule rule_;
    const std::string title_;
};

void OrderingClick::calculate() {
    const std::string answer =
        ui::InputBox("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.",
                     "Calculate Purchase Order Ordering Quantities", "");
    // An empty answer, which Cancel also gives, leaves the where and order parts untouched.
    if (answer.empty()) return;
    ui::Hourglass busy;
    const std::string vendor = rt::Trim(answer);
    // ALL is recognised in any case and with spaces around it, so " all " gives an empty where
    // part and selects every product.
    q_.WherePart = rt::UCase(vendor) == "ALL" ? "" : VendorWherePart(vendor);
    q_.OrderPart.clear();
    if (!step([&] { screen_.reselect(); })) return putBack();
    if (noRows()) {
        ui::MsgBox("Cannot find any records for Vendor Code: " + vendor, ui::vbOKOnly + ui::vbExclamation, title_);
        return putBack();
    }

    struct Counts {
        int32_t reorders = 0, satisfied = 0;
    };
    // Each product's quantities read inside the batch that writes its Order Qty.
    class Calculating final : public suite::RecordsetBatch<Counts> {
    public:
        Calculating(db::Recordset& rs, db::Database& products, Counts& counts, OrderingScreen& screen)
            : RecordsetBatch(rs, counts), products_(products), counts_(counts), screen_(screen) {}
        void step() override {
            const db::Variant pack = rows_("Order In Qty Of");
            const OrderQuantity q = OrderQuantityOf(
                OrderingQuantity(rows_("Inventory Qty")), OrderingQuantity(rows_("Due In")),
                OrderingQuantity(rows_("Reorder Point")), OrderingQuantity(rows_("Reorder Up To")),
                pack.IsNull() ? 0 : static_cast<int32_t>(pack.toInt64()));
            if (q.reorder) ++counts_.reorders;
            if (q.satisfied) ++counts_.satisfied;
            // Runs for each product, not only those to reorder, so a product that needs nothing
            // has an earlier Order Qty overwritten.
            products_.Execute("UPDATE [Product1] SET [Order Qty] = ? WHERE [Product Code] = ?",
                              {db::Variant(q.quantity), rows_("Product Code")}, db::dbFailOnError);
        }
        void release() override {}
        // Each product's Order Qty is worked out from its quantities and set: run again, the same is set.
        bool runsAgainWhole() const override { return true; }
        bool between(bool more) override {
            // Nothing held: Escape, or a click on the grid answered Yes, stops here.
            screen_.LetEventsRun();
            if (screen_.Grid().stopcalc() == 1) return false;
            // A register waiting for the store looks again every few milliseconds: leave it room to record
            // its sale before the next batch takes the store.
            if (more) std::this_thread::sleep_for(kOrderingGap);
            return true;
        }

    private:
        db::Database& products_;
        Counts& counts_;
        OrderingScreen& screen_;
    };

    db::Recordset& rs = screen_.Grid().GridRecordset();
    Counts counts;
    suite::BatchForm form;
    form.transaction =
        suite::TransactionForm::Tagged(title_, kOrderingLockTag, suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.transaction.leadIn = kOrderingLeadIn;
    form.transaction.otherBeep = true;
    // The name "ordering" is also in the list that StartUp passes to SettleKept; the two must stay
    // the same for work left in doubt here to be asked about at the next start.
    form.doubt = &suite::KeptDoubt(st_, "ordering");
    form.doubtTold = "the ordering for purchase order " + st_.FormArgs.PONumber;
    form.doubtAdvice = "look at the purchase order, then order again what is still to be ordered.";
    if (!step([&] { rs.MoveFirst(); })) return putBack();
    Calculating steps(rs, screen_.Grid().GridDatabase(), counts, screen_);
    // If no row is left at this point, the batches are skipped and it does not count as a failure;
    // the summary then shows zero items.
    const bool failed = !rs.Eof() && suite::RunBatches(form, steps).outcome == suite::BatchOutcome::Failed;
    const int32_t reorders = counts.reorders, satisfied = counts.satisfied;
    if (failed) return putBack();
    // The query is not put back after a success, so the grid goes on showing the rows just
    // calculated.
    ui::MsgBox(OrderSummaryText(vendor, reorders, satisfied), ui::vbOKOnly, title_);
}

void OrderingClick::create() {
    const std::string proposal = screen_.ShowPOname();
    // ShowPOname's outcome is read from FormArgs: without both a number and a vendor, nothing is
    // created and the grid returns to its earlier rows.
    if (st_.FormArgs.PONumber.empty() || st_.FormArgs.VendorCode.empty()) return putBack();
    ui::Hourglass busy;
    // Selects only rows with a quantity above zero, so quantities must have been calculated or
    // entered before an order can be created.
    q_.WherePart = VendorToOrderWherePart(st_.FormArgs.VendorCode);
    q_.OrderPart.clear();
    if (!step([&] { screen_.reselect(); })) return putBack();
    if (noRows()) {
        ui::MsgBox("Cannot find any items to order for Vendor: " + st_.FormArgs.VendorCode,
                   ui::vbOKOnly + ui::vbExclamation, title_);
        return putBack();
    }
    // The number is taken, and the counter advanced, before a row is written: a creation that fails
    // has used its number too.
    if (!TakePONumber(st_, proposal)) return putBack();
    CreatePO(st_, screen_.Grid().GridRecordset());
}

void OrderingClick::zero() {
    if (ui::MsgBox("All values in the Qrder Qty column will be returned to zero.", ui::vbOKCancel + ui::vbExclamation,
                   "Zeroing Order Quantity") != ui::vbOK)
        return;
    ui::Hourglass busy;
    db::Database& products = screen_.Grid().GridDatabase();
    // There is no where clause: the whole product table is set to zero, whichever vendor's rows
    // the grid is showing.
    if (!step([&] { products.Execute("UPDATE [PRODUCT1] SET [Order Qty] = 0 ", db::dbFailOnError); }))
        return putBack();
    // The update went past the grid's recordset, so the grid has to be refreshed afterwards.
    if (!step([&] { screen_.refresh(); })) return putBack();
}

}  // namespace

// Stock on hand plus stock due in is held against the reorder point, then filled to the
// reorder-up-to level. With inventory 3, due in 2, reorder point 5 and up to 20, 15 are wanted:
// pack 1 orders 15, pack 6 orders 18. A pack of zero or less orders nothing and sets neither flag.
OrderQuantity OrderQuantityOf(Money inventory, Money dueIn, Money reorderPoint, Money reorderUpTo, int32_t pack) {
    OrderQuantity r;
    const Money onHand = inventory + dueIn;
    // Only more than the reorder point ends it here; stock exactly at the point goes on to be
    // ordered.
    if (onHand > reorderPoint) return r;
    const Money wanted = reorderUpTo - onHand;
    // Single units are not rounded, so a fractional need is ordered as it is. Only this branch
    // reports satisfied; a larger pack with nothing wanted leaves both flags unset.
    if (pack == 1) {
        if (wanted > Money()) {
            r.quantity = wanted;
            r.reorder = true;
        } else {
            r.satisfied = true;
        }
    } else if (pack > 1 && wanted > Money()) {
        // The smallest whole number of packs that reaches the wanted quantity.
        const int64_t packRaw = static_cast<int64_t>(pack) * Money::kScale;
        // Adding packRaw - 1 makes the integer division round up: 15 wanted in packs of 6 gives 3
        // packs, while 12 gives exactly 2. The pack is widened to 64 bits before scaling so that
        // the product does not overflow 32 bits.
        const int64_t packs = (wanted.raw() + packRaw - 1) / packRaw;
        r.quantity = Money::fromRaw(packs * packRaw);
        r.reorder = true;
    }
    return r;
}

std::string OrderSummaryText(const std::string& answer, int32_t reorders, int32_t satisfied) {
    std::string text = "Vendor code:  " + answer + "\rLine Items Requiring Reorder:  " + std::to_string(reorders);
    if (satisfied > 0)
        text += "\r\r (Another " + std::to_string(satisfied) +
                " Line Item's inventories are at the reorder point but  INVENTORY - DUE IN >= REORDER UP TO "
                "quantity.)";
    return text;
}

std::string VendorWherePart(const std::string& vendor) {
    // The leading space keeps the clause apart from SelectPart, which ends without one. The code
    // is typed text, so it goes through SqlLiteral instead of being quoted by hand.
    return " where [Vendor Code] = " + db::SqlLiteral(db::Variant(vendor)) + " ";
}

std::string VendorToOrderWherePart(const std::string& vendor) {
    // A Null Order Qty is left out as well, since comparing Null with 0 is not true in SQL.
    return " where [Vendor Code] = " + db::SqlLiteral(db::Variant(vendor)) + " AND [Order Qty] > 0";
}

// A new object for each click means that the saved query is the one in force when that click
// began.
void OrderingMenu(OfficeState& st, OrderingScreen& screen, int index) { OrderingClick(st, screen).run(index); }

}  // namespace office
