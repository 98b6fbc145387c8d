// The windows sweep's coverage: every window class of the programs (each class that derives, at any
// depth, from a dialog, a window or a widget) is opened by a walk that leaves it unchanged
// (tests/support/window_walk.h), or is shown inside a window one opens. The walks note the classes they met
// beside the test programs; this runs after them (AFTER_SWEEPS) and names the place of each class none met.
// A name on this list is mended by a door of the walk that opens it, or, where nothing opens it, by
// removing the class.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sweep/coverage.h"

namespace {

namespace fs = std::filesystem;

// The text with its comments blanked (line ends kept).
std::string WithoutComments(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '"') {
            for (++i; i < out.size() && out[i] != '"' && out[i] != '\n'; ++i)
                if (out[i] == '\\') ++i;
        } else if (out[i] == '/' && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (out[i] == '/' && out[i + 1] == '*') {
            for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
                if (out[i] != '\n') out[i] = ' ';
            if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
        }
    }
    return out;
}

struct ClassDecl {
    std::string name, program, site;
    std::vector<std::string> bases;  // without their namespaces
};

// Every class with bases declared in the programs' sources (not the tests, fuzz harnesses or benches).
std::vector<ClassDecl> Classes(const fs::path& root) {
    static const std::regex decl(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{)");
    std::vector<ClassDecl> out;
    for (const char* program : {"convert", "integrator", "labels", "network", "office", "register", "common"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / program)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(e.path());
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string text = WithoutComments(buffer.str());
            for (std::sregex_iterator m(text.begin(), text.end(), decl), end; m != end; ++m) {
                ClassDecl c;
                c.name = (*m)[1];
                c.program = program;
                const auto line = std::count(text.begin(), text.begin() + m->position(), '\n') + 1;
                c.site = fs::relative(e.path(), root).string() + ":" + std::to_string(line);
                std::stringstream bases((*m)[2].str());
                for (std::string b; std::getline(bases, b, ',');) {
                    b = std::regex_replace(b, std::regex(R"(^\s*(public|protected|private|virtual)\s+|\s+$|<.*)"), "");
                    b = std::regex_replace(b, std::regex(R"(^\s*(public|protected|private|virtual)\s+)"), "");
                    c.bases.push_back(b);
                }
                out.push_back(c);
            }
        }
    }
    return out;
}

std::string Unqualified(const std::string& name) {
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

TEST(WindowsCoverage, EveryWindowClassOfTheProgramsIsOpenedByAWalk) {
    // Run last of all, as pg.sweep.… in tools/pgtest.sh's run, which ./test.sh starts after every walk on
    // the store files has written its list, in the same build folder.
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every walk: pg.sweep.… (tools/pgtest.sh)";
    const std::set<std::string> roots{"QDialog", "QMainWindow", "QWidget", "QLabel", "ui::Dialog", "ui::Window",
                                      "ui::MainWindow"};
    const std::vector<ClassDecl> classes = Classes(POS_SOURCE_DIR);
    ASSERT_GT(classes.size(), 100u) << "the sources were not found under " << POS_SOURCE_DIR;
    // The window classes: those of the roots, and those of a window class, at any depth (the classes of
    // one program by their own names).
    std::set<std::string> windows;  // "<program>|<class>"
    for (bool grew = true; grew;) {
        grew = false;
        for (const ClassDecl& c : classes) {
            if (windows.count(c.program + "|" + c.name)) continue;
            for (const std::string& b : c.bases)
                if (roots.count(b) || windows.count(c.program + "|" + Unqualified(b))) {
                    windows.insert(c.program + "|" + c.name);
                    grew = true;
                    break;
                }
        }
    }
    // The classes the walks met, by program (both registers are the register's sources).
    std::map<std::string, std::set<std::string>> met;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sweep::ReachedFolder(), ec)) {
        if (e.path().extension() != ".windows") continue;
        std::string program = e.path().filename().string();
        program = program.substr(0, program.find('.'));
        if (program == "tamber" || program == "Selvo") program = "register";
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) met[program].insert(line);
    }
    ASSERT_FALSE(met.empty()) << "no walk left its list in " << sweep::ReachedFolder();
    // A class counts as met where it, or a class deriving from it, was.
    std::set<std::string> covered;
    for (const auto& [program, names] : met)
        for (const std::string& n : names) covered.insert(program + "|" + n);
    for (bool grew = true; grew;) {
        grew = false;
        for (const ClassDecl& c : classes) {
            if (!covered.count(c.program + "|" + c.name)) continue;
            for (const std::string& b : c.bases)
                if (windows.count(c.program + "|" + Unqualified(b)) &&
                    covered.insert(c.program + "|" + Unqualified(b)).second)
                    grew = true;
        }
    }
    std::string list;
    int unmet = 0;
    for (const ClassDecl& c : classes) {
        const std::string key = c.program + "|" + c.name;
        if (!windows.count(key) || covered.count(key)) continue;
        list += "\n  " + c.site + "  " + c.name;
        ++unmet;
    }
    EXPECT_TRUE(list.empty()) << unmet << " of " << windows.size()
                              << " window classes of the programs that no walk opened:" << list;
}

}  // namespace
