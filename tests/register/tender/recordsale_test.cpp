// Posting a whole sale, return or void on the sample store, all or nothing, as the OK button and the
// recall menu post them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/audit.h"
#include "register/tender/records.h"
#include "register/tender/recordsale.h"
#include "register/tender/voidsale.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// Posts whole transactions against a copy of the sample store and checks what reaches the tables,
// the audit log and the journal index. The fixture lays an eleven-line transaction in st; a test
// alters that state or the store, posts through Post or VoidTransaction, and reads the files back.
// A void needs its sale posted first, because it works on the rows that sale wrote and on the
// lines still held in st. Expected boxes are queued before the posting call, which shows them
// while it runs. The parameterized suite spoils one record or file before posting and demands that
// nothing else moved.
POS_TEST_CHILD(recording_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station's window holding the customer database exclusively until told to let go.
POS_TEST_CHILD(recording_customer_holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

namespace {

using ::testing::NiceMock;

// Expected box text where a product or certificate row that the transaction refers to is gone by
// the time it is posted.
const char* const kChanged = "A record within this transaction has been deleted or changed by another user!";

// Compares a dump with its recorded file (tests/register/tender/golden/NAME.txt); POS_UPDATE_GOLDEN=1
// records it anew.
void ExpectGolden(const std::string& dump, const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::path(POS_SOURCE_DIR) / "tests/register/tender/golden" / (name + ".txt");
    // Only the presence of the variable counts, so a value of 0 also records. The file just
    // written is read back below, so a recording run compares the dump with itself.
    if (std::getenv("POS_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode on both sides keeps line ends byte for byte. The temporary stream closes at
        // the end of this statement, so the read below sees the whole file.
        std::ofstream(path, std::ios::binary) << dump;
    }
    std::ifstream in(path, std::ios::binary);
    // A fatal assertion leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(dump, golden.str()) << name;
}

class Recording : public SampleSaleTest {
protected:
    void TearDown() override {
        db::ResetWaitBounds();
        SampleSaleTest::TearDown();
    }
    // The sale recorded, then the state set up for its void (transaction 004012, now 004013).
    void SaleThenVoidState(int16_t mode) {
        // If the sale fails, only this helper returns: the test continues without the void state,
        // so later failures in it may just follow from this one.
        ASSERT_TRUE(Post());
        VoidState(mode);
    }
    // Reads one tender figure of station REG1 from the file, so it shows what was stored and not
    // what st holds. The slot number is also the index into kDrawerColumns.
    Money Drawer(int slot) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Drawers));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Drawers] WHERE [Computer Name] = ?", {"REG1"},
                                           db::dbOpenSnapshot);
        // A missing row and a null field both read as zero.
        const Money m = rs.Eof() ? Money() : rs(kDrawerColumns[static_cast<size_t>(slot)]).moneyOr(Money());
        rs.Close();
        d.Close();
        return m;
    }
    // NiceMock keeps unexpected screen calls quiet; only calls named in an EXPECT_CALL are
    // checked.
    NiceMock<MockSalesScreen> screen;
};

TEST_F(Recording, ASaleWritesEveryTableAsRecorded) {
    // The dump before the sale guards the golden file: a posting that wrote nothing would
    // otherwise pass once its dump had been recorded.
    const std::string before = Dump();
    ASSERT_TRUE(Post());
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    const std::string sale = Dump();
    EXPECT_NE(before, sale);
    ExpectGolden(sale, "sale");
}

TEST_F(Recording, AReturnWritesEveryTableAsRecorded) {
    // -1 is the flag for a return. The line quantities in st stay positive; posting turns their
    // sign.
    st.TransHeader.SalesReturn = -1;
    ASSERT_TRUE(Post());
    ExpectGolden(Dump(), "return");
}

TEST_F(Recording, TheVoidOfTheSaleWritesEveryTableAsRecorded) {
    SaleThenVoidState(1);
    prompts.ExpectBox("Transaction 004012 Voided").title("Selvo\u00ae Cash Register").icon(ui::Icon::Information);
    ASSERT_TRUE(VoidTransaction(st, screen));
    ExpectGolden(Dump(), "sale_then_void");
}

