// The sweeps' coverage: the list of what they have not tried. Every call of a seam's functions in the
// program sources is reached by some flow's clean run under that sweep, or it is named here with its
// place; a writer, reader or window added without a flow breaks the suite. A name on this list is mended
// by a flow that reaches it, never by leaving the call out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/sweep/coverage.h"

namespace {

// Run last of all, as pg.sweep.Coverage.… in tools/pgtest.sh's run (which ./test.sh starts after the
// runs on SQLite stores, in the same build folder): the store's moves onto a server and back are reached
// only there, by the flows on the test server.
TEST(Coverage, EveryCallOfTheFileDoorIsReachedByAFlowOfTheFilesSweep) {
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after the flows on the test server too: pg.sweep.Coverage.… (tools/pgtest.sh)";
    const std::vector<sweep::Call> calls = sweep::FindCalls(POS_SOURCE_DIR, sweep::FileDoorCalls(), {"platform/files"});
    ASSERT_GT(calls.size(), 100u) << "the sources were not found under " << POS_SOURCE_DIR;
    const std::set<std::string> reached = sweep::ReachedSites();
    std::string list;
    std::map<std::string, int> byFolder;
    for (const sweep::Call& call : calls) {
        if (reached.count(call.site())) continue;
        list += "\n  " + call.site() + "  " + call.text;
        ++byFolder[call.file.substr(0, call.file.find('/'))];
    }
    std::string folders;
    for (const auto& [folder, n] : byFolder) folders += " " + folder + " " + std::to_string(n) + ";";
    EXPECT_TRUE(list.empty()) << "calls of the file door that no flow of the files sweep reaches (" << folders
                              << " of " << calls.size() << " calls):" << list;
}

// Every write of the store in the program sources is reached by a flow of the stations sweep (another
// station at each of its gaps): the clean runs on SQLite stores list the writes they reach, and this runs
// after them (pg.sweep.Coverage.…, last).
TEST(Coverage, EveryWriteOfTheStoreIsReachedByAFlowOfTheStationsSweep) {
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every flow: pg.sweep.Coverage.… (tools/pgtest.sh)";
    const std::vector<sweep::Call> calls = sweep::FindCalls(POS_SOURCE_DIR, sweep::StoreWriteCalls(), {"platform/db"});
    ASSERT_GT(calls.size(), 50u) << "the sources were not found under " << POS_SOURCE_DIR;
    const std::set<std::string> reached = sweep::ReachedWrites();
    std::string list;
    std::map<std::string, int> byFolder;
    int left = 0;
    for (const sweep::Call& call : calls) {
        if (reached.count(call.site())) continue;
        list += "\n  " + call.site() + "  " + call.text;
        ++byFolder[call.file.substr(0, call.file.find('/'))];
        ++left;
    }
    std::string folders;
    for (const auto& [folder, n] : byFolder) folders += " " + folder + " " + std::to_string(n) + ";";
    EXPECT_TRUE(list.empty()) << "writes of the store that no flow of the stations sweep reaches (" << left << " of "
                              << calls.size() << ";" << folders << "):" << list;
}

// Every commit of the store in the program sources (each run of the one way to write in a transaction, and
// each CommitTrans) is reached by the clean run of a flow of the commits sweep, which fails it, cuts its
// answer and kills the station after it in turn. The commits' own layer is left out.
TEST(Coverage, EveryCommitOfTheStoreIsReachedByAFlowOfTheCommitsSweep) {
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every flow: pg.sweep.Coverage.… (tools/pgtest.sh)";
    std::vector<sweep::Call> calls;
    for (const sweep::Call& call : sweep::FindCalls(POS_SOURCE_DIR, sweep::StoreCommitCalls(), {"platform/db"}))
        if (call.file != "common/transaction.h" && call.file != "common/transaction.cpp") calls.push_back(call);
    ASSERT_GT(calls.size(), 20u) << "the sources were not found under " << POS_SOURCE_DIR;
    const std::set<std::string> reached = sweep::ReachedCommits();
    std::string list;
    int left = 0;
    for (const sweep::Call& call : calls) {
        if (reached.count(call.site())) continue;
        list += "\n  " + call.site() + "  " + call.text;
        ++left;
    }
    EXPECT_TRUE(list.empty()) << "commits of the store that no flow of the commits sweep reaches (" << left << " of "
                              << calls.size() << "):" << list;
}

}  // namespace
