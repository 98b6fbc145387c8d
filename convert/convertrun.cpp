#include "convert/convertrun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/delimited.h"
#include "common/filenames.h"
#include "common/transactionbatches.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/access.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace convert {

ConvertScreen::~ConvertScreen() = default;

namespace {

// ---- the rules -------------------------------------------------------------------------------------

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A folder as the run keeps it: ending in a separator (this platform's "/" counts as one).
std::string WithSeparator(std::string folder) {
    if (folder.empty() || !IsSeparator(folder.back())) folder += '\\';
    return folder;
}

// A count as the results write it: a leading blank in the place of the sign.
std::string Count(int64_t n) { return " " + std::to_string(n); }

// The name of a file without its folder.
std::string FileName(const std::string& path) {
    const size_t folder = path.find_last_of("\\/");
    return folder == std::string::npos ? path : path.substr(folder + 1);
}

// A file that could not be read, as the results say it: "PRODUCTS.DBT was not found." or
// "CUSTOMER.DBF could not be read (error 115): the file ends inside its header." The engine's words
// for what it found in the file's bytes, else the status's own text.
std::string Unreadable(const std::string& path, int16_t status, const std::string& problem) {
    const std::string name = FileName(path);
    if (status == rt::err::kFileNotFound) return name + " was not found.";
    std::string why = problem;
    if (why.empty()) {
        why = dbase::DBErrorText(status);
        why.erase(0, why.find("\r\n") + 2);
    }
    return name + " could not be read (error " + std::to_string(status) + "): " + why + ".";
}

// ---- the store's tables ----------------------------------------------------------------------------

// The fields of one open target table, each found by its name once: a converter names the same fields in
// the same order at every record, so the n-th name of a record is looked for where the n-th was last time.
// Forgotten whenever the table is opened.
class FieldPlaces {
public:
    void clear() { places_.clear(); }
    db::Field find(const db::Recordset& rs, size_t turn, const char* name) {
        if (turn < places_.size() && places_[turn].first == name) return rs.Fields(places_[turn].second);
        const std::string found = rs.Fields(name).Name();  // 3265 for a name the table does not hold
        int at = 0;
        while (rs.Fields(at).Name() != found) ++at;
        if (turn >= places_.size()) places_.resize(turn + 1);
        places_[turn] = {name, at};
        return rs.Fields(at);
    }

private:
    std::vector<std::pair<std::string, int>> places_;
};

// The open target tables of the run and their databases. The databases stay open to the run's end; a
// table's recordsets are closed at the end of its records.
struct Targets {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products, customers, employees, sales;
    db::Recordset product1, product2, customer, layaway, receive, employee, salesTotals;
    FieldPlaces product1Places, product2Places, customerPlaces, layawayPlaces, receivePlaces, employeePlaces;
};

// Called in place: no copy of the step is made (a record's every field takes one).
template <class Step>
void Quietly(const Step& step) {
    try {
        step();
    } catch (const rt::RuntimeError&) {
    }
}

// A failure of the store itself, not of a value it was handed: a full or failing disk, a lock, a lost
// link, memory. It ends the batch (the batch runner's box tells it); it never counts a record as refused.
bool StoreFailure(int number) {
    return number == db::err::kDiskFull || number == db::err::kDiskError || number == db::err::kReadOnly ||
           number == db::err::kDatabaseDamaged || number == db::err::kCommitWithoutBegin ||
           number == db::err::kCouldNotLockFile || number == db::err::kFileInUse || number == db::err::kSaveNotKnown ||
           number == db::err::kOutOfHandles || number == 7 || db::IsLockError(number) || db::IsConnectionLost(number);
}

// A step whose refusal of a value is quiet; a failure of the store goes on to the batch.
template <class Step>
void QuietlyForValues(const Step& step) {
    try {
        step();
    } catch (const rt::RuntimeError& e) {
        if (StoreFailure(e.number())) throw;
    }
}

// The box of a target that cannot be opened: the error's own text, a carriage return and its number.
void OpenFailedBox(const rt::RuntimeError& e) {
    ui::MsgBox(e.description() + "\rError: " + std::to_string(e.number()), ui::vbOKOnly, kCaption);
}

db::Recordset OpenTable(db::Database& d, const char* table, const char* index) {
    db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
    rs.setIndex(index);
    return rs;
}

// Opens the targets of `code` in NewFolder, shared and writable: 1 products.mdb with product1 and product2,
// 2 customer.mdb alone, 3 employee.mdb with employee, 4 Sales.mdb with sales. On failure its box has been
// shown and the code is 99.
void OpenTargets(const ConvertState& st, Targets& t, int16_t& code) {
    auto in = [&](std::string_view file) { return st.NewFolder + std::string(file); };
    try {
        switch (code) {
        case 1:
            if (!t.products.isOpen()) t.products = t.ws.OpenDatabase(in(suite::fn::Products));
            t.product1 = OpenTable(t.products, "product1", "Product Code");
            t.product2 = OpenTable(t.products, "product2", "Product Code");
            t.product1Places.clear();
            t.product2Places.clear();
            break;
        case 2:
            if (!t.customers.isOpen()) t.customers = t.ws.OpenDatabase(in(suite::fn::Customer));
            break;
        case 3:
            if (!t.employees.isOpen()) t.employees = t.ws.OpenDatabase(in(suite::fn::Employee));
            t.employee = OpenTable(t.employees, "employee", "Employee ID");
            t.employeePlaces.clear();
            break;
        case 4:
            if (!t.sales.isOpen()) t.sales = t.ws.OpenDatabase(in(suite::fn::Sales));
            t.salesTotals = OpenTable(t.sales, "sales", "Record");
            break;
        default:
            break;
        }
    } catch (const rt::RuntimeError& e) {
        OpenFailedBox(e);
        code = 99;
    }
}

// The targets of one old table; false (after its box) when any could not be opened: nothing is written
// into a table that is not open, so the table is skipped.
bool OpenTargetsOf(const ConvertState& st, Targets& t, int table) {
    int16_t code = table == 1 ? 1 : table == 3 ? 3 : table == 6 ? 4 : 2;
    OpenTargets(st, t, code);
    if (code == 99) return false;
    if (code != 2) return true;
    try {
        db::Recordset rs = OpenTable(t.customers, table == 2 ? "customer" : table == 4 ? "layaway" : "receive",
                                     "Customer Code");
        (table == 2 ? t.customer : table == 4 ? t.layaway : t.receive) = rs;
        (table == 2 ? t.customerPlaces : table == 4 ? t.layawayPlaces : t.receivePlaces).clear();
        return true;
    } catch (const rt::RuntimeError& e) {
        OpenFailedBox(e);
        return false;
    }
}

void CloseTargetsOf(Targets& t, int table) {
    auto close = [](db::Recordset& rs) { Quietly([&] { if (rs.isOpen()) rs.Close(); }); };
    switch (table) {
    case 1: close(t.product1); close(t.product2); break;
    case 2: close(t.customer); break;
    case 3: close(t.employee); break;
    case 4: close(t.layaway); break;
    case 5: close(t.receive); break;
    default: close(t.salesTotals); break;
    }
}

// ---- one new row, a field at a time -----------------------------------------------------------------

// Every write is a step of its own: a step the store refuses leaves the field at the new row's default
// and the next step follows, without a message.
class NewRow {
public:
    NewRow(db::Recordset& rs, FieldPlaces& places, const std::vector<std::string>& fields)
        : rs_(rs), places_(places), f_(fields) {
        Step([&] { rs_.AddNew(); });
    }

    const std::string& E(int n) const {
        static const std::string empty;
        return n < static_cast<int>(f_.size()) ? f_[static_cast<size_t>(n)] : empty;
    }

    // A text cut to its field's size, as the store would refuse it whole.
    void Text(const char* name, const std::string& value) {
        Step([&] {
            db::Field field = field_(name);
            const bool sized = field.Type() == db::FieldType::Text && field.Size() > 0;
            field.setValue(sized ? rt::Left(value, field.Size()) : value);
        });
    }
    template <class Make>
    void Value(const char* name, const Make& value) {
        Step([&] { field_(name).setValue(value()); });
    }
    void Money(const char* name, int n) { Value(name, [&] { return db::Variant(MoneyRule(E(n))); }); }
    void Number(const char* name, int n) { Value(name, [&] { return db::Variant(NumberRule(E(n))); }); }
    void Whole(const char* name, int n) { Value(name, [&] { return db::Variant(WholeRule(E(n))); }); }
    void Date(const char* name, int n) {
        Step([&] {
            db::Field field = field_(name);
            if (const auto d = DateRule(E(n))) field.setValue(*d);
        });
    }
    void TextOf(const char* name, int n) { Text(name, TextRule(E(n))); }

    // Stores the row: false when the store refused it (its buffer is let go). A failure of the store itself
    // goes on to the batch.
    bool Store() {
        try {
            rs_.Update();
            return true;
        } catch (const rt::RuntimeError& e) {
            Quietly([&] { rs_.CancelUpdate(); });
            if (StoreFailure(e.number())) throw;
            return false;
        }
    }

private:
    template <class Write>
    static void Step(const Write& step) {
        QuietlyForValues(step);
    }
    // The record's next field by name (each lookup is the next turn, found or not).
    db::Field field_(const char* name) { return places_.find(rs_, turn_++, name); }
    db::Recordset& rs_;
    FieldPlaces& places_;
    size_t turn_ = 0;
    const std::vector<std::string>& f_;
};

// Seeks a trimmed key cut to its field's size; true when the table holds it.
bool Holds(db::Recordset& rs, const char* keyField, std::string& key) {
    db::Field field = rs.Fields(keyField);
    if (field.Type() == db::FieldType::Text && field.Size() > 0) key = rt::Left(key, field.Size());
    rs.Seek("=", {key});
    return !rs.NoMatch();
}

void Tally(ConvertState& st, bool stored) {
    ++(stored ? st.ConvertedCount : st.FailedCount)[static_cast<size_t>(st.OldTable)];
}

// ---- the converters ----------------------------------------------------------------------------------

void ConvertProducts(ConvertState& st, Targets& t) {
    std::vector<std::string>& f = st.FieldText;
    f[1] = TextRule(f[1]);
    std::string code = f[1];
    if (Holds(t.product1, "Product Code", code)) {
        ++st.SkippedCount[1];
        return;
    }
    NewRow p(t.product1, t.product1Places, f);
    p.Text("Product Code", code);
    p.TextOf("Description One", 2);
    p.TextOf("Sales Unit", 3);
    p.Whole("Tax Code", 4);
    p.Money("Inventory Qty", 5);
    p.Money("Standard Price", 6);
    p.Money("Reorder Point", 7);
    p.TextOf("Vendor Code", 8);
    p.TextOf("Open Text 1", 9);
    p.Value("Promotional O/R", [&] { return db::Variant(int16_t(UpperRule(p.E(11)) == "Y" ? -1 : 0)); });
    p.Date("Date of Last Sale", 12);
    p.TextOf("Last Transaction", 13);
    p.TextOf("Department", 14);
    p.Value("Type Code", [&] {
        const int16_t d = WholeRule(p.E(14));
        return db::Variant(int16_t(d >= 90 && d <= 98 ? 1 : d == 99 ? 3 : 0));
    });
    p.Money("Promotional Price", 15);
    p.Money("Current Cost", 16);
    p.Money("Standard Sales Qty", 22);
    p.Money("Day Qty", 28);
    p.Money("Month Qty", 29);
    p.Money("Year Qty", 30);
    p.Money("Life Qty", 30);
    p.Money("Day Sales", 31);
    p.Money("Month Sales", 32);
    p.Money("Year Sales", 33);
    p.Money("Life Sales", 33);
    p.Money("Due In", 34);
    p.Number("Open Number 1", 14);
    const bool stored = p.Store();

    NewRow q(t.product2, t.product2Places, f);
    q.Text("Product Code", code);
    q.TextOf("Open Text 2", 10);
    const char* const letters[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
        const std::string letter = letters[i];
        q.Money(("Qty " + letter + " Price").c_str(), 17 + i);
        q.Money(("Customer " + letter + " Price").c_str(), 17 + i);
    }
    for (int i = 0; i < 5; ++i) q.Money(("Qty " + std::string(letters[i])).c_str(), 23 + i);
    (void)q.Store();
    Tally(st, stored);
}

void ConvertCustomer(ConvertState& st, Targets& t) {
    std::vector<std::string>& f = st.FieldText;
    f[1] = TextRule(f[1]);
    std::string code = f[1];
    if (Holds(t.customer, "Customer Code", code)) {
        ++st.SkippedCount[2];
        return;
    }
    NewRow c(t.customer, t.customerPlaces, f);
    c.Text("Customer Code", code);
    c.TextOf("Last Name", 2);
    c.TextOf("Company", 3);
    c.TextOf("Address", 4);
    c.TextOf("City", 5);
    c.TextOf("State", 6);
    c.TextOf("Postal Code", 7);
    c.TextOf("Phone", 8);
    f[9] = TextRule(f[9]);
    f[10] = TextRule(f[10]);
    c.Text("Tax Number", f[9] == "NOT ALLOWED" ? std::string() : f[9]);
    const std::string price = UpperRule(f[10]);
    c.Text("Price Code", price >= "A" && price <= "E" ? price : "S");
    c.Date("Date of Last Sale", 11);
    c.TextOf("Last Transaction", 12);
    c.TextOf("Open Text 1", 13);
    c.TextOf(UpperRule(rt::Left(f[14], 5)) == "ALERT" ? "Message" : "Open Text 2", 14);
    c.Money("Month To Date", 16);
    c.Money("Year To Date", 17);
    c.Money("Life Sales", 17);
    c.Money("Annual Returns", 18);
    c.Value("Auto Tax Code", [] { return db::Variant(int16_t(0)); });
    Tally(st, c.Store());
}

void ConvertEmployee(ConvertState& st, Targets& t) {
    std::vector<std::string>& f = st.FieldText;
    f[3] = TextRule(f[3]);
    std::string id = f[3];
    if (Holds(t.employee, "Employee ID", id)) {
        ++st.SkippedCount[3];
        return;
    }
    NewRow e(t.employee, t.employeePlaces, f);
    e.TextOf("Last Name", 1);
    e.TextOf("Receipt Name", 2);
    e.Text("Employee ID", id);
    e.Whole("Level", 5);
    e.Number("Product Com Percent", 6);
    e.Number("Service Com Percent", 7);
    e.Money("Day Com Products", 8);
    e.Money("Month Com Products", 9);
    e.Money("Year Com Products", 10);
    e.Money("Day Com Services", 11);
    e.Money("Month Com Services", 12);
    e.Money("Year Com Services", 13);
    e.Number("Open Number 1", 14);
    e.TextOf("Address 1", 15);
    e.TextOf("Address 2", 16);
    e.TextOf("City", 17);
    e.TextOf("State", 18);
    e.TextOf("Postal Code", 19);
    e.TextOf("Telephone", 20);
    e.TextOf("Open Text 1", 21);
    e.TextOf("Open Text 2", 22);
    Tally(st, e.Store());
}

void ConvertLayaway(ConvertState& st, Targets& t) {
    NewRow l(t.layaway, t.layawayPlaces, st.FieldText);
    l.TextOf("Customer Code", 1);
    l.TextOf("Last Name", 2);
    l.TextOf("Product Code", 3);
    l.TextOf("Description", 4);
    l.Date("Date", 5);
    l.Money("Quantity", 6);
    l.Text("Transaction", "Converted");
    Tally(st, l.Store());
}

void ConvertReceive(ConvertState& st, Targets& t) {
    NewRow r(t.receive, t.receivePlaces, st.FieldText);
    r.TextOf("Customer Code", 1);
    r.TextOf("Last Name", 2);
    r.Date("Transaction Date", 3);
    r.Money("Payment", 4);
    r.Money("Charge", 5);
    r.Text("Reference", r.E(6));
    Tally(st, r.Store());
}

// The "Current" value of every sales row 0 to 117 from the old values.
std::array<Money, 118> SalesRowValues(const ConvertState& st) {
    std::array<Money, 118> row{};
    const auto& old = st.OldSales;
    auto run = [&](int firstOld, int lastOld, int firstRow) {
        for (int n = firstOld; n <= lastOld; ++n) row[static_cast<size_t>(firstRow + n - firstOld)] = old[static_cast<size_t>(n)];
    };
    auto one = [&](int oldValue, int r) { row[static_cast<size_t>(r)] = old[static_cast<size_t>(oldValue)]; };
    run(1, 6, 1), one(7, 8), one(8, 7);
    run(9, 14, 13), one(15, 20), one(16, 19);
    run(17, 22, 25), one(23, 32), one(24, 31);
    run(25, 30, 40), run(31, 37, 49);
    run(38, 43, 65), run(44, 50, 74);
    run(51, 56, 90), run(57, 63, 99);
    one(64, 58), one(65, 83), one(66, 108);
    row[59] = old[67] + old[70];
    row[84] = old[68] + old[71];
    row[109] = old[69] + old[72];
    one(73, 60), one(74, 85), one(75, 110);
    one(85, 64), one(86, 89), one(87, 114);
    return row;
}

// The sales totals in one transaction: every row there is gets its "Current" (a missing row is passed
// over); a failure leaves every row as it was and SalesDone at 0, and its box says why. A commit whose
// answer the store's server did not give (3720, its box shown) leaves SalesDone at 2: the results never
// call totals the server may hold failed. Writing them again is harmless: each row takes its value anew.
void ConvertSales(ConvertState& st, Targets& t) {
    const suite::TransactionForm form =
        suite::TransactionForm::Tagged(kCaption, "", suite::OtherErrorBox::Text, ui::vbOKOnly);
    suite::PostingNotes notes;
    const std::array<Money, 118> values = SalesRowValues(st);
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, [] { return true; },
        [&] {
            for (int16_t row = 0; row <= 117; ++row) {
                t.salesTotals.Seek("=", {row});
                if (t.salesTotals.NoMatch()) continue;
                t.salesTotals.Edit();
                t.salesTotals.Fields("Current").setValue(values[static_cast<size_t>(row)]);
                t.salesTotals.Update();
            }
            return true;
        },
        [&] { suite::DropEditQuietly(t.salesTotals); });
    if (outcome == suite::TransactionOutcome::Succeeded) st.SalesDone = 1;
    if (outcome == suite::TransactionOutcome::NotKnown) st.SalesDone = 2;
}

// ---- the driver ----------------------------------------------------------------------------------------

// The records of an old table as the rows of a batch run: record n read and converted inside its batch.
// A record that cannot be read at all ends the table.
class TableBatch final : public suite::BatchSteps {
public:
    TableBatch(ConvertState& st, ConvertScreen& screen, Targets& t, int16_t handle, int16_t& status,
               int16_t fieldCount, int32_t count, std::string fileName)
        : st_(st), screen_(screen), t_(t), handle_(handle), status_(status), fieldCount_(fieldCount), count_(count),
          fileName_(std::move(fileName)) {}

