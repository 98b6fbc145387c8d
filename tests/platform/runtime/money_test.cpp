/*
 * Fixes the arithmetic of Money, a signed 64-bit count of ten-thousandths, so 0.1 is held as raw
 * 1000. Expected amounts are mostly parsed from text, so a fault in parse can surface in the other
 * tests too; where that matters the raw count or the printed text is compared instead. Two
 * rounding rules run side by side: cents round halves away from zero, while parsing, products,
 * quotients and conversions from double send ties to the even ten-thousandth. The later tests work
 * at the ends of the 64-bit range, where most operations throw an overflow but fromDouble stops at
 * the limit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"

namespace {

// The text must be well formed and in range: the optional is dereferenced unchecked, and parse
// gives an empty one for malformed text.
Money MoneyM(const char* text) { return *Money::parse(text); }

TEST(Money, RoundsHalfAwayFromZero) {
    // One rounding straight from four places, not digit by digit: 0.0049 goes to 0, where passing
    // through 0.005 would give 0.01. The ties are exact because the amounts are decimal: 2.675 is
    // raw 26750, that is 267.5 cents, and goes to 268.
    struct Case { const char* in; const char* cents; } cases[] = {
        {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"0.0049", "0"}, {"2.675", "2.68"},
        {"-2.675", "-2.68"}, {"1.2345", "1.23"}, {"9999999.995", "10000000"}, {"0", "0"},
    };
    for (auto& c : cases) EXPECT_EQ(MoneyM(c.in).roundedToCents(), MoneyM(c.cents)) << c.in;
}

TEST(Money, ProductsAndQuotientsRoundToFourDecimalsTiesToEven) {
    EXPECT_EQ(MoneyM("0.0001") * MoneyM("0.5"), MoneyM("0"));        // 0.00005 -> even 0
    EXPECT_EQ(MoneyM("0.0003") * MoneyM("0.5"), MoneyM("0.0002"));   // 0.00015 -> even 0.0002
    EXPECT_EQ(MoneyM("-0.0003") * MoneyM("0.5"), MoneyM("-0.0002"));
    EXPECT_EQ(MoneyM("9.99") * MoneyM("3"), MoneyM("29.97"));
    EXPECT_EQ(MoneyM("-0.0005") * MoneyM("0.5"), MoneyM("-0.0002"));  // -0.00025 -> even
    EXPECT_EQ(MoneyM("-0.0007") * MoneyM("0.5"), MoneyM("-0.0004"));  // -0.00035 -> even
    // Beyond 64 bits before the rounding, within the type after it.
    EXPECT_EQ(MoneyM("100000000") * MoneyM("100000.0001"), MoneyM("10000000010000"));
    // The raw factors have twelve digits each, so their product needs about 23 digits before it is
    // divided by 10000; the result is again within 64 bits, close to the lower end.
    EXPECT_EQ(MoneyM("-30370004.1234") * MoneyM("30370003.5677"), MoneyM("-922337133578721.7111"));
    // Twice this amount is about 1.8 times the largest one, so it must throw rather than wrap
    // round.
    EXPECT_THROW(MoneyM("922337203685477") * MoneyM("2"), rt::RuntimeError);
    EXPECT_EQ(MoneyM("10") / MoneyM("3"), MoneyM("3.3333"));
    EXPECT_EQ(MoneyM("2") / MoneyM("3"), MoneyM("0.6667"));
    // 0.00005 is half a raw unit; the tie goes to the even 0.
    EXPECT_EQ(MoneyM("0.0001") / MoneyM("2"), MoneyM("0"));
    EXPECT_THROW(MoneyM("1") / MoneyM("0"), rt::RuntimeError);
}

TEST(Money, ParsesAndPrintsPlainDecimals) {
    // Printing drops trailing zeros and a bare point, and puts a zero before a leading one. The
    // fifth decimal shows the tie rule: 1.00005 is 10000.5 raw units and goes to 10000, 1.00015 is
    // 10001.5 and goes to 10002.
    struct Case { const char* in; const char* out; } cases[] = {
        {"7.250", "7.25"}, {" -0.5 ", "-0.5"}, {".25", "0.25"}, {"7.", "7"}, {"+3", "3"},
        {"1.00005", "1"}, {"1.00015", "1.0002"}, {"-1234567.8912", "-1234567.8912"},
    };
    for (auto& c : cases) EXPECT_EQ(MoneyM(c.in).toString(), c.out) << c.in;
    // Malformed text gives an empty optional and no exception; only a number too large for the
    // type throws, as tested further down.
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "12a", "$5", "1e3"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
}

TEST(Money, ConvertsFromDoublesAtTheirDecimalValue) {
    EXPECT_EQ(Money::fromDouble(0.1).raw(), 1000);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).raw(), 3000);
    // The double nearest 2.00005 is not exactly a tie in binary. The tie appears because the
    // decimal value counts: 20000.5 raw units, to the even 20000.
    EXPECT_EQ(Money::fromDouble(2.00005).raw(), 20000);  // a tie goes to even
    EXPECT_EQ(Money::fromDouble(-7.25).toString(), "-7.25");
    EXPECT_EQ(MoneyM("9.99").times(0.1), MoneyM("0.999"));
    EXPECT_EQ(MoneyM("100").times(0.0825), MoneyM("8.25"));
}

TEST(Money, DoublesNearAmountsOfFourPlacesConvertAtTheirShortestText) {
    struct Case {
        double in;
        // The expected count of ten-thousandths, compared directly so that printing plays no part.
        int64_t raw;
    } cases[] = {
        {5.99, 59900},
        {12.5, 125000},
        {-200.0, -2000000},
        {0.0001, 1},
        {0.00015, 2},                            // a tie of five places, to even
        {0.00025, 2},
        {123456789.12345, 1234567891234},        // five places: not the four-place neighbour
        {0.30000000000000004, 3000},             // the shortest text has seventeen places
        {2147483647.9999, 21474836479999},
        {-2147483647.9999, -21474836479999},
        {2147483648.0001, 21474836480001},
        {549755813888.0001, 5497558138880001},  // doubles there lie further apart than a ten-thousandth
        {899999999999999.9, 8999999999999999000},
        // The ends of the type: the largest doubles within it are themselves, those past it the limits.
        {920000000000000.1, 9200000000000001000},
        {922337203685477.5, 9223372036854775000},
        {-922337203685477.5, -9223372036854775000},
        {922337203685477.625, INT64_MAX},
        {-922337203685477.625, INT64_MIN},
        {1e300, INT64_MAX},
    };
    // Near the upper end doubles lie 0.125 apart: 922337203685477.5 still fits, and the next one,
    // ending in .625, is past the largest raw count and gives INT64_MAX. No exception is expected
    // here, unlike in parse.
    for (const Case& c : cases) EXPECT_EQ(Money::fromDouble(c.in).raw(), c.raw) << c.in;
}

TEST(Money, ManyDecimalsRoundAndAValueBeyondTheTypeIsAnOverflow) {
    // Enough digits to overflow any 64-bit accumulator, so the surplus decimals may only influence
    // the rounding, not the range check.
    const std::string eights30(30, '8');
    struct Case { std::string in; const char* out; } cases[] = {
        {"888888888." + eights30 + "41", "888888888.8889"},
        {"-888888888." + eights30, "-888888888.8889"},
        {"922337203685477.5807" + std::string(40, '0'), "922337203685477.5807"},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"1.00005" + std::string(40, '0'), "1"},                    // a tie, to even
        {"1.00005" + std::string(40, '0') + "1", "1.0001"},         // just past the tie
        {"0." + std::string(60, '0') + "9", "0"},
        {"12.3456" + std::string(50, '9'), "12.3457"},
    };
    for (auto& c : cases) EXPECT_EQ(MoneyM(c.in.c_str()).toString(), c.out) << c.in;
    // The third text is the subtle one: 922337203685477.58075 lies half a unit above the largest
    // raw count, which is odd, so the tie goes up to the even neighbour and out of the range.
    for (std::string over : {std::string("922337203685477.5808"), std::string("-922337203685477.5809"),
                             std::string("922337203685477.58075"), std::string("99999999999999999999.5"),
                             std::string(40, '9'), "1" + std::string(30, '0') + "." + eights30}) {
        try {
            (void)Money::parse(over);
            ADD_FAILURE() << over << " gave a value";
        } catch (const rt::RuntimeError& e) {
            // The number is checked as well as the type, so another runtime error does not pass
            // for an overflow.
            EXPECT_EQ(e.number(), rt::err::kOverflow) << over;
        }
    }
}

TEST(Money, TinyDoublesAreZeroAndHugeFactorsDoNotReadPastTheText) {
    // From 1e-70 down to the smallest double, these have long runs of zeros before their first
    // digit. The last one is a tie, minus half a raw unit, and goes to 0.
    for (double tiny : {1e-70, -1e-70, 1e-47, 4.9e-324, 1e-300, 0.00004999, -0.00005})
        EXPECT_EQ(Money::fromDouble(tiny).raw(), 0) << tiny;
    // Just past half a raw unit, so no longer a tie: it rounds up to 1.
    EXPECT_EQ(Money::fromDouble(0.00005000001).raw(), 1);
    EXPECT_EQ(MoneyM("100").times(1e-70), Money());
    EXPECT_EQ(MoneyM("100").times(4.9e-324), Money());
    // A product too large throws, although fromDouble turns the same 1e300 into the upper limit.
    try {
        (void)MoneyM("100").times(1e300);
        ADD_FAILURE() << "a product beyond the type gave a value";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::kOverflow);
    }
}

TEST(Money, RoundingAbsAndNegationBeyondTheTypeAreOverflows) {
    const Money top = Money::fromRaw(std::numeric_limits<int64_t>::max());
    const Money bottom = Money::fromRaw(std::numeric_limits<int64_t>::min());
    // Takes any callable, so each case below stays one line; what names the case in a failure
    // message.
    const auto overflows = [](auto f, const char* what) {
        try {
            f();
            ADD_FAILURE() << what << " gave a value";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::err::kOverflow) << what;
        }
    };
    // 922337203685477.5807 would become 922337203685478, more than the type holds.
    overflows([&] { (void)top.roundedTo(0); }, "top to 0 places");
    overflows([&] { (void)top.roundedTo(1); }, "top to 1 place");
    overflows([&] { (void)bottom.roundedTo(0); }, "bottom to 0 places");
    // Rounding at the very top is fine when it goes down: .5807 becomes .58.
    EXPECT_EQ(top.roundedToCents().toString(), "922337203685477.58");
    // The lowest raw count has no positive counterpart in 64 bits, so abs and negation both have
    // to refuse it.
    overflows([&] { (void)bottom.abs(); }, "abs of bottom");
    overflows([&] { (void)-bottom; }, "negated bottom");
    EXPECT_EQ(top.roundedTo(4), top);
    // The negated top is one above the lowest count, so it can be negated back.
    EXPECT_EQ((-top).abs(), top);
    // Rounding up near the top must not be refused when the result fits: 922337203685476.5808 goes
    // to 922337203685477, whose raw count is 5807 below the maximum.
    EXPECT_EQ(Money::fromRaw(std::numeric_limits<int64_t>::max() - 9999).roundedTo(0).raw(),
              std::numeric_limits<int64_t>::max() - 5807);
}

}  // namespace
