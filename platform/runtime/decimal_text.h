// Numbers as decimal digit strings: the common ground of Format, Str and CStr. A double is taken at 15
// significant digits (a float at 7), as the platform shows them, so 0.1 + 0.2 reads 0.3 and 2.675 is a tie
// that rounds up. Money and whole numbers are exact.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/money.h"

namespace rt::detail {

// value = 0.d1 d2 d3 ... x 10^point; digits hold no leading or trailing zeros, and are empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

Decimal ToDecimal(double value, int significant = 15);
Decimal ToDecimal(Money value);
Decimal ToDecimal(int64_t value);
Decimal ToDecimalUnsigned(uint64_t value);

// Rounded to the given number of decimals (may be negative), half away from zero.
Decimal RoundTo(const Decimal& d, int decimals);
// The digits before the point ("" for a value below 1) and the first n digits after it.
std::string IntegerDigits(const Decimal& d);
std::string FractionDigits(const Decimal& d, int n);

// The general number text: "7.25", "-0.5", "0", "1E+16", "1.5E-05". With leadingZero false a value below 1
// shows as ".5" (the form of Str).
std::string GeneralText(const Decimal& d, bool leadingZero = true);

}  // namespace rt::detail
