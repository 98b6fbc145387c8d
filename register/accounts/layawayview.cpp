/*
 * Describes each account view as plain data and opens the rows it names; it also reads typed
 * numbers and words the balance lines. LayawayFormOf turns a view number into a LayawayViewForm,
 * and OpenLayawayView turns that form into a recordset, by table and index or by query. The form's
 * numeric list names the cells that the window passes through NumericCellText before they are
 * stored. Nothing is kept between calls and no box is shown here: errors and refusals go back to
 * the window.
 */
#include "register/accounts/layawayview.h"

#include <QString>

#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

// Paired by position with kRentSortSql: a caption moved or added here needs the same change there,
// or the menu sorts by something else than it says.
const std::array<const char*, 5> kRentSortCaptions = {"Sort by &Product Code", "Sort by &Description",
                                                      "Sort by Customer &Code", "Sort by Customer &Name",
                                                      "Sort by Due Date, &Time"};
const std::array<const char*, 5> kRentSortSql = {
    "SELECT * FROM [Rent] ORDER BY [Product Code]", "SELECT * FROM [Rent] ORDER BY [Description]",
    "SELECT * FROM [Rent] ORDER BY [Customer Code]", "SELECT * FROM [Rent] ORDER BY [Last Name], [First Name]",
    "SELECT * FROM [Rent] ORDER BY [Date Due], [Time Due]"};

// The customer code is bound to the query's question mark and never joined into the SQL, so an
// apostrophe in a code needs no escaping.
LayawayViewForm LayawayFormOf(const RegisterState& st, int16_t view, int sortItem) {
    const std::string& code = st.CurrentCustomer.CustomerCode;
    const std::string& qty = st.Station.QuantityFormat;
    const std::string& money = st.Station.MoneyFormat;
    const std::string date = "medium date";
    LayawayViewForm f;
    f.view = view;
    f.file = "CUSTOMER.MDB";
    switch (view) {
        case LayawayView::SerialNumbers:
            f.title = "Serial Numbers";
            f.file = "SERIALNO.MDB";
            // Read through the index in its order, so that the first rows show without reading the rest.
            f.table = "serialno";
            f.index = "Serial Number";
            f.formats = {{"Quantity", qty}, {"Total", money}, {"Transaction Date", date}};
            f.numeric = {"Quantity", "Total"};
            f.editRight = AuthFunction::EditSerialNumbers;
            break;
        case LayawayView::Account:
            f.title = "Customer Account Transactions - " + code;
            f.sql = "SELECT * FROM [Receive] WHERE [Customer Code] = ? ORDER BY [Transaction Date]";
            f.values = {code};
            // The query returns rows of one customer only, and the title already carries the code.
            f.removed = {"First Name", "Last Name", "Customer Code"};
            f.formats = {{"Transaction Date", date}, {"Payment", money}, {"Charge", money}};
            f.numeric = {"Payment", "Charge"};
            f.editRight = AuthFunction::EditAccount;
            break;
        case LayawayView::CustomerRented:
            f.title = "Current Customer Rented List - " + code;
            f.sql = "SELECT * FROM [Rent] WHERE [Customer Code] = ? ORDER BY  [Date Due], [Time Due]";
            f.values = {code};
            f.removed = {"First Name", "Last Name", "Customer Code"};
            f.formats = {{"Date Rented", date}, {"Date Due", date}};
            f.editRight = AuthFunction::EditRentals;
            break;
        case LayawayView::RentedList:
            f.title = "Rented List";
            // The range is tested before the cast, so a negative item cannot become a huge index.
            // Both -1 and 5 give item 1, by description.
            f.sql = kRentSortSql[static_cast<size_t>(sortItem >= 0 && sortItem < 5 ? sortItem : 1)];
            f.formats = {{"Date Rented", date}, {"Date Due", date}};
            f.editRight = AuthFunction::EditRentals;
            break;
        default:
            // Overwrites the number asked for: a view of 9 is kept as 0, so later tests of
            // form_.view treat the window as the layaway view it shows.
            f.view = LayawayView::Layaways;
            f.title = "View Customer Layaways - " + code;
            f.sql = "SELECT * FROM [Layaway] WHERE [Customer Code] = ?";
            f.values = {code};
            f.removed = {"Customer Code"};
            f.formats = {{"Quantity", qty}, {"Total", money}, {"Date", date}};
            f.numeric = {"Quantity", "Total", "Tax Code"};
            f.editRight = AuthFunction::EditLayaways;
            break;
    }
    return f;
}

db::Recordset OpenLayawayView(const RegisterState& st, const LayawayViewForm& form) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + form.file);
    // A form with a table name is opened as a table, because an index can be set only on a
    // recordset of that type. The other forms run their query as a dynaset.
    if (!form.table.empty()) {
        db::Recordset rs = d.OpenRecordset(form.table, db::dbOpenTable);
        rs.setIndex(form.index);
        return rs;
    }
    return d.OpenRecordset(form.sql, form.values, db::dbOpenDynaset);
}

std::optional<std::string> NumericCellText(const std::string& typed) {
    // Tested before the number is read, so that clearing a cell stores 0 and is not refused as
    // text that is no number.
    if (rt::Trim(typed).empty()) return std::string("0");
    return rt::ReadShownNumber(typed);
}

std::string NumericCellRefusedText(const std::string& field, const std::string& typed) {
    QString shown = QString::fromStdString(typed);
    constexpr int kShown = 40;
    // The cut is made on a QString, which counts characters where the std::string counts bytes, so
    // an accented letter is not split. A text of 45 letters shows its first 40 and an ellipsis.
    if (shown.size() > kShown) shown = shown.left(kShown) + QString::fromUtf8("\u2026");
    return "\"" + shown.toStdString() + "\" is not a number, so " + field + " was not changed.";
}

BalanceLines AccountBalanceLines(const RegisterState& st, Money balance) {
    int64_t raw = 0;
    // Subtracts in raw units and catches an overflow, which a very large negative balance can
    // cause. With a limit of 500.00, a balance of 120.00 leaves 380.00, one of -50.00 leaves
    // 550.00, and one of 620.00 gives -120.00, which is shown as zero.
    if (__builtin_sub_overflow(st.CurrentCustomer.CreditLimit.raw(), balance.raw(), &raw))
        return {rt::Format(balance, st.Station.MoneyFormat), "(Available Credit: beyond what an amount holds)"};
    Money available = Money::fromRaw(raw);
    if (available.isNegative()) available = Money();
    return {rt::Format(balance, st.Station.MoneyFormat),
            "(Available Credit: " + rt::Format(available, st.Station.MoneyFormat) + ")"};
}

BalanceLines UnreadBalanceLines() { return {"Could not be read", "(Available Credit: could not be read)"}; }

BalanceLines BeyondBalanceLines() {
    return {"Beyond what an amount holds", "(Available Credit: could not be counted)"};
}
