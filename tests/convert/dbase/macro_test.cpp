// Expression macros and the arithmetic evaluator.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "convert/dbase/engine.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::EngineTest;

// A function application: the code, 254, the arguments separated by 253, and 255.
std::string Apply(int code, std::initializer_list<std::string> args) {
    // Apply(42, {"A7", "19970131"}) gives "*" (code 42), 254, "A7", 253, "19970131", 255. Without
    // arguments, 255 follows 254 directly.
    std::string s(1, static_cast<char>(code));
    s += '\xFE';
    bool first = true;
    for (const std::string& a : args) {
        if (!first) s += '\xFD';
        s += a;
        first = false;
    }
    return s + '\xFF';
}

// A whole macro: length, "C", handle, count and the body wrapped in 254 and 255.
std::string Macro(int handle, int count, const std::string& inner) {
    const std::string body = "\xFE" + inner + "\xFF";
    // The length counts the whole macro: two bytes for itself, "C", handle and count, then the
    // body. UPPER of eleven letters has an application of 14 bytes, a body of 16 and a length of
    // 21. It is stored low byte first.
    const size_t length = 5 + body.size();
    std::string m;
    m += static_cast<char>(length & 0xFF);
    m += static_cast<char>(length >> 8);
    m += 'C';
    m += static_cast<char>(handle);
    // How many reductions the engine is to make, which need not be how many the body holds: tests
    // pass fewer and more.
    m += static_cast<char>(count);
    return m + body;
}

struct Outcome {
    int16_t status;
    std::string result;
};

class MacroTest : public EngineTest {
protected:
    Outcome Eval(const std::string& macro, std::string_view record = " record text", int32_t number = 7) {
        // The result starts as a text no macro here gives, so a failing call can be shown to have
        // left it alone.
        Outcome o{0, "untouched"};
        dbase::DBMacroEval(db, o.status, macro, number, record, o.result);
        return o;
    }
    // For functions that need no table: handle 0 and a single reduction.
    Outcome Call(int code, std::initializer_list<std::string> args) { return Eval(Macro(0, 1, Apply(code, args))); }
};

TEST_F(MacroTest, ALengthThatDoesNotMatchIsACorruptedMacro) {
    std::string m = Macro(0, 1, Apply(33, {"abcdefghijk"}));
    ASSERT_EQ(m.size(), 21u);
    // One more than the 21 bytes there are. An empty macro, too short even for its length, fails
    // the same way.
    m[0] = 22;
    const Outcome o = Eval(m);
    EXPECT_EQ(o.status, 139);
    EXPECT_EQ(o.result, "untouched");
    EXPECT_EQ(Eval("").status, 139);
}

TEST_F(MacroTest, TheDateMacroReadsAFieldOfTheRecord) {
    EXPECT_EQ(Eval(dbase::DateMacro(1, "A7", "19970131")).result, "01/31/97");
    // The text has a zero byte in it, so its size, 21 (hex 15), is given. The literal is split
    // before "C" and "A7" because a hex escape takes in every hex digit that follows.
    EXPECT_EQ(dbase::DateMacro(1, "A7", "19970131"),
              std::string("\x15\x00" "C\x01\x01" "\xFE*\xFE" "A7\xFD" "19970131\xFF\xFF", 21));

    const auto o = Table(dbftest::Products());
    const std::string reference = std::string("\0\xFE\x03|", 4);  // field 3, the date
    // Two reductions: the reference gives way to the field's text, 19970131, then code 42 formats
    // it. In the record the date follows the deletion mark and two fields of ten bytes.
    const Outcome fromField = Eval(Macro(o.handle, 2, Apply(42, {"A15", reference})), " Widget         12.5019970131");
    EXPECT_EQ(fromField.status, 0);
    EXPECT_EQ(fromField.result, "January 31, 1997");
    EXPECT_EQ(Eval(Macro(o.handle, 1, std::string("\0\xFE\x09|", 4))).status, 106) << "no field 9";
    EXPECT_EQ(Eval(Macro(5, 1, reference)).status, 106) << "no table on handle 5";
}

TEST_F(MacroTest, ReductionsRunInnermostFirstAsTheCountSays) {
    // With a count of 2, the inner call gives "ab" and the outer one "AB". With 1, only the inner
    // one runs and the outer application stays in the result as bytes. With 3, nothing is left to
    // reduce, which is 138; with 0, the body comes back without its wrapping.
    const std::string nested = Apply(33, {Apply(27, {"  ab  "})});  // UPPER(TRIM("  ab  "))
    EXPECT_EQ(Eval(Macro(0, 2, nested)).result, "AB");
    const Outcome once = Eval(Macro(0, 1, nested));
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(once.result, "\x21\xFE" "ab\xFF");
    EXPECT_EQ(Eval(Macro(0, 3, nested)).status, 138);
    EXPECT_EQ(Eval(Macro(0, 0, "plain")).result, "plain");
}

