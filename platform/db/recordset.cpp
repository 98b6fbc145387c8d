// Recordsets: table-type over an index, dynasets by row id, snapshots with their rows.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/query_bounds.h"
#include "platform/db/sql_bridge.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/sql_translate.h"
#include "platform/db/typed_run.h"

namespace db::detail {

namespace {

using Params = std::vector<std::pair<Variant, std::optional<FieldType>>>;

// The key of a row as a bookmark carries it after the row id: for each value a separator, a letter for
// its kind and the value (a text or binary value as its length, a colon and its bytes).
std::string KeyMark(const std::vector<Variant>& id) {
    std::string out;
    for (const Variant& v : id) {
        out += '\x1f';
        char hex[64];
        switch (v.kind()) {
            case VarKind::Null: out += 'N'; break;
            case VarKind::Text:
            case VarKind::Binary: {
                const std::string bytes = v.kind() == VarKind::Text ? v.toText() : v.toBytes().data;
                out += v.kind() == VarKind::Text ? 'T' : 'B';
                out += std::to_string(bytes.size()) + ":" + bytes;
                break;
            }
            case VarKind::Currency: out += 'C' + std::to_string(v.toMoney().raw()); break;
            case VarKind::Single:
            case VarKind::Double:
                std::snprintf(hex, sizeof hex, "%a", v.toDouble());
                out += std::string(v.kind() == VarKind::Single ? "S" : "D") + hex;
                break;
            case VarKind::Date:
                std::snprintf(hex, sizeof hex, "%a", v.toDate().serial);
                out += std::string("A") + hex;
                break;
            default: out += 'I' + std::to_string(int(v.kind())) + ":" + std::to_string(v.toInt64()); break;
        }
    }
    return out;
}

// The key a bookmark carries; none when the text is not one of KeyMark's.
std::optional<std::vector<Variant>> ReadKeyMark(std::string_view s) {
    std::vector<Variant> id;
    auto number = [&](size_t& at, size_t& end) {
        end = s.find_first_of("\x1f:", at);
        if (end == std::string_view::npos) end = s.size();
        return std::string(s.substr(at, end - at));
    };
    for (size_t at = 0; at < s.size();) {
        if (s[at] != '\x1f' || at + 1 >= s.size()) return std::nullopt;
        const char kind = s[at + 1];
        at += 2;
        size_t end = 0;
        char* stop = nullptr;
        if (kind == 'N') {
            id.emplace_back();
            continue;
        }
        const std::string text = number(at, end);
        if (kind == 'T' || kind == 'B') {
            const unsigned long long length = std::strtoull(text.c_str(), &stop, 10);
            if (*stop || text.empty() || end >= s.size() || s[end] != ':' || length > s.size() - end - 1)
                return std::nullopt;
            const std::string bytes(s.substr(end + 1, length));
            id.push_back(kind == 'T' ? Variant(bytes) : Variant(Bytes{bytes}));
            at = end + 1 + length;
        } else if (kind == 'I') {
            if (end >= s.size() || s[end] != ':') return std::nullopt;
            const long k = std::strtol(text.c_str(), &stop, 10);
            if (*stop || text.empty() || k < int(VarKind::Boolean) || k > int(VarKind::Long)) return std::nullopt;
            const std::string n = number(at = end + 1, end);
            const long long value = std::strtoll(n.c_str(), &stop, 10);
            if (*stop || n.empty()) return std::nullopt;
            id.push_back(Variant::Integral(static_cast<VarKind>(k), value));
            at = end;
        } else if (kind == 'C') {
            const long long raw = std::strtoll(text.c_str(), &stop, 10);
            if (*stop || text.empty()) return std::nullopt;
            id.emplace_back(Money::fromRaw(raw));
            at = end;
        } else if (kind == 'S' || kind == 'D' || kind == 'A') {
            const double d = std::strtod(text.c_str(), &stop);
            if (*stop || text.empty()) return std::nullopt;
            id.push_back(kind == 'A' ? Variant(rt::Date{d}) : kind == 'S' ? Variant(float(d)) : Variant(d));
            at = end;
        } else {
            return std::nullopt;
        }
    }
    return id;
}

uint64_t Mix(uint64_t h, uint64_t v) {
    uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A print of a row's key: 64 bits in which two keys differ but by a chance of one in 2^64 (a key's values
// read the same way give the same print).
uint64_t KeyPrint(const std::vector<Variant>& id) {
    uint64_t h = 0x243f6a8885a308d3ull;
    for (const Variant& v : id) {
        h = Mix(h, uint64_t(v.kind()));
        switch (v.kind()) {
            case VarKind::Null: break;
            case VarKind::Text:
            case VarKind::Binary: {
                const std::string bytes = v.kind() == VarKind::Text ? v.toText() : v.toBytes().data;
                h = Mix(Mix(h, std::hash<std::string_view>{}(bytes)), bytes.size());
                break;
            }
            case VarKind::Currency: h = Mix(h, uint64_t(v.toMoney().raw())); break;
            case VarKind::Single:
            case VarKind::Double:
            case VarKind::Date: {
                const double d = v.kind() == VarKind::Date ? v.toDate().serial : v.toDouble();
                uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                h = Mix(h, bits);
                break;
            }
            default: h = Mix(h, uint64_t(v.toInt64())); break;
        }
    }
    return h == RecordsetImpl::kNoPrint ? 1 : h;
}

int64_t Utf8Length(const std::string& s) {
    int64_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

int SizeOf(FieldType t, int size) {
    switch (t) {
        case FieldType::Boolean:
        case FieldType::Byte: return 1;
        case FieldType::Integer: return 2;
        case FieldType::Long:
        case FieldType::Single: return 4;
        case FieldType::Currency:
        case FieldType::Double:
        case FieldType::Date: return 8;
        case FieldType::Text:
        case FieldType::Binary: return size;
        default: return 0;
    }
}

// `ofTheMoment` (when given) tells whether the value is the moment's (Now(), Date()), to be taken afresh
// for each row.
Variant DefaultValue(const FieldDef& f, bool* ofTheMoment = nullptr) {
    if (ofTheMoment) *ofTheMoment = false;
    if (!f.defaultValue) return Variant();
    std::string d = *f.defaultValue;
    while (!d.empty() && (d.front() == ' ' || d.front() == '=')) d.erase(0, 1);
    while (!d.empty() && d.back() == ' ') d.pop_back();
    if (d.empty()) return Variant();
    if (d.size() >= 2 && (d.front() == '"' || d.front() == '\'') && d.back() == d.front())
        return Variant(d.substr(1, d.size() - 2));
    std::string l = Lower(d);
    if (l == "true" || l == "yes" || l == "on") return Variant(true);
    if (l == "false" || l == "no" || l == "off") return Variant(false);
    if ((l == "now()" || l == "date()") && ofTheMoment) *ofTheMoment = true;
    if (l == "now()") return Variant(rt::Now());
    if (l == "date()") return Variant(rt::Today());
    char* end = nullptr;
    double n = std::strtod(d.c_str(), &end);
    if (end != d.c_str() + d.size()) return Variant();
    FieldInfo fi;
    fi.type = f.type;
    fi.shownType = f.type;
    fi.size = f.size;
    try {
        return ConvertForField(Variant(n), fi);
    } catch (const rt::RuntimeError&) {
        return Variant();
    }
}

bool HasWord(const std::string& upperSql, const char* word) { return upperSql.find(word) != std::string::npos; }

// The offsets of `word` (upper case, a whole word) in SQLite's text outside quotes, brackets and
// parentheses.
std::vector<size_t> TopLevelWords(const std::string& sql, std::string_view word) {
    std::vector<size_t> at;
    int depth = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const size_t end = sql.find(close, i + 1);
            if (end == std::string::npos) return {};
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && IEquals(std::string_view(sql).substr(i, word.size()), word) &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1]))) &&
                   (i + word.size() == sql.size() || !std::isalnum(static_cast<unsigned char>(sql[i + word.size()])))) {
            at.push_back(i);
        }
    }
    return at;
}

// Whether the rows of a SELECT come from a subquery (its FROM begins with one): their row ids are not the
// table's.
bool FromASubquery(const std::string& sql) {
    const std::vector<size_t> from = TopLevelWords(sql, "FROM");
    if (from.empty()) return false;
    const size_t first = sql.find_first_not_of(' ', from[0] + 4);
    return first != std::string::npos && sql[first] == '(';
}

// Adds the row id (and `more` columns after it) after the last column of a plain single-table SELECT, so
// that a sort by position still names the column it names in the statement.
std::optional<std::string> WithRowid(const std::string& sql, const std::string& more) {
    const std::vector<size_t> from = TopLevelWords(sql, "FROM");
    if (from.empty()) return std::nullopt;
    return sql.substr(0, from[0]) + ", rowid AS \"~rowid\"" + more + " " + sql.substr(from[0]);
}

// The row keys of a plain one-table SELECT with a sort, in its order: its select list replaced by the row id
// (and `more` columns after it), so that a sort carries the key and the sort terms and not every column of
// every row (a sort of 200,000 wide product rows). None where the sort may name a column by the list (a
// column under another name, or a position), nor where the text is not so plain.
std::optional<std::string> RowidsOnly(const std::string& sql, bool columnsUnderTheirNames, const std::string& more) {
    if (!columnsUnderTheirNames) return std::nullopt;
    const std::vector<size_t> from = TopLevelWords(sql, "FROM");
    if (from.empty()) return std::nullopt;
    const std::string tail = sql.substr(from[0]);
    const std::vector<size_t> order = TopLevelWords(tail, "ORDER");
    // Without a sort the rows come in the order the full select gives them (a select of the row ids
    // alone may walk an index instead of the table).
    if (order.empty()) return std::nullopt;
    {
        // Each sort term; a bare number is a position in the list.
        std::string terms = tail.substr(order.back());
        const std::vector<size_t> limit = TopLevelWords(terms, "LIMIT");
        if (!limit.empty()) terms.resize(limit[0]);
        terms = terms.substr(terms.find("BY") + 2);
        size_t start = 0;
        for (;;) {
            std::vector<size_t> commas;
            int depth = 0;
            size_t end = start;
            for (; end < terms.size(); ++end) {
                const char c = terms[end];
                if (c == '(') ++depth;
                else if (c == ')') --depth;
                else if (c == ',' && depth == 0) break;
            }
            std::string term = terms.substr(start, end - start);
            const size_t first = term.find_first_not_of(' ');
            term = first == std::string::npos ? "" : term.substr(first);
            size_t digits = 0;
            while (digits < term.size() && std::isdigit(static_cast<unsigned char>(term[digits]))) ++digits;
            if (digits > 0 && (digits == term.size() || term[digits] == ' ')) return std::nullopt;
            if (end >= terms.size()) break;
            start = end + 1;
        }
    }
    return "SELECT rowid AS \"~rowid\"" + more + " " + tail;
}

// The row keys of a plain one-table SELECT without a sort, in the order the whole SELECT gives them: its
// select list replaced by the row id (and `more` columns after it), where the engine walks the rows of that
// text as it walks the whole SELECT's (its plan the same step for step, an index read whole or only for
// its keys, or the table in the order of its row ids) and so gives them in the same order; none elsewhere.
// A narrow list may let the engine walk another index than the whole SELECT does (one that holds every
// column it names); the table walked in row id order is asked for by name then.
std::optional<std::string> RowidsInItsOrder(Conn& conn, const std::string& sql, bool columnsUnderTheirNames,
                                            const std::string& more) {
    if (!columnsUnderTheirNames) return std::nullopt;
    const std::vector<size_t> from = TopLevelWords(sql, "FROM");
    if (from.empty()) return std::nullopt;
    const std::string tail = sql.substr(from[0]);
    if (!TopLevelWords(tail, "ORDER").empty()) return std::nullopt;
    const auto walk = [&](const std::string& text) -> std::optional<std::string> {
        std::optional<std::string> plan = conn.planOf(text);
        if (!plan) return std::nullopt;
        // A sort of its own reads every row before the first: not the same walk.
        if (plan->find("TEMP B-TREE") != std::string::npos) return std::nullopt;
        for (size_t at; (at = plan->find("COVERING ")) != std::string::npos;) plan->erase(at, 9);
        return plan;
    };
    const std::optional<std::string> whole = walk(sql);
    if (!whole) return std::nullopt;
    const std::string keys = "SELECT rowid AS \"~rowid\"" + more + " " + tail;
    if (walk(keys) == whole) return keys;
    if (TopLevelWords(tail, "LIMIT").empty()) {
        const std::string byRowid = keys + " ORDER BY rowid";
        if (walk(byRowid) == whole) return byRowid;
    }
    return std::nullopt;
}

// The key read of a one-table SELECT sorted by the leading fields of an index (`keySql`, as RowidsOnly
// made it), when the engine would walk the whole index and look up every row it names in the table (a
// table's key beside each row id: as many reads scattered over the file as the table has rows): the same
// read as one walk through the table and a sort of its keys, in the very order of the index's walk (by
// every field of the index, then the row id, all one way); none where it is not so.
std::optional<std::string> SortedInsteadOfLookedUp(Conn& conn, const FileTable& t, const std::string& keySql) {
    const std::optional<std::string> plan = conn.planOf(keySql);
    if (!plan || plan->compare(0, 5, "SCAN ") != 0 || plan->find('\n') != plan->size() - 1) return std::nullopt;
    const std::string using_ = " USING INDEX ";
    const size_t at = plan->find(using_);
    if (at == std::string::npos) return std::nullopt;  // the table itself, or an index holding every column
    const std::string indexName = plan->substr(at + using_.size(), plan->size() - 1 - at - using_.size());
    const IndexDef* index = nullptr;
    for (const IndexDef& ix : t.def.indexes)
        if (IEquals(t.def.name + "." + ix.name, indexName)) index = &ix;
    if (!index) return std::nullopt;
    for (const IndexField& f : index->fields)
        if (f.descending) return std::nullopt;
    // The sort's terms: plain names of the index's leading fields, all one way.
    const std::vector<size_t> order = TopLevelWords(keySql, "ORDER");
    if (order.empty() || !TopLevelWords(keySql, "LIMIT").empty()) return std::nullopt;
    const std::string terms = keySql.substr(keySql.find("BY", order.back()) + 2);
    std::vector<std::string> names;
    std::optional<bool> descending;
    for (size_t start = 0; start <= terms.size();) {
        size_t end = terms.find(',', start);
        if (end == std::string::npos) end = terms.size();
        std::string term = terms.substr(start, end - start);
        start = end + 1;
        while (!term.empty() && term.front() == ' ') term.erase(0, 1);
        while (!term.empty() && term.back() == ' ') term.pop_back();
        bool desc = false;
        for (const char* way : {" ASC", " DESC"}) {
            const size_t n = std::strlen(way);
            if (term.size() > n && IEquals(std::string_view(term).substr(term.size() - n), way)) {
                desc = way[1] == 'D';
                term.resize(term.size() - n);
                while (!term.empty() && term.back() == ' ') term.pop_back();
            }
        }
        if (descending && *descending != desc) return std::nullopt;
        descending = desc;
        if (term.size() < 3 || !((term.front() == '[' && term.back() == ']') || (term.front() == '"' && term.back() == '"')))
            return std::nullopt;
        const std::string name = term.substr(1, term.size() - 2);
        if (name.find_first_of("[]\"") != std::string::npos) return std::nullopt;
        names.push_back(name);
    }
    if (names.empty() || names.size() > index->fields.size()) return std::nullopt;
    for (size_t i = 0; i < names.size(); ++i)
        if (!IEquals(names[i], index->fields[i].name)) return std::nullopt;
    // "+" keeps a column's own collation (the index's) and lets no index serve the sort.
    const std::string way = *descending ? " DESC" : "";
    std::string sorted = keySql.substr(0, order.back()) + "ORDER BY ";
    for (const IndexField& f : index->fields) sorted += "+" + Quote(f.name) + way + ", ";
    sorted += "rowid" + way;
    const std::optional<std::string> now = conn.planOf(sorted);
    if (!now || now->find("USE TEMP B-TREE FOR ORDER BY") == std::string::npos || now->find("INDEX") != std::string::npos)
        return std::nullopt;
    return sorted;
}

