// The conversion run on an empty store: the refusal, finding the old folder, the results, reruns, the
// meter, and what a record whose field cannot be read, a row the store refuses and a folder without a
// store leave behind.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "tests/convert/fixture.h"
#include "tests/support/full_disk.h"

namespace {

using namespace converttest;

// A products row with the given positions (from 1) set.
std::vector<std::string> Product(std::map<int, std::string> values) {
    std::vector<std::string> row(34);
    for (auto& [pos, v] : values) row[static_cast<size_t>(pos - 1)] = v;
    return row;
}

// A trigger that makes the store refuse one kind of write where `when` holds.
void Refuse(const std::string& store, const std::string& table, const std::string& event, const std::string& when) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &h), SQLITE_OK);
    const std::string sql = "CREATE TRIGGER refuse BEFORE " + event + " ON [" + table + "] WHEN " + when +
                            " BEGIN SELECT RAISE(ABORT, 'Disk full'); END;";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

const char* const kZeroResults =
    "Product Records:  0 records converted,  0 existing records skipped.\n"
    "Employee Records:  0 records converted,  0 existing records skipped.\n"
    "Customer Records:  0 records converted,  0 existing records skipped.\n"
    "A/R Records:  0 records added.\n"
    "Layaway Records:  0 records added.\n"
    "Sales Totals: Failed";

class ConvertRun : public ConvertTest {
protected:
    // A small old folder of every table: three products (one deleted), two customers, one employee,
    // two layaways, one receivable and the sales totals.
    void WriteOldFolder(const std::string& extension = "DBF") {
        write(OldProducts({Product({{1, "A100"}, {2, "Widget"}, {6, "12.50"}}),
                           {"*", "B200", "Gone"},
                           Product({{1, " C300 "}, {2, "Sprocket"}, {6, "$1,250.00"}}),
                           Product({{1, "D400"}, {2, "Bolt"}, {6, "0.25"}})}),
              "PRODUCTS." + extension);
        write(OldCustomers({{"SMITH", "Smith"}, {"JONES", "Jones"}}), "CUSTOMER." + extension);
        write(OldEmployees({{"Ames", "Al", "AL", "", "5"}}), "EMPLOYEE." + extension);
        write(OldLayaways({{"SMITH", "Smith", "A100", "Widget", "19970131", "2"},
                           {"JONES", "Jones", "D400", "Bolt", "19970201", "1"}}),
              "LAYAWAY." + extension);
        write(OldReceivables({{"SMITH", "Smith", "19970105", "0", "25.00", "INV 1"}}), "RECEIVE." + extension);
        write(OldSalesFile(std::vector<std::string>(87, "1")), "SALES.TVY");
    }
};

TEST_F(ConvertRun, LayawaysOrReceivablesWithoutTheCustomersAreRefused) {
    WriteOldFolder();
    for (int box : {4, 5}) {  // receivables, layaways
        only({box, 1});
        prompts
            .ExpectBox("Cannot convert the A/R or Layway database without also converting the Customer database.  "
                       "Selvo 2000 supports Referential Integritiy between these databases.")
            .title("Referential Integrity Rules")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbOKOnly);
        EXPECT_FALSE(convert::Command1_Click(st, screen)) << box;
        prompts.verify();
    }
    EXPECT_EQ(count("products.mdb", "product1"), 0);
    EXPECT_EQ(st.OldFolder, "");  // nothing of the run began
}

// The store's folder typed is one every user can write: refused with the data folder's box before anything
// is read or written, the store left empty.
TEST_F(ConvertRun, AStoreFolderOthersCanWriteIsRefusedBeforeTheRun) {
    WriteOldFolder();
    only({1, 2, 3});
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    prompts
        .ExpectBox("The data folder " + data +
                   " is not used: every user of this machine can write it (mode 0777). It holds the store, its journal "
                   "and its locks, so no user but the store's may write it: give it to the store's user and group with "
                   "mode 2770 (chmod 2770 " + data + "), with no access list entry for another user, inside folders "
                   "other users cannot write.")
        .title("Selvo 2000 Conversion Routines")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(convert::Command1_Click(st, screen));
    prompts.verify();
    EXPECT_EQ(count("products.mdb", "product1"), 0);
    EXPECT_EQ(st.OldFolder, "");  // nothing of the run began
    ::chmod(data.c_str(), 0770);
}

