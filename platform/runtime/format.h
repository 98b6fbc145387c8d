// Format(value, mask): numbers, dates and texts shown through display masks, with a fixed US locale
// (point for decimals, comma for thousands, "/" between date parts, AM and PM, English month and day names).
//
// Number masks
//   0  a digit always shown            #  a digit shown when it is significant
//   .  the decimal point (the first one; it is shown even with no digits after it)
//   ,  between digit placeholders: thousands grouping ("#,##0.00"); right before the point or after the
//      last integer placeholder: divides by 1,000 for each comma
//   %  multiplies by 100 and shows "%"
//   E+ E- e+ e-  scientific notation after the mantissa placeholders ("0.00E+00")
//   "text", \c  literals; any other character ("$", "-", "(", blanks) is shown as it stands
//   ;  sections: positive;negative;zero. The negative section shows no sign of its own; an empty or missing
//      section falls back to the first, which puts "-" in front of a negative value.
// The shown digits round half away from zero. A value wider than its mask keeps every digit: the extra
// digits go in front of the leftmost placeholder. A negative value that rounds to zero shows no sign.
// "#########.00" shows zero as ".00", "######" shows zero as "".
// Named number formats (any case): "General Number", "Currency" ("$1,234.50", "($1,234.50)", with the
// process's currency symbol in place of "$"), "Fixed",
// "Standard", "Percent", "Scientific", "Yes/No", "True/False", "On/Off".
//
// Date masks (letters in any case)
//   d dd ddd dddd      day 1, 01, Sun, Sunday;   ddddd short date, dddddd long date
//   m mm mmm mmmm      month 1, 01, Dec, December (m and mm right after h or hh are minutes)
//   yy yyyy y          year 26, 2026; day of the year         q  quarter
//   w ww               weekday 1-7 (Sunday 1); week of the year (Sunday starts a week)
//   h hh n nn s ss     hour, minute, second (hours 1-12 when AM/PM is in the mask)
//   AMPM AM/PM am/pm A/P a/p    the half of the day        : /  time and date separators
//   c                  general date                        ttttt  long time
// Named date formats (any case): "General Date" (12/13/2026 10:30:00 AM; the date or the time alone when
// the other part is zero), "Long Date" (Sunday, December 13, 2026), "Medium Date" (13-Dec-26), "Short Date"
// (12/13/2026), "Long Time" (10:30:00 AM), "Medium Time" (10:30 AM), "Short Time" (10:30).
//
// A number formatted with a date mask is taken as a date serial. A text that is numeric is formatted as a
// number, one that reads as a date as a date; any other text goes through the text masks (@ a character or
// a blank, & a character or nothing, < lower case, > upper case, ! fill from the left) or comes back as it is.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace rt {

// The symbol that the named format "Currency" writes: "$" at start. A process-local setting (the grid
// window blanks it while it is open); no setting of the system is read or touched.
std::string CurrencySymbol();
void SetCurrencySymbol(std::string_view symbol);

std::string Format(double value, std::string_view mask = {});
std::string Format(float value, std::string_view mask = {});
std::string Format(Money value, std::string_view mask = {});
std::string Format(Date value, std::string_view mask = {});
std::string Format(std::string_view text, std::string_view mask = {});
std::string FormatWhole(int64_t value, std::string_view mask = {});

template <typename T>
    requires std::integral<T> && (!std::same_as<T, bool>) && (!std::same_as<T, char>)
std::string Format(T value, std::string_view mask = {}) {
    return FormatWhole(static_cast<int64_t>(value), mask);
}

}  // namespace rt
