/*
 * Checks Basic-style text functions and number conversions: reading and printing numbers, cutting
 * and searching text, rounding to whole numbers, and character codes. Most tests walk a table of
 * inputs and expected results; misuse goes through ErrorOf, which turns a thrown runtime error
 * into its number. Positions and lengths are in characters of UTF-8 text, not bytes. The readers
 * differ in strictness: Val takes what it can from the front, while IsNumeric, CInt and CLng want
 * the whole text to be a number.
 */
#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace {

Money StringsM(const char* text) { return *Money::parse(text); }

// Gives 0 when fn returns normally, so a call that fails to raise shows up as 0 against the
// expected number. Other exception types are not caught here and fail the test through gtest.
int ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(Strings, ValReadsTheLeadingNumber) {
    // Blanks are skipped even between digits, and reading stops at the first character that does
    // not fit, so "1,000" gives 1 and "1e" drops its unfinished exponent. Hex of up to 16 bits is
    // signed: &HFFFF is 65535 - 65536 = -1, while &H10000 needs more bits and stays 65536. A bare
    // & reads octal: &17 is 8 + 7 = 15.
    struct Case { const char* text; double value; } cases[] = {
        {"12", 12},        {"  12.5  ", 12.5},   {" 12 34abc", 1234}, {"1,000", 1},    {"-7.25", -7.25},
        {"+3", 3},         {".5", 0.5},          {"abc", 0},          {"", 0},         {"-", 0},
        {"1.5E3", 1500},   {"2D2", 200},         {"1e", 1},           {"12.3.4", 12.3}, {"$5", 0},
        {"&H1F", 31},      {"&HFFFF", -1},       {"&H8000", -32768},  {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"&O17", 15},      {"&17", 15},          {"&Hxyz", 0},        {"123", 123},    {"005", 5},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(rt::Val(c.text), c.value) << c.text;
}

TEST(Strings, IsNumericTakesOnlyWholeNumbers) {
    // Texts that Val reads in part, such as "12abc" or "1 2", are refused here; blanks are allowed
    // only at the ends. 1e400 has the right form but is beyond the range of a double.
    struct Case { const char* text; bool numeric; } cases[] = {
        {"12", true},   {" 12.50 ", true}, {"-3", true},     {"+.5", true},  {"1E5", true},   {"&H1F", true},
        {"", false},    {"  ", false},     {".", false},     {"-", false},   {"12abc", false}, {"1,234", false},
        {"$5", false},  {"1 2", false},    {"&H", false},    {"1e", false},  {"5.", true},     {"--5", false},
        {"1e400", false}, {"1e300", true},
    };
    for (auto& c : cases) EXPECT_EQ(rt::IsNumeric(c.text), c.numeric) << c.text;
}

TEST(Strings, StrLeavesABlankForTheSignAndCStrDoesNot) {
    EXPECT_EQ(rt::Str(5), " 5");
    EXPECT_EQ(rt::Str(-5), "-5");
    EXPECT_EQ(rt::Str(0), " 0");
    EXPECT_EQ(rt::Str(7.25), " 7.25");
    EXPECT_EQ(rt::Str(-7.25), "-7.25");
    // Str also drops the zero before the point, which CStr keeps.
    EXPECT_EQ(rt::Str(0.5), " .5");
    EXPECT_EQ(rt::Str(-0.5), "-.5");
    EXPECT_EQ(rt::Str(0.1 + 0.2), " .3");
    // A float has to be printed at its own precision: widened to double, 7.3f would show as
    // 7.30000019...
    EXPECT_EQ(rt::Str(7.3f), " 7.3");
    EXPECT_EQ(rt::Str(StringsM("12.5")), " 12.5");
    EXPECT_EQ(rt::Str(StringsM("-0.25")), "-.25");
    EXPECT_EQ(rt::Str(int64_t{-9000000000}), "-9000000000");
    EXPECT_EQ(rt::Str(1e20), " 1E+20");

    EXPECT_EQ(rt::CStr(5), "5");
    EXPECT_EQ(rt::CStr(-0.5), "-0.5");
    EXPECT_EQ(rt::CStr(7.25), "7.25");
    EXPECT_EQ(rt::CStr(StringsM("3")), "3");
    EXPECT_EQ(rt::CStr(rt::MakeDate(2026, 12, 13)), "12/13/2026");
}

TEST(Strings, PositionsCountCharactersFromOne) {
    const std::string s = "Café au lait";  // the é is two bytes in memory, one character
    EXPECT_EQ(rt::Len(s), 12);
    EXPECT_EQ(rt::Len(""), 0);
    EXPECT_EQ(rt::Mid(s, 4, 1), "é");
    EXPECT_EQ(rt::Mid(s, 4), "é au lait");
    EXPECT_EQ(rt::Mid(s, 1, 4), "Café");
    // A start past the end gives an empty text, not an error; a count that is too large, as in the
    // next line, is cut to what is there.
    EXPECT_EQ(rt::Mid(s, 20), "");
    EXPECT_EQ(rt::Mid(s, 11, 50), "it");
    EXPECT_EQ(rt::Mid(s, 3, 0), "");
    EXPECT_EQ(rt::Left(s, 4), "Café");
    EXPECT_EQ(rt::Left(s, 99), s);
    EXPECT_EQ(rt::Right(s, 8), " au lait");
    EXPECT_EQ(rt::Right(s, 9), "é au lait");
    EXPECT_EQ(rt::Right(s, 0), "");
    EXPECT_EQ(rt::Right("ab", 5), "ab");

    EXPECT_EQ(rt::InStr(s, "au"), 6);
    EXPECT_EQ(rt::InStr(s, "é"), 4);
    EXPECT_EQ(rt::InStr(s, "x"), 0);
    // The result counts from the start of the whole text, not from the start position: 10, not 4.
    EXPECT_EQ(rt::InStr(7, s, "a"), 10);
    // Position 13 is past the last character although the text is 13 bytes long.
    EXPECT_EQ(rt::InStr(13, s, "a"), 0);
    // An empty search text is found at once, at the start position; in an empty text nothing is
    // found, hence the 0 below.
    EXPECT_EQ(rt::InStr(3, s, ""), 3);
    EXPECT_EQ(rt::InStr("", "a"), 0);
}

// Three numbers are told apart: 5 for an argument out of its domain, 6 for a value too large for
// the result, 13 for text that is not a number.
TEST(Strings, MisuseRaisesTheRuntimeErrors) {
    EXPECT_EQ(ErrorOf([] { rt::Mid("abc", 0); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Mid("abc", 1, -1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Left("abc", -1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Right("abc", -1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::InStr(0, "abc", "a"); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Space(-1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::String(3, ""); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Chr(256); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Chr(-1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Asc(""); }), 5);
    // The range is checked after rounding: 32767.5 is a tie and goes to the even 32768, one too
    // many for 16 bits.
    EXPECT_EQ(ErrorOf([] { rt::CInt(32767.5); }), 6);
    EXPECT_EQ(ErrorOf([] { rt::CInt(-32768.6); }), 6);
    EXPECT_EQ(ErrorOf([] { rt::CLng(2147483648.0); }), 6);
    EXPECT_EQ(ErrorOf([] { rt::CInt(StringsM("40000")); }), 6);
    // Val would read 12 from this; CInt refuses the whole text.
    EXPECT_EQ(ErrorOf([] { rt::CInt("12abc"); }), 13);
    EXPECT_EQ(ErrorOf([] { rt::CLng(""); }), 13);
    EXPECT_EQ(ErrorOf([] { rt::Val("1e400"); }), 6);
}

TEST(Strings, WholeNumberConversionRoundsHalvesToEven) {
    // Both conversions share the table, so its values stay within 16 bits. The last row is the
    // counterpart of the overflow tests: -32768.5 goes to the even -32768 and still fits.
    struct Case { double in; int out; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
        {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (auto& c : cases) {
        EXPECT_EQ(rt::CInt(c.in), c.out) << c.in;
        EXPECT_EQ(rt::CLng(c.in), c.out) << c.in;
    }
    EXPECT_EQ(rt::CInt(StringsM("2.5")), 2);
    EXPECT_EQ(rt::CInt(StringsM("-3.5")), -4);
    // One ten-thousandth above the half, so no tie: it rounds up.
    EXPECT_EQ(rt::CInt(StringsM("0.5001")), 1);
    EXPECT_EQ(rt::CLng(StringsM("-100000.5")), -100000);
    EXPECT_EQ(rt::CInt(" 12.5 "), 12);
    EXPECT_EQ(rt::CLng("&H10"), 16);
    EXPECT_EQ(rt::CLng(2147483647.0), 2147483647);

    // Int goes down to the next lower whole number, Fix cuts towards zero; they differ only for
    // negative fractions. For Money this makes Int(-0.0001) a full -1.
    EXPECT_EQ(rt::Int(-2.5), -3);
    EXPECT_EQ(rt::Fix(-2.5), -2);
    EXPECT_EQ(rt::Int(2.9), 2);
    EXPECT_EQ(rt::Int(StringsM("-0.0001")), StringsM("-1"));
    EXPECT_EQ(rt::Fix(StringsM("-1.9999")), StringsM("-1"));
    EXPECT_EQ(rt::Int(StringsM("7")), StringsM("7"));
}

TEST(Strings, TrimCaseAndRepeats) {
    EXPECT_EQ(rt::Trim("  a b  "), "a b");
    EXPECT_EQ(rt::LTrim("  a  "), "a  ");
    EXPECT_EQ(rt::RTrim("  a  "), "  a");
    EXPECT_EQ(rt::Trim("\ta\t"), "\ta\t");  // blanks only
    EXPECT_EQ(rt::Trim("   "), "");
    // ß has no single capital in the code page and stays as it is; ÿ and Ÿ do form a pair.
    EXPECT_EQ(rt::UCase("café šœžÿ straße 1"), "CAFÉ ŠŒŽŸ STRAßE 1");
    // × and ÷ sit 32 codes apart just as a letter and its capital do, so a plain offset would turn
    // one into the other.
    EXPECT_EQ(rt::LCase("CAFÉ ŠŒŽŸ ÷×"), "café šœžÿ ÷×");
    EXPECT_EQ(rt::Space(3), "   ");
    EXPECT_EQ(rt::Space(0), "");
    // Only the first character of the text is repeated; a number in its place, as in String(4,
    // 42), is taken as a character code.
    EXPECT_EQ(rt::String(3, "-="), "---");
    EXPECT_EQ(rt::String(2, "é"), "éé");
    EXPECT_EQ(rt::String(4, 42), "****");
    EXPECT_EQ(rt::Replace("a,b,,c", ",", ", "), "a, b, , c");
    // The search goes on after the match and does not look at replaced text again: the first two
    // letters become b, the third is left over.
    EXPECT_EQ(rt::Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(rt::Replace("abc", "", "x"), "abc");
}

TEST(Strings, ChrAndAscUseTheCodePage) {
    // 128 and 159 tell Windows-1252 from Latin-1, which has control characters at those codes.
    struct Case { int code; const char* text; } cases[] = {
        {65, "A"}, {233, "é"}, {128, "€"}, {170, "ª"}, {171, "«"}, {159, "Ÿ"}, {32, " "}, {255, "ÿ"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(rt::Chr(c.code), c.text) << c.code;
        EXPECT_EQ(rt::Asc(c.text), c.code) << c.text;
    }
    EXPECT_EQ(rt::Asc("Abc"), 65);
    // Built with an explicit length, since the literal "\0" would convert to an empty string.
    EXPECT_EQ(rt::Chr(0), std::string(1, '\0'));
}

}  // namespace
