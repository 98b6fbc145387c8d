// A station killed (SIGKILL) in the middle of recording a sale on a store on the server: the station
// counts its calls to the server (the backend's call hook) and kills itself at a drawn one, or once the
// recording returned. After every kill the store must hold the whole sale or none of it (the transaction
// log, the products' figures and stock, the sales figures and the drawer agree), the killed station's
// sessions must be gone from the server, and the next station must record a sale without waiting out a
// lock and without a box.
//
// The kills (POS_CRASH_KILLS, 100 by default) are shared among four runs, each on a store of its own, that
// ctest runs side by side; each prints its seed, and POS_CRASH_SEED repeats a run.
#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/db/server_testing.h"
#include "tests/register/stations/stations.h"

namespace {

using stationtest::Register;
using Clock = std::chrono::steady_clock;

// ---- the station that is killed ----------------------------------------------------------------------

long g_calls = 0;
long g_target = 0;  // the call to die at; 0 none
bool g_counting = false;
std::vector<std::string> g_called;  // every call counted, in order

void OnServerCall(const char* what) {
    if (!g_counting) return;
    g_called.emplace_back(what);
    if (++g_calls != g_target) return;
    testsupport::ChildSay("killed at " + std::to_string(g_calls) + " " + what);
    ::kill(::getpid(), SIGKILL);
}

// args: program folder. The station starts and waits for a line from the test before it reaches the
// store; then opens it and says "open". The next line says what it does: "fresh" to record a sale first
// (said as "fresh R MS", its boxes as "box: …") or "-", then "none" or the call of the second sale to die
// at (0 never; past the last: once the recording returned). The second sale says "done R N" (N the calls
// it counted), its calls ("call …"), its boxes, then "end".
int RunKilledStation(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    db::testing::SetServerCallHook(&OnServerCall);
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    Register reg(args.at(0), "REG1");
    testsupport::ChildHear();
    if (!reg.Open()) return 2;
    testsupport::ChildSay("open");
    std::istringstream order(testsupport::ChildHear());
    std::string fresh, target;
    order >> fresh >> target;
    size_t shown = 0;
    auto sayBoxes = [&] {
        const std::vector<std::string> boxes = reg.Boxes();
        for (; shown < boxes.size(); ++shown) testsupport::ChildSay("box: " + boxes[shown]);
    };
    if (fresh == "fresh") {
        const auto start = Clock::now();
        const bool recorded = reg.Sell();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        testsupport::ChildSay("fresh " + std::to_string(recorded ? 1 : 0) + " " + std::to_string(ms));
        sayBoxes();
    }
    if (target != "none") {
        g_target = std::stol(target);
        g_counting = true;
        const bool recorded = reg.Sell();
        g_counting = false;
        if (g_target > g_calls) {
            testsupport::ChildSay("killed at the end, once the recording returned");
            ::kill(::getpid(), SIGKILL);
        }
        testsupport::ChildSay("done " + std::to_string(recorded ? 1 : 0) + " " + std::to_string(g_calls));
        for (const std::string& c : g_called) testsupport::ChildSay("call " + c);
        sayBoxes();
    }
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(killed_station) { return RunKilledStation(args); }

namespace {

// ---- the test -----------------------------------------------------------------------------------------

// What a sale moves: every number of the posted rows it touches, and the rows of the tables it adds to.
using StoreFigures = std::map<std::string, Money>;

StoreFigures Minus(const StoreFigures& a, const StoreFigures& b) {
    StoreFigures out;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        const Money d = value - (it == b.end() ? Money() : it->second);
        if (d != Money()) out[key] = d;
    }
    for (const auto& [key, value] : b)
        if (!a.count(key) && value != Money()) out[key] = -value;
    return out;
}

std::string Show(const StoreFigures& f) {
    std::string out;
    for (const auto& [key, value] : f) out += key + " " + value.toString() + "; ";
    return out;
}

// The sessions on the server's databases, through a connection of the test's own.
class ServerSessions {
public:
    ServerSessions() {
        const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                          port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                          user = testsupport::ServerSetting("POS_PG_USER", "pos");
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), "postgres", nullptr};
        c_ = PQconnectdbParams(keys, values, 0);
    }
    ~ServerSessions() { PQfinish(c_); }
    bool ok() const { return PQstatus(c_) == CONNECTION_OK; }

