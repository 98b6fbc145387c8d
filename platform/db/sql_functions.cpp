#include "platform/db/sql_functions.h"

#include <sqlite3.h>

#include "platform/db/sqlite_file.h"
#include "platform/db/typed_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/ansi.h"
#include "platform/runtime/decimal_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/money.h"
#include "platform/runtime/strings.h"

namespace db {

namespace {

constexpr int kInvalidArgument = 5;
constexpr int kInvalidUseOfNull = 94;

// The texts a failing function reports; SqlFunctionErrorNumber reads them back.
struct ErrorName {
    int number;
    const char* text;
};
constexpr ErrorName kErrors[] = {
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {94, "Invalid use of Null"},
};

const char* ErrorTextOf(int number) {
    for (const auto& e : kErrors)
        if (e.number == number) return e.text;
    return nullptr;
}

[[noreturn]] void Throw(int number) {
    const char* text = ErrorTextOf(number);
    throw rt::RuntimeError(number, text ? text : rt::RuntimeError::ErrorText(number));
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss": how the store keeps dates.
bool IsIsoDateText(std::string_view s) {
    auto digits = [&](size_t from, size_t count) {
        for (size_t i = from; i < from + count; ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        return true;
    };
    if (s.size() != 10 && s.size() != 19) return false;
    if (!digits(0, 4) || s[4] != '-' || !digits(5, 2) || s[7] != '-' || !digits(8, 2)) return false;
    if (s.size() == 19 && (s[10] != ' ' || !digits(11, 2) || s[13] != ':' || !digits(14, 2) || s[16] != ':' ||
                           !digits(17, 2)))
        return false;
    return rt::FromIso(s).has_value();
}

// A number as it was read: whole numbers stay whole.
struct Num {
    bool whole = true;
    int64_t i = 0;
    double d = 0;
    double value() const { return whole ? static_cast<double>(i) : d; }
};

Num NumFromDouble(double v) {
    Num n;
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
        n.i = static_cast<int64_t>(v);
    } else {
        n.whole = false;
        n.d = v;
    }
    return n;
}

std::string TextOfDouble(double v) { return rt::CStr(v); }

// The arguments of one call, read the way the dialect converts values.
//
// Inside a typed step (typed_run.h) every text the call makes is counted before it is made: a copy of
// an argument as it is read, and each value built from them (making). The call's bytes, beside what
// SQLite holds for the run, past what is left of the run's memory bound stop the run with 3714; the
// run's time and stop check are asked as well, in proportion to the bytes.
class Args {
public:
    Args(sqlite3_context* c, int n, sqlite3_value** v) : ctx_(c), n_(n), v_(v) {}

    // `bytes` more made by this call, counted before they are made.
    void making(double bytes) const {
        if (!run_) return;
        const int64_t b = bytes < 4e18 ? static_cast<int64_t>(std::max(bytes, 0.0)) : int64_t{4'000'000'000'000'000'000};
        made_ += b;
        meter_.tick(b);
        run_->make(made_);
    }
    // The bytes of a text or blob argument, without reading it.
    double bytes(int i) const {
        return type(i) == SQLITE_TEXT || type(i) == SQLITE_BLOB ? static_cast<double>(sqlite3_value_bytes(v_[i])) : 32;
    }

    int count() const { return n_; }
    int type(int i) const { return sqlite3_value_type(v_[i]); }
    bool isNull(int i) const { return type(i) == SQLITE_NULL; }
    bool anyNull() const {
        for (int i = 0; i < n_; ++i)
            if (isNull(i)) return true;
        return false;
    }
    sqlite3_value* raw(int i) const { return v_[i]; }

    std::string rawText(int i) const {
        making(bytes(i));
        const unsigned char* t = sqlite3_value_text(v_[i]);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v_[i])))
                 : std::string();
    }

