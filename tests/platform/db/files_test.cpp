// Whole-database work through the file facade and the workspace: copies, restores, sizes, listings,
// compaction and checks.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "platform/db/dbfiles.h"
#include "platform/files/create.h"
#include "platform/files/seam.h"
#include "tests/platform/db/fixture.h"
#include "tests/support/acl.h"
#include "tests/support/crash_vfs.h"

namespace {

bool g_paused = false;

// Waits for a line at the first write to a file of its own beside the database it makes.
void PauseAtTheFirstWriteBeside(testsupport::VfsOp, const char* path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (g_paused || name.find(".new-") == std::string::npos) return;
    g_paused = true;
    testsupport::ChildSay("paused");
    testsupport::ChildHear();
}

}  // namespace

// Makes the standalone database args[0], waiting for a line at its first write; says "made" or the error.
POS_TEST_CHILD(make_database_paused) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    testsupport::InstallCountingVfs(&PauseAtTheFirstWriteBeside);
    const int error = dbtest::ErrorOf([&] { db::CreateDatabaseFile(args.at(0), dbtest::Scratch()); });
    testsupport::ChildSay(error ? "error " + std::to_string(error) : std::string("made"));
    return 0;
}

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

class StoreFiles : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        db::Database s = ws.OpenDatabase(data + "Sales.mdb");
        for (int r = 0; r < 5; ++r)
            s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (" + std::to_string(r) + ", " +
                      std::to_string(r * 10) + ".25)");
        s.Close();
        std::filesystem::create_directory(dir.path() / "archives");
    }
    int64_t Rows(const std::string& path, const std::string& table) {
        db::Database d = ws.OpenDatabase(path);
        return d.OpenRecordset("SELECT count(*) AS n FROM [" + table + "]", db::dbOpenSnapshot)("n").toLong();
    }
};

TEST_F(StoreFiles, TheHolderOfAnExclusiveOpenCopiesTheDatabaseUnderItsHold) {
    const std::string copy = data + "archives/held.mdb";
    db::Database held = ws.OpenDatabase(data + "Sales.mdb", true, true);
    // Any other copy of it waits for the hold to go; the holder's own goes under it.
    EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(data + "Sales.mdb", copy); }), 70);
    ws.CopyDatabase(held, copy);
    EXPECT_EQ(Rows(copy, "sales"), 5);
    // A shared open keeps no one out: it is no hold to copy under.
    db::Database shared = ws.OpenDatabase(data + "customer.mdb");
    EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(shared, data + "archives/customer.mdb"); }), 3045);
    held.Close();
    EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(held, copy); }), 3420);
}

TEST_F(StoreFiles, CopyOfASharedDatabaseOpensStandaloneAndRestoresIt) {
    std::string archive = data + "archives/2026.mdb";
    db::CopyFile(data + "Sales.mdb", archive);
    db::Database a = ws.OpenDatabase(archive);
    EXPECT_FALSE(a.isShared());
    db::Recordset rs = a.OpenRecordset("sales");
    rs.setIndex("Record");
    rs.Seek("=", {3});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Current").toMoney(), Money::parse("30.25").value());
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(a.TableDefs().size(), 1u);  // only the sales database's tables
    a.Close();

    db::Database s = ws.OpenDatabase(data + "sales.mdb");
    s.Execute("DELETE FROM [sales] WHERE [Record] > 1");
    EXPECT_EQ(s.OpenRecordset("SELECT count(*) AS n FROM sales", db::dbOpenSnapshot)("n").toLong(), 2);
    // While this handle has it open the restore is refused, as a file in use was.
    EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(archive, data + "Sales.mdb"); }), 70);
    s.Close();
    db::RestoreDatabase(archive, data + "SALES.MDB");
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 5);

    // The store's sales and the archive's sales, open side by side in one workspace, stay apart.
    {
        db::Database live = ws.OpenDatabase(data + "Sales.mdb");
        db::Database old = ws.OpenDatabase(archive);
        live.Execute("DELETE FROM [sales] WHERE [Record] = 0");
        EXPECT_EQ(old.OpenRecordset("SELECT count(*) AS n FROM [sales]", db::dbOpenSnapshot)("n").toLong(), 5);
        EXPECT_EQ(live.OpenRecordset("SELECT count(*) AS n FROM [sales]", db::dbOpenSnapshot)("n").toLong(), 4);
        old.Execute("DELETE FROM [sales] WHERE [Record] = 4");
        EXPECT_EQ(old.OpenRecordset("sales").RecordCount(), 4);
        EXPECT_EQ(live.OpenRecordset("sales").RecordCount(), 4);
        live.Close();
        old.Close();
    }
    db::RestoreDatabase(data + "archives/2026.mdb", data + "Sales.mdb");
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 4);

    // A copy of another database never replaces this one.
    db::CopyFile(data + "customer.mdb", data + "copy.MDB");
    EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(data + "copy.MDB", data + "Sales.mdb"); }), 3049);
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 4);

    // The workspace's own copy does the same as the facade's.
    ws.CopyDatabase(data + "Sales.mdb", data + "archives/again.mdb");
    EXPECT_EQ(Rows(data + "archives/again.mdb", "sales"), 4);
    EXPECT_EQ(ErrorOf([&] { db::CopyFile(data + "Sales.mdb", data + "nofolder/x.mdb"); }), 76);
}