TEST_F(ConvertRun, AFolderWithoutTheProductsFileAsksUntilTheAnswerIsEmpty) {
    screen.text1 = "  " + data + "  ";  // the store's folder holds no old files
    const std::string looked = rt::UCase(data + "\\Products.dbf");
    // The proposed answer unchanged is a file name, not a folder: asked again.
    prompts.ExpectInput(kNotFound).title("File/Path Not Found").answer(looked);
    prompts.ExpectInput(kNotFound).title("File/Path Not Found").answer("");
    EXPECT_EQ(finish(), kZeroResults);
    ASSERT_GE(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[0].defaultText, looked);
    EXPECT_EQ(prompts.shown()[1].defaultText, rt::UCase(looked + "\\Products.dbf"));
}

TEST_F(ConvertRun, TheFolderPromptsAnswerIsTheNewOldFolder) {
    WriteOldFolder();
    screen.text1 = data;
    only({});
    prompts.ExpectInput(kNotFound).answer(old);
    prompts.ExpectBox(kWarning).answer(ui::vbNo);
    EXPECT_EQ(finish(), kZeroResults);  // No to the warning gives up the same way
    EXPECT_EQ(st.OldFolder, old + "\\");
}

TEST_F(ConvertRun, AFolderWithOrWithoutItsFinalSeparatorIsTheSameFolder) {
    WriteOldFolder();
    only({});
    for (const std::string& typed : {old, old + "/", old + "\\"}) {
        screen.text1 = typed;
        EXPECT_EQ(run(), kZeroResults) << typed;  // found at once: no folder prompt; nothing checked
    }
}

TEST_F(ConvertRun, TheUncheckedVersionBoxReadsTvyFilesAndSalesTvyAlways) {
    WriteOldFolder("TVY");
    screen.check2 = false;
    run();
    ASSERT_EQ(screen.meterMessages.size(), 6u);
    const std::string base = rt::UCase(old + "\\");
    EXPECT_EQ(screen.meterMessages[0], "Converting:  " + base + "PRODUCTS.TVY");
    EXPECT_EQ(screen.meterMessages[1], "Converting:  " + base + "CUSTOMER.TVY");
    EXPECT_EQ(screen.meterMessages[2], "Converting:  " + base + "EMPLOYEE.TVY");
    EXPECT_EQ(screen.meterMessages[3], "Converting:  " + base + "LAYAWAY.TVY");
    EXPECT_EQ(screen.meterMessages[4], "Converting:  " + base + "RECEIVE.TVY");
    EXPECT_EQ(screen.meterMessages[5], "Converting:  " + base + "SALES.TVY");
    EXPECT_EQ(screen.meterTitles, std::vector<std::string>(6, "CONVERT"));
    EXPECT_EQ(count("products.mdb", "product1"), 3);
}

TEST_F(ConvertRun, AFullRunAndARerunThatSkipsWhatIsThereAndAddsTheLayawaysAgain) {
    WriteOldFolder();
    EXPECT_EQ(run(),
              "Product Records:  3 records converted,  0 existing records skipped.\n"
              "Employee Records:  1 records converted,  0 existing records skipped.\n"
              "Customer Records:  2 records converted,  0 existing records skipped.\n"
              "A/R Records:  1 records added.\n"
              "Layaway Records:  2 records added.\n"
              "Sales Totals: Converted");
    // The deleted B200 counts nowhere and is not written.
    const auto products = rows("products.mdb", "product1", "[Product Code]", {"Product Code", "Standard Price"});
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0].at("Product Code"), "A100");
    EXPECT_EQ(products[1].at("Product Code"), "C300");
    EXPECT_EQ(products[1].at("Standard Price"), "1250");
    EXPECT_EQ(count("products.mdb", "product2"), 3);

    st = ConvertState();  // a second start of the program
    EXPECT_EQ(run(),
              "Product Records:  0 records converted,  3 existing records skipped.\n"
              "Employee Records:  0 records converted,  1 existing records skipped.\n"
              "Customer Records:  0 records converted,  2 existing records skipped.\n"
              "A/R Records:  1 records added.\n"
              "Layaway Records:  2 records added.\n"
              "Sales Totals: Converted");
    EXPECT_EQ(count("customer.mdb", "layaway"), 4);
    EXPECT_EQ(count("customer.mdb", "receive"), 2);
    EXPECT_EQ(count("customer.mdb", "customer"), 2);
}

