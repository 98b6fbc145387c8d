// The update runs of the price and cost window and the two inventory windows: what each record writes
// and logs (golden logs), numbers that are not numbers, SKU matching, short records, empty files, a
// quantity beyond the money range, batches and another program holding the product database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/delimited.h"
#include "integrator/updaterun.h"
#include "platform/files/handle.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "tests/integrator/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

// Another program with the product database open (shared) until the test writes a line.
POS_TEST_CHILD(open_products) { return testsupport::HoldDatabaseOpen(args.at(0)); }

// An Add Inventory run in a program of its own (app folder, file), three records a batch: after each batch's
// commit it says "batch" and waits for a line, so that the test ends it between two batches.
POS_TEST_CHILD(add_inventory_ended) {
    store::RegisterWithLayer();
    rt::SetClock(rt::MakeDate(2002, 3, 15, 14, 5, 9));
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.02 * ++calls; });
    IntegratorState st;
    integrator::SetDataPath(st, args.at(0));
    integrator::UpdateRequest r;
    suite::fieldcount(args.at(1), "Update", r.fieldCount, st.CountFailed);
    r.positions = {1, 2};
    files::FileTable t;
    suite::OpenDelimited(t, args.at(1), 1);
    struct Waiting : integrator::UpdateScreen {
        void ShowCounts(int32_t, int32_t) override {}
        void LetEventsRun() override {
            testsupport::ChildSay("batch");
            (void)testsupport::ChildHear();
        }
    } screen;
    integrator::doupdate(st, integrator::UpdateKind::AddInventory, r, t, 1, screen);
    return 0;
}

namespace {

using integrator::UpdateKind;
using Row = std::map<std::string, std::string>;

struct UpdateFakeScreen : integrator::UpdateScreen {
    int events = 0;
    bool heldDuringEvents = false;
    int32_t updated = -1, notMatched = -1;
    void ShowCounts(int32_t u, int32_t n) override {
        updated = u;
        notMatched = n;
    }
    void LetEventsRun() override {
        ++events;
        heldDuringEvents = heldDuringEvents || db::InAnyTransaction();
    }
};

class Update : public IntegratorTest {
protected:
    UpdateFakeScreen screen;

    void SetUp() override {
        IntegratorTest::SetUp();
        rt::SetClock(rt::MakeDate(2002, 3, 15, 14, 5, 9));
    }
    void TearDown() override { rt::ResetClock(); }

    // A product with its SKU, price and inventory ("" leaves the inventory empty).
    void product(const std::string& code, const std::string& sku, const std::string& price,
                 const std::string& inventory = "") const {
        db::Database d = open("products.mdb");
        d.Execute("INSERT INTO [product1] ([Product Code], [SKU], [Standard Price], [Current Cost], [Inventory Qty]) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {code, sku, *Money::parse(price), *Money::parse(price),
                   inventory.empty() ? db::Variant() : db::Variant(*Money::parse(inventory))});
        d.Execute("INSERT INTO [product2] ([Product Code]) VALUES (?)", {code});
        d.Close();
    }

    integrator::UpdateOutcome run(UpdateKind kind, const std::string& bytes, std::array<int16_t, 2> positions,
                                  bool sku = false, bool skip = false) {
        const std::string path = file("update.txt", bytes);
        integrator::UpdateRequest r;
        suite::fieldcount(path, "Update", r.fieldCount, st.CountFailed);
        r.positions = positions;
        r.matchSku = sku;
        r.skipFirstLine = skip;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        auto out = integrator::doupdate(st, kind, r, t, 1, screen);
        EXPECT_FALSE(t.IsOpen(1));
        return out;
    }

    std::vector<Row> products() const {
        return rows("products.mdb", "product1", "Product Code",
                    {"Product Code", "Standard Price", "Current Cost", "Inventory Qty"});
    }
    std::string field(const std::string& code, const std::string& name) const {
        for (Row& r : products())
            if (r["Product Code"] == code) return r[name];
        return "<no product>";
    }
    std::string log(const std::string& name) const { return testsupport::ReadBytes(data + name); }
    static std::string golden(const std::string& name) {
        return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/integrator/" + name);
    }
    // The log's record lines, without the Date/Time line.
    std::vector<std::string> logLines(const std::string& name) const {
        std::vector<std::string> out;
        const std::string all = log(name);
        size_t at = all.find("\r\n") + 2;
        for (size_t end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(all.substr(at, end - at));
        return out;
    }
    // An Add Inventory run of `bytes` whose one batch the server saved as the connection broke, however
    // slowly a loaded machine runs: its box says the save is not known (3720, no Retry).
    integrator::UpdateOutcome addInventoryInDoubt(const std::string& bytes) {
        int calls = 0;
        rt::SetSteadyClock([&] { return 0.0001 * ++calls; });
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().title("Error").buttons(ui::vbOKOnly);
        integrator::UpdateOutcome out = run(UpdateKind::AddInventory, bytes, {1, 2});
        prompts.verify();
        rt::ResetSteadyClock();
        return out;
    }
};

TEST_F(Update, PricesOfKnownCodesAreWrittenAndEveryRecordLogged) {
    product("A1", "", "1");
    product("B2", "", "2");
    product("C3", "", "3");
    auto out = run(UpdateKind::PriceCost, "A1,10.5\r\nB2,20\r\nNOSUCHCODE,30\r\n", {1, 2});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 2);
    EXPECT_EQ(out.notMatched, 1);
    EXPECT_EQ(products(), (std::vector<Row>{
                              {{"Product Code", "A1"}, {"Standard Price", "10.5"}, {"Current Cost", "1"},
                               {"Inventory Qty", "<null>"}},
                              {{"Product Code", "B2"}, {"Standard Price", "20"}, {"Current Cost", "2"},
                               {"Inventory Qty", "<null>"}},
                              {{"Product Code", "C3"}, {"Standard Price", "3"}, {"Current Cost", "3"},
                               {"Inventory Qty", "<null>"}},
                          }));
    EXPECT_EQ(log("pricelog.txt"), golden("pricelog.txt"));
    EXPECT_EQ(out.logPath, data + "pricelog.txt");
    EXPECT_EQ(integrator::UpdateCompleted(out),
              " 2 Records Updated.\r\rDetailed results available in log:  " + data + "pricelog.txt");
    EXPECT_EQ(screen.updated, 2);
    EXPECT_EQ(screen.notMatched, 1);
}

