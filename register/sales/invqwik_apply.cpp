#include "register/sales/invqwik_apply.h"

#include "common/fieldhelpers.h"
#include "common/posboth.h"
#include "platform/db/db_errors.h"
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
    if (auto m = Money::parse(rt::Trim(text))) return *m;
    return Money::fromDouble(rt::Val(text));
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
    // 6. The shown costs, as the look-up showed them.
    const Money oldAverage = AmountOf(in.shownAverage), oldCost = AmountOf(in.shownCost);
    const bool averaging = st.Settings.Cells[SysDefCell::NoAverageCost] != 1 && in.updateAverage;

    db::Recordset& p = st.DbHandles.Product1;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    for (;;) {
        suite::PostingNotes notes;
        DbStepRule rule(st, "  (getinventory2)", "In Sub getinventory2.  ERROR: ", &notes);
        st.DialogExchange.DialogResult = 0;
        st.DialogExchange.PostFailed = 0;
        Money outOfRange;
        bool rangeBox = false, found = false;
        Money newQty, newAverage;
        bool begun = false;
        try {
            ws.BeginTrans();
            begun = true;
        } catch (const rt::RuntimeError& e) {
            notes.Keep({e.description() + "  (getinventory2)", 5 + 16, RegisterTitle(st), false, true});
            st.DialogExchange.PostFailed = 1;
        }
        Money onHand;
        if (begun && rule.Step([&] {
                p.Seek("=", {in.code});
                found = !p.NoMatch();
                if (found) onHand = suite::NullToZero(p("Inventory Qty")).toMoney();
            })) {
            if (!found) {
                st.DialogExchange.DialogResult = 1;
            } else {
                // 2. to 4. On hand as the record holds it now, in the quantity format's decimals.
                onHand = AmountOf(rt::Format(onHand, qtyMask));
                newQty = onHand + adjustment;
                if (!InsideLimits(newQty) && !newQty.isZero()) {
                    rangeBox = true;
                    outOfRange = newQty;
                } else if (!InsideLimits(newCost)) {
                    rangeBox = true;
                    outOfRange = newCost;
                } else {
                    newQty = AmountOf(rt::Format(newQty, qtyMask));
                    if (averaging) newAverage = QuickAverage(onHand, adjustment, newCost, oldAverage, oldCost);
                    rule.Step([&] {
                        if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
                        p.Edit();
                        p.Fields("Inventory Qty").setValue(newQty);
                        p.Fields("Current Cost").setValue(newCost);
                        if (newAverage > Money()) p.Fields("Average Cost").setValue(newAverage);
                        p.Update();
                    });
                }
            }
        } else if (begun) {
            st.DialogExchange.PostFailed = 1;
        }
        if (rule.failedError() != 0) st.DialogExchange.PostFailed = 1;
        const bool write = begun && found && !rangeBox && st.DialogExchange.PostFailed == 0;
        if (write) {
            try {
                ws.CommitTrans();
            } catch (const rt::RuntimeError& e) {
                notes.Keep({e.description() + "  (getinventory2)", 5 + 16, RegisterTitle(st), false,
                            db::IsLockError(e.number())});
                st.DialogExchange.PostFailed = 1;
            }
        }
        if (!write || st.DialogExchange.PostFailed != 0) {
            try {
                if (p.EditMode() != db::dbEditNone) p.CancelUpdate();
            } catch (const rt::RuntimeError&) {
            }
            if (begun && ws.InTransaction()) {
                try {
                    ws.Rollback();
                } catch (const rt::RuntimeError&) {
                }
            }
            ui::SetMousePointer(RegisterPointer(st));
            // The boxes come once the store is let go.
            if (rangeBox) NumberCheck(outOfRange);
            if (notes.ShowAll()) continue;
            return out;
        }
        // Written: the summary line, the audit line.
        std::string averageText;
        if (newAverage > Money()) averageText = ", " + rt::Format(newAverage, st.Station.MoneyFormat);
        out.written = true;
        out.adjustmentText = rt::Format(newQty, qtyMask);
        out.summary = "Last Item Updated: " + in.code + ", " + rt::Format(newQty, qtyMask) + ", " +
                      rt::Format(newCost, st.Station.MoneyFormat) + averageText;
        ui::SetMousePointer(RegisterPointer(st));
        const auto s = static_cast<size_t>(kScratchLine);
        st.SaleLine.ProductCode[s] = in.code;
        st.SaleLine.Quantity[s] = adjustment;
        AuditLog(st, AuditEvent::QuickAdjustLine);
        return out;
    }
}