TEST_F(ConvertRun, TheMeterMovesInWholePercents) {
    write(OldProducts({Product({{1, "A"}}), Product({{1, "B"}}), Product({{1, "C"}})}), "PRODUCTS.DBF");
    only({1});
    run();
    EXPECT_EQ(screen.bars, (std::vector<int32_t>{33, 66, 100}));
    EXPECT_EQ(screen.hides, 1);

    // 1,000 records: 1 percent for the first nineteen, drawn once.
    FakeScreen bar;
    convert::MeterShow(st, bar, "CONVERT", "Converting:  X", 1000);
    std::vector<int32_t> drawnAt;
    for (int32_t n = 1; n <= 30; ++n) {
        const size_t before = bar.bars.size();
        convert::MeterUpdate(st, bar, n);
        if (bar.bars.size() > before) drawnAt.push_back(n);
    }
    EXPECT_EQ(drawnAt, (std::vector<int32_t>{1, 20, 30}));
    EXPECT_EQ(bar.bars, (std::vector<int32_t>{1, 2, 3}));
    convert::MeterUpdate(st, bar, 1001);  // beyond the total: nothing
    convert::MeterShow(st, bar, "CONVERT", "none", 0);  // no records: no meter
    EXPECT_EQ(bar.bars.size(), 3u);
    EXPECT_EQ(bar.meterTitles.size(), 1u);
}

TEST_F(ConvertRun, EventsRunAtTheirPaceAndEveryRowIsCommitted) {
    write(OldProducts({Product({{1, "A"}}), Product({{1, "B"}}), Product({{1, "C"}})}), "PRODUCTS.DBF");
    only({1});
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record is due
    run();
    rt::ResetSteadyClock();
    EXPECT_EQ(screen.eventRuns, 3);
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(count("products.mdb", "product1"), 3);
}

TEST_F(ConvertRun, ARecordWithABadDateIsNotConvertedAndTheOthersAre) {
    // Record 2's date field names 30 February: the engine cannot read it.
    write(OldLayaways({{"SMITH", "Smith", "A1", "One", "19970131", "1"},
                       {"SMITH", "Smith", "A2", "Two", "19990230", "1"},
                       {"SMITH", "Smith", "A3", "Three", "19990301", "1"},
                       {"*", "SMITH", "Smith", "A4", "Four", "00000000", "1"}}),
          "LAYAWAY.DBF");
    write(OldCustomers({{"SMITH"}}), "CUSTOMER.DBF");
    write(OldProducts({}), "PRODUCTS.DBF");
    only({3, 5});
    const std::string results = run();
    EXPECT_NE(results.find("\nLayaway Records:  2 records added.  1 records not converted.\n"), std::string::npos)
        << results;
    const auto layaways = rows("customer.mdb", "layaway", "[Product Code]", {"Product Code", "Date", "Transaction"});
    ASSERT_EQ(layaways.size(), 2u);
    EXPECT_EQ(layaways[0].at("Product Code"), "A1");
    EXPECT_EQ(layaways[1].at("Product Code"), "A3");
    EXPECT_EQ(layaways[1].at("Transaction"), "Converted");
}

// A disk that fills under the store refuses no record: the table's run ends with the store's box, which says
// why, and no record is counted as not converted (the old file is converted whole once there is room).
TEST_F(ConvertRun, AFullDiskUnderTheStoreEndsTheTableWithItsBoxNotAsARefusedRecord) {
    testsupport::FullStoreDisk disk;
    db::testing::ForgetIdleConnections();
    write(OldProducts({}), "PRODUCTS.DBF");
    write(OldCustomers({{"SMITH", "Smith"}, {"JONES", "Jones"}}), "CUSTOMER.DBF");
    only({3});
    disk.fill(true);
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    prompts.ExpectBox().title("Selvo 2000 Conversion Routines");
    const std::string results = finish();
    disk.fill(false);
    const ui::ShownPrompt& box = prompts.shown()[1];
    EXPECT_EQ(box.text, "Not enough space on disk.\rError: 3026");
    EXPECT_EQ(results.substr(results.find("Customer Records:"), results.find("\nA/R") - results.find("Customer Records:")),
              "Customer Records:  0 records converted,  0 existing records skipped.");
    EXPECT_EQ(count("customer.mdb", "customer"), 0);
}