    // The value as text (a number in its general form); nothing for Null.
    std::optional<std::string> text(int i) const {
        switch (type(i)) {
            case SQLITE_NULL: return std::nullopt;
            case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v_[i]));
            case SQLITE_FLOAT: return TextOfDouble(sqlite3_value_double(v_[i]));
            default: return rawText(i);
        }
    }
    std::string textOrThrow(int i) const {
        auto t = text(i);
        if (!t) Throw(kInvalidUseOfNull);
        return *t;
    }

    // The value as a number; a text must be numeric (13 otherwise); nothing for Null.
    std::optional<Num> number(int i) const {
        switch (type(i)) {
            case SQLITE_NULL: return std::nullopt;
            case SQLITE_INTEGER: { Num n; n.i = sqlite3_value_int64(v_[i]); return n; }
            case SQLITE_FLOAT: return NumFromDouble(sqlite3_value_double(v_[i]));
            default: {
                std::string t = rawText(i);
                if (!rt::IsNumeric(t)) Throw(rt::err::kTypeMismatch);
                return NumFromDouble(rt::Val(t));
            }
        }
    }
    double numberOrThrow(int i) const {
        auto n = number(i);
        if (!n) Throw(kInvalidUseOfNull);
        return n->value();
    }
    int64_t wholeOrThrow(int i) const {
        double v = std::nearbyint(numberOrThrow(i));
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18) Throw(rt::err::kOverflow);
        return static_cast<int64_t>(v);
    }

    // The value as a date: stored ISO text, a typed date text, or a date serial; 13 for anything else.
    std::optional<rt::Date> date(int i) const {
        switch (type(i)) {
            case SQLITE_NULL: return std::nullopt;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: return rt::Date{sqlite3_value_double(v_[i])};
            default: {
                std::string t = rawText(i);
                if (IsIsoDateText(t)) return rt::FromIso(t);
                auto d = ReadDateText(t);
                if (!d) Throw(rt::err::kTypeMismatch);
                return d;
            }
        }
    }

    void resultNull() { sqlite3_result_null(ctx_); }
    void resultInt(int64_t v) { sqlite3_result_int64(ctx_, v); }
    void resultDouble(double v) { sqlite3_result_double(ctx_, v); }
    void resultNum(const Num& n) { n.whole ? resultInt(n.i) : resultDouble(n.d); }
    void resultNumber(double v) { resultNum(NumFromDouble(v)); }
    void resultText(const std::string& s) {
        sqlite3_result_text(ctx_, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void resultDate(rt::Date d) { resultText(rt::ToIso(d)); }
    // Whether a text of `bytes` fits the statement's length bound; when it does not, the call ends as
    // too big (before the text is made).
    bool fits(double bytes) {
        if (bytes <= sqlite3_limit(sqlite3_context_db_handle(ctx_), SQLITE_LIMIT_LENGTH, -1)) return true;
        sqlite3_result_error_toobig(ctx_);
        return false;
    }
    void resultBool(bool b) { resultInt(b ? -1 : 0); }

    // Data SQLite keeps with a constant argument between rows (a parsed pattern).
    void* aux(int i) const { return sqlite3_get_auxdata(ctx_, i); }
    void setAux(int i, void* data, void (*destroy)(void*)) { sqlite3_set_auxdata(ctx_, i, data, destroy); }

private:
    sqlite3_context* ctx_;
    int n_;
    sqlite3_value** v_;
    detail::TypedRun* run_ = detail::TypedRun::InStep();
    mutable detail::WorkMeter meter_;
    mutable int64_t made_ = 0;
};

using Impl = void (*)(Args&);

struct Registered {
    const char* name;
    Impl impl;
    int minArgs;
    int maxArgs;
    bool deterministic;
};

// ----- operators

void Concat(Args& a) {
    double total = 0;
    for (int i = 0; i < a.count(); ++i) total += a.isNull(i) ? 0 : a.bytes(i);
    a.making(total);
    std::string out;
    bool any = false;
    for (int i = 0; i < a.count(); ++i) {
        if (auto t = a.text(i)) {
            out += *t;
            any = true;
        }
    }
    if (any) a.resultText(out);
    else a.resultNull();
}

bool IsDateValue(Args& a, int i) { return a.type(i) == SQLITE_TEXT && IsIsoDateText(a.rawText(i)); }
bool IsNumberValue(Args& a, int i) { return a.type(i) == SQLITE_INTEGER || a.type(i) == SQLITE_FLOAT; }

Num AddNums(const Num& x, const Num& y, bool subtract) {
    if (x.whole && y.whole) {
        int64_t r;
        bool overflow = subtract ? __builtin_sub_overflow(x.i, y.i, &r) : __builtin_add_overflow(x.i, y.i, &r);
        if (!overflow) { Num n; n.i = r; return n; }
    }
    Num n;
    n.whole = false;
    n.d = subtract ? x.value() - y.value() : x.value() + y.value();
    return n;
}

void Add(Args& a) {
    if (a.anyNull()) return a.resultNull();
    const bool da = IsDateValue(a, 0), db = IsDateValue(a, 1);
    if (da && db) return a.resultDate(rt::Date{a.date(0)->serial + a.date(1)->serial});
    if (da && IsNumberValue(a, 1)) return a.resultDate(rt::Date{a.date(0)->serial + a.number(1)->value()});
    if (db && IsNumberValue(a, 0)) return a.resultDate(rt::Date{a.date(1)->serial + a.number(0)->value()});
    if (a.type(0) == SQLITE_TEXT && a.type(1) == SQLITE_TEXT) {
        a.making(a.bytes(0) + a.bytes(1));
        return a.resultText(a.rawText(0) + a.rawText(1));
    }
    a.resultNum(AddNums(*a.number(0), *a.number(1), false));
}

void Subtract(Args& a) {
    if (a.anyNull()) return a.resultNull();
    const bool da = IsDateValue(a, 0), db = IsDateValue(a, 1);
    if (da && db) return a.resultNumber(a.date(0)->serial - a.date(1)->serial);
    if (da && IsNumberValue(a, 1)) return a.resultDate(rt::Date{a.date(0)->serial - a.number(1)->value()});
    a.resultNum(AddNums(*a.number(0), *a.number(1), true));
}

void Divide(Args& a) {
    if (a.anyNull()) return a.resultNull();
    double y = a.numberOrThrow(1);
    if (y == 0) Throw(rt::err::kDivisionByZero);
    a.resultDouble(a.numberOrThrow(0) / y);
}

int64_t WholeForDivision(Args& a, int i) {
    double v = std::nearbyint(a.numberOrThrow(i));
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) Throw(rt::err::kOverflow);
    return static_cast<int64_t>(v);
}

void IntDivide(Args& a) {
    if (a.anyNull()) return a.resultNull();
    int64_t x = WholeForDivision(a, 0), y = WholeForDivision(a, 1);
    if (y == 0) Throw(rt::err::kDivisionByZero);
    a.resultInt(x / y);
}

void Modulo(Args& a) {
    if (a.anyNull()) return a.resultNull();
    int64_t x = WholeForDivision(a, 0), y = WholeForDivision(a, 1);
    if (y == 0) Throw(rt::err::kDivisionByZero);
    a.resultInt(x % y);
}

void Power(Args& a) {
    if (a.anyNull()) return a.resultNull();
    double x = a.numberOrThrow(0), y = a.numberOrThrow(1);
    double r = std::pow(x, y);
    if (std::isnan(r)) Throw(kInvalidArgument);
    if (std::isinf(r)) Throw(rt::err::kOverflow);
    a.resultNumber(r);
}

// ----- LIKE with the dialect's wildcards, ignoring case

