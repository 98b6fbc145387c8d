/*
 * Formats numbers, dates and text by a mask, which is either a named format or a pattern of
 * placeholders and literals. Each Format overload turns its value into decimal digits, a date
 * serial or characters, and the kind of mask then decides which formatter runs, so a number can be
 * shown as a date and a date as a number. Number masks are split into sections and parsed into
 * tokens before digits are placed; date masks are cut into tokens and then written out. Quotes and
 * backslashes protect literals in all of them, and each scanner has to skip these in the same way.
 * The currency symbol is the one piece of changeable state, shared by all calls.
 */
#include "platform/runtime/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/runtime/decimal_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace rt {

namespace {

using detail::Decimal;

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Indexed by weekday - 1, so Sunday has to stay first.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// These masks are expanded by FormatDateMask itself. None may hold "c", "ttttt" or a run of five
// or more "d", since those tokens expand to these masks again and the recursion would not end.
constexpr std::string_view kShortDate = "m/d/yyyy";
constexpr std::string_view kLongDate = "dddd, mmmm d, yyyy";
constexpr std::string_view kMediumDate = "dd-mmm-yy";
constexpr std::string_view kLongTime = "h:nn:ss AMPM";
constexpr std::string_view kMediumTime = "hh:nn AMPM";
constexpr std::string_view kShortTime = "hh:nn";

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through untouched.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length in bytes of the UTF-8 character that starts at s[i].
size_t CharBytes(std::string_view s, size_t i) {
    // The count starts at 1, so a scanner that adds the result moves forward even on a stray
    // continuation byte.
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Walks a mask outside quoted and escaped literals: fn(index) for every plain character.
template <typename Fn>
void ForEachPlain(std::string_view mask, Fn fn) {
    // An unclosed quote swallows the rest of the mask. A backslash hides the whole character after
    // it, not just one byte, and a backslash at the very end hides nothing.
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '"') {
            size_t close = mask.find('"', i + 1);
            i = close == std::string_view::npos ? mask.size() : close;
        } else if (mask[i] == '\\') {
            if (i + 1 < mask.size()) i += CharBytes(mask, i + 1);
        } else {
            fn(i);
        }
    }
}

// There is at least one section, even for an empty mask, so callers may read the first without a
// test. Empty sections are kept, because their position carries the meaning: "0;;" gives "0", ""
// and "".
std::vector<std::string> SplitSections(std::string_view mask) {
    std::vector<std::string> sections;
    size_t start = 0;
    ForEachPlain(mask, [&](size_t i) {
        if (mask[i] == ';') {
            sections.emplace_back(mask.substr(start, i - start));
            start = i + 1;
        }
    });
    sections.emplace_back(mask.substr(start));
    return sections;
}

bool HasDigitPlaceholder(std::string_view mask) {
    bool found = false;
    ForEachPlain(mask, [&](size_t i) { found = found || mask[i] == '0' || mask[i] == '#'; });
    return found;
}

// An empty result means that the mask is no named date. The views point at string constants, so
// they stay valid after the call. "General Date" maps to the token "c", which leads FormatDateMask
// to GeneralDate.
std::string_view NamedDate(std::string_view mask) {
    const std::string m = Lower(mask);
    if (m == "long date") return kLongDate;
    if (m == "medium date") return kMediumDate;
    if (m == "short date") return kShortDate;
    if (m == "long time") return kLongTime;
    if (m == "medium time") return kMediumTime;
    if (m == "short time") return kShortTime;
    if (m == "general date") return "c";
    return {};
}

bool IsNamedNumber(std::string_view mask) {
    static constexpr std::string_view kNames[] = {"general number", "currency", "fixed",      "standard", "percent",
                                                  "scientific",     "yes/no",   "true/false", "on/off"};
    const std::string m = Lower(mask);
    return std::find(std::begin(kNames), std::end(kNames), m) != std::end(kNames);
}

bool IsDateMask(std::string_view mask) {
    if (!NamedDate(mask).empty()) return true;
    // A digit placeholder outranks date letters: "0.0 d" is a number mask in which the d is a
    // literal.
    if (HasDigitPlaceholder(mask)) return false;
    bool found = false;
    ForEachPlain(mask, [&](size_t i) {
        switch (LowerChar(mask[i])) {
            case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 'c': case 't':
                found = true;
                break;
            default:
                break;
        }
    });
    return found;
}

