// The product and customer import's runs: how items become fields, duplicates, Merge and Replace, a
// short last record, another program holding the database, another station recording through a Replace,
// and a Replace killed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/delimited.h"
#include "integrator/exportrun.h"
#include "integrator/importrun.h"
#include "platform/runtime/errors.h"
#include "tests/integrator/fixture.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(hold_products) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

// Its bound is long beside a batch: a wait of a batch on a loaded machine is no refusal, a store held
// through the whole run is.
POS_TEST_CHILD(recorder) { return testsupport::RecordUntilTold(args.at(0), 5000); }

POS_TEST_CHILD(store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

POS_TEST_CHILD(products_open) { return testsupport::HoldDatabaseOpen(args.at(0)); }

// The integrator in another process: a Replace of product1 by the file args[1] (code, description,
// price), saying "batch" between its batches and "done" at the end. Its steady clock moves by the call, so
// a batch ends every fifty records or so however fast the machine writes them.
POS_TEST_CHILD(replace_importer) {
    store::RegisterWithLayer();
    testsupport::SteppedSteadyClock clock(0.001);
    ui::test::PromptScript prompts;
    IntegratorState st;
    integrator::SetDataPath(st, args.at(0));
    struct Saying : integrator::ImportScreen {
        void ShowCounts(int32_t, int32_t) override {}
        void LetEventsRun() override { testsupport::ChildSay("batch"); }
    } screen;
    integrator::ImportRequest r;
    r.positions = {1, 2, 3};
    r.replace = true;
    suite::fieldcount(args.at(1), "Import Utility", r.fieldCount, st.CountFailed);
    files::FileTable t;
    suite::OpenDelimited(t, args.at(1), 1);
    const integrator::ImportOutcome out = integrator::doimportproduct(st, r, t, 1, screen);
    testsupport::ChildSay(out.failed ? "failed" : "done");
    return 0;
}

// Another program trying to open the database once: "opened", or the error number.
POS_TEST_CHILD(try_products) {
    store::RegisterWithLayer();
    try {
        db::DBEngine::Workspaces(0).OpenDatabase(args.at(0)).Close();
        testsupport::ChildSay("opened");
    } catch (const rt::RuntimeError& e) {
        testsupport::ChildSay(std::to_string(e.number()));
    }
    return 0;
}

namespace {

using Row = std::map<std::string, std::string>;

struct ImportFakeScreen : integrator::ImportScreen {
    int events = 0;
    std::function<void()> onEvents;
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {
        ++events;
        if (onEvents) onEvents();
    }
};

class Import : public IntegratorTest {
protected:
    ImportFakeScreen screen;

    // Runs the import of `bytes` with positions for targets 0, 1, 2 ... as given.
    integrator::ImportOutcome run(const std::string& bytes, std::vector<int16_t> positions, bool replace,
                                  int16_t mode = 0) {
        const std::string path = file("import.txt", bytes);
        int16_t count = 0;
        suite::fieldcount(path, "Import Utility", count, st.CountFailed);
        integrator::ImportRequest r;
        for (size_t i = 0; i < positions.size(); ++i) r.positions[i] = positions[i];
        r.fieldCount = count;
        r.replace = replace;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        st.ImportMode = mode;
        auto out = mode == 1 ? integrator::doimportcustomer(st, r, t, 1, screen)
                             : integrator::doimportproduct(st, r, t, 1, screen);
        EXPECT_FALSE(t.IsOpen(1));
        return out;
    }

    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (Row& r : products()) out.push_back(r["Product Code"]);
        return out;
    }

    // The tables of the store file whose names are none of the catalogue's (a copy or replaced rows left).
    std::vector<std::string> strayTables() const {
        std::vector<std::string> out;
        sqlite3* h = nullptr;
        sqlite3_open_v2((data + "store.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%~%' "
                              "AND name NOT LIKE '~pos%'", -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        sqlite3_close(h);
        return out;
    }

    std::vector<Row> products() const {
        return rows("products.mdb", "product1", "Product Code",
                    {"Product Code", "Description One", "Description Two", "Standard Price", "Tax Code",
                     "Standard Sales Qty"});
    }
};

TEST_F(Import, ProductItemsBecomeFields) {
    const std::string thirty = "Twenty-five characters..Extra";  // 29
    auto out = run("\"ABC-1\",\"" + thirty + "X\",\"$1,250.00\"\r\n"
                   "\"12345678901234567890\",Short,abc\r\n"
                   "\"12345678901234560000\",Other,1\r\n"
                   "\"  \",Empty code,2\r\n",
                   {1, 2, 3}, false);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 2);
    EXPECT_EQ(out.duplicates, 2);  // the same first 16 characters, and an empty code
    EXPECT_EQ(products(), (std::vector<Row>{
                              {{"Product Code", "1234567890123456"}, {"Description One", "Short"},
                               {"Description Two", ""}, {"Standard Price", "0"}, {"Tax Code", "0"},
                               {"Standard Sales Qty", "1"}},
                              {{"Product Code", "ABC-1"}, {"Description One", "Twenty-five characters..E"},
                               {"Description Two", "xtraX"}, {"Standard Price", "1250"}, {"Tax Code", "0"},
                               {"Standard Sales Qty", "1"}},
                          }));
}

TEST_F(Import, TheLowestTargetTakesAPositionNamedTwice) {
    auto out = run("A1,Widget\r\n", {1, 1}, false);
    EXPECT_EQ(out.imported, 1);
    ASSERT_EQ(products().size(), 1u);
    EXPECT_EQ(products()[0]["Product Code"], "A1");
    EXPECT_EQ(products()[0]["Description One"], "");
}

TEST_F(Import, MergeAddsNoCodeThatIsThere) {
    addProduct("A1", "Old one", Money::fromWhole(5));
    addProduct("A2", "Old two", Money::fromWhole(6));
    auto out = run("A1,New one,9\r\nA2,New two,9\r\n", {1, 2, 3}, false);
    EXPECT_EQ(out.imported, 0);
    EXPECT_EQ(out.duplicates, 2);
    EXPECT_EQ(products()[0]["Description One"], "Old one");
    EXPECT_EQ(products()[1]["Standard Price"], "6");
}

TEST_F(Import, ReplaceLeavesExactlyTheFilesRowsAndProductTwoAsItWas) {
    addProduct("OLD1", "Old one", Money::fromWhole(5));
    addProduct("B2", "Old B2", Money::fromWhole(6));
    auto out = run("B1,One,1\r\nB2,Two,2\r\nB3,Three,3\r\n", {1, 2, 3}, true);
    EXPECT_EQ(out.imported, 3);
    std::vector<std::string> codes;
    for (Row& r : products()) codes.push_back(r["Product Code"]);
    EXPECT_EQ(codes, (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_EQ(products()[1]["Description One"], "Two");
    EXPECT_EQ(rows("products.mdb", "product2", "Product Code", {"Product Code"}),
              (std::vector<Row>{{{"Product Code", "B2"}}, {{"Product Code", "OLD1"}}}));
}

// product1's definitions in the store file as the programs rely on them: its table, checks, triggers and
// indexes (a copy's names, "product1~new~2...", read as the table's own) and the layer's description of
// its fields and indexes, one line each.
std::vector<std::string> ProductDefinitions(const std::string& storeFile) {
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    sqlite3_open_v2(storeFile.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    const char* queries[] = {
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'product1'",
        "SELECT * FROM \"~pos_tables\" WHERE tbl = 'product1'",
        "SELECT * FROM \"~pos_fields\" WHERE tbl = 'product1'",
        "SELECT * FROM \"~pos_indexes\" WHERE tbl = 'product1'",
    };
    for (const char* sql : queries) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &q, nullptr) != SQLITE_OK) out.push_back(std::string("failed: ") + sql);
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(q); ++i) {
                const unsigned char* v = sqlite3_column_text(q, i);
                line += (i ? " | " : "") + std::string(v ? reinterpret_cast<const char*>(v) : "NULL");
            }
            for (size_t at = line.find("product1~new~"); at != std::string::npos; at = line.find("product1~new~", at)) {
                size_t end = at + 13;
                while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
                line.erase(at + 8, end - at - 8);
            }
            out.push_back(line);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(h);
    std::sort(out.begin(), out.end());
    return out;
}

// After Replace and Merge runs product1 is defined exactly as in a new store: every check, trigger and
// index in place, and the layer's description of it the same.
TEST_F(Import, ProductOneIsDefinedAsInANewStoreAfterEveryRun) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the definitions read are the store file's";
    const std::vector<std::string> fresh = ProductDefinitions(data + "store.db");
    // The table, its 2 triggers and 5 indexes; its line in the tables' list, its 48 fields and 5 indexes.
    ASSERT_EQ(fresh.size(), 62u);
    addProduct("OLD1", "Old one", Money::fromWhole(5));
    const struct {
        const char* file;
        bool replace;
    } runs[] = {{"R1,One,1\r\nR2,Two,2\r\n", true},
                {"M1,One,1.255\r\nR1,Again,3\r\n", false},
                {"S1,One,1\r\n", true},
                {"S2,Two,2\r\n", true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.file);
        const integrator::ImportOutcome out = run(r.file, {1, 2, 3}, r.replace);
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(ProductDefinitions(data + "store.db"), fresh);
        EXPECT_EQ(strayTables(), std::vector<std::string>{});
    }
    EXPECT_EQ(codes(), (std::vector<std::string>{"S2"}));
}

// A Replace whose records give no row (every code empty: the code's position names an empty column)
// leaves the table as it was, in both imports, and says why.
TEST_F(Import, AReplaceThatWouldEmptyTheTableChangesNothing) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    const auto before = products();
    prompts.ExpectBox("No record of the import file has a code, and replacing the database with none would leave "
                      "the table empty.  Nothing has been changed.")
        .title("Importing")
        .icon(ui::Icon::Critical);
    auto out = run(",One,1\r\n\"  \",Two,2\r\n", {1, 2, 3}, true);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.imported, 0);
    EXPECT_EQ(out.duplicates, 2);
    EXPECT_EQ(products(), before);
    EXPECT_EQ(prompts.pending(), 0u);
    // A Merge of the same file adds nothing, as before.
    out = run(",One,1\r\n", {1, 2, 3}, false);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(products(), before);
}

