#include "common/datacontrol.h"

#include "platform/db/query_bounds.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace {

bool SameNoCase(const std::string& a, const std::string& b) { return rt::UCase(a) == rt::UCase(b); }

}  // namespace

std::string DataControl::TableOf(const std::string& source) const {
    std::string s = rt::Trim(source);
    std::string name = s;
    const std::string head = "SELECT * FROM ";
    if (s.size() > head.size() && SameNoCase(s.substr(0, head.size()), head)) name = rt::Trim(s.substr(head.size()));
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name.find_first_of("[]") != std::string::npos) return "";
    for (const db::TableDef& t : db_.TableDefs())
        if (SameNoCase(t.name, name)) return t.name;
    return "";
}

void DataControl::Refresh() {
    db::Database d = db_;
    const bool reopen = !d.isOpen() || openName_ != DatabaseName;
    if (reopen) d = db::DBEngine::Workspaces(0).OpenDatabase(DatabaseName);
    db::Recordset rs;
    try {
        std::swap(db_, d);
        const std::string table = TableOf(RecordSource);
        // A query longer than a typed statement may be is refused before anything reads it.
        if (table.empty()) db::CheckTypedStatementLength(RecordSource);
        if (table.empty()) CheckQuery(db_, RecordSource);
        rs = table.empty() ? db_.OpenRecordset(RecordSource, db::dbOpenDynaset, db::dbTypedByUser)
                           : db_.OpenRecordset(table, db::dbOpenTable);
    } catch (...) {
        std::swap(db_, d);
        if (reopen && d.isOpen()) d.Close();
        throw;
    }
    if (reopen && d.isOpen()) d.Close();
    openName_ = DatabaseName;
    rs_ = rs;
    rows_ = MakeRows(rs_);
    rows_->positional = true;
}

db::Recordset& DataControl::Recordset() {
    if (!rs_.isOpen()) throw rt::RuntimeError(3420, "Object invalid or no longer set.");
    return rs_;
}

db::Database& DataControl::Database() {
    if (!db_.isOpen()) throw rt::RuntimeError(3420, "Object invalid or no longer set.");
    return db_;
}

RecordsetRows& DataControl::Rows() {
    if (!rows_) throw rt::RuntimeError(3420, "Object invalid or no longer set.");
    return *rows_;
}

bool DataControl::Validate(int action) const {
    if (action != kActionClose && action != kActionUnload) return true;
    try {
        return !(rs_.Bof() && rs_.Eof());
    } catch (const rt::RuntimeError&) {
        return true;  // the handler ends without a message; the action passes unchanged
    }
}

void DataControl::Close() {
    rows_.reset();
    if (rs_.isOpen()) rs_.Close();
    if (db_.isOpen()) db_.Close();
    openName_.clear();
}
