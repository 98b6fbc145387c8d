/*
 * Turns values into the texts of the file statements and turns items read back into typed values.
 * On the way out, a visit of the variant picks the text by the type held, and KeptText refuses
 * what a file could not give back. On the way in, most number readers go through ItemToDouble and
 * then check the range of their own type before narrowing. Failures leave as rt::RuntimeError, so
 * a caller never gets a half-converted value.
 */
#include "platform/files/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/files/paths.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/decimal_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace files {

namespace {

// Strips blanks and tabs alone; a text of nothing else comes back empty, which the number and
// boolean readers take as 0 or false.
std::string Trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// A bool is left out on purpose of the test: PrintItemText must reach its "True" and "False"
// branch for it.
bool IsNumber(const Value& v) {
    const auto& s = v.storage();
    return std::holds_alternative<int64_t>(s) || std::holds_alternative<float>(s) ||
           std::holds_alternative<double>(s) || std::holds_alternative<Money>(s);
}

std::string DatePart(const rt::DateParts& p) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", p.year, p.month, p.day);
    return b;
}
std::string TimePart(const rt::DateParts& p) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return b;
}

// Being [[noreturn]], it can end a branch of the readers below without a return value.
[[noreturn]] void Mismatch() { throw rt::RuntimeError(rt::err::kTypeMismatch); }

// Str's text without its blank for the sign.
std::string Unblanked(std::string s) { return !s.empty() && s[0] == ' ' ? s.substr(1) : s; }
}  // namespace

std::string NumberText(double value) { return Unblanked(rt::Str(value)); }
std::string NumberText(float value) {
    // Str's seven significant digits, or as many more (at most nine) as the single needs to read back as
    // itself: a setting written back must never drift.
    std::string text;
    // The single 16777216 rounds to 16777220 at seven digits, which reads back as another single,
    // so it takes eight.
    for (int digits = 7; digits <= 9; ++digits) {
        text = rt::detail::GeneralText(rt::detail::ToDecimal(static_cast<double>(value), digits), false);
        // A text rounded up past the largest single makes ItemToSingle throw; that counts as not
        // reading back, and the loop goes on to the next digit count.
        try {
            if (ItemToSingle({InputItem::Kind::Text, text}) == value) break;
        } catch (const rt::RuntimeError&) {
        }
    }
    return text;
}
std::string NumberText(int64_t value) { return Unblanked(rt::StrWhole(value)); }
std::string NumberText(Money value) { return Unblanked(rt::Str(value)); }

// A value that is no number would come out as two blanks, so PrintItemText asks IsNumber first.
std::string PrintNumberText(const Value& v) {
    std::string t = std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                          std::is_same_v<T, Money>)
                return NumberText(x);
            else
                return {};
        },
        v.storage());
    return (t.empty() || t[0] != '-' ? " " : "") + t + " ";
}

std::string WriteItemText(const Value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, Null>) return "#NULL#";
            else if constexpr (std::is_same_v<T, bool>) return x ? "#TRUE#" : "#FALSE#";
            else if constexpr (std::is_same_v<T, std::string>) {
                // A quote inside the text is doubled, as Input # reads it back: "TV55""" is TV55".
                std::string out = "\"";
                for (const char c : x) {
                    if (c == '"') out += '"';
                    out += c;
                }
                return out + "\"";
            }
            else if constexpr (std::is_same_v<T, rt::Date>) {
                rt::DateParts p = rt::SplitDate(x);
                // The whole part of the serial is the day, so 0.4375 has no date and is written
                // #10:30:00#.
                bool noDate = std::trunc(x.serial) == 0;
                // Tested on the split parts, not on the serial's fraction, so the date stands
                // alone exactly when TimePart would give 00:00:00.
                bool noTime = p.hour == 0 && p.minute == 0 && p.second == 0;
                if (noDate) return "#" + TimePart(p) + "#";  // a zero date and time too: #00:00:00#
                if (noTime) return "#" + DatePart(p) + "#";
                return "#" + DatePart(p) + " " + TimePart(p) + "#";
            } else
                return NumberText(x);
        },
        v.storage());
}

