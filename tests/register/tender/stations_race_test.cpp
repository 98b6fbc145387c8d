// Two registers on one store, REG1 (the fixture's state) and REG2 (a state of its own), driven step by
// step: both look (a past sale taken over, a customer identified, an open transaction recalled), then each
// writes, REG1 first. What a look decided is decided again inside the write's transaction, on the store as
// REG1's write left it: a changed answer refuses REG2's write with its box, and nothing of it is posted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/runtime/waits.h"
#include "register/core/customer.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/totals.h"
#include "register/accounts/lookuprows.h"
#include "register/sales/pastflow.h"
#include "register/tender/openTran.h"
#include "register/tender/records.h"
#include "register/tender/voidsale.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/sale_fixture.h"

namespace {

using ::testing::NiceMock;

const char* const kTitle = "Selvo\u00ae Cash Register";

// A register of its own on the fixture's data folder.
struct Register {
    RegisterState st;
    NiceMock<MockSalesScreen> screen;
};

class TwoRegisters : public SampleSaleTest {
protected:
    void SetUp() override {
        SampleSaleTest::SetUp();
        st.Station.MoneyFormat = "$########0.00";
        reg2.st.Station.AppPath = st.Station.AppPath;
        SellingStation(reg2.st, data, "2");
        reg2.st.Station.MoneyFormat = st.Station.MoneyFormat;
        SaleSettings(reg2.st);
        ASSERT_TRUE(OpenDb(reg2.st, DbNumber::Products));
        NewTransaction(st, screen1, 0);
        Clear(st);
    }
    void TearDown() override {
        reg2.st.DbHandles = DbHandlesRecord{};
        SampleSaleTest::TearDown();
    }

    // No line, tender or customer left of the fixture's sale.
    static void Clear(RegisterState& r) {
        r.TransTotals = TransTotalsRecord{};
        r.TenderState.Amount.fill(Money());
        r.TenderState.GiftCertCount = 0;
        r.CurrentCustomer = CurrentCustomerRecord{};
        r.TransHeader.CommissionId.clear();
    }
    // One line of `qty` x `code` at `price` (no tax), paid by `slot`, under number 004<sequence>.
    static void LaySale(RegisterState& r, int sequence, const char* code, const char* qty, const char* price,
                        int slot = TenderSlot::Cash) {
        Clear(r);
        Line(r, 1, code, LineType::Product, qty, price, 0);
        r.TransHeader.LineCount = 1;
        r.TransTotals.SaleTotal = *Money::parse(qty) * *Money::parse(price);
        r.TenderState.Amount[static_cast<size_t>(slot)] = r.TransTotals.SaleTotal;
        Number(r, sequence);
    }
    static void Number(RegisterState& r, int sequence) {
        r.Numbering.Block = 4;
        r.Numbering.Sequence = static_cast<int16_t>(sequence);
        r.Numbering.NumberText = TransNumber(4, sequence);
    }
    // The tender's OK: the transaction recorded in one database transaction, then journalled.
    static bool Record(RegisterState& r, const std::vector<std::string>& certificates = {}) {
        PostingRun run;
        run.giftCertNumbers = certificates;
        r.DialogExchange.PostFailed = 0;
        if (!PostRecording(r, run)) return false;
        r.DialogExchange.DialogResult = 0;
        TFILE(r, 1);
        return true;
    }

    Money Stock(const char* code) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Products));
        db::Recordset rs = d.OpenRecordset("SELECT [Inventory Qty] FROM [product1] WHERE [Product Code] = ?", {code},
                                           db::dbOpenSnapshot);
        const Money m = rs("Inventory Qty").toMoney();
        rs.Close();
        d.Close();
        return m;
    }
    int LogRows(const std::string& number) {
        return Count(suite::fn::TransactionLog,
                     "SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?", {number});
    }

    NiceMock<MockSalesScreen> screen1;
    Register reg2;
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

// ---- a past sale voided or returned at two registers ------------------------------------------------------

