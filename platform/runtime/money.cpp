#include "platform/runtime/money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "platform/runtime/errors.h"

namespace {

using i128 = __int128;

// n / d rounded to the nearest, ties to even (d > 0 or d < 0).
int64_t DivRoundEven(i128 n, i128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    i128 r = n % d;
    if (r != 0) {
        i128 twice = (r < 0 ? -r : r) * 2;
        if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0) ? -1 : 1;
    }
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw rt::RuntimeError(rt::err::kOverflow);
    return static_cast<int64_t>(q);
}

// n / d with d > 0, rounded half away from zero.
int64_t DivRoundAway(int64_t n, int64_t d) {
    int64_t q = n / d;
    int64_t r = n % d;
    if (r * 2 >= d) ++q;
    else if (r * 2 <= -d) --q;
    return q;
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    text = text.substr(b, e - b);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        ++i;
    }
    i128 whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > (i128)std::numeric_limits<int64_t>::max()) return std::nullopt;
    }
    i128 frac = 0;  // in units of 10^-fracDigits
    int fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            if (fracDigits < 30) {
                frac = frac * 10 + (text[i] - '0');
                ++fracDigits;
            }
        }
    }
    if (i != text.size() || digits == 0) return std::nullopt;
    i128 scaled;
    if (fracDigits <= 4) {
        i128 f = frac;
        for (int k = fracDigits; k < 4; ++k) f *= 10;
        scaled = whole * kScale + f;
    } else {
        i128 p = 1;
        for (int k = 4; k < fracDigits; ++k) p *= 10;
        i128 total = whole * kScale * p + frac;
        scaled = DivRoundEven(total, p);
    }
    if (negative) scaled = -scaled;
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Money(static_cast<int64_t>(scaled));
}

Money Money::fromDouble(double value) {
    if (std::isnan(value)) return Money();
    constexpr double kMax = 9.2e14;
    if (value >= kMax) return Money(std::numeric_limits<int64_t>::max());
    if (value <= -kMax) return Money(std::numeric_limits<int64_t>::min());
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    auto parsed = parse(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    return parsed ? *parsed : Money();
}

std::string Money::toString() const {
    i128 v = raw_;
    bool negative = v < 0;
    if (negative) v = -v;
    auto whole = static_cast<unsigned long long>(v / kScale);
    auto frac = static_cast<int>(v % kScale);
    std::string out = negative ? "-" : "";
    out += std::to_string(whole);
    if (frac != 0) {
        char f[5];
        for (int k = 3; k >= 0; --k) {
            f[k] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        int len = 4;
        while (len > 0 && f[len - 1] == '0') --len;
        out += '.';
        out.append(f, static_cast<size_t>(len));
    }
    return out;
}

Money Money::roundedTo(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t step = 1;
    for (int k = decimals; k < 4; ++k) step *= 10;
    return Money(DivRoundAway(raw_, step) * step);
}

Money Money::roundedToCents() const { return roundedTo(2); }

Money Money::operator*(Money o) const { return Money(DivRoundEven((i128)raw_ * o.raw_, kScale)); }

Money Money::operator/(Money o) const {
    if (o.raw_ == 0) throw rt::RuntimeError(rt::err::kDivisionByZero);
    return Money(DivRoundEven((i128)raw_ * kScale, o.raw_));
}

Money Money::times(double factor) const {
    // The factor is taken at its shortest decimal text, then multiplied exactly.
    Money f = fromDouble(factor);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::fixed);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    auto dot = text.find('.');
    size_t decimals = dot == std::string_view::npos ? 0 : text.size() - dot - 1;
    if (decimals <= 4) return *this * f;
    // More than four decimals in the factor: scale by 10^decimals (at most 12 kept).
    if (decimals > 12) decimals = 12;
    i128 p = 1;
    for (size_t k = 0; k < decimals; ++k) p *= 10;
    double scaledFactor = std::nearbyint(factor * static_cast<double>(p));
    return Money(DivRoundEven((i128)raw_ * (i128)scaledFactor, p));
}

std::ostream& operator<<(std::ostream& os, const Money& m) { return os << m.toString(); }
