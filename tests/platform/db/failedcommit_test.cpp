// A commit over the store and a file attached to it (one transaction over several files) that a full disk
// or a failing one stops at any of its writes: the two files hold both rows or neither, and no
// super-journal is left beside the store; one that a journal still names stays.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/db/fixture.h"
#include "tests/support/sqlite_shim.h"

namespace failedcommit {

namespace fs = std::filesystem;

// SQLite's file system with its k-th write, sync or truncation failed (counted while armed).
class FailingDisk {
public:
    FailingDisk() {
        static std::once_flag once;
        std::call_once(once, [] {
            static sqlite3_vfs vfs;
            Base() = testsupport::shim::Register<File>(vfs, "pos_test_failing_disk", &Open);
        });
    }
    ~FailingDisk() { arm(-1, SQLITE_OK); }
    // From now on the k-th (0-based) change fails with `code`; k below 0 fails none. Counts anew.
    void arm(int64_t k, int code) {
        Count() = 0;
        FailAt() = k;
        Code() = code;
    }
    int64_t changes() const { return Count(); }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        sqlite3_io_methods methods;
    };
    static sqlite3_vfs*& Base() {
        static sqlite3_vfs* base = nullptr;
        return base;
    }
    static std::atomic<int64_t>& Count() {
        static std::atomic<int64_t> n{0};
        return n;
    }
    static std::atomic<int64_t>& FailAt() {
        static std::atomic<int64_t> k{-1};
        return k;
    }
    static std::atomic<int>& Code() {
        static std::atomic<int> code{SQLITE_OK};
        return code;
    }
    static int Fails(int ioError) {
        const int64_t n = Count()++;
        if (n != FailAt()) return SQLITE_OK;
        return Code() == SQLITE_FULL ? SQLITE_FULL : ioError;
    }
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        namespace shim = testsupport::shim;
        File* f = reinterpret_cast<File*>(file);
        const int rc = shim::OpenBelow(Base(), f, name, flags, outFlags);
        if (!shim::Opened(rc, *f)) return rc;
        shim::PassThrough(*f);
        f->methods.xWrite = [](sqlite3_file* p, const void* in, int n, sqlite3_int64 at) {
            if (const int rc = Fails(SQLITE_IOERR_WRITE)) return rc;
            return shim::Real<File>(p)->pMethods->xWrite(shim::Real<File>(p), in, n, at);
        };
        f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
            if (const int rc = Fails(SQLITE_IOERR_TRUNCATE)) return rc;
            return shim::Real<File>(p)->pMethods->xTruncate(shim::Real<File>(p), size);
        };
        f->methods.xSync = [](sqlite3_file* p, int flags) {
            if (const int rc = Fails(SQLITE_IOERR_FSYNC)) return rc;
            return shim::Real<File>(p)->pMethods->xSync(shim::Real<File>(p), flags);
        };
        f->methods.iVersion = 1;
        return rc;
    }
};

class FailedCommit : public dbtest::StoreTest {
protected:
    void SetUp() override {
        if (testsupport::OnServerStore()) GTEST_SKIP() << "the store's files on this machine";
        dbtest::StoreTest::SetUp();
        db::CreateDatabaseFile(data + "scratch.mdb", dbtest::Scratch());
    }
    void TearDown() override {
        if (ws.InTransaction()) ws.Rollback();
        db::testing::ForgetIdleConnections();
        dbtest::StoreTest::TearDown();
    }
    // A customer in the store and a row of the scratch file, in one transaction; false when it failed.
    bool Record() {
        try {
            db::Database customers = ws.OpenDatabase(data + "customer.mdb");
            db::Database scratch = ws.OpenDatabase(data + "scratch.mdb");
            ws.BeginTrans();
            customers.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES ('C1', 'Ames')");
            scratch.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
            ws.CommitTrans();
            return true;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
            return false;
        }
    }
    int64_t Rows(const std::string& file, const std::string& table) {
        db::Database d = ws.OpenDatabase(data + file);
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) FROM [" + table + "]", db::dbOpenSnapshot);
        return rs.Fields(0).Value().toLong();
    }
    std::vector<std::string> SuperJournals() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find("-mj") != std::string::npos) out.push_back(e.path().filename());
        return out;
    }
    FailingDisk disk;
};

