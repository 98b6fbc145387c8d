// Copies, restores, compaction and checks of whole databases.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/db/db_errors.h"
#include "platform/db/backend.h"
#include "platform/db/create.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/store_network.h"
#include "platform/db/store_ops.h"
#include "platform/db/target.h"
#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"

namespace db::detail {

Target Classify(std::string_view path) {
    Target t;
    t.given = std::string(path);
    t.resolved = ResolveDbPath(path);
    t.folder = Folder(t.resolved);
    t.file = FileName(t.resolved);
    struct stat sb;
    t.folderExists = ::stat(t.folder.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
    if (const DatabaseDef* def = FindShared(t.file)) {
        if (t.folderExists) {
            if (auto store = StoreIn(t.folder)) {
                t.shared = true;
                t.def = def;
                t.store = *store;
                t.logical = Lower(def->fileName);
            }
        }
    }
    t.exists = t.shared || (::stat(t.resolved.c_str(), &sb) == 0 && S_ISREG(sb.st_mode));
    t.lockPath = (t.shared ? t.store : t.resolved) + "-lock";
    t.key = t.shared ? DatabaseKey(t.logical) : DatabaseKey("~file");
    return t;
}

bool PartOfLiveStore(const Target& t) {
    if (t.shared) return true;
    if (!t.folderExists || !StoreIn(t.folder)) return false;
    // The store file itself and the files beside it that belong to it (its lock file, its journal).
    const std::string_view name = t.file;
    return IEquals(name.substr(0, 8), kStoreFile) && (name.size() == 8 || name[8] == '-');
}

void RefuseCopyOntoStore(const Target& t, int number, bool storeFile) {
    if (PartOfLiveStore(t))
        throw rt::RuntimeError(number, "'" + t.given + "' is part of the store in use: a copy never replaces it. "
                                       "To put a database back from its copy, restore it.");
    // The store's other files (its settings, the server and station files ...), there yet or not.
    if (!t.folderExists || storeFile) return;
    const std::string why = files::StoreFileRefusal(files::Folder::Open(t.folder), t.file);
    if (!why.empty()) throw rt::RuntimeError(number, why);
}

namespace {

// A plain connection for whole-database work, waiting on locks up to the bound.
struct RawConn {
    sqlite3* db = nullptr;
    RawConn(const std::string& path, int flags, std::chrono::milliseconds wait = StatementWait()) {
        UseStoreFileModes();
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(db);
            db = nullptr;
            Fail(rc == SQLITE_CANTOPEN ? err::kOutOfHandles : err::kDatabaseDamaged, path);
        }
        sqlite3_busy_timeout(db, int(wait.count()));
        ConfigureConnection(db);
    }
    ~RawConn() { sqlite3_close_v2(db); }
    void exec(const std::string& sql) { RawExec(db, sql); }
    // `readOnly` (on a connection opened with SQLITE_OPEN_URI): the file is only read through this
    // connection, and a transaction that writes the main database is then that one file's alone. Attached
    // for writing, a BEGIN IMMEDIATE would hold both for writing, and their commit would go through a
    // super-journal beside the main database, which a commit that fails leaves there for good.
    void attach(const std::string& path, const std::string& schema, bool readOnly = false) {
        std::string name = path;
        if (readOnly) {
            name = "file:";
            for (const char ch : path) {
                if (ch == '%' || ch == '?' || ch == '#') {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
                    name += hex;
                } else {
                    name += ch;
                }
            }
            name += "?mode=ro";
        }
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("ATTACH DATABASE ?1 AS " + schema).c_str(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        // Attaching reads the schema: a store that stayed busy past the wait is locked, not damaged.
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) Fail(err::kUpdateLocked, "another station", "Admin");
        if (rc != SQLITE_DONE) Fail(err::kDatabaseDamaged, path);
    }
};

// What a copy failed on, from the engine's text for an error it has no number of its own for.
std::string ReasonOf(const rt::RuntimeError& e) {
    const std::string& text = e.description();
    constexpr std::string_view head = "Reserved error (", tail = "); there is no message for this error.";
    if (text.size() > head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        return text.substr(head.size(), text.size() - head.size() - tail.size());
    return text;
}

std::string ColumnList(const TableDef& t) {
    std::string out;
    for (size_t i = 0; i < t.fields.size(); ++i) out += (i ? ", " : "") + Quote(t.fields[i].name);
    return out;
}

void CopySequences(RawConn& c, const std::string& to, const std::string& from) {
    // Keeps the AutoNumber counters; files without such tables have no sequence table.
    try {
        c.exec("INSERT OR REPLACE INTO " + to + ".sqlite_sequence (name, seq) SELECT s.name, s.seq FROM " + from +
               ".sqlite_sequence AS s WHERE s.name IN (SELECT name FROM " + to + ".sqlite_master WHERE type='table')");
    } catch (const rt::RuntimeError&) {
    }
}

// The tables of a logical database as the store holds them.
std::vector<const FileTable*> LogicalTables(const FileCatalog& cat, const DatabaseDef& def) {
    std::vector<const FileTable*> out;
    for (const TableDef& t : def.tables) {
        auto it = cat.find(t.name);
        if (it != cat.end()) out.push_back(&it->second);
    }
    return out;
}

// A copy of a standalone file by SQLite's online backup: consistent, page for page.
void BackupFile(const std::string& from, const std::string& to, bool create) {
    RawConn src(from, SQLITE_OPEN_READONLY);
    RawConn dst(to, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), BeginWait());
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b) Fail(err::kReserved, sqlite3_errmsg(dst.db));
    auto deadline = std::chrono::steady_clock::now() + BeginWait();
    int rc;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) Fail(err::kUpdateLocked, "another station", "Admin");
        if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) Fail(err::kDatabaseDamaged, from);
        Fail(err::kDiskError);
    }
}