// The memory a row read into a snapshot takes, about: its place in the list of rows (which doubles as
// it grows), its values, and the text or bytes of each that does not fit in the value itself (with the
// allocator's own bytes).
int64_t RowBytes(const Stmt& st, int n) {
    constexpr int64_t kAllocation = 16, kInPlace = 15;
    int64_t bytes = 2 * int64_t(sizeof(std::vector<Variant>)) + kAllocation + n * int64_t(sizeof(Variant));
    for (int i = 0; i < n; ++i)
        if (const int64_t b = st.columnBytes(i); b > kInPlace) bytes += b + 1 + kAllocation;
    return bytes;
}

// A typed query's row kept: its bytes counted, and every so many rows the run asked whether to stop
// (rows a server sent at once are taken in here without another call to it).
// A statement's steps held (Stmt::holdSteps) while a loop reads its rows one after the other.
class StepsHeld {
public:
    explicit StepsHeld(Stmt& st) : st_(st) { st_.holdSteps(true); }
    ~StepsHeld() { st_.holdSteps(false); }
    StepsHeld(const StepsHeld&) = delete;
    StepsHeld& operator=(const StepsHeld&) = delete;

private:
    Stmt& st_;
};

void KeepRow(Stmt& st, TypedRun& run, int64_t bytes, size_t rowsSoFar) {
    try {
        run.keep(bytes);
        if (rowsSoFar % 1024 == 0)
            if (const int stop = run.stop()) Fail(stop);
    } catch (const rt::RuntimeError&) {
        st.endRun();
        throw;
    }
}

// Dynaset and snapshot: how many records the recordset holds (every key of a read still under way).
size_t HeldCount(RecordsetImpl& r) {
    r.needKeys();
    return r.keyed ? r.keys.size() : r.snapshot().size();
}

// The same where only the records up to `n` are needed: the keys of a read still under way up to that
// one (all of them when it has fewer), so that a record among the first is come to without the rest.
size_t HeldTo(RecordsetImpl& r, size_t n) {
    r.keysTo(n);
    return r.keyed ? r.keys.size() : r.snapshot().size();
}

// A dynaset's place whose key is in no row of the table (found so by RefindPlaces): landing on it reads
// nothing and finds the record deleted.
constexpr int64_t kGoneRowid = std::numeric_limits<int64_t>::min();

// Dynaset of a table with a key: every place whose key print is known takes the row id its key has now,
// found in one walk through the table's keys (a Replace switch gives every row a new row id); a place
// whose key is in no row takes kGoneRowid.
void RefindPlaces(RecordsetImpl& r) {
    r.needKeys();
    std::unordered_map<uint64_t, int64_t> now;
    {
        Stmt& st = r.prepared("keys", [&] {
            std::string text = "SELECT rowid";
            for (const std::string& c : r.idColumns) text += ", " + Quote(c);
            return text + " FROM " + r.db->qualified(r.table);
        });
        Resetting done(st);
        while (r.db->step(st)) {
            std::vector<Variant> id;
            for (size_t j = 0; j < r.idColumns.size(); ++j) id.push_back(st.column(int(j) + 1, r.idTypes[j]));
            now.emplace(KeyPrint(id), st.columnInt(0));
        }
    }
    for (size_t i = 0; i < r.prints.size() && i < r.keys.size(); ++i) {
        if (r.prints[i] == RecordsetImpl::kNoPrint) continue;
        const auto found = now.find(r.prints[i]);
        r.keys[i] = found == now.end() ? kGoneRowid : found->second;
    }
}

// Dynaset and snapshot: makes record p (below HeldCount) the current one. The row its row id names now
// may be another's, or none (the table replaced, the row ids given again): the row of the place's key is
// then found again by its print (RefindPlaces), and only a key that is in no row is a deleted record.
void LandAt(RecordsetImpl& r, size_t p) {
    r.pos = p;
    if (!r.keyed) return r.setFromSnapshot();
    const bool printed = p < r.prints.size() && r.prints[p] != RecordsetImpl::kNoPrint;
    const auto holdsItsRow = [&] { return !r.deleted && (!printed || KeyPrint(r.identity()) == r.prints[p]); };
    r.readRowid(r.keys[p]);
    if (holdsItsRow()) return;
    if (printed && r.keys[p] != kGoneRowid) {
        RefindPlaces(r);
        r.readRowid(r.keys[p]);
    }
    if (!holdsItsRow()) r.deleted = true;
}

// A dynaset's record written here: the print beside its row id follows its key as it stands now (an
// edit may change the key).
void NotePrint(RecordsetImpl& r) {
    if (r.type != dbOpenTable && r.onRow() && !r.deleted && r.pos < r.prints.size() && !r.idColumns.empty())
        r.prints[r.pos] = KeyPrint(r.identity());
}

// Reads the row of a row id into the current row and its row id; false (and nothing changed) when the
// table has no such row. The caller lands on it.
bool LoadByRowid(RecordsetImpl& r, int64_t rid) {
    Stmt& st = r.prepared("rowid", [&] {
        return "SELECT " + r.columnList() + " FROM " + r.db->qualified(r.table) + " WHERE rowid = ?";
    });
    st.bindInt(1, rid);
    bool found = r.db->step(st);
    r.knownPos = -1;
    if (found) {
        r.rowid = rid;
        r.loadRow(st, 1);
        r.noteRead();
    }
    st.reset();
    return found;
}

// MoveFirst and MoveLast: the first or last record, or BOF and EOF both when there is none.
void MoveToEnd(RecordsetImpl& r, bool last) {
    r.checkOpen();
    r.editMode = dbEditNone;
    if (r.type == dbOpenTable) {
        r.forgetWalk();
        if (!r.fetch("", {}, last, 0, true, true, Scope::Mode::Code, r.walkRows)) r.bof = r.eof = true;
        else if (!last) r.notePosition(0);
        return;
    }
    size_t count = last ? HeldCount(r) : HeldTo(r, 0);
    if (count == 0) {
        r.bof = r.eof = true;
        return;
    }
    LandAt(r, last ? count - 1 : 0);
}

// MoveNext (forward) and MovePrevious: the record after (before) the current one, or EOF (BOF) past the
// end; from BOF (EOF) the first (last) record. After a Delete the record that took the deleted one's
// place is the next one.
void Step(RecordsetImpl& r, bool forward) {
    r.checkOpen();
    bool& ahead = forward ? r.eof : r.bof;   // the end moved towards
    bool& behind = forward ? r.bof : r.eof;  // the end moved away from
    if (ahead) Fail(err::kNoCurrentRecord);
    r.editMode = dbEditNone;
    if (behind) {
        MoveToEnd(r, !forward);
        if (behind) ahead = true;
        return;
    }
    if (r.type == dbOpenTable) {
        if (!r.fetchStep(forward)) {
            ahead = true;
            r.deleted = false;
        }
        return;
    }
    const bool wasGone = r.gone;
    r.deleted = false;
    r.gone = false;
    if (!forward) {
        if (r.pos == 0) {
            r.bof = true;
            return;
        }
        LandAt(r, r.pos - 1);
        return;
    }
    size_t to = wasGone ? r.pos : r.pos + 1;
    size_t count = HeldTo(r, to);
    if (to >= count) {
        r.pos = count;
        r.eof = true;
        return;
    }
    LandAt(r, to);
}

// A lock, or a typed query stopped by its bounds, stops a query's whole opening: no other way of reading
// its keys is tried.
bool StopsTheOpening(int number) {
    return IsLockError(number) || number == err::kQueryTooLong || number == err::kQueryStopped ||
           number == err::kQueryTooLarge || number == err::kQueryTooManyRows;
}

}  // namespace

// ---- keys read on later turns --------------------------------------------------------------------------

// A one-table query's keys read on after its opening (dbKeysOnLaterTurns): its key statement, stepped a
// while at a time; every recordset over it (the one opened and its clones) takes in what it read.
struct KeyRead {
    std::shared_ptr<DatabaseImpl> db;  // (these two declared before the statement: they outlive it)
    std::shared_ptr<Conn> conn;
    std::unique_ptr<Stmt> st;
    int keyColumn = 0;
    std::vector<std::optional<FieldType>> idTypes;
    bool typed = false;
    TypedRun::Carried run;  // a typed query's deadline and the bytes its keys hold
    std::vector<int64_t> keys;
    std::vector<uint64_t> prints;
    bool done = false;
    std::exception_ptr error;
    std::vector<std::function<void()>> whenRead;

    ~KeyRead() {
        if (st) st->reset();
    }
    // Reads on until more than `n` keys are held, `until` has come, or the last was read. A failure ends
    // the read (the statement let go) and is thrown, and again by each later call.
    void readOn(size_t n, std::chrono::steady_clock::time_point until);

private:
    void end();
};

namespace {

// The key reads of this thread still under way (the uses of their recordsets read them on this thread).
thread_local std::vector<std::weak_ptr<KeyRead>> tKeyReads;
// The keys a query opened with dbKeysOnLaterTurns reads at its opening at the least (a grid's first pages),
// and how long it reads on after them (testing::SetKeysAtOpening).
constexpr size_t kFirstKeys = 256;
std::atomic<std::chrono::milliseconds::rep> gKeysAtOpening{kKeysAtOpening.count()};
// A key read stepping on this thread: a write its typed run's stop check lets run meanwhile does not
// turn back to it.
thread_local bool tReadingKeys = false;

class ReadingKeys {
public:
    ReadingKeys() : outer_(tReadingKeys) { tReadingKeys = true; }
    ~ReadingKeys() { tReadingKeys = outer_; }
    ReadingKeys(const ReadingKeys&) = delete;
    ReadingKeys& operator=(const ReadingKeys&) = delete;

private:
    bool outer_;
};

// Whether the read's connection is in the middle of a typed step that asked its stop check (the events
// that check lets run may not use the connection: the read waits for a turn of its own).
bool ConnectionStepping(const KeyRead& k) {
    const auto* conn = k.db ? dynamic_cast<const SqliteConn*>(k.db->conn.get()) : nullptr;
    return conn && conn->inStepCheck > 0;
}

std::vector<std::shared_ptr<KeyRead>> KeyReadsOfThread() {
    std::vector<std::shared_ptr<KeyRead>> under;
    std::vector<std::weak_ptr<KeyRead>> kept;
    for (const std::weak_ptr<KeyRead>& w : tKeyReads)
        if (std::shared_ptr<KeyRead> k = w.lock(); k && !k->done) {
            under.push_back(k);
            kept.push_back(w);
        }
    tKeyReads.swap(kept);
    return under;
}

}  // namespace

void KeyRead::end() {
    done = true;
    if (st) st->reset();
    std::vector<std::function<void()>> told;
    told.swap(whenRead);
    for (const std::function<void()>& f : told) f();
}

void KeyRead::readOn(size_t n, std::chrono::steady_clock::time_point until) {
    if (keys.size() > n) return;
    if (error) std::rethrow_exception(error);
    if (done) return;
    ReadingKeys reading;
    try {
        // A typed query's run taken up again (inside a run already on the thread, that one's bounds hold).
        std::optional<TypedRun> bounds;
        if (typed) bounds.emplace(run);
        {
            StepsHeld held(*st);
            std::vector<Variant> id(idTypes.size());
            const int64_t perRow = int64_t(sizeof(int64_t)) + (id.empty() ? 0 : int64_t(sizeof(uint64_t)));
            for (size_t i = 1; keys.size() <= n; ++i) {
                if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
                if (!db->step(*st)) {
                    if (bounds) run = bounds->carried();
                    end();
                    return;
                }
                keys.push_back(st->columnInt(keyColumn));
                if (!id.empty()) {
                    for (size_t j = 0; j < id.size(); ++j) id[j] = st->column(keyColumn + 1 + int(j), idTypes[j]);
                    prints.push_back(KeyPrint(id));
                }
                if (bounds) KeepRow(*st, *bounds, perRow, keys.size());
            }
        }
        if (bounds) run = bounds->carried();
    } catch (...) {
        error = std::current_exception();
        end();
        throw;
    }
}

void RecordsetImpl::takeInKeys() {
    if (!later) return;
    const KeyRead& k = *later;
    if (keys.size() < k.keys.size()) keys.insert(keys.end(), k.keys.begin() + long(keys.size()), k.keys.end());
    if (prints.size() < k.prints.size())
        prints.insert(prints.end(), k.prints.begin() + long(prints.size()), k.prints.end());
    // (a read that failed stays, to fail the uses that need more than it read)
    if (k.done && !k.error) later.reset();
}

void RecordsetImpl::keysTo(size_t n) {
    if (!later) return;
    takeInKeys();
    if (!later || keys.size() > n) return;
    // (a page ahead: a walk from row to row past the keys read reads on a page at a time, not a key)
    later->readOn(std::max(n, keys.size() + kFirstKeys), std::chrono::steady_clock::time_point::max());
    takeInKeys();
}

void RecordsetImpl::needKeys() { keysTo(std::numeric_limits<size_t>::max() - 1); }