TEST_F(Update, OnlyAPlainNumberOtherThanMinusOneIsWritten) {
    struct Case {
        const char* item;  // as the file holds it
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"abc", "7"},       {"", "7"},           {"-1", "7"},          {"-1.00", "7"},        {"&H10", "7"},
        {"&O17", "7"},      {"\"1,234.50\"", "7"}, {"$5", "7"},         {"(5)", "7"},          {"-2", "-2"},
        {"12.34567", "12.3457"}, {"0", "0"},     {" 2.5E1 ", "25"},    {"+.25", "0.25"},      {"1e-5", "0"},
        {"0.00005", "0"},   {"0.00015", "0.0002"},
    };
    for (int cost = 0; cost <= 1; ++cost) {
        SCOPED_TRACE(cost ? "cost" : "price");
        {
            db::Database d = open("products.mdb");
            d.Execute("DELETE FROM [product1]");
            d.Execute("DELETE FROM [product2]");
            d.Close();
        }
        st.CostMode = static_cast<int16_t>(cost);
        std::string bytes;
        for (size_t i = 0; i < cases.size(); ++i) {
            product("P" + std::to_string(i), "", "7");
            bytes += "P" + std::to_string(i) + "," + cases[i].item + "\r\n";
        }
        auto out = run(UpdateKind::PriceCost, bytes, {1, 2});
        const char* const written = cost ? "Current Cost" : "Standard Price";
        const char* const other = cost ? "Standard Price" : "Current Cost";
        const std::vector<std::string> lines = logLines(cost ? "costlog.txt" : "pricelog.txt");
        ASSERT_EQ(lines.size(), cases.size());
        int notNumeric = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].item);
            const std::string code = "P" + std::to_string(i);
            EXPECT_EQ(field(code, written), cases[i].stored);
            EXPECT_EQ(field(code, other), "7");
            const bool unchanged = std::string(cases[i].stored) == "7";
            notNumeric += unchanged;
            const std::string outcome = unchanged ? (cost ? " - cost field not a numeric" : " - price field not a numeric")
                                                  : (cost ? " - cost updated" : " - price updated");
            EXPECT_EQ(lines[i], code + std::string(14 - code.size(), ' ') + outcome);
        }
        EXPECT_EQ(out.notMatched, notNumeric);
        EXPECT_EQ(out.updated, static_cast<int32_t>(cases.size()) - notNumeric);
    }
}

TEST_F(Update, FirstLineSkippedSkuMatchesTheFirstInOrderAndCodesAreTrimmed) {
    product("X2", "SHARED", "1");
    product("X1", "SHARED", "1");
    product("Y1", "ALONE", "1");
    auto out = run(UpdateKind::PriceCost, "SKU,PRICE,NAME\r\n\"SHARED\",5,x\r\n  ALONE  ,6,y\r\n", {1, 2}, true, true);
    EXPECT_EQ(out.updated, 2);
    EXPECT_EQ(out.notMatched, 0);
    const std::string firstChanged = field("X1", "Standard Price") == "5" ? "X1" : "X2";
    EXPECT_EQ(field(firstChanged == "X1" ? "X2" : "X1", "Standard Price"), "1");  // only one of the two
    EXPECT_EQ(field("Y1", "Standard Price"), "6");
    EXPECT_EQ(logLines("pricelog.txt"), (std::vector<std::string>{"SHARED         - price updated",
                                                                  "ALONE          - price updated"}));
    // The seek's "first in index order" is the first row the SKU index reads.
    db::Database d = open("products.mdb");
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    rs.setIndex("SKU");
    rs.Seek("=", {"SHARED"});
    EXPECT_EQ(rs("Product Code").toText(), firstChanged);
    rs.Close();
    d.Close();
}

