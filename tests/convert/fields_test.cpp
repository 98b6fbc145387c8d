// What each converter writes, field by field, from small old files into an empty store.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/convert/fixture.h"

namespace {

using namespace converttest;

// Runs the conversion on small old tables and compares, as text, the rows it leaves in the store.
// Positions builds one old row from a map keyed by field position, counted from 1; positions left
// out become empty text, and a key outside 1 to size would write past the row. A test writes its
// old files, ticks the tables with only(), calls run(), and then reads the result back with row().
// Store, prompts and run state belong to the fixture, so a second run in one test works on the
// rows of the first.
std::vector<std::string> Positions(int size, std::map<int, std::string> values) {
    std::vector<std::string> row(static_cast<size_t>(size));
    for (auto& [pos, v] : values) row[static_cast<size_t>(pos - 1)] = v;
    return row;
}

// Adds to the conversion fixture an old products table that is present from the start and a reader
// for single rows of the store.
class ConvertFields : public ConvertTest {
protected:
    void SetUp() override {
        // The base must go first: it creates the folder the next line writes into. The table
        // written has its 34 fields and no records, and tests that need products write over it.
        ConvertTest::SetUp();
        write(OldProducts({}), "PRODUCTS.DBF");
    }
    // Gives the first row that matches as field name to text. The condition goes into the SQL as
    // it stands, so "1" matches any row.
    std::map<std::string, std::string> row(const std::string& database, const std::string& table,
                                           const std::string& where, const std::vector<std::string>& fields) {
        db::Database d = open(database);
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [" + table + "] WHERE " + where, db::dbOpenSnapshot);
        std::map<std::string, std::string> out;
        // No match gives an empty map, so a comparison with the expected map fails, and at() on it
        // throws and fails the test.
        if (rs.Eof()) return out;
        // A null becomes <null>, which keeps it apart from an empty text; several expectations
        // below depend on that difference.
        for (const std::string& f : fields) out[f] = rs(f).textOr("<null>");
        return out;
    }
};

TEST_F(ConvertFields, ProductFields) {
    // Thirty characters fill the old field, and 25 are expected in the store, so the text ends at
    // Y.
    const std::string description30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    // P1 fills the fields with values that can mostly be told apart; the other rows try one rule
    // each or a few. The code loses its outer blanks. The price "$1,250.00" becomes 1250, with
    // sign and comma passed over, whereas the reorder point "1,25" becomes 1, its reading ending
    // at the comma.
    write(OldProducts({
              Positions(34, {{1, "  P1  "}, {2, description30}, {3, "EA"}, {4, "2"}, {5, "7.5"}, {6, "$1,250.00"},
                             {7, "1,25"}, {8, " VEND "}, {9, "open one"}, {10, "open two"}, {11, "Y"},
                             {12, "19980512"}, {13, "T0001"}, {14, "95"}, {15, "9.99"}, {16, "4.25"}, {17, "10"},
                             {18, "9"}, {19, "8"}, {20, "7"}, {21, "6"}, {22, "1"}, {23, "2"}, {24, "3"}, {25, "4"},
                             {26, "5"}, {27, "6"}, {28, "1"}, {29, "2"}, {30, "33"}, {31, "4"}, {32, "5"}, {33, "66"},
                             {34, "3"}}),
              Positions(34, {{1, "P2"}, {11, "y"}, {12, "19250512"}, {14, "99"}}),
              Positions(34, {{1, "P3"}, {12, "1998051"}, {14, "89"}}),
              Positions(34, {{1, "P4"}, {11, "N"}, {12, "19981312"}, {14, "100"}}),
              Positions(34, {{1, "P5"}, {11, ""}, {14, "word"}}),
              Positions(34, {{1, "P6"}, {14, "90"}}),
              Positions(34, {{1, "P7"}, {14, "98"}}),
          }),
          "PRODUCTS.DBF");
    // Box 1 stands for products; the later tests tick 2 for employees and 3 for customers.
    only({1});
    run();
    const auto p1 = row("products.mdb", "product1", "[Product Code] = 'P1'",
                        {"Product Code", "Description One", "Sales Unit", "Tax Code", "Inventory Qty", "Standard Price",
                         "Reorder Point", "Vendor Code", "Open Text 1", "Promotional O/R", "Date of Last Sale",
                         "Last Transaction", "Department", "Type Code", "Promotional Price", "Current Cost",
                         "Standard Sales Qty", "Day Qty", "Month Qty", "Year Qty", "Life Qty", "Day Sales",
                         "Month Sales", "Year Sales", "Life Sales", "Due In", "Open Number 1"});
    // Some old values land in more than one column. Position 14, here 95, gives the department and
    // Open Number 1 unchanged and also decides the type code. The year figures 33 and 66 are used
    // for the life totals too.
    const std::map<std::string, std::string> expected{
        {"Product Code", "P1"},      {"Description One", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"Sales Unit", "EA"},        {"Tax Code", "2"},
        {"Inventory Qty", "7.5"},    {"Standard Price", "1250"},
        {"Reorder Point", "1"},      {"Vendor Code", "VEND"},
        {"Open Text 1", "open one"}, {"Promotional O/R", "True"},
        {"Date of Last Sale", "5/12/1998"},
        {"Last Transaction", "T0001"}, {"Department", "95"},
        {"Type Code", "1"},          {"Promotional Price", "9.99"},
        {"Current Cost", "4.25"},    {"Standard Sales Qty", "1"},
        {"Day Qty", "1"},            {"Month Qty", "2"},
        {"Year Qty", "33"},          {"Life Qty", "33"},
        {"Day Sales", "4"},          {"Month Sales", "5"},
        {"Year Sales", "66"},        {"Life Sales", "66"},
        {"Due In", "3"},             {"Open Number 1", "95"},
    };
    EXPECT_EQ(p1, expected);
    // The same product has a second row in product2, found by the same code. Position 17 fills
    // both Qty A Price and Customer A Price, and position 21 does so for E.
    const auto q1 = row("products.mdb", "product2", "[Product Code] = 'P1'",
                        {"Open Text 2", "Qty A Price", "Customer A Price", "Qty E Price", "Customer E Price", "Qty A",
                         "Qty E"});
    const std::map<std::string, std::string> expected2{
        {"Open Text 2", "open two"}, {"Qty A Price", "10"}, {"Customer A Price", "10"}, {"Qty E Price", "6"},
        {"Customer E Price", "6"},   {"Qty A", "2"},        {"Qty E", "6"}};
    EXPECT_EQ(q1, expected2);

    struct Case {
        const char* code;
        const char* promotional;
        const char* date;
        const char* type;
    };
    // Type code by position 14: 99 gives 3, 90, 95 and 98 give 1, and 89, 100, a word or a blank
    // give 0. A date needs eight digits that form a real day, so the seven of "1998051" and month
    // 13 in "19981312" both give null. A small y counts as a yes.
    const Case cases[] = {
        {"P2", "True", "5/12/1925", "3"},  {"P3", "False", "<null>", "0"}, {"P4", "False", "<null>", "0"},
        {"P5", "False", "<null>", "0"},    {"P6", "False", "<null>", "1"}, {"P7", "False", "<null>", "1"},
    };
    // A flag field two wide: " Y" is not "Y".
    st = ConvertState();
    // The width of 2 is needed because the writer cuts values to the field, and at width 1 " Y"
    // would shrink to a blank.
    write(OldProducts({Positions(34, {{1, "P8"}, {11, " Y"}})}, 2), "PRODUCTS.DBF");
    run();
    EXPECT_EQ(row("products.mdb", "product1", "[Product Code] = 'P8'", {"Promotional O/R"}).at("Promotional O/R"),
              "False");
    // These rows come from the first run. Reading them after the second also shows that it left
    // them in place.
    for (const Case& c : cases) {
        const auto r = row("products.mdb", "product1", std::string("[Product Code] = '") + c.code + "'",
                           {"Promotional O/R", "Date of Last Sale", "Type Code"});
        EXPECT_EQ(r.at("Promotional O/R"), c.promotional) << c.code;
        EXPECT_EQ(r.at("Date of Last Sale"), c.date) << c.code;
        EXPECT_EQ(r.at("Type Code"), c.type) << c.code;
    }
}

TEST_F(ConvertFields, AnExistingProductIsSkippedWithItsRowsUntouched) {
    {
        // The inner block closes the database before the run opens the store for itself. The row
        // goes into product1 alone, so that an addition to product2 could be noticed.
        db::Database d = open("products.mdb");
        d.Execute("INSERT INTO [product1] ([Product Code], [Description One]) VALUES (?, ?)", {"P1", "Mine"});
        d.Close();
    }
    // The blanks around P1 matter: the code has to be trimmed before it is looked up, or the
    // product would pass as new.
    write(OldProducts({Positions(34, {{1, " P1 "}, {2, "Theirs"}, {10, "x"}})}), "PRODUCTS.DBF");
    only({1});
    const std::string results = run();
    // The products line comes first in the results, so the text up to the first line break is
    // enough.
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  0 records converted,  1 existing records skipped.");
    EXPECT_EQ(row("products.mdb", "product1", "1", {"Description One"}).at("Description One"), "Mine");
    EXPECT_EQ(count("products.mdb", "product2"), 0);  // not added though product2 lacks it
}

TEST_F(ConvertFields, CustomerFields) {
    // These fields are all 16 wide. The five rows vary the tax number (9), the price code (10) and
    // the note (14), whose rules depend on exact wording.
    write(OldCustomers({
              Positions(18, {{1, " C1 "}, {2, "Smith"}, {3, "Acme"}, {4, "1 Main"}, {5, "Town"}, {6, "IL"},
                             {7, "62701"}, {8, "555-1234"}, {9, "NOT ALLOWED"}, {10, "b"}, {11, "19970131"},
                             {12, "T9"}, {13, "one"}, {14, "ALERT: slow pay"}, {16, "10.5"}, {17, "200"},
                             {18, "3"}}),
              Positions(18, {{1, "C2"}, {9, "not allowed"}, {10, "F"}, {14, "alert ok"}}),
              Positions(18, {{1, "C3"}, {9, "TX-1"}, {10, "Z"}, {14, " ALERT later"}}),
              Positions(18, {{1, "C4"}, {10, ""}, {14, "note"}}),
              Positions(18, {{1, "C5"}, {10, "e"}}),
          }),
          "CUSTOMER.DBF");
    only({3});
    run();
    const auto c1 = row("customer.mdb", "customer", "[Customer Code] = 'C1'",
                        {"Customer Code", "Last Name", "Company", "Address", "City", "State", "Postal Code", "Phone",
                         "Tax Number", "Price Code", "Date of Last Sale", "Last Transaction", "Open Text 1", "Message",
                         "Open Text 2", "Month to Date", "Year to Date", "Life Sales", "Annual Returns",
                         "Auto Tax Code"});
    // "NOT ALLOWED" in capitals becomes an empty tax number, while C2's small letters are kept as
    // they are. Position 17 gives both Year to Date and Life Sales, hence 200 twice.
    const std::map<std::string, std::string> expected{
        {"Customer Code", "C1"}, {"Last Name", "Smith"},   {"Company", "Acme"},
        {"Address", "1 Main"},   {"City", "Town"},         {"State", "IL"},
        {"Postal Code", "62701"}, {"Phone", "555-1234"},  {"Tax Number", ""},
        {"Price Code", "B"},     {"Date of Last Sale", "<null>"},  // a text field of 8 characters is needed
        {"Last Transaction", "T9"}, {"Open Text 1", "one"}, {"Message", "ALERT: slow pay"},
        {"Open Text 2", "<null>"}, {"Month to Date", "10.5"}, {"Year to Date", "200"},
        {"Life Sales", "200"},   {"Annual Returns", "3"},  {"Auto Tax Code", "False"},
    };
    EXPECT_EQ(c1, expected);
    struct Case {
        const char* code;
        const char* tax;
        const char* price;
        const char* message;
        const char* open2;
    };
    // A price code of b or e is stored as a capital; F, Z and a blank become S. A note that starts
    // with "alert", in capitals or not, goes to Message and leaves Open Text 2 null; other notes
    // go the opposite way. C3's leading blank is enough to stop the match, yet the stored text has
    // lost it. C5 has no note and gets an empty Open Text 2, not a null.
    const Case cases[] = {
        {"C2", "not allowed", "S", "alert ok", "<null>"},
        {"C3", "TX-1", "S", "<null>", "ALERT later"},
        {"C4", "", "S", "<null>", "note"},
        {"C5", "", "E", "<null>", ""},
    };
    for (const Case& c : cases) {
        const auto r = row("customer.mdb", "customer", std::string("[Customer Code] = '") + c.code + "'",
                           {"Tax Number", "Price Code", "Message", "Open Text 2"});
        EXPECT_EQ(r.at("Tax Number"), c.tax) << c.code;
        EXPECT_EQ(r.at("Price Code"), c.price) << c.code;
        EXPECT_EQ(r.at("Message"), c.message) << c.code;
        EXPECT_EQ(r.at("Open Text 2"), c.open2) << c.code;
    }
}

TEST_F(ConvertFields, EmployeeFieldsAndAnExistingEmployeeSkipped) {
    {
        db::Database d = open("employee.mdb");
        // This employee is in the store before the run, so the old record with the same ID must be
        // skipped.
        d.Execute("INSERT INTO [employee] ([Employee ID], [Last Name]) VALUES (?, ?)", {"OLD", "Kept"});
        d.Close();
    }
    // " AL " is stored as AL and converted. The second row carries the ID inserted above, so its
    // name and its 40000 are not taken over.
    write(OldEmployees({Positions(22, {{1, "Ames"}, {2, "Al A"}, {3, " AL "}, {4, "secret"}, {5, "99"}, {6, "2.5"},
                                       {7, "1.25"}, {8, "10"}, {9, "20"}, {10, "30"}, {11, "1"}, {12, "2"}, {13, "3"},
                                       {14, "7"}, {15, "1 Elm"}, {16, "Apt 2"}, {17, "Town"}, {18, "IL"},
                                       {19, "62701"}, {20, "555"}, {21, "t1"}, {22, "t2"}}),
                        Positions(22, {{1, "Other"}, {3, "OLD"}, {5, "40000"}})}),
          "EMPLOYEE.DBF");
    only({2});
    const std::string results = run();
    // The employee line is searched for anywhere in the results, with its line break, so its place
    // among the other lines does not matter.
    EXPECT_NE(results.find("Employee Records:  1 records converted,  1 existing records skipped.\n"),
              std::string::npos);
    const auto e = row("employee.mdb", "employee", "[Employee ID] = 'AL'",
                       {"Last Name", "Receipt Name", "Password", "Level", "Product Com Percent", "Service Com Percent",
                        "Day Com Products", "Month Com Products", "Year Com Products", "Day Com Services",
                        "Month Com Services", "Year Com Services", "Open Number 1", "Address 1", "Address 2", "City",
                        "State", "Postal Code", "Telephone", "Open Text 1", "Open Text 2"});
    const std::map<std::string, std::string> expected{
        {"Last Name", "Ames"},  {"Receipt Name", "Al A"}, {"Password", "<null>"},  // no password is read
        {"Level", "99"},        {"Product Com Percent", "2.5"}, {"Service Com Percent", "1.25"},
        {"Day Com Products", "10"}, {"Month Com Products", "20"}, {"Year Com Products", "30"},
        {"Day Com Services", "1"}, {"Month Com Services", "2"}, {"Year Com Services", "3"},
        {"Open Number 1", "7"}, {"Address 1", "1 Elm"},   {"Address 2", "Apt 2"},
        {"City", "Town"},       {"State", "IL"},          {"Postal Code", "62701"},
        {"Telephone", "555"},   {"Open Text 1", "t1"},    {"Open Text 2", "t2"},
    };
    EXPECT_EQ(e, expected);
    // The name "Other" from the old file must not have replaced the one inserted before the run.
    EXPECT_EQ(row("employee.mdb", "employee", "[Employee ID] = 'OLD'", {"Last Name"}).at("Last Name"), "Kept");
}

TEST_F(ConvertFields, LayawayAndReceivableFields) {
    // Customers are ticked below as well, so their old table is there, with fields but no records.
    write(OldCustomers({}), "CUSTOMER.DBF");
    // The layaway's date is a dBase date field: it arrives as 31 January 1997.
    write(OldLayaways({{" SMITH ", "Smith", "A100", "Widget", "19970131", "2.5"}}), "LAYAWAY.DBF");
    // The receivable's date is plain text in a field exactly 8 wide, unlike the customer date in
    // its 16, and so it converts. The comma in the payment is passed over, giving 1250.
    write(OldReceivables({{"SMITH", "Smith", "19970105", "1,250.00", "25", "INV 1"}}), "RECEIVE.DBF");
    only({3, 4, 5});
    run();
    const auto l = row("customer.mdb", "layaway", "1",
                       {"Customer Code", "Last Name", "Product Code", "Description", "Date", "Quantity", "Transaction"});
    // "Converted" is a fixed text: the old layaway table has six fields and none of them holds a
    // transaction. The customer code is stored without its outer blanks.
    const std::map<std::string, std::string> layaway{
        {"Customer Code", "SMITH"}, {"Last Name", "Smith"}, {"Product Code", "A100"}, {"Description", "Widget"},
        {"Date", "1/31/1997"},      {"Quantity", "2.5"},    {"Transaction", "Converted"}};
    EXPECT_EQ(l, layaway);
    const auto r = row("customer.mdb", "receive", "1",
                       {"Customer Code", "Last Name", "Transaction Date", "Payment", "Charge", "Reference"});
    // The reference field is 12 wide, so "INV 1" comes back with seven blanks after it, while the
    // last name, from a field just as wide, is trimmed.
    const std::map<std::string, std::string> receive{
        {"Customer Code", "SMITH"}, {"Last Name", "Smith"}, {"Transaction Date", "1/5/1997"},
        {"Payment", "1250"},        {"Charge", "25"},       {"Reference", "INV 1       "}};  // its field's blanks kept
    EXPECT_EQ(r, receive);
}

}  // namespace