// A "!" alone does not make a text mask, as it only changes how the placeholders "@" and "&" are
// filled.
bool IsTextMask(std::string_view mask) {
    bool found = false;
    ForEachPlain(mask, [&](size_t i) {
        char c = mask[i];
        found = found || c == '@' || c == '&' || c == '<' || c == '>';
    });
    return found;
}

// ---- numbers ----------------------------------------------------------------------------------------

struct NumToken {
    enum Kind { Zero, Hash, Literal } kind;
    // Filled for Literal only; the two digit kinds leave it empty.
    std::string text;
    bool isDigit() const { return kind != Literal; }
};

// A number section taken apart. Literals stay in the list of the part they were found in, so they
// keep their place among the digits.
struct NumMask {
    std::vector<NumToken> whole, fraction, exponent;
    bool hasPoint = false;
    // Set by a comma between digit placeholders; commas that follow the last whole placeholder
    // count into scale instead.
    bool grouping = false;
    bool percent = false;
    bool hasExponent = false;
    // Tells whether a plus sign is shown; a negative exponent shows its minus either way.
    bool exponentPlus = false;
    char exponentLetter = 'E';
    int scale = 0;  // divisions by 1,000
};

void PushLiteral(std::vector<NumToken>& tokens, std::string_view text) {
    // Neighbouring literals are joined, so a word outside quotes becomes one token rather than one
    // per character.
    if (!tokens.empty() && tokens.back().kind == NumToken::Literal) tokens.back().text += text;
    else tokens.push_back({NumToken::Literal, std::string(text)});
}

NumMask ParseNumberMask(std::string_view s) {
    NumMask m;
    // Points at the list that receives tokens; it moves on to the fraction at the first point and
    // to the exponent at the E.
    std::vector<NumToken>* part = &m.whole;
    bool afterPoint = false;
    bool anyDigit = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) close = s.size();
            PushLiteral(*part, s.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            if (i + 1 < s.size()) {
                size_t n = CharBytes(s, i + 1);
                PushLiteral(*part, s.substr(i + 1, n));
                i += n;
            }
        } else if (c == '0' || c == '#') {
            part->push_back({c == '0' ? NumToken::Zero : NumToken::Hash, {}});
            anyDigit = true;
        } else if (c == '.' && !afterPoint && !m.hasExponent) {
            afterPoint = true;
            m.hasPoint = true;
            part = &m.fraction;
        } else if (c == ',' && !afterPoint && !m.hasExponent && anyDigit) {
            // The whole run of commas is judged by what follows it. In "#,##0" a placeholder
            // follows, so digits are grouped; in "0,," nothing does, so scale grows by 2 and
            // 5000000 shows as 5. A comma before the first placeholder or after the point is a
            // literal.
            size_t k = i;
            while (k < s.size() && s[k] == ',') ++k;
            if (k < s.size() && (s[k] == '0' || s[k] == '#')) m.grouping = true;
            else m.scale += static_cast<int>(k - i);
            // Stops on the last comma, since the loop adds one.
            i = k - 1;
        } else if (c == '%') {
            m.percent = true;
            // The sign is kept as a literal at its place; the multiplication by 100 waits for
            // FormatSection.
            PushLiteral(*part, "%");
        } else if ((c == 'E' || c == 'e') && anyDigit && !m.hasExponent && i + 1 < s.size() &&
                   (s[i + 1] == '+' || s[i + 1] == '-')) {
            m.hasExponent = true;
            m.exponentPlus = s[i + 1] == '+';
            m.exponentLetter = c;
            part = &m.exponent;
            // Steps over the sign, which would otherwise be taken as a literal of the exponent. An
            // E without a sign behind it is a literal itself.
            ++i;
        } else {
            size_t n = CharBytes(s, i);
            PushLiteral(*part, s.substr(i, n));
            i += n - 1;
        }
    }
    return m;
}

int CountDigits(const std::vector<NumToken>& tokens) {
    return static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [](const NumToken& t) { return t.isDigit(); }));
}

