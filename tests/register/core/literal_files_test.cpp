// The store's tax setup, its store texts and a journal record with food stamps, read from files whose
// bytes were typed by hand from the files' layouts (tests/fixtures). Every item holds a value of its own,
// several of them outside the item's usual range, so that an item read into (or written from) the wrong
// place shows; round trips through the register's own writer cannot show that. Each writer is then
// given the values read and must give back the same bytes: with the reader checked item by item, that
// checks the writer's order too.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/testing.h"
#include "register/core/journal.h"
#include "register/core/settingsfiles.h"
#include "tests/register/core/fixture.h"

namespace {

std::string Fixture(const std::string& name) {
    return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/" + name);
}

Money M(const char* text) { return *Money::parse(text); }

class LiteralFiles : public ::testing::Test {
protected:
    void SetUp() override { f.prepare(st); }
    RegisterFolders f;
    RegisterState st;
    ui::test::PromptScript prompts;  // none expected
};

TEST_F(LiteralFiles, TaxSetupItemsInFileOrder) {
    const std::string bytes = Fixture("tax.tvy");
    f.write("tax.tvy", bytes);
    ASSERT_TRUE(TestTaxFile(st));
    EXPECT_EQ(f.read("tax.tvy"), bytes);  // read through: neither reported nor rebuilt
    ASSERT_EQ(InTaxFile(st), suite::TaxFileRead::Read);
    const TaxTableRecord& t = st.TaxTable;
    EXPECT_FLOAT_EQ(t.Rate1, 6.35f);
    EXPECT_FLOAT_EQ(t.Rate2, 1.5f);
    EXPECT_FLOAT_EQ(t.Rate3, 0.25f);
    EXPECT_EQ(t.Rounding1, 11);
    EXPECT_EQ(t.Rounding2, 12);
    EXPECT_EQ(t.Rounding3, 13);
    EXPECT_EQ(t.Method2, 21);
    EXPECT_EQ(t.Method3, 22);
    EXPECT_EQ(t.Name1, "State Tax");
    EXPECT_EQ(t.Name2, "County Tax");
    EXPECT_EQ(t.Name3, "City Tax");
    EXPECT_EQ(t.Limit1, M(".11"));
    EXPECT_EQ(t.Limit2, M("2.22"));
    EXPECT_EQ(t.Limit3, M("33.33"));
    EXPECT_EQ(t.DiscountTaxSet, 7);
    EXPECT_EQ(t.On1, 31);
    EXPECT_EQ(t.On2, 32);
    EXPECT_EQ(t.On3, 33);
    EXPECT_TRUE(prompts.shown().empty());

    // The writer puts the same items back in the same places.
    suite::WriteTaxFile(f.dataFile("written.tvy"), t);
    EXPECT_EQ(f.read("written.tvy"), bytes);
}

TEST_F(LiteralFiles, StoreTextItemsInFileOrder) {
    const std::string bytes = Fixture("misc32.tvy");
    f.write("misc32.tvy", bytes);
    ASSERT_TRUE(InMiscInfo(st));
    const MiscTextRecord& m = st.MiscText;
    EXPECT_EQ(m.DrawerCash, M("150"));
    EXPECT_EQ(m.NewCustomerCredit, M("500.5"));
    EXPECT_EQ(m.CommonCity, "Springfield");
    EXPECT_EQ(m.CommonState, "IL");
    EXPECT_EQ(m.CommonZip, "62701-1234");
    EXPECT_EQ(m.OpenText1Caption, "Birthday:");
    EXPECT_EQ(m.OpenText2Caption, "Spouse:");  // the colon is added
    EXPECT_EQ(m.PoleLine1, "WELCOME TO");
    EXPECT_EQ(m.PoleLine2, "MAPLE HARDWARE");
    EXPECT_EQ(m.UserTender1, "Layaway:");
    EXPECT_EQ(m.UserTender2, "Store Credit:");
    EXPECT_EQ(m.UserTender3, "Gift Card:");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1], "LAYAWAY");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1 + 1], "STORE CREDIT");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1 + 2], "GIFT CARD");
    EXPECT_TRUE(prompts.shown().empty());

    // The writer, given the file's items as they stand, gives the file back.
    MiscTextRecord raw = m;
    raw.OpenText2Caption = "Spouse";
    raw.UserTender2 = "Store Credit";
    suite::WriteMiscFile(f.dataFile("written.tvy"), raw);
    EXPECT_EQ(f.read("written.tvy"), bytes);
}

