#include "office/close/clearing.h"

#include <chrono>
#include <functional>
#include <new>
#include <string_view>
#include <thread>

#include "common/boxstyles.h"
#include "common/fieldhelpers.h"
#include "common/keptfigures.h"
#include "common/transaction.h"
#include "common/transactionbatches.h"
#include "office/close/openall.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// The rule of every procedure here, by its name.
suite::DbStepRule ClearingRule(OfficeState& st, const std::string& name, suite::PostingNotes* notes) {
    return suite::DbStepRule(st, OfficeRetryLimits(st), "  (" + name + ")", "In Sub " + name + ".  ERROR: ", notes);
}

// The totals a mode zeroes in a table: the rows' key and the figures' columns.
struct TotalsColumns {
    const char* table = nullptr;
    const char* key = nullptr;
    std::vector<std::string> columns;  // none: the mode zeroes nothing here
};

// Each row of `t` with a figure other than 0, `filter` (" AND ...", with its values) narrowing them, given
// to `row` with its key and its figures in the columns' order; a row without a key is passed over. With
// `letEventsRun`, it is called every 50 ms of the read.
void ForEachFigureRow(db::Database& d, const TotalsColumns& t, const std::string& filter,
                      const std::vector<db::Variant>& values,
                      const std::function<void(std::string_view, const Money*)>& row,
                      const std::function<void()>* letEventsRun = nullptr) {
    std::string sql = "SELECT " + db::SqlName(t.key);
    std::string any;
    for (const std::string& c : t.columns) {
        sql += ", " + db::SqlName(c);
        any += (any.empty() ? "(" : " OR ") + db::SqlName(c) + " <> 0";
    }
    const std::string from = " FROM ", where = " WHERE ";
    sql += from + db::SqlName(t.table) + where + any + ")" + filter;
    std::vector<Money> figures(t.columns.size());
    std::string key;
    rt::Pacer events;
    d.ForEachRow(sql, values, [&](const db::QueryRow& r) {
        if (letEventsRun && events.Due()) (*letEventsRun)();
        if (r[0].IsNull()) return;
        key = r[0].toText();
        for (size_t i = 0; i < figures.size(); ++i) figures[i] = r[static_cast<int>(i) + 1].moneyOr(Money());
        row(key, figures.data());
    });
}

// The rows of `t` with a figure other than 0 (as above), held compactly.
TotalsRead ReadFigures(db::Database& d, const TotalsColumns& t, const std::string& filter,
                       const std::vector<db::Variant>& values, const std::function<void()>* letEventsRun = nullptr) {
    TotalsRead rows(t.columns.size());
    ForEachFigureRow(
        d, t, filter, values, [&](std::string_view key, const Money* figures) { rows.add(key, figures); },
        letEventsRun);
    rows.seal();
    return rows;
}

// The statements that return the figures of `t` (narrowed by `filter`) to 0 but for what each row gained
// or lost since `read`: the figures are read again here, inside the caller's transaction, and a row keeps
// its figures now less those read (a row that was 0 at the read keeps all it has; one read but 0 now, the
// figures read taken away). The rows now are met one at a time, not held: only what rows keep is (those a
// register changed meanwhile). Every statement writes figures, not changes, so a step run again after a
// lock changes nothing more. `zeroed` gets the rows the zeroing statement met.
void ZeroKeeping(db::Database& d, const TotalsColumns& t, const TotalsRead& read, const std::string& filter,
                 const std::vector<db::Variant>& values, int64_t& zeroed) {
    KeptSince since(read, t.columns.size());
    ForEachFigureRow(d, t, filter, values,
                     [&](std::string_view key, const Money* figures) { since.now(key, figures); });
    const FigureTable kept = since.take();

    std::string zero = "UPDATE " + db::SqlName(t.table) + " SET ";
    std::string set = zero;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        zero += (i ? ", " : "") + db::SqlName(t.columns[i]) + " = 0";
        set += (i ? ", " : "") + db::SqlName(t.columns[i]) + " = ?";
    }
    const std::string where = " WHERE ";
    if (!filter.empty()) zero += where + filter.substr(std::string_view(" AND ").size());
    set += where + db::SqlName(t.key) + " = ?" + filter;
    // The zeroing first, then the figures of each row another station changed meanwhile, through one write.
    const auto write = [&](const std::string& sql, const auto& with) { d.Execute(sql, with, db::dbFailOnError); };
    write(zero, values);
    zeroed = d.RecordsAffected();
    for (size_t row = 0; row < kept.size(); ++row) {
        std::vector<db::Variant> v;
        for (size_t i = 0; i < kept.columns(); ++i) v.emplace_back(kept.figures(row)[i]);
        v.emplace_back(std::string(kept.key(row)));
        v.insert(v.end(), values.begin(), values.end());
        write(set, v);
    }
}

