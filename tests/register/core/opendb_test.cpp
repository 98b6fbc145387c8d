// Databases by number: the failure box with its hint, Cancel, numbers outside the table, CloseAll, and
// the customer procedures on a real store.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/create.h"
#include "platform/ui/testing.h"
#include "register/core/customer.h"
#include "register/core/opendb.h"
#include "tests/register/core/store_fixture.h"

namespace {

class OpenFile : public ::testing::Test {
protected:
    void SetUp() override { f.prepare(st); }
    // Assigning an empty record lets go of the databases a test opened while the store's folder
    // still exists.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }
    RegisterStore f;
    RegisterState st;
    ui::test::PromptScript prompts;
};

// OPENFILE takes the number by reference and answers through it: 99 replaces the database number
// when the user gives up. DialogResult and PostFailed carry the same outcome for callers that look
// there.
TEST_F(OpenFile, AMissingDataFolderShowsTheHintAndCancelGives99) {
    st.Station.DataPath = f.data + "/nowhere/";
    prompts.ExpectBox()
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbRetry);
    // Retry runs the open again on the same missing folder, which brings up the second box; Cancel
    // there ends the loop.
    prompts.ExpectBox().answer(ui::vbCancel);
    int16_t number = DbNumber::Employee;
    OPENFILE(st, number);
    EXPECT_EQ(number, 99);
    EXPECT_EQ(st.DialogExchange.DialogResult, 99);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 2u);
    // The error's text, a carriage return (the box breaks the line there), "Error: " and the number.
    EXPECT_EQ(prompts.shown()[0].text,
              "'" + f.data + "/nowhere/employee.mdb' isn't a valid path. Make sure that the path name is spelled "
              "correctly and that you are connected to the server on which the file resides.\rError: 3044 Occurred "
              "in Sub OPENFILE.\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.");
    EXPECT_FALSE(st.DbHandles.EmployeeDb.isOpen());
}

TEST_F(OpenFile, NumbersOutsideTheTableChangeNothing) {
    // The valid numbers run from 1 to 12, so 0 and 13 lie just outside. The number comes back as
    // it was, not as 99, because nothing was tried and nothing failed.
    for (int16_t n : {0, 13, -1}) {
        int16_t number = n;
        OPENFILE(st, number);
        EXPECT_EQ(number, n);
    }
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(OpenFile, EachNumberOpensItsTablesOnTheirIndexesAndCloseAllReopensTheProducts) {
    for (int16_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(OpenDb(st, n));
    }
    EXPECT_EQ(st.DbHandles.Product2.Index(), "Product Code");
    EXPECT_EQ(st.DbHandles.Employee.Index(), "Employee ID");
    EXPECT_EQ(st.DbHandles.PKeys.Index(), "Number");
    EXPECT_TRUE(st.DbHandles.History.isOpen());
    // These copies of the handles are taken before CloseAll to tell keeping from reopening: the
    // old database handle must still be open, while the old table handle must be closed although
    // st holds an open Product1 again.
    const db::Database products = st.DbHandles.ProductsDb;
    const db::Recordset product1 = st.DbHandles.Product1;
    CloseAll(st);
    EXPECT_FALSE(st.DbHandles.EmployeeDb.isOpen());
    EXPECT_TRUE(st.DbHandles.PKeysDb.isOpen());  // the product keys stay open
    EXPECT_TRUE(products.isOpen());               // and so does the products database, with fresh tables
    EXPECT_FALSE(product1.isOpen());
    EXPECT_TRUE(st.DbHandles.Product1.isOpen());
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
    EXPECT_TRUE(prompts.shown().empty());
}

// The key file is replaced by a sound database that has only a table named "Other". The database
// therefore opens and the failure comes at the table, a later step than in the missing-folder
// test.
TEST_F(OpenFile, ATableThatFailsKeepsFailingUntilCancelAndWhatOpenedStaysOpen) {
    const std::string keys = f.dataFile("pkeys.mdb");
    std::filesystem::remove(keys);
    db::DatabaseDef def;
    def.fileName = "pkeys.mdb";
    def.place = db::Place::StationFolder;
    db::TableDef other;
    other.name = "Other";
    db::FieldDef x;
    x.name = "X";
    other.fields.push_back(x);
    def.tables.push_back(other);
    db::CreateDatabaseFile(keys, def);

    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    int16_t number = DbNumber::PKeys;
    OPENFILE(st, number);
    EXPECT_EQ(number, 99);
    // Cancel does not undo the step that worked: the database handle stays open beside a table
    // handle that is not, so an open database does not prove that its table is open.
    EXPECT_TRUE(st.DbHandles.PKeysDb.isOpen());
    EXPECT_FALSE(st.DbHandles.PKeys.isOpen());
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[0].text.find("Use Selvo's"), std::string::npos);  // no hint: the folder is right
}

