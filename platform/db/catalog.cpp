// Table definitions in database files, the registration of shared databases, and the store maker.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/db/create.h"
#include "platform/db/sqlite_file.h"
#include "platform/db/db_errors.h"
#include "platform/db/pg_backend.h"
#include "platform/db/backend.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/sql_bridge.h"
#include "platform/db/store_ops.h"
#include "platform/files/create.h"

namespace db::detail {

// Turns a definition's default into an SQL expression, or gives nothing when there is none or it
// can't be read. Leading blanks and equals signs go first, so =Yes becomes -1 and =12.5 becomes
// 12.5. The caller supplies the expressions for now() and date(), since the table's DDL needs real
// SQL there while the bulk code only needs to see that a default exists.
std::optional<std::string> DefaultExpression(const FieldDef& f, std::string_view now, std::string_view today) {
    if (!f.defaultValue) return std::nullopt;
    std::string d = *f.defaultValue;
    while (!d.empty() && (d.front() == ' ' || d.front() == '=')) d.erase(0, 1);
    while (!d.empty() && d.back() == ' ') d.pop_back();
    if (d.empty()) return std::nullopt;
    // The outer quotes, of either kind, are dropped and Literal quotes the rest anew, so "O'Neil"
    // in double quotes becomes 'O''Neil'.
    if (d.size() >= 2 && ((d.front() == '"' && d.back() == '"') || (d.front() == '\'' && d.back() == '\'')))
        return Literal(d.substr(1, d.size() - 2));
    std::string l = Lower(d);
    if (l == "true" || l == "yes" || l == "on") return "-1";
    if (l == "false" || l == "no" || l == "off") return "0";
    if (l == "now()") return std::string(now);
    if (l == "date()") return std::string(today);
    // A number must use up the whole text: 5 passes as it stands, while 5 pcs stops at the blank
    // and gives no default.
    char* end = nullptr;
    std::strtod(d.c_str(), &end);
    if (end == d.c_str() + d.size()) return d;
    return std::nullopt;
}

namespace {

// Guards gShared during lookups, copying and replacement.
std::mutex gRegistryMutex;
std::vector<DatabaseDef> gShared;

// The words do two jobs. SQLite takes the column's affinity from them (INTEGER, TEXT, REAL, BLOB;
// CURRENCY matches none and so is NUMERIC, which stores 12.0 as the integer 12), and Infer
// recognises the type by them when a table has no definition rows. A change here must keep both
// working.
std::string DeclaredType(const FieldDef& f) {
    switch (f.type) {
        case FieldType::Boolean: return "YESNO INTEGER";
        case FieldType::Byte: return "BYTE INTEGER";
        case FieldType::Integer: return "SHORT INTEGER";
        case FieldType::Long: return "LONG INTEGER";
        case FieldType::Currency: return "CURRENCY";
        case FieldType::Single: return "SINGLE REAL";
        case FieldType::Double: return "DOUBLE";
        case FieldType::Date: return "DATETIME TEXT";
        case FieldType::Binary: return "BINARY BLOB";
        case FieldType::Text: return "VARCHAR(" + std::to_string(f.size > 0 ? f.size : 255) + ")";
        case FieldType::LongBinary: return "LONGBINARY BLOB";
        case FieldType::Memo: return "MEMO TEXT";
    }
    return "TEXT";
}

// SQLite wants parentheses around a default that is an expression, and works it out anew for each
// insert. Both forms begin yyyy-mm-dd, the shape the date condition in WriteFixes accepts, so a
// defaulted date needs no correction.
std::optional<std::string> DefaultSql(const FieldDef& f) {
    return DefaultExpression(f, "(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))", "(date('now','localtime'))");
}

// Null passes, as NOT NULL is a separate matter. The typeof test refuses text that the column's
// affinity could not turn into a number; without it, SQLite would compare such text as greater
// than any number. The lower bound is included and the upper one is not.
std::string RangeCheck(const std::string& q, const char* lo, const char* hi) {
    return "CHECK (" + q + " IS NULL OR (typeof(" + q + ") IN ('integer','real') AND " + q + " >= " + lo + " AND " +
           q + " < " + hi + "))";
}

// Types without a size of their own give 0; for Text the callers use the field's declared length
// instead.
int FixedSize(FieldType t) {
    switch (t) {
        case FieldType::Boolean:
        case FieldType::Byte: return 1;
        case FieldType::Integer: return 2;
        case FieldType::Long:
        case FieldType::Single: return 4;
        case FieldType::Currency:
        case FieldType::Double:
        case FieldType::Date: return 8;
        default: return 0;
    }
}

// Works out a field from a column's declared words, by searching for parts of them, so the order
// of the tests matters. "BYTE INTEGER" and "SHORT INTEGER" also contain "int" and must be met
// before it, and "longbinary" before "binary". VARCHAR(40) gives Text of 40, while a declaration
// that matches nothing becomes Memo.
FieldDef Infer(const std::string& name, const std::string& declared, bool notNull, bool pk) {
    FieldDef f;
    f.name = name;
    std::string d = Lower(declared);
    auto has = [&](const char* s) { return d.find(s) != std::string::npos; };
    if (has("yesno") || has("bool") || has("bit")) f.type = FieldType::Boolean;
    else if (has("byte")) f.type = FieldType::Byte;
    else if (has("short")) f.type = FieldType::Integer;
    else if (has("currency") || has("money")) f.type = FieldType::Currency;
    else if (has("single")) f.type = FieldType::Single;
    else if (has("datetime") || d == "date") f.type = FieldType::Date;
    else if (has("memo")) f.type = FieldType::Memo;
    else if (has("longbinary")) f.type = FieldType::LongBinary;
    else if (has("binary") || has("blob")) f.type = FieldType::Binary;
    else if (has("int")) f.type = FieldType::Long;
    else if (has("doub") || has("real") || has("floa") || has("num")) f.type = FieldType::Double;
    else if (has("char") || has("text")) {
        f.type = FieldType::Text;
        f.size = 255;
        size_t open = d.find('(');
        if (open != std::string::npos) f.size = std::atoi(d.c_str() + open + 1);
        // Covers a length that is zero, negative or not a number, for which atoi gives 0.
        if (f.size <= 0) f.size = 255;
        // TEXT alone states no length, so it is a Memo rather than a Text of 255.
        if (d == "text") f.type = FieldType::Memo, f.size = 0;
    } else {
        f.type = FieldType::Memo;
    }
    if (f.type != FieldType::Text) f.size = FixedSize(f.type);
    f.required = notNull;
    // A plain INTEGER column is read as Long, and as the primary key it is SQLite's own row id,
    // which SQLite fills in when an insert leaves it out.
    f.autoIncrement = pk && f.type == FieldType::Long;
    return f;
}

// Runs a query and returns its rows as text. Null and empty text both come back as "", so a caller
// that must tell them apart has to select an IS NULL column too, as LoadCatalog does for defaults.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    OwnStatement st;
    if (int prc = sqlite3_prepare_v2(db, sql.c_str(), -1, st.out(), nullptr); prc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        // The low byte of a result code is the primary code; extended codes add detail in the
        // higher bits, so the mask catches every kind of busy or locked.
        if ((prc & 0xFF) == SQLITE_BUSY || (prc & 0xFF) == SQLITE_LOCKED) Fail(err::kUpdateLocked, "another station", "Admin");
        // A missing table counts as no rows. LoadCatalog relies on this for files that have no
        // definition tables: its loops find nothing and the tables are described by SQLite
        // instead.
        if (msg.find("no such table") != std::string::npos) return out;
        if (msg.find("not a database") != std::string::npos || msg.find("malformed") != std::string::npos)
            Fail(err::kDatabaseDamaged, "");
        Fail(err::kReserved, msg);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* p = sqlite3_column_text(st, i);
            row.emplace_back(p ? reinterpret_cast<const char*>(p) : "");
        }
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) Fail(err::kDatabaseDamaged, "");
        if ((rc & 0xFF) == SQLITE_BUSY) Fail(err::kUpdateLocked, "another station", "Admin");
        Fail(err::kReserved, sqlite3_errstr(rc));
    }
    return out;
}

}  // namespace