Variant ConvertForField(const Variant& v, const FieldInfo& f) {
    if (v.IsNull() || !f.type) return v;
    try {
        switch (*f.type) {
            case FieldType::Text: {
                std::string s = v.toText();
                if (f.size > 0 && Utf8Length(s) > f.size) Fail(err::kFieldTooSmall);
                return Variant(std::move(s));
            }
            case FieldType::Memo: return Variant(v.toText());
            case FieldType::Boolean: return Variant(v.toBool());
            case FieldType::Byte: return Variant::Integral(VarKind::Byte, v.toByte());
            case FieldType::Integer: return Variant::Integral(VarKind::Integer, v.toInt());
            case FieldType::Long: return Variant::Integral(VarKind::Long, v.toLong());
            case FieldType::Currency: return Variant(v.toMoney());
            case FieldType::Single: return Variant(static_cast<float>(v.toDouble()));
            case FieldType::Double: return Variant(v.toDouble());
            case FieldType::Date: return Variant(v.toDate());
            case FieldType::Binary:
            case FieldType::LongBinary: return Variant(v.toBytes());
        }
    } catch (const rt::RuntimeError& e) {
        if (e.number() == 13 || e.number() == 6 || e.number() == 94) Fail(err::kConversion);
        throw;
    }
    return v;
}

// ---- opening -------------------------------------------------------------------------------------------

void RecordsetImpl::checkOpen() const {
    if (closed || !db || !db->open) Fail(err::kObjectInvalid);
}

void RecordsetImpl::release() {
    later.reset();
    if (denyRead && db && db->lock) {
        db->lock->unlock(TableKey(table));
        NoteDenyRead(db->lockPath, table, -1);
    }
    denyRead = false;
    closed = true;
}

void RecordsetImpl::openTable(const FileTable& t) {
    defs = db->catalog;
    table = t.def.name;
    ft = &t;
    fields.ofTable(t);
    if (options & dbDenyRead) {
        if (HeldDenyReadHere(db->lockPath, table) || !db->lock->lockExclusive(TableKey(table)))
            Fail(err::kTableLocked, table, "Admin", "another station");
        denyRead = true;
        NoteDenyRead(db->lockPath, table, +1);
    }
    if (type != dbOpenTable) {
        fields.clear();
        sqliteSql = "SELECT * FROM " + db->qualified(table);
        try {
            openQuery(false);
        } catch (...) {
            release();
            throw;
        }
        return;
    }
    keyed = true;
    updatable = !db->readOnly && !(options & dbReadOnly);
    findIdentity();
    try {
        first();
    } catch (...) {
        release();
        throw;
    }
}

void RecordsetImpl::keyedOn(const std::string& tableName) {
    keyed = true;
    updatable = type == dbOpenDynaset && !(options & dbReadOnly) && !db->readOnly;
    table = tableName;
    first();
}

void RecordsetImpl::openQuery(bool userTyped) {
    DatabaseImpl& d = *db;
    // A typed query's bounds hold from its first step to its last row read, and over the rows it keeps.
    std::optional<TypedRun> run;
    if (userTyped) run.emplace();
    defs = d.catalog;
    ft = nullptr;
    findIdentity();
    bool readOnlySource = userTyped || (options & dbReadOnly);
    Stmt& st = d.prepare(sqliteSql, userTyped ? Scope::Mode::User : Scope::Mode::Code, readOnlySource);
    Resetting done(st);
    if (!st.readOnly()) Fail(err::kInvalidOperation);
    st.bindAll(values);
    int n = st.columnCount();
    std::string upper = sqliteSql;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A plain query of one table keeps only the row ids of its rows and reads each row when it becomes
    // current (a large table costs little memory); a dynaset of it can change rows.
    // Its columns must be the table's own, read from the parse: an engine reports a scalar subquery's
    // column as coming from its table too, and the row read again by key would show the row's own value.
    bool single = st.scope().read.size() == 1 && SelectsPlainColumns(sqliteSql) &&
                  !HasWord(upper, "DISTINCT") && !HasWord(upper, "GROUP BY") && !HasWord(upper, "UNION") &&
                  !HasWord(upper, "INTERSECT") && !HasWord(upper, "EXCEPT") && !HasWord(upper, " JOIN ") &&
                  !FromASubquery(sqliteSql);
    std::string from = single ? *st.scope().read.begin() : std::string();
    fields.clear();
    ran.clear();
    for (int i = 0; i < n; ++i) {
        FieldInfo fi;
        const Stmt::Origin o = st.origin(i);
        fi.name = o.name;
        const bool own = !o.table.empty() && IEquals(o.schema, d.schema);
        if (!own || !IEquals(o.table, from)) single = false;
        if (own) {
            if (const FileTable* t = d.findTable(o.table)) {
                for (const FieldDef& f : t->def.fields)
                    if (IEquals(f.name, o.column)) {
                        fi.type = f.type;
                        fi.shownType = f.type;
                        fi.size = SizeOf(f.type, f.size);
                        fi.def = &f;
                        fi.column = f.name;
                        fi.table = t->def.name;
                    }
            }
            // A column that is none of the table's fields (its row key asked for as a column) is read as
            // the statement gives it, not again by key.
            if (fi.column.empty()) single = false;
        }
        fields.push_back(std::move(fi));
    }
    const FileTable* t = single ? d.findTable(from) : nullptr;
    if (t) {
        bool underTheirNames = true;
        for (const FieldInfo& fi : fields) underTheirNames = underTheirNames && IEquals(fi.name, fi.column);
        // The row ids, and each row's key after its row id (kept as a print beside it), under names of
        // their own (a column of the statement may go under a key column's name, which its sort names).
        ft = t;
        findIdentity();
        std::string keyColumns;
        for (size_t j = 0; j < idColumns.size(); ++j)
            keyColumns += ", " + Quote(idColumns[j]) + " AS \"~key" + std::to_string(j) + "\"";
        // Keys read on later turns where asked: only on a store file, and outside a transaction (whose
        // own rows another statement would not see, and whose writes must not wait for the read).
        const bool onLaterTurns = (options & dbKeysOnLaterTurns) && dynamic_cast<SqliteConn*>(d.conn.get()) &&
                                  !InAnyTransaction();
        std::optional<std::string> keySql = RowidsOnly(sqliteSql, underTheirNames, keyColumns);
        if (keySql) {
            // (read later, the index's walk gives the first rows at once; the sort reads every row first)
            if (!onLaterTurns)
                if (std::optional<std::string> sorted = SortedInsteadOfLookedUp(*d.conn, *t, *keySql)) keySql = sorted;
        } else {
            keySql = RowidsInItsOrder(*d.conn, sqliteSql, underTheirNames, keyColumns);
        }
        int keyColumn = 0;
        if (!keySql) {
            keySql = WithRowid(sqliteSql, keyColumns);
            keyColumn = n;
        }
        if (keySql && onLaterTurns) {
            try {
                // The first keys (those that come within kKeysAtOpening, and a page at the least) under the
                // opening's run; the rest on later turns, from the same statement.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(gKeysAtOpening.load());
                auto read = std::make_shared<KeyRead>();
                read->db = db;
                read->conn = d.conn;
                read->st = d.make(*keySql, userTyped ? Scope::Mode::User : Scope::Mode::Code, readOnlySource);
                read->st->bindAll(values);
                read->keyColumn = keyColumn;
                read->idTypes = idTypes;
                read->typed = run.has_value();
                if (run) read->run = run->carried();
                read->readOn(kFirstKeys - 1, std::chrono::steady_clock::time_point::max());
                read->readOn(std::numeric_limits<size_t>::max() - 1, until);
                keys = read->keys;
                prints = read->prints;
                if (!read->done) {
                    later = read;
                    tKeyReads.push_back(read);
                }
                keyedOn(t->def.name);
                return;
            } catch (const rt::RuntimeError& e) {
                later.reset();
                if (StopsTheOpening(e.number())) throw;
            }
        } else if (keySql) {
            try {
                Stmt& ks = d.prepare(*keySql, userTyped ? Scope::Mode::User : Scope::Mode::Code, readOnlySource);
                Resetting keysDone(ks);
                StepsHeld held(ks);
                ks.bindAll(values);
                keys.clear();
                prints.clear();
                std::vector<Variant> id(idColumns.size());
                const int64_t perRow = int64_t(sizeof(int64_t)) + (id.empty() ? 0 : int64_t(sizeof(uint64_t)));
                while (d.step(ks)) {
                    keys.push_back(ks.columnInt(keyColumn));
                    if (!id.empty()) {
                        for (size_t j = 0; j < id.size(); ++j) id[j] = ks.column(keyColumn + 1 + int(j), idTypes[j]);
                        prints.push_back(KeyPrint(id));
                    }
                    if (run) KeepRow(ks, *run, perRow, keys.size());
                }
                ks.reset();
                keyedOn(t->def.name);
                return;
            } catch (const rt::RuntimeError& e) {
                if (StopsTheOpening(e.number())) throw;
            }
        }
        ft = nullptr;
        findIdentity();
        keys.clear();
        prints.clear();
    }
    keyed = false;
    updatable = false;
    rows.reset();
    auto read = std::make_shared<SnapshotRows>();
    StepsHeld held(st);
    while (d.step(st)) {
        // Measured before the values are read (reading a value as another type may convert it).
        // Counted before they are copied: a row of long values ends the run before its copy is made.
        if (run) KeepRow(st, *run, RowBytes(st, n), read->size() + 1);
        std::vector<Variant> r(n);
        for (int i = 0; i < n; ++i) r[i] = st.column(i, fields[i].type);
        read->push_back(std::move(r));
    }
    st.reset();
    rows = read;
    for (int i = 0; i < n; ++i) {
        if (fields[i].type) continue;
        for (const auto& r : *read) {
            if (r[i].IsNull()) continue;
            switch (r[i].kind()) {
                case VarKind::Long: fields.edit(i).shownType = FieldType::Long; break;
                case VarKind::Double: fields.edit(i).shownType = FieldType::Double; break;
                case VarKind::Binary: fields.edit(i).shownType = FieldType::LongBinary; break;
                default: fields.edit(i).shownType = FieldType::Text; break;
            }
            break;
        }
        fields.edit(i).size = SizeOf(fields[i].shownType, 255);
    }
    first();
}

// ---- reading rows --------------------------------------------------------------------------------------

Stmt& RecordsetImpl::prepared(std::string_view shape, const std::function<std::string()>& sql) {
    db->checkOpen();
    const Conn* c = db->conn.get();
    if (ranOn != c || ranAt != c->keptGeneration()) {
        ran.clear();
        ranOn = c;
        ranAt = c->keptGeneration();
    }
    for (const Ran& r : ran)
        if (r.shape == shape) return *r.st;
    Stmt& st = db->prepare(sql());
    // Keeping this one may have let others go.
    if (ranAt != c->keptGeneration()) {
        ran.clear();
        ranAt = c->keptGeneration();
    }
    if (ran.size() < kRanKept) ran.push_back({std::string(shape), &st});
    return st;
}

const std::string& RecordsetImpl::columnList() const {
    if (!fields.columns().empty()) return fields.columns();
    if (!columnsSql.empty()) return columnsSql;
    std::string out = "rowid";
    for (auto& f : fields) out += ", " + Quote(f.column);
    for (size_t j = 0; j < idAt.size(); ++j)
        if (idAt[j] < 0) out += ", " + Quote(idColumns[j]);
    return columnsSql = out;
}

void FieldList::ofTable(const FileTable& t) {
    // Made under a lock: the definitions of a connection may be read from more than one thread.
    static std::mutex making;
    std::lock_guard<std::mutex> g(making);
    if (!t.fields || t.fields->for_ != &t) {
        auto made = std::make_shared<FieldSet>();
        made->columns = "rowid";
        for (const FieldDef& f : t.def.fields) {
            FieldInfo fi;
            fi.name = f.name;
            fi.column = f.name;
            fi.table = t.def.name;
            fi.type = f.type;
            fi.shownType = f.type;
            fi.size = SizeOf(f.type, f.size);
            fi.def = &f;
            made->byName.emplace(f.name, int(made->list.size()));
            made->columns += ", " + Quote(f.name);
            made->list.push_back(std::move(fi));
        }
        made->for_ = &t;
        t.fields = std::move(made);
    }
    set_ = t.fields;
}

std::string RecordsetImpl::orderBy(bool reverse) const {
    std::string& cached = reverse ? orderDescSql : orderAscSql;
    if (!cached.empty()) return cached;
    std::string out;
    for (size_t i = 0; i < keyFields.size(); ++i)
        out += Quote(fields[keyFields[i]].column) + ((keyDesc[i] != reverse) ? " DESC, " : ", ");
    out += reverse ? "rowid DESC" : "rowid";
    return cached = out;
}

std::vector<Variant> RecordsetImpl::currentKey() const {
    payRow();
    std::vector<Variant> k;
    for (int f : keyFields) k.push_back(row[f]);
    return k;
}

void RecordsetImpl::loadRow(Stmt& st, int firstColumn) {
    rowOwed = false;
    row.assign(fields.size(), Variant());
    for (size_t i = 0; i < fields.size(); ++i) row[i] = st.column(int(i) + firstColumn, fields[i].type);
    if (idExtra.empty() && std::none_of(idAt.begin(), idAt.end(), [](int at) { return at < 0; })) return;
    idExtra.clear();
    int at = int(fields.size()) + firstColumn;
    for (size_t j = 0; j < idAt.size(); ++j)
        if (idAt[j] < 0) idExtra.push_back(st.column(at++, idTypes[j]));
}

void RecordsetImpl::findIdentity() {
    idColumns.clear();
    idAt.clear();
    idTypes.clear();
    idExtra.clear();
    columnsSql.clear();
    if (!ft) return;
    // The primary key, else a unique index; one whose fields must all hold a value first (a key field
    // left empty names no one row).
    const auto required = [&](const IndexDef& ix) {
        return std::all_of(ix.fields.begin(), ix.fields.end(), [&](const IndexField& f) {
            return std::any_of(ft->def.fields.begin(), ft->def.fields.end(),
                               [&](const FieldDef& d) { return d.required && IEquals(d.name, f.name); });
        });
    };
    const IndexDef* key = nullptr;
    for (bool mustHold : {true, false}) {
        for (const IndexDef& ix : ft->def.indexes)
            if (ix.primary && !key && (!mustHold || required(ix))) key = &ix;
        for (const IndexDef& ix : ft->def.indexes)
            if (ix.unique && !key && (!mustHold || required(ix))) key = &ix;
    }
    if (!key) return;
    for (const IndexField& f : key->fields) {
        const FieldDef* def = nullptr;
        for (const FieldDef& d : ft->def.fields)
            if (IEquals(d.name, f.name)) def = &d;
        if (!def) {
            idColumns.clear();
            idAt.clear();
            idTypes.clear();
            return;
        }
        int at = -1;
        for (size_t i = 0; i < fields.size() && at < 0; ++i)
            if (IEquals(fields[i].column, def->name)) at = int(i);
        idColumns.push_back(def->name);
        idAt.push_back(at);
        idTypes.push_back(def->type);
    }
}

std::vector<Variant> RecordsetImpl::identityOf(const std::vector<Variant>& values) const {
    std::vector<Variant> id;
    size_t extra = 0;
    for (int at : idAt)
        id.push_back(at >= 0 && size_t(at) < values.size() ? values[size_t(at)]
                     : at < 0 && extra < idExtra.size()      ? idExtra[extra++]
                                                             : Variant());
    return id;
}

