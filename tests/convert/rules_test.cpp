// The rules that turn an old field text into a value, as tables of cases.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "convert/convertrun.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"

namespace {

TEST(ConvertRules, TextIsTrimmed) {
    EXPECT_EQ(convert::TextRule("  A100    "), "A100");
    EXPECT_EQ(convert::TextRule("    "), "");
    EXPECT_EQ(convert::UpperRule("b2c"), "B2C");
}

TEST(ConvertRules, NumbersTakeTheImportRuleThenTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"$1,250.00", 1250},  // the import's rule: the whole number, not its part before the comma
        {"1,250.00", 1250},   {"-$1,250", -1250}, {"  12.5  ", 12.5},
        {"1,25", 1},          // not a thousands comma: the leading number
        {"12abc", 12},        {"1 2 3", 123},     // blanks are skipped wherever they stand
        {"", 0},              {"abc", 0},         {"0.123456", 0.123456}, {"2.5E2", 250},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(convert::NumberRule(c.text), c.value) << c.text;
}

TEST(ConvertRules, MoneyIsTheNumberToFourDecimals) {
    EXPECT_EQ(convert::MoneyRule("$1,250.00"), Money::fromWhole(1250));
    EXPECT_EQ(convert::MoneyRule("  3.14159 "), Money::fromRaw(31416));
    EXPECT_EQ(convert::MoneyRule("1,25"), Money::fromWhole(1));
    EXPECT_THROW(convert::MoneyRule("1E20"), rt::RuntimeError);  // beyond the amounts: the field is not written
}

TEST(ConvertRules, WholeNumbersRoundHalvesToEvenAndGiveZeroOutside16Bits) {
    struct Case {
        const char* text;
        int16_t value;
    };
    const Case cases[] = {{"95", 95},       {"2.5", 2},     {"3.5", 4},  {"-2.5", -2}, {"32767", 32767},
                          {"32768", 0},     {"-32768", -32768}, {"-32769", 0}, {"word", 0}, {"1E400", 0}};
    for (const Case& c : cases) EXPECT_EQ(convert::WholeRule(c.text), c.value) << c.text;
}

TEST(ConvertRules, DatesAreEightDigitsWithTheirOwnCentury) {
    struct Case {
        const char* text;
        std::optional<rt::Date> date;
    };
    const Case cases[] = {
        {"19980512", rt::DateSerial(1998, 5, 12)},
        {"19250512", rt::DateSerial(1925, 5, 12)},  // not 2025
        {"20310101", rt::DateSerial(2031, 1, 1)},
        {"19990228", rt::DateSerial(1999, 2, 28)},
        {"1998051", std::nullopt},    // seven characters
        {"199805120", std::nullopt},  // nine
        {"19981312", std::nullopt},   // month 13
        {"19990230", std::nullopt},   // 30 February
        {"00000000", std::nullopt},
        {"05/12/98", std::nullopt},   // a display date
        {"1998 512", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto d = convert::DateRule(c.text);
        ASSERT_EQ(d.has_value(), c.date.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->serial, c.date->serial) << c.text;
        }
    }
}

}  // namespace
