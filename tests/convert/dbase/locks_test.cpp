// A table held by another program: the engine waits and tries again, ten times, then gives 70.
#include <gtest/gtest.h>

#include <vector>

#include "convert/dbase/engine.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::EngineTest;

class LockTest : public EngineTest {
protected:
    // The length of each wait the engine asked for, in microseconds and in order; its size tells
    // how often a call tried again.
    std::vector<int64_t> waits;
    std::function<void()> atThirdWait;
    // Declared last, so it is taken down first: it writes to the two members above through this.
    rt::ScopedWaitHook hook{[this](int64_t micros) {
        waits.push_back(micros);
        // The wait is counted first, so this runs within the third one, before the fourth try. An
        // empty function would throw if called, hence the check.
        if (waits.size() == 3 && atThirdWait) atThirdWait();
    }};

    void SetUp() override { dbftest::Products().write(dir / "products.dbf"); }
    // The table must have been written already. It stays held while the returned handle is open,
    // so the caller has to keep it.
    files::FileHandle Hold() {
        return files::FileHandle::Open(dir / "products.dbf", files::Access::Read, files::Share::Exclusive, files::Create::MustExist);
    }
};

TEST_F(LockTest, ALockHeldThroughoutEndsWith70AfterTenWaits) {
    files::FileHandle held = Hold();
    const auto o = Open(dir / "products", 4);
    EXPECT_EQ(o.status, 70);
    EXPECT_EQ(dbase::DBErrorText(o.status), "Error 70\r\nRecord or file locking error");
    ASSERT_EQ(waits.size(), 10u);
    for (int64_t w : waits) {
        EXPECT_GE(w, 1001);
        EXPECT_LE(w, 21000);
    }
    EXPECT_EQ(Close(o.handle), 0) << "the slot taken before the open is freed";
}

TEST_F(LockTest, ALockReleasedAfterTheThirdWaitLetsTheOpenSucceed) {
    files::FileHandle held = Hold();
    atThirdWait = [&] { held.close(); };
    const auto o = Open(dir / "products", 4);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(waits.size(), 3u);
    EXPECT_EQ(ReadRecord(o.handle, 1).fields[1], "Widget    ");
}

TEST_F(LockTest, ATableHeldAgainstWritingOpensForReading) {
    files::FileHandle held =
        files::FileHandle::Open(dir / "products.dbf", files::Access::Read, files::Share::DenyWrite, files::Create::MustExist);
    const auto o = Open(dir / "products", 4);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(db.Slots[1].File.access(), files::Access::Read);
    EXPECT_EQ(ReadRecord(o.handle, 3).fields[1], "Sprocket  ");
}

// The hook is a plain function and cannot capture, so the number of reads still to fail stands
// outside it.
int failingReads = 0;
void FailingRead(const std::string&, int64_t) {
    if (failingReads > 0) {
        --failingReads;
        throw rt::RuntimeError(rt::err::kPermissionDenied);
    }
}

TEST_F(LockTest, ReadsAreTriedAgainTheSameWay) {
    const auto o = Open(dir / "products", 4);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(ReadRecord(o.handle, 2).status, 0);
    files::SetReadHook(&FailingRead);

    // Two reads fail and the third gives the record, so two waits.
    failingReads = 2;
    auto r = ReadRecord(o.handle, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.fields[1], "Widget    ");
    EXPECT_EQ(waits.size(), 2u);

    // More failures than the engine has tries, so it gives up after its tenth wait.
    failingReads = 1000;
    waits.clear();
    r = ReadRecord(o.handle, 3);
    EXPECT_EQ(r.status, 70);
    EXPECT_EQ(waits.size(), 10u);
    // Record 1 was the last one read; the failed read of record 3 must not move the table to it.
    EXPECT_EQ(db.Slots[1].CurrentRecord, 1) << "a failed read keeps the current record";
    // The hook outlasts this test unless taken off, and the failures left over would strike later
    // reads.
    files::SetReadHook(nullptr);
    failingReads = 0;
}

}  // namespace