void NeedDatabaseFile(const Target& t) {
    if (!t.folderExists) Fail(err::kPathNotValid, t.given);
    if (!t.exists) Fail(err::kFileNotFound, t.given);
    if (t.shared) return;
    bool readable = false;
    if (!IsSqliteFile(t.resolved, &readable)) Fail(readable ? err::kDatabaseDamaged : err::kOutOfHandles, t.given);
}

bool OnServer(const Target& t) { return t.shared && IsServerFile(t.store); }

// Only a copy of this very database may replace it: the same tables with the same fields.
bool SameTables(const FileCatalog& theirs, const std::vector<const FileTable*>& ours) {
    if (theirs.size() != ours.size()) return false;
    for (const FileTable* t : ours) {
        auto it = theirs.find(t->def.name);
        if (it == theirs.end() || it->second.def.fields.size() != t->def.fields.size()) return false;
        for (const FieldDef& f : t->def.fields) {
            bool found = false;
            for (const FieldDef& g : it->second.def.fields) found = found || IEquals(f.name, g.name);
            if (!found) return false;
        }
    }
    return true;
}

// Every row of a table from one engine's connection into the same table on another's, in row key order,
// each value as its field's type.
void CopyRows(Conn& from, const std::string& fromSchema, Conn& to, const std::string& toSchema, const TableDef& t) {
    const std::string cols = ColumnList(t);
    std::string marks;
    for (size_t i = 0; i < t.fields.size(); ++i) marks += i ? ", ?" : "?";
    auto read = from.prepareStatement(
        "SELECT " + cols + " FROM " + Quote(fromSchema) + "." + Quote(t.name) + " ORDER BY rowid", Scope{});
    auto write = to.prepareStatement(
        "INSERT INTO " + Quote(toSchema) + "." + Quote(t.name) + " (" + cols + ") VALUES (" + marks + ")", Scope{});
    Resetting done(*read);
    while (read->step()) {
        for (size_t i = 0; i < t.fields.size(); ++i)
            write->bind(int(i) + 1, read->column(int(i), t.fields[i].type), t.fields[i].type);
        write->step(LockUse::Write);
        write->reset();
    }
}

