// The stations sweep (sweep.h): another station acts, at each gap a person answers, on a row the flow has
// read by then; the flow's writes keep that change or say why not.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "platform/db/dao.h"
#include "platform/db/read_seam.h"
#include "platform/db/storefiles.h"
#include "platform/db/write_seam.h"
#include "platform/runtime/dates.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/coverage.h"
#include "tests/support/sweep/runner_internal.h"
#include "tests/support/sweep/station_store.h"
#include "tests/support/sweep/sums.h"
#include "tests/support/sweep/sweep.h"

namespace sweep {

namespace {

// The other station: a connection of its own on the store, as another register or the office has.
using Other = StationStore;

Tables ReadStore(Other& o, const std::vector<std::string>& only = {}) { return o.read(only); }

// ------------------------------------------------------------------------------------------ the reads

// A row a statement of the store gave back: its table and either its row id or the values it came with.
struct Read {
    std::string table;
    int64_t rowid = -1;
    std::vector<std::pair<std::string, Cell>> values;
};

struct Tracing {
    std::string store;  // the store's file, as SQLite names it, or its server file (made absolute)
    bool on = false;
    int gaps = 0;
    std::map<std::string, Read> reads;  // by table and what names the row
    // The rows of the store changed or deleted (table, row id), with the gaps passed before.
    std::set<std::tuple<std::string, int64_t, int>> writes;
    std::function<void(int gap, const std::string& what)> atGap;
    // Once the other station acted: every row read since, until the next gap (its values owned).
    bool acted = false;
    std::vector<Read> since;
};
Tracing* g_tracing = nullptr;

// The writes of the store a clean run called, by their places in the sources; and those of them that
// wrote outside a transaction (each its own commit; an AddNew writes nothing until its Update).
std::set<std::string>* g_writes = nullptr;
std::set<std::string>* g_outside = nullptr;
void OnWrite(db::seam::Write kind, const db::seam::Site& site) {
    if (g_writes) {
        const std::string text = detail::SiteText(site.file, site.line);
        if (text.empty()) return;
        g_writes->insert(text);
        if (g_outside && !site.inTransaction && kind != db::seam::Write::AddNew) g_outside->insert(text);
    }
}

// A row a statement gave back, from a table of the run's store: kept as read by the next gap, and as looked
// at again once the other station acted. `sql`: the statement's text.
void Note(Tracing& t, Read r, const char* sql) {
    std::string name = r.table + "\x1f";
    if (r.rowid >= 0) {
        name += std::to_string(r.rowid);
        r.values.clear();
    } else {
        for (const auto& [col, v] : r.values) name += col + "=" + v.shown() + "\x1f";
    }
    // A look at the row once the other station acted: a query or a seek, not the engine's own read of a
    // recordset's current row by its row id (which an Edit makes before it writes).
    if (t.acted && !(sql && std::strstr(sql, "WHERE rowid = ?"))) t.since.push_back(r);
    if (!t.reads.count(name)) t.reads.emplace(name, std::move(r));
}

int OnTrace(unsigned type, void*, void* p, void*) {
    Tracing* t = g_tracing;
    if (type != SQLITE_TRACE_ROW || !t || !t->on) return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    sqlite3* db = sqlite3_db_handle(st);
    // The values of each table the row holds columns of, with the row id where the statement gave it.
    std::map<std::string, Read> rows;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* table = sqlite3_column_table_name(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        // The store's own catalogue of its tables and fields is not a station's work.
        if (!table || !schema || !origin || table[0] == '~' || std::string(table).rfind("sqlite_", 0) == 0) continue;
        const char* file = sqlite3_db_filename(db, schema);
        if (!file || t->store != file) continue;
        Read& r = rows[table];
        r.table = table;
        const std::string o = origin;
        if (o == "rowid" && sqlite3_column_type(st, i) == SQLITE_INTEGER) r.rowid = sqlite3_column_int64(st, i);
        else r.values.emplace_back(o, CellOf(sqlite3_column_value(st, i)));
    }
    for (auto& [table, r] : rows) Note(*t, std::move(r), sqlite3_sql(st));
    return 0;
}

// The same of a store on a server, as its connections report the rows they read (read_seam.h).
void OnServerRead(const db::seam::ReadRow& row) {
    Tracing* t = g_tracing;
    if (!t || !t->on) return;
    static std::map<std::string, std::string> absolute;
    auto it = absolute.find(row.store);
    if (it == absolute.end()) {
        char resolved[PATH_MAX];
        it = absolute.emplace(row.store, ::realpath(row.store.c_str(), resolved) ? resolved : row.store).first;
    }
    if (it->second != t->store) return;
    Read r;
    r.table = row.table;
    r.rowid = row.rowid;
    for (const db::seam::ReadValue& v : row.values) r.values.emplace_back(v.column, ServerCell(v.type, v.null, v.text));
    Note(*t, std::move(r), row.sql.c_str());
}

void OnUpdate(void* connection, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
    auto* db = static_cast<sqlite3*>(connection);
    Tracing* t = g_tracing;
    if (!t || !t->on || op == SQLITE_INSERT || !table || table[0] == '~') return;
    const char* file = sqlite3_db_filename(db, schema);
    if (!file || t->store != file) return;
    t->writes.emplace(table, rowid, t->gaps);
}

int TraceConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &OnTrace, nullptr);
    sqlite3_update_hook(db, &OnUpdate, db);
    return SQLITE_OK;
}