// The store's own database chosen as the file to import: refused as it is opened, before anything reads
// its pages (a Replace took its 1,576 "records" of pages in place of the customers).
TEST_F(Import, TheStoresOwnDatabaseIsNoImportFile) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server keeps no database file in its folder";
    const auto before = rows("customer.mdb", "customer", "Customer Code", {"Customer Code", "Last Name"});
    const std::string path = data + "store.db";
    prompts.ExpectBox(path + " is a database, not a text file: it is not read.")
        .title("Import Utility")
        .icon(ui::Icon::Information);
    int16_t count = 0;
    st.CountFailed = 0;
    suite::fieldcount(path, "Import Utility", count, st.CountFailed);
    prompts.verify();
    EXPECT_EQ(st.CountFailed, -1);
    files::FileTable t;
    EXPECT_THROW(suite::OpenDelimited(t, path, 1), rt::RuntimeError);
    EXPECT_FALSE(t.IsOpen(1));
    EXPECT_EQ(rows("customer.mdb", "customer", "Customer Code", {"Customer Code", "Last Name"}), before);
}

TEST_F(Import, AShortLastRecordStopsTheRunWithItsCodeAndNumber) {
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Replace" : "Merge");
        IntegratorState fresh;
        st = fresh;
        integrator::SetDataPath(st, app);
        {
            db::Database d = open("products.mdb");
            d.Execute("DELETE FROM [product1]");
            d.Execute("DELETE FROM [product2]");
            d.Close();
        }
        addProduct("KEEP", "Kept", Money::fromWhole(1));
        prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: C3\rRecord Number: 3")
            .title("Error")
            .icon(ui::Icon::Exclamation);
        auto out = run("C1,One,1\r\nC2,Two,2\r\nC3,Three\r\n", {1, 2, 3}, replace);
        EXPECT_TRUE(out.failed);
        std::vector<std::string> codes;
        for (Row& r : products()) codes.push_back(r["Product Code"]);
        if (replace)
            EXPECT_EQ(codes, (std::vector<std::string>{"KEEP"}));  // rolled back whole
        else
            EXPECT_EQ(codes, (std::vector<std::string>{"C1", "C2", "KEEP"}));
    }
}

