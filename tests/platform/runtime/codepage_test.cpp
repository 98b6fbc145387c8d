/*
 * Feeds FromCodePage bytes from DOS, Windows and Macintosh code pages and compares the result with
 * UTF-8 text, then checks that ASCII and control bytes come through unchanged and that a page
 * CodePageHeld denies raises a RuntimeError.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace {

// Bytes of the upper half as each page's own chart shows them.
TEST(CodePages, UpperHalfBytesBecomeTheirCharacters) {
    struct Case { int page; unsigned char byte; const char* utf8; } cases[] = {
        {437, 0x82, "é"},   {437, 0x80, "Ç"},    {437, 0xE1, "ß"},   {437, 0xC9, "╔"},  {437, 0xFF, "\u00A0"},
        {850, 0x9B, "ø"},   {850, 0xD5, "ı"},    {850, 0x82, "é"},   {852, 0x9C, "ť"},  {865, 0x9B, "ø"},
        {866, 0x80, "А"},   {866, 0xEF, "я"},    {1250, 0x8A, "Š"},  {1251, 0xC0, "А"}, {1252, 0x80, "€"},
        {1252, 0xE9, "é"},  {10000, 0x8E, "é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::FromCodePage(std::string(1, static_cast<char>(c.byte)), c.page), c.utf8)
            << c.page << " byte " << int(c.byte);
}

TEST(CodePages, AsciiPassesThroughAndAnUnheldPageIsRefused) {
    // The length 12 counts \x82 as one byte, and the space after it ends the hex escape, which
    // would otherwise take in the digits.
    EXPECT_EQ(rt::FromCodePage(std::string("Caf\x82 12.50\r\n", 12), 437), "Café 12.50\r\n");
    // Without the explicit length 3, the string would end at its NUL.
    EXPECT_EQ(rt::FromCodePage(std::string("a\0b", 3), 866), std::string("a\0b", 3));
    EXPECT_TRUE(rt::CodePageHeld(437));
    EXPECT_FALSE(rt::CodePageHeld(932));
    try {
        rt::FromCodePage("x", 932);
        ADD_FAILURE() << "a double-byte page was decoded";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

}  // namespace
