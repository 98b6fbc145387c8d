// The modes of the database files SQLite makes. SQLite makes a new database 0644 less the umask: readable
// by every user of the machine, while the store holds the employees' password hashes. A thin file system
// of its own, in front of the one in use, gives every database it makes the file layer's mode exactly
// (owner and group, nobody else, whatever the umask); SQLite's own journals take the mode of their
// database, and a super-journal (a commit over several files) gets it too.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>

#include "platform/db/sqlite_backend.h"
#include "platform/files/access.h"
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

// A journal's name beside its database: the rollback journal, a write-ahead log with its index, a commit's
// super-journal ("<database>-mj<digits>").
bool IsJournalName(std::string_view path) {
    const size_t cut = path.find_last_of('/');
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const auto endsWith = [&](std::string_view end) {
        return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
    };
    return endsWith("-journal") || endsWith("-wal") || endsWith("-shm") || name.find("-mj") != std::string_view::npos;
}

// Every file SQLite opens (the store, its journals, a copy being made): never through a link at its name
// (another user's link would send the pages, or a new journal, into a file of his choosing), never
// blocking (a FIFO), never as a terminal, and nothing but a regular file; a folder (which SQLite opens to
// sync its names) also through a link, since the folder's own path is the caller's to vouch for. A journal
// is opened only when it is one of the store's users' (files::OwnedByStoreUser): SQLite plays a journal it
// finds beside a database back into it, so a journal another user put beside a database in a folder he can
// write (a shared folder, /tmp) would write his pages into a file he may not write; and a file of his at
// the name a new journal takes would receive the database's pages. Either is refused, and the database is
// not opened or written.
// A file SQLite makes here (a journal beside a database in a folder the person chose) keeps no access list
// the folder's default list hands on: it has the mode SQLite gives it alone, never another user's entry.
int OpenNoFollow(const char* path, int flags, int mode) {
    constexpr int kSafe = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = -1;
    if ((flags & O_CREAT) && !(flags & O_EXCL)) {
        // Made by this open, or opened as it stands: only then is it known which.
        for (int round = 0; round < 16; ++round) {
            fd = ::open(path, flags | O_EXCL | kSafe, mode);
            if (fd >= 0) {
                files::DropAccessList(fd);
                break;
            }
            if (errno != EEXIST) break;
            fd = ::open(path, (flags & ~O_CREAT) | kSafe, mode);
            if (fd >= 0 || errno != ENOENT) break;
        }
    } else {
        fd = ::open(path, flags | kSafe, mode);
    }
    if (fd < 0 && errno == ELOOP && !(flags & O_CREAT) && (flags & O_ACCMODE) == O_RDONLY) {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_DIRECTORY, mode);
        if (fd < 0) errno = ELOOP;
    }
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ||
        (S_ISREG(st.st_mode) && IsJournalName(path) && !files::OwnedByStoreUser(st))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

void UseStoreFileModes() {
    ConfigureLibrary();
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base) return;
        if (g_base->iVersion >= 3 && g_base->xSetSystemCall)
            g_base->xSetSystemCall(g_base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenNoFollow));
        g_modes = *g_base;
        g_modes.zName = "pos_modes";
        g_modes.pNext = nullptr;
        g_modes.xOpen = OpenWithModes;
        sqlite3_vfs_register(&g_modes, 1);
    });
}

}  // namespace db::detail