TEST_F(Import, SpreadsheetFilesImportTheirRecordsAndNoOther) {
    const char* const files[] = {
        "C1,One,1\r\n\r\nC2,Two,2\r\n",                            // an empty line between
        "C1,One,1\r\n  \t \r\nC2,Two,2\r\n",                      // a line of blanks
        "C1,One,1\r\nC2,Two,2\r\n\r\n",                            // a trailing empty line
        "\r\n\"C1\",\"One\",\"1\"\r\n\r\nC2,Two,2\r\n \r\n\r\n",  // all of them
    };
    for (bool replace : {false, true})
        for (const char* bytes : files) {
            SCOPED_TRACE(std::string(replace ? "Replace " : "Merge ") + bytes);
            {
                db::Database d = open("products.mdb");
                d.Execute("DELETE FROM [product1]");
                d.Execute("DELETE FROM [product2]");
                d.Close();
            }
            auto out = run(bytes, {1, 2, 3}, replace);
            EXPECT_FALSE(out.failed);
            EXPECT_EQ(out.imported, 2);
            EXPECT_EQ(out.duplicates, 0);
            EXPECT_EQ(rows("products.mdb", "product1", "Product Code", {"Product Code", "Description One", "Standard Price"}),
                      (std::vector<Row>{{{"Product Code", "C1"}, {"Description One", "One"}, {"Standard Price", "1"}},
                                        {{"Product Code", "C2"}, {"Description One", "Two"}, {"Standard Price", "2"}}}));
        }
}

