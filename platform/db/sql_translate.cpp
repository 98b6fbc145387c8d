#include "platform/db/sql_translate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/db_errors.h"
#include "platform/db/sql_functions.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"

namespace db {

namespace {

// Error numbers of the translator.
constexpr int kSyntaxError = 3075;
constexpr int kUndefinedFunction = 3085;
constexpr int kNotAStatement = 3129;
constexpr int kTextAfterStatement = 3142;
constexpr int kUnknownTable = 3078;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Word, Name, String, Number, Date, Param, Op };

struct Token {
    Tok type = Tok::End;
    std::string text;  // Word: as written; Name: inside the brackets; String: the value; Date: ISO text
    size_t pos = 0;    // offset in the source
    int param = -1;    // Param: which parameter of the source it is, from 0
};

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

[[noreturn]] void FailWithText(int number, std::string text) { throw rt::RuntimeError(number, std::move(text)); }

std::string Snippet(std::string_view src, size_t from) {
    std::string_view s = src.substr(std::min(from, src.size()));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    if (s.size() > 80) {
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        return std::string(s.substr(0, cut)) + "...";
    }
    return std::string(s);
}

// `engine`: SQLite's text, where "double quotes" hold a name.
std::vector<Token> Tokenize(std::string_view src, bool engine) {
    std::vector<Token> out;
    int params = 0;
    size_t i = 0;
    const size_t n = src.size();
    auto syntax = [&](size_t at) {
        FailWithText(kSyntaxError, "Syntax error in query expression '" + Snippet(src, at) + "'.");
    };
    // A NUL ends the text an engine reads: what stood after it would be lost, quoted or not.
    if (const size_t nul = src.find('\0'); nul != std::string_view::npos) syntax(nul);
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (std::isspace(c)) { ++i; continue; }
        Token t;
        t.pos = i;
        if (c == '[') {
            size_t end = src.find(']', i + 1);
            if (end == std::string_view::npos || end == i + 1) syntax(i);
            t.type = Tok::Name;
            t.text = std::string(src.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\'' || c == '"') {
            char q = static_cast<char>(c);
            std::string value;
            size_t j = i + 1;
            for (;;) {
                if (j >= n) syntax(i);
                if (src[j] == q) {
                    if (j + 1 < n && src[j + 1] == q) { value += q; j += 2; continue; }
                    break;
                }
                value += src[j++];
            }
            t.type = engine && q == '"' ? Tok::Name : Tok::String;
            t.text = std::move(value);
            i = j + 1;
        } else if (c == '#') {
            size_t end = src.find('#', i + 1);
            if (end == std::string_view::npos) syntax(i);
            auto d = ReadDateText(src.substr(i + 1, end - i - 1));
            if (!d)
                FailWithText(kSyntaxError, "Syntax error in date in query expression '" +
                                       std::string(src.substr(i, end - i + 1)) + "'.");
            t.type = Tok::Date;
            t.text = rt::ToIso(*d);
            i = end + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(src[i + 1])))) {
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(src[j]))) ++j;
            if (j < n && src[j] == '.') {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(src[j]))) ++j;
            }
            if (j < n && (src[j] == 'e' || src[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (src[k] == '+' || src[k] == '-')) ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(src[k]))) {
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(src[j]))) ++j;
                }
            }
            if (j < n && IsWordChar(static_cast<unsigned char>(src[j]))) syntax(i);
            t.type = Tok::Number;
            t.text = std::string(src.substr(i, j - i));
            i = j;
        } else if (c == '?' || ((c == ':' || c == '@') && i + 1 < n &&
                                IsWordStart(static_cast<unsigned char>(src[i + 1])))) {
            // A parameter the caller binds: ?, ?NNN, :name, @name.
            size_t j = i + 1;
            if (c == '?')
                while (j < n && std::isdigit(static_cast<unsigned char>(src[j]))) ++j;
            else
                while (j < n && IsWordChar(static_cast<unsigned char>(src[j]))) ++j;
            t.type = Tok::Param;
            t.text = std::string(src.substr(i, j - i));
            t.param = params++;
            i = j;
        } else if (IsWordStart(c)) {
            size_t j = i;
            while (j < n && IsWordChar(static_cast<unsigned char>(src[j]))) ++j;
            if (j < n && src[j] == '$') ++j;  // Left$, Mid$ …
            t.type = Tok::Word;
            t.text = std::string(src.substr(i, j - i));
            i = j;
        } else {
            static const char* const kTwo[] = {"<=", ">=", "<>"};
            t.type = Tok::Op;
            bool two = false;
            for (const char* op : kTwo) {
                if (src.substr(i, 2) == op) { t.text = op; i += 2; two = true; break; }
            }
            if (!two) {
                if (std::string_view("=<>+-*/\\^&(),.!;").find(static_cast<char>(c)) == std::string_view::npos)
                    syntax(i);
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            }
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.type = Tok::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Expressions

struct Expr;
using ExprP = std::unique_ptr<Expr>;

enum class EK {
    Number, String, Date, Bool, Null, Param, Column, Call, Unary, Binary, Like, Between, In, IsNull, Exists, SubQuery,
    Case, Row
};

struct Expr {
    EK kind;
    std::string text;                // number text, text value, ISO date, function or operator name
    std::vector<std::string> parts;  // a column's qualified name ("*" may end it)
    std::vector<ExprP> args;         // operands, arguments, IN list
    bool negated = false;            // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    std::string sub;                 // a translated subquery (IN, EXISTS, scalar)
    int boolValue = 0;
    int height = 1;                  // levels of operands below and including this one
    bool hasOperand = false;         // CASE x WHEN …
    bool hasElse = false;            // CASE … ELSE
    std::optional<std::string> escape;  // LIKE … ESCAPE 'c' (SQLite's text)
};

ExprP Make(EK kind, std::string text = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->text = std::move(text);
    return e;
}

// SQLite's binding strengths, loosest first.
enum Prec { kOr = 1, kAnd, kNot, kEq, kRel, kBit, kAdd, kMul, kConcat, kUnary, kCollate, kPrimary };

struct Out {
    std::string text;
    int prec = kPrimary;
    bool boolean = false;  // a truth value 1/0 as SQLite gives it
    bool column = false;   // a plain column reference
    bool number = false;   // a numeric literal
    bool textual = false;  // a text column of the definitions or a text literal (server)
    bool numeric = false;  // a number column of the definitions (server)
};

std::string Wrap(const Out& o, int minPrec) { return o.prec < minPrec ? "(" + o.text + ")" : o.text; }

// A truth value used as a value becomes -1/0, as the dialect gives it.
Out SqliteValue(Out o) {
    if (!o.boolean) return o;
    Out v;
    v.text = "-(" + o.text + ")";
    v.prec = kUnary;
    return v;
}

// A text literal: quotes doubled, which is all SQLite reads in one. `escapes`: the server's form, which
// holds a backslash as itself however the server is set to read its literals.
std::string QuoteText(std::string_view s, bool escapes = false) {
    const bool backslash = escapes && s.find('\\') != std::string_view::npos;
    std::string out = backslash ? "E'" : "'";
    for (char c : s) {
        if (c == '\'' || (backslash && c == '\\')) out += c;
        out += c;
    }
    out += '\'';
    return out;
}

// A name in brackets. A bracketed name ends at its first "]", so a name holding one (only a quoted alias
// can) or none at all is refused: the rest of it would be read as SQL of its own.
std::string QuoteName(std::string_view name) {
    if (name == "*") return "*";
    if (name.empty() || name.find(']') != std::string_view::npos) Fail(err::kInvalidName, name);
    return "[" + std::string(name) + "]";
}

std::string PgQuote(std::string_view name) {
    if (name == "*") return "*";
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Words of SQLite's text that end an expression or a name there.
bool IsEngineWord(const std::string& u) {
    static const char* const kWords[] = {"LIMIT", "OFFSET", "ESCAPE", "COLLATE", "CASE", "WHEN", "THEN", "ELSE",
                                         "END", "CAST", "RETURNING", "NULLS", "FOR"};
    for (const char* w : kWords)
        if (u == w) return true;
    return false;
}

// The functions the translator's SQLite text calls besides those of the dialect's names.
bool IsOperatorFunction(const std::string& lower) {
    static const char* const kNames[] = {"pos_concat", "pos_add", "pos_sub", "pos_div", "pos_idiv",
                                         "pos_mod", "pos_pow", "pos_like"};
    for (const char* n : kNames)
        if (lower == n) return true;
    return false;
}

std::string LowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Functions: the dialect's name, what SQLite runs, and how many arguments it takes.
struct FunctionDef {
    const char* name;
    const char* sql;
    int minArgs;
    int maxArgs;
};

constexpr FunctionDef kFunctions[] = {
    // Text.
    {"LEFT", "pos_left", 2, 2}, {"RIGHT", "pos_right", 2, 2}, {"MID", "pos_mid", 2, 3},
    {"LEN", "pos_len", 1, 1}, {"UCASE", "pos_ucase", 1, 1}, {"LCASE", "pos_lcase", 1, 1},
    {"TRIM", "pos_trim", 1, 1}, {"LTRIM", "pos_ltrim", 1, 1}, {"RTRIM", "pos_rtrim", 1, 1},
    {"SPACE", "pos_space", 1, 1}, {"STRING", "pos_string", 2, 2}, {"REPLACE", "pos_replace", 3, 3},
    {"INSTR", "pos_instr", 2, 3}, {"STRCOMP", "pos_strcomp", 2, 3}, {"STRREVERSE", "pos_strreverse", 1, 1},
    {"CHR", "pos_chr", 1, 1}, {"ASC", "pos_asc", 1, 1}, {"STR", "pos_str", 1, 1},
    {"FORMAT", "pos_format", 1, 2}, {"FORMATNUMBER", "pos_formatnumber", 1, 2},
    {"FORMATCURRENCY", "pos_formatcurrency", 1, 2}, {"FORMATPERCENT", "pos_formatpercent", 1, 2},
    {"MONTHNAME", "pos_monthname", 1, 2}, {"WEEKDAYNAME", "pos_weekdayname", 1, 3}, {"HEX", "pos_hex", 1, 1},
    {"OCT", "pos_oct", 1, 1},
    // Numbers and conversions.
    {"VAL", "pos_val", 1, 1}, {"CSTR", "pos_cstr", 1, 1}, {"CCUR", "pos_ccur", 1, 1},
    {"CDBL", "pos_cdbl", 1, 1}, {"CSNG", "pos_csng", 1, 1}, {"CLNG", "pos_clng", 1, 1},
    {"CINT", "pos_cint", 1, 1}, {"CBYTE", "pos_cbyte", 1, 1}, {"CBOOL", "pos_cbool", 1, 1},
    {"CDATE", "pos_cdate", 1, 1}, {"CVDATE", "pos_cdate", 1, 1}, {"INT", "pos_int", 1, 1},
    {"FIX", "pos_fix", 1, 1}, {"ABS", "pos_abs", 1, 1}, {"SGN", "pos_sgn", 1, 1},
    {"ROUND", "pos_round", 1, 2}, {"SQR", "pos_sqr", 1, 1}, {"ISNUMERIC", "pos_isnumeric", 1, 1},
    {"ISDATE", "pos_isdate", 1, 1},
    // Dates.
    {"DATE", "pos_date", 0, 0}, {"NOW", "pos_now", 0, 0}, {"TIME", "pos_time", 0, 0},
    {"YEAR", "pos_year", 1, 1}, {"MONTH", "pos_month", 1, 1}, {"DAY", "pos_day", 1, 1},
    {"HOUR", "pos_hour", 1, 1}, {"MINUTE", "pos_minute", 1, 1}, {"SECOND", "pos_second", 1, 1},
    {"WEEKDAY", "pos_weekday", 1, 2}, {"DATEVALUE", "pos_datevalue", 1, 1},
    {"TIMEVALUE", "pos_timevalue", 1, 1}, {"DATESERIAL", "pos_dateserial", 3, 3},
    {"TIMESERIAL", "pos_timeserial", 3, 3}, {"DATEADD", "pos_dateadd", 3, 3},
    {"DATEDIFF", "pos_datediff", 3, 3}, {"DATEPART", "pos_datepart", 2, 2},
    // Aggregates.
    {"SUM", "SUM", 1, 1}, {"AVG", "AVG", 1, 1}, {"MIN", "MIN", 1, 1}, {"MAX", "MAX", 1, 1},
    {"COUNT", "COUNT", 1, 1}, {"FIRST", "pos_first", 1, 1}, {"LAST", "pos_last", 1, 1},
    {"STDEV", "pos_stdev", 1, 1}, {"STDEVP", "pos_stdevp", 1, 1}, {"VAR", "pos_var", 1, 1},
    {"VARP", "pos_varp", 1, 1},
};

const FunctionDef* FindFunction(const std::string& upperName) {
    for (const auto& f : kFunctions)
        if (upperName == f.name) return &f;
    return nullptr;
}

// Words that end an expression or start a clause; they are never column names unless bracketed.
bool IsReserved(const std::string& u) {
    static const char* const kWords[] = {
        "SELECT", "DISTINCT", "DISTINCTROW", "TOP", "PERCENT", "FROM", "WHERE", "GROUP", "BY", "HAVING",
        "ORDER", "ASC", "DESC", "AS", "INTO", "IN", "INSERT", "VALUES", "UPDATE", "SET", "DELETE",
        "INNER", "LEFT", "RIGHT", "OUTER", "JOIN", "ON", "UNION", "AND", "OR", "NOT", "XOR", "EQV",
        "IMP", "MOD", "LIKE", "BETWEEN", "IS", "NULL", "TRUE", "FALSE", "YES", "NO", "EXISTS", "ALL",
        "WITH"};
    for (const char* w : kWords)
        if (u == w) return true;
    return false;
}

// A LIKE pattern of the dialect: * any run, ? one character, # one digit, [a-z] / [!a-z] classes.
// Gives the equivalent SQLite LIKE pattern when the pattern uses no # and no real class (both ignore
// case), no character beyond ASCII (SQLite's LIKE ignores the case of ASCII letters only), and no * before
// its end: SQLite's LIKE tries every place for a * inside the pattern, in time that multiplies the text's
// length by the pattern's, inside one call that nothing can stop; pos_like finds such a pattern's runs in
// linear time and stops with its statement. False means the pattern needs pos_like.
bool ToSqliteLike(const std::string& pattern, std::string& like, bool& escaped) {
    like.clear();
    escaped = false;
    bool star = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '*') {
            like += '%';
            star = true;
            continue;
        }
        if (star || static_cast<unsigned char>(c) >= 0x80) return false;
        if (c == '?') { like += '_'; continue; }
        if (c == '#') return false;
        if (c == '[') {
            // [*] [?] [#] [[] stand for the character itself; anything else is a real class.
            if (i + 2 < pattern.size() && pattern[i + 2] == ']' &&
                std::string_view("*?#[").find(pattern[i + 1]) != std::string_view::npos) {
                c = pattern[i + 1];
                i += 2;
            } else {
                return false;
            }
        }
        if (c == '%' || c == '_' || c == '\\') {
            like += '\\';
            escaped = true;
        }
        like += c;
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view src) : src_(src), toks_(Tokenize(src, false)) {}
    // SQLite's text read for the server.
    Parser(std::string_view src, const ServerNames& names) : src_(src), toks_(Tokenize(src, true)), pg_(true) {
        schema_ = names.schema;
        confined_ = names.confined;
        for (size_t i = 0; i < names.tables.size(); ++i) {
            tables_.emplace(Upper(names.tables[i]), names.tables[i]);
            if (i < names.tableColumns.size()) tableColumns_.emplace(Upper(names.tables[i]), names.tableColumns[i]);
        }
        for (const auto& [c, text] : names.columns) columns_.emplace(Upper(c), std::make_pair(c, text));
        for (const std::string& c : names.numbers) numbers_.emplace(Upper(c), true);
    }

    // Counts how the statement uses the column `name` of `table` (FindColumnUse); `tables` tells how many
    // columns a * brings.
    void Watch(std::string_view table, std::string_view name, const TableColumns& tables) {
        watch_ = Upper(name);
        watchTable_ = Upper(table);
        for (const auto& [t, columns] : tables) knownColumns_.emplace(Upper(t), columns);
    }
    const ColumnUse& use() const { return use_; }
    // Whether the statement just read is one select whose every column is a plain column or a *.
    bool plainColumns() const { return plainColumns_; }

    // The parameters the translated text takes: SQLite's highest parameter number in it.
    int parameters() const { return parameters_; }
    ServerSql& server() { return server_; }

    std::string Statement() {
        std::string out = Placed(Whole());
        if (pg_ && FindMark(out, kClockMark) != std::string::npos) {
            server_.clock = parameters_ + 1;
            const std::string clock = "$" + std::to_string(server_.clock);
            for (size_t at = FindMark(out, kClockMark); at != std::string::npos; at = FindMark(out, kClockMark, at))
                out.replace(at, 1, clock);
        }
        return out;
    }
    std::string Criteria() { return Placed(Condition()); }

private:
    std::string Whole() {
        std::string out;
        server_.changes = !IsWord("SELECT");
        outerCore_ = IsWord("SELECT");
        if (IsWord("SELECT")) {
            out = Select(true);
            plainColumns_ = lastPlain_;
        } else if (IsWord("INSERT")) out = Insert();
        else if (IsWord("UPDATE")) out = Update();
        else if (IsWord("DELETE")) out = Delete();
        else
            FailWithText(kNotAStatement,
                 "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
        if (Peek().type != Tok::End && !IsOp(";")) SyntaxError();
        while (IsOp(";")) Next();
        if (Peek().type != Tok::End)
            FailWithText(kTextAfterStatement, "Characters found after end of SQL statement.");
        return out;
    }

    std::string Condition() {
        if (Peek().type == Tok::End) SyntaxError();
        ExprP e = Expression();
        if (Peek().type != Tok::End) SyntaxError();
        return Cond(Print(*e)).text;
    }

    // ----- parameters
    // While printing, each parameter is a mark naming its place in the source (parameters are never
    // quoted, so a mark cannot meet text that looks like one). Placed() puts the parameters back as
    // written when the translation holds each once and in the source's order, as almost every statement
    // does; SQLite then numbers them as the caller wrote them. A translation that repeats part of the
    // statement (TOP n PERCENT counts the rows of its own query) or moves one (the join of an UPDATE or
    // DELETE goes after its SET) gets every parameter as ?N, N the number SQLite gives it in the source,
    // so the caller's values still go where the caller wrote them.
    static constexpr char kMarkOpen = '\x01', kMarkClose = '\x02', kClockMark = '\x03', kStarMark = '\x04';
    static std::string ParamMark(int param) { return kMarkOpen + std::to_string(param) + kMarkClose; }

    // The end of the quoted text or name that starts at `at` (its closing quote or bracket), or `at` when
    // none starts there. A doubled quote inside is read as two quoted parts, which skips the same text.
    size_t PastQuoted(const std::string& text, size_t at) const {
        const char c = text[at];
        const char close = c == '\'' ? '\'' : c == '[' && !pg_ ? ']' : c == '"' && pg_ ? '"' : 0;
        if (!close) return at;
        return std::min(text.find(close, at + 1), text.size());
    }
    // Where the printer's `mark` stands in `text`, from `from` on, outside its quoted texts and names (which
    // may hold any character); npos when nowhere.
    size_t FindMark(const std::string& text, char mark, size_t from = 0) const {
        for (size_t at = from; at < text.size(); at = PastQuoted(text, at) + 1)
            if (text[at] == mark) return at;
        return std::string::npos;
    }

    std::string Placed(const std::string& text) {
        // The source's parameters in order, with SQLite's numbers: ? takes the next number, ?NNN its own,
        // :name and @name the next number the first time the name comes.
        std::vector<std::string> written;
        std::vector<int> number;
        std::vector<std::pair<std::string, int>> names;
        int highest = 0;
        for (const Token& t : toks_) {
            if (t.type != Tok::Param) continue;
            int n = 0;
            if (t.text == "?") {
                n = ++highest;
            } else if (t.text[0] == '?') {
                n = t.text.size() > 7 ? 999999 : std::stoi(t.text.substr(1));
            } else {
                for (const auto& [name, k] : names)
                    if (name == t.text) n = k;
                if (!n) names.emplace_back(t.text, n = ++highest);
            }
            highest = std::max(highest, n);
            written.push_back(t.text);
            number.push_back(n);
        }
        parameters_ = highest;
        if (written.empty()) return text;
        std::vector<std::pair<size_t, size_t>> marks;  // offset and length of each mark
        std::vector<int> order;
        for (size_t at = FindMark(text, kMarkOpen); at != std::string::npos;
             at = FindMark(text, kMarkOpen, at + 1)) {
            const size_t close = text.find(kMarkClose, at);
            marks.emplace_back(at, close - at + 1);
            order.push_back(std::stoi(text.substr(at + 1, close - at - 1)));
            at = close;
        }
        bool asWritten = order.size() == written.size();
        for (size_t k = 0; asWritten && k < order.size(); ++k) asWritten = order[k] == int(k);
        std::string out;
        size_t from = 0;
        for (size_t k = 0; k < marks.size(); ++k) {
            out.append(text, from, marks[k].first - from);
            size_t p = size_t(order[k]);
            if (pg_) out += "$" + std::to_string(number[p]);
            else out += asWritten ? written[p] : "?" + std::to_string(number[p]);
            from = marks[k].first + marks[k].second;
        }
        out.append(text, from, std::string::npos);
        return out;
    }

    // ----- token helpers
    const Token& Peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    const Token& Next() { const Token& t = toks_[pos_]; if (pos_ + 1 < toks_.size()) ++pos_; return t; }
    bool IsWord(const char* w, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.type == Tok::Word && Upper(t.text) == w;
    }
    bool IsOp(const char* op, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.type == Tok::Op && t.text == op;
    }
    bool AcceptWord(const char* w) { if (IsWord(w)) { Next(); return true; } return false; }
    bool AcceptOp(const char* op) { if (IsOp(op)) { Next(); return true; } return false; }
    void ExpectWord(const char* w) { if (!AcceptWord(w)) SyntaxError(); }
    void ExpectOp(const char* op) { if (!AcceptOp(op)) SyntaxError(); }

    [[noreturn]] void SyntaxError() const {
        size_t at = exprStart_ != std::string::npos ? exprStart_
                    : lastExprStart_ != std::string::npos ? lastExprStart_
                                                          : Peek().pos;
        std::string snippet = Snippet(src_, at);
        if (snippet.empty() || (Peek().type == Tok::End && exprStart_ == std::string::npos))
            FailWithText(kSyntaxError, "Syntax error in query. Incomplete query clause.");
        FailWithText(kSyntaxError, "Syntax error (missing operator) in query expression '" + snippet + "'.");
    }

    // A name: a bracketed name or a word that is not reserved.
    bool AtName() const {
        const Token& t = Peek();
        return t.type == Tok::Name ||
               (t.type == Tok::Word && !IsReserved(Upper(t.text)) && !(pg_ && IsEngineWord(Upper(t.text))));
    }
    std::string NameText() {
        if (!AtName()) SyntaxError();
        return Next().text;
    }

    // Nesting deep enough to exhaust the stack is refused; SQLite would refuse it anyway.
    struct Depth {
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth)
                FailWithText(kSyntaxError, "Query expression is too complex.");
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };
    static constexpr int kMaxDepth = 200;

    // ----- expressions, the dialect's binding from loosest: Imp, Eqv, Xor, Or, And, Not, comparisons,
    // &, + -, Mod, \, * /, unary -, ^.
    ExprP Expression() {
        Depth guard(*this);
        size_t saved = exprStart_;
        if (exprStart_ == std::string::npos) exprStart_ = lastExprStart_ = Peek().pos;
        ExprP e = Imp();
        exprStart_ = saved;
        return e;
    }
    // Long chains (a AND b AND …) grow the tree without nesting the parser; their height is bounded
    // as SQLite bounds it, so printing and freeing the tree stay within the stack.
    static constexpr int kMaxHeight = 500;
    static ExprP Checked(ExprP e) {
        int h = 0;
        for (const auto& a : e->args) h = std::max(h, a->height);
        e->height = h + 1;
        if (e->height > kMaxHeight) FailWithText(kSyntaxError, "Query expression is too complex.");
        return e;
    }
    ExprP Binary(const char* op, ExprP l, ExprP r) {
        ExprP e = Make(EK::Binary, op);
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return Checked(std::move(e));
    }
    ExprP Imp() {
        ExprP l = Eqv();
        while (AcceptWord("IMP")) l = Binary("IMP", std::move(l), Eqv());
        return l;
    }
    ExprP Eqv() {
        ExprP l = Xor();
        while (AcceptWord("EQV")) l = Binary("EQV", std::move(l), Xor());
        return l;
    }
    ExprP Xor() {
        ExprP l = Or();
        while (AcceptWord("XOR")) l = Binary("XOR", std::move(l), Or());
        return l;
    }
    ExprP Or() {
        ExprP l = And();
        while (AcceptWord("OR")) l = Binary("OR", std::move(l), And());
        return l;
    }
    ExprP And() {
        ExprP l = Not();
        while (AcceptWord("AND")) l = Binary("AND", std::move(l), Not());
        return l;
    }
    ExprP Not() {
        Depth guard(*this);
        if (AcceptWord("NOT")) {
            ExprP e = Make(EK::Unary, "NOT");
            e->args.push_back(Not());
            return e;
        }
        return Comparison();
    }
    ExprP Comparison() {
        ExprP l = Concat();
        for (;;) {
            const Token& t = Peek();
            if (t.type == Tok::Op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                      t.text == "<=" || t.text == ">=")) {
                std::string op = Next().text;
                l = Binary(op.c_str(), std::move(l), Concat());
                continue;
            }
            bool negated = false;
            if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("BETWEEN", 1) || IsWord("IN", 1))) {
                Next();
                negated = true;
            }
            if (AcceptWord("LIKE")) {
                ExprP e = Make(EK::Like);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->args.push_back(Concat());
                if (pg_ && AcceptWord("ESCAPE")) {
                    if (Peek().type != Tok::String) SyntaxError();
                    e->escape = Next().text;
                }
                l = Checked(std::move(e));
            } else if (AcceptWord("BETWEEN")) {
                ExprP e = Make(EK::Between);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->args.push_back(Concat());
                ExpectWord("AND");
                e->args.push_back(Concat());
                l = Checked(std::move(e));
            } else if (AcceptWord("IN")) {
                ExprP e = Make(EK::In);
                e->negated = negated;
                e->args.push_back(std::move(l));
                ExpectOp("(");
                if (IsWord("SELECT")) {
                    e->sub = Select(false);
                } else {
                    do e->args.push_back(Expression());
                    while (AcceptOp(","));
                }
                ExpectOp(")");
                l = Checked(std::move(e));
            } else if (!negated && AcceptWord("IS")) {
                ExprP e = Make(EK::IsNull);
                e->negated = AcceptWord("NOT");
                ExpectWord("NULL");
                e->args.push_back(std::move(l));
                l = Checked(std::move(e));
            } else {
                if (negated) SyntaxError();
                return l;
            }
        }
    }
    ExprP Concat() {
        ExprP l = Additive();
        while (AcceptOp("&")) l = Binary("&", std::move(l), Additive());
        return l;
    }
    ExprP Additive() {
        ExprP l = Modulo();
        for (;;) {
            if (AcceptOp("+")) l = Binary("+", std::move(l), Modulo());
            else if (AcceptOp("-")) l = Binary("-", std::move(l), Modulo());
            else return l;
        }
    }
    ExprP Modulo() {
        ExprP l = IntDivide();
        while (AcceptWord("MOD")) l = Binary("MOD", std::move(l), IntDivide());
        return l;
    }
    ExprP IntDivide() {
        ExprP l = Multiplicative();
        while (AcceptOp("\\")) l = Binary("\\", std::move(l), Multiplicative());
        return l;
    }
    ExprP Multiplicative() {
        ExprP l = Unary();
        for (;;) {
            if (AcceptOp("*")) l = Binary("*", std::move(l), Unary());
            else if (AcceptOp("/")) l = Binary("/", std::move(l), Unary());
            else return l;
        }
    }
    ExprP Unary() {
        Depth guard(*this);
        if (AcceptOp("-")) {
            ExprP e = Make(EK::Unary, "-");
            e->args.push_back(Unary());
            return e;
        }
        if (AcceptOp("+")) return Unary();
        return Power();
    }
    // SQLite's text: COLLATE NOCASE after an operand, which the server's text types compare as already.
    ExprP Postfix() {
        ExprP e = Primary();
        if (pg_ && AcceptWord("COLLATE")) {
            if (Peek().type != Tok::Word) SyntaxError();
            Next();
        }
        return e;
    }
    ExprP Power() {
        ExprP l = Postfix();
        while (AcceptOp("^")) {
            ExprP r;
            if (AcceptOp("-")) {
                r = Make(EK::Unary, "-");
                r->args.push_back(Postfix());
            } else {
                r = Postfix();
            }
            l = Binary("^", std::move(l), std::move(r));
        }
        return l;
    }
    // Whether the select list's item here is a whole row: [*], t.* or t.[*] (t!* too, and t may be
    // qualified itself).
    bool AtStarItem() const {
        for (size_t k = 0;; k += 2) {
            const Token& t = Peek(k);
            if (t.type == Tok::Name && t.text == "*") return true;
            if (k > 0 && t.type == Tok::Op && t.text == "*") return true;
            const bool name = t.type == Tok::Name ||
                              (t.type == Tok::Word && !IsReserved(Upper(t.text)) && !(pg_ && IsEngineWord(Upper(t.text))));
            if (!name || !(IsOp(".", k + 1) || IsOp("!", k + 1))) return false;
        }
    }
    ExprP StarItem() {
        lastExprStart_ = Peek().pos;
        ExprP e = Make(EK::Column);
        for (;;) {
            const Token& t = Next();
            e->parts.push_back(t.type == Tok::Op ? std::string("*") : t.text);
            if (e->parts.back() == "*") return e;
            Next();  // the "." or "!"
        }
    }
    // A column, t.column or t!column. A whole row (*, t.*, [*]) is an item of a select list only
    // (StarItem): inside an expression a server would take it as one value, the row.
    ExprP Column() {
        ExprP e = Make(EK::Column);
        e->parts.push_back(Next().text);
        while (IsOp(".") || IsOp("!")) {
            Next();
            if (IsOp("*")) SyntaxError();
            e->parts.push_back(NameText());
        }
        for (const std::string& part : e->parts)
            if (part == "*") SyntaxError();
        if (Watched(e->parts.back())) ++use_.otherwise;
        // A lone name may name a table rather than a column: on a server that is the table's whole row.
        if (!watch_.empty() && e->parts.size() == 1 && e->parts[0] != "*" && !scopes_.empty())
            scopes_.back().names.push_back(Upper(e->parts[0]));
        return e;
    }
    bool Watched(const std::string& name) const { return !watch_.empty() && Upper(name) == watch_; }
    ExprP Primary() {
        const Token& t = Peek();
        switch (t.type) {
            case Tok::Number: return Make(EK::Number, Next().text);
            case Tok::String: return Make(EK::String, Next().text);
            case Tok::Date: return Make(EK::Date, Next().text);
            case Tok::Param: return Make(EK::Param, ParamMark(Next().param));
            case Tok::Name: return Column();
            case Tok::Op:
                if (AcceptOp("(")) {
                    ExprP e;
                    if (IsWord("SELECT")) {
                        e = Make(EK::SubQuery);
                        e->sub = Select(false);
                    } else {
                        e = Expression();
                        if (pg_ && IsOp(",")) {  // a row value: (a, b, rowid) > (?, ?, ?)
                            ExprP row = Make(EK::Row);
                            row->args.push_back(std::move(e));
                            while (AcceptOp(",")) row->args.push_back(Expression());
                            e = Checked(std::move(row));
                        }
                    }
                    ExpectOp(")");
                    return e;
                }
                SyntaxError();
            case Tok::Word: {
                std::string u = Upper(t.text);
                if (pg_ && u == "CASE") return Case();
                // A function, also where its name is a keyword elsewhere (Left, Right, Asc).
                std::string fn = !u.empty() && u.back() == '$' ? u.substr(0, u.size() - 1) : u;
                if (IsOp("(", 1) && (!IsReserved(u) || FindFunction(fn) || u == "EXISTS")) return Call();
                if (u == "TRUE" || u == "YES" || u == "FALSE" || u == "NO") {
                    Next();
                    ExprP e = Make(EK::Bool);
                    e->boolValue = (u == "TRUE" || u == "YES") ? -1 : 0;
                    return e;
                }
                if (u == "NULL") { Next(); return Make(EK::Null); }
                if (IsReserved(u)) SyntaxError();
                return Column();
            }
            case Tok::End: SyntaxError();
        }
        SyntaxError();
    }
    // A call's arguments after its "(", and the ")"; COUNT(*) is the call "COUNT*".
    void Arguments(Expr& e) {
        static const std::set<std::string> kAggregates = {"SUM", "AVG", "MIN", "MAX", "COUNT", "FIRST", "LAST",
                                                          "STDEV", "STDEVP", "VAR", "VARP", "POS_FIRST", "POS_LAST",
                                                          "POS_STDEV", "POS_STDEVP", "POS_VAR", "POS_VARP"};
        if (kAggregates.count(Upper(e.text))) ++aggregates_;
        if (e.text == "COUNT" && IsOp("*") && IsOp(")", 1)) {
            Next();
            e.text = "COUNT*";
        } else if (!IsOp(")")) {
            do e.args.push_back(Expression());
            while (AcceptOp(","));
        }
        ExpectOp(")");
    }

    // SQLite's CASE [x] WHEN … THEN … [ELSE …] END.
    ExprP Case() {
        Depth guard(*this);
        ExpectWord("CASE");
        ExprP e = Make(EK::Case);
        if (!IsWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(Expression());
        }
        do {
            ExpectWord("WHEN");
            e->args.push_back(Expression());
            ExpectWord("THEN");
            e->args.push_back(Expression());
        } while (IsWord("WHEN"));
        if (AcceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(Expression());
        }
        ExpectWord("END");
        return Checked(std::move(e));
    }
    // A call in SQLite's text: the functions the translator writes (pos_…), the aggregates, IFNULL and
    // CAST(x AS type).
    ExprP EngineCall() {
        std::string written = Next().text;
        std::string u = Upper(written), lower = LowerText(written);
        ExpectOp("(");
        if (u == "CAST") {
            ExprP e = Make(EK::Call, "CAST");
            e->args.push_back(Expression());
            ExpectWord("AS");
            if (Peek().type != Tok::Word) SyntaxError();
            e->sub = Upper(Next().text);
            if (e->sub != "NUMERIC" && e->sub != "INTEGER" && e->sub != "REAL" && e->sub != "TEXT") SyntaxError();
            ExpectOp(")");
            return Checked(std::move(e));
        }
        ExprP e = Make(EK::Call, u);
        Arguments(*e);
        if (e->text == "COUNT*") return e;
        bool known = u == "IFNULL" || u == "COUNT" || u == "SUM" || u == "AVG" || u == "MIN" || u == "MAX" ||
                     IsOperatorFunction(lower);
        for (const auto& f : kFunctions) known = known || lower == f.sql;
        if (!known) FailWithText(kUndefinedFunction, "Undefined function '" + written + "' in expression.");
        if (lower.rfind("pos_", 0) == 0) e->text = lower;
        return Checked(std::move(e));
    }
    ExprP Call() {
        if (pg_ && !IsWord("EXISTS")) return EngineCall();
        std::string written = Next().text;
        std::string u = Upper(written);
        if (!u.empty() && u.back() == '$') u.pop_back();
        if (u == "EXISTS") {
            ExpectOp("(");
            if (!IsWord("SELECT")) SyntaxError();
            ExprP e = Make(EK::Exists);
            existsSelect_ = true;
            e->sub = Select(false);
            ExpectOp(")");
            return e;
        }
        ExprP e = Make(EK::Call, u);
        ExpectOp("(");
        Arguments(*e);
        const int n = static_cast<int>(e->args.size());
        if (u == "IIF" || u == "NZ" || u == "SWITCH" || u == "CHOOSE" || u == "ISNULL") {
            bool ok = (u == "IIF" && n == 3) || (u == "NZ" && (n == 1 || n == 2)) ||
                      (u == "SWITCH" && n >= 2 && n % 2 == 0) || (u == "CHOOSE" && n >= 2) ||
                      (u == "ISNULL" && n == 1);
            if (!ok) FailWithText(kSyntaxError, "Wrong number of arguments used with function in query expression '" +
                                            written + "'.");
            return e;
        }
        if (e->text == "COUNT*") return e;
        const FunctionDef* f = FindFunction(u);
        if (!f) FailWithText(kUndefinedFunction, "Undefined function '" + written + "' in expression.");
        if (n < f->minArgs || n > f->maxArgs)
            FailWithText(kSyntaxError, "Wrong number of arguments used with function in query expression '" + written +
                                   "'.");
        return e;
    }

    // ----- printing (SQLite's text, or the server's)

    // A truth value used as a value: -1/0 as the dialect gives it; on the server SQLite's text says -(x)
    // already, and the truth value becomes the number SQLite has for it.
    Out Value(Out o) const {
        if (!pg_ || !o.boolean) return SqliteValue(std::move(o));
        Out v;
        v.text = "(" + o.text + ")::integer";
        return v;
    }
    // A value used as a truth value: SQLite takes any number; the server a comparison.
    Out Cond(Out o) const {
        if (!pg_ || o.boolean) return o;
        Out c;
        c.text = Wrap(o, kBit) + " <> 0";
        c.prec = kEq;
        c.boolean = true;
        return c;
    }
    // A name as the engine reads it.
    std::string Ident(std::string_view name) const { return pg_ ? PgQuote(name) : QuoteName(name); }
    // Computed text compares ignoring case: SQLite's text says so; on the server the functions give citext.
    std::string Nocase(const Out& x) const {
        return pg_ ? Wrap(x, kBit) : Wrap(x, kCollate) + " COLLATE NOCASE";
    }

    [[noreturn]] static void UnknownTable(const std::string& name) {
        FailWithText(kUnknownTable, "The database engine cannot find the input table or query '" + name +
                                        "'. Make sure it exists and that its name is spelled correctly.");
    }
    // A table of the statement as the definitions spell it; outside the Database's tables, 3078.
    std::string Spelled(const std::string& name) {
        auto it = tables_.find(Upper(name));
        if (it == tables_.end() && confined_) UnknownTable(name);
        const std::string& spelled = it == tables_.end() ? name : it->second;
        if (std::find(server_.tables.begin(), server_.tables.end(), spelled) == server_.tables.end())
            server_.tables.push_back(spelled);
        return spelled;
    }
    // A table as the statement names it: the server's with its schema.
    std::string TableRef(const std::string& name) {
        if (!pg_) return QuoteName(name);
        std::string spelled = Spelled(name);
        fromTables_.push_back(spelled);
        const std::string schema = namedSchema_.empty() ? schema_ : std::exchange(namedSchema_, std::string());
        return schema.empty() ? PgQuote(spelled) : PgQuote(schema) + "." + PgQuote(spelled);
    }
    bool IsRowid(const std::string& name) const { return pg_ && Upper(name) == "ROWID"; }
    // What IS NULL tests: a bare parameter has no type the server could tell, a Null bound with no
    // field behind it, so it is tested as text.
    template <class E>
    std::string NullTested(const E& x) {
        if (pg_ && x.kind == EK::Param) return Print(x).text + "::text";
        return Wrap(Value(Print(x)), kBit);
    }
    std::string ColumnIdent(const std::string& name, bool* textual = nullptr) const {
        if (!pg_) return QuoteName(name);
        if (name == "*") return "*";
        if (IsRowid(name)) return PgQuote("~rowid");
        auto it = columns_.find(Upper(name));
        if (it == columns_.end()) return PgQuote(name);
        if (textual) *textual = it->second.second;
        return PgQuote(it->second.first);
    }
    Out PgColumn(const Expr& e) const {
        Out o;
        const size_t n = e.parts.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            auto it = i + 2 == n ? tables_.find(Upper(e.parts[i])) : tables_.end();
            o.text += PgQuote(it == tables_.end() ? e.parts[i] : it->second) + ".";
        }
        o.text += ColumnIdent(e.parts[n - 1], &o.textual);
        o.numeric = !o.textual && numbers_.count(Upper(e.parts[n - 1])) > 0;
        o.column = true;
        return o;
    }

    // SQLite compares a column with a literal of the other kind by the column's type: a number beside a
    // text column is compared as its text, a text beside a number column as the number it spells; a text
    // that spells none sorts after every number. The server refuses to compare the kinds, so the
    // literal is written as SQLite takes it. False when neither side is such a pair.
    bool PgMixedComparison(const Expr& e, Out& l, Out& r, Out& o) const {
        const std::string& op = e.text;
        const bool stringRight = e.args[1]->kind == EK::String, stringLeft = e.args[0]->kind == EK::String;
        if ((l.column && l.textual && r.number) || (r.column && r.textual && l.number)) {
            Out& literal = l.number ? l : r;
            const std::optional<std::string> text = SqliteNumberText(literal.text);
            if (!text) return false;
            literal.text = QuoteText(*text);
            literal.number = false;
            return false;  // printed as any comparison, with the literal as text
        }
        if (!((l.column && l.numeric && stringRight) || (r.column && r.numeric && stringLeft))) return false;
        Out& column = l.column && l.numeric && stringRight ? l : r;
        Out& literal = &column == &l ? r : l;
        const std::string& spelled = (&column == &l ? e.args[1] : e.args[0])->text;
        if (std::optional<std::string> n = NumberInSqliteText(spelled)) {
            literal.text = "(" + *n + ")";
            literal.number = true;
            return false;
        }
        // Number against a text that is no number: the number is the smaller; Null stays Null.
        const bool columnFirst = &column == &l;
        const bool smaller = op == "<" || op == "<=" ? columnFirst : op == ">" || op == ">=" ? !columnFirst : false;
        const bool holds = op == "<>" || smaller;
        o.text = holds ? "(" + Wrap(column, kEq + 1) + " IS NOT NULL OR NULL)"
                       : "(" + Wrap(column, kEq + 1) + " IS NULL AND NULL)";
        o.boolean = true;
        return true;
    }
    // The text SQLite gives a numeric literal ("5", "2.5", "5.0"); none when it is not a plain number.
    static std::optional<std::string> SqliteNumberText(const std::string& literal) {
        std::string s;
        for (char c : literal)
            if (c != '(' && c != ')' && c != ' ') s += c;
        if (s.empty()) return std::nullopt;
        const bool integral = s.find_first_of(".eE") == std::string::npos;
        errno = 0;
        char* end = nullptr;
        if (integral) {
            const long long n = std::strtoll(s.c_str(), &end, 10);
            if (end && *end == 0 && errno == 0) return std::to_string(n);
        }
        errno = 0;
        const double d = std::strtod(s.c_str(), &end);
        if (!end || *end != 0 || errno != 0) return std::nullopt;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", d);
        std::string out = buf;
        if (out.find_first_of(".ni") == std::string::npos) {
            const size_t e = out.find('e');
            out.insert(e == std::string::npos ? out.size() : e, ".0");
        }
        return out;
    }
    // The number a text literal spells as SQLite reads one (spaces around, a sign, digits with a point,
    // an exponent), as the server's literal; none when it spells no number.
    static std::optional<std::string> NumberInSqliteText(const std::string& text) {
        const char* spaces = " \t\n\r\f\v";
        const size_t from = text.find_first_not_of(spaces);
        if (from == std::string::npos) return std::nullopt;
        const std::string s = text.substr(from, text.find_last_not_of(spaces) - from + 1);
        size_t i = 0, digits = 0;
        if (s[i] == '+' || s[i] == '-') ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            size_t j = i + 1, exponent = 0;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++exponent;
            if (exponent == 0) return std::nullopt;
            i = j;
        }
        if (i != s.size()) return std::nullopt;
        // The server's literal: no leading "+", and a point with a digit before it.
        std::string out = s[0] == '+' ? s.substr(1) : s;
        const size_t point = out.find('.');
        if (point != std::string::npos && (point == 0 || !std::isdigit(static_cast<unsigned char>(out[point - 1]))))
            out.insert(point, "0");
        return out;
    }

    Out Print(const Expr& e) {
        Out o;
        switch (e.kind) {
            case EK::Number: o.text = e.text; o.number = true; return o;
            case EK::String: o.text = QuoteText(e.text, pg_); return o;
            case EK::Date: o.text = QuoteText(e.text); return o;
            case EK::Bool: o.text = e.boolValue ? "-1" : "0"; o.number = true; return o;
            case EK::Null: o.text = "NULL"; return o;
            case EK::Param: o.text = e.text; return o;
            case EK::Column: {
                if (pg_) return PgColumn(e);
                for (size_t i = 0; i < e.parts.size(); ++i) {
                    if (i) o.text += '.';
                    o.text += QuoteName(e.parts[i]);
                }
                o.column = true;
                return o;
            }
            case EK::SubQuery: o.text = "(" + e.sub + ")"; return o;
            case EK::Exists: o.text = "EXISTS (" + e.sub + ")"; o.boolean = true; return o;
            case EK::Call: return PrintCall(e);
            case EK::Unary: {
                if (e.text == "NOT") {
                    o.text = "NOT " + Wrap(Cond(Print(*e.args[0])), kNot);
                    o.prec = kNot;
                    o.boolean = true;
                    return o;
                }
                Out x = Value(Print(*e.args[0]));
                std::string inner = Wrap(x, kUnary);
                if (!inner.empty() && inner[0] == '-') inner = "(" + inner + ")";
                o.text = "-" + inner;
                o.prec = kUnary;
                o.number = x.number;
                return o;
            }
            case EK::Like: return PrintLike(e);
            case EK::Between: {
                Out x = Value(Print(*e.args[0]));
                Out lo = Value(Print(*e.args[1]));
                Out hi = Value(Print(*e.args[2]));
                o.text = Wrap(x, kBit);
                if (!x.column && !x.number && !lo.column && !lo.number && !hi.column && !hi.number)
                    o.text = Nocase(x);
                o.text += e.negated ? " NOT BETWEEN " : " BETWEEN ";
                o.text += Wrap(lo, kBit) + " AND " + Wrap(hi, kBit);
                o.prec = kEq;
                o.boolean = true;
                return o;
            }
            case EK::In: {
                Out x = Value(Print(*e.args[0]));
                bool allNumbers = !e.args.empty() && e.sub.empty();
                std::string list;
                for (size_t i = 1; i < e.args.size(); ++i) {
                    Out item = Value(Print(*e.args[i]));
                    allNumbers = allNumbers && item.number;
                    if (i > 1) list += ", ";
                    list += item.text;
                }
                if (!e.sub.empty()) list = e.sub;
                o.text = (x.column || x.number || allNumbers) ? Wrap(x, kBit) : Nocase(x);
                o.text += e.negated ? " NOT IN (" : " IN (";
                o.text += list + ")";
                o.prec = kEq;
                o.boolean = true;
                return o;
            }
            case EK::IsNull: {
                o.text = NullTested(*e.args[0]) + (e.negated ? " IS NOT NULL" : " IS NULL");
                o.prec = kEq;
                o.boolean = true;
                return o;
            }
            case EK::Binary: return PrintBinary(e);
            case EK::Case: {
                size_t i = 0;
                o.text = "CASE";
                if (e.hasOperand) o.text += " " + Value(Print(*e.args[i++])).text;
                const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
                for (; i < pairsEnd; i += 2) {
                    Out when = e.hasOperand ? Value(Print(*e.args[i])) : Cond(Print(*e.args[i]));
                    o.text += " WHEN " + when.text + " THEN " + Value(Print(*e.args[i + 1])).text;
                }
                if (e.hasElse) o.text += " ELSE " + Value(Print(*e.args.back())).text;
                o.text += " END";
                return o;
            }
            case EK::Row: {
                o.text = "(";
                for (size_t i = 0; i < e.args.size(); ++i) o.text += (i ? ", " : "") + Value(Print(*e.args[i])).text;
                o.text += ")";
                return o;
            }
        }
        return o;
    }

    Out PrintBinary(const Expr& e) {
        const std::string& op = e.text;
        Out o;
        if (op == "AND" || op == "OR") {
            int p = op == "AND" ? kAnd : kOr;
            o.text = Wrap(Cond(Print(*e.args[0])), p) + " " + op + " " + Wrap(Cond(Print(*e.args[1])), p);
            o.prec = p;
            o.boolean = true;
            return o;
        }
        if (op == "XOR" || op == "EQV") {
            // Truth of each side compared; Null stays Null.
            o.text = "(" + Wrap(Print(*e.args[0]), kBit) + " <> 0) " + (op == "XOR" ? "<>" : "=") + " (" +
                     Wrap(Print(*e.args[1]), kBit) + " <> 0)";
            o.prec = kEq;
            o.boolean = true;
            return o;
        }
        if (op == "IMP") {
            o.text = "NOT " + Wrap(Print(*e.args[0]), kNot) + " OR " + Wrap(Print(*e.args[1]), kOr + 1);
            o.prec = kOr;
            o.boolean = true;
            return o;
        }
        if (op == "&") {
            // A chain a & b & c is one call.
            std::vector<const Expr*> items;
            CollectConcat(e, items);
            std::vector<std::string> parts;
            for (const Expr* item : items) parts.push_back(Value(Print(*item)).text);
            // A function takes at most 127 arguments: long chains nest.
            constexpr size_t kPerCall = 100;
            while (parts.size() > kPerCall) {
                std::string head = JoinCall("pos_concat", parts.begin(), parts.begin() + kPerCall);
                parts.erase(parts.begin() + 1, parts.begin() + kPerCall);
                parts[0] = head;
            }
            o.text = JoinCall("pos_concat", parts.begin(), parts.end());
            return o;
        }
        Out l = Value(Print(*e.args[0]));
        Out r = Value(Print(*e.args[1]));
        if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
            if (pg_ && PgMixedComparison(e, l, r, o)) return o;
            o.text = Wrap(l, kBit) + " " + op + " ";
            // Text compares ignore case: columns carry NOCASE; computed values get it here.
            if (!l.column && !r.column && !l.number && !r.number && r.text != "NULL")
                o.text += Nocase(r);
            else
                o.text += Wrap(r, kBit);
            o.prec = (op == "=" || op == "<>") ? kEq : kRel;
            o.boolean = true;
            return o;
        }
        if (pg_ && (op == "+" || op == "-" || op == "/")) {
            // SQLite's text keeps these for numbers only (the dialect's go to pos_add, pos_sub, pos_div).
            const int p = op == "/" ? kMul : kAdd;
            o.text = Wrap(l, p) + " " + op + " " + Wrap(r, p + 1);
            o.prec = p;
            return o;
        }
        if (op == "+" || op == "-") {
            if (l.number && r.number) {
                o.text = Wrap(l, kAdd) + " " + op + " " + Wrap(r, kAdd + 1);
                o.prec = kAdd;
                o.number = true;
                return o;
            }
            // Dates plus or minus days, date minus date, text plus text: the functions decide by value.
            o.text = std::string(op == "+" ? "pos_add(" : "pos_sub(") + l.text + ", " + r.text + ")";
            return o;
        }
        if (op == "*") {
            o.text = Wrap(l, kMul) + " * " + Wrap(r, kMul + 1);
            o.prec = kMul;
            return o;
        }
        const char* fn = op == "/" ? "pos_div(" : op == "\\" ? "pos_idiv(" : op == "MOD" ? "pos_mod(" : "pos_pow(";
        o.text = std::string(fn) + l.text + ", " + r.text + ")";
        return o;
    }

    static std::string JoinCall(const char* name, std::vector<std::string>::const_iterator from,
                                std::vector<std::string>::const_iterator to) {
        std::string out = std::string(name) + "(";
        for (auto it = from; it != to; ++it) {
            if (it != from) out += ", ";
            out += *it;
        }
        return out + ")";
    }

    static void CollectConcat(const Expr& e, std::vector<const Expr*>& items) {
        if (e.kind == EK::Binary && e.text == "&") {
            CollectConcat(*e.args[0], items);
            CollectConcat(*e.args[1], items);
        } else {
            items.push_back(&e);
        }
    }

    Out PrintLike(const Expr& e) {
        Out x = Value(Print(*e.args[0]));
        Out o;
        o.boolean = true;
        if (pg_) {
            // SQLite's LIKE ignores case and has no escape unless one is named; a value that is no text
            // is compared as its text.
            Out pattern = Value(Print(*e.args[1]));
            o.text = (x.column && x.textual ? Wrap(x, kBit) : "pos_fn.pos_cstr(" + x.text + ")") +
                     (e.negated ? " NOT ILIKE " : " ILIKE ") + Wrap(pattern, kBit) + " ESCAPE " +
                     QuoteText(e.escape.value_or(""), true);
            o.prec = kEq;
            return o;
        }
        const Expr& pat = *e.args[1];
        std::string like;
        bool escaped = false;
        if (pat.kind == EK::String && ToSqliteLike(pat.text, like, escaped)) {
            o.text = Wrap(x, kBit) + (e.negated ? " NOT LIKE " : " LIKE ") + QuoteText(like);
            if (escaped) o.text += " ESCAPE '\\'";
            o.prec = kEq;
            return o;
        }
        o.text = "pos_like(" + x.text + ", " + Value(Print(pat)).text + ")";
        if (e.negated) {
            o.text = "NOT " + o.text;
            o.prec = kNot;
        }
        return o;
    }

    // A call of SQLite's text on the server: the functions in pos_fn, the spread aggregates as the
    // server's own.
    Out PgCall(const Expr& e) {
        Out o;
        const std::string& u = e.text;
        auto args = [&](size_t from, const char* each) {
            std::string out;
            for (size_t i = from; i < e.args.size(); ++i) {
                Out a = Value(Print(*e.args[i]));
                const bool asText = *each && !(e.args[i]->kind == EK::String || (a.column && a.textual));
                out += (i > from ? ", " : "") + (asText ? std::string(each) + "(" + a.text + ")" : a.text);
            }
            return out;
        };
        if (u == "COUNT*") { o.text = "COUNT(*)"; return o; }
        if (u == "CAST") {
            o.text = "CAST(" + args(0, "") + " AS " + (e.sub == "REAL" ? std::string("double precision") : e.sub) + ")";
            return o;
        }
        if (u == "IFNULL") { o.text = "COALESCE(" + args(0, "") + ")"; return o; }
        static const std::pair<const char*, const char*> kServerAggregates[] = {
            {"pos_stdev", "stddev_samp"}, {"pos_stdevp", "stddev_pop"}, {"pos_var", "var_samp"}, {"pos_varp", "var_pop"}};
        for (const auto& [ours, theirs] : kServerAggregates)
            if (u == ours) {
                o.text = std::string(theirs) + "(pos_fn.pos_cdbl(" + args(0, "") + "))";
                return o;
            }
        if (u == "pos_date" || u == "pos_now" || u == "pos_time") {
            // The clock is the layer's: its time is bound with the statement.
            o.text = "pos_fn." + u + "(" + std::string(1, kClockMark) + "::timestamp)";
            return o;
        }
        const bool ours = u.rfind("pos_", 0) == 0;
        o.text = (ours ? "pos_fn." + u : u) + "(" + args(0, u == "pos_concat" ? "pos_fn.pos_cstr" : "") + ")";
        o.boolean = u == "pos_like";
        return o;
    }

    Out PrintCall(const Expr& e) {
        if (pg_) return PgCall(e);
        Out o;
        const std::string& u = e.text;
        auto arg = [&](size_t i) { return Value(Print(*e.args[i])).text; };
        if (u == "COUNT*") { o.text = "COUNT(*)"; return o; }
        if (u == "IIF") {
            o.text = "CASE WHEN " + Print(*e.args[0]).text + " THEN " + arg(1) + " ELSE " + arg(2) + " END";
            return o;
        }
        if (u == "NZ") {
            o.text = "IFNULL(" + arg(0) + ", " + (e.args.size() > 1 ? arg(1) : std::string("''")) + ")";
            return o;
        }
        if (u == "SWITCH") {
            o.text = "CASE";
            for (size_t i = 0; i + 1 < e.args.size(); i += 2)
                o.text += " WHEN " + Print(*e.args[i]).text + " THEN " + arg(i + 1);
            o.text += " END";
            return o;
        }
        if (u == "CHOOSE") {
            o.text = "CASE pos_fix(" + arg(0) + ")";
            for (size_t i = 1; i < e.args.size(); ++i)
                o.text += " WHEN " + std::to_string(i) + " THEN " + arg(i);
            o.text += " END";
            return o;
        }
        if (u == "ISNULL") {
            o.text = NullTested(*e.args[0]) + " IS NULL";
            o.prec = kEq;
            o.boolean = true;
            return o;
        }
        const FunctionDef* f = FindFunction(u);
        o.text = std::string(f->sql) + "(";
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (i) o.text += ", ";
            o.text += arg(i);
        }
        o.text += ")";
        return o;
    }

    std::string ValueText(const Expr& e) { return Value(Print(e)).text; }

    // A sort or grouping term that names a column of the result by its position (from 1, leading zeros
    // or not; past every column when too long to count); 0 for any other.
    static int Position(const Expr& e) {
        if (e.kind != EK::Number || e.text.find_first_not_of("0123456789") != std::string::npos) return 0;
        const size_t first = e.text.find_first_not_of('0');
        if (first == std::string::npos) return 0;
        return e.text.size() - first > 9 ? std::numeric_limits<int>::max() : std::stoi(e.text.substr(first));
    }

    // ----- what the columns of a select are: the server's "~rowid" that a * brings (which callers never
    // see), and the watched column (FindColumnUse). None when a * brings a table or subquery whose
    // columns are not known.
    static constexpr uint8_t kHiddenColumn = 1, kWatchedColumn = 2;
    using Columns = std::optional<std::vector<uint8_t>>;
    struct Source {
        std::string qualifier;  // upper case: the alias, or the table's name
        std::string table;      // upper case; empty for a subquery
        Columns columns;
    };
    Columns TableColumnsOf(const std::string& name) const {
        const std::string u = Upper(name);
        if (pg_) {
            auto it = tableColumns_.find(u);
            if (it == tableColumns_.end()) return std::nullopt;
            std::vector<uint8_t> marks(it->second.size() + 1, 0);
            marks[0] = kHiddenColumn;  // the server's table has its "~rowid" first
            return marks;
        }
        auto it = knownColumns_.find(u);
        if (it == knownColumns_.end()) return std::nullopt;
        std::vector<uint8_t> marks(it->second.size(), 0);
        for (size_t i = 0; i < marks.size(); ++i)
            if (u == watchTable_ && Upper(it->second[i]) == watch_) marks[i] = kWatchedColumn;
        return marks;
    }
    // The tables and subqueries a select core (or an UPDATE or DELETE) reads, and the lone names and
    // t.* qualifiers read in it that name none of them: those may name a table of an enclosing query.
    struct Scope {
        std::vector<Source> sources;
        std::vector<std::string> names;  // upper case
    };
    // Two of one select's tables under one name would be read apart by a server (whose names keep their
    // case) and together by SQLite: refused.
    void AddSource(const std::string& qualifier, const std::string& table, Columns columns) {
        if (scopes_.empty()) return;
        std::vector<Source>& sources = scopes_.back().sources;
        const std::string q = Upper(qualifier);
        if (!pg_ && !q.empty())
            for (const Source& s : sources)
                if (s.qualifier == q)
                    FailWithText(kSyntaxError, "Syntax error in FROM clause: two of its tables are named '" + qualifier + "'.");
        sources.push_back({q, Upper(table), std::move(columns)});
    }
    // Ends the innermost scope: a name that names the watched table (its whole row, on a server) is a use
    // of every column; a name that names none of its sources goes to the enclosing scope.
    void EndScope() {
        Scope done = std::move(scopes_.back());
        scopes_.pop_back();
        for (const std::string& name : done.names) {
            bool found = false;
            for (const Source& s : done.sources) {
                if (name != s.qualifier && name != s.table) continue;
                found = true;
                if (!s.table.empty() && s.table == watchTable_) ++use_.otherwise;
            }
            if (!found && !scopes_.empty()) scopes_.back().names.push_back(name);
        }
    }
    // A sort or grouping by the position of a shown watched column (or of an unknown one, where one is
    // shown) is a use of it.
    void WatchPosition(int position, const Columns& columns, int shown) {
        if (watch_.empty() || position == 0 || shown == 0) return;
        if (!columns || (position <= int(columns->size()) && ((*columns)[size_t(position - 1)] & kWatchedColumn)))
            ++use_.otherwise;
    }

    // Sorting and grouping on a computed text ignore case as they do on a column.
    // A whole number from 1 up names a column of the result, as SQLite reads it; any other constant
    // (True, 0, -1) sorts or groups nothing, so it goes in as an expression SQLite does not take for one.
    // On the server a position counts the columns callers see: the "~rowid" a * brings is skipped.
    std::string SortTerm(const Expr& e, const Columns& columns = std::nullopt) {
        Out term = Value(Print(e));
        if (term.number) {
            const bool isPosition = term.text.find_first_not_of("0123456789") == std::string::npos &&
                                    term.text.find_first_not_of('0') != std::string::npos;
            if (!isPosition) return "CAST(" + term.text + " AS NUMERIC)";
            const int position = Position(e);
            if (pg_ && columns && position > 0) {
                int seen = 0;
                for (size_t i = 0; i < columns->size(); ++i)
                    if (!((*columns)[i] & kHiddenColumn) && ++seen == position) return std::to_string(i + 1);
            }
            return term.text.substr(term.text.find_first_not_of('0'));  // the position as it was checked
        }
        return term.column || pg_ ? term.text : Wrap(term, kCollate) + " COLLATE NOCASE";
    }
    std::string ConditionText(const Expr& e) { return Cond(Print(e)).text; }

    // ----- statements
    struct Core {
        std::string text;       // SELECT … (without ORDER BY)
        std::string into;       // SELECT … INTO target
        std::string top;        // TOP n
        bool percent = false;
        std::string groupOrder;  // the server's: the groups in the order SQLite gives them
        bool rowOrder = false;   // the server's: whole rows of one table, in the order SQLite gives them
        // What its columns are, and (FindColumnUse) whether it is the statement's own first select or an
        // EXISTS's, how many of its columns show the watched one, how many of its *s over the watched table
        // are read by an EXISTS only, and whether every column is a plain column or a *.
        Columns columns;
        bool outer = false;
        bool exists = false;
        int shown = 0;
        int existsStars = 0;
        bool plain = true;
        std::vector<Source> sources;  // what its ORDER BY may name
    };

    // The columns of the tables FROM named, for a * of INSERT … SELECT.
    std::string StarColumns(const std::vector<std::string>& tables) const {
        std::string out;
        for (const std::string& t : tables) {
            auto it = tableColumns_.find(Upper(t));
            if (it == tableColumns_.end()) return "*";
            for (const std::string& c : it->second)
                out += (out.empty() ? "" : ", ") + (tables.size() > 1 ? PgQuote(t) + "." : "") + PgQuote(c);
        }
        return out.empty() ? "*" : out;
    }

    Core SelectCore(bool allowInto) {
        Core c;
        const bool expand = expandStar_;
        expandStar_ = false;
        ExpectWord("SELECT");
        c.text = "SELECT ";
        bool distinctRow = false;
        if (AcceptWord("DISTINCT")) c.text += "DISTINCT ";
        else if (AcceptWord("DISTINCTROW")) distinctRow = true;
        else AcceptWord("ALL");
        if (AcceptWord("TOP")) {
            if (Peek().type != Tok::Number) SyntaxError();
            c.top = Next().text;
            c.percent = AcceptWord("PERCENT");
            if (!c.percent && c.top.find_first_of(".eE") != std::string::npos) SyntaxError();
        }
        // The select list.
        const bool outer = std::exchange(outerCore_, false);
        const bool exists = std::exchange(existsSelect_, false);
        c.outer = outer;
        c.exists = exists;
        scopes_.emplace_back();
        struct Item {
            bool star = false;
            std::string qualifier;  // a star's table or alias (upper case), empty for all
            bool shown = false;     // the watched column under its own name
        };
        std::vector<Item> items;
        const int aggregatesBefore = aggregates_;
        bool first = true;
        do {
            if (!first) c.text += ", ";
            first = false;
            if (AcceptOp("*")) {
                c.text += expand ? std::string(1, kStarMark) : "*";
                items.push_back({true, "", false});
                continue;
            }
            const bool star = AtStarItem();
            ExprP item = star ? StarItem() : Expression();
            c.plain = c.plain && item->kind == EK::Column;
            if (star) {  // t.* or [*]: no alias
                items.push_back({true, item->parts.size() > 1 ? Upper(item->parts[item->parts.size() - 2]) : "", false});
                c.text += ValueText(*item);
                continue;
            }
            items.push_back({});
            if (item->kind == EK::Column && item->parts.size() == 1 && IsRowid(item->parts[0])) {
                // The row key asked for as a column of its own, under a name that the table's "~rowid"
                // (which * brings, and which callers do not see) cannot take.
                c.text += PgQuote("~rowid") + " AS " + PgQuote("~rowkey");
                if (AcceptWord("AS")) NameText();
                continue;
            }
            // The column itself under its own name, as the statement's result shows it.
            if (outer && item->kind == EK::Column && Watched(item->parts.back()) && !IsWord("AS")) {
                --use_.otherwise;
                ++use_.shown;
                ++c.shown;
                items.back().shown = true;
            }
            c.text += ValueText(*item);
            if (AcceptWord("AS")) {
                const std::string alias = Peek().type == Tok::String ? Next().text : NameText();
                // The names of the row keys a server's view reads and hides: a column under one would vanish.
                if (!pg_ && (Upper(alias) == "~ROWID" || Upper(alias) == "~ROWKEY"))
                    FailWithText(err::kInvalidName, "'" + alias + "' is a name the database keeps for its own use. "
                                                    "Give the column another name.");
                c.text += " AS " + Ident(alias);
            }
        } while (AcceptOp(","));
        if (AcceptWord("INTO")) {
            if (!allowInto) SyntaxError();
            c.into = NameText();
            if (IsWord("IN")) SyntaxError();
        }
        if (AcceptWord("FROM")) {
            joined_ = false;
            fromTables_.clear();
            const std::string from = FromList();
            c.text += " FROM " + from;
            c.rowOrder = pg_ && !joined_ && from.front() != '(' && c.text.rfind("SELECT DISTINCT ", 0) != 0;
            if (size_t star = FindMark(c.text, kStarMark); expand && star != std::string::npos)
                c.text.replace(star, 1, StarColumns(fromTables_));
            // Whole rows of one table are distinct already; over a join, rows repeated by the join go.
            if (distinctRow && joined_) c.text.insert(7, "DISTINCT ");
        }
        // The columns of the result: what each * brings from the sources it covers. A * over the watched
        // table uses every column it brings: it shows the watched one under its own name only in the
        // statement's own select (whose other parts may still make it a use), and an EXISTS never reads it.
        c.columns.emplace();
        for (const Item& item : items) {
            if (!item.star) {
                if (c.columns) c.columns->push_back(item.shown ? kWatchedColumn : 0);
                continue;
            }
            bool covers = false;
            for (const Source& s : scopes_.back().sources) {
                // t.* brings the source t is the qualifier of: an alias hides its table's own name.
                if (!item.qualifier.empty() && item.qualifier != s.qualifier) continue;
                covers = true;
                if (!watch_.empty() && !s.table.empty() && s.table == watchTable_) {
                    if (outer) ++use_.shown, ++c.shown;
                    else if (exists) ++c.existsStars;
                    else ++use_.otherwise;
                }
                if (c.columns && s.columns) {
                    for (uint8_t mark : *s.columns)
                        c.columns->push_back(outer || exists ? mark : uint8_t(mark & kHiddenColumn));
                } else {
                    c.columns.reset();
                }
            }
            // A t.* of an enclosing query's table (a server takes one): whatever it brings is not known here.
            if (!covers) {
                c.columns.reset();
                if (!watch_.empty()) scopes_.back().names.push_back(item.qualifier);
            }
        }
        if (AcceptWord("WHERE")) c.text += " WHERE " + ConditionText(*Expression());
        if (IsWord("GROUP")) {
            Next();
            ExpectWord("BY");
            c.text += " GROUP BY ";
            bool f = true;
            do {
                if (!f) c.text += ", ";
                f = false;
                ExprP e = Expression();
                if (outer || exists) WatchPosition(Position(*e), c.columns, c.shown + c.existsStars);
                std::string term = SortTerm(*e, c.columns);
                c.text += term;
                c.groupOrder += (c.groupOrder.empty() ? "" : ", ") + term + " NULLS FIRST";
            } while (AcceptOp(","));
        }
        if (AcceptWord("HAVING")) c.text += " HAVING " + ConditionText(*Expression());
        c.sources = scopes_.back().sources;
        EndScope();
        if (!c.groupOrder.empty() || c.text.find(" HAVING ") != std::string::npos || aggregates_ != aggregatesBefore)
            c.rowOrder = false;
        return c;
    }

    static std::string Limit(const Core& c, const std::string& body) {
        if (c.top.empty()) return "";
        if (!c.percent) return " LIMIT " + c.top;
        // n percent of the rows, rounded up: (count * n + 99) / 100 in whole numbers.
        std::string digits = c.top;
        int64_t scale = 100;
        size_t dot = digits.find('.');
        if (dot != std::string::npos) {
            std::string frac = digits.substr(dot + 1);
            frac.erase(frac.find_last_not_of('0') + 1);
            // The scale stays within a whole number: 100 times ten to the sixteenth at most.
            if (frac.size() > 16) throw rt::RuntimeError(rt::err::kOverflow);
            digits = digits.substr(0, dot) + frac;
            for (size_t i = 0; i < frac.size(); ++i) scale *= 10;
        }
        size_t nz = digits.find_first_not_of('0');
        digits = nz == std::string::npos ? "0" : digits.substr(nz);
        return " LIMIT (SELECT (COUNT(*) * " + digits + " + " + std::to_string(scale - 1) + ") / " +
               std::to_string(scale) + " FROM (" + body + "))";
    }

    // Whether a sort term is a table's row key where no row can lack one: the row id of one select's
    // tables, none of them a subquery's rows or the side of an outer join that may find no row. Its sort
    // is written with no place for Nulls: the key's index holds them last going up (as every index on a
    // row id), so a place asked for would cost a sort of the whole table, where the index gives the rows
    // in that order from the first.
    bool NeverNullRowKey(const Expr& e, const std::vector<Core>& cores) const {
        if (e.kind != EK::Column || e.parts.empty() || !IsRowid(e.parts.back()) || cores.size() != 1) return false;
        for (const Source& s : cores[0].sources)
            if (s.table.empty()) return false;
        const std::string& text = cores[0].text;
        return text.find(" LEFT JOIN ") == std::string::npos && text.find(" RIGHT JOIN ") == std::string::npos;
    }

    std::string Select(bool allowInto) {
        Depth guard(*this);
        std::vector<Core> cores;
        std::vector<std::string> joiners;
        cores.push_back(SelectCore(allowInto));
        while (AcceptWord("UNION")) {
            joiners.push_back(AcceptWord("ALL") ? " UNION ALL " : " UNION ");
            bool paren = AcceptOp("(");
            cores.push_back(SelectCore(false));
            if (paren) ExpectOp(")");
        }
        std::string order;
        if (IsWord("ORDER")) {
            Next();
            ExpectWord("BY");
            scopes_.push_back({cores[0].sources, {}});
            order = " ORDER BY ";
            bool f = true;
            do {
                if (!f) order += ", ";
                f = false;
                ExprP e = Expression();
                // (An EXISTS's sort matters once its rows are cut short: by position it is a use too.)
                if (cores.size() == 1 && (cores[0].outer || cores[0].exists))
                    WatchPosition(Position(*e), cores[0].columns, cores[0].shown + cores[0].existsStars);
                order += SortTerm(*e, cores[0].columns);
                // The server sorts Nulls last going up; SQLite first.
                const bool desc = AcceptWord("DESC");
                const bool asc = !desc && AcceptWord("ASC");
                if (desc) order += " DESC";
                if (asc) order += " ASC";
                if (pg_ && AcceptWord("NULLS")) {  // the layer's own text may say where Nulls go
                    if (!IsWord("FIRST") && !IsWord("LAST")) SyntaxError();
                    order += " NULLS " + Upper(Next().text);
                } else if (pg_ && !NeverNullRowKey(*e, cores)) {
                    order += desc ? " NULLS LAST" : " NULLS FIRST";
                }
            } while (AcceptOp(","));
            EndScope();
        }
        // SQLite gives groups in the order of their keys when nothing else is asked; so does the server.
        if (pg_ && order.empty() && cores.size() == 1 && !cores[0].groupOrder.empty() &&
            cores[0].text.rfind("SELECT DISTINCT ", 0) != 0)
            order = " ORDER BY " + cores[0].groupOrder;
        // SQLite walks one table's rows in the order they were added; the server's heap moves a row that
        // is changed, so the rows of one table come in the order of their row keys.
        if (pg_ && order.empty() && cores.size() == 1 && cores[0].rowOrder) order = " ORDER BY " + PgQuote("~rowid");
        if (pg_ && AcceptWord("LIMIT")) order += " LIMIT " + ValueText(*Expression());
        if (pg_ && AcceptWord("OFFSET")) order += " OFFSET " + ValueText(*Expression());
        if (pg_ && IsWord("FOR") && (IsWord("UPDATE", 1) || IsWord("SHARE", 1))) {
            Next();
            order += " FOR " + Upper(Next().text);
        }
        if (IsWord("WITH") && IsWord("OWNERACCESS", 1) && IsWord("OPTION", 2)) {
            Next(); Next(); Next();
        }
        std::string out;
        if (cores.size() == 1) {
            out = cores[0].text + order + Limit(cores[0], cores[0].text);
        } else {
            for (size_t i = 0; i < cores.size(); ++i) {
                if (i) out += joiners[i - 1];
                if (cores[i].top.empty()) out += cores[i].text;
                else out += "SELECT * FROM (" + cores[i].text + Limit(cores[i], cores[i].text) + ")";
            }
            out += order;
        }
        if (!cores[0].into.empty()) out = "CREATE TABLE " + QuoteName(cores[0].into) + " AS " + out;
        // A compound select carries the watched column whatever part shows it: each use is a use, and
        // its rows are compared, so an EXISTS reads the values of its *s.
        if (cores.size() > 1) {
            for (const Core& c : cores) {
                use_.shown -= c.shown;
                use_.otherwise += c.shown + c.existsStars;
            }
        } else if (cores[0].outer && cores[0].columns) {
            for (size_t i = 0; i < cores[0].columns->size(); ++i)
                if ((*cores[0].columns)[i] & kWatchedColumn) use_.shownAt.push_back(int(i));
        } else if (cores[0].outer && cores[0].shown > 0) {
            use_.positionsKnown = false;
        }
        // SELECT … INTO shows nothing: what it shows goes into a table of its own, a write of the column.
        if (!cores[0].into.empty() && (!use_.shownAt.empty() || !use_.positionsKnown || cores[0].shown > 0)) {
            use_.written = true;
            use_.shownAt.clear();
        }
        lastColumns_ = cores[0].columns;
        lastPlain_ = cores.size() == 1 && cores[0].plain;
        return out;
    }

    // SQLite's own tables and table functions (sqlite_schema, pragma_database_list, dbstat …) are no
    // tables of any database here.
    std::string TableNameText() {
        std::string name = NameText();
        if (pg_ && AcceptOp(".")) {
            // The layer's own text names the schema: only the Database's, or any for the layer's statements
            // that belong to no Database.
            std::string table = NameText();
            if (schema_.empty() && !confined_) namedSchema_ = name;
            else if (Upper(name) != Upper(schema_)) UnknownTable(table);
            name = table;
        }
        std::string u = Upper(name);
        if (u.rfind("SQLITE_", 0) == 0 || u.rfind("PRAGMA_", 0) == 0 || u == "DBSTAT" || u == "JSON_EACH" ||
            u == "JSON_TREE")
            UnknownTable(name);
        if (IsWord("IN")) SyntaxError();  // another database file: never reached from here
        return name;
    }
    std::string TableName() { return TableRef(TableNameText()); }

    std::string Alias() {
        aliasName_.clear();
        if (AcceptWord("AS") || AtName()) {
            aliasName_ = NameText();
            return " AS " + Ident(aliasName_);
        }
        return "";
    }

    std::string TableTerm() {
        Depth guard(*this);
        if (AcceptOp("(")) {
            std::string t;
            if (IsWord("SELECT")) {
                t = "(" + Select(false) + ")";
                Columns columns = lastColumns_;
                ExpectOp(")");
                std::string alias = Alias();
                AddSource(aliasName_, "", std::move(columns));
                // The server names every subquery in FROM.
                if (pg_ && alias.empty()) alias = " AS " + PgQuote("~q" + std::to_string(++subqueries_));
                return t + alias;
            }
            t = "(" + JoinedTables() + ")";
            ExpectOp(")");
            return t;
        }
        const std::string name = TableNameText();
        std::string t = TableRef(name);
        t += Alias();
        AddSource(aliasName_.empty() ? name : aliasName_, name, TableColumnsOf(name));
        return t;
    }

    std::string JoinedTables() {
        std::string t = TableTerm();
        for (;;) {
            std::string join;
            if (AcceptWord("INNER")) join = " INNER JOIN ";
            else if (AcceptWord("LEFT")) { AcceptWord("OUTER"); join = " LEFT JOIN "; }
            else if (AcceptWord("RIGHT")) { AcceptWord("OUTER"); join = " RIGHT JOIN "; }
            else return t;
            ExpectWord("JOIN");
            t += join + TableTerm();
            joined_ = true;
            ExpectWord("ON");
            t += " ON " + ConditionText(*Expression());
        }
    }

    std::string FromList() {
        std::string out = JoinedTables();
        while (AcceptOp(",")) {
            out += ", " + JoinedTables();
            joined_ = true;
        }
        return out;
    }

    std::string Insert() {
        ExpectWord("INSERT");
        ExpectWord("INTO");
        const std::string table = TableNameText();
        std::string out = "INSERT INTO " + TableRef(table);
        if (pg_) {
            server_.written.push_back(Spelled(table));
            // Values for each column in order: the server's table has its "~rowid" first.
            if (!IsOp("(") && !IsWord("DEFAULT")) {
                std::string columns = StarColumns({Spelled(table)});
                if (columns != "*") out += " (" + columns + ")";
            }
        }
        if (!IsOp("(")) use_.written = true;  // every column
        if (AcceptOp("(")) {
            out += " (";
            bool f = true;
            do {
                if (!f) out += ", ";
                f = false;
                out += ColumnTarget();
            } while (AcceptOp(","));
            ExpectOp(")");
            out += ")";
        }
        if (pg_ && IsWord("DEFAULT") && IsWord("VALUES", 1)) {
            Next();
            Next();
            server_.insertsValues = true;
            return out + " DEFAULT VALUES";
        }
        if (AcceptWord("VALUES")) {
            server_.insertsValues = true;
            ExpectOp("(");
            out += " VALUES (";
            bool f = true;
            do {
                if (!f) out += ", ";
                f = false;
                out += ValueText(*Expression());
            } while (AcceptOp(","));
            ExpectOp(")");
            out += ")";
        } else if (IsWord("SELECT")) {
            expandStar_ = pg_;
            out += " " + Select(false);
        } else {
            SyntaxError();
        }
        return out;
    }

    // A column written as a target (INSERT's list): a qualifier is dropped, SQLite names the column alone.
    std::string ColumnTarget() {
        std::string name = NameText();
        while (AcceptOp(".") || AcceptOp("!")) name = NameText();
        if (Watched(name)) use_.written = true;
        return ColumnIdent(name);
    }

    // The tables of an UPDATE or DELETE: one table, or tables joined with INNER JOIN (parenthesised as
    // the dialect writes them). SQLite takes such a join as a list of tables and their conditions.
    struct Targets {
        std::vector<std::string> names;      // each table's real name
        std::vector<std::string> qualifiers; // the name its columns are qualified with: alias or name
        std::vector<std::string> refs;       // "[name]" or "[name] AS [alias]"
        std::vector<std::string> conditions; // the ON conditions
    };

    void InnerJoinTerm(Targets& t) {
        Depth guard(*this);
        if (AcceptOp("(")) {
            InnerJoins(t);
            ExpectOp(")");
            return;
        }
        std::string name = TableNameText();
        std::string alias;
        if (AcceptWord("AS") || (AtName() && !IsWord("SET"))) alias = NameText();
        t.names.push_back(name);
        t.qualifiers.push_back(alias.empty() ? name : alias);
        AddSource(alias.empty() ? name : alias, name, std::nullopt);
        t.refs.push_back(TableRef(name) + (alias.empty() ? "" : " AS " + Ident(alias)));
    }

    void InnerJoins(Targets& t) {
        InnerJoinTerm(t);
        for (;;) {
            if (IsWord("LEFT") || IsWord("RIGHT") || IsOp(","))
                FailWithText(kSyntaxError, "Syntax error: only tables joined with INNER JOIN can be changed together.");
            if (!AcceptWord("INNER")) return;
            ExpectWord("JOIN");
            InnerJoinTerm(t);
            ExpectWord("ON");
            t.conditions.push_back(ConditionText(*Expression()));
        }
    }

    // The join conditions and the statement's own WHERE, as one WHERE clause.
    static std::string WhereOf(const Targets& t, const std::string& where) {
        std::vector<std::string> parts = t.conditions;
        if (!where.empty()) parts.push_back(where);
        if (parts.empty()) return "";
        if (parts.size() == 1) return " WHERE " + parts[0];
        std::string out = " WHERE ";
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? " AND (" : "(") + parts[i] + ")";
        return out;
    }

    int FindQualifier(const Targets& t, const std::string& qualifier) const {
        for (size_t i = 0; i < t.qualifiers.size(); ++i)
            if (Upper(t.qualifiers[i]) == Upper(qualifier)) return static_cast<int>(i);
        return -1;
    }

    std::string Update() {
        ExpectWord("UPDATE");
        AcceptWord("DISTINCTROW");
        Targets t;
        scopes_.emplace_back();
        InnerJoins(t);
        ExpectWord("SET");
        // SQLite changes one table: the first; the others only feed values and conditions.
        std::string sets;
        bool f = true;
        do {
            if (!f) sets += ", ";
            f = false;
            std::string qualifier;
            std::string column = NameText();
            while (AcceptOp(".") || AcceptOp("!")) {
                qualifier = column;
                column = NameText();
            }
            if (Watched(column)) use_.written = true;
            if (!qualifier.empty() && t.refs.size() > 1 && FindQualifier(t, qualifier) != 0)
                FailWithText(kSyntaxError, "Syntax error in UPDATE statement: only the first of joined tables can be changed.");
            sets += ColumnIdent(column);
            ExpectOp("=");
            sets += " = " + ValueText(*Expression());
        } while (AcceptOp(","));
        if (pg_) server_.written.push_back(Spelled(t.names[0]));
        std::string from;  // SQLite's text of an update over joined tables
        if (pg_ && AcceptWord("FROM")) from = " FROM " + FromList();
        std::string where;
        if (AcceptWord("WHERE")) where = ConditionText(*Expression());
        // The layer's own UPDATE of a record may ask for the row back as it was stored.
        std::string returning;
        if (pg_ && AcceptWord("RETURNING")) {
            do {
                ExprP item = Expression();
                returning += returning.empty() ? " RETURNING " : ", ";
                if (item->kind == EK::Column && item->parts.size() == 1 && IsRowid(item->parts[0]))
                    returning += PgQuote("~rowid") + " AS " + PgQuote("~rowkey");
                else
                    returning += ValueText(*item);
            } while (AcceptOp(","));
            server_.returnsRows = true;
        }
        EndScope();
        std::string out = "UPDATE " + t.refs[0] + " SET " + sets + from;
        if (t.refs.size() > 1) {
            out += " FROM ";
            for (size_t i = 1; i < t.refs.size(); ++i) out += (i > 1 ? ", " : "") + t.refs[i];
        }
        return out + WhereOf(t, where) + returning;
    }

    std::string Delete() {
        ExpectWord("DELETE");
        AcceptWord("DISTINCTROW");
        // DELETE *, DELETE t.* and DELETE t name what FROM names again; over a join, t.* names the table
        // whose rows go.
        std::string target;
        if (!IsWord("FROM") && !AcceptOp("*")) {
            target = NameText();
            if (AcceptOp(".") || AcceptOp("!")) ExpectOp("*");
        }
        ExpectWord("FROM");
        Targets t;
        scopes_.emplace_back();
        InnerJoins(t);
        std::string where;
        if (AcceptWord("WHERE")) where = ConditionText(*Expression());
        EndScope();
        if (pg_) server_.written.push_back(Spelled(t.names[0]));
        if (t.refs.size() == 1) {
            if (t.qualifiers[0] != t.names[0]) SyntaxError();  // an alias on the one table
            return "DELETE FROM " + t.refs[0] + WhereOf(t, where);
        }
        int which = target.empty() ? 0 : FindQualifier(t, target);
        if (which < 0)
            FailWithText(kSyntaxError, "Syntax error in DELETE statement: '" + target + "' is not one of its tables.");
        std::string from;
        for (size_t i = 0; i < t.refs.size(); ++i) from += (i ? ", " : "") + t.refs[i];
        return "DELETE FROM " + QuoteName(t.names[static_cast<size_t>(which)]) + " WHERE rowid IN (SELECT " +
               QuoteName(t.qualifiers[static_cast<size_t>(which)]) + ".rowid FROM " + from + WhereOf(t, where) + ")";
    }

    std::string_view src_;
    std::vector<Token> toks_;
    int parameters_ = 0;
    size_t pos_ = 0;
    size_t exprStart_ = std::string::npos;      // the expression being read, for error texts
    size_t lastExprStart_ = std::string::npos;  // the last one read
    int depth_ = 0;
    bool joined_ = false;  // the FROM list just read joins tables
    // The server's printer.
    bool pg_ = false;
    bool confined_ = true;
    std::string namedSchema_;  // the schema the table name just read was qualified with, if its own
    std::map<std::string, std::string> tables_;                     // by upper-case name: as spelled
    std::map<std::string, std::pair<std::string, bool>> columns_;   // by upper-case name: spelled, text
    std::map<std::string, bool> numbers_;                           // by upper-case name: number columns
    std::map<std::string, std::vector<std::string>> tableColumns_;  // by upper-case table name
    // INSERT … SELECT on the server: the select list's * names the columns (a table's "~rowid" is no
    // value to insert), filled in once FROM has named the tables.
    bool expandStar_ = false;
    std::vector<std::string> fromTables_;
    ServerSql server_;
    std::string schema_;
    int subqueries_ = 0;
    int aggregates_ = 0;  // the aggregate calls read so far
    // FindColumnUse: the column and table watched (upper case), the tables' columns, and what was seen.
    std::string watch_;
    std::string watchTable_;
    std::map<std::string, std::vector<std::string>> knownColumns_;
    ColumnUse use_;
    bool outerCore_ = false;     // the next select core read is the statement's own first
    bool existsSelect_ = false;  // the next select core read is an EXISTS's
    // The scope of each select core (or UPDATE or DELETE) being read, innermost last; the alias just
    // read; what the select read last gives.
    std::vector<Scope> scopes_;
    std::string aliasName_;
    Columns lastColumns_;
    bool lastPlain_ = false;
    bool plainColumns_ = false;
};

}  // namespace

