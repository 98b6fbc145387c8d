#include "platform/runtime/dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rt {

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kBaseFromEpoch = -25569;  // 1899-12-30 counted from 1970-01-01

}  // namespace

Date DateSerial(int year, int month, int day) {
    // Months roll over into years, days into months.
    int64_t y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    int64_t days = DaysFromCivil(y, m, 1) + (day - 1) - kBaseFromEpoch;
    return Date{static_cast<double>(days)};
}

Date TimeSerial(int hour, int minute, int second) {
    int64_t secs = int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
    return Date{static_cast<double>(secs) / 86400.0};
}

Date MakeDate(int year, int month, int day, int hour, int minute, int second) {
    double d = DateSerial(year, month, day).serial;
    double t = TimeSerial(hour, minute, second).serial;
    // Before the base the time still counts forward from midnight of the day: -1.25 is 29 Dec 1899 6:00.
    return Date{d < 0 ? d - t : d + t};
}

Date FromParts(const DateParts& p) { return MakeDate(p.year, p.month, p.day, p.hour, p.minute, p.second); }

DateParts SplitDate(Date date) {
    double s = date.serial;
    double whole = std::trunc(s);
    double frac = std::fabs(s - whole);
    int64_t secs = static_cast<int64_t>(std::llround(frac * 86400.0));
    int64_t days = static_cast<int64_t>(whole);
    if (secs >= 86400) {
        secs -= 86400;
        days += (s < 0) ? -1 : 1;
    }
    DateParts p;
    CivilFromDays(days + kBaseFromEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs / 60) % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

int Year(Date d) { return SplitDate(d).year; }
int Month(Date d) { return SplitDate(d).month; }
int Day(Date d) { return SplitDate(d).day; }
int Hour(Date d) { return SplitDate(d).hour; }
int Minute(Date d) { return SplitDate(d).minute; }
int Second(Date d) { return SplitDate(d).second; }

Date DateValue(Date d) { return Date{std::trunc(d.serial)}; }
Date TimeValue(Date d) { return Date{std::fabs(d.serial - std::trunc(d.serial))}; }

std::string ToIso(Date d) {
    DateParts p = SplitDate(d);
    char buf[32];
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    return buf;
}

std::optional<Date> FromIso(std::string_view text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    std::string t(text);
    int n = std::sscanf(t.c_str(), "%d-%d-%d%*[ T]%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    return MakeDate(y, mo, d, h, mi, s);
}

}  // namespace rt
