#include "platform/db/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "platform/db/db_errors.h"

namespace db {

namespace {

[[noreturn]] void NullUse() { Fail(94); }
[[noreturn]] void Mismatch() { Fail(13); }
[[noreturn]] void Overflow() { Fail(6); }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole text as a number ("12", " -3.5 ", "1e3"); nothing else.
bool ParseNumber(std::string_view text, double* out) {
    std::string t(TrimBlanks(text));
    if (t.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The parse must end at the last character: "12abc" stops after 2 and is refused. "1e999"
    // becomes infinity and is refused too, and *out is left untouched.
    if (end != t.c_str() + t.size() || std::isnan(d) || std::isinf(d)) return false;
    *out = d;
    return true;
}

// Day 12/30/1899 is serial 0 and stands for no date, so 0.5 gives "12:00:00 PM" alone. A midnight
// value gives its date alone, and serial 0, with neither part, still gives "12/30/1899".
std::string DateText(double serial) {
    rt::DateParts p = rt::SplitDate(rt::Date{serial});
    bool hasTime = p.hour || p.minute || p.second;
    bool hasDate = !(p.year == 1899 && p.month == 12 && p.day == 30);
    char buf[64];
    std::string out;
    if (hasDate || !hasTime) {
        std::snprintf(buf, sizeof buf, "%d/%d/%04d", p.month, p.day, p.year);
        out = buf;
    }
    if (hasTime) {
        int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d %s", out.empty() ? "" : " ", h12, p.minute, p.second,
                      p.hour < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

std::string DoubleText(double d, int digits) {
    if (d == 0) return "0";
    char buf[64];
    // At 15 digits the sum 0.1 + 0.2 (0.30000000000000004) prints as "0.3"; at 7 a Single's 0.1,
    // held as 0.10000000149, prints as "0.1".
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    std::string s = buf;
    // VB writes "0.5" as "0.5" and "1E+20" as "1E+20": keep printf's form, upper-case exponent.
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace

Variant::Variant(long n) : Variant(static_cast<long long>(n)) {}

// A number outside 32 bits turns into a Double, which is exact only up to 2^53: 2147483647 stays a
// Long, 3000000000 does not.
Variant::Variant(long long n) {
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
        kind_ = VarKind::Long;
        v_ = int64_t(n);
    } else {
        kind_ = VarKind::Double;
        v_ = double(n);
    }
}

// Stores n without a range check. The kind must be one held as int64_t: with Double, say, a later
// std::get<double> would throw bad_variant_access. True is -1, as in the bool constructor.
Variant Variant::Integral(VarKind kind, int64_t n) {
    Variant v;
    v.kind_ = kind;
    v.v_ = n;
    return v;
}

bool Variant::isNumeric() const {
    switch (kind_) {
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long:
        case VarKind::Currency:
        case VarKind::Single:
        case VarKind::Double:
            return true;
        default:
            return false;
    }
}

std::string Variant::toText() const {
    switch (kind_) {
        case VarKind::Null: NullUse();
        case VarKind::Boolean: return std::get<int64_t>(v_) ? "True" : "False";
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long: return std::to_string(std::get<int64_t>(v_));
        case VarKind::Currency: return std::get<Money>(v_).toString();
        case VarKind::Single: return DoubleText(std::get<double>(v_), 7);
        case VarKind::Double: return DoubleText(std::get<double>(v_), 15);
        case VarKind::Date: return DateText(std::get<double>(v_));
        case VarKind::Text:
        case VarKind::Binary: return std::get<std::string>(v_);
    }
    return {};
}

double Variant::toDouble() const {
    switch (kind_) {
        case VarKind::Null: NullUse();
        case VarKind::Boolean:
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long: return double(std::get<int64_t>(v_));
        case VarKind::Currency: return std::get<Money>(v_).toDouble();
        case VarKind::Single:
        case VarKind::Double:
        case VarKind::Date: return std::get<double>(v_);
        case VarKind::Text: {
            double d;
            if (ParseNumber(std::get<std::string>(v_), &d)) return d;
            if (auto date = rt::ParseDate(std::get<std::string>(v_))) return date->serial;
            Mismatch();
        }
        case VarKind::Binary: Mismatch();
    }
    return 0;
}

int64_t Variant::toInt64() const {
    switch (kind_) {
        case VarKind::Boolean:
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long: return std::get<int64_t>(v_);
        case VarKind::Currency: {
            // Half to even on the ten-thousandths.
            int64_t raw = std::get<Money>(v_).raw();
            // 2.50 is raw 25000: q = 2, r = 5000, a tie with q even, so 2. 3.50 has q = 3, odd,
            // and goes to 4. Division truncates towards zero, so a negative amount has a negative
            // r and needs the second test: -3.50 gives -4.
            int64_t q = raw / Money::kScale, r = raw % Money::kScale;
            if (r * 2 > Money::kScale || (r * 2 == Money::kScale && (q & 1))) ++q;
            if (r * 2 < -Money::kScale || (r * 2 == -Money::kScale && (q & 1))) --q;
            return q;
        }
        default: {
            double d = std::nearbyint(toDouble());
            // The limits lie just inside the 64-bit range (about 9.22e18), because casting a
            // double beyond it is undefined.
            if (d < -9.2e18 || d > 9.2e18) Overflow();
            return static_cast<int64_t>(d);
        }
    }
}

int32_t Variant::toLong() const {
    int64_t n = toInt64();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) Overflow();
    return static_cast<int32_t>(n);
}

int16_t Variant::toInt() const {
    int64_t n = toInt64();
    if (n < -32768 || n > 32767) Overflow();
    return static_cast<int16_t>(n);
}

// A Boolean True is -1 and so throws 6 here.
uint8_t Variant::toByte() const {
    int64_t n = toInt64();
    if (n < 0 || n > 255) Overflow();
    return static_cast<uint8_t>(n);
}

Money Variant::toMoney() const {
    switch (kind_) {
        case VarKind::Null: NullUse();
        case VarKind::Currency: return std::get<Money>(v_);
        case VarKind::Boolean:
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long: return Money::fromWhole(std::get<int64_t>(v_));
        case VarKind::Text: {
            if (auto m = Money::parse(std::get<std::string>(v_))) return *m;
            return Money::fromDouble(toDouble());
        }
        default: return Money::fromDouble(toDouble());
    }
}

rt::Date Variant::toDate() const {
    switch (kind_) {
        case VarKind::Null: NullUse();
        case VarKind::Date: return rt::Date{std::get<double>(v_)};
        case VarKind::Text: {
            const std::string& s = std::get<std::string>(v_);
            if (auto d = rt::FromIso(s)) return *d;
            if (auto d = rt::ParseDate(s)) return *d;
            double n;
            if (ParseNumber(s, &n)) return rt::Date{n};
            Mismatch();
        }
        case VarKind::Binary: Mismatch();
        default: return rt::Date{toDouble()};
    }
}

bool Variant::toBool() const {
    if (kind_ == VarKind::Text) {
        std::string_view t = TrimBlanks(std::get<std::string>(v_));
        if (t.size() == 4 && (t[0] == 't' || t[0] == 'T') && (t == "True" || t == "true" || t == "TRUE")) return true;
        if (t == "False" || t == "false" || t == "FALSE") return false;
    }
    return toDouble() != 0;
}

Bytes Variant::toBytes() const {
    if (kind_ == VarKind::Null) NullUse();
    if (kind_ == VarKind::Binary || kind_ == VarKind::Text) return Bytes{std::get<std::string>(v_)};
    Mismatch();
}

bool Variant::operator==(const Variant& o) const {
    if (IsNull() || o.IsNull()) return IsNull() && o.IsNull();
    bool numA = isNumeric() || kind_ == VarKind::Boolean || kind_ == VarKind::Date;
    bool numB = o.isNumeric() || o.kind_ == VarKind::Boolean || o.kind_ == VarKind::Date;
    if (numA && numB) {
        // Currency against a whole kind is compared as Money, without going through doubles. The
        // test <= Long covers Boolean, Byte, Integer and Long, as Null has left above; it rests on
        // the numbering of VarKind.
        if (kind_ == VarKind::Currency || o.kind_ == VarKind::Currency) {
            if ((kind_ == VarKind::Currency || kind_ <= VarKind::Long) &&
                (o.kind_ == VarKind::Currency || o.kind_ <= VarKind::Long))
                return toMoney() == o.toMoney();
        }
        return toDouble() == o.toDouble();
    }
    if (numA != numB) return false;
    return kind_ == o.kind_ && std::get<std::string>(v_) == std::get<std::string>(o.v_);
}

std::ostream& operator<<(std::ostream& os, const Variant& v) {
    if (v.IsNull()) return os << "Null";
    return os << "Variant(" << static_cast<int>(v.kind()) << ", \"" << v.toText() << "\")";
}

}  // namespace db
