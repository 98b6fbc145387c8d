#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/retry.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "tests/support/support.h"

namespace {

using files::Access;
using files::Create;
using files::FileHandle;
using files::Mode;
using files::Share;

int SharingErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

Access AccessOf(const std::string& s) { return s == "R" ? Access::Read : s == "W" ? Access::Write : Access::ReadWrite; }
Share ShareOf(const std::string& s) {
    if (s == "default") return Share::Default;
    if (s == "shared") return Share::Shared;
    if (s == "deny-read") return Share::DenyRead;
    if (s == "deny-write") return Share::DenyWrite;
    return Share::Exclusive;
}

// Holds a file with an access and a sharing request until told to let go.
POS_TEST_CHILD(hold) {
    FileHandle h = FileHandle::Open(args.at(0), AccessOf(args.at(1)), ShareOf(args.at(2)), Create::IfMissing);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    h.close();
    testsupport::ChildSay("released");
    testsupport::ChildHear();
    return 0;
}

// Tries the opens it is told ("R deny-read"), and says the error number of each (0 when it opened).
POS_TEST_CHILD(probe) {
    for (;;) {
        std::istringstream in(testsupport::ChildHear());
        std::string access, share;
        if (!(in >> access >> share)) return 0;
        int error = SharingErrorOf([&] { FileHandle::Open(args.at(0), AccessOf(access), ShareOf(share), Create::MustExist); });
        testsupport::ChildSay(std::to_string(error));
    }
}

std::string Probe(testsupport::Child& c, const std::string& what) {
    c.writeLine(what);
    return c.readLine();
}

template <class F>
void RetryWhileInUse(F f) {
    static thread_local std::minstd_rand rng(static_cast<unsigned>(::getpid()));
    for (;;) {
        try {
            f();
            return;
        } catch (const rt::RuntimeError& e) {
            if (e.number() != rt::err::kPermissionDenied) throw;
            ::usleep(rng() % 200);
        }
    }
}

// Takes `count` numbers from a shared numbering file and says them on one line.
//   in-place: a 32-bit number at position 1, read under a deny-read handle and written through a
//             second handle without a sharing request, as the register takes its numbers;
//   rename:   the number as a text line, read under an exclusive hold and replaced whole through a
//             temporary file and a rename.
POS_TEST_CHILD(take_numbers) {
    const std::string path = args.at(0);
    const int count = std::stoi(args.at(1));
    const bool inPlace = args.at(2) == "in-place";
    testsupport::ChildHear();  // start together
    std::string taken;
    files::FileTable t;
    for (int i = 0; i < count; ++i) {
        int32_t number = 0;
        if (inPlace) {
            RetryWhileInUse([&] { t.Open(path, Mode::Binary, 1, {.share = Share::DenyRead}); });
            number = t.GetInt32(1, 1) + 1;
            t.Open(path, Mode::Binary, 2, {.access = Access::Write});
            t.PutInt32(2, 1, number);
            t.Close(1);
            t.Close(2);
        } else {
            RetryWhileInUse([&] {
                files::UpdateFile(path, [&](const std::string& old) {
                    number = std::stoi(old.empty() ? "0" : old) + 1;
                    return std::to_string(number) + "\r\n";
                });
            });
        }
        taken += std::to_string(number) + " ";
    }
    testsupport::ChildSay(taken);
    return 0;
}

// Appends `count` lines naming itself and their number to a file through one open, a Print # each.
POS_TEST_CHILD(append_lines) {
    const std::string path = args.at(0);
    const int count = std::stoi(args.at(1));
    const std::string who = args.at(2);
    files::FileTable t;
    t.Open(path, Mode::Append, 1);
    testsupport::ChildSay("open");
    testsupport::ChildHear();  // start together
    for (int i = 1; i <= count; ++i) t.Print(1, {who + " line " + std::to_string(i) + " of the journal"});
    t.Close(1);
    testsupport::ChildSay("done");
    return 0;
}

class Sharing : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteBytes(path, "contents"); }
    testsupport::TempDir dir;
    std::string path = dir / "Ndata.tvy";
};