TEST_F(ConvertRun, ARecordThatCannotBeReadEndsItsTableAndTheResultsSaySo) {
    dbftest::DbfFile f = OldProducts({Product({{1, "A"}}), Product({{1, "B"}})});
    f.recordLength = 5000;  // past the longest record the engine reads
    f.endOfFileMark = false;
    // The file holds both records whole at that length.
    testsupport::WriteBytes(old + "/PRODUCTS.DBF", f.bytes() + std::string(2 * 5000, ' '));
    only({1});
    const std::string results = run();
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  0 records converted,  0 existing records skipped. Reading stopped at record 1. "
              "PRODUCTS.DBF could not be read (error 118): its header gives its records a length of 5000 bytes, which "
              "no table of the older family has.");
}

// Files that end before the records their headers count: what lies whole in the file is converted, a
// record the end cuts short is counted and named, and no record is made up of the missing bytes.
TEST_F(ConvertRun, FilesShorterThanTheirHeadersSayConvertWhatTheyHold) {
    dbftest::DbfFile products = OldProducts({Product({{1, "A100"}, {6, "1.00"}}), Product({{1, "B200"}, {6, "2.00"}})});
    products.recordCount = 0x7FFFFFFF;
    write(products, "PRODUCTS.DBF");
    write(OldCustomers({{"SMITH", "Smith"}}), "CUSTOMER.DBF");
    dbftest::DbfFile layaways = OldLayaways({{"SMITH", "Smith", "A1", "One", "19970131", "1"},
                                             {"SMITH", "Smith", "A2", "Two", "19970131", "2"},
                                             {"SMITH", "Smith", "A3", "Three", "19970131", "3"}});
    layaways.recordCount = 6;
    layaways.endOfFileMark = false;
    std::string bytes = layaways.bytes();
    bytes.resize(bytes.size() - 4);  // record 3 loses its quantity's last bytes
    testsupport::WriteBytes(old + "/LAYAWAY.DBF", bytes);
    dbftest::DbfFile receivables = OldReceivables({{"SMITH", "Smith", "19970105", "0", "25.00", "INV 1"},
                                                   {"SMITH", "Smith", "19970106", "0", "5.00", "INV 2"}});
    receivables.recordCount = 300;
    write(receivables, "RECEIVE.DBF");
    only({1, 3, 4, 5});
    EXPECT_EQ(run(),
              "Product Records:  2 records converted,  0 existing records skipped. Reading stopped at record 3: "
              "PRODUCTS.DBF ends before the 2147483647 records its header counts.\n"
              "Employee Records:  0 records converted,  0 existing records skipped.\n"
              "Customer Records:  1 records converted,  0 existing records skipped.\n"
              "A/R Records:  2 records added. Reading stopped at record 3: RECEIVE.DBF ends before the 300 records its "
              "header counts.\n"
              "Layaway Records:  2 records added.  1 records not converted. Reading stopped at record 3: "
              "LAYAWAY.DBF ends inside it, before the 6 records its header counts.\n"
              "Sales Totals: Failed");
    EXPECT_EQ(count("products.mdb", "product1"), 2);
    EXPECT_EQ(count("customer.mdb", "receive"), 2);
    const auto layawayRows = rows("customer.mdb", "layaway", "[Product Code]", {"Product Code", "Quantity"});
    EXPECT_EQ(layawayRows, (std::vector<std::map<std::string, std::string>>{
                               {{"Product Code", "A1"}, {"Quantity", "1"}}, {{"Product Code", "A2"}, {"Quantity", "2"}}}));
    // The meter counts the records read.
    EXPECT_EQ(screen.bars, (std::vector<int32_t>{50, 100, 100, 50, 100, 50, 100}));
}

