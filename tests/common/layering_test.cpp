// The layers of the tree: platform/ includes only platform/, common/ only platform/ and common/, store/
// only those and store/. No shared folder includes a program's folder (register/ and those to come).
// Transactions begin only in common/'s runners and the database layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The quoted includes of the sources under `folder` whose first path component is not in `allowed`,
// as "file: include".
std::vector<std::string> ForeignIncludes(const fs::path& root, const std::string& folder,
                                         const std::set<std::string>& allowed) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) && !allowed.count(m[1].str()))
                found.push_back(fs::relative(entry.path(), root).string() + ": " + line);
    }
    return found;
}

TEST(Layering, SharedFoldersIncludeNoProgramFolder) {
    const fs::path root = POS_SOURCE_DIR;
    struct Layer { std::string folder; std::set<std::string> allowed; } layers[] = {
        {"platform", {"platform"}},
        {"common", {"platform", "common"}},
        {"store", {"platform", "common", "store"}},
    };
    for (const Layer& layer : layers) {
        const auto found = ForeignIncludes(root, layer.folder, layer.allowed);
        std::string list;
        for (const auto& f : found) list += "\n  " + f;
        EXPECT_TRUE(found.empty()) << layer.folder << "/ includes outside its layers:" << list;
    }
}

// Every transaction of a program goes through RunTransaction (common/transaction.h) or the batch runner
// built on it: no source outside common/ and the database layer begins one by hand. The tests, the
// fuzzers, the benchmarks and the sample-store maker set up their stores directly.
TEST(Layering, TransactionsBeginOnlyInTheTransactionRunner) {
    const fs::path root = POS_SOURCE_DIR;
    static const std::regex call(R"((\.|->)\s*BeginTrans\s*\()");
    const std::set<std::string> skipped = {"common", "tests", "fuzz", "bench", "build", "third_party", ".git"};
    // The all-or-nothing Replace of the two product imports still holds its one transaction by hand.
    const std::set<std::string> waiting = {"office/purchasing/productimport.cpp", "integrator/importrun.cpp"};
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it.depth() == 0 && it->is_directory() && skipped.count(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (relative.rfind("platform/db/", 0) == 0 || relative == "store/sample.cpp" || waiting.count(relative))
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

}  // namespace