    void mark() override {
        markedAt_ = n_;
        saved_ = {st_.ConvertedCount, st_.SkippedCount, st_.FailedCount, st_.StoppedAt,
                  st_.MemoLost,       st_.ZeroRecords,  st_.FirstZeroRecord};
        savedProblems_ = st_.ReadProblem;
    }
    bool first() override {
        n_ = markedAt_;
        undo();
        stopped_ = false;
        return n_ <= count_;
    }
    void step() override;
    bool next() override {
        stepped_ = n_;
        ++n_;
        return !stopped_ && n_ <= count_;
    }
    void undo() override {
        st_.ConvertedCount = saved_[0];
        st_.SkippedCount = saved_[1];
        st_.FailedCount = saved_[2];
        st_.StoppedAt = saved_[3];
        st_.MemoLost = saved_[4];
        st_.ZeroRecords = saved_[5];
        st_.FirstZeroRecord = saved_[6];
        st_.ReadProblem = savedProblems_;
    }
    void release() override;
    // The records of the batch run last: from its first to the one it reached.
    int32_t batchFirst() const { return markedAt_; }
    int32_t batchLast() const { return stepped_; }
    // Window events run at their own pace as records are converted (step), whatever the batches.
    bool between(bool) override { return true; }

private:
    ConvertState& st_;
    ConvertScreen& screen_;
    Targets& t_;
    const int16_t handle_;
    int16_t& status_;
    int16_t fieldCount_;
    const int32_t count_;
    const std::string fileName_;
    // Window events at most every 50 ms: a batch lasts longer.
    void letEventsRun() {
        if (events_.Due()) screen_.LetEventsRun();
    }