// One journal record of one line with food stamps, at position 1 of TF0.TVY, under number 000007.
class LiteralJournal : public LiteralFiles {
protected:
    void SetUp() override {
        LiteralFiles::SetUp();
        bytes = Fixture("TF0.TVY");
        f.write("TF0.TVY", bytes);
        std::string ndx(4000, '\0');
        ndx[6 * 4] = 1;  // record 7 points at byte 1
        f.write("TF0.NDX", ndx);
    }
    RegisterState Read(bool forVoid) {
        RegisterState r;
        f.prepare(r);
        r.Numbering.PastBlock = 0;
        r.Numbering.PastSequence = 7;
        TFILE(r, 0, forVoid);
        return r;
    }
    std::string bytes;
};

TEST_F(LiteralJournal, EveryItemOfTheRecordInItsPlace) {
    const RegisterState r = Read(true);
    ASSERT_EQ(r.DialogExchange.DialogResult, 0);
    const TransHeaderRecord& th = r.TransHeader;
    EXPECT_EQ(th.LineCount, 1);
    EXPECT_EQ(th.SalesReturn, -1);
    EXPECT_EQ(th.VoidMode, 2);
    EXPECT_EQ(th.Stored, 3);
    EXPECT_EQ(th.FoodStampMode, 4);
    EXPECT_EQ(th.NontaxableSet, 5);
    EXPECT_EQ(th.ExemptSet, 6);
    EXPECT_EQ(th.ManualTax1, M("1.01"));
    EXPECT_EQ(th.ManualTax2, M("1.02"));
    EXPECT_EQ(th.ManualTax3, M("1.03"));
    EXPECT_EQ(th.Layaway, 7);
    EXPECT_EQ(r.CurrentCustomer.Identified, 8);
    EXPECT_EQ(r.CurrentCustomer.CustomerCode, "CUST13");
    EXPECT_EQ(th.CommissionId, "EMP14");
    EXPECT_EQ(th.TransDollarDiscount, M("15.15"));
    EXPECT_FLOAT_EQ(th.TransPercentDiscount, 16.5f);
    const char* tenders[12] = {"17.17", "18.18", "19.19", "20.2",  "21.21", "22.22",
                               "23.23", "24.24", "25.25", "26.26", "27.27", "28.28"};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(r.TenderState.Amount[i], M(tenders[i])) << "tender slot " << i;

    const SaleLineRecord& l = r.SaleLine;
    EXPECT_EQ(l.ProductCode[1], "PROD-A");
    EXPECT_EQ(l.DescriptionOne[1], "Hammer, \"claw\"");  // a text item is the whole line
    EXPECT_EQ(l.TaxCode[1], 9);
    EXPECT_EQ(l.SalesUnit[1], "EACH");
    EXPECT_EQ(l.Price[1], M("29.99"));
    EXPECT_EQ(l.PriceLevel[1], 10);
    EXPECT_EQ(l.DollarDiscount[1], M(".31"));
    EXPECT_DOUBLE_EQ(l.PercentDiscount[1], 3.25);
    EXPECT_EQ(l.Quantity[1], M("2.5"));
    EXPECT_EQ(l.DescriptionTwo[1], "Second line");
    EXPECT_EQ(l.SerialNumber[1], "SN-0042");
    EXPECT_EQ(l.LineFlags[1], 11);
    EXPECT_EQ(l.TypeCode[1], 12);

    const FoodStampTotalsRecord& fs = r.FoodStampTotals;
    struct Item { const char* name; Money got; const char* want; } items[] = {
        {"Returned", fs.Returned, ".41"},    {"Received", fs.Received, "42.42"}, {"Qualified", fs.Qualified, "43.43"},
        {"Tax1", fs.Tax1, ".44"},            {"Tax2", fs.Tax2, ".45"},           {"Tax3", fs.Tax3, ".46"},
        {"Taxable1", fs.Taxable1, "47.47"}, {"Taxable2", fs.Taxable2, "48.48"}, {"Taxable3", fs.Taxable3, "49.49"},
    };
    for (const Item& i : items) EXPECT_EQ(i.got, M(i.want)) << i.name;

    // Read for a return, the food-stamp block stays unread.
    const RegisterState ret = Read(false);
    EXPECT_EQ(ret.DialogExchange.DialogResult, 0);
    EXPECT_TRUE(ret.FoodStampTotals.Received.isZero());
    EXPECT_TRUE(ret.FoodStampTotals.Taxable3.isZero());
}

TEST_F(LiteralJournal, TheWriterGivesTheSameBytes) {
    RegisterState w = Read(true);
    w.Cashier.EmployeeId = w.TransHeader.CommissionId;  // the cashier who recorded it
    EXPECT_EQ(JournalRecordText(w), bytes);
}

}  // namespace
