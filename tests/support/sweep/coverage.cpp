/*
 * Finds calls of chosen functions by searching source text, and reads back the lists of call sites
 * that test runs left on disk, so that a test can compare the two. FindCalls blanks comments and
 * literals, matches each CallForm's pattern against the rest and filters by argument text. The
 * form tables supply those patterns, and the Reached functions merge the lists of one extension
 * found in ReachedFolder(). Both sides must spell a site alike, as file:line with the path
 * relative to the root, or the comparison finds nothing in common.
 */
#include "tests/support/sweep/coverage.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>


namespace sweep {

namespace {

namespace fs = std::filesystem;

// The text with its comments and the insides of its string and character literals blanked (line ends
// kept), so that a name in a comment or a message is no call.
std::string Blanked(const std::string& text) {
    // Characters are overwritten in place and never removed, so an offset or line count taken in
    // the result also holds in the original text. FindCalls depends on this.
    std::string out = text;
    enum { Code, Line, Block, String, Char, Raw } state = Code;
    std::string rawEnd;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
            case Code:
                // A quote right after a hex digit is taken as a digit separator, as in 1'000, and
                // opens no character literal.
                if (c == '/' && next == '/') state = Line, out[i] = ' ';
                else if (c == '/' && next == '*') state = Block, out[i] = ' ';
                else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(out[i - 1])))) {
                    const size_t open = out.find('(', i + 2);
                    if (open == std::string::npos) break;
                    // The delimiter sits between the quote and the parenthesis: for R"re(a)re" the
                    // text ends only at )re", so quotes and backslashes inside it end nothing.
                    rawEnd = ")" + out.substr(i + 2, open - i - 2) + "\"";
                    state = Raw;
                    i = open;
                } else if (c == '"') state = String;
                else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1])))) state = Char;
                break;
            case Line:
                if (c == '\n') state = Code;
                else out[i] = ' ';
                break;
            case Block:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    state = Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case String:
            case Char:
                if (c == '\\') {
                    out[i] = ' ';
                    // The escaped character goes with its backslash, so \" does not close the
                    // literal. A line end after a backslash stays, to keep the line count right.
                    if (i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
                } else if ((state == String && c == '"') || (state == Char && c == '\'')) {
                    state = Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case Raw:
                if (out.compare(i, rawEnd.size(), rawEnd) == 0) {
                    i += rawEnd.size() - 1;
                    state = Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
        }
    }
    return out;
}

// The arguments of the call whose opening parenthesis is at `open`, up to its closing one.
std::string Arguments(const std::string& text, size_t open) {
    // For f(a, g(b)) the depth runs 1, 2, 1, 0 and the result is "a, g(b)". Parentheses inside
    // literals would upset the count, so the text must be blanked first. A call that never closes
    // gives the rest of the text.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
    }
    return text.substr(open + 1);
}

}  // namespace