// The first move, then the statement that zeroes the mode's fields (none: nothing more), then the table
// let go. With `read`, the figures read before the person was asked: each row keeps what it gained since
// (ZeroKeeping).
ClearResult ClearTotals(OfficeState& st, const std::string& name, const TotalsColumns& t, suite::PostingNotes* notes,
                        const TotalsRead* read) {
    suite::DbStepRule rule = ClearingRule(st, name, notes);
    db::Recordset& rs = st.OfficeDb.Table;
    ClearResult result = ClearResult::Done;
    if (!rule.Step([&] { rs.MoveFirst(); })) {
        result = rule.failedError() == db::err::kNoCurrentRecord ? ClearResult::Empty : ClearResult::Failed;
    } else if (!t.columns.empty()) {
        std::string zeroing = "UPDATE " + db::SqlName(t.table) + " SET ";
        for (size_t i = 0; i < t.columns.size(); ++i) zeroing += (i ? ", " : "") + db::SqlName(t.columns[i]) + " = 0";
        int64_t zeroed = 0;
        if (!rule.Step([&] {
                if (read) ZeroKeeping(st.OfficeDb.Database, t, *read, "", {}, zeroed);
                else st.OfficeDb.Database.Execute(zeroing, db::dbFailOnError);
            }))
            result = ClearResult::Failed;
    }
    suite::CloseQuietly(rs);
    return result;
}

TotalsColumns ProductTotals(int16_t mode) {
    switch (mode) {
        case 0: return {"product1", "Product Code", {"Day Sales", "Day Qty", "Month Sales", "Month Qty"}};
        case 1:
            return {"product1", "Product Code",
                    {"Day Sales", "Day Qty", "Month Sales", "Month Qty", "Year Sales", "Year Qty"}};
        case 2: return {"product1", "Product Code", {"Life Sales", "Life Qty"}};
        case 3: return {"product1", "Product Code", {"Consignment Sales", "Consignment Qty"}};
        default: return {"product1", "Product Code", {}};
    }
}

TotalsColumns CustomerTotals(int16_t mode) {
    switch (mode) {
        case 0: return {"customer", "Customer Code", {"Month to Date"}};
        case 1: return {"customer", "Customer Code", {"Month to Date", "Year to Date", "Annual Returns"}};
        case 2: return {"customer", "Customer Code", {"Life Sales"}};
        default: return {"customer", "Customer Code", {}};
    }
}

TotalsColumns EmployeeTotals(int16_t mode) {
    switch (mode) {
        case 0:
            return {"employee",
                    "Employee ID",
                    {"Day Com Products", "Day Com Services", "Day Com Rents", "Month Com Products",
                     "Month Com Services", "Month Com Rents"}};
        case 1:
            return {"employee",
                    "Employee ID",
                    {"Day Com Products", "Day Com Services", "Day Com Rents", "Month Com Products",
                     "Month Com Services", "Month Com Rents", "Year Com Products", "Year Com Services",
                     "Year Com Rents"}};
        case 2: return {"employee", "Employee ID", {"Period Com Products", "Period Com Services", "Period Com Rents"}};
        default: return {"employee", "Employee ID", {}};
    }
}

