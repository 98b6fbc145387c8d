// Dates and times as the system keeps them: a serial count of days since 30 Dec 1899, the time of day as
// the fraction (6:00 is .25). Dates before the base are negative with the time still counted forward.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct Date {
    double serial = 0;  // days since 1899-12-30, time as the fraction of a day

    constexpr auto operator<=>(const Date&) const = default;
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Builders. Months and days out of range roll over as the platform's DateSerial does
// (DateSerial(2026, 13, 1) is 1 Jan 2027, day 0 the last day of the month before).
Date DateSerial(int year, int month, int day);
Date TimeSerial(int hour, int minute, int second);
Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
Date FromParts(const DateParts& p);
// The parts of a date, the time rounded to the nearest second. A serial outside 1 Jan 100 to 31 Dec 9999
// (or not a number) throws rt::RuntimeError 5, as do the functions below that take a date apart.
DateParts SplitDate(Date d);

int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// 1 = Sunday … 7 = Saturday when firstDay is 1 (the default), as the platform counts; firstDay 2 counts
// from Monday and so on (0 means Sunday too; outside 0-7 is error 5).
int Weekday(Date d, int firstDay = 1);
// The date part alone and the time part alone.
Date DateValue(Date d);
Date TimeValue(Date d);

// Intervals (any case): "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s". Adding months keeps the day
// and clamps it to the end of the month (31 Jan + 1 month = 28/29 Feb); "y", "d" and "w" add days, "ww"
// weeks. The number is rounded to a whole one, halves to even. An unknown interval, or a result outside
// 1 Jan 100 to 31 Dec 9999, throws rt::RuntimeError 5.
Date DateAdd(std::string_view interval, double number, Date d);
// Counts interval boundaries crossed from a to b, as the platform does ("yyyy" from 31 Dec to 1 Jan is 1,
// "d" from 23:59 to 0:01 the next day is 1, "ww" counts Sundays, "w" whole weeks). Negative when b is
// before a. An unknown interval throws rt::RuntimeError 5.
int64_t DateDiff(std::string_view interval, Date a, Date b);

// A typed date or time, read as a US station reads it: "12/13/2026", "12-13-26", "12.13.2026",
// "Dec 13, 2026", "13 Dec 2026", "13-Dec-26", "December 13 2026", "2026-12-13", "12/13" (this year by
// the clock), "12/2026" (the 1st), with an optional time "10:30", "10:30:15 PM", "3 pm", "12:15 a.m."; a
// time alone gives a time of day. Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999. Month first
// always: "13/12/2026" is no date (nor is 13/45/2002 or 2/29/2026). Nothing when the text is not a date.
std::optional<Date> ParseDate(std::string_view text);
bool IsDate(std::string_view text);

// The clock every program asks for the date and time. Tests set it; nothing else does.
Date Now();
Date Today();  // Now() without its time
Date Time();   // Now() without its date
// Seconds since midnight, as the platform's Timer gives them (with fractions).
double Timer();
// Replaces the clock: a fixed date, or a function. Reset with ResetClock().
void SetClock(Date fixed);
void SetClock(std::function<Date()> source);
void ResetClock();

// Seconds on a clock that only goes forward (no midnight, no change of the wall clock): for measuring
// how long something has taken. Tests replace it with a function; ResetSteadyClock() puts the system's
// back.
double SteadySeconds();
void SetSteadyClock(std::function<double()> source);
void ResetSteadyClock();

// ISO text used by the store and by files ("2026-12-13 10:30:00", "2026-12-13" when the time is 0). A
// year outside 100 to 9999 is no date.
std::string ToIso(Date d);
std::optional<Date> FromIso(std::string_view text);

}  // namespace rt
