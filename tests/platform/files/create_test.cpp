// The one way a file is created: never through what holds its name, made new with the suite's mode
// whatever the umask, synced before its rename and its folder after, nothing under the name when a step
// fails, and another user's moves between the steps caught. The reading open never opens anything but a
// regular file and never blocks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDataStream>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/create.h"
#include "platform/files/createddevice.h"
#include "platform/runtime/errors.h"
#include "tests/support/small_disk.h"
#include "tests/support/support.h"

namespace createtest {

namespace fs = std::filesystem;
using files::CreatedFile;
using files::CreateStep;
using files::Way;

struct UmaskScope {
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

struct HookScope {
    explicit HookScope(files::CreateStepHook hook) { files::SetCreateStepHook(std::move(hook)); }
    ~HookScope() { files::SetCreateStepHook({}); }
};

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct Failure {
    int number = 0;
    std::string text;
};

Failure FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {};
}

void Create(const std::string& path, Way way, std::string_view bytes, mode_t mode = files::kFileMode) {
    CreatedFile out = CreatedFile::At(path, {.way = way, .mode = mode});
    out.write(bytes);
    out.commit();
}

const char* NameOf(Way way) {
    return way == Way::New ? "New" : way == Way::NewWhole ? "NewWhole" : "ReplaceWhole";
}

constexpr Way kWays[] = {Way::New, Way::NewWhole, Way::ReplaceWhole};

TEST(CreatedFiles, EveryWayMakesTheModeAskedWhateverTheUmask) {
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        const UmaskScope scope(mask);
        testsupport::TempDir dir;
        for (const Way way : kWays) {
            for (const mode_t mode : {mode_t(0660), mode_t(0600)}) {
                SCOPED_TRACE(std::string(NameOf(way)) + " " + std::to_string(mode) + " under " + std::to_string(mask));
                const std::string path = dir / (std::string(NameOf(way)) + std::to_string(mode));
                Create(path, way, "bytes", mode);
                EXPECT_EQ(ModeOf(path), mode);
                EXPECT_EQ(testsupport::ReadBytes(path), "bytes");
            }
        }
        EXPECT_EQ(Names(dir.path()).size(), 6u) << "no temporary name is left";
    }
    // A replacement may keep the mode of the file it replaces, less others' access.
    testsupport::TempDir dir;
    const std::string kept = dir / "sysdef.tvy";
    testsupport::WriteBytes(kept, "old");
    ::chmod(kept.c_str(), 0646);
    CreatedFile out = CreatedFile::At(kept, {.way = Way::ReplaceWhole, .keepReplacedMode = true});
    out.write("new");
    out.commit();
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_EQ(testsupport::ReadBytes(kept), "new");
}

// A link (dangling or to a file), a FIFO or a folder at the name: refused whatever the way, and nothing
// followed, made or left; a plain file is refused except by a replacement.
TEST(CreatedFiles, ANameHeldByAnythingButAPlainFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* held;
        std::function<void(const std::string& at, const fs::path& dir)> plant;
    };
    const Case cases[] = {
        {"a dangling link", [](const std::string& at, const fs::path& dir) { fs::create_symlink(dir / "his", at); }},
        {"a link to a file",
         [](const std::string& at, const fs::path& dir) {
             testsupport::WriteBytes(dir / "his", "his");
             fs::create_symlink(dir / "his", at);
         }},
        {"a FIFO", [](const std::string& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        {"a folder", [](const std::string& at, const fs::path&) { fs::create_directory(at); }},
    };
    for (const Case& c : cases) {
        for (const Way way : kWays) {
            SCOPED_TRACE(std::string(c.held) + ", " + NameOf(way));
            testsupport::TempDir dir;
            const std::string at = dir / "addresses.csv";
            c.plant(at, dir.path());
            const std::vector<std::string> before = Names(dir.path());
            const Failure f = FailureOf([&] { Create(at, way, "Smith,Anne"); });
            EXPECT_EQ(f.number, rt::err::kFileAlreadyExists);
            EXPECT_EQ(f.text, at + " is not a plain file (a link or another kind of name holds it); nothing was "
                                   "written there.");
            EXPECT_EQ(Names(dir.path()), before);
            if (fs::exists(dir.path() / "his")) {
                EXPECT_EQ(testsupport::ReadBytes(dir.path() / "his"), "his");
            }
        }
    }
    testsupport::TempDir dir;
    const std::string at = dir / "addresses.csv";
    for (const Way way : {Way::New, Way::NewWhole}) {
        testsupport::WriteBytes(at, "old");
        const Failure f = FailureOf([&] { Create(at, way, "new"); });
        EXPECT_EQ(f.number, rt::err::kFileAlreadyExists) << NameOf(way);
        EXPECT_EQ(f.text, at + ": File exists");
        EXPECT_EQ(testsupport::ReadBytes(at), "old");
    }
    Create(at, Way::ReplaceWhole, "new");
    EXPECT_EQ(testsupport::ReadBytes(at), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"addresses.csv"});
}

