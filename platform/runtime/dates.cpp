/*
 * Converts between serial day numbers, calendar fields and text, and supplies the current time.
 * SplitDate and MakeDate are the hinge: month arithmetic works on the split fields, while shorter
 * intervals go through a straight count of seconds, because a serial before the base does not run
 * evenly. ParseDate cuts text into tokens, takes a time off the end and reads what remains as a
 * date, asking Now for a year the text leaves out. The wall clock and the steady clock each have a
 * replaceable source, and one mutex guards both.
 */
#include "platform/runtime/dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/runtime/errors.h"

namespace rt {

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last in its year.
    y -= m <= 2;
    // Division truncates toward zero; the shift by 399 makes it round down for negative years, so
    // yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Counts days from 1 March: for 1 March the month term is 0 and the result is 0, for 1 April
    // it is (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year cycle has 146097 days, and 719468 is the distance from 1 March of year 0 to 1
    // January 1970.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year; the two must keep the same offset
// and cycle length.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so that the division by 365 does not slip into the
    // next year near a year's end.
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
    // The remainder is brought back to 1 to 12 for negative input as well: month 0 gives December
    // with y one year lower, month 13 gives January with y one higher.
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    // The day is added after the first of the month is converted, so day 0 or day 32 simply moves
    // along the count.
    int64_t days = DaysFromCivil(y, m, 1) + (day - 1) - kBaseFromEpoch;
    return Date{static_cast<double>(days)};
}

Date TimeSerial(int hour, int minute, int second) {
    // Widened before multiplying, so large hours cannot overflow an int. Nothing wraps at a day:
    // 25 hours gives a serial just above 1.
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

namespace {

void CheckRange(Date d) {
    // The platform's dates run from 1 Jan 100 to 31 Dec 9999.
    if (!(d.serial > -657435.0 && d.serial < 2958466.0)) throw RuntimeError(err::kInvalidCall);
}

}  // namespace

DateParts SplitDate(Date date) {
    CheckRange(date);
    double s = date.serial;
    // Truncation goes toward zero, so -1.25 splits into day -1 and fraction .25, the reverse of
    // what MakeDate builds.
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
// The absolute value makes the time of -1.25 come out as .25, like that of 1.25.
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
    // The separator is matched but not counted, so a date alone gives 3 and a full date and time
    // gives 6. A time without seconds gives 5 and is refused.
    int n = std::sscanf(t.c_str(), "%d-%d-%d%*[ T]%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return std::nullopt;
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59)
        return std::nullopt;
    return MakeDate(y, mo, d, h, mi, s);
}


// ---- weekdays, intervals ------------------------------------------------------------------------------

namespace {

// The day of a date as a whole serial, after the time is rounded to the second as SplitDate does.
int64_t DayNumber(Date d) {
    CheckRange(d);
    DateParts p = SplitDate(d);
    return static_cast<int64_t>(DateSerial(p.year, p.month, p.day).serial);
}

// Seconds on a straight line: before the base a serial counts its time forward from the day's midnight.
int64_t LinearSeconds(Date d) {
    // Serial -1.25 becomes -86400 + 21600 = -64800. Multiplying the serial itself by 86400 would
    // give -108000, the wrong side of that midnight.
    CheckRange(d);
    DateParts p = SplitDate(d);
    return static_cast<int64_t>(DateSerial(p.year, p.month, p.day).serial) * 86400 + p.hour * 3600 +
           p.minute * 60 + p.second;
}

Date FromLinearSeconds(int64_t secs) {
    int64_t day = secs / 86400;
    int64_t rest = secs % 86400;
    // Brings the remainder to a time counted forward from midnight: -64800 gives day 0 and rest
    // -64800, then day -1 and rest 21600, which is serial -1.25 again.
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    const double t = static_cast<double>(rest) / 86400.0;
    return Date{day < 0 ? static_cast<double>(day) - t : static_cast<double>(day) + t};
}

// Rounds the quotient down where plain division rounds toward zero: -1 over 60 gives -1, not 0.
// Without it the units on either side of the base would merge into one.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int DaysInMonth(int year, int month) {
    // For December the month passed is 13, which DateSerial rolls into January of the next year.
    return static_cast<int>(DateSerial(year, month + 1, 1).serial - DateSerial(year, month, 1).serial);
}

}  // namespace

