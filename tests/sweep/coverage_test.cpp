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

// The writes that commit by themselves (outside any transaction) which a station may make again after a
// failure it could not see the end of, or which a crash may split from the rest of their work: each is on
// this list with why doing it twice, or alone, leaves the store right. Any other is a piece of work that
// changes more than one row, or adds a row or to a figure: it runs in one transaction.
const std::map<std::string, std::string>& WritesAllowedOutsideATransaction() {
    static const std::map<std::string, std::string> allowed = {
        {"common/recordsetrows.cpp:198",
         "one cell of one grid row set to the value typed: done twice, the row holds the same value"},
        {"common/recordsetrows.cpp:267",
         "one grid row deleted by its bookmark: done twice, the second finds it gone (told), never another row"},
        {"integrator/comparerun.cpp:212", "empties the run's own scratch table before the run fills it: done twice, as empty"},
        {"integrator/qtyrun.cpp:70", "empties the run's own scratch table before the run fills it: done twice, as empty"},
        {"office/dbwindow/dbmenus.cpp:553",
         "one statement, whole by itself: every product's bar code labels set to 0, or the exported rows deleted; "
         "done twice, the same rows"},
        {"office/dbwindow/querybuilder.cpp:158",
         "the person's update query, one statement whole by itself; a save the server did not tell about is kept "
         "in doubt and asked about before the next runs"},
        {"office/dbwindow/recordform.cpp:363",
         "one record's changed fields set to the values typed: done twice, the same record"},
        {"office/dbwindow/storedqueries.cpp:73",
         "one stored query written whole under its name (the table's key), sought first: done twice, the same row"},
        {"office/purchasing/ordering.cpp:178",
         "one statement, whole by itself: every product's order quantity set to 0; done twice, the same"},
        {"office/purchasing/pomenu.cpp:62",
         "one statement, whole by itself, on one order's rows: each row's received quantity set to 0, or its cost "
         "times its quantity ordered; done twice, the same rows"},
        {"register/accounts/custrecord.cpp:305",
         "one customer record under its code (the table's key): a stored one gets the changed fields set to the "
         "values typed, a new one is refused a second time by its key"},
        {"register/accounts/onthefly.cpp:107",
         "one new product under its code (the table's key): a second is refused by the key"},
        {"register/payments/drawers.cpp:69",
         "the station's own drawer row, made when it has none: sought first by the station's name (the table's "
         "key), a second is refused by the key"},
    };
    return allowed;
}

// Every write of the program sources that some flow's clean run (stations sweep, on SQLite stores) made
// outside a transaction is one that is safe alone and again, with its reason above; and every entry there
// still names such a write.
TEST(Coverage, EveryWriteOutsideATransactionIsASingleWriteSafeToRepeat) {
    const char* store = std::getenv("POS_TEST_STORE");
    if (!(store && std::string(store) == "pg"))
        GTEST_SKIP() << "runs after every flow: pg.sweep.Coverage.… (tools/pgtest.sh)";
    const std::vector<sweep::Call> calls = sweep::FindCalls(POS_SOURCE_DIR, sweep::StoreWriteCalls(), {"platform/db"});
    ASSERT_GT(calls.size(), 50u) << "the sources were not found under " << POS_SOURCE_DIR;
    std::map<std::string, std::string> textOf;
    for (const sweep::Call& call : calls) textOf[call.site()] = call.text;
    const std::set<std::string> outside = sweep::ReachedOutsideTransactions();
    ASSERT_FALSE(sweep::ReachedWrites().empty()) << "no flow of the stations sweep has run in this build";
    const auto& allowed = WritesAllowedOutsideATransaction();
    std::string list;
    for (const std::string& site : outside) {
        if (allowed.count(site)) continue;
        const auto text = textOf.find(site);
        list += "\n  " + site + "  " + (text == textOf.end() ? std::string("(no longer a write there)") : text->second);
    }
    EXPECT_TRUE(list.empty()) << "writes that commit by themselves, outside a transaction, and are not known safe "
                                 "alone and done twice:"
                              << list;
    std::string stale;
    for (const auto& [site, why] : allowed) {
        if (!textOf.count(site)) stale += "\n  " + site + "  (no write there: the line moved?)";
        else if (!outside.count(site)) stale += "\n  " + site + "  " + textOf.at(site) + "  (no flow writes it outside a transaction)";
    }
    EXPECT_TRUE(stale.empty()) << "allowed writes outside a transaction that are none:" << stale;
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