// Places digits into the placeholders from the right; the leftmost placeholder takes every digit left over.
std::string PlaceWhole(const std::vector<NumToken>& tokens, std::string digits, bool grouping) {
    int placeholders = CountDigits(tokens);
    // Position of the leftmost "0" among the digit placeholders. From there to the right a digit
    // must show, even under "#": "0##" needs 3 digits and "#,##0" needs 1.
    int firstZero = -1;
    for (int k = 0, p = 0; k < static_cast<int>(tokens.size()); ++k) {
        if (!tokens[static_cast<size_t>(k)].isDigit()) continue;
        if (tokens[static_cast<size_t>(k)].kind == NumToken::Zero && firstZero < 0) firstZero = p;
        ++p;
    }
    const size_t minDigits = firstZero < 0 ? 0 : static_cast<size_t>(placeholders - firstZero);
    // Padding comes before placing, so the added zeros are grouped like real digits: 5 under
    // "0,000" reads "0,005".
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');

    std::vector<std::string> pieces;  // right to left
    size_t left = digits.size();
    int emitted = 0;
    auto emitDigits = [&](size_t count) {
        for (size_t k = 0; k < count; ++k) {
            // Counts digits from the right and ignores literals. The comma is added only when
            // another digit follows, so none can lead the number.
            if (grouping && emitted > 0 && emitted % 3 == 0) pieces.emplace_back(",");
            pieces.emplace_back(1, digits[--left]);
            ++emitted;
        }
    };
    // With a mask such as ".00" there is no placeholder to take the whole digits, so they are put
    // out here and 12.5 reads "12.50".
    if (placeholders == 0) emitDigits(left);
    int seen = 0;
    for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) {
        if (!t->isDigit()) {
            pieces.push_back(t->text);
            continue;
        }
        ++seen;
        // The last placeholder met is the leftmost. Under "#,##0" the digits 1234567 give 7, 6 and
        // 5 to the first three, and the fourth takes 1234, so no digit of a large value is lost.
        if (seen == placeholders) emitDigits(left);
        else if (left > 0) emitDigits(1);
    }
    std::string out;
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) out += *p;
    return out;
}

// Expects exactly one digit for each digit placeholder, as FractionDigits delivers when asked for
// CountDigits places; kinds is indexed by digit position on that ground.
std::string PlaceFraction(const std::vector<NumToken>& tokens, const std::string& digits) {
    // Trailing optional placeholders that would show a zero are dropped.
    int last = static_cast<int>(digits.size()) - 1;
    {
        std::vector<NumToken::Kind> kinds;
        for (const auto& t : tokens)
            if (t.isDigit()) kinds.push_back(t.kind);
        // Stops at the first "0" placeholder or nonzero digit from the right. With 1.5 under
        // "0.0##" the digits are "500"; both "#" zeros go and "5" stays.
        while (last >= 0 && kinds[static_cast<size_t>(last)] == NumToken::Hash && digits[static_cast<size_t>(last)] == '0')
            --last;
    }
    std::string out;
    int j = 0;
    for (const auto& t : tokens) {
        if (!t.isDigit()) {
            out += t.text;
            continue;
        }
        if (j <= last) out += digits[static_cast<size_t>(j)];
        ++j;
    }
    return out;
}

// One section applied to a non-negative value; *zeroShown tells whether what is shown is zero.
std::string FormatSection(Decimal v, const NumMask& m, bool* zeroShown) {
    v.negative = false;
    // Percent and scale only move the point, so they add no rounding error. Zero is left out
    // because its point has to stay 0.
    if (!v.isZero()) {
        if (m.percent) v.point += 2;
        v.point -= 3 * m.scale;
    }
    const int decimals = CountDigits(m.fraction);
    int exponent = 0;
    Decimal r;
    if (m.hasExponent) {
        // At least one whole digit is assumed, even when the mask has no placeholder before the
        // point.
        const int wholePlaces = std::max(1, CountDigits(m.whole));
        if (!v.isZero()) {
            // The point is moved to leave wholePlaces digits before it, and the exponent takes up
            // the difference: 12345 under "0.00E+00" has point 5, so the exponent is 5 - 1 = 4 and
            // the text is 1.23E+04.
            exponent = v.point - wholePlaces;
            v.point = wholePlaces;
        }
        r = detail::RoundTo(v, decimals);
        // Rounding can carry into a new digit: 9.999 becomes 10.00 under "0.00E+00". The point is
        // moved back and the exponent raised by one, giving 1.00E+01.
        if (!r.isZero() && r.point > wholePlaces) {
            exponent += r.point - wholePlaces;
            r.point = wholePlaces;
        }
    } else {
        r = detail::RoundTo(v, decimals);
    }
    *zeroShown = r.isZero();

    std::string out = PlaceWhole(m.whole, detail::IntegerDigits(r), m.grouping);
    // The point depends on the mask alone, so 5 under "0.##" reads "5." with nothing behind it.
    if (m.hasPoint) out += '.';
    out += PlaceFraction(m.fraction, detail::FractionDigits(r, decimals));
    if (m.hasExponent) {
        out += m.exponentLetter;
        if (exponent < 0) out += '-';
        else if (m.exponentPlus) out += '+';
        // The exponent's sign has been written already, so its absolute value is placed like a
        // whole number: 4 under "00" gives "04".
        out += PlaceWhole(m.exponent, std::to_string(std::abs(exponent)), false);
    }
    return out;
}

