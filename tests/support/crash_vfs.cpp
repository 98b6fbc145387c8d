#include "tests/support/crash_vfs.h"

#include <sqlite3.h>

#include <cstring>

namespace testsupport {
namespace {

VfsHook g_hook = nullptr;
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

// An open file: the default file system's own file follows this header in the same block.
struct CountingFile {
    sqlite3_file base;    // pMethods = the counting methods
    const char* path;     // as SQLite gave it to xOpen; lives as long as the file
    sqlite3_io_methods methods;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CountingFile* Of(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f); }

void Before(VfsOp op, const char* path) {
    if (g_hook) g_hook(op, path ? path : "");
}

int Close(sqlite3_file* f) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xRead(r, p, n, at);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    Before(VfsOp::Write, Of(f)->path);
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xWrite(r, p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Before(VfsOp::Truncate, Of(f)->path);
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xTruncate(r, size);
}
int Sync(sqlite3_file* f, int flags) {
    Before(VfsOp::Sync, Of(f)->path);
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xSync(r, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xFileSize(r, size);
}
int Lock(sqlite3_file* f, int level) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xLock(r, level);
}
int Unlock(sqlite3_file* f, int level) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xUnlock(r, level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xCheckReservedLock(r, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xFileControl(r, op, arg);
}
int SectorSize(sqlite3_file* f) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xSectorSize(r);
}
int DeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xDeviceCharacteristics(r);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xShmMap(r, region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = Of(f)->real();
    r->pMethods->xShmBarrier(r);
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xShmUnmap(r, deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xFetch(r, at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    sqlite3_file* r = Of(f)->real();
    return r->pMethods->xUnfetch(r, at, p);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    CountingFile* c = Of(f);
    std::memset(c, 0, sizeof(CountingFile));
    sqlite3_file* r = c->real();
    r->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, r, flags, outFlags);
    if (!r->pMethods) return rc;  // nothing to close
    const sqlite3_io_methods* m = r->pMethods;
    c->path = name;
    c->methods.iVersion = m->iVersion;
    c->methods.xClose = Close;
    c->methods.xRead = Read;
    c->methods.xWrite = Write;
    c->methods.xTruncate = Truncate;
    c->methods.xSync = Sync;
    c->methods.xFileSize = FileSize;
    c->methods.xLock = Lock;
    c->methods.xUnlock = Unlock;
    c->methods.xCheckReservedLock = CheckReservedLock;
    c->methods.xFileControl = FileControl;
    c->methods.xSectorSize = SectorSize;
    c->methods.xDeviceCharacteristics = DeviceCharacteristics;
    if (m->iVersion >= 2) {
        c->methods.xShmMap = m->xShmMap ? ShmMap : nullptr;
        c->methods.xShmLock = m->xShmLock ? ShmLock : nullptr;
        c->methods.xShmBarrier = m->xShmBarrier ? ShmBarrier : nullptr;
        c->methods.xShmUnmap = m->xShmUnmap ? ShmUnmap : nullptr;
    }
    if (m->iVersion >= 3) {
        c->methods.xFetch = m->xFetch ? Fetch : nullptr;
        c->methods.xUnfetch = m->xUnfetch ? Unfetch : nullptr;
    }
    c->base.pMethods = &c->methods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Before(VfsOp::Delete, name);
    return g_base->xDelete(g_base, name, syncDir);
}

}  // namespace

const char* VfsOpName(VfsOp op) {
    switch (op) {
        case VfsOp::Write: return "xWrite";
        case VfsOp::Sync: return "xSync";
        case VfsOp::Truncate: return "xTruncate";
        case VfsOp::Delete: return "xDelete";
    }
    return "?";
}

void InstallCountingVfs(VfsHook hook) {
    g_hook = hook;
    if (g_base) return;
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "pos_counting";
    g_vfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_base->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace testsupport