// A copy never changes a live store: onto a shared name, onto the store file or a file of its own, the
// facade's copy and the workspace's copy are refused with a text that says why, and nothing is written.
TEST_F(StoreFiles, ACopyOntoTheStoreIsRefusedAndChangesNothing) {
    std::string archive = data + "archives/2026.mdb";
    db::CopyFile(data + "Sales.mdb", archive);
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("DELETE FROM [sales] WHERE [Record] > 1");
    s.Close();
    testsupport::WriteBytes(dir.path() / "notes.txt", "plain text");
    const std::uintmax_t storeBytes = std::filesystem::file_size(data + "store.db");
    auto copyError = [](auto&& copy) {
        try {
            copy();
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return std::string("no error");
    };
    const std::string refused = " is part of the store in use: a copy never replaces it. "
                                "To put a database back from its copy, restore it.";
    EXPECT_EQ(copyError([&] { db::CopyFile(archive, data + "Sales.mdb"); }), "75 '" + data + "Sales.mdb'" + refused);
    EXPECT_EQ(copyError([&] { ws.CopyDatabase(archive, data + "SALES.MDB"); }), "3204 '" + data + "SALES.MDB'" + refused);
    EXPECT_EQ(copyError([&] { db::CopyFile(data + "products.mdb", data + "Sales.mdb"); }),
              "75 '" + data + "Sales.mdb'" + refused);
    EXPECT_EQ(copyError([&] { ws.CopyDatabase(data + "customer.mdb", data + "Sales.mdb"); }),
              "3204 '" + data + "Sales.mdb'" + refused);
    for (const char* own : {"store.db", "STORE.DB", "store.db-lock", "store.db-journal"}) {
        EXPECT_EQ(ErrorOf([&] { db::CopyFile(archive, data + own); }), 75) << own;
        EXPECT_EQ(ErrorOf([&] { db::CopyFile(data + "notes.txt", data + own); }), 75) << own;
        EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(data + "products.mdb", data + own); }), 3204) << own;
        EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(archive, data + own); }), 3204) << own;
    }
    // Nor is the store file compacted as a file (renamed aside and put back as a copy while stations write).
    for (const char* own : {"store.db", "STORE.DB", "store.db-lock"})
        EXPECT_EQ(ErrorOf([&] { db::CompactFileInPlace(data + own, "temp.mdb", "temp.bak", data); }), 75) << own;
    EXPECT_FALSE(std::filesystem::exists(data + "temp.bak"));
    EXPECT_FALSE(std::filesystem::exists(data + "temp.mdb"));
    EXPECT_EQ(std::filesystem::file_size(data + "store.db"), storeBytes);
    EXPECT_FALSE(std::filesystem::exists(data + "store.db-journal"));
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 2);
    // A standalone copy beside the store is no part of it; putting the database back is the restore.
    db::CopyFile(archive, data + "Sales-copy.mdb");
    EXPECT_EQ(Rows(data + "Sales-copy.mdb", "sales"), 5);
    db::RestoreDatabase(data + "Sales-copy.mdb", data + "Sales.mdb");
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 5);
}

