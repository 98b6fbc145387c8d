// What a cash paid out leaves in the data folder `data`: the rows of the paid-out table and the day's,
// month's and year's cash paid out of the sales figures (-1 where a figure is missing).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/format.h"
#include "platform/runtime/money.h"
#include "register/tender/sales.h"

namespace paidout_rows {

struct Row {
    std::string date, time, employee, explanation;
    Money amount;
};

inline std::vector<Row> Rows(const std::string& data) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::PaidOut));
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [PaidOut]", db::dbOpenSnapshot);
    std::vector<Row> all;
    for (; !rs.Eof(); rs.MoveNext())
        all.push_back({rt::Format(rs("Date").toDate(), "mm-dd-yyyy"), rs("Time").textOr(""),
                       rs("Employee ID").textOr(""), rs("Explanation").textOr(""), rs("Amount").toMoney()});
    d.Close();
    return all;
}

inline std::array<Money, 3> SalesPaidOut(const std::string& data) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
    std::array<Money, 3> out{};
    const int rowsOf[3] = {SalesRow::DayItems, SalesRow::MonthItems, SalesRow::YearItems};
    for (size_t i = 0; i < 3; ++i) {
        db::Recordset rs = d.OpenRecordset("SELECT [Current] FROM [sales] WHERE [Record] = ?",
                                           {db::Variant(static_cast<int16_t>(rowsOf[i] + SalesItem::CashPaidOut))},
                                           db::dbOpenSnapshot);
        out[i] = rs.Eof() ? Money::fromWhole(-1) : rs("Current").moneyOr(Money::fromWhole(-1));
    }
    d.Close();
    return out;
}

// After one case of the window: the table `all` holds one row more, with `explanation` and `amount`, or
// (explanation null) no row more; `recorded` counts the rows so far.
inline void ExpectCase(const std::vector<Row>& all, size_t& recorded, const char* explanation, const char* amount) {
    if (!explanation) {
        EXPECT_EQ(all.size(), recorded);
        return;
    }
    ASSERT_EQ(all.size(), ++recorded);
    EXPECT_EQ(all.back().explanation, explanation);
    EXPECT_EQ(all.back().amount, *Money::parse(amount));
}

}  // namespace paidout_rows