enum class Past { VoidPast, VoidLast, Return };

struct PastRace {
    const char* name;
    Past first;   // REG1's
    Past second;  // REG2's
    // REG2's write: recorded, or refused with this box.
    const char* refusal;
    int voids, returns;  // the log's "004012 (Void)" rows and its returns
    const char* stock;   // of 1001 at the end (24 before the sale of 2, 22 after it)
};

void PrintTo(const PastRace& c, std::ostream* os) { *os << c.name; }

class PastRaces : public TwoRegisters, public ::testing::WithParamInterface<PastRace> {
protected:
    // The recall menu's take-over of 004012 for the operation.
    static void Look(RegisterState& r, SalesScreen& screen, Past op) {
        r.TransHeader.VoidMode = op == Past::VoidPast ? 3 : op == Past::VoidLast ? 1 : 0;
        r.TransHeader.SalesReturn = op == Past::Return ? -1 : 0;
        r.Numbering.PastBlock = 4;
        r.Numbering.PastSequence = 12;
        commonpast(r, screen);
        ASSERT_EQ(r.DialogExchange.DialogResult, 0);
    }
    // Its posting: a void as the recall menu posts it (a past one asks about the drawer first), a return
    // through the tender's OK under its own number.
    // `refusal`: the box that refuses it, else a void's own box.
    bool Write(RegisterState& r, SalesScreen& screen, Past op, int sequence, const char* refusal = nullptr) {
        if (op == Past::VoidPast)
            prompts.ExpectBox("Should current drawer totals be adjusted to reflect VOIDED transaction?")
                .title("Transaction Voided")
                .answer(ui::vbYes);
        if (refusal) prompts.ExpectBox(refusal).title(kTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        else if (op != Past::Return) prompts.ExpectBox("Transaction 004012 Voided").title(kTitle);
        if (op == Past::Return) {
            Number(r, sequence);
            return Record(r);
        }
        ComputeTotals(r, screen, 0);
        r.DialogExchange.PostFailed = 0;
        return VoidTransaction(r, screen) && r.DialogExchange.PostFailed == 0;
    }
};

TEST_P(PastRaces, TheSecondRegistersWriteIsDecidedOnTheSaleAsTheFirstLeftIt) {
    const PastRace& c = GetParam();
    LaySale(st, 12, "1001", "2", "8.99");
    ASSERT_TRUE(Record(st));
    st.Numbering.LastBlock = 4;
    st.Numbering.LastSequence = 12;
    NewTransaction(st, screen1, 0);
    ASSERT_EQ(Stock("1001"), *Money::parse("22"));

    Look(st, screen1, c.first);
    Look(reg2.st, reg2.screen, c.second);
    EXPECT_TRUE(Write(st, screen1, c.first, 13));
    EXPECT_EQ(Write(reg2.st, reg2.screen, c.second, 14, c.refusal), c.refusal == nullptr);
    prompts.verify();

    EXPECT_EQ(LogRows("004012 (Void)"), c.voids);
    EXPECT_EQ(LogRows("004013 (Return)") + LogRows("004014 (Return)"), c.returns);
    EXPECT_EQ(Stock("1001"), *Money::parse(c.stock));
    if (c.voids > 0) {
        EXPECT_EQ(IndexRecord(12), -1);
    }
    if (c.refusal) {
        EXPECT_EQ(reg2.st.DialogExchange.PostFailed, 1);
    }
}

const char* const kReturned = "Transaction 004012 was returned as 004013 and cannot be voided.";
const char* const kNotVoidedAgain = "Transaction 004012 was voided at another station.  It was not voided again.";
const char* const kReturnRefused = "Transaction 004012 was voided at another station.  The return was not recorded.";

INSTANTIATE_TEST_SUITE_P(
    Cases, PastRaces,
    ::testing::Values(PastRace{"VoidAndVoid", Past::VoidPast, Past::VoidPast, kNotVoidedAgain, 1, 0, "24"},
                      PastRace{"VoidLastAndVoidPast", Past::VoidLast, Past::VoidPast, kNotVoidedAgain, 1, 0, "24"},
                      PastRace{"VoidAndReturn", Past::VoidPast, Past::Return, kReturnRefused, 1, 0, "24"},
                      // The return paid the sale back once: a void taken over before it was recorded is refused.
                      PastRace{"ReturnAndVoid", Past::Return, Past::VoidPast, kReturned, 0, 1, "24"},
                      PastRace{"ReturnAndVoidLast", Past::Return, Past::VoidLast, kReturned, 0, 1, "24"},
                      // A sale may be returned at two registers as it may twice at one: the take-over allows
                      // it, and so does its question asked again.
                      PastRace{"ReturnAndReturn", Past::Return, Past::Return, nullptr, 0, 2, "26"}),
    [](const ::testing::TestParamInfo<PastRace>& i) { return std::string(i.param.name); });

// A sale returned in part (one of its two units), then voided from the recall menu: the take-over refuses it,
// naming the return, and the void moves nothing: the stock, the drawer, the sales figures and the log hold the
// sale and the return once each.
TEST_F(TwoRegisters, AReturnedSaleIsNotVoidedAndNothingIsPaidBackTwice) {
    LaySale(st, 12, "1001", "2", "8.99");
    ASSERT_TRUE(Record(st));
    NewTransaction(st, screen1, 0);
    st.TransHeader.SalesReturn = -1;
    st.Numbering.PastBlock = 4;
    st.Numbering.PastSequence = 12;
    commonpast(st, screen1);
    ASSERT_EQ(st.DialogExchange.DialogResult, 0);
    st.SaleLine.Quantity[1] = *Money::parse("1");
    ComputeTotals(st, screen1, 0);
    st.TenderState.Amount.fill(Money());
    st.TenderState.Amount[TenderSlot::Cash] = st.TransTotals.SaleTotal;
    Number(st, 13);
    ASSERT_TRUE(Record(st));
    NewTransaction(st, screen1, 0);
    ASSERT_EQ(Stock("1001"), *Money::parse("23"));
    const std::string returned = Dump();

    for (int16_t voidMode : {3, 1}) {
        st.TransHeader.VoidMode = voidMode;
        st.TransHeader.SalesReturn = 0;
        st.Numbering.PastBlock = 4;
        st.Numbering.PastSequence = 12;
        prompts.ExpectBox("Transaction 004012 was returned as 004013 and cannot be voided.")
            .title(kTitle)
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        commonpast(st, screen1);
        prompts.verify();
        EXPECT_EQ(st.DialogExchange.DialogResult, -1);
        EXPECT_EQ(st.TransHeader.VoidMode, 0);
    }
    EXPECT_EQ(Dump(), returned);
    EXPECT_EQ(Stock("1001"), *Money::parse("23"));
    EXPECT_EQ(LogRows("004012 (Void)"), 0);
    EXPECT_EQ(LogRows("004013 (Return)"), 1);
    EXPECT_EQ(LogRows("004012 (Returned as 004013)"), 1);
}

// ---- the customer's account and certificates: two sales tendered against one ----------------------------

struct AccountRace {
    const char* name;
    const char* price;  // of each register's sale
    int slot;           // the tender: in-house credit for C1001, or the certificate GC100
    const char* refusal;
    const char* refusalTitle;
};

void PrintTo(const AccountRace& c, std::ostream* os) { *os << c.name; }

class AccountRaces : public TwoRegisters, public ::testing::WithParamInterface<AccountRace> {
protected:
    // The sale rung up and C1001 identified (its balance and limit read), under number 004<sequence>.
    void Look(RegisterState& r, int sequence) {
        const AccountRace& c = GetParam();
        LaySale(r, sequence, "1001", "1", c.price, c.slot);
        r.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
        r.CurrentCustomer.CustomerCode = "C1001";
        r.CurrentCustomer.Identified = -1;
        ASSERT_TRUE(OpenDb(r, DbNumber::Customer));
        getcustomer(r);
        // What the tender's checks find: the balance and the limit as read, the certificate unspent.
        EXPECT_EQ(r.CurrentCustomer.Balance, *Money::parse("125"));
        EXPECT_EQ(r.CurrentCustomer.CreditLimit, *Money::parse("500"));
        if (c.slot == TenderSlot::InHouseCredit)
            EXPECT_LE(r.CurrentCustomer.Balance + *Money::parse(c.price), r.CurrentCustomer.CreditLimit);
        else
            r.TenderState.GiftCertCount = 1;
    }
    std::vector<std::string> Certificates() const {
        return GetParam().slot == TenderSlot::GiftCertificate ? std::vector<std::string>{"GC100"}
                                                               : std::vector<std::string>{};
    }
    Money Balance() {
        RegisterState r;
        r.Station = st.Station;
        r.CurrentCustomer.CustomerCode = "C1001";
        EXPECT_TRUE(OpenDb(r, DbNumber::Customer));
        const Money b = AccountBalance(r, "C1001");
        r.DbHandles = DbHandlesRecord{};
        return b;
    }
};

TEST_P(AccountRaces, TheSecondSaleIsTenderedAgainstTheAccountAsTheFirstLeftIt) {
    const AccountRace& c = GetParam();
    Look(st, 13);
    Look(reg2.st, 14);
    EXPECT_TRUE(Record(st, Certificates()));
    if (c.refusal) prompts.ExpectBox(c.refusal).title(c.refusalTitle).icon(ui::Icon::Critical);
    EXPECT_EQ(Record(reg2.st, Certificates()), c.refusal == nullptr);
    prompts.verify();
    EXPECT_EQ(LogRows("004013"), 1);
    EXPECT_EQ(LogRows("004014"), c.refusal ? 0 : 1);
    if (c.slot == TenderSlot::InHouseCredit) {
        const Money each = *Money::parse(c.price);
        EXPECT_EQ(Balance(), *Money::parse("125") + (c.refusal ? each : each + each));
        // REG2's check read the account with REG1's charge on it.
        EXPECT_EQ(reg2.st.CurrentCustomer.Balance, *Money::parse("125") + each);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountRaces,
    ::testing::Values(
        AccountRace{"ChargesPastTheLimit", "300.00", TenderSlot::InHouseCredit,
                    "Transaction exceeds authorized credit limit.  Credit currently available is $75.00.", kTitle},
        AccountRace{"ChargesWithinTheLimit", "100.00", TenderSlot::InHouseCredit, nullptr, nullptr},
        AccountRace{"TheSameCertificate", "25.00", TenderSlot::GiftCertificate, kGiftRedeemedText, kGiftRedeemedTitle}),
    [](const ::testing::TestParamInfo<AccountRace>& i) { return std::string(i.param.name); });

// ---- one rental item rented out at two registers -----------------------------------------------------------

// The carpet cleaner 4001 (in: its stock 1) rung up at both registers for two customers. REG1 records it;
// REG2's sale is refused, its customer's rental never written over REG1's. A cashier who was told at the
// line that the item is out and chose to rent it all the same rents it (the rental row is then hers).
TEST_F(TwoRegisters, ARentalItemRentedOutAtOneRegisterIsNotRentedAgainAtTheOtherUnasked) {
    auto rentedTo = [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Customer));
        db::Recordset rs =
            d.OpenRecordset("SELECT [Customer Code] FROM [Rent] WHERE [Product Code] = ?", {"4001"}, db::dbOpenSnapshot);
        const std::string who = rs.Eof() ? std::string("none") : rs("Customer Code").toText();
        rs.Close();
        d.Close();
        return who;
    };
    for (bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "the cashier agreed to rent it again" : "unasked");
        exec(suite::fn::Customer, "DELETE FROM [Rent]", {});
        exec(suite::fn::Products, "UPDATE [product1] SET [Inventory Qty] = 1 WHERE [Product Code] = ?", {"4001"});
        const int first = agreed ? 18 : 16;
        for (RegisterState* r : {&st, &reg2.st}) {
            const bool second = r == &reg2.st;
            Clear(*r);
            Line(*r, 1, "4001", LineType::Rental, "1", "29.99", 0);
            r->TransHeader.LineCount = 1;
            r->TransTotals.SaleTotal = *Money::parse("29.99");
            r->TenderState.Amount[TenderSlot::Cash] = r->TransTotals.SaleTotal;
            r->CurrentCustomer.CustomerCode = second ? "C1002" : "C1001";
            r->CurrentCustomer.Identified = -1;
            if (second && agreed)
                r->SaleLine.LineFlags[1] = static_cast<int16_t>(r->SaleLine.LineFlags[1] | LineFlag::RentOutAgreed);
            Number(*r, first + (second ? 1 : 0));
        }
        EXPECT_TRUE(Record(st));
        EXPECT_EQ(rentedTo(), "C1001");
        if (!agreed)
            prompts.ExpectBox("4001 was rented out at another station.  The sale was not recorded.")
                .title(kTitle)
                .icon(ui::Icon::Exclamation)
                .buttons(ui::vbOKOnly);
        EXPECT_EQ(Record(reg2.st), agreed);
        prompts.verify();
        EXPECT_EQ(rentedTo(), agreed ? "C1002" : "C1001");
        EXPECT_EQ(LogRows(TransNumber(4, first + 1)), agreed ? 1 : 0);
        EXPECT_EQ(Stock("4001"), Money());
    }
}