// The file is on the disk before its name is, and the name before Commit returns: the steps in order, and
// nothing under the name until the rename.
TEST(CreatedFiles, CommitSyncsTheFileBeforeItsRenameAndTheFolderAfter) {
    const std::vector<std::pair<Way, std::vector<CreateStep>>> cases = {
        {Way::New, {CreateStep::Open, CreateStep::Write, CreateStep::Write, CreateStep::SyncFile, CreateStep::Close,
                    CreateStep::SyncFolder}},
        {Way::NewWhole, {CreateStep::Open, CreateStep::Write, CreateStep::Write, CreateStep::SyncFile,
                         CreateStep::Close, CreateStep::Rename, CreateStep::SyncFolder}},
        {Way::ReplaceWhole, {CreateStep::Open, CreateStep::Write, CreateStep::Write, CreateStep::SyncFile,
                             CreateStep::Close, CreateStep::Rename, CreateStep::SyncFolder}},
    };
    for (const auto& [way, expected] : cases) {
        SCOPED_TRACE(NameOf(way));
        testsupport::TempDir dir;
        const std::string at = dir / "receipt.pdf";
        if (way == Way::ReplaceWhole) testsupport::WriteBytes(at, "old");
        std::vector<CreateStep> steps;
        std::vector<std::string> atStep;
        HookScope hook([&](CreateStep step, const std::string&) {
            steps.push_back(step);
            atStep.push_back(fs::exists(at) ? testsupport::ReadBytes(at) : "<none>");
            return 0;
        });
        CreatedFile out = CreatedFile::At(at, {.way = way});
        out.write("%PDF");
        out.write("-1.4");
        out.commit();
        EXPECT_EQ(steps, expected);
        const std::string before = way == Way::ReplaceWhole ? "old" : "<none>";
        for (size_t i = 0; way != Way::New && i + 1 < atStep.size(); ++i) {
            EXPECT_EQ(atStep[i], before) << "step " << i;
        }
        EXPECT_EQ(atStep.back(), "%PDF-1.4");
        EXPECT_EQ(testsupport::ReadBytes(at), "%PDF-1.4");
    }
}

// Any step that fails: the error says why, and nothing stands under the name (a replacement leaves the
// old file whole), nor any temporary name.
TEST(CreatedFiles, AFailedStepLeavesNothingUnderTheNameAndSaysWhy) {
    struct Case {
        CreateStep step;
        int error;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {CreateStep::Open, ENOSPC, rt::err::kDiskFull, ": No space left on device"},
        {CreateStep::Write, ENOSPC, rt::err::kDiskFull, ": No space left on device"},
        {CreateStep::Write, EDQUOT, rt::err::kDiskFull, ": Disk quota exceeded"},
        {CreateStep::SyncFile, EIO, 57, ": Input/output error (sync)"},
        {CreateStep::Close, ENOSPC, rt::err::kDiskFull, ": No space left on device (close)"},
        {CreateStep::Rename, EACCES, rt::err::kPathFileAccess, ": Permission denied (rename)"},
        {CreateStep::SyncFolder, EIO, 57, ": Input/output error (sync of its folder)"},
    };
    for (const Case& c : cases) {
        for (const Way way : kWays) {
            if (c.step == CreateStep::Rename && way == Way::New) continue;
            SCOPED_TRACE(std::string(NameOf(way)) + " failing at step " + std::to_string(int(c.step)));
            testsupport::TempDir dir;
            const std::string at = dir / "QBIMPORT.IIF";
            if (way == Way::ReplaceWhole) testsupport::WriteBytes(at, "old");
            HookScope hook([&](CreateStep step, const std::string&) { return step == c.step ? c.error : 0; });
            const Failure f = FailureOf([&] { Create(at, way, std::string(5000, 'x')); });
            EXPECT_EQ(f.number, c.number);
            EXPECT_EQ(f.text, at + c.text);
            if (way == Way::ReplaceWhole && c.step != CreateStep::SyncFolder) {
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"QBIMPORT.IIF"});
                EXPECT_EQ(testsupport::ReadBytes(at), "old");
            } else if (way == Way::ReplaceWhole) {
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"QBIMPORT.IIF"});
                EXPECT_EQ(testsupport::ReadBytes(at), std::string(5000, 'x'));
            } else {
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
            }
        }
    }
}

