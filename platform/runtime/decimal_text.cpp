/*
 * Turns doubles, whole numbers and Money into strings of decimal digits with a point position,
 * rounds those strings and writes them out as text. The conversions and RoundTo leave their
 * results in the form Normalise sets up, so zero has a single form and the text functions can
 * index the digits directly. Rounding looks at decimal digits, never at the binary value.
 */
#include "platform/runtime/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt::detail {

namespace {

// Dropping a leading zero moves the point, dropping a trailing one does not: "0070" with point 4
// becomes "7" with point 2. When no digit is left the sign goes too, so -0.004 rounded to two
// decimals is plain zero.
void Normalise(Decimal& d) {
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.point = 0;
        d.negative = false;
    }
}

}  // namespace

Decimal ToDecimal(double value, int significant) {
    Decimal d;
    if (!std::isfinite(value) || value == 0) return d;
    char buf[64];
    // One digit stands before the point here, so 1234.5 prints with exponent 3 and gets point 3 +
    // 1 = 4.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    d.point = exponent + 1;
    Normalise(d);
    return d;
}

Decimal ToDecimalUnsigned(uint64_t value) {
    Decimal d;
    d.digits = std::to_string(value);
    d.point = static_cast<int>(d.digits.size());
    Normalise(d);
    return d;
}

Decimal ToDecimal(int64_t value) {
    // Negated as unsigned, because -value would overflow for the lowest int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    Decimal d = ToDecimalUnsigned(magnitude);
    d.negative = value < 0;
    return d;
}

Decimal ToDecimal(Money value) {
    Decimal d = ToDecimal(value.raw());
    // The raw value counts ten-thousandths: 12.5 is 125000, digits "125" with point 6, and 6 - 4 =
    // 2.
    if (!d.isZero()) d.point -= 4;
    return d;
}

Decimal RoundTo(const Decimal& d, int decimals) {
    const int keep = d.point + decimals;  // digits kept from the left
    if (keep >= static_cast<int>(d.digits.size())) return d;
    Decimal r;
    r.negative = d.negative;
    r.point = d.point;
    // The first digit dropped lies left of all stored digits, so the value is below half a unit.
    if (keep < 0) return Decimal{};
    r.digits = d.digits.substr(0, static_cast<size_t>(keep));
    if (d.digits[static_cast<size_t>(keep)] >= '5') {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (r.digits[static_cast<size_t>(i)] == '9') {
                r.digits[static_cast<size_t>(i)] = '0';
            } else {
                ++r.digits[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran off the left end: 9.995 to two decimals goes from "999" to "000" to "1000"
        // with point 2. With keep at 0 the loop is skipped, and 0.5 becomes 1.
        if (i < 0) {
            r.digits.insert(r.digits.begin(), '1');
            ++r.point;
        }
    }
    Normalise(r);
    return r;
}

std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return {};
    std::string out;
    const size_t n = static_cast<size_t>(d.point);
    out = d.digits.substr(0, std::min(n, d.digits.size()));
    // Trailing zeros are not stored: 1200 is "12" with point 4.
    if (out.size() < n) out.append(n - out.size(), '0');
    return out;
}

std::string FractionDigits(const Decimal& d, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        // A negative index is a zero between the point and the first digit: 0.05 is "5" with point
        // -1.
        int index = d.point + i;
        out += (index >= 0 && index < static_cast<int>(d.digits.size())) ? d.digits[static_cast<size_t>(index)] : '0';
    }
    return out;
}

std::string GeneralText(const Decimal& d, bool leadingZero) {
    if (d.isZero()) return "0";
    std::string out = d.negative ? "-" : "";
    const int exponent = d.point - 1;
    if (exponent >= 15 || exponent < -5) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out += d.digits.substr(1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + e;
    }
    if (d.point > 0) out += IntegerDigits(d);
    else if (leadingZero) out += '0';
    const int decimals = static_cast<int>(d.digits.size()) - d.point;
    if (decimals > 0) {
        out += '.';
        out += FractionDigits(d, decimals);
    }
    return out;
}

}  // namespace rt::detail
