/*
 * Works on UTF-8 text by characters instead of bytes, and turns numbers into text and back.
 * Positions and lengths that callers pass count characters from 1; ByteOffset converts them to
 * byte offsets before any cut, and CharCount converts a found byte back, so a cut never falls
 * inside a well-formed character. Number reading rests on two scanners, RadixValue and
 * DecimalLength, which report how much of the text they took: Val accepts any such beginning,
 * while IsNumeric demands that it reach the end. The conversions to whole numbers first pass
 * IsNumeric, then Val, then a rounding and range check. Bad arguments, unreadable numbers and
 * values out of range throw RuntimeError.
 */
#include "platform/runtime/strings.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "platform/runtime/ansi.h"
#include "platform/runtime/decimal_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"

namespace rt {

namespace {

[[noreturn]] void InvalidCall() { throw RuntimeError(err::kInvalidCall); }

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character, so
// counting these bytes counts characters.
bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Byte offset of character `index` (0-based); s.size() when the text is shorter.
size_t ByteOffset(std::string_view s, int64_t index) {
    // For "éa", index 1 gives 2, since "é" takes two bytes. The s.size() returned for a short text
    // is a valid start for substr, which lets callers cut past the end and get an empty text.
    size_t i = 0;
    for (int64_t n = 0; i < s.size(); ++i) {
        if (IsLead(s[i])) {
            if (n == index) return i;
            ++n;
        }
    }
    return s.size();
}

int64_t CharCount(std::string_view s, size_t bytes) {
    int64_t n = 0;
    for (size_t i = 0; i < bytes && i < s.size(); ++i)
        if (IsLead(s[i])) ++n;
    return n;
}

// Wider than the blanks IsNumeric trims: Val also drops line breaks, and drops them anywhere in
// the text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a character that is no hex digit; the caller compares the result with its radix, so "8"
// ends an octal number.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "&H..." / "&O..." / "&..." (octal): the value as the platform types it, and how many characters formed it.
double RadixValue(std::string_view s, size_t* used) {
    // Expects s[0] to be "&", which both callers check first.
    size_t i = 1;
    int radix = 8;
    if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
        radix = 16;
        ++i;
    } else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) {
        ++i;
    }
    uint64_t v = 0;
    size_t start = i;
    for (; i < s.size(); ++i) {
        int d = HexValue(s[i]);
        if (d < 0 || d >= radix) break;
        // Stops before the multiplication could wrap: the largest v let through, times 16 plus 15,
        // just fills 64 bits. The count then falls short of the text, so IsNumeric refuses a
        // seventeenth significant hex digit.
        if (v > (std::numeric_limits<uint64_t>::max() >> 4)) break;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    // A prefix without digits, such as "&H", counts as nothing used, though the value returned is
    // 0.
    if (used) *used = i == start ? 0 : i;
    // Values that fit 16 or 32 bits take the sign of that width: &HFFFF is -1 and &H8000 is
    // -32768, while &H10000 is 65536 and &HFFFFFFFF is -1 again.
    if (v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(v));
    if (v <= 0xFFFFFFFFull) return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<double>(v);
}

// Length of the decimal number at the start of s (sign, digits, point, exponent); 0 when none.
size_t DecimalLength(std::string_view s, bool* hasDigits) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    }
    *hasDigits = digits > 0;
    // A lone sign or point is no number, but ".5" and "5." are, as digits on either side of the
    // point are enough.
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // The exponent is taken only when a digit follows it. "12e+" therefore has length 2 and
        // reads as 12, with the rest left over.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Copies the text because strtod needs a terminating zero, and turns the exponent letter D into E,
// which strtod knows.
double ParseDecimal(std::string_view s, size_t length) {
    std::string t(s.substr(0, length));
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'E';
    double v = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(v)) throw RuntimeError(err::kOverflow);
    // Turns a negative zero, as read from "-0", into plain zero.
    return v == 0 ? 0.0 : v;
}

// Case mapping over the letters of Windows-1252.
char32_t ToUpper(char32_t c) {
    // Upper and lower letters lie 32 apart in ASCII and in the range from 0xC0 to 0xFE. The signs
    // 0xF7 and 0xD7 sit among those letters and have no case, so each mapping leaves them out; the
    // switch holds the pairs that are not 32 apart.
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        case 0x0161: return 0x0160;  // š
        case 0x0153: return 0x0152;  // œ
        case 0x017E: return 0x017D;  // ž
        case 0x00FF: return 0x0178;  // ÿ
        default: return c;
    }
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x0160: return 0x0161;
        case 0x0152: return 0x0153;
        case 0x017D: return 0x017E;
        case 0x0178: return 0x00FF;
        default: return c;
    }
}

