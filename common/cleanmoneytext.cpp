/*
 * Rewrites typed money text in place so that it ends up numeric, falling back to its leading
 * number, then to "0".
 */
#include <cmath>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"
#include "platform/runtime/strings.h"

namespace suite {

void CleanMoneyText(std::string& text) {
    // Counted before the commas go, so "1,000,000,000.00" (16 characters) becomes "0".
    if (rt::Len(text) > 14) {
        text = "0";
        return;
    }
    text = rt::Replace(text, ",", "");
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    if (rt::IsNumeric(text)) return;
    try {
        // "1,250 ea" arrives as "1250 ea" and yields 1250.
        const double v = rt::Val(text);
        if (std::isfinite(v)) {
            std::string leading = Money::fromDouble(v).toString();
            if (rt::IsNumeric(leading)) {
                text = std::move(leading);
                return;
            }
        }
    } catch (const rt::RuntimeError&) {
    }
    text = "0";
}

}  // namespace suite