// The checks run in order and the first that fails decides the message; the conversion at the end
// is reached only by a text that passed them all.
std::string KeptText(std::string_view utf8, std::string_view field, Keeps keeps) {
    const std::string name = field.empty() ? std::string("a text") : "the " + std::string(field);
    if (keeps != Keeps::DelimitedItem && utf8.find_first_of("\r\n") != std::string_view::npos)
        throw rt::RuntimeError(kTextNotKept, name + " holds a line break, which this file cannot keep: each of its " +
                                                 (keeps == Keeps::OneLine ? "values" : "records") + " is one line");
    if (keeps != Keeps::OneLine && utf8.find('\0') != std::string_view::npos)
        throw rt::RuntimeError(kTextNotKept, name + " holds a zero byte, which this file cannot keep: a program that "
                                                    "reads it would take the file for a damaged one");
    const size_t bad = rt::FirstNotInAnsi(utf8);
    if (bad != std::string_view::npos) {
        // Takes in the continuation bytes (10xxxxxx) after the bad one, four bytes at most, so the
        // message quotes a whole character: "Ł" is C5 81, two bytes. A broken sequence fails
        // IsValidUtf8 and is described instead of quoted, which keeps stray bytes out of the
        // message.
        size_t end = bad + 1;
        while (end < utf8.size() && end - bad < 4 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        const std::string_view character = utf8.substr(bad, end - bad);
        throw rt::RuntimeError(kTextNotKept,
                               rt::IsValidUtf8(character)
                                   ? name + " holds \"" + std::string(character) +
                                         "\", a character this file cannot keep (its text is Windows-1252)"
                                   : name + " holds a byte that is no character, which this file cannot keep");
    }
    return rt::ToAnsi(utf8);
}

std::string LineBytes(const Value& v) {
    if (const auto* text = std::get_if<std::string>(&v.storage())) return KeptText(*text, v.field()) + "\r\n";
    return rt::ToAnsi(PrintItemText(v)) + "\r\n";
}

// Numbers leave before the visit, so the last branch, the empty text, is met by Empty alone.
std::string PrintItemText(const Value& v) {
    if (IsNumber(v)) return PrintNumberText(v);
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Null>) return "Null";
            else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, rt::Date>) {
                return rt::CStr(x);
            } else
                return {};
        },
        v.storage());
}

std::optional<double> ParseNumber(std::string_view text) {
    // IsNumeric decides first: a text it refuses never reaches Val, whatever digits it starts
    // with.
    if (!rt::IsNumeric(text)) return std::nullopt;
    return rt::Val(text);
}

std::string ItemToText(const InputItem& item) {
    // Only an item between # signs is translated; a quoted "TRUE" stays as it was written. The
    // words are matched in capitals, as WriteItemText writes them.
    if (item.kind != InputItem::Kind::Hash) return item.text;
    if (item.text == "TRUE") return "True";
    if (item.text == "FALSE") return "False";
    if (item.text == "NULL") return "";
    return item.text;
}

double ItemToDouble(const InputItem& item) {
    switch (item.kind) {
        case InputItem::Kind::Empty: return 0;
        case InputItem::Kind::Hash:
            // True is -1 as a number on this platform, not 1.
            if (item.text == "TRUE") return -1;
            if (item.text == "FALSE") return 0;
            if (auto d = rt::FromIso(item.text)) return d->serial;
            Mismatch();
        // Text and Quoted items share this path, so a quoted "12" reads as 12 and one of blanks
        // alone as 0.
        default: {
            if (Trimmed(item.text).empty()) return 0;
            auto v = ParseNumber(item.text);
            if (!v) Mismatch();
            return *v;
        }
    }
}

