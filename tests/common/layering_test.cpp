// The layers of the tree: platform/ includes only platform/, common/ only platform/ and common/, store/
// only those and store/. No shared folder includes a program's folder (register/ and those to come).
// In the small programs a run (a procedure) never includes a window: it reaches its window through its
// own screen interface.
// Transactions begin only in common/'s runners and the database layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/includes.h"

namespace {

namespace fs = std::filesystem;

TEST(Layering, SharedFoldersIncludeNoProgramFolder) {
    const fs::path root = POS_SOURCE_DIR;
    struct Layer { std::string folder; std::set<std::string> allowed; } layers[] = {
        {"platform", {"platform"}},
        {"common", {"platform", "common"}},
        {"store", {"platform", "common", "store"}},
    };
    for (const Layer& layer : layers) {
        std::string list;
        for (const auto& inc : testsupport::QuotedIncludes(root, layer.folder))
            if (!layer.allowed.count(inc.path.substr(0, inc.path.find('/'))))
                list += "\n  " + inc.file + ": " + inc.path;
        EXPECT_TRUE(list.empty()) << layer.folder << "/ includes outside its layers:" << list;
    }
}

// The stems of the sources a folder's CMakeLists.txt names after WINDOWS, and of those it takes off its
// logic list (the program's thin main).
std::set<std::string> WindowAndMainStems(const fs::path& folder) {
    std::ifstream in(folder / "CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmake = text.str();
    std::set<std::string> stems;
    static const std::regex windows(R"(pos_unit_sources\(\w+\s+WINDOWS([^)]*)\))");
    static const std::regex removed(R"(REMOVE_ITEM\s+logic\s+\$\{CMAKE_CURRENT_SOURCE_DIR\}/(\w+)\.cpp)");
    static const std::regex source(R"((\w+)\.cpp)");
    std::smatch m;
    if (std::regex_search(cmake, m, windows)) {
        const std::string list = m[1].str();
        for (std::sregex_iterator i(list.begin(), list.end(), source), end; i != end; ++i)
            stems.insert((*i)[1].str());
    }
    for (std::sregex_iterator i(cmake.begin(), cmake.end(), removed), end; i != end; ++i) stems.insert((*i)[1].str());
    return stems;
}

TEST(Layering, SmallProgramsRunsIncludeNoWindow) {
    const fs::path root = POS_SOURCE_DIR;
    for (const char* program : {"integrator", "labels", "convert", "network"}) {
        const std::string folder = program;
        const std::set<std::string> windows = WindowAndMainStems(root / folder);
        ASSERT_FALSE(windows.empty()) << folder << "/CMakeLists.txt names no window";
        std::string list;
        for (const auto& inc : testsupport::QuotedIncludes(root, folder, false)) {
            const fs::path file(inc.file), included(inc.path);
            // A run: a source of the logic list, or the header of one (a header alone may be either).
            const std::string stem = file.stem().string();
            const bool run = !windows.count(stem) && (file.extension() == ".cpp" ||
                                                      fs::exists(root / file.parent_path() / (stem + ".cpp")));
            if (run && included.parent_path() == folder && windows.count(included.stem().string()))
                list += "\n  " + inc.file + ": " + inc.path;
        }
        EXPECT_TRUE(list.empty()) << folder << "/: runs include windows:" << list;
    }
}

// Every transaction of a program goes through RunTransaction (common/transaction.h) or the batch runner
// built on it: no source outside common/ and the database layer begins one by hand. The tests, the
// fuzzers, the benchmarks and the sample-store maker set up their stores directly.
TEST(Layering, TransactionsBeginOnlyInTheTransactionRunner) {
    const fs::path root = POS_SOURCE_DIR;
    static const std::regex call(R"((\.|->)\s*BeginTrans\s*\()");
    const std::set<std::string> skipped = {"common", "tests", "fuzz", "bench", "build", "third_party", ".git"};
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it.depth() == 0 && it->is_directory() && skipped.count(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (relative.rfind("platform/db/", 0) == 0 || relative == "store/sample.cpp")
            continue;
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(it->path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, call)) found.push_back(relative + ":" + std::to_string(n) + ": " + line);
    }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "transactions begun by hand:" << list;
}

// Every file the programs read goes through the one door of platform/files (a plain file only, never
// waiting on a FIFO or a device, within a bound): no stream, C file or Qt file opened by name elsewhere,
// and no picture loaded by name (platform/ui/picturefile.h reads it through the door).
TEST(Layering, FilesAreReadOnlyThroughTheFileLayer) {
    const fs::path root = POS_SOURCE_DIR;
    static const std::regex reader(
        R"(\bstd::(i|o)?fstream\b|\bfopen\s*\(|\bQFile\b|\bQImageReader\b|\.load\s*\(\s*(Q\(|QString))");
    std::vector<std::string> found;
    for (const char* top : {"platform", "common", "store", "register", "office", "integrator", "labels", "network",
                            "convert"}) {
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = fs::relative(it->path(), root).generic_string();
            if (relative.rfind("platform/files/", 0) == 0) continue;
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(it->path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const std::string code = line.substr(0, line.find("//"));
                if (std::regex_search(code, reader)) found.push_back(relative + ":" + std::to_string(n) + ": " + line);
            }
        }
    }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "files read outside platform/files:" << list;
}

}  // namespace