void InstallTrace() {
    static const bool installed = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&TraceConnection));
        return true;
    }();
    (void)installed;
}

// A row read, found in the store as it stands: its row id, or none when no row holds it now.
std::optional<int64_t> Locate(Other& o, const Read& r) {
    if (r.rowid >= 0) {
        if (o.row(r.table, r.rowid)) return r.rowid;
        return std::nullopt;
    }
    if (r.values.empty()) return std::nullopt;
    // By the table's key where the read holds it (the row may have changed since), else by every value read.
    std::vector<std::pair<std::string, Cell>> by;
    for (const std::string& k : o.key(r.table))
        for (const auto& v : r.values)
            if (sqlite3_stricmp(v.first.c_str(), k.c_str()) == 0) by.push_back(v);
    if (by.empty() || by.size() != o.key(r.table).size()) by = r.values;
    return o.find(r.table, by);
}

// ------------------------------------------------------------------------------------------ actions

struct Target {
    std::string table;
    int64_t rowid = 0;
    bool operator<(const Target& o) const { return std::tie(table, rowid) < std::tie(o.table, o.rowid); }
};

// The whole pieces of work another station of this test program can do (sweep.h).
std::vector<StationWork>& Works() {
    static std::vector<StationWork> works;
    return works;
}

enum class Kind { Delete, Change, Add, Work };

struct Action {
    int gap = 0;
    Target row;
    Kind kind = Kind::Change;
    int field = -1;  // Change: the column; Work: the work
    std::string text(const std::vector<std::string>& gaps, Other& o) const {
        std::string out = "at gap " + std::to_string(gap + 1) + " (" + gaps[static_cast<size_t>(gap)] + "), ";
        const std::string named = "row " + std::to_string(row.rowid) + " of " + row.table;
        switch (kind) {
            case Kind::Delete: return out + "another station deleted " + named;
            case Kind::Add: return out + "another station added a copy of " + named;
            case Kind::Work: return out + Works()[static_cast<size_t>(field)].name + " (" + named + ")";
            case Kind::Change:
                return out + "another station changed [" + o.columns(row.table)[static_cast<size_t>(field)] + "] of " +
                       named;
        }
        return out;
    }
};

// The value another station writes in place of `c`: a number one more, a text with a letter more, a Null
// a one or a letter (by the column's kind where the value says none).
Cell ChangedValue(const Cell& c) {
    Cell out = c;
    switch (c.type) {
        case SQLITE_INTEGER: out.text = std::to_string(std::strtoll(c.text.c_str(), nullptr, 10) + 1); break;
        case SQLITE_FLOAT: {
            std::ostringstream s;
            s.precision(17);
            s << std::strtod(c.text.c_str(), nullptr) + 1.0;
            out.text = s.str();
            break;
        }
        case SQLITE_TEXT: out.text = c.text.empty() ? "Q" : c.text.substr(0, c.text.size() - 1) + (c.text.back() == 'Q' ? "R" : "Q"); break;
        case SQLITE_NULL: out.type = SQLITE_INTEGER; out.text = "1"; break;
        default: break;
    }
    return out;
}

// Does one action on the store; false when the store refuses it (a copy a unique key will not take).
bool Act(Other& o, const Action& a, int64_t* added) {
    if (a.kind == Kind::Delete) return o.remove(a.row.table, a.row.rowid);
    if (a.kind == Kind::Add) return o.copy(a.row.table, a.row.rowid, added);
    const std::optional<Row> now = o.row(a.row.table, a.row.rowid);
    if (!now) return false;
    const Cell next = ChangedValue((*now)[static_cast<size_t>(a.field)]);
    if (next == (*now)[static_cast<size_t>(a.field)]) return false;
    return o.change(a.row.table, a.row.rowid, static_cast<size_t>(a.field), next);
}