// A shared name's size is the pages its tables and their indexes take in the store, as SQLite's own count
// of a tree's pages gives them (interior, leaf and overflow pages of notes longer than a page), after rows
// deleted left free pages behind; in a store kept for vacuum (as every store is made) and in one that is not.
TEST_F(StoreFiles, ASharedNamesSizeIsItsTablesPagesAsSqliteCountsThem) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the pages of the store file";
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = p.OpenRecordset("product1");
        for (int i = 0; i < 400; ++i) dbtest::AddProduct(rs, "N" + std::to_string(i), "S", Money::fromWhole(i));
        rs.Close();
        p.Execute("UPDATE [product1] SET [Notes] = ? WHERE [Product Code] LIKE 'N1*'",
                  {db::Variant(std::string(20000, 'n'))}, db::dbFailOnError);
        p.Execute("DELETE FROM [product1] WHERE [Product Code] LIKE 'N3*'", db::dbFailOnError);
        p.Close();
    }
    auto raw = [&](const std::string& sql) {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2((data + "store.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        int64_t n = -1;
        for (const char* at = sql.c_str(); *at;) {  // the statements in turn, the last one's first value kept
            EXPECT_EQ(sqlite3_prepare_v2(h, at, -1, &st, &at), SQLITE_OK) << sqlite3_errmsg(h);
            if (!st) break;
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(h);
        return n;
    };
    auto pagesOf = [&](const std::string& tables) {
        return raw("SELECT sum(d.pgsize) FROM dbstat AS d JOIN sqlite_master AS m ON d.name = m.name "
                   "WHERE m.tbl_name IN (" + tables + ")");
    };
    ASSERT_GT(raw("SELECT count(*) FROM dbstat WHERE pagetype = 'overflow'"), 0);
    ASSERT_GT(raw("PRAGMA freelist_count"), 0);
    ASSERT_EQ(raw("PRAGMA auto_vacuum"), 2);
    for (const bool keptForVacuum : {true, false}) {
        SCOPED_TRACE(keptForVacuum);
        if (!keptForVacuum) {
            ASSERT_EQ(raw("PRAGMA auto_vacuum = 0; VACUUM; PRAGMA auto_vacuum"), 0);
        }
        EXPECT_EQ(db::FileLength(data + "products.mdb"), pagesOf("'product1', 'product2'"));
        EXPECT_EQ(db::FileLength(data + "customer.mdb"), pagesOf("'customer'"));
        EXPECT_EQ(db::FileLength(data + "taction.mdb"), pagesOf("'Transaction Log'"));
    }
}

TEST_F(StoreFiles, SharedNamesLookLikeFilesButCannotBeDeletedOrRenamed) {
    EXPECT_TRUE(db::IsSharedDatabase(data + "products.mdb"));
    EXPECT_TRUE(db::FileExists(data + "Products.MDB"));
    EXPECT_GT(db::FileLength(data + "products.mdb"), 0);
    EXPECT_GT(db::FileLength(data + "Sales.mdb"), 0);
    // The size is the database's own share of the store: rows added to one leave another's size alone.
    const int64_t products = db::FileLength(data + "products.mdb");
    const int64_t customers = db::FileLength(data + "customer.mdb");
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = p.OpenRecordset("product1");
        for (int i = 0; i < 500; ++i) dbtest::AddProduct(rs, "G" + std::to_string(i), "S", Money::fromWhole(i));
        p.Close();
    }
    EXPECT_GT(db::FileLength(data + "products.mdb"), products);
    EXPECT_EQ(db::FileLength(data + "customer.mdb"), customers);
    EXPECT_LT(db::FileLength(data + "products.mdb"),
              static_cast<int64_t>(std::filesystem::file_size(data + "store.db")));
    EXPECT_FALSE(std::filesystem::exists(data + "Sales.mdb"));
    auto names = db::ListFiles(dir.str(), "*.mdb");
    EXPECT_EQ(names, (std::vector<std::string>{"customer.mdb", "history.mdb", "products.mdb", "Sales.mdb",
                                               "taction.mdb", "tags.mdb"}));
    EXPECT_EQ(ErrorOf([&] { db::DeleteFile(data + "Sales.mdb"); }), 70);
    EXPECT_EQ(ErrorOf([&] { db::RenameFile(data + "Sales.mdb", data + "old.mdb"); }), 70);
    EXPECT_EQ(ErrorOf([&] { db::FileLength(data + "nothere.mdb"); }), 53);
    EXPECT_EQ(ErrorOf([&] { db::FileLength(data + "nofolder/products.mdb"); }), 76);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "nofolder/products.mdb"); }), 3044);

    // Compaction of a shared name gives free pages back, in the store.
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("DELETE FROM sales");
    ws.CompactDatabase(data + "Sales.mdb");
    ws.RepairDatabase(data + "Sales.mdb");
}

TEST_F(StoreFiles, StandaloneFilesCompactCopyAndRefuseWhileOpen) {
    std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    EXPECT_EQ(ErrorOf([&] { db::CreateDatabaseFile(scratch, dbtest::Scratch()); }), 58);
    db::Database s = ws.OpenDatabase(scratch);
    s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    // Open here: compaction and deletion are refused until it is closed, and nothing is left beside it.
    EXPECT_EQ(ErrorOf([&] { db::CompactFileInPlace(scratch, "temp.mdb", "temp.bak", data); }), 3045);
    EXPECT_FALSE(std::filesystem::exists(data + "temp.mdb"));
    EXPECT_FALSE(std::filesystem::exists(data + "temp.bak"));
    EXPECT_EQ(ErrorOf([&] { db::DeleteFile(scratch); }), 70);
    db::CopyFile(scratch, data + "copy.mdb");  // a consistent copy while open
    s.Close();
    // The workspace's compaction is of the store's databases: a file of its own is compacted in its folder.
    EXPECT_EQ(ErrorOf([&] { ws.CompactDatabase(scratch); }), 75);
    db::CompactFileInPlace(scratch, "temp.mdb", "temp.bak", data);
    EXPECT_EQ(Rows(scratch, "Work"), 1);
    EXPECT_EQ(Rows(data + "temp.bak", "Work"), 1);
    EXPECT_FALSE(std::filesystem::exists(data + "temp.mdb"));
    EXPECT_EQ(Rows(data + "copy.mdb", "Work"), 1);
    ws.RepairDatabase(scratch);

    testsupport::WriteBytes(dir.path() / "broken.mdb", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f'));
    EXPECT_EQ(ErrorOf([&] { ws.RepairDatabase(data + "broken.mdb"); }), 3049);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "broken.mdb"); }), 3049);
}

// A database under one of the names a compaction uses beside the file (one kept by an earlier compaction
// whose name another file took) is refused as it is: those names are cleared first, which would remove it.
TEST_F(StoreFiles, ADatabaseUnderTheNamesOfACompactionIsNotCompactedUnderThem) {
    for (const char* name : {"temp.bak", "temp.mdb"}) {
        const std::string file = data + name;
        db::CreateDatabaseFile(file, dbtest::Scratch());
        {
            db::Database s = ws.OpenDatabase(file);
            s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'kept')");
        }
        std::string told;
        try {
            db::CompactFileInPlace(file, "temp.mdb", "temp.bak", data);
        } catch (const rt::RuntimeError& e) {
            told = std::to_string(e.number()) + " " + e.description();
        }
        EXPECT_EQ(told, "75 '" + file + "' has the name a compaction uses beside the database: it is never compacted "
                        "under it. Rename it first.");
        EXPECT_EQ(Rows(file, "Work"), 1) << name;
        db::DeleteFile(file);
    }
}