TEST_F(Import, CustomersExportedThenImportedComeBackAsTheyWere) {
    struct Customer {
        const char *code, *first, *last, *company;
    };
    // Commas, quotes, blanks after a comma, accents (Windows-1252 in the file), a company of two lines
    // (written inside its quotes as it stands). Blanks round a whole value are dropped by the export and
    // the import alike.
    const Customer customers[] = {
        {"C1", "Ann", "O'Hara, Jr.", "Widget, large \"XL\""},
        {"C2", "\"Bo\"", "Smith,   Wesson", "\"\"Quoted\"\" twice"},
        {"C3", "Zo\u00EB", "M\u00FCller-L\u00FCdenscheidt", "Caf\u00E9 \"Cr\u00E8me\", Ltd"},
        {"C4", "Al", "Plain", "Shop \""},
        {"C5", "Di", "Line", "Upstairs,\r\n\"Suite\" 5"},
        {"C6", "Ed", "Feed", "Caf\u00E9\nNord"},
    };
    for (const Customer& c : customers) addCustomer(c.code, c.first, c.last, c.company);
    const std::vector<std::string> fields = {"Customer Code", "First Name", "Last Name", "Company",
                                             "Address",       "City",       "State",     "Postal Code"};
    const auto before = rows("customer.mdb", "customer", "Customer Code", fields);
    ASSERT_EQ(before.size(), 6u);
    EXPECT_EQ(before[0].at("Company"), "Widget, large \"XL\"");
    EXPECT_EQ(before[4].at("Company"), "Upstairs,\r\n\"Suite\" 5");

    struct NoScreen : integrator::ExportScreen {
        void ShowRecordNumber(int32_t) override {}
        void LetEventsRun() override {}
    } exportScreen;
    st.ExportPath = tmp / "customers.csv";
    ASSERT_EQ(integrator::ExportCustomers(st, exportScreen), 6);
    const std::string exported = testsupport::ReadBytes(st.ExportPath);
    EXPECT_NE(exported.find("\"C5\",\"Di\",\"Line\",\"Upstairs,\r\n\"\"Suite\"\" 5\",\"1 Main St\""), std::string::npos);
    EXPECT_NE(exported.find("\"Caf\xE9\nNord\""), std::string::npos);
    {
        db::Database d = open("customer.mdb");
        d.Execute("DELETE FROM [customer]");
        d.Close();
    }
    auto out = run(exported, {1, 3, 2, 4, 5, 6, 7, 8}, false, 1);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 6);
    EXPECT_EQ(rows("customer.mdb", "customer", "Customer Code", fields), before);
}

TEST_F(Import, CustomerItemsAreCutToTheirFields) {
    const std::string l40 = "1234567890123456789012345678901234567890";
    auto out = run(l40 + "," + l40 + "," + l40 + "," + l40 + "," + l40 + "," + l40 + "," + l40 + "," + l40 + "," +
                       l40 + ",\"$2,000.50\"\r\n",
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, 1);
    EXPECT_EQ(out.imported, 1);
    const auto got = rows("customer.mdb", "customer", "Customer Code",
                          {"Customer Code", "Last Name", "First Name", "Company", "Address", "City", "State",
                           "Postal Code", "Phone", "Life Sales", "Auto Tax Code"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Row{{"Customer Code", l40.substr(0, 25)}, {"Last Name", l40.substr(0, 25)},
                           {"First Name", l40.substr(0, 15)}, {"Company", l40.substr(0, 30)},
                           {"Address", l40.substr(0, 30)}, {"City", l40.substr(0, 20)}, {"State", "12345"},
                           {"Postal Code", l40.substr(0, 15)}, {"Phone", l40.substr(0, 20)},
                           {"Life Sales", "2000.5"}, {"Auto Tax Code", "False"}}));
}