// Inside a read transaction of `from` (one snapshot of the server's: a recording that commits meanwhile is
// in the copy whole or not at all): the logical database into a new standalone SQLite file.
void CopyLogicalFromServer(Conn& from, const std::string& logical, const DatabaseDef& def, const std::string& to) {
    const std::string schema = PgSchemaOf(logical);
    std::shared_ptr<const FileCatalog> cat = from.catalog(schema);
    std::vector<std::pair<std::string, const TableDef*>> defs;
    for (const FileTable* t : LogicalTables(*cat, def)) defs.emplace_back(logical, &t->def);
    SqliteBackend().create(to, defs);
    std::shared_ptr<Conn> out = SqliteBackend().connect(to);
    const std::string outSchema = out->acquire(to);
    out->begin();
    for (auto& [database, t] : defs) CopyRows(from, schema, *out, outSchema, *t);
    out->commit();
    out->release(outSchema);
}

void CopyFromServer(const Target& src, const std::string& to) {
    std::shared_ptr<Conn> from = PgBackend().connect(src.store);
    from->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", LockUse::Read);
    CopyLogicalFromServer(*from, src.logical, *src.def, to);
    from->exec("COMMIT", LockUse::Read);
}

// Puts a standalone copy back as a logical database of a store on a server: its tables' rows replaced in
// one transaction under the store's writer lock, the AutoNumber counters after the highest number.
void RestoreToServer(const Target& from, const Target& dst) {
    std::shared_ptr<Conn> in = SqliteBackend().connect(from.resolved);
    const std::string inSchema = in->acquire(from.resolved);
    std::shared_ptr<const FileCatalog> theirs = in->catalog(inSchema);
    std::shared_ptr<Conn> to = PgBackend().connect(dst.store);
    const std::string schema = PgSchemaOf(dst.logical);
    std::vector<const FileTable*> tables = LogicalTables(*to->catalog(schema), *dst.def);
    if (!SameTables(*theirs, tables))
        throw rt::RuntimeError(err::kDatabaseDamaged,
                               "'" + from.given + "' is not a copy of '" + dst.given + "'; nothing was replaced.");
    to->begin();
    try {
        for (const FileTable* t : tables) {
            const std::string qualified = Quote(schema) + "." + Quote(t->def.name);
            to->exec("DELETE FROM " + qualified);
            CopyRows(*in, inSchema, *to, schema, t->def);
            for (const FieldDef& f : t->def.fields) {
                if (!f.autoIncrement) continue;
                auto next = to->prepareStatement("SELECT setval(pg_get_serial_sequence(?, ?), coalesce(max(" +
                                                     Quote(f.name) + "), 0) + 1, false) FROM " + qualified,
                                                 Scope{});
                Resetting done(*next);
                next->bindText(1, qualified);
                next->bindText(2, f.name);
                next->step(LockUse::Write);
            }
        }
        to->commit();
    } catch (...) {
        if (to->inTransaction()) to->rollback();
        throw;
    }
    in->release(inSchema);
}

}  // namespace

// A temporary file of a copy, or of a database being made, "<base>.new-<digits>", and the files beside it
// (its journal, the scratch rows "~rows", the file that makes an empty database in its place) are held
// while they are written by an open-file lock, on a byte that SQLite's own locks never use, of the
// temporary file or of the scratch rows' name (a copy from a server, whose temporary file is made as an
// empty database). Its name is its own (the process's number and random digits, the file made only where
// none stands): a copy killed leaves its files unheld, and the next copy onto the same destination clears
// them; a lock, not a name, tells a live writer, on whatever machine it runs.
namespace {
constexpr off_t kWriterByte = 0x3FFFFF00;  // below the bytes SQLite locks (from 0x40000000)
}  // namespace

bool LockWriterByte(int fd) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWriterByte;
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
        if (errno != EINTR) return false;
    return true;
}

std::string UniqueDigits() {
    static std::mutex m;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> g(m);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%d%012llu", int(::getpid()),
                  static_cast<unsigned long long>(random() % 1000000000000ull));
    return digits;
}

