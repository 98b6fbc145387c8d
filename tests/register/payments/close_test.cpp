// The close of the registers' copy of the sales figures, its export record and the master sales report,
// on a temporary store and the recording printer. The report's golden texts are tests/fixtures/dmsr*.txt
// (POS_WRITE_GOLDEN=1 rewrites them from the program; read the difference before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/mastersr.h"
#include "platform/runtime/format.h"
#include "register/payments/closesales.h"
#include "register/payments/mastersr.h"
#include "register/tender/sales.h"
#include "tests/register/payments/station.h"

namespace fs = std::filesystem;
using payments_test::M;

namespace {

// With POS_WRITE_GOLDEN set, to any value at all, the fresh text is written first and then read
// back, so the caller's comparison cannot fail in that run. Only a run without the variable checks
// anything.
std::string Golden(const std::string& name, const std::string& text) {
    const fs::path file = fs::path(POS_SOURCE_DIR) / "tests/fixtures" / name;
    if (std::getenv("POS_WRITE_GOLDEN")) testsupport::WriteBytes(file, text);
    return testsupport::ReadBytes(file);
}

// Fixture for the whole chain: a test writes rows of the sales table, copy() turns them into the
// totals array, and that array feeds the export record or the report. Rows and station flags must
// be set before the copy or report that should show them.
struct Close : payments_test::Station {
    // Current of sales row `record`.
    void setRow(int record, const Money& value) {
        db::Database d = open("Sales.mdb");
        db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable);
        // Seek searches the index chosen here, so this has to come before it. The row must already
        // exist, as the helper edits and never adds.
        rs.setIndex("Record");
        rs.Seek("=", {db::Variant(static_cast<int16_t>(record))});
        // A fatal assertion leaves only this helper; the calling test runs on with the row
        // unchanged.
        ASSERT_FALSE(rs.NoMatch()) << record;
        rs.Edit();
        rs.Fields("Current").setValue(db::Variant(value));
        rs.Update();
        d.Close();
    }
    void deleteRow(int record) {
        db::Database d = open("Sales.mdb");
        d.Execute("DELETE FROM [sales] WHERE [Record] = " + std::to_string(record));
        d.Close();
    }
    // A day with something in every figure the report shows: day, month and year values apart.
    void fixtureDay() {
        // The position in the list is the offset from the first row of each period's block. The
        // first figure, 812.40, becomes 9748.80 for the month and 113736.00 for the year, so a
        // value taken from the wrong period shows up in the golden text.
        const char* day[25] = {"812.40", "95.00", "14.25", "300.00", "0", "0", "20.00", "0", "0", "3.50",
                               "41",     "65.00", "1.20",  "0",      "950.00", "120.00", "35.00", "50.00",
                               "80.00",  "42.10", "3",     "2",      "7.50",  "0",      "18.75"};
        for (int k = 0; k < 25; ++k) {
            const Money v = M(day[k]);
            // Zero figures are skipped, which leaves their rows as the store had them.
            if (v == Money()) continue;
            setRow(SalesRow::DayItems + k, v);
            setRow(SalesRow::MonthItems + k, v * 12);
            setRow(SalesRow::YearItems + k, v * 140);
        }
        const char* tenders[12] = {"640.15", "210.00", "180.00", "95.50", "60.00", "25.00",
                                   "80.00",  "12.00",  "0",      "0",     "30.00", "22.00"};
        for (int s = 0; s < 12; ++s) {
            const Money v = M(tenders[s]);
            if (v == Money()) continue;
            setRow(SalesRow::DayTenders + s, v);
            setRow(SalesRow::MonthTenders + s, v * 12);
            setRow(SalesRow::YearTenders + s, v * 140);
        }
    }
    CloseSalesArray copy() {
        CloseSalesArray totals{};
        // Cleared first so that a failure left by an earlier step is not taken for one of this
        // opening.
        st.DialogExchange.PostFailed = 0;
        OpenCloseSales(st);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        // The figures are read only after a successful opening; otherwise the caller gets the
        // all-zero array. The checks are EXPECT because gtest's fatal ASSERT cannot be used in a
        // function that returns a value.
        if (st.DialogExchange.PostFailed == 0) GetCloseSales(st, totals);
        // Both handles must be closed again by the time the copy is done, whether or not the
        // opening worked.
        EXPECT_FALSE(st.DbHandles.Sales.isOpen());
        EXPECT_FALSE(st.DbHandles.SalesDb.isOpen());
        return totals;
    }
    void taxesOn() {
        st.TaxTable.On1 = 1;
        st.TaxTable.On2 = 1;
        st.TaxTable.On3 = 1;
    }
    std::string dmsr() {
        const fs::path f = fs::path(data) / "DMSR.TXT";
        // A missing file reads as empty text, so a report that was never written shows as a failed
        // comparison.
        return fs::exists(f) ? testsupport::ReadBytes(f) : std::string();
    }
    // The report in a printer mode as column text.
    std::string printedReport(int16_t mode) {
        // Earlier jobs are dropped so that the text and the job count belong to this report alone.
        // The totals are copied afresh on each call, so rows changed between two calls appear in
        // the second.
        recording->jobs.clear();
        MasterSR(st, devices, copy(), mode);
        return printed();
    }
};

