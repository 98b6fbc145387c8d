// The line and account records: history, serial numbers, tax-exempt sales, rentals, layaways, account
// rows and gift certificates, each written for the current line as the posting loops call them.
#include <gtest/gtest.h>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "register/core/names.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/tender/records.h"
#include "tests/register/tender/posting_fixture.h"

namespace {

// Calls the per-line posting routines one at a time on the fixture's tables and reads back the
// rows they leave. SetUp puts customer C1001, the current number 004012 and one line of two at
// 5.00 into `st`; a test then sets the return or void flags in TransHeader, opens the database
// with OpenDb, calls the routine and compares the text rows() gives. The same routine posts,
// returns or voids depending on those flags. Refusals come back through PostFailed and `notes`.
// The gift tests plant certificates themselves and tender them through the scratch line.
class RecordsTest : public PostingStoreTest {
protected:
    void SetUp() override {
        PostingStoreTest::SetUp();
        st.Numbering.NumberText = "004012";
        st.Numbering.PastBlock = 3;
        st.Numbering.PastSequence = 7;  // the voided number 003007
        st.CurrentCustomer = {};
        st.CurrentCustomer.CustomerCode = "C1001";
        st.CurrentCustomer.LastName = "Lee";
        st.CurrentCustomer.FirstName = "Ann";
        // Padded with blanks: the exempt row is expected to hold plain TX-9, so puttaxX has to
        // trim it.
        st.CurrentCustomer.TaxNumber = " TX-9 ";
        st.CurrentCustomer.Identified = -1;
        st.TransHeader.CurrentLine = 1;
        line("P1", "2", "5.00");
    }
    // Fills slot 1 of the line arrays, the slot that SetUp names in CurrentLine; the two must
    // agree, as the routines work on the current line. Quantity times price gives the amounts
    // expected later, 2 x 5.00 = 10.
    void line(const char* code, const char* qty, const char* price) {
        st.SaleLine.ProductCode[1] = code;
        st.SaleLine.DescriptionOne[1] = std::string("Item ") + code;
        st.SaleLine.Quantity[1] = M(qty);
        st.SaleLine.Price[1] = M(price);
    }
    // Every row of a table as "a|b|c" lines, in rowid order.
    std::vector<std::string> rows(std::string_view file, const std::string& table,
                                  const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [" + table + "]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (const std::string& f : fields) {
                const db::Variant v = rs(f);
                // A null becomes <null> while an empty text stays empty, so the gift tests can
                // tell a column nobody wrote from one that a void blanked.
                row += (row.empty() ? "" : "|") + (v.IsNull() ? std::string("<null>") : v.toText());
            }
            out.push_back(row);
        }
        rs.Close();
        d.Close();
        return out;
    }
    // Gathers the boxes the routines ask for. It keeps them from call to call, so a test that
    // judges a later call alone has to clear it first.
    suite::PostingNotes notes;
};

using Rows = std::vector<std::string>;

