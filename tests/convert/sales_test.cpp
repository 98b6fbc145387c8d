// The sales totals: the old values into the "Current" column of the rows 0 to 117, all in one transaction.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/convert/fixture.h"
#include "tests/support/full_disk.h"

namespace {

using namespace converttest;

// Lays an old sales file beside the products file, runs the conversion with the sales box alone
// checked, and reads the sales table back. SetUp gives the rows known figures, each test writes
// its own SALES.TVY, and current() then returns the totals by row. The figure found tells what
// happened: 5 is a row the run never changed, 0 a row written without an old value, and 100 + n a
// row that got old value n. SetUp has to come first, as the failure tests count on finding 5
// again.
class ConvertSalesTotals : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        write(OldProducts({}), "PRODUCTS.DBF");
        // Every row starts with "Current" 5 and "January" 7, so what the run writes shows.
        db::Database d = open("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = 5, [January] = 7");
        d.Close();
        // Box 0 is the sales totals. The products file is laid so that the old folder is found,
        // but its own box stays unchecked.
        only({0});
    }
    // Row -> "Current" as text, and every "January".
    std::map<int, std::string> current() const {
        // Keyed by record number, so the size the tests check is a count of distinct rows. The
        // "January" check sits in the loop, so each test that reads the totals also proves that no
        // other month's figure was written over.
        std::map<int, std::string> out;
        for (const auto& r : rows("Sales.mdb", "sales", "[Record]", {"Record", "Current", "January"})) {
            out[std::stoi(r.at("Record"))] = r.at("Current");
            EXPECT_EQ(r.at("January"), "7");
        }
        return out;
    }
};

// Old value n is 100 + n, so each row shows which old value reached it.
std::vector<std::string> NumberedValues() {
    // Gives "101" to "187", so a row that shows 107 can only have been fed by old value 7.
    std::vector<std::string> values;
    for (int n = 1; n <= 87; ++n) values.push_back(std::to_string(100 + n));
    return values;
}

TEST_F(ConvertSalesTotals, EveryRowGetsItsOldValueOrZero) {
    write(OldSalesFile(NumberedValues()), "SALES.TVY");
    EXPECT_NE(run().find("\nSales Totals: Converted"), std::string::npos);
    const std::map<int, std::string> rows = current();
    // Fatal on purpose: the loop below reads each row with at(), which throws for a row that is
    // not there.
    ASSERT_EQ(rows.size(), 118u);
    // Written from the table of old values to rows, by hand.
    std::map<int, int> fed{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 7}, {7, 8},
                           {13, 9}, {14, 10}, {15, 11}, {16, 12}, {17, 13}, {18, 14}, {20, 15}, {19, 16},
                           {25, 17}, {26, 18}, {27, 19}, {28, 20}, {29, 21}, {30, 22}, {32, 23}, {31, 24},
                           {40, 25}, {41, 26}, {42, 27}, {43, 28}, {44, 29}, {45, 30},
                           {49, 31}, {50, 32}, {51, 33}, {52, 34}, {53, 35}, {54, 36}, {55, 37},
                           {65, 38}, {66, 39}, {67, 40}, {68, 41}, {69, 42}, {70, 43},
                           {74, 44}, {75, 45}, {76, 46}, {77, 47}, {78, 48}, {79, 49}, {80, 50},
                           {90, 51}, {91, 52}, {92, 53}, {93, 54}, {94, 55}, {95, 56},
                           {99, 57}, {100, 58}, {101, 59}, {102, 60}, {103, 61}, {104, 62}, {105, 63},
                           {58, 64}, {83, 65}, {108, 66}, {60, 73}, {85, 74}, {110, 75},
                           {64, 85}, {89, 86}, {114, 87}};
    // A row outside the table must come out as 0, not as its starting 5: row 9 is fed by nothing,
    // yet it has to be written. Row 8 expects 107 and row 7 expects 108, since those two old
    // values cross over.
    for (int row = 0; row <= 117; ++row) {
        std::string expected = "0";
        if (fed.count(row)) expected = std::to_string(100 + fed[row]);
        // These three rows take the sum of two old values, so they are not in the table: row 59 is
        // 167 + 170 = 337, row 84 is 339 and row 109 is 341.
        if (row == 59) expected = std::to_string(167 + 170);  // day returns: old 67 plus old 70
        if (row == 84) expected = std::to_string(168 + 171);
        if (row == 109) expected = std::to_string(169 + 172);
        EXPECT_EQ(rows.at(row), expected) << "row " << row;
    }
}

TEST_F(ConvertSalesTotals, OldValues76To84ChangeNothing) {
    std::vector<std::string> values(87, "0");
    // Value n sits at index n - 1, so the loop fills indexes 75 to 83. The others are 0, so a 999
    // that reached a row, alone or in a sum, would show.
    for (int n = 76; n <= 84; ++n) values[static_cast<size_t>(n - 1)] = "999";
    write(OldSalesFile(values), "SALES.TVY");
    run();
    for (const auto& [row, value] : current()) EXPECT_EQ(value, "0") << "row " << row;
}

