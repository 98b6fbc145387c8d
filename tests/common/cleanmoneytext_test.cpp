#include <gtest/gtest.h>

#include "common/posboth.h"

TEST(CleanMoneyText, TypedAmounts) {
    struct Case {
        const char* typed;
        const char* clean;
    };
    const Case cases[] = {
        {"$1,234.50", "1234.50"},
        {"1,234,567", "1234567"},
        {"12abc", "12"},
        {"12.5xyz", "12.5"},
        {"abc", "0"},
        {"", "0"},
        {"-3.25", "-3.25"},
        {"7$", "7"},                // a "$" that is not the first character stays and ends the number
        {"$$5", "0"},               // only the first "$" goes
        {"123456789012345", "0"},   // 15 characters
        {"12345678901.25", "12345678901.25"},  // 14 characters are still read
        {"$1,2,3,4,5,6,7,8", "0"},  // too long before the commas go
    };
    for (const auto& c : cases) {
        std::string t = c.typed;
        suite::CleanMoneyText(t);
        EXPECT_EQ(t, c.clean) << "typed: " << c.typed;
    }
}
