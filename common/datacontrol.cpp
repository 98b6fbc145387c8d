#include "common/datacontrol.h"

#include <cctype>
#include <optional>
#include <vector>

#include "platform/db/query_bounds.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace {

bool SameNoCase(const std::string& a, const std::string& b) { return rt::UCase(a) == rt::UCase(b); }

// The words of a record source: bracketed names whole (brackets kept), other words split at white space.
// None when a bracket does not close.
std::optional<std::vector<std::string>> SourceWords(const std::string& s) {
    std::vector<std::string> words;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        if (s[i] == '[') {
            end = s.find(']', i);
            if (end == std::string::npos) return std::nullopt;
            ++end;
        } else {
            while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) && s[end] != '[') ++end;
        }
        words.push_back(s.substr(i, end - i));
        i = end;
    }
    return words;
}

// A name as the source writes it: "[name]" (no bracket inside) or a plain word of letters, digits and _.
std::optional<std::string> NameOf(const std::string& word) {
    if (word.size() >= 2 && word.front() == '[' && word.back() == ']') {
        std::string name = word.substr(1, word.size() - 2);
        if (name.empty() || name.find_first_of("[]") != std::string::npos) return std::nullopt;
        return name;
    }
    if (word.empty()) return std::nullopt;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
    return word;
}

}  // namespace

std::optional<DataControl::SortedTable> DataControl::SortedTableOf(const std::string& source) const {
    const std::optional<std::vector<std::string>> words = SourceWords(source);
    // SELECT * FROM table ORDER BY field [ASC | DESC]
    if (!words || (words->size() != 7 && words->size() != 8)) return std::nullopt;
    const std::vector<std::string>& w = *words;
    if (!SameNoCase(w[0], "SELECT") || w[1] != "*" || !SameNoCase(w[2], "FROM") || !SameNoCase(w[4], "ORDER") ||
        !SameNoCase(w[5], "BY"))
        return std::nullopt;
    const bool descending = w.size() == 8 && SameNoCase(w[7], "DESC");
    if (w.size() == 8 && !descending && !SameNoCase(w[7], "ASC")) return std::nullopt;
    const std::optional<std::string> table = NameOf(w[3]), field = NameOf(w[6]);
    if (!table || !field) return std::nullopt;
    for (const db::TableDef& t : db_.TableDefs()) {
        if (!SameNoCase(t.name, *table)) continue;
        for (const db::FieldDef& f : t.fields)
            if (SameNoCase(f.name, *field)) return SortedTable{t.name, f.name, descending};
        return std::nullopt;
    }
    return std::nullopt;
}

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
    if (reopen) {
        d = db::DBEngine::Workspaces(0).OpenDatabase(DatabaseName);
        try {
            CheckDatabase(d);
        } catch (...) {
            d.Close();
            throw;
        }
    }
    db::Recordset rs;
    try {
        std::swap(db_, d);
        const std::string table = TableOf(RecordSource);
        const std::optional<SortedTable> sorted = table.empty() ? SortedTableOf(RecordSource) : std::nullopt;
        if (sorted) {
            // The table itself in the order of one of its fields: read by key a page at a time, as the
            // table is, under the checks any query text meets.
            CheckQuery(db_, RecordSource);
            rs = db_.OpenRecordset(sorted->table, db::dbOpenTable);
            rs.setOrder(sorted->field, sorted->descending);
        } else {
            // A query longer than a typed statement may be is refused before anything reads it.
            if (table.empty()) db::CheckTypedStatementLength(RecordSource);
            if (table.empty()) CheckQuery(db_, RecordSource);
            // A query's first rows show at once, the keys of the rest read on the window's later turns.
            rs = table.empty() ? db_.OpenRecordset(RecordSource, db::dbOpenDynaset,
                                                   db::dbTypedByUser | db::dbKeysOnLaterTurns)
                               : db_.OpenRecordset(table, db::dbOpenTable);
        }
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