// Two opens in one program meet each other's sharing just as two programs do.
TEST_F(Sharing, AccessMeetsDenialBothWaysWithinOneProgram) {
    struct Case { Access hA; Share hS; Access nA; Share nS; int error; } cases[] = {
        {Access::Read, Share::Exclusive, Access::Read, Share::Default, 70},
        {Access::Read, Share::Default, Access::Read, Share::Exclusive, 70},
        {Access::Read, Share::Default, Access::Read, Share::Default, 0},
        {Access::Read, Share::Shared, Access::ReadWrite, Share::Shared, 0},
        {Access::Read, Share::DenyWrite, Access::Read, Share::Default, 0},
        {Access::Read, Share::DenyWrite, Access::Write, Share::Default, 70},
        {Access::Read, Share::DenyWrite, Access::ReadWrite, Share::Default, 70},
        {Access::ReadWrite, Share::DenyRead, Access::Write, Share::Default, 0},
        {Access::ReadWrite, Share::DenyRead, Access::Read, Share::Default, 70},
        {Access::ReadWrite, Share::DenyRead, Access::ReadWrite, Share::DenyRead, 70},
        {Access::Read, Share::Default, Access::Write, Share::DenyRead, 70},
        {Access::Write, Share::Default, Access::Read, Share::DenyRead, 0},
        {Access::Write, Share::Default, Access::Read, Share::DenyWrite, 70},
        {Access::Write, Share::Default, Access::Write, Share::Default, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        FileHandle holder = FileHandle::Open(path, c.hA, c.hS, Create::MustExist);
        EXPECT_EQ(SharingErrorOf([&] { FileHandle::Open(path, c.nA, c.nS, Create::MustExist); }), c.error) << "case " << i;
        holder.close();
        EXPECT_EQ(SharingErrorOf([&] { FileHandle::Open(path, c.nA, c.nS, Create::MustExist); }), 0) << "case " << i;
        ++i;
    }
}

TEST_F(Sharing, AnotherProgramsExclusiveHoldRefusesAtOnceUntilLetGo) {
    testsupport::Child holder("hold", {path, "RW", "exclusive"});
    ASSERT_EQ(holder.readLine(), "held");
    files::FileTable t;
    try {
        t.Open(path, Mode::Input, 1);
        ADD_FAILURE() << "opened a file held exclusively";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::kPermissionDenied);
        EXPECT_EQ(e.description(), "Permission denied");  // the text the procedures' boxes show
    }
    EXPECT_EQ(SharingErrorOf([&] { t.Open(path, Mode::Binary, 1, {.access = Access::Write}); }), rt::err::kPermissionDenied);
    // A refused open for output leaves the file as it was.
    EXPECT_EQ(SharingErrorOf([&] { t.Open(path, Mode::Output, 1); }), rt::err::kPermissionDenied);
    EXPECT_EQ(testsupport::ReadBytes(path), "contents");
    EXPECT_FALSE(t.IsOpen(1));

    holder.writeLine("let go");
    ASSERT_EQ(holder.readLine(), "released");
    t.Open(path, Mode::Input, 1);
    EXPECT_EQ(t.LineInput(1), "contents");
    holder.writeLine("end");
    EXPECT_EQ(holder.wait(), 0);
}

// Another program's hold against opens of every kind: a denial or an access it holds refuses exactly
// the opens that meet it, also when it lies among the bytes an open tests but does not meet.
TEST_F(Sharing, AnotherProgramsHoldRefusesExactlyTheOpensThatMeetIt) {
    struct Case { const char* holder; std::vector<std::pair<const char*, const char*>> probes; } cases[] = {
        {"R deny-read", {{"W deny-write", "0"}, {"W default", "0"}, {"R default", "70"}, {"RW deny-write", "70"},
                         {"W exclusive", "70"}, {"W deny-read", "70"}}},
        {"W deny-write", {{"R deny-read", "0"}, {"R shared", "0"}, {"W default", "70"}, {"R deny-write", "70"},
                          {"R exclusive", "70"}}},
        {"R deny-write", {{"R shared", "0"}, {"R deny-write", "0"}, {"W default", "70"}, {"R deny-read", "70"}}},
        {"W shared", {{"R deny-read", "0"}, {"W default", "0"}, {"R deny-write", "70"}, {"RW exclusive", "70"}}},
        {"RW exclusive", {{"R default", "70"}, {"W default", "70"}, {"R shared", "70"}}},
    };
    for (const auto& c : cases) {
        std::istringstream h(c.holder);
        std::string access, share;
        h >> access >> share;
        testsupport::Child holder("hold", {path, access, share});
        ASSERT_EQ(holder.readLine(), "held");
        EXPECT_TRUE(files::FileInUse(path)) << c.holder;
        testsupport::Child other("probe", {path});
        for (const auto& [open, error] : c.probes) EXPECT_EQ(Probe(other, open), error) << c.holder << " / " << open;
        holder.writeLine("let go");
        ASSERT_EQ(holder.readLine(), "released");
        EXPECT_FALSE(files::FileInUse(path)) << c.holder;
        for (const auto& [open, error] : c.probes) EXPECT_EQ(Probe(other, open), "0") << c.holder << " / " << open;
        other.writeLine("");
        EXPECT_EQ(other.wait(), 0);
        holder.writeLine("end");
        EXPECT_EQ(holder.wait(), 0);
    }
}