HeldTemp::~HeldTemp() {
    if (fd >= 0) ::close(fd);
}

HeldTemp MakeHeldTemp(const std::string& base, std::string_view held) {
    HeldTemp t;
    for (int attempt = 0; attempt < 200; ++attempt) {
        t.path = base + ".new-" + UniqueDigits();
        const std::string path = t.path + std::string(held);
        // Made here, before SQLite opens it, so it takes the store's mode here (SQLite keeps a file's mode).
        const int fd = files::CreateExclusive(AT_FDCWD, path, O_RDWR, files::kFileMode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return t;  // the work then runs unheld, and fails as it would where the folder takes no file
        }
        // Held by a copy clearing it as a dead one before the lock was taken here, or the name it stands
        // for left by a copy killed: another name.
        struct stat mine, named;
        const bool locked = LockWriterByte(fd);
        const bool same = locked && ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
                          mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
        if (same && (held.empty() || ::access(t.path.c_str(), F_OK) != 0)) {
            t.fd = fd;
            return t;
        }
        if (same) ::unlink(path.c_str());
        ::close(fd);
    }
    t.path = base + ".new-" + UniqueDigits();
    return t;
}

void SnapshotStore(const std::string& store, const std::string& to) { BackupFile(store, to, true); }

void SnapshotServerStore(const std::string& serverFile, const std::string& folder, const std::set<std::string>& leave) {
    std::shared_ptr<Conn> from = PgBackend().connect(serverFile);
    from->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", LockUse::Read);
    for (const DatabaseDef& def : db::SharedDatabases())
        if (!leave.count(Lower(def.fileName)))
            CopyLogicalFromServer(*from, Lower(def.fileName), def, folder + "/" + def.fileName);
    from->exec("COMMIT", LockUse::Read);
}