// Doubling the single quote is the one escape an SQL string needs; a backslash is an ordinary
// character there.
std::string Literal(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

void RawExec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    // The message belongs to SQLite, so it is copied and freed before any Fail can leave the
    // function.
    std::string text = msg ? msg : "";
    sqlite3_free(msg);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xFF) == SQLITE_BUSY) Fail(err::kUpdateLocked, "another station", "Admin");
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) Fail(err::kDatabaseDamaged, "");
    if ((rc & 0xFF) == SQLITE_FULL) Fail(err::kDiskFull);
    Fail(err::kReserved, text);
}

// These tables keep what SQLite's schema does not give back directly, such as the field type
// number, the zero-length rule and an index's own name. The key (tbl, ord) gives each position in
// a table one row, and LoadCatalog sorts by it to restore the order of definition. IF NOT EXISTS
// lets this run on a file that already has them.
void CreateDefinitionTables(sqlite3* db, const std::string& schema) {
    std::string s = Quote(schema) + ".";
    RawExec(db, "CREATE TABLE IF NOT EXISTS " + s + Quote(kTablesMeta) +
                    " (tbl TEXT COLLATE NOCASE PRIMARY KEY, db TEXT COLLATE NOCASE, ord INTEGER)");
    RawExec(db, "CREATE TABLE IF NOT EXISTS " + s + Quote(kFieldsMeta) +
                    " (tbl TEXT COLLATE NOCASE, ord INTEGER, name TEXT, type INTEGER, size INTEGER, required INTEGER,"
                    " autoinc INTEGER, allowzero INTEGER, dflt TEXT, PRIMARY KEY (tbl, ord))");
    RawExec(db, "CREATE TABLE IF NOT EXISTS " + s + Quote(kIndexesMeta) +
                    " (tbl TEXT COLLATE NOCASE, ord INTEGER, name TEXT, sqlname TEXT, uniq INTEGER, prim INTEGER,"
                    " fields TEXT, PRIMARY KEY (tbl, ord))");
}