Money ItemToMoney(const InputItem& item) {
    if (item.kind == InputItem::Kind::Text || item.kind == InputItem::Kind::Quoted) {
        std::string t = Trimmed(item.text);
        if (t.empty()) return Money();
        // Plain decimals go straight to Money::parse, without a double that cannot hold .1
        // exactly. Texts with an exponent or an & prefix, such as "1.5E+3", take the way through
        // ItemToDouble below, as Empty and Hash items do.
        if (t.find_first_of("EeDd&") == std::string::npos) {
            if (auto m = Money::parse(t)) return *m;
            Mismatch();
        }
    }
    double d = ItemToDouble(item);
    // Checked before the conversion, so 1E+15 gives an overflow error and never reaches
    // fromDouble.
    if (std::fabs(d) > 922337203685477.0) throw rt::RuntimeError(rt::err::kOverflow);
    return Money::fromDouble(d);
}

float ItemToSingle(const InputItem& item) {
    const double d = ItemToDouble(item);
    // Compared while still a double, because narrowing a value out of range is undefined.
    if (std::fabs(d) > std::numeric_limits<float>::max()) throw rt::RuntimeError(rt::err::kOverflow);
    return static_cast<float>(d);
}

namespace {
int64_t WholeNumber(const InputItem& item, int64_t lo, int64_t hi) {
    double d = ItemToDouble(item);
    double r = std::nearbyint(d);  // halves to even, as the platform rounds into whole numbers
    // The range is tested after rounding: for an int16, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and overflows. The negated form also refuses a NaN, which fails both
    // comparisons.
    if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) throw rt::RuntimeError(rt::err::kOverflow);
    return static_cast<int64_t>(r);
}
}  // namespace

int16_t ItemToInt16(const InputItem& item) { return static_cast<int16_t>(WholeNumber(item, -32768, 32767)); }
int32_t ItemToInt32(const InputItem& item) {
    return static_cast<int32_t>(WholeNumber(item, INT32_MIN, INT32_MAX));
}

namespace {
rt::Date ReadDate(const InputItem& item) {
    if (item.kind == InputItem::Kind::Empty) return rt::Date{};
    if (item.kind == InputItem::Kind::Hash) {
        if (auto d = rt::FromIso(item.text)) return *d;
        int h, m, s;
        char tail;
        // The extra %c catches anything after the seconds: "10:30:00" fills three fields and is a
        // time, "10:30:00x" fills four and is a mismatch.
        if (std::sscanf(item.text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) == 3) return rt::TimeSerial(h, m, s);
        Mismatch();
    }
    // A date reading wins over a number; a text that is only a number is taken as the serial
    // itself. ItemToDate checks the range for every way out of here.
    if (auto d = rt::ParseDate(item.text)) return *d;
    if (auto v = ParseNumber(item.text)) return rt::Date{*v};
    Mismatch();
}
}  // namespace

rt::Date ItemToDate(const InputItem& item) {
    // Both bounds are exclusive, so the times of the last day pass: 2958465.75 is 31 Dec 9999 at
    // 18:00, and 2958466 overflows.
    const rt::Date d = ReadDate(item);
    // A date beyond the ones the platform has (1 Jan 100 to 31 Dec 9999), as a number or a time of
    // thousands of hours, is no date.
    if (!(d.serial > -657435.0 && d.serial < 2958466.0)) throw rt::RuntimeError(rt::err::kOverflow);
    return d;
}

// Stricter than ItemToDouble for Hash items: a date between # signs is a mismatch here, not a
// nonzero number.
bool ItemToBool(const InputItem& item) {
    if (item.kind == InputItem::Kind::Hash) {
        if (item.text == "TRUE") return true;
        if (item.text == "FALSE") return false;
        Mismatch();
    }
    std::string t = Trimmed(item.text);
    if (t.empty()) return false;
    if (SameName(t, "True")) return true;
    if (SameName(t, "False")) return false;
    auto v = ParseNumber(t);
    if (!v) Mismatch();
    // Compared without rounding, so "0.5" is true.
    return *v != 0;
}

}  // namespace files