// The named formats that stand for a pattern call this function again with that pattern. The three
// word pairs depend only on whether the value is exactly zero.
std::string FormatNumber(const Decimal& value, std::string_view mask) {
    const std::string name = Lower(mask);
    if (name == "general number") return detail::GeneralText(value);
    if (name == "currency") {
        // The symbol goes in as a literal, so that a symbol holding mask characters stays as it is.
        const std::string sym = "\"" + CurrencySymbol() + "\"";
        // The second section brings its own brackets, so a negative amount is shown in them
        // without a minus.
        return FormatNumber(value, sym + "#,##0.00;(" + sym + "#,##0.00)");
    }
    if (name == "fixed") return FormatNumber(value, "0.00");
    if (name == "standard") return FormatNumber(value, "#,##0.00");
    if (name == "percent") return FormatNumber(value, "0.00%");
    if (name == "scientific") return FormatNumber(value, "0.00E+00");
    if (name == "yes/no") return value.isZero() ? "No" : "Yes";
    if (name == "true/false") return value.isZero() ? "False" : "True";
    if (name == "on/off") return value.isZero() ? "Off" : "On";

    const std::vector<std::string> sections = SplitSections(mask);
    // A view into sections, which therefore has to live until the text is built.
    std::string_view section = sections[0];
    bool ownSign = false;  // the chosen section shows the sign itself
    // An empty section falls back to the first one, and then the minus is still added. The choice
    // looks at the value before rounding: 0.001 under a mask with three sections uses the first,
    // even if it shows as 0.00.
    if (value.negative && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        ownSign = true;
    } else if (value.isZero() && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    if (section.empty()) return detail::GeneralText(value);
    bool zeroShown = false;
    std::string text = FormatSection(value, ParseNumberMask(section), &zeroShown);
    // The minus goes before the literals too: -5 under "$0" reads "-$5". It is dropped when
    // rounding leaves zero, so -0.001 under "0.00" reads "0.00".
    if (value.negative && !ownSign && !zeroShown) text.insert(0, "-");
    return text;
}

// ---- dates ------------------------------------------------------------------------------------------

struct DateFacts {
    DateParts p;
    int weekday = 1;    // 1 = Sunday
    int dayOfYear = 1;
    Date date;
};

DateFacts Facts(Date d) {
    DateFacts f;
    f.p = SplitDate(d);
    f.date = d;
    // Rebuilt from year, month and day, so that the time of day cannot affect the weekday or the
    // day of the year.
    Date day = DateSerial(f.p.year, f.p.month, f.p.day);
    f.weekday = Weekday(day);
    // The first of January is 0 days from itself, hence the 1 added; the first of February gives
    // 31 + 1 = 32.
    f.dayOfYear = static_cast<int>(day.serial - DateSerial(f.p.year, 1, 1).serial) + 1;
    return f;
}

std::string Pad2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Declared ahead because GeneralDate and this function call each other.
std::string FormatDateMask(const DateFacts& f, std::string_view mask);

std::string GeneralDate(const DateFacts& f) {
    const bool noTime = f.p.hour == 0 && f.p.minute == 0 && f.p.second == 0;
    const bool noDate = DateSerial(f.p.year, f.p.month, f.p.day).serial == 0;
    // Day 0 stands for a time without a date. This test comes first, so serial 0 itself shows as
    // "12:00:00 AM" and not as a date.
    if (noDate) return FormatDateMask(f, kLongTime);
    if (noTime) return FormatDateMask(f, kShortDate);
    return FormatDateMask(f, kShortDate) + " " + FormatDateMask(f, kLongTime);
}

// Case-insensitive test that mask[i..] starts with word.
bool StartsWithNoCase(std::string_view mask, size_t i, std::string_view word) {
    // The caller keeps i within the mask, or the subtraction would wrap. The word must be given in
    // lower case, since only the mask's letters are converted.
    if (mask.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (LowerChar(mask[i + k]) != word[k]) return false;
    return true;
}

// Works in two passes, because an AM/PM mark anywhere in the mask changes how hours before it are
// shown; in "h:nn AMPM" the hour is read first.
std::string FormatDateMask(const DateFacts& f, std::string_view mask) {
    struct Tok {
        char letter;  // 'd','m','y','h','n','s','w','q','c','t', 'A' for the half of the day, 0 for text
        int run;
        std::string text;  // literal, or for 'A' the AM text followed by '|' and the PM text
    };
    std::vector<Tok> toks;
    bool twelveHour = false;
    for (size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        const char lc = LowerChar(c);
        if (c == '"') {
            size_t close = mask.find('"', i + 1);
            if (close == std::string_view::npos) close = mask.size();
            toks.push_back({0, 0, std::string(mask.substr(i + 1, close - i - 1))});
            // With an unclosed quote this lands one past the end, which still ends the loop.
            i = close + 1;
        } else if (c == '\\') {
            // A backslash at the end gives n = 0 and an empty literal; substr accepts a start
            // equal to the size.
            size_t n = i + 1 < mask.size() ? CharBytes(mask, i + 1) : 0;
            toks.push_back({0, 0, std::string(mask.substr(i + 1, n))});
            i += 1 + n;
        } else if (StartsWithNoCase(mask, i, "am/pm")) {
            // The first letter alone decides the case of both texts.
            bool lower = c == 'a';
            toks.push_back({'A', 0, lower ? "am|pm" : "AM|PM"});
            twelveHour = true;
            i += 5;
        } else if (StartsWithNoCase(mask, i, "ampm")) {
            toks.push_back({'A', 0, "AM|PM"});
            twelveHour = true;
            i += 4;
        } else if (StartsWithNoCase(mask, i, "a/p")) {
            bool lower = c == 'a';
            toks.push_back({'A', 0, lower ? "a|p" : "A|P"});
            twelveHour = true;
            i += 3;
        } else if (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'w' ||
                   lc == 'q' || lc == 'c' || lc == 't') {
            size_t j = i;
            while (j < mask.size() && LowerChar(mask[j]) == lc) ++j;
            int run = static_cast<int>(j - i);
            // Only five or more "t" make the time token; a shorter run is shown as it stands.
            if (lc == 't' && run < 5) {
                toks.push_back({0, 0, std::string(mask.substr(i, j - i))});
            } else {
                toks.push_back({lc, run, {}});
            }
            i = j;
        } else {
            size_t n = CharBytes(mask, i);
            toks.push_back({0, 0, std::string(mask.substr(i, n))});
            i += n;
        }
    }

    const DateParts& p = f.p;
    std::string out;
    // Literals leave it unchanged, so in "h:mm" the colon does not hide the hour and "mm" means
    // minutes. Any other token between them makes it the month again.
    char previous = 0;  // the last date or time token
    for (const Tok& t : toks) {
        switch (t.letter) {
            case 0:
                out += t.text;
                // Continues the token loop, not just the switch, and so passes over the update of
                // previous.
                continue;
            case 'A': {
                size_t bar = t.text.find('|');
                out += p.hour < 12 ? t.text.substr(0, bar) : t.text.substr(bar + 1);
                break;
            }
            case 'd':
                if (t.run == 1) out += std::to_string(p.day);
                else if (t.run == 2) out += Pad2(p.day);
                else if (t.run == 3) out += std::string(kDayNames[f.weekday - 1]).substr(0, 3);
                else if (t.run == 4) out += kDayNames[f.weekday - 1];
                else if (t.run == 5) out += FormatDateMask(f, kShortDate);
                else out += FormatDateMask(f, kLongDate);
                break;
            case 'm':
                // Only runs of one or two can be minutes; "mmm" after an hour is still the month's
                // name.
                if (t.run <= 2 && previous == 'h') out += t.run == 1 ? std::to_string(p.minute) : Pad2(p.minute);
                else if (t.run == 1) out += std::to_string(p.month);
                else if (t.run == 2) out += Pad2(p.month);
                else if (t.run == 3) out += std::string(kMonthNames[p.month - 1]).substr(0, 3);
                else out += kMonthNames[p.month - 1];
                break;
            // One "y" is the day of the year, two give the year's last two digits, and three or
            // more give four digits.
            case 'y':
                if (t.run == 1) out += std::to_string(f.dayOfYear);
                else if (t.run == 2) out += Pad2(((p.year % 100) + 100) % 100);
                else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%04d", p.year);
                    out += buf;
                }
                break;
            case 'h': {
                int h = p.hour;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
                out += t.run == 1 ? std::to_string(h) : Pad2(h);
                break;
            }
            case 'n':
                out += t.run == 1 ? std::to_string(p.minute) : Pad2(p.minute);
                break;
            case 's':
                out += t.run == 1 ? std::to_string(p.second) : Pad2(p.second);
                break;
            case 'w':
                if (t.run == 1) {
                    out += std::to_string(f.weekday);
                } else {
                    const int janFirst = Weekday(DateSerial(p.year, 1, 1));
                    // Weeks start on Sunday and the one holding 1 January is week 1. If that day
                    // is a Saturday (7), day 2 gives (1 + 7 - 1) / 7 + 1 = 2.
                    out += std::to_string((f.dayOfYear - 1 + janFirst - 1) / 7 + 1);
                }
                break;
            case 'q':
                // May gives (5 - 1) / 3 + 1 = 2, as the division drops the remainder.
                out += std::to_string((p.month - 1) / 3 + 1);
                break;
            case 'c':
                out += GeneralDate(f);
                break;
            case 't':
                out += FormatDateMask(f, kLongTime);
                break;
        }
        previous = t.letter;
    }
    return out;
}

// The range test is written as a negated "inside", so a NaN serial raises the error as well. It
// runs before the date is split, which keeps the name tables from being indexed with parts of a
// value out of range.
std::string FormatDate(Date d, std::string_view mask) {
    // Only 1 Jan 100 to 31 Dec 9999 is a date.
    if (!(d.serial > -657435.0 && d.serial < 2958466.0)) throw RuntimeError(err::kInvalidCall);
    if (mask.empty()) return GeneralDate(Facts(d));
    std::string_view named = NamedDate(mask);
    return FormatDateMask(Facts(d), named.empty() ? mask : named);
}

// Takes the value twice: as exact digits for number masks and as a double for date masks, where it
// is read as a serial.
std::string FormatDecimal(const Decimal& value, double asSerial, std::string_view mask) {
    if (mask.empty()) return detail::GeneralText(value);
    // Named numbers are ruled out first, because names such as "Standard" contain date letters and
    // would pass as date masks.
    if (!IsNamedNumber(mask) && IsDateMask(mask)) return FormatDate(Date{asSerial}, mask);
    return FormatNumber(value, mask);
}

std::string FormatText(std::string_view text, std::string_view mask) {
    // Character placeholders: filled from the right unless "!" asks for the left.
    bool fromLeft = false, upper = false, lower = false;
    int placeholders = 0;
    ForEachPlain(mask, [&](size_t i) {
        switch (mask[i]) {
            case '!': fromLeft = true; break;
            case '>': upper = true; break;
            case '<': lower = true; break;
            case '@': case '&': ++placeholders; break;
            default: break;
        }
    });
    // When both ">" and "<" occur, upper case wins.
    std::string t = upper ? UCase(text) : lower ? LCase(text) : std::string(text);
    std::vector<std::string> chars;
    // Split into UTF-8 characters, so that a placeholder takes a whole character and not one byte.
    for (size_t i = 0; i < t.size();) {
        size_t n = CharBytes(t, i);
        chars.push_back(t.substr(i, n));
        i += n;
    }
    // The character each placeholder shows; extra characters go with the first (or last) placeholder.
    std::vector<std::string> slot(static_cast<size_t>(placeholders));
    std::vector<bool> filled(static_cast<size_t>(placeholders), false);
    const size_t count = chars.size();
    const size_t slots = static_cast<size_t>(placeholders);
    if (slots > 0) {
        if (fromLeft) {
            for (size_t k = 0; k < count; ++k) {
                // "abcd" under "!@@" puts "a" in the first slot and "bcd" in the last, so nothing
                // is cut off.
                size_t s = std::min(k, slots - 1);
                slot[s] += chars[k];
                filled[s] = true;
            }
        } else {
            for (size_t k = 0; k < count; ++k) {
                size_t fromRight = count - 1 - k;
                // Counted from the end: "ab" under "@@@" fills slots 1 and 2 and leaves slot 0
                // empty, while "abcd" under "@@" puts "abc" in slot 0 and "d" in slot 1.
                size_t s = fromRight >= slots ? 0 : slots - 1 - fromRight;
                slot[s] += chars[k];
                filled[s] = true;
            }
        }
    }
    std::string out;
    size_t s = 0;
    // Has to skip quotes and escapes just as ForEachPlain does; the placeholders were counted
    // there, and a difference would take s past the end of slot.
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '"') {
            size_t close = mask.find('"', i + 1);
            if (close == std::string_view::npos) close = mask.size();
            out += mask.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\') {
            if (i + 1 < mask.size()) {
                size_t n = CharBytes(mask, i + 1);
                out += mask.substr(i + 1, n);
                i += n;
            }
        } else if (c == '@' || c == '&') {
            // An unfilled "@" holds its place with a space, an unfilled "&" shows nothing.
            if (filled[s]) out += slot[s];
            else if (c == '@') out += ' ';
            ++s;
        } else if (c != '!' && c != '<' && c != '>') {
            out += c;
        }
    }
    // Without placeholders the text comes first and the mask's literals follow, so ">" alone
    // simply gives the text in upper case.
    if (slots == 0) out = t + out;
    return out;
}

}  // namespace

