// The past-transaction journal: records written and read back both ways, the index slots, voided and
// missing numbers, and the exact bytes of a record.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/handle.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/core/numbering.h"
#include "tests/register/core/fixture.h"
#include "tests/support/file_holder.h"

// Holds a file exclusively, as another station reading it would, until told to let go.
POS_TEST_CHILD(HoldFile) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

int32_t IndexRecord(const std::string& ndx, int slot) {
    const auto* b = reinterpret_cast<const unsigned char*>(ndx.data() + (slot - 1) * 4);
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

class Journal : public ::testing::Test {
protected:
    void SetUp() override { f.prepare(st); }

    // A transaction of `lines` lines with something different in every item, and food stamps.
    static void Fill(RegisterState& s, int lines) {
        TransHeaderRecord& th = s.TransHeader;
        th.LineCount = static_cast<int16_t>(lines);
        th.SalesReturn = -1;
        th.VoidMode = 0;
        th.Stored = 1;
        th.FoodStampMode = 2;
        th.NontaxableSet = 3;
        th.ExemptSet = 4;
        th.ManualTax1 = Money::fromCents(-150);
        th.ManualTax2 = Money::fromRaw(5000);  // .5
        th.ManualTax3 = Money::fromRaw(12345);
        th.Layaway = -1;
        s.CurrentCustomer.Identified = -1;
        s.CurrentCustomer.CustomerCode = "O'BRIEN";
        s.Cashier.EmployeeId = "CASH";
        th.TransDollarDiscount = Money::fromCents(250);
        th.TransPercentDiscount = 12.5f;
        s.TenderState.Amount[0] = Money::fromCents(5000);
        s.TenderState.ChangeDue = Money::fromCents(1234);
        for (size_t i = 1; i < 12; ++i) s.TenderState.Amount[i] = Money::fromCents(static_cast<int64_t>(i * 101));
        for (int i = 1; i <= lines; ++i) {
            const auto k = static_cast<size_t>(i);
            SaleLineRecord& l = s.SaleLine;
            l.ProductCode[k] = "P" + std::to_string(i);
            l.DescriptionOne[k] = "Item, \"" + std::to_string(i) + "\"";
            l.TaxCode[k] = static_cast<int16_t>(i % 9);
            l.SalesUnit[k] = "EA";
            l.Price[k] = Money::fromRaw(i * 12345);
            l.PriceLevel[k] = static_cast<int16_t>(i % 14);
            l.DollarDiscount[k] = Money::fromCents(i % 7);
            l.PercentDiscount[k] = (i % 4) * 0.125;
            l.Quantity[k] = Money::fromRaw((i % 2 ? 1 : -1) * i * 2500);
            l.DescriptionTwo[k] = i % 3 ? "" : "second";
            l.SerialNumber[k] = i % 5 ? "" : "SN" + std::to_string(i);
            l.LineFlags[k] = static_cast<int16_t>(i);
            l.TypeCode[k] = static_cast<int16_t>(i % 6);
        }
        FoodStampTotalsRecord& fs = s.FoodStampTotals;
        fs.Returned = Money::fromCents(1);
        fs.Received = Money::fromCents(2000);
        fs.Qualified = Money::fromCents(1500);
        fs.Tax1 = Money::fromCents(11);
        fs.Tax2 = Money::fromCents(12);
        fs.Tax3 = Money::fromCents(13);
        fs.Taxable1 = Money::fromCents(21);
        fs.Taxable2 = Money::fromCents(22);
        fs.Taxable3 = Money::fromCents(23);
    }

    // Reads number block/sequence into a fresh state.
    RegisterState Read(int block, int sequence, bool forVoid) {
        RegisterState r;
        f.prepare(r);
        r.Numbering.PastBlock = static_cast<int16_t>(block);
        r.Numbering.PastSequence = static_cast<int16_t>(sequence);
        TFILE(r, 0, forVoid);
        return r;
    }

    RegisterFolders f;
    RegisterState st;
    ui::test::PromptScript prompts;
};

TEST_F(Journal, AFullTransactionRoundTripsAndSequenceZeroUsesRecordOneThousand) {
    Fill(st, 250);
    st.Numbering.Block = 1;
    st.Numbering.Sequence = 0;  // number 001000
    TFILE(st, 1);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    const std::string ndx = f.read("TF1.NDX");
    ASSERT_EQ(ndx.size(), 4000u);
    EXPECT_EQ(IndexRecord(ndx, 1000), 1);
    for (int slot = 1; slot < 1000; ++slot) ASSERT_EQ(IndexRecord(ndx, slot), 0);

    for (bool forVoid : {false, true}) {
        SCOPED_TRACE(forVoid ? "void" : "return");
        RegisterState r = Read(1, 0, forVoid);
        EXPECT_EQ(r.DialogExchange.DialogResult, 0);
        const TransHeaderRecord &a = r.TransHeader, &b = st.TransHeader;
        EXPECT_EQ(a.LineCount, 250);
        EXPECT_EQ(a.SalesReturn, b.SalesReturn);
        EXPECT_EQ(a.Stored, 1);
        EXPECT_EQ(a.FoodStampMode, 2);
        EXPECT_EQ(a.NontaxableSet, 3);
        EXPECT_EQ(a.ExemptSet, 4);
        EXPECT_EQ(a.ManualTax1, b.ManualTax1);
        EXPECT_EQ(a.ManualTax2, b.ManualTax2);
        EXPECT_EQ(a.ManualTax3, b.ManualTax3);
        EXPECT_EQ(a.Layaway, -1);
        EXPECT_EQ(r.CurrentCustomer.Identified, -1);
        EXPECT_EQ(r.CurrentCustomer.CustomerCode, "O'BRIEN");
        EXPECT_EQ(a.CommissionId, "CASH");  // the cashier comes back as the commission employee
        EXPECT_EQ(a.TransDollarDiscount, b.TransDollarDiscount);
        EXPECT_EQ(a.TransPercentDiscount, 12.5f);
        EXPECT_EQ(r.TenderState.Amount[0], Money::fromCents(5000 - 1234));  // cash net of change
        for (size_t i = 1; i < 12; ++i) EXPECT_EQ(r.TenderState.Amount[i], st.TenderState.Amount[i]);
        for (size_t i = 1; i <= 250; ++i) {
            const SaleLineRecord &x = r.SaleLine, &y = st.SaleLine;
            ASSERT_EQ(x.ProductCode[i], y.ProductCode[i]);
            ASSERT_EQ(x.DescriptionOne[i], y.DescriptionOne[i]);
            ASSERT_EQ(x.TaxCode[i], y.TaxCode[i]);
            ASSERT_EQ(x.SalesUnit[i], y.SalesUnit[i]);
            ASSERT_EQ(x.Price[i], y.Price[i]);
            ASSERT_EQ(x.PriceLevel[i], y.PriceLevel[i]);
            ASSERT_EQ(x.DollarDiscount[i], y.DollarDiscount[i]);
            ASSERT_EQ(x.PercentDiscount[i], y.PercentDiscount[i]);
            ASSERT_EQ(x.Quantity[i], y.Quantity[i]);
            ASSERT_EQ(x.DescriptionTwo[i], y.DescriptionTwo[i]);
            ASSERT_EQ(x.SerialNumber[i], y.SerialNumber[i]);
            ASSERT_EQ(x.LineFlags[i], y.LineFlags[i]);
            ASSERT_EQ(x.TypeCode[i], y.TypeCode[i]);
        }
        // The food-stamp amounts come back only for a void.
        const FoodStampTotalsRecord& fs = r.FoodStampTotals;
        EXPECT_EQ(fs.Received, forVoid ? Money::fromCents(2000) : Money());
        EXPECT_EQ(fs.Taxable3, forVoid ? Money::fromCents(23) : Money());
        EXPECT_EQ(fs.Returned, forVoid ? Money::fromCents(1) : Money());
    }
}

TEST_F(Journal, RecordBytesAreLinesWithTheNumberFormsAndNoLineBreakInsideAText) {
    st.TransHeader.LineCount = 1;
    st.TransHeader.ManualTax1 = Money::fromRaw(5000);
    st.TransHeader.ManualTax2 = Money::fromRaw(-2500);
    st.TransHeader.TransPercentDiscount = 10.0f;
    st.CurrentCustomer.CustomerCode = "C\r\nX";
    st.Cashier.EmployeeId = "MGR";
    st.SaleLine.ProductCode[1] = "AB1";
    st.SaleLine.DescriptionOne[1] = "Two\nlines";
    st.SaleLine.Price[1] = Money::fromCents(1999);
    st.SaleLine.PercentDiscount[1] = 0.1;
    st.SaleLine.Quantity[1] = Money::fromWhole(-2);
    const std::string want =
        " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n .5 \r\n-.25 \r\n 0 \r\n 0 \r\n 0 \r\n"
        "C  X\r\nMGR\r\n 0 \r\n 10 \r\n"
        " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
        "AB1\r\nTwo lines\r\n 0 \r\n\r\n 19.99 \r\n 0 \r\n 0 \r\n .1 \r\n-2 \r\n\r\n\r\n 0 \r\n 0 \r\n";
    EXPECT_EQ(JournalRecordText(st), want);
    st.Numbering.Sequence = 7;
    TFILE(st, 1);
    TFILE(st, 1);  // journalled again: a second record, the slot points at the newer one
    EXPECT_EQ(f.read("TF0.TVY"), want + want);
    EXPECT_EQ(IndexRecord(f.read("TF0.NDX"), 7), static_cast<int32_t>(want.size() + 1));
}

TEST_F(Journal, MissingNeverWrittenAndVoidedNumbersReadAsNotFoundOrVoided) {
    struct Case { int block, sequence, result; } before[] = {{0, 0, -1}, {0, 5, -1}};
    for (const Case& c : before) EXPECT_EQ(Read(c.block, c.sequence, false).DialogExchange.DialogResult, c.result);

    Fill(st, 3);
    st.Numbering.Sequence = 12;
    TFILE(st, 1);
    EXPECT_EQ(Read(0, 12, false).DialogExchange.DialogResult, 0);
    EXPECT_EQ(Read(0, 13, false).DialogExchange.DialogResult, -1);
    std::string failure;
    ASSERT_TRUE(MarkJournalVoided(st, 0, 12, failure));
    EXPECT_EQ(Read(0, 12, true).DialogExchange.DialogResult, -2);
    EXPECT_EQ(Read(4, 12, false).DialogExchange.DialogResult, -1);  // a block whose files are gone

    // An index that points past the end of the journal file.
    std::string ndx = f.read("TF0.NDX");
    ndx.replace(19 * 4, 4, std::string("\xff\xff\x00\x00", 4));
    f.write("TF0.NDX", ndx);
    prompts.ExpectBox()
        .text(st.Station.DataPath + "TF0.TVY is damaged: the record of transaction 000020 lies past its end (at byte "
                                    "65535 of 485).  It has been left as it is.\n\nThe transaction cannot be "
                                    "recalled from the journal.")
        .icon(ui::Icon::Exclamation);
    EXPECT_EQ(Read(0, 20, false).DialogExchange.DialogResult, -1);
}

// A journal record's text with its line `index` (0-based) replaced: an item of the record made unreadable.
std::string WithLine(const std::string& record, int index, const std::string& text) {
    size_t at = 0;
    for (int i = 0; i < index; ++i) at = record.find("\r\n", at) + 2;
    return record.substr(0, at) + text + record.substr(record.find("\r\n", at));
}

// The box for transaction 12's record, which cannot be read.
void ExpectRecord12Damaged(ui::test::PromptScript& prompts) {
    prompts.ExpectBox()
        .text("TF0.TVY is damaged: the record of transaction 000012 cannot be read.  It has been left as "
              "it is.\n\nThe transaction cannot be recalled from the journal.")
        .icon(ui::Icon::Exclamation);
}

TEST_F(Journal, ARecordWithAnAmountOutsideTheLimitsIsReportedDamagedAndNotRead) {
    Fill(st, 3);
    st.Numbering.Sequence = 12;
    TFILE(st, 1);
    const std::string good = f.read("TF0.TVY");
    // The eighth line of a record is the first manual tax.
    const auto withTax = [&](const std::string& amount) { return WithLine(good, 7, amount); };
    struct Case { std::string amount; bool damaged; } cases[] = {
        {"9999999.99", false}, {"-999999", false}, {"10000000", true}, {"9999999.9901", true},
        {"-999999.01", true}, {"888888888." + std::string(30, '8') + "41", true},
        {"922337203685477.5808", true}, {"1E+300", true}, {"-1E+20", true},
    };
    for (const Case& c : cases) {
        f.write("TF0.TVY", withTax(c.amount));
        if (c.damaged) ExpectRecord12Damaged(prompts);
        const RegisterState r = Read(0, 12, false);
        EXPECT_EQ(r.DialogExchange.DialogResult, c.damaged ? -1 : 0) << c.amount;
        if (!c.damaged) {
            EXPECT_EQ(r.TransHeader.ManualTax1, *Money::parse(c.amount)) << c.amount;
        }
        prompts.verify();
    }
    EXPECT_EQ(f.read("TF0.TVY"), withTax("-1E+20"));  // left as it is
}

// The transaction's percent discount is a single: a number past its range is damage, not an infinite
// discount.
TEST_F(Journal, ATransactionPercentBeyondASinglesRangeIsDamaged) {
    Fill(st, 1);
    st.Numbering.Sequence = 12;
    TFILE(st, 1);
    const std::string good = f.read("TF0.TVY");
    // The sixteenth line of a record is the transaction's percent discount.
    const auto withPercent = [&](const std::string& percent) { return WithLine(good, 15, percent); };
    struct Case { const char* percent; float value; bool damaged; } cases[] = {
        {" 12.5 ", 12.5f, false}, {" 3.4E+38 ", 3.4e38f, false}, {" 1E+39 ", 0, true}, {"-1E+300 ", 0, true},
    };
    for (const Case& c : cases) {
        f.write("TF0.TVY", withPercent(c.percent));
        if (c.damaged) ExpectRecord12Damaged(prompts);
        const RegisterState r = Read(0, 12, false);
        EXPECT_EQ(r.DialogExchange.DialogResult, c.damaged ? -1 : 0) << c.percent;
        if (!c.damaged) {
            EXPECT_FLOAT_EQ(r.TransHeader.TransPercentDiscount, c.value) << c.percent;
        }
        prompts.verify();
    }
}

TEST_F(Journal, ARecalledTransactionGoesToTheBlockOfItsOwnNumber) {
    Fill(st, 2);
    st.TransHeader.Recalled = 1;
    st.Numbering.Block = 5;       // the shared number has moved on
    st.Numbering.PastBlock = 3;   // the recalled transaction is 003042
    st.Numbering.Sequence = 42;
    TFILE(st, 1);
    EXPECT_TRUE(std::filesystem::exists(f.dataFile("TF3.TVY")));
    EXPECT_FALSE(std::filesystem::exists(f.dataFile("TF5.TVY")));
    EXPECT_EQ(Read(3, 42, false).TransHeader.LineCount, 2);
}

TEST_F(Journal, AWriteThatFailsWarnsTheCashier) {
    st.Station.DataPath = f.data + "/missing/";
    st.Numbering.Sequence = 1;
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    TFILE(st, 1);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("000001"), std::string::npos);
}

