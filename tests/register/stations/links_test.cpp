// A station's link to the store's server failing under it (the store on the test server), each station a
// process of its own: a link that goes silent in the middle of a sale, and a sale whose commit's connection
// breaks while the server cannot be reached. The station that lost its link is told with a box and its
// sale is recorded once; the other stations go on; no sale is recorded twice.
#include <atomic>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/db/db_errors.h"
#include "platform/db/server_testing.h"
#include "platform/runtime/strings.h"
#include "register/payments/drawers.h"
#include "register/payments/paidout.h"
#include "tests/register/stations/reports.h"
#include "tests/support/forwarder.h"

namespace {

using stationtest::Cashier;
using stationtest::NowMs;
using stationtest::Register;
using stationtest::Report;
using stationtest::Sale;
using std::chrono::milliseconds;

int ServerPort() { return std::stoi(testsupport::ServerSetting("POS_PG_PORT", "55474")); }

// The test's bounds: a silent link is looked into after 500 ms and given 500 ms to answer; the server ends
// a session idle inside its transaction after 1500 ms.
void ShortSilenceBounds() {
    db::testing::SetSilenceBounds({milliseconds(1500), milliseconds(500), milliseconds(500)});
}

// The hook of the station whose link fails: armed, it acts at its first call to the server inside the
// recording's transaction (before that call's bytes go out).
std::function<void()> g_linkAct;
void OnLinkCall(const char*) {
    if (!g_linkAct || !db::InAnyTransaction()) return;
    const std::function<void()> act = std::move(g_linkAct);
    g_linkAct = nullptr;
    act();
}

// args: program folder, station name. Reaches the server through a link of its own; sells a sale, then one
// in whose transaction the link stalls as a pulled cable does (said "stalled AT"): the station's own TCP
// gives up on what it sent past its user timeout (the test's silence and probe bounds together); the
// cashier takes the box, and the link comes back a second later, before Retry; then one more sale.
int StalledStation(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    ShortSilenceBounds();
    testsupport::Forwarder link("127.0.0.1", ServerPort());
    link.failStalledAfter(milliseconds(1000));
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    Cashier cashier([&] {
        std::this_thread::sleep_for(milliseconds(1000));
        link.resume();
    });
    Register reg(args.at(0), args.at(1), &cashier);
    if (!reg.Open()) return 2;
    testsupport::ChildSay("open");
    testsupport::ChildHear();
    db::testing::SetServerCallHook(&OnLinkCall);
    for (int i = 0; i < 3; ++i) {
        if (i == 1) {
            g_linkAct = [&] {
                testsupport::ChildSay("stalled " + std::to_string(NowMs()));
                link.stall();
            };
        }
        const long long start = NowMs();
        const bool recorded = reg.Sell();
        stationtest::SaySale(start, recorded, reg.number);
        std::this_thread::sleep_for(milliseconds(400));
    }
    stationtest::SayBoxes(cashier);
    testsupport::ChildSay("end");
    return 0;
}

// A station selling every 400 ms (stationtest::PacedSales) under the test's bounds.
int PacedStation(const std::vector<std::string>& args) {
    ShortSilenceBounds();
    Cashier cashier;
    return stationtest::PacedSales(args, cashier);
}

// args: program folder, and how the sale's commit fares. Reaches the server through a link of its own (its
// port said as "port N"); in the sale's transaction the link starts refusing new connections, and the
// COMMIT's connection breaks after the COMMIT went out (the server commits) or before, so that the server
// cannot be asked. The cashier answers OK; the link comes back, and the cashier rings the sale again and
// presses OK. The ways:
//   "saved", "not saved"  the same sale again
//   "changed"             saved; the sale again with its first line at 9.99
//   "cleared"             saved; the sale cleared from the screen, then rung again as a new one
//   "another in doubt"    not saved; then a change of the drawer totals whose save is not known either
//                         (saved), before the sale again
int DoubtStation(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    db::SetWaitBounds(db::kStatementWait, milliseconds(1500));  // how long the fate is asked for
    testsupport::Forwarder link("127.0.0.1", ServerPort());
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    testsupport::ChildSay("port " + std::to_string(link.port()));
    Cashier cashier;
    Register reg(args.at(0), "REG1", &cashier);
    if (!reg.Open()) return 2;
    const std::string way = args.at(1);
    db::testing::SetServerCallHook(&OnLinkCall);
    auto cutNext = [&](bool saved) {
        g_linkAct = [&link, saved] {
            link.refuse();
            db::testing::CutNextServerCommit(saved ? db::testing::CommitCut::AfterCommitSent
                                                   : db::testing::CommitCut::BeforeCommit);
        };
    };
    cutNext(way == "saved" || way == "changed" || way == "cleared");
    long long start = NowMs();
    bool recorded = reg.Sell();
    stationtest::SaySale(start, recorded, reg.number);
    if (way == "another in doubt") {
        link.refuse(false);
        cutNext(true);
        testsupport::ChildSay(std::string("drawer ") + (DrawerChange(reg.st, suite::Work{"cash 1", "1.00 more in cash"},
                                                                     [](std::array<Money, 13>& t) {
                                                                         t[0] += Money::fromWhole(1);
                                                                     })
                                                            ? "changed"
                                                            : "not changed"));
    }
    if (way == "cleared") reg.Clear();
    link.refuse(false);
    start = NowMs();
    recorded = reg.Sell(way == "changed" ? "9.99" : nullptr);
    stationtest::SaySale(start, recorded, reg.number);
    stationtest::SayBoxes(cashier);
    testsupport::ChildSay("end");
    return 0;
}

// A cable pulled at one place of a sale, with the station's own bounds (silence 5 s, probe 5 s, its TCP
// giving up on unacknowledged bytes after 10 s): "begin" its BeginTrans, "inside" a statement of its
// transaction, "commit" its COMMIT, "after" the first call after the commit (the sales table let go and
// the products opened again through the lock connection). The hook stalls the link just before that call.
std::string g_cutAt;
std::function<void()> g_cut;
int g_inside = 0;
bool g_committed = false;
void CutHook(const char* what) {
    if (!g_cut) return;
    const std::string call = what;
    bool now = false;
    if (g_cutAt == "begin") now = true;
    else if (g_cutAt == "inside") now = db::InAnyTransaction() && ++g_inside == 3;
    else if (g_cutAt == "commit") now = call == "commit";
    else if (g_cutAt == "after") {
        now = g_committed && !db::InAnyTransaction();
        if (call == "commit sent") g_committed = true;
    }
    if (!now) return;
    const std::function<void()> cut = std::move(g_cut);
    g_cut = nullptr;
    cut();
}

// args: program folder, the place of the cut, and the work ("sale", or "paid out": a paid out of 5.00 for
// coffee). Reaches the server through a link of its own that it pulls there (said "cut AT"); the cashier
// answers every box with its safe answer, and the link comes back once the work is over.
int CutStation(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    testsupport::Forwarder link("127.0.0.1", ServerPort());
    link.failStalledAfter(milliseconds(10000));  // the station's TCP user timeout: its silence and probe bounds
    db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
    Cashier cashier({}, 0);
    Register reg(args.at(0), "REG1", &cashier);
    if (!reg.Open()) return 2;
    const bool paidOut = args.size() > 2 && args.at(2) == "paid out";
    auto work = [&] { return paidOut ? RecordPaidOut(reg.st, Money::fromWhole(5), "Coffee") : reg.Sell(); };
    if (!work()) return 3;  // every connection made and heard
    g_cutAt = args.at(1);
    g_cut = [&] {
        testsupport::ChildSay("cut " + std::to_string(NowMs()));
        link.stall();
    };
    db::testing::SetServerCallHook(&CutHook);
    const long long start = NowMs();
    const bool recorded = work();
    stationtest::SaySale(start, recorded, paidOut ? "PAIDOUT" : reg.number);
    db::testing::SetServerCallHook(nullptr);
    link.resume();
    stationtest::SayBoxes(cashier);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(links_cut_station) { return CutStation(args); }
POS_TEST_CHILD(links_stalled_station) { return StalledStation(args); }
POS_TEST_CHILD(links_paced_station) { return PacedStation(args); }
POS_TEST_CHILD(links_doubt_station) { return DoubtStation(args); }

namespace {

class Links : public stationtest::StoreOfStations {
protected:
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
        StoreOfStations::SetUp();
    }
    Money SalesRow(int record) {
        return Value(suite::fn::Sales, "SELECT [Current] FROM [sales] WHERE [Record] = ?", {record}).moneyOr(Money());
    }
    long Logged(const std::string& number) {
        return Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log] WHERE [Transaction Number] = ?",
                     {number})
            .toLong();
    }
    long LoggedAll() { return Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong(); }
};

