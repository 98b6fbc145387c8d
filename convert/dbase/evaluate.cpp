// DBEvaluate: arithmetic text with + - * / \ MOD and parentheses. Every intermediate result goes back
// into the text as its number text, and the operands are read from the text again.
#include <cmath>
#include <string>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/strings.h"

namespace dbase {

namespace {

using detail::NumberText;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text that is its own number text, or "+" followed by it.
bool PlainNumber(const std::string& t) {
    const std::string n = NumberText(rt::Val(t));
    return t == n || t == "+" + n;
}

// The start of the number that ends just before `end`: digits, ".", "D" or "E" with its sign, and a leading
// sign that does not follow a digit or ".".
size_t LeftOperandStart(const std::string& t, size_t end) {
    size_t k = end;
    while (k > 0) {
        const char c = t[k - 1];
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'D') {
            --k;
        } else if (c == '+' || c == '-') {
            if (k >= 2 && (t[k - 2] == 'E' || t[k - 2] == 'D')) {
                --k;  // an exponent's sign
                continue;
            }
            if (k < 2 || !(IsDigit(t[k - 2]) || t[k - 2] == '.')) --k;  // the number's own sign
            break;
        } else {
            break;
        }
    }
    return k;
}

// The end of the number that starts at `start` (a sign allowed).
size_t RightOperandEnd(const std::string& t, size_t start) {
    size_t k = start;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    while (k < t.size()) {
        const char c = t[k];
        if (IsDigit(c) || c == '.') {
            ++k;
        } else if (c == 'E' || c == 'D') {
            ++k;
            if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        } else {
            break;
        }
    }
    return k;
}

// A whole number as the integer operators take it: halves to the even neighbour, within 32 bits.
double WholeOperand(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw rt::RuntimeError(rt::err::kOverflow);
    return r;
}

double Apply(std::string_view op, double left, double right) {
    if (op == "*") return left * right;
    if (op == "/") {
        if (right == 0) throw rt::RuntimeError(rt::err::kDivisionByZero);
        return left / right;
    }
    if (op == "+") return left + right;
    if (op == "-") return left - right;
    const double l = WholeOperand(left), r = WholeOperand(right);
    if (r == 0) throw rt::RuntimeError(rt::err::kDivisionByZero);
    return op == "\\" ? std::trunc(l / r) : std::fmod(l, r);
}

// Replaces the operator at `at` (of `length` characters) and its two operands by the result's number text.
void Reduce(std::string& t, size_t at, size_t length) {
    const size_t from = LeftOperandStart(t, at);
    const size_t to = RightOperandEnd(t, at + length);
    const double left = rt::Val(t.substr(from, at - from));
    const double right = rt::Val(t.substr(at + length, to - at - length));
    t.replace(from, to - from, NumberText(Apply(std::string_view(t).substr(at, length), left, right)));
}

}  // namespace

double DBEvaluate(std::string_view text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;

    for (size_t open = t.find('('); open != std::string::npos; open = t.find('(', open)) {
        size_t close = open;
        for (int depth = 0; close < t.size(); ++close) {
            if (t[close] == '(') ++depth;
            else if (t[close] == ')' && --depth == 0) break;
        }
        if (close >= t.size()) throw rt::RuntimeError(rt::err::kInvalidCall);  // no ")" closes it
        const std::string inner = t.substr(open + 1, close - open - 1);
        const std::string value = NumberText(PlainNumber(inner) ? rt::Val(inner) : DBEvaluate(inner));
        t.replace(open, close - open + 1, value);
        open += value.size();
    }
    if (PlainNumber(t)) return rt::Val(t);

    // Multiplication level: the leftmost operator before the last character.
    for (;;) {
        size_t at = std::string::npos, length = 1;
        for (const char* op : {"*", "/", "\\", "MOD"}) {
            const size_t p = t.find(op);
            if (p != std::string::npos && p + 1 < t.size() && p < at) {
                at = p;
                length = std::char_traits<char>::length(op);
            }
        }
        if (at == std::string::npos) break;
        if (at == 0) throw rt::RuntimeError(142);
        Reduce(t, at, length);
    }
    // Addition level: a "+" not after an exponent letter, or a "-" after a digit.
    for (;;) {
        size_t at = std::string::npos;
        for (size_t i = 1; i < t.size(); ++i) {
            if ((t[i] == '+' && t[i - 1] != 'D' && t[i - 1] != 'E') || (t[i] == '-' && IsDigit(t[i - 1]))) {
                at = i;
                break;
            }
        }
        if (at == std::string::npos) break;
        Reduce(t, at, 1);
    }
    if (!PlainNumber(t)) throw rt::RuntimeError(status::kBadOperator);
    return rt::Val(t);
}

}  // namespace dbase
