// A FIFO where a file is looked for (put there by another user of a folder others can write) is never
// opened so that the program waits for a writer: it is deleted as a name, and an open of it is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "platform/files/cells.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/reading.h"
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

// What a reader of a file the suite did not write meets at the file's name: a FIFO (which an open for
// reading would wait on for ever), a device (/dev/zero reads for ever), a file grown huge (a sparse file of
// 64 GB). Each reader refuses it, without waiting and without reading it, and says why.
TEST(OutsideNames, FifosDevicesAndHugeFilesAreRefusedUnreadAndUnwaited) {
    testsupport::TempDir dir;
    const std::string fifo = dir / "platform.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir / "printers.ini";
    testsupport::WriteBytes(huge, "x");
    std::filesystem::resize_file(huge, std::uintmax_t(64) << 30);

    auto errorOf = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return "read";
    };
    std::string text;
    // A FIFO: every reader, without a writer.
    EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] { text = errorOf([&] { (void)files::ReadWholeFile(fifo); }); }));
    EXPECT_EQ(text, "58 " + fifo + " is not a plain file (a link, a FIFO, a folder or a device holds the name); it is "
                                   "not read.");
    EXPECT_TRUE(EndsWithoutAWriter(fifo, [&] {
        text = errorOf([&] {
            files::FileTable t;
            t.Open(fifo, files::Mode::Input, 1);
        });
    }));
    EXPECT_EQ(text, "75 " + fifo + " is not a plain file (a FIFO, a device or a socket): only a plain file is opened.");

    // A device: refused at the open, never read.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(errorOf([&] {
                      files::FileTable t;
                      t.Open(device, files::Mode::Input, 1);
                  }),
                  std::string("75 ") + device + " is not a plain file (a FIFO, a device or a socket): only a plain file is "
                                               "opened.");
        EXPECT_EQ(errorOf([&] { (void)files::ReadWholeFile(device); }),
                  std::string("58 ") + device + " is not a plain file (a link, a FIFO, a folder or a device holds the "
                                               "name); it is not read.");
    }

    // 64 GB: refused by its length, nothing allocated for it.
    const std::string tooLarge = "517 " + huge + " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file "
                                                 "of its kind holds: it is damaged, or not the file its name says.";
    EXPECT_EQ(errorOf([&] { (void)files::ReadWholeFile(huge); }), tooLarge);
    EXPECT_EQ(errorOf([&] {
                  (void)files::FileHandle::Open(huge, files::Access::Read, files::Share::Shared, files::Create::MustExist)
                      .readAll();
              }),
              tooLarge);
    // A settings file read statement by statement: refused at its open, never read to its end.
    EXPECT_EQ(errorOf([&] {
                  files::FileTable t;
                  t.Open(huge, files::Mode::Input, 1, {.encoding = files::Encoding::UserText});
              }),
              tooLarge);
    // A file of cells reads its layout and no further: the marker is not there, so it is damaged.
    const files::CellFile cells =
        files::CellFile::Open(huge, {30000, 29999}, files::Access::Read, files::Share::Shared, false);
    EXPECT_EQ(cells.state(), files::CellState::NoMarker);
    EXPECT_EQ(cells.bytes().size(), 30000u);
    // A small file is read whole, and a bound of its own refuses one past it.
    testsupport::WriteBytes(dir / "small.ini", "host=srv\r\n");
    EXPECT_EQ(files::ReadWholeFile(dir / "small.ini"), "host=srv\r\n");
    EXPECT_EQ(errorOf([&] { (void)files::ReadWholeFile(dir / "small.ini", 4); }),
              "517 " + (dir / "small.ini") + " is 10 bytes long, more than the 4 bytes a file of its kind holds: it is "
                                             "damaged, or not the file its name says.");
    EXPECT_EQ(errorOf([&] { (void)files::ReadWholeFile(dir / "none.ini"); }).substr(0, 3), "53 ");
}

}  // namespace