// A real full disk: a small file system of its own (where this test may mount one).
TEST(CreatedFiles, AFullDiskLeavesNothingUnderTheName) {
    testsupport::TempDir dir;
    const std::string small = dir / "small";
    const testsupport::SmallDisk disk(small);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    for (const Way way : kWays) {
        SCOPED_TRACE(NameOf(way));
        const Failure f = FailureOf([&] { Create(small + "/export.csv", way, std::string(1 << 20, 'x')); });
        EXPECT_EQ(f.number, rt::err::kDiskFull);
        EXPECT_EQ(f.text, small + "/export.csv: No space left on device");
        EXPECT_EQ(Names(small), std::vector<std::string>{});
    }
}

// Another user, between the program's steps: renames the temporary file aside and links its name to his
// own file; plants a file at the name; moves the folder aside and puts a link to his folder in its place.
TEST(CreatedFiles, AnotherUsersMovesBetweenTheStepsAreCaught) {
    {
        SCOPED_TRACE("the temporary file renamed aside and a link in its place");
        testsupport::TempDir dir;
        const std::string at = dir / "customers.txt";
        testsupport::WriteBytes(dir / "his", "his");
        CreatedFile out = CreatedFile::At(at, {.way = Way::NewWhole});
        out.write("Smith,Anne");
        for (const std::string& n : Names(dir.path()))
            if (n.find(".tmp~") != std::string::npos) {
                fs::rename(dir.path() / n, dir.path() / "aside");
                fs::create_symlink(dir.path() / "his", dir.path() / n);
            }
        const Failure f = FailureOf([&] { out.commit(); });
        EXPECT_EQ(f.number, rt::err::kPathFileAccess);
        EXPECT_EQ(f.text, at + " was not written: its temporary file was moved or replaced while it was written.");
        EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
        EXPECT_EQ(testsupport::ReadBytes(dir.path() / "his"), "his");
    }
    {
        SCOPED_TRACE("a file planted at the name meanwhile");
        testsupport::TempDir dir;
        const std::string at = dir / "receipt.pdf";
        CreatedFile out = CreatedFile::At(at, {.way = Way::NewWhole});
        out.write("%PDF");
        testsupport::WriteBytes(at, "planted");
        EXPECT_EQ(FailureOf([&] { out.commit(); }).number, rt::err::kFileAlreadyExists);
        EXPECT_EQ(testsupport::ReadBytes(at), "planted");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"receipt.pdf"});
    }
    {
        SCOPED_TRACE("the folder moved aside and a link to his folder in its place");
        testsupport::TempDir dir;
        fs::create_directories(dir.path() / "backup");
        fs::create_directories(dir.path() / "his");
        const files::Folder folder = files::Folder::Open(dir / "backup");
        fs::rename(dir.path() / "backup", dir.path() / "aside");
        fs::create_directory_symlink(dir.path() / "his", dir.path() / "backup");
        CreatedFile out = CreatedFile::In(folder, "store.db", {.way = Way::NewWhole});
        out.write("SQLite");
        out.commit();
        EXPECT_EQ(Names(dir.path() / "his"), std::vector<std::string>{});
        EXPECT_EQ(testsupport::ReadBytes(dir.path() / "aside/store.db"), "SQLite");
    }
}

// Where the file system has no no-replace rename: a hard link at the name, then the temporary name goes.
TEST(CreatedFiles, TheNoReplaceRenameFallsBackToAHardLink) {
    testsupport::TempDir dir;
    const std::string at = dir / "receipt.pdf";
    bool plant = false;
    HookScope hook([&](CreateStep step, const std::string&) {
        if (step != CreateStep::Rename) return 0;
        if (plant) testsupport::WriteBytes(at, "planted");
        return EINVAL;
    });
    Create(at, Way::NewWhole, "%PDF");
    EXPECT_EQ(testsupport::ReadBytes(at), "%PDF");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"receipt.pdf"});
    fs::remove(at);
    plant = true;
    EXPECT_EQ(FailureOf([&] { Create(at, Way::NewWhole, "%PDF"); }).number, rt::err::kFileAlreadyExists);
    EXPECT_EQ(testsupport::ReadBytes(at), "planted");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"receipt.pdf"});
}