// A logical database of a store file into a new standalone file, as one moment of the store (a recording
// that commits meanwhile is in the copy whole or not at all). The store is read for as short a time as it
// can be: its rows go as they are into a scratch file beside the copy (no index, no check, no sync),
// and the copy is built from there with the store let go, so a station's commit waits for the raw read
// of the rows only.
void CopyLogicalFromStore(const Target& src, const std::string& temp) {
    const std::string rows = temp + "~rows";
    ::unlink(rows.c_str());
    struct Scratch {
        std::string path;
        ~Scratch() { ::unlink(path.c_str()); }
    } scratch{rows};
    FileCatalog cat;
    std::vector<std::pair<std::string, int64_t>> sequences;
    {
        RawConn r(rows, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        r.exec("PRAGMA journal_mode=OFF");
        r.exec("PRAGMA synchronous=OFF");
        r.attach(src.store, "src");
        r.exec("BEGIN");
        r.exec("SELECT count(*) FROM src.sqlite_master");
        cat = LoadCatalog(r.db, "src");
        for (const FileTable* t : LogicalTables(cat, *src.def)) {
            const std::string cols = ColumnList(t->def);
            r.exec("CREATE TABLE main." + Quote(t->def.name) + " (" + cols + ")");
            r.exec("INSERT INTO main." + Quote(t->def.name) + " (" + cols + ") SELECT " + cols + " FROM src." +
                   Quote(t->def.name) + " ORDER BY rowid");
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(r.db, "SELECT name, seq FROM src.sqlite_sequence", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                sequences.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                       sqlite3_column_int64(st, 1));
        sqlite3_finalize(st);
        r.exec("COMMIT");
        r.exec("DETACH DATABASE src");
    }
    RawConn c(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    c.exec("PRAGMA auto_vacuum=INCREMENTAL");
    c.exec("PRAGMA journal_mode=DELETE");
    c.exec("PRAGMA synchronous=FULL");
    c.attach(rows, "src");
    c.exec("BEGIN");
    CreateDefinitionTables(c.db, "main");
    int order = 0;
    std::set<std::string, ILess> made;
    for (const FileTable* t : LogicalTables(cat, *src.def)) {
        const std::string cols = ColumnList(t->def);
        CreateTable(c.db, "main", src.logical, t->def, order++, [&] {
            c.exec("INSERT INTO main." + Quote(t->def.name) + " (" + cols + ") SELECT " + cols + " FROM src." +
                   Quote(t->def.name) + " ORDER BY rowid");
        });
        made.insert(t->def.name);
    }
    // Keeps the AutoNumber counters (only tables with an AutoNumber have a counter table).
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(c.db, "INSERT OR REPLACE INTO main.sqlite_sequence (name, seq) VALUES (?1, ?2)", -1, &put,
                           nullptr) == SQLITE_OK) {
        for (const auto& [name, seq] : sequences) {
            if (!made.count(name)) continue;
            sqlite3_bind_text(put, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(put, 2, seq);
            sqlite3_step(put);
            sqlite3_reset(put);
        }
    }
    sqlite3_finalize(put);
    c.exec("COMMIT");
    c.exec("DETACH DATABASE src");
}

namespace {

// A private folder's name, and the file in it whose lock its maker holds while the folder is in use: a
// folder whose lock no one holds was left by a process killed meanwhile.
constexpr std::string_view kPrivatePrefix = "~copy-";
constexpr char kHeldName[] = "~held";

// Removes the private folders of this user's in `parent` that no live process holds.
void ClearDeadPrivateFolders(const files::Folder& parent) {
    const int dup = ::openat(parent.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
    if (!d) {
        if (dup >= 0) ::close(dup);
        return;
    }
    std::vector<std::string> dead;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.compare(0, kPrivatePrefix.size(), kPrivatePrefix) != 0) continue;
        struct stat st;
        if (::fstatat(parent.fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int folder = ::openat(parent.fd(), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        const int held = ::openat(folder, kHeldName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat hs;
        // Taken here while the folder goes: its maker, were it alive, would hold it.
        if (held >= 0 && ::fstat(held, &hs) == 0 && S_ISREG(hs.st_mode) && LockWriterByte(held)) dead.push_back(n);
        if (held >= 0) ::close(held);
        ::close(folder);
    }
    ::closedir(d);
    for (const std::string& n : dead) {
        std::error_code ec;
        std::filesystem::remove_all(parent.pathOf(n), ec);
    }
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& parent) : PrivateFolder(std::vector<std::string>{parent}) {}

PrivateFolder::PrivateFolder(const std::vector<std::string>& parents) {
    // SQLite opens every name in it by its path: the folder it lies in, and every folder above, must be
    // one no user but the store's can change.
    // A parent others can write is passed over, and so is one that takes no folder (a read-only one).
    std::string refusal;
    std::optional<rt::RuntimeError> failed;
    for (const std::string& p : parents) {
        if (p.empty()) continue;
        if (const std::string why = files::FolderRefusal(p); !why.empty()) {
            if (refusal.empty()) refusal = p + " can be written by other users (" + why + "): no copy is made there.";
            continue;
        }
        try {
            make(p);
            return;
        } catch (const rt::RuntimeError& e) {
            if (!failed) failed = e;
        }
    }
    if (!refusal.empty()) throw rt::RuntimeError(rt::err::kPathFileAccess, refusal);
    if (failed) throw *failed;
    throw rt::RuntimeError(rt::err::kPathNotFound, "No folder was given for the copy.");
}

void PrivateFolder::make(const std::string& parent) {
    const files::Folder in = files::Folder::Open(parent);
    ClearDeadPrivateFolders(in);
    for (int attempt = 0;; ++attempt) {
        // Made under a name of its own, its lock taken, and only then given its private name: a folder
        // found under that name without its lock held is a dead one.
        const std::string making = "~making-" + UniqueDigits();
        if (::mkdirat(in.fd(), making.c_str(), 0700) != 0) {
            if (errno == EEXIST && attempt < 100) continue;
            files::ThrowWithReason(errno, in.pathOf(making));
        }
        const auto drop = [&](const std::string& name) {
            std::error_code ec;
            std::filesystem::remove_all(in.pathOf(name), ec);
        };
        try {
            files::Folder made = files::Folder::Open(in.pathOf(making));
            held_ = files::CreateExclusive(made.fd(), kHeldName, O_RDWR, files::kOwnerOnlyMode);
            if (held_ < 0 || !LockWriterByte(held_)) files::ThrowWithReason(held_ < 0 ? errno : EAGAIN, made.pathOf(kHeldName));
        } catch (...) {
            if (held_ >= 0) ::close(held_);
            held_ = -1;
            drop(making);
            throw;
        }
        for (int named = 0;; ++named) {
            const std::string name = std::string(kPrivatePrefix) + UniqueDigits();
            const int error = files::RenameNoReplace(in.fd(), making, in.fd(), name);
            if (error == 0) {
                try {
                    folder_ = std::make_unique<files::Folder>(files::Folder::Open(in.pathOf(name)));
                } catch (...) {
                    drop(name);
                    throw;
                }
                return;
            }
            if (error != EEXIST || named >= 100) {
                drop(making);
                files::ThrowWithReason(error, in.pathOf(name));
            }
        }
    }
}

PrivateFolder::~PrivateFolder() {
    if (folder_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_->path(), ec);
    }
    if (held_ >= 0) ::close(held_);
}

std::string PrivateFolder::pathOf(std::string_view name) const { return folder_->pathOf(name); }

namespace {

// What a file is as far as a copy of it goes: the same file (device, inode) of the same length, last changed
// at the same moment.
struct CopiedState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0;
    bool operator==(const CopiedState&) const = default;
};

std::optional<CopiedState> StateOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    return CopiedState{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

std::optional<CopiedState> StateOfOpen(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? StateOf(st) : std::nullopt;
}

std::optional<CopiedState> StateOfName(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? StateOf(st) : std::nullopt;
}

}  // namespace

void WriteCopyInto(const std::string& from, const files::Folder& folder, const std::string& name, bool storeFile) {
    // A file another program saves over or writes on while it is copied gives a copy of no moment of it:
    // the copy is made again from the file as it then stands, and refused when that changes too.
    for (int attempt = 1;; ++attempt) {
        files::FileHandle in = files::FileHandle::Open(from, files::Access::Read, files::Share::DenyWrite,
                                                       files::Create::MustExist);
        const std::optional<CopiedState> opened = StateOfOpen(in.fd());
        files::CreatedFile out =
            files::CreatedFile::In(folder, name, {.way = files::Way::ReplaceWhole, .storeFile = storeFile});
        files::WriteAllOf(in, out);
        const std::optional<CopiedState> read = StateOfOpen(in.fd());
        if (opened && opened == read && StateOfName(in.path()) == opened) {
            out.commit();
            return;
        }
        if (attempt == 2)
            throw rt::RuntimeError(rt::err::kPathFileAccess, in.path() + " was changed by another program while it "
                                                                          "was copied (saved over or written on).");
    }
}

namespace {

// The folders a copy of `src` may be built in, in order: the data folder of a shared database, or the folder
// of a standalone file; then `also`, where that one takes no folder (a read-only one). A source whose folder
// others can write is refused with it: the copy would read what they put there.
std::vector<std::string> ScratchParents(const Target& src, const std::string& also) {
    const std::string own = src.shared ? Folder(src.store) : src.folder;
    if (also.empty() || !files::FolderRefusal(own).empty()) return {own};
    return {own, also};
}

// The copy of a database into a new file `to` of a private folder: one moment of it. The source must not be
// held exclusively elsewhere; a shared hold here keeps it so while the copy is read.
void BuildCopy(const Target& src, const std::string& to, bool heldHere, const std::string& destinationForMessages) {
    std::optional<LockFile> srcLock;
    if (!heldHere) {
        srcLock.emplace(src.lockPath);
        if (!srcLock->lockShared(src.key)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    }
    try {
        if (!src.shared) {
            BackupFile(src.resolved, to, true);
        } else if (OnServer(src)) {
            CopyFromServer(src, to);
        } else {
            CopyLogicalFromStore(src, to);
        }
    } catch (const rt::RuntimeError& e) {
        if (e.number() != err::kReserved) throw;
        throw rt::RuntimeError(e.number(), "The copy of '" + src.given + "' into '" + destinationForMessages +
                                               "' could not be made: " + ReasonOf(e) + ".");
    }
}

}  // namespace

void CopyOutInto(std::string_view source, const files::Folder& folder, const std::string& name, bool heldHere) {
    const Target src = Classify(source);
    NeedDatabaseFile(src);
    // Refused before anything is read: a name of the store's own files in the folder.
    files::RefuseStoreFile(folder, name);
    const PrivateFolder scratch(ScratchParents(src, folder.path()));
    const std::string made = scratch.pathOf(name);
    BuildCopy(src, made, heldHere, folder.pathOf(name));
    WriteCopyInto(made, folder, name);
}

void CopyOut(std::string_view source, std::string_view destination, bool heldHere, bool storeFile) {
    Target src = Classify(source);
    NeedDatabaseFile(src);
    Target dst = Classify(destination);
    if (!dst.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    RefuseCopyOntoStore(dst, err::kDatabaseExists, storeFile);
    if (src.resolved == dst.resolved) return;
    // A database another has open is not replaced under him (whoever opens it makes its lock file: without
    // one, no one has; none is made in the destination's folder for the look).
    struct stat lockSb;
    if (dst.exists && ::lstat(dst.lockPath.c_str(), &lockSb) == 0) {
        LockFile dstLock(dst.lockPath);
        if (dstLock.heldElsewhere(dst.key)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    }
    // Built where no other user can reach it, whatever the destination's folder, and written into that
    // folder through its opening by the one creating helper: the destination's folder is never written by
    // name, so nobody can swap or plant a name there between two steps.
    const files::Folder folder = files::Folder::Open(dst.folder);
    const PrivateFolder scratch(ScratchParents(src, dst.folder));
    const std::string made = scratch.pathOf(dst.file);
    BuildCopy(src, made, heldHere, dst.given);
    WriteCopyInto(made, folder, dst.file, storeFile);
}

void CopyIn(std::string_view copy, std::string_view destination) {
    Target from = Classify(copy);
    Target dst = Classify(destination);
    if (!dst.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    // The store's own files are never put back as a whole: only its logical databases are restored.
    if (!dst.shared && PartOfLiveStore(dst))
        throw rt::RuntimeError(err::kDatabaseExists, "'" + dst.given + "' is part of the store in use: only the "
                                                     "store's databases are restored, each by its own name.");
    // A database of the store's own that stands as a file of its own (a station's product keys) is put back
    // by its own name: the restore is its own writer. Any other of the store's files is refused.
    bool dstReadable = false;
    if (!dst.shared && !(dst.exists && IsSqliteFile(dst.resolved, &dstReadable)))
        RefuseCopyOntoStore(dst, err::kDatabaseExists);
    if (from.shared) {
        // From another logical database: through a standalone copy of it, made in a folder of this user's.
        NeedDatabaseFile(from);
        const PrivateFolder scratch(ScratchParents(from, dst.folder));
        const std::string temp = scratch.pathOf(from.def->fileName);
        BuildCopy(from, temp, false, temp);
        CopyIn(temp, destination);
        return;
    }
    if (!from.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (!from.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    bool readable = false;
    if (!IsSqliteFile(from.resolved, &readable)) Fail(readable ? err::kDatabaseDamaged : err::kOutOfHandles, from.given);
    if (!dst.shared && !dst.exists) {
        CopyOut(copy, destination);
        return;
    }
    // Nobody else may have the database open while it is replaced (as a file in use could not be).
    LockFile lock(dst.lockPath);
    if (!lock.lockExclusive(dst.key)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    if (OnServer(dst)) return RestoreToServer(from, dst);

    if (dst.shared) RefuseStoreOverNetwork(dst.store);
    RawConn c(dst.shared ? dst.store : dst.resolved, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, BeginWait());
    c.attach(from.resolved, "cp", true);
    FileCatalog theirs = LoadCatalog(c.db, "cp");
    FileCatalog ours = LoadCatalog(c.db, "main");
    std::vector<const FileTable*> tables;
    if (dst.shared) tables = LogicalTables(ours, *dst.def);
    else
        for (auto& [n, t] : ours) tables.push_back(&t);
    if (!SameTables(theirs, tables)) {
        c.exec("DETACH DATABASE cp");
        throw rt::RuntimeError(err::kDatabaseDamaged,
                               "'" + from.given + "' is not a copy of '" + dst.given + "'; nothing was replaced.");
    }
    c.exec("BEGIN IMMEDIATE");
    try {
        for (const FileTable* t : tables) {
            std::string cols = ColumnList(t->def);
            c.exec("DELETE FROM main." + Quote(t->def.name));
            c.exec("INSERT INTO main." + Quote(t->def.name) + " (" + cols + ") SELECT " + cols + " FROM cp." +
                   Quote(t->def.name) + " ORDER BY rowid");
        }
        CopySequences(c, "main", "cp");
        c.exec("COMMIT");
    } catch (...) {
        // A failed write or commit may have ended the transaction already: what failed is what is told.
        if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(c.db, "DETACH DATABASE cp", nullptr, nullptr, nullptr);
        throw;
    }
    c.exec("DETACH DATABASE cp");
}

void Compact(std::string_view source) {
    Target src = Classify(source);
    NeedDatabaseFile(src);
    if (OnServer(src)) return PgCompact(src.store, src.logical);
    if (src.shared) {
        // Never a full rewrite of the store while stations use it: give free pages back to the disk, 500
        // at a time, each step a short write of its own with a pause after it longer than a waiting
        // station's retry, so that a station recording meanwhile waits for one step at most.
        RefuseStoreOverNetwork(src.store);
        RawConn c(src.store, SQLITE_OPEN_READWRITE, BeginWait());
        auto freePages = [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(c.db, "PRAGMA freelist_count", -1, &st, nullptr);
            const int64_t n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
            sqlite3_finalize(st);
            return n;
        };
        for (int64_t left = freePages(); left > 0;) {
            c.exec("PRAGMA incremental_vacuum(500)");
            const int64_t now = freePages();
            if (now >= left) break;  // a file that keeps its free pages (no incremental vacuum)
            left = now;
            if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    // A file of its own is compacted in its folder, through the names beside it (db::CompactFileInPlace).
    throw rt::RuntimeError(rt::err::kPathFileAccess, "'" + src.given + "' is no database of the store: a file of its own "
                                                     "is compacted in its folder, by Compact Database.");
}

void CompactInto(std::string_view source, const std::string& to) {
    const Target src = Classify(source);
    RawConn c(src.resolved, SQLITE_OPEN_READWRITE);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.db, "VACUUM INTO ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, to.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        ::unlink(to.c_str());
        if ((rc & 0xFF) == SQLITE_BUSY) Fail(err::kFileInUse, source);
        if ((rc & 0xFF) == SQLITE_FULL) Fail(err::kDiskFull);
        Fail(err::kDatabaseDamaged, source);
    }
    files::SyncFile(to);
}

void Repair(std::string_view path) {
    Target t = Classify(path);
    NeedDatabaseFile(t);
    if (OnServer(t)) {
        // Its definitions read whole and its indexes rebuilt, with no one else in it.
        LockFile lock(t.lockPath);
        if (!lock.lockExclusive(t.key)) Fail(err::kFileInUse, path);
        return PgRepair(t.store, t.logical);
    }
    RawConn c(t.shared ? t.store : t.resolved, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        Fail(err::kDatabaseDamaged, path);
    }
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok) Fail(err::kDatabaseDamaged, path);
}

}  // namespace db::detail
