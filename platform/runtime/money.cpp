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
    const auto isDigit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    const size_t wholeBegin = i;
    while (isDigit(i)) ++i;
    const std::string_view wholeText = text.substr(wholeBegin, i - wholeBegin);
    std::string_view fracText;
    if (i < text.size() && text[i] == '.') {
        const size_t fracBegin = ++i;
        while (isDigit(i)) ++i;
        fracText = text.substr(fracBegin, i - fracBegin);
    }
    if (i != text.size() || (wholeText.empty() && fracText.empty())) return std::nullopt;

    // The text is a number: from here a value beyond the type is an overflow, never a wrapped amount.
    constexpr i128 kLimit = (i128)std::numeric_limits<int64_t>::max() + 1;  // largest magnitude (negative)
    i128 scaled = 0;
    for (char c : wholeText) {
        scaled = scaled * 10 + (c - '0');
        if (scaled > kLimit) throw rt::RuntimeError(rt::err::kOverflow);
    }
    for (size_t k = 0; k < 4; ++k) scaled = scaled * 10 + (k < fracText.size() ? fracText[k] - '0' : 0);
    // Decimals past the fourth round ties to even: only the fifth digit and whether any later one is
    // set decide it.
    if (fracText.size() > 4) {
        const int fifth = fracText[4] - '0';
        const bool beyond = fracText.find_first_not_of('0', 5) != std::string_view::npos;
        if (fifth > 5 || (fifth == 5 && (beyond || scaled % 2 != 0))) ++scaled;
    }
    if (negative) scaled = -scaled;
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min())
        throw rt::RuntimeError(rt::err::kOverflow);
    return Money(static_cast<int64_t>(scaled));
}

Money Money::fromDouble(double value) {
    if (std::isnan(value)) return Money();
    // The largest double within the type (922337203685477.5807): the next one up, .625, is beyond it.
    constexpr double kMax = 922337203685477.5;
    if (value > kMax) return Money(std::numeric_limits<int64_t>::max());
    if (value < -kMax) return Money(std::numeric_limits<int64_t>::min());
    // Below half the smallest step the value rounds to zero (the half itself is a tie, to even zero);
    // the fixed text of a smaller value would run to hundreds of digits.
    if (std::fabs(value) < 0.00005) return Money();
    // A value that a decimal of at most four places gives exactly (5.99, 12.5, 200: most amounts) is
    // that decimal, as its shortest text below would read: below 2^31 two such decimals lie further
    // apart than the doubles around either, so the shortest text of the value can be no other.
    if (std::fabs(value) < 2147483648.0) {
        const double scaled = std::nearbyint(value * static_cast<double>(kScale));
        if (scaled / static_cast<double>(kScale) == value) return Money(static_cast<int64_t>(scaled));
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return Money();
    auto parsed = parse(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    return parsed ? *parsed : Money();
}

void Money::throwOverflow() { throw rt::RuntimeError(rt::err::kOverflow); }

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
    const i128 rounded = (i128)DivRoundAway(raw_, step) * step;
    if (rounded > std::numeric_limits<int64_t>::max() || rounded < std::numeric_limits<int64_t>::min())
        throwOverflow();
    return Money(static_cast<int64_t>(rounded));
}

Money Money::roundedToCents() const { return roundedTo(2); }

Money Money::operator*(Money o) const {
    // A product that fits 64 bits (nearly every amount times a quantity) is rounded without the 128-bit
    // division; the rounding is the same, to the nearest, ties to even.
    int64_t n = 0;
    if (!__builtin_mul_overflow(raw_, o.raw_, &n)) {
        int64_t q = n / kScale;
        const int64_t r = n % kScale, twice = (r < 0 ? -r : r) * 2;
        if (twice > kScale || (twice == kScale && q % 2 != 0)) q += n < 0 ? -1 : 1;
        return Money(q);
    }
    return Money(DivRoundEven((i128)raw_ * o.raw_, kScale));
}

Money Money::operator/(Money o) const {
    if (o.raw_ == 0) throw rt::RuntimeError(rt::err::kDivisionByZero);
    return Money(DivRoundEven((i128)raw_ * kScale, o.raw_));
}

Money Money::times(double factor) const {
    // The factor is taken at its shortest decimal text, then multiplied exactly.
    Money f = fromDouble(factor);
    char buf[512];  // room for the fixed text of any double (1E308, 4.9E-324)
    auto res = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::fixed);
    if (res.ec != std::errc()) throw rt::RuntimeError(rt::err::kOverflow);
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
