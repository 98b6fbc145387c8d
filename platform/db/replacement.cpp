// A table replaced whole through a copy beside it (TableReplacement, dao.h).
//
// The copy of table T is "T~new~N"; once switched in, the replaced rows stand as "T~old~N" until they are
// cleared. N is the first number no object of the schema carries yet (an engine that names indexes and
// triggers after their table keeps the copy's names after the switch) and whose lock key no live
// replacement holds: the replacement holds the key "T~new~N" shared from the moment it picks N, inside the
// transaction that makes the copy, to its end. A copy or old table whose key nobody holds was left by a
// run that died, and the next replacement of T clears it.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/replacement_testing.h"

namespace db {

namespace {
std::atomic<testing::SwitchHook> gBetweenRenames{nullptr};
}  // namespace

void testing::SetBetweenSwitchRenames(SwitchHook hook) { gBetweenRenames = hook; }

void detail::BetweenSwitchRenames() {
    if (const testing::SwitchHook hook = gBetweenRenames.load()) hook();
}

using namespace detail;

namespace {

constexpr std::string_view kNewPart = "~new~";
constexpr std::string_view kOldPart = "~old~";
// One step of clearing holds the store this long at most, then leaves it free for longer than a waiting
// station's retry.
constexpr std::chrono::milliseconds kStep{100};
constexpr std::chrono::milliseconds kTurn{10};
constexpr int64_t kDeleteRows = 500;

std::string CopyOf(const std::string& table, int n) { return table + std::string(kNewPart) + std::to_string(n); }
std::string OldOf(const std::string& table, int n) { return table + std::string(kOldPart) + std::to_string(n); }

bool AllDigits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// N of a name "table~new~N" or "table~old~N"; 0 for any other name.
int CopyNumber(std::string_view name, std::string_view table) {
    if (name.size() <= table.size() + kNewPart.size() || !IEquals(name.substr(0, table.size()), table)) return 0;
    const std::string_view rest = name.substr(table.size());
    const std::string_view part = rest.substr(0, kNewPart.size());
    if (part != kNewPart && part != kOldPart) return 0;
    const std::string_view digits = rest.substr(kNewPart.size());
    return AllDigits(digits) ? std::stoi(std::string(digits)) : 0;
}

// Whether an object's name carries "~new~N" or "~old~N" (followed by no other digit).
bool CarriesNumber(std::string_view name, int n) {
    for (std::string_view part : {kNewPart, kOldPart}) {
        const std::string mark = std::string(part) + std::to_string(n);
        for (size_t at = name.find(mark); at != std::string_view::npos; at = name.find(mark, at + 1)) {
            const size_t end = at + mark.size();
            if (end == name.size() || name[end] < '0' || name[end] > '9') return true;
        }
    }
    return false;
}

void Begin(Conn& c) {
    try {
        c.begin();
    } catch (...) {
        SyncTransactionCount(c);
        throw;
    }
    SyncTransactionCount(c);
}

void RollBackQuietly(Conn& c) {
    try {
        if (c.inTransaction()) c.rollback();
    } catch (const rt::RuntimeError&) {
    }
    SyncTransactionCount(c);
}

// `steps` in a transaction of the replacement's own: committed, or rolled back on any failure.
template <class Steps>
void InTransaction(Conn& c, Steps&& steps) {
    Begin(c);
    try {
        steps();
        c.commit();
    } catch (...) {
        RollBackQuietly(c);
        throw;
    }
    SyncTransactionCount(c);
}

// A table's indexes dropped one by one, its rows deleted until few enough are left to drop whole, and
// then the table dropped with its definitions, in short steps. (Rows deleted under their indexes would
// change pages all over each index for every few rows: many times the work of dropping the index whole.)
void Clear(Conn& c, const std::string& schema, const std::string& table) {
    for (;;) {
        bool gone = false;
        InTransaction(c, [&] {
            const auto until = std::chrono::steady_clock::now() + kStep;
            int64_t deleted = 0;
            do {
                if (c.dropAnIndex(schema, table)) {
                    deleted = 1;
                    break;  // one index a step: a large one takes a while
                }
                deleted = c.deleteSomeRows(schema, table, kDeleteRows);
            } while (deleted > 0 && std::chrono::steady_clock::now() < until);
            if (deleted == 0) {
                c.dropTable(schema, table);
                gone = true;
            }
        });
        if (gone) return;
        std::this_thread::sleep_for(kTurn);
    }
}

}  // namespace

struct TableReplacement::Impl {
    explicit Impl(const std::string& lockPath) : owner(lockPath) {}
    std::shared_ptr<DatabaseImpl> of;  // the caller's database
    std::shared_ptr<Conn> conn;
    std::string schema;
    std::string table, copy, old;
    LockFile owner;   // holds the copy's key while the replacement lives
    Database copyDb;  // a handle whose one table is the copy
    bool switched = false;
};

TableReplacement::TableReplacement(Database& database, std::string_view table) {
    DatabaseImpl& d = database.impl();
    d.checkOpen();
    if (d.readOnly) Fail(err::kReadOnly, std::string(table));
    const FileTable* t = d.findTable(table);
    if (!t) Fail(err::kUnknownTable, std::string(table));
    if (d.conn->inTransaction()) Fail(err::kTooManyTransactions);
    auto r = std::make_unique<Impl>(d.lockPath);
    r->of = database.impl_;
    r->conn = d.conn;
    r->schema = d.schema;
    r->table = t->def.name;
    Conn& c = *r->conn;

    // What runs that died left behind: copies and replaced tables that no live replacement holds.
    // (Read from the engine as it stands: a kept list of tables may predate them.)
    std::vector<std::string> left;
    for (const std::string& name : c.objectNames(r->schema)) {
        const int n = CopyNumber(name, r->table);
        if (n && !r->owner.heldElsewhere(TableKey(CopyOf(r->table, n)))) left.push_back(name);
    }
    for (const std::string& name : left) Clear(c, r->schema, name);

    InTransaction(c, [&] {
        const std::vector<std::string> names = c.objectNames(r->schema);
        for (int n = 1;; ++n) {
            bool carried = false;
            for (const std::string& name : names) carried = carried || CarriesNumber(name, n);
            const std::string key = TableKey(CopyOf(r->table, n));
            if (carried || r->owner.heldElsewhere(key) || !r->owner.lockShared(key)) continue;
            r->copy = CopyOf(r->table, n);
            r->old = OldOf(r->table, n);
            break;
        }
        c.makeTableCopy(r->schema, r->table, r->copy);
    });

    auto cd = std::make_shared<DatabaseImpl>();
    cd->ws = d.ws;
    cd->conn = r->conn;
    cd->schema = d.schema;
    cd->name = d.name;
    cd->path = d.path;
    cd->logical = d.logical;
    cd->readOnly = false;
    cd->lockPath = d.lockPath;
    cd->dbKey = d.dbKey;
    cd->lock = std::make_unique<LockFile>(d.lockPath);
    (void)c.acquire(d.path);  // its own use of the connection, let go when it closes
    cd->open = true;
    cd->catalog = c.catalog(r->schema);
    NameSet own;
    own.insert(r->copy);
    cd->tables = c.tableSet(r->schema, d.logical + "\n" + r->copy, std::move(own));
    r->copyDb = Database(cd);
    impl_ = std::move(r);
}

TableReplacement::~TableReplacement() {
    if (!impl_) return;
    Impl& r = *impl_;
    if (!r.switched && !r.conn->inTransaction()) {
        try {
            Clear(*r.conn, r.schema, r.copy);
        } catch (const rt::RuntimeError&) {
            // Left for the next replacement of the table.
        }
    }
    try {
        r.copyDb.Close();
    } catch (const rt::RuntimeError&) {
    }
}

Recordset TableReplacement::OpenRecordset() { return impl_->copyDb.OpenRecordset(impl_->copy, dbOpenTable); }

const std::string& TableReplacement::CopyName() const { return impl_->copy; }

void TableReplacement::Switch() {
    Impl& r = *impl_;
    if (r.switched) return;
    Conn& c = *r.conn;
    if (c.inTransaction()) Fail(err::kTooManyTransactions);
    // A station reading the table keeps the renaming waiting for a moment at most (on an engine that
    // takes the table from readers for it); past that the switch is tried again, up to BeginTrans's bound.
    const auto deadline = std::chrono::steady_clock::now() + BeginWait();
    for (;;) {
        Begin(c);
        try {
            c.switchTableCopy(r.schema, r.table, r.copy, r.old);
            c.commit();
            SyncTransactionCount(c);
            break;
        } catch (const rt::RuntimeError& e) {
            RollBackQuietly(c);
            if (e.number() != err::kUpdateLocked || std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(kTurn);
    }
    r.switched = true;
    try {
        Clear(c, r.schema, r.old);
    } catch (const rt::RuntimeError&) {
        // Left for the next replacement of the table.
    }
}

}  // namespace db