std::string TranslateSql(std::string_view sql) {
    int parameters = 0;
    return TranslateSql(sql, parameters);
}

namespace {

// The code runs the same few texts over and over (a sale's writes and reads, at every sale), and the
// parse is a good part of running a short statement: a short text's translation is kept by the text,
// on which alone it depends. A text with a date between #s is never kept: a date typed without its year
// reads as the year of the day it is read, and the clock moves on. Past a bound every kept translation is
// let go at once. A text that does not translate is kept nowhere: it is parsed, and refused, every time.
class KeptTranslations {
public:
    template <class Translate>
    std::string get(char kind, std::string_view text, int& parameters, const Translate& translate) {
        if (text.size() > kLongestKept || text.find('#') != std::string_view::npos) return translate(parameters);
        std::string key;
        key.reserve(text.size() + 1);
        key += kind;
        key += text;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (const auto it = kept_.find(key); it != kept_.end()) {
                parameters = it->second.parameters;
                return it->second.text;
            }
        }
        std::string out = translate(parameters);
        std::lock_guard<std::mutex> hold(mutex_);
        if (kept_.size() >= kMostKept) kept_.clear();
        kept_.emplace(std::move(key), Translation{out, parameters});
        return out;
    }

private:
    static constexpr size_t kLongestKept = 4096;
    static constexpr size_t kMostKept = 1024;
    struct Translation {
        std::string text;
        int parameters;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Translation> kept_;
};

KeptTranslations& Translations() {
    static KeptTranslations kept;
    return kept;
}

}  // namespace

