// DBMacroEval: expression macros. A macro is its length (two bytes, little-endian), a result type, the
// handle whose fields it reads, a count of field references and function applications, and a body in
// which function applications are a code byte, 254, arguments separated by 253, and 255; a field
// reference is 0, 254, the field number and one closing byte.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace dbase {

namespace {

using detail::MacroFailure;
using detail::NumberText;

// Evaluates a macro by rewriting its body in place until only the result is left. DBMacroEval
// checks the length, has ReplaceFieldReferences put in the record's bytes, then takes the
// innermost application again and again: Split cuts its arguments, Run computes a text, and that
// text takes the application's place, where an enclosing application reads it as an argument. One
// count, lowered by references and applications alike, ends the loop. Values travel as text
// throughout, truth values as "T" and "F". Functions fail by throwing, and DBMacroEval alone turns
// the exceptions into status codes.
constexpr char kOpen = '\xFE';
constexpr char kSeparator = '\xFD';
constexpr char kClose = '\xFF';

// The arguments of one application: as many as the list holds (the third is everything after the second
// separator).
struct Arguments {
    std::vector<std::string> list;

    size_t count() const { return list.size(); }
    const std::string& at(size_t i) const { return list.at(i); }  // 0-based; throws when missing
};

// Even an empty text gives one empty argument, so count() is at least 1 and need(1) in Run holds
// for "". Separators after the second stay inside the third argument.
Arguments Split(std::string_view s) {
    Arguments a;
    const size_t first = s.find(kSeparator);
    if (first == std::string_view::npos) {
        a.list.emplace_back(s);
        return a;
    }
    a.list.emplace_back(s.substr(0, first));
    const size_t second = s.find(kSeparator, first + 1);
    if (second == std::string_view::npos) {
        a.list.emplace_back(s.substr(first + 1));
    } else {
        a.list.emplace_back(s.substr(first + 1, second - first - 1));
        a.list.emplace_back(s.substr(second + 1));
    }
    return a;
}

// A wrong argument: the function fails (with the code its caller gives).
struct BadArgument {};

double Number(const std::string& s) { return rt::Val(s); }

// Counts, positions and codes are the engine's 16-bit whole numbers.
int Whole(const std::string& s) { return rt::CInt(rt::Val(s)); }
// Refuses a negative number before the callers cast it to size_t, where it would become a huge
// length.
int Count(const std::string& s) {
    const int n = Whole(s);
    if (n < 0) throw BadArgument{};
    return n;
}

// Functions 1, 2 and 9 test for exactly "T", so a text other than "T", the empty one included,
// counts as false there.
std::string Bool(bool v) { return v ? "T" : "F"; }

// The fill character of LPAD, RPAD and STRING: a code when the text is a non-zero number, else its first
// character.
char Fill(const std::string& s) {
    // "42" fills with byte 42, which is "*", and "*" has the value 0 and so fills with itself. "0"
    // also falls through to its first character and fills with the digit 0, while "5" fills with
    // byte 5 and not with the digit.
    const int code = Whole(s);
    if (code != 0) {
        if (code < 0 || code > 255) throw BadArgument{};
        return static_cast<char>(code);
    }
    if (s.empty()) throw BadArgument{};
    return s[0];
}

// 1-based position of `find` in `s` from `start`, 0 when absent.
int64_t Position(std::string_view s, std::string_view find, int64_t start = 1) {
    if (start < 1) throw BadArgument{};
    // A start just past the last byte is still searched and finds only an empty text; one further
    // on gives 0. With "ABCABC", "C" and start 4 the search begins at offset 3, hits offset 5 and
    // returns 6.
    if (static_cast<size_t>(start - 1) > s.size()) return 0;
    const size_t p = s.find(find, static_cast<size_t>(start - 1));
    return p == std::string_view::npos ? 0 : int64_t(p) + 1;
}

int Compare(const std::string& a, const std::string& b) {
    // An empty side is a failure, not a smallest value; FailureOf turns it into kBadOperator for
    // codes 3 to 8.
    if (a.empty() || b.empty()) throw BadArgument{};
    // Both sides must be number texts to compare by value: "10" is then above "9", while byte
    // order would put it below.
    if (IsNumberText(a) && IsNumberText(b)) {
        const double x = Number(a), y = Number(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Fliegel and Van Flandern, every division truncating toward zero.
int64_t JulianDay(int64_t y, int64_t m, int64_t d) {
    // (m - 14) / 12 is -1 for January and February and 0 for the other months, which counts those
    // two as the end of the year before; this rests on division truncating toward zero. For 2000,
    // 1, 1 the terms are -32074 + 2483334 + 336 - 51 = 2451545.
    return d - 32075 + 1461 * (y + 4800 + (m - 14) / 12) / 4 + 367 * (m - 2 - (m - 14) / 12 * 12) / 12 -
           3 * ((y + 4900 + (m - 14) / 12) / 100) / 4;
}

// The inverse of JulianDay, in whole-number steps whose order matters, as l is reused for a new
// remainder each time. For 2451545: n = 68, i = 99, l = 337, j = 11, so day 1, month 1, year 100 *
// 19 + 99 + 1 = 2000, giving "20000101". The year is not padded; the range test in case 10 keeps
// it at four digits.
std::string CalendarDate(int64_t jd) {
    int64_t l = jd + 68569;
    const int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int64_t j = 80 * l / 2447;
    const int64_t day = l - 2447 * j / 80;
    l = j / 11;
    const int64_t month = j + 2 - 12 * l;
    const int64_t year = 100 * (n - 49) + i + l;
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(year) + two(month) + two(day);
}

// CAPS: small letters, with a capital first and after every character outside 65 to 122 but the apostrophe.
std::string Caps(const std::string& s) {
    std::string out = detail::LowerBytes(s);
    for (size_t i = 0; i < out.size(); ++i) {
        // Looks at the byte before in s, not in the changed copy. The range 65 to 122 also takes
        // in the signs between "Z" and "a", so "a_b" becomes "A_b", while "mc-kay" becomes
        // "Mc-Kay" and "3rd" becomes "3Rd".
        const auto before = i == 0 ? 0 : static_cast<uint8_t>(s[i - 1]);
        if (i == 0 || ((before < 65 || before > 122) && before != '\''))
            out[i] = detail::UpperBytes(out.substr(i, 1))[0];
    }
    return out;
}

std::string Str(const std::string& number, int width, int decimals) {
    // Width 0 has a code of its own; the negative values below fail with the function's usual one.
    if (width == 0) throw MacroFailure{status::kBadOperator};
    if (width < 0 || decimals < 0) throw BadArgument{};
    const size_t point = number.find('.');
    const std::string whole = point == std::string::npos ? std::string() : number.substr(0, point);
    // The test is >= because the decimal point needs a column too: "12.5" with width 4 and 2
    // decimals gives "****", with width 8 it gives "12.50" after three blanks. A number without a
    // point has an empty whole part here, so if it is too long it fails at the size test below
    // instead of giving stars.
    if (int64_t(rt::Trim(whole).size()) + decimals >= width) return std::string(static_cast<size_t>(width), '*');
    const double value = Number(number);
    const std::string text = decimals == 0 ? NumberText(value) : rt::Format(value, "#." + std::string(static_cast<size_t>(decimals), '0'));
    if (int64_t(text.size()) > width) throw BadArgument{};
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// What functions 24 to 26 read. The text is a view of the caller's record and is valid only during
// the DBMacroEval call.
struct Record {
    int32_t number;
    std::string_view text;
};

// Runs one function. A BadArgument or run-time error fails it with 138 (134 for the comparisons and CALC,
// which the caller decides); MacroFailure carries a code of the function's own.
std::string Run(const Engine& db, int code, const Arguments& a, const Record& record) {
    // Called before the arguments are read, so a short list fails as a BadArgument.
    auto need = [&](size_t n) {
        if (a.count() < n) throw BadArgument{};
    };
    switch (code) {
    case 1: need(2); return Bool(a.at(0) == "T" && a.at(1) == "T");
    case 2: need(2); return Bool(a.at(0) == "T" || a.at(1) == "T");
    case 3: need(2); return Bool(Compare(a.at(0), a.at(1)) != 0);
    case 4: need(2); return Bool(Compare(a.at(0), a.at(1)) >= 0);
    case 5: need(2); return Bool(Compare(a.at(0), a.at(1)) > 0);
    case 6: need(2); return Bool(Compare(a.at(0), a.at(1)) < 0);
    case 7: need(2); return Bool(Compare(a.at(0), a.at(1)) <= 0);
    case 8: need(2); return Bool(Compare(a.at(0), a.at(1)) == 0);
    case 9: need(1); return Bool(a.at(0) != "T");
    case 10: {
        need(1);
        const double jd = Number(a.at(0));
        // The bounds are the day numbers of 15830101 and 99991231, the same span case 11 accepts.
        // The negated form also refuses a value that is no number.
        if (!(jd >= 2299239 && jd <= 5373484)) throw MacroFailure{status::kBadJulian};
        return CalendarDate(static_cast<int64_t>(std::trunc(jd)));
    }
    case 11: {
        need(1);
        const double v = Number(a.at(0));
        if (!(v >= 15830101 && v <= 99991231)) throw MacroFailure{status::kBadCalendar};
        const auto whole = static_cast<int64_t>(std::trunc(v));
        // Takes the date apart by its decimal digits: 20000101 gives 2000, then 200001 % 100 = 1,
        // then 1.
        return std::to_string(JulianDay(whole / 10000, whole / 100 % 100, whole % 100));
    }
    case 12: {
        need(2);
        const int start = Whole(a.at(1));
        // A missing length and a length of 0 both mean the rest of the text. "ABCDEF" from 3 with
        // length 2 gives "CD"; a start past the end gives an empty text.
        const int length = a.count() > 2 ? Count(a.at(2)) : 0;
        if (start < 1) throw BadArgument{};
        const std::string& s = a.at(0);
        if (static_cast<size_t>(start) > s.size()) return "";
        return length == 0 ? s.substr(static_cast<size_t>(start - 1)) : s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
    }
    case 13: {
        need(2);
        // The first argument decides the form: with the value 0 it is the text searched and the
        // second is what to find; otherwise it is the 1-based start and two more must follow. "3",
        // "ABCABC", "A" gives 4.
        const double from = Number(a.at(0));
        if (from == 0) return std::to_string(Position(a.at(0), a.at(1)));
        need(3);
        return std::to_string(Position(a.at(1), a.at(2), Whole(a.at(0))));
    }
    case 14: need(1); return Caps(a.at(0));
    case 15: {
        need(3);
        const int width = Count(a.at(1));
        const char fill = Fill(a.at(2));
        // Padding on the left refuses a text longer than the width, where case 16 cuts it.
        if (a.at(0).size() > static_cast<size_t>(width)) throw BadArgument{};
        return std::string(static_cast<size_t>(width) - a.at(0).size(), fill) + a.at(0);
    }
    case 16: {
        need(3);
        const int width = Count(a.at(1));
        // Appends a full width of fill and cuts back, which covers short and long texts alike:
        // "AB" to 5 with "*" gives "AB***", "ABCDEF" to 4 gives "ABCD".
        return (a.at(0) + std::string(static_cast<size_t>(width), Fill(a.at(2)))).substr(0, static_cast<size_t>(width));
    }
    // The text to find comes first here, the reverse of case 13.
    case 17: need(2); return std::to_string(Position(a.at(1), a.at(0)));
    case 18: need(2); return std::string(static_cast<size_t>(Count(a.at(0))), Fill(a.at(1)));
    case 19: need(2); return a.at(0).substr(0, static_cast<size_t>(Count(a.at(1))));
    case 20: {
        need(2);
        // Without the limit the subtraction below would wrap for a count above the text's size.
        const auto n = std::min(static_cast<size_t>(Count(a.at(1))), a.at(0).size());
        return a.at(0).substr(a.at(0).size() - n);
    }
    case 21: need(2); return NumberText(std::max(Number(a.at(0)), Number(a.at(1))));
    case 22: need(2); return NumberText(std::min(Number(a.at(0)), Number(a.at(1))));
    case 23: {
        need(2);
        if (a.at(0).empty()) throw BadArgument{};
        // Repeats the first character as it stands: "5" gives the digit, where case 18 would take
        // it as a code.
        return std::string(static_cast<size_t>(Count(a.at(1))), a.at(0)[0]);
    }
    case 24: return std::string(record.text);
    case 25: return std::to_string(record.number);
    // A dBase record begins with its deletion mark, "*" for a deleted one.
    case 26: return Bool(!record.text.empty() && record.text[0] == '*');
    case 27: need(1); return rt::Trim(a.at(0));
    case 28: return rt::Format(rt::Time(), "hh:mm:ss");
    case 29: need(1); return std::string(static_cast<size_t>(Count(a.at(0))), ' ');
    case 30: need(1); return rt::RTrim(a.at(0));
    case 31: need(1); return rt::LTrim(a.at(0));
    case 32: need(1); return detail::LowerBytes(a.at(0));
    // Changes ASCII letters only, as case 32 does; other bytes pass through.
    case 33: need(1); return detail::UpperBytes(a.at(0));
    case 34: need(1); return std::to_string(a.at(0).size());
    case 35: case 36: need(1); return NumberText(Number(a.at(0)));
    case 37: need(1); return NumberText(std::fabs(Number(a.at(0))));
    case 38: {
        need(1);
        if (a.at(0).empty()) throw BadArgument{};
        return std::to_string(static_cast<uint8_t>(a.at(0)[0]));
    }
    case 39: {
        need(1);
        const int c = Whole(a.at(0));
        if (c < 0 || c > 255) throw BadArgument{};
        return std::string(1, static_cast<char>(c));
    }
    // Rounds down, not toward zero: -1.5 gives -2.
    case 40: need(1); return NumberText(std::floor(Number(a.at(0))));
    case 41: return rt::Format(rt::Today(), "mm-dd-yyyy");
    case 42: need(2); return detail::ConvertDate(db, a.at(0), a.at(1));
    case 44: need(1); return NumberText(DBEvaluate(a.at(0)));
    case 45: need(3); return Str(a.at(0), Whole(a.at(1)), Whole(a.at(2)));
    default: throw MacroFailure{status::kMissingArgument};  // 43 and unknown codes
    }
}

// The code a failing function leaves.
int16_t FailureOf(int code) { return (code >= 3 && code <= 8) || code == 44 ? status::kBadOperator : status::kMissingArgument; }

// Step 3: every field reference replaced by the field's bytes of the record. The search goes on after
// the inserted bytes, so a field that holds a reference is not read as one.
std::optional<int16_t> ReplaceFieldReferences(const Engine& db, int handle, std::string& body, int& count,
                                              std::string_view record) {
    // The length must be given, since the marker begins with a zero byte and would otherwise be
    // read as an empty text.
    const std::string marker("\0\xFE", 2);
    for (size_t at = body.find(marker); at != std::string::npos; at = body.find(marker, at)) {
        if (at + 3 >= body.size()) return status::kBadFieldName;
        const int field = static_cast<uint8_t>(body[at + 2]);
        // Checked only once a reference turns up, so a macro without fields runs whatever its
        // handle byte says. Handles and field numbers count from 1 and index Slots and Fields
        // directly.
        if (handle < 1 || handle > detail::SlotCount(db)) return status::kBadFieldName;
        const TableSlot& slot = db.Slots[static_cast<size_t>(handle)];
        if (slot.FileNumber == kClosedMark || field < 1 || field > slot.FieldCount) return status::kBadFieldName;
        const FieldEntry& f = slot.Fields[static_cast<size_t>(field)];
        std::string value;
        // A field that begins outside the record gives an empty text, and one that runs past its
        // end gives the bytes there are.
        if (f.Position >= 1 && static_cast<size_t>(f.Position) <= record.size())
            value = std::string(record.substr(static_cast<size_t>(f.Position - 1), static_cast<size_t>(std::max<int16_t>(f.Length, 0))));
        body.replace(at, 4, value);
        at += value.size();
        // The macro's count covers references and applications together; what remains is the
        // number of applications to run.
        --count;
    }
    return std::nullopt;
}

}  // namespace

// Writes result only on success; a failure sets status and leaves result as the caller had it.
// Function failures do not escape as exceptions of the kinds caught below.
void DBMacroEval(Engine& db, int16_t& status, std::string_view macro, int32_t recordNumber,
                 std::string_view recordText, std::string& result) {
    if (!db.Settings.Started) DBStart(db);
    // The five bytes are the length, result type, handle and count. The stored length includes
    // them and must match exactly; the unsigned cast lets lengths above 32767 compare correctly.
    if (macro.size() < 5 || static_cast<size_t>(static_cast<uint16_t>(StrToInt(macro))) != macro.size()) {
        status = status::kMacroCorrupted;
        return;
    }
    // Through uint8_t, as a plain char may be signed and bytes above 127 would turn negative.
    const int handle = static_cast<uint8_t>(macro[3]);
    int count = static_cast<uint8_t>(macro[4]);
    std::string body(macro.substr(5));
    // Must come before the loop: a reference's field number or closing byte may be 255 and would
    // be taken for the end of an application.
    if (const auto failed = ReplaceFieldReferences(db, handle, body, count, recordText)) {
        status = *failed;
        return;
    }
    const Record record{recordNumber, recordText};
    for (;;) {
        if (--count < 0) {
            // The body carries one extra byte at each end, dropped here; a body of fewer than two
            // bytes gives an empty result.
            result = body.size() >= 2 ? body.substr(1, body.size() - 2) : std::string();
            status = 0;
            return;
        }
        // The first close byte and the nearest open byte before it enclose an application with no
        // other inside, so inner functions run before outer ones. The test for close at 0 keeps
        // close - 1 from wrapping into a search of the whole body.
        const size_t close = body.find(kClose);
        const size_t open = close == std::string::npos || close == 0 ? std::string::npos : body.rfind(kOpen, close - 1);
        // An open byte at 0 has no code byte before it.
        if (open == std::string::npos || open == 0) {
            status = status::kMissingArgument;
            return;
        }
        const int code = static_cast<uint8_t>(body[open - 1]);
        std::string value;
        try {
            value = Run(db, code, Split(std::string_view(body).substr(open + 1, close - open - 1)), record);
        } catch (const MacroFailure& f) {
            status = f.code;
            return;
        } catch (const BadArgument&) {
            status = FailureOf(code);
            return;
        } catch (const rt::RuntimeError&) {
            // The run-time error's own number is dropped: a division by zero in DBEvaluate comes
            // out as kBadOperator through code 44.
            status = FailureOf(code);
            return;
        } catch (const std::out_of_range&) {
            status = FailureOf(code);
            return;
        }
        // Covers the code byte through the close byte. With one byte at each end, code 21 and
        // arguments "3" and "7", open is 2 and close 6: six bytes from 1 give way to "7", and the
        // next pass returns "7".
        body.replace(open - 1, close - open + 2, value);
    }
}

}  // namespace dbase
