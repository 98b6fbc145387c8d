/*
 * Text, money and placement helpers for the office's windows; some tell the user of a problem in a
 * message box, the others only compute from their arguments. Both SQL quotings are two passes of
 * ReplaceText.
 */
#include "office/core/helpers.h"

#include "common/printchoice.h"
#include "common/settingsfiles.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "platform/ui/prompts.h"

namespace office {

std::optional<std::string> ReplaceText(const std::optional<std::string>& text, const std::string& find,
                                       const std::string& replacement, int compare) {
    if (!text) return std::nullopt;
    std::string s = *text;
    // An empty find matches at every position, so the loop below would never end.
    if (find.empty()) return s;
    (void)compare;  // the callers compare character for character
    size_t p = s.find(find);
    while (p != std::string::npos) {
        s.replace(p, find.size(), replacement);
        // The search goes on behind the inserted text: "'" replaced by "''" would otherwise find
        // its own apostrophes again without end.
        p = s.find(find, p + replacement.size());
    }
    return s;
}

// Apostrophes go first, because the bar's replacement holds apostrophes that must stay single:
// "a|b" becomes "a' & chr(124) & 'b".
std::optional<std::string> SqlQuoteBar(const std::optional<std::string>& text) {
    return ReplaceText(ReplaceText(text, "'", "''", 0), "|", "' & chr(124) & '", 0);
}

std::optional<std::string> SqlQuoteChr(const std::optional<std::string>& text) {
    return ReplaceText(ReplaceText(text, "'", "' & chr(39) & '", 0), "|", "' & chr(124) & '", 0);
}

Money NumberCheck(Money amount) {
    // The ends are not symmetric: 1,000,000 passes, -1,000,000 does not.
    if (amount >= Money::fromWhole(-999999) && amount <= Money::fromCents(999999999)) return amount;
    ui::MsgBox(rt::Str(amount) + "\nThis number is too large or too small.\nPlease check the number and enter again.",
               ui::vbOKOnly + ui::vbCritical, "Illegal Numeric Expression");
    return Money();
}

bool TestTaxFile(OfficeState& st) {
    const int64_t allowance = st.StationSettings.RetryCount;
    // The tax window shows what a damaged file gives, and the defaults for the rest.
    static const std::string damaged = "The taxes are taken from it as far as it goes; the rest keep their defaults.";
    return suite::TestTaxFile(st, {allowance + 1001, allowance, rt::kRegisterWaitMin, rt::kRegisterWaitMax}, &damaged);
}

Placement FullScreenPlacement(int screenWidthPx, int screenHeightPx, int workWidthPx, int workHeightPx,
                              int windowWidthTw, int windowHeightTw, int mainTopTw) {
    constexpr int kTw = 15;
    Placement p;
    if (screenHeightPx >= 481) {
        // A window 9000 twips wide on a 1024-pixel screen gets left (15360 - 9000) / 2 = 3180.
        p.left = (screenWidthPx * kTw - windowWidthTw) / 2;
        p.top = (screenHeightPx * kTw - windowHeightTw) / 2;
        return p;
    }
    p.left = kTw * workWidthPx / 2 - windowWidthTw / 2;
    p.top = kTw * workHeightPx / 2 - windowHeightTw / 2;
    if (p.left < 0) p.left = 0;
    // A top from -20 to -1 stays as computed.
    if (p.top < -20) p.top = mainTopTw + 80;
    return p;
}

std::string PlainCaption(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A doubled mark stands for one real "&": "A && B" gives "A & B".
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

void PrinterChoiceNotKept(const OfficeState& st) {
    ui::MsgBox("The printer chosen in Print Setup was not kept for the next time: " + suite::PrinterChoicesPath(st) +
                   " could not be written.  Choose it again in Print Setup then.",
               ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
}

}  // namespace office
