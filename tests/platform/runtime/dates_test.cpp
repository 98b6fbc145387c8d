/*
 * Pins down date values held as serials: days counted from 30 December 1899, with the time of day
 * as the fraction. Tables of inputs go through the rt functions, and results are compared as text
 * or as serials, or a RuntimeError with a given number is expected. The clock behind Now, Today,
 * Time and Timer is shared state, so tests that replace it hold a FixedClock, which resets it on
 * leaving the scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>

#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"

namespace {

using rt::Date;
Date D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return rt::MakeDate(y, mo, d, h, mi, s); }
// Compares dates as text to the second, since serials reached by different arithmetic need not
// match bit for bit.
std::string Iso(Date d) { return rt::Format(d, "yyyy-mm-dd hh:nn:ss"); }

// Sets the clock for one test and puts the real one back.
struct FixedClock {
    explicit FixedClock(Date d) { rt::SetClock(d); }
    // Runs on an early return from a failed ASSERT too, so a set clock does not leak into later
    // tests.
    ~FixedClock() { rt::ResetClock(); }
};

TEST(Dates, WeekdayCountsFromSunday) {
    EXPECT_EQ(rt::Weekday(D(2026, 12, 13)), 1);  // a Sunday
    EXPECT_EQ(rt::Weekday(D(2026, 12, 19, 23, 59, 59)), 7);
    EXPECT_EQ(rt::Weekday(Date{0}), 7);           // 30 Dec 1899, a Saturday
    // In a negative serial the whole part is the day and the fraction still counts forward from
    // midnight: -1.25 is day -1 plus a quarter day, not 18:00 on the 28th.
    EXPECT_EQ(rt::Weekday(Date{-1.25}), 6);       // 29 Dec 1899 6:00
    // Exactly one week before the base, so the remainder by 7 is zero on the negative side as
    // well.
    EXPECT_EQ(rt::Weekday(Date{-7}), 7);
    EXPECT_EQ(rt::Weekday(D(1997, 1, 31)), 6);    // a Friday
    EXPECT_EQ(rt::Weekday(D(2026, 12, 13), 2), 7);  // weeks from Monday: Sunday is the 7th day
    EXPECT_EQ(rt::Weekday(D(2026, 12, 14), 2), 1);
}

TEST(Dates, DateAddKeepsTheDayWithinTheMonth) {
    // Month, quarter and year steps clamp to the last day of the target month: 30 November plus
    // one quarter would be 30 February, so it becomes the 28th. The intervals "d", "y" and "w" all
    // step by single days, and "ww" by seven.
    struct Case { const char* interval; double n; Date from; Date to; } cases[] = {
        {"m", 1, D(2026, 1, 31), D(2026, 2, 28)},
        {"m", 1, D(2024, 1, 31), D(2024, 2, 29)},
        {"m", -1, D(2026, 3, 31), D(2026, 2, 28)},
        {"m", 13, D(2026, 12, 13), D(2028, 1, 13)},
        {"yyyy", 1, D(2024, 2, 29), D(2025, 2, 28)},
        {"q", 1, D(2026, 11, 30, 10), D(2027, 2, 28, 10)},
        {"d", 30, D(2026, 12, 13, 8, 15), D(2027, 1, 12, 8, 15)},
        {"y", -1, D(2026, 3, 1), D(2026, 2, 28)},
        {"w", 1, D(2026, 12, 13), D(2026, 12, 14)},
        {"ww", 2, D(2026, 12, 13), D(2026, 12, 27)},
        {"h", 12, D(2026, 12, 13, 14), D(2026, 12, 14, 2)},
        {"n", -90, D(2026, 12, 13, 0, 30), D(2026, 12, 12, 23, 0)},
        {"s", 86400, D(2026, 12, 13, 1, 2, 3), D(2026, 12, 14, 1, 2, 3)},
        {"d", 2.5, D(2026, 12, 13), D(2026, 12, 15)},  // the count rounds half to even
        {"d", 3.5, D(2026, 12, 13), D(2026, 12, 17)},
        {"d", 1, Date{-1.25}, Date{0.25}},             // across the base of the count
        {"h", -7, Date{0.25}, D(1899, 12, 29, 23)},
        {"D", 1, D(2026, 12, 31), D(2027, 1, 1)},      // intervals in any case
    };
    for (auto& c : cases)
        EXPECT_EQ(Iso(rt::DateAdd(c.interval, c.n, c.from)), Iso(c.to)) << c.interval << " " << c.n << " " << Iso(c.from);
    // The table compares to the second; this checks the raw serial. 6:00 on the 30th less 7 hours
    // is 23:00 on the 29th, stored as -1 - 23/24, about -1.958.
    EXPECT_DOUBLE_EQ(rt::DateAdd("h", -7, Date{0.25}).serial, rt::MakeDate(1899, 12, 29, 23, 0, 0).serial);
    EXPECT_LT(rt::MakeDate(1899, 12, 29, 23, 0, 0).serial, -1.0);

    // An unknown interval, a year of 11026 and a day long before the year 100 all end in the same
    // error number.
    for (auto [interval, n] : {std::pair{"x", 1.0}, std::pair{"yyyy", 9000.0}, std::pair{"d", -1e7}}) {
        try {
            rt::DateAdd(interval, n, D(2026, 12, 13));
            ADD_FAILURE() << interval;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
}

TEST(Dates, ValuesOutsideTheCalendarAreRefused) {
    // Neither 1e300 nor NaN fits an integer day count, and converting them would be undefined, so
    // the range has to be tested on the double. The serial -657435.5 falls on the day before 1
    // January 100.
    const Date far{1e300}, nan{std::nan("")}, early{-657435.5};
    const std::function<void()> calls[] = {
        [&] { rt::Weekday(far); },
        [&] { rt::Weekday(nan); },
        [&] { rt::DateDiff("d", D(2026, 1, 1), far); },
        [&] { rt::DateAdd("m", 1, early); },
        [&] { rt::Format(far, "d mmm yyyy"); },
        [&] { rt::Format(-1e9, "medium date"); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error " << (&call - calls);
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::err::kInvalidCall);
        }
    }
    // The last second of the first and of the final calendar day must still format, so the limits
    // apply to the day and not to the fraction.
    EXPECT_EQ(rt::Format(D(100, 1, 1, 23, 59, 59), "yyyy-mm-dd hh:nn:ss"), "0100-01-01 23:59:59");
    EXPECT_EQ(rt::Format(D(9999, 12, 31, 23, 59, 59), "yyyy-mm-dd hh:nn:ss"), "9999-12-31 23:59:59");
}

TEST(Dates, DateDiffCountsBoundariesCrossed) {
    // Boundaries count, not elapsed time: 23:59 to 0:01 is one day. "w" instead counts full weeks,
    // cut toward zero (13 days give 1, -13 give -1), while "ww" counts Sundays reached. From -1.25
    // to 0.25 is 24 hours, hence 1440 minutes, although the serials differ by 1.5.
    struct Case { const char* interval; Date a; Date b; int64_t n; } cases[] = {
        {"yyyy", D(2026, 12, 31), D(2027, 1, 1), 1},
        {"yyyy", D(2026, 1, 1), D(2026, 12, 31), 0},
        {"q", D(2026, 3, 31), D(2026, 4, 1), 1},
        {"m", D(2026, 1, 31), D(2026, 2, 1), 1},
        {"m", D(2027, 2, 1), D(2026, 1, 31), -13},
        {"d", D(2026, 12, 13, 23, 59), D(2026, 12, 14, 0, 1), 1},
        {"d", D(2026, 12, 14), D(2026, 12, 13, 23), -1},
        {"y", D(2026, 1, 1), D(2026, 12, 31), 364},
        {"d", Date{-1.25}, Date{0.25}, 1},
        {"w", D(2026, 12, 13), D(2026, 12, 26), 1},
        {"w", D(2026, 12, 13), D(2026, 12, 27), 2},
        {"w", D(2026, 12, 27), D(2026, 12, 14), -1},
        {"ww", D(2026, 12, 12), D(2026, 12, 13), 1},  // Saturday to Sunday
        {"ww", D(2026, 12, 13), D(2026, 12, 19), 0},
        {"h", D(2026, 12, 13, 10, 59, 59), D(2026, 12, 13, 11), 1},
        {"h", D(2026, 12, 13), D(2026, 12, 14), 24},
        {"n", D(2026, 12, 13, 10, 0, 59), D(2026, 12, 13, 10, 1), 1},
        {"s", D(2026, 12, 13, 23, 59, 59), D(2026, 12, 14), 1},
        {"n", Date{-1.25}, Date{0.25}, 1440},
    };
    for (auto& c : cases) EXPECT_EQ(rt::DateDiff(c.interval, c.a, c.b), c.n) << c.interval << " " << Iso(c.a) << " " << Iso(c.b);
}

TEST(Dates, ParseDateReadsTypedDatesInUsOrder) {
    // "12/13" and "Dec 13" carry no year and take it from the clock, so the expected 2026 needs a
    // fixed one.
    FixedClock clock(D(2026, 6, 1, 9, 0));
    // Two-digit years split at 30: 29 reads as 2029 and 30 as 1930. A month with a year means its
    // first day, and a time alone gives a serial without a day part.
    struct Case { const char* text; Date d; } cases[] = {
        {"12/13/2026", D(2026, 12, 13)},
        {" 12/13/2026 ", D(2026, 12, 13)},
        {"12-13-26", D(2026, 12, 13)},
        {"12.13.2026", D(2026, 12, 13)},
        {"Dec 13, 2026", D(2026, 12, 13)},
        {"13 Dec 2026", D(2026, 12, 13)},
        {"13-Dec-26", D(2026, 12, 13)},
        {"December 13 2026", D(2026, 12, 13)},
        {"dec. 13, 2026", D(2026, 12, 13)},
        {"2026-12-13", D(2026, 12, 13)},
        {"2026-12-13 10:30:00", D(2026, 12, 13, 10, 30)},
        {"12/13/2026 10:30 PM", D(2026, 12, 13, 22, 30)},
        {"12/13/2026, 10:30:15", D(2026, 12, 13, 10, 30, 15)},
        {"1/1/30", D(1930, 1, 1)},
        {"1/1/29", D(2029, 1, 1)},
        {"1/1/00", D(2000, 1, 1)},
        {"2/29/2024", D(2024, 2, 29)},
        {"12/13", D(2026, 12, 13)},
        {"Dec 13", D(2026, 12, 13)},
        {"12/2026", D(2026, 12, 1)},
        {"10:30", rt::TimeSerial(10, 30, 0)},
        {"3:30 pm", rt::TimeSerial(15, 30, 0)},
        {"3:30pm", rt::TimeSerial(15, 30, 0)},
        {"12:00 AM", rt::TimeSerial(0, 0, 0)},
        {"12:15 a.m.", rt::TimeSerial(0, 15, 0)},
        {"12:00 PM", rt::TimeSerial(12, 0, 0)},
        {"3 PM", rt::TimeSerial(15, 0, 0)},
        {"23:59:59", rt::TimeSerial(23, 59, 59)},
    };
    for (auto& c : cases) {
        auto d = rt::ParseDate(c.text);
        // Has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(Iso(*d), Iso(c.d)) << c.text;
        EXPECT_TRUE(rt::IsDate(c.text)) << c.text;
    }
    // "13/12/2026" is refused rather than reread as day before month, and leftover characters or a
    // lone number make the whole text no date.
    for (const char* bad : {"13/45/2002", "13/12/2026", "2/29/2026", "0/1/2026", "", "  ", "abc", "5", "12//13",
                            "12/13/2026x", "12/13/2026 25:00", "10:61", "13:00 PM", "0 PM", "Foo 13 2026",
                            "12/13/2026/1", "-12/13/2026", "10:", "$12/13/2026", "12/13/99999"}) {
        EXPECT_FALSE(rt::ParseDate(bad).has_value()) << bad;
        EXPECT_FALSE(rt::IsDate(bad)) << bad;
    }
}

TEST(Dates, TheClockCanBeSetAndReset) {
    {
        FixedClock clock(D(2026, 12, 13, 14, 5, 9));
        EXPECT_EQ(Iso(rt::Now()), "2026-12-13 14:05:09");
        EXPECT_EQ(rt::Today(), D(2026, 12, 13));
        EXPECT_EQ(Iso(rt::Time()), Iso(rt::TimeSerial(14, 5, 9)));
        EXPECT_DOUBLE_EQ(rt::Timer(), 14 * 3600 + 5 * 60 + 9);

        int calls = 0;
        // Replaces the fixed date with a callback that advances one second per call, so the two
        // results below also show that Now asks the clock once each time. The callback refers to a
        // local, so it must be gone after this block; the FixedClock destructor sees to that.
        rt::SetClock([&calls] { return rt::DateAdd("s", ++calls, D(2026, 1, 1)); });
        EXPECT_EQ(Iso(rt::Now()), "2026-01-01 00:00:01");
        EXPECT_EQ(Iso(rt::Now()), "2026-01-01 00:00:02");
    }
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // With the real clock back, Now is expected in local time; tm_year counts from 1900.
    EXPECT_EQ(rt::Year(rt::Now()), local.tm_year + 1900);
    EXPECT_EQ(rt::Time().serial, rt::TimeValue(rt::Time()).serial);
    double timer = rt::Timer();
    EXPECT_GE(timer, 0.0);
    EXPECT_LT(timer, 86400.0);
}

TEST(Dates, SerialsBeyondTheCalendarAreInvalidCalls) {
    // 2958466 is the day after 31 December 9999 and -657435 the day before 1 January 100, the
    // nearest whole serials outside the calendar.
    for (double serial : {1e20, -1e20, 2958466.0, -657435.0, 1e308, std::nan("")}) {
        // The unary plus turns each captureless lambda into a plain function pointer; three
        // distinct closure types could not share one initializer list.
        for (auto f : {+[](rt::Date d) { (void)rt::SplitDate(d); }, +[](rt::Date d) { (void)rt::ToIso(d); },
                       +[](rt::Date d) { (void)rt::Year(d); }}) {
            try {
                f(rt::Date{serial});
                ADD_FAILURE() << serial << " was taken apart";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), rt::err::kInvalidCall) << serial;
            }
        }
    }
    // Half a day shows as 12:00:00, while a serial at midnight is written as the date alone.
    EXPECT_EQ(rt::ToIso(rt::Date{2958465.5}), "9999-12-31 12:00:00");
    EXPECT_EQ(rt::ToIso(rt::Date{-657434.0}), "0100-01-01");
}

// ISO text reads back only within the calendar: the year 26 is no date, whatever its digits say.
TEST(Dates, IsoTextOutsideTheCalendarIsNoDate) {
    EXPECT_EQ(rt::FromIso("0100-01-01"), rt::Date{-657434.0});
    EXPECT_EQ(rt::FromIso("9999-12-31 12:00:00"), rt::Date{2958465.5});
    // The last year is the largest 32-bit int, so calendar arithmetic done on it before the range
    // check could overflow.
    for (const char* text : {"26-12-13 10:30:00", "0099-12-31", "10000-01-01", "-5-01-01", "2147483647-01-01"})
        EXPECT_EQ(rt::FromIso(text), std::nullopt) << text;
}

}  // namespace