// The longest pattern a LIKE reads (in bytes), as the engine's own LIKE allows.
constexpr size_t kLongestPattern = 50000;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character of text that starts at byte i, i moved past it, read as SQLite's own LIKE reads one, so
// that a ? takes the same bytes in both: a byte from 0xC0 up begins a character that takes every 0x80 to
// 0xBF byte after it, any other byte is a character of its own (text of another code page reads so, one
// byte a character). A sequence too long for its value, or a surrogate, stands for U+FFFD.
char32_t NextChar(std::string_view s, size_t& i) {
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0xC0) return b;
    char32_t cp = b < 0xE0 ? (b & 0x1F) : b < 0xF0 ? (b & 0x0F) : b < 0xF8 ? (b & 0x07) : b < 0xFC ? (b & 0x03)
                : b < 0xFE ? (b & 0x01) : 0;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])))
        cp = (cp << 6) + (static_cast<unsigned char>(s[i++]) & 0x3F);
    if (cp < 0x80 || (cp & 0xFFFFF800) == 0xD800 || (cp & 0xFFFFFFFE) == 0xFFFE) cp = 0xFFFD;
    return cp;
}

// One item of a pattern: a character, ? any one, # a digit, a class [a-z] / [!a-z] (its ranges), or none
// ([] holds no character).
struct LikeItem {
    enum Kind : uint8_t { Literal, AnyOne, Digit, Class, None } kind = Literal;
    bool negated = false;
    char32_t ch = 0;
    uint32_t firstRange = 0, ranges = 0;
};

// A pattern read once: the runs between its *s (each item takes one character), whether it begins and
// ends with a *, and the ranges of its classes as written. A literal is the character upper-cased, as the
// text it is matched against is; a class takes a character in either case. A run of plain characters
// keeps their bytes; any other keeps what the bit-parallel search of it needs (FindRun).
struct LikePattern {
    struct Run {
        std::vector<LikeItem> items;
        std::string bytes;  // the run's text, when every item is a plain character
        bool plain = true;
        // The search's masks by character (each a bit per item that takes it), made as characters come.
        size_t words = 0;
        std::vector<uint64_t> asciiMasks;  // 128 masks of `words` words
        std::vector<bool> asciiMade;
        std::unordered_map<char32_t, std::vector<uint64_t>> otherMasks;
        std::vector<uint64_t> state;
        std::vector<size_t> starts;  // where the last items' characters began, in a ring
    };
    std::vector<Run> runs;
    bool starFirst = false, starLast = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool matches(const LikeItem& it, char32_t c) const {
        switch (it.kind) {
            case LikeItem::Literal: return c == it.ch;
            case LikeItem::AnyOne: return true;
            case LikeItem::Digit: return c >= '0' && c <= '9';
            case LikeItem::None: return false;
            case LikeItem::Class: {
                const char32_t lower = rt::LCaseChar(c);
                bool in = false;
                for (uint32_t r = it.firstRange; r < it.firstRange + it.ranges && !in; ++r)
                    in = (c >= ranges[r].first && c <= ranges[r].second) ||
                         (lower >= ranges[r].first && lower <= ranges[r].second);
                return in != it.negated;
            }
        }
        return false;
    }
};

// The character that `bytes` (one character of a pattern) stands for as a literal: upper-cased as the text
// is, so that the same bytes match.
char32_t LiteralOf(const std::string& upperBytes) {
    size_t i = 0;
    return NextChar(upperBytes, i);
}

LikePattern ReadPattern(std::string_view p) {
    if (p.size() > kLongestPattern) Throw(kInvalidArgument);
    LikePattern out;
    LikePattern::Run run;
    auto endRun = [&] {
        if (!run.items.empty()) out.runs.push_back(std::move(run));
        run = LikePattern::Run();
    };
    auto literal = [&](std::string_view bytes) {
        LikeItem it;
        const std::string upper = rt::UCase(bytes);
        it.ch = LiteralOf(upper);
        run.bytes += upper;
        return it;
    };
    for (size_t i = 0; i < p.size();) {
        const size_t at = i;
        const char32_t c = NextChar(p, i);
        LikeItem it;
        if (c == '*') {
            if (out.runs.empty() && run.items.empty()) out.starFirst = true;
            endRun();
            out.starLast = true;
            continue;
        }
        if (c == '?') {
            it.kind = LikeItem::AnyOne;
        } else if (c == '#') {
            it.kind = LikeItem::Digit;
        } else if (c == '[') {
            const size_t close = p.find(']', i);
            if (close == std::string_view::npos) Throw(kInvalidArgument);
            size_t j = i;
            i = close + 1;
            const bool negated = j < close && p[j] == '!';
            if (negated) ++j;
            if (j == close) {
                it.kind = negated ? LikeItem::AnyOne : LikeItem::None;  // [!] any character, [] none
            } else {
                size_t k = j;
                NextChar(p, k);
                if (!negated && k == close) {
                    it = literal(p.substr(j, k - j));  // [*], [?], [#], [[], [x]: the character itself
                } else {
                    it.kind = LikeItem::Class;
                    it.negated = negated;
                    it.firstRange = static_cast<uint32_t>(out.ranges.size());
                    while (j < close) {
                        const char32_t lo = NextChar(p, j);
                        if (j + 1 < close && p[j] == '-') {
                            ++j;
                            const char32_t hi = NextChar(p, j);
                            if (hi < lo) Throw(kInvalidArgument);
                            out.ranges.push_back({lo, hi});
                        } else {
                            out.ranges.push_back({lo, lo});
                        }
                    }
                    it.ranges = static_cast<uint32_t>(out.ranges.size()) - it.firstRange;
                }
            }
        } else {
            it = literal(p.substr(at, i - at));
        }
        // Bytes beyond ASCII may stand inside another character of the text: such a run is searched by
        // characters.
        if (it.kind != LikeItem::Literal || it.ch >= 0x80) run.plain = false;
        run.items.push_back(it);
        out.starLast = false;
    }
    endRun();
    return out;
}

// Whether the run matches the text at byte `at`; `end` is then where its match ends.
bool RunAt(const LikePattern& p, const LikePattern::Run& run, std::string_view s, size_t at, size_t& end,
           detail::WorkMeter& meter) {
    meter.tick(static_cast<int64_t>(run.items.size()));
    for (const LikeItem& it : run.items) {
        if (at >= s.size() || !p.matches(it, NextChar(s, at))) return false;
    }
    end = at;
    return true;
}