// ---- an open transaction recalled at two registers ------------------------------------------------------

// 004015 stored; both registers recall it. REG1 records it; REG2 then records or stores it again: both
// are refused, and no open transaction 004015 is left to be recorded a second time.
TEST_F(TwoRegisters, AnOpenTransactionRecordedAtOneRegisterIsNeitherRecordedNorStoredAtTheOther) {
    const std::string box =
        "Another user on the network has completed or deleted this open transaction.    This transaction will not "
        "be recorded and  must be aborted to prevent duplicate transaction numbers.";
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "stored again" : "recorded");
        addRow(suite::fn::OpenTran, "OpenTran", {{"Transaction Number", "004015"}, {"Customer Code", ""}});
        for (RegisterState* r : {&st, &reg2.st}) {
            LaySale(*r, 15, "1002", "1", "3.49");
            r->TransHeader.Recalled = 1;
        }
        EXPECT_TRUE(Record(st));
        prompts.ExpectBox(box).title("Duplicate Transaction Numbers").icon(ui::Icon::Critical);
        EXPECT_FALSE(store ? PostStored(reg2.st) : Record(reg2.st));
        prompts.verify();
        EXPECT_EQ(Count(suite::fn::OpenTran, "SELECT COUNT(*) AS n FROM [OpenTran] WHERE [Transaction Number] = ?",
                        {"004015"}),
                  0);
        EXPECT_EQ(LogRows("004015"), 1);
        exec(suite::fn::TransactionLog, "DELETE FROM [Transaction Log] WHERE [Transaction Number] = ?", {"004015"});
    }
}