int Weekday(Date d, int firstDay) {
    if (firstDay < 0 || firstDay > 7) throw RuntimeError(err::kInvalidCall);
    if (firstDay == 0) firstDay = 1;
    // Serial 0 (30 Dec 1899) was a Saturday.
    const int sunday1 = static_cast<int>(((DayNumber(d) % 7) + 7 + 6) % 7) + 1;
    // Turns the Sunday-based number to the chosen first day: with firstDay 2, a Sunday gives (1 -
    // 2 + 7) % 7 + 1 = 7.
    return (sunday1 - firstDay + 7) % 7 + 1;
}

Date DateAdd(std::string_view interval, double number, Date d) {
    const std::string iv = LowerAscii(interval);
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(number);
    // Checked before the cast, which is undefined for NaN or values too large. The limit also
    // keeps the products below well inside 64 bits.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e9) throw RuntimeError(err::kInvalidCall);
    const int64_t n = static_cast<int64_t>(rounded);
    Date result;
    CheckRange(d);
    if (iv == "yyyy" || iv == "q" || iv == "m") {
        const int64_t months = iv == "yyyy" ? n * 12 : iv == "q" ? n * 3 : n;
        DateParts p = SplitDate(d);
        // Months are counted from year 0, so year and month carry together: January 2026 plus 1 is
        // 24313, which divides back into 2026 and, from remainder 1, February.
        const int64_t index = int64_t(p.year) * 12 + (p.month - 1) + months;
        // The bounds are tested on the index, before it is narrowed to int; they also keep it
        // positive, so the division and remainder below need no correction.
        if (index < 100 * 12 || index > 9999 * 12 + 11) throw RuntimeError(err::kInvalidCall);
        p.year = static_cast<int>(index / 12);
        p.month = static_cast<int>(index % 12) + 1;
        // The day is clamped against the new month; left at 31, it would roll into the month after
        // in FromParts.
        p.day = std::min(p.day, DaysInMonth(p.year, p.month));
        result = FromParts(p);
    } else {
        int64_t seconds;
        // "w" adds single days here, although DateDiff counts whole weeks for it.
        if (iv == "y" || iv == "d" || iv == "w") seconds = n * 86400;
        else if (iv == "ww") seconds = n * 7 * 86400;
        else if (iv == "h") seconds = n * 3600;
        else if (iv == "n") seconds = n * 60;
        else if (iv == "s") seconds = n;
        else throw RuntimeError(err::kInvalidCall);
        // The sum is made on the straight count, so it may cross the base in either direction.
        result = FromLinearSeconds(LinearSeconds(d) + seconds);
    }
    // The months branch has checked its index already; this catches day and time steps that leave
    // the range.
    CheckRange(result);
    return result;
}

int64_t DateDiff(std::string_view interval, Date a, Date b) {
    const std::string iv = LowerAscii(interval);
    CheckRange(a);
    CheckRange(b);
    if (iv == "yyyy" || iv == "q" || iv == "m") {
        DateParts pa = SplitDate(a), pb = SplitDate(b);
        // Only the calendar fields are compared, so 31 January to 1 February is one month however
        // few hours lie between.
        if (iv == "yyyy") return int64_t(pb.year) - pa.year;
        if (iv == "q") return (int64_t(pb.year) * 4 + (pb.month - 1) / 3) - (int64_t(pa.year) * 4 + (pa.month - 1) / 3);
        return (int64_t(pb.year) * 12 + pb.month) - (int64_t(pa.year) * 12 + pa.month);
    }
    if (iv == "y" || iv == "d") return DayNumber(b) - DayNumber(a);
    // Whole weeks between the two days.
    if (iv == "w") return (DayNumber(b) - DayNumber(a)) / 7;
    // Sundays crossed: weeks counted from the Sunday that starts each one (serial 1 was a Sunday).
    if (iv == "ww") return FloorDiv(DayNumber(b) - 1, 7) - FloorDiv(DayNumber(a) - 1, 7);
    const int64_t sa = LinearSeconds(a), sb = LinearSeconds(b);
    // Both ends are rounded down before subtracting, so 9:59:59 to 10:00:00 counts as one hour.
    if (iv == "h") return FloorDiv(sb, 3600) - FloorDiv(sa, 3600);
    if (iv == "n") return FloorDiv(sb, 60) - FloorDiv(sa, 60);
    if (iv == "s") return sb - sa;
    throw RuntimeError(err::kInvalidCall);
}

