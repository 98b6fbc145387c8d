#include "common/moneytext.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace suite {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Money Clamped(bool negative) {
    return Money::fromRaw(negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max());
}

// "&H..." hex, "&O..." or "&..." octal: a whole number as Val reads it. Whole numbers are exact in a
// double far beyond any amount's whole part, so the double holds no amount here, only its units.
Money RadixMoney(std::string_view s) {
    const double units = rt::Val(s);
    constexpr double kLargest = 922337203685477.0;  // the largest whole number an amount holds
    if (units > kLargest) return Clamped(false);
    if (units < -kLargest) return Clamped(true);
    return Money::fromWhole(static_cast<int64_t>(units));
}

}  // namespace

Money MoneyOfText(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) s += c;
    if (s.empty()) return Money();
    if (s[0] == '&') return RadixMoney(s);

    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    // The value is digits x 10^exponent.
    std::string digits;
    int64_t exponent = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) digits += s[i];
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            digits += s[i];
            --exponent;
        }
    }
    if (digits.empty()) return Money();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        int64_t e = 0;
        for (; j < s.size() && IsDigit(s[j]); ++j)
            if (e < 100000) e = e * 10 + (s[j] - '0');  // far beyond any amount either way
        exponent += negativeExponent ? -e : e;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Money();
    digits.erase(0, first);

    // Digits before the point: beyond 19 no amount holds it; below a millionth it rounds to 0.
    const int64_t wholeDigits = static_cast<int64_t>(digits.size()) + exponent;
    if (wholeDigits > 19) return Clamped(negative);
    if (wholeDigits < -5) return Money();
    std::string plain = negative ? "-" : "";
    if (exponent >= 0) {
        plain += digits + std::string(static_cast<size_t>(exponent), '0');
    } else if (wholeDigits > 0) {
        plain += digits.substr(0, static_cast<size_t>(wholeDigits)) + "." + digits.substr(static_cast<size_t>(wholeDigits));
    } else {
        plain += "0." + std::string(static_cast<size_t>(-wholeDigits), '0') + digits;
    }
    try {
        return Money::parse(plain).value_or(Money());
    } catch (const rt::RuntimeError&) {  // beyond the type
        return Clamped(negative);
    }
}

std::optional<Money> ShownAmountOf(std::string_view text) {
    if (rt::Trim(text).empty()) return Money();
    if (text.find('%') != std::string_view::npos) return std::nullopt;
    const std::optional<std::string> number = rt::ReadShownNumber(text);
    if (!number) return std::nullopt;
    return MoneyOfText(*number);
}

}  // namespace suite