// The transaction of a clearing of the Utilities menu: its boxes name the procedure, as its rule's do.
suite::TransactionForm ClearingForm(OfficeState& st, const std::string& name) {
    suite::TransactionForm form = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (" + name + ")",
                                                                 suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = "In Sub " + name + ".  ERROR: ";
    form.otherBeep = true;
    return form;
}

// A table a clearing of the Utilities menu works on: its procedure and the mode OpenAll opens it in.
struct TotalsTable {
    const char* name;
    int16_t openMode;
    ClearResult (*clear)(OfficeState&, int16_t, suite::PostingNotes*, const TotalsRead*);
    std::string_view file;
    TotalsColumns (*columns)(int16_t);
};

const TotalsTable& TableOf(TotalsOf table) {
    static const TotalsTable products{"ClearProducts", OpenMode::Products, ClearProducts, suite::fn::Products,
                                      ProductTotals};
    static const TotalsTable customers{"ClearCustomers", OpenMode::Customers, ClearCustomers, suite::fn::Customer,
                                       CustomerTotals};
    static const TotalsTable employees{"ClearEmployees", OpenMode::Employees, ClearEmployees, suite::fn::Employee,
                                       EmployeeTotals};
    switch (table) {
        case TotalsOf::Products: return products;
        case TotalsOf::Customers: return customers;
        case TotalsOf::Employees: break;
    }
    return employees;
}

// A consignor's products: their trimmed, upper-cased "Department".
constexpr const char* kConsignorFilter = " AND UCase(Trim([Department])) = ?";

// The form of the paced runs here: their boxes name the procedure, as its rule's do.
suite::BatchForm ClearingBatchForm(OfficeState& st, const std::string& name) {
    suite::BatchForm form;
    form.transaction = suite::TransactionForm::Tagged(suite::BoxTitle(st), "  (" + name + ")",
                                                      suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.transaction.leadIn = "In Sub " + name + ".  ERROR: ";
    form.transaction.otherBeep = true;
    form.doubt = &suite::KeptDoubt(st, "clearing " + name);
    form.doubtTold = "the clearing (" + name + ")";
    form.doubtAdvice = "run the clearing again if it is still to be done.";
    return form;
}

// Receipts or transaction-log rows up to the cut-off, oldest first, 500 rows a statement and as many
// statements a batch as the pacer allows: what a stop leaves is only newer rows. After each batch the
// store is left alone for longer than a waiting station's retry (the layer's are 5 ms at most), so a
// register recording meanwhile gets its turn between two batches instead of after the last.
struct DatedRows {
    const char* name;         // the procedure
    const char* deleteBatch;  // the next rows on or before the cut-off
};

constexpr std::chrono::milliseconds kTurnForOthers{10};

constexpr DatedRows kReceiptRows = {
    "ClearReceipts",
    "DELETE FROM [Receipt] WHERE rowid IN (SELECT TOP 500 rowid FROM [Receipt] WHERE [Date] <= ? ORDER BY [Date])"};
constexpr DatedRows kTransactionRows = {
    "ClearTransactions",
    "DELETE FROM [Transaction Log] WHERE rowid IN (SELECT TOP 500 rowid FROM [Transaction Log] "
    "WHERE [Transaction Date] <= ? ORDER BY [Transaction Date])"};

ClearResult DeleteDatedRows(OfficeState& st, OfficeScreen& screen, const DatedRows& rows) {
    // A "row" of the run is one statement; the run ends at the first that finds nothing left to delete.
    class Deleting final : public suite::BatchSteps {
    public:
        Deleting(db::Database& d, const DatedRows& rows, const db::Variant& cutOff, OfficeScreen& screen)
            : d_(d), rows_(rows), cutOff_(cutOff), screen_(screen) {}
        void mark() override {}
        bool first() override { return true; }
        void step() override {
            d_.Execute(rows_.deleteBatch, {cutOff_}, db::dbFailOnError);
            deleted_ = d_.RecordsAffected();
        }
        bool next() override { return deleted_ > 0; }
        void release() override {}
        void undo() override {}
        // The rows cleared are gone: a clearing run again goes on with those left.
        bool runsAgainWhole() const override { return true; }
        bool between(bool more) override {
            if (events_.Due()) screen_.LetEventsRun();
            if (more) std::this_thread::sleep_for(kTurnForOthers);
            return true;
        }

    private:
        db::Database& d_;
        const DatedRows& rows_;
        const db::Variant& cutOff_;
        OfficeScreen& screen_;
        int64_t deleted_ = 0;
        rt::Pacer events_;
    };
    const db::Variant cutOff(st.FormArgs.ClearDate);
    Deleting steps(st.OfficeDb.Database, rows, cutOff, screen);
    const suite::BatchResult result = suite::RunBatches(ClearingBatchForm(st, rows.name), steps);
    CloseOfficeDb(st);
    screen.LetEventsRun();
    if (result.outcome == suite::BatchOutcome::Finished) return ClearResult::Done;
    return result.notKnown ? ClearResult::NotKnown : ClearResult::Failed;
}

}  // namespace