TEST_F(MacroTest, Comparisons) {
    // Code 5 puts "10" above "9" as numbers, but "9A" is no number, so there the texts are
    // compared and "1" comes before "9". Code 8 goes by the text even for numbers: "007" and "7.0"
    // are both unlike "7".
    struct Case { int code; const char* a; const char* b; const char* result; } cases[] = {
        {8, "007", "7", "F"},   {8, "7", "7.0", "F"},  {8, "7", "7", "T"},     {5, "10", "9", "T"},
        {5, "10", "9A", "F"},   {6, "ABC", "ABD", "T"}, {3, "a", "A", "T"},     {4, "2", "2", "T"},
        {7, "3", "2", "F"},     {6, "-5", "3", "T"},   // "-5" is no number text: compared as text ("-" before "3")
        {6, "Z", "\xE9", "T"},  // by character code, 233 after 90
    };
    for (const auto& c : cases) {
        const Outcome o = Call(c.code, {c.a, c.b});
        EXPECT_EQ(o.status, 0) << c.code << " " << c.a << " " << c.b;
        EXPECT_EQ(o.result, c.result) << c.code << " " << c.a << " " << c.b;
    }
    // An empty operand and a missing one both give 134 for a comparison, while code 1 with one
    // argument gives 138.
    EXPECT_EQ(Call(8, {"", "7"}).status, 134);
    EXPECT_EQ(Call(5, {"7"}).status, 134) << "a missing argument";
    EXPECT_EQ(Call(1, {"T"}).status, 138);
}

TEST_F(MacroTest, Functions) {
    // Codes 28 and 41 give the time and the date, so the clock is fixed for the length of the
    // test.
    rt::SetClock(rt::MakeDate(2026, 12, 14, 9, 5, 7));
    // Code 13 counts from the start of the text even when told where to begin: from 4, the "c"
    // found in "abcabc" is at 6. For code 12 a length of 0 means the rest, like no length. Code 40
    // goes down, -2.5 to -3. Code 45 pads on the left, drops the zero before the point, and fills
    // the width with asterisks when 123.40 does not fit in 4; with 0 decimals 12.7 is not rounded.
    struct Case { int code; std::initializer_list<std::string> args; const char* result; } cases[] = {
        {1, {"T", "T"}, "T"},            {1, {"T", "F"}, "F"},           {2, {"F", "x"}, "F"},
        {2, {"F", "T"}, "T"},            {9, {"T"}, "F"},                {9, {"x"}, "T"},
        {11, {"19970131"}, "2450480"},   {10, {"2450480"}, "19970131"},  {10, {"2299239"}, "15830101"},
        {12, {"abcdef", "2", "3"}, "bcd"}, {12, {"abcdef", "3"}, "cdef"}, {12, {"abcdef", "3", "0"}, "cdef"},
        {13, {"abcabc", "c"}, "3"},      {13, {"4", "abcabc", "c"}, "6"}, {13, {"x", "xyz", "z"}, "0"},
        {14, {"o'neil-smith jr."}, "O'neil-Smith Jr."},                 {14, {"MARY ANN"}, "Mary Ann"},
        {15, {"12", "5", "48"}, "00012"}, {15, {"12", "5", "*"}, "***12"}, {16, {"ab", "4", "."}, "ab.."},
        {16, {"abcdef", "3", "x"}, "abc"}, {17, {"c", "abc"}, "3"},       {17, {"z", "abc"}, "0"},
        {18, {"3", "65"}, "AAA"},        {18, {"2", "-"}, "--"},         {19, {"abcdef", "2"}, "ab"},
        {20, {"abcdef", "2"}, "ef"},     {20, {"ab", "5"}, "ab"},        {21, {"3", "12"}, "12"},
        {22, {"3", "12"}, "3"},          {23, {"xyz", "3"}, "xxx"},      {24, {}, " record text"},
        {25, {}, "7"},                   {26, {}, "F"},                  {27, {"  a b  "}, "a b"},
        {28, {}, "09:05:07"},            {29, {"3"}, "   "},             {30, {"  a  "}, "  a"},
        {31, {"  a  "}, "a  "},          {32, {"AbC"}, "abc"},           {33, {"AbC\xE9"}, "ABC\xE9"},
        {34, {"abcd"}, "4"},             {35, {" 12.50abc"}, "12.5"},    {36, {"1E3"}, "1000"},
        {37, {"-2.5"}, "2.5"},           {38, {"A"}, "65"},              {39, {"66"}, "B"},
        {40, {"-2.5"}, "-3"},            {41, {}, "12-14-2026"},         {42, {"A10", "19970131"}, "01-31-1997"},
        {44, {"2 + 3 * 4"}, "14"},       {44, {"1/3"}, "0.333333333333333"},
        {45, {"12.5", "6", "2"}, " 12.50"}, {45, {"123.4", "4", "2"}, "****"}, {45, {"0.5", "4", "2"}, " .50"},
        {45, {"12.7", "5", "0"}, " 12.7"},
    };
    for (const auto& c : cases) {
        const Outcome o = Call(c.code, c.args);
        EXPECT_EQ(o.status, 0) << c.code;
        EXPECT_EQ(o.result, c.result) << c.code;
    }
    rt::ResetClock();
}

