// Transaction numbers: Ndata.tvy with its exact bytes, taking, giving back, closing the day, new blocks,
// damaged files, and four real processes taking numbers from one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/files/handle.h"
#include "platform/files/seam.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/numbering.h"
#include "tests/register/core/fixture.h"

namespace {

// Low byte first, so 1212 (0x04BC) becomes BC 04. Each half is masked before the cast, which lets
// a negative value such as -1 come out as FF FF.
std::string Int16Bytes(int16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// The bytes of a numbering file as the register writes it.
std::string NdataBytes(int16_t seq, int16_t block, int16_t journalBlocks, int16_t open, const std::string& date) {
    // Starting from 100 zero bytes fixes the gaps as well (2-3, 6-7, 10-11, 14-15 and 26-97), so a
    // whole-file comparison also catches a stray byte between the fields.
    std::string b(100, '\0');
    b.replace(0, 2, Int16Bytes(seq));
    b.replace(4, 2, Int16Bytes(block));
    b.replace(8, 2, Int16Bytes(journalBlocks));
    b.replace(12, 2, Int16Bytes(open));
    // The date must be exactly ten characters, as "12-13-2026" is. Another length would change the
    // size of the string and shift what follows.
    b.replace(16, 10, date);
    // The marker fills the last two bytes, so a file cut short loses it too.
    b.replace(98, 2, Int16Bytes(1212));
    return b;
}

class Numbers : public ::testing::Test {
protected:
    void SetUp() override {
        f.prepare(st);
        // The clock is pinned because a take and a day's close write its date into the file. Tests
        // that start from a file dated 12-12-2026 can thereby see whether it was rewritten.
        rt::SetClock(rt::MakeDate(2026, 12, 13, 9, 30, 0));
    }
    void TearDown() override { rt::ResetClock(); }

    // A log writer that remembers the rows asked for.
    TransactionLogWriter Log() {
        // Each row is kept as number, slash, kind, for example "000041/1". The writer captures the
        // fixture, so it must not be used after the test ends.
        return [this](RegisterState& s, int16_t kind) { logged.push_back(s.Numbering.NumberText + "/" + std::to_string(kind)); };
    }

    RegisterFolders f;
    RegisterState st;
    std::vector<std::string> logged;
    ui::test::PromptScript prompts;
};

TEST_F(Numbers, FirstStartCreatesTheFileAndTheFirstTakeIsOne) {
    FromDisk(st);
    // A new file holds sequence 0 in block 0, three journal blocks and an open word of 0. The
    // number text is the block and then the sequence, three digits each, and the journal is named
    // after the block.
    EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(0, 0, 3, 0, "12-13-2026"));
    EXPECT_EQ(st.Numbering.NumberText, "000000");
    EXPECT_EQ(st.Numbering.JournalName, "TF0");

    BumpTNum(st, BumpMode::Take, Log());
    EXPECT_EQ(st.Numbering.NumberText, "000001");
    // The take raises the sequence to 1 and sets the open word to 1 in the same file.
    EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(1, 0, 3, 1, "12-13-2026"));
}

// An empty file is treated like a missing one and laid out anew. A file with content that does not
// hold together is never repaired, because its last number cannot be known.
TEST_F(Numbers, AnEmptyFileIsCreatedADamagedOneStopsTheRegisterUntouched) {
    f.write("Ndata.tvy", "");
    FromDisk(st);
    EXPECT_EQ(f.read("Ndata.tvy").size(), 100u);

    std::string noMarker = NdataBytes(41, 0, 3, 1, "12-12-2026");
    // Clearing byte 98 turns the marker 0x04BC into 0x0400, while the number fields stay
    // plausible. Only the marker check can refuse this file.
    noMarker[98] = 0;
    // Four kinds of damage: no marker, only 60 of the 100 bytes, a sequence past 999, and a
    // negative block.
    for (const std::string& damaged : {noMarker, NdataBytes(41, 0, 3, 1, "12-12-2026").substr(0, 60),
                                       NdataBytes(1000, 0, 3, 1, "12-12-2026"), NdataBytes(5, -1, 3, 1, "12-12-2026")}) {
        f.write("Ndata.tvy", damaged);
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        EXPECT_THROW(FromDisk(st), RegisterStop);
        EXPECT_EQ(f.read("Ndata.tvy"), damaged);
        EXPECT_NE(prompts.shown().back().text.find("Ndata.tvy is damaged"), std::string::npos);
        // The take needs its own box and its own stop: it checks the file again instead of relying
        // on what an earlier read left in the state.
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        EXPECT_THROW(BumpTNum(st, BumpMode::Take, Log()), RegisterStop);
        EXPECT_EQ(f.read("Ndata.tvy"), damaged);
    }
}