TEST_F(FailedCommit, AFailureAtAnyWriteLeavesBothFilesAsOneAndNoSuperJournal) {
    disk.arm(-1, SQLITE_OK);
    ASSERT_TRUE(Record());
    const int64_t changes = disk.changes();
    ASSERT_GT(changes, 4);
    for (int64_t k = 0; k < changes; ++k) {
        for (const int code : {SQLITE_FULL, SQLITE_IOERR}) {
            SCOPED_TRACE("change " + std::to_string(k + 1) + " of " + std::to_string(changes) +
                         (code == SQLITE_FULL ? ", full disk" : ", I/O error"));
            ws.OpenDatabase(data + "customer.mdb").Execute("DELETE FROM [customer]");
            ws.OpenDatabase(data + "scratch.mdb").Execute("DELETE FROM [Work]");
            db::testing::ForgetIdleConnections();
            disk.arm(k, code);
            const bool recorded = Record();
            disk.arm(-1, SQLITE_OK);
            db::testing::ForgetIdleConnections();
            const int64_t customers = Rows("customer.mdb", "customer"), work = Rows("scratch.mdb", "Work");
            EXPECT_EQ(customers, work);
            EXPECT_EQ(customers, recorded ? 1 : 0);
            EXPECT_EQ(SuperJournals(), std::vector<std::string>{});
        }
    }
}

// A super-journal a journal still names (a hot journal of a file no one has open) stays; one whose
// journals are gone, or name another, goes, once a commit over several files has failed.
TEST_F(FailedCommit, ASuperJournalAJournalStillNamesStays) {
    const std::string named = data + "store.db-mj0A1B2C3D", orphan = data + "store.db-mj4E5F6071",
                      other = data + "store.db-mj8293A4B5";
    const std::string journal = data + "other.mdb-journal";
    const auto list = [](const std::vector<std::string>& journals) {
        std::string bytes;
        for (const std::string& j : journals) bytes += j + std::string(1, '\0');
        return bytes;
    };
    testsupport::WriteBytes(named, list({journal}));
    testsupport::WriteBytes(orphan, list({data + "gone.mdb-journal"}));
    testsupport::WriteBytes(other, list({journal}));
    // The journal's end as SQLite writes it: the super-journal's name, its length and the sum of its
    // bytes (big-endian), and the journal's magic.
    std::string tail = std::string(512, '\0') + std::string("\0\0\0\x01", 4) + named;
    uint32_t sum = 0;
    for (const char c : named) sum += uint8_t(c);
    for (const uint32_t v : {uint32_t(named.size()), sum})
        for (int shift = 24; shift >= 0; shift -= 8) tail += char((v >> shift) & 0xFF);
    tail += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    testsupport::WriteBytes(journal, tail);

    disk.arm(-1, SQLITE_OK);
    ASSERT_TRUE(Record());
    const int64_t changes = disk.changes();
    ws.OpenDatabase(data + "customer.mdb").Execute("DELETE FROM [customer]");
    ws.OpenDatabase(data + "scratch.mdb").Execute("DELETE FROM [Work]");
    db::testing::ForgetIdleConnections();
    disk.arm(changes - 1, SQLITE_IOERR);
    EXPECT_FALSE(Record());
    disk.arm(-1, SQLITE_OK);
    EXPECT_EQ(SuperJournals(), std::vector<std::string>{"store.db-mj0A1B2C3D"});
    EXPECT_TRUE(fs::exists(journal));
}

}  // namespace failedcommit
