#include "register/accounts/layawayview.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

const std::array<const char*, 5> kRentSortCaptions = {"Sort by &Product Code", "Sort by &Description",
                                                      "Sort by Customer &Code", "Sort by Customer &Name",
                                                      "Sort by Due Date, &Time"};
const std::array<const char*, 5> kRentSortSql = {
    "SELECT * FROM [Rent] ORDER BY [Product Code]", "SELECT * FROM [Rent] ORDER BY [Description]",
    "SELECT * FROM [Rent] ORDER BY [Customer Code]", "SELECT * FROM [Rent] ORDER BY [Last Name], [First Name]",
    "SELECT * FROM [Rent] ORDER BY [Date Due], [Time Due]"};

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
            f.sql = kRentSortSql[static_cast<size_t>(sortItem >= 0 && sortItem < 5 ? sortItem : 1)];
            f.formats = {{"Date Rented", date}, {"Date Due", date}};
            f.editRight = AuthFunction::EditRentals;
            break;
        default:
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
    if (!form.table.empty()) {
        db::Recordset rs = d.OpenRecordset(form.table, db::dbOpenTable);
        rs.setIndex(form.index);
        return rs;
    }
    return d.OpenRecordset(form.sql, form.values, db::dbOpenDynaset);
}

std::string NumericCellText(const std::string& typed) {
    return Money::parse(rt::Trim(typed)) ? typed : "0";
}

BalanceLines AccountBalanceLines(const RegisterState& st, Money balance) {
    Money available = st.CurrentCustomer.CreditLimit - balance;
    if (available.isNegative()) available = Money();
    return {rt::Format(balance, st.Station.MoneyFormat),
            "(Available Credit: " + rt::Format(available, st.Station.MoneyFormat) + ")"};
}

BalanceLines UnreadBalanceLines() { return {"Could not be read", "(Available Credit: could not be read)"}; }

// ---- the rows of a recordset ----

namespace {

ui::GridValue ValueOf(const db::Variant& v) {
    ui::GridValue g;
    switch (v.kind()) {
        case db::VarKind::Null: break;
        case db::VarKind::Date:
            g.kind = ui::GridValue::Kind::Date;
            g.date = v.toDate();
            break;
        case db::VarKind::Text:
        case db::VarKind::Binary:
            g.kind = ui::GridValue::Kind::Text;
            g.text = v.toText();
            break;
        default:
            g.kind = ui::GridValue::Kind::Number;
            g.number = v.toMoney();
            break;
    }
    return g;
}

}  // namespace

std::vector<std::string> RecordsetRows::FieldNames() {
    std::vector<std::string> names;
    for (int i = 0; i < rs_.FieldCount(); ++i) names.push_back(rs_.Fields(i).Name());
    return names;
}

ui::GridRow RecordsetRows::current() const {
    ui::GridRow row;
    row.Key = rs_.Bookmark();
    for (int i = 0; i < rs_.FieldCount(); ++i) row.Cells.push_back(ValueOf(rs_.Fields(i).Value()));
    return row;
}

std::vector<ui::GridRow> RecordsetRows::Next(int count) {
    std::vector<ui::GridRow> rows;
    if (ended_) return rows;
    if (!started_) {
        started_ = true;
        try {
            rs_.MoveFirst();
        } catch (const rt::RuntimeError& e) {
            if (e.number() != 3021) throw;
            ended_ = true;  // no rows at all
            return rows;
        }
    } else {
        rs_.setBookmark(last_);
        rs_.MoveNext();
    }
    while (!rs_.Eof()) {
        rows.push_back(current());
        last_ = rows.back().Key;
        if (static_cast<int>(rows.size()) >= count) return rows;
        rs_.MoveNext();
    }
    ended_ = true;
    return rows;
}

void RecordsetRows::setField(int field, const std::string& text) {
    db::Field f = rs_.Fields(field);
    // An emptied cell stores Null; a typed date is stored as the date it reads as.
    if (rt::Trim(text).empty()) {
        f.setValue(db::Variant());
    } else if (f.Type() == db::FieldType::Date) {
        auto d = rt::ParseDate(rt::Trim(text));
        if (!d) throw rt::RuntimeError(3421, "Data type conversion error.");
        f.setValue(*d);
    } else {
        f.setValue(text);
    }
}

ui::GridRow RecordsetRows::Write(const std::string& key, int field, const std::string& text) {
    rs_.setBookmark(key);
    try {
        rs_.Edit();
        setField(field, text);
        rs_.Update();
    } catch (...) {
        if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
        throw;
    }
    return current();
}

ui::GridRow RecordsetRows::Add(int field, const std::string& text) {
    try {
        rs_.AddNew();
        setField(field, text);
        rs_.Update();
    } catch (...) {
        if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
        throw;
    }
    rs_.setBookmark(rs_.LastModified());
    return current();
}

void RecordsetRows::Delete(const std::string& key) {
    rs_.setBookmark(key);
    rs_.Delete();
}