TEST_F(Update, AShortRecordShiftsTheRestAndACutLastRecordFails) {
    product("A1", "", "1");
    product("B2", "", "2");
    product("C3", "", "3");
    // The second line lacks its price: "B2" pairs with "C3", and "30" begins a record the file cuts short.
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: 30\rRecord Number: 3")
        .title("Error")
        .icon(ui::Icon::Exclamation);
    auto out = run(UpdateKind::PriceCost, "A1,10\r\nB2\r\nC3,30\r\n", {1, 2});
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.notMatched, 1);
    EXPECT_EQ(field("A1", "Standard Price"), "10");
    EXPECT_EQ(field("B2", "Standard Price"), "2");
    EXPECT_EQ(field("C3", "Standard Price"), "3");
    EXPECT_EQ(logLines("pricelog.txt"), (std::vector<std::string>{"A1             - price updated",
                                                                  "B2             - price field not a numeric"}));
}

TEST_F(Update, AnEmptyFileUpdatesNothingOrFailsOnItsHeading) {
    product("A1", "", "1");
    auto out = run(UpdateKind::PriceCost, "", {1, 2});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 0);
    EXPECT_EQ(log("pricelog.txt"), "Date/Time: 03-15-2002  14:05:09\r\n");
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: \rRecord Number: 1").title("Error");
    out = run(UpdateKind::PriceCost, "", {1, 2}, false, true);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("A1", "Standard Price"), "1");
}

TEST_F(Update, BeginUpdateChecksComeInOrder) {
    struct Case {
        std::array<int16_t, 2> positions;
        const char* codeBox;
        bool fileOpen;
        int16_t fieldCount;
        int64_t bytes;
        const char* refusal;  // "" goes on
    };
    const char* both = "Both field locations must be identified!";
    const char* noFile = "Must open external file before updating!";
    const std::vector<Case> cases = {
        {{0, 2}, "", false, 0, 0, both},
        {{1, 0}, "1", true, 3, 20, both},
        {{1, 2}, "  ", true, 3, 20, "Product Code is a required field."},
        {{1, 2}, "1", false, 0, 0, noFile},
        {{2, 2}, "2", false, 0, 0, noFile},
        {{1, 9}, "1", false, 3, 20, noFile},
        {{2, 2}, "2", true, 3, 20, both},
        {{1, 9}, "1", true, 3, 20, both},
        {{4, 1}, "4", true, 3, 20, both},
        {{1, 2}, "1", true, 0, 12, both},  // data whose first line holds no field
        {{1, 2}, "1", true, 0, 0, ""},     // an empty file
        {{3, 1}, "3", true, 3, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.positions[0]) + "," + std::to_string(c.positions[1]));
        const auto got = integrator::BeginUpdateRefusal(c.positions, c.codeBox, c.fileOpen, c.fieldCount, c.bytes);
        EXPECT_EQ(got.value_or(""), c.refusal);
    }
}

TEST_F(Update, ReplaceSetsTheQuantityAndTheLaterRecordWins) {
    st.QtyDecimals = 0;
    product("R1", "", "1", "9");
    product("R2", "", "1", "9");
    product("R3", "", "1", "9");
    product("R4", "", "1", "9");
    auto out = run(UpdateKind::ReplaceInventory, "R1,0\r\nR2,abc\r\nR3,4\r\nR3,6\r\nR4,1.23456\r\n", {1, 2});
    EXPECT_EQ(out.updated, 4);
    EXPECT_EQ(out.notMatched, 1);
    EXPECT_EQ(field("R1", "Inventory Qty"), "0");
    EXPECT_EQ(field("R2", "Inventory Qty"), "9");
    EXPECT_EQ(field("R3", "Inventory Qty"), "6");
    EXPECT_EQ(field("R4", "Inventory Qty"), "1.2346");
    EXPECT_EQ(logLines("Invlog.txt")[0], "R1             - inventory quantity updated");
    EXPECT_EQ(logLines("Invlog.txt")[1], "R2             - quantity field not a numeric");
}

// A count file in European form, or any quantity that is no number, is logged as not numeric and
// leaves the product as it was: a quantity is never made up.
TEST_F(Update, AQuantityThatIsNoNumberLeavesTheProductAlone) {
    const char* const items[] = {"\"12,50\"", "\"1,23\"", "\"1.234,56\"", "2 000", "\"2 000\"", "abc", ""};
    struct Mode {
        UpdateKind kind;
        int16_t subtract;
        const char* log;
        const char* changed;  // OK's quantity after its record of 5
    } modes[] = {
        {UpdateKind::ReplaceInventory, 0, "Invlog.txt", "5"},
        {UpdateKind::AddInventory, 0, "Addlog.txt", "14"},
        {UpdateKind::AddInventory, 1, "Sublog.txt", "4"},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.log);
        {
            db::Database d = open("products.mdb");
            d.Execute("DELETE FROM [product1]");
            d.Execute("DELETE FROM [product2]");
            d.Close();
        }
        st.SubtractMode = m.subtract;
        std::string bytes;
        for (size_t i = 0; i < std::size(items); ++i) {
            product("N" + std::to_string(i), "", "1", "9");
            bytes += "N" + std::to_string(i) + "," + items[i] + "\r\n";
        }
        product("OK", "", "1", "9");
        bytes += "OK,5\r\n";
        auto out = run(m.kind, bytes, {1, 2});
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.updated, 1);
        EXPECT_EQ(out.notMatched, static_cast<int32_t>(std::size(items)));
        const std::vector<std::string> lines = logLines(m.log);
        ASSERT_EQ(lines.size(), std::size(items) + 1);
        for (size_t i = 0; i < std::size(items); ++i) {
            SCOPED_TRACE(items[i]);
            EXPECT_EQ(field("N" + std::to_string(i), "Inventory Qty"), "9");
            EXPECT_EQ(lines[i], "N" + std::to_string(i) + std::string(12, ' ') + " - quantity field not a numeric");
        }
        EXPECT_EQ(field("OK", "Inventory Qty"), m.changed);
    }
}

