// The receipt store: the group's text filed under the transaction number in Receipt.mdb of a real store,
// with its failure boxes and another station holding the store; the last-receipt file kept for a recorded
// transaction, and the lines it cannot keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/receipts/receiptstore.h"
#include "tests/register/core/store_fixture.h"
#include "tests/register/tender/holding_station.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

namespace {

constexpr const char* kTitle = "Selvo\u00ae Cash Register";

// Another station in the middle of its recording: it holds the store's write lock until told to let go.
POS_TEST_CHILD(receipt_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station filing receipts numbered from args[1], args[2] of them, with lock retries.
POS_TEST_CHILD(receipt_filer) {
    store::RegisterWithLayer();
    RegisterState st;
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 1000;
    ui::test::PromptScript prompts;  // any box fails the child through its exit code below
    const int first = std::stoi(args.at(1)), count = std::stoi(args.at(2));
    testsupport::ChildSay("ready");
    testsupport::ChildHear();
    for (int i = 0; i < count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%06d", first + i);
        st.Numbering.NumberText = number;
        st.ReceiptText.Printer40 = std::string("RECEIPT ") + number + "\r\n";
        putreceipt40(st);
    }
    st.DbHandles = DbHandlesRecord{};
    return prompts.shown().empty() ? 0 : 1;
}

class ReceiptStore : public ::testing::Test, public OtherStation {
protected:
    void SetUp() override {
        f.prepare(st);
        rt::SetClock(rt::MakeDate(2026, 12, 13, 10, 30, 0));
        std::filesystem::create_directories(f.app + "/POSDATA");
    }
    void TearDown() override {
        db::ResetWaitBounds();
        rt::ResetClock();
        st.DbHandles = DbHandlesRecord{};
    }
    // The rows of the Receipt table: number -> (date, text).
    std::map<std::string, std::pair<rt::Date, std::string>> Rows() {
        std::map<std::string, std::pair<rt::Date, std::string>> rows;
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(f.dataFile("Receipt.mdb"));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Receipt] ORDER  BY [Transaction]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            rows[rs.Fields("Transaction").Value().toText()] = {rs.Fields("Date").Value().toDate(),
                                                                rs.Fields("Receipt").Value().toText()};
        d.Close();
        return rows;
    }
    void File(const std::string& number, const std::string& text) {
        st.Numbering.NumberText = number;
        st.ReceiptText.Printer40 = text;
        putreceipt40(st);
    }
    void HoldTheStore() { Hold("receipt_store_writer", f.data, "TACTION.mdb"); }

    RegisterStore f;
    RegisterState st;
    RetryOnceLetGo prompts;
    int waits = 0;
    rt::ScopedWaitHook counted{[this](int64_t) { ++waits; }};
};

TEST_F(ReceiptStore, RefilingANumberReplacesItsTextAndKeepsTheFirstDay) {
    File("003012", "FIRST\r\n\r\n  LINE 3\r\n");
    rt::SetClock(rt::MakeDate(2026, 12, 14, 9, 0, 0));
    st.DialogExchange.DialogResult = 7;
    st.DialogExchange.PostFailed = 0;
    File("003012", "SECOND\r\n");
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at("003012").first, rt::MakeDate(2026, 12, 13));
    EXPECT_EQ(rows.at("003012").second, "SECOND\r\n");
    EXPECT_EQ(st.DialogExchange.DialogResult, 7);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ReceiptStore, AnEmptyTextIsFiledEmpty) {
    File("000001", "");
    EXPECT_EQ(Rows().at("000001").second, "");
}

TEST_F(ReceiptStore, ADataFolderWithoutItsStoreGivesTheOpenFailureBox) {
    std::filesystem::remove(f.dataFile("store.db"));
    st.Numbering.NumberText = "000002";
    st.ReceiptText.Printer55 = "X\r\n";
    prompts.ExpectBox("Couldn't find file '" + f.dataFile("Receipt.mdb") + "'.\nIn Sub putreceipt-55.  (ERROR:  3024)")
        .title(kTitle)
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly);
    putreceipt55(st);
    EXPECT_EQ(prompts.beeps(), 0);
    EXPECT_EQ(st.ReceiptText.Printer55, "X\r\n");
}

TEST_F(ReceiptStore, ADamagedStoreAddsTheRepairAdvice) {
    testsupport::WriteBytes(f.dataFile("store.db"), std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f'));
    st.Numbering.NumberText = "000003";
    prompts.ExpectBox().icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    prompts.ExpectBox("Repair the RECEIPT.MDB database in Selvo Office.").title(kTitle).icon(ui::Icon::Information);
    putreceipt80(st);
    ASSERT_EQ(prompts.shown().size(), 2u);
    const std::string first = prompts.shown()[0].text;
    EXPECT_NE(first.find("\nIn Sub putreceipt-80.  (ERROR:  3049)"), std::string::npos) << first;
}

TEST_F(ReceiptStore, AHeldStoreIsRetriedThenAskedAndRetryFiles) {
    st.Numbering.NumberText = "000004";
    st.ReceiptText.Printer40 = "HELD\r\n";
    HoldTheStore();
    prompts.beforeRetry = [this] { LetGo(); };
    prompts.ExpectBox()
        .title(kTitle)
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbRetry);
    putreceipt40(st);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    EXPECT_TRUE(text.ends_with("  (putreceipt40)")) << text;
    EXPECT_EQ(waits, 2);  // three failed attempts with an allowance of 3
    EXPECT_EQ(Rows().at("000004").second, "HELD\r\n");
}