// ---- the copy ----

TEST_F(Close, TheCopyTakesEachFigureFromItsOwnRowAndAMissingRowCountsZero) {
    // The index in the array is the row's Record number. Rows 49 and 51 are the neighbours of row
    // 50, which is deleted below.
    setRow(0, M("1.00"));
    setRow(49, M("4.90"));
    setRow(51, M("5.10"));
    setRow(117, M("11.70"));
    {
        const CloseSalesArray t = copy();
        EXPECT_EQ(t[0], M("1.00"));
        EXPECT_EQ(t[49], M("4.90"));
        EXPECT_EQ(t[51], M("5.10"));
        EXPECT_EQ(t[117], M("11.70"));
    }
    // A copy that filled the array in reading order would put 5.10 at 50 once row 50 is gone. The
    // deletions add up: in the second pass rows 50 and 38 are both missing, and the later figures
    // must still keep their places.
    for (int missing : {50, 38}) {
        deleteRow(missing);
        const CloseSalesArray t = copy();
        EXPECT_EQ(t[static_cast<size_t>(missing)], Money()) << missing;
        EXPECT_EQ(t[49], M("4.90")) << missing;
        EXPECT_EQ(t[51], M("5.10")) << missing;  // not one place early
        EXPECT_EQ(t[117], M("11.70")) << missing;
    }
}

TEST_F(Close, AnEmptySalesTableGivesAnAllZeroCopy) {
    {
        db::Database d = open("Sales.mdb");
        d.Execute("DELETE FROM [sales]");
        d.Close();
    }
    // copy() also checks PostFailed, so an empty table has to count as a successful opening and
    // not as an error.
    const CloseSalesArray t = copy();
    for (const Money& m : t) EXPECT_EQ(m, Money());
}

TEST_F(Close, AnOpeningThatFailsSaysSoInItsOwnWordsAndSetsPostFailed) {
    // Without the data directory the database cannot be opened, which leads to error 3044. The
    // expected box is registered before the call that shows it.
    fs::remove_all(data);
    st.DialogExchange.PostFailed = 0;
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::None).buttons(ui::vbOKOnly);
    OpenCloseSales(st);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    const std::string end = "\rError: 3044 Error Occurred in Sub OPENSALES.";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    EXPECT_EQ(prompts.beeps(), 0);
    EXPECT_FALSE(st.DbHandles.SalesDb.isOpen());
}

// ---- the export record ----