TEST_F(MacroTest, FailingFunctions) {
    // The limits lie just beyond values that work: code 10 takes 2299239 (15830101) but not
    // 2299238, and 5373485 is the day after 9999-12-31. Code 45 answers 138 when 12345 does not
    // fit in 3 with no decimals, where a misfit with two decimals gives asterisks. Code 44 gives
    // 134 for 4/0, though the evaluator alone raises 11.
    struct Case { int code; std::initializer_list<std::string> args; int16_t status; } cases[] = {
        {43, {"x"}, 138},                 {46, {"x"}, 138},              {200, {"x"}, 138},
        {10, {"2299238"}, 156},           {10, {"5373485"}, 156},        {11, {"15821231"}, 157},
        {11, {"abc"}, 157},               {12, {"abc", "0"}, 138},       {12, {"abc"}, 138},
        {12, {"abc", "1", "-1"}, 138},    {13, {"0", "abc", "c"}, 0},    {13, {"-1", "abc", "c"}, 138},
        {15, {"abcdef", "3", "x"}, 138},  {15, {"ab", "3", ""}, 138},    {18, {"3", ""}, 138},
        {23, {"", "3"}, 138},             {29, {"-1"}, 138},             {38, {""}, 138},
        {39, {"256"}, 138},               {19, {"abc", "-1"}, 138},      {29, {"40000"}, 138},
        {42, {"A16", "19970131"}, 149},   {42, {"A7", "1997"}, 110},      {42, {"A7", "19970229"}, 146},
        {44, {"7 mod 3"}, 134},           {44, {"4/0"}, 134},            {45, {"12.5", "0", "2"}, 134},
        {45, {"12345", "3", "0"}, 138},
    };
    for (const auto& c : cases) {
        const Outcome o = Call(c.code, c.args);
        EXPECT_EQ(o.status, c.status) << c.code;
        // One row has status 0: for code 13 a start of 0 is no failure, while -1 is. Its result is
        // set, so it is not checked here.
        if (c.status) {
            EXPECT_EQ(o.result, "untouched") << c.code;
        }
    }
}

TEST_F(MacroTest, AFieldHoldingAReferenceIsNotReadAsOne) {
    // The field's four bytes are themselves a reference to field 1. Once put in place of the
    // reference they are plain text and must come out byte for byte.
    dbftest::DbfFile f;
    f.fields = {{"A", 'C', 4}};
    f.records = {dbftest::Live(std::string("\0\xFE\x01|", 4))};
    const auto o = Table(f);
    const Outcome r = Eval(Macro(o.handle, 1, std::string("\0\xFE\x01|", 4)), f.records[0]);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, std::string("\0\xFE\x01|", 4));
}

TEST(Evaluate, Arithmetic) {
    // MOD takes the sign of its left side: -7 MOD 3 is -1, 7 MOD -3 is 1. Whole division rounds
    // its operands first, a half to the even number: 2.5 becomes 2 and 3.5 becomes 4. In 1E+20 the
    // plus belongs to the number. 1/3*3 goes through 0.333333333333333 and so falls short of 1.
    struct Case { const char* text; double value; } cases[] = {
        {"2+3*4", 14},   {"(2+3)*4", 20}, {"1-2-3", -4},    {"7 MOD 3", 1},  {"-7 MOD 3", -1}, {"7\\2", 3},
        {"1E3/4", 250},  {"+5", 5},       {"((4))", 4},     {"(+5)*2", 10},  {"2*-3", -6},     {"2--3", 5},
        {"2.5\\1", 2},   {"3.5\\1", 4},   {"7 MOD -3", 1},  {"1E+20*10", 1e21}, {"10/4", 2.5}, {"-(3)", -3},
        {"1/3*3", 0.999999999999999},  // every step passes through its 15-digit text
           {" 12 ", 12},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(dbase::DBEvaluate(c.text), c.value) << c.text;
}

TEST(Evaluate, Failures) {
    // 5\0.4 is a division by zero because 0.4 is rounded to 0 first. 1E300*1E300 is beyond what a
    // double holds, which is 6. MOD is known in capitals only, so "7 mod 3" fails.
    struct Case { const char* text; int error; } cases[] = {
        {"7 mod 3", 134}, {"*3", 142},  {"4/0", 11},     {"2*", 134}, {"5\\0.4", 11}, {"1 MOD 0", 11},
        {"", 134},        {"()", 134},  {"2)", 134},     {"abc", 134}, {"1E300*1E300", 6},
    };
    for (const auto& c : cases) {
        try {
            dbase::DBEvaluate(c.text);
            // Without this, a text that gives a value instead of an error would pass unnoticed.
            ADD_FAILURE() << c.text << " gave a value";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.text;
        }
    }
    // For a bracket left open only the kind of exception is checked, not its number.
    EXPECT_THROW(dbase::DBEvaluate("2*(3+4"), rt::RuntimeError);
}

}  // namespace
