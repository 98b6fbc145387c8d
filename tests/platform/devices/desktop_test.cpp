/*
 * Checks the help and text viewers, the station name and the lock that lets one copy of a program
 * run. The viewer tests hand in an opener that records paths, so they start no real viewer and can
 * make an opening fail at will. The lock tests use child processes, since a lock has to hold
 * between programs and come free when its holder dies. Parent and child keep in step by lines of
 * text: the child reports its result, then waits while the parent checks the lock.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/devices/help.h"
#include "platform/devices/instance.h"
#include "platform/devices/station.h"
#include "tests/support/support.h"

namespace {

// The opener holds a pointer to this log, so the log must outlive whatever holds the opener. As
// succeed is read at each call, a test can change it after the opener has been handed over.
struct OpenerLog {
    std::vector<std::string> opened;
    bool succeed = true;
    dev::FileOpener opener() {
        return [this](const std::string& path) {
            opened.push_back(path);
            return succeed;
        };
    }
};

// The page is found from the help file's name with its extension exchanged and case ignored:
// SELVO.HLP leads to Selvo.HTML.
TEST(Help, InstalledPageOpensInTheViewer) {
    testsupport::TempDir program;
    testsupport::WriteBytes(program / "Selvo.HTML", "<html>help</html>");
    OpenerLog log;
    dev::Help help(log.opener());
    help.HelpInit(program.str(), "SELVO.HLP");
    EXPECT_EQ(help.placement().x, 256);
    EXPECT_EQ(help.HelpWindowPos(374, 1, 650, 1023), dev::HelpStatus::Done);
    EXPECT_EQ(help.placement().width, 650);
    EXPECT_EQ(help.HelpContents(), dev::HelpStatus::Shown);
    EXPECT_EQ(help.HelpSearch(), dev::HelpStatus::Shown);
    // Contents and search open the same page, hence the same path twice.
    EXPECT_EQ(log.opened, (std::vector<std::string>{program / "Selvo.HTML", program / "Selvo.HTML"}));
    EXPECT_EQ(help.Message(dev::HelpStatus::Shown), "");
    log.succeed = false;
    dev::HelpStatus failed = help.HelpContents();
    EXPECT_EQ(failed, dev::HelpStatus::NotStarted);
    EXPECT_NE(help.Message(failed), "");
    help.HelpQuit();
    // The failed attempt was logged too, because the opener records the path before it returns
    // succeed. Without the clear, the check after HelpQuit would see old entries.
    log.opened.clear();
    EXPECT_EQ(help.HelpContents(), dev::HelpStatus::NotInitialised);
    EXPECT_TRUE(log.opened.empty());
}

TEST(Help, NoHelpInstalledIsReported) {
    testsupport::TempDir program;
    testsupport::WriteBytes(program / "VIXEL.HLP", "old help file");  // the old format is not shown
    testsupport::WriteBytes(program / "SELVO.html", "another program's help");
    OpenerLog log;
    dev::Help help(log.opener());
    help.HelpInit(program.str(), "VIXEL.HLP");
    dev::HelpStatus s = help.HelpContents();
    EXPECT_EQ(s, dev::HelpStatus::NotInstalled);
    EXPECT_NE(help.Message(s).find("No help is installed"), std::string::npos) << help.Message(s);
    EXPECT_TRUE(log.opened.empty());
    // An .htm page counts too.
    testsupport::WriteBytes(program / "vixel.htm", "<html></html>");
    // The page was written after HelpInit and after a failed HelpContents, so the folder must be
    // looked at on each call and not once at the start.
    EXPECT_EQ(help.HelpSearch(), dev::HelpStatus::Shown);
}

TEST(Viewer, TextFileOpensOnlyWhenItExists) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir / "invreprt.txt", "report\r\n");
    OpenerLog log;
    EXPECT_EQ(dev::OpenTextFile(dir / "invreprt.txt", log.opener()), dev::ViewStatus::Shown);
    EXPECT_EQ(log.opened, (std::vector<std::string>{dir / "invreprt.txt"}));
    EXPECT_EQ(dev::OpenTextFile(dir / "missing.txt", log.opener()), dev::ViewStatus::NotFound);
    // The count stays at 1 because a missing file is reported before the opener is called.
    EXPECT_EQ(log.opened.size(), 1u);
    EXPECT_NE(dev::ViewMessage(dev::ViewStatus::NotFound, "x.txt"), "");
}

TEST(Station, NameIsTheHostNameInCapitals) {
    struct Case {
        const char* host;
        const char* name;
    } cases[] = {
        {"register-1", "REGISTER-1"},
        {"pos2.store.example", "POS2"},
        {"backofficestation99", "BACKOFFICESTATI"},
        {"", ""},
    };
    // The name is the host name up to its first dot, in capitals, cut to 15 characters: the 19 of
    // backofficestation99 end at BACKOFFICESTATI.
    for (const auto& c : cases) EXPECT_EQ(dev::StationNameFromHost(c.host), c.name) << c.host;
    // The zeroed buffer and the size less one keep the text terminated even if the host name had
    // to be cut.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(dev::GetStationName(), dev::StationNameFromHost(host));
    EXPECT_LE(dev::GetStationName().size(), 15u);
}

// Arguments are the program name and the lock folder. The lock lives until the function returns,
// so a child that got it keeps it while ChildHear waits for the parent's line.
POS_TEST_CHILD(run_program) {
    auto lock = dev::InstanceLock::TryAcquire(args.at(0), args.at(1));
    testsupport::ChildSay(lock ? "running" : "refused");
    testsupport::ChildHear();
    return 0;
}

TEST(OneCopy, SecondCopyIsRefusedWhileTheFirstRuns) {
    testsupport::TempDir locks;
    testsupport::Child first("run_program", {"tamber", locks.str()});
    // Waiting for this line makes sure that the first child has the lock before the second one
    // tries.
    ASSERT_EQ(first.readLine(), "running");
    {
        testsupport::Child second("run_program", {"tamber", locks.str()});
        EXPECT_EQ(second.readLine(), "refused");
        second.writeLine("end");
        second.wait();
    }
    // The two registers share one lock; other programs have their own.
    EXPECT_EQ(dev::InstanceLock::TryAcquire("Selvo", locks.str()), nullptr);
    auto office = dev::InstanceLock::TryAcquire("office", locks.str());
    EXPECT_NE(office, nullptr);
    // A copy that was killed leaves the lock behind it free.
    first.kill(9);
    // A kill does not take effect at once; the wait makes sure the process is gone, and its lock
    // with it, before the next attempt.
    first.wait();
    auto again = dev::InstanceLock::TryAcquire("Selvo", locks.str());
    ASSERT_NE(again, nullptr);
    // ... and within one process a second take is refused as well.
    EXPECT_EQ(dev::InstanceLock::TryAcquire("tamber", locks.str()), nullptr);
    again.reset();
    // The lock taken here is a temporary and is released again at the end of the statement.
    EXPECT_NE(dev::InstanceLock::TryAcquire("tamber", locks.str()), nullptr);
}

// The lock file names the program that holds the lock, so that the registers can tell each other apart.
TEST(OneCopy, TheLockNamesItsHolder) {
    testsupport::TempDir locks;
    // With no lock taken yet in this folder, the holder is an empty name and not an error.
    EXPECT_EQ(dev::InstanceLock::Holder("tamber", locks.str()), "");
    {
        testsupport::Child keyboard("run_program", {"Selvo", locks.str()});
        ASSERT_EQ(keyboard.readLine(), "running");
        // A refused attempt must not write its own name: the holder read next is still Selvo.
        EXPECT_EQ(dev::InstanceLock::TryAcquire("tamber", locks.str()), nullptr);
        EXPECT_EQ(dev::InstanceLock::Holder("tamber", locks.str()), "Selvo");
        EXPECT_EQ(dev::InstanceLock::Holder("office", locks.str()), "");
        keyboard.writeLine("end");
        keyboard.wait();
    }
    auto touch = dev::InstanceLock::TryAcquire("tamber", locks.str());
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(dev::InstanceLock::Holder("Selvo", locks.str()), "tamber");  // the last holder's name is gone
    // Holder returns the name without the line end that the file keeps after it.
    EXPECT_EQ(testsupport::ReadBytes(locks / "pos-register.lock"), "tamber\n");
}

TEST(OneCopy, LockNames) {
    EXPECT_EQ(dev::InstanceLock::LockName("tamber"), "register");
    EXPECT_EQ(dev::InstanceLock::LockName("Selvo"), "register");
    EXPECT_EQ(dev::InstanceLock::LockName("office"), "office");
    // A path before the name is dropped and capitals are lowered.
    EXPECT_EQ(dev::InstanceLock::LockName("../Pellum"), "pellum");
}

}  // namespace
