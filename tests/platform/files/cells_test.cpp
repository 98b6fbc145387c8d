/*
 * Exercises CellFile, a fixed-size file of values at one-based byte positions that ends in a
 * marker. Open reports through state() whether the file was created, read, missing, too short or
 * without its marker, and that state decides whether setters are accepted. The tests compare the
 * bytes on disk with ones built by hand, so both the layout and the refusal to touch damaged files
 * are checked independently of the getters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/files/cells.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

using files::Access;
using files::CellFile;
using files::CellState;
using files::Share;

// 100 bytes in all, with the two-byte marker at position 99, that is at offsets 98 and 99.
const files::CellLayout kNdata{100, 99};

int CellsErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class Cells : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Built from dir, so it must stay declared after it.
    std::string path = dir / "Ndata.tvy";
};

TEST_F(Cells, AMissingOrEmptyFileIsCreatedZeroFilledWithItsMarker) {
    // The first pass finds no file, the second an empty one; both must end in the same bytes.
    // Removing the file at the end of each pass also leaves the path free for the Missing check
    // after the loop.
    for (bool empty : {false, true}) {
        if (empty) testsupport::WriteBytes(path, "");
        // Made beside and renamed into place: a crash part-way never leaves a short file at the path.
        static std::vector<std::string> written;
        // Being static, the list is reachable from a lambda without captures, but it also outlives
        // a pass and has to be emptied.
        written.clear();
        files::SetWriteHook([](const std::string& p) { written.push_back(p); });
        CellFile f = CellFile::Open(path, kNdata, Access::ReadWrite, Share::Exclusive, true);
        files::SetWriteHook(nullptr);
        EXPECT_FALSE(written.empty());
        for (const auto& p : written) EXPECT_NE(std::filesystem::path(p).filename(), "Ndata.tvy");
        EXPECT_EQ(f.state(), CellState::Created);
        f.SetInt16(9, 3);
        f.SetText(17, "12-13-2026", 10);
        f.Close();
        std::string expected(100, '\0');
        // Position 9 is offset 8, and position 17 is offset 16.
        expected[8] = 3;
        expected.replace(16, 10, "12-13-2026");
        expected[98] = '\xBC';
        expected[99] = '\x04';
        EXPECT_EQ(testsupport::ReadBytes(path), expected);
        std::remove(path.c_str());
    }
    EXPECT_EQ(CellFile::Open(path, kNdata, Access::Read, Share::Default, false).state(), CellState::Missing);
    EXPECT_FALSE(std::filesystem::exists(path));  // not made when not asked to
}

TEST_F(Cells, ReadsCellsAtTheirPositions) {
    std::string bytes(100, '\0');
    bytes[0] = 41;                     // sequence
    // Low byte first: 0x03E7 is 999. Read as a single byte, the same position gives just E7.
    bytes[4] = '\xE7', bytes[5] = 3;   // block 999
    bytes[12] = '\xFF', bytes[13] = '\xFF';
    bytes.replace(16, 10, "01-02-2026");
    bytes[98] = '\xBC', bytes[99] = '\x04';
    testsupport::WriteBytes(path, bytes);
    CellFile f = CellFile::Open(path, kNdata, Access::Read, Share::Exclusive, true);
    EXPECT_EQ(f.state(), CellState::Read);
    EXPECT_EQ(f.Int16(1), 41);
    EXPECT_EQ(f.Int16(5), 999);
    EXPECT_EQ(f.Int16(13), -1);
    EXPECT_EQ(f.Byte(5), 0xE7);
    EXPECT_EQ(f.Text(17, 10), "01-02-2026");
}

// A damaged file is reported and kept as it is: never replaced with zeros.
TEST_F(Cells, ADamagedFileIsReportedAndNeverWritten) {
    // One file is half the layout's size; the other has the full size but 07 07 where the marker
    // belongs. Both can still be read, while a write is refused despite the ReadWrite access.
    struct Case { std::string bytes; CellState state; } cases[] = {
        {std::string(50, '\x07'), CellState::Short},
        {std::string(100, '\x07'), CellState::NoMarker},
    };
    for (const auto& c : cases) {
        testsupport::WriteBytes(path, c.bytes);
        CellFile f = CellFile::Open(path, kNdata, Access::ReadWrite, Share::Exclusive, true);
        EXPECT_EQ(f.state(), c.state);
        EXPECT_TRUE(f.damaged());
        EXPECT_EQ(f.Byte(1), 7);
        EXPECT_EQ(CellsErrorOf([&] { f.SetInt16(1, 0); }), rt::err::kPathFileAccess);
        f.Close();
        EXPECT_EQ(testsupport::ReadBytes(path), c.bytes);
    }
}

TEST_F(Cells, WritesOutsideTheLayoutAreRefused) {
    CellFile f = CellFile::Open(path, kNdata, Access::ReadWrite, Share::Exclusive, true);
    // Position 100 is inside the file, but a 16-bit value there would need byte 101. Position 0
    // lies before the first byte.
    EXPECT_EQ(CellsErrorOf([&] { f.SetInt16(100, 1); }), 63);
    EXPECT_EQ(CellsErrorOf([&] { f.SetByte(0, 1); }), 63);
    EXPECT_EQ(testsupport::ReadBytes(path).size(), 100u);
}

}  // namespace