TEST_F(Import, ADatabaseHeldElsewhereFailsAtOnceAndChangesNothing) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    testsupport::Child holder("hold_products", {data + "products.mdb"});
    ASSERT_EQ(holder.readLine(), "held");
    prompts.ExpectBox("Couldn't use '" + dbPath("products.mdb") +
                      "'; file already in use.\rError -  3045\r\rProduct Code: \rRecord Number: 1")
        .title("Error");
    auto out = run("N1,New,1\r\n", {1, 2, 3}, true);
    EXPECT_TRUE(out.failed);
    holder.writeLine("go");
    holder.wait();
    ASSERT_EQ(products().size(), 1u);
    EXPECT_EQ(products()[0]["Product Code"], "KEEP");
}

TEST_F(Import, NoOtherProgramOpensTheDatabaseWhileAMergeRuns) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += "M" + std::to_string(i) + ",Item,1\r\n";
    std::vector<std::string> answers;
    screen.onEvents = [&] {
        if (!answers.empty()) return;
        testsupport::Child other("try_products", {data + "products.mdb"});
        answers.push_back(other.readLine());
        other.wait();
    };
    testsupport::SteppedSteadyClock clock(0.0005);
    auto out = run(bytes, {1, 2, 3}, false);
    EXPECT_EQ(out.imported, 3000);
    ASSERT_GE(screen.events, 1);  // batches let events run between them
    EXPECT_EQ(answers, (std::vector<std::string>{"3045"}));
}

TEST_F(Import, AnotherStationRecordsThroughAReplaceWithoutALock) {
    addProduct("OLD1", "Old one", Money::fromWhole(5));
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "R" + std::to_string(i) + ",Item,1\r\n";
    testsupport::Child station("recorder", {app + "/posdata"});
    ASSERT_EQ(station.readLine(), "recording");
    std::vector<int64_t> recorded;  // the other station's writes so far, at each pause between batches
    screen.onEvents = [&] { recorded.push_back(testsupport::RecordedSoFar(app + "/posdata")); };
    testsupport::SteppedSteadyClock clock(0.0005);
    const integrator::ImportOutcome out = run(bytes, {1, 2, 3}, true);
    station.writeLine("stop");
    const std::string said = station.readLine();
    EXPECT_EQ(station.wait(), 0);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.imported, 20000);
    // Every write of the other station went through, none waited past its bound.
    EXPECT_NE(said.find(" refused:"), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.find(" refused:")), " refused:");
    // It wrote between the run's batches, not only once the run had ended.
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_GT(recorded.back(), recorded.front());
    EXPECT_EQ(products().size(), 20000u);
}

// Prompts that do something of the test's as each box shows, before it is answered as scripted.
struct PromptsWithActions : ui::ScriptedPrompts {
    PromptsWithActions() : ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; }) {}
    std::vector<std::function<void()>> onBox;
    int doMsgBox(const BoxRequest& box) override {
        if (!onBox.empty()) {
            const std::function<void()> action = onBox.front();
            onBox.erase(onBox.begin());
            action();
        }
        return ScriptedPrompts::doMsgBox(box);
    }
};

