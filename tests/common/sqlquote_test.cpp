/*
 * Checks that SqlQuote doubles each apostrophe and adds no quotes around the text, even an empty
 * one.
 */
#include <gtest/gtest.h>

#include "common/posboth.h"

TEST(SqlQuote, DoublesEveryApostrophe) {
    EXPECT_EQ(suite::SqlQuote("O'Brien"), "O''Brien");
    EXPECT_EQ(suite::SqlQuote("Smith"), "Smith");
    EXPECT_EQ(suite::SqlQuote(""), "");
    EXPECT_EQ(suite::SqlQuote("''"), "''''");
    EXPECT_EQ(suite::SqlQuote("a'b'c'"), "a''b''c''");
}