// A compaction in a folder every user can write (no sticky bit), where another user planted a link at
// each name it uses beside the file (to nowhere, where the engine would make the file he chose, or to an
// empty file of his): the links are cleared as those names are, nothing is written through them, and the
// file is compacted whole, the state before kept as temp.bak.
TEST_F(StoreFiles, ACompactionInAFolderOthersCanWriteNeverGoesThroughALink) {
    namespace fs = std::filesystem;
    const fs::path open = dir.path() / "open", his = dir.path() / "his";
    fs::create_directories(open);
    fs::create_directories(his);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const std::string file = (open / "old.mdb").string();
    const struct {
        const char* what;
        fs::path target;
    } cases[] = {{"a link to nowhere", his / "made.mdb"}, {"a link to his empty file", his / "empty.mdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(open)) fs::remove(e.path());
        testsupport::WriteBytes(his / "empty.mdb", "");
        db::CreateDatabaseFile(file, dbtest::Scratch());
        ws.OpenDatabase(file).Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
        fs::create_symlink(c.target, open / "temp.mdb");
        fs::create_symlink(c.target, open / "temp.bak");
        db::CompactFileInPlace(file, "temp.mdb", "temp.bak", data);
        EXPECT_FALSE(fs::exists(his / "made.mdb"));
        EXPECT_EQ(testsupport::ReadBytes(his / "empty.mdb"), "");
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_FALSE(fs::is_symlink(open / "temp.bak"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(open / "temp.mdb")));
        EXPECT_EQ(Rows(file, "Work"), 1);
        EXPECT_EQ(Rows((open / "temp.bak").string(), "Work"), 1);
    }
}

// What a copy still writing, or a database being made, holds beside a destination is left alone by a copy
// onto the same name: a file named as this process would name its own (a copy on another machine whose
// process has the same number), held as a copy holds it, and the file of a database another process is
// making there, which then finds the name taken.
TEST_F(StoreFiles, ACopyLeavesAloneWhatALiveCopyOrANewDatabaseHoldsBesideItsDestination) {
    const std::string archives = data + "archives/";
    const auto beside = [&](const std::string& name) {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(archives))
            if (e.path().filename().string().rfind(name + ".new-", 0) == 0) out.insert(e.path().filename().string());
        return out;
    };
    {
        const std::string theirs = archives + "held.mdb.new-" + std::to_string(::getpid());
        testsupport::WriteBytes(theirs, "half a copy");
        const int fd = ::open(theirs.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock held = {};
        held.l_type = F_WRLCK;
        held.l_whence = SEEK_SET;
        held.l_start = 0x3FFFFF00;  // the byte a copy holds its files by
        held.l_len = 1;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &held), 0);
        ws.CopyDatabase(data + "Sales.mdb", archives + "held.mdb");
        EXPECT_EQ(Rows(archives + "held.mdb", "sales"), 5);
        EXPECT_EQ(testsupport::ReadBytes(theirs), "half a copy");
        ::close(fd);
    }
    {
        testsupport::Child making("make_database_paused", {archives + "made.mdb"});
        ASSERT_EQ(making.readLine(), "paused");
        const std::set<std::string> theirs = beside("made.mdb");
        ASSERT_FALSE(theirs.empty());
        ws.CopyDatabase(data + "Sales.mdb", archives + "made.mdb");
        EXPECT_EQ(beside("made.mdb"), theirs);
        making.writeLine("go");
        EXPECT_EQ(making.readLine(), "error 58");
        EXPECT_EQ(making.wait(), 0);
        EXPECT_EQ(beside("made.mdb"), std::set<std::string>{});
        EXPECT_EQ(Rows(archives + "made.mdb", "sales"), 5);
    }
}

}  // namespace