TEST_F(Sharing, AKilledHolderLetsGo) {
    testsupport::Child holder("hold", {path, "RW", "exclusive"});
    ASSERT_EQ(holder.readLine(), "held");
    EXPECT_EQ(SharingErrorOf([&] { FileHandle::Open(path, Access::Read, Share::Default, Create::MustExist); }), 70);
    holder.kill(9);
    holder.wait();
    EXPECT_EQ(SharingErrorOf([&] { FileHandle::Open(path, Access::Read, Share::Default, Create::MustExist); }), 0);
}

// The numbering file: a deny-read hold and a write through a second open of the same program; every
// other program's read (and hold) is refused while it lasts.
TEST_F(Sharing, NumberingHoldDeniesOtherProgramsReadsWhileItsOwnWriteGoesThrough) {
    testsupport::WriteBytes(path, std::string(100, '\0'));
    testsupport::Child other("probe", {path});
    files::FileTable t;
    t.Open(path, Mode::Binary, 1, {.share = Share::DenyRead});
    t.Open(path, Mode::Binary, 2, {.access = Access::Write});
    t.PutInt16(2, 1, 42);
    EXPECT_EQ(t.GetInt16(1, 1), 42);

    EXPECT_EQ(Probe(other, "R default"), "70");
    EXPECT_EQ(Probe(other, "RW deny-read"), "70");
    EXPECT_EQ(Probe(other, "RW exclusive"), "70");
    EXPECT_EQ(Probe(other, "W default"), "0");  // only reading is denied
    files::FileTable mine;
    EXPECT_EQ(SharingErrorOf([&] { mine.Open(path, Mode::Input, 1); }), 70);

    t.Close(1);
    t.Close(2);
    EXPECT_EQ(Probe(other, "R default"), "0");
    EXPECT_EQ(Probe(other, "RW deny-read"), "0");
    other.writeLine("");
    EXPECT_EQ(other.wait(), 0);
}

// A rename that puts a new file in place between an open and its locks: the open lets the old file
// go and holds the new one.
TEST_F(Sharing, AnOpenHoldsTheFileThePathNamesAfterARename) {
    testsupport::WriteBytes(path, "old");
    int renames = 0;
    files::SetBeforeLockHook([&] {
        if (renames++ == 0) {
            testsupport::WriteBytes(dir / "new.tmp", "new");
            std::rename((dir / "new.tmp").c_str(), path.c_str());
        }
    });
    FileHandle h = FileHandle::Open(path, Access::ReadWrite, Share::Exclusive, Create::MustExist);
    files::SetBeforeLockHook(nullptr);
    EXPECT_EQ(renames, 2);
    EXPECT_EQ(h.readAll(), "new");
    // The hold is on the file the path names now.
    EXPECT_EQ(SharingErrorOf([&] { FileHandle::Open(path, Access::Read, Share::Default, Create::MustExist); }), 70);
}