TEST_F(ConvertSalesTotals, AMissingRowIsPassedOverAndAShortFileGivesZeros) {
    {
        db::Database d = open("Sales.mdb");
        // With row 1 gone, old value 1 (1.5) has nowhere to go. The run must go on to row 2 and
        // must not put the row back, hence 117 rows below.
        d.Execute("DELETE FROM [sales] WHERE [Record] = ?", {int16_t(1)});
        d.Close();
    }
    write(OldSalesFile({"1.5", "2.25"}), "SALES.TVY");
    EXPECT_NE(run().find("\nSales Totals: Converted"), std::string::npos);
    const auto rows = current();
    EXPECT_EQ(rows.size(), 117u);
    EXPECT_EQ(rows.at(2), "2.25");
    EXPECT_EQ(rows.at(3), "0");
}

// A file that does not hold what its header says, or a value that is no amount, changes no sales total: the
// results say why, and every row keeps what it had (never zeros in place of the values the file lacks).
TEST_F(ConvertSalesTotals, AFileThatDoesNotHoldWhatItsHeaderCountsChangesNoRow) {
    const std::string failed = "\nSales Totals: Failed. SALES.TVY was not converted: ";
    const std::string unchanged = ".  No sales total was changed.";
    std::vector<std::string> forty = NumberedValues();
    forty.resize(40);
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;
    };
    dbftest::DbfFile counted87 = OldSalesFile(forty);
    // The header now claims 87 values over 40 real ones.
    counted87.recordCount = 87;
    dbftest::DbfFile cut = OldSalesFile(NumberedValues());
    cut.endOfFileMark = false;
    std::string cutBytes = cut.bytes();
    // Takes off 40 whole records of 13 bytes and 5 bytes more: 87 - 40 leaves value 47 as the
    // last, short of its end. The end mark was left out above, or it would be one of the bytes
    // cut.
    cutBytes.resize(cutBytes.size() - 13 * 40 - 5);  // value 47 loses its last bytes
    dbftest::DbfFile uncounted = OldSalesFile(NumberedValues());
    uncounted.recordCount = 0;
    dbftest::DbfFile noLength = OldSalesFile(NumberedValues());
    noLength.recordLength = 0;
    std::vector<std::string> word = NumberedValues();
    // Index 11 is value 12, the number the message must name.
    word[11] = "12 dozen";
    const Case cases[] = {
        {"a header that counts 87 values over a file of 40", counted87.bytes(),
         "its header counts 87 values, but the file ends after value 40"},
        {"a file cut inside a value", cutBytes, "its header counts 87 values, but the file ends inside value 47"},
        {"a count of 0 with the values behind it", uncounted.bytes(),
         "its header counts no value, but 87 whole records follow it"},
        {"a record length of 0", noLength.bytes(), "its header gives its records a length of 0"},
        {"a value that is no amount", OldSalesFile(word).bytes(), "value 12 (\"12 dozen\") is not an amount"},
        {"no values", OldSalesFile({}).bytes(), "it holds no values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is built anew in place, so each case starts without what the run before left
        // in it, and its address stays the same.
        std::destroy_at(&st);
        std::construct_at(&st);
        testsupport::WriteBytes(old + "/SALES.TVY", c.bytes);
        const std::string results = run();
        // Compared to the end of the results, so the reason and the closing sentence must match
        // exactly.
        EXPECT_EQ(results.substr(results.find("\nSales Totals: ")), failed + c.why + unchanged);
        for (const auto& [row, value] : current()) EXPECT_EQ(value, "5") << "row " << row;
    }
}

TEST_F(ConvertSalesTotals, AStoreFailureAtRow60LeavesEveryRowAsItWas) {
    write(OldSalesFile(NumberedValues()), "SALES.TVY");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
    // The trigger is stored in the database file, so it also fires for the connection the
    // conversion opens. ABORT undoes only the statement that hit it; rows changed by earlier
    // statements return to 5 only if the whole transaction is rolled back.
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON [sales] WHEN OLD.[Record] = 60 "
                           "BEGIN SELECT RAISE(ABORT, 'Disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    // The box carries the conversion's own wording, not the trigger's text.
    prompts.ExpectBox("Data type conversion error.").title("Selvo 2000 Conversion Routines");
    EXPECT_NE(finish().find("\nSales Totals: Failed"), std::string::npos);
    for (const auto& [row, value] : current()) EXPECT_EQ(value, "5") << "row " << row;
}

// A disk that fills under the store as the totals are written: every row as it was, and a box that says why.
TEST_F(ConvertSalesTotals, AFullDiskLeavesEveryRowAsItWasAndItsBoxSaysWhy) {
    write(OldSalesFile(NumberedValues()), "SALES.TVY");
    testsupport::FullStoreDisk disk;
    db::testing::ForgetIdleConnections();
    disk.fill(true);
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    prompts.ExpectBox("Not enough space on disk.").title("Selvo 2000 Conversion Routines");
    EXPECT_NE(finish().find("\nSales Totals: Failed"), std::string::npos);
    // Room is given back before the rows are read, so the check itself does not run on a full
    // disk.
    disk.fill(false);
    for (const auto& [row, value] : current()) EXPECT_EQ(value, "5") << "row " << row;
}

TEST_F(ConvertSalesTotals, UncheckedTheSalesAreUntouched) {
    write(OldSalesFile(NumberedValues()), "SALES.TVY");
    // Replaces the choice made in SetUp, so no table is checked. The results still carry a line
    // for the sales totals, and it reads Failed.
    only({});
    EXPECT_NE(run().find("\nSales Totals: Failed"), std::string::npos);
    for (const auto& [row, value] : current()) EXPECT_EQ(value, "5") << "row " << row;
}

}  // namespace