TEST_F(ReceiptStore, CancelLeavesTheTableAsItWasAndFailsThePosting) {
    for (int allowance : {3, 1, 0}) {
        SCOPED_TRACE(allowance);
        st.StationSettings.RetryCount = allowance;
        st.Numbering.NumberText = "000005";
        st.ReceiptText.Printer40 = "CANCELLED\r\n";
        st.DialogExchange.DialogResult = -12;
        st.DialogExchange.PostFailed = 0;
        waits = 0;
        HoldTheStore();
        prompts.ExpectBox().icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        putreceipt40(st);
        LetGo();
        EXPECT_EQ(waits, allowance > 1 ? allowance - 1 : 0);
        EXPECT_EQ(prompts.beeps(), 0);
        EXPECT_EQ(st.DialogExchange.DialogResult, -12);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);  // the transaction it is filed in is not recorded
        EXPECT_TRUE(Rows().empty());
    }
}

TEST_F(ReceiptStore, TwoStationsFilingAtOnceLoseNoRow) {
    testsupport::Child a("receipt_filer", {f.data, "100000", "500"});
    testsupport::Child b("receipt_filer", {f.data, "200000", "500"});
    ASSERT_EQ(a.readLine(), "ready");
    ASSERT_EQ(b.readLine(), "ready");
    a.writeLine("go");
    b.writeLine("go");
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    const auto rows = Rows();
    EXPECT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows.at("100499").second, "RECEIPT 100499\r\n");
    EXPECT_EQ(rows.at("200000").second, "RECEIPT 200000\r\n");
}

// The last receipt of a recorded transaction: its lines, a line break inside one ending a line of the file
// as it ends one on paper, in Windows-1252, with the layout beside it.
TEST_F(ReceiptStore, ARecordedTransactionsReceiptIsKeptLineByLine) {
    const std::vector<std::string> lines = {"", "  CAF\u00c9  \u20ac2.00", "A\nB", "C\r\nD\rE"};
    EXPECT_EQ(ReceiptTextOf(lines), "\r\n  CAF\u00c9  \u20ac2.00\r\nA\r\nB\r\nC\r\nD\r\nE\r\n");
    st.LastReceiptToKeep.pending = true;
    st.LastReceiptToKeep.lines = lines;
    st.LastReceiptToKeep.layout = 1;
    KeepLastReceipt(st);
    EXPECT_EQ(testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"),
              "\r\n  CAF\xc9  \x80" "2.00\r\nA\r\nB\r\nC\r\nD\r\nE\r\n");
    EXPECT_EQ(testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.lay"), "1\r\n");
    EXPECT_FALSE(st.LastReceiptToKeep.pending);
    EXPECT_TRUE(prompts.shown().empty());
}

// A line the file cannot hold (a character Windows-1252 has not) is told, naming the file, the line and the
// character; the receipt kept before stays whole with its layout, and the receipt store's text keeps the line.
TEST_F(ReceiptStore, AReceiptLineTheFileCannotHoldIsToldAndTheReceiptBeforeStays) {
    testsupport::WriteBytes(f.app + "/POSDATA/Temprcpt.tvy", "BEFORE\r\n");
    testsupport::WriteBytes(f.app + "/POSDATA/Temprcpt.lay", "0\r\n");
    const std::vector<std::string> lines = {"HEADING", "Vitamin \u03a9-3     4.99  "};
    EXPECT_EQ(ReceiptTextOf(lines), "HEADING\r\nVitamin \u03a9-3     4.99  \r\n");
    st.LastReceiptToKeep.pending = true;
    st.LastReceiptToKeep.lines = lines;
    st.LastReceiptToKeep.layout = 2;
    prompts
        .ExpectBox("The receipt of this transaction was not kept as the last receipt in " + f.app +
                   "/POSDATA/Temprcpt.tvy:\n\nthe receipt line \"Vitamin \u03a9-3     4.99\" holds \"\u03a9\", a character "
                   "this file cannot keep (its text is Windows-1252)\n\nPrint Last Receipt prints the receipt kept "
                   "before it.")
        .title(kTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    KeepLastReceipt(st);
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"), "BEFORE\r\n");
    EXPECT_EQ(testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.lay"), "0\r\n");
    EXPECT_TRUE(st.LastReceiptToKeep.lines.empty());
}

// A layout that cannot be kept beside the receipt is told, naming its file; this run still knows it.
TEST_F(ReceiptStore, ALayoutThatCannotBeKeptIsTold) {
    const std::string lay = f.app + "/POSDATA/Temprcpt.lay";
    std::filesystem::create_directories(lay + "/held");  // a folder where the file goes
    st.LastReceiptToKeep.pending = true;
    st.LastReceiptToKeep.lines = {"KEPT"};
    st.LastReceiptToKeep.layout = 1;
    prompts.ExpectBox().title(kTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    KeepLastReceipt(st);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    EXPECT_TRUE(text.starts_with("The layout of the last receipt was not kept in " + lay + ":\n\n")) << text;
    EXPECT_TRUE(text.ends_with("\n\nUntil the register starts again Print Last Receipt prints the receipt in its own "
                               "layout; after that, in the station's receipt printer type.")) << text;
    EXPECT_EQ(testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"), "KEPT\r\n");
    EXPECT_EQ(st.LastReceiptLayout, 1);
}

}  // namespace