// An entry that could not be laid (its folder gone) and is then dropped, the transaction not recorded, is
// told: the journal's files may not stand as they stood.
TEST_F(Journal, AnEntryThatCouldNotBeLaidIsToldWhenItIsDropped) {
    st.Station.DataPath = f.data + "/missing/";
    st.Numbering.Sequence = 1;
    const JournalEntryRecord e = LayJournal(st, JournalEntryRecord::Recorded, "000001");
    ASSERT_FALSE(e.Failure.empty());
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    DropJournal(st, e);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.shown()[0].text.starts_with("The past-transaction journal could not be written:\n" + e.Failure))
        << prompts.shown()[0].text;
}

// An index emptied under a journal that holds records has lost its pointers: the next write is told,
// naming it, and neither it nor the journal is written; a new block's index is laid as before.
TEST_F(Journal, AnIndexEmptiedUnderItsRecordsIsToldAndNotLaidAgain) {
    Fill(st, 3);
    st.Numbering.Sequence = 1;
    TFILE(st, 1);
    const std::string journal = f.read("TF0.TVY");
    ASSERT_FALSE(journal.empty());
    f.write("TF0.NDX", "");
    st.Numbering.Sequence = 2;
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    TFILE(st, 1);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("TF0.NDX is damaged: it holds 0 bytes where a journal index holds 4000."),
              std::string::npos)
        << prompts.shown()[0].text;
    EXPECT_EQ(f.read("TF0.NDX"), "");
    EXPECT_EQ(f.read("TF0.TVY"), journal);
}

}  // namespace

