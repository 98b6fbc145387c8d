// The product import: records as runs of the field count's items, duplicates, the conversions of the
// fields, Replace all or nothing while another station records, Merge kept up to a failure, and Begin
// Import's refusals.
#include <gtest/gtest.h>

#include <functional>

#include "common/delimited.h"
#include "office/purchasing/productimport.h"
#include "tests/office/purchasing/po_fixture.h"
#include "tests/support/store_holder.h"

// Its bound is long beside a batch: a wait of a batch on a loaded machine is no refusal, a store held
// through the whole run is.
POS_TEST_CHILD(recording_station) { return testsupport::RecordUntilTold(args.at(0), 5000); }

namespace {

using Row = std::map<std::string, std::string>;

class Counts : public office::ProductImportScreen {
public:
    void ShowCounts(int32_t imported, int32_t duplicates) override { last = {imported, duplicates}; }
    void LetEventsRun() override {
        ++events;
        if (onEvents) onEvents();
    }
    std::pair<int32_t, int32_t> last;
    int events = 0;
    std::function<void()> onEvents;
};

class ProductImportTest : public PurchasingTest {
protected:
    Counts screen;

    office::ProductImportOutcome run(const std::string& bytes, std::array<int16_t, office::kImportFields> positions,
                                     int16_t fieldCount, bool replace) {
        write("in.csv", bytes);
        files::FileTable t;
        suite::OpenDelimited(t, file("in.csv"), 1);
        return office::importproducts(st, {positions, fieldCount, replace}, t, 1, screen);
    }
    std::vector<Row> rows(const std::vector<std::string>& fields = {"Product Code"}) const {
        db::Database d = open("products.mdb");
        auto r = testsupport::TableRows(d, "SELECT * FROM [product1] ORDER BY [Product Code]", fields);
        d.Close();
        return r;
    }
};

TEST_F(ProductImportTest, ItemsNotAMultipleOfTheCountFailOnTheLastRecordAndMergeKeepsTheEarlierOnes) {
    const auto before = rows();
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: M3\rRecord Number: 3")
        .title("Error").buttons(ui::vbOKOnly).icon(ui::Icon::Exclamation);
    // Records are runs of items, whatever lines they stand on.
    const auto out = run("M1,One\r\nM2\r\nTwo,M3\r\n", {1, 2}, 2, false);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.imported, 2);
    EXPECT_EQ(rows().size(), before.size() + 2);
    EXPECT_EQ(prompts.pending(), 0u);
}

TEST_F(ProductImportTest, SpreadsheetFilesImportTheirRecordsAndNoOther) {
    const char* const files[] = {
        "S1,\"Widget, large \"\"XL\"\"\"\r\n\r\nS2,Two\r\n",   // a doubled quote, an empty line between
        "S1,\"Widget, large \"\"XL\"\"\"\r\n \t\r\nS2,Two\r\n\r\n",  // a line of blanks, a trailing empty line
    };
    for (bool replace : {false, true})
        for (const char* bytes : files) {
            SCOPED_TRACE(std::string(replace ? "Replace " : "Merge ") + bytes);
            {
                db::Database d = open("products.mdb");
                d.Execute("DELETE FROM [product1] WHERE [Product Code] IN ('S1', 'S2')");
                d.Close();
            }
            const auto out = run(bytes, {1, 2}, 2, replace);
            EXPECT_FALSE(out.failed);
            EXPECT_EQ(out.imported, 2);
            auto got = rows({"Product Code", "Description One"});
            std::erase_if(got, [](const Row& r) { return r.at("Product Code") != "S1" && r.at("Product Code") != "S2"; });
            EXPECT_EQ(got, (std::vector<Row>{{{"Product Code", "S1"}, {"Description One", "Widget, large \"XL\""}},
                                             {{"Product Code", "S2"}, {"Description One", "Two"}}}));
        }
    EXPECT_EQ(prompts.pending(), 0u);
}

TEST_F(ProductImportTest, ReplaceFailingAtRecord100LeavesTheTableAsItWas) {
    const auto before = rows();
    ASSERT_FALSE(before.empty());
    std::string bytes;
    for (int i = 1; i <= 99; ++i) bytes += "R" + std::to_string(i) + ",1\r\n";
    bytes += "R100\r\n";  // record 100 ends inside itself
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: R100\rRecord Number: 100")
        .title("Error");
    EXPECT_TRUE(run(bytes, {1, 0, 2}, 2, true).failed);
    EXPECT_EQ(rows(), before);
    // Nothing is held once the box has shown: another write gets through.
    open("products.mdb").Execute("UPDATE [product1] SET [Due In] = 1", db::dbFailOnError);
}