// 004020 stored with one line; both registers recall it. REG1 adds a line and stores it again; REG2 then
// stores, records or deletes the copy it recalled (a deletion: REG1 stores while REG2's question is up). REG2
// is refused, and the store keeps REG1's copy whole: its open transaction, its journal record (REG2's
// record laid for nothing is cut off again), nothing logged or sold of REG2's. Recalled again, REG2 sees
// REG1's two lines and stores them.
enum class OpenWrite { Store, Record, Delete };

struct OpenRace {
    const char* name;
    OpenWrite write;
    const char* refusal;
};

void PrintTo(const OpenRace& c, std::ostream* os) { *os << c.name; }

class OpenAtTwo : public TwoRegisters {
protected:
    // The tender's Store: the journal entry laid, the rows stored in one transaction, then journalled.
    static bool Store(RegisterState& r) {
        r.DialogExchange.PostFailed = 0;
        r.LaidJournal = LayJournal(r, JournalEntryRecord::Stored, TransNumber(r.Numbering.Block, r.Numbering.Sequence));
        if (!PostStored(r)) {
            DropJournal(r, r.LaidJournal);
            r.LaidJournal = JournalEntryRecord{};
            return false;
        }
        r.TransHeader.Stored = 1;
        TFILE(r, 1);
        return true;
    }
    static void Recall(RegisterState& r, SalesScreen& screen) {
        RecallOpenTransaction(r, screen, "004020");
        ASSERT_EQ(r.DialogExchange.DialogResult, 0);
        ASSERT_EQ(r.TransHeader.Recalled, 1);
    }
    // REG1's change: a second line, stored.
    void StoreWithASecondLine() {
        Line(st, 2, "1001", LineType::Product, "1", "8.99", 0);
        st.TransHeader.LineCount = 2;
        st.TransTotals.SaleTotal = *Money::parse("12.48");
        EXPECT_TRUE(Store(st));
    }
    int OpenRows() {
        return Count(suite::fn::OpenTran, "SELECT COUNT(*) AS n FROM [OpenTran] WHERE [Transaction Number] = ?",
                     {"004020"});
    }
    std::uintmax_t JournalSize() { return std::filesystem::file_size(data + "/TF4.TVY"); }
};