namespace {
// A static inside a function is set up on first use, so the symbol can be read even while other
// static objects are still being initialised.
std::string& SymbolSlot() {
    static std::string symbol = "$";
    return symbol;
}
}  // namespace

std::string CurrencySymbol() { return SymbolSlot(); }
void SetCurrencySymbol(std::string_view symbol) { SymbolSlot() = std::string(symbol); }

std::string Format(double value, std::string_view mask) {
    // Caught before the conversion, since ToDecimal turns values that are not finite into zero.
    // The mask has no effect on them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return FormatDecimal(detail::ToDecimal(value), value, mask);
}

std::string Format(float value, std::string_view mask) {
    if (!std::isfinite(value)) return Format(static_cast<double>(value), mask);
    // Seven digits hide the noise of widening: 0.1f is 0.100000001490116 at fifteen digits but 0.1
    // at seven.
    return FormatDecimal(detail::ToDecimal(static_cast<double>(value), 7), value, mask);
}

std::string Format(Money value, std::string_view mask) {
    return FormatDecimal(detail::ToDecimal(value), value.toDouble(), mask);
}

// The digits come from the integer itself, so values beyond the 53 bits of a double stay exact;
// the cast to double only serves date masks.
std::string FormatWhole(int64_t value, std::string_view mask) {
    if (mask.empty()) return std::to_string(value);
    return FormatDecimal(detail::ToDecimal(value), static_cast<double>(value), mask);
}

std::string Format(Date value, std::string_view mask) {
    // A number mask shows the serial as a number. A mask with neither digits nor date letters, the
    // empty one included, goes on to FormatDate.
    if (IsNamedNumber(mask) || (!IsDateMask(mask) && HasDigitPlaceholder(mask))) return Format(value.serial, mask);
    return FormatDate(value, mask);
}

std::string Format(std::string_view text, std::string_view mask) {
    if (mask.empty()) return std::string(text);
    // The order decides here: a text mask treats even "123" as characters, and a number is tried
    // before a date. Text that is neither comes back unchanged, without the mask.
    if (IsTextMask(mask)) return FormatText(text, mask);
    if (IsNumeric(text)) return Format(Val(text), mask);
    if (auto d = ParseDate(text)) return Format(*d, mask);
    return std::string(text);
}

}  // namespace rt
