// Two stations recording through the tender window's OK at once, each a real process on one data folder:
// every sale recorded once under its own number, and no box.
#include <gtest/gtest.h>

#include <QDialog>
#include <filesystem>
#include <set>

#include "platform/db/dao.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/core/enums.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/support.h"

namespace {

// Trecorded closes as soon as it shows.
class CloseStationsAtOnce : public ui::ModalDriver {
public:
    void opened(QDialog& d) override { d.accept(); }
};

// A station of its own on the data folder args[0]: args[2] sales of one unit of product args[1], each
// through the total key's numbering and OK with 5.00 cash. Says "done <recorded>", every box it was
// shown, then "end".
int RecordSales(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    std::vector<std::string> boxes;
    ui::ScriptedPrompts prompts([&](const std::string& m) { boxes.push_back("unexpected: " + m); });
    ui::ScopedPromptService scope(prompts);
    CloseStationsAtOnce driver;
    ui::ScopedModalDriver modal(driver);
    RegisterState st;
    SampleSaleTest::SellingStation(st, args.at(0), args.at(3));
    st.Station.AppPath = std::filesystem::path(args.at(0)).parent_path().string();
    st.Station.MoneyFormat = "$########0.00";
    if (!OpenDb(st, DbNumber::Products)) return 2;
    testing::NiceMock<MockSalesScreen> screen;
    StationDevices devices;
    RecordingTender tender(st, screen, devices);
    const int count = std::stoi(args.at(2));
    int recorded = 0;
    for (int i = 0; i < count; ++i) {
        SampleSaleTest::OneUnitSale(st, args.at(1));
        BumpTNum(st, BumpMode::Take, nullptr);
        tender.show();
        tender.Text1[0]->setText("5.00");
        tender.command1_Click();
        if (st.TransHeader.LineCount == 0) ++recorded;
    }
    testsupport::ChildSay("done " + std::to_string(recorded));
    for (const ui::ShownPrompt& p : prompts.shown()) testsupport::ChildSay(p.text + " | " + p.title);
    for (const std::string& b : boxes) testsupport::ChildSay(b);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace

POS_TEST_CHILD(record_ok_seller) { return RecordSales(args); }

using RecordingStations = SampleSaleTest;

TEST_F(RecordingStations, TwoStationsRecordingAHundredSalesEachThroughOKRecordEveryOneWithoutABox) {
    auto transactions = [this] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
        db::Recordset rs =
            d.OpenRecordset("SELECT [Current] FROM [sales] WHERE [Record] = ?", {50}, db::dbOpenSnapshot);
        const Money m = rs("Current").moneyOr(Money());
        rs.Close();
        d.Close();
        return m;
    };
    const Money counted = transactions();
    const int stock =
        Count(suite::fn::Products, "SELECT [Inventory Qty] AS n FROM [product1] WHERE [Product Code] = ?", {"1002"});
    const int logged = Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]");
    {
        // The numbering file both stations take their numbers from.
        RegisterState numbers;
        numbers.Station.DataPath = data + "/";
        numbers.StationSettings.RetryCount = 3;
        BumpTNum(numbers, BumpMode::Create, nullptr);
    }
    testsupport::Child one("record_ok_seller", {data, "1002", "100", "5"}),
        two("record_ok_seller", {data, "1002", "100", "6"});
    for (testsupport::Child* c : {&one, &two}) {
        EXPECT_EQ(c->readLine(300000), "done 100");
        EXPECT_EQ(c->readLine(), "end");
        EXPECT_EQ(c->wait(), 0);
    }
    EXPECT_EQ(Count(suite::fn::Products, "SELECT [Inventory Qty] AS n FROM [product1] WHERE [Product Code] = ?",
                    {"1002"}),
              stock - 200);
    EXPECT_EQ(Count(suite::fn::TransactionLog, "SELECT COUNT(*) AS n FROM [Transaction Log]"), logged + 200);
    std::set<std::string> numbers;
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::TransactionLog));
        db::Recordset rs = d.OpenRecordset("SELECT [Transaction Number] FROM [Transaction Log]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) numbers.insert(rs("Transaction Number").textOr(""));
        rs.Close();
        d.Close();
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(logged + 200));  // 200 distinct numbers
    EXPECT_EQ(transactions(), counted + Money::fromWhole(200));
}