// Headers that lie about their records, written as bytes: a count with its top bit set is as large as it
// reads (the records the file holds are converted and the note says where it ended), and a count of 0
// with records behind it or a record length of 0 is told, not taken for an empty table.
TEST_F(ConvertRun, HeaderCountsAndLengthsThatLieAreTold) {
    const std::string first = "Product Records: ";
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;  // in place of the header's bytes from `at`
        std::string results;
        int converted;
    } cases[] = {
        {"a count of ff ff ff ff", 4, std::string("\xFF\xFF\xFF\xFF", 4),
         first + " 3 records converted,  0 existing records skipped. Reading stopped at record 4: PRODUCTS.DBF ends "
                 "before the 4294967295 records its header counts.",
         3},
        {"a count of 00 00 00 80", 4, std::string("\x00\x00\x00\x80", 4),
         first + " 3 records converted,  0 existing records skipped. Reading stopped at record 4: PRODUCTS.DBF ends "
                 "before the 2147483648 records its header counts.",
         3},
        {"a count of ff ff ff 7f", 4, std::string("\xFF\xFF\xFF\x7F", 4),
         first + " 3 records converted,  0 existing records skipped. Reading stopped at record 4: PRODUCTS.DBF ends "
                 "before the 2147483647 records its header counts.",
         3},
        {"a count of 0", 4, std::string("\x00\x00\x00\x00", 4),
         first + " 0 records converted,  0 existing records skipped. Nothing was read: PRODUCTS.DBF's header counts no "
                 "record, but 3 whole records follow it.",
         0},
        {"a record length of 0", 10, std::string("\x00\x00", 2),
         first + " 0 records converted,  0 existing records skipped. Nothing was read: PRODUCTS.DBF's header gives its "
                 "records a length of 0.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case a run of its own on an empty product table.
        std::destroy_at(&st);
        std::construct_at(&st);
        db::Database d = open("products.mdb");
        d.Execute("DELETE FROM [product2]");
        d.Execute("DELETE FROM [product1]");
        d.Close();
        dbftest::DbfFile f = OldProducts({Product({{1, "A100"}}), Product({{1, "B200"}}), Product({{1, "C300"}})});
        f.endOfFileMark = false;
        std::string bytes = f.bytes();
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        testsupport::WriteBytes(old + "/PRODUCTS.DBF", bytes);
        only({1});
        const std::string results = run();
        EXPECT_EQ(results.substr(0, results.find('\n')), c.results);
        EXPECT_EQ(count("products.mdb", "product1"), c.converted);
    }
}

// A record of nothing but zero bytes (the tail of a file that was never written: a count of 10 and 7 such
// records after 3 real ones) is no record: never a product or a customer whose code is zero bytes, counted
// and named in the results.
TEST_F(ConvertRun, ZeroFilledRecordsAreNoRecordsAndAreTold) {
    dbftest::DbfFile products = OldProducts({Product({{1, "A100"}}), Product({{1, "B200"}}), Product({{1, "C300"}})});
    dbftest::DbfFile customers = OldCustomers({{"K1", "Lee"}, {"K2", "Ng"}, {"K3", "Roe"}});
    for (dbftest::DbfFile* f : {&products, &customers}) {
        const size_t length = f->records[0].size();
        for (int i = 0; i < 7; ++i) f->records.push_back(std::string(length, '\0'));
    }
    write(products, "PRODUCTS.DBF");
    write(customers, "CUSTOMER.DBF");
    only({1, 3});
    const std::string results = run();
    const std::string told = "  7 records hold nothing but zero bytes and were passed over as no records (the first "
                             "is record 4).";
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  3 records converted,  0 existing records skipped." + told);
    EXPECT_NE(results.find("Customer Records:  3 records converted,  0 existing records skipped." + told + "\n"),
              std::string::npos)
        << results;
    EXPECT_EQ(count("products.mdb", "product1"), 3);
    EXPECT_EQ(count("customer.mdb", "customer"), 3);
}

TEST_F(ConvertRun, AProductRowTheStoreRefusesIsNotConverted) {
    write(OldProducts({Product({{1, "A100"}}), Product({{1, "BAD"}}), Product({{1, "C300"}})}), "PRODUCTS.DBF");
    Refuse(data + "/store.db", "product1", "INSERT", "NEW.[Product Code] = 'BAD'");
    only({1});
    const std::string results = run();
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  2 records converted,  0 existing records skipped.  1 records not converted.");
    EXPECT_EQ(count("products.mdb", "product1"), 2);
}

TEST_F(ConvertRun, AFolderWithoutAStoreShowsEachTablesBoxAndWritesNothing) {
    WriteOldFolder();
    const std::string empty = (tmp.path() / "nostore").string();
    std::filesystem::create_directories(empty);
    screen.text2 = empty;
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    for (int i = 0; i < 6; ++i) prompts.ExpectBox().title(convert::kCaption).buttons(ui::vbOKOnly);
    EXPECT_EQ(finish(), kZeroResults);
    for (size_t i = 1; i <= 6; ++i) {
        const std::string& text = prompts.shown()[i].text;
        EXPECT_NE(text.find("\rError: 3024"), std::string::npos) << text;
    }
    EXPECT_TRUE(screen.meterMessages.empty());
}

TEST_F(ConvertRun, ANewFolderNamedWithADriveLetterIsNotFound) {
    WriteOldFolder();
    screen.text2 = "c:\\dorvan32\\Posdata";
    only({1});
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    prompts.ExpectBox().title(convert::kCaption);
    EXPECT_EQ(finish(), kZeroResults);
}

}  // namespace
