#include "platform/db/dbfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/db_errors.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/store_ops.h"
#include "platform/db/storefiles.h"
#include "platform/db/target.h"
#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"

namespace db {

using namespace detail;

namespace {

// Paths in file statements: an unreachable path is 76 rather than the engine's 3044.
Target FileTarget(std::string_view path) {
    try {
        return Classify(path);
    } catch (const rt::RuntimeError& e) {
        if (e.number() == err::kPathNotValid) throw rt::RuntimeError(rt::err::kPathNotFound);
        throw;
    }
}

bool IsDatabaseFile(const Target& t) {
    bool readable = false;
    return t.exists && IsSqliteFile(t.resolved, &readable);
}

bool OpenElsewhere(const Target& t) {
    struct stat sb;
    if (!(t.shared && IsServerFile(t.store)) && ::stat(t.lockPath.c_str(), &sb) != 0) return false;
    LockFile lock(t.lockPath);
    return lock.heldElsewhere(t.key);
}

// Database errors of whole-file work reach file statements as the file numbers.
template <class F>
void AsFileError(F&& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        switch (e.number()) {
            case err::kPathNotValid: throw rt::RuntimeError(rt::err::kPathNotFound);
            case err::kFileNotFound: throw rt::RuntimeError(rt::err::kFileNotFound);
            case err::kFileInUse:
            case err::kUpdateLocked: throw rt::RuntimeError(rt::err::kPermissionDenied);
            default: throw;
        }
    }
}

}  // namespace

