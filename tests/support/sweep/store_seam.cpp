// SQLite's file system under the store, reporting to the file layer's seam: each write, sync and
// truncation of a database or its journal is an event of files/seam.h, which a watcher may fail with a
// full disk (SQLITE_FULL) or a failing one (SQLITE_IOERR_...), where the engine meets it and acts on it
// as it would.
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/files/seam.h"
#include "tests/support/sqlite_shim.h"
#include "tests/support/sweep/runner_internal.h"

namespace sweep::detail {

namespace {

namespace seam = files::seam;
namespace shim = testsupport::shim;

struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the file system's own file, right after this one
    const char* name;    // valid until xClose (SQLite's promise)
    bool mainDatabase;
    int lockLevel;
    sqlite3_io_methods methods;
};

std::atomic<StoreUnlockHook> g_unlockHook{nullptr};
std::atomic<StoreMadeHook> g_madeHook{nullptr};

std::atomic<int> g_failNext{0};  // an errno the next write, sync or truncation of a database meets

sqlite3_vfs* g_below = nullptr;
sqlite3_vfs g_vfs;

int Asked(sqlite3_file* f, seam::Event event, sqlite3_int64 offset) {
    const File* file = reinterpret_cast<File*>(f);
    if (file->name && g_failNext.load(std::memory_order_relaxed) != 0)
        if (const int error = g_failNext.exchange(0)) return error;
    if (!seam::Watching()) return 0;
    static const seam::Site kStore{};
    return seam::AtSite(event, file->name ? std::string(file->name) : std::string("<temporary>"), offset, kStore);
}

int Code(int error, int ioError) { return error == ENOSPC || error == EDQUOT ? SQLITE_FULL : ioError; }

sqlite3_file* Real(sqlite3_file* f) { return shim::Real<File>(f); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    // A file not there, or there empty (the store lays an empty file with its mode before the engine opens
    // it): one the run makes now.
    struct stat before {};
    const bool making = name && (flags & SQLITE_OPEN_CREATE) && (::stat(name, &before) != 0 || before.st_size == 0);
    const int rc = shim::OpenBelow(g_below, f, name, flags, outFlags);
    if (!shim::Opened(rc, *f)) return rc;
    f->name = name;
    f->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    if (const StoreMadeHook hook = g_madeHook.load(); making && hook) hook(name);
    shim::PassThrough(*f);
    f->methods.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
        if (const int error = Asked(p, seam::Event::StoreWrite, at)) return Code(error, SQLITE_IOERR_WRITE);
        return Real(p)->pMethods->xWrite(Real(p), in, n, at);
    };
    f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
        if (const int error = Asked(p, seam::Event::StoreTruncate, size)) return Code(error, SQLITE_IOERR_TRUNCATE);
        return Real(p)->pMethods->xTruncate(Real(p), size);
    };
    f->methods.xSync = [](sqlite3_file* p, int flags) {
        if (const int error = Asked(p, seam::Event::StoreSync, -1)) return Code(error, SQLITE_IOERR_FSYNC);
        return Real(p)->pMethods->xSync(Real(p), flags);
    };
    f->methods.xLock = [](sqlite3_file* p, int level) {
        const int rc = Real(p)->pMethods->xLock(Real(p), level);
        File* file = reinterpret_cast<File*>(p);
        if (rc == SQLITE_OK && level > file->lockLevel) file->lockLevel = level;
        return rc;
    };
    f->methods.xUnlock = [](sqlite3_file* p, int level) {
        File* file = reinterpret_cast<File*>(p);
        const bool wrote = file->lockLevel > SQLITE_LOCK_SHARED;
        const int rc = Real(p)->pMethods->xUnlock(Real(p), level);
        if (rc == SQLITE_OK) file->lockLevel = level;
        // A write lock let go: the header's change counter, read through this very descriptor (another
        // descriptor of the file closed would take this process's locks with it).
        const StoreUnlockHook hook = g_unlockHook.load();
        if (rc == SQLITE_OK && wrote && level <= SQLITE_LOCK_SHARED && hook && file->mainDatabase && file->name) {
            unsigned char head[28] = {};
            if (Real(p)->pMethods->xRead(Real(p), head, sizeof head, 0) == SQLITE_OK)
                hook(file->name, (unsigned(head[24]) << 24) | (unsigned(head[25]) << 16) | (unsigned(head[26]) << 8) |
                                     unsigned(head[27]));
        }
        return rc;
    };
    // The store's journal mode needs no shared memory and no memory-mapped reads: the rest are not used.
    f->methods.iVersion = 1;
    return rc;
}

}  // namespace

void SetStoreUnlockHook(StoreUnlockHook hook) { g_unlockHook.store(hook); }

void SetStoreMadeHook(StoreMadeHook hook) { g_madeHook.store(hook); }

void FailNextStoreWrite(int error) { g_failNext.store(error); }

bool StoreWriteFailPending() { return g_failNext.load() != 0; }

void InstallStoreSeam() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_below = shim::Register<File>(g_vfs, "pos_sweep_seam", &Open);
    });
}

}  // namespace sweep::detail
