// Four stations recording at once on one store, each a process of its own with its own program folder:
// every sale recorded once under its own number, the store's figures the sum of the sales, and no box.
#include "tests/register/stations/stations.h"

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

}  // namespace

POS_TEST_CHILD(stations_seller) { return RecordSales(args); }

using Stations = stationtest::StoreOfStations;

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
