// Database::ForEachRow: a query read once, forward, a row at a time, nothing kept.
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/sql_bridge.h"

namespace db {

using namespace detail;

int QueryRow::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (IEquals(names_[i], name)) return static_cast<int>(i);
    Fail(err::kItemNotFound);
}

void Database::ForEachRow(std::string_view sql, const std::vector<Variant>& values,
                          const std::function<void(const QueryRow&)>& row) {
    DatabaseImpl& d = impl();
    int parameters = 0;
    const std::string translated = ToSqlite(sql, parameters);
    CheckValueCount(parameters, values);
    // A statement lent by the connection for the run: the caller's `row` may use this database meanwhile
    // (even this very query), and nothing it does resets or drops the statement under the loop. The
    // connection is held until the statement is back, should `row` close the database.
    const std::shared_ptr<Conn> conn = d.conn;
    const std::string key = d.keyOf(translated, Scope::Mode::Code, true);
    uint64_t lent = 0;
    std::unique_ptr<Stmt> st = conn->lend(key, [&] { return d.make(translated, Scope::Mode::Code, true); }, &lent);
    struct GiveBack {
        Conn& conn;
        const std::string& key;
        std::unique_ptr<Stmt>& st;
        uint64_t lent;
        ~GiveBack() { conn.giveBack(key, std::move(st), lent); }
    } giveBack{*conn, key, st, lent};
    if (!st->readOnly()) Fail(err::kInvalidOperation);
    st->bindAll(values);
    const int n = st->columnCount();
    // Each column read as its table's field is typed (a computed column as its own kind).
    std::vector<std::optional<FieldType>> types(static_cast<size_t>(n));
    QueryRow r;
    for (int i = 0; i < n; ++i) {
        const Stmt::Origin o = st->origin(i);
        r.names_.push_back(o.name);
        if (o.table.empty() || !IEquals(o.schema, d.schema)) continue;
        if (const FileTable* t = d.findTable(o.table))
            for (const FieldDef& f : t->def.fields)
                if (IEquals(f.name, o.column)) types[static_cast<size_t>(i)] = f.type;
    }
    r.values_.resize(static_cast<size_t>(n));
    // Another handle's deny-read is checked as the run starts: the rows after the first come from the
    // same run, as the table stood then.
    for (bool more = d.step(*st); more; more = st->step()) {
        st->columnsInto(types, r.values_);
        row(r);
    }
}

}  // namespace db
