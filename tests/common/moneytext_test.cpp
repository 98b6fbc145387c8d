#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/moneytext.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

}  // namespace

// What the rule reads, in ten-thousandths, written from the rule itself and never through a double.
TEST(MoneyOfText, WhatItAcceptsAndWhatItRefuses) {
    struct Case {
        const char* text;
        int64_t raw;
    };
    const Case cases[] = {
        // Plain amounts, exact.
        {"12", 120000},
        {"1234.50", 12345000},
        {"-3.25", -32500},
        {"+7", 70000},
        {".25", 2500},
        {"7.", 70000},
        {"0.1", 1000},
        {"0.07", 700},
        {"1.15", 11500},
        {"4.35", 43500},
        {"99999999999.99", 999999999999900},  // 14 characters, beyond a double's exact cents
        {"92233720368547.7", 922337203685477000},
        {"12345678901234.5678", 123456789012345678},  // a shown amount of 19 digits, exact to the last
        // Blanks anywhere, as Val reads them.
        {"  12  ", 120000},
        {" 1 2 . 5 ", 125000},
        {"\t-4\r\n", -40000},
        // The leading number; the rest ends it.
        {"12abc", 120000},
        {"12.5xyz", 125000},
        {"1,000", 10000},
        {"3-4", 30000},
        {"1.2.3", 12000},
        // Exponents.
        {"1.5E3", 15000000},
        {"2D2", 2000000},
        {"5e-2", 500},
        {"1E", 10000},
        {"1e+", 10000},
        {"125E-2", 12500},
        // More than four decimals: ties to even at the fourth.
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.00025", 2},
        {"0.000251", 3},
        {"-0.00015", -2},
        {"1E-6", 0},
        {"1E-99999", 0},
        // Hex and octal whole numbers, as Val gives them.
        {"&H1F", 310000},
        {"&HFFFF", -10000},
        {"&O17", 150000},
        {"&17", 150000},
        // Nothing readable: 0.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"$5", 0},
        {"E5", 0},
        {"-0", 0},
        {"0000", 0},
        // Beyond the range: clamped, so that the range check refuses it.
        {"922337203685478", kMax},
        {"-922337203685478", kMin},
        {"99999999999999999999", kMax},
        {"1E400", kMax},
        {"-1E99999", kMin},
        {"&HFFFFFFFFFFFFF", kMax},
    };
    for (const Case& c : cases) EXPECT_EQ(suite::MoneyOfText(c.text).raw(), c.raw) << "text: \"" << c.text << '"';
}