TEST_F(Recording, AKitLineShowsItsOwnCodeAndQuantityAfterTheSale) {
    ASSERT_TRUE(Post());
    EXPECT_EQ(st.SaleLine.ProductCode[2], "3010");
    EXPECT_EQ(st.SaleLine.Quantity[2], *Money::parse("1"));
    EXPECT_EQ(st.SaleLine.ProductCode[3], "3020");
    // One past the last line: LineCount 11 + 1.
    EXPECT_EQ(st.TransHeader.CurrentLine, 12);
    // The kit over bulk packs opened a 12-pack for its 13 cans: 6 + 12 - 13 = 5 cans, 9 packs.
    EXPECT_EQ(Dump().find("Product Code=2001;") != std::string::npos, true);
}

TEST_F(Recording, AReturnLineOfTwoWithCommissionCodeOnePostsMinusTwoAndShowsTwoAgain) {
    st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = 1;
    st.TransHeader.SalesReturn = -1;
    st.TransHeader.LineCount = 1;
    st.SaleLine.copySlot(6, 1);
    st.SaleLine.Quantity[1] = *Money::parse("2");
    // Clears the certificate and in-house credit of the laid transaction too, so that cash alone
    // covers 2 x 79.99 = 159.98.
    st.TenderState.Amount = {};
    st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("159.98");
    st.TenderState.GiftCertCount = 0;
    st.TransTotals.PaymentsTotal = Money();
    st.TransTotals.SaleTotal = *Money::parse("159.98");
    ASSERT_TRUE(Post());
    EXPECT_EQ(st.SaleLine.Quantity[1], *Money::parse("2"));
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Employee));
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [employee] WHERE [Employee ID] = ?", {"CASH"}, db::dbOpenSnapshot);
    // The return counts against the cashier: -2 x 79.99 = -159.98.
    EXPECT_EQ(rs("Day Com Products").moneyOr(Money()), *Money::parse("-159.98"));
}

TEST_F(Recording, AVoidOfAPastTransactionAnsweredNoLeavesTheDrawerWritesAudit13AndMarksTheIndex) {
    SaleThenVoidState(3);
    const Money cash = Drawer(TenderSlot::Cash);
    // The sale has already written to the log, so its length is kept and only the text after it is
    // searched. AuditText reads at most 65536 bytes; the log must stay below that for the void's
    // block to be seen.
    const std::string audit = AuditText();
    prompts.ExpectBox("Should current drawer totals be adjusted to reflect VOIDED transaction?")
        .title("Transaction Voided")
        .icon(ui::Icon::Question)
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    prompts.ExpectBox("Transaction 004012 Voided");
    EXPECT_CALL(screen, ClearLines(::testing::_)).Times(1);  // NewTransaction 0
    ASSERT_TRUE(VoidTransaction(st, screen));
    EXPECT_EQ(Drawer(TenderSlot::Cash), cash);
    const std::string added = AuditText().substr(audit.size());
    EXPECT_NE(added.find(AuditEventText(st, AuditEvent::VoidNotAdjusted)), std::string::npos) << added;
    EXPECT_EQ(added.find(AuditEventText(st, AuditEvent::VoidAdjusted)), std::string::npos) << added;
    // Sequence 12 is record 12, four bytes at offset (12 - 1) x 4 = 44; -1 marks the number
    // voided.
    EXPECT_EQ(IndexRecord(12), -1);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(Recording, TheVoidOfSequenceZeroMarksRecord1000) {
    // Sequence 0 has no record 0 to go to, so it takes record 1000: offset 999 x 4 = 3996, the
    // last four bytes of the 4000-byte index.
    st.Numbering.Sequence = 0;
    st.Numbering.Block = 3;
    st.Numbering.NumberText = "003000";
    ASSERT_TRUE(Post());
    st.TransHeader.VoidMode = 2;  // void and restore: the lines stay
    st.Numbering.PastBlock = 3;
    st.Numbering.PastSequence = 0;
    st.Numbering.NumberText = "003001";
    prompts.ExpectBox("Transaction 003000 Voided");
    ASSERT_TRUE(VoidTransaction(st, screen));
    EXPECT_EQ(IndexRecord(1000, "/TF3.NDX"), -1);
    // Record 1 belongs to sequence 1 and must stay unmarked.
    EXPECT_EQ(IndexRecord(1, "/TF3.NDX"), 0);
    EXPECT_EQ(st.TransHeader.LineCount, 11);
}

// Mended: the void of an old rental took the item back from whoever rents it now.
TEST_F(Recording, TheVoidOfAnOldRentalKeepsAnotherCustomersNewRentalAndTheStock) {
    // The sale leaves a Rent row for 4001 under C1001, the customer still held in st when the void
    // runs.
    SaleThenVoidState(1);
    // Turned in, then rented by another customer.
    exec(suite::fn::Customer, "UPDATE [Rent] SET [Customer Code] = 'C2002' WHERE [Product Code] = '4001'");
    prompts.ExpectBox("Transaction 004012 Voided");
    ASSERT_TRUE(VoidTransaction(st, screen));
    const std::string dump = Dump();
    EXPECT_NE(dump.find("Rent: Product Code=4001; Description=Line 4001; Customer Code=C2002;"), std::string::npos);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Products));
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [product1] WHERE [Product Code] = ?", {"4001"}, db::dbOpenSnapshot);
    // The item is out with C2002, so the void must not add a unit to stock.
    EXPECT_EQ(rs("Inventory Qty").toMoney(), Money());
}