void RecordsetImpl::landOnRow() {
    bof = eof = false;
    deleted = false;
    gone = false;
    heldPrint = kNoPrint;
}

bool RecordsetImpl::fetch(const std::string& where, const Params& params, bool reverse, int64_t offset, bool keep,
                          bool paged, Scope::Mode mode, int pageRows) {
    page.clear();
    knownPos = -1;
    const bool backwards = reverse;  // in the recordset's order
    if (flip) reverse = !reverse;
    const int rows = paged ? std::max({db->conn->pageRows(), readAhead, pageRows, 1}) : 1;
    const auto sql = [&] {
        std::string text = "SELECT " + columnList() + " FROM " + db->qualified(table);
        if (!where.empty()) text += " WHERE " + where;
        text += " ORDER BY " + orderBy(reverse) + " LIMIT " + std::to_string(rows);
        if (offset) text += " OFFSET " + std::to_string(offset);
        return text;
    };
    std::unique_ptr<Stmt> owned;
    if (!keep) owned = db->make(sql(), mode, false);
    Stmt& st = keep ? prepared("where " + std::string(reverse ? "desc " : "asc ") + std::to_string(rows) + " " +
                                   std::to_string(offset) + " " + where,
                               sql)
                    : *owned;
    for (size_t i = 0; i < params.size(); ++i) st.bind(int(i) + 1, params[i].first, params[i].second);
    // In the order of a field without an index every read sorts the table: Esc may stop it.
    std::optional<StoppableRead> waited;
    if (readAhead > 1) waited.emplace();
    bool found = db->step(st);
    if (found) {
        rowid = st.columnInt(0);
        loadRow(st, 1);
        noteRead();
        landOnRow();
        if (rows > 1) {
            const std::vector<Variant> current = row;
            while (db->step(st)) {
                loadRow(st, 1);
                page.push_back(PagedRow{st.columnInt(0), std::move(row)});
            }
            row = current;
            pageForward = !backwards;
            pageAfter = rowid;
            pageChanges = db->conn->totalChanges();
            pageReadIn = readIn;
        }
    }
    st.reset();
    return found;
}

bool RecordsetImpl::fetchOwed(const std::string& where, const Params& params) {
    page.clear();
    knownPos = -1;
    Stmt& st = prepared("owed " + where, [&] {
        std::string text = "SELECT rowid";
        for (const std::string& c : idColumns) text += ", " + Quote(c);
        return text + " FROM " + db->qualified(table) + " WHERE " + where + " ORDER BY " + orderBy(flip) + " LIMIT 1";
    });
    for (size_t i = 0; i < params.size(); ++i) st.bind(int(i) + 1, params[i].first, params[i].second);
    Resetting done(st);
    if (!db->step(st)) return false;
    rowid = st.columnInt(0);
    owedId.clear();
    for (size_t j = 0; j < idColumns.size(); ++j) owedId.push_back(st.column(int(j) + 1, idTypes[j]));
    rowOwed = true;
    landOnRow();
    return true;
}

void RecordsetImpl::payRow() const {
    if (!rowOwed) return;
    // Held as shared, never const: the values read here are the row's own, as it stands now.
    auto& self = const_cast<RecordsetImpl&>(*this);
    const std::vector<Variant> id = std::move(self.owedId);
    self.owedId.clear();
    self.rowOwed = false;
    if (!onRow()) return;  // moved off it since: no row is current
    const int64_t at = rowid;
    try {
        self.row.assign(fields.size(), Variant());
        self.idExtra.clear();
        for (size_t j = 0; j < idAt.size() && j < id.size(); ++j)
            if (idAt[j] < 0) self.idExtra.push_back(id[j]);
        self.readAgain(id);
    } catch (...) {
        // Still owed where the read did not get as far as another row.
        if (rowid == at) {
            self.owedId = id;
            self.rowOwed = true;
        }
        throw;
    }
}

// One component's comparison in index order: what = '=' equal, '>' after, '<' before.
static void Compare(std::string& out, Params& params, const std::string& column, bool desc, const Variant& v,
                    std::optional<FieldType> type, char what, bool neverNull = false) {
    bool null = v.IsNull();
    if (what == '=') {
        if (null) out += column + " IS NULL";
        else out += column + " = ?", params.emplace_back(v, type);
        return;
    }
    // "After" in ascending order is greater (NULL first); in descending order smaller, NULL last.
    bool greater = (what == '>') != desc;
    if (greater) {
        if (null) out += column + " IS NOT NULL";
        else out += column + " > ?", params.emplace_back(v, type);
    } else {
        if (null) out += "1 = 0";  // nothing comes before a Null (a truth value every engine reads)
        else if (neverNull) out += column + " < ?", params.emplace_back(v, type);
        else out += "(" + column + " < ? OR " + column + " IS NULL)", params.emplace_back(v, type);
    }
}

std::string OrderCondition(const std::vector<KeyComp>& comps, bool forward, bool inclusive, KeyParams& params) {
    std::string out;
    for (size_t i = 0; i < comps.size(); ++i) {
        out += out.empty() ? "(" : " OR (";
        for (size_t j = 0; j < i; ++j) {
            Compare(out, params, comps[j].column, comps[j].desc, comps[j].v, comps[j].type, '=');
            out += " AND ";
        }
        Compare(out, params, comps[i].column, comps[i].desc, comps[i].v, comps[i].type, forward ? '>' : '<',
                comps[i].neverNull);
        out += ")";
    }
    if (inclusive) {
        out += out.empty() ? "(" : " OR (";
        for (size_t j = 0; j < comps.size(); ++j) {
            if (j) out += " AND ";
            Compare(out, params, comps[j].column, comps[j].desc, comps[j].v, comps[j].type, '=');
        }
        out += ")";
    }
    return out.empty() ? "1 = 1" : "(" + out + ")";
}

std::string OrderConditionByIndex(const std::vector<KeyComp>& comps, bool forward, bool inclusive, KeyParams& params) {
    const bool allAsc = std::none_of(comps.begin(), comps.end(), [](const KeyComp& c) { return c.desc; });
    const bool nonNull = std::none_of(comps.begin(), comps.end(), [](const KeyComp& c) { return c.v.IsNull(); });
    if (!allAsc || !nonNull || (!forward && comps.size() > 2)) return OrderCondition(comps, forward, inclusive, params);
    std::string lhs = "(", rhs = "(";
    for (size_t i = 0; i < comps.size(); ++i) {
        lhs += (i ? ", " : "") + comps[i].column;
        rhs += i ? ", ?" : "?";
        params.emplace_back(comps[i].v, comps[i].type);
    }
    return lhs + ") " + (forward ? ">" : "<") + (inclusive ? "= " : " ") + rhs + ")";
}

std::string MarkQuery::text(const std::string& from, const PositionMarks::Mark* after, int64_t skip,
                            KeyParams& params) const {
    std::string sql = "SELECT " + columns + " FROM " + from;
    if (after) {
        std::vector<KeyComp> key = comps;
        for (size_t i = 0; i + 1 < key.size() && i < after->key.size(); ++i) key[i].v = after->key[i];
        key.back().v = Variant(static_cast<long long>(after->rowid));
        sql += " WHERE " + OrderConditionByIndex(key, forward, false, params);
    }
    sql += " ORDER BY " + order + " LIMIT 1";
    if (skip > 0) sql += " OFFSET " + std::to_string(skip);
    return sql;
}

std::string RecordsetImpl::keyCondition(const std::vector<Variant>& vals, bool withRowid, int64_t rid, bool forward,
                                        bool inclusive, Params& params) const {
    if (flip) forward = !forward;
    std::vector<KeyComp> comps;
    for (size_t i = 0; i < vals.size(); ++i)
        comps.push_back({Quote(fields[keyFields[i]].column), bool(keyDesc[i]), vals[i], fields[keyFields[i]].type});
    if (withRowid) comps.push_back({"rowid", false, Variant(static_cast<long long>(rid)), std::nullopt, true});
    return OrderCondition(comps, forward, inclusive, params);
}

std::string RecordsetImpl::identityCondition(const std::vector<Variant>& id, Params& params) const {
    std::string out;
    for (size_t j = 0; j < idColumns.size(); ++j) {
        if (j) out += " AND ";
        Compare(out, params, Quote(idColumns[j]), false, id[j], idTypes[j], '=');
    }
    return out;
}

void RecordsetImpl::findAgain(const std::vector<Variant>& id, const std::vector<Variant>& before) {
    Params params;
    const bool named = std::none_of(id.begin(), id.end(), [](const Variant& v) { return v.IsNull(); });
    if (named && fetch(identityCondition(id, params), params, false)) {
        if (type != dbOpenTable && pos < keys.size()) {
            keys[pos] = rowid;
            if (pos < prints.size()) prints[pos] = KeyPrint(id);
        }
        return;
    }
    row = before;
    idExtra.clear();
    for (size_t j = 0; j < idAt.size(); ++j)
        if (idAt[j] < 0) idExtra.push_back(id[j]);
    deleted = true;
}

void RecordsetImpl::readAgain(const std::vector<Variant>& id) {
    payRow();
    const std::vector<Variant> before = row;
    readRowid(rowid);
    if (!idColumns.empty() && (deleted || identity() != id)) findAgain(id, before);
}

bool RecordsetImpl::fetchStep(bool forward) {
    // The position a step from a known one comes to.
    // Carried from the known position with what it was read against (no look at the store here: a commit
    // of another station meanwhile makes the carried position give way at its next use).
    const int64_t from = knownPos >= 0 && knownChanges.own == db->conn->totalChanges() && !deleted ? knownPos : -1;
    const ChangeStamp carried = knownChanges;
    bool stepped = stepFrom(forward);
    stepKeyRow.reset();
    // A row whose place in the order an edit here moved is not come to again.
    bool skipped = false;
    while (stepped && movedRows.count(rowid) != 0) {
        skipped = true;
        stepped = stepFrom(forward);
    }
    if (stepped && from >= 0 && !skipped && movedRows.empty()) notePosition(forward ? from + 1 : from - 1, &carried);
    return stepped;
}

void RecordsetImpl::forgetWalk() {
    stepKeyRow.reset();
    movedRows.clear();
}

bool RecordsetImpl::stepFrom(bool forward) {
    if (!page.empty() && pageForward == forward && pageAfter == rowid && !deleted &&
        pageChanges == db->conn->totalChanges()) {
        rowid = page.front().rowid;
        row = std::move(page.front().row);
        rowOwed = false;
        page.pop_front();
        readIn = pageReadIn;
        readChanges = pageChanges;
        pageAfter = rowid;
        landOnRow();
        return true;
    }
    Params params;
    if (keyFields.empty()) {
        params.emplace_back(Variant(static_cast<long long>(rowid)), std::nullopt);
        return fetch(forward ? "rowid > ?" : "rowid < ?", params, !forward, 0, true, true, Scope::Mode::Code, walkRows);
    }
    // The row's place as it was come to, where an edit here moved it since.
    std::vector<Variant> key = stepKeyRow && *stepKeyRow == rowid ? stepKey : currentKey();
    bool allAsc = std::none_of(keyDesc.begin(), keyDesc.end(), [](bool d) { return d; });
    bool nonNull = std::none_of(key.begin(), key.end(), [](const Variant& v) { return v.IsNull(); });
    // Forward through the keys in ascending order (a field's order read descending walks them back).
    const bool up = forward != flip;
    if (allAsc && nonNull && (up || keyFields.size() == 1)) {
        // Row values let SQLite walk the index from the current key.
        std::string lhs = "(", rhs = "(";
        for (size_t i = 0; i < keyFields.size(); ++i) {
            lhs += Quote(fields[keyFields[i]].column) + ", ";
            rhs += "?, ";
            params.emplace_back(key[i], fields[keyFields[i]].type);
        }
        lhs += "rowid)";
        rhs += "?)";
        params.emplace_back(Variant(static_cast<long long>(rowid)), std::nullopt);
        if (fetch(lhs + (up ? " > " : " < ") + rhs, params, !forward, 0, true, true, Scope::Mode::Code, walkRows))
            return true;
        if (up) return false;
        params.clear();
    }
    std::string where = keyCondition(key, true, rowid, forward, false, params);
    return fetch(where, params, !forward, 0, true, true, Scope::Mode::Code, walkRows);
}

void RecordsetImpl::notePosition(int64_t p, const ChangeStamp* carried) {
    knownPos = p;
    knownChanges = carried ? *carried : db->conn->stampSeen(db->schema);
}

void RecordsetImpl::readRowid(int64_t rid) {
    page.clear();
    bool found = LoadByRowid(*this, rid);
    rowid = rid;
    landOnRow();
    deleted = !found;
}

void RecordsetImpl::setFromSnapshot() {
    row = snapshot()[pos];
    readIn = 0;
    landOnRow();
}

void RecordsetImpl::noteRead() {
    readIn = db->conn->writingTransaction();
    readChanges = db->conn->totalChanges();
}

bool RecordsetImpl::readAsItStands() const {
    return readIn != 0 && readIn == db->conn->writingTransaction() && readChanges == db->conn->totalChanges();
}

void RecordsetImpl::needRow() const {
    checkOpen();
    if (!onRow()) Fail(err::kNoCurrentRecord);
    payRow();
    if (deleted) Fail(err::kRecordDeleted);
}

// ---- moving --------------------------------------------------------------------------------------------

void RecordsetImpl::first() { MoveToEnd(*this, false); }

void RecordsetImpl::last() { MoveToEnd(*this, true); }

void RecordsetImpl::next() { Step(*this, true); }

void RecordsetImpl::previous() { Step(*this, false); }

void RecordsetImpl::move(int64_t n) {
    checkOpen();
    if (n == 0) {
        needRow();
        if (keyed) readAgain(identity());
        return;
    }
    if (!onRow()) Fail(err::kNoCurrentRecord);
    if (type != dbOpenTable) {
        int64_t to = int64_t(pos) + n - (gone && n > 0 ? 1 : 0);
        size_t count = to < 0 ? HeldTo(*this, 0) : HeldTo(*this, size_t(to));
        deleted = false;
        gone = false;
        editMode = dbEditNone;
        if (to < 0) {
            bof = true;
            pos = 0;
            return;
        }
        if (to >= int64_t(count)) {
            eof = true;
            pos = count;
            return;
        }
        LandAt(*this, size_t(to));
        return;
    }
    for (int64_t i = 0; i < (n > 0 ? n : -n) && onRow(); ++i) n > 0 ? next() : previous();
}

