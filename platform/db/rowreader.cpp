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
    // A statement of its own: the caller's `row` may use this database meanwhile.
    std::unique_ptr<Stmt> st = d.make(translated, Scope::Mode::Code, true);
    Resetting done(*st);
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
        for (int i = 0; i < n; ++i) r.values_[static_cast<size_t>(i)] = st->column(i, types[static_cast<size_t>(i)]);
        row(r);
    }
}

}  // namespace db