// A spreadsheet's cell of two lines is one item: every record keeps its own quantity.
TEST_F(Update, ACellOfTwoLinesIsOneItem) {
    for (const char* code : {"A1", "A2", "B3", "D4"}) product(code, "", "1", "9");
    auto out = run(UpdateKind::ReplaceInventory,
                   "\"A1\",\"One-line description\",1.25,0.5,10\r\n"
                   "\"A2\",\"Two-line\r\ndescription\",2.5,1.5,20\r\n"
                   "\"B3\",\"Plain\",3,2,30\r\n"
                   "\"D4\",\"Last\",4,100,40\r\n",
                   {1, 5});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 4);
    EXPECT_EQ(products(), (std::vector<Row>{
                              {{"Product Code", "A1"}, {"Standard Price", "1"}, {"Current Cost", "1"}, {"Inventory Qty", "10"}},
                              {{"Product Code", "A2"}, {"Standard Price", "1"}, {"Current Cost", "1"}, {"Inventory Qty", "20"}},
                              {{"Product Code", "B3"}, {"Standard Price", "1"}, {"Current Cost", "1"}, {"Inventory Qty", "30"}},
                              {{"Product Code", "D4"}, {"Standard Price", "1"}, {"Current Cost", "1"}, {"Inventory Qty", "40"}},
                          }));
}

TEST_F(Update, AddAndSubtractChangeTheQuantityAndLogIt) {
    st.QtyDecimals = 1;  // "########0" is not applied to the stored or logged quantity
    product("Q1", "", "1");
    product("Q2", "", "1", "1");
    product("Q3", "", "1", "7");
    auto out = run(UpdateKind::AddInventory, "Q1,5\r\nQ2,2.5\r\nQ3,abc\r\nQ1,-1.5\r\nFOURTEEN-CHARS,1\r\n\"\",1\r\n",
                   {1, 2});
    EXPECT_EQ(out.updated, 3);
    EXPECT_EQ(out.notMatched, 3);
    EXPECT_EQ(field("Q1", "Inventory Qty"), "3.5");
    EXPECT_EQ(field("Q2", "Inventory Qty"), "3.5");
    EXPECT_EQ(field("Q3", "Inventory Qty"), "7");
    EXPECT_EQ(log("Addlog.txt"), golden("addlog.txt"));

    st.SubtractMode = 1;
    product("S1", "", "1", "2");
    out = run(UpdateKind::AddInventory, "S1,3\r\nQ3,-1\r\n", {1, 2});
    EXPECT_EQ(out.updated, 2);
    EXPECT_EQ(field("S1", "Inventory Qty"), "-1");
    EXPECT_EQ(field("Q3", "Inventory Qty"), "8");
    EXPECT_EQ(logLines("Sublog.txt"), (std::vector<std::string>{"S1             - inventory quantity decreased by  3",
                                                                "Q3             - inventory quantity decreased by -1"}));
}

// An Add Inventory run whose batch's save on the server is not known (the server saved it): the log names
// that batch's records as such, and the next run of the same kind asks the server first, says what became
// of the batch, notes it in the log and adds nothing; settled, a run after it adds as asked.
TEST_F(Update, ABatchWhoseSaveIsNotKnownIsMarkedInTheLogAndNeverAddedAgainUnawares) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    product("Q1", "", "1", "1");
    product("Q2", "", "1", "1");
    const std::string bytes = "Q1,5\r\nQ2,7\r\n";
    // Both records in the one batch whose save is not known.
    const integrator::UpdateOutcome out = addInventoryInDoubt(bytes);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("Q1", "Inventory Qty"), "6");
    EXPECT_EQ(field("Q2", "Inventory Qty"), "8");
    const std::vector<std::string> marked = {"Q1             - inventory quantity increased by  5 - save not known",
                                             "Q2             - inventory quantity increased by  7 - save not known"};
    EXPECT_EQ(logLines("Addlog.txt"), marked);

    const std::string told = "The server saved the batch of the Add Inventory run with the records Q1 to Q2 when the "
                             "connection to it broke.";
    prompts.ExpectBox(told + " Nothing was run now: look in " + out.logPath +
                      " for the records marked \"save not known\", then run again what is still to be done.")
        .title("Add Inventory Utility")
        .buttons(ui::vbOKOnly);
    EXPECT_TRUE(run(UpdateKind::AddInventory, bytes, {1, 2}).failed);
    prompts.verify();
    EXPECT_EQ(field("Q1", "Inventory Qty"), "6");
    EXPECT_EQ(field("Q2", "Inventory Qty"), "8");
    std::vector<std::string> settled = marked;
    settled.push_back("Date/Time: 03-15-2002  14:05:09");
    settled.push_back(told);
    EXPECT_EQ(logLines("Addlog.txt"), settled);

    EXPECT_FALSE(run(UpdateKind::AddInventory, bytes, {1, 2}).failed);
    EXPECT_EQ(field("Q1", "Inventory Qty"), "11");
    EXPECT_EQ(field("Q2", "Inventory Qty"), "15");
}

