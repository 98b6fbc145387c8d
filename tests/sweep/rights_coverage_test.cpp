// The walks of every right by every door (tests/*/walk/rights_test.cpp) meet every rights check of the
// programs: each call of the check in the program sources is met by some walk, or it is named here with
// its place. A check added behind a door no walk goes through breaks the suite; it is mended by walking
// that door, never by leaving the call out.
#include <gtest/gtest.h>

#include <cstdlib>

#include <regex>
#include <string>

#include "tests/support/rights_walk.h"
#include "tests/support/sweep/coverage.h"

namespace {

TEST(RightsCoverage, EveryRightsCheckIsMetByAWalk) {
    // Run last of all, as pg.sweep.… in tools/pgtest.sh's run, which ./test.sh starts after every walk on
    // the store files has written its list, in the same build folder.
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every walk: pg.sweep.… (tools/pgtest.sh)";
    std::vector<sweep::Call> calls = sweep::FindCalls(POS_SOURCE_DIR, {{"CheckAuthorization"}}, {});
    // Not asks of the check: its declarations and definitions, and the calls of the shared check, which
    // only the programs' own checks make, handing their caller's place on (register/core/rights.cpp,
    // office/main/startup.cpp): the place met is their caller's.
    const std::regex declared("^(inline\\s+)?int16_t\\s+CheckAuthorization\\s*\\(");
    std::erase_if(calls, [&](const sweep::Call& c) {
        return std::regex_search(c.text, declared) || c.text.find("suite::CheckAuthorization(") != std::string::npos;
    });
    ASSERT_GT(calls.size(), 50u) << "the sources were not found under " << POS_SOURCE_DIR;
    const std::set<std::string> met = rightswalk::Met();
    std::string list;
    int left = 0;
    for (const sweep::Call& call : calls) {
        if (met.count(call.site())) continue;
        list += "\n  " + call.site() + "  " + call.text;
        ++left;
    }
    EXPECT_TRUE(list.empty()) << "rights checks that no walk of every right by every door meets (" << left << " of "
                              << calls.size() << "):" << list;
}

}  // namespace