// ---- typed dates --------------------------------------------------------------------------------------

namespace {

// The text is kept beside the value because the number of digits helps to tell a year from a day.
struct Token {
    enum Kind { Number, Word, Colon, Sep } kind;
    std::string text;
    int value = 0;
};

constexpr const char* kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                   "july",    "august",   "september", "october", "november", "december"};

// 1-12 for a month name or its first three letters (and "sept"); 0 otherwise.
int MonthFromWord(const std::string& w) {
    for (int m = 0; m < 12; ++m) {
        std::string full = kMonths[m];
        // Any beginning of a name from three letters up matches, "sept" and "febru" alike; two
        // letters would leave "ma" and "ju" ambiguous.
        if (w == full || (w.size() >= 3 && full.compare(0, w.size(), w) == 0)) return m + 1;
    }
    return 0;
}

// Gives false for a character it does not know. Blanks only end a token and leave none of their
// own, so blank text succeeds with an empty list.
bool Tokenise(std::string_view text, std::vector<Token>& out) {
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c >= '0' && c <= '9') {
            size_t j = i;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            // Nine digits fit an int, so stoi below cannot overflow.
            if (j - i > 9) return false;
            Token t{Token::Number, std::string(text.substr(i, j - i))};
            t.value = std::stoi(t.text);
            out.push_back(t);
            i = j;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            size_t j = i;
            while (j < text.size() && ((text[j] >= 'a' && text[j] <= 'z') || (text[j] >= 'A' && text[j] <= 'Z'))) ++j;
            std::string w = LowerAscii(text.substr(i, j - i));
            if (j < text.size() && text[j] == '.') ++j;  // "Dec." and "p.m." read like "Dec" and "pm"
            // For "a.m." the first dot has just been passed, so text[j] is the "m"; the pieces
            // join into the one word "am".
            if ((w == "a" || w == "p") && j < text.size() && text[j - 1] == '.' && (text[j] == 'm' || text[j] == 'M')) {
                w += 'm';
                j += 1;
                if (j < text.size() && text[j] == '.') ++j;
            }
            out.push_back({Token::Word, w});
            i = j;
        } else if (c == ':') {
            out.push_back({Token::Colon, ":"});
            ++i;
        } else if (c == '/' || c == '-' || c == ',' || c == '.') {
            out.push_back({Token::Sep, std::string(1, c)});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int WindowYear(const Token& t) {
    // The digits written decide, not the value: "26" is 2026 and "30" is 1930, but "0026" stays 26
    // and ValidDay refuses it.
    if (t.text.size() <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

// Year and month are tested first, so DaysInMonth is asked only about a real month.
bool ValidDay(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

}  // namespace

// Works from the back: the AM/PM word, then the time, then commas are cut off by lowering end, and
// the tokens before end must form a date.
std::optional<Date> ParseDate(std::string_view text) {
    std::vector<Token> toks;
    if (!Tokenise(text, toks) || toks.empty()) return std::nullopt;

    // The time: "h:mm[:ss]" with an optional AM/PM, or "h AM"; it stands at the end of the text.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    size_t end = toks.size();
    std::string half;
    if (toks[end - 1].kind == Token::Word && (toks[end - 1].text == "am" || toks[end - 1].text == "pm" ||
                                              toks[end - 1].text == "a" || toks[end - 1].text == "p")) {
        half = toks[end - 1].text.substr(0, 1);
        --end;
    }
    size_t colon = end;
    for (size_t k = 0; k < end; ++k)
        if (toks[k].kind == Token::Colon) {
            colon = k;
            break;
        }
    if (colon < end) {
        // number : number [: number] up to the end.
        if (colon == 0 || toks[colon - 1].kind != Token::Number) return std::nullopt;
        // The hour is the number just before the first colon; anything earlier is left for the
        // date.
        size_t k = colon - 1;
        std::vector<int> parts;
        size_t j = k;
        parts.push_back(toks[j].value);
        ++j;
        while (j + 1 < end + 1 && j < end && toks[j].kind == Token::Colon) {
            if (j + 1 >= end || toks[j + 1].kind != Token::Number) return std::nullopt;
            parts.push_back(toks[j + 1].value);
            j += 2;
        }
        // The time must use up the tokens to the end, so "10:30 12/13" is refused.
        if (j != end || parts.size() > 3) return std::nullopt;
        hour = parts[0];
        minute = parts[1];
        second = parts.size() == 3 ? parts[2] : 0;
        end = k;
        hasTime = true;
    } else if (!half.empty()) {
        // Without a colon, AM or PM needs a number right before it, as in "3 pm".
        if (end == 0 || toks[end - 1].kind != Token::Number) return std::nullopt;
        hour = toks[end - 1].value;
        --end;
        hasTime = true;
    }
    if (hasTime) {
        if (minute > 59 || second > 59) return std::nullopt;
        if (!half.empty()) {
            if (hour < 1 || hour > 12) return std::nullopt;
            // Taking the remainder first makes 12 AM hour 0 and 12 PM hour 12.
            hour = hour % 12 + (half == "p" ? 12 : 0);
        } else if (hour > 23) {
            return std::nullopt;
        }
    }
    // A comma or blank may stand between the date and the time.
    while (end > 0 && toks[end - 1].kind == Token::Sep && toks[end - 1].text == ",") --end;

    // The date: numbers and at most one month name, separated by / - , . or blanks.
    std::vector<Token> parts;
    int monthName = 0;
    size_t namePos = 0;
    for (size_t k = 0; k < end; ++k) {
        const Token& t = toks[k];
        if (t.kind == Token::Sep) {
            // A separator must follow a number or a name, so a leading or doubled one is refused.
            if (k == 0 || toks[k - 1].kind == Token::Sep) return std::nullopt;
            continue;
        }
        if (t.kind == Token::Word) {
            int m = MonthFromWord(t.text);
            if (m == 0 || monthName != 0) return std::nullopt;
            monthName = m;
            // Remembers the name's place among the parts, which later tells an accepted order from
            // a refused one.
            namePos = parts.size();
            parts.push_back(t);
            continue;
        }
        if (t.kind != Token::Number) return std::nullopt;
        parts.push_back(t);
    }
    if (end > 0 && toks[end - 1].kind == Token::Sep) return std::nullopt;

    // A time alone has no day and stays a fraction below 1.
    if (parts.empty()) {
        if (!hasTime) return std::nullopt;
        return TimeSerial(hour, minute, second);
    }
    int year = 0, month = 0, day = 0;
    const int thisYear = Year(Now());
    if (monthName) {
        std::vector<Token> nums;
        for (size_t k = 0; k < parts.size(); ++k)
            if (k != namePos) nums.push_back(parts[k]);
        month = monthName;
        if (nums.size() == 2) {
            // Name last, as in "13 2026 Dec", is not an accepted order.
            if (namePos == 2) return std::nullopt;
            day = nums[0].value;  // "Dec 13, 2026" and "13 Dec 2026"
            year = WindowYear(nums[1]);
            if (nums[0].text.size() > 2) return std::nullopt;
        } else if (nums.size() == 1) {
            // "Dec 31" is a day of this year, while "Dec 45" falls to the day branch too and fails
            // ValidDay.
            if (nums[0].text.size() > 2 && nums[0].value > 31) {  // "Dec 2026"
                day = 1;
                year = nums[0].value;
            } else {
                day = nums[0].value;
                year = thisYear;
            }
        } else {
            return std::nullopt;
        }
    } else if (parts.size() == 3) {
        // Three or more digits in front can only be a year, which changes the order to year,
        // month, day.
        if (parts[0].text.size() >= 3) {  // 2026-12-13
            year = parts[0].value;
            month = parts[1].value;
            day = parts[2].value;
        } else {  // 12/13/2026, 12-13-26
            month = parts[0].value;
            day = parts[1].value;
            year = WindowYear(parts[2]);
        }
    } else if (parts.size() == 2) {
        month = parts[0].value;
        // "12/26" is 26 December of this year, but 45 cannot be a day, so "12/45" is 1 December
        // 1945.
        if (parts[1].value > 31 || parts[1].text.size() > 2) {  // "12/2026"
            day = 1;
            year = WindowYear(parts[1]);
        } else {
            day = parts[1].value;
            year = thisYear;
        }
    } else {
        return std::nullopt;
    }
    // The check must come before the builders, which would roll 2/29/2026 over into March.
    if (!ValidDay(year, month, day)) return std::nullopt;
    return hasTime ? MakeDate(year, month, day, hour, minute, second) : DateSerial(year, month, day);
}

bool IsDate(std::string_view text) { return ParseDate(text).has_value(); }

// ---- the clock ----------------------------------------------------------------------------------------

namespace {

// Guards both clock sources. It is not recursive, so no function here may call another that locks
// it while holding it.
std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

std::function<Date()>& ClockSource() {
    static std::function<Date()> source;
    return source;
}

// The local time now, with its fraction of a second.
Date SystemNow(double* secondsOfDay) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) / 1e6;
    if (secondsOfDay) *secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    // The returned date has whole seconds; the fraction goes out through secondsOfDay alone.
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec);
}

}  // namespace