// One station's link stalls at the first call of its sale's transaction, as it holds the store; three others
// sell on. The server ends the stalled session past its bound, so the others' sales go on; the stalled
// station is told 3043 with Retry once its link has been silent past its bound, and Retry records the sale
// once the link is back.
TEST_F(Links, AStationWhoseLinkStallsMidSaleIsToldWith3043AndRetryAndTheOthersGoOn) {
    const long loggedBefore = LoggedAll();
    const Money cashBefore = SalesRow(1);
    auto stalled = std::make_unique<testsupport::Child>(
        "links_stalled_station", std::vector<std::string>{ProgramFolder("stalled"), "REG1"});
    std::vector<std::unique_ptr<testsupport::Child>> others;
    for (int n = 2; n <= 4; ++n)
        others.push_back(std::make_unique<testsupport::Child>(
            "links_paced_station",
            std::vector<std::string>{ProgramFolder("station" + std::to_string(n)), "REG" + std::to_string(n), "6000"}));
    ASSERT_EQ(stalled->readLine(60000), "open");
    for (auto& c : others) ASSERT_EQ(c->readLine(60000), "open");
    stalled->writeLine("go");
    for (auto& c : others) c->writeLine("go");

    const Report s = stationtest::ReadReport(*stalled);
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(stalled->wait(), 0);
    ASSERT_EQ(s.other.size(), 1u);
    const long long stalledAt = std::stoll(s.other[0].substr(8));
    // Its sales all recorded, the stalled one after Retry.
    ASSERT_EQ(s.sales.size(), 3u);
    for (const Sale& sale : s.sales) EXPECT_TRUE(sale.recorded) << sale.number;
    // One box, in the failing step's own words, with Retry, shown once the store was let go.
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].text,
              "Disk or network error. server closed the connection unexpectedly / \tThis probably means the server "
              "terminated abnormally / \tbefore or while processing the request. / In Sub getproductshort.  (ERROR:  "
              "3043) | Selvo\u00ae Cash Register");
    EXPECT_TRUE(s.boxes[0].retry);
    EXPECT_FALSE(s.boxes[0].busy);
    const long long toldAfter = s.boxes[0].at - stalledAt;
    EXPECT_LT(toldAfter, 3000) << "the stalled station was told late";

    // The others: every sale recorded, none held past the server's bound for long, no box.
    int sales = 1 + 1 + 1, recorded = 3;
    long long longest = 0, longestDuringStall = 0;
    std::map<std::string, int> told;
    for (const Sale& sale : s.sales) ++told[sale.number];
    for (auto& c : others) {
        const Report r = stationtest::ReadReport(*c);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(c->wait(), 0);
        EXPECT_EQ(r.boxes.size(), 0u) << (r.boxes.empty() ? "" : r.boxes[0].text);
        for (const Sale& sale : r.sales) {
            ++sales;
            EXPECT_TRUE(sale.recorded) << sale.number;
            if (sale.recorded) ++recorded, ++told[sale.number];
            longest = std::max(longest, sale.end - sale.start);
            if (sale.end > stalledAt && sale.start < stalledAt + 1500)
                longestDuringStall = std::max(longestDuringStall, sale.end - sale.start);
        }
    }
    EXPECT_LT(longest, 4000) << "another station was held by the stalled one";
    int duplicates = 0;
    for (const auto& [number, times] : told) {
        EXPECT_EQ(times, 1) << number;
        if (Logged(number) != 1) ++duplicates;
    }
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(LoggedAll(), loggedBefore + recorded);
    EXPECT_EQ(SalesRow(1), cashBefore + *Money::parse(stationtest::kSaleTotal) * int64_t(recorded));
    std::cout << "stalled link: stations 4, sales " << sales << ", recorded " << recorded << ", boxes "
              << s.boxes.size() << " (the stalled station, " << toldAfter << " ms after the stall), duplicates "
              << duplicates << ", the others' longest sale " << longest << " ms (" << longestDuringStall
              << " ms while the stalled station held the store)\n";
}