void RecordsetImpl::setIndex(std::string_view name) {
    checkOpen();
    if (type != dbOpenTable) Fail(err::kNotSupported);
    keyFields.clear();
    keyDesc.clear();
    indexName.clear();
    indexUnique = false;
    flip = false;
    readAhead = 1;
    page.clear();
    marks.reset();
    orderAscSql.clear();
    orderDescSql.clear();
    ran.clear();
    if (!name.empty()) {
        const IndexDef* found = nullptr;
        for (const IndexDef& ix : ft->def.indexes)
            if (IEquals(ix.name, name)) found = &ix;
        if (!found) Fail(err::kNotAnIndex, name);
        for (const IndexField& f : found->fields) {
            const int at = fields.find(f.name);
            if (at < 0) Fail(err::kNotAnIndex, name);
            keyFields.push_back(at);
            keyDesc.push_back(f.descending);
        }
        indexName = found->name;
        indexUnique = found->unique || found->primary;
    }
    // The current record stays current when there is one.
    if (onRow() && !deleted) return;
    first();
}

void RecordsetImpl::setOrder(std::string_view name, bool descending) {
    checkOpen();
    if (type != dbOpenTable) Fail(err::kNotSupported);
    const int at = fields.find(name);
    if (at < 0) Fail(err::kItemNotFound);
    keyFields.assign(1, at);
    keyDesc.assign(1, false);
    indexName.clear();
    indexUnique = false;
    flip = descending;
    // An index whose first field is this one, ascending, walks it in the order asked (either way).
    const bool indexed = std::any_of(ft->def.indexes.begin(), ft->def.indexes.end(), [&](const IndexDef& ix) {
        return !ix.fields.empty() && IEquals(ix.fields.front().name, fields[at].column) && !ix.fields.front().descending;
    });
    readAhead = indexed ? 1 : kOrderPageRows;
    page.clear();
    marks.reset();
    orderAscSql.clear();
    orderDescSql.clear();
    ran.clear();
    first();
}

void RecordsetImpl::seek(std::string_view op, const std::vector<Variant>& vals, bool withRow) {
    checkOpen();
    if (type != dbOpenTable) Fail(err::kNotSupported);
    if (keyFields.empty() || indexName.empty()) Fail(err::kNoCurrentIndex);
    forgetWalk();
    if (vals.empty() || vals.size() > keyFields.size()) Fail(err::kInvalidArgument);
    editMode = dbEditNone;
    const std::vector<Variant> key = seekKey(vals);
    std::string o(op);
    o.erase(std::remove(o.begin(), o.end(), ' '), o.end());
    Params params;
    bool found = false;
    bool allAsc = std::none_of(keyDesc.begin(), keyDesc.begin() + key.size(), [](bool d) { return d; });
    bool nonNull = std::none_of(key.begin(), key.end(), [](const Variant& v) { return v.IsNull(); });
    if (o == "=") {
        std::string where;
        for (size_t i = 0; i < key.size(); ++i) {
            if (i) where += " AND ";
            Compare(where, params, Quote(fields[keyFields[i]].column), keyDesc[i], key[i], fields[keyFields[i]].type, '=');
        }
        // Only the row id and the key where a read of the row later costs no round trip to a server
        // (one row read at a time): a seek often asks no more than whether a row has the key. A caller
        // that reads the row at once has it read in the same statement: a read of the store of its own
        // costs more than the values (its locks and checks of the file).
        // A row named by its row id alone (namedByValues) is read with the seek: read later, its row id
        // might name another row by then.
        found = db->conn->pageRows() == 1 && !withRow && !idColumns.empty() ? fetchOwed(where, params)
                                                                            : fetch(where, params, false);
        if (found && rowOwed && std::any_of(owedId.begin(), owedId.end(), [](const Variant& v) { return v.IsNull(); }))
            payRow();
    } else if (o == ">=" || o == ">" || o == "<=" || o == "<") {
        bool forward = o[0] == '>';
        bool inclusive = o.size() == 2;
        if (allAsc && nonNull) {
            std::string lhs = "(", rhs = "(";
            for (size_t i = 0; i < key.size(); ++i) {
                lhs += (i ? ", " : "") + Quote(fields[keyFields[i]].column);
                rhs += i ? ", ?" : "?";
                params.emplace_back(key[i], fields[keyFields[i]].type);
            }
            found = fetch(lhs + ") " + o + " " + rhs + ")", params, !forward);
            params.clear();
        }
        if (!found && (!forward || !(allAsc && nonNull)))
            found = fetch(keyCondition(key, false, 0, forward, inclusive, params), params, !forward);
    } else {
        Fail(err::kInvalidArgument);
    }
    noMatch = !found;
}

std::vector<Variant> RecordsetImpl::seekKey(const std::vector<Variant>& vals) const {
    std::vector<Variant> key;
    key.reserve(vals.size());
    for (size_t i = 0; i < vals.size(); ++i) {
        const FieldInfo& f = fields[keyFields[i]];
        try {
            // A longer text than the field holds simply finds nothing.
            key.push_back(f.type == FieldType::Text ? Variant(vals[i].IsNull() ? vals[i] : Variant(vals[i].toText()))
                                                    : ConvertForField(vals[i], f));
        } catch (const rt::RuntimeError&) {
            Fail(13);
        }
    }
    return key;
}

bool RecordsetImpl::seekAndSet(const std::vector<Variant>& vals,
                               const std::vector<std::pair<std::string_view, Variant>>& sets) {
    checkOpen();
    if (type != dbOpenTable) Fail(err::kNotSupported);
    if (keyFields.empty() || indexName.empty()) Fail(err::kNoCurrentIndex);
    if (vals.empty() || vals.size() > keyFields.size() || sets.empty()) Fail(err::kInvalidArgument);
    if (!updatable) Fail(err::kReadOnly);
    editMode = dbEditNone;
    const std::vector<Variant> key = seekKey(vals);
    // Every value as the field holds it, before anything is written; a field named twice takes the last.
    std::vector<size_t> cols;
    std::vector<Variant> written;
    cols.reserve(sets.size());
    written.reserve(sets.size());
    for (const auto& [name, v] : sets) {
        const int at = fields.find(name);
        if (at < 0) Fail(err::kItemNotFound);
        if (fields[size_t(at)].column.empty()) Fail(err::kReadOnly);
        Variant held = ConvertForField(v, fields[size_t(at)]);
        const auto same = std::find(cols.begin(), cols.end(), size_t(at));
        if (same != cols.end()) {
            written[size_t(same - cols.begin())] = std::move(held);
        } else {
            cols.push_back(size_t(at));
            written.push_back(std::move(held));
        }
    }
    // The statement's shape: the fields written and which keys are Null (IS NULL, not bound).
    std::string shape = "seek set ";
    for (size_t c : cols) shape += std::to_string(c) + ' ';
    for (const Variant& k : key) shape += k.IsNull() ? 'N' : 'V';
    const bool nonNull = std::none_of(key.begin(), key.end(), [](const Variant& v) { return v.IsNull(); });
    const auto where = [&] {
        std::string text;
        Params unused;
        for (size_t i = 0; i < key.size(); ++i) {
            if (i) text += " AND ";
            Compare(text, unused, Quote(fields[keyFields[i]].column), keyDesc[i], key[i], fields[keyFields[i]].type, '=');
        }
        return text;
    };
    const auto setText = [&] {
        std::string text = "UPDATE " + db->qualified(table) + " SET ";
        for (size_t k = 0; k < cols.size(); ++k) text += (k ? ", " : "") + Quote(fields[cols[k]].column) + " = ?";
        return text;
    };
    const auto bindKey = [&](Stmt& st, int from) {
        for (size_t i = 0; i < key.size(); ++i)
            if (!key[i].IsNull()) st.bind(from++, key[i], fields[keyFields[i]].type);
    };
    // A current row named by its row id and the values held for it: the row to write is found first, so
    // that the values held are the ones written where it is that row.
    const bool current = onRow() && !deleted && !rowOwed;
    if (current && namedByValues()) {
        Stmt& find = prepared(shape + " find", [&] {
            return "SELECT rowid FROM " + db->qualified(table) + " WHERE " + where() + " ORDER BY " + orderBy(false) +
                   " LIMIT 1";
        });
        bindKey(find, 1);
        int64_t rid = 0;
        {
            Resetting done(find);
            if (!db->step(find)) return false;
            rid = find.columnInt(0);
        }
        Stmt& st = prepared(shape + " row", [&] { return setText() + " WHERE rowid = ? AND " + where(); });
        for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, written[k], fields[cols[k]].type);
        st.bindInt(int(cols.size()) + 1, rid);
        bindKey(st, int(cols.size()) + 2);
        {
            Resetting done(st);
            db->step(st, LockUse::Save);
        }
        if (db->conn->changes() == 0) return false;
        if (rid == rowid) readRowid(rowid);
        return true;
    }
    // Under a unique index a whole key without a Null names one row at most: the UPDATE finds it by the
    // key; else by the row id of the first row of the key in index order, which is the row Seek finds.
    const bool unique = indexUnique && nonNull && key.size() == keyFields.size();
    Stmt& st = prepared(shape + (unique ? " unique" : " first"), [&] {
        if (unique) return setText() + " WHERE " + where();
        return setText() + " WHERE rowid = (SELECT rowid FROM " + db->qualified(table) + " WHERE " + where() +
               " ORDER BY " + orderBy(false) + " LIMIT 1)";
    });
    for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, written[k], fields[cols[k]].type);
    bindKey(st, int(cols.size()) + 1);
    {
        Resetting done(st);
        db->step(st, LockUse::Save);
    }
    if (db->conn->changes() == 0) return false;
    // The current row may be the one written: read again, by its key, when next used.
    if (current && !idColumns.empty()) {
        owedId = identityOf(row);
        rowOwed = true;
    }
    return true;
}

void RecordsetImpl::find(std::string_view criteria, const std::vector<Variant>& values, bool forward, bool fromEnd,
                         bool typed) {
    checkOpen();
    editMode = dbEditNone;
    if (typed) CheckTypedStatementLength(criteria);
    std::string crit;
    int parameters = 0;
    try {
        crit = CriteriaToSqlite(criteria, parameters);
    } catch (const rt::RuntimeError&) {
        Fail(err::kSyntaxInCriteria);
    }
    CheckValueCount(parameters, values);
    payRow();
    bool restart = fromEnd || !onRow();
    // Typed criteria: one run's bounds over the whole find. Its statements over the table are typed steps;
    // the rows held here are tried one statement each, the run asked between them and its functions
    // metering their work within each.
    std::optional<TypedRun> run;
    std::optional<TypedRun::Stepping> stepping;
    if (typed) run.emplace();
    const Scope::Mode mode = typed ? Scope::Mode::User : Scope::Mode::Code;
    try {
        // The criteria come first in every statement below: their values take the numbers 1 to n.
        if (type == dbOpenTable) {
            forgetWalk();
            Params params;
            for (const Variant& v : values) params.emplace_back(v, std::nullopt);
            std::string where = "(" + crit + ")";
            const std::string range = plainSearch(criteria, values, params, where);
            if (!range.empty()) where += " AND " + range;
            if (!restart) {
                std::vector<Variant> key = currentKey();
                where += " AND " + keyCondition(key, true, rowid, forward, false, params);
            }
            // Keep the record where it was when nothing matches.
            auto savedRow = row;
            auto savedRowid = rowid;
            bool savedBof = bof, savedEof = eof, savedDeleted = deleted;
            noMatch = !fetch(where, params, !forward, 0, false, false, mode);
            if (noMatch) {
                row = savedRow;
                rowid = savedRowid;
                bof = savedBof;
                eof = savedEof;
                deleted = savedDeleted;
            }
            return;
        }
        size_t count = HeldCount(*this);
        std::vector<bool> match(count, false);
        if (keyed) {
            std::unordered_set<int64_t> ids;
            auto stOwned = db->make("SELECT rowid FROM " + db->qualified(table) + " WHERE (" + crit + ")", mode, false);
            Stmt& st = *stOwned;
            st.bindAll(values);
            while (db->step(st)) ids.insert(st.columnInt(0));
            st.reset();
            for (size_t i = 0; i < count; ++i) match[i] = ids.count(keys[i]) > 0;
        } else {
            std::string sub = "SELECT ";
            for (size_t i = 0; i < fields.size(); ++i) {
                bool text = fields[i].shownType == FieldType::Text || fields[i].shownType == FieldType::Memo;
                sub += (i ? ", ?" : "?") + std::string(text ? " COLLATE NOCASE" : "") + " AS " + Quote(fields[i].name);
            }
            auto stOwned = db->make("SELECT CASE WHEN (" + crit + ") THEN 1 ELSE 0 END FROM (" + sub + ")",
                                    Scope::Mode::Code, false);
            Stmt& st = *stOwned;
            st.bindAll(values);
            if (run) stepping.emplace(*run);
            for (size_t r = 0; r < count; ++r) {
                if (run)
                    if (const int stop = run->stop()) Fail(stop);
                for (size_t i = 0; i < fields.size(); ++i)
                    st.bind(parameters + int(i) + 1, snapshot()[r][i], fields[i].type);
                match[r] = db->step(st) && st.columnInt(0) == 1;
                st.rewind();  // the criteria's values stay bound
            }
        }
        int64_t start;
        if (restart) start = forward ? 0 : int64_t(count) - 1;
        else start = forward ? int64_t(pos) + (gone ? 0 : 1) : int64_t(pos) - 1;
        for (int64_t i = start; i >= 0 && i < int64_t(count); i += forward ? 1 : -1)
            if (match[size_t(i)]) {
                LandAt(*this, size_t(i));
                noMatch = false;
                return;
            }
        noMatch = true;
    } catch (const rt::RuntimeError& e) {
        // A function that met the run's stop inside a row's statement fails that statement with it.
        if (run && run->stopped()) Fail(run->stopped());
        if (e.number() == err::kTooFewParameters) Fail(err::kUnknownName, criteria);
        if (e.number() == err::kSyntaxInQuery) Fail(err::kSyntaxInCriteria);
        throw;
    }
}