std::vector<Call> FindCalls(const fs::path& root, const std::vector<CallForm>& forms,
                            const std::vector<std::string>& besides) {
    std::vector<Call> out;
    static const std::set<std::string> notProgram = {"tests", "fuzz", "bench", "build", "tools", "cmake"};
    struct Pattern {
        std::regex regex;
        std::string argument;
        std::string literal;  // a text every match holds: files without it are not searched
        std::string without;
    };
    std::vector<Pattern> patterns;
    for (const CallForm& f : forms) {
        // A member call begins with its own punctuation; a free function's name is not the end of another.
        const bool member = f.callee.rfind("(\\.", 0) == 0;
        // Reduces "(\\.|->)Open" to "Open" for a cheap search before the regex runs. Only that
        // group and backslashes are stripped, so a callee using other regex operators would leave
        // a literal that the sources do not hold, and its calls would be missed.
        std::string literal = f.callee;
        for (const char* strip : {"(\\.|->)", "\\"})
            for (size_t at; (at = literal.find(strip)) != std::string::npos;) literal.erase(at, std::string(strip).size());
        // The pattern ends at the opening parenthesis, so "files::OpenForReading" does not match a
        // call of files::OpenForReadingIn, and each needs its own form.
        patterns.push_back(
            {std::regex((member ? "(" : "(^|[^A-Za-z0-9_])(") + f.callee + ")\\s*\\("), f.argument, literal, f.without});
    }
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            const std::string top = relative.substr(0, relative.find('/'));
            // The fixed names count only as the first folder under the root: "tests" is skipped,
            // "files/tests" is not. Any path starting with "build", such as "build-debug", is
            // skipped too, while `besides` must equal the whole relative path.
            bool skip = notProgram.count(top) || relative.rfind("build", 0) == 0 || relative[0] == '.';
            for (const std::string& b : besides) skip = skip || relative == b;
            if (skip) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(it->path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string original = buffer.str();
        const std::string text = Blanked(original);
        for (const auto& [pattern, argument, literal, without] : patterns) {
            if (text.find(literal) == std::string::npos) continue;
            for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m) {
                // The parenthesis is the last character of the match, whatever spaces or line ends
                // stand between it and the name.
                const size_t open = static_cast<size_t>(m->position(0) + m->length(0) - 1);
                // Both filters look at the whole blanked argument list, nested calls included, so
                // a word inside a string literal does not count.
                if (!argument.empty() && Arguments(text, open).find(argument) == std::string::npos) continue;
                if (!without.empty() && Arguments(text, open).find(without) != std::string::npos) continue;
                Call call;
                call.file = relative;
                call.line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(open), '\n')) + 1;
                // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the
                // text.
                const size_t lineStart = original.rfind('\n', open) + 1;
                const size_t lineEnd = original.find('\n', open);
                call.text = original.substr(lineStart, lineEnd - lineStart);
                call.text.erase(0, call.text.find_first_not_of(' '));
                out.push_back(std::move(call));
            }
        }
    }
    // Directory order is unspecified, so sorting makes the result repeatable. It also brings equal
    // sites together, which std::unique needs.
    std::sort(out.begin(), out.end(), [](const Call& a, const Call& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    // Two calls on one line, or one call matched by two forms, share a site and count once.
    out.erase(std::unique(out.begin(), out.end(), [](const Call& a, const Call& b) { return a.site() == b.site(); }),
              out.end());
    return out;
}

const std::vector<CallForm>& FileDoorCalls() {
    static const std::vector<CallForm> forms = {
        {"(\\.|->)Open", "Mode::"},  // FileTable::Open, every mode
        {"FileHandle::Open"},
        {"FileHandle::OpenResolved"},
        {"CellFile::Open"},
        {"CreatedFile::At"},
        {"CreatedFile::In"},
        {"files::ReadWholeFile"},
        {"files::ReadWholeDescriptor"},
        {"files::OpenForReading"},
        {"files::OpenForReadingIn"},
        {"files::OpenShared"},
        {"files::PlaceNew"},
        {"files::SyncFile"},
        {"files::SyncFolderOf"},
        {"files::SyncDescriptor"},
        {"files::FileCopy"},
        {"files::Name"},
        {"files::ReplaceFile"},
        {"files::UpdateFile"},
        {"files::ReplaceThrough"},
        {"files::WriteNewFile"},
        {"files::MkDir"},
        {"files::MakeFolders"},
    };
    return forms;
}

const std::vector<CallForm>& StoreWriteCalls() {
    // The match is by name alone, whatever the object's type, since these forms set no argument
    // text.
    static const std::vector<CallForm> forms = {
        {"(\\.|->)AddNew"}, {"(\\.|->)Update"},    {"(\\.|->)Delete"},
        {"(\\.|->)SeekAndSet"}, {"(\\.|->)AddInBulk"}, {"(\\.|->)Execute"},
    };
    return forms;
}

namespace {

std::set<std::string> Listed(const std::string& extension) {
    std::set<std::string> out;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(ReachedFolder(), ec)) {
        if (e.path().extension() != extension) continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.insert(line);
    }
    return out;
}

}  // namespace

std::set<std::string> ReachedWrites() { return Listed(".writes"); }

std::set<std::string> ReachedOutsideTransactions() { return Listed(".outside"); }

const std::vector<CallForm>& StoreCommitCalls() {
    static const std::vector<CallForm> forms = {{"RunTransaction"}, {"(\\.|->)CommitTrans"}};
    return forms;
}

std::set<std::string> ReachedCommits() { return Listed(".commits"); }

std::set<std::string> ReachedSites() {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ReachedFolder(), ec)) {
        // Lists of the other kinds lie in the same folder, so only the last suffix tells them
        // apart.
        if (e.path().extension() != ".sites") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.insert(line);
    }
    return out;
}

const std::vector<CallForm>& NameDoorCalls() {
    // An Open with Mode::Binary counts unless its arguments hold Access::Read; one with
    // Mode::Output counts unless they hold storeFile.
    static const std::vector<CallForm> forms = {
        {"(\\.|->)ShowSave"},
        {"(\\.|->)ShowOpen"},
        {"(\\.|->)ShowPrinter"},
        {"(\\.|->)ShowFolder"},
        {"(\\.|->)Open", "Mode::Output", "storeFile"},
        {"(\\.|->)Open", "Mode::Append", "storeFile"},
        {"(\\.|->)Open", "Mode::Binary", "Access::Read"},
        {"(\\.|->)Open", "Mode::Random", "Access::Read"},
    };
    return forms;
}

std::set<std::string> ReachedNames() { return Listed(".names"); }

void WriteNamesMet(const std::string& walk, const std::set<std::string>& sites) {
    std::error_code ec;
    fs::create_directories(ReachedFolder(), ec);
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    // Program and walk together name the file, so a rerun replaces its own list and leaves the
    // others. Two walks of one program need different names, or the later overwrites the earlier.
    std::ofstream out(ReachedFolder() / (exe + "." + walk + ".names"), std::ios::trunc);
    // One site to a line is the form Listed reads back.
    for (const std::string& site : sites) out << site << "\n";
}

}  // namespace sweep