// Gives, per field, the condition under which a stored value is not in its proper form and the
// expression that corrects it. The prefix `row` is "NEW." for the triggers and empty for the bulk
// UPDATE, so both follow the same rules. A Yes/No of 5 becomes -1, a whole number of 2.5 becomes 3
// and an amount of 1.23456 becomes 1.2346. The column names come back already quoted.
std::vector<WriteFix> WriteFixes(const TableDef& t, std::string_view row) {
    std::vector<WriteFix> out;
    for (const FieldDef& f : t.fields) {
        // An AutoNumber is the row id, which SQLite keeps as an integer, so it has nothing to
        // correct.
        if (f.autoIncrement) continue;
        const std::string q = Quote(f.name);
        const std::string v = std::string(row) + q;
        switch (f.type) {
            case FieldType::Boolean:
                // For Null, NOT IN gives Null, which does not count as true, so a Null stays Null.
                out.push_back({q, v + " NOT IN (0, -1)", "CASE WHEN " + v + " <> 0 THEN -1 ELSE 0 END"});
                break;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long:
                // Integer affinity has already stored 2.0 as 2, so a value that is still real here
                // normally has a fraction.
                out.push_back({q, "typeof(" + v + ") = 'real'", "CAST(round(" + v + ") AS INTEGER)"});
                break;
            case FieldType::Currency:
                // Comparing with the rounded value makes the condition false once the amount is
                // corrected, so the trigger's own UPDATE does not set off another correction.
                out.push_back({q, "typeof(" + v + ") = 'real' AND " + v + " <> round(" + v + ", 4)", "round(" + v + ", 4)"});
                break;
            case FieldType::Date:
                // GLOB looks at the shape of the first ten characters alone. Anything of another
                // shape goes to pos_store_date, which converts it or fails the statement with the
                // field's name, passed here for that message.
                out.push_back({q,
                               v + " IS NOT NULL AND (typeof(" + v + ") <> 'text' OR " + v +
                                   " NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')",
                               "pos_store_date(" + v + ", " + Literal(f.name) + ")"});
                break;
            default:
                break;
        }
    }
    return out;
}

