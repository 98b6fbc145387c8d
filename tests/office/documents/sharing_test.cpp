// The A/R maintenance while a register charges to the accounts: every charge posted meanwhile survives,
// in its own row or folded into a balance forward.
#include <map>
#include <sstream>

#include "office/documents/armaint.h"
#include "store/maker.h"
#include "tests/office/documents/fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

namespace {

constexpr int kSharedCustomers = 120;

std::string SharedCode(int i) { return "S" + std::to_string(1000 + i); }

// A register posting 150 charges of 1.00 dated today, one transaction each, round the customers once
// told "go"; then it says how many each customer got ("S1000=3 S1001=2 ..."). args: the customer.mdb path.
POS_TEST_CHILD(documents_register_charges) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    std::map<std::string, int> posted;
    testsupport::ChildSay("ready");
    testsupport::ChildHear();
    int i = 0;
    for (int n = 0; n < 150; ++n, i = (i + 7) % kSharedCustomers) {
        const std::string code = SharedCode(i);
        ws.BeginTrans();
        d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment], [Transaction]) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {code, rt::Today(), Money::fromWhole(1), Money(), "R" + std::to_string(n)}, db::dbFailOnError);
        ws.CommitTrans();
        ++posted[code];
    }
    std::ostringstream out;
    for (const auto& [code, count] : posted) out << code << '=' << count << ' ';
    testsupport::ChildSay(out.str());
    d.Close();
    return 0;
}

// A register in the middle of a recording: the store's write lock held until told. args: a database path.
POS_TEST_CHILD(documents_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

class SharingTest : public DocumentsTest {
protected:
    void TearDown() override {
        db::ResetWaitBounds();
        DocumentsTest::TearDown();
    }
};

TEST_F(SharingTest, AStoreHeldPastTheLayersBoundAsksAtOnceHoldingNothingAndCancelChangesNothing) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 3, 1), "100.00", "0");
    row("A", rt::MakeDate(2026, 3, 2), "0", "30.00");
    const auto before = receiveRows();
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(400));
    testsupport::Child holder("documents_store_holder", {data + "/customer.mdb"});
    ASSERT_EQ(holder.readLine(), "held");
    db::Database d = database("customer.mdb");
    // The script fails a box shown while this process holds the store.
    prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    EXPECT_FALSE(office::BalForward(st, d, rt::MakeDate(2026, 6, 30)));
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    EXPECT_EQ(text.substr(text.size() - 14), "  (BalForward)") << text;
    holder.writeLine("done");
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_EQ(receiveRows(), before);
    // With the register done, the same run folds the rows.
    EXPECT_TRUE(office::BalForward(st, d, rt::MakeDate(2026, 6, 30)));
    d.Close();
    ASSERT_EQ(receiveRows().size(), 1u);
    EXPECT_EQ(receiveRows()[0].at("Charge"), "70");
}

TEST_F(SharingTest, ChargesPostedDuringTheMaintenanceAllSurvive) {
    rt::ResetClock();  // the child posts with the real date: the cut-off is today
    // Even-numbered customers have a zero balance (their rows go), odd ones owe 10.00 from last year (folded).
    std::map<std::string, Money> expected;
    {
        db::Database d = database("customer.mdb");
        db::Workspace ws = db::DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = 0; i < kSharedCustomers; ++i) {
            const std::string code = SharedCode(i);
            d.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES (?, ?)", {code, code},
                      db::dbFailOnError);
            const rt::Date old = rt::DateAdd("yyyy", -1, rt::Today());
            d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment]) VALUES (?, ?, ?, ?)",
                      {code, old, M("10.00"), Money()}, db::dbFailOnError);
            if (i % 2 == 0)
                d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment]) "
                          "VALUES (?, ?, ?, ?)",
                          {code, old, Money(), M("10.00")}, db::dbFailOnError);
            expected[code] = i % 2 == 0 ? Money() : M("10.00");
        }
        ws.CommitTrans();
        d.Close();
    }
    testsupport::Child reg("documents_register_charges", {data + "/customer.mdb"});
    ASSERT_EQ(reg.readLine(), "ready");
    reg.writeLine("go");
    db::Database d = database("customer.mdb");
    const rt::Date today = rt::Today();
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(office::ByeByeZeros(st, d));
        EXPECT_TRUE(office::BalForward(st, d, today));
    }
    const std::string counts = reg.readLine();
    EXPECT_EQ(reg.wait(), 0);
    // A last run after the register stopped: everything it posted is in.
    EXPECT_TRUE(office::BalForward(st, d, today));
    d.Close();
    std::istringstream in(counts);
    std::string item;
    int total = 0;
    while (in >> item) {
        const size_t eq = item.find('=');
        const int n = std::stoi(item.substr(eq + 1));
        expected[item.substr(0, eq)] += Money::fromWhole(n);
        total += n;
    }
    EXPECT_EQ(total, 150);
    std::map<std::string, Money> after;
    for (const auto& r : receiveRows()) {
        Money& b = after[r.at("Customer Code")];
        b += M(r.at("Charge").c_str());
        b -= M(r.at("Payment").c_str());
    }
    std::erase_if(expected, [](const auto& e) { return e.second.isZero(); });
    EXPECT_EQ(after, expected);
}

}  // namespace