// Maps every well-formed two-byte character; ASCII directly; anything else is copied as it stands.
template <typename Map>
std::string MapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(map(b));
            ++i;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size() && !IsLead(s[i + 1])) {
            // "é" is C3 A9: the bits join to 0xE9, which maps to 0xC9 and is written as C3 89.
            // Writing two bytes again relies on the map keeping such characters between 0x80 and
            // 0x7FF, which ToUpper and ToLower do.
            char32_t cp = ((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            char32_t m = map(cp);
            out += static_cast<char>(0xC0 | (m >> 6));
            out += static_cast<char>(0x80 | (m & 0x3F));
            i += 2;
        } else {
            out += s[i];
            ++i;
        }
    }
    return out;
}

// Rounds in integers, with ties to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -3.5 gives -4.
// The direction comes from raw and not from q, because q has lost the sign for a value such as
// -0.75.
int64_t RoundHalfEvenMoney(Money value) {
    const int64_t raw = value.raw();
    int64_t q = raw / Money::kScale;
    int64_t r = raw % Money::kScale;
    int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > Money::kScale || (twice == Money::kScale && q % 2 != 0)) q += raw < 0 ? -1 : 1;
    return q;
}

template <typename T>
T CheckedWhole(double rounded) {
    // The test comes before the cast, since casting a double outside the range of T is undefined.
    // It is used for 16 and 32 bit types, whose limits a double holds exactly.
    if (std::isnan(rounded) || rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max()))
        throw RuntimeError(err::kOverflow);
    return static_cast<T>(rounded);
}

// Val alone would read "12abc" as 12 and an empty text as 0; the IsNumeric test makes both a type
// mismatch. A decimal too large for a double fails that test too, so it is a mismatch and not an
// overflow.
double NumericText(std::string_view text) {
    if (!IsNumeric(text)) throw RuntimeError(err::kTypeMismatch);
    return Val(text);
}

}  // namespace

// Reads the number at the start and ignores what follows: "1 234 kg" gives 1234. Text that starts
// with no number gives 0, and a decimal beyond the range of a double throws overflow.
double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) s += c;
    if (!s.empty() && s[0] == '&') return RadixValue(s, nullptr);
    bool hasDigits = false;
    size_t n = DecimalLength(s, &hasDigits);
    return n ? ParseDecimal(s, n) : 0.0;
}

