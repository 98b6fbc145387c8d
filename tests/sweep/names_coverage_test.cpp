// The doors of a name a person gives: every file dialog and every output opened at a chosen or typed name
// in the program sources is met by a name walk (tests/support/sweep/names.h) with every name on the disk of
// a whole installation, or it is named here with its place. A dialog or an output added without a walk
// breaks the suite; a name on this list is mended by a walk that meets it, never by leaving the call out.
#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <set>
#include <string>

#include "tests/support/sweep/coverage.h"

namespace {

// Runs after every case of the sweeps' programs (AFTER_SWEEPS), whose walks leave the doors they met.
TEST(NamesCoverage, EveryDoorOfANameIsMetByTheNamesOnTheDisk) {
    // Run last of all, as pg.sweep.… in tools/pgtest.sh's run, which ./test.sh starts after every walk on
    // the store files has written its list, in the same build folder.
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every walk: pg.sweep.… (tools/pgtest.sh)";
    const std::vector<sweep::Call> calls = sweep::FindCalls(POS_SOURCE_DIR, sweep::NameDoorCalls(), {"platform"});
    ASSERT_GT(calls.size(), 10u) << "the sources were not found under " << POS_SOURCE_DIR;
    const std::set<std::string> met = sweep::ReachedNames();
    std::string list;
    std::map<std::string, int> byFolder;
    int left = 0;
    for (const sweep::Call& call : calls) {
        if (met.count(call.site())) continue;
        list += "\n  " + call.site() + "  " + call.text;
        ++byFolder[call.file.substr(0, call.file.find('/'))];
        ++left;
    }
    std::string folders;
    for (const auto& [folder, n] : byFolder) folders += " " + folder + " " + std::to_string(n) + ";";
    EXPECT_TRUE(list.empty()) << "doors of a name that no walk meets with the names on the disk (" << left << " of "
                              << calls.size() << ";" << folders << "):" << list;
}

}  // namespace