namespace {

// Journals transactions one after another into block 0, round and round, until killed.
POS_TEST_CHILD(journal_forever) {
    RegisterState st;
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 3;
    st.Cashier.EmployeeId = "CASH";
    testsupport::ChildSay("ready");
    for (int i = 0;; ++i) {
        const int lines = 1 + i % 250;
        st.TransHeader.LineCount = static_cast<int16_t>(lines);
        for (int l = 1; l <= lines; ++l) st.SaleLine.ProductCode[static_cast<size_t>(l)] = "P" + std::to_string(i);
        st.Numbering.Sequence = static_cast<int16_t>(1 + i % 999);
        TFILE(st, 1);
    }
}

// A register killed in the middle of journalling leaves no slot pointing at half a record.
TEST(JournalCrash, AKilledWriterLeavesEverySlotOnAWholeRecord) {
    RegisterFolders f;
    testsupport::Child writer("journal_forever", {f.data});
    ASSERT_EQ(writer.readLine(), "ready");
    ::usleep(300000);
    writer.kill(9);
    writer.wait();
    RegisterState st;
    f.prepare(st);
    int read = 0;
    for (int seq = 1; seq <= 999; ++seq) {
        RegisterState r;
        f.prepare(r);
        r.Numbering.PastSequence = static_cast<int16_t>(seq);
        r.DialogExchange.DialogResult = 0;
        TFILE(r, 0);
        if (r.DialogExchange.DialogResult == -1) continue;  // never reached
        ASSERT_EQ(r.DialogExchange.DialogResult, 0) << seq;
        const int lines = r.TransHeader.LineCount;
        ASSERT_GE(lines, 1);
        const std::string code = r.SaleLine.ProductCode[1];
        ASSERT_EQ(r.SaleLine.ProductCode[static_cast<size_t>(lines)], code) << seq;
        ++read;
    }
    EXPECT_GT(read, 0);
}

}  // namespace