std::string RecordsetImpl::plainSearch(std::string_view criteria, const std::vector<Variant>& values,
                                      Params& params, std::string& where) {
    if (!db->conn->comparesTextAsNoCase() || values.size() != 1 || values[0].kind() != VarKind::Text) return {};
    // "[field] LIKE ?" and nothing else.
    std::string_view c = criteria;
    while (!c.empty() && std::isspace(static_cast<unsigned char>(c.front()))) c.remove_prefix(1);
    while (!c.empty() && std::isspace(static_cast<unsigned char>(c.back()))) c.remove_suffix(1);
    if (c.size() < 2 || c.front() != '[') return {};
    const size_t close = c.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view name = c.substr(1, close - 1);
    std::string rest;
    for (char ch : c.substr(close + 1))
        if (!std::isspace(static_cast<unsigned char>(ch))) rest += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (rest != "LIKE?" || name.empty() || name.find('[') != std::string_view::npos) return {};
    const int at = fields.find(name);
    if (at < 0 || !ft || (fields[at].type != FieldType::Text && fields[at].type != FieldType::Memo)) return {};
    // A plain text, after a "*" or not, and the trailing "*": printable ASCII without a wildcard or a class.
    const std::string pattern = values[0].toText();
    if (pattern.size() < 2 || pattern.size() > kPlainSearchBytes || pattern.back() != '*') return {};
    const bool anywhere = pattern.front() == '*';
    const std::string start = pattern.substr(anywhere ? 1 : 0, pattern.size() - (anywhere ? 2 : 1));
    if (start.empty()) return {};
    for (char ch : start)
        if (ch < 0x20 || ch > 0x7E || std::strchr("*?#[]!", ch)) return {};
    const std::string& column = fields[at].column;
    const std::string q = Quote(column);
    if (fields[at].type == FieldType::Text) {
        // A text value is matched as SQLite's LIKE matches the pattern in its form (pos_text_like), as the
        // layer's function matches it (ASCII letters in either case, a character beyond ASCII only as
        // itself), one plain call for each row; a text field's values are short, so a "%" before the text
        // costs little within one row. Any other value (pos_text_like gives it Null) goes to the layer's
        // function as before. The typed run's stop check is asked between the rows as for any statement.
        std::string like = anywhere ? "%" : "";
        for (char ch : start) {
            if (ch == '%' || ch == '_' || ch == '\\') like += '\\';
            like += ch;
        }
        like += '%';
        params.insert(params.begin(), {Variant(like), std::nullopt});
        where = "coalesce(pos_text_like(" + q + ", ?), " + where + ")";
    }
    if (anywhere) return {};
    // The range only through an index that leads with the field (without one it saves nothing).
    const bool indexed = std::any_of(ft->def.indexes.begin(), ft->def.indexes.end(), [&](const IndexDef& ix) {
        return !ix.fields.empty() && IEquals(ix.fields.front().name, column);
    });
    if (!indexed) return {};
    // The field matches when its text starts with `start` in any case of the ASCII letters (the upper
    // case of a character beyond ASCII is never one of ASCII): its value is then text, and lies from
    // `start` in lower case up to (not including) that with its last character one further, in the
    // order that ignores the case of ASCII letters. That holds where the field holds only texts: a
    // number sorts before every text and a binary value after, each found through the index at once.
    Stmt& others = prepared("others " + column, [&] {
        return "SELECT 1 FROM " + db->qualified(table) + " WHERE " + q + " < '' OR " + q + " >= X'' LIMIT 1";
    });
    {
        Resetting done(others);
        if (db->step(others)) return {};
    }
    std::string low = start;
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string high = low;
    high.back() = static_cast<char>(high.back() + 1);
    params.emplace_back(Variant(low), std::nullopt);
    params.emplace_back(Variant(high), std::nullopt);
    return "(" + q + " >= ? COLLATE NOCASE AND " + q + " < ? COLLATE NOCASE)";
}

int64_t RecordsetImpl::recordCount() {
    checkOpen();
    if (type != dbOpenTable) return int64_t(HeldCount(*this));
    Stmt& st = db->prepare("SELECT count(*) FROM " + db->qualified(table));
    db->step(st);
    int64_t n = st.columnInt(0);
    st.reset();
    countSeen = n;
    countChanges = db->conn->stampSeen(db->schema);
    return n;
}

int64_t RecordsetImpl::absolutePosition() {
    checkOpen();
    if (!onRow()) return -1;
    if (type != dbOpenTable) return int64_t(pos);
    // Another station's commit since a position was known moves it: the store is looked at first.
    const ChangeStamp now = db->conn->stampNow(db->schema);
    if (knownPos >= 0 && knownChanges == now && !deleted) return knownPos;
    const auto count = [&](const std::string& where, const Params& params) {
        Stmt& st = db->prepare("SELECT count(*) FROM " + db->qualified(table) + " WHERE " + where);
        Resetting done(st);
        for (size_t i = 0; i < params.size(); ++i) st.bind(int(i) + 1, params[i].first, params[i].second);
        db->step(st);
        return st.columnInt(0);
    };
    Params params;
    if (keyFields.empty() && !deleted) {
        // In the order of the row ids, with the table's count known as the store stands now: told by the
        // row id where they have no gap, else the rows counted on the side of the nearer end.
        if (const std::optional<int64_t> rows = rowsAsOf(now)) {
            const std::optional<std::pair<int64_t, int64_t>> ends = rowidEnds(now);
            if (ends && rowid >= ends->first && rowid <= ends->second) {
                if (ends->second - ends->first == *rows - 1) return rowid - ends->first;
                params.emplace_back(Variant(static_cast<long long>(rowid)), std::nullopt);
                if (rowid - ends->first <= ends->second - rowid) return count("rowid < ?", params);
                return *rows - 1 - count("rowid > ?", params);
            }
        }
    }
    const std::vector<Variant> key = currentKey();
    if (key.size() == 1 && !key[0].IsNull() && !keyDesc[0]) {
        // The rows before it in the field's order through its index: a row value, and the Nulls that
        // come first in ascending order (last in descending).
        const std::string column = Quote(fields[keyFields[0]].column);
        params.emplace_back(key[0], fields[keyFields[0]].type);
        params.emplace_back(Variant(static_cast<long long>(rowid)), std::nullopt);
        int64_t n = count("(" + column + ", rowid) " + (flip ? ">" : "<") + " (?, ?)", params);
        if (!flip) n += count(column + " IS NULL", {});
        return n;
    }
    std::string where = keyCondition(key, true, rowid, false, false, params);
    return count(where, params);
}

std::optional<int64_t> RecordsetImpl::rowsAsOf(const ChangeStamp& now) {
    if (countSeen >= 0 && countChanges == now) return countSeen;
    if (marks) {
        std::lock_guard<std::mutex> g(marks->mutex);
        if (marks->rows >= 0 && marks->countAsOf == now) return marks->rows;
    }
    return std::nullopt;
}

std::optional<std::pair<int64_t, int64_t>> RecordsetImpl::rowidEnds(const ChangeStamp& now) {
    if (endsRead && endsChanges == now) return endsSeen;
    Stmt& ends = prepared("ends", [&] {
        return "SELECT (SELECT min(rowid) FROM " + db->qualified(table) + "), (SELECT max(rowid) FROM " +
               db->qualified(table) + ")";
    });
    Resetting done(ends);
    endsSeen.reset();
    if (db->step(ends) && !ends.columnIsNull(0) && !ends.columnIsNull(1))
        endsSeen.emplace(ends.columnInt(0), ends.columnInt(1));
    // (the stamp of the store as this read saw it: never newer than what it read)
    endsChanges = db->conn->stampSeen(db->schema);
    endsRead = endsChanges == now;
    return endsSeen;
}

std::optional<int64_t> RecordsetImpl::gaplessFrom(const ChangeStamp& now) {
    const std::optional<int64_t> rows = rowsAsOf(now);
    if (!rows || *rows <= 0) return std::nullopt;
    const std::optional<std::pair<int64_t, int64_t>> ends = rowidEnds(now);
    if (!ends) return std::nullopt;
    const auto [least, greatest] = *ends;
    // As many rows as row ids from the least to the greatest: every row id between is a row's.
    if (greatest < least || greatest - least != *rows - 1) return std::nullopt;
    return least;
}

void RecordsetImpl::setAbsolutePosition(int64_t p) {
    checkOpen();
    editMode = dbEditNone;
    if (p < 0) Fail(err::kInvalidArgument);
    if (type == dbOpenTable) {
        if (!movedRows.empty()) forgetWalk(), knownPos = -1;
        const ChangeStamp now = db->conn->stampNow(db->schema);
        if (stepToPosition(p, now) || rowOfPosition(p, now) || rowOfMark(p, now)) return;
        // Counted from the first row: the rows read after it are one page when the order has no index.
        if (!fetch("", {}, false, p, true, readAhead > 1)) Fail(err::kInvalidArgument);
        notePosition(p);
        return;
    }
    if (size_t(p) >= HeldTo(*this, size_t(p))) Fail(err::kInvalidArgument);
    LandAt(*this, size_t(p));
}

bool RecordsetImpl::stepToPosition(int64_t p, const ChangeStamp& now) {
    if (knownPos < 0 || knownChanges != now || !onRow() || deleted) return false;
    const int64_t distance = p - knownPos;
    if (distance > kStepsToAPosition || distance < -kStepsToAPosition) return false;
    if (distance == 0) {
        // The current row, read again as it stands (the rows read after it stay for the next steps).
        const int64_t at = knownPos;
        const bool found = LoadByRowid(*this, rowid);
        if (found) notePosition(at);
        return found;
    }
    for (int64_t i = 0; i < (distance > 0 ? distance : -distance); ++i)
        if (!fetchStep(distance > 0)) Fail(err::kInvalidArgument);
    return true;
}

bool RecordsetImpl::rowOfPosition(int64_t p, const ChangeStamp& now) {
    if (!keyFields.empty()) return false;
    const std::optional<int64_t> rows = rowsAsOf(now);
    if (!rows || p >= *rows) return false;
    const std::optional<int64_t> least = gaplessFrom(now);
    if (!least) return false;
    Params params;
    params.emplace_back(Variant(static_cast<long long>(*least + p)), std::nullopt);
    if (!fetch("rowid >= ?", params, false, 0, true, true)) return false;
    notePosition(p);
    return true;
}

std::shared_ptr<PositionMarks> RecordsetImpl::startMarks(int64_t every, MarkQuery* query) {
    marks.reset();
    if (type != dbOpenTable) return nullptr;
    marks = std::make_shared<PositionMarks>();
    // Without an index each mark would be a sort of the whole table: only the count is kept.
    marks->every = readAhead > 1 || every <= 0 ? 0 : every;
    marks->changes = db->conn->stampSeen(db->schema);
    // Rows this connection changed in a transaction still open are not in a count on another connection:
    // such a count is not kept (a stamp no store has).
    marks->countAsOf = marks->changes;
    if (db->conn->inTransaction()) marks->countAsOf.own = -2;
    query->comps.clear();
    query->columns.clear();
    for (size_t i = 0; i < keyFields.size(); ++i) {
        query->comps.push_back({Quote(fields[keyFields[i]].column), bool(keyDesc[i]), Variant(), fields[keyFields[i]].type});
        query->columns += Quote(fields[keyFields[i]].column) + ", ";
    }
    query->comps.push_back({"rowid", false, Variant(), std::nullopt, true});
    query->columns += "rowid";
    query->forward = !flip;
    query->order = orderBy(flip);
    return marks;
}

bool RecordsetImpl::rowOfMark(int64_t p, const ChangeStamp& now) {
    if (!marks) return false;
    PositionMarks::Mark mark;
    int64_t skip = 0;
    {
        std::lock_guard<std::mutex> g(marks->mutex);
        if (marks->changes != now || marks->marks.size() < 2) return false;
        const size_t at = std::min(size_t(p / marks->every), marks->marks.size() - 1);
        if (at == 0) return false;
        mark = marks->marks[at];
        skip = p - int64_t(at) * marks->every;
    }
    std::vector<KeyComp> key;
    for (size_t i = 0; i < keyFields.size() && i < mark.key.size(); ++i)
        key.push_back({Quote(fields[keyFields[i]].column), bool(keyDesc[i]), mark.key[i], fields[keyFields[i]].type});
    key.push_back({"rowid", false, Variant(static_cast<long long>(mark.rowid)), std::nullopt, true});
    Params params;
    // In the recordset's order from the mark on (fetch turns a descending order round itself).
    const std::string where = OrderConditionByIndex(key, !flip, true, params);
    if (!fetch(where, params, false, skip, false, readAhead > 1)) return false;
    notePosition(p);
    return true;
}

std::string RecordsetImpl::bookmark() const {
    needRow();
    if (!keyed) return "#" + std::to_string(pos);
    std::string mark = std::to_string(rowid);
    // A row named by its row id alone: the print of the values held for it after the row id.
    if (namedByValues()) {
        char print[24];
        std::snprintf(print, sizeof print, "~%016llx", static_cast<unsigned long long>(heldValues()));
        mark += print;
    }
    return mark + KeyMark(identity());
}

