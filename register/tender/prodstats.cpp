/*
 * Posts one sold, returned or voided line to its product's running figures as a read, change and
 * write of a single table row. The reading step finds the row and leaves it in edit mode, the
 * arithmetic then works on the figures in memory, and the writing step saves them into that same
 * row. The table's current row is the link between reading and writing, so nothing may move it or
 * cancel the edit in between. Database work runs in DbStepRule steps, and a failed one sets
 * PostFailed, which the caller must test before going on.
 */
#include "register/tender/prodstats.h"

#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/core/messages.h"
#include "register/core/numbering.h"
#include "register/core/totals.h"
#include "register/tender/postfields.h"

namespace {

using postfields::Amount;

using postfields::DropEdit;

}  // namespace

void getproductshort(RegisterState& st, const std::string& code, ProductSalesRecord& ps,
                     suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.Product1;
    DbStepRule rule(st, "  (getproductshort)", "In Sub getproductshort.  (ERROR: ", notes);
    suite::DbStepRule::Form form;
    form.lockBeep = true;  // a beep before either box
    rule.setForm(form);
    // Shared way out of a failed step: the edit is dropped so the product's row is not left open
    // for editing, while the table itself stays open.
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        DropEdit(rs);
    };
    // Cleared before the seek, so a product that is missing or cannot be read does not keep the
    // previous product's flag.
    st.CurrentProduct.KitOrCarryAlong = 0;
    bool found = false;
    if (!rule.Step([&] {
            // The seek moves the current row, so an edit still open from an earlier try or product
            // is cancelled first.
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            rs.SeekRow("=", {code});
            found = !rs.NoMatch();
        }))
        return fail();
    if (!found) {
        RecordChanged(st, 1, notes);
        st.DialogExchange.PostFailed = 1;
        return;
    }
    if (!rule.Step([&] { rs.Edit(); })) return fail();
    if (!rule.Step([&] {
            ps.DaySales = Amount(rs, "Day Sales");
            ps.MonthSales = Amount(rs, "Month Sales");
            ps.YearSales = Amount(rs, "Year Sales");
            ps.LifeSales = Amount(rs, "Life Sales");
            ps.ConsignmentSales = Amount(rs, "Consignment Sales");
            ps.DayQty = Amount(rs, "Day Qty");
            ps.MonthQty = Amount(rs, "Month Qty");
            ps.YearQty = Amount(rs, "Year Qty");
            ps.LifeQty = Amount(rs, "Life Qty");
            ps.ConsignmentQty = Amount(rs, "Consignment Qty");
            if (rt::UCase(suite::NullToText(rs("Kitted/Carry Along"))) == "K") st.CurrentProduct.KitOrCarryAlong = 1;
            // A Null reads as 0, and a stored 3 or -1 becomes 0. The range is tested on the wide
            // value before the cast, so 65537 cannot turn into 1.
            const int64_t commission = suite::NullToZero(rs("Commission Code")).toLong();
            ps.CommissionCode = commission < 0 || commission > 2 ? 0 : static_cast<int16_t>(commission);
            ps.CommissionEmployee = ps.CommissionCode == 2 ? suite::NullToText(rs("Employee ID")) : std::string();
        }))
        return fail();
}

void ChangeProductSales(const RegisterState& st, ProductSalesRecord& ps, int line, bool subtract) {
    // The sign is put on the quantity once and reaches the amount through the multiplication.
    // Returning 3 at 2.50 gives q = -3 and a = -7.50: day sales of 100.00 become 92.50 and a day
    // quantity of 10 becomes 7.
    const Money q = subtract ? -st.SaleLine.Quantity[line] : st.SaleLine.Quantity[line];
    const Money a = q * st.SaleLine.Price[line];
    auto amount = [&](Money& figure) { RoundCents(figure += a); };
    amount(ps.DaySales);
    amount(ps.MonthSales);
    amount(ps.YearSales);
    ps.DayQty += q;
    ps.MonthQty += q;
    ps.YearQty += q;
    if (st.Settings.cell(SysDefCell::NoLifeSales) == 0) {
        ps.LifeQty += q;
        amount(ps.LifeSales);
    }
    if (st.Settings.cell(SysDefCell::TrackConsignment) != 0) {
        ps.ConsignmentQty += q;
        amount(ps.ConsignmentSales);
    }
}

void putproductshort(RegisterState& st, const ProductSalesRecord& ps, suite::PostingNotes* notes,
                     std::optional<Money> stock) {
    db::Recordset& rs = st.DbHandles.Product1;
    DbStepRule rule(st, "  (putproductshort)", "In Sub putproductshort.  (ERROR: ", notes);
    suite::DbStepRule::Form form;
    form.otherBeep = false;  // no beep before either box
    rule.setForm(form);
    const TransHeaderRecord& h = st.TransHeader;
    if (!rule.Step([&] {
            auto set = [&](const char* field, const db::Variant& v) { rs.Fields(field).setValue(v); };
            set("Day Sales", ps.DaySales);
            set("Month Sales", ps.MonthSales);
            set("Year Sales", ps.YearSales);
            set("Day Qty", ps.DayQty);
            set("Month Qty", ps.MonthQty);
            set("Year Qty", ps.YearQty);
            if (h.VoidMode == 0) {
                if (h.SalesReturn == 0) set("Date of Last Sale", DateText(rt::Today()));
                set("Last Transaction", st.Numbering.NumberText);
            }
            // Follows the same settings tests as ChangeProductSales, so figures left unchanged
            // there are not written here either.
            if (st.Settings.cell(SysDefCell::NoLifeSales) == 0) {
                set("Life Qty", ps.LifeQty);
                set("Life Sales", ps.LifeSales);
            }
            if (st.Settings.cell(SysDefCell::TrackConsignment) != 0) {
                set("Consignment Qty", ps.ConsignmentQty);
                set("Consignment Sales", ps.ConsignmentSales);
            }
            if (stock) set("Inventory Qty", *stock);
            rs.Update();
        })) {
        st.DialogExchange.PostFailed = 1;
        DropEdit(rs);
    }
}