// The items of the run that take character c, a bit each (item k in bit k % 64 of word k / 64).
const uint64_t* MaskOf(const LikePattern& p, LikePattern::Run& run, char32_t c, detail::WorkMeter& meter) {
    const size_t words = run.words;
    auto make = [&](uint64_t* mask) {
        meter.tick(static_cast<int64_t>(run.items.size()));
        for (size_t k = 0; k < run.items.size(); ++k)
            if (p.matches(run.items[k], c)) mask[k / 64] |= uint64_t{1} << (k % 64);
    };
    if (c < 128) {
        uint64_t* mask = &run.asciiMasks[c * words];
        if (!run.asciiMade[c]) {
            make(mask);
            run.asciiMade[c] = true;
        }
        return mask;
    }
    auto [it, added] = run.otherMasks.try_emplace(c);
    if (added) {
        it->second.assign(words, 0);
        make(it->second.data());
    }
    return it->second.data();
}

// The first match of the run in s[from, to) (npos when none); `end` is where it ends. A run of plain
// characters is searched by its bytes (memmem, linear); any other bit-parallel, one step per character of
// the text whatever the run holds (a word of bits for each 64 items): every place is tried at once.
size_t FindRun(const LikePattern& p, LikePattern::Run& run, std::string_view s, size_t from, size_t to,
               size_t& end, detail::WorkMeter& meter) {
    if (run.plain) {
        if (to < from || to - from < run.bytes.size()) return std::string_view::npos;
        meter.tick(static_cast<int64_t>(to - from));
        const void* found = ::memmem(s.data() + from, to - from, run.bytes.data(), run.bytes.size());
        if (!found) return std::string_view::npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(found) - s.data());
        end = at + run.bytes.size();
        return at;
    }
    const size_t m = run.items.size();
    if (run.words == 0) {
        run.words = (m + 63) / 64;
        run.asciiMasks.assign(128 * run.words, 0);
        run.asciiMade.assign(128, false);
        run.state.resize(run.words);
        run.starts.resize(m);
    }
    const size_t words = run.words;
    const uint64_t last = uint64_t{1} << ((m - 1) % 64);
    std::fill(run.state.begin(), run.state.end(), 0);
    uint64_t* state = run.state.data();
    size_t n = 0;  // characters read
    for (size_t at = from; at < to; ++n) {
        run.starts[n % m] = at;
        const uint64_t* mask = MaskOf(p, run, NextChar(s, at), meter);
        meter.tick(static_cast<int64_t>(words));
        // Each item that matched up to the character before moves on by one; the first starts afresh.
        uint64_t carry = 1;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & mask[w];
            carry = next;
        }
        if (state[words - 1] & last) {
            end = at;
            return run.starts[(n + 1) % m];
        }
    }
    return std::string_view::npos;
}

// Where the last `count` characters of s begin, when they all lie at or after byte `from` (a character's
// start); npos when fewer lie there. Read back from the end as NextChar reads forward: a run of 0x80 to
// 0xBF bytes belongs to the byte from 0xC0 up before it, else each of its bytes is a character.
size_t TailStart(std::string_view s, size_t from, size_t count, detail::WorkMeter& meter) {
    size_t at = s.size();
    meter.tick(static_cast<int64_t>(count));
    for (size_t n = 0; n < count;) {
        if (at <= from) return std::string_view::npos;
        if (!IsContinuation(static_cast<unsigned char>(s[at - 1]))) {
            --at;
            ++n;
            continue;
        }
        size_t lead = at - 1;
        while (lead > from && IsContinuation(static_cast<unsigned char>(s[lead]))) --lead;
        meter.tick(static_cast<int64_t>(at - lead));
        const unsigned char b = static_cast<unsigned char>(s[lead]);
        if (!IsContinuation(b) && b >= 0xC0) {
            at = lead;
            ++n;
            continue;
        }
        // Bytes each a character of their own, after an ASCII byte or from the start of the range.
        const size_t first = IsContinuation(b) ? lead : lead + 1;
        const size_t take = std::min(count - n, at - first);
        at -= take;
        n += take;
    }
    return at;
}

// Every item but * takes one character, so the runs between the *s are matched in order, each at its
// first place after the one before (the first one at the start and the last one at the end unless a *
// stands there): no backtracking, and each run is found in one pass over the text.
bool MatchPattern(std::string_view s, LikePattern& p, detail::WorkMeter& meter) {
    auto& runs = p.runs;
    if (runs.empty()) return p.starFirst || s.empty();
    size_t pos = 0, end = 0;
    size_t first = 0, last = runs.size();
    if (!p.starFirst) {
        if (!RunAt(p, runs[0], s, 0, end, meter)) return false;
        if (runs.size() == 1 && !p.starLast) return end == s.size();
        pos = end;
        first = 1;
    }
    size_t limit = s.size();
    if (!p.starLast && last > first) {
        // The last run ends the text: it starts as many characters before the end as it has items.
        const LikePattern::Run& tail = runs.back();
        const size_t at = TailStart(s, pos, tail.items.size(), meter);
        if (at == std::string_view::npos || !RunAt(p, tail, s, at, end, meter) || end != s.size()) return false;
        limit = at;
        --last;
    }
    for (size_t r = first; r < last; ++r) {
        if (FindRun(p, runs[r], s, pos, limit, end, meter) == std::string_view::npos) return false;
        pos = end;
    }
    return true;
}

void Like(Args& a) {
    if (a.anyNull()) return a.resultNull();
    detail::WorkMeter meter;
    a.making(a.bytes(0));
    const std::string value = rt::UCase(*a.text(0));
    meter.tick(static_cast<int64_t>(value.size()));
    // A constant pattern is read once per statement.
    if (auto* kept = static_cast<LikePattern*>(a.aux(1)))
        return a.resultInt(MatchPattern(value, *kept, meter) ? 1 : 0);
    auto pattern = std::make_unique<LikePattern>(ReadPattern(*a.text(1)));
    const bool match = MatchPattern(value, *pattern, meter);
    a.setAux(1, pattern.release(), [](void* p) { delete static_cast<LikePattern*>(p); });
    a.resultInt(match ? 1 : 0);
}

