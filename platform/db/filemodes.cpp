// The modes of the database files SQLite makes. SQLite makes a new database 0644 less the umask: readable
// by every user of the machine, while the store holds the employees' password hashes. A thin file system
// of its own, in front of the one in use, gives every database it makes the file layer's mode exactly
// (owner and group, nobody else, whatever the umask); SQLite's own journals take the mode of their
// database, and a super-journal (a commit over several files) gets it too.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/db/sqlite_backend.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"

namespace db::detail {

namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_modes;

int OpenWithModes(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const bool creates = name && (flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_DELETEONCLOSE);
    // A new database is made here first, empty (which SQLite takes as a new database), with its mode.
    if (creates && (flags & SQLITE_OPEN_MAIN_DB) && !(flags & SQLITE_OPEN_EXCLUSIVE)) {
        if (const int fd = files::CreateExclusive(AT_FDCWD, name, O_WRONLY, files::kFileMode); fd >= 0) ::close(fd);
    }
    const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
    // A super-journal is made by SQLite itself, exclusively, under a name of its own drawing.
    if (rc == SQLITE_OK && creates && (flags & SQLITE_OPEN_SUPER_JOURNAL)) ::chmod(name, files::kFileMode);
    return rc;
}

}  // namespace

void UseStoreFileModes() {
    ConfigureLibrary();
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base) return;
        g_modes = *g_base;
        g_modes.zName = "pos_modes";
        g_modes.pNext = nullptr;
        g_modes.xOpen = OpenWithModes;
        sqlite3_vfs_register(&g_modes, 1);
    });
}

}  // namespace db::detail
