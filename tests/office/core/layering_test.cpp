// The back office's floors: office/core/ is the ground every room stands on and includes no room;
// office/main/ is the roof that opens the rooms' windows and no room includes it (only the thin main
// office/office.cpp); the grid window reaches purchasing's windows only through the main window's room.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/includes.h"

namespace {

namespace fs = std::filesystem;

bool Under(const std::string& path, const std::string& folder) { return path.rfind(folder, 0) == 0; }

TEST(Layering, OfficeFloors) {
    const fs::path root = POS_SOURCE_DIR;
    std::string core, main, grid;
    for (const auto& inc : testsupport::QuotedIncludes(root, "office")) {
        const std::string line = "\n  " + inc.file + ": " + inc.path;
        if (Under(inc.file, "office/core/") && Under(inc.path, "office/") && !Under(inc.path, "office/core/"))
            core += line;
        if (Under(inc.path, "office/main/") && !Under(inc.file, "office/main/") && inc.file != "office/office.cpp")
            main += line;
        if (Under(inc.file, "office/dbwindow/") && Under(inc.path, "office/purchasing/")) grid += line;
    }
    EXPECT_TRUE(core.empty()) << "office/core/ includes another office folder:" << core;
    EXPECT_TRUE(main.empty()) << "office folders include office/main/:" << main;
    EXPECT_TRUE(grid.empty()) << "office/dbwindow/ includes office/purchasing/:" << grid;
}

}  // namespace
