// Every writer of the file layer, failed at each of its steps in turn (the layer's events, files/seam.h) and
// on a real file system that is full: a write to a name that held nothing leaves nothing under that name,
// and no temporary name, once the writer is done with it; a whole write leaves nothing under it at any time
// before it is whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/cells.h"
#include "platform/files/create.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/seam.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace failedwrites {

namespace fs = std::filesystem;
namespace seam = files::seam;
using files::Mode;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Where a writer puts its bytes: `name` in `folder`; `aside` is a folder of the test's own on the disk the
// test runs on, for a writer's source or work files.
struct Target {
    fs::path folder;
    std::string name;
    std::string bytes;
    fs::path aside;
    std::string path() const { return (folder / name).string(); }
};

// A writer as its callers use it: each ends what it began (closes, abandons or lets its object go) however
// the write ends. `whole`: nothing stands under the name before the write is whole.
struct Writer {
    const char* what;
    bool whole;
    std::function<void(const Target&)> write;
};

void ThroughTable(const Target& at, Mode mode, const files::OpenOptions& options) {
    files::FileTable t;
    try {
        t.Open(at.path(), mode, 1, options);
        if (mode == Mode::Binary) t.PutBytes(1, 1, at.bytes);
        else t.Print(1, {at.bytes, files::kSemi});
        t.Close(1);
    } catch (const rt::RuntimeError&) {
        if (t.IsOpen(1)) t.Abandon(1);
        throw;
    }
}

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"a whole output", true, [](const Target& at) { ThroughTable(at, Mode::Output, {.replaceWhole = true}); }},
        {"a whole output held exclusively", true,
         [](const Target& at) {
             ThroughTable(at, Mode::Output, {.share = files::Share::Exclusive, .replaceWhole = true, .storeFile = true});
         }},
        {"an output in place", false, [](const Target& at) { ThroughTable(at, Mode::Output, {}); }},
        {"an append", false, [](const Target& at) { ThroughTable(at, Mode::Append, {}); }},
        {"a binary write", false, [](const Target& at) { ThroughTable(at, Mode::Binary, {}); }},
        {"ReplaceFile", true, [](const Target& at) { files::ReplaceFile(at.path(), at.bytes); }},
        {"UpdateFile", false,
         [](const Target& at) { files::UpdateFile(at.path(), [&](const std::string&) { return at.bytes; }); }},
        {"FileCopy", true,
         [](const Target& at) {
             testsupport::WriteBytes(at.aside / "source.txt", at.bytes);
             files::FileCopy((at.aside / "source.txt").string(), at.path());
         }},
        {"ReplaceThrough", true, [](const Target& at) { files::ReplaceThrough(at.path(), at.bytes); }},
        {"WriteNewFile", false, [](const Target& at) { files::WriteNewFile(at.path(), at.bytes); }},
        {"a cell file made where it was missing", false,
         [](const Target& at) {
             files::CellFile::Open(at.path(), {static_cast<int64_t>(at.bytes.size()), 1}, files::Access::ReadWrite,
                                   files::Share::Exclusive, true);
         }},
        {"PlaceNew", true,
         [](const Target& at) {
             fs::create_directories(at.aside / "work");
             testsupport::WriteBytes(at.aside / "work/made", at.bytes);
             if (!files::PlaceNew(files::Folder::Open(at.aside / "work"), "made", files::Folder::Open(at.folder), at.name))
                 throw rt::RuntimeError(rt::err::kFileAlreadyExists);
         }},
    };
    return writers;
}

// Fails the layer's k-th write event with an errno; at every event it looks whether the name holds a file
// that is not whole (shorter than `whole` bytes).
class FailAt : public seam::Watcher {
public:
    FailAt(int64_t k, int error, std::string watched, size_t whole)
        : k_(k), error_(error), watched_(std::move(watched)), whole_(whole) {}
    int at(seam::Event event, const std::string&, int64_t, const seam::Site&) override {
        struct stat st {};
        if (::lstat(watched_.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) < whole_) heldPart = true;
        if (!seam::IsWriteEvent(event)) return 0;
        return writes++ == k_ ? error_ : 0;
    }
    int64_t writes = 0;
    bool heldPart = false;

private:
    int64_t k_;
    int error_;
    std::string watched_;
    size_t whole_;
};