ClearResult ClearProducts(OfficeState& st, int16_t mode, suite::PostingNotes* notes, const TotalsRead* read) {
    return ClearTotals(st, "ClearProducts", ProductTotals(mode), notes, read);
}

ClearResult ClearCustomers(OfficeState& st, int16_t mode, suite::PostingNotes* notes, const TotalsRead* read) {
    return ClearTotals(st, "ClearCustomers", CustomerTotals(mode), notes, read);
}

ClearResult ClearEmployees(OfficeState& st, int16_t mode, suite::PostingNotes* notes, const TotalsRead* read) {
    return ClearTotals(st, "ClearEmployees", EmployeeTotals(mode), notes, read);
}

bool ReadTotals(OfficeState& st, TotalsOf table, int16_t mode, TotalsRead& read) {
    const TotalsTable& tt = TableOf(table);
    const TotalsColumns t = tt.columns(mode);
    const std::string_view file = tt.file;
    const char* name = tt.name;
    read.clear(t.columns.size());
    if (t.columns.empty()) return true;
    suite::DbStepRule rule = ClearingRule(st, name, nullptr);
    db::Database d;
    const bool ok = rule.Step([&] {
        if (d.isOpen()) d.Close();
        d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(file));
        read = ReadFigures(d, t, "", {});
    });
    if (d.isOpen()) d.Close();
    return ok;
}

struct TotalsReading::Table {
    TotalsOf of;
    TotalsRead read;
    db::Database d;
    db::Recordset rs;                     // the table, for the hold
    std::unique_ptr<db::HeldRead> held;  // the store as it stood at Begin, until the read ends
};

TotalsReading::TotalsReading(OfficeState& st, int16_t mode) : st_(st), mode_(mode) {}

TotalsReading::~TotalsReading() { release(); }

void TotalsReading::release() {
    for (Table& t : tables_) {
        t.held.reset();
        suite::CloseQuietly(t.rs);
        if (t.d.isOpen()) t.d.Close();
    }
}

// How long Begin tries for the hold while a register's write holds the store (its commits are short).
constexpr std::chrono::milliseconds kHoldTries{300};

