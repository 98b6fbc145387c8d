// No source of the suite puts a value into SQL text. A string literal that holds SQL (a SELECT, UPDATE,
// DELETE, INSERT or WHERE clause, in any case) may be joined by + only with other literals and with
// db::SqlName / db::SqlLiteral; joined with anything else, appended (+=, append) or formatted (.arg,
// format, printf) it is reported. The database layer itself (platform/db) is not scanned: it writes
// SQLite's own text from the names it quotes and binds every value, and its tests cover that.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Token {
    enum Kind { Text, Word, Punct, Number } kind;
    std::string text;  // Text: the literal's characters (adjacent literals joined)
    int line;
};

// C++ tokens, enough to see what stands around string literals: comments, character literals, raw
// strings and preprocessor include lines are skipped or read whole.
std::vector<Token> Lex(std::string_view s) {
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    const size_t n = s.size();
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool lineStart = true;
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {  // a directive: to the end of the line (continued lines too)
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') ++line, ++i;
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            end = end == std::string_view::npos ? n : end + 2;
            line += int(std::count(s.begin() + long(i), s.begin() + long(end), '\n'));
            i = end;
            continue;
        }
        // A string literal, with its prefix (u8, u, U, L; R for a raw one).
        size_t p = i;
        while (p < n && isWord(s[p])) ++p;
        const std::string_view prefix = s.substr(i, p - i);
        const bool isPrefix = prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L" ||
                              prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
        if (p < n && s[p] == '"' && isPrefix) {
            const bool raw = !prefix.empty() && prefix.back() == 'R';
            const int at = line;
            std::string value;
            if (raw) {
                size_t open = std::min(s.find('(', p), n);
                std::string close = ")" + std::string(s.substr(p + 1, open - p - 1)) + "\"";
                size_t end = std::min(s.find(close, open), n);
                value = std::string(s.substr(std::min(open + 1, n), end - std::min(open + 1, end)));
                i = std::min(end + close.size(), n);
            } else {
                size_t j = p + 1;
                while (j < n && s[j] != '"' && s[j] != '\n') {
                    if (s[j] == '\\' && j + 1 < n) {
                        value += s[j + 1] == 'n' ? '\n' : s[j + 1];
                        j += 2;
                        continue;
                    }
                    value += s[j++];
                }
                i = j + 1;
            }
            line += int(std::count(s.begin() + long(p), s.begin() + long(i), '\n'));
            if (!out.empty() && out.back().kind == Token::Text) out.back().text += value;
            else out.push_back({Token::Text, value, at});
            continue;
        }
        if (c == '\'') {  // a character literal
            size_t j = i + 1;
            while (j < n && s[j] != '\'') j += s[j] == '\\' ? 2 : 1;
            i = j + 1;
            out.push_back({Token::Number, "'c'", line});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {  // digit separators (1'000) included
            size_t j = i;
            while (j < n && (isWord(s[j]) || s[j] == '.' || (s[j] == '\'' && j + 1 < n && isWord(s[j + 1])) ||
                             ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
                ++j;
            out.push_back({Token::Number, std::string(s.substr(i, j - i)), line});
            i = j;
            continue;
        }
        if (isWord(c)) {
            size_t j = i;
            while (j < n && isWord(s[j])) ++j;
            out.push_back({Token::Word, std::string(s.substr(i, j - i)), line});
            i = j;
            continue;
        }
        static const char* const kOps[] = {"<<=", ">>=", "::", "+=", "++", "<<", ">>", "->", "==", "!=", "&&", "||"};
        std::string op(1, c);
        for (const char* o : kOps)
            if (s.compare(i, std::char_traits<char>::length(o), o) == 0) {
                op = o;
                break;
            }
        out.push_back({Token::Punct, op, line});
        i += op.size();
    }
    return out;
}

// A literal that holds SQL, not prose: a statement's or a clause's shape, or the bare keyword that
// starts a statement pieced together.
bool HoldsSql(const std::string& text) {
    static const std::regex kShapes[] = {
        std::regex(R"(\bselect\s+(\*|\[|distinct\b|distinctrow\b|top\s+\d|count\s*\(|all\b))", std::regex::icase),
        std::regex(R"(\bselect\b[\s\S]*\bfrom\s*(\[|$|\w+\s*($|,|\b(where|order|group|inner|left|right|as)\b)))",
                   std::regex::icase),
        std::regex(R"(\bupdate\s+(\[|\w+\s+set\b))", std::regex::icase),
        std::regex(R"(\bdelete\s+(\*|\w+\.\*|from\s*(\[|$|\w+\s*($|\bwhere\b))))", std::regex::icase),
        std::regex(R"(\binsert\s+into\b)", std::regex::icase),
        std::regex(R"(\bwhere\s+(\[|\(|not\b|\w+(\.\w+)?\s*(=|<|>|\blike\s|\bis\s+(not\s+)?null\b|\bin\s*\(|\bbetween\s)))",
                   std::regex::icase),
        std::regex(R"(^\s*(select|update|delete|insert|where)\s*$)", std::regex::icase),
    };
    for (const std::regex& r : kShapes)
        if (std::regex_search(text, r)) return true;
    return false;
}

bool IsHelper(const std::string& word) { return word == "SqlName" || word == "SqlLiteral"; }
bool IsConversion(const std::string& word) {
    return word == "string" || word == "string_view" || word == "QString" || word == "QStringLiteral" ||
           word == "QLatin1String" || word == "QByteArray";
}

// The index of the bracket that matches the one at `at` (searching forward for '(' or back for ')').
long Matching(const std::vector<Token>& t, long at) {
    const bool forward = t[size_t(at)].text == "(";
    int depth = 0;
    for (long k = at; k >= 0 && k < long(t.size()); k += forward ? 1 : -1) {
        if (t[size_t(k)].kind != Token::Punct) continue;
        if (t[size_t(k)].text == "(") depth += forward ? 1 : -1;
        if (t[size_t(k)].text == ")") depth += forward ? -1 : 1;
        if (depth == 0) return k;
    }
    return -1;
}

struct Finding {
    int line;
    std::string literal;
};

// The joins of SQL text with anything but literals and the two helpers.
std::vector<Finding> FindSqlJoins(std::string_view source) {
    std::vector<Token> t = Lex(source);
    std::vector<Finding> out;
    auto at = [&](long k) -> const Token* { return k >= 0 && k < long(t.size()) ? &t[size_t(k)] : nullptr; };
    auto is = [&](long k, const char* text) { return at(k) && at(k)->kind != Token::Text && at(k)->text == text; };
    for (long i = 0; i < long(t.size()); ++i) {
        if (t[size_t(i)].kind != Token::Text || !HoldsSql(t[size_t(i)].text)) continue;
        // Appended or formatted.
        bool joined = is(i - 1, "(") && at(i - 2) &&
                      (at(i - 2)->text == "append" || at(i - 2)->text == "format" || at(i - 2)->text == "sprintf" ||
                       at(i - 2)->text == "snprintf" || at(i - 2)->text == "asprintf");
        // The operand the literal is: itself, or a conversion of it alone (std::string("…"), QString("…")).
        long first = i, last = i;
        while (is(first - 1, "(") && is(last + 1, ")") && at(first - 2) && IsConversion(at(first - 2)->text)) {
            first -= 2, ++last;
            while (is(first - 1, "::") && at(first - 2)) first -= 2;
        }
        if (is(first - 1, "+=")) joined = true;
        if (is(last + 1, ".") && at(last + 2) && at(last + 2)->text == "arg") joined = true;
        // Joined by + on the right: each operand a literal or a helper's call.
        for (long k = last; !joined && is(k + 1, "+");) {
            long o = k + 2;
            if (at(o) && at(o)->kind == Token::Text) {
                k = o;
                continue;
            }
            if (is(o, "db") && is(o + 1, "::")) o += 2;
            if (at(o) && IsHelper(at(o)->text) && is(o + 1, "(")) {
                k = Matching(t, o + 1);
                continue;
            }
            joined = true;
        }
        // And on the left.
        for (long k = first; !joined && is(k - 1, "+");) {
            long o = k - 2;
            if (at(o) && at(o)->kind == Token::Text) {
                k = o;
                continue;
            }
            if (is(o, ")")) {
                long open = Matching(t, o);
                long name = open - 1;
                if (at(name) && IsHelper(at(name)->text)) {
                    k = is(name - 1, "::") && is(name - 2, "db") ? name - 2 : name;
                    continue;
                }
            }
            joined = true;
        }
        // One report a line.
        if (joined && (out.empty() || out.back().line != t[size_t(i)].line))
            out.push_back({t[size_t(i)].line, t[size_t(i)].text});
    }
    return out;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<int> Lines(const std::vector<Finding>& f) {
    std::vector<int> out;
    for (auto& x : f) out.push_back(x.line);
    return out;
}

TEST(SqlTextScan, TellsSqlJoinedWithAValueFromNamesLiteralsAndProse) {
    struct Case {
        const char* code;
        bool reported;
    } cases[] = {
        // Values joined in.
        {R"~(d.OpenRecordset("SELECT * FROM [customer] WHERE [Customer Code] = '" + code + "'");)~", true},
        {R"~(sql = "select [Last Name] from customer where [Balance] > " + std::to_string(n);)~", true},
        {R"~(sql += " WHERE [Date] >= #" + since + "#";)~", true},
        {R"~(sql += " WHERE [Shelf] = 1";)~", true},
        {R"~(sql.append("DELETE * FROM [Receipt] WHERE [Date] < #12/13/2026#");)~", true},
        {R"~(q = QString("UPDATE [PO] SET [Derived] = %1").arg(v);)~", true},
        {R"~(s = std::string("INSERT INTO [History] VALUES (") + id + ")";)~", true},
        {R"~(s = prefix + "SELECT * FROM [t]";)~", true},
        {R"~(s = "SELECT * FROM " + db::SqlName(t) + " WHERE [a] = " + value;)~", true},
        {R"~(s = "DELETE FROM " + table;)~", true},
        {R"~(s = "UPDATE " + table + " SET [a] = ?";)~", true},
        {R"~(s = "SELECT " "[a] FROM [t] WHERE [b] = " + v;)~", true},
        // Names and typed literals through the helpers, values bound, and whole literals.
        {R"~(d.OpenRecordset("SELECT * FROM [customer] WHERE [Customer Code] = ?", {code});)~", false},
        {R"~(s = "SELECT * FROM " + db::SqlName(table) + " WHERE " + SqlName(field) + " = ?";)~", false},
        {R"~(s = "UPDATE " + db::SqlName(t) + " SET [x] = " + db::SqlLiteral(typed);)~", false},
        {R"~(s = SqlName(t) + " WHERE [a] = ?";)~", false},
        {R"~(s = R"q(SELECT * FROM [t] WHERE [a] = ?)q";)~", false},
        // Prose with the same words, joined with values.
        {R"~(Box(st, code + " is recorded as being already rented out.  Press OK to update" " records.");)~", false},
        {R"~(Box("Must delete gift certificate from the transaction: " + name);)~", false},
        {R"~(Box("Select 'Yes' to cancel Tender, or 'No' for " + name);)~", false},
        {R"~(Box("Nothing to Delete! " + name, ui::vbOKOnly + ui::vbExclamation);)~", false},
        {R"~(log += "where the backup starts: " + folder;)~", false},
        {R"~(// sql += " WHERE [a] = " + v;)~", false},
        {R"~(/* "SELECT * FROM [t] WHERE [a] = " + v */)~", false},
        {R"~(char q = '"'; s = name + q;)~", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FindSqlJoins(c.code).size(), c.reported ? 1u : 0u) << c.code;
}

// The planted fixture: each join the scan must report carries "// joined" on its line.
TEST(SqlTextScan, ReportsThePlantedJoinsOfItsFixture) {
    const std::filesystem::path fixture = std::filesystem::path(POS_SOURCE_DIR) / "tests/fixtures/sql_joins.cpp";
    const std::string text = Read(fixture);
    ASSERT_FALSE(text.empty()) << fixture;
    std::vector<int> marked;
    std::istringstream lines(text);
    std::string l;
    for (int n = 1; std::getline(lines, l); ++n)
        if (l.find("// joined") != std::string::npos) marked.push_back(n);
    ASSERT_GE(marked.size(), 3u);
    EXPECT_EQ(Lines(FindSqlJoins(text)), marked);
}

TEST(SqlTextScan, NoSourceOfTheSuiteJoinsSqlWithAValue) {
    namespace fs = std::filesystem;
    const fs::path root = POS_SOURCE_DIR;
    std::string report;
    int files = 0;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        // Every folder of sources; not the tests and their fixtures, the build's tools, or build trees.
        if (!top.is_directory() || name[0] == '.' || name == "tests" || name == "tools" || name == "cmake" ||
            fs::exists(top.path() / "CMakeCache.txt"))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
            const fs::path rel = fs::relative(e.path(), root);
            if (rel.string().rfind("platform/db/", 0) == 0) continue;
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".hpp")) continue;
            ++files;
            for (const Finding& f : FindSqlJoins(Read(e.path())))
                report += rel.string() + ":" + std::to_string(f.line) + ": \"" + f.literal + "\"\n";
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(report, "") << "SQL text joined with a value: bind it (?), or use db::SqlName / db::SqlLiteral";
}

}  // namespace
