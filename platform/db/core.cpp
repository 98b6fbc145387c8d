// Names, wait bounds, what connections and statements of every engine share, and the files of the store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "platform/db/backend.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"
#include "platform/db/sqlite_backend.h"
#include "platform/files/paths.h"

namespace db {

namespace {
// Process-wide bounds in milliseconds. They are atomic so that a thread can read them while
// another sets them, but the two are stored one after the other, so a reader may briefly see one
// new bound beside the old one.
std::atomic<int64_t> gStatementWaitMs{kStatementWait.count()};
std::atomic<int64_t> gBeginWaitMs{kBeginTransWait.count()};
}  // namespace

void SetWaitBounds(std::chrono::milliseconds statement, std::chrono::milliseconds beginTrans) {
    gStatementWaitMs = statement.count();
    gBeginWaitMs = beginTrans.count();
}

void ResetWaitBounds() { SetWaitBounds(kStatementWait, kBeginTransWait); }

}  // namespace db

namespace db::detail {

std::chrono::milliseconds StatementWait() { return std::chrono::milliseconds(gStatementWaitMs.load()); }
std::chrono::milliseconds BeginWait() { return std::chrono::milliseconds(gBeginWaitMs.load()); }

// ---- names -------------------------------------------------------------------------------------------

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IEqual::operator()(std::string_view a, std::string_view b) const { return IEquals(a, b); }

// Orders names by the same folding as IEquals, so names that differ only in ASCII case count as
// one key. Bytes compare unsigned, which puts non-ASCII bytes after ASCII ones, and a prefix comes
// first: "Ab" before "abc".
bool ILess::operator()(const std::string& a, const std::string& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Doubles each inner quote so that the name cannot end early: a"b becomes "a""b".
std::string Quote(std::string_view ident) {
    std::string out = "\"";
    for (char c : ident) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool IsHiddenTable(std::string_view name) {
    // The first prefix must match exactly, the second in any ASCII case. A name shorter than the
    // prefix is simply compared whole.
    return name.substr(0, 5) == "~pos_" || IEquals(name.substr(0, 7), "sqlite_");
}

// ---- errors --------------------------------------------------------------------------------------------

void CheckValueCount(int parameters, const std::vector<Variant>& values) {
    // Any difference fails, too many values as well as too few.
    if (size_t(parameters) != values.size()) Fail(err::kTooFewParameters, std::to_string(parameters));
}


// ---- statements and connections of every engine ----------------------------------------------------

void Stmt::bindAll(const std::vector<Variant>& values) {
    for (size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
}

void Conn::setDeadline(std::chrono::milliseconds bound) {
    // The clock is read only when the statement must wait: a step that finds the store free pays nothing.
    waitBound = bound;
    deadline.reset();
}


// Statements are matched to their table set by its address, so an unchanged list must give back
// the same object. A changed one first drops the statements made against the old set.
std::shared_ptr<const NameSet> Conn::tableSet(const std::string& schema, const std::string& database, NameSet names) {
    auto& held = sets_[schema + '\n' + database];
    if (held && held->size() == names.size() &&
        std::equal(held->begin(), held->end(), names.begin(), [](const std::string& a, const std::string& b) {
            return IEquals(a, b);
        }))
        return held;
    if (held) {
        // Statements out on loan are not in lendable_ and cannot be removed here; the new
        // generation makes giveBack drop them when they return.
        ++keptGeneration_;
        ++definitionsGeneration_;
        const NameSet* old = held.get();
        lendable_.remove_if([&](const auto& l) { return l.second->scope().tables.get() == old; });
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (it->second.stmt->scope().tables.get() == old) {
                // The entry holds the iterator into uses_, so the list node goes before the entry
                // does.
                uses_.erase(it->second.use);
                it = kept_.erase(it);
            } else {
                ++it;
            }
        }
    }
    held = std::make_shared<const NameSet>(std::move(names));
    return held;
}

// The connection keeps ownership. The reference holds only until the statement is evicted or
// forgotten, and each of those raises keptGeneration_.
Stmt& Conn::kept(const std::string& key, const std::function<std::unique_ptr<Stmt>()>& make) {
    auto it = kept_.find(key);
    if (it != kept_.end()) {
        // Splicing moves the node to the front without invalidating the iterator stored in the
        // entry.
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return *it->second.stmt;
    }
    // Made before anything is evicted: if make throws, the kept statements are as they were.
    std::unique_ptr<Stmt> st = make();
    // Statements in use are the few most recent ones: the least recent are the ones to let go.
    while (kept_.size() >= kKeptStatements) {
        ++keptGeneration_;
        // The key is read from the list node, so the node may be popped only afterwards.
        // Definitions have not changed here, so statements on loan stay good.
        kept_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(key);
    Kept& k = kept_[key];
    k.stmt = std::move(st);
    k.use = uses_.begin();
    return *k.stmt;
}

// Hands the statement over to the caller, so a second loan under the same key meanwhile gets one
// of its own. The caller passes the generation in lent back to giveBack. It is taken before make
// runs, so a change of definitions during make also counts.
std::unique_ptr<Stmt> Conn::lend(const std::string& key, const std::function<std::unique_ptr<Stmt>()>& make,
                                 uint64_t* lent) {
    *lent = definitionsGeneration_;
    for (auto it = lendable_.begin(); it != lendable_.end(); ++it) {
        if (it->first != key) continue;
        std::unique_ptr<Stmt> st = std::move(it->second);
        lendable_.erase(it);
        return st;
    }
    return make();
}

void Conn::giveBack(const std::string& key, std::unique_ptr<Stmt> st, uint64_t lent) {
    // Reset comes first, so that a statement waiting in the pool is not left in the middle of its
    // run.
    st->reset();
    if (lent != definitionsGeneration_) return;
    // One spare per key is enough; a second one is destroyed on return.
    for (const auto& [k, kept] : lendable_)
        if (k == key) return;
    lendable_.emplace_front(key, std::move(st));
    if (lendable_.size() > kLendable) lendable_.pop_back();
}

void Conn::forgetStatements() {
    ++keptGeneration_;
    ++definitionsGeneration_;
    lendable_.clear();
    kept_.clear();
    uses_.clear();
}

void Conn::forgetSchema(const std::string& schema) {
    ++keptGeneration_;
    ++definitionsGeneration_;
    lendable_.remove_if([&](const auto& l) { return l.second->scope().schema == schema; });
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.stmt->scope().schema == schema) {
            uses_.erase(it->second.use);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
    // The newline ends the schema name in the key, so forgetting "main" drops "main\nx" but leaves
    // "main2\nx".
    for (auto it = sets_.begin(); it != sets_.end();)
        it = it->first.compare(0, schema.size() + 1, schema + '\n') == 0 ? sets_.erase(it) : std::next(it);
}

Backend& BackendOf(const std::string& path) { return IsServerFile(path) ? PgBackend() : SqliteBackend(); }

// ---- files ---------------------------------------------------------------------------------------------

bool IsSqliteFile(const std::string& path, bool* readable) {
    // Never waits on a FIFO put at the name, and reads nothing but a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    // The check is made on the open descriptor, not on the path, so the file checked is the very
    // file read below.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        *readable = false;
        return false;
    }
    *readable = true;
    char head[16] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // The header is 15 characters and a zero byte. An empty or shorter file gives false with
    // readable still true, which tells it from a file that could not be opened.
    return n == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

// "/a/b.db" gives "/a", "/b.db" gives "/", and a bare "b.db" gives ".".
std::string Folder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveDbPath(std::string_view path) {
    std::string resolved;
    try {
        resolved = files::ResolvePath(path);
    } catch (const rt::RuntimeError&) {
        Fail(err::kPathNotValid, path);
    }
    if (resolved.empty()) Fail(err::kPathNotValid, path);
    // A relative path is fixed to the working directory of this moment, so a later change of
    // directory does not move the store.
    if (resolved[0] != '/') resolved = (std::filesystem::current_path() / resolved).string();
    return resolved;
}

std::optional<std::string> StoreIn(const std::string& folder) {
    auto find = [&](const char* name) -> std::optional<std::string> {
        std::string p;
        try {
            p = files::ResolvePath(folder + "/" + name);
        } catch (const rt::RuntimeError&) {
            return std::nullopt;
        }
        struct stat sb;
        // stat follows links, so a link to a regular file counts as a store; a folder of that name
        // does not.
        if (::stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) return p;
        return std::nullopt;
    };
    std::optional<std::string> file = find(kStoreFile);
    std::optional<std::string> server = find(kServerFileName);
    // Two stores in one folder: which one the stations write is not for the layer to guess.
    if (file && server) Fail(err::kDatabaseDamaged, *file + "' and '" + *server);
    // Empty when the folder holds neither.
    return file ? file : server;
}

}  // namespace db::detail