// Makes the index in SQLite and records its definition, from which LoadCatalog rebuilds it. For an
// index on the AutoNumber key alone no SQLite index is made, and the recorded SQL name is empty.
void CreateIndex(sqlite3* db, const std::string& schema, const TableDef& t, const IndexDef& ix, int ord) {
    const std::string s = Quote(schema) + ".";
    // An index on the AutoNumber key alone is the table's own order.
    bool rowidOrder = ix.fields.size() == 1 && std::any_of(t.fields.begin(), t.fields.end(), [&](const FieldDef& f) {
                          return f.autoIncrement && IEquals(f.name, ix.fields[0].name);
                      });
    // SQLite index names are unique across a schema, but two tables may use the same index name,
    // so the table's name goes in front.
    std::string sqlName = rowidOrder ? std::string() : t.name + "." + ix.name;
    if (!rowidOrder) {
        std::string cols;
        for (size_t i = 0; i < ix.fields.size(); ++i)
            cols += (i ? ", " : "") + Quote(ix.fields[i].name) + (ix.fields[i].descending ? " DESC" : "");
        // SQLite takes the schema on the index's name; the table after ON must stand without one.
        RawExec(db, std::string("CREATE ") + (ix.unique || ix.primary ? "UNIQUE " : "") + "INDEX " + s +
                        Quote(sqlName) + " ON " + Quote(t.name) + " (" + cols + ")");
    }
    // Each field is stored as A or D, its name and a newline: Price descending, then Code
    // ascending, gives "DPrice" and "ACode" on two lines. LoadCatalog splits at the newlines, so a
    // field name must not contain one.
    std::string fields;
    for (auto& f : ix.fields) fields += std::string(f.descending ? "D" : "A") + f.name + "\n";
    RawExec(db, "INSERT INTO " + s + Quote(kIndexesMeta) + " VALUES (" + Literal(t.name) + ", " + std::to_string(ord) +
                    ", " + Literal(ix.name) + ", " + Literal(sqlName) + ", " + (ix.unique ? "1" : "0") + ", " +
                    (ix.primary ? "1" : "0") + ", " + Literal(fields) + ")");
}

