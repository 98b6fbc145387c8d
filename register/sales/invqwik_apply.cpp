#include "register/sales/invqwik_apply.h"

#include "common/fieldhelpers.h"
#include "common/moneytext.h"
#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "register/core/audit.h"
#include "register/core/dbretry.h"
#include "register/core/totals.h"

namespace {

// A shown or typed amount read as the window reads it: cleaned, then its number (0 when none).
Money AmountOf(std::string text) {
    text = rt::Trim(text);
    suite::CleanMoneyText(text);
    return suite::MoneyOfText(text);
}

}  // namespace

QuickLookup getinventory2(RegisterState& st, const std::string& code) {
    db::Recordset& p = st.DbHandles.Product1;
    QuickLookup out;
    st.DialogExchange.DialogResult = 0;
    DbStepRule rule(st, "  (getinventory2)", "In Sub getinventory2.  ERROR: ");
    const bool ok = rule.Step([&] {
        p.Seek("=", {code});
        if (p.NoMatch()) return;
        out.found = true;
        const Money cost = suite::NullToZero(p("Current Cost")).toMoney();
        const Money average = suite::NullToZero(p("Average Cost")).toMoney();
        out.cost = rt::Format(cost, "########0.00");
        out.average = rt::Format(average.isNegative() || average.isZero() ? cost : average, "########0.00");
        out.inventory = rt::Format(suite::NullToZero(p("Inventory Qty")).toMoney(), st.Station.QuantityFormat);
        out.description = suite::NullToText(p("Description One"));
    });
    if (!ok) {
        st.DialogExchange.PostFailed = 1;
        out.found = false;
    }
    if (!out.found) st.DialogExchange.DialogResult = 1;
    ui::SetMousePointer(RegisterPointer(st));
    return out;
}

Money QuickAverage(Money onHand, Money adjustment, Money newCost, Money oldAverage, Money oldCost) {
    if (adjustment <= Money()) return Money();
    if (onHand <= Money() || (oldAverage <= Money() && oldCost <= Money())) return newCost;
    const Money base = oldAverage > Money() ? oldAverage : oldCost;
    const Money total = onHand * base + adjustment * newCost;
    Money q = total / (onHand + adjustment);
    return RoundCents(q);
}