namespace {

// The text a refused lock name gives (0 and "" when the open goes on).
std::pair<int, std::string> RefusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

// A standalone database in a folder every user can write (no sticky bit), and the store itself, where
// another user put something of his at the lock file's name before the open: a link to a file of his or of
// the store's user (an empty one, one with bytes, the store's own database), a link to nowhere, a FIFO, a
// folder. The open is refused naming the lock file; nothing is written through the link, no file is made
// where it points, nothing waits on the FIFO, and the name is left as it was. Without the name, the next
// open makes a plain lock file of the suite's mode.
TEST_F(StoreFiles, ALockFileNameHeldByALinkAFifoOrAFolderIsRefusedAndNeverWrittenThrough) {
    namespace fs = std::filesystem;
    const fs::path open = dir.path() / "open", his = dir.path() / "his";
    fs::create_directories(open);
    fs::create_directories(his);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const std::string scratch = (open / "scratch.mdb").string();
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    fs::remove(scratch + "-lock");
    const std::string sales = testsupport::ReadBytes(dir.path() / "store.db").substr(0, 100);

    enum class Kind { Link, Fifo, Folder };
    const struct {
        const char* what;
        Kind kind;
        fs::path target;
        std::string bytes;  // the target's bytes before (a file of his)
    } cases[] = {
        {"a link to his empty file", Kind::Link, his / "empty", ""},
        {"a link to a file with bytes", Kind::Link, his / "notes.txt", "ABCDEFGHIJKLMNOP"},
        {"a link to nowhere", Kind::Link, his / "made", ""},
        {"a link to the store itself", Kind::Link, dir.path() / "store.db", ""},
        {"a FIFO", Kind::Fifo, {}, ""},
        {"a folder", Kind::Folder, {}, ""},
    };
    for (const std::string& database : {scratch, data + "products.mdb"}) {
        const std::string lock = database == scratch ? scratch + "-lock" : data + "store.db-lock";
        for (const auto& c : cases) {
            SCOPED_TRACE(database + ": " + c.what);
            fs::remove_all(lock);
            if (c.kind == Kind::Link && c.target.filename() != "made" && c.target.filename() != "store.db")
                testsupport::WriteBytes(c.target, c.bytes);
            if (c.kind == Kind::Link) fs::create_symlink(c.target, lock);
            if (c.kind == Kind::Fifo) {
                ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
            }
            if (c.kind == Kind::Folder) fs::create_directory(lock);
            for (const bool exclusive : {false, true}) {
                EXPECT_EQ(RefusalOf([&] { ws.OpenDatabase(database, exclusive); }),
                          std::make_pair(58, lock + " is not a plain file (a link or another kind of name holds it); "
                                                "nothing was written there."));
            }
            const fs::file_status held = fs::symlink_status(lock);
            EXPECT_EQ(held.type(), c.kind == Kind::Link   ? fs::file_type::symlink
                                   : c.kind == Kind::Fifo ? fs::file_type::fifo
                                                          : fs::file_type::directory);
            if (c.kind == Kind::Link && c.target.filename() == "made") {
                EXPECT_FALSE(fs::exists(fs::symlink_status(c.target)));
            } else if (c.kind == Kind::Link && c.target.filename() != "store.db") {
                EXPECT_EQ(testsupport::ReadBytes(c.target), c.bytes);
            }
        }
        fs::remove_all(lock);
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "store.db").substr(0, 100), sales);
    // The names free again: the lock files are made, plain and of the suite's mode, and the opens go on.
    {
        db::Database s = ws.OpenDatabase(scratch, true);
        db::Database p = ws.OpenDatabase(data + "products.mdb");
    }
    for (const std::string& lock : {scratch + "-lock", data + "store.db-lock"}) {
        struct stat st;
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0) << lock;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << lock;
        EXPECT_EQ(st.st_mode & 0777, 0660u) << lock;
    }
}

// A lock file the disk cannot make (a full disk, a failing one) leaves its database unopened, the file and
// the reason named: an open that went on without it would hold nothing against the other stations.
TEST_F(StoreFiles, ALockFileTheDiskCannotMakeKeepsItsDatabaseClosed) {
    struct FailLockFiles : files::seam::Watcher {
        int error = 0;
        int at(files::seam::Event event, const std::string& path, int64_t, const files::seam::Site&) override {
            const bool lock = path.size() > 5 && path.compare(path.size() - 5, 5, "-lock") == 0;
            return event == files::seam::Event::Create && lock ? error : 0;
        }
    } failing;
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    const struct {
        int error;
        int number;
    } cases[] = {{ENOSPC, 61}, {EIO, 57}};
    for (const std::string& database : {scratch, data + "products.mdb"}) {
        const std::string lock = database == scratch ? scratch + "-lock" : data + "store.db-lock";
        for (const auto& c : cases) {
            for (const bool exclusive : {false, true}) {
                SCOPED_TRACE(database + (exclusive ? " exclusive " : " shared ") + std::strerror(c.error));
                std::filesystem::remove(lock);
                failing.error = c.error;
                files::seam::Watch(&failing);
                const auto refusal = RefusalOf([&] { ws.OpenDatabase(database, exclusive); });
                files::seam::Watch(nullptr);
                EXPECT_EQ(refusal, std::make_pair(c.number, lock + ": " + std::strerror(c.error)));
                EXPECT_FALSE(std::filesystem::exists(lock));
            }
        }
    }
    // The disk sound again: the lock files are made and the opens go on.
    db::Database s = ws.OpenDatabase(scratch, true);
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    EXPECT_TRUE(std::filesystem::exists(scratch + "-lock"));
    EXPECT_TRUE(std::filesystem::exists(data + "store.db-lock"));
}