// ----- text

void Left(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.making(a.bytes(0));
    a.resultText(rt::Left(*a.text(0), a.wholeOrThrow(1)));
}
void Right(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.making(a.bytes(0));
    a.resultText(rt::Right(*a.text(0), a.wholeOrThrow(1)));
}
void Mid(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.making(a.bytes(0));
    if (a.count() == 3 && !a.isNull(2)) a.resultText(rt::Mid(*a.text(0), a.wholeOrThrow(1), a.wholeOrThrow(2)));
    else a.resultText(rt::Mid(*a.text(0), a.wholeOrThrow(1)));
}
void Len(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultInt(rt::Len(*a.text(0)));
}
template <std::string (*F)(std::string_view)>
void TextMap(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.making(a.bytes(0));
    a.resultText(F(*a.text(0)));
}
void Space(Args& a) {
    const int64_t count = a.wholeOrThrow(0);
    if (!a.fits(static_cast<double>(count))) return;
    a.making(static_cast<double>(count));
    a.resultText(rt::Space(count));
}
void StringOf(Args& a) {
    if (a.isNull(1)) return a.resultNull();
    int64_t count = a.wholeOrThrow(0);
    if (IsNumberValue(a, 1)) {
        const int code = static_cast<int>(a.wholeOrThrow(1));
        const double bytes = static_cast<double>(count) * (code >= 0 && code < 128 ? 1 : 3);
        if (!a.fits(bytes)) return;
        a.making(bytes);
        a.resultText(rt::String(count, code));
    } else {
        const std::string c = a.rawText(1);
        const double bytes = static_cast<double>(count) * static_cast<double>(std::clamp<size_t>(c.size(), 1, 4));
        if (!a.fits(bytes)) return;
        a.making(bytes);
        a.resultText(rt::String(count, c));
    }
}
void Replace(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    const std::string text = *a.text(0), find = a.textOrThrow(1), with = a.textOrThrow(2);
    // At most one replacement for every length of `find` in the text.
    const double most = static_cast<double>(text.size()) +
                        (static_cast<double>(text.size()) / static_cast<double>(std::max<size_t>(find.size(), 1)) + 1) *
                            static_cast<double>(with.size());
    if (with.size() > find.size() && !a.fits(most)) return;
    a.making(std::max(most, static_cast<double>(text.size())));
    a.resultText(rt::Replace(text, find, with));
}
// Text compares of the dialect ignore case.
void InStr(Args& a) {
    int first = a.count() == 3 ? 1 : 0;
    if (a.isNull(first) || a.isNull(first + 1)) return a.resultNull();
    int64_t start = first ? a.wholeOrThrow(0) : 1;
    a.making(a.bytes(first) + a.bytes(first + 1));
    a.resultInt(rt::InStr(start, rt::UCase(*a.text(first)), rt::UCase(*a.text(first + 1))));
}
void StrComp(Args& a) {
    if (a.isNull(0) || a.isNull(1)) return a.resultNull();
    bool binary = a.count() == 3 && !a.isNull(2) && a.wholeOrThrow(2) == 0;
    a.making(2 * (a.bytes(0) + a.bytes(1)));
    std::string x = rt::ToAnsi(*a.text(0)), y = rt::ToAnsi(*a.text(1));
    if (!binary) {
        x = rt::ToAnsi(rt::UCase(*a.text(0)));
        y = rt::ToAnsi(rt::UCase(*a.text(1)));
    }
    int c = x.compare(y);
    a.resultInt(c < 0 ? -1 : c > 0 ? 1 : 0);
}
void StrReverse(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    const std::string s = *a.text(0);
    a.making(static_cast<double>(s.size()));
    std::string out;
    out.reserve(s.size());
    for (size_t i = s.size(); i > 0;) {
        size_t start = i - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        out.append(s, start, i - start);
        i = start;
    }
    a.resultText(out);
}
void Chr(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int64_t code = a.wholeOrThrow(0);
    if (code < 0 || code > 255) Throw(kInvalidArgument);
    a.resultText(rt::Chr(static_cast<int>(code)));
}
void Asc(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultInt(rt::Asc(*a.text(0)));
}
void Str(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    Num n = *a.number(0);
    a.resultText(n.whole ? rt::StrWhole(n.i) : rt::Str(n.d));
}
// What Format works with for each character of its mask (the mask read into items, the pieces of the
// text it puts together), about.
constexpr double kFormatBytesPerMaskByte = 128;

void Format(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    std::string mask = a.count() > 1 && !a.isNull(1) ? *a.text(1) : std::string();
    a.making(kFormatBytesPerMaskByte * static_cast<double>(mask.size()) + 2 * a.bytes(0));
    switch (a.type(0)) {
        case SQLITE_INTEGER: return a.resultText(rt::FormatWhole(sqlite3_value_int64(a.raw(0)), mask));
        case SQLITE_FLOAT: return a.resultText(rt::Format(sqlite3_value_double(a.raw(0)), mask));
        default: {
            std::string t = a.rawText(0);
            if (IsIsoDateText(t)) return a.resultText(rt::Format(*rt::FromIso(t), mask));
            return a.resultText(rt::Format(std::string_view(t), mask));
        }
    }
}