    int32_t n_ = 1;
    int32_t markedAt_ = 1;
    int32_t stepped_ = 0;  // the last record stepped
    bool stopped_ = false;
    rt::Pacer events_;
    std::array<std::array<int32_t, kOldTables>, 7> saved_{};
    std::array<std::string, kOldTables> savedProblems_{};
};

// The engine's failures of one field: the record was read, a field of it could not be.
bool FieldFailure(int16_t status) {
    using namespace dbase::status;
    return status == kBadFieldLength || status == kRecordLengthMismatch || status == kBadDate ||
           status == kBadDateFormat || status == kMissingArgument;
}

// The memo fields of record `number`, just read into FieldText: their texts in place of their references.
// 0 when every text was read. A text the memo file does not give keeps the record from being converted
// (never a product without its description, which a run again would skip as converted): the failure's
// status is given back, the record counted and the file named in the results. The record itself no longer
// read whole (its file cut short since it was read) gives 62, and ends the table.
int16_t ReadMemos(ConvertState& st, int16_t handle, int32_t number) {
    const dbase::TableSlot& slot = st.Dbf.Slots[static_cast<size_t>(handle)];
    const auto table = static_cast<size_t>(st.OldTable);
    for (int16_t n = 1; n <= slot.FieldCount && static_cast<size_t>(n) < st.FieldText.size(); ++n) {
        if (slot.Fields[static_cast<size_t>(n)].Type != 'M') continue;
        int16_t status = 0;
        dbase::DBReadMemo(st.Dbf, handle, status, n, number, st.FieldText[static_cast<size_t>(n)]);
        if (status == 0) continue;
        if (status != rt::err::kInputPastEnd) {
            ++st.MemoLost[table];
            st.MemoProblem[table] = Unreadable(
                dbase::MemoPath(slot), status, status == dbase::status::kBadRecordNumber ? slot.MemoProblem : std::string());
        }
        return status;
    }
    return 0;
}

void ConvertRecord(ConvertState& st, Targets& t) {
    if (st.FieldText.size() < 35) st.FieldText.resize(35);
    switch (st.OldTable) {
    case 1: ConvertProducts(st, t); break;
    case 2: ConvertCustomer(st, t); break;
    case 3: ConvertEmployee(st, t); break;
    case 4: ConvertLayaway(st, t); break;
    default: ConvertReceive(st, t); break;
    }
}

// A record of nothing but zero bytes, its deletion mark included: the tail of a file never written, no
// record (its code would be a run of zero bytes).
bool ZeroRecord(std::string_view record) {
    return !record.empty() && record.find_first_not_of('\0') == std::string_view::npos;
}

void TableBatch::step() {
    const auto table = static_cast<size_t>(st_.OldTable);
    int32_t number = n_;
    st_.FieldText.clear();
    dbase::DBReadRecord(st_.Dbf, handle_, status_, fieldCount_, st_.FieldText, number);
    auto passZeroRecord = [&](std::string_view record) {
        if (!ZeroRecord(record)) return false;
        if (st_.ZeroRecords[table]++ == 0) st_.FirstZeroRecord[table] = n_;
        return true;
    };
    // A record that cannot be read at all ends the table: which file, and why (a record the file held whole
    // when the run began and no longer holds was cut from the file while it was read).
    const auto stop = [&] {
        st_.StoppedAt[table] = n_;
        std::string why;
        if (status_ == rt::err::kInputPastEnd)
            why = "the file ends before record" + Count(n_) + ", which it held when the conversion began";
        else if (status_ == dbase::status::kPoolInvalid)
            why = "its header gives its records a length of" +
                  Count(st_.Dbf.Slots[static_cast<size_t>(handle_)].Header.RecordLength) +
                  " bytes, which no table of the older family has";
        st_.ReadProblem[table] = Unreadable(fileName_, status_, why);
        stopped_ = true;
    };
    if (status_ == 0 && passZeroRecord(st_.FieldText[0])) {
        // Counted and named in the results; nothing converted.
    } else if (status_ == 0) {
        if (st_.FieldText[0].empty() || st_.FieldText[0][0] != '*') {
            // The record gone from its file since it was read (its memo references read again) ends the table;
            // a memo text that cannot be read leaves the record to be converted whole by a run again.
            const int16_t memos = ReadMemos(st_, handle_, number);
            if (memos == rt::err::kInputPastEnd) {
                status_ = memos;
                return stop();
            }
            if (memos == 0) ConvertRecord(st_, t_);
        }
    } else if (FieldFailure(status_)) {
        // Its deletion mark still tells a deleted record, which counts nowhere.
        std::string raw;
        int16_t rawStatus = 0;
        number = n_;
        dbase::DBReadRaw(st_.Dbf, handle_, rawStatus, number, raw);
        if (rawStatus == 0 && passZeroRecord(raw)) {
        } else if (rawStatus != 0 || raw.empty() || raw[0] != '*') {
            ++st_.FailedCount[table];
        }
        status_ = 0;
    } else {
        return stop();
    }
    MeterUpdate(st_, screen_, n_);
    letEventsRun();
}

void TableBatch::release() {
    for (db::Recordset* rs : {&t_.product1, &t_.product2, &t_.customer, &t_.layaway, &t_.receive, &t_.employee})
        suite::DropEditQuietly(*rs);
}

constexpr const char* kOldNames[] = {"", "PRODUCTS", "CUSTOMER", "EMPLOYEE", "LAYAWAY", "RECEIVE"};

// What a sales totals file's header says that the file does not hold; "" when it holds what it says.
std::string SalesFileLie(const dbase::RecordsInFile& inFile) {
    if (inFile.noRecordLength) return "its header gives its records a length of 0";
    if (inFile.counted == 0 && inFile.held > 0)
        return "its header counts no value, but" + Count(inFile.held) + " whole records follow it";
    if (inFile.whole < inFile.counted)
        return "its header counts" + Count(inFile.counted) + " values, but the file ends " +
               (inFile.cut ? "inside value" + Count(inFile.whole + 1) : "after value" + Count(inFile.whole));
    return {};
}

// The results' note of a sales totals file that was not converted.
std::string SalesNotConverted(const std::string& fileName, const std::string& why) {
    return FileName(fileName) + " was not converted: " + why + ".  No sales total was changed.";
}

// An old sales value: a decimal number, blanks round it allowed; an empty field is 0. Anything else, or an
// amount beyond the amounts' range, is none.
std::optional<Money> SalesAmount(const std::string& trimmed) {
    if (trimmed.empty()) return Money();
    size_t at = trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0;
    bool digits = false, point = false;
    for (; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    try {
        return MoneyRule(trimmed);
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

void ConvertTable(ConvertState& st, ConvertScreen& screen, Targets& t, int16_t handle, int16_t& status, bool showMeter,
                  const std::string& fileName) {
    int16_t level = 0, memo = 0, fieldCount = 0, recordLength = 0;
    int32_t count = 0;
    std::string lastUpdate;
    const auto table = static_cast<size_t>(st.OldTable);
    st.OldFile[table] = fileName;
    dbase::DBInfo(st.Dbf, handle, status, level, memo, count, fieldCount, recordLength, lastUpdate);
    if (status != 0) {
        st.ReadProblem[table] = Unreadable(fileName, status, "");
        return;
    }
    if (st.OldTable == 6) {
        // The sales totals go in whole or not at all: a file whose header says more than the file holds
        // changes none of them.
        dbase::RecordsInFile inFile;
        dbase::DBRecordsInFile(st.Dbf, handle, status, inFile);
        if (status != 0) {
            st.ReadProblem[table] = Unreadable(fileName, status, "");
            return;
        }
        if (const std::string why = SalesFileLie(inFile); !why.empty()) {
            st.ReadProblem[table] = SalesNotConverted(fileName, why);
            return;
        }
        count = static_cast<int32_t>(std::min<int64_t>(inFile.counted, INT32_MAX));
    } else {
        // Only the records that lie whole in the file are read: a file cut short ends the table there,
        // and a record its end cuts short is not converted.
        dbase::RecordsInFile inFile;
        dbase::DBRecordsInFile(st.Dbf, handle, status, inFile);
        if (status != 0) {
            st.ReadProblem[table] = Unreadable(fileName, status, "");
            return;
        }
        // The header's count is unsigned (DBInfo hands it on in 32 bits, a large one as negative).
        if (inFile.noRecordLength) {
            st.NoRecordLength[table] = true;
            return;
        }
        if (inFile.counted == 0 && inFile.held > 0) st.UncountedRecords[table] = inFile.held;
        if (inFile.whole < inFile.counted) {
            st.FileEndsAt[table] = static_cast<int32_t>(std::min<int64_t>(inFile.whole + 1, INT32_MAX));
            st.HeaderCount[table] = inFile.counted;
            st.FileEndsInRecord[table] = inFile.cut;
            if (inFile.cut && !inFile.cutDeleted) ++st.FailedCount[table];
        }
        count = static_cast<int32_t>(std::min<int64_t>(inFile.whole, INT32_MAX));
    }
    if (count < 1) {
        // An empty table converts nothing; the sales totals have nothing to be converted from.
        if (st.OldTable == 6) st.ReadProblem[table] = SalesNotConverted(fileName, "it holds no values");
        return;
    }
    if (showMeter) MeterShow(st, screen, "CONVERT", "Converting:  " + fileName, count);
    std::optional<rt::RuntimeError> failure;
    if (st.OldTable == 6) {
        // Every value the file counts (up to the 87 there are) is read before any row changes: a value that
        // cannot be read, or that is no amount, leaves every row as it was. A file of fewer values leaves
        // the rest at 0.
        std::string why;
        for (int32_t n = 1; n <= std::min<int32_t>(count, 87) && why.empty(); ++n) {
            int32_t number = n;
            st.FieldText.clear();
            dbase::DBReadRecord(st.Dbf, handle, status, fieldCount, st.FieldText, number);
            if (status != 0) {
                why = "value " + std::to_string(n) + " cannot be read (error " + std::to_string(status) + ")";
                status = 0;
                break;
            }
            const std::string text = st.FieldText.size() > 1 ? rt::Trim(st.FieldText[1]) : std::string();
            const std::optional<Money> value = SalesAmount(text);
            if (!value) why = "value " + std::to_string(n) + " (\"" + text + "\") is not an amount";
            else st.OldSales[static_cast<size_t>(n)] = *value;
        }
        if (why.empty()) ConvertSales(st, t);
        else st.ReadProblem[table] = SalesNotConverted(fileName, why);
    } else {
        suite::BatchForm form;
        form.transaction = suite::TransactionForm::Tagged(kCaption, "", suite::OtherErrorBox::Text, ui::vbOKOnly);
        form.keepRowsBeforeAFailure = true;  // what was written stays
        form.maxRows = kBatchRows;
        form.interval = kBatchSeconds;
        form.doubt = &suite::KeptDoubt(st, std::string("convert ") + kOldNames[st.OldTable]);
        form.doubtTold = std::string("the conversion of ") + kOldNames[st.OldTable];
        form.doubtAdvice = "look for the converted records in the store, then convert again what is still to be done.";
        TableBatch batches(st, screen, t, handle, status, fieldCount, count, fileName);
        const suite::BatchResult result = suite::RunBatches(form, batches);
        failure = result.failure;
        if (result.notKnown) {
            st.InDoubtFrom[static_cast<size_t>(st.OldTable)] = batches.batchFirst();
            st.InDoubtTo[static_cast<size_t>(st.OldTable)] = batches.batchLast();
        }
    }
    CloseTargetsOf(t, st.OldTable);
    MeterHide(st, screen);
    if (failure) OpenFailedBox(*failure);
}

constexpr int kBoxOf[] = {0, 1, 3, 2, 5, 4, 0};

}  // namespace

// ---- the rules ---------------------------------------------------------------------------------------

std::string TextRule(std::string_view element) { return rt::Trim(element); }

double NumberRule(std::string_view element) {
    // Without a "$" or a comma the import's rule would leave the text as it is: its leading number.
    if (element.find_first_of("$,") == std::string_view::npos) return rt::Val(element);
    bool imported = false;
    try {
        imported = suite::ImportNumberValue(element).has_value();
    } catch (const rt::RuntimeError&) {
        imported = true;  // a number beyond the amounts' range: still read in full below
    }
    if (imported) {
        std::string plain;
        for (char c : element)
            if (c != '$' && c != ',') plain += c;
        return rt::Val(plain);
    }
    return rt::Val(element);
}

Money MoneyRule(std::string_view element) {
    const double value = NumberRule(element);
    if (!(std::fabs(value) < 9.2e14)) throw rt::RuntimeError(rt::err::kOverflow);
    return Money::fromDouble(value);
}

int16_t WholeRule(std::string_view element) {
    double value = 0;
    try {
        value = NumberRule(element);
    } catch (const rt::RuntimeError&) {
        return 0;
    }
    const double whole = std::nearbyint(value);  // the default rounding: halves to the even neighbour
    if (!(whole >= -32768 && whole <= 32767)) return 0;
    return static_cast<int16_t>(whole);
}

std::optional<rt::Date> DateRule(std::string_view element) {
    if (element.size() != 8) return std::nullopt;
    if (!std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const int year = std::stoi(std::string(element.substr(0, 4)));
    const int month = std::stoi(std::string(element.substr(4, 2)));
    const int day = std::stoi(std::string(element.substr(6, 2)));
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const rt::Date date = rt::DateSerial(year, month, day);
    if (rt::Month(date) != month || rt::Day(date) != day) return std::nullopt;
    return date;
}

std::string UpperRule(std::string_view element) { return rt::UCase(element); }

// ---- the meter -----------------------------------------------------------------------------------------

void MeterShow(ConvertState& st, ConvertScreen& screen, const std::string& title, const std::string& message,
               int32_t total) {
    if (total < 1 || total > 2000000000) return;
    screen.ShowMeter(title, message);
    st.MeterTotal = total;
}

void MeterUpdate(ConvertState& st, ConvertScreen& screen, int32_t n) {
    if (n < 1 || n > st.MeterTotal) return;
    const auto percent = static_cast<int32_t>(std::max<int64_t>(int64_t(n) * 100 / st.MeterTotal, 1));
    if (percent == st.MeterPercent) return;
    st.MeterPercent = percent;
    screen.DrawMeter(percent);
}

void MeterHide(ConvertState& st, ConvertScreen& screen) {
    st.MeterPercent = 0;  // the window is unloaded: a new one starts with an empty bar
    screen.HideMeter();
}

// ---- the run ---------------------------------------------------------------------------------------------

void ConvertAll(ConvertState& st, ConvertScreen& screen) {
    int16_t status = 0;
    // Date fields arrive as YYYYMMDD, as the date rule reads them.
    if (!st.Dbf.Settings.Started) dbase::DBStart(st.Dbf);
    dbase::DBSetConfig(st.Dbf, "DATE", status, "DBASE");

    // 1. The old folder: the products file is looked for whatever is checked. A products file that is
    // there finds the folder even when it cannot be read: its table's results say why.
    while (true) {
        std::string name = st.OldFolder + (screen.Check2() ? "Products.dbf" : "Products.tvy");
        int16_t handle = 0, level = 0, closed = 0;
        dbase::DBOpen(st.Dbf, handle, status, name, level, 4);
        dbase::DBClose(st.Dbf, handle, closed, 0);
        if (status != rt::err::kFileNotFound) break;
        const std::string answer = ui::InputBox(
            "    File Not Found!\n\nDatabase files were not found.  Enter the Drive and Path (For Example: C:\\POS) for "
            "the directory where your POS files are located.",
            "File/Path Not Found", name);
        if (answer.empty()) return;
        st.OldFolder = WithSeparator(answer);
    }

    // 2. The warning.
    if (ui::MsgBox("WARNING!\n\nExisting Selvo 2000 database records will be overwritten!\n\nContinue anyway?",
                   ui::vbYesNo + ui::vbExclamation, "CONVERT") != ui::vbYes)
        return;

    // 3. and 4. The tables in order.
    const std::string extension = screen.Check2() ? "DBF" : "TVY";
    Targets targets;
    for (st.OldTable = 1; st.OldTable <= 6; ++st.OldTable) {
        const int table = st.OldTable;
        if (!screen.Check1(kBoxOf[table])) continue;
        std::string name = table == 6 ? st.OldFolder + std::string(suite::fn::OldSales)
                                      : st.OldFolder + kOldNames[table] + "." + extension;
        if (!OpenTargetsOf(st, targets, table)) continue;
        int16_t handle = 0, level = 0, closed = 0;
        dbase::DBOpen(st.Dbf, handle, status, name, level, 4);
        if (status != 0) {
            // An old table whose file is not there is one the old system never kept: it is skipped without
            // a word. One that is there and cannot be read is never reported as empty.
            if (status != rt::err::kFileNotFound)
                st.ReadProblem[static_cast<size_t>(table)] = Unreadable(name, status, st.Dbf.OpenProblem);
            CloseTargetsOf(targets, table);
        } else {
            ConvertTable(st, screen, targets, handle, status, true, name);
        }
        dbase::DBClose(st.Dbf, handle, closed, 0);
    }
    st.OldTable = 6;
}

std::string ResultsText(const ConvertState& st) {
    auto tail = [&](int table) {
        const auto t = static_cast<size_t>(table);
        std::string s;
        const std::string file = st.OldFile[t].empty() ? std::string("the file") : FileName(st.OldFile[t]);
        if (st.FailedCount[t] > 0) s += " " + Count(st.FailedCount[t]) + " records not converted.";
        if (st.ZeroRecords[t] > 0)
            s += " " + Count(st.ZeroRecords[t]) + " records hold nothing but zero bytes and were passed over as no "
                 "records (the first is record" + Count(st.FirstZeroRecord[t]) + ").";
        if (st.MemoLost[t] > 0)
            s += " " + Count(st.MemoLost[t]) + " records not converted, their memo texts not read: " + st.MemoProblem[t] +
                 " Convert again once the memo file can be read: the records converted are skipped.";
        if (st.InDoubtTo[t] > 0) {
            const int32_t from = st.InDoubtFrom[t], to = st.InDoubtTo[t];
            const bool one = from == to;
            s += " Whether " + (one ? "record" + Count(from) + " was" : "records" + Count(from) + " to" + Count(to) + " were") +
                 " converted is not known: the connection to the server broke as " + (one ? "it was" : "they were") +
                 " saved.";
        }
        if (st.StoppedAt[t] > 0) {
            s += " Reading stopped at record" + Count(st.StoppedAt[t]) + ".";
        } else if (st.FileEndsAt[t] > 0) {
            s += " Reading stopped at record" + Count(st.FileEndsAt[t]) + ": " + file + " ends " +
                 (st.FileEndsInRecord[t] ? "inside it, " : "") + "before the" + Count(st.HeaderCount[t]) +
                 " records its header counts.";
        }
        if (st.NoRecordLength[t]) s += " Nothing was read: " + file + "'s header gives its records a length of 0.";
        if (st.UncountedRecords[t] > 0) {
            s += " Nothing was read: " + file + "'s header counts no record, but" + Count(st.UncountedRecords[t]) +
                 " whole records follow it.";
        }
        if (!st.ReadProblem[t].empty()) s += " " + st.ReadProblem[t];
        return s;
    };
    auto counted = [&](const char* caption, int table) {
        const auto t = static_cast<size_t>(table);
        return caption + Count(st.ConvertedCount[t]) + " records converted, " + Count(st.SkippedCount[t]) +
               " existing records skipped." + tail(table);
    };
    auto added = [&](const char* caption, int table) {
        return caption + Count(st.ConvertedCount[static_cast<size_t>(table)]) + " records added." + tail(table);
    };
    return counted("Product Records: ", 1) + "\n" + counted("Employee Records: ", 3) + "\n" +
           counted("Customer Records: ", 2) + "\n" + added("A/R Records: ", 5) + "\n" + added("Layaway Records: ", 4) +
           "\n" + "Sales Totals: " +
           (st.SalesDone == 1   ? "Converted"
            : st.SalesDone == 2 ? "Not known whether converted: the connection to the server broke as they were "
                                  "saved. Look at them in the store, or convert them again (that is harmless)"
                                : "Failed") +
           (st.ReadProblem[6].empty() ? "" : ". " + st.ReadProblem[6]);
}

namespace {

// The store's folder typed, when users other than the store's can write it (or a folder above it): its box
// is shown and true given. They could plant the store's journal or lock file while the run writes.
bool DataFolderRefused(const std::string& typed) {
    std::string folder;
    try {
        folder = files::ResolvePath(typed);
    } catch (const rt::RuntimeError&) {
        return false;  // not reachable here: the run's own open tells
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string why = files::DataFolderRefusal(folder);
    if (why.empty()) return false;
    ui::MsgBox(files::DataFolderRefusalText(folder, why), ui::vbOKOnly + ui::vbCritical, kCaption);
    return true;
}

}  // namespace

bool Command1_Click(ConvertState& st, ConvertScreen& screen) {
    if ((!screen.Check1(3) && screen.Check1(4)) || (screen.Check1(5) && !screen.Check1(3))) {
        ui::MsgBox("Cannot convert the A/R or Layway database without also converting the Customer database."
                   "  Selvo 2000 supports Referential Integritiy between these databases.",
                   ui::vbOKOnly + ui::vbCritical, "Referential Integrity Rules");
        return false;
    }
    if (DataFolderRefused(rt::Trim(screen.Text2()))) return false;
    st.OldFolder = WithSeparator(rt::Trim(screen.Text1()));
    st.NewFolder = WithSeparator(rt::Trim(screen.Text2()));
    try {
        ConvertAll(st, screen);
    } catch (const dbase::EngineStop&) {
        return true;  // its box has been shown: the program ends at once
    }
    ui::MsgBox(ResultsText(st), ui::vbOKOnly + ui::vbInformation, "Conversion Results");
    ui::MsgBox(
        "It would be a good idea to print a copy of the Master Sales Report from "
        "both Volmere POS and Selvo 2000.  Compare these reports to make sure "
        "they match.  If using A/R, print out a copy of both A/R Summary reports and make "
        " sure they also match.",
        ui::vbOKOnly + ui::vbInformation, "Verify Your Conversion");
    return true;
}

std::string DefaultOldFolder() { return "c:\\pos"; }

std::string DefaultNewFolder(const std::string& programFolder) {
    std::string folder = programFolder;
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    return folder + "/posdata";
}

}  // namespace convert
