// Money: every amount, quantity and tax the suite keeps. A signed 64-bit count of ten-thousandths, so
// sums are exact; products, quotients and conversions from floating values round to four decimals, to
// the nearest, ties to even. Money is never computed in double.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromWhole(int64_t units) { return Money(units * kScale); }
    static constexpr Money fromCents(int64_t cents) { return Money(cents * 100); }
    // Rounded to four decimals, ties to even, from the shortest decimal text of the value (so 0.1 is
    // exactly 0.1000 and 2.00005 a tie); NaN gives 0, out of range clamps to the limits of the type.
    static Money fromDouble(double value);
    // Plain decimal text: blanks round it, an optional sign, digits with an optional point ("12", "-0.5",
    // ".25", "7."). More than four decimals round ties to even. Anything else gives nothing; a number
    // beyond the type throws rt::RuntimeError 6 (overflow).
    static std::optional<Money> parse(std::string_view text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    // The whole part, truncated toward zero.
    constexpr int64_t wholePart() const { return raw_ / kScale; }
    // Shortest plain text: "7.25", "-0.5", "0", "12" (no exponent, no trailing zeros).
    std::string toString() const;

    // Half away from zero to whole cents (0.005 -> 0.01, -0.005 -> -0.01).
    Money roundedToCents() const;
    // Half away from zero to the given number of decimals (0 to 4); beyond the type throws
    // rt::RuntimeError 6.
    Money roundedTo(int decimals) const;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    // The smallest value has no positive counterpart: its abs and negation throw rt::RuntimeError 6.
    constexpr Money abs() const { return raw_ < 0 ? -*this : *this; }

    constexpr Money operator-() const {
        if (raw_ == std::numeric_limits<int64_t>::min()) throwOverflow();
        return Money(-raw_);
    }
    constexpr Money operator+(Money o) const { return Money(raw_ + o.raw_); }
    constexpr Money operator-(Money o) const { return Money(raw_ - o.raw_); }
    Money& operator+=(Money o) { raw_ += o.raw_; return *this; }
    Money& operator-=(Money o) { raw_ -= o.raw_; return *this; }
    // Product of two amounts, rounded to four decimals ties to even.
    Money operator*(Money o) const;
    Money& operator*=(Money o) { return *this = *this * o; }
    constexpr Money operator*(int64_t n) const { return Money(raw_ * n); }
    // Quotient rounded to four decimals ties to even; division by zero throws rt::RuntimeError 11.
    Money operator/(Money o) const;
    // Product with a floating factor (a rate or a fraction), rounded ties to even.
    Money times(double factor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(int64_t raw) : raw_(raw) {}
    [[noreturn]] static void throwOverflow();
    int64_t raw_ = 0;
};

// Test output.
std::ostream& operator<<(std::ostream& os, const Money& m);
