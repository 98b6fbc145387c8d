// The quoted includes of the tree's sources, for the tests that check which folder may include which.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

struct QuotedInclude {
    std::string file;  // the including file, from the tree's root ("office/core/state.h")
    std::string path;  // what it includes ("common/suitestate.h")
};

// The quoted includes with a folder in their path ("common/x.h", not "x.h") of the .h and .cpp files
// under root/folder: its subfolders too unless `recursive` is false.
inline std::vector<QuotedInclude> QuotedIncludes(const std::filesystem::path& root, const std::string& folder,
                                                 bool recursive = true) {
    namespace fs = std::filesystem;
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+/[^"]*)")re");
    std::vector<fs::path> files;
    const auto take = [&](const fs::directory_entry& entry) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) take(entry);
    else
        for (const auto& entry : fs::directory_iterator(root / folder)) take(entry);
    std::vector<QuotedInclude> found;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include))
                found.push_back({fs::relative(file, root).generic_string(), m[1].str()});
    }
    return found;
}

}  // namespace testsupport
