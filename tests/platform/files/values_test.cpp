#include <gtest/gtest.h>

#include <cmath>

#include "platform/files/values.h"
#include "platform/runtime/errors.h"

namespace {

Money ValuesM(const char* t) { return *Money::parse(t); }

TEST(NumberText, ShortestFormWithoutLeadingZero) {
    struct Case { files::Value v; const char* text; } cases[] = {
        {7.25, "7.25"},          {ValuesM("7.2500"), "7.25"},   {0.5, ".5"},           {-0.5, "-.5"},
        {ValuesM("-0.25"), "-.25"},    {ValuesM("0"), "0"},           {0.0, "0"},            {12, "12"},
        {-32768, "-32768"},      {0.1 + 0.2, ".3"},       {1.0 / 3, ".333333333333333"},
        {1e15, "1E+15"},         {123456789012345.0, "123456789012345"}, {1.5e-7, "1.5E-07"},
        {0.0001, ".0001"},       {0.1f, ".1"},            {3.5f, "3.5"},
        {ValuesM("922337203685477.5807"), "922337203685477.5807"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::WriteItemText(c.v), c.text) << c.text;
}

// A single is written with Str's seven significant digits when they read back as the same single, else
// with as many more as it needs (at most nine): a tax rate written back never drifts.
TEST(NumberText, SinglesReadBackAsThemselves) {
    using K = files::InputItem::Kind;
    float rate = 0.0825f;  // three steps above: a rate that needs eight digits
    for (int i = 0; i < 3; ++i) rate = std::nextafter(rate, 1.0f);
    struct Case { float value; const char* text; } cases[] = {
        {0.0825f, ".0825"},
        {7.5f, "7.5"},
        {3.14159274f, "3.1415927"},
        {rate, ".082500026"},
        {-16777215.0f, "-16777215"},
        {1.17549435e-38f, "1.1754944E-38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(files::WriteItemText(c.value), c.text);
        EXPECT_EQ(files::ItemToSingle({K::Text, files::WriteItemText(c.value)}), c.value);
    }
}

TEST(NumberText, PrintFormHasBlanksForTheSign) {
    EXPECT_EQ(files::PrintNumberText(5), " 5 ");
    EXPECT_EQ(files::PrintNumberText(-5), "-5 ");
    EXPECT_EQ(files::PrintNumberText(0.5), " .5 ");
    EXPECT_EQ(files::PrintNumberText(ValuesM("-12.5")), "-12.5 ");
}

TEST(ItemConversions, NumbersFromItems) {
    using K = files::InputItem::Kind;
    EXPECT_EQ(files::ItemToInt16({K::Text, "2.5"}), 2);  // halves to even
    EXPECT_EQ(files::ItemToInt16({K::Text, "3.5"}), 4);
    EXPECT_EQ(files::ItemToInt16({K::Empty, ""}), 0);
    EXPECT_EQ(files::ItemToInt32({K::Text, "&H1F"}), 31);
    EXPECT_EQ(files::ItemToMoney({K::Text, "-1234.5678"}), ValuesM("-1234.5678"));
    EXPECT_EQ(files::ItemToMoney({K::Quoted, "12.5"}), ValuesM("12.5"));
    EXPECT_EQ(files::ItemToDouble({K::Hash, "TRUE"}), -1);
    EXPECT_DOUBLE_EQ(files::ItemToDouble({K::Text, "1.5D+3"}), 1500);

    auto error = [](auto f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(error([] { files::ItemToInt16({K::Text, "abc"}); }), rt::err::kTypeMismatch);
    EXPECT_EQ(error([] { files::ItemToMoney({K::Quoted, "12 apples"}); }), rt::err::kTypeMismatch);
    EXPECT_EQ(error([] { files::ItemToDouble({K::Text, "1.2.3"}); }), rt::err::kTypeMismatch);
    EXPECT_EQ(error([] { files::ItemToInt16({K::Text, "40000"}); }), rt::err::kOverflow);
    EXPECT_EQ(error([] { files::ItemToBool({K::Text, "maybe"}); }), rt::err::kTypeMismatch);
}

// A date read from a file lies within the calendar (1 Jan 100 to 31 Dec 9999) however it is written: a
// short year in a date literal is no date, and thousands of hours are beyond the calendar.
TEST(ItemConversions, DatesWithinTheCalendar) {
    using K = files::InputItem::Kind;
    struct Case {
        K kind;
        const char* text;
        double serial;  // when read
        int error;      // else
    } cases[] = {
        {K::Hash, "2026-12-13 10:30:00", 46369.4375, 0},
        {K::Hash, "10:30:00", 0.4375, 0},
        {K::Text, "46369.5", 46369.5, 0},
        {K::Hash, "26-12-13 10:30:00", 0, rt::err::kTypeMismatch},
        {K::Hash, "0099-12-31", 0, rt::err::kTypeMismatch},
        {K::Hash, "2000000000:00:00", 0, rt::err::kOverflow},
        {K::Hash, "-80000000:00:00", 0, rt::err::kOverflow},
        {K::Text, "1E+20", 0, rt::err::kOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        rt::Date value;
        try {
            value = files::ItemToDate({c.kind, c.text});
        } catch (const rt::RuntimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_DOUBLE_EQ(value.serial, c.serial);
        }
    }
}

// A single holds up to about 3.4E+38: a number past it read into a single is an overflow, never an
// infinity that a rate or a size would carry on with.
TEST(ItemConversions, SinglesWithinTheirRange) {
    using K = files::InputItem::Kind;
    struct Case {
        const char* text;
        float value;  // when read
        int error;    // else
    } cases[] = {
        {"7.25", 7.25f, 0},
        {"3.4E+38", 3.4e38f, 0},
        {"-3.4E+38", -3.4e38f, 0},
        {"1E-50", 0.0f, 0},
        {"3.5E+38", 0, rt::err::kOverflow},
        {"-1E+39", 0, rt::err::kOverflow},
        {"1E+300", 0, rt::err::kOverflow},
        {"1.5.1", 0, rt::err::kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        float value = 0;
        try {
            value = files::ItemToSingle({K::Text, c.text});
        } catch (const rt::RuntimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_FLOAT_EQ(value, c.value);
        }
    }
}

}  // namespace