void RecordsetImpl::gotoBookmark(const std::string& b) {
    checkOpen();
    editMode = dbEditNone;
    if (b.empty()) Fail(err::kInvalidBookmark);
    char* end = nullptr;
    if (!keyed) {
        if (b[0] != '#') Fail(err::kInvalidBookmark);
        long long p = std::strtoll(b.c_str() + 1, &end, 10);
        if (*end || p < 0 || size_t(p) >= snapshot().size()) Fail(err::kInvalidBookmark);
        pos = size_t(p);
        setFromSnapshot();
        return;
    }
    long long rid = std::strtoll(b.c_str(), &end, 10);
    // The print of the values its holder held for a row named by its row id alone: the row landed on is
    // held as having those values (a write from it then finds whether it still has them).
    uint64_t valuesPrint = kNoPrint;
    if (*end == '~') {
        const std::string_view hex(end + 1, std::min<size_t>(16, std::strlen(end + 1)));
        if (hex.size() != 16 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            Fail(err::kInvalidBookmark);
        valuesPrint = std::strtoull(std::string(hex).c_str(), nullptr, 16);
        end += 17;
    }
    const auto holdValues = [&] {
        if (valuesPrint != kNoPrint && onRow() && !deleted && namedByValues() && KeyPrint(row) != valuesPrint)
            heldPrint = valuesPrint;
    };
    std::optional<std::vector<Variant>> id;
    if (*end) {
        id = ReadKeyMark(std::string_view(end));
        if (!id || id->size() != idColumns.size()) Fail(err::kInvalidBookmark);
    }
    if (type == dbOpenTable) {
        payRow();
        // The rows after it are read again as well: a page read before may be older than this row.
        page.clear();
        forgetWalk();
        // The record as it stands, put back whole when the bookmark's row is gone: the other row read
        // here meanwhile is not this record read as it stands.
        const std::vector<Variant> before = row, extraBefore = idExtra;
        const int64_t wasRow = rowid, wasChanges = readChanges;
        const uint64_t wasReadIn = readIn;
        const bool wasDeleted = deleted, wasBof = bof, wasEof = eof;
        const bool found = LoadByRowid(*this, rid);
        if (id && (!found || identity() != *id)) {
            rowid = rid;
            findAgain(*id, before);
            if (deleted) {
                idExtra = extraBefore;
                rowid = wasRow;
                readIn = wasReadIn;
                readChanges = wasChanges;
                deleted = wasDeleted;
                bof = wasBof;
                eof = wasEof;
                Fail(err::kRecordDeleted);
            }
            return holdValues();
        }
        if (!found) Fail(err::kRecordDeleted);
        landOnRow();
        return holdValues();
    }
    // Its place in the list: the row id with the print of the bookmark's key, or (its row found again by
    // its key since) that print alone.
    needKeys();
    const uint64_t print = id && !prints.empty() ? KeyPrint(*id) : kNoPrint;
    size_t at = keys.size();
    for (size_t i = 0; i < keys.size() && at == keys.size(); ++i)
        if (keys[i] == rid && (print == kNoPrint || prints[i] == print || prints[i] == kNoPrint)) at = i;
    for (size_t i = 0; print != kNoPrint && i < prints.size() && at == keys.size(); ++i)
        if (prints[i] == print) at = i;
    if (at == keys.size()) Fail(err::kInvalidBookmark);
    const std::vector<Variant> before = row;
    LandAt(*this, at);
    if (id && (deleted || identity() != *id)) findAgain(*id, before);
    holdValues();
}

void RecordsetImpl::requery() {
    checkOpen();
    if (type == dbOpenTable) {
        first();
        return;
    }
    // Read into a recordset of its own and taken over whole: a read that fails (its bounds, a lock)
    // leaves this one as it was, and what the failed read kept goes back to the system at once.
    auto next = std::make_unique<RecordsetImpl>();
    next->db = db;
    next->type = type;
    next->options = options;
    next->source = source;
    next->sqliteSql = sqliteSql;
    next->values = values;
    next->table = table;
    try {
        // A typed query read again is the typed query: its bounds, its read-only source.
        next->openQuery((options & dbTypedByUser) != 0);
    } catch (...) {
        next.reset();
        ::malloc_trim(0);
        throw;
    }
    takeQuery(*next);
}

void RecordsetImpl::takeQuery(RecordsetImpl& from) {
    defs = std::move(from.defs);
    ft = from.ft;
    fields = std::move(from.fields);
    keyed = from.keyed;
    updatable = from.updatable;
    table = std::move(from.table);
    idColumns = std::move(from.idColumns);
    idAt = std::move(from.idAt);
    idTypes = std::move(from.idTypes);
    idExtra = std::move(from.idExtra);
    columnsSql = std::move(from.columnsSql);
    keys = std::move(from.keys);
    prints = std::move(from.prints);
    later = std::move(from.later);
    rows = std::move(from.rows);
    ran = std::move(from.ran);
    ranOn = from.ranOn;
    ranAt = from.ranAt;
    bof = from.bof;
    eof = from.eof;
    deleted = from.deleted;
    gone = from.gone;
    rowid = from.rowid;
    row = std::move(from.row);
    pos = from.pos;
    readIn = from.readIn;
    readChanges = from.readChanges;
    heldPrint = from.heldPrint;
    page.clear();
    editMode = dbEditNone;
}

// ---- values and edits ----------------------------------------------------------------------------------

Variant RecordsetImpl::value(int i) const {
    checkOpen();
    if (editMode != dbEditNone) return buffer[i];
    needRow();
    return row[i];
}

void RecordsetImpl::setValue(int i, const Variant& v) {
    checkOpen();
    if (editMode == dbEditNone) Fail(err::kUpdateWithoutEdit);
    if (!updatable || fields[i].column.empty()) Fail(err::kReadOnly);
    buffer[i] = ConvertForField(v, fields[i]);
    dirty[i] = true;
}

void RecordsetImpl::addNew() {
    checkOpen();
    if (!updatable) Fail(err::kReadOnly);
    buffer.assign(fields.size(), Variant());
    // Each field's default is worked out once (a run adding many rows would spend its time on it), and
    // again for another field or a default of the moment.
    if (defaults.size() != fields.size()) defaults.assign(fields.size(), KeptDefault{});
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef* def = fields[i].def;
        if (!def) continue;
        KeptDefault& k = defaults[i];
        if (k.of != def || k.ofTheMoment || k.text != def->defaultValue) {
            k.of = def;
            k.text = def->defaultValue;
            k.value = DefaultValue(*def, &k.ofTheMoment);
        }
        buffer[i] = k.value;
    }
    dirty.assign(fields.size(), false);
    editMode = dbEditAdd;
}

void RecordsetImpl::edit() {
    checkOpen();
    if (!updatable) Fail(err::kReadOnly);
    needRow();
    const bool byValues = namedByValues();
    const uint64_t held = byValues ? heldValues() : kNoPrint;
    const std::vector<Variant> before = byValues ? row : std::vector<Variant>();
    // As it stands now, not as it was read; a row read while this transaction holds the store's write
    // lock, with no change here since, stands as it was read. Its row id naming a row of another key
    // (the table replaced meanwhile), the row is found again by its key; a row named by its row id alone
    // must still hold the values held for it.
    if (!readAsItStands()) readAgain(identity());
    if (deleted) Fail(err::kRecordDeleted);
    if (byValues && KeyPrint(row) != held) lostRow(before, held);
    buffer = row;
    dirty.assign(fields.size(), false);
    editMode = dbEditInProgress;
}

void RecordsetImpl::update() {
    // In the order of a field, an edit of that field moves its row: the moves after it go on from the
    // place where the row was, and do not come to it again where it now stands.
    const bool ordered = type == dbOpenTable && indexName.empty() && !keyFields.empty() &&
                         editMode == dbEditInProgress && onRow() && !deleted;
    const int64_t at = rowid;
    const std::vector<Variant> before = ordered ? currentKey() : std::vector<Variant>();
    updateRow();
    if (ordered && rowid == at && onRow() && currentKey() != before) {
        stepKey = before;
        stepKeyRow = at;
        movedRows.insert(at);
        knownPos = -1;
    }
}

void RecordsetImpl::updateRow() {
    checkOpen();
    if (editMode == dbEditNone) Fail(err::kUpdateWithoutEdit);
    // A write comes after every key of the rows as of the opening (a row it adds is one more after them).
    needKeys();
    std::vector<size_t> cols;
    for (size_t i = 0; i < fields.size(); ++i)
        if (dirty[i]) cols.push_back(i);
    std::string shape;
    for (size_t c : cols) shape += std::to_string(c) + ' ';
    if (editMode == dbEditAdd) {
        Stmt& st = prepared("insert " + shape, [&] {
            std::string sql = "INSERT INTO " + db->qualified(table);
            if (cols.empty()) {
                sql += " DEFAULT VALUES";
            } else {
                std::string names, marks;
                for (size_t k = 0; k < cols.size(); ++k) {
                    names += (k ? ", " : "") + Quote(fields[cols[k]].column);
                    marks += k ? ", ?" : "?";
                }
                sql += " (" + names + ") VALUES (" + marks + ")";
            }
            return sql;
        });
        for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, buffer[cols[k]], fields[cols[k]].type);
        db->step(st, LockUse::Save);
        st.reset();
        if (addsInBulk) {
            for (size_t c : cols) db->conn->noteBulkValue(db->schema, table, fields[c].column, buffer[c], fields[c].type);
            db->conn->noteBulkRow(db->schema, table);
        }
        lastModified = db->conn->lastInsertRowid();
        hasLastModified = true;
        // The new row's key where every field of it was written (an AutoNumber the engine gives is not
        // known without a read).
        lastModifiedKey.reset();
        if (!idColumns.empty() &&
            std::all_of(idAt.begin(), idAt.end(), [&](int at) { return at >= 0 && dirty[size_t(at)]; }))
            lastModifiedKey = identityOf(buffer);
        if (type != dbOpenTable) {
            keys.push_back(lastModified);
            if (!idColumns.empty()) prints.push_back(lastModifiedKey ? KeyPrint(*lastModifiedKey) : kNoPrint);
        }
        editMode = dbEditNone;
        return;
    }
    // The key of the row as written, for LastModified and for the row read back.
    const std::vector<Variant> written = identityOf(buffer);
    if (idColumns.empty()) lastModifiedKey.reset();
    else lastModifiedKey = written;
    if (namedByValues()) {
        if (cols.empty()) {
            // Nothing written: the row stays held as it was read.
            lastModified = rowid;
            hasLastModified = true;
            editMode = dbEditNone;
            return;
        }
        if (!readAsItStands()) return updateByValues(shape, cols);
    }
    if (!cols.empty()) {
        // Where the engine can, the row comes back as it was stored in the same statement: the fields
        // written, where the row was read as it stands (below), else the whole row.
        const bool standing = readAsItStands();
        const bool returning = standing ? db->conn->standingUpdateReturnsRows() : db->conn->updateReturnsRows();
        std::string idWhere;
        const auto sql = [&] {
            std::string text = "UPDATE " + db->qualified(table) + " SET ";
            for (size_t k = 0; k < cols.size(); ++k) text += (k ? ", " : "") + Quote(fields[cols[k]].column) + " = ?";
            text += " WHERE rowid = ?";
            if (!idWhere.empty()) text += " AND " + idWhere;
            if (returning && standing) {
                text += " RETURNING ";
                for (size_t k = 0; k < cols.size(); ++k) text += (k ? ", " : "") + Quote(fields[cols[k]].column);
            } else if (returning) {
                text += " RETURNING " + columnList();
            }
            return text;
        };
        if (standing) {
            // Where the row still has its key, though no one else can have changed it (in the
            // transaction that holds the store's write lock): in the same statement.
            Params standing;
            if (!idColumns.empty()) idWhere = identityCondition(identity(), standing);
            updateStanding(shape, sql, cols, idWhere, standing);
            return NotePrint(*this);
        }
        // Read before this transaction: written only where the row still has its key, since a row id kept
        // across time names another row once the table was replaced. The row is then found again by its
        // key and written there; with no row of its key the record is deleted.
        for (bool again = false;; again = true) {
            Params idParams;
            if (!idColumns.empty()) idWhere = identityCondition(identity(), idParams);
            Stmt& st = prepared("update " + shape + idWhere, sql);
            for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, buffer[cols[k]], fields[cols[k]].type);
            st.bindInt(int(cols.size()) + 1, rowid);
            for (size_t i = 0; i < idParams.size(); ++i)
                st.bind(int(cols.size() + 2 + i), idParams[i].first, idParams[i].second);
            Resetting done(st);
            if (db->step(st, LockUse::Save) && returning) {
                landOnWrittenRow(st, rowid);
                NotePrint(*this);
                return;
            }
            if (db->conn->changes() != 0) break;
            if (idColumns.empty() || again) Fail(err::kRecordDeleted);
            const int64_t was = rowid;
            findAgain(identity(), row);
            if (deleted || rowid == was) Fail(err::kRecordDeleted);
        }
    }
    lastModified = rowid;
    hasLastModified = true;
    editMode = dbEditNone;
    // Read back as it stands now (the store may put a value right); outside a transaction another station
    // may have replaced the table since the write.
    readAgain(written);
    NotePrint(*this);
}

// The current row was read as it stands (inside the transaction that holds the store's write lock, with
// no change here since): only the fields written are read back, by the UPDATE itself where the engine
// gives rows back. A fix of the store's own (a trigger that puts a value right) changes more than the row
// itself, and then the row is read again whole.
void RecordsetImpl::updateStanding(const std::string& shape, const std::function<std::string()>& sql,
                                   const std::vector<size_t>& cols, const std::string& idWhere, const Params& idParams) {
    const bool returning = db->conn->standingUpdateReturnsRows();
    {
        Stmt& st = prepared("update " + shape + idWhere + (returning ? " written" : ""), sql);
        for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, buffer[cols[k]], fields[cols[k]].type);
        st.bindInt(int(cols.size()) + 1, rowid);
        for (size_t i = 0; i < idParams.size(); ++i)
            st.bind(int(cols.size() + 2 + i), idParams[i].first, idParams[i].second);
        const int64_t before = db->conn->totalChanges();
        std::vector<Variant> stored;  // the fields written, as the statement gave them back
        {
            Resetting done(st);
            if (db->step(st, LockUse::Save) && returning)
                for (size_t k = 0; k < cols.size(); ++k) stored.push_back(st.column(int(k), fields[cols[k]].type));
        }
        if (db->conn->changes() == 0) Fail(err::kRecordDeleted);
        lastModified = rowid;
        hasLastModified = true;
        editMode = dbEditNone;
        if (db->conn->totalChanges() - before != 1) {
            readRowid(rowid);
            return;
        }
        if (returning && stored.size() == cols.size()) {
            page.clear();
            for (size_t k = 0; k < cols.size(); ++k) row[cols[k]] = std::move(stored[k]);
            noteRead();
            landOnRow();
            return;
        }
    }
    Stmt& st = prepared("read " + shape, [&] {
        std::string read = "SELECT ";
        for (size_t k = 0; k < cols.size(); ++k) read += (k ? ", " : "") + Quote(fields[cols[k]].column);
        return read + " FROM " + db->qualified(table) + " WHERE rowid = ?";
    });
    st.bindInt(1, rowid);
    Resetting done(st);
    if (!db->step(st)) {
        readRowid(rowid);
        return;
    }
    page.clear();
    for (size_t k = 0; k < cols.size(); ++k) row[cols[k]] = st.column(int(k), fields[cols[k]].type);
    noteRead();
    landOnRow();
}

// ---- rows named by their row id alone -------------------------------------------------------------------

bool RecordsetImpl::namedByValues() const {
    if (!keyed) return false;
    if (idColumns.empty()) return true;
    const std::vector<Variant> id = identity();
    return std::any_of(id.begin(), id.end(), [](const Variant& v) { return v.IsNull(); });
}

uint64_t RecordsetImpl::heldValues() const {
    payRow();
    return heldPrint != kNoPrint ? heldPrint : KeyPrint(row);
}

bool RecordsetImpl::readStored(std::vector<Variant>& now, std::vector<Variant>& stored) {
    Stmt& st = prepared("rowid", [&] {
        return "SELECT " + columnList() + " FROM " + db->qualified(table) + " WHERE rowid = ?";
    });
    st.bindInt(1, rowid);
    Resetting done(st);
    if (!db->step(st)) return false;
    now.assign(fields.size(), Variant());
    stored.assign(fields.size(), Variant());
    // The stored form first: a value read as another kind is converted where it lies.
    for (size_t i = 0; i < fields.size(); ++i) {
        stored[i] = st.columnStored(int(i) + 1, fields[i].type);
        now[i] = st.column(int(i) + 1, fields[i].type);
    }
    return true;
}

std::string RecordsetImpl::storedCondition(const std::vector<Variant>& stored, Params& params) const {
    std::string out;
    for (size_t i = 0; i < fields.size() && i < stored.size(); ++i) {
        if (fields[i].column.empty()) continue;
        if (!out.empty()) out += " AND ";
        Compare(out, params, Quote(fields[i].column), false, stored[i], std::nullopt, '=');
    }
    return out;
}

void RecordsetImpl::lostRow(const std::vector<Variant>& before, uint64_t held) {
    page.clear();
    row = before;
    deleted = true;
    heldPrint = held == KeyPrint(before) ? kNoPrint : held;
    Fail(err::kRecordDeleted);
}

