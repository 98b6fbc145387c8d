// A receipt killed at a random write: the store holds the whole receipt or none of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "office/purchasing/receiving.h"
#include "tests/office/purchasing/po_fixture.h"
#include "tests/support/crash_vfs.h"
#include "tests/support/store_holder.h"

namespace {

// The receiving station's writes of database files; at the target one it kills itself.
long g_writes = 0;
long g_target = 0;

void OnWrite(testsupport::VfsOp, const char*) {
    if (++g_writes == g_target) ::kill(::getpid(), SIGKILL);
}

}  // namespace

// Receives order args[1] on the data folder args[0], killing itself at its args[2]-th write of a database
// file (0: never; past the last: once the receipt has returned). Says "done N" with the writes it counted.
POS_TEST_CHILD(receiving_receipt) {
    store::RegisterWithLayer();
    testsupport::InstallCountingVfs(&OnWrite);
    OfficeState st;
    st.Station.DataPath = args.at(0) + "/";
    st.Station.MessageTitle = office::kMessageTitle;
    st.StationSettings.RetryCount = 3;
    st.FormArgs.PONumber = args.at(1);
    st.FormArgs.DueInMode = 0;
    st.FormArgs.CostMode = 1;
    g_writes = 0;
    g_target = std::stol(args.at(2));
    const office::ReceiptResult r = office::UpdateInventory(st);
    if (g_target > g_writes) ::kill(::getpid(), SIGKILL);
    std::printf(r.succeeded ? "done %ld\n" : "failed %ld\n", g_writes);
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
    constexpr int kRounds = 20;
    int whole = 0, none = 0;
    long writes = 0, span = 0;
    for (int round = 0; round < kRounds; ++round) {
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
        // The first receipt runs to its end and counts its writes; the others are killed at one write
        // drawn in each stretch of them and of half as many again past the last (a later receipt writes a
        // few more, and a point past its last kills it once it returned), so a slow machine draws the
        // same points as a fast one.
        long target = 0;
        if (round > 0) {
            const long stretch = std::max<long>(1, span / (kRounds - 1));
            target = 1 + (round - 1) * span / (kRounds - 1) + static_cast<long>(random() % stretch);
        }
        {
            testsupport::Child c("receiving_receipt", {data, number, std::to_string(target)});
            if (round == 0) {
                std::string said = c.readLine(60000);
                std::string more;
                while (said.rfind("done ", 0) != 0 && !said.empty() && said != "<timeout>") {
                    more += said + "\n";
                    said = c.readLine(60000);
                }
                ASSERT_EQ(said.rfind("done ", 0), 0u) << said << more;
                writes = std::stol(said.substr(5));
                ASSERT_GT(writes, 0);
                span = writes + writes / 2 + 1;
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
    std::printf("a receipt of %d lines: %ld writes; receipts kept whole: %d, none: %d\n", kLines, writes, whole,
                none);
    EXPECT_GT(whole, 1);
    EXPECT_GT(none, 0);
}

}  // namespace
