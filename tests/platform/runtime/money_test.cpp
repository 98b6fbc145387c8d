#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"

namespace {

Money M(const char* text) { return *Money::parse(text); }

TEST(Money, RoundsHalfAwayFromZero) {
    struct Case { const char* in; const char* cents; } cases[] = {
        {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"0.0049", "0"}, {"2.675", "2.68"},
        {"-2.675", "-2.68"}, {"1.2345", "1.23"}, {"9999999.995", "10000000"}, {"0", "0"},
    };
    for (auto& c : cases) EXPECT_EQ(M(c.in).roundedToCents(), M(c.cents)) << c.in;
}

TEST(Money, ProductsAndQuotientsRoundToFourDecimalsTiesToEven) {
    EXPECT_EQ(M("0.0001") * M("0.5"), M("0"));        // 0.00005 -> even 0
    EXPECT_EQ(M("0.0003") * M("0.5"), M("0.0002"));   // 0.00015 -> even 0.0002
    EXPECT_EQ(M("-0.0003") * M("0.5"), M("-0.0002"));
    EXPECT_EQ(M("9.99") * M("3"), M("29.97"));
    EXPECT_EQ(M("10") / M("3"), M("3.3333"));
    EXPECT_EQ(M("2") / M("3"), M("0.6667"));
    EXPECT_EQ(M("0.0001") / M("2"), M("0"));
    EXPECT_THROW(M("1") / M("0"), rt::RuntimeError);
}

TEST(Money, ParsesAndPrintsPlainDecimals) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"7.250", "7.25"}, {" -0.5 ", "-0.5"}, {".25", "0.25"}, {"7.", "7"}, {"+3", "3"},
        {"1.00005", "1"}, {"1.00015", "1.0002"}, {"-1234567.8912", "-1234567.8912"},
    };
    for (auto& c : cases) EXPECT_EQ(M(c.in).toString(), c.out) << c.in;
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "12a", "$5", "1e3"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
}

TEST(Money, ConvertsFromDoublesAtTheirDecimalValue) {
    EXPECT_EQ(Money::fromDouble(0.1).raw(), 1000);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_EQ(Money::fromDouble(2.00005).raw(), 20000);  // a tie goes to even
    EXPECT_EQ(Money::fromDouble(-7.25).toString(), "-7.25");
    EXPECT_EQ(M("9.99").times(0.1), M("0.999"));
    EXPECT_EQ(M("100").times(0.0825), M("8.25"));
}

}  // namespace
