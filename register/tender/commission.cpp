#include "register/tender/commission.h"

#include <array>

#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "register/core/totals.h"

namespace {

// The four totals of a kind of line, in the order they are read and written.
const std::array<const char*, 4>* CommissionFields(int16_t type) {
    static const std::array<const char*, 4> products = {"Period Com Products", "Day Com Products",
                                                         "Month Com Products", "Year Com Products"};
    static const std::array<const char*, 4> services = {"Period Com Services", "Day Com Services",
                                                         "Month Com Services", "Year Com Services"};
    static const std::array<const char*, 4> rents = {"Period Com Rents", "Day Com Rents", "Month Com Rents",
                                                      "Year Com Rents"};
    switch (type) {
    case LineType::Product: return &products;
    case LineType::Service: return &services;
    case LineType::Rental: return &rents;
    default: return nullptr;
    }
}

}  // namespace

void getandputemploy(RegisterState& st, const ProductSalesRecord& ps, suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.Employee;
    DbStepRule rule(st, "  (getandputemloy)", "In Sub getandputemploy.  ERROR: ", notes);
    auto close = [&] {
        try {
            if (rs.isOpen()) {
                if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
                rs.Close();
            }
        } catch (const rt::RuntimeError&) {
        }
    };
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        close();
    };

    const TransHeaderRecord& h = st.TransHeader;
    if (st.Settings.cell(SysDefCell::ReturnsOffCommissions) == 0 && h.SalesReturn != 0) return close();
    std::string id;
    if (ps.CommissionCode == 1)
        id = h.SalesReturn != 0 || h.VoidMode != 0 ? h.CommissionId : st.Cashier.EmployeeId;
    else
        id = ps.CommissionEmployee;
    if (id.empty()) return close();

    bool found = false;
    if (!rule.Step([&] {
            rs.Seek("=", {id});
            found = !rs.NoMatch();
        }))
        return fail();
    if (!found) return close();

    const int line = h.CurrentLine;
    const Money amount = RoundCents(st.SaleLine.Quantity[line] * st.SaleLine.Price[line]);
    const std::array<const char*, 4>* fields = CommissionFields(st.SaleLine.TypeCode[line]);
    if (!fields) return close();

    if (!rule.Step([&] {
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            rs.Edit();
            std::array<Money, 4> sums;
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] = suite::NullToZero(rs((*fields)[i])).toMoney() + amount;
            for (size_t i = 0; i < sums.size(); ++i) rs.Fields((*fields)[i]).setValue(sums[i]);
            rs.Update();
        }))
        return fail();
    close();
}