bool IsSharedDatabase(std::string_view path) {
    try {
        return Classify(path).shared;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

void CopyFile(std::string_view source, std::string_view destination, const CopyOptions& options) {
    Target src = FileTarget(source);
    Target dst = FileTarget(destination);
    if (!src.folderExists || !dst.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (!src.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    RefuseCopyOntoStore(dst, rt::err::kPathFileAccess, options.storeFile);
    // A database only: a file that is none is refused as the engine refuses it (3049), nothing written.
    AsFileError([&] { CopyOut(source, destination, false, options.storeFile); });
}

StoreSnapshot::StoreSnapshot(std::string_view dataFolder, std::string_view targetFolder) {
    std::string data, target;
    try {
        data = ResolveDbPath(dataFolder);
        target = ResolveDbPath(targetFolder);
    } catch (const rt::RuntimeError&) {
        throw rt::RuntimeError(rt::err::kPathNotFound);
    }
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    target_ = std::make_unique<files::Folder>(files::Folder::Open(target));
    // The copies' own folder, made before the store is read (a folder that takes no file is refused first),
    // under a name no other user can foresee (one he put there first would stop every backup into his
    // folder), this user's alone.
    for (int attempt = 0;; ++attempt) {
        const std::string name = "~backup-" + UniqueDigits();
        if (::mkdirat(target_->fd(), name.c_str(), 0700) == 0) {
            stagingName_ = name;
            break;
        }
        if (errno != EEXIST || attempt >= 100) files::ThrowWithReason(errno, target_->pathOf(name));
    }
    try {
        staging_ = std::make_unique<files::Folder>(files::Folder::Open(target_->pathOf(stagingName_)));
    } catch (...) {
        (void)::unlinkat(target_->fd(), stagingName_.c_str(), AT_REMOVEDIR);
        throw;
    }
    try {
        ReadStore(data);
    } catch (...) {
        DropStaging();
        throw;
    }
}

void StoreSnapshot::ReadStore(const std::string& data) {
    // Inside the data folder, in a folder of this user's alone that no other user can reach or replace: the
    // scratch copy holds the whole store, employees' password hashes with it.
    scratch_ = std::make_unique<PrivateFolder>(data);
    folder_ = scratch_->folder().path();
    const std::optional<std::string> store = StoreIn(data);
    if (!store) return;
    try {
        // A database another holds exclusively stays out, as a copy of it alone would; our shared holds keep
        // the others from being taken while the store is read.
        LockFile lock(*store + "-lock");
        for (const DatabaseDef& def : SharedDatabases())
            if (!lock.lockShared(DatabaseKey(Lower(def.fileName)))) held_.insert(Lower(def.fileName));
        if (IsServerFile(*store)) SnapshotServerStore(*store, folder_, held_);
        else SnapshotStore(*store, folder_ + "/" + kStoreFile);
    } catch (const rt::RuntimeError& e) {
        scratch_.reset();
        folder_.clear();
        if (e.number() == err::kOutOfHandles) throw rt::RuntimeError(rt::err::kPathFileAccess);
        throw;
    }
    store_ = *store;
}

StoreSnapshot::~StoreSnapshot() { DropStaging(); }

void StoreSnapshot::DropStaging() {
    if (!staging_) return;
    // What is left in the copies' folder (every copy, where Place was not reached or failed; the files
    // Place kept aside, where it succeeded), through its opening, and then the folder itself (only that:
    // nothing is ever removed by a path another user could have changed).
    const int fd = ::fcntl(staging_->fd(), F_DUPFD_CLOEXEC, 0);
    if (DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr) {
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        ::closedir(d);
        for (const std::string& n : names) (void)::unlinkat(staging_->fd(), n.c_str(), 0);
    } else if (fd >= 0) {
        ::close(fd);
    }
    (void)::unlinkat(target_->fd(), stagingName_.c_str(), AT_REMOVEDIR);
    staging_.reset();
}

namespace {

// The name in a folder opened once that matches `name` ignoring case, or `name` when none does.
std::string SpelledIn(const files::Folder& folder, const std::string& name) {
    const int fd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return name;
    }
    std::string found = name;
    while (const dirent* e = ::readdir(d))
        if (IEquals(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    ::closedir(d);
    return found;
}

}  // namespace

std::string StoreSnapshot::NameIn(std::string_view destination) const {
    std::string given(destination);
    std::replace(given.begin(), given.end(), '\\', '/');
    const size_t cut = given.find_last_of('/');
    std::string folder;
    if (cut != std::string::npos) {
        try {
            folder = ResolveDbPath(cut == 0 ? std::string("/") : given.substr(0, cut));
        } catch (const rt::RuntimeError&) {
        }
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (cut == std::string::npos || folder != target_->path()) return "";
    return SpelledIn(*target_, given.substr(cut + 1));
}

std::string StoreSnapshot::CopyFile(std::string_view source, std::string_view destination) {
    // Into the folder opened at the start, through its opening, whatever its path names by now (another
    // user may have moved it aside and put a link to his own folder in its place).
    const std::string name = NameIn(destination);
    if (name.empty()) {
        db::CopyFile(source, destination);
        return "";
    }

    const Target src = FileTarget(source);
    if (!src.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (!src.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    // A name of the store's own files is refused as its placing would refuse it, before anything is copied.
    files::RefuseStoreFile(*target_, name);
    Unstage(destination);
    std::string judged;
    try {
        if (!store_.empty() && src.shared && src.store == store_) {
            if (held_.count(src.logical)) throw rt::RuntimeError(rt::err::kPermissionDenied);
            AsFileError([&] { CopyOutInto(folder_ + "/" + src.def->fileName, *staging_, name); });
        } else if (src.shared || IsDatabaseFile(src)) {
            AsFileError([&] { CopyOutInto(source, *staging_, name); });
        } else {
            // Copied first where only this user reaches it, to be judged there (the copies' folder lies in a
            // folder others may write, whose path is not to be trusted), and from there into the copies'
            // folder.
            // (A folder of its own: the store's scratch copy makes a store's folder of its folder.)
            if (!judging_) judging_ = std::make_unique<PrivateFolder>(folder_.empty() ? target_->path() : Folder(folder_));
            (void)::unlinkat(judging_->folder().fd(), name.c_str(), 0);
            WriteCopyInto(src.resolved, judging_->folder(), name);
            WriteCopyInto(judging_->pathOf(name), *staging_, name);
            judged = judging_->pathOf(name);
        }
    } catch (const rt::RuntimeError& e) {
        // Told by the name the copy is to have: the copies' own folder is the backup's business.
        std::string text = e.description();
        const std::string shown = target_->path() + "/";
        for (const std::string made : {staging_->path() + "/", judging_ ? judging_->folder().path() + "/" : ""})
            for (size_t at = 0; !made.empty() && (at = text.find(made, at)) != std::string::npos; at += shown.size())
                text.replace(at, made.size(), shown);
        if (text == e.description()) throw;
        throw rt::RuntimeError(e.number(), text);
    }
    staged_.push_back(name);
    return judged;
}

void StoreSnapshot::Unstage(std::string_view destination) {
    const std::string name = NameIn(destination);
    const auto at = std::find(staged_.begin(), staged_.end(), name);
    if (name.empty() || at == staged_.end()) return;
    (void)::unlinkat(staging_->fd(), name.c_str(), 0);
    staged_.erase(at);
}

void StoreSnapshot::Place() {
    // The files the copies replace go aside into the copies' folder, under a name no copy has, to be put
    // back should a later step fail.
    const auto keptName = [](const std::string& name) { return "~kept-" + name; };
    std::vector<std::string> placed, keptAside;
    try {
        for (const std::string& name : staged_) {
            struct stat there;
            if (::fstatat(target_->fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
                // Anything but a plain file is left as it is, and the backup refused.
                if (!S_ISREG(there.st_mode)) files::RefuseUnlessPlainFile(target_->pathOf(name));
                if (::renameat(target_->fd(), name.c_str(), staging_->fd(), keptName(name).c_str()) != 0)
                    files::ThrowWithReason(errno, target_->pathOf(name));
                keptAside.push_back(name);
            }
            if (!files::PlaceNew(*staging_, name, *target_, name)) {
                // Taken between the two steps: by anything but a plain file, refused as such.
                files::RefuseUnlessPlainFile(target_->pathOf(name));
                throw rt::RuntimeError(rt::err::kFileAlreadyExists,
                                       target_->pathOf(name) + " was made by another program while the backup put "
                                                               "its copies in place; nothing was written there.");
            }
            placed.push_back(name);
        }
    } catch (...) {
        // Every name back as it was: the copies placed go back into the copies' folder, the files kept aside
        // under their names again.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            (void)::renameat(target_->fd(), it->c_str(), staging_->fd(), it->c_str());
        for (auto it = keptAside.rbegin(); it != keptAside.rend(); ++it)
            (void)files::RenameNoReplace(staging_->fd(), keptName(*it), target_->fd(), *it);
        (void)::fsync(target_->fd());
        throw;
    }
    staged_.clear();
}

void RestoreDatabase(std::string_view copy, std::string_view destination) {
    FinishKeyReads();  // (a restore writes the store: the thread's key reads end first)
    Target from = FileTarget(copy);
    Target dst = FileTarget(destination);
    if (!from.folderExists || !dst.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (!from.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    AsFileError([&] { CopyIn(copy, destination); });
}

namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int64_t PragmaNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// The pages the b-trees of `tables` (each table with its indexes) take in the store file, as dbstat sums
// them (interior, leaf and overflow pages), read from the file's pointer maps: a file kept for incremental
// vacuum (as the store makes its files) says of every page what it is and which page it hangs from, so
// each page is followed up to its tree's root without reading any tree's pages (a few hundred pages for a
// store of 1.4 GB, where dbstat reads them all). No figure (nullopt; dbstat counts then) for a file without
// pointer maps, or one whose maps leave a page unaccounted for. Called inside a read transaction of `db`,
// which keeps the file still.
std::optional<int64_t> PagesByPointerMaps(sqlite3* db, const std::vector<std::string>& tables) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    const int64_t pageSize = PragmaNumber(db, "PRAGMA page_size");
    const int64_t pageCount = PragmaNumber(db, "PRAGMA page_count");
    if (pageSize < 512 || pageCount < 1 || pageCount > int64_t(UINT32_MAX)) return std::nullopt;
    std::vector<unsigned char> page(static_cast<size_t>(pageSize));
    auto read = [&](int64_t n) {
        return n >= 1 && n <= pageCount &&
               file->pMethods->xRead(file, page.data(), static_cast<int>(pageSize), (n - 1) * pageSize) == SQLITE_OK;
    };
    if (!read(1) || BigEndian32(&page[52]) == 0) return std::nullopt;  // no pointer maps: not kept for vacuum
    const int64_t usable = pageSize - page[20];
    const int64_t perMap = usable / 5 + 1;                       // a map page and the pages it tells of
    const int64_t lockBytePage = int64_t(0x40000000) / pageSize + 1;  // never used, in a file that reaches it

    // What each page is: 1 a tree's root, 2 free, 3 a row's first overflow page, 4 a later one, 5 a tree's
    // page below its root (0: a map page, the lock-byte page, page 1); and the page it hangs from.
    enum : unsigned char { kRoot = 1, kFree = 2, kFirstOverflow = 3, kLaterOverflow = 4, kTreePage = 5 };
    std::vector<unsigned char> kind(static_cast<size_t>(pageCount) + 1, 0);
    std::vector<uint32_t> up(static_cast<size_t>(pageCount) + 1, 0);
    int64_t maps = 0;
    for (int64_t base = 2; base <= pageCount; base += perMap) {
        const int64_t map = base == lockBytePage ? base + 1 : base;
        if (map > pageCount) break;
        if (!read(map)) return std::nullopt;
        ++maps;
        for (int64_t n = map + 1; n < base + perMap && n <= pageCount; ++n) {
            const unsigned char* entry = &page[static_cast<size_t>(5 * (n - map - 1))];
            if (n == lockBytePage) continue;
            kind[static_cast<size_t>(n)] = entry[0];
            up[static_cast<size_t>(n)] = BigEndian32(entry + 1);
        }
    }
    // Each page's root, found by going up (and kept for the pages met on the way).
    std::vector<uint32_t> root(static_cast<size_t>(pageCount) + 1, 0);
    root[1] = 1;
    std::vector<uint32_t> path;
    std::vector<int64_t> count(static_cast<size_t>(pageCount) + 1, 0);  // by root: the tree's pages
    int64_t accounted = 1 + maps + (pageCount >= lockBytePage ? 1 : 0);   // page 1, the maps, the lock byte's
    for (int64_t n = 2; n <= pageCount; ++n) {
        const unsigned char k = kind[static_cast<size_t>(n)];
        if (k == 0) continue;
        ++accounted;
        if (k == kFree) continue;
        path.clear();
        uint32_t at = static_cast<uint32_t>(n);
        while (root[at] == 0) {
            const unsigned char ka = kind[at];
            if (ka == kRoot) {
                root[at] = at;
                break;
            }
            if ((ka != kFirstOverflow && ka != kLaterOverflow && ka != kTreePage) || up[at] < 1 ||
                up[at] > pageCount || path.size() > static_cast<size_t>(pageCount))
                return std::nullopt;  // a map that does not hold together
            path.push_back(at);
            at = up[at];
        }
        for (const uint32_t p : path) root[p] = root[at];
        ++count[root[at]];
    }
    ++count[1];  // the schema's root page itself
    if (accounted != pageCount) return std::nullopt;  // a page the maps do not tell of
    // The trees of the tables asked for, by their roots.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT tbl_name, rootpage FROM sqlite_master WHERE rootpage > 0", -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    bool whole = true;
    int64_t ours = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int64_t r = sqlite3_column_int64(st, 1);
        if (!table || r < 2 || r > pageCount || kind[static_cast<size_t>(r)] != kRoot) {
            whole = false;
            break;
        }
        if (std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return IEquals(t, table); }))
            ours += count[static_cast<size_t>(r)];
    }
    sqlite3_finalize(st);
    if (!whole) return std::nullopt;
    return ours * pageSize;
}

}  // namespace

int64_t FileLength(std::string_view path) {
    Target t = FileTarget(path);
    if (!t.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (!t.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    if (!t.shared) {
        struct stat sb;
        if (::stat(t.resolved.c_str(), &sb) != 0) throw rt::RuntimeError(rt::err::kFileNotFound);
        return sb.st_size;
    }
    if (IsServerFile(t.store)) return PgDatabaseSize(t.store, t.logical);
    sqlite3* db = nullptr;
    ConfigureLibrary();
    if (sqlite3_open_v2(t.store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw rt::RuntimeError(rt::err::kPathFileAccess);
    }
    sqlite3_busy_timeout(db, int(StatementWait().count()));
    std::vector<std::string> tables;
    std::string names;
    for (const TableDef& tb : t.def->tables) {
        tables.push_back(tb.name);
        names += (names.empty() ? "" : ", ") + Literal(tb.name);
    }
    int64_t size = -1;
    // One read transaction: the schema's first read takes the file's shared lock, and no commit moves a
    // page until the count is done.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
        PragmaNumber(db, "SELECT count(*) FROM sqlite_master") >= 0) {
        if (const std::optional<int64_t> pages = PagesByPointerMaps(db, tables)) size = *pages;
        else {
            const std::string sql =
                "SELECT coalesce(sum(d.pgsize), 0) FROM dbstat AS d JOIN sqlite_master AS m ON d.name = m.name "
                "WHERE m.tbl_name COLLATE NOCASE IN (" + names + ")";
            size = PragmaNumber(db, sql.c_str());
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (size < 0) throw rt::RuntimeError(rt::err::kPathFileAccess);
    return size;
}

bool FileExists(std::string_view path) {
    try {
        return Classify(path).exists;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view pattern) {
    std::string dir;
    try {
        dir = ResolveDbPath(folder);
    } catch (const rt::RuntimeError&) {
        throw rt::RuntimeError(rt::err::kPathNotFound);
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw rt::RuntimeError(rt::err::kPathNotFound);
    std::string pat(pattern.empty() ? "*" : pattern);
    std::vector<std::string> out;
    bool hasStore = false;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (IEquals(n, kStoreFile) || IEquals(n, kServerFileName)) {
            hasStore = true;
            continue;
        }
        auto endsWith = [&](std::string_view s) { return n.size() >= s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0; };
        if (endsWith("-lock") || endsWith("-journal")) continue;
        if (::fnmatch(pat.c_str(), n.c_str(), FNM_CASEFOLD) == 0) out.push_back(n);
    }
    ::closedir(d);
    if (hasStore)
        for (const DatabaseDef& def : SharedDatabases())
            if (::fnmatch(pat.c_str(), def.fileName.c_str(), FNM_CASEFOLD) == 0 &&
                std::none_of(out.begin(), out.end(), [&](const std::string& s) { return IEquals(s, def.fileName); }))
                out.push_back(def.fileName);
    std::sort(out.begin(), out.end(), ILess());
    return out;
}

void DeleteFile(std::string_view path) {
    Target t = FileTarget(path);
    if (!t.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (t.shared) throw rt::RuntimeError(rt::err::kPermissionDenied);
    if (!t.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    if (OpenElsewhere(t)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    if (::unlink(t.resolved.c_str()) != 0)
        throw rt::RuntimeError(errno == ENOENT ? rt::err::kFileNotFound : rt::err::kPermissionDenied);
}

void RenameFile(std::string_view from, std::string_view to) {
    Target a = FileTarget(from);
    Target b = FileTarget(to);
    if (!a.folderExists || !b.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (a.shared || b.shared) throw rt::RuntimeError(rt::err::kPermissionDenied);
    if (!a.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    if (b.exists) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    if (OpenElsewhere(a)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    // Never over a name taken meanwhile.
    const int error = files::RenameNoReplace(AT_FDCWD, a.resolved, AT_FDCWD, b.resolved);
    if (error == EEXIST) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    if (error != 0) throw rt::RuntimeError(rt::err::kPermissionDenied);
}

namespace {

std::function<void(CompactStep)>& CompactHook() {
    static std::function<void(CompactStep)> hook;
    return hook;
}

void BeforeStep(CompactStep step) {
    if (CompactHook()) CompactHook()(step);
}

}  // namespace

void SetCompactStepHook(std::function<void(CompactStep)> hook) { CompactHook() = std::move(hook); }

void CompactFileInPlace(std::string_view path, std::string_view workName, std::string_view keptName,
                        std::string_view privateParent) {
    const Target src = FileTarget(path);
    if (!src.folderExists) throw rt::RuntimeError(rt::err::kPathNotFound);
    if (src.shared) throw rt::RuntimeError(rt::err::kPermissionDenied);
    // The store file, or another of the store's own files (its lock and journal), is what the stations have
    // open: renamed aside and put back as a copy, it would leave them writing to the file put aside.
    if (PartOfLiveStore(src))
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "'" + src.given + "' is part of the store in use: it is never compacted as a file.");
    if (!src.exists) throw rt::RuntimeError(rt::err::kFileNotFound);
    const files::Folder folder = files::Folder::Open(src.folder);
    const std::string name = src.file, work(workName), kept(keptName);
    // The two names are cleared before they are used: the file under one of them (a database kept by an
    // earlier compaction) would be removed.
    if (name == work || name == kept)
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "'" + src.given + "' has the name a compaction uses beside the database: it is never "
                               "compacted under it. Rename it first.");
    files::RefuseStoreFile(folder, src.file);
    const auto remove = [&](const std::string& n) {
        if (::unlinkat(folder.fd(), n.c_str(), 0) != 0 && errno != ENOENT)
            files::ThrowWithReason(errno, folder.pathOf(n));
    };
    const auto failed = [&](int error, const std::string& what) {
        return rt::RuntimeError(files::ErrorNumberFor(error, folder.pathOf(name)), what);
    };

    BeforeStep(CompactStep::ClearWork);
    remove(work);
    BeforeStep(CompactStep::Compact);
    // Held until the compacted copy stands under the name: no one opens the file in between.
    LockFile lock(src.lockPath);
    if (!lock.lockExclusive(src.key)) Fail(err::kFileInUse, path);
    // The compacted copy is made by SQLite by its path: in a folder of this user's alone, beside the file
    // where only the store's users can write its folder, else in the data folder.
    // The data folder as the programs give it (with backslashes), as this machine names it.
    std::string dataFolder(privateParent);
    try {
        dataFolder = ResolveDbPath(privateParent);
    } catch (const rt::RuntimeError&) {
    }
    const PrivateFolder scratch(std::vector<std::string>{src.folder, dataFolder});
    // Made under the file's own name there, the name it is to take (what a failure of its writing names).
    CompactInto(path, scratch.pathOf(name));
    BeforeStep(CompactStep::ClearKept);
    remove(kept);
    BeforeStep(CompactStep::Keep);
    if (const int error = files::RenameNoReplace(folder.fd(), name, folder.fd(), kept); error != 0)
        throw failed(error, folder.pathOf(name) + " could not be renamed to " + kept + " (" + std::strerror(error) +
                                "); the database was left as it was.");
    // The name is free now; a file another program saved under it meanwhile is its own and stays (the copy
    // is then kept beside it, below).
    BeforeStep(CompactStep::PutInPlace);
    // Where the database cannot go back under its name, the compacted copy is kept beside it as `work`: what
    // the text says of it. A copy that cannot be kept there is gone (a failed placing leaves nothing at
    // `work`), and the text says why; the database kept is whole either way.
    const auto keepCopy = [&]() -> std::string {
        try {
            // `work` is a name the program keeps beside the database: no other output takes it.
            if (files::PlaceNew(scratch.folder(), name, folder, work, true))
                return " and its compacted copy is " + folder.pathOf(work) + "; put it back by hand.";
            return ", whole and as it was; its compacted copy could not be kept as " + folder.pathOf(work) +
                   ", which another file holds, and is gone. Put the database back under its name by hand and "
                   "compact it again.";
        } catch (const rt::RuntimeError& e) {
            return ", whole and as it was; its compacted copy could not be kept (" + e.description() +
                   ") and is gone. Put the database back under its name by hand and compact it again.";
        }
    };
    bool placed = false;
    try {
        placed = files::PlaceNew(scratch.folder(), name, folder, name);
    } catch (const rt::RuntimeError& e) {
        // The database back under its name.
        if (files::RenameNoReplace(folder.fd(), kept, folder.fd(), name) == 0)
            throw rt::RuntimeError(e.number(), e.description() + "; the database was left as it was.");
        throw rt::RuntimeError(e.number(), e.description() + "; the database was kept as " + folder.pathOf(kept) +
                                               keepCopy());
    }
    if (placed) return;
    // Taken by another file meanwhile, which is not replaced: the compacted copy goes beside the database kept.
    throw rt::RuntimeError(rt::err::kFileAlreadyExists,
                           folder.pathOf(name) + " was taken by another file meanwhile: the database was kept as " +
                               folder.pathOf(kept) + keepCopy());
}

}  // namespace db