// Only the read at the start may create the file. If a take did so, counting would begin again at
// 0 and numbers already used would come a second time.
TEST_F(Numbers, AFileGoneBeforeATakeStopsTheRegisterInsteadOfHandingOutANumber) {
    FromDisk(st);
    std::filesystem::remove(f.dataFile("Ndata.tvy"));
    prompts.ExpectBox().icon(ui::Icon::Critical);
    EXPECT_THROW(BumpTNum(st, BumpMode::Take, Log()), RegisterStop);
    EXPECT_FALSE(std::filesystem::exists(f.dataFile("Ndata.tvy")));
}

// The disk fails the take's write or its sync (once): the register stops, told, and the file keeps the
// number it had, so that the next start takes the number this one would have taken.
class FailsOnce : public files::seam::Watcher {
public:
    // The object registers itself as the watcher and its destructor clears the registration, so
    // its scope decides which file operations can fail.
    FailsOnce(files::seam::Event event, int error) : event_(event), error_(error) { files::seam::Watch(this); }
    ~FailsOnce() override { files::seam::Watch(nullptr); }
    int at(files::seam::Event event, const std::string& path, int64_t, const files::seam::Site&) override {
        // Returning 0 lets the operation go on. After the first hit done_ lets everything through,
        // so later writes and syncs of the same file succeed.
        if (event != event_ || !path.ends_with("Ndata.tvy") || done_) return 0;
        done_ = true;
        return error_;
    }

private:
    files::seam::Event event_;
    int error_;
    bool done_ = false;
};

TEST_F(Numbers, ATakeTheDiskFailsKeepsTheNumberForTheNextStart) {
    // The two cases fail at different moments: the write is refused for lack of room, or the bytes
    // are written and then the sync reports an error. Both must end with 41 in the file.
    for (const auto& [event, error] : {std::pair{files::seam::Event::Write, ENOSPC}, std::pair{files::seam::Event::Sync, EIO}}) {
        f.write("Ndata.tvy", NdataBytes(41, 0, 3, 1, "12-13-2026"));
        FromDisk(st);
        {
            // The inner scope ends the watching before the file is read back and the second
            // register takes its number.
            FailsOnce fails(event, error);
            prompts.ExpectBox().icon(ui::Icon::Critical);
            EXPECT_THROW(BumpTNum(st, BumpMode::Take, Log()), RegisterStop);
        }
        EXPECT_NE(prompts.shown().back().text.find("The transaction-number file Ndata.tvy could not be read or written"),
                  std::string::npos);
        EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(41, 0, 3, 1, "12-13-2026"));
        // A fresh state stands for the next start. It knows only the file, reads 41 and takes 42,
        // the number that the failed take never handed out.
        RegisterState again;
        f.prepare(again);
        FromDisk(again);
        BumpTNum(again, BumpMode::Take, Log());
        EXPECT_EQ(again.Numbering.NumberText, "000042");
    }
}

