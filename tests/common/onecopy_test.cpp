// One copy of each small program per machine: a second copy is refused, in the program's own words,
// while another process holds the program's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/onecopy.h"
#include "platform/ui/testing.h"
#include "tests/support/lock_holder.h"
#include "tests/support/support.h"

POS_TEST_CHILD(hold_program_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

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
    // The default folder: the user's own, no access for anyone else.
    const std::string folder = dev::InstanceLock::LockFolder();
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
}

}  // namespace