// Qt writes through the file's own descriptor; a write that fails reaches Commit even where Qt let it pass.
// A finished file moved from a folder of the program's own into another: renamed and synced where both
// lie on one file system, written afresh (the suite's mode, whatever the umask) where they do not, and
// never over anything that holds the name, a link included.
TEST(PlacedFiles, AFileIsRenamedOrWrittenAfreshAndNeverReplacesAName) {
    testsupport::TempDir tmp;
    const UmaskScope mask(077);
    const fs::path own = tmp.path() / "own", into = tmp.path() / "into";
    fs::create_directories(own);
    fs::create_directories(into);
    const struct Case {
        const char* what;
        int renameFails;  // the errno the rename gets
        std::function<void()> before;
        bool placed;
        std::vector<std::string> steps;
    } cases[] = {
        {"on one file system", 0, [] {}, true, {"SyncFile work", "Rename work", "SyncFolder "}},
        {"on another file system", EXDEV, [] {}, true,
         {"SyncFile work", "Rename work", "Open ", "Write ", "SyncFile ", "Close ", "Rename ", "SyncFolder "}},
        {"a link at the name", 0, [&] { fs::create_symlink(tmp.path() / "his", into / "db.mdb"); }, false,
         {"SyncFile work", "Rename work"}},
        {"a plain file at the name, on another file system", EXDEV,
         [&] { testsupport::WriteBytes(into / "db.mdb", "his"); }, false, {"SyncFile work", "Rename work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(into);
        fs::create_directories(into);
        testsupport::WriteBytes(own / "work", "the compacted copy");
        fs::permissions(own / "work", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::group_write, fs::perm_options::replace);
        c.before();
        std::vector<std::string> steps;
        const HookScope hook([&](CreateStep step, const std::string& name) {
            static const char* names[] = {"Open", "Write", "SyncFile", "Close", "Rename", "SyncFolder"};
            // The temporary name's digits are its own: only the names this test chose are kept.
            const std::string shown = name == "work" ? name : "";
            if (steps.empty() || steps.back() != std::string(names[int(step)]) + " " + shown)
                steps.push_back(std::string(names[int(step)]) + " " + shown);
            return step == CreateStep::Rename && name == "work" ? c.renameFails : 0;
        });
        const files::Folder from = files::Folder::Open(own.string()), to = files::Folder::Open(into.string());
        EXPECT_EQ(files::PlaceNew(from, "work", to, "db.mdb"), c.placed);
        EXPECT_EQ(steps, c.steps);
        if (c.placed) {
            EXPECT_EQ(testsupport::ReadBytes(into / "db.mdb"), "the compacted copy");
            EXPECT_EQ(ModeOf((into / "db.mdb").string()), 0660u);
            EXPECT_EQ(Names(into), std::vector<std::string>{"db.mdb"});
        } else {
            EXPECT_FALSE(fs::exists(tmp.path() / "his"));
            EXPECT_EQ(fs::exists(own / "work"), true);
        }
    }
}

TEST(CreatedFiles, AQtDeviceWritesThroughTheDescriptor) {
    testsupport::TempDir dir;
    const std::string at = dir / "labels.dat";
    {
        CreatedFile out = CreatedFile::At(at, {.way = Way::NewWhole});
        files::CreatedDevice device(out);
        QDataStream stream(&device);
        stream.writeRawData("ABCDEF", 6);
        ASSERT_TRUE(device.seek(2));
        stream.writeRawData("cd", 2);
        out.commit();
    }
    EXPECT_EQ(testsupport::ReadBytes(at), "ABcdEF");
    fs::remove(at);
    CreatedFile out = CreatedFile::At(at, {.way = Way::NewWhole});
    files::CreatedDevice device(out);
    {
        HookScope hook([](CreateStep step, const std::string&) { return step == CreateStep::Write ? ENOSPC : 0; });
        EXPECT_EQ(device.write("ABCDEF", 6), -1);
        EXPECT_EQ(device.errorString().toStdString(), at + ": No space left on device");
    }
    const Failure f = FailureOf([&] { out.commit(); });
    EXPECT_EQ(f.number, rt::err::kDiskFull);
    EXPECT_EQ(f.text, at + ": No space left on device (write)");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
}

// A reading open: a regular file only, never through a link, and a FIFO refused at once (no writer is
// ever coming: an open that waited would hang here).
TEST(ReadingOpen, OnlyARegularFileOpensAndNothingBlocks) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir / "POS1.OUT", "APPROVED");
    fs::create_symlink(dir / "POS1.OUT", dir / "link.out");
    ASSERT_EQ(::mkfifo((dir / "fifo.out").c_str(), 0666), 0);
    fs::create_directory(dir / "folder.out");
    for (const char* name : {"link.out", "fifo.out", "folder.out"}) {
        const Failure f = FailureOf([&] { ::close(files::OpenForReading(dir / name)); });
        EXPECT_EQ(f.number, rt::err::kFileAlreadyExists) << name;
        EXPECT_EQ(f.text, (dir / name) + " is not a plain file (a link, a FIFO, a folder or a device holds the "
                                          "name); it is not read.");
    }
    EXPECT_EQ(FailureOf([&] { files::OpenForReading(dir / "missing.out"); }).number, rt::err::kFileNotFound);
    const int fd = files::OpenForReading(dir / "POS1.OUT");
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    char bytes[16] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 8);
    EXPECT_STREQ(bytes, "APPROVED");
    ::close(fd);
    const files::Folder folder = files::Folder::Open(dir.str());
    EXPECT_EQ(FailureOf([&] { ::close(files::OpenForReadingIn(folder, "fifo.out")); }).number,
              rt::err::kFileAlreadyExists);
}