class OpenRaces : public OpenAtTwo, public ::testing::WithParamInterface<OpenRace> {};

TEST_P(OpenRaces, AnOpenTransactionStoredAgainAtOneRegisterIsNotWrittenOverFromTheOthersOlderCopy) {
    const OpenRace& c = GetParam();
    LaySale(st, 20, "1002", "1", "3.49");
    ASSERT_TRUE(Store(st));
    Recall(st, screen1);
    Recall(reg2.st, reg2.screen);
    ASSERT_EQ(reg2.st.TransHeader.LineCount, 1);
    const Money stock = Stock("1002");

    bool written = false;
    std::uintmax_t journal = 0;
    auto refusal = [&] { prompts.ExpectBox(c.refusal).title(kTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly); };
    if (c.write == OpenWrite::Delete) {
        prompts.ExpectBox("Are you sure you want to close/delete tranaction: 004020")
            .answer(ui::vbYes)
            .meanwhile([&] {
                StoreWithASecondLine();
                journal = JournalSize();
            });
        refusal();
        // No fields of the row as a list showed it: the other register's store leaves the row as it was (the
        // same day, the same customer); the journal's place tells it.
        written = DeleteOpenTransaction(reg2.st, "004020", ShownFields{});
    } else {
        StoreWithASecondLine();
        journal = JournalSize();
        refusal();
        written = c.write == OpenWrite::Store ? Store(reg2.st) : Record(reg2.st);
    }
    prompts.verify();
    EXPECT_FALSE(written);
    EXPECT_EQ(OpenRows(), 1);
    EXPECT_EQ(LogRows("004020"), 0);
    EXPECT_EQ(LogRows("004020 (Open/Close)"), 0);
    EXPECT_EQ(Stock("1002"), stock);
    EXPECT_EQ(JournalSize(), journal);

    // Recalled again: REG1's copy, which REG2 now stores.
    Recall(reg2.st, reg2.screen);
    ASSERT_EQ(reg2.st.TransHeader.LineCount, 2);
    EXPECT_EQ(reg2.st.SaleLine.ProductCode[2], "1001");
    EXPECT_TRUE(Store(reg2.st));
    prompts.verify();
    EXPECT_EQ(OpenRows(), 1);
}

