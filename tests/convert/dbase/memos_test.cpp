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

TEST_F(MemoTest, EachFormAndWhatAReferenceTheFileDoesNotAnswerGives) {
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
        std::string text;
    };
    const Case cases[] = {
        {"the first form ends at 1A", 0x83, "products.dbt", zeros512 + "Oak\x1a" + "shelf", "         1", 0, "Oak"},
        {"or at the end of the file", 0x83, "products.dbt", zeros512 + "Oak shelf", "1         ", 0, "Oak shelf"},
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
        {"an .FPT length past the end gives what is there", 0xF5, "products.fpt",
         fpt(64) + BE(1, 4) + BE(4000, 4) + "Oak", "         8", 0, "Oak"},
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
        std::filesystem::remove(dir / "products.dbt");
        std::filesystem::remove(dir / "products.fpt");
        if (c.memoFile) testsupport::WriteBytes(dir / c.memoFile, c.memo);
        DbfFile f;
        f.version = c.version;
        f.fields = {{"CODE", 'C', 2}, {"NOTES", 'M', static_cast<int>(c.reference.size())}};
        f.records = {Live("AB" + c.reference)};
        const auto o = Table(f, 0);
        ASSERT_EQ(o.status, 0);
        std::string text = "untouched";
        int16_t status = -1;
        dbase::DBReadMemo(db, o.handle, status, 2, 1, text);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(text, c.text);
        dbase::DBReadMemo(db, o.handle, status, 1, 1, text);
        EXPECT_EQ(status, 103) << "a field that is no memo field";
        EXPECT_EQ(Close(o.handle), 0);
    }
}

}  // namespace