// ---- the customer of the transaction ---------------------------------------------------------------------

class CustomerOfTransaction : public OpenFile {
protected:
    void SetUp() override {
        // The base set-up must run first, because it prepares the store and the state that the
        // rows and the customer code go into.
        OpenFile::SetUp();
        // The row mixes awkward values on purpose: an apostrophe in the code, blanks around the
        // last name, and Null in two numeric fields.
        f.AddRow("customer.mdb", "customer",
                 {{"Customer Code", "O'BRIEN"}, {"Last Name", "  O'Brien "}, {"Tax Code", 3}, {"Price Code", "B"},
                  {"Credit Limit", db::Variant::Null()}, {"Auto Tax Code", db::Variant::Null()}, {"Notes", "old"}});
        // The customer's own rows give 1000 + 250 - 400 = 850 cents. The rows of OBRIEN and O' are
        // decoys: dropping the apostrophe or cutting the code off at it would bring in 9999 or
        // 7777.
        for (auto [code, charge, payment] : {std::tuple{"O'BRIEN", 1000, 0}, {"O'BRIEN", 250, 0}, {"O'BRIEN", 0, 400},
                                             {"OBRIEN", 9999, 0}, {"O'", 7777, 0}})
            f.AddRow("customer.mdb", "receive",
                     {{"Customer Code", code}, {"Charge", Money::fromCents(charge)}, {"Payment", Money::fromCents(payment)}});
        st.CurrentCustomer.CustomerCode = "O'BRIEN";
        st.CurrentCustomer.Identified = -1;
    }
};

TEST_F(CustomerOfTransaction, ACodeWithAnApostropheGetsItsOwnBalance) {
    EXPECT_EQ(getbalance(st), Money::fromCents(850));
    st.CurrentCustomer.CustomerCode = "NOBODY";
    EXPECT_EQ(getbalance(st), Money());
    // Spliced into a query's text, this code would turn into a condition that holds for every row
    // and sum all the balances. Taken as a plain value it matches nobody, and the balance is zero.
    st.CurrentCustomer.CustomerCode = "' OR '1'='1";
    EXPECT_EQ(getbalance(st), Money());
}

TEST_F(CustomerOfTransaction, GetCustomerLoadsTheRecordOrDropsTheIdentification) {
    st.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    getcustomer(st);
    // The blanks around the stored name are trimmed on loading, and the Null credit limit and auto
    // tax code below arrive as zero.
    EXPECT_EQ(st.CurrentCustomer.LastName, "O'Brien");
    EXPECT_EQ(st.CurrentCustomer.TaxCode, 3);
    EXPECT_EQ(st.CurrentCustomer.PriceCode, "B");
    EXPECT_EQ(st.CurrentCustomer.CreditLimit, Money());
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
    EXPECT_EQ(st.CurrentCustomer.Balance, Money::fromCents(850));
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);

    // A code without a record clears the code and sets Identified to 0. Callers have to look at
    // Identified, since the name left behind belongs to the customer before.
    st.CurrentCustomer.CustomerCode = "GONE";
    getcustomer(st);
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
    EXPECT_EQ(st.CurrentCustomer.LastName, "O'Brien");  // the other fields keep their values
}

TEST_F(CustomerOfTransaction, NotesAreWrittenAndReadAndAnUnknownCodeTouchesNothing) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    // The second argument is the text the notes had before, the third the new text. The line break
    // inside must come back unchanged.
    EXPECT_EQ(putnotes(st, "old", "Prefers\r\ncash"), NotesWrite::Written);
    std::string read;
    getnotes(st, read);
    EXPECT_EQ(read, "Prefers\r\ncash");
    st.CurrentCustomer.CustomerCode = "GONE";
    std::string box;
    getnotes(st, box);
    EXPECT_EQ(box, "");
    // An unknown customer is no failure: the text stays empty and PostFailed stays 0, unlike a
    // write that could not be made.
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

}  // namespace
