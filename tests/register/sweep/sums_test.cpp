// The store's own sums (sweep/sums.h) on the register's work: the installed sample store as laid, after the
// register's real work, and each kind of break found with its line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "register/payments/paidout.h"
#include "register/sales/serial.h"
#include "register/sales/tpast.h"
#include "tests/register/sweep/station.h"
#include "tests/support/sweep/sums.h"

namespace {

using register_sweep::Station;
using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

// A run's places under a temporary folder, the store laid as `lay` lays it and kept as it stood in `before`.
struct Laid {
    // `lay` runs to its end before the copy is taken, so a sale that LaySale makes belongs to the
    // starting store and the sums judge only what comes after it.
    explicit Laid(void (*lay)(sweep::Places&)) {
        at.root = dir.path();
        at.program = at.root / "app";
        at.data = at.program / "posdata";
        at.out = at.root / "out";
        fs::create_directories(at.out);
        lay(at);
        fs::create_directories(before);
        fs::copy_file(at.data / "store.db", before / "store.db");
    }
    // Each call compares with the same copy kept at the start, so a second call in one run covers
    // all the work since then, not just the last step.
    std::vector<std::string> sums() const { return sweep::StoreSums(before, at.data); }

    // Writes into the store as another program would (its date function a stand-in: the statements below
    // write no dates that need it).
    void write(const std::string& sql) const {
        sqlite3* h = nullptr;
        // The ASSERT leaves only this method; the test that called it goes on. Naming the "unix"
        // file system keeps the connection from depending on which one is the process's default.
        ASSERT_EQ(sqlite3_open_v2((at.data / "store.db").c_str(), &h, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
        // SQLite keeps such a function per connection and looks it up when it compiles a
        // statement, so it has to be registered on this handle before sqlite3_exec.
        sqlite3_create_function(
            h, "pos_store_date", 2, SQLITE_UTF8, nullptr,
            [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_value(c, v[0]); }, nullptr, nullptr);
        char* error = nullptr;
        // An EXPECT rather than an ASSERT, so that a failed statement still reaches the lines that
        // free the message and close the handle.
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(h);
    }

    // One figure of the store now, as text, to tell that the work was done.
    std::string read(const std::string& sql) const {
        sqlite3* h = nullptr;
        // Stays as the answer when the open, the prepare or the first step fails or no row comes,
        // so such a failure shows up as a mismatch in the caller's comparison.
        std::string out = "(none)";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_open_v2((at.data / "store.db").c_str(), &h, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK &&
            sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The text was copied into `out` first, since SQLite's pointer ends with the statement;
        // the statement goes before the handle because sqlite3_close refuses while one is
        // outstanding. Finalizing a null statement does nothing.
        sqlite3_finalize(s);
        sqlite3_close(h);
        return out;
    }

    // Must stay declared ahead of `before`, whose initializer calls dir.path().
    testsupport::TempDir dir;
    sweep::Places at;
    fs::path before = dir.path() / "before";
};

// The station is local, so its register is unloaded on return and the caller reads the store after
// that.
void Sale(sweep::Places& at) {
    sweep::Person person;
    Station r(at, person);
    ASSERT_TRUE(r.up());
    r.enter("1002");
    r.tender(person, "4.00");
    EXPECT_THAT(person.problems(), IsEmpty());
}

TEST(Sums, TheLaidStoresAddUp) {
    for (auto kind : {testsupport::StoreKind::Sample, testsupport::StoreKind::Installed}) {
        testsupport::TempDir dir;
        testsupport::CopyStore(kind, dir.path() / "app");
        const fs::path data = dir.path() / "app" / "posdata";
        // The store set against itself has moved nothing, so a line here could only come from
        // figures that disagree within the laid store.
        EXPECT_THAT(sweep::StoreSums(data, data), IsEmpty());
    }
}

// The register's own work, clean: each adds up from the store it started on.
TEST(Sums, TheRegistersWorkAddsUp) {
    {
        SCOPED_TRACE("a sale in cash");
        Laid run(register_sweep::Lay);
        Sale(run.at);
        // group_concat joins every number in the log, so this also shows that no second
        // transaction was recorded.
        EXPECT_EQ(run.read("SELECT group_concat([Transaction Number]) FROM [Transaction Log]"), "000001");
        EXPECT_THAT(run.sums(), IsEmpty());
    }
    {
        SCOPED_TRACE("a kit, a carry-along and a product sold together, and a paid out");
        Laid run(register_sweep::Lay);
        sweep::Person person;
        {
            // The inner block ends the register before the store is read below; `person` stands
            // outside it because the windows it answers open while the register lives.
            Station r(run.at, person);
            ASSERT_TRUE(r.up());
            r.enter("3010");
            r.enter("3001");
            r.enter("1003");
            r.tender(person, "300.00");
            // Recorded straight on the running register's state, without a window, so it has to
            // happen while the station is still up.
            EXPECT_TRUE(RecordPaidOut(r.st, Money::fromWhole(7), "Stamps"));
        }
        EXPECT_THAT(person.problems(), IsEmpty());
        // The first figure is 1003, laid with 40 in stock and sold once. 3004 and 3005 are not
        // keyed above, so their stock is read to see the rows behind the codes that were.
        EXPECT_EQ(run.read("SELECT group_concat([Inventory Qty]) FROM product1 WHERE [Product Code] IN ('3004', '3005', "
                           "'1003') ORDER BY [Product Code]"),
                  "39,4,7");
        EXPECT_EQ(run.read("SELECT [Amount] FROM PaidOut"), "7");
        EXPECT_THAT(run.sums(), IsEmpty());
    }
    {
        SCOPED_TRACE("a gift certificate sold, then the sale voided");
        Laid run(register_sweep::Lay);
        sweep::Person person;
        person.window("serial", [](QDialog& d) {
            auto& w = static_cast<serial&>(d);
            ui::TypeText(w.Text1, "GC100");
            ui::SendKey(w.Text1, ui::vbKeyReturn);
        });
        {
            Station r(run.at, person);
            ASSERT_TRUE(r.up());
            r.enter("5001");
            r.tender(person, "25.00");
        }
        // The three columns are joined into one because read() gives only the first column of the
        // first row.
        EXPECT_EQ(run.read("SELECT [Certificate SN] || ' ' || [Face Value] || ' ' || [Sold Trns Number] FROM Gift"),
                  "GC100 25 000001");
        // Checked before the void as well: a sale and its void could cancel the same error out,
        // and the check at the end would then miss it.
        EXPECT_THAT(run.sums(), IsEmpty());
        {
            // A second register on the same store, so the void works from what the sale recorded
            // there and not from what the first register held in memory.
            Station r(run.at, person);
            ASSERT_TRUE(r.up());
            person.window("TPast", [](QDialog& d) {
                auto& w = static_cast<TPast&>(d);
                ui::TypeText(w.Text1, "1");
                ui::SendKey(w.Text1, ui::vbKeyReturn);
            });
            register_sweep::Recall(r, person, 5);
        }
        EXPECT_EQ(run.read("SELECT count(*) FROM Gift"), "0");
        EXPECT_THAT(run.sums(), IsEmpty());
        EXPECT_THAT(person.problems(), IsEmpty());
    }
    // Both answers have to leave sums that add up, though they leave different cash in the drawer.
    for (int adjust : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(adjust == ui::vbYes ? "a past sale voided, the drawer adjusted" : "a past sale voided, the drawer not");
        Laid run(register_sweep::LaySale);
        sweep::Person person;
        person.answer("Should current drawer totals be adjusted", adjust);
        {
            Station r(run.at, person);
            ASSERT_TRUE(r.up());
            person.window("TPast", [](QDialog& d) {
                auto& w = static_cast<TPast&>(d);
                ui::TypeText(w.Text1, "1");
                ui::SendKey(w.Text1, ui::vbKeyReturn);
            });
            register_sweep::Recall(r, person, 5);
        }
        // The void adds a row of its own, marked in its number, and the row of the sale stays.
        EXPECT_EQ(run.read("SELECT group_concat([Transaction Number]) FROM [Transaction Log]"), "000001,000001 (Void)");
        // The drawer held 3.74 from the sale, the 4.00 tendered less 0.26 change; adjusting takes
        // the 3.74 out again, and answering No leaves it.
        EXPECT_EQ(run.read("SELECT [Cash] FROM Drawers"), adjust == ui::vbYes ? "0" : "3.74");
        EXPECT_THAT(run.sums(), IsEmpty());
    }
    {
        SCOPED_TRACE("the day closed after a sale");
        Laid run(register_sweep::LaySale);
        sweep::Person person;
        {
            Station r(run.at, person);
            ASSERT_TRUE(r.up());
            // Set up before the menu click, which opens the close window.
            register_sweep::EveryCloseChoice(person);
            r.cr->menufilearray_Click(5);
        }
        // abs keeps a positive and a negative figure from cancelling, so a sum of 0 means that
        // each of these records is 0.
        EXPECT_EQ(run.read("SELECT sum(abs([Current])) FROM sales WHERE [Record] BETWEEN 1 AND 12"), "0");
        EXPECT_THAT(run.sums(), IsEmpty());
    }
}

// Each kind of break, made in the store after a sale of 1002 in cash (000001 at this station).
TEST(Sums, EachBreakIsFound) {
    // `lines` is the whole expected answer in its order: a break that upsets several sums lists
    // each of them, and an extra line fails the case.
    struct Case {
        const char* what;
        const char* sql;
        std::vector<std::string> lines;
    };
    // The sale is 3.49 and 0.25 tax, 3.74 in all, and one of 1002. Adding 1 to Check thus makes
    // the tenders 4.74 against 3.74, and taking one more from stock makes -2.00 against -1.00. The
    // certificate case moves the 3.49 between columns, so the row itself still adds up and only
    // the figures kept elsewhere disagree; the last case raises two columns without the total, so
    // the row fails too.
    const Case cases[] = {
        {"a tender changed", "UPDATE Drawers SET [Check] = [Check] + 1",
         {"Drawers VM: the tenders moved 4.74 but the transactions recorded there total 3.74 (over a starting cash of "
          "100.00 or none)"}},
        {"a stock figure changed", "UPDATE product1 SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = '1002'",
         {"product1 1002: Inventory Qty moved -2.00 but its sales move it -1.00"}},
        {"a balance changed",
         "INSERT INTO receive([Customer Code], [Payment], [Charge], [Transaction]) VALUES ('C1001', 5, 0, '000001')",
         {"receive 000001: Payment moved 5.00 but the transaction's Payment on Account is 0.00"}},
        {"a transaction number twice",
         "INSERT INTO [Transaction Log]([Transaction Number], [Transaction Total]) VALUES ('000001', 0)",
         {"Transaction Log 000001: recorded 2 times"}},
        {"an open transaction recorded", "INSERT INTO OpenTran([Transaction Number]) VALUES ('000001')",
         {"OpenTran 000001: still open, and recorded in the Transaction Log"}},
        {"a certificate sold without its row",
         "UPDATE [Transaction Log] SET [Sale of Gift Cert] = 3.49, [Sales Total] = 0, [Product Sales] = 0",
         {"sales 54: Product Sales moved 3.49 but the transactions recorded total 0.00",
          "sales 57: Sale of Gift Cert moved 0.00 but the transactions recorded total 3.49",
          "Gift 000001: Face Value sold moved 0.00 but the transaction's Sale of Gift Cert is 3.49"}},
        {"a paid out the drawers do not hold",
         "INSERT INTO PaidOut([Employee ID], [Explanation], [Amount]) VALUES ('CASH', 'Stamps', 5)",
         {"Drawers: Cash Paid Out moved 0.00 but the paid outs recorded total 5.00"}},
        {"a period figure changed", "UPDATE sales SET [Current] = [Current] + 1 WHERE [Record] = 79",
         {"sales 54: the day's figure moved 3.49, the month's (record 79) 4.49"}},
        {"a product's period figure changed", "UPDATE product1 SET [Month Qty] = [Month Qty] + 1 WHERE [Product Code] = '1002'",
         {"product1 1002: Day Qty moved 1.00, Month Qty 2.00"}},
        {"a sale recorded to a customer whose figures did not move",
         "UPDATE [Transaction Log] SET [Customer Code] = 'C1002'",
         {"customer C1002: Month to Date moved 0.00 but the sales recorded for the customer total 3.49",
          "customer C1002: Year to Date moved 0.00 but the sales recorded for the customer total 3.49"}},
        {"a row of the log that does not add up",
         "UPDATE [Transaction Log] SET [Sales Total] = [Sales Total] + 1, [Product Sales] = [Product Sales] + 1",
         {"Transaction Log 000001: Transaction Total 3.74 is not Sales Total + Total Tax Collected + Payment on Account "
          "+ Sale of Gift Cert = 4.74",
          "sales 54: Product Sales moved 3.49 but the transactions recorded total 4.49"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lay and not LaySale: the sale has to come after the copy, or its own movement would be
        // missing from the expected figures. A new store for each case keeps one break out of the
        // next.
        Laid run(register_sweep::Lay);
        Sale(run.at);
        // Written after the sale because the statements change or repeat what it recorded; those
        // on the Transaction Log without a WHERE rely on its one row.
        run.write(c.sql);
        EXPECT_EQ(run.sums(), c.lines);
    }
}

}  // namespace