TEST_F(ProductImportTest, AnotherStationRecordsThroughAReplaceWithoutALock) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "R" + std::to_string(i) + ",Item,1.25\r\n";
    testsupport::Child station("recording_station", {data});
    ASSERT_EQ(station.readLine(), "recording");
    std::vector<int64_t> recorded;  // the other station's writes so far, at each pause between batches
    screen.onEvents = [&] { recorded.push_back(testsupport::RecordedSoFar(data)); };
    testsupport::SteppedSteadyClock clock(0.0005);
    const auto out = run(bytes, {1, 2, 3}, 3, true);
    station.writeLine("stop");
    const std::string said = station.readLine();
    EXPECT_EQ(station.wait(), 0);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 20000);
    EXPECT_GE(screen.events, 2);  // events ran between the batches
    // Every write of the other station went through, none waited past its bound.
    ASSERT_NE(said.find(" refused:"), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.find(" refused:")), " refused:");
    // It wrote between the run's batches, not only once the run had ended.
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_GT(recorded.back(), recorded.front());
    EXPECT_EQ(rows().size(), 20000u);
}

TEST_F(ProductImportTest, DuplicatesAndTheFieldsConversions) {
    const std::string description26 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const auto out = run(
        "D1,\"  Description One  \",$5.00,\"1,250.00\",7,sku1,\"  open  \",VEN,txt,2.5\r\n"
        "D2," + description26 + ",$1,250.00,3,4,s,o,v,t\r\n"
        "D1,again,1,1,1,1,1,1,1,1\r\n"
        ",nocode,1,1,1,1,1,1,1,1\r\n",
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, true);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 2);
    EXPECT_EQ(out.duplicates, 2);
    const std::vector<std::string> fields = {"Product Code", "Description One", "Description Two", "Standard Price",
                                             "Current Cost", "Inventory Qty", "SKU", "Open Indexed", "Vendor Code",
                                             "Open Text 1", "Open Number 1", "Standard Sales Qty", "Tax Code"};
    const auto r = rows(fields);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Row{{"Product Code", "D1"}, {"Description One", "Description One"}, {"Description Two", ""},
                         {"Standard Price", "5"}, {"Current Cost", "1250"}, {"Inventory Qty", "7"}, {"SKU", "sku1"},
                         {"Open Indexed", "open  "}, {"Vendor Code", "VEN"}, {"Open Text 1", "txt"},
                         {"Open Number 1", "2.5"}, {"Standard Sales Qty", "1"}, {"Tax Code", "0"}}));
    // Unquoted, "$1,250.00" is two items: every later field moves by one.
    EXPECT_EQ(r[1].at("Description One"), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(r[1].at("Description Two"), "Z");
    EXPECT_EQ(r[1].at("Standard Price"), "1");
    EXPECT_EQ(r[1].at("Current Cost"), "250");
    EXPECT_EQ(screen.last, (std::pair<int32_t, int32_t>{2, 2}));
}

TEST_F(ProductImportTest, WithoutACodePositionEveryRecordIsADuplicate) {
    const auto before = rows();
    const auto out = run("A,1\r\nB,2\r\n", {0, 1}, 2, false);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 0);
    EXPECT_EQ(out.duplicates, 2);
    EXPECT_EQ(rows(), before);
    // A Replace of them would empty the table: it leaves it as it was, and says why.
    prompts.ExpectBox("No record of the import file has a code, and replacing the database with none would leave "
                      "the table empty.  Nothing has been changed.")
        .title("Importing")
        .icon(ui::Icon::Critical);
    EXPECT_TRUE(run("A,1\r\nB,2\r\n", {0, 1}, 2, true).failed);
    EXPECT_EQ(rows(), before);
}

TEST_F(ProductImportTest, BeginImportRefusals) {
    struct Case {
        std::array<int16_t, office::kImportFields> positions;
        std::string count;
        bool type, file;
        std::optional<std::string> refusal;
        int16_t fieldCount;
    };
    const std::string countText = "The total number of fields in each import record must be between 1 and 99!";
    const std::vector<Case> cases = {
        {{}, "5", true, true, "No import fields have been selected!", 0},
        {{1}, "0", true, true, countText, 0},
        {{1}, "", true, true, countText, 0},
        {{1}, "abc", true, true, countText, 0},
        {{1}, "100", true, true, countText, 0},
        {{1}, "40000", true, true, countText, 0},
        {{1}, "12.7", false, true, "Must identify Type of Import!", 0},
        {{1}, "12.7", true, false, "Must open import file before importing!", 0},
        {{0, 3}, " 12.7 ", true, true, std::nullopt, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        int16_t fieldCount = 0;
        EXPECT_EQ(office::ImportRefusal(c.positions, c.count, c.type, c.file, fieldCount), c.refusal);
        EXPECT_EQ(fieldCount, c.fieldCount);
    }
}

}  // namespace
