// A receipt killed at a random point: the store holds the whole receipt or none of it.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <random>
#include <thread>

#include "office/purchasing/receiving.h"
#include "tests/office/purchasing/po_fixture.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(receiving_receipt) {
    store::RegisterWithLayer();
    OfficeState st;
    st.Station.DataPath = args.at(0) + "/";
    st.Station.MessageTitle = office::kMessageTitle;
    st.StationSettings.RetryCount = 3;
    st.FormArgs.PONumber = args.at(1);
    st.FormArgs.DueInMode = 0;
    st.FormArgs.CostMode = 1;
    std::printf("ok\n");
    std::fflush(stdout);
    const office::ReceiptResult r = office::UpdateInventory(st);
    std::printf(r.succeeded ? "done\n" : "failed\n");
    std::fflush(stdout);
    return 0;
}

namespace {

class ReceivingCrashTest : public PurchasingTest {
protected:
    int64_t stockTotal() const {
        db::Database d = open("products.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT SUM([Inventory Qty]) AS t FROM [product1] WHERE [Product Code] LIKE 'K*'",
                                           db::dbOpenSnapshot);
        const int64_t t = rs("t").IsNull() ? 0 : rs("t").toMoney().wholePart();
        rs.Close();
        d.Close();
        return t;
    }
    size_t lines(const std::string& number) const {
        db::Database d = open("PO.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [PO] WHERE [PO Number] = ?", {db::Variant(number)},
                                           db::dbOpenSnapshot);
        const auto n = static_cast<size_t>(rs("n").toMoney().wholePart());
        rs.Close();
        d.Close();
        return n;
    }
};

TEST_F(ReceivingCrashTest, AReceiptKilledAnywhereIsWholeOrNone) {
    constexpr int kLines = 500;
    {
        db::Database d = open("products.mdb");
        db::Workspace ws = db::DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = 0; i < kLines; ++i)
            d.Execute("INSERT INTO [product1] ([Product Code], [Inventory Qty], [Due In], [Current Cost], "
                      "[Average Cost]) VALUES (?, 0, 0, 1, 1)",
                      {db::Variant("K" + std::to_string(i))}, db::dbFailOnError);
        ws.CommitTrans();
        d.Close();
    }
    std::mt19937 random(20261214);
    int whole = 0, none = 0;
    std::chrono::microseconds span{0};
    for (int round = 0; round < 20; ++round) {
        const std::string number = "K" + std::to_string(round);
        {
            db::Database d = open("PO.mdb");
            db::Workspace ws = db::DBEngine::Workspaces(0);
            ws.BeginTrans();
            for (int i = 0; i < kLines; ++i)
                d.Execute("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Quantity Received], "
                          "[Cost Per Item]) VALUES (?, ?, 1, 1, 2)",
                          {db::Variant(number), db::Variant("K" + std::to_string(i))}, db::dbFailOnError);
            ws.CommitTrans();
            d.Close();
        }
        const int64_t before = stockTotal();
        {
            testsupport::Child c("receiving_receipt", {data, number});
            ASSERT_EQ(c.readLine(), "ok");
            if (round == 0) {
                // The first receipt runs to its end: how long one takes sets where the others are killed.
                const auto start = std::chrono::steady_clock::now();
                std::string said = c.readLine(60000);
                std::string more;
                while (said != "done" && !said.empty() && said != "<timeout>") {
                    more += said + "\n";
                    said = c.readLine(60000);
                }
                ASSERT_EQ(said, "done") << more;
                span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() * 5 / 4 + 1)));
                c.kill(SIGKILL);
            }
            c.wait();
        }
        const int64_t received = stockTotal() - before;
        const size_t left = lines(number);
        SCOPED_TRACE(round);
        if (received == 0) {
            EXPECT_EQ(left, static_cast<size_t>(kLines));
            ++none;
        } else {
            EXPECT_EQ(received, kLines);
            EXPECT_EQ(left, 0u);
            ++whole;
        }
    }
    std::printf("a receipt of %d lines: %lld us; receipts kept whole: %d, none: %d\n", kLines,
                static_cast<long long>(span.count()), whole, none);
    EXPECT_GT(whole, 1);
    EXPECT_GT(none, 0);
}

}  // namespace
