/*
 * Checks that a null or blank field gives empty text and a null gives zero, that text loses its
 * outer blanks, and that true counts as -1.
 */
#include <gtest/gtest.h>

#include "common/fieldhelpers.h"

TEST(FieldHelpers, NullsAndBlanks) {
    EXPECT_EQ(suite::NullToText(db::Variant()), "");
    EXPECT_EQ(suite::NullToText(db::Variant("   ")), "");
    EXPECT_EQ(suite::NullToText(db::Variant("  A-100 ")), "A-100");
    EXPECT_EQ(suite::NullToZero(db::Variant()).toMoney(), Money());
    EXPECT_EQ(suite::NullToZero(db::Variant(true)).toInt(), -1);
    EXPECT_EQ(suite::NullToZero(db::Variant(Money::fromCents(1250))).toMoney(), Money::fromCents(1250));
}