bool TotalsReading::Begin(std::initializer_list<TotalsOf> tables) {
    work_.reset();
    release();
    tables_.clear();
    for (const TotalsOf of : tables) {
        Table t{of, {}, {}, {}, {}};
        t.read.clear(TableOf(of).columns(mode_).columns.size());
        if (t.read.columns() != 0) tables_.push_back(std::move(t));
    }
    if (tables_.empty()) return true;
    suite::DbStepRule rule = ClearingRule(st_, TableOf(tables_.front().of).name, nullptr);
    bool held = false;
    const bool ok = rule.Step([&] {
        release();
        for (Table& t : tables_) {
            t.d = ws_.OpenDatabase(st_.Station.DataPath + std::string(TableOf(t.of).file));
            t.rs = t.d.OpenRecordset(TableOf(t.of).columns(mode_).table, db::dbOpenTable);
        }
        const auto until = std::chrono::steady_clock::now() + kHoldTries;
        for (;;) {
            held = true;
            for (Table& t : tables_) {
                t.held = std::make_unique<db::HeldRead>(t.rs);
                held = held && t.held->Holds();
            }
            if (held || std::chrono::steady_clock::now() >= until) break;
            for (Table& t : tables_) t.held.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (held) return;
        // No hold to be had: read whole now, before the question.
        for (Table& t : tables_) t.held.reset();
        for (Table& t : tables_) t.read = ReadFigures(t.d, TableOf(t.of).columns(mode_), "", {});
        release();
    });
    if (!ok) {
        release();
        return false;
    }
    if (held) {
        work_ = std::make_unique<ui::WorkUnderBox>([this](const std::function<void()>& letEventsRun) {
            struct Release {
                TotalsReading& r;
                ~Release() { r.release(); }
            } letGo{*this};
            for (Table& t : tables_) t.read = ReadFigures(t.d, TableOf(t.of).columns(mode_), "", {}, &letEventsRun);
        });
    }
    return true;
}

bool TotalsReading::Finish() {
    if (!work_) return true;
    // A read that failed is told as an error that is no lock, with OK alone: read again, it would see the
    // store as it stands now, not as it stood at the question.
    const auto told = [&](const std::string& description, int number) {
        release();
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(description, "In Sub " + std::string(TableOf(tables_.front().of).name) +
                                                       ".  ERROR: ",
                                      number, true),
                   suite::box::kNotice, suite::BoxTitle(st_));
        return false;
    };
    try {
        work_->Finish();
    } catch (const rt::RuntimeError& e) {
        return told(e.description(), e.number());
    } catch (const std::bad_alloc& e) {
        return told(rt::DescriptionOf(e), rt::err::kOutOfMemory);
    }
    release();
    return true;
}

const TotalsRead& TotalsReading::of(TotalsOf table) const {
    for (const Table& t : tables_)
        if (t.of == table) return t.read;
    static const TotalsRead none;
    return none;
}

ClearResult ClearTotalsSince(OfficeState& st, TotalsOf table, int16_t mode, const TotalsRead& read) {
    return ClearTotalsSince(st, {{table, &read}}, mode);
}

ClearResult ClearTotalsSince(OfficeState& st, std::initializer_list<std::pair<TotalsOf, const TotalsRead*>> tables,
                             int16_t mode) {
    if (tables.size() == 0) return ClearResult::Done;
    const TotalsTable& t = TableOf(tables.begin()->first);
    suite::PostingNotes notes;
    ClearResult result = ClearResult::Done;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        ClearingForm(st, t.name), notes,
        // The first table opened before the store is held (a box may wait here).
        [&] {
            st.FormArgs.ModeWord = 0;
            OpenAll(st, t.openMode);
            return st.FormArgs.ModeWord == 0;
        },
        // The others inside, their boxes kept until the store is let go.
        [&] {
            bool first = true;
            for (const auto& [table, read] : tables) {
                const TotalsTable& each = TableOf(table);
                if (!first) {
                    CloseOfficeDb(st);
                    st.FormArgs.ModeWord = 0;
                    OpenAll(st, each.openMode, &notes);
                    if (st.FormArgs.ModeWord != 0) return false;
                }
                first = false;
                const ClearResult r = each.clear(st, mode, &notes, read);
                if (r == ClearResult::Failed) return false;
                if (r == ClearResult::Empty) result = r;
            }
            return true;
        },
        [&] { CloseOfficeDb(st); });
    CloseOfficeDb(st);
    if (outcome == suite::TransactionOutcome::Succeeded) notes.ShowAll();
    if (outcome == suite::TransactionOutcome::NotKnown) return ClearResult::NotKnown;
    return outcome == suite::TransactionOutcome::Succeeded ? result : ClearResult::Failed;
}