// Creates the table, then its triggers and indexes, then its definition rows, in many statements
// with no transaction of its own. The caller must hold one, as MakeSqliteFile does, or a failure
// midway would leave a table with part of its definition. The definition tables must exist
// already.
void CreateTable(sqlite3* db, const std::string& schema, const std::string& database, const TableDef& t, int order,
                 const std::function<void()>& fill) {
    std::string s = Quote(schema) + ".";
    std::string qt = Quote(t.name);
    std::string sql = "CREATE TABLE " + s + qt + " (";
    bool first = true;
    for (const FieldDef& f : t.fields) {
        std::string q = Quote(f.name);
        if (!first) sql += ", ";
        first = false;
        if (f.autoIncrement) {
            // With AUTOINCREMENT SQLite does not give a deleted row's number out again. The column
            // needs none of the checks below, because an INTEGER PRIMARY KEY refuses anything but
            // integers.
            sql += q + " INTEGER PRIMARY KEY AUTOINCREMENT";
            continue;
        }
        sql += q + " " + DeclaredType(f);
        bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
        // Comparisons and unique indexes then ignore the case of ASCII letters: "abc" and "ABC"
        // clash in a unique index.
        if (text) sql += " COLLATE NOCASE";
        if (f.required) sql += " NOT NULL";
        if (auto d = DefaultSql(f)) sql += " DEFAULT " + *d;
        // SQLite names the failed constraint in its error text, so the name carries both the kind
        // of fault and the field, as in "len:Name". StoreDate words its error in the same "type:"
        // form.
        auto named = [&](const char* kind) { return " CONSTRAINT " + Quote(std::string(kind) + f.name) + " "; };
        switch (f.type) {
            case FieldType::Text:
                // SQLite's length counts characters for text, not bytes, and a Null passes.
                sql += named("len:") + "CHECK (length(" + q + ") <= " + std::to_string(f.size > 0 ? f.size : 255) + ")";
                break;
            case FieldType::Boolean:
                // The range is wide because the triggers turn any nonzero number into -1.
                sql += named("type:") + RangeCheck(q, "-9.2e18", "9.2e18");
                break;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long: {
                // The limits lie half a unit outside the type's range because the check sees the
                // value before the trigger rounds it. For a Byte, 255.4 passes and is stored as
                // 255, while 255.5 would round to 256 and is refused.
                const char* lo = f.type == FieldType::Byte ? "-0.5" : f.type == FieldType::Integer ? "-32768.5" : "-2147483648.5";
                const char* hi = f.type == FieldType::Byte ? "255.5" : f.type == FieldType::Integer ? "32767.5" : "2147483647.5";
                sql += named("type:") + RangeCheck(q, lo, hi);
                break;
            }
            case FieldType::Currency:
                sql += named("type:") + RangeCheck(q, "-922337203685477.5808", "922337203685477.5808");
                break;
            case FieldType::Single:
            case FieldType::Double:
                sql += named("type:") + RangeCheck(q, "-1.8e308", "1.8e308");
                break;
            default:
                break;
        }
        // Null still passes, since a CHECK fails only on false and Null <> '' is Null.
        if (text && !f.allowZeroLength) sql += named("zls:") + "CHECK (" + q + " <> '')";
    }
    sql += ")";
    RawExec(db, sql);
    // Runs while the table has its checks but neither triggers nor indexes, so the filled rows are
    // not corrected: they must already be in stored form. The indexes are then built over the
    // finished rows, and a duplicate in a unique one fails there.
    if (fill) fill();
    const std::vector<WriteFix> fixes = WriteFixes(t, "NEW.");
    if (!fixes.empty()) {
        // The body runs only for a row that has something to put right: most writes store every value as
        // it stays, and a body of one statement per field is what a large update would spend its time on.
        std::string when, body, cols;
        for (size_t i = 0; i < fixes.size(); ++i) {
            const WriteFix& x = fixes[i];
            when += (i ? " OR (" : "(") + x.when + ")";
            // The trigger's WHEN says only that some field needs correcting, so each UPDATE tests
            // its own field again. With a Yes/No of 5 beside a good date, just the Yes/No is
            // written. The table has no schema in front, as SQLite forbids one inside a trigger.
            body += "UPDATE " + qt + " SET " + x.column + " = " + x.fix + " WHERE rowid = NEW.rowid AND " + x.when + "; ";
            cols += (i ? ", " : "") + x.column;
        }
        RawExec(db, "CREATE TRIGGER " + s + Quote(t.name + "~insert") + " AFTER INSERT ON " + qt + " WHEN " + when +
                        " BEGIN " + body + "END");
        // OF limits this to updates that name one of these columns; a change to a Text field alone
        // does not run it.
        RawExec(db, "CREATE TRIGGER " + s + Quote(t.name + "~update") + " AFTER UPDATE OF " + cols + " ON " + qt +
                        " WHEN " + when + " BEGIN " + body + "END");
    }
    int ord = 0;
    for (const IndexDef& ix : t.indexes) CreateIndex(db, schema, t, ix, ord++);
    RawExec(db, "INSERT INTO " + s + Quote(kTablesMeta) + " VALUES (" + Literal(t.name) + ", " + Literal(database) + ", " +
                    std::to_string(order) + ")");
    // Field positions count from 0 again, apart from the index positions above.
    ord = 0;
    // A field's size as it reads back (a type's own size but for Text), whether the definition came from
    // the catalogue or from the file (a table's copy).
    for (const FieldDef& f : t.fields) {
        RawExec(db, "INSERT INTO " + s + Quote(kFieldsMeta) + " VALUES (" + Literal(t.name) + ", " + std::to_string(ord++) +
                        ", " + Literal(f.name) + ", " + std::to_string(int(f.type)) + ", " +
                        std::to_string(f.type == FieldType::Text ? (f.size > 0 ? f.size : 255) : FixedSize(f.type)) + ", " +
                        (f.required ? "1" : "0") + ", " + (f.autoIncrement ? "1" : "0") + ", " +
                        (f.allowZeroLength ? "1" : "0") + ", " + (f.defaultValue ? Literal(*f.defaultValue) : "NULL") + ")");
    }
}

