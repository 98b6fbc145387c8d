#include "tests/support/crash_vfs.h"

#include <sqlite3.h>

#include "tests/support/sqlite_shim.h"

namespace testsupport {
namespace {

namespace shim = testsupport::shim;

VfsHook g_hook = nullptr;
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

// An open file: the default file system's own file follows this header in the same block.
struct CountingFile {
    sqlite3_file base;    // pMethods = the counting methods
    sqlite3_file* real;   // the default file system's file
    const char* path;     // as SQLite gave it to xOpen; lives as long as the file
    sqlite3_io_methods methods;
};

void Before(VfsOp op, sqlite3_file* f) {
    const char* path = reinterpret_cast<CountingFile*>(f)->path;
    if (g_hook) g_hook(op, path ? path : "");
}

sqlite3_file* Real(sqlite3_file* f) { return shim::Real<CountingFile>(f); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    CountingFile* c = reinterpret_cast<CountingFile*>(f);
    const int rc = shim::OpenBelow(g_base, c, name, flags, outFlags);
    if (!c->real->pMethods) return rc;  // nothing to close
    c->path = name;
    shim::PassThrough(*c);
    c->methods.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
        Before(VfsOp::Write, p);
        return Real(p)->pMethods->xWrite(Real(p), in, n, at);
    };
    c->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
        Before(VfsOp::Truncate, p);
        return Real(p)->pMethods->xTruncate(Real(p), size);
    };
    c->methods.xSync = [](sqlite3_file* p, int flags) {
        Before(VfsOp::Sync, p);
        return Real(p)->pMethods->xSync(Real(p), flags);
    };
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (g_hook) g_hook(VfsOp::Delete, name ? name : "");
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
    g_base = shim::Register<CountingFile>(g_vfs, "pos_counting", &Open);
    g_vfs.xDelete = Delete;  // before any file is opened through it
}

}  // namespace testsupport