// Does another station's whole piece of work over the row as it stands; false when it does not apply.
bool DoWork(Other& o, const Action& a, const Places& at, std::vector<std::string>& problems) {
    const std::optional<Row> now = o.row(a.row.table, a.row.rowid);
    if (!now) return false;
    std::map<std::string, std::string> fields;
    const std::vector<std::string>& cols = o.columns(a.row.table);
    for (size_t i = 0; i < cols.size() && i < now->size(); ++i) fields[cols[i]] = (*now)[i].text;
    const StationWork& work = Works()[static_cast<size_t>(a.field)];
    try {
        return work.run(at, fields);
    } catch (const std::exception& e) {
        problems.push_back(work.name + " ended with an exception: " + e.what());
    } catch (...) {
        problems.push_back(work.name + " ended with an exception of an unknown kind");
    }
    return false;
}

// ------------------------------------------------------------------------------------------ a run

struct StationRun {
    std::vector<std::string> gaps;                     // what each gap was
    std::vector<std::vector<Target>> readBefore;       // the clean run: rows read before each gap
    std::vector<std::map<Target, Row>> atGap;          // the clean run: those rows as they stood at the gap
    std::set<std::tuple<std::string, int64_t, int>> writes;  // the clean run: rows changed or deleted
    std::set<std::string> writeSites;                         // the clean run: the writes it called
    std::set<std::string> outsideSites;                       // those of them outside a transaction
    std::vector<ui::ShownPrompt> shown;
    std::vector<std::string> problems;
    // An armed run: the row before and after the other station's action, and a copy's row id.
    bool acted = false;
    bool refused = false;
    Tables before, after;  // the store as the other station found it and left it
    // Rows the work looked at again after the other station's action (a query or a seek; not the engine's
    // read of a current row by its row id): the work, and the person after it, went on from them as they
    // stand. Its decisions on them are its own.
    std::set<std::pair<std::string, int64_t>> seen;
    int64_t added = -1;
};

void RunOnce(const Flow& flow, Places& at, const std::optional<Action>& armed, bool listing, StationRun& out,
             const fs::path& sumsFrom) {
    Tracing tracing;
    const bool server = StationStore::OnServer(at.data);
    tracing.store = (at.data / (server ? db::kServerFileName : db::kStoreFileName)).string();
    {
        // SQLite names a file by the path it was opened with, made absolute.
        char resolved[PATH_MAX];
        if (::realpath(tracing.store.c_str(), resolved)) tracing.store = resolved;
    }
    std::unique_ptr<Other> other;
    auto otherStation = [&]() -> Other& {
        if (!other) other = StationStore::Open(at.data);
        return *other;
    };
    tracing.atGap = [&](int gap, const std::string& text) {
        out.gaps.push_back(text);
        tracing.on = false;
        if (listing) {
            std::vector<Target> rows;
            std::map<Target, Row> values;
            for (const auto& [name, r] : tracing.reads) {
                const std::optional<int64_t> id = Locate(otherStation(), r);
                if (!id) continue;
                const Target t{r.table, *id};
                if (values.count(t)) continue;
                if (std::optional<Row> row = otherStation().row(t.table, t.rowid)) {
                    rows.push_back(t);
                    values[t] = *row;
                }
            }
            out.readBefore.push_back(std::move(rows));
            out.atGap.push_back(std::move(values));
        }
        // The rows read since the other station acted were shown to the person at this gap: the work goes on
        // from them as they stand.
        if (out.acted) {
            for (Read& r : tracing.since) {
                if (const std::optional<int64_t> id = Locate(otherStation(), r)) out.seen.insert({r.table, *id});
            }
            tracing.since.clear();
        }
        if (armed && armed->gap == gap && !out.acted) {
            out.acted = true;
            Other& o = otherStation();
            if (armed->kind == Kind::Work) {
                // A piece of work may change any table (a sale: its transaction, the drawer, the stock ...).
                out.before = ReadStore(o);
                out.refused = !DoWork(o, *armed, at, out.problems);
                out.after = ReadStore(o);
            } else {
                // A row's action changes its table alone.
                out.before = ReadStore(o, {armed->row.table});
                out.refused = !Act(o, *armed, &out.added);
                out.after = ReadStore(o, {armed->row.table});
            }
            o.copyTo(sumsFrom);
            tracing.acted = true;
        }
        tracing.on = true;
    };
    g_tracing = &tracing;
    db::seam::SetReadWatcher(&OnServerRead);
    struct Off {
        ~Off() {
            db::seam::SetReadWatcher(nullptr);
            g_tracing = nullptr;
        }
    } off;
    std::set<std::string> writes, outside;
    if (listing) {
        g_writes = &writes;
        g_outside = &outside;
        db::seam::SetWriteWatcher(&OnWrite);
    }
    struct WritesOff {
        ~WritesOff() {
            db::seam::SetWriteWatcher(nullptr);
            g_writes = nullptr;
            g_outside = nullptr;
        }
    } writesOff;
    Person person;
    if (flow.answers) flow.answers(at, person);
    tracing.on = true;
    detail::RunFlow(flow, at, person, out.problems);
    tracing.on = false;
    // The rows looked at again since the other station acted, to the end: the work took them as they stand
    // (a close's report read after its question, and cleared as read).
    if (out.acted) {
        for (Read& r : tracing.since) {
            if (const std::optional<int64_t> id = Locate(otherStation(), r)) out.seen.insert({r.table, *id});
        }
        tracing.since.clear();
    }
    out.writes = tracing.writes;
    out.writeSites = writes;
    out.outsideSites = outside;
    out.shown = person.shown();
    for (const std::string& p : person.problems()) out.problems.push_back(p);
    other.reset();
    g_tracing = nullptr;
    for (const std::string& p : detail::LeftOpen(at)) out.problems.push_back(p);
}