FileCatalog LoadCatalog(sqlite3* db, const std::string& schema) {
    std::string s = Quote(schema) + ".";
    FileCatalog out;
    for (auto& r : Rows(db, "SELECT name FROM " + s + "sqlite_master WHERE type='table'")) {
        if (IsHiddenTable(r[0])) continue;
        FileTable& t = out[r[0]];
        t.def.name = r[0];
    }
    for (auto& r : Rows(db, "SELECT tbl, db FROM " + s + Quote(kTablesMeta))) {
        auto it = out.find(r[0]);
        if (it != out.end()) it->second.database = r[1];
    }
    for (auto& r : Rows(db, "SELECT tbl, name, type, size, required, autoinc, allowzero, dflt, dflt IS NULL FROM " + s +
                                Quote(kFieldsMeta) + " ORDER BY tbl, ord")) {
        auto it = out.find(r[0]);
        if (it == out.end()) continue;
        FieldDef f;
        f.name = r[1];
        f.type = static_cast<FieldType>(std::atoi(r[2].c_str()));
        f.size = std::atoi(r[3].c_str());
        if (f.type != FieldType::Text) f.size = FixedSize(f.type);
        f.required = r[4] == "1";
        f.autoIncrement = r[5] == "1";
        f.allowZeroLength = r[6] == "1";
        // The ninth column tells a missing default from an empty one, which Rows would both give
        // as "".
        if (r[8] != "1") f.defaultValue = r[7];
        it->second.def.fields.push_back(std::move(f));
    }
    for (auto& r : Rows(db, "SELECT tbl, name, sqlname, uniq, prim, fields FROM " + s + Quote(kIndexesMeta) + " ORDER BY tbl, ord")) {
        auto it = out.find(r[0]);
        if (it == out.end()) continue;
        IndexDef ix;
        ix.name = r[1];
        ix.unique = r[3] == "1";
        ix.primary = r[4] == "1";
        size_t at = 0;
        while (at < r[5].size()) {
            size_t nl = r[5].find('\n', at);
            if (nl == std::string::npos) nl = r[5].size();
            // For "DPrice" and a newline, `at` is 0 and `nl` is 6, so the name is the five
            // characters from 1 and D makes it descending. Empty lines are skipped.
            if (nl > at) ix.fields.push_back(IndexField{r[5].substr(at + 1, nl - at - 1), r[5][at] == 'D'});
            at = nl + 1;
        }
        // The name SQLite knows the index by; it is empty for the AutoNumber order, which has no
        // SQLite index.
        it->second.indexSqlNames[ix.name] = r[2];
        it->second.def.indexes.push_back(std::move(ix));
    }
    // Tables without definitions (made by SQL): from SQLite's own description.
    for (auto& [name, t] : out) {
        if (!t.def.fields.empty()) continue;
        for (auto& r : Rows(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(" + Literal(name) + ", " +
                                    Literal(schema) + ") ORDER BY cid"))
            t.def.fields.push_back(Infer(r[0], r[1], r[2] == "1", r[3] == "1"));
        if (t.database.empty()) t.database = "";
        for (auto& r : Rows(db, "SELECT name, \"unique\", origin FROM pragma_index_list(" + Literal(name) + ", " +
                                    Literal(schema) + ")")) {
            IndexDef ix;
            ix.name = r[0];
            ix.unique = r[1] == "1";
            // SQLite reports the origin "pk" for the index behind a PRIMARY KEY. An INTEGER
            // PRIMARY KEY has no such index and so does not appear in this list.
            ix.primary = r[2] == "pk";
            // index_xinfo tells the direction, which index_info does not, but it also lists
            // columns that are not part of the key, such as the row id; key = 1 leaves those out.
            for (auto& c : Rows(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(" + Literal(r[0]) + ", " + Literal(schema) +
                                        ") WHERE key = 1 ORDER BY seqno"))
                ix.fields.push_back(IndexField{c[0], c[1] == "1"});
            t.indexSqlNames[ix.name] = r[0];
            t.def.indexes.push_back(std::move(ix));
        }
    }
    return out;
}

// ---- registry ------------------------------------------------------------------------------------------

const DatabaseDef* FindShared(std::string_view fileName) {
    // The pointer returned leads into gShared and outlives the lock, so it holds only until
    // RegisterSharedDatabases next replaces the list.
    std::lock_guard<std::mutex> g(gRegistryMutex);
    for (const DatabaseDef& d : gShared)
        if (IEquals(d.fileName, fileName)) return &d;
    return nullptr;
}

const DatabaseDef* SharedOfTable(std::string_view table) {
    // When two databases have a table of the same name, the one registered first is found. The
    // pointer lasts as long as FindShared's.
    std::lock_guard<std::mutex> g(gRegistryMutex);
    for (const DatabaseDef& d : gShared)
        for (const TableDef& t : d.tables)
            if (IEquals(t.name, table)) return &d;
    return nullptr;
}

// ---- functions -----------------------------------------------------------------------------------------

namespace {

// Brings a date value to its ISO text: a number is taken as an rt::Date value, a text is read as
// ISO, then as a written date, then as a number. Null stays Null. What can't be read, a blob
// included, fails the statement with "type:" and the field's name.
void StoreDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    std::string field = argc > 1 && sqlite3_value_text(argv[1]) ? reinterpret_cast<const char*>(sqlite3_value_text(argv[1])) : "";
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: sqlite3_result_null(ctx); return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            std::string iso = rt::ToIso(rt::Date{sqlite3_value_double(v)});
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `iso` ends with
            // this block.
            sqlite3_result_text(ctx, iso.c_str(), int(iso.size()), SQLITE_TRANSIENT);
            return;
        }
        case SQLITE_TEXT: {
            std::string t(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            std::optional<rt::Date> d = rt::FromIso(t);
            if (!d) d = rt::ParseDate(t);
            if (!d) {
                // Text affinity turns a number written to a date column into text before the
                // trigger sees it, so 45000 arrives as "45000" and is read back as a number here.
                // The whole text must be the number, and an empty one is refused.
                char* end = nullptr;
                double n = std::strtod(t.c_str(), &end);
                if (!t.empty() && end == t.c_str() + t.size()) d = rt::Date{n};
            }
            if (d) {
                std::string iso = rt::ToIso(*d);
                sqlite3_result_text(ctx, iso.c_str(), int(iso.size()), SQLITE_TRANSIENT);
                return;
            }
            break;
        }
        default: break;
    }
    std::string msg = "type:" + field;
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

// No exception crosses SQLite's C code: memory run out is SQLite's own, which the statement's step raises.
void PosDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        StoreDate(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// pos_text_like(value, pattern): for a text value, whether it matches the pattern as SQLite's LIKE with
// "\\" as its escape matches it (the ASCII letters in either case); Null for any other value (or pattern),
// which the caller then tries its own way. One call a row, with no other test around it.
void PosTextLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT)
        return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    // Both values are known to be text, so a null pointer can only mean that memory ran out.
    if (!text || !pattern) return sqlite3_result_error_nomem(ctx);
    sqlite3_result_int(ctx, sqlite3_strlike(pattern, text, '\\') == 0 ? 1 : 0);
}

}  // namespace

