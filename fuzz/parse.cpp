// The parsers and display masks that typed entries and file items meet: Money from text and from a
// double, Val, CInt/CLng, IsNumeric, typed dates, DateAdd, Format with a mask, and the amount's own
// arithmetic at its limits.
//
// Input: a first byte that picks the parser, then the text; where two texts are needed (a value and a
// mask) they are split at the first "|".
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/money.h"
#include "platform/runtime/strings.h"

namespace {

using fuzzsupport::Refusal;
using rt::err::kInvalidCall;
using rt::err::kOverflow;
using rt::err::kTypeMismatch;

std::pair<std::string_view, std::string_view> Halves(std::string_view s) {
    const size_t bar = s.find('|');
    if (bar == std::string_view::npos) return {s, {}};
    return {s.substr(0, bar), s.substr(bar + 1)};
}

void MoneyFromText(std::string_view text) {
    std::optional<Money> m;
    Refusal([&] { m = Money::parse(text); }, {kOverflow});
    if (!m) return;
    // What an amount shows is what it reads back as.
    std::optional<Money> back;
    const auto refused = Refusal([&] { back = Money::parse(m->toString()); }, {kOverflow});
    FUZZ_CHECK(!refused && back && *back == *m, "the amount's text " + m->toString() + " reads back otherwise");
    // Rounding and the sign at the limits: an overflow, never a wrapped value.
    for (int places = 0; places <= 4; ++places) {
        Money r;
        if (Refusal([&] { r = m->roundedTo(places); }, {kOverflow})) continue;
        const Money diff = r > *m ? r - *m : *m - r;
        FUZZ_CHECK(diff.raw() <= 5000, "rounding " + m->toString() + " moved it by " + diff.toString());
    }
    Money neg;
    if (!Refusal([&] { neg = -*m; }, {kOverflow})) FUZZ_CHECK(neg.raw() == -m->raw(), "negation");
    Money cents;
    if (!Refusal([&] { cents = m->roundedToCents(); }, {kOverflow}))
        FUZZ_CHECK((cents.raw() % 100) == 0, "whole cents of " + m->toString() + " gave " + cents.toString());
}

void ValAndConversions(std::string_view text) {
    double v = 0;
    if (Refusal([&] { v = rt::Val(text); }, {kOverflow})) return;
    FUZZ_CHECK(std::isfinite(v), "Val gave a value that is no number");
    const Money m = Money::fromDouble(v);
    // A double within the amount's range converts within a ten-thousandth and a rounding step.
    if (std::fabs(v) < 9e14) FUZZ_CHECK(std::fabs(m.toDouble() - v) <= 0.00005 + std::fabs(v) * 1e-15, "fromDouble");
    Refusal([&] { (void)rt::CInt(v); }, {kOverflow});
    Refusal([&] { (void)rt::CLng(v); }, {kOverflow});
    Refusal([&] { (void)rt::CInt(text); }, {kOverflow, kTypeMismatch});
    Refusal([&] { (void)rt::CLng(text); }, {kOverflow, kTypeMismatch});
    Refusal([&] { (void)rt::Str(v); }, {});
    Refusal([&] { (void)rt::CStr(v); }, {});
    Refusal([&] { (void)rt::Int(v); }, {});
    Refusal([&] { (void)rt::Fix(v); }, {});
    Refusal([&] { (void)rt::IsNumeric(text); }, {});
    // A factor from the text times an amount: rounded, or an overflow.
    Refusal([&] { (void)Money::fromCents(12345).times(v); }, {kOverflow});
    Refusal([&] { (void)Money::fromRaw(INT64_MAX).times(v); }, {kOverflow});
    Money q;
    Refusal([&] { q = Money::fromWhole(100) / m; }, {kOverflow, rt::err::kDivisionByZero});
    Refusal([&] { q = m * m; }, {kOverflow});
}

void TypedDate(std::string_view text) {
    std::optional<rt::Date> d;
    Refusal([&] { d = rt::ParseDate(text); }, {});
    if (!d) return;
    FUZZ_CHECK(fuzzsupport::InCalendar(*d), "a typed date outside the calendar: " + std::to_string(d->serial));
    Refusal([&] { (void)rt::SplitDate(*d); }, {});
    Refusal([&] { (void)rt::CStr(*d); }, {});
    Refusal([&] { (void)rt::Format(*d, "dddd, mmmm d, yyyy hh:nn:ss AM/PM ww q y"); }, {});
    for (const char* interval : {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"}) {
        rt::Date a;
        if (!Refusal([&] { a = rt::DateAdd(interval, 1e6, *d); }, {kInvalidCall}))
            FUZZ_CHECK(fuzzsupport::InCalendar(a), std::string("DateAdd ") + interval + " left the calendar");
        Refusal([&] { (void)rt::DateDiff(interval, *d, rt::Date{2958465.5}); }, {});
    }
}

void Masks(std::string_view input) {
    const auto halves = Halves(input);
    const std::string_view value = halves.first, mask = halves.second;
    Refusal([&] { (void)rt::Format(value, mask); }, {kInvalidCall, kOverflow});
    double v = 0;
    if (Refusal([&] { v = rt::Val(value); }, {kOverflow})) return;
    Refusal([&] { (void)rt::Format(v, mask); }, {kInvalidCall, kOverflow});
    Refusal([&] { (void)rt::Format(static_cast<float>(std::fabs(v) < 3e38 ? v : 0), mask); },
            {kInvalidCall, kOverflow});
    Refusal([&] { (void)rt::Format(Money::fromDouble(v), mask); }, {kInvalidCall, kOverflow});
    Refusal([&] { (void)rt::FormatWhole(static_cast<int64_t>(std::fabs(v) < 9e18 ? v : 0), mask); },
            {kInvalidCall, kOverflow});
    // A number shown with a date mask is a date serial: outside the calendar it is refused.
    Refusal([&] { (void)rt::Format(rt::Date{v}, mask); }, {kInvalidCall, kOverflow});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [choice, text] = fuzzsupport::Choose(data, size, 4);
    switch (choice) {
    case 0: MoneyFromText(text); break;
    case 1: ValAndConversions(text); break;
    case 2: TypedDate(text); break;
    default: Masks(text); break;
    }
    return 0;
}
