// A FIFO where a file is looked for (put there by another user of a folder others can write) is never
// opened so that the program waits for a writer: it is deleted as a name, and an open of it is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

// Runs the step on a thread; when it has not ended after a minute, opens the FIFO for writing until it
// ends (so that a step held in an open goes on) and gives false: the test fails instead of hanging.
bool EndsWithoutAWriter(const std::string& fifo, const std::function<void()>& step) {
    std::future<void> done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    return false;
}

int FifoErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(FifoNames, AreDeletedAsNamesAndNeverOpenedToWait) {
    testsupport::TempDir dir;
    const std::string fifo = dir / "POS1.OUT";
    // Read-only for the owner too: an open for reading and writing is refused and the read-only open is tried.
    for (const mode_t mode : {mode_t{0600}, mode_t{0400}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::mkfifo(fifo.c_str(), mode), 0);
        int error = 0;
        EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] {
            error = FifoErrorOf([&] { (void)files::FileHandle::Open(fifo, files::Access::Read, files::Share::Shared,
                                                                files::Create::MustExist); });
        }));
        EXPECT_EQ(error, rt::err::kPathFileAccess);
        EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] { EXPECT_FALSE(files::FileInUse(fifo)); }));
        EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] { files::Kill(fifo); }));
        struct stat st;
        EXPECT_NE(::lstat(fifo.c_str(), &st), 0);
        ::unlink(fifo.c_str());
    }
}

}  // namespace