std::string Cells(const std::vector<std::string>& cols, const Row& r) {
    std::string out;
    for (size_t i = 0; i < r.size() && i < cols.size(); ++i) out += (i ? ", " : "") + cols[i] + "=" + r[i].shown();
    return out;
}

bool NearlyEqual(long double a, long double b) { return std::fabs(static_cast<double>(a - b)) < 1e-6; }

long double Number(const Cell& c) { return c.type == SQLITE_NULL ? 0 : std::strtold(c.text.c_str(), nullptr); }

// What another station's work did to the store: rows it deleted, rows it added, fields it changed.
struct Change {
    std::map<Target, Row> deleted, added;
    std::map<Target, std::pair<Row, Row>> changed;  // the row before and after
};

Change Difference(const Tables& before, const Tables& after) {
    Change out;
    static const std::map<int64_t, Row> none;
    std::set<std::string> names;
    for (const auto& [t, rows] : before) names.insert(t);
    for (const auto& [t, rows] : after) names.insert(t);
    for (const std::string& t : names) {
        const auto& b = before.count(t) ? before.at(t) : none;
        const auto& a = after.count(t) ? after.at(t) : none;
        for (const auto& [id, row] : b) {
            auto it = a.find(id);
            if (it == a.end()) out.deleted[{t, id}] = row;
            else if (it->second != row) out.changed[{t, id}] = {row, it->second};
        }
        for (const auto& [id, row] : a)
            if (!b.count(id)) out.added[{t, id}] = row;
    }
    return out;
}

const Row* Find(const Tables& tables, const Target& r) {
    auto table = tables.find(r.table);
    if (table == tables.end()) return nullptr;
    auto row = table->second.find(r.rowid);
    return row == table->second.end() ? nullptr : &row->second;
}

