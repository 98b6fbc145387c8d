// A file that ends inside a quoted item, in every run that reads a delimited file: the field count and
// Test Ascii File report it, the imports (products and customers, Replace and Merge), the updates and the
// comparison stop at the record where the quote opened and say so, and a Replace changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/delimited.h"
#include "integrator/asciirun.h"
#include "integrator/comparerun.h"
#include "integrator/importrun.h"
#include "integrator/importwin.h"
#include "integrator/updaterun.h"
#include "tests/integrator/fixture.h"

namespace {

using Row = std::map<std::string, std::string>;

// 84 bytes: the fifth item of the first record opens a quote that no byte of the file closes.
const std::string kFirstRecordOpen =
    "A1,Widget,12.50,7.25,\"10\r\nB2,Gadget,3,1.5,4\r\nC3,Gizmo,0.99,0.5,100\r\nD4,Thing,5,2,8\r\n";
// The same after two good records: the quote opens on line 3, in record 3.
const std::string kThirdRecordOpen = "K1,Kept,1,1,11\r\nK2,Kept,2,2,22\r\n" + kFirstRecordOpen;

std::string Never(int line) {
    return "The file ends inside a quoted item: the quote opened on line " + std::to_string(line) +
           " is never closed.";
}

struct Quiet : integrator::ImportScreen, integrator::UpdateScreen, integrator::CompareScreen,
               integrator::AsciiTestScreen {
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {}
    void BeginStep(integrator::CompareStep) override {}
    void ShowRowCount(integrator::CompareStep, int32_t) override {}
    void ShowRecordNumber(const std::string&) override {}
    bool LetEventsRunAndCancelled() override { return false; }
};

class OpenQuote : public IntegratorTest {
protected:
    Quiet screen;

