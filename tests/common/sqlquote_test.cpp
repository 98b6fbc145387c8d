#include <gtest/gtest.h>

#include "common/posboth.h"

TEST(SqlQuote, DoublesEveryApostrophe) {
    EXPECT_EQ(SqlQuote("O'Brien"), "O''Brien");
    EXPECT_EQ(SqlQuote("Smith"), "Smith");
    EXPECT_EQ(SqlQuote(""), "");
    EXPECT_EQ(SqlQuote("''"), "''''");
    EXPECT_EQ(SqlQuote("a'b'c'"), "a''b''c''");
}
