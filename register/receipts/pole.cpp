/*
 * Turns a display request, made of a kind and an amount, into what the customer reads on a line
 * display. PoleWrites builds the byte strings for the configured model; PoleDisplay refreshes the
 * second monitor and then sends those strings in order through MSComm2. OnScreenPoleLines gives
 * the content as two plain lines for a display drawn on the screen, which the second PoleDisplay
 * shows once the first has succeeded. The texts come from the register state, and PoleWrites may
 * shorten PoleLine2 there.
 */
#include "register/receipts/pole.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "register/core/enums.h"

namespace {

std::string Last(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }
std::string First(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

// The amount text right-aligned in a field; nothing when it is wider than the field.
std::optional<std::string> RightAligned(const std::string& text, size_t width) {
    if (text.size() > width) return std::nullopt;
    return std::string(width - text.size(), ' ') + text;
}

// The amount in whole cents, as digits without a sign, at least three of them.
std::string CentsDigits(Money amount) {
    // raw() counts ten-thousandths, so 12.50 is 125000 and gives 1250, and 0.05 gives 5, padded
    // below to 005. Fractions of a cent are cut off.
    int64_t cents = amount.raw() / 100;
    if (cents < 0) cents = -cents;
    std::string digits = std::to_string(cents);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return digits;
}

}  // namespace

// The strings hold baud rate, parity, data bits and stop bits. A cell outside the list gives an
// empty string.
std::string PoleSettingsText(int cell) {
    switch (cell) {
    case 0: return "9600,N,8,1";
    case 1: return "9600,N,8,2";
    case 2: return "4800,N,8,1";
    case 3: return "4800,N,8,2";
    default: return "";
    }
}

// The cells are numbered differently from PoleSettingsText: 9600 baud is cell 5 here and cell 0
// there.
std::string DrawerSettingsText(int cell) {
    switch (cell) {
    case 0: return "110,N,8,1";
    case 1: return "300,N,8,1";
    case 2: return "1200,N,8,1";
    case 3: return "2400,N,8,1";
    case 4: return "4800,N,8,1";
    case 5: return "9600,N,8,1";
    default: return "";
    }
}

std::vector<std::string> PoleWrites(RegisterState& st, int16_t kind, Money amount) {
    const int model = st.Settings.cell(SysDefCell::PoleType);
    if (model < PoleType::Ultimate || model > PoleType::CD5111) return {};

    // Every text of the call is built before the first write: a text too wide sends nothing at all.
    std::string description;
    const int line = st.TransHeader.CurrentLine;
    // A current line outside the slots leaves the description empty instead of reading past the
    // array. Conversion comes before the cuts to 20 or 16, so those count the bytes sent.
    if (line >= 0 && line < kLineSlots) description = rt::ToAnsi(st.SaleLine.DescriptionOne[static_cast<size_t>(line)]);
    const std::string amountText = rt::ToAnsi(rt::Format(amount, st.Station.MoneyFormat));
    const std::string line1 = rt::ToAnsi(st.MiscText.PoleLine1);
    const std::string line2 = rt::ToAnsi(st.MiscText.PoleLine2);
    const std::string CR = "\r";

    std::vector<std::string> w;
    if (model == PoleType::Ultimate || model == PoleType::CD5220) {
        // The width is tested before the kind is looked at, so an amount text over 19 bytes sends
        // nothing for Idle and Clear either.
        auto a19 = RightAligned(amountText, 19);
        if (!a19) return {};
        const std::string d20 = First(description, 20);
        if (model == PoleType::Ultimate) {
            w.push_back(Bytes({0x14}));
            const std::string home = Bytes({0x12, 0x0A});
            switch (kind) {
            case PoleKind::CurrentLine:
                w.insert(w.end(), {home, home, Bytes({0x10, 0x00}), d20, Bytes({0x10, 0x14}), *a19});
                break;
            case PoleKind::TotalDue:
                // "Total" and 14 characters make 19, so the amount ends in the same column as on a
                // sale line. A 6-character amount has 13 blanks in a19, of which Last keeps 8.
                w.insert(w.end(), {home, home, Bytes({0x10, 0x00}), "Total" + Last(*a19, 14)});
                break;
            case PoleKind::Change:
                w.insert(w.end(), {home, home, Bytes({0x10, 0x00}), "Change" + Last(*a19, 13)});
                break;
            case PoleKind::Idle: {
                // The second line is cut for good: later calls show the cut text too.
                if (rt::Len(st.MiscText.PoleLine2) > 19) st.MiscText.PoleLine2 = rt::Left(st.MiscText.PoleLine2, 19);
                // line2 was converted before the cut above, so the shortened text is converted
                // afresh.
                w.insert(w.end(), {home, home, Bytes({0x10, 0x00}), line1, Bytes({0x10, 0x14}),
                                   rt::ToAnsi(st.MiscText.PoleLine2)});
                break;
            }
            case PoleKind::Clear: w.insert(w.end(), {home, home}); break;
            default: break;
            }
            return w;
        }
        const std::string clear = Bytes({0x0C});
        switch (kind) {
        case PoleKind::CurrentLine: w = {clear, d20, Bytes({0x0B}), Bytes({0x0A}), *a19}; break;
        case PoleKind::TotalDue: w = {clear, "Total" + Last(*a19, 14)}; break;
        case PoleKind::Change: w = {clear, "Change" + Last(*a19, 13)}; break;
        case PoleKind::Idle: w = {clear, line1, Bytes({0x0B}), Bytes({0x0A}), line2}; break;
        case PoleKind::Clear: w = {clear}; break;
        default: break;
        }
        return w;
    }
    if (model == PoleType::Aedex) {
        auto a16 = RightAligned(amountText, 16);
        if (!a16) return {};
        // The carriage return ends the string and is not counted in the 16 columns.
        const std::string A16 = *a16 + CR;
        const std::string D16 = First(description, 16) + CR;
        switch (kind) {
        case PoleKind::CurrentLine: w = {"!#1" + D16, "!#2" + A16}; break;
        case PoleKind::TotalDue: w = {"!#1Total:" + CR, "!#2" + A16}; break;
        case PoleKind::Change: w = {"!#1Change:" + CR, "!#2" + A16}; break;
        // Both idle texts go out as one string with a single blank at the join: "WELCOME  " and "
        // BACK" give "WELCOME BACK".
        case PoleKind::Idle: w = {"!#4" + rt::RTrim(line1) + " " + rt::LTrim(line2) + CR, "!#2 " + CR}; break;
        case PoleKind::Clear: w = {"!#1 " + CR, "!#2 " + CR}; break;
        default: break;
        }
        return w;
    }
    // CD-5111: amounts as cent digits.
    const std::string C = CentsDigits(amount);
    const std::string clear = Bytes({0x0C});
    const std::string mode = Bytes({0x1B, 0x2E, 0x09, 0x01});
    const std::string home = Bytes({0x1B, 0x13});
    switch (kind) {
    case PoleKind::CurrentLine: w = {clear, mode, home, C}; break;
    // The extra blank evens out the width: TOTAL with 1250 takes 6 + 1 + 4 = 11 characters, and
    // with 12345 it takes 6 + 5 = 11. CHANGE is one letter longer, so its blank is dropped from 4
    // digits on.
    case PoleKind::TotalDue: w = {clear, mode, home, std::string("TOTAL ") + (C.size() < 5 ? " " : ""), C}; break;
    case PoleKind::Change: w = {clear, mode, home, std::string("CHANGE ") + (C.size() < 4 ? " " : ""), C}; break;
    case PoleKind::Idle: w = {clear, home, First(line1, 11)}; break;
    case PoleKind::Clear: w = {clear}; break;
    default: break;
    }
    return w;
}

// True also when there was nothing to write; false means that an error stopped the call. The
// monitor is refreshed first, so an error there keeps the pole from being written too.
bool PoleDisplay(RegisterState& st, StationDevices& devices, int16_t kind, Money amount) {
    try {
        // Multimon empties the hook when it unloads, hence the second test.
        if (st.Station.CustomerDisplayOn == 1 && devices.MultiMonitorDisplay) devices.MultiMonitorDisplay();
        for (const std::string& bytes : PoleWrites(st, kind, amount)) devices.MSComm2.Output(bytes);
        return true;
    } catch (const rt::RuntimeError&) {
        // The display keeps what reached it; the caller goes on.
    } catch (const std::exception&) {
    }
    return false;
}

PoleScreenLines OnScreenPoleLines(const RegisterState& st, int16_t kind, Money amount) {
    PoleScreenLines l;
    const std::string amountText = rt::Format(amount, st.Station.MoneyFormat);
    std::string description;
    const int line = st.TransHeader.CurrentLine;
    if (line >= 0 && line < kLineSlots) description = rt::Left(st.SaleLine.DescriptionOne[static_cast<size_t>(line)], 25);
    switch (kind) {
    case PoleKind::CurrentLine:
        l.Upper = description;
        l.Lower = amountText;
        break;
    case PoleKind::TotalDue:
        l.Upper = "";
        l.Lower = "TOTAL" + std::string(10, ' ') + amountText;
        break;
    case PoleKind::Change:
        l.Upper = "";
        l.Lower = "CHANGE" + std::string(10, ' ') + amountText;
        break;
    case PoleKind::Idle:
        // Only this kind sets the alignment; the others keep the defaults of PoleScreenLines.
        l.UpperAlign = l.LowerAlign = PoleAlign::Centre;
        l.Upper = rt::Trim(st.MiscText.PoleLine1);
        l.Lower = rt::Trim(st.MiscText.PoleLine2);
        break;
    case PoleKind::Clear:
        l.Upper = "";
        l.Lower = "";
        break;
    default: break;
    }
    return l;
}

void PoleDisplay(RegisterState& st, StationDevices& devices, OnScreenPole& screen, int16_t kind, Money amount) {
    // After a failed call the screen lines are not updated. A model without a pole is no failure:
    // PoleWrites returns an empty list and the screen lines still follow.
    if (!PoleDisplay(st, devices, kind, amount)) return;
    if (st.StationSettings.CustomerDisplayScreen() != 1) return;
    // An error while drawing stops here, so the caller carries on with the sale.
    try {
        screen.ShowPoleLines(OnScreenPoleLines(st, kind, amount));
    } catch (const std::exception&) {
    }
}