    void SetUp() override {
        IntegratorTest::SetUp();
        for (const char* code : {"K1", "K2", "A1", "OLD"}) addProduct(code, "Before", Money::fromWhole(9));
        addCustomer("C0", "Ann", "Lee");
    }
    std::vector<Row> products() const {
        return rows("products.mdb", "product1", "Product Code",
                    {"Product Code", "Description One", "Standard Price", "Inventory Qty"});
    }
    std::vector<Row> customers() const {
        return rows("customer.mdb", "customer", "Customer Code", {"Customer Code", "Last Name", "Address"});
    }
    // The import's run of `bytes` with targets 0 to 4 fed by items 1 to 5 of records of 5 items.
    integrator::ImportOutcome import(const std::string& bytes, bool replace, int16_t mode) {
        const std::string path = file("import.txt", bytes);
        integrator::ImportRequest r;
        r.positions = {1, 2, 3, 4, 5};
        r.fieldCount = 5;
        r.replace = replace;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        st.ImportMode = mode;
        return mode == 1 ? integrator::doimportcustomer(st, r, t, 1, screen)
                         : integrator::doimportproduct(st, r, t, 1, screen);
    }
};

// Opening the file in any of the windows counts its first record: the count names the line.
TEST_F(OpenQuote, TheFieldCountReportsItAndTheFileIsNotOpened) {
    ::import w(st, nullptr);
    prompts.ExpectOpen().answer(file("in.csv", kFirstRecordOpen));
    prompts.ExpectBox(Never(1) + "\nIn Sub numberoffields.  ERROR:  515)")
        .title("Import Utility")
        .icon(ui::Icon::Information);
    w.Command1_Click(0);
    EXPECT_FALSE(w.fileOpen());
    EXPECT_EQ(prompts.pending(), 0u);
}

TEST_F(OpenQuote, TestAsciiFileReportsTheRecord) {
    int16_t count = 0;
    prompts.ExpectBox(Never(1) + "\nIn Sub numberoffields.  ERROR:  515)").title("ASCII Test Utility");
    EXPECT_EQ(integrator::dotest(st, file("a.txt", kFirstRecordOpen), count, screen),
              integrator::AsciiOutcome::CountFailed);
    prompts.ExpectBox("Record cannot be read:  3\r" + Never(3)).title("ASCII Test Utility").icon(ui::Icon::Critical);
    EXPECT_EQ(integrator::dotest(st, file("b.txt", kThirdRecordOpen), count, screen),
              integrator::AsciiOutcome::Unreadable);
    EXPECT_EQ(prompts.pending(), 0u);
}

// Every run stops at the record where the quote opened and names it; a Replace leaves the table as it
// was, a Merge keeps the records before it, and no record takes the rest of the file as an item.
TEST_F(OpenQuote, EveryImportStopsAtTheRecordWhereTheQuoteOpened) {
    const auto productsBefore = products();
    const auto customersBefore = customers();
    struct Case {
        const char* what;
        const std::string& bytes;
        bool replace;
        int16_t mode;
        std::string box;
    } cases[] = {
        {"products, Replace", kFirstRecordOpen, true, 0,
         Never(1) + "\rError -  515\r\rProduct Code: A1\rRecord Number: 1"},
        {"products, Replace, third record", kThirdRecordOpen, true, 0,
         Never(3) + "\rError -  515\r\rProduct Code: A1\rRecord Number: 3"},
        {"products, Merge", kFirstRecordOpen, false, 0,
         Never(1) + "\rError -  515\r\rProduct Code: A1\rRecord Number: 1"},
        {"customers, Replace", kFirstRecordOpen, true, 1,
         Never(1) + "\rError -  515\r\rCustomer Code: A1\rRecord Number: 1"},
        {"customers, Merge, third record", kThirdRecordOpen, false, 1,
         Never(3) + "\rError -  515\r\rCustomer Code: A1\rRecord Number: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.ExpectBox(c.box).title("Error");
        const integrator::ImportOutcome out = import(c.bytes, c.replace, c.mode);
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(products(), productsBefore);
        if (c.mode == 0 || c.replace) {
            EXPECT_EQ(customers(), customersBefore);
        }
    }
    // The Merge of customers kept its two records before the quote, and nothing of the rest of the file.
    EXPECT_EQ(customers(), (std::vector<Row>{{{"Customer Code", "C0"}, {"Last Name", "Lee"}, {"Address", "1 Main St"}},
                                             {{"Customer Code", "K1"}, {"Last Name", "Kept"}, {"Address", "11"}},
                                             {{"Customer Code", "K2"}, {"Last Name", "Kept"}, {"Address", "22"}}}));
    EXPECT_EQ(prompts.pending(), 0u);
}

TEST_F(OpenQuote, TheUpdatesAndTheComparisonStopThereToo) {
    const std::string path = file("count.txt", kThirdRecordOpen);
    integrator::UpdateRequest u;
    u.positions = {1, 5};
    u.fieldCount = 5;
    files::FileTable t;
    suite::OpenDelimited(t, path, 1);
    prompts.ExpectBox(Never(3) + "\rError -  515\r\rProduct Code: A1\rRecord Number: 3").title("Error");
    const integrator::UpdateOutcome out = integrator::doupdate(st, integrator::UpdateKind::ReplaceInventory, u, t, 1, screen);
    EXPECT_TRUE(out.failed);
    // The records before the quote are updated; A1 is left as it was.
    std::vector<std::string> quantities;
    for (const Row& r : products()) quantities.push_back(r.at("Product Code") + "=" + r.at("Inventory Qty"));
    EXPECT_EQ(quantities, (std::vector<std::string>{"A1=0", "K1=11", "K2=22", "OLD=0"}));

    integrator::CompareRequest c;
    c.positions = {1, 5};
    c.fieldCount = 5;
    suite::OpenDelimited(t, path, 1);
    prompts.ExpectBox(Never(3) + "\rError -  515\r\rProduct Code: A1\rRecord Number: 3").title("Error");
    EXPECT_FALSE(integrator::docompare(st, c, t, 1, screen));
    EXPECT_EQ(prompts.pending(), 0u);
}

}  // namespace