Date Now() {
    std::function<Date()> source;
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        // The source is copied under the lock and called after it is released, so a source may
        // itself use the clock functions without a deadlock.
        source = ClockSource();
    }
    return source ? source() : SystemNow(nullptr);
}

// Today and Time each read the clock anew, so a pair of calls can straddle midnight; split a
// single Now() when both must agree.
Date Today() { return DateValue(Now()); }
Date Time() { return TimeValue(Now()); }

double Timer() {
    bool set;
    {
        // The lock ends with this block because Now() below takes the same mutex.
        std::lock_guard<std::mutex> lock(ClockMutex());
        set = static_cast<bool>(ClockSource());
    }
    if (set) {
        // A replaced clock is read through SplitDate, so its seconds come out whole.
        DateParts p = SplitDate(Now());
        return p.hour * 3600.0 + p.minute * 60.0 + p.second;
    }
    double seconds = 0;
    SystemNow(&seconds);
    return seconds;
}

void SetClock(Date fixed) {
    // The date is captured by value, so the clock stands still at it until it is set again or
    // reset.
    SetClock(std::function<Date()>([fixed] { return fixed; }));
}

void SetClock(std::function<Date()> source) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    ClockSource() = std::move(source);
}

void ResetClock() {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // An empty function makes Now and Timer fall back to the system clock.
    ClockSource() = nullptr;
}

namespace {

std::function<double()>& SteadySource() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double SteadySeconds() {
    std::function<double()> source;
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        source = SteadySource();
    }
    if (source) return source();
    using namespace std::chrono;
    // The starting point of this clock is arbitrary, so only the difference of two readings means
    // something.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SetSteadyClock(std::function<double()> source) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    SteadySource() = std::move(source);
}

void ResetSteadyClock() { SetSteadyClock(nullptr); }

}  // namespace rt