// Another station changes the row of 004020 (its Last Name) after REG2 recalled it: REG2's storing and its
// recording are refused with the box the journal's check gives, nothing of REG2's is written, and the row
// keeps the other station's change.
TEST_F(OpenAtTwo, ARecalledTransactionWhoseRowWasChangedSinceIsNeitherStoredNorRecorded) {
    LaySale(st, 20, "1002", "1", "3.49");
    ASSERT_TRUE(Store(st));
    const Money stock = Stock("1002");
    const struct {
        OpenWrite write;
        const char* lastName;
        const char* refusal;
    } cases[] = {
        {OpenWrite::Store, "Quill",
         "Transaction 004020 was changed at another station since it was recalled. It was not stored; recall it "
         "again to see it as it stands now."},
        {OpenWrite::Record, "Quillon",
         "Transaction 004020 was changed at another station since it was recalled. It was not recorded; recall it "
         "again to see it as it stands now."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastName);
        Recall(reg2.st, reg2.screen);
        exec(suite::fn::OpenTran, "UPDATE [OpenTran] SET [Last Name] = ? WHERE [Transaction Number] = ?",
             {c.lastName, "004020"});
        const std::uintmax_t journal = JournalSize();
        prompts.ExpectBox(c.refusal).title(kTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        EXPECT_FALSE(c.write == OpenWrite::Store ? Store(reg2.st) : Record(reg2.st));
        prompts.verify();
        EXPECT_EQ(Count(suite::fn::OpenTran,
                        "SELECT COUNT(*) AS n FROM [OpenTran] WHERE [Transaction Number] = ? AND [Last Name] = ?",
                        {"004020", c.lastName}),
                  1);
        EXPECT_EQ(LogRows("004020"), 0);
        EXPECT_EQ(Stock("1002"), stock);
        EXPECT_EQ(JournalSize(), journal);
    }
    // Recalled again, the row as it stands now is recorded.
    Recall(reg2.st, reg2.screen);
    EXPECT_TRUE(Record(reg2.st));
    prompts.verify();
    EXPECT_EQ(OpenRows(), 0);
    EXPECT_EQ(LogRows("004020"), 1);
}

// An index that cannot be read when the storing asks it again (damaged since the recall): nothing is stored,
// and the index is named.
TEST_F(OpenAtTwo, ARecalledTransactionWhoseJournalIndexCannotBeAskedAgainIsNotStored) {
    LaySale(st, 20, "1002", "1", "3.49");
    ASSERT_TRUE(Store(st));
    Recall(reg2.st, reg2.screen);
    {
        std::ofstream ndx(data + "/TF4.NDX", std::ios::binary | std::ios::app);
        ndx << "xyz";
    }
    const std::string damaged = data + "/TF4.NDX is damaged: it holds 4003 bytes where a journal index holds 4000.";
    prompts
        .ExpectBox("Transaction 004020 was not stored: whether it was changed at another station meanwhile cannot be "
                   "told.\n" + damaged)
        .title(kTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    prompts
        .ExpectBox("The past-transaction journal could not be written:\n" + damaged +
                   " (Error 75)\n\nTransactions recorded while it cannot be written cannot be reprinted, voided or "
                   "returned from the journal.")
        .title(kTitle);
    const std::uintmax_t journal = JournalSize();
    EXPECT_FALSE(Store(reg2.st));
    prompts.verify();
    EXPECT_EQ(OpenRows(), 1);
    EXPECT_EQ(JournalSize(), journal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenRaces,
    ::testing::Values(
        OpenRace{"Stored", OpenWrite::Store,
                 "Transaction 004020 was changed at another station since it was recalled. It was not stored; "
                 "recall it again to see it as it stands now."},
        OpenRace{"Recorded", OpenWrite::Record,
                 "Transaction 004020 was changed at another station since it was recalled. It was not recorded; "
                 "recall it again to see it as it stands now."},
        OpenRace{"Deleted", OpenWrite::Delete,
                 "Transaction 004020 was changed at another station since it was chosen for deletion. It was not "
                 "deleted; recall it to see it as it stands now."}),
    [](const ::testing::TestParamInfo<OpenRace>& i) { return std::string(i.param.name); });

}  // namespace