// With an allowance of 3 the rule gives 1,003 quiet retries, each after a wait of 1,001 to 21,000
// microseconds, and then hands the conflict to the caller.
TEST_F(Sharing, QuietRetriesStopAtTheLimit) {
    std::vector<int64_t> waits;
    rt::ScopedWaitHook hook([&](int64_t micros) { waits.push_back(micros); });
    FileHandle holder = FileHandle::Open(path, Access::Read, Share::Exclusive, Create::MustExist);
    int64_t conflicts = 0;
    int tries = 0;
    EXPECT_EQ(SharingErrorOf([&] {
                  files::RetryWhileInUse(conflicts, 3 + 1001, [&] {
                      ++tries;
                      FileHandle::Open(path, Access::Read, Share::Default, Create::MustExist);
                  });
              }),
              70);
    EXPECT_EQ(conflicts, 1004);
    EXPECT_EQ(tries, 1004);
    ASSERT_EQ(waits.size(), 1003u);
    EXPECT_GE(*std::min_element(waits.begin(), waits.end()), 1001);
    EXPECT_LE(*std::max_element(waits.begin(), waits.end()), 21000);

    // Once the holder lets go, the step goes through and gives its result.
    conflicts = 0;
    tries = 0;
    int result = files::RetryWhileInUse(conflicts, 1004, [&] {
        if (++tries == 3) holder.close();
        FileHandle::Open(path, Access::Read, Share::Default, Create::MustExist);
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(conflicts, 2);
}

std::set<int> TakeTogether(const std::string& path, const std::string& style, int each) {
    testsupport::Child a("take_numbers", {path, std::to_string(each), style});
    testsupport::Child b("take_numbers", {path, std::to_string(each), style});
    a.writeLine("go");
    b.writeLine("go");
    std::set<int> all;
    int count = 0;
    for (auto* c : {&a, &b}) {
        std::istringstream in(c->readLine(120000));
        for (int n; in >> n; ++count) all.insert(n);
        EXPECT_EQ(c->wait(), 0);
    }
    EXPECT_EQ(count, 2 * each);
    return all;
}

TEST_F(Sharing, TwoProgramsTakeDifferentNumbersInPlace) {
    testsupport::WriteBytes(path, std::string(4, '\0'));
    std::set<int> all = TakeTogether(path, "in-place", 1000);
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2000);
    EXPECT_EQ(testsupport::ReadBytes(path), std::string("\xD0\x07\0\0", 4));
}

TEST_F(Sharing, TwoProgramsTakeDifferentNumbersThroughATemporaryFileAndRename) {
    testsupport::WriteBytes(path, "0\r\n");
    std::set<int> all = TakeTogether(path, "rename", 1000);
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(*all.rbegin(), 2000);
    EXPECT_EQ(testsupport::ReadBytes(path), "2000\r\n");
    EXPECT_EQ(files::DirList(dir / "*"), std::vector<std::string>{"Ndata.tvy"});  // no temporary file left
}

// Each append finds the end as the other left it: no line lands on another's, none is lost.
TEST_F(Sharing, TwoProgramsAppendingToOneFileKeepEveryLineWhole) {
    testsupport::WriteBytes(path, "first\r\n");
    testsupport::Child a("append_lines", {path, "1000", "A"});
    testsupport::Child b("append_lines", {path, "1000", "B"});
    ASSERT_EQ(a.readLine(), "open");
    ASSERT_EQ(b.readLine(), "open");
    a.writeLine("go");
    b.writeLine("go");
    for (auto* c : {&a, &b}) {
        EXPECT_EQ(c->readLine(120000), "done");
        EXPECT_EQ(c->wait(), 0);
    }
    std::multiset<std::string> lines;
    std::size_t expectedBytes = 7;
    std::istringstream in(testsupport::ReadBytes(path));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    EXPECT_EQ(lines.count("first\r"), 1u);
    int missing = 0;
    std::string firstMissing;
    for (const char* who : {"A", "B"}) {
        for (int i = 1; i <= 1000; ++i) {
            const std::string line = std::string(who) + " line " + std::to_string(i) + " of the journal";
            if (lines.count(line + "\r") != 1 && missing++ == 0) firstMissing = line;
            expectedBytes += line.size() + 2;
        }
    }
    EXPECT_EQ(missing, 0) << "the first: " << firstMissing;
    EXPECT_EQ(lines.size(), 2001u);
    EXPECT_EQ(testsupport::ReadBytes(path).size(), expectedBytes);
}

}  // namespace