TEST_F(Close, TheExportRecordTurnsIncomeAndTaxSignsAndKeepsTenders) {
    // Income is stored with its sign turned, so this negative figure must come out as a positive
    // 25.40, while the 100.00 of services becomes -100.00.
    setRow(SalesRow::DayItems + SalesItem::ProductSales, M("-25.40"));  // returns above sales
    setRow(SalesRow::DayItems + SalesItem::ServiceSales, M("100.00"));
    // Four decimals show that the record keeps the full amount and does not round to cents.
    setRow(SalesRow::DayItems + SalesItem::Rentals, M("12.3456"));
    setRow(SalesRow::DayItems + SalesItem::SpecialCharges, M("4.00"));
    setRow(SalesRow::DayItems + SalesItem::TaxCollected1, M("6.10"));
    setRow(SalesRow::DayItems + SalesItem::TaxCollected2, M("0.20"));
    setRow(SalesRow::DayItems + SalesItem::TaxCollected3, M("0.03"));
    // Slot s holds s + 1, so every tender has its own value and a swapped column is noticed. The
    // 7.00 and 11.00 used in the net figures below come from slots 6 and 10.
    for (int s = 0; s < 12; ++s) setRow(SalesRow::DayTenders + s, Money::fromWhole(s + 1));
    setRow(SalesRow::DayItems + SalesItem::AccountPayments, M("40.00"));  // above the 7.00 charged
    setRow(SalesRow::DayItems + SalesItem::GiftCertsSold, M("2.50"));
    // If month figures leaked into the record, Sales would no longer be 25.40.
    setRow(SalesRow::MonthItems + SalesItem::ProductSales, M("999.00"));  // no month or year value
    const CloseSalesArray t = copy();
    st.DialogExchange.PostFailed = 0;
    PutQBImport(st, t);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_FALSE(st.DbHandles.QBImport.isOpen());

    db::Database d = open("QBImport.mdb");
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [QBImport]", db::dbOpenSnapshot);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Exported").textOr("?"), "");
    EXPECT_EQ(rt::Format(rs("Date").toDate(), "mm-dd-yyyy"), "12-13-2026");
    // Each column by its name as the accounting program reads it, with the figure it must hold.
    const std::pair<const char*, const char*> columns[] = {
        {"Sales", "25.40"},
        {"Services Income", "-100.00"},
        {"Rental Income", "-12.3456"},
        {"Special Charges", "-4.00"},
        {"Sales Tax1", "-6.10"},
        {"Sales Tax2", "-0.20"},
        {"Sales Tax3", "-0.03"},
        {"Cash", "1"},
        {"Checks", "2"},
        {"Visa", "3"},
        {"MasterCard", "4"},
        {"Amex", "5"},
        {"Novus", "6"},
        {"User Defined1", "8"},
        {"User Defined2", "9"},
        {"User Defined3", "10"},
        {"Accounts Receivable", "-33.00"},  // 7.00 charged less 40.00 paid
        {"Gift Certificates", "8.50"},      // 11.00 redeemed less 2.50 sold
        {"Food Stamps", "12"},
    };
    for (const auto& [column, value] : columns) EXPECT_EQ(rs(column).toMoney(), M(value)) << column;
    // One close adds exactly one record.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    d.Close();
}

TEST_F(Close, AnExportRecordRolledBackLeavesNoRow) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database held = open("Drawers.mdb");
    // PutQBImport works on a different database from the one held open here, yet its row must
    // belong to this workspace's transaction. It reports success inside the transaction, and the
    // rollback must still take the row away.
    ws.BeginTrans();
    PutQBImport(st, CloseSalesArray{});
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    ws.Rollback();
    held.Close();
    db::Database d = open("QBImport.mdb");
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [QBImport]", db::dbOpenSnapshot);
    EXPECT_TRUE(rs.Eof());
    d.Close();
}

// ---- the master sales report ----

TEST_F(Close, TheReportFileMatchesItsGoldenTextAndASecondCloseAppends) {
    fixtureDay();
    taxesOn();
    const CloseSalesArray t = copy();
    st.DialogExchange.DialogResult = 0;
    MasterSR(st, devices, t, suite::msr::Mode::File);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    const std::string once = dmsr();
    EXPECT_EQ(once, Golden("dmsr.txt", once));
    // Five lines of one blank each, three characters with the line end, make up the 15 characters.
    EXPECT_EQ(once.substr(0, 15), " \r\n \r\n \r\n \r\n \r\n");
    MasterSR(st, devices, t, suite::msr::Mode::File);
    // The second report goes after the first with nothing in between and nothing overwritten.
    EXPECT_EQ(dmsr(), once + once);
}

TEST_F(Close, ThePrintedReportsMatchTheirGoldenColumns) {
    fixtureDay();
    taxesOn();
    for (int16_t mode : {0, 1, 2}) {
        const std::string text = printedReport(mode);
        EXPECT_EQ(text, Golden("dmsr_mode" + std::to_string(mode) + ".txt", text)) << mode;
        ASSERT_EQ(recording->Delivered().size(), 1u) << mode;
        const bool wide = mode == 2;
        // Mode 0 shows the day only, mode 1 adds the month, and mode 2 adds the year, the tender
        // totals and the journal entry. These checks still hold the layout in a run that rewrites
        // the golden files.
        EXPECT_EQ(text.find("MONTH") != std::string::npos, mode != 0) << mode;
        EXPECT_EQ(text.find("YEAR") != std::string::npos, wide) << mode;
        EXPECT_EQ(text.find("TOTALS BY TENDER ACCOUNT") != std::string::npos, wide) << mode;
        EXPECT_EQ(text.find("SUGGESTED GENERAL JOURNAL ENTRY") != std::string::npos, wide) << mode;
    }
}

