// The layers of the tree: platform/ includes only platform/, common/ only platform/ and common/, store/
// only those and store/. No shared folder includes a program's folder (register/ and those to come).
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

}  // namespace