QuickApplyResult QuickApply(RegisterState& st, const QuickApplyInput& in) {
    QuickApplyResult out;
    const std::string& qtyMask = st.Station.QuantityFormat;
    // 1. The adjustment as typed.
    std::string adj = in.adjustment;
    suite::CleanMoneyText(adj);
    const Money adjustment = AmountOf(adj);
    out.adjustmentText = adjustment.toString();
    // 5. The new cost to cents as the box shows it.
    std::string cost = in.newCost;
    suite::CleanMoneyText(cost);
    const Money newCost = AmountOf(rt::Format(AmountOf(cost), "#########.00"));
    out.newCostText = rt::Format(newCost, "#########.00");
    // 6. The costs as the look-up shows them, of the record as it stands at the apply (another station may
    // have received stock at another cost since the look-up): worked out inside the transaction below. A
    // cost box left as the look-up filled it is the cost as it stands, not the one shown then.
    const bool costTyped = in.newCost != in.shownCost;
    Money writtenCost = newCost;
    const bool averaging = st.Settings.Cells[SysDefCell::NoAverageCost] != 1 && in.updateAverage;

    db::Recordset& p = st.DbHandles.Product1;
    Money outOfRange, newQty, newAverage;
    bool rangeBox = false;
    // Whatever no step trapped, at any place: its text and "  (getinventory2)", Retry and Cancel (a failing
    // BeginTrans always offers Retry; elsewhere only a lock).
    auto form = suite::TransactionForm::Tagged(RegisterTitle(st), "  (getinventory2)", suite::OtherErrorBox::TextAndTag,
                                               suite::box::kLock);
    form.anyBeginErrorOffersRetry = true;
    suite::PostingNotes notes;
    // An earlier adjustment whose save was not known is asked about first; the doubt names that one entry,
    // never another of the same item and quantity entered later.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "quick inventory");
    const suite::Work work = suite::OneEntry(
        {in.code + "\n" + adjustment.toString() + "\n" + newCost.toString(),
         "the adjustment of " + in.code + " by " + adjustment.toString()},
        rt::Now());
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work,
        [&] {
            st.DialogExchange.DialogResult = 0;
            st.DialogExchange.PostFailed = 0;
            rangeBox = false;
            newQty = newAverage = Money();
            return true;
        },
        [&] {
            DbStepRule rule(st, "  (getinventory2)", "In Sub getinventory2.  ERROR: ", &notes);
            bool found = false;
            Money onHand, costNow, averageNow;
            if (!rule.Step([&] {
                    p.Seek("=", {in.code});
                    found = !p.NoMatch();
                    if (!found) return;
                    onHand = suite::NullToZero(p("Inventory Qty")).toMoney();
                    costNow = suite::NullToZero(p("Current Cost")).toMoney();
                    averageNow = suite::NullToZero(p("Average Cost")).toMoney();
                })) {
                st.DialogExchange.PostFailed = 1;
                return false;
            }
            if (!found) {
                st.DialogExchange.DialogResult = 1;
                return false;
            }
            // 2. to 4. On hand as the record holds it now, in the quantity format's decimals.
            onHand = AmountOf(rt::Format(onHand, qtyMask));
            newQty = onHand + adjustment;
            if (!InsideLimits(newQty) && !newQty.isZero()) {
                rangeBox = true;
                outOfRange = newQty;
                return false;
            }
            // The costs as the look-up would show them now.
            const Money oldCost = AmountOf(rt::Format(costNow, "########0.00"));
            const Money oldAverage =
                AmountOf(rt::Format(averageNow.isNegative() || averageNow.isZero() ? costNow : averageNow, "########0.00"));
            writtenCost = costTyped ? newCost : AmountOf(rt::Format(oldCost, "#########.00"));
            if (!InsideLimits(writtenCost)) {
                rangeBox = true;
                outOfRange = writtenCost;
                return false;
            }
            newQty = AmountOf(rt::Format(newQty, qtyMask));
            if (averaging) newAverage = QuickAverage(onHand, adjustment, writtenCost, oldAverage, oldCost);
            if (!rule.Step([&] {
                    if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
                    p.Edit();
                    p.Fields("Inventory Qty").setValue(newQty);
                    p.Fields("Current Cost").setValue(writtenCost);
                    if (newAverage > Money()) p.Fields("Average Cost").setValue(newAverage);
                    p.Update();
                })) {
                st.DialogExchange.PostFailed = 1;
                return false;
            }
            return true;
        },
        [&] {
            try {
                if (p.isOpen() && p.EditMode() != db::dbEditNone) p.CancelUpdate();
            } catch (const rt::RuntimeError&) {
            }
            ui::SetMousePointer(RegisterPointer(st));
            // The range box comes once the store is let go, before any kept box.
            if (rangeBox) NumberCheck(outOfRange);
        });
    if (outcome == suite::TransactionOutcome::SavedBefore) {
        // The server saved it when the connection broke: it is not made again.
        if (suite::SavedBeforeIsThis(doubt, work.what, RegisterTitle(st))) {
            out.written = true;
            out.summary = "Last Item Updated: " + in.code;
        }
        return out;
    }
    if (outcome != suite::TransactionOutcome::Succeeded) {
        if (outcome == suite::TransactionOutcome::Untrapped || outcome == suite::TransactionOutcome::NotKnown)
            st.DialogExchange.PostFailed = 1;
        return out;
    }
    // Written: the summary line, the audit line.
    std::string averageText;
    if (newAverage > Money()) averageText = ", " + rt::Format(newAverage, st.Station.MoneyFormat);
    out.written = true;
    out.adjustmentText = rt::Format(newQty, qtyMask);
    out.newCostText = rt::Format(writtenCost, "#########.00");
    out.summary = "Last Item Updated: " + in.code + ", " + rt::Format(newQty, qtyMask) + ", " +
                  rt::Format(writtenCost, st.Station.MoneyFormat) + averageText;
    ui::SetMousePointer(RegisterPointer(st));
    const auto s = static_cast<size_t>(kScratchLine);
    st.SaleLine.ProductCode[s] = in.code;
    st.SaleLine.Quantity[s] = adjustment;
    AuditLog(st, AuditEvent::QuickAdjustLine);
    return out;
}
