// One copy of each small program per machine: a second copy is refused, in the program's own words,
// while another process holds the program's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/onecopy.h"
#include "platform/ui/testing.h"
#include "tests/support/lock_holder.h"
#include "tests/support/support.h"

POS_TEST_CHILD(hold_program_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

// A copy started by a user of its own: his runtime folder, the program folder, the program.
POS_TEST_CHILD(hold_station_lock) {
    ::setenv("XDG_RUNTIME_DIR", args.at(0).c_str(), 1);
    return testsupport::HoldInstanceLock(dev::InstanceLock::StationLockFolder(args.at(1)), args.at(2));
}

namespace {

TEST(OneCopy, ASecondCopyOfEachSmallProgramIsRefusedInItsOwnWords) {
    testsupport::TempDir locks;
    ui::test::PromptScript prompts;
    const struct {
        const char* program;
        const char* refusal;
    } cases[] = {
        {"lanfix", "Selvo 2000 Network Setup is already running."},
        {"pellum", "Code Name: Vixel is already running."},
        {"mervane", "Selvo 2000 Data Integrator is already running."},
        {"convert", "Selvo 2000 Conversion Routines is already running."},
    };
    for (const auto& c : cases) {
        {
            testsupport::Child first("hold_program_lock", {locks.str(), c.program});
            ASSERT_EQ(first.readLine(), "held");
            prompts.ExpectBox(c.refusal).icon(ui::Icon::Information).buttons(ui::vbOKOnly).title("Selvo 2000");
            EXPECT_EQ(suite::TakeProgramLock(c.program, locks.str()), nullptr) << c.program;
            prompts.verify();
            first.writeLine("done");
            EXPECT_EQ(first.wait(), 0);
        }
        // Once the first copy has ended, the next one runs, and holds the lock in its turn.
        auto lock = suite::TakeProgramLock(c.program, locks.str());
        ASSERT_NE(lock, nullptr) << c.program;
        testsupport::Child second("hold_program_lock", {locks.str(), c.program});
        EXPECT_EQ(second.readLine(), "refused") << c.program;
        second.writeLine("done");
        EXPECT_EQ(second.wait(), 0);
    }
    EXPECT_EQ(prompts.shown().size(), 4u);
}

// Another user's moves at the lock (a folder he can write, names he planted there) never pass for another
// copy running: the program says why it cannot start. The folder the programs use by default is the user's
// own, where no one else can plant anything.
TEST(OneCopy, ALockThatCannotBeTakenSaysWhyAndNeverThatACopyRuns) {
    ui::test::PromptScript prompts;
    const struct {
        const char* planted;
        std::function<void(const std::filesystem::path& folder, const std::filesystem::path& lock)> plant;
        const char* reason;
    } cases[] = {
        {"a folder others can write",
         [](const auto& folder, const auto&) {
             std::filesystem::permissions(folder, std::filesystem::perms::all, std::filesystem::perm_options::replace);
         },
         "its folder <folder> can be written by other users (it needs mode 0700 or 0770)"},
        {"a folder at the name", [](const auto&, const auto& lock) { std::filesystem::create_directory(lock); },
         "Is a directory"},
        {"a FIFO at the name", [](const auto&, const auto& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
         "something other than a plain file stands at its name"},
        {"a link at the name",
         [](const auto& folder, const auto& lock) { std::filesystem::create_symlink(folder / "his", lock); },
         "a link stands at its name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        testsupport::TempDir locks;
        const std::filesystem::path lock = locks.path() / "pos-lanfix.lock";
        c.plant(locks.path(), lock);
        std::string reason = c.reason;
        if (const size_t at = reason.find("<folder>"); at != std::string::npos) reason.replace(at, 8, locks.str());
        prompts.ExpectBox("Selvo 2000 Network Setup cannot start.  The lock " + lock.string() + " cannot be taken: " +
                          reason + ".")
            .icon(ui::Icon::Critical)
            .title("Selvo 2000");
        EXPECT_EQ(suite::TakeProgramLock("lanfix", locks.str()), nullptr);
        prompts.verify();
        EXPECT_FALSE(std::filesystem::exists(locks.path() / "his"));
    }
    // The default folder: the user's runtime folder, his own with no access for anyone else.
    struct RuntimeFolder {
        std::string before;
        bool had = false;
        RuntimeFolder() {
            if (const char* v = std::getenv("XDG_RUNTIME_DIR")) {
                before = v;
                had = true;
            }
        }
        ~RuntimeFolder() {
            if (had) ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
            else ::unsetenv("XDG_RUNTIME_DIR");
        }
    } keep;
    testsupport::TempDir runtime;
    ::chmod(runtime.str().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    const std::string folder = dev::InstanceLock::LockFolder();
    EXPECT_EQ(folder, runtime.str());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << folder;
    // Two real processes there: the second copy is refused as running, the lock file has the suite's mode.
    testsupport::Child first("hold_program_lock", {folder, "lanfix-check"});
    ASSERT_EQ(first.readLine(), "held");
    testsupport::Child second("hold_program_lock", {folder, "lanfix-check"});
    EXPECT_EQ(second.readLine(), "refused");
    second.writeLine("done");
    first.writeLine("done");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(first.wait(), 0);
    ASSERT_EQ(::lstat((folder + "/pos-lanfixcheck.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    ::unlink((folder + "/pos-lanfixcheck.lock").c_str());

    // No runtime folder of the user's own (a service start, su): never a name of its own in a folder every
    // user writes, which another user could make first. The system's runtime folder for the user where it
    // keeps one; else the program says what to set and does not start.
    for (const char* runtimeFolder : {"", "/tmp"}) {
        SCOPED_TRACE(runtimeFolder);
        if (*runtimeFolder) ::setenv("XDG_RUNTIME_DIR", runtimeFolder, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        const std::string fallback = dev::InstanceLock::LockFolder();
        EXPECT_NE(fallback.rfind("/tmp", 0), 0u) << fallback;
        const std::string system = "/run/user/" + std::to_string(::geteuid());
        struct stat sys {};
        if (::lstat(system.c_str(), &sys) == 0 && S_ISDIR(sys.st_mode) && sys.st_uid == ::geteuid() &&
            (sys.st_mode & 077) == 0) {
            EXPECT_EQ(fallback, system);
            continue;
        }
        EXPECT_EQ(fallback, "");
        prompts.ExpectBox("Selvo 2000 Network Setup cannot start.  No folder of this user's alone can hold its lock: "
                          "there is no POSDATA folder beside the program, and XDG_RUNTIME_DIR names no folder of this "
                          "user's (mode 0700). Set XDG_RUNTIME_DIR to such a folder, or start the program from its "
                          "own folder beside its POSDATA folder.")
            .icon(ui::Icon::Critical)
            .title("Selvo 2000");
        EXPECT_EQ(suite::TakeProgramLock("lanfix", fallback), nullptr);
        prompts.verify();
    }
}

// Two users of one station, each with a runtime folder of his own, start a register (the touch one, then
// the keyboard one) from the station's program folder: the second is refused, as on one user's desktop,
// and the lock lies in the station's own folder. A program folder without a station folder keeps the
// lock in the user's own runtime folder.
TEST(OneCopy, TwoUsersOfOneStationCannotBothRunARegister) {
    testsupport::TempDir tmp;
    const std::filesystem::path app = tmp.path() / "app", station = app / "posdata";
    std::filesystem::create_directories(station);
    std::filesystem::permissions(station, std::filesystem::perms::owner_all | std::filesystem::perms::group_all,
                                 std::filesystem::perm_options::replace);
    std::vector<std::string> runtimes;
    for (const char* user : {"first", "second"}) {
        runtimes.push_back((tmp.path() / user).string());
        std::filesystem::create_directory(runtimes.back());
        std::filesystem::permissions(runtimes.back(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    testsupport::Child first("hold_station_lock", {runtimes[0], app.string(), "tamber"});
    ASSERT_EQ(first.readLine(), "held");
    testsupport::Child second("hold_station_lock", {runtimes[1], app.string(), "Selvo"});
    EXPECT_EQ(second.readLine(), "refused");
    second.writeLine("done");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(station / "pos-register.lock"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(runtimes[0]) / "pos-register.lock"));
    first.writeLine("done");
    EXPECT_EQ(first.wait(), 0);

    // A station folder another of the store's users made for their group is the station's all the same;
    // one of another user's in a folder anyone can write in is not.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(station.c_str(), 12345, ::getegid()), 0);
        {
            testsupport::Child again("hold_station_lock", {runtimes[1], app.string(), "Selvo"});
            EXPECT_EQ(again.readLine(), "held");
            again.writeLine("done");
            EXPECT_EQ(again.wait(), 0);
        }
        std::filesystem::permissions(app, std::filesystem::perms::all, std::filesystem::perm_options::replace);
        ui::test::PromptScript prompts;
        prompts.ExpectBox("Selvo 2000 Network Setup cannot start.  The lock " + (station / "pos-lanfix.lock").string() +
                          " cannot be taken: its folder " + station.string() + " belongs to another user.")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(suite::TakeProgramLock("lanfix", dev::InstanceLock::StationLockFolder(app.string())), nullptr);
        prompts.verify();
    }

    const std::filesystem::path bare = tmp.path() / "bare";
    std::filesystem::create_directory(bare);
    EXPECT_EQ(dev::InstanceLock::StationLockFolder(bare.string()), dev::InstanceLock::LockFolder());
}

}  // namespace
