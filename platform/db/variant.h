// db::Variant: a field value as the procedures see it. Null is its own kind, distinct from the empty
// text; numbers keep their kind (Boolean, Byte, Integer, Long, Currency, Single, Double); a Currency is a
// Money, a Date an rt::Date; text is UTF-8; binary data is a byte string.
//
//   db::Variant v = rs.Fields("Standard Price").Value();
//   if (v.IsNull()) ...;            Money price = v.toMoney();
//   v.toText()    text as CStr gives it ("12.5", "-1" for True, "12/13/2026" for a date)
//   v.toLong()    whole number rounded half to even; text that is not a number throws 13
//   v.toInt()     the same for 16 bits (overflow throws 6); v.toBool(): non-zero is true
// Conversions of Null throw 94 ("Invalid use of Null"), except IsNull, kind and the *Or helpers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace db {

// A binary value (Binary and LongBinary fields).
struct Bytes {
    std::string data;
    bool operator==(const Bytes&) const = default;
};

// Kinds numbered as the object model's field types, Null 0.
enum class VarKind : int {
    Null = 0,
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,
};

class Variant {
public:
    Variant() = default;  // Null
    Variant(std::nullptr_t) {}
    Variant(bool b) : kind_(VarKind::Boolean), v_(int64_t(b ? -1 : 0)) {}
    Variant(uint8_t n) : kind_(VarKind::Byte), v_(int64_t(n)) {}
    Variant(int16_t n) : kind_(VarKind::Integer), v_(int64_t(n)) {}
    Variant(int n) : kind_(VarKind::Long), v_(int64_t(n)) {}
    Variant(long n);
    Variant(long long n);
    Variant(unsigned n) : Variant(static_cast<long long>(n)) {}
    Variant(unsigned long n) : Variant(static_cast<long long>(n)) {}
    Variant(unsigned long long n) : Variant(static_cast<long long>(n)) {}
    Variant(float d) : kind_(VarKind::Single), v_(double(d)) {}
    Variant(double d) : kind_(VarKind::Double), v_(d) {}
    Variant(Money m) : kind_(VarKind::Currency), v_(m) {}
    Variant(rt::Date d) : kind_(VarKind::Date), v_(d.serial) {}
    Variant(std::string s) : kind_(VarKind::Text), v_(std::move(s)) {}
    Variant(std::string_view s) : kind_(VarKind::Text), v_(std::string(s)) {}
    Variant(const char* s) : kind_(VarKind::Text), v_(std::string(s)) {}
    Variant(Bytes b) : kind_(VarKind::Binary), v_(std::move(b.data)) {}

    static Variant Null() { return Variant(); }
    // A number of a given integral kind (Byte, Integer, Long, Boolean).
    static Variant Integral(VarKind kind, int64_t n);

    VarKind kind() const { return kind_; }
    bool IsNull() const { return kind_ == VarKind::Null; }
    bool isNumeric() const;  // a number kind (Boolean and Date excluded)
    bool isText() const { return kind_ == VarKind::Text; }

    std::string toText() const;
    // The bytes of a Text or Binary value where they stand, without a copy (nullptr for another kind).
    const std::string* bytesIn() const { return std::get_if<std::string>(&v_); }
    int64_t toInt64() const;
    int32_t toLong() const;
    int16_t toInt() const;
    uint8_t toByte() const;
    double toDouble() const;
    Money toMoney() const;
    rt::Date toDate() const;
    bool toBool() const;
    Bytes toBytes() const;

    // Null-safe forms: the fallback for Null.
    std::string textOr(std::string_view fallback) const { return IsNull() ? std::string(fallback) : toText(); }
    double doubleOr(double fallback) const { return IsNull() ? fallback : toDouble(); }
    Money moneyOr(Money fallback) const { return IsNull() ? fallback : toMoney(); }

    // Same kind class and value: numbers compare as numbers, texts exactly, Null equals Null only.
    bool operator==(const Variant& o) const;

private:
    VarKind kind_ = VarKind::Null;
    std::variant<std::monostate, int64_t, double, Money, std::string> v_;
};

std::ostream& operator<<(std::ostream& os, const Variant& v);

}  // namespace db