// A FIFO put where a database is looked for (in a folder others can write) is never opened so that the
// program waits for a writer: the open is refused, and so is a copy or a compaction of it (nothing is left
// beside it).
TEST_F(StoreFiles, AFifoAtADatabasesNameIsRefusedWithoutWaiting) {
    const std::string fifo = data + "fifo.mdb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::vector<int> errors;
    std::future<void> done = std::async(std::launch::async, [&] {
        errors.push_back(ErrorOf([&] { ws.OpenDatabase(fifo); }));
        errors.push_back(ErrorOf([&] { db::CompactFileInPlace(fifo, "compacted.mdb", "kept.mdb", data); }));
        errors.push_back(ErrorOf([&] { db::CopyFile(fifo, data + "copy.mdb"); }));
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Held in an open: a writer lets it go on, and the test fails instead of hanging.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
        ADD_FAILURE() << "an open waited on the FIFO";
    }
    done.get();
    // The compaction in place, as the copy, finds no database file at the name.
    EXPECT_EQ(errors, (std::vector<int>{3042, 53, 53}));
    EXPECT_FALSE(std::filesystem::exists(data + "compacted.mdb"));
    EXPECT_FALSE(std::filesystem::exists(data + "kept.mdb"));
    EXPECT_TRUE(std::filesystem::exists(fifo));
    EXPECT_FALSE(std::filesystem::exists(data + "copy.mdb"));
}

// ---- folders other users can write ----------------------------------------------------------------

namespace fs = std::filesystem;

// Another user who can write a folder, making his moves at the layer's hook points: before each write, sync,
// truncate or delete SQLite makes, and before each step of the file layer's creations and of a compaction.
// Each time he looks at his folder: every file or folder of the program's he finds there is renamed aside
// and a link to his own file (or folder) put in its place, and a link to his file is put at each name the
// program may open next beside it ("<name>~rows", "<name>-journal"). Every file SQLite writes in his folder
// is noted.
struct Watcher {
    static inline std::string folder;  // his folder, "" while he is away
    static inline fs::path hisFile, hisFolder;
    static inline std::set<std::string> leftAlone;  // names he does not touch
    static inline std::set<std::string> linked;
    static inline std::vector<std::string> touched;
    static inline int aside = 0;

    static void Look() {
        if (folder.empty()) return;
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path());
        for (const fs::path& p : names) {
            const std::string name = p.filename().string();
            if (leftAlone.count(name) || linked.count(name) || name.rfind(".aside-", 0) == 0) continue;
            const fs::file_status st = fs::symlink_status(p);
            if (st.type() != fs::file_type::regular && st.type() != fs::file_type::directory) continue;
            const bool isFolder = st.type() == fs::file_type::directory;
            fs::rename(p, fs::path(folder) / (".aside-" + std::to_string(++aside)));
            fs::create_symlink(isFolder ? hisFolder : hisFile, p);
            linked.insert(name);
            for (const char* next : {"~rows", "-journal"}) {
                const fs::path beside = fs::path(folder) / (name + next);
                if (fs::exists(fs::symlink_status(beside))) continue;
                fs::create_symlink(hisFile, beside);
                linked.insert(beside.filename().string());
            }
        }
    }
    static void OnSqlite(testsupport::VfsOp, const char* path) {
        if (!folder.empty() && std::string(path).rfind(folder + "/", 0) == 0) touched.push_back(path);
        Look();
    }
    static int OnCreate(files::CreateStep, const std::string&) {
        Look();
        return 0;
    }
    static void OnCompact(db::CompactStep) { Look(); }

    Watcher(const std::string& his, std::set<std::string> alone) {
        folder = his;
        leftAlone = std::move(alone);
        linked.clear();
        touched.clear();
        testsupport::InstallCountingVfs(&OnSqlite);
        files::SetCreateStepHook(&OnCreate);
        db::SetCompactStepHook(&OnCompact);
    }
    ~Watcher() {
        folder.clear();
        testsupport::InstallCountingVfs(nullptr);
        files::SetCreateStepHook({});
        db::SetCompactStepHook({});
    }
};

// The error text of a statement ("" when it does not throw).
std::string TextOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.description();
    }
    return "";
}

