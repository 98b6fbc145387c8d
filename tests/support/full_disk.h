// A full disk under the store, for the tests of what a run does when the disk fills: a file system in
// front of SQLite's own that, while the test says the disk is full, refuses every write of a database or its
// journal as a full disk does (SQLITE_FULL from the write itself), so that the engine meets it where it
// would and acts on it as it would (a statement or the whole transaction ended by the engine).
//
//   testsupport::FullStoreDisk full;   // connections opened from now on go through it
//   full.fill(true);                   // every write refused ...
//   full.fill(false);                  // ... until there is room again
//
// Connections opened before it was made keep the file system they had.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace testsupport {

class FullStoreDisk {
public:
    FullStoreDisk() {
        static std::once_flag once;
        std::call_once(once, [] {
            Base() = sqlite3_vfs_find(nullptr);
            sqlite3_vfs& vfs = Vfs();
            vfs = *Base();
            vfs.zName = "pos_test_full_disk";
            vfs.pNext = nullptr;
            vfs.szOsFile = static_cast<int>(sizeof(File)) + Base()->szOsFile;
            vfs.xOpen = &Open;
            sqlite3_vfs_register(&vfs, 1);
        });
    }
    ~FullStoreDisk() { fill(false); }
    FullStoreDisk(const FullStoreDisk&) = delete;
    FullStoreDisk& operator=(const FullStoreDisk&) = delete;

    void fill(bool full) { Full() = full; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the base file system's file, right after this one
        sqlite3_io_methods methods;
    };
    static sqlite3_vfs*& Base() {
        static sqlite3_vfs* base = nullptr;
        return base;
    }
    static sqlite3_vfs& Vfs() {
        static sqlite3_vfs vfs;
        return vfs;
    }
    static std::atomic<bool>& Full() {
        static std::atomic<bool> full{false};
        return full;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        std::memset(f, 0, sizeof(File));
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = Base()->xOpen(Base(), name, f->real, flags, outFlags);
        if (rc != SQLITE_OK || !f->real->pMethods) return rc;
        f->methods = *f->real->pMethods;
        f->methods.xClose = [](sqlite3_file* p) { return Real(p)->pMethods->xClose(Real(p)); };
        f->methods.xRead = [](sqlite3_file* p, void* out, int n, sqlite3_int64 at) {
            return Real(p)->pMethods->xRead(Real(p), out, n, at);
        };
        f->methods.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
            if (Full()) return SQLITE_FULL;
            return Real(p)->pMethods->xWrite(Real(p), in, n, at);
        };
        f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
            return Real(p)->pMethods->xTruncate(Real(p), size);
        };
        f->methods.xSync = [](sqlite3_file* p, int flags) { return Real(p)->pMethods->xSync(Real(p), flags); };
        f->methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* size) {
            return Real(p)->pMethods->xFileSize(Real(p), size);
        };
        f->methods.xLock = [](sqlite3_file* p, int level) { return Real(p)->pMethods->xLock(Real(p), level); };
        f->methods.xUnlock = [](sqlite3_file* p, int level) { return Real(p)->pMethods->xUnlock(Real(p), level); };
        f->methods.xCheckReservedLock = [](sqlite3_file* p, int* out) {
            return Real(p)->pMethods->xCheckReservedLock(Real(p), out);
        };
        f->methods.xFileControl = [](sqlite3_file* p, int op, void* arg) {
            return Real(p)->pMethods->xFileControl(Real(p), op, arg);
        };
        f->methods.xSectorSize = [](sqlite3_file* p) { return Real(p)->pMethods->xSectorSize(Real(p)); };
        f->methods.xDeviceCharacteristics = [](sqlite3_file* p) {
            return Real(p)->pMethods->xDeviceCharacteristics(Real(p));
        };
        // A journal mode without shared memory and no memory-mapped reads: the rest are not used.
        f->methods.iVersion = 1;
        f->base.pMethods = &f->methods;
        return rc;
    }
};

}  // namespace testsupport