// A file whose name is settled at the end, under a temporary name of the caller's: at the last step before
// it is put in place, what the name holds is one of: nothing, the file agreed to replace, that file changed
// since, another file put in its place, a link, a FIFO. Only nothing or the agreed file, unchanged, take
// it; anything else is left as it was, and the file, still whole under its temporary name, takes the next
// name tried. A taken temporary name is refused as a taken name.
TEST(CreatedFiles, ANameSettledAtTheEndReplacesOnlyTheAgreedFile) {
    enum class At { Nothing, Agreed, Changed, Another, Link, Fifo };
    for (const At at : {At::Nothing, At::Agreed, At::Changed, At::Another, At::Link, At::Fifo}) {
        SCOPED_TRACE(static_cast<int>(at));
        testsupport::TempDir dir;
        const fs::path name = dir / "day.pdf";
        testsupport::WriteBytes(name, "agreed");
        const files::Folder folder = files::Folder::Open(dir.str());
        const std::optional<files::FileKey> agreed = files::KeyOf(folder, "day.pdf");
        ASSERT_TRUE(agreed);
        CreatedFile out = CreatedFile::In(folder, "day.pdf", {.way = Way::ReplaceWhole, .temporaryName = "day.pdf.part"});
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"day.pdf", "day.pdf.part"}));
        EXPECT_EQ(FailureOf([&] { CreatedFile::In(folder, "day.pdf", {.way = Way::ReplaceWhole, .temporaryName = "day.pdf.part"}); }).number,
                  rt::err::kFileAlreadyExists);
        out.write("new");
        HookScope hook([&](CreateStep step, const std::string&) {
            if (step != CreateStep::Rename) return 0;
            if (at != At::Agreed && at != At::Changed) fs::rename(name, dir / "aside");
            if (at == At::Changed) {
                struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
                ::utimensat(AT_FDCWD, name.c_str(), times, 0);
            }
            if (at == At::Another) testsupport::WriteBytes(name, "his");
            if (at == At::Link) fs::create_symlink(dir / "aside", name);
            if (at == At::Fifo) ::mkfifo(name.c_str(), 0666);
            return 0;
        });
        const bool placed = out.commitAs("day.pdf", agreed);
        EXPECT_EQ(placed, at == At::Nothing || at == At::Agreed);
        if (placed) {
            EXPECT_EQ(testsupport::ReadBytes(name), "new");
            continue;
        }
        const fs::file_status held = fs::symlink_status(name);
        EXPECT_EQ(held.type(), at == At::Link ? fs::file_type::symlink : at == At::Fifo ? fs::file_type::fifo : fs::file_type::regular);
        if (at == At::Changed || at == At::Another) {
            EXPECT_EQ(testsupport::ReadBytes(name), at == At::Changed ? "agreed" : "his");
        }
        EXPECT_EQ(testsupport::ReadBytes(dir / "day.pdf.part"), "new");
        ASSERT_TRUE(out.commitAs("day-2.pdf", agreed));
        EXPECT_EQ(testsupport::ReadBytes(dir / "day-2.pdf"), "new");
        EXPECT_EQ(ModeOf(dir / "day-2.pdf"), 0660u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "day.pdf.part")));
    }
}

}  // namespace createtest