// The oracle of one armed run: what is wrong with `end`, the store as the run left it, given what the other
// station did (run.before to run.after) and where the clean run ended.
std::vector<std::string> Judge(const Flow& flow, const StationRun& run, const Tables& cleanEnd,
                               const std::multiset<std::string>& cleanBoxes, Other& o, const Tables& end) {
    std::vector<std::string> faults = run.problems;
    bool told = false;
    {
        std::multiset<std::string> left = cleanBoxes;
        for (const ui::ShownPrompt& p : run.shown) {
            if (p.kind != ui::PromptKind::MessageBox) continue;
            auto it = left.find(p.text);
            if (it != left.end()) left.erase(it);
            else told = true;
        }
    }
    const std::string unsaid = told ? "" : ", and no box said why";
    Change change = Difference(run.before, run.after);
    auto seen = [&](const Target& t) { return run.seen.count({t.table, t.rowid}) != 0; };
    for (auto* rows : {&change.deleted, &change.added})
        for (auto it = rows->begin(); it != rows->end();) it = seen(it->first) ? rows->erase(it) : std::next(it);
    for (auto it = change.changed.begin(); it != change.changed.end();)
        it = seen(it->first) ? change.changed.erase(it) : std::next(it);

    // Deleted rows are gone for good: no row under the key (or, for a table without one, at the row id) holds
    // what it held, or what the work made of it in the clean run. A row the work lays anew under the key,
    // from what a new row holds (a drawer laid with its starting cash), is the work's own.
    for (const auto& [target, gone] : change.deleted) {
        const std::vector<std::string>& cols = o.columns(target.table);
        std::vector<size_t> keyAt;
        for (const std::string& k : o.key(target.table))
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i] == k) keyAt.push_back(i);
        const Row* clean = Find(cleanEnd, target);
        auto table = end.find(target.table);
        if (table == end.end()) continue;
        for (const auto& [id, row] : table->second) {
            bool sameKey = true;
            if (!keyAt.empty()) {
                for (size_t i : keyAt) sameKey = sameKey && row[i] == gone[i] && gone[i].type != SQLITE_NULL;
            } else {
                sameKey = id == target.rowid;
            }
            if (sameKey && (row == gone || (clean && row == *clean))) {
                faults.push_back("the row another station deleted came back (row " + std::to_string(id) + " of " +
                                 target.table + ": " + Cells(cols, row) + ")");
                break;
            }
        }
    }
    // Rows another station added stay.
    for (const auto& [target, row] : change.added)
        if (!Find(end, target))
            faults.push_back("the row another station added to " + target.table + " (row " + std::to_string(target.rowid) +
                             ": " + Cells(o.columns(target.table), row) + ") is gone" + unsaid);
    // Changed fields keep their change: a field the work leaves keeps the other station's value; a number the
    // work moves keeps the other's move with its own; a field the work sets holds either. Or the work told,
    // and left the row as the other station left it.
    for (const auto& [target, rows] : change.changed) {
        const auto& [wasAtGap, changed] = rows;
        const std::vector<std::string>& cols = o.columns(target.table);
        const Row* now = Find(end, target);
        if (told && now && *now == changed) continue;
        if (!now) {
            if (!told)
                faults.push_back("the row of " + target.table + " another station changed was deleted" +
                                 (Find(cleanEnd, target) ? "" : " (as the work deletes it)") +
                                 ", without a word; it held " + Cells(cols, changed));
            continue;
        }
        const Row* clean = Find(cleanEnd, target);
        for (size_t f = 0; f < cols.size() && f < changed.size(); ++f) {
            if (changed[f] == wasAtGap[f]) continue;
            const Cell cleanValue = clean ? (*clean)[f] : wasAtGap[f];
            const Cell& left = (*now)[f];
            const std::string name = target.table + "|" + cols[f];
            const bool sets = std::find(flow.setFields.begin(), flow.setFields.end(), name) != flow.setFields.end();
            bool kept = false;
            std::string wanted;
            if (cleanValue == wasAtGap[f] && !sets) {
                kept = left == changed[f];
                wanted = changed[f].shown();
            } else if (sets) {
                kept = left == cleanValue || left == changed[f];
                wanted = cleanValue.shown() + " (the work's own value) or " + changed[f].shown();
            } else if (!(cleanValue.numeric() && wasAtGap[f].numeric() && changed[f].numeric())) {
                // A value the work writes whole, made from the row as it read it (a text edited in a window, a
                // mark set): written over the other station's change, that change is lost.
                kept = left == changed[f];
                wanted = changed[f].shown() + " (the other station's value; the work writes " + cleanValue.shown() +
                         " whatever the row holds only if the flow says so in Flow::setFields)";
            } else {
                const long double moved = Number(cleanValue) - Number(wasAtGap[f]);
                kept = left.numeric() && NearlyEqual(Number(left), Number(changed[f]) + moved);
                std::ostringstream s;
                s.precision(15);
                s << static_cast<double>(Number(changed[f]) + moved);
                wanted = s.str() + " (the change, moved by the work as in the clean run)";
            }
            if (!kept)
                faults.push_back("[" + cols[f] + "] of row " + std::to_string(target.rowid) + " of " + target.table +
                                 " was " + wasAtGap[f].shown() + " when another station made it " + changed[f].shown() +
                                 "; the work left " + left.shown() + " where " + wanted + " keeps that change" + unsaid);
        }
    }
    return faults;
}