// Every database copy and compaction into a folder other users can write (every user, a sticky folder, a
// group other than the store's, an access list entry for another user) while he makes his moves at every
// step: he receives nothing (his files stay empty, his folder holds nothing), SQLite writes nothing in his
// folder (each copy is built where only the store's users can reach it and written into his folder through
// the one creating helper), and a copy that met his moves says so. Without his moves each one is made whole.
TEST_F(StoreFiles, ACopyOrACompactionIntoAFolderOthersCanWriteHandsThemNothing) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the copies' files beside the store";
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    ws.OpenDatabase(scratch).Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    c.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES ('C1', 'Ames')");
    c.Close();
    const fs::path shared = dir.path() / "shared", hisFolder = dir.path() / "his";
    const bool root = ::geteuid() == 0;
    const struct Kind {
        const char* what;
        std::function<bool(const std::string&)> make;  // false: not on this machine
    } kinds[] = {
        {"every user can write it (0777)", [](const std::string& f) { return ::chmod(f.c_str(), 0777) == 0; }},
        {"a sticky folder every user can write (1777)", [](const std::string& f) { return ::chmod(f.c_str(), 01777) == 0; }},
        {"a group other than the store's can write it (2775)",
         [&](const std::string& f) {
             return root && ::chown(f.c_str(), static_cast<uid_t>(-1), testsupport::kOtherGroup) == 0 &&
                    ::chmod(f.c_str(), 02775) == 0;
         }},
        {"an access list entry lets another user write it (0770)",
         [](const std::string& f) {
             return ::chmod(f.c_str(), 0770) == 0 && testsupport::GiveWriteByAcl(f, testsupport::kOtherUser);
         }},
    };
    const struct Work {
        const char* what;
        std::string name;  // made in his folder
        std::function<void()> run;
        std::function<int64_t()> rows;  // the rows the made file holds, once made without his moves
        int64_t expected;
        std::set<std::string> alone;   // names he leaves (the compacted file and the Part's work names)
    } works[] = {
        {"the facade's copy of a shared database", "custbak.mdb",
         [&] { db::CopyFile(data + "customer.mdb", (shared / "custbak.mdb").string()); },
         [&] { return Rows((shared / "custbak.mdb").string(), "customer"); }, 1, {}},
        {"the workspace's copy of a standalone database", "scratch.mdb",
         [&] { ws.CopyDatabase(scratch, (shared / "scratch.mdb").string()); },
         [&] { return Rows((shared / "scratch.mdb").string(), "Work"); }, 1, {}},
        {"the backup's copy", "Sales.mdb",
         [&] {
             db::StoreSnapshot snapshot(dir.str(), shared.string());
             snapshot.CopyFile(data + "Sales.mdb", (shared / "Sales.mdb").string());
             snapshot.Place();
         },
         [&] { return Rows((shared / "Sales.mdb").string(), "sales"); }, 5, {}},
        {"compacting a file that lies in it", "old.mdb",
         [&] {
             if (!fs::exists(shared / "old.mdb")) fs::copy_file(scratch, shared / "old.mdb");
             db::CompactFileInPlace((shared / "old.mdb").string(), "temp.mdb", "temp.bak", dir.str());
         },
         [&] { return Rows((shared / "old.mdb").string(), "Work"); }, 1, {"old.mdb", "temp.mdb", "temp.bak"}},
    };
    for (const Kind& k : kinds) {
        for (const Work& w : works) {
            SCOPED_TRACE(std::string(k.what) + ": " + w.what);
            fs::remove_all(shared);
            fs::remove_all(hisFolder);
            fs::create_directories(shared);
            fs::create_directories(hisFolder / "folder");
            testsupport::WriteBytes(hisFolder / "his.mdb", "");
            if (!k.make(shared.string())) {
                if (std::string(k.what).find("2775") == std::string::npos || root)
                    ADD_FAILURE() << "the folder could not be made so";
                break;
            }
            if (w.name == "old.mdb") fs::copy_file(scratch, shared / "old.mdb");
            std::string said;
            {
                Watcher::hisFile = hisFolder / "his.mdb";
                Watcher::hisFolder = hisFolder / "folder";
                Watcher watching(shared.string(), w.alone);
                said = TextOf(w.run);
                EXPECT_EQ(Watcher::touched, std::vector<std::string>{});
            }
            EXPECT_EQ(fs::file_size(hisFolder / "his.mdb"), 0u) << "his file received the copy";
            EXPECT_TRUE(fs::is_empty(hisFolder / "folder"));
            // What the copy said when his moves stopped it: its temporary file was taken from it.
            if (!said.empty()) {
                EXPECT_NE(said.find("its temporary file was moved or replaced while it was written"), std::string::npos)
                    << said;
            }
            // Nothing of the program's is left in the data folder.
            for (const auto& e : fs::directory_iterator(dir.path()))
                EXPECT_NE(e.path().filename().string().rfind("~copy-", 0), 0u) << e.path();
            // Without his moves: made whole, a plain file of the suite's mode.
            fs::remove_all(shared);
            fs::create_directories(shared);
            ASSERT_TRUE(k.make(shared.string()));
            w.run();
            struct stat st {};
            ASSERT_EQ(::lstat((shared / w.name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0660u);
            EXPECT_EQ(w.rows(), w.expected);
        }
    }
}

// A data folder other users can write is no place for a copy's work: a copy of the store's databases, the
// backup's snapshot, a compaction and a copy from a file there are refused, saying why, and nothing is
// made in it.
TEST_F(StoreFiles, ACopyOrACompactionWithADataFolderOthersCanWriteIsRefused) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the copies' files beside the store";
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    const fs::path safe = dir.path().parent_path() / (dir.path().filename().string() + "-out");
    fs::create_directories(safe);
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove_all(p); }
    } removeSafe{safe};
    ASSERT_EQ(::chmod(dir.str().c_str(), 0777), 0);
    const std::string refused = dir.str() +
                                " can be written by other users (every user of this machine can write it (mode 0777)): "
                                "no copy is made there.";
    const struct {
        const char* what;
        std::function<void()> run;
    } works[] = {
        {"a copy of a shared database", [&] { db::CopyFile(data + "customer.mdb", (safe / "cust.mdb").string()); }},
        {"the workspace's copy", [&] { ws.CopyDatabase(data + "Sales.mdb", (safe / "sales.mdb").string()); }},
        {"a copy of a standalone file there", [&] { db::CopyFile(scratch, (safe / "scratch.mdb").string()); }},
        {"the backup's snapshot", [&] { db::StoreSnapshot snapshot(dir.str(), safe.string()); }},
        {"compacting a file there", [&] { db::CompactFileInPlace(scratch, "temp.mdb", "temp.bak", dir.str()); }},
    };
    for (const auto& w : works) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(TextOf(w.run), refused);
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"archives", "scratch.mdb", "scratch.mdb-lock", "store.db", "store.db-lock"}));
    EXPECT_TRUE(fs::is_empty(safe));
    ::chmod(dir.str().c_str(), 0700);
}

