/*
 * Checks FileTable's Binary and Random modes on files in a temporary directory, both through its
 * own getters and as raw bytes on disk. Positions start at 1 and count bytes in Binary mode but
 * records in Random mode. Giving kHere, or no position, continues from where the last read, write
 * or seek left off. The last test covers opening a file that cannot be written, and how share
 * modes of two tables meet.
 */
#include <gtest/gtest.h>

#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using files::kHere;
using files::Mode;

int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class Positioned : public ::testing::Test {
protected:
    std::string path(const std::string& name = "cells.bin") { return dir / name; }
    std::string bytes(const std::string& name = "cells.bin") { return testsupport::ReadBytes(dir / name); }
    // Declared before the table, so the table is destroyed first, while the directory still
    // exists.
    testsupport::TempDir dir;
    files::FileTable t;
};

TEST_F(Positioned, BinaryValuesLandAtTheirOneBasedPositions) {
    t.Open(path(), Mode::Binary, 1);
    t.PutInt16(1, 1, 0x1234);
    // A 16-bit value at position 99 fills bytes 99 and 100, which is why the length below is 100
    // although much of the file was never written. Low byte first, 1212 (0x04BC) is stored as BC
    // 04.
    t.PutInt16(1, 99, 1212);
    t.PutByte(1, 5, 0xFE);
    t.PutInt32(1, 7, -2);
    // The text is converted to one byte per character on its way to the file: the é becomes E9,
    // and the four characters are padded with two blanks to the width of 6.
    t.PutText(1, 11, "Café", 6);
    t.PutMoney(1, 17, *Money::parse("-1.5"));
    EXPECT_EQ(t.Lof(1), 100);
    t.Close(1);

    std::string b = bytes();
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(b.substr(0, 2), "\x34\x12");
    EXPECT_EQ(b.substr(98, 2), "\xBC\x04");
    EXPECT_EQ(b[4], '\xFE');
    EXPECT_EQ(b.substr(6, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(b.substr(10, 6), "Caf\xE9  ");
    // Money is an 8-byte integer counting ten-thousandths, low byte first: -1.5 becomes -15000,
    // whose lowest two bytes are 68 C5.
    EXPECT_EQ(b.substr(16, 8), std::string("\x68\xC5\xFF\xFF\xFF\xFF\xFF\xFF", 8));  // -15000

    t.Open(path(), Mode::Binary, 1, {.access = files::Access::Read});
    EXPECT_EQ(t.GetInt16(1, 99), 1212);
    EXPECT_EQ(t.GetInt16(1, 1), 0x1234);
    EXPECT_EQ(t.GetByte(1, 5), 0xFE);
    EXPECT_EQ(t.GetInt32(1, 7), -2);
    EXPECT_EQ(t.GetText(1, 11, 6), "Café  ");
    EXPECT_EQ(t.GetMoney(1, 17), *Money::parse("-1.5"));
    // The money value took bytes 17 to 24, so Seek gives 25 while Loc gives 24, the last byte
    // read.
    EXPECT_EQ(t.Seek(1), 25);  // the next byte after the last read
    EXPECT_EQ(t.Loc(1), 24);
    EXPECT_EQ(ErrorOf([&] { t.PutByte(1, 1, 0); }), rt::err::kBadFileMode);  // read access only
}

TEST_F(Positioned, ReadingPastTheEndGivesZerosAndSetsEof) {
    testsupport::WriteBytes(path(), "\x01\x02\x03");
    t.Open(path(), Mode::Binary, 1);
    EXPECT_EQ(t.GetInt16(1, 1), 0x0201);
    EXPECT_FALSE(t.Eof(1));
    EXPECT_EQ(t.GetInt16(1, kHere), 0x0003);  // one byte there, one past the end
    EXPECT_TRUE(t.Eof(1));
    // With a second argument Seek moves the position; the full read that follows turns Eof off
    // again.
    t.Seek(1, 1);
    EXPECT_EQ(t.GetByte(1), 1);
    EXPECT_FALSE(t.Eof(1));
    EXPECT_EQ(ErrorOf([&] { t.GetByte(1, -1); }), 63);
    EXPECT_EQ(ErrorOf([&] { t.Seek(1, 0); }), 63);
}

TEST_F(Positioned, RandomRecordsOfAFixedLength) {
    t.Open(path("index.ndx"), Mode::Random, 1, {.recordLength = 4});
    for (int r = 1; r <= 1000; ++r) t.PutInt32(1, r, 0);
    t.PutInt32(1, 1000, 123456);
    t.PutInt32(1, 3, -1);
    EXPECT_EQ(t.Lof(1), 4000);
    EXPECT_EQ(t.GetInt32(1, 1000), 123456);
    EXPECT_EQ(t.Loc(1), 1000);
    EXPECT_EQ(t.GetInt32(1, 3), -1);
    // Record 3 was the last one read, so kHere means 4, and Seek then reports 5.
    EXPECT_EQ(t.GetInt32(1, kHere), 0);  // record 4
    EXPECT_EQ(t.Seek(1), 5);
    EXPECT_EQ(t.GetInt32(1, 1001), 0);  // past the end
    EXPECT_TRUE(t.Eof(1));
    EXPECT_EQ(ErrorOf([&] { t.PutDouble(1, 1, 1.0); }), 59);  // longer than a record
    t.Close(1);
    // Record 1000 starts at offset 999 * 4 = 3996, and 123456 is 0x0001E240. Record 3 starts at
    // offset 8.
    EXPECT_EQ(bytes("index.ndx").substr(3996), std::string("\x40\xE2\x01\x00", 4));
    EXPECT_EQ(bytes("index.ndx").substr(8, 4), "\xFF\xFF\xFF\xFF");

    // A record of several fields.
    t.Open(path("recs.dat"), Mode::Random, 2, {.recordLength = 10});
    // Record 2 is written before record 1 exists; filling record 1 afterwards must leave it
    // intact.
    t.PutBytes(2, 2, std::string("ABCDEFGHIJ"));
    t.PutText(2, 1, "xyz", 10);
    EXPECT_EQ(t.GetText(2, 2, 10), "ABCDEFGHIJ");
    EXPECT_EQ(t.GetText(2, 1, 10), "xyz       ");
}

TEST_F(Positioned, BinaryOpenOfAReadOnlyFileFallsBackToReading) {
    testsupport::WriteBytes(path(), "7");
    ::chmod(path().c_str(), 0444);
    std::string readOnly = path();
    if (::access(readOnly.c_str(), W_OK) == 0) {
        // Rights that ignore file modes: a kernel file that nobody may write stands in.
        readOnly = "/sys/kernel/mm/transparent_hugepage/hpage_pmd_size";
        if (::access(readOnly.c_str(), R_OK) != 0) GTEST_SKIP() << "no read-only file to try";
    }
    t.Open(readOnly, Mode::Binary, 1);
    // Holds for either file: the "7" written above or the first digit of the kernel's number.
    EXPECT_GE(t.GetByte(1, 1), '0');
    EXPECT_EQ(ErrorOf([&] { t.PutByte(1, 1, '8'); }), rt::err::kBadFileMode);
    // Its sharing still holds: a deny-read open meets this one's reading.
    files::FileTable other;
    EXPECT_EQ(ErrorOf([&] { other.Open(readOnly, Mode::Binary, 1, {.share = files::Share::DenyRead}); }),
              rt::err::kPermissionDenied);
    t.Close(1);
    // The same conflict in the other order: the deny-read open now comes first, and a plain
    // reading open is refused.
    other.Open(readOnly, Mode::Binary, 1, {.share = files::Share::DenyRead});
    EXPECT_EQ(ErrorOf([&] { t.Open(readOnly, Mode::Input, 1); }), rt::err::kPermissionDenied);
}

}  // namespace