bool ClearSelectedConsign(OfficeState& st, OfficeScreen& screen, const std::string& code, const TotalsRead& read) {
    suite::PostingNotes notes;
    int64_t count = 0;
    // The table must be the one OpenAll opened; the zeroing statement counts the consignor's products.
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        ClearingForm(st, "ClearSelectedConsign"), notes,
        [&] {
            st.FormArgs.ModeWord = 0;
            OpenAll(st, OpenMode::Products);
            return st.FormArgs.ModeWord == 0;
        },
        [&] {
            suite::DbStepRule rule = ClearingRule(st, "ClearSelectedConsign", &notes);
            const bool ok = rule.Step([&] {
                (void)st.OfficeDb.Table.Name();
                ZeroKeeping(st.OfficeDb.Database, ProductTotals(3), read, kConsignorFilter, {db::Variant(code)}, count);
            });
            suite::CloseQuietly(st.OfficeDb.Table);
            return ok;
        },
        [&] { CloseOfficeDb(st); });
    CloseOfficeDb(st);
    if (outcome != suite::TransactionOutcome::Succeeded) return false;
    notes.ShowAll();
    ui::SetMousePointer(ui::vbDefault);
    screen.ShowClearingData(false);
    ui::MsgBox(" " + std::to_string(count) + " Consignment records found and cleared for: " + code,
               ui::vbOKOnly + ui::vbInformation, "Clear Consignment Sales");
    return true;
}

ClearResult ClearReceipts(OfficeState& st, OfficeScreen& screen) { return DeleteDatedRows(st, screen, kReceiptRows); }

ClearResult ClearTransactions(OfficeState& st, OfficeScreen& screen) {
    const ClearResult result = DeleteDatedRows(st, screen, kTransactionRows);
    if (result != ClearResult::Done) st.FormArgs.ModeWord = 1;
    return result;
}

void MatchProd1withProd2(OfficeState& st) {
    suite::DbStepRule rule = ClearingRule(st, "MatchProd1withProd2", nullptr);
    OfficeDbRecord& h = st.OfficeDb;
    ui::SetMousePointer(ui::vbHourglass);
    struct Counts {
        int64_t added = 0, seen = 0;
    };
    // Each product1 row's code sought in product2 inside the batch that adds it there.
    class Matching final : public suite::RecordsetBatch<Counts> {
    public:
        Matching(db::Recordset& table, db::Recordset& table2, Counts& counts)
            : RecordsetBatch(table, counts), table2_(table2), counts_(counts) {}
        void step() override {
            const std::string code = suite::NullToText(rows_("Product Code"));
            table2_.Seek("=", {db::Variant(code)});
            if (table2_.NoMatch() && !code.empty()) {
                table2_.AddNew();
                table2_.Fields("Product Code").setValue(db::Variant(code));
                table2_.Update();
                ++counts_.added;
            }
            ++counts_.seen;
        }
        void release() override { suite::DropEditQuietly(table2_); }
        bool between(bool) override { return true; }

    private:
        db::Recordset& table2_;
        Counts& counts_;
    };
    Counts counts;
    bool ok = rule.Step([&] { h.Table.MoveFirst(); });
    if (ok && !h.Table.Eof()) {
        Matching steps(h.Table, h.Table2, counts);
        ok = suite::RunBatches(ClearingBatchForm(st, "MatchProd1withProd2"), steps).outcome ==
             suite::BatchOutcome::Finished;
    }
    suite::CloseQuietly(h.Table);
    suite::CloseQuietly(h.Table2);
    ui::SetMousePointer(ui::vbDefault);
    if (!ok) return;
    ui::MsgBox(std::to_string(counts.added) +
                   " records have been added to the Product2 database table.  The Product1 database table and "
                   "Product2 database table each contain " +
                   std::to_string(counts.seen) + " matching records.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

}  // namespace office