// FormatNumber, FormatCurrency, FormatPercent: grouped thousands, `digits` decimals (2 when left out);
// a negative amount has a minus sign, in parentheses for FormatCurrency.
template <int kKind>
void FormatFixed(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int64_t digits = a.count() > 1 && !a.isNull(1) ? a.wholeOrThrow(1) : 2;
    if (digits < 0 || digits > 15) Throw(kInvalidArgument);
    std::string mask = kKind == 1 ? "$#,##0" : "#,##0";
    if (digits > 0) mask += "." + std::string(static_cast<size_t>(digits), '0');
    if (kKind == 2) mask += "%";
    if (kKind == 1) mask += ";(" + mask + ")";  // as the Currency format shows a negative amount
    a.resultText(rt::Format(a.numberOrThrow(0), mask));
}
void MonthName(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int64_t m = a.wholeOrThrow(0);
    if (m < 1 || m > 12) Throw(kInvalidArgument);
    bool brief = a.count() > 1 && !a.isNull(1) && a.numberOrThrow(1) != 0;
    a.resultText(rt::Format(rt::DateSerial(2000, static_cast<int>(m), 1), brief ? "mmm" : "mmmm"));
}
void WeekdayName(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int64_t d = a.wholeOrThrow(0);
    bool brief = a.count() > 1 && !a.isNull(1) && a.numberOrThrow(1) != 0;
    int64_t first = a.count() > 2 && !a.isNull(2) ? a.wholeOrThrow(2) : 1;
    if (d < 1 || d > 7 || first < 0 || first > 7) Throw(kInvalidArgument);
    if (first == 0) first = 1;
    // 2 Jan 2000 was a Sunday.
    int64_t sundayBased = (d - 1 + first - 1) % 7;
    a.resultText(rt::Format(rt::DateSerial(2000, 1, 2 + static_cast<int>(sundayBased)), brief ? "ddd" : "dddd"));
}
template <int kBase>
void Radix(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = std::nearbyint(a.numberOrThrow(0));
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) Throw(rt::err::kOverflow);
    auto n = static_cast<int64_t>(v);
    // Negative values show their 32-bit two's complement (16-bit when they fit), as the platform does.
    uint64_t u = n >= 0 ? static_cast<uint64_t>(n)
                        : (n >= -32768 ? static_cast<uint64_t>(n) & 0xFFFFu : static_cast<uint64_t>(n) & 0xFFFFFFFFu);
    std::string out;
    do {
        out.insert(out.begin(), "0123456789ABCDEF"[u % kBase]);
        u /= kBase;
    } while (u);
    a.resultText(out);
}

// ----- numbers and conversions

void Val(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    if (IsNumberValue(a, 0)) return a.resultNum(*a.number(0));
    a.resultNumber(rt::Val(a.rawText(0)));
}
void CStr(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.making(a.bytes(0));
    a.resultText(*a.text(0));
}
void CCur(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = a.numberOrThrow(0);
    if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0) Throw(rt::err::kOverflow);
    a.resultDouble(Money::fromDouble(v).toDouble());
}
void CDbl(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultDouble(a.numberOrThrow(0));
}
void CSng(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = a.numberOrThrow(0);
    if (std::fabs(v) > std::numeric_limits<float>::max()) Throw(rt::err::kOverflow);
    // The nearest single, shown with its 7 significant digits.
    a.resultDouble(std::strtod(rt::CStr(static_cast<float>(v)).c_str(), nullptr));
}
void CLng(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultInt(rt::CLng(a.numberOrThrow(0)));
}
void CInt(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultInt(rt::CInt(a.numberOrThrow(0)));
}
void CByte(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = std::nearbyint(a.numberOrThrow(0));
    if (!(v >= 0 && v <= 255)) Throw(rt::err::kOverflow);
    a.resultInt(static_cast<int64_t>(v));
}
void CBool(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    if (a.type(0) == SQLITE_TEXT) {
        a.making(2 * a.bytes(0));
        std::string t = rt::UCase(rt::Trim(a.rawText(0)));
        if (t == "TRUE") return a.resultBool(true);
        if (t == "FALSE") return a.resultBool(false);
    }
    a.resultBool(a.numberOrThrow(0) != 0);
}
void CDate(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultDate(*a.date(0));
}
void Int(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    Num n = *a.number(0);
    if (n.whole) return a.resultNum(n);
    a.resultNumber(std::floor(n.d));
}
void Fix(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    Num n = *a.number(0);
    if (n.whole) return a.resultNum(n);
    a.resultNumber(std::trunc(n.d));
}
void Abs(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    Num n = *a.number(0);
    if (n.whole && n.i != std::numeric_limits<int64_t>::min()) {
        n.i = n.i < 0 ? -n.i : n.i;
        return a.resultNum(n);
    }
    a.resultNumber(std::fabs(n.value()));
}
void Sgn(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = a.numberOrThrow(0);
    a.resultInt(v > 0 ? 1 : v < 0 ? -1 : 0);
}
// Halves go to the even neighbour, on the value's 15 significant digits (so 2.675 is a real half).
void Round(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int64_t places = a.count() > 1 && !a.isNull(1) ? a.wholeOrThrow(1) : 0;
    if (places < 0 || places > 22) Throw(kInvalidArgument);
    Num n = *a.number(0);
    if (n.whole) return a.resultNum(n);
    rt::detail::Decimal d = rt::detail::ToDecimal(n.d);
    if (d.isZero()) return a.resultInt(0);
    const int64_t keep = d.point + places;  // digits kept
    if (keep >= static_cast<int64_t>(d.digits.size())) return a.resultNum(n);
    std::string digits = keep > 0 ? d.digits.substr(0, static_cast<size_t>(keep)) : std::string();
    bool up = false;
    if (keep >= 0) {
        char first = d.digits[static_cast<size_t>(keep)];
        bool restZero = d.digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) == std::string::npos;
        int last = digits.empty() ? 0 : digits.back() - '0';
        up = first > '5' || (first == '5' && (!restZero || last % 2 == 1));
    }
    // Value of the kept digits, plus one unit in the last kept place when rounding up.
    std::string text = "0." + (digits.empty() ? std::string("0") : digits) + "e" + std::to_string(d.point);
    double v = std::strtod(text.c_str(), nullptr);
    if (up) v += std::pow(10.0, -static_cast<double>(places));
    if (d.negative) v = -v;
    if (places == 0) return a.resultNumber(v);
    a.resultDouble(std::strtod(rt::CStr(v).c_str(), nullptr));
}
void Sqr(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    double v = a.numberOrThrow(0);
    if (v < 0) Throw(kInvalidArgument);
    a.resultNumber(std::sqrt(v));
}
void IsNumeric(Args& a) {
    if (a.isNull(0)) return a.resultBool(false);
    if (IsNumberValue(a, 0)) return a.resultBool(true);
    a.resultBool(rt::IsNumeric(a.rawText(0)));
}
void IsDate(Args& a) {
    if (a.type(0) != SQLITE_TEXT) return a.resultBool(false);
    std::string t = a.rawText(0);
    a.resultBool(IsIsoDateText(t) || ReadDateText(t).has_value());
}

