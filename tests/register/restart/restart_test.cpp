// Stations across a restart of the store's server. Four stations, each a process with its own program
// folder, record a sale every 400 ms while the server is stopped at once (`pg_ctl stop -m immediate`) and
// started again some seconds later, or past the 20 seconds a station waits to learn what became of a sale
// caught at its commit: every station records again once the server is back, without being restarted; no
// sale is lost or recorded twice (what each station was told matches the transaction log, the sales
// figures and the stock); no box shows while the station holds the store; and every box offers Retry but
// the one that says whether a sale was saved is not known. A station idle on the sales screen across a
// restart looks up and records its next sale without a box.
//
// The cashier at each station answers Retry where a box offers it (after a pause, as a person would),
// and OK elsewhere. The test stops and starts tools/pgtest.sh's cluster (POS_PG_DATA, POS_PG_LOG,
// POS_PG_BIN, POS_PG_OWNER); ctest runs it alone.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/db/server_testing.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/testing.h"
#include "register/core/lookup.h"
#include "register/payments/drawers.h"
#include "tests/support/commit_unasked.h"
#include "tests/register/stations/reports.h"

namespace {

using stationtest::NowMs;
using stationtest::Register;
using stationtest::Report;
using stationtest::Sale;
using std::chrono::milliseconds;

// The cashier: Retry where a box offers it (after a pause, as a person would; up to a minute of tries),
// OK elsewhere.
class Cashier : public stationtest::Cashier {
public:
    Cashier() : stationtest::Cashier([] { std::this_thread::sleep_for(milliseconds(400)); }, 150) {}
};

// A station selling every 400 ms (stationtest::PacedSales).
int PacedStation(const std::vector<std::string>& args) {
    Cashier cashier;
    return stationtest::PacedSales(args, cashier);
}

// args: program folder. Opens the store, records a sale and says "sold R"; at the test's next line looks
// a product up as the sales screen does ("found" or "not found: …") and records another sale ("sold R");
// then its boxes and "end".
int IdleStation(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    Cashier cashier;
    Register reg(args.at(0), "REG1", &cashier);
    if (!reg.Open()) return 2;
    testsupport::ChildSay(std::string("sold ") + (reg.Sell() ? "1" : "0"));
    testsupport::ChildHear();
    try {
        std::string code = "1003";
        getproduct(reg.st, code, 1);
        testsupport::ChildSay(code.empty() ? "found" : "not found: the look-up gave " + code);
    } catch (const rt::RuntimeError& e) {
        testsupport::ChildSay("not found: " + std::to_string(e.number()) + " " + e.description());
    }
    testsupport::ChildSay(std::string("sold ") + (reg.Sell() ? "1" : "0"));
    stationtest::SayBoxes(cashier);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(restart_paced_station) { return PacedStation(args); }
POS_TEST_CHILD(restart_idle_station) { return IdleStation(args); }

namespace {

// tools/pgtest.sh's cluster, stopped and started as its owner; started again however the test ends.
class TestServer {
public:
    TestServer() {
        auto env = [](const char* name) {
            const char* v = std::getenv(name);
            return std::string(v ? v : "");
        };
        data_ = env("POS_PG_DATA");
        log_ = env("POS_PG_LOG");
        bin_ = env("POS_PG_BIN");
        owner_ = env("POS_PG_OWNER");
    }
    ~TestServer() {
        if (stopped_) Start();
    }
    bool known() const { return !data_.empty() && !bin_.empty(); }
    // Stopped at once: the server's processes end without a word to the sessions.
    bool Stop() {
        stopped_ = true;
        return Ctl("-m immediate stop");
    }
    // Started again, waiting until it takes connections.
    bool Start() {
        const bool ok = Ctl("-l '" + log_ + "' -w -t 60 start");
        stopped_ = !ok;
        return ok;
    }

private:
    bool Ctl(const std::string& what) const {
        const std::string command = (owner_.empty() ? std::string() : "runuser -u " + owner_ + " -- ") + "'" + bin_ +
                                    "/pg_ctl' -D '" + data_ + "' " + what + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string data_, log_, bin_, owner_;
    bool stopped_ = false;
};

class ServerRestart : public stationtest::StoreOfStations {
protected:
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "restarts the store's server";
        if (!server_.known()) GTEST_SKIP() << "needs tools/pgtest.sh's cluster (POS_PG_DATA, POS_PG_BIN)";
        StoreOfStations::SetUp();
    }
    Money Figure(std::string_view file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        return Value(file, sql, values).moneyOr(Money());
    }
    Money SalesRow(int record) { return Figure(suite::fn::Sales, "SELECT [Current] FROM [sales] WHERE [Record] = ?", {record}); }
    Money Stock(const char* code) {
        return Figure(suite::fn::Products, "SELECT [Inventory Qty] FROM [product1] WHERE [Product Code] = ?",
                      {std::string(code)});
    }
    // How many rows of the transaction log carry the number.
    long Logged(const std::string& number) {
        return Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log] WHERE [Transaction Number] = ?",
                     {number})
            .toLong();
    }
    // Four stations sell for `sellFor` ms while the server is away for `outage`, stopped 4 s in.
    void FourStationsThroughARestart(milliseconds outage, const std::string& sellFor);
    TestServer server_;
};

TEST_F(ServerRestart, FourStationsRecordingThroughAnImmediateStopAndStartLoseAndDoubleNoSale) {
    FourStationsThroughARestart(milliseconds(6000), "20000");
}

TEST_F(ServerRestart, FourStationsThroughAnOutagePastTheCommitsBoundLoseAndDoubleNoSale) {
    FourStationsThroughARestart(milliseconds(22000), "32000");
}

void ServerRestart::FourStationsThroughARestart(milliseconds outage, const std::string& sellFor) {
    const Money transactions = SalesRow(50), productSales = SalesRow(54), cash = SalesRow(1);
    const Money stock = Stock("1003");
    const long loggedBefore = Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong();

    std::vector<std::unique_ptr<testsupport::Child>> stations;
    for (int n = 1; n <= 4; ++n)
        stations.push_back(std::make_unique<testsupport::Child>(
            "restart_paced_station",
            std::vector<std::string>{ProgramFolder("station" + std::to_string(n)), "REG" + std::to_string(n), sellFor}));
    for (auto& c : stations) ASSERT_EQ(c->readLine(60000), "open");
    for (auto& c : stations) c->writeLine("go");
    std::this_thread::sleep_for(milliseconds(4000));
    const long long stopped = NowMs();
    ASSERT_TRUE(server_.Stop());
    std::this_thread::sleep_for(outage);
    ASSERT_TRUE(server_.Start());
    const long long back = NowMs();

    // A sale not recorded gives its number back (the cashier is back in the tender window, and the file
    // still shows the number) and the station's next sale takes it again; a number given back too late is
    // logged "(Not Used)". So a number may show on two sales of one station, the first not recorded; every
    // number is recorded at most once, and the log holds each recorded number once.
    int sales = 0, recorded = 0, lost = 0, doubled = 0, stuck = 0, boxes = 0, givenBack = 0;
    std::map<std::string, int> recordedAs;  // each number and how many sales were told it was recorded
    std::map<std::string, int> shown;       // each box's text and how often it showed
    for (size_t i = 0; i < stations.size(); ++i) {
        SCOPED_TRACE("REG" + std::to_string(i + 1));
        const Report r = stationtest::ReadReport(*stations[i]);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(stations[i]->wait(), 0);
        for (const stationtest::Box& b : r.boxes) {
            ++boxes;
            ++shown[b.text];
            EXPECT_FALSE(b.busy) << "a box while the store was held: " << b.text;
            // Every box offers Retry, but the one that says a sale's save is not known.
            const bool notKnown = b.text.find("and whether the server saved them is not known") != std::string::npos;
            EXPECT_EQ(b.retry, !notKnown) << b.text;
        }
        // Every sale begun once the server was back records, so the station needs no restart.
        bool recordsAgain = false, failedAfter = false;
        for (size_t k = 0; k < r.sales.size(); ++k) {
            const Sale& s = r.sales[k];
            ++sales;
            if (s.recorded) {
                ++recorded;
                ++recordedAs[s.number];
            } else {
                recordedAs.emplace(s.number, 0);
                const bool again = k + 1 < r.sales.size() && r.sales[k + 1].number == s.number;
                if (again) ++givenBack;
                std::cout << "REG" << (i + 1) << " not recorded: " << s.number
                          << (again ? " (given back, taken again by the next sale)" : "") << ", logged "
                          << Logged(s.number) << ", logged (Not Used) " << Logged(s.number + " (Not Used)") << "\n";
            }
            // A number shows again only on the station's next sale, after this one was not recorded.
            for (size_t j = k + 1; j < r.sales.size(); ++j)
                if (r.sales[j].number == s.number) {
                    EXPECT_EQ(j, k + 1) << "number taken again later: " << s.number;
                    EXPECT_FALSE(s.recorded) << "a recorded number taken again: " << s.number;
                }
            if (s.start >= back) {
                if (s.recorded) recordsAgain = true;
                else failedAfter = true;
            }
        }
        EXPECT_FALSE(r.sales.empty());
        EXPECT_FALSE(failedAfter) << "a sale begun after the restart was not recorded";
        if (!recordsAgain || failedAfter) ++stuck;
        // The station sold before the stop and after the start.
        EXPECT_LT(r.sales.front().start, stopped);
        EXPECT_GT(r.sales.back().start, back);
    }
    for (const auto& [number, told] : recordedAs) {
        EXPECT_LE(told, 1) << "two stations were told they recorded " << number;
        const long times = Logged(number);
        if (told > 0 && times == 0) ++lost;
        if (times > told) ++doubled;
    }
    std::cout << "restart run (server away " << outage.count() << " ms): stations 4, sales " << sales << ", recorded " << recorded << ", lost " << lost
              << ", doubled " << doubled << ", stations that needed a restart " << stuck << ", boxes " << boxes
              << ", numbers given back and taken again " << givenBack << ", server down " << (back - stopped) << " ms\n";
    for (const auto& [text, times] : shown) std::cout << times << " x box " << text << "\n";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(stuck, 0);
    // The store's figures are those of the sales the stations were told were recorded.
    const Money each = *Money::parse(stationtest::kSaleTotal);
    EXPECT_EQ(Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong(),
              loggedBefore + recorded);
    EXPECT_EQ(SalesRow(50), transactions + Money::fromWhole(recorded));
    EXPECT_EQ(SalesRow(54), productSales + each * int64_t(recorded));
    EXPECT_EQ(SalesRow(1), cash + each * int64_t(recorded));
    EXPECT_EQ(Stock("1003"), stock - Money::fromWhole(recorded));
}

// A paid out whose save was not known, entered again while the server restarts: the server is waited for
// (under a bound generous enough for any machine) and asked, as any statement waits, never told "not known"
// because it refused a connection a moment before it was back; as it had saved the paid out, it is not
// made twice.
TEST_F(ServerRestart, APaidOutInDoubtEnteredAgainWhileTheServerRestartsWaitsForItAndIsNotMadeTwice) {
    ui::test::PromptScript prompts;
    RegisterState st;
    st.Station.AppPath = ProgramFolder("station");
    st.Station.DataPath = data + "/";
    st.StationSettings.RetryCount = 3;
    st.Station.ComputerName = "REG1";
    st.MiscText.DrawerCash = Money::fromWhole(100);
    const suite::Work five{"paid out 5", "the paid out of 5.00"};
    auto paidOut = [](std::array<Money, 13>& t) { t[TenderSlot::CashPaidOut] += Money::fromWhole(5); };
    auto paidOutSoFar = [&] {
        return Figure(suite::fn::Drawers, "SELECT [Cash Paid Out] FROM [Drawers] WHERE [Computer Name] = 'REG1'");
    };
    ASSERT_TRUE(DrawerChange(st, {"cash 1", "1.00 more in cash"}, [](std::array<Money, 13>& t) { t[0] += Money::fromWhole(1); }));
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        EXPECT_FALSE(DrawerChange(st, five, paidOut));
        prompts.verify();
    }
    EXPECT_EQ(paidOutSoFar(), Money::fromWhole(5));
    db::SetWaitBounds(milliseconds(60000), db::kBeginTransWait);
    ASSERT_TRUE(server_.Stop());
    std::thread back([this] {
        std::this_thread::sleep_for(milliseconds(1500));
        server_.Start();
    });
    prompts.ExpectBox("The server saved the paid out of 5.00 when the connection to it broke. It is not made again.");
    const bool recorded = DrawerChange(st, five, paidOut);
    back.join();
    db::ResetWaitBounds();
    prompts.verify();
    EXPECT_TRUE(recorded);
    EXPECT_EQ(paidOutSoFar(), Money::fromWhole(5));
}