// A batch left in doubt on a store that has moved since (the store back in a file) can be asked about no
// more: the next run of its kind names it and runs nothing. Kept (No), its log is left as it was; ended
// (Yes), the log says so, and nothing in it says the server did or did not save the batch.
TEST_F(Update, ABatchInDoubtWhoseStoreMovedIsNotedInItsLogOnlyAsEnded) {
    product("Q1", "", "1", "1");
    const std::string gone = app + "/moved/storeserver.ini";
    testsupport::WriteBytes(data + "doubts.tvy", "integrator Add Inventory\t" + gone +
                                                    "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\tthe Add "
                                                    "Inventory run\tthe batch of the Add Inventory run with the records "
                                                    "Q1 to Q2\t\tlook in the log.\r\n");
    const std::string marked = "Date/Time: 03-14-2002  09:00:00\r\n"
                               "Q1             - inventory quantity increased by  5 - save not known\r\n";
    testsupport::WriteBytes(data + "Addlog.txt", marked);
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        prompts.ExpectBox("Whether the server saved the batch of the Add Inventory run with the records Q1 to Q2 when "
                          "the connection to it broke is not known, and the store has moved since (the store's server "
                          "file " + gone +
                          " is no longer there): no server can say any more. Look in the store whether it was made, "
                          "then end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes "
                          "ends it; No keeps it, and it is asked about again.")
            .title("Add Inventory Utility")
            .answer(answer);
        EXPECT_TRUE(run(UpdateKind::AddInventory, "Q1,5\r\n", {1, 2}).failed);
        prompts.verify();
        EXPECT_EQ(field("Q1", "Inventory Qty"), "1");
    }
    EXPECT_EQ(log("Addlog.txt"), marked + "Date/Time: 03-15-2002  14:05:09\r\n"
                                          "The doubt of the batch of the Add Inventory run with the records Q1 to Q2 "
                                          "was ended: whether the server saved it is not known, and its store has "
                                          "moved since.\r\n");
    // Ended, it asks no more: the next run adds as asked.
    EXPECT_FALSE(run(UpdateKind::AddInventory, "Q1,5\r\n", {1, 2}).failed);
    EXPECT_EQ(field("Q1", "Inventory Qty"), "6");
}

// A batch left in doubt is asked about at the integrator's next start-up, not only when the same run comes
// again: told with what to do, and the answer noted in the run's log as that run would note it; the run
// then goes on as any other.
TEST_F(Update, ABatchInDoubtIsToldAtTheNextStartUpAndNotedInItsLog) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    product("Q1", "", "1", "1");
    product("Q2", "", "1", "1");
    const std::string bytes = "Q1,5\r\nQ2,7\r\n";
    const integrator::UpdateOutcome out = addInventoryInDoubt(bytes);
    const std::string told = "The server saved the batch of the Add Inventory run with the records Q1 to Q2 when the "
                             "connection to it broke.";
    IntegratorState started;
    integrator::SetDataPath(started, st.Station.AppPath);
    prompts.ExpectBox(told + " Look in " + out.logPath +
                      " for the records marked \"save not known\", then run again what is still to be done.")
        .title("Selvo 2000 Data Integrator")
        .buttons(ui::vbOKOnly);
    integrator::SettleRunsInDoubt(started);
    prompts.verify();
    EXPECT_EQ(logLines("Addlog.txt"),
              (std::vector<std::string>{"Q1             - inventory quantity increased by  5 - save not known",
                                        "Q2             - inventory quantity increased by  7 - save not known",
                                        "Date/Time: 03-15-2002  14:05:09", told}));
    EXPECT_FALSE(run(UpdateKind::AddInventory, bytes, {1, 2}).failed);
    EXPECT_EQ(field("Q1", "Inventory Qty"), "11");
}

// An Add Inventory run whose program ended between its first and second batch (3 of 7 records): the
// integrator's next start tells what the store holds of it, and the run started again on the same file asks
// and goes on after them, its log added to; every quantity moves once. On another file it adds nothing, told.
class EndedRun : public Update {
protected:
    const std::string bytes = "Q1,5\r\nQ2,7\r\nQ3,2\r\nQ4,3\r\nQ1,1\r\nQ2,1\r\nQ3,1\r\n";
    const std::string stopped = "The Add Inventory run of 03-15-2002 at 14:05:09 stopped part way, after 1 batch of 3 "
                                "records in all (the last: the records Q1 to Q3): the store holds them.";