// ----- dates

void DateNow(Args& a) { a.resultDate(rt::Today()); }
void Now(Args& a) { a.resultDate(rt::Now()); }
void TimeNow(Args& a) { a.resultDate(rt::Time()); }

template <int (*F)(rt::Date)>
void DatePartOf(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultInt(F(*a.date(0)));
}
void Weekday(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    int first = a.count() > 1 && !a.isNull(1) ? static_cast<int>(a.wholeOrThrow(1)) : 1;
    a.resultInt(rt::Weekday(*a.date(0), first));
}
void DateValue(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultDate(rt::DateValue(*a.date(0)));
}
void TimeValue(Args& a) {
    if (a.isNull(0)) return a.resultNull();
    a.resultDate(rt::TimeValue(*a.date(0)));
}
int ToInt(int64_t v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) Throw(rt::err::kOverflow);
    return static_cast<int>(v);
}
void DateSerial(Args& a) {
    if (a.anyNull()) return a.resultNull();
    a.resultDate(rt::DateSerial(ToInt(a.wholeOrThrow(0)), ToInt(a.wholeOrThrow(1)), ToInt(a.wholeOrThrow(2))));
}
void TimeSerial(Args& a) {
    if (a.anyNull()) return a.resultNull();
    a.resultDate(rt::TimeSerial(ToInt(a.wholeOrThrow(0)), ToInt(a.wholeOrThrow(1)), ToInt(a.wholeOrThrow(2))));
}
void DateAdd(Args& a) {
    if (a.anyNull()) return a.resultNull();
    a.resultDate(rt::DateAdd(a.textOrThrow(0), a.numberOrThrow(1), *a.date(2)));
}
void DateDiff(Args& a) {
    if (a.anyNull()) return a.resultNull();
    a.resultInt(rt::DateDiff(a.textOrThrow(0), *a.date(1), *a.date(2)));
}
void DatePart(Args& a) {
    if (a.anyNull()) return a.resultNull();
    std::string iv = rt::LCase(a.textOrThrow(0));
    rt::Date d = *a.date(1);
    if (iv == "yyyy") return a.resultInt(rt::Year(d));
    if (iv == "q") return a.resultInt((rt::Month(d) - 1) / 3 + 1);
    if (iv == "m") return a.resultInt(rt::Month(d));
    if (iv == "y")
        return a.resultInt(static_cast<int64_t>(std::floor(d.serial) - rt::DateSerial(rt::Year(d), 1, 1).serial) + 1);
    if (iv == "d") return a.resultInt(rt::Day(d));
    if (iv == "w") return a.resultInt(rt::Weekday(d));
    if (iv == "ww") return a.resultInt(rt::DateDiff("ww", rt::DateSerial(rt::Year(d), 1, 1), d) + 1);
    if (iv == "h") return a.resultInt(rt::Hour(d));
    if (iv == "n") return a.resultInt(rt::Minute(d));
    if (iv == "s") return a.resultInt(rt::Second(d));
    Throw(kInvalidArgument);
}

const Registered kScalars[] = {
    {"pos_concat", Concat, 1, 127, true},
    {"pos_add", Add, 2, 2, true},
    {"pos_sub", Subtract, 2, 2, true},
    {"pos_div", Divide, 2, 2, true},
    {"pos_idiv", IntDivide, 2, 2, true},
    {"pos_mod", Modulo, 2, 2, true},
    {"pos_pow", Power, 2, 2, true},
    {"pos_like", Like, 2, 2, true},
    {"pos_left", Left, 2, 2, true},
    {"pos_right", Right, 2, 2, true},
    {"pos_mid", Mid, 2, 3, true},
    {"pos_len", Len, 1, 1, true},
    {"pos_ucase", TextMap<rt::UCase>, 1, 1, true},
    {"pos_lcase", TextMap<rt::LCase>, 1, 1, true},
    {"pos_trim", TextMap<rt::Trim>, 1, 1, true},
    {"pos_ltrim", TextMap<rt::LTrim>, 1, 1, true},
    {"pos_rtrim", TextMap<rt::RTrim>, 1, 1, true},
    {"pos_space", Space, 1, 1, true},
    {"pos_string", StringOf, 2, 2, true},
    {"pos_replace", Replace, 3, 3, true},
    {"pos_instr", InStr, 2, 3, true},
    {"pos_strcomp", StrComp, 2, 3, true},
    {"pos_strreverse", StrReverse, 1, 1, true},
    {"pos_chr", Chr, 1, 1, true},
    {"pos_asc", Asc, 1, 1, true},
    {"pos_str", Str, 1, 1, true},
    {"pos_format", Format, 1, 2, true},
    {"pos_formatnumber", FormatFixed<0>, 1, 2, true},
    {"pos_formatcurrency", FormatFixed<1>, 1, 2, true},
    {"pos_formatpercent", FormatFixed<2>, 1, 2, true},
    {"pos_monthname", MonthName, 1, 2, true},
    {"pos_weekdayname", WeekdayName, 1, 3, true},
    {"pos_hex", Radix<16>, 1, 1, true},
    {"pos_oct", Radix<8>, 1, 1, true},
    {"pos_val", Val, 1, 1, true},
    {"pos_cstr", CStr, 1, 1, true},
    {"pos_ccur", CCur, 1, 1, true},
    {"pos_cdbl", CDbl, 1, 1, true},
    {"pos_csng", CSng, 1, 1, true},
    {"pos_clng", CLng, 1, 1, true},
    {"pos_cint", CInt, 1, 1, true},
    {"pos_cbyte", CByte, 1, 1, true},
    {"pos_cbool", CBool, 1, 1, true},
    {"pos_cdate", CDate, 1, 1, true},
    {"pos_int", Int, 1, 1, true},
    {"pos_fix", Fix, 1, 1, true},
    {"pos_abs", Abs, 1, 1, true},
    {"pos_sgn", Sgn, 1, 1, true},
    {"pos_round", Round, 1, 2, true},
    {"pos_sqr", Sqr, 1, 1, true},
    {"pos_isnumeric", IsNumeric, 1, 1, true},
    {"pos_isdate", IsDate, 1, 1, true},
    {"pos_date", DateNow, 0, 0, false},
    {"pos_now", Now, 0, 0, false},
    {"pos_time", TimeNow, 0, 0, false},
    {"pos_year", DatePartOf<rt::Year>, 1, 1, true},
    {"pos_month", DatePartOf<rt::Month>, 1, 1, true},
    {"pos_day", DatePartOf<rt::Day>, 1, 1, true},
    {"pos_hour", DatePartOf<rt::Hour>, 1, 1, true},
    {"pos_minute", DatePartOf<rt::Minute>, 1, 1, true},
    {"pos_second", DatePartOf<rt::Second>, 1, 1, true},
    {"pos_weekday", Weekday, 1, 2, true},
    {"pos_datevalue", DateValue, 1, 1, true},
    {"pos_timevalue", TimeValue, 1, 1, true},
    {"pos_dateserial", DateSerial, 3, 3, true},
    {"pos_timeserial", TimeSerial, 3, 3, true},
    {"pos_dateadd", DateAdd, 3, 3, true},
    {"pos_datediff", DateDiff, 3, 3, true},
    {"pos_datepart", DatePart, 2, 2, true},
};

void CallScalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* fn = static_cast<const Registered*>(sqlite3_user_data(ctx));
    try {
        if (argc < fn->minArgs || argc > fn->maxArgs) Throw(kInvalidArgument);
        Args a(ctx, argc, argv);
        fn->impl(a);
    } catch (const rt::RuntimeError& e) {
        sqlite3_result_error(ctx, e.description().c_str(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ----- aggregates

// First and Last: the value of the first or last row the query reads.
struct KeptValue {
    sqlite3_value* value;
};

template <bool kLast>
void KeepStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* k = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
    if (!k) return sqlite3_result_error_nomem(ctx);
    if (k->value && !kLast) return;
    sqlite3_value* copy = sqlite3_value_dup(argv[0]);
    if (!copy) return sqlite3_result_error_nomem(ctx);
    sqlite3_value_free(k->value);
    k->value = copy;
}

void KeepFinal(sqlite3_context* ctx) {
    auto* k = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

// StDev, StDevP, Var, VarP over the non-Null values (Welford's running mean).
struct Spread {
    int64_t n;
    double mean;
    double m2;
};

void SpreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    double x;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string_view t(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                 static_cast<size_t>(sqlite3_value_bytes(argv[0])));
        if (!rt::IsNumeric(t)) return sqlite3_result_error(ctx, ErrorTextOf(rt::err::kTypeMismatch), -1);
        x = rt::Val(t);
    } else {
        x = sqlite3_value_double(argv[0]);
    }
    s->n += 1;
    double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->n);
    s->m2 += delta * (x - s->mean);
}

template <bool kPopulation, bool kRoot>
void SpreadFinal(sqlite3_context* ctx) {
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
    int64_t divisor = s ? (kPopulation ? s->n : s->n - 1) : 0;
    if (!s || divisor <= 0) return sqlite3_result_null(ctx);
    double v = s->m2 / static_cast<double>(divisor);
    sqlite3_result_double(ctx, kRoot ? std::sqrt(v) : v);
}

}  // namespace

void RegisterSqlFunctions(sqlite3* connection) {
    for (const auto& f : kScalars) {
        // None has side effects; only the clock functions change from call to call.
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        int rc = sqlite3_create_function_v2(connection, f.name, -1, flags, const_cast<Registered*>(&f), CallScalar,
                                            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw rt::RuntimeError(rc, sqlite3_errmsg(connection));
    }
    struct Aggregate {
        const char* name;
        void (*step)(sqlite3_context*, int, sqlite3_value**);
        void (*final)(sqlite3_context*);
    };
    const Aggregate aggregates[] = {
        {"pos_first", KeepStep<false>, KeepFinal},
        {"pos_last", KeepStep<true>, KeepFinal},
        {"pos_stdev", SpreadStep, SpreadFinal<false, true>},
        {"pos_stdevp", SpreadStep, SpreadFinal<true, true>},
        {"pos_var", SpreadStep, SpreadFinal<false, false>},
        {"pos_varp", SpreadStep, SpreadFinal<true, false>},
    };
    for (const auto& g : aggregates) {
        int rc = sqlite3_create_function_v2(connection, g.name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                            g.step, g.final, nullptr);
        if (rc != SQLITE_OK) throw rt::RuntimeError(rc, sqlite3_errmsg(connection));
    }
}

std::optional<rt::Date> ReadDateText(std::string_view text) {
    if (auto d = rt::ParseDate(text)) return d;
    // A first number that cannot be a month is the day: "13/12/2026" reads as 13 Dec 2026.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t a = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    size_t aEnd = i;
    if (aEnd == a || aEnd - a > 2 || i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.'))
        return std::nullopt;
    char sep = text[i++];
    size_t b = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == b || i - b > 2) return std::nullopt;
    int first = std::atoi(std::string(text.substr(a, aEnd - a)).c_str());
    int second = std::atoi(std::string(text.substr(b, i - b)).c_str());
    if (first <= 12 || second > 12) return std::nullopt;
    std::string swapped = std::string(text.substr(b, i - b)) + sep + std::string(text.substr(a, aEnd - a)) +
                          std::string(text.substr(i));
    return rt::ParseDate(swapped);
}

int SqlFunctionErrorNumber(std::string_view message) {
    for (const auto& e : kErrors)
        if (message == e.text) return e.number;
    return 0;
}

}  // namespace db
