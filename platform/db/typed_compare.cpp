#include "platform/db/typed_compare.h"

#include <cctype>
#include <optional>
#include <string>

#include "platform/runtime/errors.h"

namespace db {

namespace {

enum class ValueKind { Text, Number };

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The kind of values field `name` holds in every table that has it; nullopt when none has it or two
// disagree.
std::optional<ValueKind> KindOfField(std::string_view name, const std::vector<TableDef>& tables) {
    std::optional<ValueKind> kind;
    const std::string wanted = Lower(name);
    for (const TableDef& t : tables) {
        for (const FieldDef& f : t.fields) {
            if (Lower(f.name) != wanted) continue;
            ValueKind k;
            const int code = static_cast<int>(f.type);
            if (f.type == FieldType::Text || f.type == FieldType::Memo) {
                k = ValueKind::Text;
            } else if (code >= 1 && code <= 8) {
                k = ValueKind::Number;  // Yes/No, the numbers and dates take no quoted text
            } else {
                return std::nullopt;
            }
            if (kind && *kind != k) return std::nullopt;
            kind = k;
        }
    }
    return kind;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// After position i: blanks skipped.
size_t SkipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

// The end of a quoted literal that starts at i (a doubled quote stays inside), or npos.
size_t QuotedEnd(std::string_view s, size_t i) {
    const char q = s[i];
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != q) continue;
        if (j + 1 < s.size() && s[j + 1] == q) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return std::string_view::npos;
}

// The comparison operator at i, its length (0 when there is none).
size_t OperatorAt(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    if (i + 1 < s.size()) {
        const std::string_view two = s.substr(i, 2);
        if (two == "<>" || two == "<=" || two == ">=") return 2;
    }
    return s[i] == '=' || s[i] == '<' || s[i] == '>' ? 1 : 0;
}

// The kind of the literal at i: a quoted text, or a plain number (a sign, digits, a point) that no
// letter, digit or bracket follows.
std::optional<ValueKind> LiteralAt(std::string_view s, size_t i) {
    if (i >= s.size()) return std::nullopt;
    if (s[i] == '\'' || s[i] == '"') return QuotedEnd(s, i) == std::string_view::npos ? std::nullopt
                                                                                       : std::optional(ValueKind::Text);
    size_t j = i;
    if (s[j] == '-' || s[j] == '+') ++j;
    bool digits = false;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) {
        digits = digits || s[j] != '.';
        ++j;
    }
    if (!digits) return std::nullopt;
    if (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '[' ||
                         s[j] == '#' || s[j] == '(' || s[j] == '$'))
        return std::nullopt;
    // An expression such as 5 * [Qty] is not a literal comparison.
    const size_t k = SkipBlanks(s, j);
    if (k < s.size() && std::string_view("+-*/\\&^").find(s[k]) != std::string_view::npos) return std::nullopt;
    return ValueKind::Number;
}

}  // namespace

void CheckTypedComparisons(std::string_view sql, const std::vector<TableDef>& tables) {
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const size_t end = QuotedEnd(sql, i);
            if (end == std::string_view::npos) return;
            i = end;
            continue;
        }
        if (c != '[') {
            ++i;
            continue;
        }
        const size_t close = sql.find(']', i + 1);
        if (close == std::string_view::npos) return;
        const std::string_view name = sql.substr(i + 1, close - i - 1);
        i = close + 1;
        // [Table].[Field]: the field is the name that counts.
        if (i < sql.size() && sql[i] == '.') continue;
        const size_t op = SkipBlanks(sql, i);
        const size_t opLength = OperatorAt(sql, op);
        if (opLength == 0) continue;
        const std::optional<ValueKind> literal = LiteralAt(sql, SkipBlanks(sql, op + opLength));
        if (!literal) continue;
        const std::optional<ValueKind> field = KindOfField(name, tables);
        if (field && *field != *literal) throw rt::RuntimeError(13, "Type mismatch");
    }
}

}  // namespace db