// Functions belong to one connection, not to the file. The date triggers name pos_store_date, so a
// connection without it fails to write to a table that has a date field, even when the date is
// already in form.
void RegisterFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "pos_store_date", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &PosDate, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "pos_text_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &PosTextLike, nullptr, nullptr, nullptr);
    RegisterTranslatorFunctions(db);
}

// ---- making files --------------------------------------------------------------------------------------

void MakeSqliteFile(const std::string& target, const std::vector<std::pair<std::string, const TableDef*>>& tables) {
    struct stat sb;
    // An early answer for the usual case; the rename at the end decides, since a file may appear
    // at the target while this one is made.
    if (::stat(target.c_str(), &sb) == 0) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    std::string folder = Folder(target);
    if (::stat(folder.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) throw rt::RuntimeError(rt::err::kPathNotFound);
    // Its own name beside the target, held while it is made: a copy onto the target meanwhile leaves it.
    const HeldTemp held = MakeHeldTemp(target);
    const std::string& temp = held.path;
    sqlite3* db = nullptr;
    UseStoreFileModes();
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed.
        sqlite3_close_v2(db);
        throw rt::RuntimeError(rt::err::kPathFileAccess);
    }
    try {
        ConfigureConnection(db);
        // auto_vacuum takes effect only if set before the first table exists, and the journal mode
        // can't be changed inside a transaction, so these settings come before BEGIN.
        RawExec(db, "PRAGMA auto_vacuum=INCREMENTAL");
        RawExec(db, "PRAGMA journal_mode=DELETE");
        RawExec(db, "PRAGMA synchronous=FULL");
        RawExec(db, "BEGIN");
        CreateDefinitionTables(db, "main");
        int order = 0;
        // The order number runs on through the whole list and does not start again for each
        // database.
        for (auto& [database, t] : tables) CreateTable(db, "main", database, *t, order++);
        RawExec(db, "COMMIT");
    } catch (...) {
        // Closing rolls back the open transaction; the temporary file is then removed, so a
        // failure leaves nothing at the target.
        sqlite3_close_v2(db);
        ::unlink(temp.c_str());
        throw;
    }
    sqlite3_close_v2(db);
    try {
        // The contents must be on the disk before the file gets its final name, or a power failure
        // could leave an incomplete store under it.
        files::SyncFile(temp);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Never over a file that appeared at the name meanwhile.
    if (const int e = files::RenameNoReplace(AT_FDCWD, temp, AT_FDCWD, target); e != 0) {
        ::unlink(temp.c_str());
        throw rt::RuntimeError(e == EEXIST ? rt::err::kFileAlreadyExists : rt::err::kPathFileAccess);
    }
    // Syncs the folder as well, because the new name is an entry in the folder and not part of the
    // file.
    files::SyncFolderOf(target);
}

namespace {

// A runtime error while resolving the path is reported as path not found, whatever its own code
// was.
std::string ResolveForCreate(const std::string& path) {
    try {
        return ResolveDbPath(path);
    } catch (const rt::RuntimeError&) {
        throw rt::RuntimeError(rt::err::kPathNotFound);
    }
}

}  // namespace

}  // namespace db::detail