// Reads a number as a display shows it, with currency, grouping, percent or parentheses, and
// returns plain decimal text, so no digit is lost in a double. "($1,234.50)" gives "-1234.50". The
// decorations are peeled from both ends first; whatever remains must be digits, commas and a
// point, or the result is nothing.
std::optional<std::string> ReadShownNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto trim = [&](std::string_view& s) {
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    };
    std::string_view s = text;
    trim(s);
    if (s.empty()) return std::nullopt;
    // Text that is already numeric comes back unchanged apart from outer blanks, including forms
    // the digit scan below would refuse, such as "1e5" or "&H10".
    if (IsNumeric(s)) return std::string(s);
    bool negative = false, percent = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = s.substr(1, s.size() - 2);
    }
    // Blanks around the symbol are dropped because s is trimmed before each comparison, so a
    // symbol with outer blanks could not match.
    const std::string set = Trim(CurrencySymbol());
    bool currency = false, sign = false;
    // A sign: at most one, and none inside parentheses.
    const auto takeSign = [&](char c) {
        if (sign || (c != '-' && c != '+')) return false;
        if (c == '-' && negative) return false;
        sign = true;
        if (c == '-') negative = true;
        return true;
    };
    // An empty symbol would match everywhere and use up the one currency sign allowed, hence the
    // test for it.
    const auto isSet = [&](std::string_view at) { return !set.empty() && at == set; };
    // Before the digits: a sign and a currency sign, in either order.
    for (;;) {
        trim(s);
        if (s.empty()) break;
        if (takeSign(s.front())) {
            s.remove_prefix(1);
        } else if (!currency && s.front() == '$') {
            currency = true;
            s.remove_prefix(1);
        } else if (!currency && s.size() >= set.size() && isSet(s.substr(0, set.size()))) {
            currency = true;
            s.remove_prefix(set.size());
        } else {
            break;
        }
    }
    // After them: a percent sign, a sign and a currency sign.
    for (;;) {
        trim(s);
        if (s.empty()) break;
        if (!percent && s.back() == '%') {
            percent = true;
            s.remove_suffix(1);
        } else if (takeSign(s.back())) {
            s.remove_suffix(1);
        } else if (!currency && s.back() == '$') {
            // The currency flag is shared with the loop above, so a sign in front rules out
            // another one behind.
            currency = true;
            s.remove_suffix(1);
        } else if (!currency && s.size() >= set.size() && isSet(s.substr(s.size() - set.size()))) {
            currency = true;
            s.remove_suffix(set.size());
        } else {
            break;
        }
    }
    // Digits: whole groups of three after the first when separated, then a point and more digits.
    std::string whole, fraction;
    size_t i = 0;
    bool grouped = false;
    size_t group = 0;
    for (; i < s.size() && s[i] != '.'; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            whole += c;
            ++group;
        } else if (c == ',') {
            // The first group may have one to three digits and each later one exactly three:
            // "12,345" passes, while ",123", "1234,567" and "1,,234" do not.
            if (whole.empty() || (grouped ? group != 3 : group > 3)) return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no comma after it to trigger the check, so "12,34" is caught here.
    if (grouped && group != 3) return std::nullopt;
    if (i < s.size()) {
        for (++i; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            fraction += s[i];
        }
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (percent) {
        // A hundredth: the point two places to the left.
        while (whole.size() < 2) whole.insert(whole.begin(), '0');
        // "5%" is padded to "05" and becomes "0.05"; "12.5%" moves "12" in front of "5" and
        // becomes "0.125". Moving digits keeps the result exact.
        fraction = whole.substr(whole.size() - 2) + fraction;
        whole.erase(whole.size() - 2);
    }
    while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
    if (whole.empty()) whole = "0";
    std::string out = (negative ? "-" : "") + whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Tells whether the whole text, apart from blanks and tabs at its ends, is one number. Inner
// blanks fail here although Val skips them.
bool IsNumeric(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return false;
    if (s[0] == '&') {
        size_t used = 0;
        RadixValue(s, &used);
        return used != 0 && used == s.size();
    }
    bool hasDigits = false;
    size_t n = DecimalLength(s, &hasDigits);
    if (!hasDigits || n != s.size()) return false;
    std::string t(s);
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'E';
    // A well-formed number can still exceed a double: "1e400" reads as infinity and counts as not
    // numeric.
    return std::isfinite(std::strtod(t.c_str(), nullptr));
}

// In the Str functions a value that is not negative gets a blank where the sign would stand; the
// CStr functions add none.
std::string Str(double value) {
    detail::Decimal d = detail::ToDecimal(value);
    std::string text = detail::GeneralText(d, false);
    return d.negative ? text : " " + text;
}

std::string Str(float value) {
    // Seven significant digits are asked for because the widened float would otherwise show digits
    // beyond its own precision.
    detail::Decimal d = detail::ToDecimal(static_cast<double>(value), 7);
    std::string text = detail::GeneralText(d, false);
    return d.negative ? text : " " + text;
}

std::string Str(Money value) {
    detail::Decimal d = detail::ToDecimal(value);
    std::string text = detail::GeneralText(d, false);
    return d.negative ? text : " " + text;
}

std::string StrWhole(int64_t value) { return value < 0 ? std::to_string(value) : " " + std::to_string(value); }

std::string CStr(double value) { return detail::GeneralText(detail::ToDecimal(value)); }
std::string CStr(float value) { return detail::GeneralText(detail::ToDecimal(static_cast<double>(value), 7)); }
std::string CStr(Money value) { return detail::GeneralText(detail::ToDecimal(value)); }
std::string CStr(Date value) { return Format(value); }
std::string CStrWhole(int64_t value) { return std::to_string(value); }

std::string Trim(std::string_view s) { return RTrim(LTrim(s)); }

// Only the space character is removed here and in RTrim; tabs and line breaks stay.
std::string LTrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

// Walks the whole text, so the cost grows with its length; a loop that calls it for each character
// takes quadratic time.
int64_t Len(std::string_view s) { return CharCount(s, s.size()); }

std::string Mid(std::string_view s, int64_t start) {
    if (start < 1) InvalidCall();
    // A start past the end gives an empty text, not an error.
    return std::string(s.substr(ByteOffset(s, start - 1)));
}

std::string Mid(std::string_view s, int64_t start, int64_t length) {
    if (start < 1 || length < 0) InvalidCall();
    size_t b = ByteOffset(s, start - 1);
    std::string_view rest = s.substr(b);
    // The length is counted from the cut, so ByteOffset runs on the rest and not on s. A length
    // beyond the end takes all that is left.
    return std::string(rest.substr(0, ByteOffset(rest, length)));
}

std::string Left(std::string_view s, int64_t length) {
    if (length < 0) InvalidCall();
    return std::string(s.substr(0, ByteOffset(s, length)));
}

std::string Right(std::string_view s, int64_t length) {
    if (length < 0) InvalidCall();
    int64_t total = Len(s);
    if (length >= total) return std::string(s);
    // Finds the cut from the front: for "héllo" and length 4, one of 5 characters is skipped and
    // the cut falls at byte 1.
    return std::string(s.substr(ByteOffset(s, total - length)));
}

int64_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

namespace {

// The first place of `find` in s from byte `from` on, in time linear in both (glibc's memmem searches
// two-way); npos when there is none. A plain find takes time in proportion to both lengths multiplied on
// texts such as a million A's searched for many A's and a B.
size_t FindFrom(std::string_view s, std::string_view find, size_t from) {
    // The first comparison must come first: with from past the end, the unsigned subtraction would
    // wrap to a huge size.
    if (from > s.size() || s.size() - from < find.size()) return std::string_view::npos;
    const void* at = ::memmem(s.data() + from, s.size() - from, find.data(), find.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

}  // namespace

int64_t InStr(int64_t start, std::string_view s, std::string_view find) {
    if (start < 1) InvalidCall();
    if (s.empty()) return 0;
    int64_t total = Len(s);
    // An empty find matches at any start up to one past the last character: in "abc" start 4 gives
    // 4 and start 5 gives 0. An empty s has already given 0, whatever is searched.
    if (start > total + (find.empty() ? 1 : 0)) return 0;
    if (find.empty()) return start;
    size_t from = ByteOffset(s, start - 1);
    size_t at = FindFrom(s, find, from);
    if (at == std::string_view::npos) return 0;
    // The place is counted from the beginning of s, not from start. In "éa" the "a" lies at byte
    // 2, after one character, so the answer is 2.
    return CharCount(s, at) + 1;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
    // An empty find would match without moving from forward, and the loop below would never end.
    if (find.empty()) return std::string(s);
    std::string out;
    size_t from = 0;
    // The search resumes after the matched text and never looks into what was put in, so matches
    // do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at; (at = FindFrom(s, find, from)) != std::string_view::npos; from = at + find.size()) {
        out.append(s.substr(from, at - from));
        out.append(with);
    }
    out.append(s.substr(from));
    return out;
}

std::string UCase(std::string_view s) { return MapCase(s, ToUpper); }
std::string LCase(std::string_view s) { return MapCase(s, ToLower); }
char32_t LCaseChar(char32_t c) { return ToLower(c); }

std::string Space(int64_t count) {
    if (count < 0) InvalidCall();
    return std::string(static_cast<size_t>(count), ' ');
}

std::string String(int64_t count, std::string_view ch) {
    if (count < 0 || ch.empty()) InvalidCall();
    // Only the first character of ch is repeated, with all its bytes: 3 and "éa" give "ééé".
    std::string one(ch.substr(0, ByteOffset(ch, 1)));
    std::string out;
    out.reserve(one.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out += one;
    return out;
}

std::string String(int64_t count, int code) { return String(count, Chr(code)); }

std::string Chr(int code) {
    if (code < 0 || code > 255) InvalidCall();
    return AnsiChar(code);
}

int Asc(std::string_view s) {
    if (s.empty()) InvalidCall();
    return AnsiCode(s);
}

// nearbyint rounds ties to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. The
// range is checked after rounding: 32767.4 fits, 32767.5 becomes 32768 and overflows.
int16_t CInt(double value) { return CheckedWhole<int16_t>(std::nearbyint(value)); }
// Money is rounded in integers first; the whole units stay below 2^53, so the step through double
// loses nothing.
int16_t CInt(Money value) { return CheckedWhole<int16_t>(static_cast<double>(RoundHalfEvenMoney(value))); }
int16_t CInt(std::string_view text) { return CInt(NumericText(text)); }
int32_t CLng(double value) { return CheckedWhole<int32_t>(std::nearbyint(value)); }
int32_t CLng(Money value) { return CheckedWhole<int32_t>(static_cast<double>(RoundHalfEvenMoney(value))); }
int32_t CLng(std::string_view text) { return CLng(NumericText(text)); }

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

Money Int(Money value) {
    int64_t raw = value.raw();
    int64_t q = raw / Money::kScale;
    // Division truncates toward zero, so a negative value with a fraction needs one less to reach
    // the floor: -1.5 gives -2 here, while Fix gives -1.
    if (raw % Money::kScale < 0) --q;
    return Money::fromWhole(q);
}

Money Fix(Money value) { return Money::fromWhole(value.wholePart()); }

}  // namespace rt