    void SetUp() override {
        Update::SetUp();
        for (const char* code : {"Q1", "Q2", "Q3", "Q4"}) product(code, "", "1", "1");
        testsupport::Child run("add_inventory_ended", {app, file("update.txt", bytes)});
        ASSERT_EQ(run.readLine(), "batch");
        run.kill();
        run.wait();
        EXPECT_EQ(quantities(), (std::vector<std::string>{"6", "8", "3", "1"}));
    }
    std::vector<std::string> quantities() const {
        std::vector<std::string> out;
        for (Row& r : products()) out.push_back(r["Inventory Qty"]);
        return out;
    }
};

TEST_F(EndedRun, IsToldAtStartUpAndGoesOnAfterWhatTheStoreHolds) {
    IntegratorState started;
    integrator::SetDataPath(started, st.Station.AppPath);
    prompts.ExpectBox(stopped + " Start the Add Inventory run again before anything else of it is done: it tells "
                                "what it does about the rest before it writes anything.")
        .title("Selvo 2000 Data Integrator")
        .buttons(ui::vbOKOnly);
    integrator::SettleRunsInDoubt(started);
    prompts.verify();

    prompts.ExpectBox(stopped + "\r\rGo on with the rest of it now?  Yes goes on after them; No runs nothing now.")
        .title("Add Inventory Utility")
        .buttons(ui::vbYesNo)
        .answer(ui::vbYes);
    const integrator::UpdateOutcome out = run(UpdateKind::AddInventory, bytes, {1, 2});
    prompts.verify();
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 4);
    EXPECT_EQ(quantities(), (std::vector<std::string>{"7", "9", "4", "4"}));
    EXPECT_EQ(logLines("Addlog.txt"),
              (std::vector<std::string>{
                  "Q1             - inventory quantity increased by  5",
                  "Q2             - inventory quantity increased by  7",
                  "Q3             - inventory quantity increased by  2",
                  "Date/Time: 03-15-2002  14:05:09",
                  "Going on from the run of 03-15-2002 at 14:05:09, which stopped part way after 3 records (the last: "
                  "the records Q1 to Q3): its lines end above, and those of its records not listed there were done "
                  "all the same.",
                  "Q4             - inventory quantity increased by  3",
                  "Q1             - inventory quantity increased by  1",
                  "Q2             - inventory quantity increased by  1",
                  "Q3             - inventory quantity increased by  1"}));

    // Done, it is told no more: the next start says nothing, and a run adds the whole file.
    integrator::SettleRunsInDoubt(started);
    EXPECT_FALSE(run(UpdateKind::AddInventory, bytes, {1, 2}).failed);
    EXPECT_EQ(quantities(), (std::vector<std::string>{"13", "17", "7", "7"}));
}

// On another file (the records still to be done), or the same changed since, nothing runs unless the
// person says so: No keeps the note (asked again), Yes runs the file given whole.
TEST_F(EndedRun, OnAnotherFileRunsItWholeOnlyWhenThePersonSaysSo) {
    const std::string rest = "Q4,3\r\nQ1,1\r\n";
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        prompts.ExpectBox(stopped + "\r\rThe file given now is not the one it ran, as it was then.  Run this one "
                                    "whole now?  Yes runs it whole; No runs nothing now. Look in " + data +
                          "Addlog.txt for the records it did, then run again only those still to be done.")
            .title("Add Inventory Utility")
            .buttons(ui::vbYesNo)
            .answer(answer);
        EXPECT_EQ(run(UpdateKind::AddInventory, rest, {1, 2}).failed, answer == ui::vbNo);
        prompts.verify();
    }
    EXPECT_EQ(quantities(), (std::vector<std::string>{"7", "8", "3", "4"}));
}

// A spreadsheet's formatted quantity column: "1,234" is the 1234 it shows (the import's number rule);
// its empty lines are no records.
TEST_F(Update, SpreadsheetQuantitiesWithThousandsSeparatorsAndEmptyLines) {
    product("R1", "", "1", "9");
    product("R2", "", "1", "9");
    product("R3", "", "1", "9");
    auto out = run(UpdateKind::ReplaceInventory, "R1,\"1,234\"\r\n\r\nR2,\"12,345.5\"\r\n  \r\nR3,\"1,23\"\r\n\r\n",
                   {1, 2});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 2);
    EXPECT_EQ(out.notMatched, 1);
    EXPECT_EQ(field("R1", "Inventory Qty"), "1234");
    EXPECT_EQ(field("R2", "Inventory Qty"), "12345.5");
    EXPECT_EQ(field("R3", "Inventory Qty"), "9");  // no number: left as it was

    out = run(UpdateKind::AddInventory, "R1,\"1,000\"\r\n\r\n", {1, 2});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(field("R1", "Inventory Qty"), "2234");
    EXPECT_EQ(logLines("Addlog.txt"), (std::vector<std::string>{"R1             - inventory quantity increased by  1000"}));
    st.SubtractMode = 1;
    out = run(UpdateKind::AddInventory, "R2,\"2,000.5\"\r\n", {1, 2});
    EXPECT_EQ(field("R2", "Inventory Qty"), "10345");

    // Prices keep their plain rule; a trailing empty line ends the file there.
    out = run(UpdateKind::PriceCost, "R1,10\r\nR2,\"1,000\"\r\n\r\n", {1, 2});
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.notMatched, 1);
    EXPECT_EQ(field("R2", "Standard Price"), "1");
}