namespace db {

void RegisterSharedDatabases(const std::vector<DatabaseDef>& shared) {
    std::lock_guard<std::mutex> g(detail::gRegistryMutex);
    // Replacing the list ends the life of the definitions that FindShared and SharedOfTable have
    // pointed to, so register before such pointers are taken.
    detail::gShared = shared;
    for (DatabaseDef& d : detail::gShared) d.shared = true;
}

std::vector<DatabaseDef> SharedDatabases() {
    std::lock_guard<std::mutex> g(detail::gRegistryMutex);
    return detail::gShared;
}

void CreateStore(const std::string& dataFolder) {
    std::string folder = detail::ResolveForCreate(dataFolder);
    // `tables` points into this copy, so it must live until create returns. Being a copy, it also
    // needs no lock while the store is made.
    std::vector<DatabaseDef> shared = SharedDatabases();
    std::vector<std::pair<std::string, const TableDef*>> tables;
    for (const DatabaseDef& d : shared)
        for (const TableDef& t : d.tables) tables.emplace_back(detail::Lower(d.fileName), &t);
    // A folder that names a server store lays the store there; any other gets store.db.
    std::string path = folder + "/" + kServerFileName;
    struct stat sb;
    // A folder that names a server store and also holds store.db is refused, as it would then have
    // two stores.
    if (::stat(path.c_str(), &sb) != 0) path = folder + "/" + detail::kStoreFile;
    else if (::stat((folder + "/" + detail::kStoreFile).c_str(), &sb) == 0) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    detail::BackendOf(path).create(path, tables);
}

void PrepareConnection(sqlite3* connection) { detail::RegisterFunctions(connection); }

void CreateDatabaseFile(const std::string& path, const DatabaseDef& def) {
    std::string target = detail::ResolveForCreate(path);
    std::vector<std::pair<std::string, const TableDef*>> tables;
    // The tables are recorded under the definition's file name or, when that is empty, the
    // target's own, in lower case either way.
    std::string name = detail::Lower(def.fileName.empty() ? detail::FileName(target) : def.fileName);
    for (const TableDef& t : def.tables) tables.emplace_back(name, &t);
    detail::BackendOf(target).create(target, tables);
}

}  // namespace db
