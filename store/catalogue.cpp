/*
 * Describes the databases the programs keep, down to field widths, defaults and indexes, and looks
 * those descriptions up by name. Small makers such as Text, Number, Key and Index each produce one
 * field or index; one function per table assembles them, and Build groups the tables under their
 * database files. Catalogue runs Build on its first call and keeps the result until the program
 * ends. The Find functions hand out pointers into that list, or into the database or table passed
 * to them, and give null when nothing matches. Names are compared whole and without regard to
 * case, so blanks and digits in a field name must be written exactly as they stand here.
 */
#include "store/catalogue.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/filenames.h"

namespace store {

namespace {

using db::DatabaseDef;
using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::Place;
using db::TableDef;

// A text field whose width nothing fixes: room for every value the programs write into it.
constexpr int kText = 50;

// The width is kText unless the call gives one: Text("SKU", 16) is 16 wide, Text("Matrix Code") is
// 50. Whatever else FieldDef holds stays as it starts until Key changes it.
FieldDef Text(std::string name, int size = kText) {
    FieldDef f;
    f.name = std::move(name);
    f.type = FieldType::Text;
    f.size = size;
    return f;
}

// For text that may outgrow any set width, such as notes or a whole receipt; no size is given.
FieldDef Memo(std::string name) {
    FieldDef f;
    f.name = std::move(name);
    f.type = FieldType::Memo;
    return f;
}

// Numbers, amounts and Yes/No fields start at 0, so that a row written with only some of its fields
// sums and compares as the readers expect ("[Redeemed]=0", "[Quantity Ordered] > 0").
FieldDef Number(std::string name, FieldType type) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    // The default is the text "0" for every type made here, Boolean and Currency included. Key
    // takes it off again for a numeric key.
    f.defaultValue = "0";
    return f;
}

// Serves quantities as well as amounts (Inventory Qty, Quantity Ordered). A DAO Currency keeps
// four exact decimals, so quantities such as 0.25 add up without the rounding a Double brings.
FieldDef Money(std::string name) { return Number(std::move(name), FieldType::Currency); }
FieldDef Int(std::string name) { return Number(std::move(name), FieldType::Integer); }
FieldDef Long(std::string name) { return Number(std::move(name), FieldType::Long); }
FieldDef Dbl(std::string name) { return Number(std::move(name), FieldType::Double); }
FieldDef YesNo(std::string name) { return Number(std::move(name), FieldType::Boolean); }

// No default is set, unlike in Number: to DAO a 0 is a real day, 30 December 1899, and would pass
// for a date somebody entered.
FieldDef Date(std::string name) {
    FieldDef f;
    f.name = std::move(name);
    f.type = FieldType::Date;
    return f;
}

// The key field of a table: it must hold a value, and a text key may not be empty.
FieldDef Key(FieldDef f) {
    // Works on a field already made by Text, Int or Long: its name, type and width are kept and
    // only these rules change.
    f.required = true;
    f.allowZeroLength = false;
    // Key(Long("Number")) arrives with the default "0" from Number. Were it kept, a row written
    // without its key would quietly become number 0 instead of being refused for want of a value.
    f.defaultValue.reset();
    return f;
}

// The index bears the name of its field, so FindIndex finds it as "Product Code". In the tables
// below each Primary goes with a field made by Key, and each Key with a Primary; keep the two
// together when a table is added.
IndexDef Primary(const std::string& field) { return IndexDef{field, {{field, false}}, true, true}; }
// Also named after its field, but with both closing flags false: rows may share a value, as the
// many lines of one transaction do.
IndexDef Index(const std::string& field) { return IndexDef{field, {{field, false}}, false, false}; }
// An index on several fields, by its own name.
IndexDef Index(const std::string& name, std::initializer_list<const char*> fields) {
    IndexDef i{name, {}, false, false};
    // The order of the list is the sort order. "Due" on Rent sorts by Date Due, then by Time Due
    // within a day, then by Product Code, so moving a name changes what the index can serve.
    for (const char* f : fields) i.fields.push_back({f, false});
    return i;
}

// The true here is the flag SharedDatabases selects by, and the place is the data folder. A
// database that differs in either is written out in full at the end of Build.
DatabaseDef Shared(std::string_view file, std::vector<TableDef> tables) {
    return DatabaseDef{std::string(file), true, Place::DataFolder, std::move(tables)};
}

// ---- products.mdb ---------------------------------------------------------------------------------

TableDef Product1() {
    TableDef t;
    t.name = "product1";
    // The key is 16 wide here and in product2, so a code that fits one fits the other. The other
    // tables with a Product Code give it 50, so a code copied from here fits there too.
    t.fields = {
        Key(Text("Product Code", 16)),
        Text("Description One", 25),
        Text("Description Two", 25),
        Text("Sales Unit", 2),
        Text("Department", 16),
        Text("Vendor Code", 16),
        Text("SKU", 16),
        Text("Open Indexed", 16),
        Text("Location", 25),
        Text("Matrix Code"),
        Int("Tax Code"),
        Int("Type Code"),
        Money("Standard Price"),
        Money("Promotional Price"),
        YesNo("Promotional O/R"),
        Money("List Price"),
        Dbl("List Discount"),
        Money("Current Cost"),
        Money("Average Cost"),
        Money("Standard Sales Qty"),
        Money("Inventory Qty"),
        Money("Due In"),
        Money("Order Qty"),
        Money("Reorder Point"),
        Money("Reorder Up To"),
        Long("Order In Qty Of"),
        Text("Bulk Product Code"),
        Money("Bulk Brkdwn Qty"),
        Text("Kitted/Carry Along"),
        YesNo("Serial Number"),
        YesNo("Food Stamp"),
        Int("Commission Code"),
        Text("Employee ID"),
        Text("Open Text 1", 25),
        Money("Open Number 1"),
        Long("Bar Code Labels"),
        Date("Date of Last Sale"),
        Text("Last Transaction"),
        Money("Day Qty"),
        Money("Month Qty"),
        Money("Year Qty"),
        Money("Life Qty"),
        Money("Day Sales"),
        Money("Month Sales"),
        Money("Year Sales"),
        Money("Life Sales"),
        Money("Consignment Qty"),
        Money("Consignment Sales"),
    };
    // Consignment: a consignor's settlement reads the products of its department that sold on consignment.
    t.indexes = {Primary("Product Code"), Index("SKU"), Index("Description One"), Index("Open Indexed"),
                 Index("Consignment", {"Department", "Consignment Sales"})};
    return t;
}

TableDef Product2() {
    TableDef t;
    t.name = "product2";
    t.fields.push_back(Key(Text("Product Code", 16)));
    // Three passes, so the fields come in groups: Qty A to Qty E, then Qty A Price to Qty E Price,
    // then Customer A Price to Customer E Price, 15 in all. The std::string is needed: "Qty " + c
    // on a bare literal would move a pointer, not append a letter.
    for (char c = 'A'; c <= 'E'; ++c) t.fields.push_back(Money(std::string("Qty ") + c));
    for (char c = 'A'; c <= 'E'; ++c) t.fields.push_back(Money(std::string("Qty ") + c + " Price"));
    for (char c = 'A'; c <= 'E'; ++c) t.fields.push_back(Money(std::string("Customer ") + c + " Price"));
    t.fields.push_back(Text("Alternate 1"));
    t.fields.push_back(Text("Alternate 2"));
    t.fields.push_back(Text("Open Text 2"));
    t.fields.push_back(Text("Product Image"));
    t.fields.push_back(Memo("Notes"));
    t.indexes = {Primary("Product Code")};
    return t;
}

TableDef Kits() {
    TableDef t;
    t.name = "Kits";
    t.fields.push_back(Key(Text("Product Code")));
    t.fields.push_back(Int("Show Kit"));
    // Gives the pairs Product 1, Qty 1 up to Product 16, Qty 16, so one row holds a kit of at most
    // 16 parts. With the key and Show Kit that makes 34 fields.
    for (int n = 1; n <= 16; ++n) {
        t.fields.push_back(Text("Product " + std::to_string(n)));
        t.fields.push_back(Money("Qty " + std::to_string(n)));
    }
    t.indexes = {Primary("Product Code")};
    return t;
}

TableDef Gift() {
    TableDef t;
    t.name = "Gift";
    // Redeemed comes from Int and so starts at 0: a certificate written when sold, without that
    // field, counts as not yet redeemed.
    t.fields = {
        Key(Text("Certificate SN", 25)),
        Int("Redeemed"),
        Money("Face Value"),
        Text("Sold Customer Code"),
        Text("Sold Last Name"),
        Text("Sold First Name"),
        Date("Sold Date"),
        Text("Sold Trns Number"),
        Text("Redeem Customer Code"),
        Text("Redeem Last Name"),
        Text("Redeem First Name"),
        Date("Redeem Date"),
        Text("Redeem Trns Number"),
    };
    // The second index reaches the certificates a transaction redeemed by its number. One
    // transaction may redeem several, so it must accept repeated numbers.
    t.indexes = {Primary("Certificate SN"), Index("Redeem Trns Number")};
    return t;
}

// ---- customer.mdb ---------------------------------------------------------------------------------

TableDef Customer() {
    TableDef t;
    t.name = "customer";
    // Customer Code, Last Name and First Name are 25, 25 and 15 wide here, but 50 in the other
    // tables that hold a customer's code and name, so values copied from this row fit there.
    // Widening one past 50 would mean widening those tables too.
    t.fields = {
        Key(Text("Customer Code", 25)),
        Text("Last Name", 25),
        Text("First Name", 15),
        Text("Company", 30),
        Text("Address", 30),
        Text("City", 20),
        Text("State", 5),
        Text("Postal Code", 15),
        Text("Phone", 20),
        Text("Message", 30),
        Text("Tax Number", 25),
        Text("Open Text 1", 30),
        Text("Open Text 2", 30),
        Text("Sort Code", 5),
        Text("Heading Code"),
        YesNo("Auto Tax Code"),
        Int("Tax Code"),
        Text("Price Code", 1),
        Money("Credit Limit"),
        Date("Last Date"),
        Text("Last Transaction"),
        Date("Date of Last Sale"),
        Money("Month to Date"),
        Money("Year to Date"),
        Money("Life Sales"),
        Money("Annual Returns"),
        Memo("Notes"),
    };
    // Last Name and Company: the look-up list's searches by name read only the rows they show.
    t.indexes = {Primary("Customer Code"), Index("Last Name"), Index("Company")};
    return t;
}

TableDef Rent() {
    TableDef t;
    t.name = "Rent";
    // The product is the key, so a product has one row at a time. Time Due is a Date, not text
    // like Time Rented, because the Due index sorts on it: as text, "10:00" would come before
    // "9:00".
    t.fields = {
        Key(Text("Product Code")),
        Text("Description"),
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Text("Time Rented"),
        Date("Date Rented"),
        Date("Time Due"),
        Date("Date Due"),
        Text("Reserve For"),
    };
    // Description, Name and Due: the rented list's sorts, read in their order. Each ends with the key, so
    // that the list's keys in that order come from the index alone (not row by row from the table).
    t.indexes = {Primary("Product Code"), Index("Customer Code"), Index("Description", {"Description", "Product Code"}),
                 Index("Name", {"Last Name", "First Name", "Product Code"}),
                 Index("Due", {"Date Due", "Time Due", "Product Code"})};
    return t;
}

TableDef Layaway() {
    TableDef t;
    t.name = "layaway";
    t.fields = {
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Text("Product Code"),
        Text("Description"),
        Money("Total"),
        Int("Tax Code"),
        Date("Date"),
        Money("Quantity"),
        Text("Transaction"),
        Text("Status"),
    };
    // No key: a customer may have many lines on layaway, and so may one transaction. Both indexes
    // therefore accept repeated values.
    t.indexes = {Index("Customer Code"), Index("Transaction")};
    return t;
}

TableDef Receive() {
    TableDef t;
    t.name = "receive";
    // Payment and Charge both start at 0, so a row written with only one of them still adds up
    // correctly in sums over both.
    t.fields = {
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Date("Transaction Date"),
        Money("Payment"),
        Money("Charge"),
        Text("Reference"),
        Text("Transaction"),
    };
    t.indexes = {Index("Customer Code")};
    return t;
}

// ---- the line records of a sale ---------------------------------------------------------------------

TableDef History() {
    TableDef t;
    t.name = "History";
    t.fields = {
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Text("Product Code"),
        Text("Description"),
        Money("Quantity"),
        Money("Amount"),
        Date("Transaction Date"),
        Text("Transaction"),
    };
    // Neither key nor index: the same product and customer may appear any number of times, and a
    // search here reads through the table.
    return t;
}

TableDef SerialNo() {
    TableDef t;
    t.name = "serialno";
    // No field is a key, so a serial number that is sold again simply gets another row.
    t.fields = {
        Text("Serial Number"),
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Text("Product Code"),
        Text("Description"),
        Money("Quantity"),
        Money("Total"),
        Date("Transaction Date"),
        Text("Transaction"),
    };
    // Serial Number: the serial-number view reads in its order, only the rows it shows.
    t.indexes = {Index("Transaction"), Index("Serial Number")};
    return t;
}

TableDef TaxExempt() {
    TableDef t;
    t.name = "taxexempt";
    // Two fields differ from their namesakes elsewhere: Tax Code is text here but an Integer in
    // product1 and customer, and the number is under "Transaction Number", where History and
    // serialno call it "Transaction".
    t.fields = {
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Text("Tax Number"),
        Text("Product Code"),
        Text("Description"),
        Money("Quantity"),
        Money("Amount"),
        Date("Transaction Date"),
        Text("Transaction Number"),
        Text("Tax Code"),
    };
    return t;
}

// ---- employee.mdb ---------------------------------------------------------------------------------

TableDef Employee() {
    TableDef t;
    t.name = "employee";
    t.fields = {
        Key(Text("Employee ID")),
        // A salted hash of the password, never the password itself: room for the hash text.
        Text("Password", 128),
        Text("Receipt Name"),
        Int("Level"),
        Text("Last Name"),
        Text("First Name"),
        Text("SSN"),
        Text("Address 1"),
        Text("Address 2"),
        Text("City"),
        Text("State"),
        Text("Postal Code"),
        Text("Telephone"),
        Text("Open Text 1"),
        Text("Open Text 2"),
        Dbl("Open Number 1"),
        Dbl("Product Com Percent"),
        Dbl("Service Com Percent"),
        Dbl("Rental Com Percent"),
    };
    // Adds 12 amounts, 3 kinds by 4 periods. The kind is the outer loop, so Day, Month, Period and
    // Year Com Products come first, then the same four for Services and for Rents.
    for (const char* kind : {"Products", "Services", "Rents"}) {
        for (const char* period : {"Day", "Month", "Period", "Year"}) {
            t.fields.push_back(Money(std::string(period) + " Com " + kind));
        }
    }
    t.indexes = {Primary("Employee ID")};
    return t;
}

// ---- the register's other shared databases ---------------------------------------------------------

TableDef OpenTran() {
    TableDef t;
    t.name = "OpenTran";
    // The key allows one row for each transaction number, so an open transaction cannot be listed
    // twice.
    t.fields = {
        Key(Text("Transaction Number")),
        Text("Customer Code"),
        Text("Last Name"),
        Text("First Name"),
        Date("Date Opened"),
    };
    t.indexes = {Primary("Transaction Number")};
    return t;
}

TableDef Drawers() {
    TableDef t;
    t.name = "Drawers";
    // One row for each computer. The amounts start at 0, so a row written with its name alone is
    // ready to be added to.
    t.fields = {Key(Text("Computer Name"))};
    for (const char* f : {"Cash", "Check", "Visa", "MasterCard", "AMEX", "Novus", "InHouse Credit", "User Defined 1",
                          "User Defined 2", "User Defined 3", "Gift Certs", "Food Stamps", "Cash Paid Out"}) {
        t.fields.push_back(Money(f));
    }
    t.indexes = {Primary("Computer Name")};
    return t;
}

TableDef QBImport() {
    TableDef t;
    t.name = "QBImport";
    t.fields = {Date("Date"), Text("Exported")};
    // These names are not spelled as in the other tables: "Sales Tax1" has no blank before the
    // digit, while the Transaction Log has "Tax 1 Collected", and Drawers has "User Defined 1"
    // where this has "User Defined1". Copying a name across from there finds no field.
    for (const char* f : {"Sales", "Services Income", "Rental Income", "Special Charges", "Sales Tax1", "Sales Tax2",
                          "Sales Tax3", "Cash", "Checks", "Visa", "MasterCard", "Amex", "Novus", "User Defined1",
                          "User Defined2", "User Defined3", "Accounts Receivable", "Gift Certificates",
                          "Food Stamps"}) {
        t.fields.push_back(Money(f));
    }
    return t;
}

TableDef Receipt() {
    TableDef t;
    t.name = "Receipt";
    // The receipt's text is a Memo because a whole receipt outruns a text field. The key allows
    // one receipt for each transaction, while the Date index accepts the many receipts of one day.
    t.fields = {Key(Text("Transaction")), Date("Date"), Memo("Receipt")};
    t.indexes = {Primary("Transaction"), Index("Date")};
    return t;
}

TableDef Sales() {
    TableDef t;
    t.name = "sales";
    // A row is picked by its number and holds one current amount and one for each month, 14 fields
    // in all. As a key, Record has no default and must be given when a row is written.
    t.fields = {Key(Int("Record")), Money("Current")};
    for (const char* m : {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                          "October", "November", "December"}) {
        t.fields.push_back(Money(m));
    }
    t.indexes = {Primary("Record")};
    return t;
}

TableDef TransactionLog() {
    TableDef t;
    // The name contains a blank, so SQL must put it in brackets: [Transaction Log].
    t.name = "Transaction Log";
    t.fields = {
        Text("Transaction Number"),
        Date("Transaction Date"),
        Text("Transaction Time"),
        Money("Transaction Total"),
        Money("Sales Total"),
        Money("Product Sales"),
        Money("Service Sales"),
        Money("Rentals"),
        Money("Special Charges"),
        Money("Total Tax Collected"),
        Money("Tax 1 Collected"),
        Money("Tax 2 Collected"),
        Money("Tax 3 Collected"),
        Money("Payment on Account"),
        Money("Sale of Gift Cert"),
        Text("Customer Code"),
        Text("Cashier ID"),
        Text("Computer Name"),
    };
    // Transaction Number: a void, a return or a reprint finds the transaction by its number.
    t.indexes = {Index("Transaction Date"), Index("Transaction Number")};
    return t;
}

TableDef PaidOut() {
    TableDef t;
    t.name = "PaidOut";
    // Rows are told apart by no key: several payments by one employee on one day are separate
    // rows. The day is a Date, but the time is kept as text.
    t.fields = {Date("Date"), Text("Time"), Text("Employee ID"), Text("Explanation"), Money("Amount")};
    return t;
}

// ---- the back office's databases -----------------------------------------------------------------

TableDef POSQuery() {
    TableDef t;
    t.name = "POSQuery";
    // The clauses hold whatever the grid's query held: a select part that lists every column of a wide
    // table runs past any text width, so they are long texts.
    t.fields = {Key(Text("Query Name", 25)), Int("DBTable Ref"), Memo("Select Clause"), Memo("Where Clause"),
                Memo("Order Clause")};
    // A query's name is its key, so saving under a name already in use has to replace that row; a
    // second one is refused.
    t.indexes = {Primary("Query Name")};
    return t;
}

TableDef PO() {
    TableDef t;
    t.name = "PO";
    t.fields = {
        Text("PO Number"),
        Text("Product Code"),
        Text("Vendor Code"),
        Money("Quantity Ordered"),
        Money("Quantity Received"),
        Money("Cost Per Item"),
        Text("Description One"),
        Text("Sales Unit"),
        Text("SKU"),
        Text("Open Indexed"),
        Money("Derived"),
    };
    // An order has a row for each product on it, so its number repeats and the index must accept
    // that. Quantity Received starts at 0: with 12 ordered and 5 received, 7 are still to come,
    // and with none yet received the same sum gives 12.
    t.indexes = {Index("PO Number")};
    return t;
}

TableDef Info() {
    TableDef t;
    t.name = "info";
    t.fields.push_back(Text("Heading Code"));
    for (int n = 1; n <= 10; ++n) {
        // The eighth line's field is written without its blank.
        t.fields.push_back(Text(n == 8 ? std::string("Line8") : "Line " + std::to_string(n)));
    }
    t.indexes = {Index("Heading Code")};
    return t;
}

TableDef Vendor() {
    TableDef t;
    t.name = "vendor";
    t.fields = {Text("Vendor Code"), Text("Heading Code"), Text("Company Name"), Text("Contact"),
                Text("Address 1"),   Text("Address 2"),    Text("City"),         Text("State"),
                Text("Postal Code")};
    // A plain index on a field not made by Key: it speeds the search by code but does not itself
    // hold the table to one row for each code.
    t.indexes = {Index("Vendor Code")};
    return t;
}

TableDef Consign() {
    TableDef t;
    t.name = "consign";
    // Two sets of terms side by side, by percentage and by flat fee. Each has its normal rate, the
    // rate once the break is reached, and the amount of that break. All start at 0, so terms left
    // out of a row count for nothing in a sum.
    t.fields = {
        Text("Consignor Code"),
        Text("Heading Code"),
        Dbl("Percent"),
        Dbl("Percent If Break Reached"),
        Money("Percent Break Amount"),
        Money("Flat Fee"),
        Money("Flat Fee If Break Reached"),
        Money("Flat Fee Break Amount"),
        Text("First Name"),
        Text("Last Name"),
        Text("Address 1"),
        Text("Address 2"),
        Text("City"),
        Text("State"),
        Text("Postal Code"),
    };
    t.indexes = {Index("Consignor Code")};
    return t;
}

// ---- standalone databases -------------------------------------------------------------------------

TableDef ProductKeys() {
    TableDef t;
    t.name = "Programmable Key Matrix";
    // "Position" says in words where the key of the row sits; the grid keeps it and "Number" read-only.
    t.fields = {Key(Long("Number")), Text("Position"), Text("Key Label"), Text("icon"), Text("Product Code")};
    // The key's number identifies the row, so each programmable key has one row and one Product
    // Code.
    t.indexes = {Primary("Number")};
    return t;
}

TableDef Working() {
    TableDef t;
    t.name = "working";
    // A code listed twice in an external file is two rows, so the index takes duplicates.
    t.fields = {Text("Item Number"), Money("Product1 Qty"), Money("External Qty")};
    // Both quantities start at 0, so a row written with only one of them compares against 0 on the
    // other side.
    t.indexes = {Index("Item Number")};
    return t;
}

// No two tables in the list share a name, even without regard to case. FindTableAnywhere depends
// on that: it stops at the first match, so a later table with a name already used would never be
// found by it.
std::vector<DatabaseDef> Build() {
    namespace fn = suite::fn;
    std::vector<DatabaseDef> all = {
        Shared(fn::Products, {Product1(), Product2()}),
        Shared(fn::Kits, {Kits()}),
        Shared(fn::Gift, {Gift()}),
        Shared(fn::Customer, {Customer(), Rent(), Layaway(), Receive()}),
        Shared(fn::History, {History()}),
        Shared(fn::SerialNo, {SerialNo()}),
        Shared(fn::TaxExempt, {TaxExempt()}),
        Shared(fn::Employee, {Employee()}),
        Shared(fn::OpenTran, {OpenTran()}),
        Shared(fn::Drawers, {Drawers()}),
        Shared(fn::QBImport, {QBImport()}),
        Shared(fn::Receipt, {Receipt()}),
        Shared(fn::Sales, {Sales()}),
        Shared(fn::TransactionLog, {TransactionLog()}),
        Shared(fn::PaidOut, {PaidOut()}),
        Shared(fn::POSQuery, {POSQuery()}),
        Shared(fn::PO, {PO()}),
        Shared(fn::Info, {Info()}),
        Shared(fn::Vendor, {Vendor()}),
        Shared(fn::Consign, {Consign()}),
    };
    // These two are not shared, so SharedDatabases leaves them out. They differ in place: the key
    // matrix lies in the station's folder, the working table in the data folder beside the shared
    // files.
    all.push_back(DatabaseDef{std::string(fn::PKeys), false, Place::StationFolder, {ProductKeys()}});
    all.push_back(DatabaseDef{std::string(fn::InvData), false, Place::DataFolder, {Working()}});
    return all;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first: this form of std::equal takes no end for b and would read
    // past a shorter one. The cast to unsigned char is needed because std::tolower is undefined
    // for negative values, which a plain char above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::vector<db::DatabaseDef>& Catalogue() {
    // Built once, even when several threads make the first call together, and const from then on.
    // Pointers from FindDatabase and FindTableAnywhere rest on this: the vector never grows, so
    // what they point to never moves.
    static const std::vector<db::DatabaseDef> all = Build();
    return all;
}

// Returns copies, in catalogue order. Changing one leaves the catalogue as it was, and a pointer
// FindTable gives into one lasts only as long as the returned vector.
std::vector<db::DatabaseDef> SharedDatabases() {
    std::vector<db::DatabaseDef> shared;
    for (const auto& d : Catalogue()) {
        if (d.shared) shared.push_back(d);
    }
    return shared;
}

// Expects the file name as suite::fn spells it, not a path; the folder is kept apart, in the
// definition's place.
const db::DatabaseDef* FindDatabase(std::string_view fileName) {
    for (const auto& d : Catalogue()) {
        // The loop variable must stay a reference: with a copy, this would return the address of
        // something gone at the end of the pass.
        if (SameNoCase(d.fileName, fileName)) return &d;
    }
    return nullptr;
}

// The result points into the database passed in and must not outlive it. Given one from Catalogue,
// it lasts as long as the program.
const db::TableDef* FindTable(const db::DatabaseDef& database, std::string_view tableName) {
    for (const auto& t : database.tables) {
        if (SameNoCase(t.name, tableName)) return &t;
    }
    return nullptr;
}

// The name is wanted bare: "[Redeemed]", with the brackets of SQL, does not match "Redeemed".
const db::FieldDef* FindField(const db::TableDef& table, std::string_view fieldName) {
    for (const auto& f : table.fields) {
        if (SameNoCase(f.name, fieldName)) return &f;
    }
    return nullptr;
}

// Searches by the index's name, which is the field's name only for single-field indexes. On Rent,
// "Due" finds an index and "Date Due" does not.
const db::IndexDef* FindIndex(const db::TableDef& table, std::string_view indexName) {
    for (const auto& i : table.indexes) {
        if (SameNoCase(i.name, indexName)) return &i;
    }
    return nullptr;
}

// Pass null for database when only the table matters. On success it receives the catalogue's own
// entry, which also tells the file and folder the table is in.
const db::TableDef* FindTableAnywhere(std::string_view tableName, const db::DatabaseDef** database) {
    for (const auto& d : Catalogue()) {
        if (const db::TableDef* t = FindTable(d, tableName)) {
            if (database) *database = &d;
            return t;
        }
    }
    // The caller's database pointer is left as it was when nothing is found, so test the returned
    // table before using it.
    return nullptr;
}

}  // namespace store