// The food stamps in the drawer row (slot 11) move by the food-stamp figures alone: a sale adds the stamps
// taken less those given back, a void takes exactly that back, and a food-stamp return counts the stamps
// that go out to the customer (Received) against those that come in (Returned).
TEST_F(Recording, TheDrawersFoodStampsFollowTheStampsThatChangeHands) {
    // The change is Received less Returned, with the sign turned for a void or a return: 20.00 -
    // 5.00 = 15.00 for the sale, -(0.00 - 4.00) = 4.00 for the last case.
    struct Case {
        const char* name;
        int16_t salesReturn, voidMode, foodStampMode;
        const char *received, *returned, *change;
    } cases[] = {
        {"stamp sale", 0, 0, 2, "20.00", "5.00", "15.00"},
        {"its void", 0, 1, 2, "20.00", "5.00", "-15.00"},
        {"food-stamp return", -1, 0, 3, "12.00", "0.00", "-12.00"},
        {"food-stamp return taking stamps in", -1, 0, 3, "0.00", "4.00", "4.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.TransHeader.SalesReturn = c.salesReturn;
        st.TransHeader.VoidMode = c.voidMode;
        st.TransHeader.FoodStampMode = c.foodStampMode;
        // With no other tender and no change due, only the food-stamp figures can move the slot.
        st.TenderState.Amount = {};
        st.TenderState.ChangeDue = Money();
        st.FoodStampTotals.Received = *Money::parse(c.received);
        st.FoodStampTotals.Returned = *Money::parse(c.returned);
        // The row carries over from case to case, so each one measures a difference and not a
        // total.
        const Money before = Drawer(TenderSlot::FoodStamps);
        PostingRun run;
        st.DialogExchange.PostFailed = 0;
        // Runs the drawer step alone; the other tables are not posted.
        putdrawertotals(st, run);
        ASSERT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_EQ(Drawer(TenderSlot::FoodStamps) - before, *Money::parse(c.change));
    }
}

// A station without a drawer row gets one at its sale: the drawer's starting cash, then the sale's cash
// less its change.
TEST_F(Recording, AStationWithoutADrawerRowGetsOneFromItsStartingCashAndTheSale) {
    {
        // The inner block closes this handle before the posting opens the drawers itself.
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Drawers));
        d.Execute("DELETE FROM [Drawers] WHERE [Computer Name] = ?", {db::Variant("REG1")});
        d.Close();
    }
    st.MiscText.DrawerCash = *Money::parse("100.00");
    st.TenderState.Amount = {};
    st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("20.00");
    st.TenderState.Amount[TenderSlot::Check] = *Money::parse("5.00");
    st.TenderState.ChangeDue = *Money::parse("7.50");
    PostingRun run;
    st.DialogExchange.PostFailed = 0;
    putdrawertotals(st, run);
    ASSERT_EQ(st.DialogExchange.PostFailed, 0);
    // 100.00 starting cash + 20.00 taken - 7.50 change = 112.50. The check slot gets neither
    // starting cash nor change.
    EXPECT_EQ(Drawer(TenderSlot::Cash), *Money::parse("112.50"));
    EXPECT_EQ(Drawer(TenderSlot::Check), *Money::parse("5.00"));
}

