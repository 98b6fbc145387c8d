#include "office/purchasing/ordering.h"

#include <chrono>
#include <thread>

#include "common/dbretry.h"
#include "common/transaction.h"
#include "office/purchasing/purchaseorders.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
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

Money OrderingQuantity(const db::Variant& v) { return v.IsNull() ? Money() : v.toMoney(); }

// One click of the menu: the query parts it found, put back where an action finds nothing or fails.
class OrderingClick {
public:
    OrderingClick(OfficeState& st, OrderingScreen& screen)
        : st_(st), screen_(screen), q_(screen.Grid().GridQuery()), saved_(q_),
          rule_(st, OfficeRetryLimits(st), kOrderingLockTag, kOrderingLeadIn), title_(suite::BoxTitle(st)) {}

    void run(int index) {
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

    void putBack() {
        q_.SelectPart = saved_.SelectPart;
        q_.WherePart = saved_.WherePart;
        q_.OrderPart = saved_.OrderPart;
        step([&] { screen_.Grid().requery(); });
    }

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
        return rs.Bof() && rs.Eof();
    }

    void calculate();
    void create();
    void zero();

    OfficeState& st_;
    OrderingScreen& screen_;
    GridQueryRecord& q_;
    const GridQueryRecord saved_;
    suite::DbStepRule rule_;
    const std::string title_;
};

void OrderingClick::calculate() {
    const std::string answer =
        ui::InputBox("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.",
                     "Calculate Purchase Order Ordering Quantities", "");
    if (answer.empty()) return;
    ui::Hourglass busy;
    const std::string vendor = rt::Trim(answer);
    q_.WherePart = rt::UCase(vendor) == "ALL" ? "" : VendorWherePart(vendor);
    q_.OrderPart.clear();
    if (!step([&] { screen_.reselect(); })) return putBack();
    if (noRows()) {
        ui::MsgBox("Cannot find any records for Vendor Code: " + vendor, ui::vbOKOnly + ui::vbExclamation, title_);
        return putBack();
    }

    db::Recordset& rs = screen_.Grid().GridRecordset();
    db::Database& products = screen_.Grid().GridDatabase();
    int32_t reorders = 0, satisfied = 0;
    suite::TransactionForm form =
        suite::TransactionForm::Tagged(title_, kOrderingLockTag, suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = kOrderingLeadIn;
    form.otherBeep = true;
    bool failed = false;
    if (!step([&] { rs.MoveFirst(); })) return putBack();
    while (!rs.Eof()) {
        const std::string batchStart = rs.Bookmark();
        const int32_t reordersBefore = reorders, satisfiedBefore = satisfied;
        suite::PostingNotes notes;
        const auto outcome = suite::RunTransaction(
            form, notes,
            [&] {
                rs.setBookmark(batchStart);
                reorders = reordersBefore;
                satisfied = satisfiedBefore;
                return true;
            },
            [&] {
                // The store is held from here to the commit: rows only, no box, no events.
                rt::Pacer pacer;
                while (!rs.Eof()) {
                    const db::Variant pack = rs("Order In Qty Of");
                    const OrderQuantity q = OrderQuantityOf(
                        OrderingQuantity(rs("Inventory Qty")), OrderingQuantity(rs("Due In")),
                        OrderingQuantity(rs("Reorder Point")), OrderingQuantity(rs("Reorder Up To")),
                        pack.IsNull() ? 0 : static_cast<int32_t>(pack.toInt64()));
                    if (q.reorder) ++reorders;
                    if (q.satisfied) ++satisfied;
                    products.Execute("UPDATE [Product1] SET [Order Qty] = ? WHERE [Product Code] = ?",
                                     {db::Variant(q.quantity), rs("Product Code")}, db::dbFailOnError);
                    rs.MoveNext();
                    if (pacer.Due()) break;
                }
                return true;
            },
            [] {});
        if (outcome != suite::TransactionOutcome::Succeeded) {
            failed = true;
            break;
        }
        // Between batches, with nothing held: Escape, or a click on the grid answered Yes, stops here.
        screen_.LetEventsRun();
        if (screen_.Grid().stopcalc() == 1) break;
        // A register waiting for the store looks again every few milliseconds: leave it room to record
        // its sale before the next batch takes the store.
        if (!rs.Eof()) std::this_thread::sleep_for(kOrderingGap);
    }
    if (failed) return putBack();
    ui::MsgBox(OrderSummaryText(vendor, reorders, satisfied), ui::vbOKOnly, title_);
}

void OrderingClick::create() {
    const std::string proposal = screen_.ShowPOname();
    if (st_.FormArgs.PONumber.empty() || st_.FormArgs.VendorCode.empty()) return putBack();
    ui::Hourglass busy;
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
    if (!step([&] { products.Execute("UPDATE [PRODUCT1] SET [Order Qty] = 0 ", db::dbFailOnError); }))
        return putBack();
    if (!step([&] { screen_.refresh(); })) return putBack();
}

}  // namespace

OrderQuantity OrderQuantityOf(Money inventory, Money dueIn, Money reorderPoint, Money reorderUpTo, int32_t pack) {
    OrderQuantity r;
    const Money onHand = inventory + dueIn;
    if (onHand > reorderPoint) return r;
    const Money wanted = reorderUpTo - onHand;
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
    return " where [Vendor Code] = " + db::SqlLiteral(db::Variant(vendor)) + " ";
}

std::string VendorToOrderWherePart(const std::string& vendor) {
    return " where [Vendor Code] = " + db::SqlLiteral(db::Variant(vendor)) + " AND [Order Qty] > 0";
}

void OrderingMenu(OfficeState& st, OrderingScreen& screen, int index) { OrderingClick(st, screen).run(index); }

}  // namespace office