std::string TranslateSql(std::string_view sql, int& parameters) {
    return Translations().get('s', sql, parameters, [&](int& count) {
        Parser p(sql);
        std::string out = p.Statement();
        count = p.parameters();
        return out;
    });
}

ServerSql TranslateSql(std::string_view engineSql, Dialect target, const ServerNames& names) {
    if (target == Dialect::Sqlite) {
        ServerSql out;
        out.text = std::string(engineSql);
        return out;
    }
    Parser p(engineSql, names);
    std::string text = p.Statement();
    ServerSql out = std::move(p.server());
    out.text = std::move(text);
    out.parameters = p.parameters();
    return out;
}

ColumnUse FindColumnUse(std::string_view sql, std::string_view table, std::string_view column,
                        const TableColumns& tables) {
    Parser p(sql);
    p.Watch(table, column, tables);
    p.Statement();
    return p.use();
}

ColumnUse FindColumnUseInCriteria(std::string_view criteria, std::string_view column) {
    Parser p(criteria);
    p.Watch("", column, {});
    p.Criteria();
    return p.use();
}

bool SelectsPlainColumns(std::string_view engineSql) {
    ServerNames names;
    names.confined = false;
    try {
        Parser p(engineSql, names);
        p.Statement();
        return p.plainColumns();
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

std::string TranslateCriteria(std::string_view criteria) {
    int parameters = 0;
    return TranslateCriteria(criteria, parameters);
}

std::string TranslateCriteria(std::string_view criteria, int& parameters) {
    return Translations().get('c', criteria, parameters, [&](int& count) {
        Parser p(criteria);
        std::string out = p.Criteria();
        count = p.parameters();
        return out;
    });
}

}  // namespace db
