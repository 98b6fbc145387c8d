/*
 * Writes a name or a single value as SQL text that the translator's tokenizer can read back, and
 * fails on whatever has no such spelling.
 */
#include "platform/db/sql_text.h"

#include <cmath>

#include "platform/db/db_errors.h"

namespace db {

std::string SqlName(std::string_view name) {
    // An empty name fails too, because the tokenizer takes [] as a syntax error.
    if (name.empty() || name.find(']') != std::string_view::npos) Fail(err::kInvalidName, name);
    return "[" + std::string(name) + "]";
}

std::string SqlLiteral(const Variant& value) {
    switch (value.kind()) {
        case VarKind::Null: return "Null";
        case VarKind::Boolean: return value.toBool() ? "True" : "False";
        case VarKind::Date: return "#" + value.toText() + "#";
        case VarKind::Text: {
            std::string out = "'";
            for (char c : value.toText()) {
                // it's becomes 'it''s'; a lone quote would end the literal early.
                if (c == '\'') out += '\'';
                out += c;
            }
            return out + "'";
        }
        case VarKind::Binary: Fail(13);
        case VarKind::Single:
        case VarKind::Double:
            // Infinity and NaN have no numeral in SQL, so they fail as overflow.
            if (!std::isfinite(value.toDouble())) Fail(6);
            return value.toText();
        default: return value.toText();
    }
}

}  // namespace db
