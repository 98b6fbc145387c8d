// A SQLite file system laid over the default one, for the tests that watch or fail what the engine does to
// its files. Each open file's block holds the shim's own record first, then the file of the system below
// (the vfs's szOsFile covers both). A shim's record is a struct that begins with `sqlite3_file base;` and
// holds `sqlite3_file* real;` (the file below) and `sqlite3_io_methods methods;`:
//
//   int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
//       File* f = reinterpret_cast<File*>(file);
//       const int rc = testsupport::shim::OpenBelow(Below(), f, name, flags, outFlags);
//       if (!testsupport::shim::Opened(rc, *f)) return rc;
//       testsupport::shim::PassThrough(*f);     // every method to the file below ...
//       f->methods.xWrite = ...;                // ... but the ones the shim watches
//       return rc;
//   }
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace testsupport::shim {

template <class F>
sqlite3_file* Real(sqlite3_file* p) {
    return reinterpret_cast<F*>(p)->real;
}

// The file below opened into the block after `f`, `f` zeroed first.
template <class F>
int OpenBelow(sqlite3_vfs* below, F* f, const char* name, int flags, int* outFlags) {
    std::memset(static_cast<void*>(f), 0, sizeof(F));
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    return below->xOpen(below, name, f->real, flags, outFlags);
}

// Whether the file below is open and so has methods to wrap (with none, there is nothing to close either).
template <class F>
bool Opened(int rc, const F& f) {
    return rc == SQLITE_OK && f.real->pMethods;
}

// Every method of the file below, passed to it; shared memory and memory-mapped reads where it has them.
// The shim's file takes these methods.
template <class F>
void PassThrough(F& f) {
    const sqlite3_io_methods& below = *f.real->pMethods;
    sqlite3_io_methods& m = f.methods;
    m = sqlite3_io_methods{};
    m.iVersion = below.iVersion;
    m.xClose = [](sqlite3_file* p) { return Real<F>(p)->pMethods->xClose(Real<F>(p)); };
    m.xRead = [](sqlite3_file* p, void* out, int n, sqlite3_int64 at) {
        return Real<F>(p)->pMethods->xRead(Real<F>(p), out, n, at);
    };
    m.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
        return Real<F>(p)->pMethods->xWrite(Real<F>(p), in, n, at);
    };
    m.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
        return Real<F>(p)->pMethods->xTruncate(Real<F>(p), size);
    };
    m.xSync = [](sqlite3_file* p, int flags) { return Real<F>(p)->pMethods->xSync(Real<F>(p), flags); };
    m.xFileSize = [](sqlite3_file* p, sqlite3_int64* size) {
        return Real<F>(p)->pMethods->xFileSize(Real<F>(p), size);
    };
    m.xLock = [](sqlite3_file* p, int level) { return Real<F>(p)->pMethods->xLock(Real<F>(p), level); };
    m.xUnlock = [](sqlite3_file* p, int level) { return Real<F>(p)->pMethods->xUnlock(Real<F>(p), level); };
    m.xCheckReservedLock = [](sqlite3_file* p, int* out) {
        return Real<F>(p)->pMethods->xCheckReservedLock(Real<F>(p), out);
    };
    m.xFileControl = [](sqlite3_file* p, int op, void* arg) {
        return Real<F>(p)->pMethods->xFileControl(Real<F>(p), op, arg);
    };
    m.xSectorSize = [](sqlite3_file* p) { return Real<F>(p)->pMethods->xSectorSize(Real<F>(p)); };
    m.xDeviceCharacteristics = [](sqlite3_file* p) {
        return Real<F>(p)->pMethods->xDeviceCharacteristics(Real<F>(p));
    };
    if (below.iVersion >= 2 && below.xShmMap) {
        m.xShmMap = [](sqlite3_file* p, int region, int size, int extend, void volatile** out) {
            return Real<F>(p)->pMethods->xShmMap(Real<F>(p), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* p, int offset, int n, int flags) {
            return Real<F>(p)->pMethods->xShmLock(Real<F>(p), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* p) { Real<F>(p)->pMethods->xShmBarrier(Real<F>(p)); };
        m.xShmUnmap = [](sqlite3_file* p, int deleteFlag) {
            return Real<F>(p)->pMethods->xShmUnmap(Real<F>(p), deleteFlag);
        };
    }
    if (below.iVersion >= 3 && below.xFetch) {
        m.xFetch = [](sqlite3_file* p, sqlite3_int64 at, int n, void** out) {
            return Real<F>(p)->pMethods->xFetch(Real<F>(p), at, n, out);
        };
        m.xUnfetch = [](sqlite3_file* p, sqlite3_int64 at, void* page) {
            return Real<F>(p)->pMethods->xUnfetch(Real<F>(p), at, page);
        };
    }
    f.base.pMethods = &m;
}

// `vfs` made a copy of the default file system, opening its files with `open`, and registered as the new
// default; returns the file system below it. Call once.
template <class F>
sqlite3_vfs* Register(sqlite3_vfs& vfs, const char* name,
                      int (*open)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*)) {
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    vfs = *below;
    vfs.zName = name;
    vfs.pNext = nullptr;
    vfs.szOsFile = static_cast<int>(sizeof(F)) + below->szOsFile;
    vfs.xOpen = open;
    sqlite3_vfs_register(&vfs, 1);
    return below;
}

}  // namespace testsupport::shim
