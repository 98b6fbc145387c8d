/*
 * Doubles each apostrophe, so O'Neil becomes O''Neil; adding enclosing quotes is left to the
 * caller.
 */
#include "common/posboth.h"

namespace suite {

std::string SqlQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

}  // namespace suite
