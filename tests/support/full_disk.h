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
#include <mutex>

#include "tests/support/sqlite_shim.h"

namespace testsupport {

class FullStoreDisk {
public:
    FullStoreDisk() {
        static std::once_flag once;
        std::call_once(once, [] { Base() = shim::Register<File>(Vfs(), "pos_test_full_disk", &Open); });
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
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        const int rc = shim::OpenBelow(Base(), f, name, flags, outFlags);
        if (!shim::Opened(rc, *f)) return rc;
        shim::PassThrough(*f);
        f->methods.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
            if (Full()) return SQLITE_FULL;
            return shim::Real<File>(p)->pMethods->xWrite(shim::Real<File>(p), in, n, at);
        };
        // A journal mode without shared memory and no memory-mapped reads: the rest are not used.
        f->methods.iVersion = 1;
        return rc;
    }
};

}  // namespace testsupport