// A sale whose COMMIT's connection breaks while the server cannot be reached: the box says that whether the
// store saved it is not known (no Retry, and no "Transaction was NOT RECORDED!"); rung again once the
// server is back, the sale is recorded once, whether or not the first COMMIT landed.
TEST_F(Links, ASaleWhoseSaveIsNotKnownIsAskedAboutBeforeItIsRecordedAgainAndNeverRecordedTwice) {
    const std::string notKnown =
        "The connection to the server broke as the changes were saved, and whether the server saved them is not "
        "known: look for them before entering them again. (Disk or network error. connection to server at "
        "\"127.0.0.1\", port PORT failed: server closed the connection unexpectedly / \tThis probably means the "
        "server terminated abnormally / \tbefore or while processing the request.) | Selvo\u00ae Cash Register";
    struct Case {
        std::string way;
        std::vector<std::string> boxes;  // after the first one, which says the save is not known
        std::string drawer;              // what the drawer change said, if there was one
    };
    const std::vector<Case> cases = {
        {"saved", {}, ""},
        {"not saved", {}, ""},
        // The sale the server saved goes on as it was saved, not as it was changed since.
        {"changed",
         {"Transaction 000003 was recorded as it stood when the connection to the server broke. It stays recorded as "
          "it was then; the changes made to it since were not recorded. | Selvo\u00ae Cash Register"},
         ""},
        // The sale cleared meanwhile is journalled once the server says it saved it; the next one has a
        // number of its own.
        {"cleared",
         {"Transaction 000004 was recorded before the connection to the server broke, though it was cleared from "
          "the screen. | Selvo\u00ae Cash Register"},
         ""},
        // The sale is judged by its own commit, never by the drawer change that came after it.
        {"another in doubt",
         {notKnown.substr(0, notKnown.find(" | ")) + "  (drawersave) | Selvo\u00ae Cash Register"},
         "not changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const long loggedBefore = LoggedAll();
        const Money cashBefore = SalesRow(1);
        testsupport::Child station("links_doubt_station", {ProgramFolder("station " + c.way), c.way});
        const Report r = stationtest::ReadReport(station);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(station.wait(), 0);
        ASSERT_GE(r.other.size(), 1u);
        const std::string port = r.other[0].substr(5);
        EXPECT_EQ(r.other.size() > 1 ? r.other[1] : "", c.drawer.empty() ? "" : "drawer " + c.drawer);
        ASSERT_EQ(r.sales.size(), 2u);
        EXPECT_FALSE(r.sales[0].recorded);
        EXPECT_TRUE(r.sales[1].recorded);
        const bool cleared = c.way == "cleared";
        EXPECT_EQ(r.sales[0].number == r.sales[1].number, !cleared);
        std::vector<std::string> boxes{notKnown};
        boxes.insert(boxes.end(), c.boxes.begin(), c.boxes.end());
        for (std::string& b : boxes) {
            if (const size_t at = b.find("PORT"); at != std::string::npos) b.replace(at, 4, port);
        }
        std::vector<std::string> seen;
        for (const auto& b : r.boxes) seen.push_back(b.text);
        EXPECT_EQ(seen, boxes);
        for (const auto& b : r.boxes) EXPECT_FALSE(b.retry);
        EXPECT_EQ(Logged(r.sales[0].number), 1);
        EXPECT_EQ(Logged(r.sales[1].number), 1);
        EXPECT_EQ(LoggedAll(), loggedBefore + (cleared ? 2 : 1));
        EXPECT_EQ(SalesRow(1), cashBefore + *Money::parse(cleared ? "95.90" : stationtest::kSaleTotal));
    }
}

// A cable pulled while the station works, at each place of a sale, with the station's own bounds: the
// station is told within its silence bounds (the 10 s its own TCP takes to give up, and a moment), never
// after a connection made again over the dead link (the lock connection's, for the tables it opens after
// the commit) or a commit's fate asked over it (whose 3720 then says its save is not known at once; it is
// asked about later). Each place on a store of its own, at once.
TEST_F(Links, APulledCableIsToldWithinTheStationsBoundsWhereverItIsPulled) {
    struct Place {
        const char* at;
        std::unique_ptr<testsupport::ServerStore> store;
        std::string data;
        std::unique_ptr<testsupport::Child> station;
    };
    std::vector<Place> places;
    // The sale at each place; a paid out (another writer, its own steps around its transaction) at those
    // of its transaction.
    for (const char* at : {"begin", "inside", "commit", "after", "paid out begin", "paid out inside", "paid out commit"}) {
        const std::string place = at;
        const bool paidOut = place.rfind("paid out ", 0) == 0;
        const std::string cut = paidOut ? place.substr(9) : place;
        const std::string folder = paidOut ? "po-" + cut : cut;
        Place p{at, nullptr, (tmp.path() / folder / "posdata").string(), nullptr};
        std::filesystem::create_directories(p.data);
        p.store = std::make_unique<testsupport::ServerStore>(p.data);
        {
            db::Workspace ws;
            store::detail::FillNewStore(ws, p.data);
            store::detail::FillSampleStore(ws, p.data);
        }
        RegisterState numbers;
        numbers.Station.DataPath = p.data + "/";
        numbers.StationSettings.RetryCount = 3;
        BumpTNum(numbers, BumpMode::Create, nullptr);
        const std::filesystem::path program = tmp.path() / (folder + "-station");
        std::filesystem::create_directories(program / "POSDATA");
        StationSettingsRecord settings;
        settings.ServerPath = p.data + "/";
        settings.RetryCount = 3;
        suite::WriteStationFile((program / "POSDATA" / "Sdata.tvy").string(), settings);
        p.station = std::make_unique<testsupport::Child>(
            "links_cut_station", std::vector<std::string>{program.string(), cut, paidOut ? "paid out" : "sale"});
        places.push_back(std::move(p));
    }
    for (Place& p : places) {
        SCOPED_TRACE(p.at);
        const Report r = stationtest::ReadReport(*p.station);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(p.station->wait(), 0);
        ASSERT_EQ(r.other.size(), 1u);
        const long long cut = std::stoll(r.other[0].substr(4));
        ASSERT_EQ(r.sales.size(), 1u);
        EXPECT_FALSE(r.sales[0].recorded && std::string(p.at) != "after");
        ASSERT_FALSE(r.boxes.empty());
        const long long told = r.boxes[0].at - cut;
        std::cout << "cable pulled at " << p.at << ": told after " << told << " ms: " << r.boxes[0].text << "\n";
        EXPECT_GE(told, 9000);   // the station's TCP gives up after 10 s, not before
        EXPECT_LT(told, 15000);  // and it is told then: nothing waits for the dead link again
        const bool notKnown = r.boxes[0].text.find("whether the server saved them is not known") != std::string::npos;
        const std::string place = p.at;
        EXPECT_EQ(notKnown, place.size() >= 6 && place.substr(place.size() - 6) == "commit") << r.boxes[0].text;
        if (!notKnown) {
            EXPECT_EQ(r.boxes[0].text.substr(0, 23), "Disk or network error. ") << r.boxes[0].text;  // 3043
        }
    }
}

}  // namespace