    // The server processes of the sessions on `database`.
    std::set<std::string> On(const std::string& database) {
        const char* values[] = {database.c_str()};
        PGresult* r = PQexecParams(c_, "SELECT pid FROM pg_stat_activity WHERE datname = $1", 1, nullptr, values,
                                   nullptr, nullptr, 0);
        std::set<std::string> out;
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) out.insert(PQgetvalue(r, i, 0));
        PQclear(r);
        return out;
    }

private:
    PGconn* c_ = nullptr;
};

struct StationRun {
    int fresh = -1;  // the first sale: 1 recorded, 0 not, -1 none asked
    long freshMs = 0;
    std::string killed;  // "killed at …", or empty
    std::string done;    // "done R N"
    std::vector<std::string> calls, boxes;
};

// The runs that share the kills.
constexpr int kKillRuns = 4;

class KilledStation : public stationtest::StoreOfStations, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "counts the calls to a store on a server";
        const char* kills = std::getenv("POS_CRASH_KILLS");
        const int all = kills ? std::max(1, std::atoi(kills)) : 100;
        wanted = all / kKillRuns + (GetParam() < all % kKillRuns ? 1 : 0);
        if (wanted == 0) GTEST_SKIP() << "no kill left for this run";
        StoreOfStations::SetUp();
        program = ProgramFolder("station");
        const char* seedText = std::getenv("POS_CRASH_SEED");
        seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
        random.seed(seed);
        std::cout << "run " << GetParam() << ": seed " << seed << " (POS_CRASH_SEED repeats the run)\n";
    }

    // The figures a sale moves, as the store holds them now.
    StoreFigures Figures() {
        StoreFigures f;
        auto numbers = [&](std::string_view file, const std::string& sql, const std::string& prefix) {
            db::Recordset rs = Open(file).OpenRecordset(sql, db::dbOpenSnapshot);
            int row = 0;
            for (; !rs.Eof(); rs.MoveNext(), ++row) {
                f[prefix + " rows"] += Money::fromWhole(1);
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const db::Variant v = rs.Fields(i).Value();
                    const db::VarKind k = v.kind();
                    if (k == db::VarKind::Byte || k == db::VarKind::Integer || k == db::VarKind::Long ||
                        k == db::VarKind::Currency || k == db::VarKind::Single || k == db::VarKind::Double)
                        f[prefix + " " + std::to_string(row) + " " + rs.Fields(i).Name()] = v.toMoney();
                }
            }
            rs.Close();
        };
        numbers(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]", "Transaction Log");
        numbers(suite::fn::Products,
                "SELECT * FROM [product1] WHERE [Product Code] IN ('1001','1002','1003','1004','1005') "
                "ORDER BY [Product Code]",
                "product1");
        numbers(suite::fn::Sales, "SELECT * FROM [sales] ORDER BY [Record]", "sales");
        numbers(suite::fn::Drawers, "SELECT * FROM [Drawers] ORDER BY 1", "Drawers");
        numbers(suite::fn::History, "SELECT COUNT(*) AS n FROM [History]", "History");
        return f;
    }
    // The store's databases, open while the test runs.
    db::Database& Open(std::string_view file) {
        auto [it, added] = open.try_emplace(std::string(file));
        if (added) it->second = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        return it->second;
    }

    // Reads what a station says until its end or its kill.
    static StationRun Read(testsupport::Child& c) {
        StationRun r;
        for (std::string line = c.readLine(60000); !line.empty() && line != "<timeout>"; line = c.readLine(60000)) {
            if (line == "end") break;
            if (line.rfind("fresh ", 0) == 0) {
                std::istringstream in(line.substr(6));
                in >> r.fresh >> r.freshMs;
            } else if (line.rfind("killed at ", 0) == 0) {
                r.killed = line;
                break;
            } else if (line.rfind("done ", 0) == 0) {
                r.done = line;
            } else if (line.rfind("call ", 0) == 0) {
                r.calls.push_back(line.substr(5));
            } else {
                r.boxes.push_back(line);
            }
        }
        return r;
    }

    // A station started and told to open the store (it says "open" once it has).
    std::unique_ptr<testsupport::Child> Started() {
        auto c = std::make_unique<testsupport::Child>("killed_station", std::vector<std::string>{program});
        c->writeLine("open");
        return c;
    }
    StationRun RunStation(const std::string& fresh, const std::string& target) {
        return RunStation(*Started(), fresh, target);
    }
    static StationRun RunStation(testsupport::Child& c, const std::string& fresh, const std::string& target) {
        EXPECT_EQ(c.readLine(), "open");
        c.writeLine(fresh + " " + target);
        StationRun r = Read(c);
        EXPECT_EQ(c.wait(), 0) << r.killed;
        return r;
    }

    std::map<std::string, db::Database> open;
    std::string program;
    int wanted = 100;
    unsigned seed = 0;
    std::mt19937 random;
};