TEST_F(Numbers, ADataFolderThatCannotBeReachedIsSaidAsSuchAndEndsTheRegister) {
    st.Station.DataPath = f.app + "/gone/";
    prompts.ExpectBox("The data folder " + f.app + "/gone/ cannot be reached.\n\nUse Selvo's Network Setup Program "
                      "to establish the Path to the Server/Data Files.\n\nThe register will now close.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    EXPECT_THROW(FromDisk(st), RegisterStop);
    // The missing folder must not be created on the way, or the register would start on an empty
    // store in the wrong place.
    EXPECT_FALSE(std::filesystem::exists(f.app + "/gone"));
}

TEST_F(Numbers, GiveBackOnlyWhenNoOtherStationTookANumberSince) {
    f.write("Ndata.tvy", NdataBytes(40, 0, 3, 0, "12-12-2026"));
    // Two states over one data folder play two stations. Neither sees the other's takes except
    // through the file.
    RegisterState a, b;
    f.prepare(a);
    f.prepare(b);
    FromDisk(a);
    FromDisk(b);

    // Alone: A's cancel puts the file back as it was, open word and date included.
    BumpTNum(a, BumpMode::Take, Log());
    EXPECT_EQ(a.Numbering.NumberText, "000041");
    BumpTNum(a, BumpMode::GiveBack, Log());
    EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(40, 0, 3, 0, "12-12-2026"));
    EXPECT_EQ(a.Numbering.NumberText, "000040");

    // A takes 41, B takes 42, A cancels: 41 is logged as not used and the file stays at 42.
    BumpTNum(a, BumpMode::Take, Log());
    BumpTNum(b, BumpMode::Take, Log());
    EXPECT_EQ(b.Numbering.NumberText, "000042");
    BumpTNum(a, BumpMode::GiveBack, Log());
    EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(42, 0, 3, 1, "12-13-2026"));
    EXPECT_EQ(logged, std::vector<std::string>{"000041/1"});
    // After the refused give-back the text still shows the number this station took, while
    // Sequence follows the file, which the other station moved to 42.
    EXPECT_EQ(a.Numbering.NumberText, "000041");
    EXPECT_EQ(a.Numbering.Sequence, 42);
}

// Closing changes just two fields: the open word goes from 1 to 0 and the date becomes the
// clock's. Block 2 with sequence 77 reads as 002077 before and after.
TEST_F(Numbers, CloseDayKeepsTheNumberAndLogsNothing) {
    f.write("Ndata.tvy", NdataBytes(77, 2, 3, 1, "12-12-2026"));
    FromDisk(st);
    BumpTNum(st, BumpMode::CloseDay, Log());
    EXPECT_EQ(f.read("Ndata.tvy"), NdataBytes(77, 2, 3, 0, "12-13-2026"));
    EXPECT_EQ(st.Numbering.NumberText, "002077");
    EXPECT_TRUE(logged.empty());
}

TEST_F(Numbers, ANewBlockDeletesItsOwnStaleFilesAndTheBlockThatFallsOut) {
    // A take at sequence 999 moves to sequence 0 of the next block, and block 999 wraps to 0. The
    // block that falls out lies four behind the new one, modulo 1000: for new block 1 that is 1 -
    // 4 + 1000 = 997, for new block 0 it is 996.
    struct Case { int16_t seq, block, journalBlocks; const char* next; std::vector<int> deleted, kept; } cases[] = {
        {999, 0, 3, "001000", {1, 997}, {0, 996, 998}},
        {999, 999, 3, "000000", {0, 996}, {995, 997, 999}},
        {999, 0, 0, "001000", {1, 997}, {0, 996, 998}},  // no journal length in the file: three blocks kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        // The files are laid again for each case, since the case before deleted some. They lie on
        // both sides of the wrap from 999 to 0.
        for (int b : {0, 1, 995, 996, 997, 998, 999}) {
            f.write("TF" + std::to_string(b) + ".TVY", "x");
            f.write("TF" + std::to_string(b) + ".NDX", "x");
        }
        f.write("Ndata.tvy", NdataBytes(c.seq, c.block, c.journalBlocks, 1, "12-13-2026"));
        FromDisk(st);
        BumpTNum(st, BumpMode::Take, Log());
        EXPECT_EQ(st.Numbering.NumberText, c.next);
        for (int b : c.deleted) {
            EXPECT_FALSE(std::filesystem::exists(f.dataFile("TF" + std::to_string(b) + ".TVY"))) << b;
            EXPECT_FALSE(std::filesystem::exists(f.dataFile("TF" + std::to_string(b) + ".NDX"))) << b;
        }
        // Block 996 surviving in the first case shows that one block falls out per change; older
        // leftovers are not swept away.
        for (int b : c.kept) EXPECT_TRUE(std::filesystem::exists(f.dataFile("TF" + std::to_string(b) + ".TVY"))) << b;
        // A take that opened a new block is never given back.
        BumpTNum(st, BumpMode::GiveBack, Log());
        EXPECT_EQ(logged.back(), std::string(c.next) + "/1");
    }
}

