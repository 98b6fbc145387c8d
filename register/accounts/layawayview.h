// The five views of the layaway window (layaway.h) without the window: what each shows (title, table or
// query, the columns taken out, formats, numeric checks, edit right), the rows as a bound grid reads
// them from a recordset (common/recordsetrows.h), and the account view's balance lines.
//
//   LayawayViewForm f = LayawayFormOf(st, LayawayView::Account);
//   db::Recordset rs = OpenLayawayView(st, f);            // errors thrown
//   RecordsetRows rows(rs);  grid.setSource(&rows);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "common/recordsetrows.h"
#include "register/core/state.h"

namespace LayawayView {
inline constexpr int16_t Layaways = 0;
inline constexpr int16_t SerialNumbers = 1;
inline constexpr int16_t Account = 2;
inline constexpr int16_t CustomerRented = 3;
inline constexpr int16_t RentedList = 4;
}  // namespace LayawayView

struct LayawayViewForm {
    int16_t view = 0;
    std::string title;
    std::string file;   // the database's file name, under Station.DataPath
    std::string table;  // a table read in the order of `index` (nothing read ahead), or
    std::string index;
    std::string sql;    // a query, its values bound
    std::vector<db::Variant> values;
    std::vector<std::string> removed;                          // fields taken out, in this order
    std::vector<std::pair<std::string, std::string>> formats;  // field, display mask
    std::vector<std::string> numeric;                          // fields checked before a write
    int16_t editRight = 0;
    bool rental() const { return view == 3 || view == 4; }
};

// The rented list's Sort menu: captions and queries, by item 0 to 4.
extern const std::array<const char*, 5> kRentSortCaptions;
extern const std::array<const char*, 5> kRentSortSql;

// The form of a view (0 to 4; another value gives the layaway view). `sortItem` picks the rented list's
// order (0 to 4; its first showing is 1, by description). The customer views take
// CurrentCustomer.CustomerCode as it stands, bound as a value.
LayawayViewForm LayawayFormOf(const RegisterState& st, int16_t view, int sortItem = 1);

// Opens the view's database and its rows. Errors thrown.
db::Recordset OpenLayawayView(const RegisterState& st, const LayawayViewForm& form);

// A typed text for a numeric field, read in every form a window shows a number in (rt::ReadShownNumber:
// "$5.00", "1,234.57", "( 2.50)", "12%") as its plain text, a blank cell as "0". Nothing when it is no
// number: the grid then refuses it with NumericCellRefusedText and the cell keeps its value (never 0).
std::optional<std::string> NumericCellText(const std::string& typed);
// "\"<typed>\" is not a number, so <field> was not changed." (a long text shown by its beginning)
std::string NumericCellRefusedText(const std::string& field, const std::string& typed);

// The account view's two lines from a balance: the balance in the money format, and "(Available Credit: "
// the credit limit less the balance (0 when below) ")"; a credit beyond what an amount holds is told so
// ("(Available Credit: beyond what an amount holds)").
struct BalanceLines {
    std::string balance;
    std::string available;
};
BalanceLines AccountBalanceLines(const RegisterState& st, Money balance);
// The two lines when the account's rows could not be read: "Could not be read" and "(Available Credit:
// could not be read)".
BalanceLines UnreadBalanceLines();
// The two lines when the rows' sum is beyond what an amount holds (AddAccountRow): "Beyond what an amount
// holds" and "(Available Credit: could not be counted)".
BalanceLines BeyondBalanceLines();