TEST_F(RecordsTest, AReturnOfTwoAtFiveWritesNegativeHistoryPositiveSerialAndNegativeExemptRowsMarkedR) {
    // Taxes 1 and 3 are on and 2 is left off; BuildTaxSetNames makes the set name 13 of that,
    // which the exempt row carries behind TE.
    TaxTableRecord tax;
    tax.Rate1 = 5;
    tax.On1 = 1;
    tax.Rate3 = 2;
    tax.On3 = 1;
    BuildTaxSetNames(st.Settings, tax);
    st.TransHeader.SalesReturn = -1;
    st.SaleLine.SerialNumber[1] = "SN-77";
    st.SaleLine.TaxCode[1] = TaxCode::Exempt;

    // puthistory keeps the sign it is handed and does not flip it for SalesReturn: -2 gives
    // quantity -2 and amount -2 x 5.00 = -10.
    st.SaleLine.Quantity[1] = -st.SaleLine.Quantity[1];  // as the return loop hands it
    ASSERT_TRUE(OpenDb(st, DbNumber::History));
    puthistory(st, &notes);
    // Back to +2 for the other two routines. putserialno stores 2 and 10 as they are, while
    // puttaxX turns the same +2 into -2 and -10 because this is a return.
    st.SaleLine.Quantity[1] = -st.SaleLine.Quantity[1];
    ASSERT_TRUE(OpenDb(st, DbNumber::SerialNo));
    putserialno(st, &notes);
    ASSERT_TRUE(OpenDb(st, DbNumber::TaxExempt));
    puttaxX(st, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_TRUE(notes.empty());

    EXPECT_EQ(rows(suite::fn::History, "History",
                   {"Customer Code", "Product Code", "Quantity", "Amount", "Transaction"}),
              (Rows{"C1001|P1|-2|-10|004012(R)"}));
    EXPECT_EQ(rows(suite::fn::SerialNo, "serialno",
                   {"Serial Number", "Customer Code", "Quantity", "Total", "Transaction"}),
              (Rows{"SN-77|C1001|2|10|004012(R)"}));
    EXPECT_EQ(rows(suite::fn::TaxExempt, "taxexempt",
                   {"Tax Number", "Quantity", "Amount", "Transaction Number", "Tax Code"}),
              (Rows{"TX-9|-2|-10|004012(R)|TE13"}));
}

TEST_F(RecordsTest, AVoidDeletesTheVoidedNumbersSerialRowsAndMarksItsHistoryAndExemptRowsWithTheCurrentNumber) {
    // A and B carry exactly 003007, the number to void. C has the (R) mark and D the next number;
    // both must stay, so the match is on the whole number and not on its beginning.
    addRow(suite::fn::SerialNo, "serialno", {{"Serial Number", "A"}, {"Transaction", "003007"}});
    addRow(suite::fn::SerialNo, "serialno", {{"Serial Number", "B"}, {"Transaction", "003007"}});
    addRow(suite::fn::SerialNo, "serialno", {{"Serial Number", "C"}, {"Transaction", "003007(R)"}});
    addRow(suite::fn::SerialNo, "serialno", {{"Serial Number", "D"}, {"Transaction", "003008"}});
    st.TransHeader.VoidMode = 1;
    st.SaleLine.TaxCode[1] = TaxCode::Exempt;
    // ExemptSet picks Tax2, and its name 2 gives TE2. The void adds a row of -2 and -10 under the
    // current 004012(V); the voided 003007 does not appear in it.
    st.TransHeader.ExemptSet = TaxSet::Tax2;
    st.Settings.TaxSetNames[TaxSet::Tax2] = "2";
    // Two calls for the two rows under 003007. Only the state after both is checked, so this does
    // not tell how many rows one call removes, only that neither call fails.
    for (int call = 0; call < 2; ++call) {
        ASSERT_TRUE(OpenDb(st, DbNumber::SerialNo));
        putserialno(st, &notes);
    }
    ASSERT_TRUE(OpenDb(st, DbNumber::TaxExempt));
    puttaxX(st, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_EQ(rows(suite::fn::SerialNo, "serialno", {"Serial Number", "Transaction"}),
              (Rows{"C|003007(R)", "D|003008"}));
    EXPECT_EQ(rows(suite::fn::TaxExempt, "taxexempt", {"Quantity", "Amount", "Transaction Number", "Tax Code"}),
              (Rows{"-2|-10|004012(V)|TE2"}));
}

TEST_F(RecordsTest, AProductRentedAgainOverwritesItsRentRowKeepingReserveFor) {
    // P1 already has a row, so putrent must update it in place: one row is expected afterwards,
    // with C1001 instead of OLD. Deleting and inserting anew would lose Kim.
    addRow(suite::fn::Customer, "Rent", {{"Product Code", "P1"}, {"Customer Code", "OLD"}, {"Reserve For", "Kim"}});
    st.StationSettings.RentalKeep = 0;
    st.StationSettings.RentalDue = rt::TimeSerial(18, 30, 0);
    st.StationSettings.RentalTime = 3;
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    putrent(st, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    const Rows r = rows(suite::fn::Customer, "Rent", {"Product Code", "Customer Code", "Last Name", "Time Rented",
                                                       "Reserve For"});
    EXPECT_EQ(r, (Rows{"P1|C1001|Lee|14:05:09|Kim"}));
    const db::Variant due = stored(suite::fn::Customer, "Rent", "Product Code", "P1", "Date Due");
    // The test sets no clock itself: 14:05:09 above and this date, reached with RentalTime 3,
    // depend on the time PostingStoreTest provides. Only the day is compared here; the hour 18
    // comes from RentalDue and is checked in Time Due.
    EXPECT_EQ(rt::DateValue(due.toDate()).serial, rt::DateSerial(2026, 12, 16).serial);
    EXPECT_EQ(rt::Hour(stored(suite::fn::Customer, "Rent", "Product Code", "P1", "Time Due").toDate()), 18);
}

TEST_F(RecordsTest, AVoidTakesBackOnlyItsOwnCustomersRentalAReturnAnyRental) {
    // `renter` is who holds P1, while the current customer stays C1001. The first two cases are
    // voids and the last a return, where SalesReturn is -1 and the holder no longer matters.
    struct Case {
        int16_t voidMode, salesReturn;
        const char* renter;
        bool rowStays;
    } cases[] = {{1, 0, "C1001", false}, {1, 0, "C2002", true}, {0, -1, "C2002", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renter);
        addRow(suite::fn::Customer, "Rent", {{"Product Code", "P1"}, {"Customer Code", c.renter}});
        st.TransHeader.VoidMode = c.voidMode;
        st.TransHeader.SalesReturn = c.salesReturn;
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        // The answer depends on the holder alone: it is true for C2002 in the void and in the
        // return alike, though putrent keeps the row in one and deletes it in the other.
        EXPECT_EQ(RentHeldByAnother(st, &notes), std::string(c.renter) != "C1001");
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        putrent(st, &notes);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_EQ(rows(suite::fn::Customer, "Rent", {"Customer Code"}).size(), c.rowStays ? 1u : 0u);
        // The second case leaves its C2002 row behind; without this the third would start with two
        // rows for P1.
        db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Customer)).Execute("DELETE FROM [Rent]");
    }
}

TEST_F(RecordsTest, LayawayRowsAreWrittenCanceledByAReturnAndDeletedByTheVoidOfTheirNumber) {
    st.SaleLine.TaxCode[1] = 1;
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    putlay(st, &notes);
    st.TransHeader.SalesReturn = -1;
    // The cancellation gets the number that PastBlock 3 and PastSequence 7 name, so that the void
    // further down finds this row and not the one under 004012. Quantity 2 and total 10 stay
    // positive in spite of the return.
    st.Numbering.NumberText = "003007";
    putlay(st, &notes);
    EXPECT_EQ(rows(suite::fn::Customer, "layaway", {"Product Code", "Total", "Tax Code", "Quantity", "Transaction", "Status"}),
              (Rows{"P1|10|1|2|004012|On Layaway", "P1|10|1|2|003007|Canceled"}));
    st.TransHeader.SalesReturn = 0;
    st.TransHeader.VoidMode = 3;
    putlay(st, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_EQ(rows(suite::fn::Customer, "layaway", {"Transaction"}), (Rows{"004012"}));
}

TEST_F(RecordsTest, APaymentAndACreditWriteTwoAccountRowsAndTheirVoidTheNegativesUnderTheVoidedNumber) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    putreceive(st, M("50.00"), Money(), &notes);
    putreceive(st, Money(), M("20.00"), &notes);
    // The caller hands the negative amounts; what VoidMode changes in the rows is the Reference,
    // now Voided, and the number, 003007 instead of 004012. The first two rows are not deleted but
    // offset.
    st.TransHeader.VoidMode = 1;
    putreceive(st, M("-50.00"), Money(), &notes);
    putreceive(st, Money(), M("-20.00"), &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_EQ(rows(suite::fn::Customer, "receive", {"Customer Code", "Payment", "Charge", "Reference", "Transaction"}),
              (Rows{"C1001|50|0||004012", "C1001|0|20||004012", "C1001|-50|0|Voided|003007",
                    "C1001|0|-20|Voided|003007"}));
    const Rows sale = rows(suite::fn::Customer, "receive", {"Payment", "Charge"});
    Money balance;
    // Sums just the two rows from before the void, as charge minus payment: (0 - 50) + (20 - 0) =
    // -30. All four rows would give 0.
    for (int i = 0; i < 2; ++i) {
        const auto bar = sale[static_cast<size_t>(i)].find('|');
        balance += M(sale[static_cast<size_t>(i)].substr(bar + 1).c_str()) - M(sale[static_cast<size_t>(i)].substr(0, bar).c_str());
    }
    EXPECT_EQ(balance, M("-30.00"));
}

class GiftTest : public RecordsTest {
protected:
    // Plants a row directly, without putgift. Redeem Customer Code is left out and so reads <null>
    // until a routine writes it; -1 in Redeemed means spent.
    void cert(const char* sn, int16_t redeemed, const char* redeemTrns = "") {
        addRow(suite::fn::Gift, "Gift", {{"Certificate SN", sn}, {"Redeemed", redeemed}, {"Face Value", M("25.00")},
                                         {"Redeem Date", "12-01-2026"}, {"Redeem Trns Number", redeemTrns}});
    }
    void redeem(const char* sn) {
        st.SaleLine.SerialNumber[kScratchLine] = sn;
        ASSERT_TRUE(OpenDb(st, DbNumber::Gift));
        putgift(st, GiftPostMode::Redeem, &notes);
    }
    Rows gifts() {
        return rows(suite::fn::Gift, "Gift", {"Certificate SN", "Redeemed", "Redeem Customer Code", "Redeem Trns Number"});
    }
};

TEST_F(GiftTest, ACertificateSoldThenTenderedIsSpentByTheSale) {
    st.SaleLine.SerialNumber[1] = "G1";
    ASSERT_TRUE(OpenDb(st, DbNumber::Gift));
    // The sell writes the row that the redeem right after it has to find, both under 004012. Face
    // Value becomes the unit price 5.00, not the line's total of 10.00.
    putgift(st, GiftPostMode::Sell, &notes);
    redeem("G1");
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_EQ(gifts(), (Rows{"G1|-1|C1001|004012"}));
    EXPECT_EQ(stored(suite::fn::Gift, "Gift", "Certificate SN", "G1", "Face Value").toMoney(), M("5.00"));
}

TEST_F(GiftTest, ASpentCertificateIsRefusedWithTheDuplicateBoxKeptForAfterTheRollback) {
    cert("G1", -1, "000001");
    // The row is already spent, so it has to come out unchanged: 000001 stays and the customer is
    // still null.
    redeem("G1");
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_EQ(notes.boxes[0].text, "The Selected Gift Certificate has been redeemed by another user on the Network.");
    EXPECT_EQ(notes.boxes[0].title, "Duplicate Gift Certificates");
    EXPECT_EQ(notes.boxes[0].flags, ui::vbOKOnly + ui::vbCritical);
    EXPECT_EQ(gifts(), (Rows{"G1|-1|<null>|000001"}));
}

// Mended: a certificate whose row disappeared (voided meanwhile) was taken as payment.
TEST_F(GiftTest, ATenderedCertificateWithoutItsRowFailsTheSaleButAReturnedLineWithoutARowDoesNot) {
    redeem("GONE");
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_EQ(notes.boxes[0].text, "A record within this transaction has been deleted or changed by another user!");
    // Both the notes and the flag still hold the first refusal; left in place, they would make the
    // checks on the return fail.
    notes = {};
    st.DialogExchange.PostFailed = 0;
    st.TransHeader.SalesReturn = -1;
    redeem("GONE");
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_TRUE(notes.empty());
}

// Mended: the void of the sale that sold a certificate deleted it even after another sale had spent it.
TEST_F(GiftTest, TheVoidOfTheSellingSaleDeletesAnUnspentCertificateAndRefusesASpentOne) {
    cert("G1", 0);
    cert("G2", -1, "005005");
    st.TransHeader.VoidMode = 1;
    // G1 is unspent and its row goes. G2 was spent by 005005, so its row stays and the void fails;
    // the single box counted below covers both calls, which shows that G1 raised none.
    redeem("G1");
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    redeem("G2");
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(notes.boxes.size(), 1u);
    EXPECT_EQ(notes.boxes[0].title, "Duplicate Gift Certificates");
    EXPECT_EQ(gifts(), (Rows{"G2|-1|<null>|005005"}));
}

TEST_F(GiftTest, AVoidGivesBackTheRedemptionsOfTheVoidedNumberKeepingTheRedeemDate) {
    cert("G1", -1, "003007");
    cert("G2", -1, "003007");
    cert("G3", -1, "003008");
    st.TransHeader.VoidMode = 1;
    ASSERT_TRUE(OpenDb(st, DbNumber::Gift));
    // No certificate is named here: the rows are found by the voided number 003007, and one call
    // clears both G1 and G2. Their customer becomes empty text, while G3 under 003008 keeps its
    // null.
    putgift(st, GiftPostMode::VoidRedemptions, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_EQ(gifts(), (Rows{"G1|0||Voided", "G2|0||Voided", "G3|-1|<null>|003008"}));
    EXPECT_EQ(DateText(stored(suite::fn::Gift, "Gift", "Certificate SN", "G1", "Redeem Date").toDate()), "12-01-2026");
}

}  // namespace
