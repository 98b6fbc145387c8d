#include "register/tender/custtotals.h"

#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "register/core/numbering.h"

void getandputcust(RegisterState& st, suite::PostingNotes* notes) {
    DbHandlesRecord& h = st.DbHandles;
    db::Recordset& rs = h.Customer;
    DbStepRule rule(st, "  (getandputcust)", "In Sub getandputcust.  ERROR: ", notes);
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

    if (!rule.Step([&] { rs = h.CustomerDb.OpenRecordset("customer", db::dbOpenTable); })) return fail();
    if (!rule.Step([&] { rs.setIndex("Customer Code"); })) return fail();
    if (!rule.Step([&] {
            rs.SeekRow("=", {st.CurrentCustomer.CustomerCode});
            // A customer another station deleted meanwhile: the edit has no record to work on.
            if (rs.NoMatch()) db::Fail(db::err::kNoCurrentRecord);
            rs.Edit();
        }))
        return fail();

    Money month, year, returns, life;
    if (!rule.Step([&] {
            month = suite::NullToZero(rs("Month to Date")).toMoney();
            year = suite::NullToZero(rs("Year to Date")).toMoney();
            returns = suite::NullToZero(rs("Annual Returns")).toMoney();
            life = suite::NullToZero(rs("Life Sales")).toMoney();
        }))
        return fail();

    const TransTotalsRecord& t = st.TransTotals;
    const Money amount = t.SaleTotal - t.PaymentsTotal - t.GiftCertSales;
    if (st.TransHeader.SalesReturn != 0) {
        month -= amount;
        year -= amount;
        life -= amount;
        returns += amount;
    } else if (st.TransHeader.VoidMode != 0) {
        month -= amount;
        year -= amount;
        life -= amount;
        returns -= t.ReturnsTotal;
    } else {
        month += amount;
        year += amount;
        life += amount;
        returns += t.ReturnsTotal;
    }

    if (!rule.Step([&] {
            rs.Fields("Last Date").setValue(DateText(rt::Today()));
            rs.Fields("Last Transaction").setValue(st.Numbering.NumberText);
            rs.Fields("Month to Date").setValue(month);
            rs.Fields("Year to Date").setValue(year);
            rs.Fields("Annual Returns").setValue(returns);
            if (st.Settings.cell(SysDefCell::NoLifeSales) == 0) rs.Fields("Life Sales").setValue(life);
            rs.Update();
        }))
        return fail();
    close();
}