TEST_F(Numbers, CancelAfterTheFileStayedHeldEndsTheRegisterWithoutAWrite) {
    FromDisk(st);
    const std::string before = f.read("Ndata.tvy");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    // The exclusive handle keeps the take from opening the file until holder.close(), so the take
    // goes through its waits and then asks.
    files::FileHandle holder = files::FileHandle::Open(f.dataFile("Ndata.tvy"), files::Access::ReadWrite,
                                                       files::Share::Exclusive, files::Create::MustExist);
    prompts.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    EXPECT_THROW(BumpTNum(st, BumpMode::Take, Log()), RegisterStop);
    EXPECT_EQ(waits, 1003);
    ASSERT_FALSE(prompts.shown().empty());
    const std::string& text = prompts.shown().back().text;
    EXPECT_TRUE(text.ends_with("  (Sub: BumpTNum)")) << text;
    holder.close();
    EXPECT_EQ(f.read("Ndata.tvy"), before);
}

// Takes numbers from the data folder given and says them on one line.
POS_TEST_CHILD(take_many) {
    RegisterState st;
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 3;
    const int count = std::stoi(args.at(1));
    // Waiting here, after the setup, makes the children's takes overlap instead of running one
    // after another.
    testsupport::ChildHear();  // the barrier: every child starts at once
    std::string taken;
    try {
        for (int i = 0; i < count; ++i) {
            BumpTNum(st, BumpMode::Take, nullptr);
            taken += st.Numbering.NumberText + " ";
        }
    } catch (const std::exception& e) {
        // The failure goes out on the same line the parent expects numbers on. Its first word,
        // "failed:", has seven characters, so the parent's check for six stops the test and prints
        // it.
        testsupport::ChildSay(std::string("failed: ") + e.what());
        return 1;
    }
    testsupport::ChildSay(taken);
    return 0;
}

TEST_F(Numbers, FourProcessesTakeConsecutiveNumbersNoneTwiceNoneLost) {
    // The file has to exist before the children start, because a take stops when it is missing.
    FromDisk(st);
    std::vector<std::unique_ptr<testsupport::Child>> children;
    for (int i = 0; i < 4; ++i) children.push_back(std::make_unique<testsupport::Child>("take_many", std::vector<std::string>{f.data, "250"}));
    for (auto& c : children) c->writeLine("go");
    std::vector<int> all;
    for (auto& c : children) {
        std::istringstream line(c->readLine(120000));
        for (std::string n; line >> n;) {
            ASSERT_EQ(n.size(), 6u) << n;
            all.push_back(std::stoi(n));
        }
        EXPECT_EQ(c->wait(), 0);
    }
    ASSERT_EQ(all.size(), 1000u);
    std::sort(all.begin(), all.end());
    // Once sorted, 1000 values that match 1 to 1000 place by place rule out both a repeat and a
    // gap. The last of them crosses from 000999 into block 1, so the change of block happens under
    // contention too.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(all[static_cast<size_t>(i)], i + 1);
    FromDisk(st);
    EXPECT_EQ(st.Numbering.NumberText, "001000");
}

}  // namespace

namespace {

// Takes numbers until killed, saying each one once it is taken.
POS_TEST_CHILD(take_forever) {
    RegisterState st;
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 3;
    for (;;) {
        BumpTNum(st, BumpMode::Take, nullptr);
        // The number is said only after the take has returned, so every number the parent reads
        // has already been taken.
        testsupport::ChildSay(st.Numbering.NumberText);
    }
}

// A register killed while taking numbers leaves a whole file, and no number it was given comes again.
TEST(NumbersCrash, AKilledTakerLeavesAWholeFileAndNoNumberTwice) {
    RegisterFolders f;
    RegisterState st;
    f.prepare(st);
    FromDisk(st);
    int last = 0;
    {
        testsupport::Child taker("take_forever", {f.data});
        for (int i = 0; i < 50; ++i) last = std::stoi(taker.readLine());
        // Signal 9 leaves the child no chance to finish or clean up, and it may strike in the
        // middle of a take. The wait that follows makes sure the process is gone before the file
        // is read.
        taker.kill(9);
        taker.wait();
    }
    FromDisk(st);  // a damaged file would stop here
    BumpTNum(st, BumpMode::Take, nullptr);
    // The child may have taken more numbers than the 50 that were read, so the next one is only
    // required to be greater than the last one heard, not to follow it directly.
    EXPECT_GT(std::stoi(st.Numbering.NumberText), last);
}

}  // namespace
