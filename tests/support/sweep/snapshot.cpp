/*
 * Turns a folder tree into two maps of text that can be compared entry by entry. The walk in
 * TakeSnapshot settles what kind of name each path is, keeps its bytes or a marker, and sets the
 * databases aside. ReadDatabase then opens these one after another and writes each row as text,
 * sorted, so the order in which the engine stores rows does not count. Reading must follow the
 * walk because opening a database can change the files beside it. ReadDatabaseTables lends the
 * same reader to a caller that holds just the tables' map.
 */
#include "tests/support/sweep/snapshot.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sweep {

namespace {

// Walks pattern `p` and text `s` together and calls itself for what follows a star. For "a*c"
// against "abbc" the star tries the tails "bbc", "bc" and "c", and the last one fits. A star also
// runs across slashes.
bool Match(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            for (const char* t = s;; ++t) {
                // The empty tail is tried before giving up, so "ab*" matches "ab" too.
                if (Match(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
            return false;
    }
    return !*s;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The header is 15 characters and a closing zero byte, hence the explicit length of 16. A file
// shorter than that, an empty one included, counts as an ordinary file.
bool IsDatabase(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == 16 && std::string(head, 16) == std::string("SQLite format 3\0", 16);
}

// Each type has its own look, so a change of type shows as well as a change of value: the number 1
// is 1, the text is '1', the blob holding that character is x'31'.
std::string Value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(s, i));
        case SQLITE_FLOAT: {
            char text[40];
            // 17 digits tell any two different doubles apart; 0.1 comes out as
            // 0.10000000000000001.
            std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(s, i));
            return text;
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, i));
            std::string out = "x'";
            static const char* hex = "0123456789abcdef";
            for (int k = 0; k < sqlite3_column_bytes(s, i); ++k) {
                out += hex[p[k] >> 4];
                out += hex[p[k] & 15];
            }
            return out + "'";
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            return "'" + std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, i))) + "'";
        }
    }
}

// Every table of a database, row by row. A database that cannot be read is one entry saying why.
void ReadDatabase(const std::filesystem::path& file, const std::string& relative, Snapshot& out) {
    // Keys sharing a prefix lie side by side in the sorted map, so this clears one run of them.
    // The bar in the prefix keeps "a.db" from also clearing the tables of "a.db2".
    for (auto it = out.tables.lower_bound(relative + "|"); it != out.tables.end() && it->first.rfind(relative + "|", 0) == 0;)
        it = out.tables.erase(it);
    sqlite3* h = nullptr;
    // SQLite's own file system: the tests' watchers stand in front of the default one.
    if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        out.tables[relative + "|"] = std::string("cannot be opened: ") + (h ? sqlite3_errmsg(h) : "");
        sqlite3_close(h);
        return;
    }
    sqlite3_busy_timeout(h, 5000);
    std::vector<std::string> names;
    sqlite3_stmt* s = nullptr;
    // The open alone reads nothing of the file; this first query takes the lock and plays back a
    // journal left behind, which is why the database is opened for writing.
    if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    } else {
        out.tables[relative + "|"] = std::string("cannot be read: ") + sqlite3_errmsg(h);
    }
    sqlite3_finalize(s);
    for (const std::string& name : names) {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        std::vector<std::string> rows;
        s = nullptr;
        if (sqlite3_prepare_v2(h, ("SELECT * FROM " + quoted).c_str(), -1, &s, nullptr) != SQLITE_OK) {
            out.tables[relative + "|" + name] = std::string("cannot be read: ") + sqlite3_errmsg(h);
            sqlite3_finalize(s);
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) row += (i ? "," : "") + Value(s, i);
            rows.push_back(std::move(row));
        }
        // A read cut short leaves its mark among the rows, so it does not pass for a smaller
        // table.
        if (rc != SQLITE_DONE) rows.push_back(std::string("(reading stopped: ") + sqlite3_errmsg(h) + ")");
        sqlite3_finalize(s);
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        out.tables[relative + "|" + name] = std::move(text);
    }
    sqlite3_close(h);
}

}  // namespace

bool PathMatches(const std::string& path, const std::string& pattern) { return Match(pattern.c_str(), path.c_str()); }

void ReadDatabaseTables(const std::filesystem::path& file, const std::string& relative,
                        std::map<std::string, std::string>& tables) {
    Snapshot s;
    s.tables = std::move(tables);
    ReadDatabase(file, relative, s);
    tables = std::move(s.tables);
}

Snapshot TakeSnapshot(const std::filesystem::path& root, const std::vector<std::string>& varying) {
    namespace fs = std::filesystem;
    Snapshot snap;
    std::vector<std::pair<fs::path, std::string>> databases;
    std::error_code ec;
    // With an error code in place of exceptions, a failed step ends the walk and the snapshot
    // keeps what was gathered until then.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string relative = fs::relative(p, root).generic_string();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) continue;
        std::string what;
        // The kind is settled by lstat before any open: opening a fifo to read would wait for a
        // writer.
        if (S_ISDIR(st.st_mode)) {
            what = "<folder>";
        } else if (S_ISLNK(st.st_mode)) {
            what = "<link>";
            it.disable_recursion_pending();
        } else if (S_ISFIFO(st.st_mode)) {
            what = "<fifo>";
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            what = "<device>";
        } else if (!S_ISREG(st.st_mode)) {
            what = "<other>";
        } else if (IsDatabase(p)) {
            what = "<database>";
            databases.emplace_back(p, relative);
        } else {
            bool varies = false;
            for (const std::string& pattern : varying) varies = varies || PathMatches(relative, pattern);
            // The lock files beside the databases hold nothing: their locks are what counts.
            varies = varies || (relative.size() > 5 && relative.compare(relative.size() - 5, 5, "-lock") == 0);
            // A file above 64 MiB (67108864 bytes) is not loaded; its entry tells that it is
            // there, not what it holds.
            what = varies ? "<there>" : st.st_size > (int64_t(64) << 20) ? "<huge>" : Bytes(p);
        }
        snap.files[relative] = std::move(what);
    }
    // Read after the walk: a journal the walk met is gone once its database is read.
    for (const auto& [path, relative] : databases) ReadDatabase(path, relative, snap);
    for (auto it = snap.files.begin(); it != snap.files.end();) {
        const std::string& name = it->first;
        const bool journal = name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0;
        if (journal && !fs::exists(root / name)) it = snap.files.erase(it);
        else ++it;
    }
    return snap;
}

}  // namespace sweep