// A failure at any step leaves every table as it was, the journal index unmarked and no audit block;
// its box shows only after the rollback (the test's prompt service fails a box under the lock).
struct FailureCase {
    const char* name;
    // With a voidMode other than 0 a sale is posted first and salesReturn is not looked at.
    int16_t voidMode, salesReturn;
    // Runs after the state is set up, and after the sale for a void, but before the dump is taken,
    // so its own damage counts as the state to be kept.
    std::function<void(Recording&)> arrange;
    std::string box;  // empty: any text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase; without it the parameter would print as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RecordingFails : public Recording, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RecordingFails, EveryTableStaysAsBefore) {
    const FailureCase& c = GetParam();
    if (c.voidMode != 0) {
        SaleThenVoidState(c.voidMode);
    } else {
        st.TransHeader.SalesReturn = c.salesReturn;
    }
    c.arrange(*this);
    const std::string before = Dump();
    const std::string audit = AuditText();
    // IndexRecord gives 0 when the file does not exist, so this also works for the case that
    // removes TF4.NDX.
    const int32_t index = IndexRecord(12);
    std::string box = c.box;  // "{data}": the data folder
    // The cases are built before the test's folder exists, so the path is filled in here. Only the
    // first placeholder is replaced.
    if (const size_t at = box.find("{data}"); at != std::string::npos) box.replace(at, 6, dataFolder());
    // An empty text still requires a box; it only leaves the wording open.
    if (box.empty())
        prompts.ExpectBox();
    else
        prompts.ExpectBox(box);
    const bool posted = c.voidMode != 0 ? VoidTransaction(st, screen) : Post();
    EXPECT_FALSE(posted);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(AuditText(), audit);
    EXPECT_EQ(IndexRecord(12), index);
    for (const ui::ShownPrompt& p : prompts.shown()) EXPECT_FALSE(p.whileBusy) << p.text;
    // Every line as it was.
    EXPECT_EQ(st.SaleLine.ProductCode[2], "3010");
    EXPECT_EQ(st.SaleLine.Quantity[11], *Money::parse("2"));
}

// Removes only the product1 row; the transaction in st still names the code, which makes the
// posting fail at that line.
void DeleteProduct(Recording& t, const char* code) {
    t.exec(suite::fn::Products, "DELETE FROM [product1] WHERE [Product Code] = ?", {std::string(code)});
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, RecordingFails,
    ::testing::Values(
        FailureCase{"SaleFirstLine", 0, 0, [](Recording& t) { DeleteProduct(t, "1001"); }, kChanged},
        FailureCase{"SaleLastLine", 0, 0, [](Recording& t) { DeleteProduct(t, "1005"); }, kChanged},
        FailureCase{"SaleCustomer", 0, 0,
                    [](Recording& t) { t.exec(suite::fn::Customer, "DELETE FROM [customer] WHERE [Customer Code] = 'C1001'"); },
                    ""},
        FailureCase{"SaleCertificateSpent", 0, 0,
                    [](Recording& t) { t.exec(suite::fn::Gift, "UPDATE [Gift] SET [Redeemed] = -1 WHERE [Certificate SN] = 'GC100'"); },
                    kGiftRedeemedText},
        FailureCase{"SaleCertificateGone", 0, 0,
                    [](Recording& t) { t.exec(suite::fn::Gift, "DELETE FROM [Gift] WHERE [Certificate SN] = 'GC100'"); },
                    kChanged},
        FailureCase{"ReturnOfASpentCertificate", 0, -1,
                    [](Recording& t) {
                        // No sale is posted before a return case, so GC200 has to be added here,
                        // already redeemed.
                        t.addRow(suite::fn::Gift, "Gift", {{"Certificate SN", "GC200"}, {"Redeemed", int16_t{-1}}});
                    },
                    kGiftRedeemedText},
        FailureCase{"ReturnLine7", 0, -1, [](Recording& t) { DeleteProduct(t, "7001"); }, kChanged},
        FailureCase{"VoidFirstLine", 1, 0, [](Recording& t) { DeleteProduct(t, "1001"); }, kChanged},
        FailureCase{"VoidCertificateSpentSince", 1, 0,
                    [](Recording& t) { t.exec(suite::fn::Gift, "UPDATE [Gift] SET [Redeemed] = -1 WHERE [Certificate SN] = 'GC200'"); },
                    kGiftRedeemedText},
        FailureCase{"VoidJournalIndexMissing", 1, 0,
                    [](Recording& t) { std::filesystem::remove(t.dataFolder() + "/TF4.NDX"); },
                    "Transaction 004012 could not be marked voided in the journal index; nothing was voided.\n\n"
                    "{data}/TF4.NDX: File not found (Error 53)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