TEST_F(Update, ASumBeyondTheMoneyRangeStopsTheRunAtThatRecord) {
    product("M1", "", "1", "1");
    product("M2", "", "1", "900000000000000");
    prompts.ExpectBox("Overflow\rError -  6\r\rProduct Code: M2\rRecord Number: 2").title("Error");
    auto out = run(UpdateKind::AddInventory, "M1,1\r\nM2,100000000000000\r\nM1,1\r\n", {1, 2});
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("M1", "Inventory Qty"), "2");
    EXPECT_EQ(field("M2", "Inventory Qty"), "900000000000000");
    EXPECT_EQ(logLines("Addlog.txt"), (std::vector<std::string>{"M1             - inventory quantity increased by  1"}));
}

TEST_F(Update, BatchesAreCommittedBeforeEventsRun) {
    std::string bytes;
    for (int i = 0; i < 50; ++i) {
        product("B" + std::to_string(i), "", "1");
        bytes += "B" + std::to_string(i) + ",2\r\n";
    }
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.02 * ++calls; });  // due every third record or so
    auto out = run(UpdateKind::PriceCost, bytes, {1, 2});
    rt::ResetSteadyClock();
    EXPECT_EQ(out.updated, 50);
    EXPECT_GE(screen.events, 10);
    EXPECT_LE(screen.events, 25);
    EXPECT_FALSE(screen.heldDuringEvents);
    EXPECT_EQ(logLines("pricelog.txt").size(), 50u);
}

// The log on a disk that fills: a first line that does not fit runs nothing and keeps the last run's log;
// a batch's lines that do not fit leave the log at the lines before them (never a cut line), stop the run
// there, and the box names the log and the records done that it does not list.
int logWrites = 0;
int logWritesAllowed = 0;
void LogDiskFills(const std::string& path) {
    if (!path.ends_with("/Addlog.txt")) return;
    if (++logWrites > logWritesAllowed) files::ThrowForErrno(ENOSPC, path);
}

TEST_F(Update, ALogTheDiskCannotTakeStopsTheRunAndIsNamed) {
    product("A1", "", "1", "1");
    product("B2", "", "1", "1");
    product("C3", "", "1", "1");
    const std::string bytes = "A1,5\r\nB2,7\r\nC3,9\r\n";
    const std::string path = data + "Addlog.txt";
    testsupport::WriteBytes(path, "the last run's log\r\n");
    logWrites = 0;
    logWritesAllowed = 0;
    files::SetWriteHook(&LogDiskFills);
    prompts.ExpectBox("The log of this run was not saved in " + path +
                      ": No space left on device.\r\rNothing was updated; the file keeps the log of the run before.")
        .title("Add Inventory Utility")
        .icon(ui::Icon::Exclamation);
    auto out = run(UpdateKind::AddInventory, bytes, {1, 2});
    prompts.verify();
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(log("Addlog.txt"), "the last run's log\r\n");
    EXPECT_EQ(field("A1", "Inventory Qty"), "1");

    // One record a batch: the header and A1's line fit, B2's does not.
    logWrites = 0;
    logWritesAllowed = 2;
    double now = 0;
    rt::SetSteadyClock([&] { return now += 1.0; });
    const std::string stopped = "The Add Inventory run of 03-15-2002 at 14:05:09 stopped part way, after 2 batches of "
                                "2 records in all (the last: the record B2): the store holds them.";
    prompts.ExpectBox("The log of this run was not saved whole in " + path +
                      ": No space left on device.\r\rThe run stopped there.  The record B2 was done (the product database keeps it) "
                      "but is not in the log; the records before it are.")
        .title("Add Inventory Utility");
    out = run(UpdateKind::AddInventory, bytes, {1, 2});
    rt::ResetSteadyClock();
    files::SetWriteHook(nullptr);
    prompts.verify();
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("A1", "Inventory Qty"), "6");
    EXPECT_EQ(field("B2", "Inventory Qty"), "8");
    EXPECT_EQ(field("C3", "Inventory Qty"), "1");  // not run
    EXPECT_EQ(log("Addlog.txt"), "Date/Time: 03-15-2002  14:05:09\r\nA1             - inventory quantity increased by  5\r\n");

    // Room again: the same run goes on after B2, and logs every record it does after the lines there.
    prompts.ExpectBox(stopped + "\r\rGo on with the rest of it now?  Yes goes on after them; No runs nothing now.")
        .answer(ui::vbYes);
    out = run(UpdateKind::AddInventory, bytes, {1, 2});
    prompts.verify();
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(field("A1", "Inventory Qty"), "6");
    EXPECT_EQ(field("B2", "Inventory Qty"), "8");
    EXPECT_EQ(field("C3", "Inventory Qty"), "10");
    EXPECT_EQ(log("Addlog.txt"), "Date/Time: 03-15-2002  14:05:09\r\nA1             - inventory quantity increased by  5\r\n"
                                 "Date/Time: 03-15-2002  14:05:09\r\nGoing on from the run of 03-15-2002 at 14:05:09, "
                                 "which stopped part way after 2 records (the last: the record B2): its lines end above, "
                                 "and those of its records not listed there were done all the same.\r\n"
                                 "C3             - inventory quantity increased by  9\r\n");
}