// What another user put at the store's journal name where he could write the data folder: a link to a file
// of his (SQLite never writes through it), or a FIFO, which is never opened so that the program waits for
// a writer. The work that needed the journal fails with its error, nothing waits, and his file stays empty.
TEST_F(StoreFiles, ALinkOrAFifoAtTheStoresJournalIsNeitherWrittenThroughNorWaitedOn) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the store file's own journal";
    const fs::path his = dir.path().parent_path() / (dir.path().filename().string() + "-his");
    fs::create_directories(his);
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove_all(p); }
    } removeHis{his};
    testsupport::WriteBytes(his / "empty", "");
    const fs::path journal = dir.path() / "store.db-journal";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to his file", [&] { fs::create_symlink(his / "empty", journal); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0666), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        std::future<int> done = std::async(std::launch::async, [&] {
            return ErrorOf([&] {
                db::Workspace other;
                db::Database p = other.OpenDatabase(data + "customer.mdb");
                p.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES ('C9', 'Ness')");
            });
        });
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Held in an open of the FIFO: a writer lets it go on, and the test fails instead of hanging.
            while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const int fd = ::open(journal.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            ADD_FAILURE() << "an open waited on the FIFO";
        }
        EXPECT_NE(done.get(), 0);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(journal)));
        fs::remove(journal);
    }
    EXPECT_EQ(testsupport::ReadBytes(his / "empty"), "");
    EXPECT_EQ(Rows(data + "customer.mdb", "customer"), 0);
}

// A journal another user put beside a standalone database in a folder he can write (a sticky one, where he
// may not replace the database itself): SQLite plays a journal it finds back into its database, and writes a
// new journal's pages into whatever file holds its name. His journal of pages of his own (a "hot" one, as a
// crash leaves) is never played back, so the database keeps its bytes; and his empty file at the journal's
// name, which he keeps a second name of, receives nothing of a write. Each work fails with its error.
TEST_F(StoreFiles, AJournalAnotherUserPutBesideADatabaseIsNeitherPlayedBackNorWritten) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a standalone file's journal";
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs a file of another user of this system";
    const fs::path shared = dir.path() / "shared", his = dir.path() / "his";
    fs::create_directories(shared);
    fs::create_directories(his);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    const std::string mine = (shared / "old.mdb").string(), journal = mine + "-journal";
    db::CreateDatabaseFile(mine, dbtest::Scratch());
    ws.OpenDatabase(mine).Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    const std::string before = testsupport::ReadBytes(mine);
    // His journal: the pages of a database of his, as a rollback journal that was synced before a crash.
    const std::string hisDatabase = (his / "his.mdb").string();
    db::CreateDatabaseFile(hisDatabase, dbtest::Scratch());
    const std::string pages = testsupport::ReadBytes(hisDatabase);
    const size_t pageSize = 4096, count = pages.size() / pageSize;
    ASSERT_GT(count, 0u);
    const auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    const uint32_t nonce = 0x12345678;
    std::string bytes("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    be32(bytes, static_cast<uint32_t>(count));
    be32(bytes, nonce);
    be32(bytes, static_cast<uint32_t>(before.size() / pageSize));
    be32(bytes, 512);
    be32(bytes, static_cast<uint32_t>(pageSize));
    bytes.resize(512, '\0');
    for (size_t n = 0; n < count; ++n) {
        const std::string page = pages.substr(n * pageSize, pageSize);
        be32(bytes, static_cast<uint32_t>(n + 1));
        bytes += page;
        uint32_t sum = nonce;
        for (long i = static_cast<long>(pageSize) - 200; i > 0; i -= 200)
            sum += static_cast<unsigned char>(page[static_cast<size_t>(i)]);
        be32(bytes, sum);
    }
    const auto plant = [&](const std::string& content) {
        testsupport::WriteBytes(journal, content);
        ASSERT_EQ(::chown(journal.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
    };
    plant(bytes);
    EXPECT_NE(ErrorOf([&] { Rows(mine, "Work"); }), 0);
    EXPECT_NE(ErrorOf([&] { db::CopyFile(mine, (dir.path() / "copy.mdb").string()); }), 0);
    EXPECT_TRUE(testsupport::ReadBytes(mine) == before) << "his journal was played back into the database";
    // His empty file at the journal's name, and a second name of it he keeps.
    fs::remove(journal);
    plant("");
    fs::create_hard_link(journal, his / "kept");
    EXPECT_NE(ErrorOf([&] { ws.OpenDatabase(mine).Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (2, 'two')"); }), 0);
    EXPECT_EQ(fs::file_size(his / "kept"), 0u) << "the database's pages went into his file";
    EXPECT_TRUE(testsupport::ReadBytes(mine) == before);
    // Gone, the database is the store's users' again.
    fs::remove(journal);
    EXPECT_EQ(Rows(mine, "Work"), 1);
}

}  // namespace