TEST_F(Close, TaxesNotInUse) {
    fixtureDay();
    st.TaxTable.On1 = 0;
    const std::string text = printedReport(2);
    // A tax that is off prints OFF in all three periods for tax 1, while the blocks of taxes 2 and
    // 3 are left out entirely.
    EXPECT_NE(text.find("   Tax 1 Taxable Sales:                      OFF            OFF            OFF"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Tax 2 Taxable"), std::string::npos);
    EXPECT_EQ(text.find("Tax 3 Taxable"), std::string::npos);
    // Taxes 2 and 3 off: the tax 1 block's closing blank, one more, then the next title.
    const size_t total = text.rfind("  Total Sales:", text.find("MISCELLANEOUS INFORMATION"));
    const size_t eol = text.find('\n', total);
    EXPECT_EQ(text.substr(eol, 4), "\n\n\nM");
}

TEST_F(Close, JournalLinesShownOnlyWithAValueInSomePeriod) {
    // The taxes are on, so a missing tax line can only be due to its zero values.
    taxesOn();
    const std::string zero = printedReport(2);
    for (const char* gone : {"User Defined Receivables", "Food Stamps", "Tax 1 Payable", "Tax 2 Payabled",
                             "Tax 3 Payable"})
        EXPECT_EQ(zero.find(gone), std::string::npos) << gone;
    // Cash and the transaction count are printed even when all periods are zero, unlike the lines
    // above.
    EXPECT_NE(zero.find("     Cash (Including Checks)                0.00           0.00           0.00"),
              std::string::npos);
    EXPECT_NE(zero.find("   Transactions:                               0              0              0"),
              std::string::npos);
    // One period with a value is enough to bring the line back, and the other two periods then
    // print as 0.00.
    setRow(SalesRow::MonthItems + SalesItem::TaxCollected2, M("1.00"));  // the month only
    setRow(SalesRow::YearTenders + TenderSlot::FoodStamps, M("2.00"));   // the year only
    const std::string some = printedReport(2);
    EXPECT_NE(some.find("        Tax 2 Payabled                      0.00           1.00           0.00"),
              std::string::npos)
        << some;
    EXPECT_NE(some.find("     Food Stamps                            0.00           0.00           2.00"),
              std::string::npos);
    EXPECT_EQ(some.find("Tax 1 Payable"), std::string::npos);
}

TEST_F(Close, AValueWiderThanItsCellKeepsEveryDigit) {
    st.Station.MoneyFormat = "$########0.00";
    setRow(SalesRow::DayTenders + TenderSlot::GiftCertificate, M("12345678.90"));
    setRow(SalesRow::DayItems + SalesItem::ProductSales, M("1000000.00"));
    const std::string day = printedReport(0);
    // "Gift Certificates Redeemed:" fills columns 2 to 28: the value follows it directly.
    EXPECT_NE(day.find("\n Gift Certificates Redeemed:$12345678.90\n"), std::string::npos) << day;
    // This value has 11 characters and ends in column 38 after six blanks. The gift certificate
    // value has 12 and would have to start in column 27 to end there, inside its label, so it runs
    // from column 29 to 40 instead.
    EXPECT_NE(day.find("\n Total Product Sales:      $1000000.00\n"), std::string::npos) << day;
    // With room before it the value grows left over the blanks.
    const std::string wide = printedReport(2);
    // The day value still ends in column 48, so the month and year cells after it keep their
    // places, 15 columns each.
    EXPECT_NE(wide.find("   Gift Certificates Redeemed:      $12345678.90          $0.00          $0.00"),
              std::string::npos)
        << wide;
}

TEST_F(Close, APrinterFailureSetsDialogResultAndAbortsTheJob) {
    fixtureDay();
    // Starts at 0 so that the 1 checked below can only come from this report.
    st.DialogExchange.DialogResult = 0;
    recording->FailAt(20);
    MasterSR(st, devices, copy(), suite::msr::Mode::Printer80);
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    // A job that fails partway must not count as delivered, not even with the part already
    // printed.
    EXPECT_TRUE(recording->Delivered().empty());
}

}  // namespace
