// Memo texts: a memo field's reference and the block of the memo file it names, in each memo file form,
// and what a reference the memo file does not answer gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/dbase/engine.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::DbfFile;
using dbftest::EngineTest;
using dbftest::BE;
using dbftest::LE;
using dbftest::Live;

using MemoTest = EngineTest;

// Each case writes a memo file and a one-record table beside it, opens the table and reads the
// memo. A reference is a block number, and the text is looked for at that number times the block
// size: block 1 of 512 bytes starts at byte 512, right behind the header. The status tells the
// outcomes apart: 0 for a text or for a reference that names none, 113 when the reference or its
// block gives no text, 53 when the memo file is not found.
TEST_F(MemoTest, EachFormAndWhatAReferenceTheFileDoesNotAnswerGives) {
    // The header of the first form fills block 0. One of zero bytes counts no blocks, so the file
    // is not refused for lacking any.
    const std::string zeros512(512, '\0');
    // A .DBT whose header gives the block size `size` at byte 20.
    auto sized = [](int size) { return std::string(20, '\0') + LE(static_cast<uint32_t>(size), 2) + std::string(490, '\0'); };
    // An .FPT header of block size `size` (big-endian at byte 6).
    auto fpt = [](int size) { return std::string(6, '\0') + BE(static_cast<uint32_t>(size), 2) + std::string(504, '\0'); };
    struct Case {
        const char* what;
        uint8_t version;
        const char* memoFile;  // nullptr: none
        std::string memo;
        std::string reference;  // the memo field's 10 stored bytes (4 for Visual FoxPro)
        int16_t status;
        // Empty in the failing cases too: a failed read clears the caller's text instead of
        // leaving it.
        std::string text;
    };
    // With blocks of 64 bytes, reference 8 gives 8 * 64 = 512, the first byte after the header.
    // The length in a marked .DBT block includes the 8 bytes of mark and length, so 8 + 3 = 11
    // leaves 3 bytes, "Oak"; the .FPT length counts the text alone, so 9 is "Oak shelf". The mark
    // is built with an explicit length of 4 because a plain literal would end at its zero byte.
    const Case cases[] = {
        {"the first form ends at 1A", 0x83, "products.dbt", zeros512 + "Oak\x1a" + "shelf", "         1", 0, "Oak"},
        {"or at a zero byte", 0x83, "products.dbt", zeros512 + "Oak shelf" + std::string(3, '\0'), "1         ", 0,
         "Oak shelf"},
        {"one that the file's end cuts before its 1A is none", 0x83, "products.dbt", zeros512 + "Oak shelf",
         "1         ", 113, ""},
        {"nor one cut at its block's end", 0x83, "products.dbt", zeros512 + std::string(512, 'a'), "         1", 113,
         ""},
        {"a text over two blocks", 0x83, "products.dbt", zeros512 + std::string(512, 'a') + "b\x1a", "0000000001", 0,
         std::string(512, 'a') + "b"},
        {"a block past the end", 0x83, "products.dbt", zeros512 + "Oak\x1a", "         5", 113, ""},
        {"a reference that is no number", 0x83, "products.dbt", zeros512 + "Oak\x1a", "      12AB", 113, ""},
        {"blanks: no text", 0x83, "products.dbt", zeros512 + "Oak\x1a", "          ", 0, ""},
        {"0: no text", 0x83, nullptr, "", "         0", 0, ""},
        {"no memo file", 0x83, nullptr, "", "         1", 53, ""},
        {"a sized block without its mark is no text", 0x8B, "products.dbt", sized(64) + "Oak\x1a", "         8", 113,
         ""},
        {"a sized block with its mark gives its length", 0x8B, "products.dbt",
         sized(64) + std::string("\xff\xff\x08\x00", 4) + LE(8 + 3, 4) + "Oak\x1a shelf", "         8", 0, "Oak"},
        {"a size of 0 is 512", 0x8B, "products.dbt", sized(0) + std::string("\xff\xff\x08\x00", 4) + LE(8 + 3, 4) + "Oak",
         "         1", 0, "Oak"},
        {"a marked length below its own 8 bytes", 0x8B, "products.dbt", sized(64) + std::string("\xff\xff\x08\x00", 4) + LE(7, 4),
         "         8", 113, ""},
        {"an .FPT text", 0xF5, "products.fpt", fpt(64) + BE(1, 4) + BE(9, 4) + "Oak shelf", "         8", 0,
         "Oak shelf"},
        {"an .FPT length past the end is a text cut short: none", 0xF5, "products.fpt",
         fpt(64) + BE(1, 4) + BE(4000, 4) + "Oak", "         8", 113, ""},
        {"so is a sized one", 0x8B, "products.dbt", sized(64) + std::string("\xff\xff\x08\x00", 4) + LE(8 + 9, 4) + "Oak",
         "         8", 113, ""},
        {"an .FPT picture is no text", 0xF5, "products.fpt", fpt(64) + BE(0, 4) + BE(3, 4) + "PNG", "         8", 113,
         ""},
        {"an .FPT of block size 0", 0xF5, "products.fpt", fpt(0) + BE(1, 4) + BE(3, 4) + "Oak", "         8", 113, ""},
        {"a .DBT does not stand for an .FPT", 0xF5, "products.dbt", fpt(64) + BE(1, 4) + BE(3, 4) + "Oak",
         "         8", 53, ""},
        {"Visual FoxPro's binary reference", 0x30, "products.fpt", fpt(64) + BE(1, 4) + BE(3, 4) + "Oak", LE(8, 4), 0,
         "Oak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one directory. A memo file left from the case before would answer the
        // cases that expect none, or one of the other extension.
        std::filesystem::remove(dir / "products.dbt");
        std::filesystem::remove(dir / "products.fpt");
        if (c.memoFile) testsupport::WriteBytes(dir / c.memoFile, c.memo);
        DbfFile f;
        f.version = c.version;
        // The memo field is as wide as the reference: 10 characters of digits and blanks, or the 4
        // binary bytes of version 0x30.
        f.fields = {{"CODE", 'C', 2}, {"NOTES", 'M', static_cast<int>(c.reference.size())}};
        f.records = {Live("AB" + c.reference)};
        const auto o = Table(f, 0);
        // The open succeeds even where the memo file is missing or unusable; the fault is reported
        // when a memo is read.
        ASSERT_EQ(o.status, 0);
        std::string text = "untouched";
        int16_t status = -1;
        // The field number comes before the record number: field 2 is NOTES, in record 1.
        dbase::DBReadMemo(db, o.handle, status, 2, 1, text);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(text, c.text);
        // Field 1 is the character field CODE. It gives 103 whatever state the memo file is in,
        // even where there is none.
        dbase::DBReadMemo(db, o.handle, status, 1, 1, text);
        EXPECT_EQ(status, 103) << "a field that is no memo field";
        EXPECT_EQ(Close(o.handle), 0);
    }
}

// What a person reads of a memo file whose bytes do not give a text, whole or for one block; a file
// refused whole gives no memo, even one whose block is there. The reason goes with the slot: the next
// table opened into it reads its own memo file.
TEST_F(MemoTest, AMemoFileThatDoesNotGiveATextSaysWhy) {
    // Exactly one block: 9 characters, two end marks and 501 zero bytes make 512.
    const std::string block1 = "Oak shelf\x1a\x1a" + std::string(501, '\0');
    auto fpt = [](int size) { return std::string(6, '\0') + BE(static_cast<uint32_t>(size), 2) + std::string(504, '\0'); };
    struct Case {
        const char* what;
        uint8_t version;
        const char* memoFile;
        std::string memo;
        // The whole message, compared to the letter with the slot's MemoProblem.
        const char* problem;
    };
    // The first four bytes of a .DBT header, low byte first, hold the number after the last block.
    // A 3 there promises blocks 0 to 2, 1536 bytes, but header and block1 make 1024, so the file
    // is refused though block 1 is whole. A 2 promises block 1, which the unended "Oak shelf" at
    // least begins, so that fault is told of the block and not of the file.
    const Case cases[] = {
        {"an empty file", 0x83, "products.dbt", "", "the file is empty"},
        {"a file cut before the last block its header counts", 0x83, "products.dbt",
         LE(3, 4) + std::string(508, '\0') + block1,
         "its header counts memo blocks up to block 2, of 512 bytes, but the file ends after 1024 bytes, before that "
         "block: it is cut short, or it is no memo file of this table"},
        {"an .FPT of blocks of 0 bytes", 0xF5, "products.fpt", fpt(0) + BE(1, 4) + BE(3, 4) + "Oak",
         "its header gives blocks of 0 bytes"},
        {"a text its 1A does not end", 0x83, "products.dbt", LE(2, 4) + std::string(508, '\0') + "Oak shelf",
         "the memo in block 1 runs to the file's end without its end mark (1A): the file is cut short"},
        {"a block past the end", 0x83, "products.dbt", std::string(512, '\0'),
         "block 1 lies past the file's end (512 bytes)"},
        {"an .FPT text longer than the file", 0xF5, "products.fpt", fpt(512) + BE(1, 4) + BE(4000, 4) + "Oak",
         "the memo in block 1 is 4000 bytes long, but the file ends after 3 of them: the file is cut short"},
        {"an .FPT block that is no text", 0xF5, "products.fpt", fpt(512) + BE(0, 4) + BE(3, 4) + "PNG",
         "block 1 holds no text (its type is 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "products.dbt");
        std::filesystem::remove(dir / "products.fpt");
        testsupport::WriteBytes(dir / c.memoFile, c.memo);
        DbfFile f;
        f.version = c.version;
        f.fields = {{"CODE", 'C', 2}, {"NOTES", 'M', 10}};
        f.records = {Live("AB         1")};
        const auto o = Table(f, 0);
        ASSERT_EQ(o.status, 0);
        std::string text = "untouched";
        int16_t status = -1;
        dbase::DBReadMemo(db, o.handle, status, 2, 1, text);
        EXPECT_EQ(status, 113);
        EXPECT_EQ(text, "");
        // The handle is the index into Slots. The reason is looked at before Close, while the slot
        // still belongs to this table.
        EXPECT_EQ(db.Slots[static_cast<size_t>(o.handle)].MemoProblem, c.problem);
        EXPECT_EQ(Close(o.handle), 0);

        // The same slot, a table whose memo file is whole.
        testsupport::WriteBytes(dir / "whole.dbt", LE(2, 4) + std::string(508, '\0') + block1);
        // The memo file is found by the table's own name, so whole.dbf reads whole.dbt and not the
        // bad file still lying beside it.
        DbfFile whole;
        whole.version = 0x83;
        whole.fields = f.fields;
        whole.records = f.records;
        const auto w = Table(whole, 0, "whole.dbf");
        // Without the same slot the rest would prove nothing about a reason left over from the
        // table before.
        ASSERT_EQ(w.handle, o.handle);
        dbase::DBReadMemo(db, w.handle, status, 2, 1, text);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, "Oak shelf");
        EXPECT_EQ(db.Slots[static_cast<size_t>(w.handle)].MemoProblem, "");
        EXPECT_EQ(Close(w.handle), 0);
    }
}

}  // namespace