// Which actions a sweep runs: every one in a full sweep; otherwise at the first and last gap and two drawn,
// every row the work writes after the gap (at most four drawn) and two drawn rows it only read.
std::vector<Action> ChooseActions(const StationRun& clean, const Tables& cleanEnd, Other& o, bool full, uint64_t seed,
                                  int64_t* all) {
    std::mt19937_64 draw(seed);
    std::vector<Action> out;
    *all = 0;
    const int n = static_cast<int>(clean.readBefore.size());
    std::set<int> gaps;
    if (full) {
        for (int g = 0; g < n; ++g) gaps.insert(g);
    } else if (n > 0) {
        gaps.insert(0);
        gaps.insert(n - 1);
        for (int i = 0; i < 2 && n > 2; ++i) gaps.insert(1 + static_cast<int>(draw() % static_cast<uint64_t>(n - 2)));
    }
    for (int g = 0; g < n; ++g) {
        std::vector<Action> here;
        std::vector<Target> written, read;
        for (const Target& t : clean.readBefore[static_cast<size_t>(g)]) {
            const Row& atGap = clean.atGap[static_cast<size_t>(g)].at(t);
            auto table = cleanEnd.find(t.table);
            const Row* end = nullptr;
            if (table != cleanEnd.end()) {
                auto r = table->second.find(t.rowid);
                if (r != table->second.end()) end = &r->second;
            }
            bool writes = !end || *end != atGap;
            for (auto w = clean.writes.lower_bound({t.table, t.rowid, g + 1});
                 !writes && w != clean.writes.end() && std::get<0>(*w) == t.table && std::get<1>(*w) == t.rowid; ++w)
                writes = true;
            (writes ? written : read).push_back(t);
            *all += 2 + static_cast<int64_t>(atGap.size());
            for (const StationWork& w : Works())
                if (sqlite3_stricmp(t.table.c_str(), w.table.c_str()) == 0) ++*all;
        }
        if (!gaps.count(g)) continue;
        auto actionsOn = [&](const Target& t, bool every) {
            const Row& atGap = clean.atGap[static_cast<size_t>(g)].at(t);
            here.push_back({g, t, Kind::Delete, -1});
            here.push_back({g, t, Kind::Add, -1});
            const size_t cols = o.columns(t.table).size();
            std::vector<int> fields;
            for (size_t f = 0; f < atGap.size() && f < cols; ++f) {
                if (atGap[f].type == SQLITE_BLOB) continue;
                fields.push_back(static_cast<int>(f));
            }
            if (every || full) {
                for (int f : fields) here.push_back({g, t, Kind::Change, f});
                return;
            }
            // The fields the work writes, and one drawn.
            const Row* end = nullptr;
            if (auto table = cleanEnd.find(t.table); table != cleanEnd.end())
                if (auto r = table->second.find(t.rowid); r != table->second.end()) end = &r->second;
            for (int f : fields)
                if (end && (*end)[static_cast<size_t>(f)] != atGap[static_cast<size_t>(f)]) here.push_back({g, t, Kind::Change, f});
            // And two drawn, of its figures where it has any (what a row written over by a stale read loses).
            std::vector<int> figures;
            for (int f : fields)
                if (atGap[static_cast<size_t>(f)].numeric()) figures.push_back(f);
            const std::vector<int>& from = figures.empty() ? fields : figures;
            for (int i = 0; i < 2 && !from.empty(); ++i) here.push_back({g, t, Kind::Change, from[draw() % from.size()]});
        };
        if (full) {
            for (const Target& t : written) actionsOn(t, true);
            for (const Target& t : read) actionsOn(t, true);
        } else {
            std::shuffle(written.begin(), written.end(), draw);
            std::shuffle(read.begin(), read.end(), draw);
            // A row the work deletes has each of its fields changed: the work must not delete a change unasked.
            for (size_t i = 0; i < written.size() && i < 4; ++i) {
                const auto table = cleanEnd.find(written[i].table);
                const bool deleted = table == cleanEnd.end() || !table->second.count(written[i].rowid);
                actionsOn(written[i], deleted);
            }
            for (size_t i = 0; i < read.size() && i < 2; ++i) {
                here.push_back({g, read[i], Kind::Delete, -1});
                const size_t fields = clean.atGap[static_cast<size_t>(g)].at(read[i]).size();
                if (fields) here.push_back({g, read[i], Kind::Change, static_cast<int>(draw() % fields)});
            }
        }
        // Another station's whole pieces of work on a row of their table: in a full sweep on each such row,
        // otherwise on one drawn (a row the flow writes after the gap first).
        for (size_t w = 0; w < Works().size(); ++w) {
            std::vector<Target> rows;
            for (const std::vector<Target>* from : {&written, &read})
                for (const Target& t : *from)
                    if (sqlite3_stricmp(t.table.c_str(), Works()[w].table.c_str()) == 0) rows.push_back(t);
            for (size_t i = 0; i < rows.size() && (full || i < 1); ++i)
                here.push_back({g, rows[i], Kind::Work, static_cast<int>(w)});
        }
        // Changes the same field twice over (a field the work writes that was also drawn) run once.
        std::set<std::tuple<std::string, int64_t, int, int>> seen;
        for (const Action& a : here)
            if (seen.insert({a.row.table, a.row.rowid, static_cast<int>(a.kind), a.field}).second) out.push_back(a);
    }
    return out;
}