// Another station holds the store when a batch comes: the lock box shows with products.mdb let go (another
// program opens it then; the test's guard fails any box while it is held), Retry takes it back, and a
// program that has it open by then gives the box of a database in use, with Retry. Every record lands once.
TEST_F(Import, ALockBoxLetsGoOfTheDatabaseAndRetryTakesItBack) {
    addProduct("OLD1", "Old one", Money::fromWhole(5));
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Replace" : "Merge");
        std::string bytes;
        for (int i = 0; i < 12; ++i) bytes += "B" + std::to_string(10 + i) + ",Item,1\r\n";
        int calls = 0;
        rt::SetSteadyClock([&] { return 0.04 * ++calls; });  // a batch is due every third record or so
        std::optional<testsupport::Child> writer, opener;
        screen.onEvents = [&] {
            if (writer) return;
            writer.emplace("store_writer", std::vector<std::string>{data + "QBImport.MDB"});
            ASSERT_EQ(writer->readLine(), "held");
            db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        };
        PromptsWithActions boxes;
        ui::ScopedPromptService scope(boxes);
        st.Station.MessageTitle = "Data Integrator";
        const std::string title = replace ? "Data Integrator" : "Error";
        boxes.onBox.push_back([&] {
            testsupport::Child other("try_products", {data + "products.mdb"});
            EXPECT_EQ(other.readLine(), "opened");
            other.wait();
            opener.emplace("products_open", std::vector<std::string>{data + "products.mdb"});
            ASSERT_EQ(opener->readLine(), "held");
            writer->writeLine("go");
            EXPECT_EQ(writer->wait(), 0);
        });
        boxes.ExpectBox("Couldn't update; currently locked by user 'Admin' on machine 'another station'.")
            .title(title)
            .buttons(ui::vbRetryCancel)
            .answer(ui::vbRetry);
        boxes.onBox.push_back([&] {
            opener->writeLine("go");
            EXPECT_EQ(opener->wait(), 0);
        });
        boxes.ExpectBox("Couldn't use '" + dbPath("products.mdb") + "'; file already in use.")
            .title(title)
            .buttons(ui::vbRetryCancel)
            .answer(ui::vbRetry);
        const integrator::ImportOutcome out = run(bytes, {1, 2, 3}, replace);
        rt::ResetSteadyClock();
        db::ResetWaitBounds();
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.imported, 12);
        EXPECT_EQ(boxes.shown().size(), 2u);
        // Merge keeps OLD1 beside the new rows; Replace then leaves the file's rows alone.
        std::vector<std::string> want;
        for (int i = 0; i < 12; ++i) want.push_back("B" + std::to_string(10 + i));
        if (!replace) want.push_back("OLD1");
        EXPECT_EQ(codes(), want);
    }
}

TEST_F(Import, AReplaceFailingAfterManyBatchesLeavesTheTableAsItWas) {
    addProduct("KEEP", "Kept", Money::fromWhole(1));
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "F" + std::to_string(i) + ",Item,1\r\n";
    bytes += "F20000,Short\r\n";
    prompts.ExpectBox("Input past end of file\rError -  62\r\rProduct Code: F20000\rRecord Number: 20001")
        .title("Error");
    testsupport::SteppedSteadyClock clock(0.0005);
    const integrator::ImportOutcome out = run(bytes, {1, 2, 3}, true);
    EXPECT_TRUE(out.failed);
    EXPECT_GE(screen.events, 2);  // batches were committed into the copy before the failure
    EXPECT_EQ(codes(), (std::vector<std::string>{"KEEP"}));
    if (!testsupport::OnServerStore()) { EXPECT_EQ(strayTables(), std::vector<std::string>{}); }
}

TEST_F(Import, AReplaceKilledAnywhereLeavesTheOldRowsAndTheNextOneClearsWhatItLeft) {
    addProduct("OLD1", "Old one", Money::fromWhole(5));
    addProduct("OLD2", "Old two", Money::fromWhole(6));
    std::string bytes;
    for (int i = 0; i < 60000; ++i) bytes += "K" + std::to_string(i) + ",Item,1\r\n";
    const std::string path = file("big.txt", bytes);
    // Killed as it starts, after its first batch, and after some more: each time in the middle of its
    // writing, the copy made or not.
    for (int batches : {0, 1, 5}) {
        SCOPED_TRACE(batches);
        testsupport::Child importer("replace_importer", {app, path});
        for (int i = 0; i < batches; ++i) ASSERT_EQ(importer.readLine(), "batch");
        importer.kill(9);
        importer.wait();
        EXPECT_EQ(codes(), (std::vector<std::string>{"OLD1", "OLD2"}));
    }
    const integrator::ImportOutcome out = run("N1,New,1\r\n", {1, 2, 3}, true);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(codes(), (std::vector<std::string>{"N1"}));
    if (!testsupport::OnServerStore()) { EXPECT_EQ(strayTables(), std::vector<std::string>{}); }
}

}  // namespace