struct Watching {
    explicit Watching(seam::Watcher* w) { seam::Watch(w); }
    ~Watching() { seam::Watch(nullptr); }
};

TEST(FailedWrites, AWriteFailedAtAnyStepLeavesNothingWhereTheNameHeldNothing) {
    const std::string bytes(3000, 'x');
    for (const Writer& w : Writers()) {
        // The clean write, for the count of its steps.
        int64_t steps = 0;
        {
            testsupport::TempDir dir;
            fs::create_directory(dir.path() / "out");
            FailAt none(-1, 0, dir / "out/export.csv", bytes.size());
            {
                Watching watching(&none);
                w.write({dir.path() / "out", "export.csv", bytes, dir.path()});
            }
            steps = none.writes;
            ASSERT_TRUE(fs::exists(dir.path() / "out/export.csv")) << w.what;
            if (w.whole) {
                EXPECT_FALSE(none.heldPart) << w.what << ": the name held a file before the write was whole";
            }
        }
        ASSERT_GT(steps, 0) << w.what;
        for (int64_t k = 0; k < steps; ++k) {
            for (const int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(std::string(w.what) + ", step " + std::to_string(k + 1) + " of " + std::to_string(steps) +
                             " failing with " + std::strerror(error));
                testsupport::TempDir dir;
                const fs::path out = dir.path() / "out";
                fs::create_directory(out);
                FailAt fail(k, error, (out / "export.csv").string(), bytes.size());
                bool failed = false;
                {
                    Watching watching(&fail);
                    try {
                        w.write({out, "export.csv", bytes, dir.path()});
                    } catch (const rt::RuntimeError& e) {
                        failed = true;
                        EXPECT_EQ(e.number(), error == ENOSPC ? rt::err::kDiskFull : 57);
                        // The box that shows it names the file the write was for, never a temporary one.
                        EXPECT_EQ(e.description().find((out / "export.csv: ").string()), 0u) << e.description();
                    }
                }
                EXPECT_TRUE(failed);
                EXPECT_EQ(Names(out), std::vector<std::string>{});
                if (w.whole) {
                    EXPECT_FALSE(fail.heldPart) << "the name held a file before the write was whole";
                }
            }
        }
    }
}

// A small file system of its own, filled to `free` bytes (where this test may mount one).
class FullFolder {
public:
    explicit FullFolder(const fs::path& at) : at_(at) {
        fs::create_directory(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFolder() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills the file system to within `free` bytes of full (a filler beside the folder the writers use).
    void fill(int64_t free) {
        const std::string filler = (at_ / ".filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        fs::resize_file(filler, std::max<int64_t>(0, static_cast<int64_t>(fs::file_size(filler)) - free));
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(FailedWrites, AFullFileSystemLeavesNothingWhereTheNameHeldNothing) {
    for (const int64_t free : {int64_t(0), int64_t(4096), int64_t(20000)}) {
        for (const Writer& w : Writers()) {
            SCOPED_TRACE(std::string(w.what) + " with " + std::to_string(free) + " bytes free");
            testsupport::TempDir dir;
            FullFolder small(dir.path() / "small");
            if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
            const fs::path out = dir.path() / "small/out";
            fs::create_directory(out);
            small.fill(free);
            try {
                w.write({out, "export.csv", std::string(64 * 1024, 'x'), dir.path()});
                ADD_FAILURE() << "no error";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), rt::err::kDiskFull) << e.description();
                EXPECT_EQ(e.description().find((out / "export.csv: ").string()), 0u) << e.description();
            }
            EXPECT_EQ(Names(out), std::vector<std::string>{});
        }
    }
}

}  // namespace failedwrites