namespace {

// The void mark while another station holds the index, as its journal read or write does (the child
// HoldFile of the lock-retry tests holds a file exclusively until told to let go).
class VoidMarkHeld : public ::testing::Test {
protected:
    void SetUp() override {
        f.prepare(st);
        st.TransHeader.LineCount = 1;
        st.SaleLine.ProductCode[1] = "P1";
        st.Numbering.Sequence = 12;
        TFILE(st, 1);
        ASSERT_EQ(IndexRecord(f.read("TF0.NDX"), 12), 1);
    }
    RegisterFolders f;
    RegisterState st;
    ui::test::PromptScript prompts;
};

TEST_F(VoidMarkHeld, WaitsQuietlyUntilTheOtherStationLetsGoThenMarks) {
    testsupport::Child other("HoldFile", {f.dataFile("TF0.NDX")});
    ASSERT_EQ(other.readLine(), "held");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) {
        if (++waits == 2) {
            other.writeLine("go");
            EXPECT_EQ(other.readLine(), "released");
        }
    });
    std::string failure;
    EXPECT_TRUE(MarkJournalVoided(st, 0, 12, failure));
    EXPECT_EQ(failure, "");
    EXPECT_GE(waits, 2);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(IndexRecord(f.read("TF0.NDX"), 12), -1);
}

TEST_F(VoidMarkHeld, StillHeldAfterTheQuietRetriesAsksAndCancelReportsTheMarkNotWritten) {
    testsupport::Child other("HoldFile", {f.dataFile("TF0.NDX")});
    ASSERT_EQ(other.readLine(), "held");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    prompts.ExpectBox("Permission denied  (TFILE)")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbRetry);
    prompts.ExpectBox("Permission denied  (TFILE)").answer(ui::vbCancel);
    std::string failure;
    EXPECT_FALSE(MarkJournalVoided(st, 0, 12, failure));
    EXPECT_EQ(failure, f.dataFile("TF0.NDX") + " was in use by another station.");
    EXPECT_EQ(waits, 2 * 1003);  // allowance 3: 1,003 quiet retries in each series
    EXPECT_EQ(prompts.shown().size(), 2u);
    other.writeLine("go");
    EXPECT_EQ(other.readLine(), "released");
    EXPECT_EQ(IndexRecord(f.read("TF0.NDX"), 12), 1);  // untouched: the number still reads back
}

}  // namespace