// The station's file of doubts fails its writes once the run's first batch is committed (its events run).
const int* noteEvents = nullptr;
int noteWritesFailing = 0;
void NoteDiskFills(const std::string& path) {
    if (path.find("doubts.tvy") == std::string::npos || *noteEvents == 0 || noteWritesFailing == 0) return;
    --noteWritesFailing;
    files::ThrowForErrno(ENOSPC, path.substr(0, path.find("doubts.tvy") + 10));  // the file, not its copy
}

// The note of a batch ahead of its commit cannot be written: the batch is not committed (a program ended
// after it would leave the note of the batch before, and the next run would do it again). The run stops
// told, its note of the batches done kept; the same file run again goes on after them, every record once.
TEST_F(Update, ABatchWhoseNoteCannotBeWrittenIsNotCommitted) {
    product("A1", "", "1", "1");
    product("B2", "", "1", "1");
    product("C3", "", "1", "1");
    const std::string bytes = "A1,5\r\nB2,7\r\nC3,9\r\n";
    const std::string doubts = app + "/posdata/doubts.tvy";
    double now = 0;
    rt::SetSteadyClock([&] { return now += 1.0; });  // one record a batch
    noteEvents = &screen.events;
    noteWritesFailing = 2;  // the note's write, and once more
    files::SetWriteHook(&NoteDiskFills);
    prompts.ExpectBox("The note of the Add Inventory run under way could not be kept in the station's folder (" + doubts +
                      ": No space left on device), and the run does not go on without it. The Add Inventory "
                      "run of 03-15-2002 at 14:05:09 stopped part way, after 1 batch of 1 record in all (the last: the "
                      "record A1): the store holds it. Run again only what is still to be done.")
        .title("Add Inventory Utility")
        .icon(ui::Icon::Exclamation);
    auto out = run(UpdateKind::AddInventory, bytes, {1, 2});
    files::SetWriteHook(nullptr);
    prompts.verify();
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("A1", "Inventory Qty"), "6");
    EXPECT_EQ(field("B2", "Inventory Qty"), "1");  // its batch rolled back
    EXPECT_EQ(field("C3", "Inventory Qty"), "1");

    prompts.ExpectBox("The Add Inventory run of 03-15-2002 at 14:05:09 stopped part way, after 1 batch of 1 record "
                      "in all (the last: the record A1): the store holds it.\r\rGo on with the rest of it now?  Yes "
                      "goes on after it; No runs nothing now.")
        .answer(ui::vbYes);
    out = run(UpdateKind::AddInventory, bytes, {1, 2});
    rt::ResetSteadyClock();
    prompts.verify();
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(field("A1", "Inventory Qty"), "6");
    EXPECT_EQ(field("B2", "Inventory Qty"), "8");
    EXPECT_EQ(field("C3", "Inventory Qty"), "10");
}

TEST_F(Update, AProductDatabaseOpenElsewhereFailsAtOnceAndKeepsTheLastLog) {
    product("A1", "", "1");
    testsupport::WriteBytes(data + "pricelog.txt", "the last run's log\r\n");
    testsupport::Child other("open_products", {data + "products.mdb"});
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Couldn't use '" + dbPath("products.mdb") +
                      "'; file already in use.\rError -  3045\r\rProduct Code: \rRecord Number: 1")
        .title("Error")
        .icon(ui::Icon::Exclamation);
    auto out = run(UpdateKind::PriceCost, "A1,5\r\n", {1, 2});
    other.writeLine("go");
    other.wait();
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(field("A1", "Standard Price"), "1");
    EXPECT_EQ(log("pricelog.txt"), "the last run's log\r\n");
}

// A DOS end-of-file mark or a zero-filled tail after the last line is no record: the update applies every
// line and ends without a failure, its log holding the lines and nothing more.
TEST_F(Update, AnEndMarkOrAZeroFilledTailAfterTheLastLineIsNoRecord) {
    product("A1", "", "1");
    product("B2", "", "2");
    for (const std::string& tail : {std::string("\x1A"), std::string(512, '\0'), std::string("\r\n\x1A\0\0", 5)}) {
        SCOPED_TRACE(tail.size());
        const auto out = run(UpdateKind::PriceCost, "A1,10.5\r\nB2,20\r\n" + tail, {1, 2});
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.updated, 2);
        EXPECT_EQ(out.notMatched, 0);
        EXPECT_EQ(field("B2", "Standard Price"), "20");
        EXPECT_EQ(logLines("pricelog.txt"), (std::vector<std::string>{"A1             - price updated",
                                                            "B2             - price updated"}));
    }
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
