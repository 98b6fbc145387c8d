// Whole-database work through the file facade and the workspace: copies, restores, sizes, listings,
// compaction and checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dbfiles.h"
#include "tests/platform/db/fixture.h"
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
    db::CopyFile(data + "customer.mdb", data + "backup.MDB");
    EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(data + "backup.MDB", data + "Sales.mdb"); }), 3049);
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
    EXPECT_EQ(std::filesystem::file_size(data + "store.db"), storeBytes);
    EXPECT_FALSE(std::filesystem::exists(data + "store.db-journal"));
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 2);
    // A standalone copy beside the store is no part of it; putting the database back is the restore.
    db::CopyFile(archive, data + "Sales-copy.mdb");
    EXPECT_EQ(Rows(data + "Sales-copy.mdb", "sales"), 5);
    db::RestoreDatabase(data + "Sales-copy.mdb", data + "Sales.mdb");
    EXPECT_EQ(Rows(data + "Sales.mdb", "sales"), 5);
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

    // Compaction of a shared name gives free pages back; nothing is written at the target.
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    s.Execute("DELETE FROM sales");
    ws.CompactDatabase(data + "Sales.mdb", data + "temp.mdb");
    EXPECT_FALSE(std::filesystem::exists(data + "temp.mdb"));
    ws.RepairDatabase(data + "Sales.mdb");
}

TEST_F(StoreFiles, StandaloneFilesCompactCopyAndRefuseWhileOpen) {
    std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    EXPECT_EQ(ErrorOf([&] { db::CreateDatabaseFile(scratch, dbtest::Scratch()); }), 58);
    db::Database s = ws.OpenDatabase(scratch);
    s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    // Open here: compaction and deletion are refused until it is closed.
    EXPECT_EQ(ErrorOf([&] { ws.CompactDatabase(scratch, data + "temp.mdb"); }), 3045);
    EXPECT_EQ(ErrorOf([&] { db::DeleteFile(scratch); }), 70);
    db::CopyFile(scratch, data + "copy.mdb");  // a consistent copy while open
    s.Close();
    ws.CompactDatabase(scratch, data + "temp.mdb");
    EXPECT_EQ(ErrorOf([&] { ws.CompactDatabase(scratch, data + "temp.mdb"); }), 3204);
    db::DeleteFile(scratch);
    db::RenameFile(data + "temp.mdb", scratch);
    EXPECT_EQ(Rows(scratch, "Work"), 1);
    EXPECT_EQ(Rows(data + "copy.mdb", "Work"), 1);
    ws.RepairDatabase(scratch);

    testsupport::WriteBytes(dir.path() / "broken.mdb", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f'));
    EXPECT_EQ(ErrorOf([&] { ws.RepairDatabase(data + "broken.mdb"); }), 3049);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "broken.mdb"); }), 3049);
}

// A compacted copy into a folder every user can write (no sticky bit), where another user planted a link
// at the copy's name (to nowhere, where the engine would make the file he chose, or to an empty file of
// his): refused as a name that is taken, nothing written through it; a free name gets the copy whole.
TEST_F(StoreFiles, ACompactedCopyIntoAFolderOthersCanWriteNeverGoesThroughALink) {
    namespace fs = std::filesystem;
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    ws.OpenDatabase(scratch).Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    const fs::path open = dir.path() / "open", his = dir.path() / "his";
    fs::create_directories(open);
    fs::create_directories(his);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    testsupport::WriteBytes(his / "empty.mdb", "");
    const struct {
        const char* what;
        fs::path target;
    } cases[] = {{"a link to nowhere", his / "made.mdb"}, {"a link to his empty file", his / "empty.mdb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(open / "copy.mdb");
        fs::create_symlink(c.target, open / "copy.mdb");
        EXPECT_EQ(ErrorOf([&] { ws.CompactDatabase(scratch, (open / "copy.mdb").string()); }), 3204);
        EXPECT_TRUE(fs::is_symlink(open / "copy.mdb"));
    }
    EXPECT_FALSE(fs::exists(his / "made.mdb"));
    EXPECT_EQ(testsupport::ReadBytes(his / "empty.mdb"), "");
    fs::remove(open / "copy.mdb");
    ws.CompactDatabase(scratch, (open / "copy.mdb").string());
    EXPECT_FALSE(fs::is_symlink(open / "copy.mdb"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(open)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"copy.mdb"});
    EXPECT_EQ(Rows((open / "copy.mdb").string(), "Work"), 1);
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

// A FIFO put where a database is looked for (in a folder others can write) is never opened so that the
// program waits for a writer: the open is refused, and so is a copy or a compaction of it.
TEST_F(StoreFiles, AFifoAtADatabasesNameIsRefusedWithoutWaiting) {
    const std::string fifo = data + "fifo.mdb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::vector<int> errors;
    std::future<void> done = std::async(std::launch::async, [&] {
        errors.push_back(ErrorOf([&] { ws.OpenDatabase(fifo); }));
        errors.push_back(ErrorOf([&] { ws.CompactDatabase(fifo, data + "compacted.mdb"); }));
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
    EXPECT_EQ(errors, (std::vector<int>{3042, 3024, 53}));
    EXPECT_FALSE(std::filesystem::exists(data + "compacted.mdb"));
    EXPECT_FALSE(std::filesystem::exists(data + "copy.mdb"));
}

}  // namespace