void RecordsetImpl::landOnWrittenRow(Stmt& st, int64_t rid) {
    lastModified = rid;
    hasLastModified = true;
    editMode = dbEditNone;
    page.clear();
    loadRow(st, 1);
    noteRead();
    landOnRow();
}

// Which of the stored values are Null: the shape of storedCondition's text.
static std::string NullsOf(const std::vector<Variant>& stored) {
    std::string out;
    for (const Variant& v : stored) out += v.IsNull() ? 'N' : 'V';
    return out;
}

// Outside the transaction that read the row (where another station may have written it since): the row as
// it stands holds the values held for it, and the UPDATE writes it only where it still holds them as it
// was just read, in its own statement.
void RecordsetImpl::updateByValues(const std::string& shape, const std::vector<size_t>& cols) {
    const std::vector<Variant> before = row;
    const uint64_t held = heldValues();
    std::vector<Variant> now, stored;
    if (!readStored(now, stored) || KeyPrint(now) != held) lostRow(before, held);
    Params match;
    const std::string where = storedCondition(stored, match);
    const bool returning = db->conn->updateReturnsRows();
    Stmt& st = prepared("update values " + shape + NullsOf(stored), [&] {
        std::string text = "UPDATE " + db->qualified(table) + " SET ";
        for (size_t k = 0; k < cols.size(); ++k) text += (k ? ", " : "") + Quote(fields[cols[k]].column) + " = ?";
        text += " WHERE rowid = ?";
        if (!where.empty()) text += " AND " + where;
        if (returning) text += " RETURNING " + columnList();
        return text;
    });
    for (size_t k = 0; k < cols.size(); ++k) st.bind(int(k) + 1, buffer[cols[k]], fields[cols[k]].type);
    st.bindInt(int(cols.size()) + 1, rowid);
    for (size_t i = 0; i < match.size(); ++i) st.bind(int(cols.size() + 2 + i), match[i].first, match[i].second);
    {
        Resetting done(st);
        if (db->step(st, LockUse::Save) && returning) {
            landOnWrittenRow(st, rowid);
            return;
        }
    }
    if (db->conn->changes() == 0) lostRow(before, held);
    lastModified = rowid;
    hasLastModified = true;
    editMode = dbEditNone;
    // Read back as the store put it; still this record where every field not written holds what it held.
    std::vector<Variant> expected = before;
    for (size_t c : cols) expected[c] = buffer[c];
    readRowid(rowid);
    for (size_t i = 0; i < fields.size() && !deleted; ++i)
        if (std::find(cols.begin(), cols.end(), i) == cols.end() && !(row[i] == now[i])) deleted = true;
    if (deleted) row = std::move(expected);
}

void RecordsetImpl::removeByValues() {
    const std::vector<Variant> before = row;
    const uint64_t held = heldValues();
    Params match;
    std::string where, shape = "standing";
    if (readAsItStands()) {
        // Read in the transaction that holds the store's write lock, with no change here since.
        if (KeyPrint(row) != held) lostRow(before, held);
    } else {
        std::vector<Variant> now, stored;
        if (!readStored(now, stored) || KeyPrint(now) != held) lostRow(before, held);
        where = storedCondition(stored, match);
        shape = NullsOf(stored);
    }
    Stmt& st = prepared("delete values " + shape, [&] {
        return "DELETE FROM " + db->qualified(table) + " WHERE rowid = ?" + (where.empty() ? "" : " AND " + where);
    });
    st.bindInt(1, rowid);
    for (size_t i = 0; i < match.size(); ++i) st.bind(int(i) + 2, match[i].first, match[i].second);
    {
        Resetting done(st);
        db->step(st, LockUse::Save);
    }
    if (db->conn->changes() == 0) lostRow(before, held);
}

void RecordsetImpl::cancelUpdate() {
    checkOpen();
    if (editMode == dbEditNone) Fail(err::kUpdateWithoutEdit);
    editMode = dbEditNone;
}

void RecordsetImpl::remove() {
    checkOpen();
    if (!updatable) Fail(err::kReadOnly);
    needKeys();
    needRow();
    editMode = dbEditNone;
    const bool byValues = namedByValues();
    if (byValues) removeByValues();
    // Only where the row still has its key (see update); found again by it when its row id names another.
    for (bool again = false; !byValues; again = true) {
        Params idParams;
        const std::string idWhere = idColumns.empty() ? std::string() : identityCondition(identity(), idParams);
        Stmt& st = prepared("delete" + idWhere, [&] {
            return "DELETE FROM " + db->qualified(table) + " WHERE rowid = ?" + (idWhere.empty() ? "" : " AND " + idWhere);
        });
        st.bindInt(1, rowid);
        for (size_t i = 0; i < idParams.size(); ++i) st.bind(int(i) + 2, idParams[i].first, idParams[i].second);
        db->step(st, LockUse::Save);
        st.reset();
        if (db->conn->changes() != 0) break;
        // No row of its key (or, without a key, at its row id): the record was deleted elsewhere.
        if (idColumns.empty() || again) Fail(err::kRecordDeleted);
        const int64_t was = rowid;
        findAgain(identity(), row);
        if (deleted || rowid == was) Fail(err::kRecordDeleted);
    }
    if (type != dbOpenTable && pos < keys.size()) {
        keys.erase(keys.begin() + long(pos));
        if (pos < prints.size()) prints.erase(prints.begin() + long(pos));
        gone = true;
    }
    deleted = true;
}

}  // namespace db::detail

// ---- handles -------------------------------------------------------------------------------------------

namespace db {

using namespace detail;

namespace {

// Whether a write through the recordset runs inside a transaction of its connection (false once closed).
bool InTransaction(const std::shared_ptr<RecordsetImpl>& r) {
    return r && !r->closed && r->db && r->db->conn && r->db->conn->inTransaction();
}

}  // namespace

RecordsetImpl& Recordset::impl() const {
    if (!impl_) Fail(err::kObjectInvalid);
    impl_->checkOpen();
    return *impl_;
}

int Recordset::Type() const { return impl().type; }
bool Recordset::Updatable() const { return impl().updatable; }
std::string Recordset::Name() const { return impl().source; }

Field Recordset::Fields(std::string_view name) const {
    RecordsetImpl& r = impl();
    const int at = r.fields.find(name);
    if (at < 0) Fail(err::kItemNotFound);
    return Field(impl_, at);
}

Field Recordset::Fields(int index) const {
    RecordsetImpl& r = impl();
    if (index < 0 || index >= int(r.fields.size())) Fail(err::kItemNotFound);
    return Field(impl_, index);
}

int Recordset::FieldCount() const { return int(impl().fields.size()); }

std::string Recordset::Index() const { return impl().indexName; }
void Recordset::setIndex(std::string_view name) { impl().setIndex(name); }
void Recordset::setOrder(std::string_view field, bool descending) { impl().setOrder(field, descending); }
void Recordset::Seek(std::string_view comparison, const std::vector<Variant>& keys) { impl().seek(comparison, keys); }
void Recordset::SeekRow(std::string_view comparison, const std::vector<Variant>& keys) {
    impl().seek(comparison, keys, true);
}
bool Recordset::NoMatch() const { return impl().noMatch; }
bool Recordset::SeekAndSet(const std::vector<Variant>& keys,
                           const std::vector<std::pair<std::string_view, Variant>>& values, const seam::Site& site) {
    seam::Written(seam::Write::SeekAndSet, site, InTransaction(impl_));
    return impl().seekAndSet(keys, values);
}
void Recordset::MoveFirst() {
    RecordsetImpl& r = impl();
    r.first();
    if (r.bof && r.eof) Fail(err::kNoCurrentRecord);
}
void Recordset::MoveLast() {
    RecordsetImpl& r = impl();
    r.last();
    if (r.bof && r.eof) Fail(err::kNoCurrentRecord);
}
void Recordset::MoveNext() { impl().next(); }
void Recordset::setWalkRows(int rows) {
    detail::RecordsetImpl& r = impl();
    r.checkOpen();
    rows = std::clamp(rows, 1, kMostWalkRows);
    // Rows read ahead for the walk are not stepped to after it.
    if (rows != r.walkRows) r.page.clear();
    r.walkRows = rows;
}
int Recordset::WalkRows() const { return impl().walkRows; }
void Recordset::MovePrevious() { impl().previous(); }
void Recordset::Move(int64_t rows) { impl().move(rows); }
bool Recordset::Bof() const { return impl().bof; }
bool Recordset::Eof() const { return impl().eof; }
std::string Recordset::Bookmark() const { return impl().bookmark(); }
void Recordset::setBookmark(const std::string& bookmark) { impl().gotoBookmark(bookmark); }
std::string Recordset::LastModified() const {
    RecordsetImpl& r = impl();
    if (!r.hasLastModified) Fail(err::kNoCurrentRecord);
    return std::to_string(r.lastModified) + (r.lastModifiedKey ? KeyMark(*r.lastModifiedKey) : std::string());
}
int64_t Recordset::AbsolutePosition() const { return impl().absolutePosition(); }
void Recordset::setAbsolutePosition(int64_t position) { impl().setAbsolutePosition(position); }
int64_t Recordset::RecordCount() const { return impl().recordCount(); }
// A statement of the recordset's connection stepped to its row and left there: SQLite keeps the read
// transaction it opened until the statement is finalized, and the statements run meanwhile read in it.
struct HeldRead::Held {
    sqlite3_stmt* st = nullptr;
    ~Held() { sqlite3_finalize(st); }
};

bool KeyReadsUnderWay() { return !detail::KeyReadsOfThread().empty(); }

namespace testing {
std::chrono::milliseconds SetKeysAtOpening(std::chrono::milliseconds read) {
    return std::chrono::milliseconds(detail::gKeysAtOpening.exchange(read.count()));
}
}  // namespace testing

bool ReadKeysAWhile(std::chrono::milliseconds slice) {
    if (detail::tReadingKeys) return KeyReadsUnderWay();
    const auto until = std::chrono::steady_clock::now() + slice;
    for (const std::shared_ptr<detail::KeyRead>& k : detail::KeyReadsOfThread()) {
        if (std::chrono::steady_clock::now() >= until) break;
        if (detail::ConnectionStepping(*k)) continue;
        try {
            k->readOn(std::numeric_limits<size_t>::max() - 1, until);
        } catch (...) {
            // Kept with the read: each use of its recordset that needs its keys fails with it.
        }
    }
    return KeyReadsUnderWay();
}

void FinishKeyReads() {
    if (detail::tReadingKeys) return;
    for (const std::shared_ptr<detail::KeyRead>& k : detail::KeyReadsOfThread()) {
        if (detail::ConnectionStepping(*k)) continue;
        try {
            k->readOn(std::numeric_limits<size_t>::max() - 1, std::chrono::steady_clock::time_point::max());
        } catch (...) {
            // As above.
        }
    }
}

bool Recordset::KeysUnderWay() const {
    const detail::RecordsetImpl& r = impl();
    return r.later && !r.later->done;
}

void Recordset::WhenKeysRead(std::function<void()> read) {
    detail::RecordsetImpl& r = impl();
    if (r.later && !r.later->done) r.later->whenRead.push_back(std::move(read));
    else read();
}

HeldRead::HeldRead(const Recordset& rs) {
    detail::RecordsetImpl& r = rs.impl();
    if (r.closed || !r.db || !r.db->open || r.type != dbOpenTable) return;
    auto* conn = dynamic_cast<detail::SqliteConn*>(r.db->conn.get());
    if (!conn || conn->inTransaction()) return;
    auto held = std::make_unique<Held>();
    const std::string sql = "SELECT 1 FROM " + detail::Quote(r.db->schema) + ".sqlite_master";
    if (sqlite3_prepare_v2(conn->db(), sql.c_str(), -1, &held->st, nullptr) != SQLITE_OK) return;
    // (a store locked for a write meanwhile answers at once: the reads then take their own locks)
    if (sqlite3_step(held->st) == SQLITE_ROW) held_ = std::move(held);
}

HeldRead::~HeldRead() = default;

std::optional<int64_t> Recordset::CountAsItStands() const {
    detail::RecordsetImpl& r = impl();
    r.checkOpen();
    if (r.type != dbOpenTable) return std::nullopt;
    return r.rowsAsOf(r.db->conn->stampNow(r.db->schema));
}

Recordset Recordset::Clone() const {
    RecordsetImpl& r = impl();
    auto c = std::make_shared<RecordsetImpl>(r);
    c->denyRead = false;
    c->editMode = dbEditNone;
    r.db->recordsets.push_back(c);
    return Recordset(c);
}

void Recordset::Requery() { impl().requery(); }
void Recordset::FindFirst(std::string_view criteria, const std::vector<Variant>& values, int options) {
    impl().find(criteria, values, true, true, options & dbTypedByUser);
}
void Recordset::FindNext(std::string_view criteria, const std::vector<Variant>& values, int options) {
    impl().find(criteria, values, true, false, options & dbTypedByUser);
}
void Recordset::FindLast(std::string_view criteria, const std::vector<Variant>& values, int options) {
    impl().find(criteria, values, false, true, options & dbTypedByUser);
}
void Recordset::FindPrevious(std::string_view criteria, const std::vector<Variant>& values, int options) {
    impl().find(criteria, values, false, false, options & dbTypedByUser);
}
void Recordset::AddNew(const seam::Site& site) {
    seam::Written(seam::Write::AddNew, site, InTransaction(impl_));
    impl().addNew();
}
void Recordset::Edit() { impl().edit(); }
void Recordset::Update(const seam::Site& site) {
    seam::Written(seam::Write::Update, site, InTransaction(impl_));
    impl().update();
}
void Recordset::CancelUpdate() { impl().cancelUpdate(); }
void Recordset::Delete(const seam::Site& site) {
    seam::Written(seam::Write::Delete, site, InTransaction(impl_));
    impl().remove();
}
int Recordset::EditMode() const { return impl().editMode; }
void Recordset::Close() {
    if (impl_) impl_->release();
}
bool Recordset::isOpen() const { return impl_ && !impl_->closed && impl_->db && impl_->db->open; }

Variant Field::Value() const { return rs_->value(index_); }
void Field::setValue(const Variant& value) { rs_->setValue(index_, value); }
std::string Field::Name() const {
    rs_->checkOpen();
    return rs_->fields[index_].name;
}
FieldType Field::Type() const {
    rs_->checkOpen();
    return rs_->fields[index_].shownType;
}
int Field::Size() const {
    rs_->checkOpen();
    return rs_->fields[index_].size;
}
bool Field::Required() const {
    rs_->checkOpen();
    return rs_->fields[index_].def && rs_->fields[index_].def->required;
}
std::string Field::SourceTable() const {
    rs_->checkOpen();
    return rs_->fields[index_].table;
}
std::string Field::SourceField() const {
    rs_->checkOpen();
    return rs_->fields[index_].table.empty() ? std::string() : rs_->fields[index_].column;
}

}  // namespace db