class StationsSweep : public ::testing::Test {
public:
    explicit StationsSweep(Flow flow) : flow_(std::move(flow)) {}
    void TestBody() override {
        SweepStations(flow_);
    }

private:
    Flow flow_;
};

}  // namespace

namespace detail {

void Gap(const std::string& what) {
    Tracing* t = g_tracing;
    if (!t || !t->on) return;
    // A box shown while the store is held is the person's problem already; another station waits.
    if (db::HoldsStoreFromOthers()) return;
    const int gap = t->gaps++;
    t->atGap(gap, what);
}

}  // namespace detail

constexpr size_t kServerQuickRuns = 8;

StationFigures SweepStations(const Flow& flow) {
    InstallTrace();
    StationFigures figures;
    const bool full = std::string(std::getenv("POS_SWEEP") ? std::getenv("POS_SWEEP") : "") == "full";
    const uint64_t seed =
        static_cast<uint64_t>(detail::EnvNumber("POS_SWEEP_SEED", static_cast<int64_t>(std::random_device{}() & 0x7fffffff)));
    testsupport::SteppedSteadyClock steady(0.001);

    testsupport::TempDir cleanRoot;
    Places cleanAt = detail::PlacesIn(cleanRoot.path());
    detail::Lay(flow, cleanAt);
    // The store as laid: what the clean run closed (a close of the day) is told from it and the clean end.
    // A flow that makes the store lays none: it closes nothing.
    const fs::path laid = cleanRoot.path() / "laid";
    try {
        StationStore::Open(cleanAt.data)->copyTo(laid);
    } catch (const std::exception&) {
    }
    StationRun clean;
    detail::Guarded("the clean run of " + flow.name, [&] { RunOnce(flow, cleanAt, std::nullopt, true, clean, {}); });
    if (!detail::CleanRunAsSetUp("stations", flow, clean.shown, clean.problems)) return figures;
    // The writes it reached, for the coverage test (the run on a store file's: a store on a server reaches
    // the same writes).
    const bool server = StationStore::OnServer(cleanAt.data);
    if (!server) {
        std::ofstream out = detail::ReachedList(flow.name, ".writes");
        for (const std::string& site : clean.writeSites) out << site << "\n";
        std::ofstream outside = detail::ReachedList(flow.name, ".outside");
        for (const std::string& site : clean.outsideSites) outside << site << "\n";
    }
    std::unique_ptr<Other> cleanStation = StationStore::Open(cleanAt.data);
    Other& cleanStore = *cleanStation;
    const Tables cleanEnd = ReadStore(cleanStore);
    // The periods the flow closes stay closed in every run of it, whatever another station added to them
    // between the close's read and its clearing (which the close keeps).
    fs::path cleanEnded = cleanAt.data;
    if (server) {
        cleanEnded = cleanRoot.path() / "ended";
        cleanStore.copyTo(cleanEnded);
    }
    const ClosedPeriods closes = PeriodsClosed(laid, cleanEnded);
    std::multiset<std::string> cleanBoxes;
    for (const ui::ShownPrompt& p : clean.shown)
        if (p.kind == ui::PromptKind::MessageBox) cleanBoxes.insert(p.text);
    figures.gaps = static_cast<int64_t>(clean.gaps.size());
    if (!clean.readBefore.empty()) figures.rows = static_cast<int64_t>(clean.readBefore.back().size());
    std::vector<Action> actions = ChooseActions(clean, cleanEnd, cleanStore, full, seed, &figures.actions);
    // On a store on a server a run costs seconds (a database copied and dropped): the quick sweep there runs
    // eight of the quick draw's actions, drawn; the whole draw runs on a store file, and a full sweep on both.
    if (server && !full && actions.size() > kServerQuickRuns) {
        std::mt19937_64 draw(seed ^ 0x5e17e5u);
        std::shuffle(actions.begin(), actions.end(), draw);
        actions.resize(kServerQuickRuns);
        std::sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.gap < b.gap; });
    }

    int reported = 0;
    std::map<std::string, int> tally;
    for (const Action& a : actions) {
        const std::string what = a.text(clean.gaps, cleanStore);
        testsupport::TempDir root;
        Places at = detail::PlacesIn(root.path());
        detail::Lay(flow, at);
        // A store on a server goes with its run (the server keeps no database a run at a time).
        struct Drop {
            const fs::path data;
            const bool server;
            ~Drop() {
                if (server) testsupport::DropCopiedServerStore(data);
            }
        } drop{at.data, server};
        StationRun run;
        const fs::path acted = root.path() / "acted";  // the store right after the other station's action
        detail::Guarded("sweep stations " + flow.name + ": " + what, [&] { RunOnce(flow, at, a, false, run, acted); });
        if (!run.acted || run.refused) continue;  // the run took another way, or the store would not take it
        ++figures.runs;
        std::unique_ptr<Other> station = StationStore::Open(at.data);
        Other& o = *station;
        const Tables end = ReadStore(o);
        std::vector<std::string> faults = Judge(flow, run, cleanEnd, cleanBoxes, o, end);
        // The store's own sums, over the work done from the other station's action on; what did not add up
        // right after the action (the other station's own raw change) is not the work's.
        {
            const std::vector<std::string> already = StoreSums(acted, acted, closes);
            // A table whose figures the work sets (Flow::setFields: a drawer counted by hand) holds them whatever
            // its transactions add up to.
            auto setByTheWork = [&](const std::string& line) {
                for (const std::string& f : flow.setFields)
                    if (line.rfind(f.substr(0, f.find('|')) + " ", 0) == 0) return true;
                return false;
            };
            // A store on a server is summed over a copy of its tables, beside the data folder's settings.
            fs::path ended = at.data;
            if (StationStore::OnServer(at.data)) {
                ended = root.path() / "ended";
                o.copyTo(ended);
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(at.data, ec))
                    if (e.is_regular_file() && e.path().extension() == ".tvy") fs::copy_file(e.path(), ended / e.path().filename(), ec);
            }
            for (const std::string& line : StoreSums(acted, ended, closes))
                if (std::find(already.begin(), already.end(), line) == already.end() && !setByTheWork(line))
                    faults.push_back("the store does not add up: " + line);
        }
        if (faults.empty()) continue;
        ++figures.faults;
        ++tally[a.kind == Kind::Work ? Works()[static_cast<size_t>(a.field)].name + " (" + a.row.table + ")"
                                     : a.row.table + (a.kind == Kind::Delete ? " deleted" : a.kind == Kind::Add ? " copied" : " changed")];
        if (reported++ < 12) {
            std::string all;
            for (const std::string& f : faults) all += "\n  " + f;
            ADD_FAILURE() << "sweep stations " << flow.name << " (seed " << seed << "): " << what << ":" << all
                          << "\n  boxes:" << detail::Boxes(run.shown);
        }
    }
    std::cout << "sweep stations " << flow.name << ": " << figures.gaps << " gaps, " << figures.rows
              << " rows read by the last, " << figures.actions << " actions, " << figures.runs << " runs, "
              << figures.faults << " faults (seed " << seed << (full ? ", full" : ", quick") << ")\n";
    for (const auto& [kind, n] : tally) std::cout << "  " << n << "  " << kind << "\n";
    std::cout.flush();
    // The figures for tools/sweep.sh, beside the files sweep's (of the runs on store files).
    if (!server) {
        const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
        std::ofstream out = detail::ReachedList(flow.name, ".stations");
        out << exe << "." << flow.name << " " << figures.gaps << " " << figures.rows << " " << figures.actions << " "
            << figures.runs << " " << figures.faults << " " << (full ? "full" : "quick") << "\n";
    }
    return figures;
}

bool RegisterStationWorks(std::vector<StationWork> works) {
    for (StationWork& w : works) Works().push_back(std::move(w));
    return true;
}

bool RegisterStationSweeps(const std::vector<Flow>& flows, const char* file, int line) {
    for (const Flow& flow : flows) {
        ::testing::RegisterTest("Stations", flow.name.c_str(), nullptr, nullptr, file, line,
                                [flow]() -> ::testing::Test* { return new StationsSweep(flow); });
    }
    // Every flow that writes the store meets the commits sweep too.
    return RegisterCommitSweeps(flows, file, line);
}

}  // namespace sweep
