// Four stations recording at once on one store, each a process of its own with its own program folder:
// every sale recorded once under its own number, the store's figures the sum of the sales, and no box.
#include "tests/register/stations/stations.h"

#include <poll.h>

#include "tests/store/olderstore.h"

namespace {

using stationtest::Register;

// args: program folder, station name, sales. Says "done <recorded>", every box it was shown, then "end".
int RecordSales(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    Register reg(args.at(0), args.at(1));
    if (!reg.Open()) return 2;
    const int count = std::stoi(args.at(2));
    int recorded = 0;
    for (int i = 0; i < count; ++i)
        if (reg.Sell()) ++recorded;
    testsupport::ChildSay("done " + std::to_string(recorded));
    for (const std::string& b : reg.Boxes()) testsupport::ChildSay(b);
    testsupport::ChildSay("end");
    return 0;
}

// args: program folder, station name. Says "open", then on "go" sells until told "stop" (each sale
// "sold"); then "done <sold> <recorded>", every box it was shown, and "end".
int SellUntilStopped(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    Register reg(args.at(0), args.at(1));
    if (!reg.Open()) return 2;
    testsupport::ChildSay("open");
    if (testsupport::ChildHear() != "go") return 3;
    int sold = 0, recorded = 0;
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0) break;  // "stop"
        ++sold;
        if (reg.Sell()) ++recorded;
        testsupport::ChildSay("sold");
    }
    testsupport::ChildSay("done " + std::to_string(sold) + " " + std::to_string(recorded));
    for (const std::string& b : reg.Boxes()) testsupport::ChildSay(b);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(stations_seller) { return RecordSales(args); }
POS_TEST_CHILD(stations_steady_seller) { return SellUntilStopped(args); }

using Stations = stationtest::StoreOfStations;

// The indexes a store laid before them lacks are made at the office's start, each under the store's write
// lock for as long as the table takes (seconds on a large transaction log): a register selling meanwhile
// waits for it and records every sale, without a box.
TEST_F(Stations, ARegisterSellingWhileTheOfficeMakesTheMissingIndexesWaitsAndRecordsEverySale) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the older layout is laid on a store file";
    fs::remove(data + "/store.db");
    testsupport::LayOlderStore(data);
    {
        db::Workspace ws;
        store::detail::FillNewStore(ws, data);
        store::detail::FillSampleStore(ws, data);
        db::Database log = ws.OpenDatabase(data + "/" + std::string(suite::fn::TransactionLog));
        log.Execute("INSERT INTO [Transaction Log] ([Transaction Number], [Computer Name]) VALUES ('000001', 'S1')",
                    db::dbFailOnError);
        for (int i = 0; i < 19; ++i)  // 524,288 rows
            log.Execute("INSERT INTO [Transaction Log] ([Transaction Number], [Computer Name]) "
                        "SELECT [Transaction Number], [Computer Name] FROM [Transaction Log]",
                        db::dbFailOnError);
        log.Close();
    }
    const long logged = Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong();

    testsupport::Child reg("stations_steady_seller", {ProgramFolder("station1"), "REG1"});
    ASSERT_EQ(reg.readLine(60000), "open");
    reg.writeLine("go");
    ASSERT_EQ(reg.readLine(60000), "sold");
    EXPECT_EQ(store::add_missing_indexes(data), 5);
    ASSERT_EQ(reg.readLine(60000), "sold");  // one more after the indexes were made
    reg.writeLine("stop");
    std::string line;
    while ((line = reg.readLine(60000)) == "sold") {
    }
    int sold = 0, recorded = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "done %d %d", &sold, &recorded), 2) << line;
    EXPECT_EQ(recorded, sold);
    EXPECT_EQ(reg.readLine(), "end");  // no box before it
    EXPECT_EQ(reg.wait(), 0);
    EXPECT_EQ(Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong(), logged + sold);
}

TEST_F(Stations, FourStationsRecordingFiftyFiveLineSalesEachRecordEverySaleOnceWithoutABox) {
    auto money = [this](std::string_view file, const std::string& sql, const std::vector<db::Variant>& values) {
        return Value(file, sql, values).moneyOr(Money());
    };
    auto salesRow = [&](int record) {
        return money(suite::fn::Sales, "SELECT [Current] FROM [sales] WHERE [Record] = ?", {record});
    };
    auto stock = [&](const char* code) {
        return money(suite::fn::Products, "SELECT [Inventory Qty] FROM [product1] WHERE [Product Code] = ?",
                     {std::string(code)});
    };
    const Money transactions = salesRow(50), productSales = salesRow(54), cash = salesRow(1);
    std::map<std::string, Money> stockBefore;
    for (const char* code : {"1001", "1002", "1003", "1004", "1005"}) stockBefore[code] = stock(code);
    const long logged =
        Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong();

    std::vector<std::unique_ptr<testsupport::Child>> stations;
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "REG" + std::to_string(n);
        stations.push_back(std::make_unique<testsupport::Child>(
            "stations_seller", std::vector<std::string>{ProgramFolder("station" + std::to_string(n)), name, "50"}));
    }
    for (auto& c : stations) {
        EXPECT_EQ(c->readLine(300000), "done 50");
        EXPECT_EQ(c->readLine(), "end");  // no box before it
        EXPECT_EQ(c->wait(), 0);
    }

    EXPECT_EQ(Value(suite::fn::TransactionLog, "SELECT COUNT(*) FROM [Transaction Log]").toLong(), logged + 200);
    // No number taken twice: no number logged more than once.
    EXPECT_EQ(Value(suite::fn::TransactionLog, "SELECT [Transaction Number] FROM [Transaction Log] "
                                               "GROUP BY [Transaction Number] HAVING COUNT(*) > 1")
                  .textOr("none"),
              "none");
    EXPECT_EQ(salesRow(50), transactions + Money::fromWhole(200));
    EXPECT_EQ(salesRow(54), productSales + *Money::parse("9590.00"));  // 200 x 47.95
    EXPECT_EQ(salesRow(1), cash + *Money::parse("9590.00"));
    for (const auto& [code, before] : stockBefore) EXPECT_EQ(stock(code.c_str()), before - Money::fromWhole(200)) << code;
}