TEST_P(KilledStation, AStationKilledAtAnyCallToTheServerLeavesTheWholeSaleOrNoneAndLetsGoOfTheStore) {
    ServerSessions sessions;
    ASSERT_TRUE(sessions.ok());
    const std::string database = server->database();

    // A first sale moves what only a station's first sale does (its drawer's row); the next gives what
    // every sale moves.
    const StationRun first = RunStation("-", "0");
    ASSERT_EQ(first.done.substr(0, 6), "done 1") << first.done;
    const StoreFigures afterFirst = Figures();
    const StationRun second = RunStation("fresh", "none");
    ASSERT_EQ(second.fresh, 1);
    StoreFigures before = Figures();
    const StoreFigures sale = Minus(before, afterFirst);
    ASSERT_EQ(sale.at("Transaction Log 0 n"), Money::fromWhole(1)) << Show(sale);
    // A whole run: a sale, then the sale whose calls are counted.
    const StationRun whole = RunStation("fresh", "0");
    ASSERT_EQ(whole.done.substr(0, 6), "done 1") << whole.done;
    ASSERT_EQ(whole.boxes, std::vector<std::string>{});
    StoreFigures after = Figures();
    ASSERT_EQ(Minus(Minus(after, before), sale), sale) << "two sales do not move the store twice as far as one";
    before = after;
    const long calls = static_cast<long>(whole.calls.size());
    long commitSent = 0;
    for (long i = 0; i < calls && commitSent == 0; ++i)
        if (whole.calls[size_t(i)] == "commit sent") commitSent = i + 1;
    ASSERT_GT(commitSent, 0) << "the recording commits on the server";

    // The test's own sessions on the store (it keeps its databases open).
    const std::set<std::string> own = sessions.On(database);
    std::map<std::string, int> at, outcomes;
    long slowestFresh = 0;
    int listed = 0;  // kills after which the server still listed sessions of the killed station
    std::chrono::milliseconds slowestGone{0};
    // A kill is drawn as a kind of call first (each kind alike, and the end of the recording), then one
    // call of that kind: the few COMMITs are met as often as the many statements.
    std::map<std::string, std::vector<long>> kinds;
    for (long i = 0; i < calls; ++i) kinds[whole.calls[size_t(i)]].push_back(i + 1);
    kinds["the end"].push_back(calls + 1);
    std::vector<const std::vector<long>*> byKind;
    for (const auto& [name, calls] : kinds) byKind.push_back(&calls);
    auto draw = [&] {
        const std::vector<long>& of = *byKind[std::uniform_int_distribution<size_t>(0, byKind.size() - 1)(random)];
        return of[std::uniform_int_distribution<size_t>(0, of.size() - 1)(random)];
    };
    const auto start = Clock::now();
    std::unique_ptr<testsupport::Child> next = Started();
    for (int kill = 0; kill < wanted && !HasFatalFailure(); ++kill) {
        // The first kills come before the first call, as the COMMIT has gone out, and once the recording
        // returned; the others are drawn.
        const long target = kill == 0 ? 1 : kill == 1 ? commitSent : kill == 2 ? calls + 1 : draw();
        SCOPED_TRACE("kill " + std::to_string(kill) + " at call " + std::to_string(target) + ", seed " +
                     std::to_string(seed));
        const std::unique_ptr<testsupport::Child> c = std::move(next);
        ASSERT_EQ(c->readLine(), "open");
        c->writeLine("fresh " + std::to_string(target));
        const StationRun r = Read(*c);
        ASSERT_EQ(c->wait(), 128 + SIGKILL) << r.done;
        ASSERT_NE(r.killed, "");
        // The sessions of the killed station that the server still lists; then the next station starts
        // and opens the store while this kill is looked at.
        std::set<std::string> killed;
        for (const std::string& pid : sessions.On(database))
            if (!own.count(pid)) killed.insert(pid);
        const auto killedAt = Clock::now();
        if (!killed.empty()) ++listed;
        next = Started();
        // The sale before the kill: recorded at once, without a box (the station killed before let go of
        // the store).
        EXPECT_EQ(r.fresh, 1);
        EXPECT_EQ(r.boxes, std::vector<std::string>{});
        EXPECT_LT(r.freshMs, db::kStatementWait.count()) << "the next sale waited for the store";
        slowestFresh = std::max(slowestFresh, r.freshMs);
        ++at[target > calls ? "the end" : whole.calls[size_t(target - 1)]];

        // The killed station's sessions go.
        std::set<std::string> left;
        for (;;) {
            left.clear();
            for (const std::string& pid : sessions.On(database))
                if (killed.count(pid)) left.insert(pid);
            if (left.empty() || Clock::now() - killedAt > std::chrono::seconds(15)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(left.empty()) << left.size() << " sessions of the killed station still on the server";
        slowestGone = std::max(slowestGone,
                               std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killedAt));

        // The whole sale or none of it, beside the sale before it.
        after = Figures();
        const StoreFigures moved = Minus(after, before);
        const bool none = moved == sale, all = Minus(moved, sale) == sale;
        ASSERT_TRUE(none || all) << "the store holds a part of the sale: " << Show(Minus(moved, sale));
        ++outcomes[all ? "sale recorded" : "nothing recorded"];
        before = after;
    }
    // The last kill's next sale.
    const StationRun last = RunStation(*next, "fresh", "none");
    EXPECT_EQ(last.fresh, 1);
    EXPECT_EQ(last.boxes, std::vector<std::string>{});
    EXPECT_EQ(Minus(Figures(), before), sale);

    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << wanted << " kills in " << took.count() << " ms; a recording makes " << calls
              << " calls to the server; the slowest next sale took " << slowestFresh
              << " ms; after " << listed << " kills the server still listed the killed station's sessions, the "
              << "slowest went in " << slowestGone.count() << " ms\n";
    std::cout << "the calls of a recording:\n";
    for (const auto& [name, of] : kinds)
        if (name != "the end") std::cout << "  " << of.size() << "  " << name << "\n";
    std::cout << "killed at:\n";
    for (const auto& [name, n] : at) std::cout << "  " << n << "  " << name << "\n";
    std::cout << "outcomes:\n";
    for (const auto& [name, n] : outcomes) std::cout << "  " << n << "  " << name << "\n";
    // The first kill comes before the sale reaches the server, the second once its COMMIT has gone out.
    EXPECT_GT(outcomes["nothing recorded"], 0);
    if (wanted > 1) {
        EXPECT_GT(outcomes["sale recorded"], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledStation, ::testing::Range(0, kKillRuns));

}  // namespace