TEST_F(ServerRestart, AStationIdleOnTheSalesScreenLooksUpAndRecordsAfterARestartWithoutABox) {
    const long loggedBefore = Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong();
    testsupport::Child station("restart_idle_station", {ProgramFolder("station")});
    ASSERT_EQ(station.readLine(60000), "sold 1");
    ASSERT_TRUE(server_.Stop());
    std::this_thread::sleep_for(milliseconds(2000));
    ASSERT_TRUE(server_.Start());
    station.writeLine("go");
    EXPECT_EQ(station.readLine(60000), "found");
    EXPECT_EQ(station.readLine(60000), "sold 1");
    EXPECT_EQ(station.readLine(), "end");  // no box before it
    EXPECT_EQ(station.wait(), 0);
    EXPECT_EQ(Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong(), loggedBefore + 2);
}

}  // namespace

namespace {

// The server of the test that stops at a station's next COMMIT, before the COMMIT goes out, and the
// station's transaction id then (db::testing::SetServerCallHook takes a plain function).
TestServer* gStopAtCommit = nullptr;
std::string gStoppedDatabase, gStoppedXid;

std::string ServerValue(const std::string& database, const std::string& sql) {
    const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                      port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                      user = testsupport::ServerSetting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    PGresult* r = PQexec(c, sql.c_str());
    const std::string value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return value;
}

void StopAtCommit(const char* what) {
    if (!gStopAtCommit || std::string_view(what) != "commit") return;
    gStoppedXid = ServerValue(gStoppedDatabase,
                              "SELECT backend_xid::text FROM pg_stat_activity WHERE datname = current_database() "
                              "AND backend_xid IS NOT NULL AND pid <> pg_backend_pid()");
    gStopAtCommit->Stop();
    gStopAtCommit = nullptr;
}

// The server stops at once as a station's COMMIT is about to go out, so the transaction never commits and
// its id was never made durable: restarted, the server gives the same id to the next transaction, which
// commits. Asked about its commit, the station hears that its changes were not saved. (Whether the
// restarted server gives the id again is the server's affair: WAL written out meanwhile by the server's
// own background work makes it skip the id. The station's answer is checked each time; the crash is made
// again until the id was given again, a few times at most.)
TEST_F(ServerRestart, ACommitLostInACrashIsNotTakenForTheNextTransactionThatGotItsId) {
    db::SetWaitBounds(db::kStatementWait, milliseconds(1000));
    bool givenAgain = false;
    for (int attempt = 1; attempt <= 4 && !givenAgain; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string number = "X" + std::to_string(attempt);
        db::Workspace station;
        db::Database log = station.OpenDatabase(data + "/" + std::string(suite::fn::TransactionLog));
        station.BeginTrans();
        log.Execute("INSERT INTO [Transaction Log] ([Transaction Number]) VALUES (?)", {number}, db::dbFailOnError);
        gStoppedDatabase = server->database();
        gStoppedXid.clear();
        gStopAtCommit = &server_;
        db::testing::SetServerCallHook(&StopAtCommit);
        int error = 0;
        db::CommitDoubt doubt;
        try {
            station.CommitTrans();
        } catch (const db::CommitNotKnown& e) {
            error = e.number();
            doubt = e.doubt();
        } catch (const rt::RuntimeError& e) {
            error = e.number();
        }
        db::testing::SetServerCallHook(nullptr);
        EXPECT_EQ(error, 3720);
        ASSERT_FALSE(doubt.empty());
        ASSERT_TRUE(server_.Start());
        ASSERT_FALSE(gStoppedXid.empty());
        // Another station's transaction, which the restarted server may give the same id, commits.
        givenAgain = ServerValue(server->database(), "SELECT pg_current_xact_id()::text") == gStoppedXid;
        EXPECT_EQ(db::AskCommitFate(doubt), db::CommitFate::NotSaved);
        EXPECT_EQ(Logged(number), 0);
    }
    EXPECT_TRUE(givenAgain) << "the restarted server never gave the lost commit's id again";
}

}  // namespace
