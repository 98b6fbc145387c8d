// Rows added in bulk (Recordset::AddInBulk): the per-row work of a table's triggers done over the rows
// as a whole at the commit.
//
// A store table's triggers only put right values that a write left out of their stored form (a whole
// number written as 2.5, an amount of more than four decimals, a Yes/No other than -1, a date as text of
// another form). A recordset binds every value in its stored form, so for its rows they find nothing to
// do, yet SQLite runs each trigger's program, with a frame of its own, for every row added: more than
// all the rest of an INSERT of a store row. In bulk the connection runs no trigger; at the commit one
// UPDATE over the rows added (row ids above those the table had) puts right, with the triggers on
// again, every value the insert trigger would have, in the same way, so each row stands as it would
// have. Meanwhile every write that is not such a row, and every commit but that one, is refused, so
// nothing is ever stored without the triggers' work. A recordset tells which fields of its rows it bound
// values to that a trigger might put right (money with cents, a date); when every row added came so, the
// UPDATE looks at those fields alone.
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/sqlite_backend.h"

namespace db {

using namespace detail;

void Recordset::AddInBulk(const seam::Site& site) {
    seam::Written(seam::Write::AddInBulk, site, impl_ && !impl_->closed && impl_->db && impl_->db->conn && impl_->db->conn->inTransaction());
    RecordsetImpl& r = impl();
    r.checkOpen();
    if (r.type != dbOpenTable || !r.updatable) Fail(err::kInvalidOperation);
    Conn& c = *r.db->conn;
    if (!c.inTransaction()) Fail(err::kInvalidOperation);
    c.addInBulk(r.db->schema, r.table);
    r.addsInBulk = true;
}

namespace detail {

namespace {

// Refuses every commit while rows are added in bulk: the one that ends it lets go of this first.
int RefuseCommit(void*) { return 1; }

void TriggersOn(sqlite3* db, bool on) { sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, nullptr); }

// Whether a value as BindValue binds it is stored as the table's triggers leave it, in a column of the
// given field type: a whole number for a whole-number or Yes/No field (-1 or 0), money of no cents as a
// whole number. Money with cents is bound as a real, which a trigger may round, and a date as text,
// which a trigger reads again: those, and a value bound by its kind alone, are left to the triggers'
// own test.
bool StoredAsTheTriggersLeaveIt(const Variant& v, std::optional<FieldType> as) {
    if (v.IsNull()) return true;
    if (!as) return false;
    switch (*as) {
        case FieldType::Currency: return v.toMoney().raw() % Money::kScale == 0;
        case FieldType::Date: return false;
        default: return true;
    }
}

// Whether a field's default, stored in a row that does not bind the field, is stored as the triggers
// leave it: none, or a whole number (-1 or 0 for Yes/No) in a field of numbers.
bool DefaultStoredAsTheTriggersLeaveIt(const FieldDef& f) {
    const std::optional<std::string> d = DefaultExpression(f, "now", "today");
    if (!d) return true;
    switch (f.type) {
        case FieldType::Boolean: return *d == "0" || *d == "-1";
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Currency: {
            const size_t from = !d->empty() && (*d)[0] == '-' ? 1 : 0;
            return d->size() > from && d->find_first_not_of("0123456789", from) == std::string::npos;
        }
        case FieldType::Date: return false;
        default: return true;
    }
}

}  // namespace

void SqliteConn::noteBulkValue(const std::string& schema, const std::string& table, const std::string& column,
                               const Variant& value, std::optional<FieldType> type) {
    if (StoredAsTheTriggersLeaveIt(value, type)) return;
    for (BulkTable& b : bulk_)
        if (IEquals(b.schema, schema) && IEquals(b.table, table)) {
            for (const std::string& c : b.mayFix)
                if (IEquals(c, column)) return;
            b.mayFix.push_back(column);
            return;
        }
}

void SqliteConn::noteBulkRow(const std::string& schema, const std::string& table) {
    for (BulkTable& b : bulk_)
        if (IEquals(b.schema, schema) && IEquals(b.table, table)) {
            ++b.noted;
            return;
        }
}

void SqliteConn::NoteBulkWrite(void* conn, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
    auto* c = static_cast<SqliteConn*>(conn);
    if (op == SQLITE_INSERT)
        for (BulkTable& b : c->bulk_)
            if (rowid > b.after && IEquals(b.schema, schema) && IEquals(b.table, table)) {
                ++b.added;
                return;
            }
    c->bulkOther_ = true;
}

void SqliteConn::addInBulk(const std::string& schema, const std::string& table) {
    mayUse();
    if (!inTransaction()) Fail(err::kInvalidOperation);
    for (const BulkTable& b : bulk_)
        if (IEquals(b.schema, schema) && IEquals(b.table, table)) return;
    const std::vector<std::string> last = runBound("SELECT max(rowid) FROM " + Quote(schema) + "." + Quote(table));
    const int64_t after = last.empty() ? 0 : std::atoll(last[0].c_str());
    if (bulk_.empty()) {
        bulkOther_ = false;
        TriggersOn(db_, false);
        sqlite3_update_hook(db_, &SqliteConn::NoteBulkWrite, this);
        sqlite3_commit_hook(db_, &RefuseCommit, nullptr);
    }
    bulk_.push_back({schema, table, after, {}, 0, 0});
}

void SqliteConn::endBulk(bool commit) {
    const std::vector<BulkTable> added = std::move(bulk_);
    bulk_.clear();
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_update_hook(db_, nullptr, nullptr);
    TriggersOn(db_, true);
    if (!commit) return;
    if (bulkOther_) {
        bulkOther_ = false;
        Fail(err::kInvalidOperation);
    }
    for (const BulkTable& b : added) {
        std::shared_ptr<const FileCatalog> cat = catalog(b.schema);
        auto it = cat->find(b.table);
        if (it == cat->end()) Fail(err::kUnknownTable, b.table);
        const TableDef& def = it->second.def;
        // The insert trigger's statements as one, each value put right where its own condition holds. When
        // every row added was noted whole, only for the fields some row bound a value to that the triggers
        // might put right and those whose default they might: every other field of the rows is stored as
        // the triggers leave it.
        const bool everyRowNoted = b.noted == b.added;
        std::vector<WriteFix> fixes;
        for (const FieldDef& f : def.fields) {
            bool may = !everyRowNoted || !DefaultStoredAsTheTriggersLeaveIt(f);
            for (const std::string& c : b.mayFix) may = may || IEquals(c, f.name);
            if (!may) continue;
            TableDef one;
            one.fields = {f};
            for (WriteFix& x : WriteFixes(one, "")) fixes.push_back(std::move(x));
        }
        if (fixes.empty()) continue;
        std::string set, when;
        for (size_t i = 0; i < fixes.size(); ++i) {
            const WriteFix& x = fixes[i];
            set += (i ? ", " : "") + x.column + " = CASE WHEN " + x.when + " THEN " + x.fix + " ELSE " + x.column + " END";
            when += (i ? " OR (" : "(") + x.when + ")";
        }
        const std::string sql =
            "UPDATE " + Quote(b.schema) + "." + Quote(b.table) + " SET " + set + " WHERE rowid > ?1 AND (" + when + ")";
        setDeadline(StatementWait());
        Scope* saved = scope;
        scope = nullptr;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, b.after);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        scope = saved;
        if (rc != SQLITE_OK) ThrowSqlite(this, rc, nullptr, LockUse::Write, sql);
    }
}

}  // namespace detail
}  // namespace db
